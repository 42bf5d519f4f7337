/*
 * Builds the surroundings of a headless game run, drives its frame loop and puts process-wide
 * state back afterwards. The constructor saves and replaces the global state, Start hands the null
 * host and renderer to the loop, and the run methods tick it. Canvas queries read what the
 * renderer recorded, while the content writers work only if a temporary folder was made. Because
 * the command line and project folder are global, two harnesses alive at once would overwrite each
 * other's settings.
 */
#include "TestWorld.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformMisc.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
	FString MakeTempDir()
	{
		std::error_code Error;
		const std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
		std::string Pattern = (Error ? std::string("/tmp") : Base.string()) + "/VelmoraTest.XXXXXX";
		// mkdtemp replaces the X characters in place, so Pattern must be a writable buffer and
		// holds the real path afterwards.
		if (::mkdtemp(Pattern.data()) == nullptr)
		{
			return FString();
		}
		return FString(Pattern) + TEXT("/");
	}
}

FTestWorld::FTestWorld() : FTestWorld(FOptions())
{
}

FTestWorld::FTestWorld(const FOptions& InOptions) : Options(InOptions)
{
	// Capture begins before the other set-up steps so that their log lines are kept too.
	Log = std::make_unique<FLogCapture>(Options.bQuietLog);
	Host = std::make_unique<FNullHostWindow>(Options.ViewportSizeX, Options.ViewportSizeY);
	Renderer = std::make_unique<FNullRenderer>();
	// Saved even when no option replaces it, since the destructor restores it unconditionally.
	SavedCommandLine = FString(FCommandLine::Get());
	if (!Options.CommandLine.IsEmpty())
	{
		FCommandLine::Set(*Options.CommandLine);
	}
	FPlatformMisc::ResetExitRequest();
	FScreenshotRequest::Reset();
	ResetLoadedAssetsForTests();
	if (Options.bTemporaryContentDir)
	{
		TempDir = MakeTempDir();
		if (!TempDir.IsEmpty())
		{
			// The override must come first, because the content path is derived from the project
			// folder. If no folder could be made, ContentDir stays empty and the write methods
			// return false.
			FPaths::SetProjectDirOverride(TempDir);
			ContentDir = FPaths::ProjectContentDir();
			FPaths::MakeDirectoryTree(ContentDir);
		}
	}
}

FTestWorld::~FTestWorld()
{
	// Ends the loop while the host and renderer it points to still exist and before the content
	// folder is deleted.
	Loop.Exit();
	if (!TempDir.IsEmpty())
	{
		FPaths::SetProjectDirOverride(FString());
		std::error_code Error;
		// The error_code overload keeps a failed delete from throwing out of the destructor, which
		// would terminate the process.
		std::filesystem::remove_all(std::filesystem::path(TempDir.ToUTF8()), Error);
	}
	FCommandLine::Set(*SavedCommandLine);
	FPlatformMisc::ResetExitRequest();
	FScreenshotRequest::Reset();
	ResetLoadedAssetsForTests();
}

bool FTestWorld::Start()
{
	// A repeated call does not initialise again; after a failed Init it tries once more.
	if (bStarted)
	{
		return true;
	}
	FEngineLoopSettings Settings;
	Settings.Host = Host.get();
	Settings.Renderer = Renderer.get();
	Settings.GameModeClass = Options.GameModeClass;
	Settings.GameModeName = Options.GameModeName;
	Settings.FixedDeltaSeconds = Options.FixedDeltaSeconds;
	bStarted = Loop.Init(Settings);
	return bStarted;
}

bool FTestWorld::RunFrame()
{
	return bStarted && Loop.Tick();
}

int32 FTestWorld::RunFrames(int32 Count)
{
	int32 Frames = 0;
	while (Frames < Count && bStarted)
	{
		// Counts the tick that stops the loop as well: if the third of ten ticks returns false,
		// the result is 3.
		++Frames;
		if (!Loop.Tick())
		{
			break;
		}
	}
	return Frames;
}

bool FTestWorld::RunUntil(const std::function<bool()>& Predicate, int32 MaxFrames)
{
	for (int32 I = 0; I < MaxFrames && bStarted; ++I)
	{
		const bool bGoOn = Loop.Tick();
		// Tested before the stop flag, so a condition met in the very last frame still counts.
		// With MaxFrames 0 it is never evaluated.
		if (Predicate())
		{
			return true;
		}
		if (!bGoOn)
		{
			break;
		}
	}
	return false;
}

APlayerController* FTestWorld::GetPlayerController() const
{
	return GetWorld() ? GetWorld()->GetFirstPlayerController() : nullptr;
}

APawn* FTestWorld::GetPawn() const
{
	APlayerController* Player = GetPlayerController();
	return Player ? Player->GetPawn() : nullptr;
}

AHUD* FTestWorld::GetHUD() const
{
	APlayerController* Player = GetPlayerController();
	return Player ? Player->GetHUD() : nullptr;
}

int32 FTestWorld::CountCanvasItems(ECanvasDrawType Type) const
{
	int32 Count = 0;
	for (const FCanvasDrawItem& Item : GetCanvas())
	{
		Count += Item.Type == Type ? 1 : 0;
	}
	return Count;
}

TArray<FString> FTestWorld::GetCanvasTexts() const
{
	TArray<FString> Texts;
	for (const FCanvasDrawItem& Item : GetCanvas())
	{
		if (Item.Type == ECanvasDrawType::Text)
		{
			Texts.Add(Item.Text);
		}
	}
	return Texts;
}

bool FTestWorld::CanvasHasText(const FString& Text) const
{
	for (const FCanvasDrawItem& Item : GetCanvas())
	{
		// Compares the whole item: "Speed" does not match a drawn "Speed 40".
		if (Item.Type == ECanvasDrawType::Text && Item.Text.Equals(Text, ESearchCase::CaseSensitive))
		{
			return true;
		}
	}
	return false;
}

bool FTestWorld::WriteContentFile(const FString& RelativePath, const FString& Text)
{
	if (ContentDir.IsEmpty())
	{
		return false;
	}
	// Plain concatenation, relying on the trailing slash of ContentDir.
	const FString Path = ContentDir + RelativePath;
	FPaths::MakeDirectoryTree(FPaths::GetPath(Path));
	return FFileHelper::SaveStringToFile(Text, Path);
}

bool FTestWorld::WriteContentBytes(const FString& RelativePath, const TArray<uint8>& Bytes)
{
	if (ContentDir.IsEmpty())
	{
		return false;
	}
	const FString Path = ContentDir + RelativePath;
	FPaths::MakeDirectoryTree(FPaths::GetPath(Path));
	return FFileHelper::SaveArrayToFile(Bytes, *Path);
}

bool FTestWorld::WriteCityMaterial()
{
	return WriteContentFile(TEXT("Materials/M_City.vmat"),
		TEXT("{\"blend\": \"opaque\", \"shading\": \"lit\", \"base_color\": \"vertex\", \"roughness\": 0.8, "
			 "\"two_sided\": false}\n"));
}
