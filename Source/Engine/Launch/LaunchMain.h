#pragma once

// The program's start: switches, the window and renderer, the frame loop.

#include "Engine/Core/Array.h"
#include "Engine/Core/String.h"

class UClass;

struct FLaunchOptions
{
	// The game mode to run; the program's own is the Velmora game mode.
	UClass* GameModeClass = nullptr;
	FString GameModeName = FString(TEXT("/Script/Velmora.VelmoraGameMode"));
	const char* ProgramName = "Velmora";
};

// The numeric switches of the command line, checked before anything starts. A
// value that is not a plain number of its kind, or lies outside what the switch
// can mean, refuses the command line (Refusal holds the one line that says so);
// a value past a working limit is clamped, with a warning line in Warnings.
struct FLaunchSwitches
{
	int32 ResX = 0;             // 0: not given
	int32 ResY = 0;
	int32 ExitAfterFrames = -1; // -1: no limit
	double FixedDeltaTime = 0.0; // 0: not given
	FString Refusal;
	TArray<FString> Warnings;
};
FLaunchSwitches ReadLaunchSwitches(const TCHAR* CommandLine);

// What main() returns: 0 after an orderly exit (and for -help / --version),
// 1 when the program cannot start or could not save a screenshot asked for with
// -Screenshot=, 2 when a switch's value is refused.
int32 GuardedMain(int argc, const char* const* argv, const FLaunchOptions& Options = FLaunchOptions());

// The text that -help prints.
const char* GetLaunchHelpText();
const char* GetVelmoraVersion();
