// One traffic frame at full capacity on the demo city: 240 cars and 360
// people (six car kinds, nine person kinds), the focus following the driving
// loop. Reports the median and the 99th percentile of single frames (wall
// clock, and thread processor time), the heap allocations of steady frames,
// and apart from them the frames in which a light changed, where the city
// model rebuilds the whole signal mesh.
//
//   build/release/Benchmarks/TrafficBench --benchmark_filter=Tick

#include "Velmora/Traffic/CityTraffic.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/City/CityModel.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

// Every heap allocation of the process is counted, so that a frame can show
// that it allocates nothing.
static std::atomic<long long> GAllocations{0};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t Size)
{
	GAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* P = std::malloc(Size ? Size : 1))
	{
		return P;
	}
	throw std::bad_alloc();
}
void* operator new[](std::size_t Size)
{
	return operator new(Size);
}
void operator delete(void* P) noexcept
{
	std::free(P);
}
void operator delete[](void* P) noexcept
{
	std::free(P);
}
void operator delete(void* P, std::size_t) noexcept
{
	std::free(P);
}
void operator delete[](void* P, std::size_t) noexcept
{
	std::free(P);
}
#pragma GCC diagnostic pop

namespace
{
	TArray<uint8> OneTriangle(uint8 R, uint8 G, uint8 B)
	{
		const float Corners[9] = {0.f, 0.f, 0.f, 4.f, 0.f, 0.f, 0.f, 2.f, 0.f};
		TArray<uint8> Record;
		Record.SetNum(40);
		std::memcpy(Record.GetData(), Corners, sizeof(Corners));
		Record[36] = R;
		Record[37] = G;
		Record[38] = B;
		return Record;
	}

	// Processor time of this thread: unlike the wall clock it does not count
	// the time the thread waits while other processes run.
	double ThreadMs()
	{
		timespec T;
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
		return double(T.tv_sec) * 1e3 + double(T.tv_nsec) * 1e-6;
	}

	std::vector<FVector> LoadLoop(const std::string& Path)
	{
		std::vector<FVector> Loop;
		FString Text;
		TSharedPtr<FJsonObject> Root;
		const TArray<TSharedPtr<FJsonValue>>* Points = nullptr;
		if (FFileHelper::LoadFileToString(Text, FString(Path)) &&
			FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Root) && Root.IsValid() &&
			Root->TryGetArrayField(TEXT("points"), Points))
		{
			for (const TSharedPtr<FJsonValue>& Point : *Points)
			{
				const TArray<TSharedPtr<FJsonValue>>& V = Point->AsArray();
				if (V.Num() == 4)
				{
					Loop.push_back(FVector(V[0]->AsNumber() * 100.0, V[1]->AsNumber() * 100.0, V[2]->AsNumber() * 100.0));
				}
			}
		}
		return Loop;
	}

	struct FDemoTraffic
	{
		UWorld* World = nullptr;
		ACityModel* City = nullptr;
		FCityStreets Streets;
		FCityTraffic Traffic;
		std::vector<FVector> Loop;

		FDemoTraffic()
		{
			const std::string Content = VELMORA_TEST_CONTENT_DIR;
			Streets.Load(FString(Content + "City/Streets.json"));
			Loop = LoadLoop(Content + "City/Route.json");
			World = UWorld::CreateWorld();
			City = World->SpawnActor<ACityModel>();
			City->CarTemplate = OneTriangle(3, 38, 190);
			for (int32 K = 0; K < 9; ++K)
			{
				City->PersonTemplates.Add(OneTriangle(200, 150, 100));
			}
			City->BuildTrafficKinds(NewObject<UMaterialInterface>(City));
			Traffic.Init(&Streets, City);
		}
		~FDemoTraffic() { World->DestroyWorld(); }
	};

	// Radius 1600 m fills all 240 cars; at 420 m there are 90. People: 360 and 140.
	void BM_Tick(benchmark::State& State)
	{
		const float Radius = float(State.range(0));
		FDemoTraffic Demo;
		if (Demo.Traffic.Streets == nullptr || Demo.Loop.size() < 9)
		{
			State.SkipWithError("the demo city is missing: build the city_content target");
			return;
		}
		std::srand(1);
		const float Dt = 1.f / 60.f;
		double Along = 0.0;
		auto FocusAt = [&Demo](double A)
		{
			const size_t K = size_t(A) % Demo.Loop.size();
			return Demo.Loop[K];
		};
		// Warm up: populations full, signal meshes built, scratch arrays grown.
		for (int32 Frame = 0; Frame < 1200; ++Frame)
		{
			Demo.Traffic.Tick(Dt, FocusAt(Along), Radius, FPlayerCarState());
			Along += 0.08;  // about 10 m/s along the 2 m steps of the loop
		}

		// Frames in which a light changed hand the signal heads to the city
		// model, which rebuilds the whole signal mesh; they are counted apart.
		std::vector<double> Times;
		std::vector<double> SteadyTimes;
		std::vector<double> RebuildTimes;
		std::vector<double> SteadyCpuTimes;
		SteadyCpuTimes.reserve(size_t(State.max_iterations));
		Times.reserve(size_t(State.max_iterations));
		SteadyTimes.reserve(size_t(State.max_iterations));
		RebuildTimes.reserve(size_t(State.max_iterations));
		long long SteadyAllocations = 0;
		long long SteadyAllocatingFrames = 0;
		long long Frames = 0;
		UProceduralMeshComponent* Lamps = Demo.City->GetLamps();
		// The rebuild leaves the caches cold for the frame after it, which is
		// also counted apart ("calm" frames are neither).
		std::vector<double> CalmCpuTimes;
		CalmCpuTimes.reserve(size_t(State.max_iterations));
		bool bAfterRebuild = false;
		for (auto _ : State)
		{
			const FVector Focus = FocusAt(Along);
			Along += 0.08;
			const int32 RebuildsBefore = Lamps->GetSetSectionCallCount();
			const long long Before = GAllocations.load(std::memory_order_relaxed);
			const double CpuStart = ThreadMs();
			const auto Start = std::chrono::steady_clock::now();
			Demo.Traffic.Tick(Dt, Focus, Radius, FPlayerCarState());
			const auto End = std::chrono::steady_clock::now();
			const double CpuMs = ThreadMs() - CpuStart;
			const long long Made = GAllocations.load(std::memory_order_relaxed) - Before;
			const double Ms = std::chrono::duration<double, std::milli>(End - Start).count();
			++Frames;
			Times.push_back(Ms);
			const bool bRebuilt = Lamps->GetSetSectionCallCount() != RebuildsBefore;
			if (!bRebuilt && !bAfterRebuild)
			{
				CalmCpuTimes.push_back(CpuMs);
			}
			bAfterRebuild = bRebuilt;
			if (bRebuilt)
			{
				RebuildTimes.push_back(Ms);
			}
			else
			{
				SteadyTimes.push_back(Ms);
				SteadyCpuTimes.push_back(CpuMs);
				SteadyAllocations += Made;
				SteadyAllocatingFrames += Made > 0 ? 1 : 0;
			}
		}
		auto Percentile = [](std::vector<double>& Values, double P)
		{
			std::sort(Values.begin(), Values.end());
			return Values.empty() ? 0.0 : Values[std::min(Values.size() - 1, size_t(P * double(Values.size())))];
		};
		int32 ActiveCars = 0;
		for (const FTrafficCar& Car : Demo.Traffic.Cars)
		{
			ActiveCars += Car.Stretch != -1 ? 1 : 0;
		}
		int32 ActivePeople = 0;
		for (const FTrafficPerson& Person : Demo.Traffic.People)
		{
			ActivePeople += Person.Chain != -1 ? 1 : 0;
		}
		State.counters["median_ms"] = Percentile(Times, 0.5);
		State.counters["p99_ms"] = Percentile(Times, 0.99);
		State.counters["steady_median_ms"] = Percentile(SteadyTimes, 0.5);
		State.counters["steady_p99_ms"] = Percentile(SteadyTimes, 0.99);
		State.counters["steady_cpu_median_ms"] = Percentile(SteadyCpuTimes, 0.5);
		State.counters["steady_cpu_p99_ms"] = Percentile(SteadyCpuTimes, 0.99);
		State.counters["calm_cpu_median_ms"] = Percentile(CalmCpuTimes, 0.5);
		State.counters["calm_cpu_p99_ms"] = Percentile(CalmCpuTimes, 0.99);
		State.counters["steady_max_ms"] = SteadyTimes.empty() ? 0.0 : SteadyTimes.back();
		State.counters["steady_allocs"] = double(SteadyAllocations);
		State.counters["steady_allocating_frames"] = double(SteadyAllocatingFrames);
		State.counters["rebuild_frames"] = double(RebuildTimes.size());
		State.counters["rebuild_median_ms"] = Percentile(RebuildTimes, 0.5);
		State.counters["cars"] = Demo.Traffic.Cars.Num();
		State.counters["active_cars"] = ActiveCars;
		State.counters["people"] = Demo.Traffic.People.Num();
		State.counters["active_people"] = ActivePeople;
	}
}

BENCHMARK(BM_Tick)->Arg(160000)->Arg(42000)->Iterations(20000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
