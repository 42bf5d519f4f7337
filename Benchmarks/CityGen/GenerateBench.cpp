// Demo city generation (the build runs it; the goal is at most 3 s in all):
// building the city in memory, checking its rules, and rendering the files.

#include "CityGen.h"

#include <benchmark/benchmark.h>

static void BM_GenerateDemoCity(benchmark::State& State)
{
	for (auto _ : State)
	{
		CityGen::City C = CityGen::Generate(CityGen::Options{});
		benchmark::DoNotOptimize(C.Files.size());
	}
}
BENCHMARK(BM_GenerateDemoCity)->Unit(benchmark::kMillisecond);

static void BM_ValidateDemoCity(benchmark::State& State)
{
	const CityGen::City C = CityGen::Generate(CityGen::Options{});
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(CityGen::Validate(C).size());
	}
}
BENCHMARK(BM_ValidateDemoCity)->Unit(benchmark::kMillisecond);

static void BM_SerializeDemoCity(benchmark::State& State)
{
	const CityGen::City C = CityGen::Generate(CityGen::Options{});
	size_t Bytes = 0;
	for (auto _ : State)
	{
		const auto Files = CityGen::Serialize(C, C.Params.Level);
		Bytes = 0;
		for (const auto& F : Files)
		{
			Bytes += F.Bytes.size();
		}
		benchmark::DoNotOptimize(Bytes);
	}
	State.counters["bytes"] = double(Bytes);
}
BENCHMARK(BM_SerializeDemoCity)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
