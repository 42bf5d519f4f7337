#pragma once

// FEngineLoop: start-up, the frame and teardown, for the real program (SDL/GL
// backends from Launch) and headless (null backends, the test harness).
//
//     FEngineLoop Loop;
//     FEngineLoopSettings Settings;
//     Settings.GameModeName = TEXT("/Script/Velmora.VelmoraGameMode");
//     Settings.Host = &MyHost;          // null: a 1440 x 900 FNullHostWindow
//     Settings.Renderer = &MyRenderer;  // null: an FNullRenderer
//     if (Loop.Init(Settings)) { Loop.Run(); }
//     Loop.Exit();
//
// Start-up (Init): load the registered modules, create the world with the host's
// drawable size, spawn the game mode, the player controller, its HUD and the
// default pawn, possess it, then BeginPlay on every actor in spawn order.
//
// Each frame (Tick), in this order:
//   1. pump the host's events into the input queue (resize and quit are handled);
//   2. the input pass (pressed / held / released for this frame);
//   3. delta time: the fixed delta when set, else the time since the last frame,
//      clamped to [MinDeltaSeconds, MaxDeltaSeconds] (0.0005 .. 0.4 s);
//   4. world tick: every ticking actor in spawn order (controller before pawn);
//   5. the view: the player's view target's camera, as the tick left it;
//   6. render the scene (registered, visible components);
//   7. canvas: the HUD's Canvas is set, DrawHUD runs, Canvas is cleared; the
//      recorded calls go to the renderer;
//   8. a pending screenshot is captured, and the request cleared;
//   9. present;
//  10. exit check: FPlatformMisc::RequestExit or a host quit ends the loop after this
//      frame (Tick returns false).
// Teardown (Exit): EndPlay on every actor, newest first, delete the world, shut the
// modules down, flush the log.

#include "Engine/Core/String.h"
#include "Engine/Framework/HostInterface.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/SceneView.h"

#include <chrono>
#include <memory>

class IHostWindow;
class IRenderer;
class UWorld;
class UCanvas;

struct FEngineLoopSettings
{
	// Backends; the loop makes null ones when these are null (and owns those).
	IHostWindow* Host = nullptr;
	IRenderer* Renderer = nullptr;
	// The game mode: a class, else a registered name such as
	// "/Script/Velmora.VelmoraGameMode", else the default AGameModeBase.
	UClass* GameModeClass = nullptr;
	FString GameModeName;
	// > 0: every frame ticks exactly this delta (deterministic runs).
	float FixedDeltaSeconds = 0.0f;
	float MinDeltaSeconds = 0.0005f;
	float MaxDeltaSeconds = 0.4f;
	// Size of the null host made when Host is null.
	int32 NullViewportSizeX = 1440;
	int32 NullViewportSizeY = 900;
	bool bLoadModules = true;

	// Reads -FixedDeltaTime=<seconds>, -ResX=, -ResY= (null host size) from a command line.
	void ParseCommandLine(const TCHAR* CommandLine);
};

class FEngineLoop
{
public:
	FEngineLoop();
	~FEngineLoop();
	FEngineLoop(const FEngineLoop&) = delete;
	FEngineLoop& operator=(const FEngineLoop&) = delete;

	// False when the game mode class is unknown or cannot start (nothing runs then;
	// the reason is logged).
	bool Init(const FEngineLoopSettings& InSettings);
	// One frame. False when the loop should stop (after this frame's work).
	bool Tick();
	// Frames until the loop stops, or at most MaxFrames when >= 0; the frames run.
	int64 Run(int64 MaxFrames = -1);
	void Exit();

	bool IsInitialized() const { return World != nullptr; }
	bool ShouldStop() const { return bStopRequested; }
	UWorld* GetWorld() const { return World; }
	IHostWindow* GetHost() const { return Host; }
	IRenderer* GetRenderer() const { return Renderer; }
	uint64 GetFrameNumber() const { return FrameNumber; }
	float GetLastDeltaSeconds() const { return LastDelta; }
	const FSceneView& GetLastView() const { return LastView; }
	const FEngineLoopSettings& GetSettings() const { return Settings; }

	// dt clamped to [Min, Max].
	static float ClampDeltaSeconds(double Seconds, float Min, float Max);

private:
	// Captures the pending screenshot and records (and on failure logs) the outcome.
	void CaptureScreenshot();
	FEngineLoopSettings Settings;
	std::unique_ptr<IHostWindow> OwnedHost;
	std::unique_ptr<IRenderer> OwnedRenderer;
	IHostWindow* Host = nullptr;
	IRenderer* Renderer = nullptr;
	UWorld* World = nullptr;
	UCanvas* Canvas = nullptr;
	FSceneView LastView;
	TArray<FHostEvent> Events; // the frame's host events, storage kept between frames
	uint64 FrameNumber = 0;
	float LastDelta = 0.0f;
	bool bStopRequested = false;
	bool bModulesLoaded = false;
	std::chrono::steady_clock::time_point LastFrameTime;
};
