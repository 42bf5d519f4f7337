#pragma once

// The program's start: switches, the window and renderer, the frame loop.

#include "Engine/Core/String.h"

class UClass;

struct FLaunchOptions
{
	// The game mode to run; the program's own is the Velmora game mode.
	UClass* GameModeClass = nullptr;
	FString GameModeName = FString(TEXT("/Script/Velmora.VelmoraGameMode"));
	const char* ProgramName = "Velmora";
};

// What main() returns: 0 after an orderly exit (and for -help / --version),
// 1 when the program cannot start.
int32 GuardedMain(int argc, const char* const* argv, const FLaunchOptions& Options = FLaunchOptions());

// The text that -help prints.
const char* GetLaunchHelpText();
const char* GetVelmoraVersion();
