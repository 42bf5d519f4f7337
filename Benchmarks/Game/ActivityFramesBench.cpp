// Frame times of the ride-along and the fly-over on the demo city at 1280x720
// with the GL renderer, a fixed time step of 1/60 s, traffic on and a fixed
// seed of the C runtime's generator (the fly-over's shots, the traffic).
//
//   RideAlongFrames  300 frames driving from 80 m before the first stop, the
//                    outside view, then 150 from the driver's seat
//   FlyOverFrames    three shots, 160 frames into each
//
// Each frame is timed on its own; the counters give the median, the 95th
// percentile and the slowest frame in milliseconds (the samples at n / 2 and
// n * 95 / 100 of the sorted frames), and split the frames' time by where it
// goes, each as a median over the frames: tick_ms (input and every actor's
// tick: the activity and the traffic, up to a probe actor that ticks last),
// scene_ms (the renderer's scene pass), canvas_ms (the interface drawn and
// rasterised), rest_ms (the view, the HUD's DrawHUD, present). triangles_k and
// shadow_k are what the main and the shadow passes drew in the last frame
// (instanced_k the main pass's share drawn by instanced meshes: details and
// traffic), draw_calls its draw calls.
//
// Each benchmark starts the program afresh and stops it at the end, and each
// leaves pictures of what it showed in the screenshot folder: RideOutside.png,
// RideDriverSeat.png and RideLift.png (the camera raised at a lift stop), and
// FlyOver.png (a landmark circled, its name card shown).
//
//   cmake --build build/release --target GameBench
//   SDL_VIDEODRIVER=offscreen build/release/Benchmarks/GameBench --benchmark_filter='RideAlong|FlyOver'

#include "Engine/Framework/RenderInterface.h"
#include "Engine/Framework/World.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"

#include "RealProgram/RealProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Spawned after the camera pawn, so it ticks after it: the time of its tick
// marks the end of the world's tick in the frame.
UCLASS()
class AActivityBenchTickProbe : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AActivityBenchTickProbe, AActor)
public:
	AActivityBenchTickProbe() { PrimaryActorTick.bCanEverTick = true; }
	void Tick(float DeltaSeconds) override
	{
		AActor::Tick(DeltaSeconds);
		TickedAt = std::chrono::steady_clock::now();
	}
	std::chrono::steady_clock::time_point TickedAt;
};
IMPLEMENT_VELMORA_CLASS(AActivityBenchTickProbe, "/Script/GameBench", "ActivityBenchTickProbe")

namespace
{
	using FClock = std::chrono::steady_clock;

	constexpr int32_t Width = 1280;
	constexpr int32_t Height = 720;
	constexpr unsigned FixedSeed = 2027u;

	double Milliseconds(FClock::duration D)
	{
		return std::chrono::duration<double, std::milli>(D).count();
	}

	// The GL renderer with the time of its calls added up per frame.
	class FTimedRenderer : public IRenderer
	{
	public:
		explicit FTimedRenderer(FGLRenderer& InInner) : Inner(InInner) {}

		const TCHAR* GetName() const override { return Inner.GetName(); }
		void BeginFrame(int32 SizeX, int32 SizeY) override
		{
			SceneMs = CanvasMs = 0.0;
			Inner.BeginFrame(SizeX, SizeY);
		}
		void RenderScene(const FRenderScene& Scene) override
		{
			const FClock::time_point Begin = FClock::now();
			Inner.RenderScene(Scene);
			SceneMs += Milliseconds(FClock::now() - Begin);
		}
		void RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY) override
		{
			const FClock::time_point Begin = FClock::now();
			Inner.RenderCanvas(DrawList, SizeX, SizeY);
			CanvasMs += Milliseconds(FClock::now() - Begin);
		}
		bool CaptureScreenshot(const FString& Path, FString& OutError) override
		{
			return Inner.CaptureScreenshot(Path, OutError);
		}
		bool DrawsPixels() const override { return Inner.DrawsPixels(); }
		void EndFrame() override { Inner.EndFrame(); }
		FVector2D MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const override
		{
			return Inner.MeasureText(Text, Typeface, FontSize);
		}
		FRenderStats GetLastFrameStats() const override { return Inner.GetLastFrameStats(); }

		double SceneMs = 0.0;
		double CanvasMs = 0.0;

	private:
		FGLRenderer& Inner;
	};

	// One frame's times, ms.
	struct FFrameTime
	{
		double Total = 0.0;
		double Tick = 0.0;
		double Scene = 0.0;
		double Canvas = 0.0;
	};

	// The program as main() starts it, with the renderer timed and a tick probe.
	struct FProgram : FRealProgram
	{
		FTimedRenderer* Timed = nullptr;
		AActivityBenchTickProbe* Probe = nullptr;

		bool Start()
		{
			if (!OpenWindow(Width, Height) || !StartRenderer())
			{
				return false;
			}
			auto TimedRenderer = std::make_unique<FTimedRenderer>(*Renderer);
			Timed = TimedRenderer.get();
			if (!StartEngine(nullptr, std::move(TimedRenderer)))
			{
				return false;
			}
			Probe = Loop->GetWorld()->SpawnActor<AActivityBenchTickProbe>();
			return Probe != nullptr;
		}

		FFrameTime Frame()
		{
			FFrameTime Time;
			const FClock::time_point Begin = FClock::now();
			Loop->Tick();
			Time.Total = Milliseconds(FClock::now() - Begin);
			Time.Tick = Milliseconds(Probe->TickedAt - Begin);
			Time.Scene = Timed->SceneMs;
			Time.Canvas = Timed->CanvasMs;
			return Time;
		}
	};

	void Report(benchmark::State& State, FProgram& Program, std::vector<FFrameTime> Frames)
	{
		if (Frames.empty())
		{
			return;
		}
		std::sort(Frames.begin(), Frames.end(), [](const FFrameTime& A, const FFrameTime& B) { return A.Total < B.Total; });
		const size_t N = Frames.size();
		const FFrameTime& Median = Frames[N / 2];
		State.counters["frames"] = double(N);
		State.counters["median_ms"] = Median.Total;
		State.counters["p95_ms"] = Frames[N * 95 / 100].Total;
		State.counters["max_ms"] = Frames.back().Total;
		// The split, as medians of each part over all frames.
		auto MedianOf = [&Frames, N](double FFrameTime::*Part)
		{
			std::vector<double> Values;
			for (const FFrameTime& F : Frames)
			{
				Values.push_back(F.*Part);
			}
			std::sort(Values.begin(), Values.end());
			return Values[N / 2];
		};
		State.counters["tick_ms"] = MedianOf(&FFrameTime::Tick);
		State.counters["scene_ms"] = MedianOf(&FFrameTime::Scene);
		State.counters["canvas_ms"] = MedianOf(&FFrameTime::Canvas);
		std::vector<double> Rest;
		for (const FFrameTime& F : Frames)
		{
			Rest.push_back(F.Total - F.Tick - F.Scene - F.Canvas);
		}
		std::sort(Rest.begin(), Rest.end());
		State.counters["rest_ms"] = Rest[N / 2];
		const FSceneStats& Scene = Program.Renderer->GetSceneStats();
		State.counters["triangles_k"] = double(Scene.Triangles) / 1000.0;
		State.counters["instanced_k"] = double(Scene.InstancedTriangles) / 1000.0;
		State.counters["shadow_k"] = double(Scene.ShadowTriangles) / 1000.0;
		State.counters["draw_calls"] = double(Scene.DrawCalls);
	}

	std::vector<FFrameTime> RunFrames(FProgram& Program, int32 Count, const std::function<void(int32)>& Before = {})
	{
		std::vector<FFrameTime> Frames;
		Frames.reserve(Count);
		for (int32 I = 0; I < Count; ++I)
		{
			if (Before)
			{
				Before(I);
			}
			Frames.push_back(Program.Frame());
		}
		return Frames;
	}
}

static void RideAlongFrames(benchmark::State& State)
{
	for (auto _ : State)
	{
		std::srand(FixedSeed);
		FProgram Program;
		if (!Program.Start())
		{
			State.SkipWithError(("cannot run the program: " + Program.Error).c_str());
			return;
		}
		ACityCamera* Camera = Program.Camera();
		Camera->bDriverSeat = false;
		Camera->StartRide();
		if (!Camera->bRideActive)
		{
			State.SkipWithError("the demo loop cannot be ridden");
			return;
		}
		RunFrames(Program, 30); // the traffic fills in around the car
		std::vector<FFrameTime> Frames = RunFrames(Program, 300);
		Program.Screenshot(TEXT("RideOutside.png"));
		Camera->bDriverSeat = true;
		std::vector<FFrameTime> Seat = RunFrames(Program, 150);
		Program.Screenshot(TEXT("RideDriverSeat.png"));
		Frames.insert(Frames.end(), Seat.begin(), Seat.end());
		double Total = 0.0;
		for (const FFrameTime& F : Frames)
		{
			Total += F.Total;
		}
		State.SetIterationTime(Total / 1000.0);
		Report(State, Program, Frames);

		// The picture of a lift stop: driven up to the special landmark's stop,
		// the camera risen and looking down at it (not timed).
		const ACityModel* City = Camera->City;
		int32 Lift = -1;
		for (int32 I = 0; I < City->RouteStops.Num(); ++I)
		{
			if (City->RouteStops[I].bLift && (Lift < 0 || City->RouteStops[I].Resume > City->RouteStops[I].S))
			{
				Lift = I;
			}
		}
		if (Lift >= 0)
		{
			Camera->bDriverSeat = false;
			Camera->RideNextStop = Lift;
			Camera->RidePhase = 0;
			Camera->RideDistance = City->RouteStops[Lift].S - 3000.f;
			for (int32 I = 0; I < 2000 && !(Camera->RidePhase == 2 && Camera->RideDwell < 3.5f); ++I)
			{
				Program.Loop->Tick();
			}
			Program.Screenshot(TEXT("RideLift.png"));
		}
		Program.Stop();
	}
}
BENCHMARK(RideAlongFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

static void FlyOverFrames(benchmark::State& State)
{
	for (auto _ : State)
	{
		std::srand(FixedSeed);
		FProgram Program;
		if (!Program.Start())
		{
			State.SkipWithError(("cannot run the program: " + Program.Error).c_str());
			return;
		}
		ACityCamera* Camera = Program.Camera();
		Camera->StartFlyOver();
		std::vector<FFrameTime> Frames;
		for (int32 Shot = 0; Shot < 3; ++Shot)
		{
			if (Shot > 0)
			{
				Camera->PickFlyOverTarget(); // the cut, as the end of a shot makes it
			}
			RunFrames(Program, 20); // through the fade-in
			const std::vector<FFrameTime> Part = RunFrames(Program, 160);
			Frames.insert(Frames.end(), Part.begin(), Part.end());
		}
		double Total = 0.0;
		for (const FFrameTime& F : Frames)
		{
			Total += F.Total;
		}
		State.SetIterationTime(Total / 1000.0);
		Report(State, Program, Frames);

		// The picture: a landmark circled, 3 s into its shot (not timed).
		for (int32 Pick = 0; Pick < 50 && Camera->FlyOverLandmark < 0; ++Pick)
		{
			Camera->PickFlyOverTarget();
		}
		Camera->ShotTime = 3.f;
		Program.Loop->Tick();
		Program.Screenshot(TEXT("FlyOver.png"));
		Program.Stop();
	}
}
BENCHMARK(FlyOverFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
