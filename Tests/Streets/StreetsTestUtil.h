/*
 * Turns a JSON string into a file, hands that file to the loader, and then judges the resulting
 * network only by its public arrays. The invariant check treats nodes and stretches as the source
 * and derives link totals, lengths and grid cells from them again. Each entry is checked on its
 * own first and the totals are compared afterwards, so both wrong and surplus entries show up.
 */
#pragma once

// Helpers for the street network tests: write a street file from JSON text,
// load it, and check the invariants that every loaded network must keep.

#include "Velmora/Traffic/CityStreets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace StreetsTest
{
	inline std::string FixtureDir()
	{
		const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "StreetsTests/";
		std::filesystem::create_directories(Dir);
		return Dir;
	}

	// Writes Json to a file named after the running test and loads it.
	inline bool LoadJson(FCityStreets& Streets, const std::string& Json)
	{
		// Null when no test is running, so call this from a test body or fixture, not from a
		// static initializer.
		const testing::TestInfo* Info = testing::UnitTest::GetInstance()->current_test_info();
		std::string Name = std::string(Info->test_suite_name()) + "_" + Info->name() + ".json";
		// Parameterized and typed tests carry '/' in their names, which the path would take as a
		// folder that does not exist.
		for (char& C : Name)
		{
			if (C == '/')
			{
				C = '_';
			}
		}
		const std::string Path = FixtureDir() + Name;
		{
			// The inner scope closes and flushes the stream before Load reads the file. A second
			// call in the same test overwrites the first file.
			std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
			Out << Json;
		}
		return Streets.Load(FString(Path));
	}

	// "[[0,0,0],[10,0,0],...]": N nodes 10 m apart along x (north).
	inline std::string LineNodes(int N)
	{
		std::string S = "[";
		for (int i = 0; i < N; ++i)
		{
			S += (i ? "," : "") + std::string("[") + std::to_string(i * 10) + ",0,0]";
		}
		return S + "]";
	}

	inline bool IsEmpty(const FCityStreets& S)
	{
		return S.Nodes.Num() == 0 && S.Stretches.Num() == 0 && S.Names.Num() == 0 && S.Links.Num() == 0 &&
			S.SignalGroup.Num() == 0 && S.StopSigns.Num() == 0 && S.Grid.Num() == 0 && S.NodeStretches.Num() == 0;
	}

	inline int64 FloorCell(double Cm)
	{
		// Floors rather than truncates, so cells stay 60 m wide across zero: -1 cm falls in cell
		// -1, 5999 in cell 0 and 6000 in cell 1.
		return static_cast<int64>(std::floor(Cm / 6000.0));
	}

	// Every invariant a loaded network keeps, checked from the outside.
	inline void ExpectInvariants(const FCityStreets& S)
	{
		const int32 N = S.Nodes.Num();
		// These sizes guard the indexing below. A failed ASSERT leaves only this function; the
		// calling test carries on.
		ASSERT_EQ(S.Links.Num(), N);
		ASSERT_EQ(S.SignalGroup.Num(), N);
		ASSERT_EQ(S.NodeStretches.Num(), N);

		int32 LinkCount = 0;
		for (int32 Node = 0; Node < N; ++Node)
		{
			EXPECT_GE(S.SignalGroup[Node], -1);
			EXPECT_LE(S.SignalGroup[Node], 4095);
			for (int32 k = 0; k < S.Links[Node].Num(); ++k)
			{
				const FStreetLink& L = S.Links[Node][k];
				ASSERT_GE(L.Stretch, 0);
				ASSERT_LT(L.Stretch, S.Stretches.Num());
				const FStreetStretch& St = S.Stretches[L.Stretch];
				const bool bForward = St.A == Node && St.B == L.To;
				const bool bBackward = St.TwoWay && St.B == Node && St.A == L.To;
				EXPECT_TRUE(bForward || bBackward) << "node " << Node << " link " << k;
				EXPECT_EQ(L.Length, St.Length);
				if (k > 0)
				{
					// Strictly ascending order also rules out the same stretch twice at one node.
					EXPECT_LT(S.Links[Node][k - 1].Stretch, L.Stretch) << "links out of stretch order at " << Node;
				}
				++LinkCount;
			}
			for (int32 k = 1; k < S.NodeStretches[Node].Num(); ++k)
			{
				EXPECT_LT(S.NodeStretches[Node][k - 1], S.NodeStretches[Node][k]);
			}
		}

		int32 ExpectedLinks = 0;
		int64 ExpectedCellEntries = 0;
		for (int32 s = 0; s < S.Stretches.Num(); ++s)
		{
			const FStreetStretch& St = S.Stretches[s];
			ASSERT_GE(St.A, 0);
			ASSERT_LT(St.A, N);
			ASSERT_GE(St.B, 0);
			ASSERT_LT(St.B, N);
			EXPECT_NE(St.A, St.B);
			EXPECT_GE(St.Name, 0);
			EXPECT_LT(St.Name, S.Names.Num());
			// A two-way stretch is linked from both ends, a one-way stretch only from A.
			ExpectedLinks += St.TwoWay ? 2 : 1;
			EXPECT_TRUE(S.NodeStretches[St.A].Contains(s));
			EXPECT_TRUE(S.NodeStretches[St.B].Contains(s));

			const FVector& PA = S.Nodes[St.A];
			const FVector& PB = S.Nodes[St.B];
			// Length is horizontal; a height difference between the ends does not count.
			EXPECT_FLOAT_EQ(St.Length, static_cast<float>(std::hypot(PB.X - PA.X, PB.Y - PA.Y)));
			// A stretch is listed in every cell of its bounding box, even those its line misses.
			// From (-100, 0) to (6100, 0) that is X cells -1 to 1 and Y cell 0, three entries.
			const int64 X0 = FloorCell(std::min(PA.X, PB.X)), X1 = FloorCell(std::max(PA.X, PB.X));
			const int64 Y0 = FloorCell(std::min(PA.Y, PB.Y)), Y1 = FloorCell(std::max(PA.Y, PB.Y));
			for (int64 X = X0; X <= X1; ++X)
			{
				for (int64 Y = Y0; Y <= Y1; ++Y)
				{
					const TArray<int32>* Cell = S.Grid.Find(FIntPoint(int32(X), int32(Y)));
					ASSERT_NE(Cell, nullptr) << "stretch " << s << " missing cell " << X << "," << Y;
					EXPECT_TRUE(Cell->Contains(s));
				}
			}
			ExpectedCellEntries += (X1 - X0 + 1) * (Y1 - Y0 + 1);
		}
		EXPECT_EQ(LinkCount, ExpectedLinks);

		int64 CellEntries = 0;
		for (const auto& Pair : S.Grid)
		{
			EXPECT_GT(Pair.Value.Num(), 0);
			for (int32 k = 1; k < Pair.Value.Num(); ++k)
			{
				EXPECT_LT(Pair.Value[k - 1], Pair.Value[k]);
			}
			CellEntries += Pair.Value.Num();
		}
		// The expected entries were all found and no list repeats one, so equal totals leave no
		// room for extras.
		EXPECT_EQ(CellEntries, ExpectedCellEntries) << "grid holds entries no stretch accounts for";
	}
}
