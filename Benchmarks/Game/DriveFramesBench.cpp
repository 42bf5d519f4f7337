// Frame times of the technician game on the demo city at 1280x720 with the GL
// renderer, a fixed time step of 1/60 s and traffic on, the car driven by the
// autopilot of the technician tests through injected W, S, A and D keys.
//
//   DriveWithAutopilot  frames of the first calls of a shift (ms each); the
//                       counters split the median frame: game_ms (the pawn,
//                       traffic and the interface), scene_ms and canvas_ms
//                       (the renderer's calls), begin_end_ms (the renderer's
//                       frame start and end) and present_ms (the swap), plus
//                       the last frame's triangles (split by what draws them)
//                       and instances
//   DrivePictures       saves DriveCall.png (a call with its guide ribbon and
//                       direction card) and DriveEndOfShift.png into the
//                       screenshot folder; not a timing
//
//   cmake --build build/release --target GameBench
//   SDL_VIDEODRIVER=offscreen build/release/Benchmarks/GameBench --benchmark_filter=Drive

#include "Engine/Core/Config.h"
#include "Engine/Framework/HostInterface.h"
#include "Engine/Framework/RenderInterface.h"
#include "Engine/Framework/World.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"

#include "../../Tests/Smoke/Autopilot.h"
#include "RealProgram/RealProgram.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using FClock = std::chrono::steady_clock;

	double Since(FClock::time_point Mark)
	{
		return std::chrono::duration<double, std::milli>(FClock::now() - Mark).count();
	}

	// The SDL window with keys of our own added to its events, and its swap timed.
	class FPilotHost : public IHostWindow
	{
	public:
		explicit FPilotHost(FSdlHostWindow& InInner) : Inner(InInner) {}
		const TCHAR* GetName() const override { return Inner.GetName(); }
		void PumpEvents(TArray<FHostEvent>& OutEvents) override
		{
			Inner.PumpEvents(OutEvents);
			for (const FHostEvent& Event : Queue)
			{
				OutEvents.Add(Event);
			}
			Queue.Reset();
		}
		FIntPoint GetDrawableSize() const override { return Inner.GetDrawableSize(); }
		void Present() override
		{
			const FClock::time_point Mark = FClock::now();
			Inner.Present();
			PresentMs = Since(Mark);
		}
		void SetMouseCursorVisible(bool bVisible) override { Inner.SetMouseCursorVisible(bVisible); }
		void SetMouseLockMode(EMouseLockMode Mode, bool bHide) override { Inner.SetMouseLockMode(Mode, bHide); }

		void Key(const FKey& Key, bool bDown)
		{
			Queue.Add(FHostEvent::MakeInput(FInputEvent::MakeKey(Key, bDown ? IE_Pressed : IE_Released, bDown ? 1.f : 0.f)));
		}

		double PresentMs = 0.0;

	private:
		FSdlHostWindow& Inner;
		TArray<FHostEvent> Queue;
	};

	// The GL renderer with its scene and canvas calls timed.
	class FTimedRenderer : public IRenderer
	{
	public:
		explicit FTimedRenderer(FGLRenderer& InInner) : Inner(InInner) {}
		const TCHAR* GetName() const override { return Inner.GetName(); }
		void BeginFrame(int32 X, int32 Y) override
		{
			const FClock::time_point Mark = FClock::now();
			Inner.BeginFrame(X, Y);
			BeginMs = Since(Mark);
		}
		void RenderScene(const FRenderScene& Scene) override
		{
			const FClock::time_point Mark = FClock::now();
			Inner.RenderScene(Scene);
			SceneMs = Since(Mark);
		}
		void RenderCanvas(const FCanvasDrawList& List, int32 X, int32 Y) override
		{
			const FClock::time_point Mark = FClock::now();
			Inner.RenderCanvas(List, X, Y);
			CanvasMs = Since(Mark);
		}
		bool CaptureScreenshot(const FString& Path, FString& OutError) override
		{
			return Inner.CaptureScreenshot(Path, OutError);
		}
		bool DrawsPixels() const override { return Inner.DrawsPixels(); }
		void EndFrame() override
		{
			const FClock::time_point Mark = FClock::now();
			Inner.EndFrame();
			EndMs = Since(Mark);
		}
		FVector2D MeasureText(const FString& Text, const FName& Face, int32 Size) const override
		{
			return Inner.MeasureText(Text, Face, Size);
		}
		FRenderStats GetLastFrameStats() const override { return Inner.GetLastFrameStats(); }

		double BeginMs = 0.0;
		double SceneMs = 0.0;
		double CanvasMs = 0.0;
		double EndMs = 0.0;

	private:
		FGLRenderer& Inner;
	};

	// The program as main() starts it, with keys of the autopilot's own and
	// the renderer's calls timed.
	struct FDriveProgram : FRealProgram
	{
		FPilotHost* PilotHost = nullptr;
		FTimedRenderer* Timed = nullptr;

		bool Start()
		{
			if (!OpenWindow(1280, 720) || !StartRenderer())
			{
				return false;
			}
			auto Keys = std::make_unique<FPilotHost>(*Host);
			auto TimedRenderer = std::make_unique<FTimedRenderer>(*Renderer);
			PilotHost = Keys.get();
			Timed = TimedRenderer.get();
			return StartEngine(std::move(Keys), std::move(TimedRenderer));
		}
	};

	// The last frame's main-pass triangles by what draws them, in thousands:
	// tiles (procedural meshes: tiles, landmarks, signals, the guide, the car),
	// details (instanced city details), cars and people (the traffic kinds).
	void ReportTriangleSplit(benchmark::State& State, FDriveProgram& Program)
	{
		const ACityModel* City = Program.Camera() ? Program.Camera()->City : nullptr;
		if (!City)
		{
			return;
		}
		auto Holds = [](const TArray<UInstancedStaticMeshComponent*>& List, const UPrimitiveComponent* P)
		{
			return List.Contains(
			    const_cast<UInstancedStaticMeshComponent*>(static_cast<const UInstancedStaticMeshComponent*>(P)));
		};
		double Tiles = 0, Details = 0, Cars = 0, People = 0;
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
			else if (Cast<UInstancedStaticMeshComponent>(P))
			{
				const bool bCar = Holds(City->GetCarKinds(), P);
				const bool bPerson = !bCar && Holds(City->GetPersonKinds(), P);
				(bCar ? Cars : bPerson ? People : Details) += Drawn;
			}
		}
		State.counters["tiles_k"] = Tiles / 1000.0;
		State.counters["details_k"] = Details / 1000.0;
		State.counters["cars_k"] = Cars / 1000.0;
		State.counters["people_k"] = People / 1000.0;
	}

	// A shift on its way: the game started from the menu's action and a few
	// seconds driven, so the traffic has filled in around the car.
	bool StartShift(FDriveProgram& Program, FAutopilot& Pilot, int32 WarmFrames)
	{
		ACityCamera* Camera = Program.Camera();
		Program.Loop->Tick();
		Camera->StartTechnicianGame();
		if (!Camera->bTechnicianActive)
		{
			return false;
		}
		for (int32 Frame = 0; Frame < WarmFrames; ++Frame)
		{
			Pilot.Drive(*Camera, 1.f / 60.f);
			Program.Loop->Tick();
		}
		return true;
	}
}

static void DriveWithAutopilot(benchmark::State& State)
{
	// Settings of a fresh player: collisions on, no best yet, nothing written to the user's file.
	FConfigCacheIni* SavedConfig = GConfig;
	GConfig = nullptr;
	{
		FDriveProgram Program;
		if (!Program.Start())
		{
			State.SkipWithError(("cannot run the program: " + Program.Error).c_str());
			GConfig = SavedConfig;
			return;
		}
		FPilotHost& Host = *Program.PilotHost;
		FAutopilot Pilot([&Host](const FKey& Key, bool bDown) { Host.Key(Key, bDown); });
		if (!StartShift(Program, Pilot, 120))
		{
			State.SkipWithError("the technician game did not start");
			GConfig = SavedConfig;
			return;
		}
		ACityCamera* Camera = Program.Camera();
		struct FFrame
		{
			double Total, Scene, Canvas, Present, Begin, End;
		};
		std::vector<FFrame> Frames;
		const int32 ScoreAtStart = Camera->Score;
		int32 Collisions = 0;
		for (auto _ : State)
		{
			Pilot.Drive(*Camera, 1.f / 60.f);
			const FClock::time_point Mark = FClock::now();
			Program.Loop->Tick();
			const double Took = Since(Mark);
			State.SetIterationTime(Took / 1000.0);
			Frames.push_back({Took, Program.Timed->SceneMs, Program.Timed->CanvasMs, Host.PresentMs,
				Program.Timed->BeginMs, Program.Timed->EndMs});
			Collisions += Camera->CrashCooldown == 2.f ? 1 : 0;
		}
		Pilot.Release();
		std::sort(Frames.begin(), Frames.end(), [](const FFrame& A, const FFrame& B) { return A.Total < B.Total; });
		const size_t N = Frames.size();
		if (N > 0)
		{
			// The split is the median of each part, so the parts need not add up to the median frame.
			auto Median = [&Frames](double FFrame::*Part)
			{
				std::vector<double> V;
				for (const FFrame& F : Frames)
				{
					V.push_back(F.*Part);
				}
				std::sort(V.begin(), V.end());
				return V[V.size() / 2];
			};
			State.counters["frames"] = double(N);
			State.counters["median_ms"] = Frames[N / 2].Total;
			State.counters["p95_ms"] = Frames[N * 95 / 100].Total;
			State.counters["max_ms"] = Frames.back().Total;
			State.counters["scene_ms"] = Median(&FFrame::Scene);
			State.counters["canvas_ms"] = Median(&FFrame::Canvas);
			State.counters["present_ms"] = Median(&FFrame::Present);
			State.counters["begin_end_ms"] = Median(&FFrame::Begin) + Median(&FFrame::End);
			std::vector<double> Game;
			for (const FFrame& F : Frames)
			{
				Game.push_back(F.Total - F.Scene - F.Canvas - F.Present - F.Begin - F.End);
			}
			std::sort(Game.begin(), Game.end());
			State.counters["game_ms"] = Game[N / 2];
		}
		const FRenderStats Stats = Program.Renderer->GetLastFrameStats();
		State.counters["triangles_k"] = double(Program.Renderer->GetSceneStats().Triangles) / 1000.0;
		State.counters["shadow_k"] = double(Program.Renderer->GetSceneStats().ShadowTriangles) / 1000.0;
		State.counters["instances"] = double(Stats.NumInstances);
		ReportTriangleSplit(State, Program);
		State.counters["cars"] = double(Camera->Traffic.Cars.Num());
		State.counters["points"] = double(Camera->Score - ScoreAtStart);
		State.counters["collisions"] = double(Collisions);
		State.counters["lives"] = double(Camera->Lives);
	}
	GConfig = SavedConfig;
}
BENCHMARK(DriveWithAutopilot)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(900);

// The pictures of the README: a call under way with its ribbon and direction
// card, and the end-of-shift card over the circling camera.
static void DrivePictures(benchmark::State& State)
{
	FConfigCacheIni* SavedConfig = GConfig;
	GConfig = nullptr;
	for (auto _ : State)
	{
		FDriveProgram Program;
		if (!Program.Start())
		{
			State.SkipWithError(("cannot run the program: " + Program.Error).c_str());
			break;
		}
		FPilotHost& Host = *Program.PilotHost;
		FAutopilot Pilot([&Host](const FKey& Key, bool bDown) { Host.Key(Key, bDown); });
		ACityCamera* Camera = Program.Camera();
		// Drive until a turn is announced, a little into the first call.
		if (!StartShift(Program, Pilot, 200))
		{
			State.SkipWithError("the technician game did not start");
			break;
		}
		const FString In = UiText(36, Camera->bGreek ? 1 : 0);
		for (int32 Frame = 0; Frame < 1200 && !(Camera->DirectionText.StartsWith(In) && Camera->CarSpeed > 8.f); ++Frame)
		{
			Pilot.Drive(*Camera, 1.f / 60.f);
			Program.Loop->Tick();
		}
		Program.Screenshot(TEXT("DriveCall.png"));

		// The shift ends on its third missed call; the camera circles the car for a moment.
		Pilot.Release();
		Camera->Score = 1185;
		Camera->BestScore = 1420;
		Camera->Lives = 1;
		Camera->TimeLeft = 0.f;
		for (int32 Frame = 0; Frame < 90; ++Frame)
		{
			Program.Loop->Tick();
		}
		Program.Screenshot(TEXT("DriveEndOfShift.png"));
		State.counters["game_over"] = Camera->bGameOver ? 1.0 : 0.0;
	}
	GConfig = SavedConfig;
}
BENCHMARK(DrivePictures)->Unit(benchmark::kMillisecond)->Iterations(1);
