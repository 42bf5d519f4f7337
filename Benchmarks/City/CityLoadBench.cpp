// City load time against reading and inflating the same tile files alone, on
// the demo city (Content/) and on the stress city (target stress_city, written
// to <build>/StressCity/), and the resident memory per tile triangle after the
// stress city's load.
//
//   cmake --build build/release --target CityBench stress_city
//   build/release/Benchmarks/CityBench

#include "Velmora/City/CityModel.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
	struct FCity
	{
		std::string ProjectDir;          // holds Content/
		std::vector<std::string> Files;  // tile files LoadCity reads, below Content/
		int64_t TileTriangles = 0;
		bool bPresent = false;
	};

	FCity DescribeCity(const std::filesystem::path& ContentDir)
	{
		FCity City;
		City.ProjectDir = ContentDir.parent_path().string() + "/";
		FString Text;
		if (!FFileHelper::LoadFileToString(Text, *FString((ContentDir / "City" / "Manifest.json").string())))
		{
			return City;
		}
		TSharedPtr<FJsonObject> Manifest;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Manifest))
		{
			return City;
		}
		for (const TSharedPtr<FJsonValue>& Value : Manifest->GetArrayField(TEXT("tile_files")))
		{
			City.Files.push_back("City/" + Value->AsObject()->GetStringField(TEXT("name")).ToUTF8());
			City.TileTriangles += static_cast<int64_t>(Value->AsObject()->GetNumberField(TEXT("faces")));
		}
		City.bPresent = !City.Files.empty();
		return City;
	}

	const FCity& Demo()
	{
		static const FCity City = DescribeCity(std::filesystem::path(VELMORA_TEST_CONTENT_DIR).parent_path());
		return City;
	}

	const FCity& Stress()
	{
		static const FCity City =
			DescribeCity(std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "StressCity" / "Content");
		return City;
	}

	const FCity& CityFor(int64_t Which) { return Which == 0 ? Demo() : Stress(); }

	void UseCity(const FCity& City)
	{
		FPaths::SetProjectDirOverride(FString(City.ProjectDir));
		ResetLoadedAssetsForTests();
	}

	int64_t ResidentBytes()
	{
		std::ifstream Statm("/proc/self/statm");
		int64_t Size = 0;
		int64_t Resident = 0;
		Statm >> Size >> Resident;
		return Resident * ::sysconf(_SC_PAGESIZE);
	}

	void BM_LoadCity(benchmark::State& State)
	{
		const FCity& City = CityFor(State.range(0));
		if (!City.bPresent)
		{
			State.SkipWithError("city not generated");
			return;
		}
		UseCity(City);
		FLogCapture Quiet(true);
		for (auto _ : State)
		{
			UWorld* World = UWorld::CreateWorld();
			ACityModel* Model = World->SpawnActor<ACityModel>();
			const bool bLoaded = Model->LoadCity();
			benchmark::DoNotOptimize(bLoaded);
			if (!bLoaded)
			{
				State.SkipWithError("LoadCity failed");
			}
			State.PauseTiming();
			World->DestroyWorld();
			Quiet.Clear();
			State.ResumeTiming();
		}
		State.counters["tile_triangles"] = static_cast<double>(City.TileTriangles);
	}

	// The same files, read whole and inflated into buffers of their exact size.
	void BM_ReadAndInflate(benchmark::State& State)
	{
		const FCity& City = CityFor(State.range(0));
		if (!City.bPresent)
		{
			State.SkipWithError("city not generated");
			return;
		}
		int64_t Bytes = 0;
		for (auto _ : State)
		{
			Bytes = 0;
			for (const std::string& File : City.Files)
			{
				TArray<uint8> Data;
				if (!FFileHelper::LoadFileToArray(Data, *FString(City.ProjectDir + "Content/" + File)) || Data.Num() < 12)
				{
					State.SkipWithError("unreadable tile file");
					return;
				}
				int32 HeaderLen = 0;
				std::memcpy(&HeaderLen, Data.GetData() + 4, 4);
				uint32 Size = 0;
				std::memcpy(&Size, Data.GetData() + Data.Num() - 4, 4); // the gzip trailer's length
				// An uninitialised buffer, as the tile reader uses.
				const std::unique_ptr<uint8[]> Payload(new uint8[Size]);
				const int32 Offset = 8 + HeaderLen;
				if (!FCompression::UncompressMemory(NAME_Gzip, Payload.get(), static_cast<int32>(Size),
						Data.GetData() + Offset, Data.Num() - Offset))
				{
					State.SkipWithError("inflate failed");
					return;
				}
				benchmark::DoNotOptimize(Payload.get());
				Bytes += Size;
			}
		}
		State.counters["payload_bytes"] = static_cast<double>(Bytes);
	}

	// Resident memory once the stress city is loaded, per tile triangle: the
	// whole process, and the growth over the process before the load.
	void BM_StressResidentMemory(benchmark::State& State)
	{
		const FCity& City = Stress();
		if (!City.bPresent)
		{
			State.SkipWithError("stress city not generated (target stress_city)");
			return;
		}
		UseCity(City);
		FLogCapture Quiet(true);
		for (auto _ : State)
		{
			::malloc_trim(0);
			const int64_t Before = ResidentBytes();
			UWorld* World = UWorld::CreateWorld();
			ACityModel* Model = World->SpawnActor<ACityModel>();
			if (!Model->LoadCity())
			{
				State.SkipWithError("LoadCity failed");
				return;
			}
			const int64_t After = ResidentBytes();
			::malloc_trim(0);
			const int64_t Trimmed = ResidentBytes();
			const double Triangles = static_cast<double>(City.TileTriangles);
			State.counters["rss_MB"] = After / 1048576.0;
			State.counters["bytes_per_tri"] = After / Triangles;
			State.counters["growth_bytes_per_tri"] = (After - Before) / Triangles;
			State.counters["trimmed_bytes_per_tri"] = Trimmed / Triangles;
			World->DestroyWorld();
		}
	}
}

// The memory benchmark runs first, on a process that has not loaded a city yet.
BENCHMARK(BM_StressResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndInflate)->ArgName("stress")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadCity)->ArgName("stress")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
