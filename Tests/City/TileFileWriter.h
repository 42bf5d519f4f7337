// A small writer of city tile files for the tests: a header built from keys
// that a test can override or drop one by one, tile triangles, detail kinds,
// and knobs for the envelope (magic, header length, trailing NUL, payload size).
#pragma once

#include "Velmora/City/CityMeshBuilders.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CityTest
{
	// A triangle in metres with colour and class code.
	FCityTriangleRecord Triangle(float X0, float Y0, float Z0, float X1, float Y1, float Z1, float X2, float Y2,
		float Z2, uint8 R = 200, uint8 G = 200, uint8 B = 200, uint8 A = 255);

	// A small upward-facing triangle at (X, Y) that never degenerates.
	FCityTriangleRecord FlatTriangle(float X = 0.0f, float Y = 0.0f, uint8 A = 255);

	FCityInstanceRecord Instance(float X, float Y, float Z, float Yaw = 0.0f, float Sx = 1.0f, float Sy = 1.0f,
		float Sz = 1.0f);

	// gzip of Bytes (one RFC 1952 member).
	std::vector<uint8_t> Gzip(const std::vector<uint8_t>& Bytes);

	struct FDetailKind
	{
		std::string Name;
		std::vector<FCityTriangleRecord> Triangles;
		std::vector<FCityInstanceRecord> Instances;
		// Raw JSON for the "instances" entry; empty means [Name, K, L] from the vectors.
		std::string EntryOverride;
	};

	class FTileFile
	{
	public:
		// A valid detail-style file with one tile of one triangle and no landmarks.
		FTileFile();

		// One tile of Count flat triangles.
		FTileFile& AddTile(int Count);
		FTileFile& AddKind(const FDetailKind& Kind);
		// Adds a kind of Triangles flat triangles (class Class) and Instances instances.
		FTileFile& AddKind(const std::string& Name, int Triangles = 1, int Instances = 1, uint8 Class = 255);

		// Sets a header key to raw JSON text (kept in first-set order); overrides the generated value.
		FTileFile& Set(const std::string& Key, const std::string& RawJson);
		// Leaves a header key out entirely.
		FTileFile& Remove(const std::string& Key);
		// The keys that make "City/Expanded.vlm" valid: a 2 x 2 grid and an empty detail list.
		FTileFile& MakeExpanded();

		std::string HeaderText() const;
		std::vector<uint8_t> Payload() const;
		std::vector<uint8_t> Bytes() const;
		// Writes Bytes() to Path, creating the folders.
		void Write(const std::string& Path) const;

		// Geometry.
		std::vector<FCityTriangleRecord> TileTriangles;
		std::vector<int> Tiles;
		std::vector<FDetailKind> Kinds;

		// Envelope knobs.
		uint32_t Magic = 0x314D4C56u; // "VLM1"
		bool bTrailingNul = false;
		int HeaderLenDelta = 0;        // added to the true header length in the length field
		int PayloadDelta = 0;          // bytes added (> 0, zeros) or removed (< 0) before compressing
		std::vector<uint8_t> AfterPayload; // bytes written after the gzip stream
		bool bOverrideFile = false;    // use FileOverride as the whole file
		std::vector<uint8_t> FileOverride;

	private:
		std::vector<std::pair<std::string, std::string>> Keys;
		std::vector<std::string> Removed;
		bool Has(const std::string& Key) const;
		bool IsRemoved(const std::string& Key) const;
	};
}
