// The map screen's interface on the demo city at 1440x900, with the GL
// renderer on whatever GL the machine has (Mesa's software rasteriser when
// headless):
//
//   HudCpu/0  the overview: title panel, the 18 pins with their head search,
//             parking signs, compass, scale and hint bars, corner buttons, the
//             mouse on a pin (hover and tooltip)
//   HudCpu/1  the mill focused: landmark panel with its sub-view buttons,
//             pins giving way, the focus reticle, the mouse on another pin
//   HudCpu/2  the music museum focused: a plain landmark's panel with the
//             virtual-tour link, the mouse on a parking sign (its tooltip)
//             CPU time of one interface frame (DrawHUD onto the canvas, as the
//             frame loop calls it); allocs_per_frame counts operator new calls
//             in a steady frame (after the first)
//   HudFrameCost  whole frames of the program with the interface shown and
//             hidden, alternately, in the overview state of HudCpu/0: the
//             medians and their difference, which is what drawing the
//             interface (CPU and GL) adds to a frame
//
//   cmake --build --preset release --target InterfaceBench
//   SDL_VIDEODRIVER=offscreen build/release/Benchmarks/InterfaceBench

#include "Engine/Framework/PlayerController.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/DemoCity.h"
#include "Velmora/Interface/CityHUD.h"

#include "RealProgram/RealProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// Every operator new call of the program, counted (CountingAllocator.cpp).
int64_t CountedAllocations();

namespace
{
	using FClock = std::chrono::steady_clock;
	constexpr int32_t Width = 1440;
	constexpr int32_t Height = 900;

	double Milliseconds(FClock::duration D)
	{
		return std::chrono::duration<double, std::milli>(D).count();
	}

	double Median(std::vector<double> Values)
	{
		if (Values.empty())
		{
			return 0.0;
		}
		std::sort(Values.begin(), Values.end());
		return Values[Values.size() / 2];
	}

	// The program with a canvas of the benchmark's own to draw the interface on.
	struct FProgram : FRealProgram
	{
		UCanvas* Canvas = nullptr;

		bool Start()
		{
			if (!FRealProgram::Start(Width, Height))
			{
				return false;
			}
			Canvas = NewObject<UCanvas>();
			return true;
		}

		// One interface frame as the frame loop draws it, onto the benchmark's canvas.
		void DrawInterface()
		{
			const FSceneView View = Controller()->GetCurrentSceneView();
			Canvas->Init(Width, Height, &View);
			Hud()->PostRender(Canvas);
		}

		void Stop()
		{
			if (Canvas)
			{
				Canvas->ConditionalBeginDestroy();
				Canvas = nullptr;
			}
			FRealProgram::Stop();
		}
		~FProgram() { Stop(); }
	};

	std::unique_ptr<FProgram> GShared;

	FProgram* SharedProgram(benchmark::State& State)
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
			return nullptr;
		}
		return GShared.get();
	}

	// Puts the program in one of the map-screen states of the benchmark.
	void Prepare(FProgram& Program, int32 Case)
	{
		ACityCamera* Camera = Program.Camera();
		Camera->bMenuShown = false;
		Camera->bCreditsShown = false;
		if (Case == 0)
		{
			Camera->Overview();
		}
		else
		{
			Camera->FocusLandmark(Case == 1 ? VelmoraDemoCity::MillIndex : VelmoraDemoCity::MusicMuseumIndex);
		}
		for (int32 I = 0; I < 600 && Camera->FlightDuration > 0.f; ++I)
		{
			Program.Loop->Tick();
		}
		Program.Frames(90); // eased onto the targets
		ACityHUD* Hud = Program.Hud();
		if (Case == 2)
		{
			// The first parking sign on the canvas.
			const ACityModel* City = Camera->City;
			for (const FCityParking& Place : City->Parking)
			{
				const FVector S = Hud->Project(Place.Location, true);
				if (S.X > 40 && S.X < Width - 300 && S.Y > 300 && S.Y < Height - 100)
				{
					Program.MoveMouse(S.X + 3.0, S.Y + 3.0);
					break;
				}
			}
			return;
		}
		// A visible pin that is not the focused one.
		for (int32 I = 0; I < Hud->PinHeads.Num(); ++I)
		{
			const FVector2D P = Hud->PinHeads[I];
			if (I != Camera->FocusedLandmark && P.X > 20 && P.X < Width - 20 && P.Y > 20 && P.Y < Height - 60)
			{
				Program.MoveMouse(P.X + 2.0, P.Y);
				break;
			}
		}
	}
}

static void HudCpu(benchmark::State& State)
{
	FProgram* Program = SharedProgram(State);
	if (!Program)
	{
		return;
	}
	Prepare(*Program, static_cast<int32>(State.range(0)));
	ACityHUD* Hud = Program->Hud();
	Program->DrawInterface();
	Program->DrawInterface();
	const int32 Hovered = Hud->PinAt(Hud->MousePosition);
	int64_t Frames = 0;
	int64_t Allocations = 0;
	for (auto _ : State)
	{
		const int64_t Before = CountedAllocations();
		Program->DrawInterface();
		Allocations += CountedAllocations() - Before;
		++Frames;
		benchmark::DoNotOptimize(Program->Canvas->GetDrawList().Num());
	}
	int32 Texts = 0;
	for (const FCanvasDrawItem& Item : Program->Canvas->GetDrawList())
	{
		Texts += Item.Type == ECanvasDrawType::Text ? 1 : 0;
	}
	State.counters["allocs_per_frame"] = Frames ? double(Allocations) / double(Frames) : 0.0;
	State.counters["items"] = Program->Canvas->GetDrawList().Num();
	State.counters["texts"] = Texts;
	State.counters["pins"] = Hud->PinHeads.Num();
	State.counters["hovered_pin"] = Hovered;
	State.counters["buttons"] = Hud->Buttons.Num();
}
BENCHMARK(HudCpu)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

static void HudFrameCost(benchmark::State& State)
{
	FProgram* Program = SharedProgram(State);
	if (!Program)
	{
		return;
	}
	Prepare(*Program, 0);
	ACityHUD* Hud = Program->Hud();
	std::vector<double> With;
	std::vector<double> Without;
	for (auto _ : State)
	{
		double Total = 0.0;
		for (int32 Pair = 0; Pair < 60; ++Pair)
		{
			for (const bool bShow : {true, false})
			{
				Hud->bShowHUD = bShow;
				const FClock::time_point Begin = FClock::now();
				Program->Loop->Tick();
				const double Took = Milliseconds(FClock::now() - Begin);
				(bShow ? With : Without).push_back(Took);
				Total += Took;
			}
		}
		State.SetIterationTime(Total / 1000.0);
	}
	Hud->bShowHUD = true;
	State.counters["with_ms"] = Median(With);
	State.counters["without_ms"] = Median(Without);
	State.counters["hud_adds_ms"] = Median(With) - Median(Without);
}
BENCHMARK(HudFrameCost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	if (!StartCoreServices(argc, argv))
	{
		std::fprintf(stderr, "InterfaceBench: cannot start the core services\n");
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	GShared.reset();
	StopCoreServices();
	return 0;
}
