#pragma once

// Processes and the system browser.

#include "Engine/Core/String.h"

#include <functional>

struct FPlatformProcess
{
	// Opens URL (with Parms appended when given) in the system browser: starts xdg-open
	// directly (no shell), detached, without waiting. Only http:// and https:// addresses
	// without control characters or blanks are accepted; anything else is refused with a
	// message in *Error (when given) and nothing starts. Returns whether it started.
	static bool LaunchURL(const TCHAR* URL, const TCHAR* Parms, FString* Error);
	// True for the addresses LaunchURL accepts.
	static bool IsLaunchableURL(const FString& URL);

	// While set, LaunchURL hands accepted addresses to the hook instead of starting a program.
	using FLaunchURLHook = std::function<void(const FString& URL)>;
	static void SetLaunchURLHook(FLaunchURLHook Hook);

	static void Sleep(float Seconds);
	static uint32 GetCurrentProcessId();
};
