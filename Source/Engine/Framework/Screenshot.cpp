/*
 * Keeps one screenshot request in static state: RequestScreenshot builds the file name and
 * replaces any earlier request, GetScreenshotPath joins that name to the folder, and Reset ends
 * the request.
 */
#include "Engine/Framework/Screenshot.h"

#include "Engine/Core/Paths.h"

bool FScreenshotRequest::bRequested = false;
bool FScreenshotRequest::bShowUI = true;
FString FScreenshotRequest::Filename;
int32 FScreenshotRequest::SuffixCounter = 0;
FScreenshotRequest::EOutcome FScreenshotRequest::LastOutcome = FScreenshotRequest::EOutcome::None;

void FScreenshotRequest::RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix)
{
	FString Name = InFilename;
	FPaths::NormalizeFilename(Name);
	Name = FPaths::GetCleanFilename(Name); // a name, never a path
	if (Name.IsEmpty() || Name == TEXT(".") || Name == TEXT(".."))
	{
		Name = TEXT("ScreenShot");
	}
	FString Extension = FPaths::GetExtension(Name, true);
	FString Base = Extension.IsEmpty() ? Name : Name.LeftChop(Extension.Len());
	if (Extension.IsEmpty())
	{
		Extension = TEXT(".png");
	}
	if (bAddFilenameSuffix)
	{
		// One counter serves all names and outlives Reset: "Shot.png" and then "View.png" give
		// Shot00001.png and View00002.png.
		Base += FString::Printf(TEXT("%05d"), ++SuffixCounter);
	}
	Filename = Base + Extension;
	bShowUI = bInShowUI;
	bRequested = true;
	LastOutcome = EOutcome::Pending;
}

FString FScreenshotRequest::GetScreenshotPath()
{
	return FPaths::ScreenshotDir() + Filename;
}

void FScreenshotRequest::Reset()
{
	// LastOutcome is left alone, so the result can still be read afterwards.
	bRequested = false;
	Filename.Reset();
	bShowUI = true;
}
