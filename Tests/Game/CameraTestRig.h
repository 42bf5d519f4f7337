#pragma once

// Fixtures for the camera pawn tests.
//
// FCameraRig starts the game mode in the headless harness. With a hand-made
// city (LoadHandMadeCity) the start-up finds no content, and the test then
// fills the spawned city model with a few landmarks and extents of its own and
// marks the city loaded: small, exact numbers for the map camera. With the
// demo city (CopyDemoCity before Start) the whole start-up runs on the
// generated content.
//
// FScopedSettings points the settings cache at a fresh file with the given
// text for the life of the test, and restores the previous cache.

#include "Support/TestWorld.h"

#include "Engine/Core/Config.h"
#include "Engine/Core/PlatformMisc.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/Interface/CityHUD.h"
#include "Velmora/City/CityModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace CameraTest
{
	inline std::string UniqueTestName()
	{
		const testing::TestInfo* Info = testing::UnitTest::GetInstance()->current_test_info();
		std::string Name = std::string(Info->test_suite_name()) + "_" + Info->name();
		for (char& C : Name)
		{
			if (!std::isalnum(static_cast<unsigned char>(C)))
			{
				C = '_';
			}
		}
		return Name;
	}

	inline std::string ReadTextFile(const std::string& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream S;
		S << In.rdbuf();
		return S.str();
	}

	// A settings cache over a fresh file below the test binary folder.
	class FScopedSettings
	{
	public:
		explicit FScopedSettings(const std::string& IniText)
			: SavedConfig(GConfig), SavedIni(GGameUserSettingsIni)
		{
			const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "GameTests/" + UniqueTestName() + "/";
			std::filesystem::remove_all(Dir);
			std::filesystem::create_directories(Dir);
			Path = Dir + "GameUserSettings.ini";
			if (!IniText.empty())
			{
				std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
				Out << IniText;
			}
			Cache = std::make_unique<FConfigCacheIni>();
			GConfig = Cache.get();
			GGameUserSettingsIni = FString(Path);
		}
		~FScopedSettings()
		{
			GConfig = SavedConfig;
			GGameUserSettingsIni = SavedIni;
		}
		FScopedSettings(const FScopedSettings&) = delete;
		FScopedSettings& operator=(const FScopedSettings&) = delete;

		const std::string& GetPath() const { return Path; }
		std::string FileText() const { return ReadTextFile(Path); }

	private:
		FConfigCacheIni* SavedConfig;
		FString SavedIni;
		std::unique_ptr<FConfigCacheIni> Cache;
		std::string Path;
	};

	// Without any settings cache (GConfig null) while it lives.
	class FScopedNoSettings
	{
	public:
		FScopedNoSettings() : SavedConfig(GConfig) { GConfig = nullptr; }
		~FScopedNoSettings() { GConfig = SavedConfig; }

	private:
		FConfigCacheIni* SavedConfig;
	};

	// The system language for the life of the test.
	class FScopedLanguage
	{
	public:
		explicit FScopedLanguage(const TCHAR* Language) { FPlatformMisc::SetDefaultLanguageOverride(FString(Language)); }
		~FScopedLanguage() { FPlatformMisc::SetDefaultLanguageOverride(FString()); }
	};

	struct FRigOptions
	{
		int32 ViewportSizeX = 1440;
		int32 ViewportSizeY = 900;
		float FixedDeltaSeconds = 1.0f / 60.0f;
		FString CommandLine;
	};

	class FCameraRig
	{
	public:
		explicit FCameraRig(const FRigOptions& Rig = FRigOptions()) : World(MakeOptions(Rig)) {}

		static FTestWorld::FOptions MakeOptions(const FRigOptions& Rig)
		{
			FTestWorld::FOptions Options;
			Options.ViewportSizeX = Rig.ViewportSizeX;
			Options.ViewportSizeY = Rig.ViewportSizeY;
			Options.FixedDeltaSeconds = Rig.FixedDeltaSeconds;
			Options.GameModeClass = AVelmoraGameMode::StaticClass();
			Options.CommandLine = Rig.CommandLine;
			return Options;
		}

		// Copies the generated demo city and its material into the harness's content folder.
		bool CopyDemoCity()
		{
			namespace fs = std::filesystem;
			const fs::path Source(VELMORA_TEST_CONTENT_DIR);
			const fs::path Target(World.GetContentDir().ToUTF8());
			if (!fs::exists(Source / "City" / "Expanded.vlm") || !fs::exists(Source / "Materials" / "M_City.vmat"))
			{
				ADD_FAILURE() << "the demo city is not generated in " << Source << " (build the city_content target)";
				return false;
			}
			std::error_code Error;
			fs::create_directories(Target / "City", Error);
			fs::create_directories(Target / "Materials", Error);
			fs::copy(Source / "City", Target / "City", fs::copy_options::recursive | fs::copy_options::overwrite_existing,
				Error);
			fs::copy_file(Source / "Materials" / "M_City.vmat", Target / "Materials" / "M_City.vmat",
				fs::copy_options::overwrite_existing, Error);
			return !Error;
		}

		bool Start()
		{
			if (!World.Start())
			{
				return false;
			}
			Camera = World.GetPawn<ACityCamera>();
			return Camera != nullptr;
		}

		// After a start-up without content: a city model of the given extents
		// (cm) with no landmarks yet, taken as loaded, the camera at the overview.
		void LoadHandMadeCity(double North, double East)
		{
			ASSERT_NE(Camera, nullptr);
			ASSERT_FALSE(Camera->bCityLoaded) << "the hand-made city needs a start-up without content";
			ASSERT_NE(Camera->City, nullptr);
			City = Camera->City;
			City->NorthExtent = North;
			City->EastExtent = East;
			Camera->bCityLoaded = true;
			Camera->Overview();
			Camera->UpdateMapCamera(1.f, 0.f);
		}

		// A flat terrain grid at Height (cm) that covers every point (heights
		// clamp to the edge of the grid).
		void AddFlatTerrain(float Height)
		{
			City->TerrainStartX = -1000.0;
			City->TerrainStartY = -1000.0;
			City->TerrainStepX = 1000.0;
			City->TerrainStepY = 1000.0;
			City->TerrainCountX = 2;
			City->TerrainCountY = 2;
			City->TerrainSamples.Init(Height, 4);
		}

		int32 AddLandmark(const TCHAR* Id, const FVector& Anchor, float ViewWidth = 9000.f)
		{
			FCityLandmark Landmark;
			Landmark.OSMId = Id;
			Landmark.Label = Id;
			Landmark.Anchor = Anchor;
			Landmark.ViewWidth = ViewWidth;
			return City->Landmarks.Add(Landmark);
		}

		// Runs map frames until no timed flight runs (or MaxFrames).
		bool FinishFlight(int32 MaxFrames = 600)
		{
			return World.RunUntil([this] { return !(Camera->FlightDuration > 0.f); }, MaxFrames);
		}

		FTestWorld World;
		ACityCamera* Camera = nullptr;
		ACityModel* City = nullptr;
	};

	inline void ExpectNear(const FVector& Actual, const FVector& Expected, double Tolerance, const char* What)
	{
		EXPECT_NEAR(Actual.X, Expected.X, Tolerance) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, Tolerance) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, Tolerance) << What;
	}
}
