#pragma once

// Screenshot requests. RequestScreenshot sets the pending flag; the frame loop
// captures the frame rendered after that request (scene and HUD) into the
// screenshot folder and clears the flag at the end of that frame, also when the
// renderer cannot capture (the null renderer). So a tick that requests a screenshot
// sees the flag still set, and the next tick sees it cleared.

#include "Engine/Core/String.h"

class FScreenshotRequest
{
public:
	// Name: a file name such as "Overview.png" (folders are dropped; ".png" is added
	// when there is no extension). bAddFilenameSuffix adds a running number before the
	// extension ("Shot00001.png").
	static void RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix);
	static bool IsScreenshotRequested() { return bRequested; }
	static const FString& GetFilename() { return Filename; }
	static bool ShouldShowUI() { return bShowUI; }
	// The full path the capture should be written to: screenshot folder + file name.
	static FString GetScreenshotPath();
	// Clears the request (the frame loop calls it after capturing).
	static void Reset();

	// What became of the last request: Pending until the frame loop has handled it.
	enum class EOutcome : uint8
	{
		None,      // nothing requested yet
		Pending,
		Written,
		NotWritten, // the capture or the file failed (logged as an error)
		NoPixels,   // the renderer draws none (the null renderer)
	};
	static EOutcome GetLastOutcome() { return LastOutcome; }
	// The frame loop records the outcome of the capture it made.
	static void SetLastOutcome(EOutcome Outcome) { LastOutcome = Outcome; }

private:
	static bool bRequested;
	static bool bShowUI;
	static FString Filename;
	static int32 SuffixCounter;
	static EOutcome LastOutcome;
};
