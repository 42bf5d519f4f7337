#pragma once

// FTestWorld: the headless harness. A frame loop with the null host (fixed viewport
// size, scripted input) and the null renderer (recorded canvas calls, screenshots
// completed without pixels), a fixed delta, captured log lines, and a fresh
// temporary content folder that FPaths::ProjectContentDir() points to while the
// harness lives.
//
//     FTestWorld::FOptions Options;
//     Options.GameModeClass = AMyGameMode::StaticClass();
//     FTestWorld Test(Options);
//     Test.WriteCityMaterial();          // Content/Materials/M_City.vmat
//     ASSERT_TRUE(Test.Start());          // spawn, possess, BeginPlay
//     Test.TapKey(EKeys::Tab);            // seen by the next frame
//     Test.RunFrames(3);
//     EXPECT_TRUE(Test.GetLog().Contains(TEXT("Velmora loaded")));
//     const FCanvasDrawList& Drawn = Test.GetCanvas();  // last frame's HUD calls
//
// The destructor ends the world and restores what it changed: the content folder,
// the command line, the exit request, a pending screenshot request and the loaded
// assets.

#include "Engine/Core/Log.h"
#include "Engine/Framework/Framework.h"

#include <functional>
#include <memory>

class FTestWorld
{
public:
	struct FOptions
	{
		int32 ViewportSizeX = 1440;
		int32 ViewportSizeY = 900;
		// The game mode: a class, else a registered name, else AGameModeBase.
		UClass* GameModeClass = nullptr;
		FString GameModeName;
		float FixedDeltaSeconds = 1.0f / 60.0f;
		// A fresh, empty content folder (with the project folder above it).
		bool bTemporaryContentDir = true;
		// Keep captured lines off stderr.
		bool bQuietLog = true;
		// Process command line while the harness lives ("-NoTraffic -Central").
		FString CommandLine;
	};

	FTestWorld();
	explicit FTestWorld(const FOptions& InOptions);
	~FTestWorld();
	FTestWorld(const FTestWorld&) = delete;
	FTestWorld& operator=(const FTestWorld&) = delete;

	// Start-up: world, game mode, controller, HUD, pawn, BeginPlay.
	bool Start();
	// One frame; false when the loop asked to stop (exit requested or quit).
	bool RunFrame();
	// Up to Count frames, stopping early when the loop stops; the frames run.
	int32 RunFrames(int32 Count);
	// Frames until Predicate holds (checked after each frame) or MaxFrames ran; true
	// when it held.
	bool RunUntil(const std::function<bool()>& Predicate, int32 MaxFrames);

	FEngineLoop& GetLoop() { return Loop; }
	UWorld* GetWorld() const { return Loop.GetWorld(); }
	APlayerController* GetPlayerController() const;
	APawn* GetPawn() const;
	AHUD* GetHUD() const;
	template <typename T>
	T* GetPawn() const { return Cast<T>(GetPawn()); }
	template <typename T>
	T* GetHUD() const { return Cast<T>(GetHUD()); }

	FNullHostWindow& GetHost() { return *Host; }
	FNullRenderer& GetRenderer() { return *Renderer; }

	// Scripted input, delivered with the next frame.
	void PressKey(FKey Key) { Host->PressKey(Key); }
	void ReleaseKey(FKey Key) { Host->ReleaseKey(Key); }
	void TapKey(FKey Key) { Host->TapKey(Key); }
	void ScrollWheel(int32 Notches) { Host->ScrollWheel(Notches); }
	void MoveMouse(float X, float Y) { Host->MoveMouse(X, Y); }
	void MouseLeave() { Host->MouseLeave(); }
	void SetAxis(FKey Key, float Value) { Host->SetAxis(Key, Value); }

	// The last frame's canvas calls, and helpers over them.
	const FCanvasDrawList& GetCanvas() const { return Renderer->GetLastCanvas(); }
	int32 CountCanvasItems(ECanvasDrawType Type) const;
	TArray<FString> GetCanvasTexts() const;
	bool CanvasHasText(const FString& Text) const;

	// Every log line written since the harness was made.
	FLogCapture& GetLog() { return *Log; }

	// The temporary content folder (ends in '/'), empty when not made.
	const FString& GetContentDir() const { return ContentDir; }
	// Writes a file below the content folder (folders are made); false on failure or
	// without a content folder.
	bool WriteContentFile(const FString& RelativePath, const FString& Text);
	bool WriteContentBytes(const FString& RelativePath, const TArray<uint8>& Bytes);
	// Materials/M_City.vmat: the city material ("/Game/Materials/M_City.M_City").
	bool WriteCityMaterial();

private:
	FOptions Options;
	FEngineLoop Loop;
	std::unique_ptr<FNullHostWindow> Host;
	std::unique_ptr<FNullRenderer> Renderer;
	std::unique_ptr<FLogCapture> Log;
	FString TempDir;
	FString ContentDir;
	FString SavedCommandLine;
	bool bStarted = false;
};
