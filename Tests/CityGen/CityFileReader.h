#pragma once

// A small reader of the city content files, written for the generator's tests
// from the file formats alone (it shares no code with the generator), so that a
// drift between what the generator writes and what the formats say shows up.

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <vector>

namespace CityFiles
{
	struct Tri
	{
		float V[9];
		uint8_t R, G, B, A;
	};
	struct Inst
	{
		float X, Y, Z, Yaw, SX, SY, SZ;
	};
	struct Kind
	{
		std::string Name;
		std::vector<Tri> Tris;
		std::vector<Inst> Instances;
	};

	struct TileFile
	{
		std::string Error; // empty when the file keeps every envelope and payload rule
		rapidjson::Document Header;
		std::vector<Tri> Tris; // all tile triangles, in payload order
		std::vector<Kind> Kinds;
		int64_t HeaderLen = 0;
		int64_t FileSize = 0;
	};

	std::string ReadFile(const std::string& Path);
	// Reads and checks a tile file: envelope, header keys, one gzip member of the exact size.
	void ReadTileFile(const std::string& Path, TileFile& Out);
	bool ParseJson(const std::string& Text, rapidjson::Document& Out);

	// The program's terrain height query on a "grid_z" object, metres.
	struct Grid
	{
		double X0 = 0, Y0 = 0, DX = 0, DY = 0;
		int CountX = 0, CountY = 0;
		std::vector<double> Samples;
		bool Read(const rapidjson::Value& GridZ);
		double Height(double X, double Y) const;
	};

	// Height of the topmost triangle among Tris that covers (X, Y), or false.
	struct Surface
	{
		explicit Surface(const std::vector<const Tri*>& Tris);
		bool Top(double X, double Y, double& Z) const;

	private:
		std::vector<const Tri*> All;
		std::vector<std::vector<int>> Cells;
		double MinX = 0, MinY = 0;
		int NX = 0, NY = 0;
	};
}
