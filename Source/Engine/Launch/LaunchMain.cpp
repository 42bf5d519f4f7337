/*
 * Turns a command line into one run of the program and returns its exit status. The numeric
 * switches are read and checked first, so a refused value returns 2 before core, window or
 * renderer exist. After that come core start-up, the SDL window and the GL renderer (both left out
 * with -nullrhi), then the frame loop. Ownership stays in GuardedMain, and teardown runs in
 * reverse: loop, renderer, window, core, SDL.
 */
#include "Engine/Launch/LaunchMain.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/CoreInit.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Framework/EngineLoop.h"
#include "Engine/Framework/HostInterface.h"
#include "Engine/Framework/RenderInterface.h"
#include "Engine/Framework/Screenshot.h"
#include "Engine/Launch/SdlHost.h"
#include "Engine/Render/GLRenderer.h"

#include <SDL.h>

#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#ifndef VELMORA_VERSION
// Fallback for builds that do not define the version on the compiler's command line.
#define VELMORA_VERSION "0.0.0"
#endif

namespace
{
	// This is a printf format as well as a text: it must keep exactly one %s, for the program
	// name, and a literal percent sign would have to be written twice.
	const char* const HelpText =
		"Usage: %s [switches]\n"
		"\n"
		"An interactive 3D model of the city of Velmora.\n"
		"\n"
		"Window and rendering:\n"
		"  -ResX=<pixels> -ResY=<pixels>  window size (default 1440 x 900)\n"
		"  -Fullscreen                    start in fullscreen (Alt+Enter switches at any time)\n"
		"  -Windowed                      start in a window (the default)\n"
		"  -NoVSync                       do not wait for the display's refresh\n"
		"  -RenderOffScreen               render without a display (SDL's offscreen video driver)\n"
		"  -nullrhi                       no window and no rendering at all\n"
		"  -FixedDeltaTime=<seconds>      advance every frame by this time (repeatable runs)\n"
		"  -ExitAfterFrames=<count>       quit after this many frames\n"
		"  -Screenshot=<name.png>         save the last frame before -ExitAfterFrames ends (else\n"
		"                                 the third frame) to the screenshot folder\n"
		"\n"
		"Folders:\n"
		"  -ProjectDir=<folder>           the folder that holds Content/ (also VELMORA_PROJECT_DIR)\n"
		"  -UserDir=<folder>              settings, log and screenshots under this folder\n"
		"                                 (also VELMORA_USER_DIR)\n"
		"\n"
		"City and traffic:\n"
		"  -Central                       load only the central tile\n"
		"  -NoTraffic                     no traffic\n"
		"  -GhostTraffic                  collisions with traffic off for this run\n"
		"\n"
		"Smoke tests (the menu is hidden, traffic is off, screenshots are saved, then the program quits):\n"
		"  -VelmoraSmoke -MillSmoke -HillSmoke -KelmiroSmoke\n"
		"\n"
		"  -help, --help                  this text\n"
		"  --version                      the program's version\n"
		"\n"
		"Numeric switches take plain numbers: -ResX and -ResY whole pixels from 1 (above 16384\n"
		"clamped to 16384), -ExitAfterFrames a whole count from 0, -FixedDeltaTime seconds above 0\n"
		"(clamped to 0.0005 .. 0.4). Any other value stops the program before it starts.\n"
		"\n"
		"Exit status: 0 after an orderly exit; 1 when the program cannot start, or cannot save the\n"
		"picture -Screenshot= asked for; 2 when a switch's value is refused.\n"
		"\n"
		"Environment: SDL_VIDEODRIVER=offscreen renders headless on Mesa's EGL;\n"
		"VELMORA_USER_DIR and VELMORA_PROJECT_DIR as the switches above.\n";

	// Compares without regard to case; B is an optional second spelling.
	bool IsArg(const char* Arg, const char* A, const char* B = nullptr)
	{
		return strcasecmp(Arg, A) == 0 || (B && strcasecmp(Arg, B) == 0);
	}

	// Width and height are each held to this limit on their own.
	constexpr int32 MaxWindowSide = 16384;

	// Switch carries its own equals sign, so "ResX=" with the value abc gives "Velmora: -ResX=abc
	// refused: expected ...".
	FString RefusalLine(const TCHAR* Switch, const FString& Written, const TCHAR* Expected)
	{
		return FString::Printf(TEXT("Velmora: -%s%s refused: expected %s"), Switch, *Written, Expected);
	}

	// A whole-number switch; false when the value is refused (Out.Refusal set).
	bool ReadWhole(const TCHAR* Cmd, const TCHAR* Switch, int64 Min, const TCHAR* Expected, int32& Value,
		FLaunchSwitches& Out)
	{
		int64 Read = 0;
		FString Written;
		switch (FParse::StrictValue(Cmd, Switch, Min, static_cast<int64>(INT32_MAX), Read, &Written))
		{
		case FParse::ENumber::Absent:
			// Value is left untouched when the switch is absent, so the defaults in
			// FLaunchSwitches keep their meaning of "not given".
			return true;
		case FParse::ENumber::Valid:
			// The upper bound given to StrictValue is INT32_MAX, so the narrowing cannot lose
			// anything.
			Value = static_cast<int32>(Read);
			return true;
		default:
			Out.Refusal = RefusalLine(Switch, Written, Expected);
			return false;
		}
	}
}

FLaunchSwitches ReadLaunchSwitches(const TCHAR* CommandLine)
{
	FLaunchSwitches Out;
	// A null command line reads as an empty one: no switch given, nothing refused.
	const TCHAR* Cmd = CommandLine ? CommandLine : TEXT("");
	// The chain stops at the first refused value, so Refusal names one switch and the switches
	// after it stay at their defaults.
	if (!ReadWhole(Cmd, TEXT("ResX="), 1, TEXT("a whole number of pixels from 1 to 2147483647"), Out.ResX, Out) ||
		!ReadWhole(Cmd, TEXT("ResY="), 1, TEXT("a whole number of pixels from 1 to 2147483647"), Out.ResY, Out) ||
		!ReadWhole(Cmd, TEXT("ExitAfterFrames="), 0, TEXT("a whole number of frames from 0 to 2147483647"), Out.ExitAfterFrames,
			Out))
	{
		return Out;
	}
	FString Written;
	double Delta = 0.0;
	// DBL_MIN is the smallest normal positive double; as the lower bound it refuses zero and
	// negative times.
	switch (FParse::StrictValue(Cmd, TEXT("FixedDeltaTime="), DBL_MIN, DBL_MAX, Delta, &Written))
	{
	case FParse::ENumber::Absent:
		break;
	case FParse::ENumber::Valid:
		Out.FixedDeltaTime = Delta;
		break;
	default:
		Out.Refusal = RefusalLine(TEXT("FixedDeltaTime="), Written, TEXT("a number of seconds above 0"));
		return Out;
	}

	// Goes through pointers so that the clamp is written back into Out. The warning is built
	// before the overwrite and so still shows the number asked for: -ResX=20000 is reported as
	// 20000 and becomes 16384.
	for (int32* Side : {&Out.ResX, &Out.ResY})
	{
		if (*Side > MaxWindowSide)
		{
			Out.Warnings.Add(FString::Printf(TEXT("Velmora: -%s%d is more than %d pixels; using %d"),
				Side == &Out.ResX ? TEXT("ResX=") : TEXT("ResY="), *Side, MaxWindowSide, MaxWindowSide));
			*Side = MaxWindowSide;
		}
	}
	// The frame loop keeps every step within these bounds.
	const FEngineLoopSettings Loop;
	// Zero means the switch was not given and must not warn. Only the warning is made here;
	// Out.FixedDeltaTime keeps the value as written. With the bounds the help text gives, 1 second
	// is reported as using 0.4.
	if (Out.FixedDeltaTime > 0.0 && (Out.FixedDeltaTime < Loop.MinDeltaSeconds || Out.FixedDeltaTime > Loop.MaxDeltaSeconds))
	{
		const double Used = Out.FixedDeltaTime < Loop.MinDeltaSeconds ? Loop.MinDeltaSeconds : Loop.MaxDeltaSeconds;
		Out.Warnings.Add(FString::Printf(TEXT("Velmora: -FixedDeltaTime=%s is outside %g to %g seconds; using %g"),
			*Written, static_cast<double>(Loop.MinDeltaSeconds), static_cast<double>(Loop.MaxDeltaSeconds), Used));
	}
	return Out;
}

// The text still contains its %s; GuardedMain fills in the program name when it prints.
const char* GetLaunchHelpText()
{
	return HelpText;
}

const char* GetVelmoraVersion()
{
	return VELMORA_VERSION;
}

// Returns through one of several early exits or through the full teardown at the end. Each exit
// after FCoreInit::Init has succeeded must call FCoreInit::Shutdown, and must release the renderer
// before the window.
int32 GuardedMain(int argc, const char* const* argv, const FLaunchOptions& Options)
{
	// -help and --version answer before anything starts (no folders, no window).
	for (int i = 1; i < argc; ++i)
	{
		if (IsArg(argv[i], "-help", "--help") || IsArg(argv[i], "-h", "/?"))
		{
			std::printf(HelpText, Options.ProgramName);
			return 0;
		}
		if (IsArg(argv[i], "--version", "-version"))
		{
			std::printf("Velmora 3D %s\n", VELMORA_VERSION);
			return 0;
		}
	}
	std::fflush(stdout);

	// Refused before anything starts: no folders made, no log file touched.
	const FLaunchSwitches Switches = ReadLaunchSwitches(*FCommandLine::BuildFromArgv(argc, argv));
	if (!Switches.Refusal.IsEmpty())
	{
		std::fprintf(stderr, "%s\n", Switches.Refusal.ToUTF8().c_str());
		return 2;
	}

	// From here on the log can be used; the failures above and here go to stderr instead.
	if (!FCoreInit::Init(argc, argv))
	{
		std::fprintf(stderr, "Velmora: cannot start (folders or settings)\n");
		return 1;
	}
	const TCHAR* Cmd = FCommandLine::Get();
	const bool bNullRhi = FParse::Param(Cmd, TEXT("nullrhi"));
	if (FParse::Param(Cmd, TEXT("RenderOffScreen")))
	{
		// Has to come before Host->Create, which starts SDL video and with it the choice of
		// driver. The last argument replaces a value already in the environment.
		setenv("SDL_VIDEODRIVER", "offscreen", 1);
	}

	// Held back until now because the switches are read before the log exists.
	for (const FString& Warning : Switches.Warnings)
	{
		UE_LOG(LogTemp, Warning, TEXT("%s"), *Warning);
	}

	FWindowSettings Window;
	// Zero means not given, which leaves the default size of FWindowSettings.
	if (Switches.ResX > 0)
	{
		Window.Width = Switches.ResX;
	}
	if (Switches.ResY > 0)
	{
		Window.Height = Switches.ResY;
	}
	// -Windowed wins when both switches are given.
	Window.bFullscreen = FParse::Param(Cmd, TEXT("Fullscreen")) && !FParse::Param(Cmd, TEXT("Windowed"));
	Window.bVSync = !FParse::Param(Cmd, TEXT("NoVSync"));
	const int32 ExitAfterFrames = Switches.ExitAfterFrames;

	FString ScreenshotName;
	const bool bScreenshot = FParse::Value(Cmd, TEXT("Screenshot="), ScreenshotName) && !ScreenshotName.IsEmpty();
	// Frames count from 0. -ExitAfterFrames=10 captures frame 9, the last one; without a limit it
	// is frame 2, the third. With a limit of 0 no frame runs, so the check after the loop reports
	// the missing picture.
	const int64 ScreenshotFrame = ExitAfterFrames > 0 ? ExitAfterFrames - 1 : 2;
	if (bScreenshot && bNullRhi)
	{
		UE_LOG(LogTemp, Warning, TEXT("Velmora: -Screenshot=%s: no picture is taken without a renderer (-nullrhi)"),
			*ScreenshotName);
	}
	bool bScreenshotHandled = false;

	std::unique_ptr<FSdlHostWindow> Host;
	std::unique_ptr<FGLRenderer> Renderer;
	FEngineLoopSettings Settings;
	// Parsing comes first, so the game mode from Options is what stays in Settings.
	Settings.ParseCommandLine(Cmd);
	Settings.GameModeClass = Options.GameModeClass;
	Settings.GameModeName = Options.GameModeName;
	int32 Result = 0;
	if (!bNullRhi)
	{
		Host = std::make_unique<FSdlHostWindow>();
		std::string Error;
		if (!Host->Create(Window, Error))
		{
			UE_LOG(LogTemp, Error, TEXT("%s"), *FString("Velmora cannot open its window: " + Error));
			FCoreInit::Shutdown();
			return 1;
		}
		Renderer = std::make_unique<FGLRenderer>();
		if (!Renderer->Init(Error))
		{
			UE_LOG(LogTemp, Error, TEXT("%s"), *FString("Velmora cannot render: " + Error));
			// The renderer goes before the window, because the window owns the GL context the
			// renderer works in.
			Renderer.reset();
			Host.reset();
			FCoreInit::Shutdown();
			return 1;
		}
		UE_LOG(LogTemp, Display, TEXT("%s"),
			*FString(std::string("Rendering with ") + Renderer->GetDeviceInfo().Renderer + ", OpenGL " +
				Renderer->GetDeviceInfo().Version + " (" + Host->GetWindow().GetVideoDriver() + " video" +
				(Renderer->GetDeviceInfo().bReversedZ ? ", reversed depth)" : ")")));
		// The driver's shaders compile on a worker while the city loads.
		const FIntPoint Drawable = Host->GetDrawableSize();
		Renderer->StartWarmUp(Host->GetWindow(), Drawable.X, Drawable.Y);
		// Settings only borrows these two; the unique_ptrs above keep ownership and must outlive
		// the loop.
		Settings.Host = Host.get();
		Settings.Renderer = Renderer.get();
	}
	else
	{
		// With no window to ask, the viewport takes the size the window would have had.
		Settings.NullViewportSizeX = Window.Width;
		Settings.NullViewportSizeY = Window.Height;
	}

	{
		// The block ends the loop's life before the renderer and window it points to are released.
		FEngineLoop Loop;
		if (Loop.Init(Settings))
		{
			// A negative limit runs until Tick returns false; 0 runs no frame at all.
			for (int64 Frame = 0; ExitAfterFrames < 0 || Frame < ExitAfterFrames; ++Frame)
			{
				const bool bShotFrame = bScreenshot && Frame == ScreenshotFrame;
				if (bShotFrame)
				{
					// The request has to be in place before Tick, which draws the frame; the
					// outcome is read after it.
					FScreenshotRequest::RequestScreenshot(ScreenshotName, true, false);
				}
				const bool bGoOn = Loop.Tick();
				if (bShotFrame)
				{
					// The capture logged its own error; the run still ends in order.
					bScreenshotHandled = true;
					if (FScreenshotRequest::GetLastOutcome() == FScreenshotRequest::EOutcome::NotWritten)
					{
						Result = 1;
					}
				}
				if (!bGoOn)
				{
					break;
				}
			}
		}
		else
		{
			Result = 1;
		}
		// Catches a run that ended early, for example a quit during the first frame. A failed Init
		// has already set Result, so it does not get this second error.
		if (bScreenshot && !bNullRhi && !bScreenshotHandled && Result == 0)
		{
			UE_LOG(LogTemp, Error, TEXT("Velmora: -Screenshot=%s: the run ended before the frame to capture"),
				*ScreenshotName);
			Result = 1;
		}
		// Runs after a failed Init too.
		Loop.Exit();
	}
	Renderer.reset();
	Host.reset();
	FCoreInit::Shutdown();
	SDL_Quit();
	// A failure found here takes precedence; otherwise the status recorded in FPlatformMisc is
	// returned.
	return Result != 0 ? Result : FPlatformMisc::GetExitStatus();
}
