// Loading a tile file of many one-triangle tiles: one component per tile, so
// the load time shows what registering a component costs as the world fills
// up. The time per tile stays flat from 50,000 to 200,000 tiles when
// registration does not depend on how many components the world already has.
//
//   cmake --build build/release --target CityBench
//   build/release/Benchmarks/CityBench --benchmark_filter=BM_LoadOneTriangleTiles

#include "City/TileFileWriter.h"
#include "Velmora/City/CityModel.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
	// A project folder holding the city material and "City/Tiles<N>.vlm".
	std::filesystem::path WriteProject(int Tiles)
	{
		const std::filesystem::path Root = std::filesystem::temp_directory_path() /
			("VelmoraTileCountBench_" + std::to_string(::getpid()) + "_" + std::to_string(Tiles));
		std::filesystem::create_directories(Root / "Content" / "Materials");
		std::ofstream(Root / "Content" / "Materials" / "M_City.vmat")
			<< R"({"blend":"opaque","shading":"lit","base_color":"vertex"})";
		CityTest::FTileFile File; // one tile of one triangle to start with
		for (int Index = 1; Index < Tiles; ++Index)
		{
			File.AddTile(1);
		}
		File.Write((Root / "Content" / "City" / ("Tiles" + std::to_string(Tiles) + ".vlm")).string());
		return Root;
	}

	void BM_LoadOneTriangleTiles(benchmark::State& State)
	{
		const int Tiles = static_cast<int>(State.range(0));
		const std::filesystem::path Root = WriteProject(Tiles);
		FPaths::SetProjectDirOverride(FString(Root.string() + "/"));
		ResetLoadedAssetsForTests();
		const FString Relative = FString("City/Tiles" + std::to_string(Tiles) + ".vlm");
		FLogCapture Quiet(true);
		for (auto _ : State)
		{
			UWorld* World = UWorld::CreateWorld();
			ACityModel* Model = World->SpawnActor<ACityModel>();
			const bool bLoaded = Model->LoadTileFile(Relative, false);
			benchmark::DoNotOptimize(bLoaded);
			State.PauseTiming();
			if (!bLoaded)
			{
				State.SkipWithError("the tile file did not load");
			}
			World->DestroyWorld();
			Quiet.Clear();
			State.ResumeTiming();
		}
		State.SetItemsProcessed(static_cast<int64_t>(State.iterations()) * Tiles); // tiles per second
		FPaths::SetProjectDirOverride(FString());
		ResetLoadedAssetsForTests();
		std::error_code Ignored;
		std::filesystem::remove_all(Root, Ignored);
	}
}

BENCHMARK(BM_LoadOneTriangleTiles)->ArgName("tiles")->Arg(50000)->Arg(100000)->Arg(200000)
	->Unit(benchmark::kMillisecond)->Iterations(3);
