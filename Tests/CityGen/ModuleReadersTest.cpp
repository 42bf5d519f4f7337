// The generated demo city read by the game module itself: the terrain as the
// model's height query sees it, and service calls planned on the module's
// street network from every part of the driving loop.

#include "CityFileReader.h"
#include "CityGen.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Traffic/CityStreets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

// The generator runs once for the whole suite, and each test then loads its output into a new
// world, so a test can change its model without affecting the next one.
class DemoCityInModule : public ::testing::Test
{
protected:
	static inline fs::path Root;
	static inline int Status = -1;

	static void SetUpTestSuite()
	{
		// The process id keeps parallel runs in separate folders, and the removal clears what an
		// earlier process with the same id may have left.
		Root = fs::temp_directory_path() / ("velmora-citygen-" + std::to_string(::getpid()) + "-m");
		fs::remove_all(Root);
		const std::string Cmd = std::string("\"") + VELMORA_CITYGEN_EXE + "\" --out \"" + (Root / "Content").string() + "\" > /dev/null";
		Status = std::system(Cmd.c_str());
	}
	static void TearDownTestSuite() { fs::remove_all(Root); }

	void SetUp() override
	{
		// A failed generator run stops here with World and Capture still null. TearDown runs even
		// so, which is why it checks World first.
		ASSERT_EQ(Status, 0);
		// The override has to be in place before LoadCity, so that the model looks for its content
		// under Root.
		FPaths::SetProjectDirOverride(FString(Root.string() + "/"));
		ResetLoadedAssetsForTests();
		Capture = std::make_unique<FLogCapture>(true);
		World = UWorld::CreateWorld();
		Model = World->SpawnActor<ACityModel>();
		ASSERT_TRUE(Model->LoadCity());
	}
	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld();
		}
		Capture.reset();
		FPaths::SetProjectDirOverride(FString());
		ResetLoadedAssetsForTests();
	}

	std::unique_ptr<FLogCapture> Capture;
	UWorld* World = nullptr;
	ACityModel* Model = nullptr;
};

TEST_F(DemoCityInModule, TerrainHeightMatchesTheGeneratorsGround)
{
	// Grid corners, both halves of a cell, hill tops and points beyond the grid
	// (which take the nearest edge's height): a transposed or shifted grid fails here.
	const struct
	{
		double X, Y;
	} Points[] = {{-1100, -1000}, {1100, 1000}, {-1100, 1000}, {1100, -1000}, {390, 120}, {120, 390}, {-480, 290},
		{290, -480}, {12.5, 503.5}, {17.5, 507.5}, {-700, 600}, {1500, 0}, {0, -1600}, {-2000, 2000}};
	CityFiles::TileFile Expanded;
	CityFiles::ReadTileFile((Root / "Content/City/Expanded.vlm").string(), Expanded);
	ASSERT_EQ(Expanded.Error, "");
	CityFiles::Grid G;
	ASSERT_TRUE(G.Read(Expanded.Header["grid_z"]));
	for (const auto& P : Points)
	{
		// The module works in centimetres and the generator in metres: x = 390 is asked as 39000,
		// and the height is divided by 100.
		const double Module = Model->TerrainHeight(FVector(P.X * 100.0, P.Y * 100.0, 0.0)) / 100.0;
		EXPECT_NEAR(Module, G.Height(P.X, P.Y), 1e-4) << P.X << ", " << P.Y;
		// Clamping gives the edge point expected for queries outside the grid, so (1500, 0) is
		// compared at (1100, 0). The tolerance is wider than for the file's grid because this
		// compares with the height function itself.
		const double X = std::clamp(P.X, -1100.0, 1100.0), Y = std::clamp(P.Y, -1000.0, 1000.0);
		EXPECT_NEAR(Module, CityGen::NaturalHeight(X, Y), 0.06) << P.X << ", " << P.Y;
	}
}

TEST_F(DemoCityInModule, EveryPartOfTheLoopHasServiceCallsInReach)
{
	FCityStreets Streets;
	ASSERT_TRUE(Streets.Load(FString((Root / "Content/City/Streets.json").string())));
	ASSERT_GE(Model->RoutePoints.Num(), 9);
	const int32 Count = Model->RoutePoints.Num();
	// Samples the loop about every 100 m: a RouteStep of 500 would give every 20th point. The
	// minimum of 1 keeps the loop advancing when a step is longer than that.
	const int32 Every = std::max(1, int32(10000.0f / Model->RouteStep));
	int32 Checked = 0;
	for (int32 I = 0; I < Count; I += Every)
	{
		const FVector P = Model->RoutePoints[I];
		// The modulo joins the last point to the first, so the heading is also defined at the end
		// of the loop.
		const FVector Q = Model->RoutePoints[(I + 1) % Count];
		const float Yaw = float(std::atan2(Q.Y - P.Y, Q.X - P.X) * 180.0 / 3.14159265358979323846);
		FStreetPos Pos;
		ASSERT_TRUE(Streets.FindNearestStretch(P, Pos)) << "loop point " << I << " is off the network";
		const int32 Ahead = Streets.NodeAhead(Pos, Yaw);
		ASSERT_GE(Ahead, 0);
		TArray<float> Distances;
		TArray<int32> Previous;
		// Distances count from the node ahead, so the stretch between the loop point and that node
		// is not included.
		Streets.ShortestPaths(Ahead, Distances, Previous);
		bool bCall = false;
		for (int32 V = 0; V < Distances.Num() && !bCall; ++V)
		{
			if (Distances[V] > 35000.0f && Distances[V] < 95000.0f)
			{
				TArray<FString> Names;
				Streets.NamesAtNode(V, Names);
				bCall = Names.Num() > 0;
			}
		}
		EXPECT_TRUE(bCall) << "no named node 350-950 m by road ahead of loop point " << I;
		++Checked;
	}
	// Guards against a route so short that the loop above would pass after only a few samples.
	EXPECT_GE(Checked, 50);
}
