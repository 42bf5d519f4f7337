#pragma once

// System facts and the exit request.

#include "Engine/Core/String.h"

struct FPlatformMisc
{
	// The preferred user-interface language as "ll-CC" (for example "el-GR"): from LC_ALL,
	// then LC_MESSAGES, then LANG (the first one set and non-empty). "el_GR.UTF-8" gives
	// "el-GR"; "C", "POSIX" or nothing gives "en". An override (tests) wins when set.
	static FString GetDefaultLanguage();
	static FString GetDefaultLocale() { return GetDefaultLanguage(); }
	// Empty removes the override.
	static void SetDefaultLanguageOverride(const FString& Language);
	// Turns a POSIX locale name into a language name ("el_GR.UTF-8@euro" -> "el-GR").
	static FString LocaleToLanguage(const FString& Locale);

	// Orderly exit: only sets the flag; the frame loop ends after the current frame.
	// bForce also ends the process at once (exit code 0) after flushing the log.
	static void RequestExit(bool bForce);
	static bool IsExitRequested();
	// Clears the flag (tests, or a loop that starts again).
	static void ResetExitRequest();
	// The status the process ends with after an orderly exit (0 unless set), so that
	// a run that found a failure can end in order and still report it. The first
	// non-zero status set is kept; ResetExitRequest clears it too.
	static void SetExitStatus(int32 Status);
	static int32 GetExitStatus();

	static FString GetEnvironmentVariable(const TCHAR* Name);
};

// Same flag as FPlatformMisc::IsExitRequested, with the engine's global name.
bool IsEngineExitRequested();
