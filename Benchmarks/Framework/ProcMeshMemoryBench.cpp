// Memory and speed of procedural mesh sections at city scale.
//
// BM_ProcMeshSectionMemory loads one 1,000,000-triangle section the way the tile
// reader fills it (three vertices per triangle, index k = vertex k), hands it to a
// component, drops the source section, and reports the heap bytes per triangle the
// component then holds (its compact copy is also what the renderer reads and
// uploads, so there is no second renderer copy). Goal: at most 150 bytes per triangle.

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace
{
	constexpr int32 NumTriangles = 1000000;

	void FillCitySection(FProcMeshSection& Section, int32 Triangles)
	{
		Section.ProcVertexBuffer.Reserve(Triangles * 3);
		Section.ProcIndexBuffer.Reserve(Triangles * 3);
		for (int32 T = 0; T < Triangles; ++T)
		{
			const double X = (T % 1000) * 150.0 - 75000.0;
			const double Y = (T / 1000) * 150.0 - 75000.0;
			const FVector Corners[3] = {FVector(X, Y, 12.5), FVector(X, Y + 100.0, 12.5), FVector(X + 100.0, Y, 40.0)};
			const FVector Normal = FVector(0.1, -0.2, 0.97).GetSafeNormal();
			for (const FVector& P : Corners)
			{
				Section.ProcIndexBuffer.Add(static_cast<uint32>(Section.ProcVertexBuffer.Num()));
				FProcMeshVertex V;
				V.Position = P;
				V.Normal = Normal;
				V.Tangent = FProcMeshTangent(FVector(0.0, 1.0, 0.0), false);
				V.Color = FColor(uint8(T), uint8(T >> 8), 190, 14);
				Section.ProcVertexBuffer.Add(V);
				Section.SectionLocalBox += P;
			}
		}
	}

	SIZE_T HeapInUse()
	{
		const struct mallinfo2 Info = mallinfo2();
		return Info.uordblks + Info.hblkhd;
	}
}

static void BM_ProcMeshSectionMemory(benchmark::State& State)
{
	double BytesPerTriangle = 0.0;
	double ReportedPerTriangle = 0.0;
	for (auto _ : State)
	{
		State.PauseTiming();
		const SIZE_T Before = HeapInUse();
		UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>();
		auto* Source = new FProcMeshSection();
		FillCitySection(*Source, NumTriangles);
		State.ResumeTiming();

		Mesh->SetProcMeshSection(0, *Source);

		State.PauseTiming();
		delete Source;
		const SIZE_T After = HeapInUse();
		BytesPerTriangle = static_cast<double>(After - Before) / NumTriangles;
		ReportedPerTriangle = static_cast<double>(Mesh->GetResourceSizeBytes()) / NumTriangles;
		benchmark::DoNotOptimize(Mesh->GetRenderSection(0));
		Mesh->ConditionalBeginDestroy();
		State.ResumeTiming();
	}
	State.counters["heap_bytes_per_triangle"] = BytesPerTriangle;
	State.counters["component_bytes_per_triangle"] = ReportedPerTriangle;
	State.counters["goal_bytes_per_triangle"] = 150.0;
	State.SetItemsProcessed(State.iterations() * NumTriangles);
}
BENCHMARK(BM_ProcMeshSectionMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

// Rebuilding the full section from the compact copy (GetProcMeshSection after a change).
static void BM_ProcMeshSectionReadBack(benchmark::State& State)
{
	const int32 Triangles = static_cast<int32>(State.range(0));
	UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>();
	{
		FProcMeshSection Source;
		FillCitySection(Source, Triangles);
		Mesh->SetProcMeshSection(0, Source);
	}
	for (auto _ : State)
	{
		Mesh->ReleaseSectionCache();
		benchmark::DoNotOptimize(Mesh->GetProcMeshSection(0));
	}
	State.SetItemsProcessed(State.iterations() * Triangles);
	Mesh->ConditionalBeginDestroy();
}
BENCHMARK(BM_ProcMeshSectionReadBack)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
