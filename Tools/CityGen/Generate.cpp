/*
 * Builds a whole synthetic city from a preset and a seed. Generate fills one City in stages whose
 * order matters: the terrain grid comes first, then the streets, and BuildLandmarkTable reads both
 * before the route, tiles and details follow. The TileFile members only measure finished output,
 * and Find looks a file up by name.
 */
#include "CityGen.h"
#include "Landmarks.h"

#include <algorithm>
#include <cmath>

namespace CityGen
{
	uint64_t TileFile::TriangleCount() const
	{
		uint64_t N = 0;
		for (const auto& T : Tiles)
		{
			N += T.size();
		}
		return N;
	}

	uint64_t TileFile::InstanceBytes() const
	{
		uint64_t N = 0;
		for (const DetailKind& K : Kinds)
		{
			// A kind's model is counted once at 40 bytes a triangle, then 28 bytes per instance:
			// 100 triangles placed 1000 times give 4000 + 28000 = 32000.
			N += uint64_t(K.Model.Tris.size()) * 40 + uint64_t(K.Instances.size()) * 28;
		}
		return N;
	}

	const TileFile* City::Find(const std::string& Name) const
	{
		for (const TileFile& F : Files)
		{
			if (F.Name == Name)
			{
				// Points into Files itself, so it is valid only as long as that element stays put.
				return &F;
			}
		}
		return nullptr;
	}

	PresetParams ParamsFor(const std::string& Preset)
	{
		if (Preset == "stress")
		{
			// Near the format's limits: a 6 km square, finely split ground, a dense
			// street grid with extra bends, the instance file at the byte limit.
			return {3000, 3000, 3000, 3000, -2800, 2800, -2800, 2800, 70, 100, 2, 40, true, 1};
		}
		return {1000, 900, 1100, 1000, -950, 750, -800, 600, 70, 130, 1, 0, false, 6};
	}

	City Generate(const Options& Opt)
	{
		City C;
		C.Params = ParamsFor(Opt.Preset);
		// A negative level keeps the preset's own.
		if (Opt.Level >= 0)
		{
			C.Params.Level = Opt.Level;
		}
		Rng R(Opt.Seed);

		// Terrain: 10 m grid, rows along x (north), samples kept to 1 cm.
		Terrain& G = C.Grid;
		G.StepX = G.StepY = 10.0;
		G.StartX = -C.Params.GridHalfX;
		G.StartY = -C.Params.GridHalfY;
		// The extra one counts both edges: a half extent of 1000 gives 201 samples, from -1000 to
		// 1000.
		G.CountX = int(std::lround(2 * C.Params.GridHalfX / G.StepX)) + 1;
		G.CountY = int(std::lround(2 * C.Params.GridHalfY / G.StepY)) + 1;
		G.Samples.resize(size_t(G.CountX) * G.CountY);
		for (int I = 0; I < G.CountX; ++I)
		{
			for (int J = 0; J < G.CountY; ++J)
			{
				const double H = NaturalHeight(G.StartX + I * G.StepX, G.StartY + J * G.StepY);
				// J runs fastest, so samples sharing one x lie together.
				G.Samples[size_t(I) * G.CountY + J] = std::round(H * 100.0) / 100.0;
			}
		}

		BuildStreets(C, R);
		BuildLandmarkTable(C);
		BuildRoute(C);
		BuildTiles(C, R);
		if (C.Params.bStress)
		{
			BuildStressInstances(C);
		}
		else
		{
			BuildDetails(C, R);
		}

		// Parking places, all on the ground one metre up.
		struct P
		{
			const char* Name;
			const char* Detail;
			double X, Y;
		};
		const P Places[] = {{"Riverside Garage", "Underground, 420 spaces, Paid", 70, -130},
			{"Station Car Park", "Surface, 180 spaces, Free", -400, -440},
			{"Market Hall Parking", "Public car park", -150, -230},
			{"Kelmiro Gate Parking", "Surface, 60 spaces, Paid", 200, -280},
			{"Hospital Parking", "Surface, 240 spaces, Paid", -260, 170},
			{"Civic Centre Garage", "Underground, 310 spaces, Paid", 180, 60},
			{"Garden Street Parking", "Surface, 45 spaces, Free", -180, 40},
			{"Fortress Hill Parking", "Surface, 90 spaces, Free", 230, 120}};
		for (const P& Pl : Places)
		{
			C.ParkingPlaces.push_back({Pl.Name, Pl.Detail, Pl.X, Pl.Y, C.Grid.Height(Pl.X, Pl.Y) + 1.0});
		}
		return C;
	}
}
