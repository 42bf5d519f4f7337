// Frame times of the whole program on the demo city at 1280x720 with the GL
// renderer, a fixed time step of 1/60 s and traffic on (the program's
// defaults), and the time from opening the window to the end of the first
// frame, which includes the city load.
//
//   StartToFirstFrame  window, renderer, engine start-up (city, streets,
//                      traffic), first frame; the counters split it (last run):
//                      warm_up_wait_ms is the part of the first tick that
//                      waited for the renderer's warm-up, which runs on a
//                      worker beside the engine start-up
//   OverviewFrame      frames at the overview with the title menu, the camera still
//   OverviewPan        the same with the camera panning 1 m and turning 0.05
//                      degrees a frame, so nothing that holds for a still view
//                      can be reused
//   FlightToMill       the 1.8 s timed flight from the overview to the mill's
//                      first sub-view
//
// OverviewFrame also splits the last frame's triangles by what draws them:
// tiles_k (procedural meshes: tiles, landmarks, signals, lamps), details_k
// (the instanced city details), cars_k and people_k (the traffic kinds), each
// as drawn by the main pass after culling (triangles is their sum); the
// *_listed_k counters are what the visible instanced components hold before
// any culling, listed_k the same for every component (the renderer's own
// count), and shadow_k what the shadow passes drew.
//
// Each frame is timed on its own; the counters give the median and the 95th
// percentile in milliseconds (the sample at n / 2 and n * 95 / 100 of the
// sorted frames).
//
//   cmake --build build/release --target GameBench
//   SDL_VIDEODRIVER=offscreen build/release/Benchmarks/GameBench [-NoTraffic]

#include "Engine/Framework/RenderInterface.h"
#include "Engine/Framework/World.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Engine/Framework/Components/StaticMesh.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/DemoCity.h"

#include "RealProgram/RealProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using FClock = std::chrono::steady_clock;

	constexpr int32_t Width = 1280;
	constexpr int32_t Height = 720;

	double Milliseconds(FClock::duration D)
	{
		return std::chrono::duration<double, std::milli>(D).count();
	}

	void ReportFrames(benchmark::State& State, std::vector<double> Frames)
	{
		if (Frames.empty())
		{
			return;
		}
		std::sort(Frames.begin(), Frames.end());
		const size_t N = Frames.size();
		State.counters["frames"] = static_cast<double>(N);
		State.counters["median_ms"] = Frames[N / 2];
		State.counters["p95_ms"] = Frames[N * 95 / 100];
		State.counters["max_ms"] = Frames.back();
	}

	// The program as main() starts it, with the time of each step of its start.
	struct FProgram : FRealProgram
	{
		// Phase times of the last Start(), ms.
		double WindowMs = 0.0, RendererMs = 0.0, EngineMs = 0.0;

		bool Start()
		{
			FClock::time_point Mark = FClock::now();
			if (!OpenWindow(Width, Height))
			{
				return false;
			}
			WindowMs = Milliseconds(FClock::now() - Mark);
			Mark = FClock::now();
			if (!StartRenderer())
			{
				return false;
			}
			// As main() does: the driver's shaders compile beside the engine start-up.
			const FIntPoint Drawable = Host->GetDrawableSize();
			Renderer->StartWarmUp(Host->GetWindow(), Drawable.X, Drawable.Y);
			RendererMs = Milliseconds(FClock::now() - Mark);
			Mark = FClock::now();
			if (!StartEngine())
			{
				return false;
			}
			EngineMs = Milliseconds(FClock::now() - Mark);
			return true;
		}
	};

	// One program for the frame benchmarks, stopped by main() before the core shuts down.
	std::unique_ptr<FProgram> GShared;

	FProgram& SharedProgram(benchmark::State& State)
	{
		if (!GShared)
		{
			GShared = std::make_unique<FProgram>();
			if (!GShared->Start())
			{
				GShared->Stop();
			}
		}
		if (!GShared->Loop)
		{
			State.SkipWithError(("cannot run the program: " + GShared->Error).c_str());
		}
		return *GShared;
	}

	// The last frame's main-pass triangles by what draws them, in thousands.
	void ReportTriangleSplit(benchmark::State& State, FProgram& Program)
	{
		ACityCamera* Camera = Program.Camera();
		const ACityModel* City = Camera ? Camera->City : nullptr;
		if (!City)
		{
			return;
		}
		auto Holds = [](const TArray<UInstancedStaticMeshComponent*>& List, const UPrimitiveComponent* P) {
			return List.Contains(const_cast<UInstancedStaticMeshComponent*>(static_cast<const UInstancedStaticMeshComponent*>(P)));
		};
		double Tiles = 0, Details = 0, Cars = 0, People = 0;
		double DetailsListed = 0, CarsListed = 0, PeopleListed = 0;
		for (const UPrimitiveComponent* P : Program.Loop->GetWorld()->GetRegisteredPrimitives())
		{
			if (!P || !P->ShouldRender())
			{
				continue;
			}
			const double Drawn = double(Program.Renderer->GetLastDrawnTriangles(P));
			if (Cast<UProceduralMeshComponent>(P))
			{
				Tiles += Drawn;
			}
			else if (const UInstancedStaticMeshComponent* Ism = Cast<UInstancedStaticMeshComponent>(P))
			{
				const bool bCar = Holds(City->GetCarKinds(), P), bPerson = !bCar && Holds(City->GetPersonKinds(), P);
				(bCar ? Cars : bPerson ? People : Details) += Drawn;
				const UStaticMesh* Mesh = Ism->GetStaticMesh();
				const FStaticMeshRenderData* Data = Mesh ? Mesh->GetRenderData() : nullptr;
				const double Listed = Data ? double(Data->GetNumTriangles()) * Ism->GetInstanceCount() : 0.0;
				(bCar ? CarsListed : bPerson ? PeopleListed : DetailsListed) += Listed;
			}
		}
		const FSceneStats& Scene = Program.Renderer->GetSceneStats();
		State.counters["tiles_k"] = Tiles / 1000.0;
		State.counters["details_k"] = Details / 1000.0;
		State.counters["cars_k"] = Cars / 1000.0;
		State.counters["people_k"] = People / 1000.0;
		State.counters["details_listed_k"] = DetailsListed / 1000.0;
		State.counters["cars_listed_k"] = CarsListed / 1000.0;
		State.counters["people_listed_k"] = PeopleListed / 1000.0;
		State.counters["listed_k"] = double(Program.Renderer->GetLastFrameStats().NumTriangles) / 1000.0;
		State.counters["shadow_k"] = double(Scene.ShadowTriangles) / 1000.0;
	}

	// Back at the overview, the flight over and the easing settled.
	void SettleAtOverview(FProgram& Program)
	{
		ACityCamera* Camera = Program.Camera();
		Camera->Overview();
		for (int32 Frame = 0; Frame < 600; ++Frame)
		{
			Program.Loop->Tick();
			if (!(Camera->FlightDuration > 0.f) && std::abs(Camera->MapWidth - Camera->TargetWidth) < 1.f)
			{
				break;
			}
		}
	}
}

static void StartToFirstFrame(benchmark::State& State)
{
	for (auto _ : State)
	{
		FProgram Program;
		const FClock::time_point Begin = FClock::now();
		if (!Program.Start())
		{
			State.SkipWithError(("cannot run the program: " + Program.Error).c_str());
			return;
		}
		const FClock::time_point TickBegin = FClock::now();
		Program.Loop->Tick();
		const FClock::time_point End = FClock::now();
		State.SetIterationTime(std::chrono::duration<double>(End - Begin).count());
		State.counters["window_ms"] = Program.WindowMs;
		State.counters["renderer_ms"] = Program.RendererMs;
		State.counters["engine_start_ms"] = Program.EngineMs;
		State.counters["first_tick_ms"] = Milliseconds(End - TickBegin);
		State.counters["warm_up_wait_ms"] = Program.Renderer->GetWarmUpWaitSeconds() * 1000.0;
		Program.Stop();
	}
}
BENCHMARK(StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

static void OverviewFrame(benchmark::State& State)
{
	FProgram& Program = SharedProgram(State);
	if (!Program.Loop)
	{
		return;
	}
	SettleAtOverview(Program);
	std::vector<double> Frames;
	for (auto _ : State)
	{
		const FClock::time_point Begin = FClock::now();
		Program.Loop->Tick();
		const FClock::duration Took = FClock::now() - Begin;
		State.SetIterationTime(std::chrono::duration<double>(Took).count());
		Frames.push_back(Milliseconds(Took));
	}
	ReportFrames(State, Frames);
	const FRenderStats Stats = Program.Renderer->GetLastFrameStats();
	State.counters["triangles"] = static_cast<double>(Program.Renderer->GetSceneStats().Triangles);
	State.counters["instances"] = static_cast<double>(Stats.NumInstances);
	ReportTriangleSplit(State, Program);
}
BENCHMARK(OverviewFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

static void OverviewPan(benchmark::State& State)
{
	FProgram& Program = SharedProgram(State);
	if (!Program.Loop)
	{
		return;
	}
	SettleAtOverview(Program);
	ACityCamera* Camera = Program.Camera();
	std::vector<double> Frames;
	int32 Frame = 0;
	for (auto _ : State)
	{
		// Out and back along a diagonal, so the view stays over the city.
		const double Step = (Frame++ / 120) % 2 == 0 ? 100.0 : -100.0;
		Camera->TargetFocus += FVector(Step * 0.8, Step * 0.6, 0.0);
		Camera->TargetYaw += 0.05f;
		const FClock::time_point Begin = FClock::now();
		Program.Loop->Tick();
		const FClock::duration Took = FClock::now() - Begin;
		State.SetIterationTime(std::chrono::duration<double>(Took).count());
		Frames.push_back(Milliseconds(Took));
	}
	ReportFrames(State, Frames);
	State.counters["triangles"] = static_cast<double>(Program.Renderer->GetSceneStats().Triangles);
	ReportTriangleSplit(State, Program);
}
BENCHMARK(OverviewPan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(240);

static void FlightToMill(benchmark::State& State)
{
	FProgram& Program = SharedProgram(State);
	if (!Program.Loop)
	{
		return;
	}
	ACityCamera* Camera = Program.Camera();
	std::vector<double> Frames;
	for (auto _ : State)
	{
		SettleAtOverview(Program);
		Camera->FocusLandmark(VelmoraDemoCity::MillIndex);
		double Total = 0.0;
		while (Camera->FlightDuration > 0.f)
		{
			const FClock::time_point Begin = FClock::now();
			Program.Loop->Tick();
			const double Took = Milliseconds(FClock::now() - Begin);
			Frames.push_back(Took);
			Total += Took;
		}
		State.SetIterationTime(Total / 1000.0);
	}
	ReportFrames(State, Frames);
	// The view the flight ends in, for a look (screenshot folder).
	Program.Screenshot(TEXT("GameBenchMill.png"));
}
BENCHMARK(FlightToMill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Arguments that are not the benchmark library's own go to the program's
// command line, e.g. GameBench -NoTraffic.
int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (!StartCoreServices(argc, argv))
	{
		std::fprintf(stderr, "GameBench: cannot start the core services\n");
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	GShared.reset();
	StopCoreServices();
	return 0;
}
