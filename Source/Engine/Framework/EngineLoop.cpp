/*
 * Starts the game world, runs it frame by frame and tears it down. Init picks a host and a
 * renderer, creates the world and canvas and starts the clock; Run repeats Tick until a stop is
 * requested or the frame limit is reached. World doubles as the initialised flag: Init refuses to
 * run while it is set, and Tick returns false while it is null. Stop requests only set
 * bStopRequested, so the frame in progress is still finished.
 */
#include "Engine/Framework/EngineLoop.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Framework/Canvas.h"
#include "Engine/Framework/HostInterface.h"
#include "Engine/Framework/HUD.h"
#include "Engine/Framework/Module.h"
#include "Engine/Framework/PlayerController.h"
#include "Engine/Framework/RenderInterface.h"
#include "Engine/Framework/Screenshot.h"
#include "Engine/Framework/World.h"

void FEngineLoopSettings::ParseCommandLine(const TCHAR* CommandLine)
{
	if (CommandLine == nullptr)
	{
		return;
	}
	float Fixed = 0.0f;
	if (FParse::Value(CommandLine, TEXT("FixedDeltaTime="), Fixed) && Fixed > 0.0f)
	{
		FixedDeltaSeconds = Fixed;
	}
	int32 Value = 0;
	if (FParse::Value(CommandLine, TEXT("ResX="), Value) && Value > 0)
	{
		NullViewportSizeX = Value;
	}
	if (FParse::Value(CommandLine, TEXT("ResY="), Value) && Value > 0)
	{
		NullViewportSizeY = Value;
	}
}

FEngineLoop::FEngineLoop() = default;

void FEngineLoop::CaptureScreenshot()
{
	const FString Path = FScreenshotRequest::GetScreenshotPath();
	FString Error;
	if (Renderer->CaptureScreenshot(Path, Error))
	{
		FScreenshotRequest::SetLastOutcome(FScreenshotRequest::EOutcome::Written);
	}
	else if (!Renderer->DrawsPixels())
	{
		FScreenshotRequest::SetLastOutcome(FScreenshotRequest::EOutcome::NoPixels);
	}
	else
	{
		UE_LOG(LogTemp, Error, TEXT("Screenshot: cannot write %s: %s"), *Path,
			Error.IsEmpty() ? TEXT("no reason given") : *Error);
		FScreenshotRequest::SetLastOutcome(FScreenshotRequest::EOutcome::NotWritten);
	}
}

FEngineLoop::~FEngineLoop()
{
	Exit();
}

float FEngineLoop::ClampDeltaSeconds(double Seconds, float Min, float Max)
{
	if (!(Seconds >= Min)) // also NaN
	{
		return Min;
	}
	if (Seconds > Max)
	{
		return Max;
	}
	return static_cast<float>(Seconds);
}

bool FEngineLoop::Init(const FEngineLoopSettings& InSettings)
{
	if (World != nullptr)
	{
		return false;
	}
	Settings = InSettings;
	bStopRequested = false;
	FrameNumber = 0;

	if (Settings.bLoadModules)
	{
		FModuleManager::Get().LoadAllModules();
		bModulesLoaded = true;
	}

	// Host and Renderer are plain pointers: backends from the settings stay the caller's and must
	// live as long as the loop ticks, while the null ones belong to the unique_ptr members.
	Host = Settings.Host;
	if (Host == nullptr)
	{
		OwnedHost = std::make_unique<FNullHostWindow>(Settings.NullViewportSizeX, Settings.NullViewportSizeY);
		Host = OwnedHost.get();
	}
	Renderer = Settings.Renderer;
	if (Renderer == nullptr)
	{
		OwnedRenderer = std::make_unique<FNullRenderer>();
		Renderer = OwnedRenderer.get();
	}

	UClass* GameModeClass = Settings.GameModeClass;
	if (GameModeClass == nullptr && !Settings.GameModeName.IsEmpty())
	{
		// A failed lookup leaves World null but the modules loaded; Exit, which the destructor
		// also calls, unloads them.
		GameModeClass = FindClassByPath(*Settings.GameModeName);
		if (GameModeClass == nullptr)
		{
			UE_LOG(LogTemp, Error, TEXT("Engine: unknown game mode %s"), *Settings.GameModeName);
			return false;
		}
	}

	World = UWorld::CreateWorld();
	const FIntPoint Size = Host->GetDrawableSize();
	World->SetViewportSize(Size.X, Size.Y);
	World->SetGameModeClass(GameModeClass);
	Canvas = NewObject<UCanvas>(World, FName(TEXT("Canvas")));
	Canvas->SetTextMeasurer(Renderer);
	if (!World->InitializeGame())
	{
		World->DestroyWorld();
		World = nullptr;
		Canvas = nullptr;
		return false;
	}
	World->BeginPlay();
	// The clock starts after BeginPlay so that start-up time doesn't count towards the first
	// frame's measured delta.
	LastFrameTime = std::chrono::steady_clock::now();
	return true;
}

bool FEngineLoop::Tick()
{
	if (World == nullptr)
	{
		return false;
	}

	// 1. Events.
	Events.Reset();
	Host->PumpEvents(Events);
	APlayerController* Player = World->GetFirstPlayerController();
	for (const FHostEvent& Event : Events)
	{
		if (Event.Type == EHostEventType::Input)
		{
			if (Player != nullptr)
			{
				Player->GetPlayerInput().QueueEvent(Event.Input);
			}
		}
		else if (Event.Type == EHostEventType::Quit)
		{
			bStopRequested = true;
		}
	}
	// Read after the pump because a resize event may have changed it; this one Size then serves
	// the whole frame.
	const FIntPoint Size = Host->GetDrawableSize();
	World->SetViewportSize(Size.X, Size.Y);

	// 2. The input pass.
	if (Player != nullptr)
	{
		Player->GetPlayerInput().SetViewportSize(Size.X, Size.Y);
		Player->GetPlayerInput().RunInputPass();
	}

	// 3. Delta time.
	const auto Now = std::chrono::steady_clock::now();
	const double Measured = std::chrono::duration<double>(Now - LastFrameTime).count();
	LastFrameTime = Now;
	// A fixed delta passes through the same clamp as a measured one: with the default maximum of
	// 0.4, a fixed 1.0 ticks as 0.4.
	const double Raw = Settings.FixedDeltaSeconds > 0.0f ? Settings.FixedDeltaSeconds : Measured;
	LastDelta = ClampDeltaSeconds(Raw, Settings.MinDeltaSeconds, Settings.MaxDeltaSeconds);

	// 4. Ticks.
	World->Tick(LastDelta);

	// 5. The view, as the tick left it.
	Player = World->GetFirstPlayerController();
	FSceneView View;
	if (Player != nullptr)
	{
		View = Player->GetCurrentSceneView();
	}
	View.SizeX = Size.X;
	View.SizeY = Size.Y;
	LastView = View;

	// 6. The scene.
	++FrameNumber;
	Renderer->BeginFrame(Size.X, Size.Y);
	FRenderScene Scene;
	Scene.World = World;
	Scene.View = View;
	Scene.FrameNumber = FrameNumber;
	Renderer->RenderScene(Scene);

	const bool bScreenshot = FScreenshotRequest::IsScreenshotRequested();
	// Without UI the capture must happen here, after the scene but before the HUD is drawn over
	// it; with UI it waits until RenderCanvas is done.
	if (bScreenshot && !FScreenshotRequest::ShouldShowUI())
	{
		CaptureScreenshot();
	}

	// 7. Canvas and HUD.
	Canvas->Init(Size.X, Size.Y, &View);
	AHUD* HUD = Player ? Player->GetHUD() : nullptr;
	if (HUD != nullptr && IsValid(HUD))
	{
		HUD->PostRender(Canvas);
	}
	Renderer->RenderCanvas(Canvas->GetDrawList(), Size.X, Size.Y);
	Canvas->Reset();

	// 8. Screenshot: the request is cleared whether or not the renderer could capture.
	if (bScreenshot)
	{
		if (FScreenshotRequest::ShouldShowUI())
		{
			CaptureScreenshot();
		}
		FScreenshotRequest::Reset();
	}
	Renderer->EndFrame();

	// 9. Present, with the player's cursor settings.
	if (Player != nullptr)
	{
		Host->SetMouseCursorVisible(Player->bShowMouseCursor);
		Host->SetMouseLockMode(Player->GetInputMode().MouseLockMode, Player->GetInputMode().bHideCursorDuringCapture);
	}
	Host->Present();

	// 10. Exit check.
	if (FPlatformMisc::IsExitRequested())
	{
		bStopRequested = true;
	}
	return !bStopRequested;
}

int64 FEngineLoop::Run(int64 MaxFrames)
{
	int64 Frames = 0;
	while (World != nullptr && (MaxFrames < 0 || Frames < MaxFrames))
	{
		// Counted before Tick, so the frame that stops the loop is included: a quit in the third
		// frame returns 3.
		++Frames;
		if (!Tick())
		{
			break;
		}
	}
	return Frames;
}

void FEngineLoop::Exit()
{
	// The world goes before the modules, since its actors may still run module code while they are
	// torn down. The checks let the destructor call Exit again without repeating the work.
	if (World != nullptr)
	{
		World->DestroyWorld();
		World = nullptr;
		Canvas = nullptr;
	}
	if (bModulesLoaded)
	{
		FModuleManager::Get().UnloadAllModules();
		bModulesLoaded = false;
	}
	FLog::Flush();
}
