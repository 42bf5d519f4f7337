// The load sequence, the terrain query and the fine-details switch.

#include "City/CityTestEnv.h"
#include "City/TileFileWriter.h"

#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CityTest;

namespace
{
	// An expanded city with the given detail files, each carrying one landmark.
	void WriteCity(FCityTestEnv& Env, const std::vector<std::string>& Details)
	{
		FTileFile Main;
		Main.MakeExpanded();
		std::string List = "[";
		for (size_t Index = 0; Index < Details.size(); ++Index)
		{
			List += (Index ? ",\"" : "\"") + Details[Index] + "\"";
		}
		Main.Set("details", List + "]");
		Main.Set("landmarks", R"([{"id":"main/0"},{"id":"main/1"}])");
		Env.WriteTile("City/Expanded.vlm", Main);
		for (const std::string& Name : Details)
		{
			FTileFile Detail;
			Detail.Set("landmarks", "[{\"id\":\"" + Name + "\"}]");
			Detail.AddKind("grass", 1, 3).AddKind("tree", 2, 2);
			Env.WriteTile("City/" + Name, Detail);
		}
	}

	TEST(CityLoad, LogsEveryFileWithTheRunningLandmarkCount)
	{
		FCityTestEnv Env;
		WriteCity(Env, {"Furniture.vlm", "Greenery.vlm"});
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadCity());
		const std::vector<std::string> Expected = {
			"Velmora loaded 1 faces in 1 tiles, 2 landmarks",
			"Velmora instanced 5 details in 2 batches",
			"Velmora loaded 1 faces in 1 tiles, 3 landmarks",
			"Velmora instanced 5 details in 2 batches",
			"Velmora loaded 1 faces in 1 tiles, 4 landmarks",
		};
		std::vector<std::string> Lines = Env.DisplayLines();
		ASSERT_GE(Lines.size(), Expected.size());
		Lines.resize(Expected.size());
		EXPECT_EQ(Lines, Expected);
		ASSERT_EQ(Model->Landmarks.Num(), 4);
		EXPECT_EQ(Model->Landmarks[2].OSMId, FString(TEXT("Furniture.vlm")));
		EXPECT_EQ(Model->Landmarks[3].OSMId, FString(TEXT("Greenery.vlm")));
		// Fine details accumulate over the files.
		EXPECT_EQ(Model->GetFineDetails().Num(), 2);
	}

	TEST(CityLoad, FailingDetailFileStopsTheLoad)
	{
		FCityTestEnv Env;
		WriteCity(Env, {"Furniture.vlm", "Broken.vlm", "Greenery.vlm"});
		Env.WriteText("City/Broken.vlm", "not a tile file");
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadCity());
		// The file before the broken one stays, the one after it is never read.
		ASSERT_EQ(Model->Landmarks.Num(), 3);
		EXPECT_EQ(Model->Landmarks[2].OSMId, FString(TEXT("Furniture.vlm")));
		// Nor are the driving loop and the traffic kinds built.
		EXPECT_EQ(Model->GetLamps(), nullptr);
	}

	TEST(CityLoad, EmptyDetailListGoesOnToTheLoopAndTraffic)
	{
		FCityTestEnv Env;
		WriteCity(Env, {});
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadCity());
		// No route file: no loop, but the traffic step still ran.
		EXPECT_EQ(Model->RoutePoints.Num(), 0);
		EXPECT_NE(Model->GetLamps(), nullptr);
		EXPECT_EQ(Env.DisplayLines().back(), "Velmora traffic has room for 0 cars and 0 people");
	}

	TEST(CityLoad, MissingMainFileFails)
	{
		FCityTestEnv Env;
		Env.WriteTile("City/Central.vlm", FTileFile());
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadCity());
	}

	TEST(CityLoad, CentralSwitchLoadsTheCentralFileAlone)
	{
		FCityTestEnv Env;
		Env.SetCommandLine("-Central");
		FTileFile Central;
		Central.Set("north", "450").Set("east", "500").Set("landmarks", R"([{"id":"c"}])");
		// Grid keys in the central file are not read.
		Central.MakeExpanded();
		Env.WriteTile("City/Central.vlm", Central);
		Env.WriteText("City/Expanded.vlm", "broken");
		Env.WriteText("City/Route.json",
			R"({"step":10,"points":[[0,0,0,5],[10,0,0,5]],"stops":[],"car":[[0,0,0,1,0,0,0,1,0,3,38,190,255]]})");
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadCity());
		EXPECT_DOUBLE_EQ(Model->NorthExtent, 45000.0);
		EXPECT_DOUBLE_EQ(Model->EastExtent, 50000.0);
		EXPECT_EQ(Model->Landmarks.Num(), 1);
		EXPECT_EQ(Model->TerrainSamples.Num(), 0);
		EXPECT_EQ(Model->DetailFiles.Num(), 0);
		EXPECT_EQ(Model->Parking.Num(), 0);
		// No loop, no car, no traffic kinds.
		EXPECT_EQ(Model->RoutePoints.Num(), 0);
		EXPECT_EQ(Model->Car, nullptr);
		EXPECT_EQ(Model->Guide, nullptr);
		EXPECT_EQ(Model->GetLamps(), nullptr);
		EXPECT_EQ(Model->InstanceCapacity(true), 0);
	}

	TEST(CityLoad, CentralSwitchWithoutCentralFileFails)
	{
		FCityTestEnv Env;
		Env.SetCommandLine("-central");
		WriteCity(Env, {});
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadCity());
	}

	TEST(CityLoad, WithoutTheSwitchTheCentralFileDoesNotMatter)
	{
		FCityTestEnv Env;
		Env.SetCommandLine("-CentralX");
		WriteCity(Env, {});
		ACityModel* Model = Env.SpawnModel();
		EXPECT_TRUE(Model->LoadCity());
		EXPECT_EQ(Model->TerrainSamples.Num(), 4);
	}

	// ---- Terrain heights ----

	// A 3 x 3 grid from (-100, -200) m with steps of 10 m (X) and 20 m (Y); heights in m.
	//   row 0:  1  2  4
	//   row 1:  8 16 32
	//   row 2: 64  0 -8
	ACityModel* TerrainModel(FCityTestEnv& Env)
	{
		FTileFile Main;
		Main.MakeExpanded();
		Main.Set("grid_z", R"({"start":[-100,-200],"step":[10,20],"samples":[[1,2,4],[8,16,32],[64,0,-8]]})");
		Env.WriteTile("City/Expanded.vlm", Main);
		ACityModel* Model = Env.SpawnModel();
		EXPECT_TRUE(Model->LoadTileFile(TEXT("City/Expanded.vlm"), false));
		return Model;
	}

	struct FHeightCase
	{
		const char* Name;
		double X;
		double Y;
		double Expected; // cm
	};

	class TerrainHeights : public ::testing::TestWithParam<FHeightCase>
	{
	};

	TEST_P(TerrainHeights, FollowTheTwoTrianglesOfEachCell)
	{
		const FHeightCase& Case = GetParam();
		FCityTestEnv Env;
		ACityModel* Model = TerrainModel(Env);
		EXPECT_NEAR(Model->TerrainHeight(FVector(Case.X, Case.Y, 123456.0)), Case.Expected, 1e-9);
	}

	// X0 = -10000 cm, steps 1000 cm (rows) and 2000 cm (entries).
	INSTANTIATE_TEST_SUITE_P(Grid, TerrainHeights,
		::testing::Values(
			FHeightCase{"FirstCorner", -10000, -20000, 100},
			FHeightCase{"RowOneEntryOne", -9000, -18000, 1600},
			FHeightCase{"FarCorner", -8000, -16000, -800},
			FHeightCase{"LastRowFirstEntry", -8000, -20000, 6400},
			// Midpoint of cell (0, 0)'s diagonal between h10 = 8 m and h01 = 2 m.
			FHeightCase{"OnDiagonal", -9500, -19000, 500},
			// fx = 0.25, fy = 0.25: lower triangle h00, h10, h01.
			FHeightCase{"LowerTriangle", -9750, -19500, 100 * 0.5 + 800 * 0.25 + 200 * 0.25},
			// fx = 0.75, fy = 0.75: upper triangle h11, h10, h01.
			FHeightCase{"UpperTriangle", -9250, -18500, 1600 * 0.5 + 800 * 0.25 + 200 * 0.25},
			// Cell (1, 1): h00 16, h10 0, h01 32, h11 -8; fx 0.5, fy 0.25.
			FHeightCase{"InnerCell", -8500, -17500, 1600 * 0.25 + 0 * 0.5 + 3200 * 0.25},
			// Outside: the nearest edge point.
			FHeightCase{"FarNorthOfGrid", 1e9, -18000, 0},
			FHeightCase{"FarSouthWest", -1e9, -1e9, 100},
			FHeightCase{"EastOfLastEntry", -9000, 5e6, 3200},
			FHeightCase{"BetweenEdgeSamplesOutside", -9500, -1e7, 100 * 0.5 + 800 * 0.5}),
		[](const ::testing::TestParamInfo<FHeightCase>& Info) { return std::string(Info.param.Name); });

	TEST(TerrainHeight, BothTrianglesAgreeAlongTheDiagonal)
	{
		FCityTestEnv Env;
		ACityModel* Model = TerrainModel(Env);
		for (double F = 0.0; F <= 1.0; F += 0.125)
		{
			// fx + fy = 1 in cell (1, 0) between h10 = 64 m and h01 = 16 m; a hair to
			// either side must give nearly the same.
			const double X = -9000 + 1000 * F;
			const double Y = -20000 + 2000 * (1 - F);
			const double On = Model->TerrainHeight(FVector(X, Y, 0));
			EXPECT_NEAR(Model->TerrainHeight(FVector(X + 1e-6, Y, 0)), On, 1e-3);
			EXPECT_NEAR(Model->TerrainHeight(FVector(X - 1e-6, Y, 0)), On, 1e-3);
			EXPECT_NEAR(On, 6400 * F + 1600 * (1 - F), 1e-6);
		}
	}

	TEST(TerrainHeight, NoGridGivesZeroEverywhere)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		for (const FVector& P : {FVector(0, 0, 0), FVector(1e12, -1e12, 5), FVector(-3, 7, 0)})
		{
			EXPECT_EQ(Model->TerrainHeight(P), 0.0);
		}
	}

	TEST(TerrainHeight, GridLeftIncompleteByAFailedLoadAnswersZero)
	{
		FCityTestEnv Env;
		FTileFile Main;
		Main.MakeExpanded();
		Main.Set("grid_z", R"({"start":[0,0],"step":[10,10],"samples":[[5,6,7]]})");
		Env.WriteTile("City/Expanded.vlm", Main);
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadTileFile(TEXT("City/Expanded.vlm"), false));
		ASSERT_EQ(Model->TerrainSamples.Num(), 3);
		EXPECT_EQ(Model->TerrainHeight(FVector(100, 100, 0)), 0.0);
	}

	// ---- Fine details ----

	TEST(FineDetails, HideAndShowTogetherOnlyOnAChange)
	{
		FCityTestEnv Env;
		FTileFile File;
		File.AddKind("grass", 1, 1).AddKind("tree", 1, 1).AddKind("hedge_low", 1, 1);
		Env.WriteTile("City/Plain.vlm", File);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		const std::vector<UInstancedStaticMeshComponent*> Kinds = Env.InstancedMeshes(Model);
		ASSERT_EQ(Kinds.size(), 3u);

		Model->SetFineDetailsHidden(true);
		EXPECT_TRUE(Model->bFineDetailsHidden);
		EXPECT_FALSE(Kinds[0]->IsVisible());
		EXPECT_TRUE(Kinds[1]->IsVisible());
		EXPECT_FALSE(Kinds[2]->IsVisible());

		// A repeated call must not touch the components: shown by hand, they stay shown.
		Kinds[0]->SetVisibility(true, true);
		Model->SetFineDetailsHidden(true);
		EXPECT_TRUE(Kinds[0]->IsVisible());

		Model->SetFineDetailsHidden(false);
		EXPECT_FALSE(Model->bFineDetailsHidden);
		EXPECT_TRUE(Kinds[0]->IsVisible());
		EXPECT_TRUE(Kinds[2]->IsVisible());
	}
}
