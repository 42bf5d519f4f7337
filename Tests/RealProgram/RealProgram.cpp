// The in-process program of the benchmarks and the picture tests.

#include "RealProgram/RealProgram.h"

#include "Engine/Core/CoreInit.h"
#include "Engine/Framework/PlayerController.h"
#include "Engine/Framework/Screenshot.h"
#include "Engine/Framework/World.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/Interface/CityHUD.h"

#include <SDL.h>

bool StartCoreServices(int argc, const char* const* argv)
{
	FCoreInit::FOptions Options;
	Options.bOpenLogFile = false;
	Options.bLoadConfig = false;
	return FCoreInit::Init(argc, argv, Options);
}

void StopCoreServices()
{
	FCoreInit::Shutdown();
	SDL_Quit();
}

bool FRealProgram::Start(int32 Width, int32 Height, bool bHidden)
{
	return OpenWindow(Width, Height, bHidden) && StartRenderer() && StartEngine();
}

bool FRealProgram::OpenWindow(int32 Width, int32 Height, bool bHidden)
{
	Host = std::make_unique<FSdlHostWindow>();
	FWindowSettings Window;
	Window.Width = Width;
	Window.Height = Height;
	Window.bVSync = false;
	Window.bHidden = bHidden;
	return Host->Create(Window, Error);
}

bool FRealProgram::StartRenderer()
{
	Renderer = std::make_unique<FGLRenderer>();
	return Renderer->Init(Error);
}

bool FRealProgram::StartEngine(std::unique_ptr<IHostWindow> InHost, std::unique_ptr<IRenderer> InRenderer)
{
	HostStandIn = std::move(InHost);
	RendererStandIn = std::move(InRenderer);
	FEngineLoopSettings Settings;
	Settings.Host = HostStandIn ? HostStandIn.get() : Host.get();
	Settings.Renderer = RendererStandIn ? RendererStandIn.get() : Renderer.get();
	Settings.GameModeName = TEXT("/Script/Velmora.VelmoraGameMode");
	Settings.FixedDeltaSeconds = 1.0f / 60.0f;
	Loop = std::make_unique<FEngineLoop>();
	if (!Loop->Init(Settings))
	{
		Error = "the engine did not start";
		return false;
	}
	if (!Camera() || !Camera()->bCityLoaded || !Hud())
	{
		Error = "the city did not load";
		return false;
	}
	return true;
}

APlayerController* FRealProgram::Controller() const
{
	UWorld* World = Loop ? Loop->GetWorld() : nullptr;
	return World ? World->GetFirstPlayerController() : nullptr;
}

ACityCamera* FRealProgram::Camera() const
{
	APlayerController* C = Controller();
	return C ? Cast<ACityCamera>(C->GetPawn()) : nullptr;
}

ACityHUD* FRealProgram::Hud() const
{
	APlayerController* C = Controller();
	return C ? C->GetHUD<ACityHUD>() : nullptr;
}

void FRealProgram::Frames(int32 Count)
{
	for (int32 I = 0; I < Count; ++I)
	{
		Loop->Tick();
	}
}

void FRealProgram::MoveMouse(double X, double Y)
{
	Controller()->GetPlayerInput().QueueEvent(FInputEvent::MakeMouseMove(float(X), float(Y)));
	Frames(2);
}

void FRealProgram::Screenshot(const FString& File)
{
	FScreenshotRequest::RequestScreenshot(File, true, false);
	Loop->Tick();
}

void FRealProgram::Stop()
{
	if (Loop)
	{
		Loop->Exit();
	}
	Loop.reset();
	RendererStandIn.reset();
	HostStandIn.reset();
	Renderer.reset();
	Host.reset();
}
