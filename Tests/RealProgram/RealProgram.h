#pragma once

// The program as main() starts it, in-process on the real backends: the SDL
// host window, the GL renderer and the engine loop with the game mode, which
// loads the demo city. The benchmarks that time whole frames and the tests
// that look at the city's pictures run it.

#include "Engine/Framework/EngineLoop.h"
#include "Engine/Launch/SdlHost.h"
#include "Engine/Render/GLRenderer.h"

#include <memory>
#include <string>

class ACityCamera;
class ACityHUD;
class APlayerController;

// The core services without a log file or settings (GConfig stays null), as
// every run of the program in a benchmark or a test starts them.
bool StartCoreServices(int argc, const char* const* argv);
// The core services shut down, and SDL with them.
void StopCoreServices();

class FRealProgram
{
public:
	FRealProgram() = default;
	FRealProgram(const FRealProgram&) = delete;
	FRealProgram& operator=(const FRealProgram&) = delete;
	~FRealProgram() { Stop(); }

	// Window, renderer and engine, and the city loaded with its camera pawn
	// and interface; false with Error set.
	bool Start(int32 Width, int32 Height, bool bHidden = false);

	// Start's steps one by one, for callers that time them or that put a host
	// or a renderer of their own between the engine and the real ones. The
	// stand-ins given to StartEngine are kept until Stop.
	bool OpenWindow(int32 Width, int32 Height, bool bHidden = false);
	bool StartRenderer();
	bool StartEngine(std::unique_ptr<IHostWindow> InHost = nullptr, std::unique_ptr<IRenderer> InRenderer = nullptr);

	APlayerController* Controller() const;
	ACityCamera* Camera() const;
	ACityHUD* Hud() const;

	void Frames(int32 Count);
	// The pointer at (X, Y) from the next frame on; two frames pass.
	void MoveMouse(double X, double Y);
	// A picture of the next frame, interface included, into the screenshot folder.
	void Screenshot(const FString& File);

	// The engine first, then what it drew with and on.
	void Stop();

	std::unique_ptr<FSdlHostWindow> Host;
	std::unique_ptr<FGLRenderer> Renderer;
	std::unique_ptr<FEngineLoop> Loop;
	std::string Error;

private:
	std::unique_ptr<IHostWindow> HostStandIn;
	std::unique_ptr<IRenderer> RendererStandIn;
};
