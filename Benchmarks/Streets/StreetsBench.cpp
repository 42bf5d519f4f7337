// Street queries on the generated demo network and on the stress network:
// the nearest-stretch look-up, the shortest-path search as the game runs it
// (plain open list, linear scan) and, for comparison, a binary-heap Dijkstra
// over the same links that must reach the very same distances.
//
// Demo network:   <source>/Content/City/Streets.json (built with the project)
// Stress network: <build>/StressCity/Content/City/Streets.json (target stress_city)

#include "Velmora/Traffic/CityStreets.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <utility>
#include <vector>

namespace
{
	// The two instances live in function statics and are shared by the benchmarks. After a failed
	// load QueryPoints and Starts stay empty, so a benchmark must go through Pick before it
	// indexes them.
	struct FNetwork
	{
		FCityStreets Streets;
		bool bLoaded = false;
		std::string Path;
		std::vector<FVector> QueryPoints;  // deterministic points over the node area
		std::vector<int32> Starts;         // deterministic start nodes
	};

	uint32_t NextRandom(uint32_t& State)
	{
		// Unsigned arithmetic wraps modulo 2^32, so a given seed yields the same sequence on every
		// run.
		State = State * 1664525u + 1013904223u;
		return State;
	}

	FNetwork LoadNetwork(const std::string& Path)
	{
		FNetwork Net;
		Net.Path = Path;
		Net.bLoaded = Net.Streets.Load(FString(Path.c_str()));
		if (!Net.bLoaded)
		{
			return Net;
		}
		// The limits start inside out, so the first node replaces all four.
		double MinX = std::numeric_limits<double>::max(), MinY = MinX;
		double MaxX = -MinX, MaxY = -MinX;
		for (const FVector& P : Net.Streets.Nodes)
		{
			MinX = std::min(MinX, P.X);
			MaxX = std::max(MaxX, P.X);
			MinY = std::min(MinY, P.Y);
			MaxY = std::max(MaxY, P.Y);
		}
		uint32_t Seed = 12345u;
		for (int i = 0; i < 4096; ++i)
		{
			// The top 24 bits divided by 2^24 give a value from 0 up to but not including 1: a
			// draw of 0x80000000 becomes 8388608 / 16777216 = 0.5.
			const double U = (NextRandom(Seed) >> 8) / double(1u << 24);
			const double V = (NextRandom(Seed) >> 8) / double(1u << 24);
			Net.QueryPoints.push_back(FVector(MinX + U * (MaxX - MinX), MinY + V * (MaxY - MinY), 0.0));
		}
		for (int i = 0; i < 64; ++i)
		{
			// The draws continue the sequence used for the points, so changing the number of
			// points also changes the start nodes. A node may occur twice.
			Net.Starts.push_back(static_cast<int32>(NextRandom(Seed) % uint32_t(Net.Streets.Nodes.Num())));
		}
		return Net;
	}

	FNetwork& Demo()
	{
		// Read on the first call only, so a run that filters this network out never loads it. The
		// directory macro must end in a slash.
		static FNetwork Net = LoadNetwork(std::string(VELMORA_TEST_CONTENT_DIR) + "City/Streets.json");
		return Net;
	}

	FNetwork& Stress()
	{
		static FNetwork Net =
			LoadNetwork(std::string(VELMORA_TEST_BINARY_DIR) + "StressCity/Content/City/Streets.json");
		return Net;
	}

	FNetwork* Pick(benchmark::State& State, FNetwork& Net)
	{
		// After a skip the caller has to return without entering its timing loop, hence the null
		// result.
		if (!Net.bLoaded)
		{
			State.SkipWithError(("street file missing or empty: " + Net.Path).c_str());
			return nullptr;
		}
		State.counters["nodes"] = Net.Streets.Nodes.Num();
		State.counters["stretches"] = Net.Streets.Stretches.Num();
		return &Net;
	}

	// The textbook version: binary heap with lazy deletion, the same 32-bit
	// float sums over the same links.
	void HeapDijkstra(const FCityStreets& Streets, int32 Start, std::vector<float>& Distances)
	{
		const int32 N = Streets.Nodes.Num();
		// Nodes that cannot be reached keep this value.
		Distances.assign(N, std::numeric_limits<float>::max());
		using FEntry = std::pair<float, int32>;
		// std::greater puts the smallest distance on top; equal distances are ordered by node
		// index.
		std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
		Distances[Start] = 0.f;
		Open.push({0.f, Start});
		while (!Open.empty())
		{
			const FEntry Entry = Open.top();
			Open.pop();
			// A node is pushed again whenever a shorter way to it turns up, and the older entry
			// stays in the heap. If it was pushed at 10 and then at 7, the 7 is expanded first and
			// the 10 is dropped here.
			if (Entry.first > Distances[Entry.second])
			{
				continue;
			}
			for (const FStreetLink& Link : Streets.Links[Entry.second])
			{
				const float Cost = Entry.first + Link.Length;
				// Strictly less, so a tie adds no second entry.
				if (Cost < Distances[Link.To])
				{
					Distances[Link.To] = Cost;
					Open.push({Cost, Link.To});
				}
			}
		}
	}

	// Both searches must agree on every distance before their times mean anything.
	bool SameDistances(const FNetwork& Net)
	{
		TArray<float> Distances;
		TArray<int32> Previous;
		std::vector<float> HeapDistances;
		for (const int32 Start : Net.Starts)
		{
			Net.Streets.ShortestPaths(Start, Distances, Previous);
			HeapDijkstra(Net.Streets, Start, HeapDistances);
			for (int32 i = 0; i < Distances.Num(); ++i)
			{
				// Exact comparison without tolerance: both searches must add the same floats in
				// the same order and mark unreachable nodes alike.
				if (Distances[i] != HeapDistances[i])
				{
					return false;
				}
			}
		}
		return true;
	}

	void FindNearest(benchmark::State& State, FNetwork& (*Which)())
	{
		FNetwork* Net = Pick(State, Which());
		if (!Net)
		{
			return;
		}
		size_t i = 0;
		int64_t Found = 0;
		for (auto _ : State)
		{
			FStreetPos Pos;
			Found += Net->Streets.FindNearestStretch(Net->QueryPoints[i], Pos) ? 1 : 0;
			benchmark::DoNotOptimize(Pos);
			i = (i + 1) % Net->QueryPoints.size();
		}
		// Averaged over the iterations, so it reads as the share of queries that found a stretch,
		// from 0 to 1.
		State.counters["found"] = benchmark::Counter(double(Found), benchmark::Counter::kAvgIterations);
	}

	void ShortestPaths(benchmark::State& State, FNetwork& (*Which)())
	{
		FNetwork* Net = Pick(State, Which());
		if (!Net)
		{
			return;
		}
		TArray<float> Distances;
		TArray<int32> Previous;
		size_t i = 0;
		for (auto _ : State)
		{
			Net->Streets.ShortestPaths(Net->Starts[i], Distances, Previous);
			benchmark::DoNotOptimize(Distances.GetData());
			i = (i + 1) % Net->Starts.size();
		}
	}

	void HeapShortestPaths(benchmark::State& State, FNetwork& (*Which)())
	{
		FNetwork* Net = Pick(State, Which());
		if (!Net)
		{
			return;
		}
		// Runs before the timing loop, so its cost stays out of the reported time.
		if (!SameDistances(*Net))
		{
			State.SkipWithError("heap Dijkstra and ShortestPaths disagree on a distance");
			return;
		}
		// Kept across iterations so that assign reuses its storage; the heap inside HeapDijkstra
		// still grows afresh on each call, and that is timed.
		std::vector<float> Distances;
		size_t i = 0;
		for (auto _ : State)
		{
			HeapDijkstra(Net->Streets, Net->Starts[i], Distances);
			benchmark::DoNotOptimize(Distances.data());
			i = (i + 1) % Net->Starts.size();
		}
	}
}

// The second argument only names the case; the third is a function pointer, so registering loads
// nothing.
BENCHMARK_CAPTURE(FindNearest, Demo, &Demo)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(FindNearest, Stress, &Stress)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(ShortestPaths, Demo, &Demo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HeapShortestPaths, Demo, &Demo)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ShortestPaths, Stress, &Stress)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(HeapShortestPaths, Stress, &Stress)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
