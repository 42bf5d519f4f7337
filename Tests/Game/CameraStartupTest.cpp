// Start-up of the camera pawn: a city that fails to load, the whole start-up on
// the demo city, the switches and settings it reads, the language setting it
// writes, going back to the menu, and the map frame's tour dwell and easing.

#include "CameraTestRig.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using CameraTest::FCameraRig;
using CameraTest::FRigOptions;
using CameraTest::FScopedLanguage;
using CameraTest::FScopedNoSettings;
using CameraTest::FScopedSettings;

namespace
{
	const FString FailureLine = TEXT("Velmora failed to load the city scene or M_City");
	const FString MissingText = TEXT("City data missing. Check Content/City and M_City.");
}

// ---------------------------------------------------------------------------
// Without a city: one error line, then nothing; the interface shows only the
// missing-data text.

struct FMissingCityCase
{
	const char* Label;
	bool bMaterial;
	bool bCityFiles;
	const char* Why; // the warning beside the fixed line: the file and the step
};

class CameraStartupWithoutCity : public testing::TestWithParam<FMissingCityCase>
{
};

TEST_P(CameraStartupWithoutCity, LogsOneErrorAndStaysIdle)
{
	FCameraRig Rig;
	if (GetParam().bCityFiles)
	{
		ASSERT_TRUE(Rig.CopyDemoCity());
		if (!GetParam().bMaterial)
		{
			std::filesystem::remove(Rig.World.GetContentDir().ToUTF8() + "Materials/M_City.vmat");
		}
	}
	else if (GetParam().bMaterial)
	{
		ASSERT_TRUE(Rig.World.WriteCityMaterial());
	}
	ASSERT_TRUE(Rig.Start());
	ACityCamera* Camera = Rig.Camera;

	EXPECT_FALSE(Camera->bCityLoaded);
	EXPECT_FALSE(Camera->bMenuShown);
	EXPECT_FALSE(Camera->Traffic.IsRunning());
	EXPECT_EQ(Camera->Streets.Stretches.Num(), 0);
	APlayerController* Controller = Rig.World.GetPlayerController();
	ASSERT_NE(Controller, nullptr);
	EXPECT_FALSE(Controller->bShowMouseCursor) << "the cursor is shown only after a successful start-up";
	EXPECT_NE(Controller->GetInputMode().Kind, FInputModeDataBase::EKind::GameAndUI);

	const FVector StartLocation = Camera->GetActorLocation();
	EXPECT_EQ(Rig.World.RunFrames(5), 5);

	// The idle frame: no map update, and nothing else is logged.
	EXPECT_EQ(Camera->MapWidth, 0.f);
	EXPECT_EQ(Camera->GetActorLocation(), StartLocation);
	EXPECT_EQ(Rig.World.GetLog().Count(FailureLine), 1);
	EXPECT_FALSE(Rig.World.GetLog().Contains(TEXT("Velmora streets")));
	const TArray<FLogLine> Lines = Rig.World.GetLog().GetLines();
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		if (Lines[Index].Message == FailureLine)
		{
			EXPECT_EQ(Lines[Index].Verbosity, ELogVerbosity::Error);
			// Beside the fixed line, one warning that says why.
			ASSERT_LT(Index + 1, Lines.Num());
			EXPECT_EQ(Lines[Index + 1].Verbosity, ELogVerbosity::Warning);
			EXPECT_EQ(Lines[Index + 1].Message.ToUTF8(), std::string("Velmora: ") + GetParam().Why);
		}
	}

	// The camera operations do nothing before the city has loaded.
	Camera->BackToMenu();
	Camera->Overview();
	Camera->FocusLandmark(0);
	EXPECT_FALSE(Camera->bMenuShown);
	EXPECT_EQ(Camera->FocusedLandmark, -1);
	EXPECT_EQ(Camera->TargetWidth, 0.f);

	// The interface: the one text, centred, and nothing else.
	const FCanvasDrawList& Canvas = Rig.World.GetCanvas();
	ASSERT_EQ(Canvas.Num(), 1);
	EXPECT_EQ(Canvas[0].Text, MissingText);
	EXPECT_TRUE(Canvas[0].bCentreX);
	EXPECT_TRUE(Canvas[0].bCentreY);
	EXPECT_FLOAT_EQ(Canvas[0].X, 720.f);
	EXPECT_FLOAT_EQ(Canvas[0].Y, 450.f);
	// Size 24 at the interface scale 1 of a 1440 x 900 canvas: the bold face at 16.
	EXPECT_EQ(Canvas[0].Typeface, FName(TEXT("Bold")));
	EXPECT_EQ(Canvas[0].FontSize, 16);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraStartupWithoutCity,
	testing::Values(
		FMissingCityCase{"NoContent", false, false,
			"City/Expanded.vlm: the material /Game/Materials/M_City.M_City cannot be loaded"},
		FMissingCityCase{"MaterialOnly", true, false, "City/Expanded.vlm: missing or unreadable"},
		FMissingCityCase{"CityWithoutMaterial", false, true,
			"City/Expanded.vlm: the material /Game/Materials/M_City.M_City cannot be loaded"}),
	[](const testing::TestParamInfo<FMissingCityCase>& Info) { return std::string(Info.param.Label); });

// A bad street file or driving loop leaves the city loaded; the fixed lines
// stay as they are and a warning says which file and why. A FIFO in place of
// either file (which once blocked the start-up for ever) counts as missing.
struct FBadFileCase
{
	const char* Label;
	const char* Streets;    // text of City/Streets.json, or null for a FIFO
	const char* Route;      // text of City/Route.json, or null for a FIFO
	const char* StreetsWhy;
	const char* RouteWhy;
};

class CameraStartupWithBadFiles : public testing::TestWithParam<FBadFileCase>
{
};

TEST_P(CameraStartupWithBadFiles, KeepTheFixedLinesAndWarnWhy)
{
	const FBadFileCase& C = GetParam();
	FScopedNoSettings NoSettings;
	FCameraRig Rig;
	ASSERT_TRUE(Rig.CopyDemoCity());
	const std::string City = Rig.World.GetContentDir().ToUTF8() + "City/";
	for (const auto& [Name, Text] : {std::pair<std::string, const char*>{"Streets.json", C.Streets},
			 std::pair<std::string, const char*>{"Route.json", C.Route}})
	{
		std::filesystem::remove(City + Name);
		if (Text != nullptr)
		{
			std::ofstream(City + Name) << Text;
		}
		else
		{
			ASSERT_EQ(::mkfifo((City + Name).c_str(), 0600), 0);
		}
	}

	// Under a watchdog: a read stuck on a FIFO is set free by opening its write end.
	auto Started = std::async(std::launch::async, [&Rig] { return Rig.Start(); });
	if (Started.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
	{
		ADD_FAILURE() << "the start-up blocked";
		for (const char* Name : {"Streets.json", "Route.json"})
		{
			::close(::open((City + Name).c_str(), O_WRONLY | O_NONBLOCK));
		}
		Started.wait();
		return;
	}
	ASSERT_TRUE(Started.get());
	EXPECT_TRUE(Rig.Camera->bCityLoaded);
	EXPECT_FALSE(Rig.World.GetLog().Contains(FailureLine));
	EXPECT_EQ(Rig.Camera->Streets.Stretches.Num(), 0);
	ASSERT_NE(Rig.Camera->City, nullptr);
	EXPECT_EQ(Rig.Camera->City->RoutePoints.Num(), 0);

	const TArray<FLogLine> Lines = Rig.World.GetLog().GetLines();
	int32 StreetsLine = INDEX_NONE;
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		if (Lines[Index].Message.StartsWith(TEXT("Velmora streets ")))
		{
			StreetsLine = Index;
		}
	}
	ASSERT_NE(StreetsLine, INDEX_NONE);
	EXPECT_EQ(Lines[StreetsLine].Line.ToUTF8(), "LogTemp: Display: Velmora streets 0 stretches, 0 names");
	ASSERT_LT(StreetsLine + 1, Lines.Num());
	EXPECT_EQ(Lines[StreetsLine + 1].Line.ToUTF8(),
		std::string("LogTemp: Warning: Velmora: City/Streets.json: ") + C.StreetsWhy);
	EXPECT_TRUE(Rig.World.GetLog().HasLine(FString(
		(std::string("LogTemp: Warning: Velmora: City/Route.json: ") + C.RouteWhy).c_str())));
	EXPECT_EQ(Rig.World.GetLog().Count(TEXT("Warning: Velmora: City/")), 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraStartupWithBadFiles,
	testing::Values(
		FBadFileCase{"BrokenText", "{\"nodes\": [", "{\"step\": 0, \"points\": [], \"stops\": []}",
			"not a JSON object", "needs \"step\" above 0 and the arrays \"points\" and \"stops\""},
		FBadFileCase{"Fifos", nullptr, nullptr, "missing or unreadable", "missing or unreadable"}),
	[](const testing::TestParamInfo<FBadFileCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The whole start-up on the demo city.

TEST(CameraStartup, DemoCityStartsAtTheOverviewWithTheMenu)
{
	FScopedNoSettings NoSettings;
	FCameraRig Rig;
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera* Camera = Rig.Camera;
	ASSERT_TRUE(Camera->bCityLoaded);
	ASSERT_NE(Camera->City, nullptr);
	EXPECT_FALSE(Rig.World.GetLog().Contains(FailureLine));

	// The street network and its count line.
	const FString StreetsLine = FString::Printf(TEXT("Velmora streets %d stretches, %d names"),
		Camera->Streets.Stretches.Num(), Camera->Streets.Names.Num());
	EXPECT_GT(Camera->Streets.Stretches.Num(), 0);
	EXPECT_EQ(Rig.World.GetLog().Count(StreetsLine), 1) << StreetsLine.ToUTF8();

	// At the overview at once (the demo city has a terrain grid).
	const ACityModel* City = Camera->City;
	ASSERT_GT(City->TerrainSamples.Num(), 0);
	const float Aspect = 1440.f / 900.f;
	const float OverviewWidth =
		static_cast<float>(std::max(Aspect * City->NorthExtent * 0.99, City->EastExtent * 1.78));
	EXPECT_FLOAT_EQ(Camera->TargetWidth, OverviewWidth);
	EXPECT_FLOAT_EQ(Camera->MapWidth, OverviewWidth);
	EXPECT_FLOAT_EQ(Camera->MapPitch, 39.f);
	EXPECT_FLOAT_EQ(Camera->MapYaw, 30.f);
	EXPECT_NEAR(Camera->MapFocus.X, -0.1 * City->NorthExtent, 1e-6);
	EXPECT_NEAR(Camera->MapFocus.Y, -0.1 * City->EastExtent, 1e-6);
	EXPECT_NEAR(Camera->MapFocus.Z, City->TerrainHeight(Camera->MapFocus), 1e-3);
	EXPECT_EQ(Camera->FlightDuration, 0.f);
	EXPECT_EQ(Camera->GetLens()->ProjectionMode, ECameraProjectionMode::Orthographic);
	EXPECT_FLOAT_EQ(Camera->GetLens()->OrthoWidth, OverviewWidth);

	EXPECT_TRUE(Camera->bMenuShown);
	EXPECT_FALSE(Camera->bTourActive || Camera->bRideActive || Camera->bTechnicianActive || Camera->bFlyOverActive);

	// Cursor and input mode for both the game and the interface.
	APlayerController* Controller = Rig.World.GetPlayerController();
	EXPECT_TRUE(Controller->bShowMouseCursor);
	EXPECT_EQ(Controller->GetInputMode().Kind, FInputModeDataBase::EKind::GameAndUI);
	EXPECT_EQ(Controller->GetInputMode().MouseLockMode, EMouseLockMode::DoNotLock);
	EXPECT_FALSE(Controller->GetInputMode().bHideCursorDuringCapture);

	// The frames keep the overview (the targets are reached).
	Rig.World.RunFrames(10);
	EXPECT_FLOAT_EQ(Camera->MapWidth, OverviewWidth);
}

// ---------------------------------------------------------------------------
// Switches and settings, each case a fresh start-up on the demo city.

struct FSwitchCase
{
	const char* Label;
	const TCHAR* CommandLine;
	const TCHAR* Language;
	const char* Ini;
	bool bGreek;
	bool bSolid;
	bool bMenu;
	bool bTraffic;
	int32 Best;
};

class CameraStartupSwitches : public testing::TestWithParam<FSwitchCase>
{
};

TEST_P(CameraStartupSwitches, SetLanguageCollisionsMenuAndTraffic)
{
	const FSwitchCase& Case = GetParam();
	FScopedSettings Settings(Case.Ini);
	FScopedLanguage Language(Case.Language);
	FRigOptions Options;
	Options.CommandLine = Case.CommandLine;
	FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera* Camera = Rig.Camera;
	ASSERT_TRUE(Camera->bCityLoaded);

	EXPECT_EQ(Camera->bGreek, Case.bGreek);
	EXPECT_EQ(Camera->bSolidTraffic, Case.bSolid);
	EXPECT_EQ(Camera->bMenuShown, Case.bMenu);
	EXPECT_EQ(Camera->Traffic.IsRunning(), Case.bTraffic);
	EXPECT_EQ(Camera->BestScore, Case.Best);

	// Reading never writes: the file is as the test left it.
	EXPECT_EQ(Settings.FileText(), std::string(Case.Ini));
	GConfig->Flush(false);
	EXPECT_EQ(Settings.FileText(), std::string(Case.Ini));
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraStartupSwitches,
	testing::Values(
		FSwitchCase{"Defaults", TEXT(""), TEXT("en-US"), "", false, true, true, true, 0},
		FSwitchCase{"SystemGreek", TEXT(""), TEXT("el-GR"), "", true, true, true, true, 0},
		FSwitchCase{"SystemGreekUpperCase", TEXT(""), TEXT("EL"), "", true, true, true, true, 0},
		FSwitchCase{"SystemLanguageOnlyStartingWithE", TEXT(""), TEXT("en-EL"), "", false, true, true, true, 0},
		FSwitchCase{"SettingEnglishWinsOverSystemGreek", TEXT(""), TEXT("el-GR"), "[Velmora]\nGreek=False\n", false,
			true, true, true, 0},
		FSwitchCase{"SettingGreekWinsOverSystemEnglish", TEXT(""), TEXT("en-GB"), "[Velmora]\nGreek=True\n", true, true,
			true, true, 0},
		FSwitchCase{"OtherSectionIgnored", TEXT(""), TEXT("en-GB"), "[Other]\nGreek=True\nSolid=False\n", false, true,
			true, true, 0},
		FSwitchCase{"BestScore", TEXT(""), TEXT("en"), "[Velmora]\nBest=4711\n", false, true, true, true, 4711},
		FSwitchCase{"SolidSettingOff", TEXT(""), TEXT("en"), "[Velmora]\nSolid=False\n", false, false, true, true, 0},
		FSwitchCase{"GhostTrafficOverridesSolidSetting", TEXT("-GhostTraffic"), TEXT("en"), "[Velmora]\nSolid=True\n",
			false, false, true, true, 0},
		FSwitchCase{"NoTraffic", TEXT("-NoTraffic"), TEXT("en"), "", false, true, true, false, 0},
		FSwitchCase{"NoTrafficAnyCase", TEXT("-notraffic"), TEXT("en"), "", false, true, true, false, 0},
		FSwitchCase{"SwitchNeedsWholeName", TEXT("-NoTrafficJam"), TEXT("en"), "", false, true, true, true, 0},
		// A smoke switch hides the menu and keeps the traffic off. (No frames run
		// here: the map frame remembers the smoke switches for the whole process.)
		FSwitchCase{"VelmoraSmoke", TEXT("-VelmoraSmoke"), TEXT("en"), "", false, true, false, false, 0},
		FSwitchCase{"MillSmoke", TEXT("-MillSmoke"), TEXT("en"), "", false, true, false, false, 0},
		FSwitchCase{"HillSmoke", TEXT("-HillSmoke"), TEXT("en"), "", false, true, false, false, 0},
		FSwitchCase{"KelmiroSmoke", TEXT("-KelmiroSmoke"), TEXT("en"), "", false, true, false, false, 0}),
	[](const testing::TestParamInfo<FSwitchCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The language switch writes the setting and flushes it at once.

TEST(CameraLanguage, SetGreekWritesAndFlushesTheSetting)
{
	FScopedSettings Settings("[Velmora]\nBest=12\n");
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());

	Rig.Camera->SetGreek(true);
	EXPECT_TRUE(Rig.Camera->bGreek);
	{
		FConfigCacheIni Fresh;
		ASSERT_TRUE(Fresh.LoadFile(GGameUserSettingsIni));
		bool bGreek = false;
		int32 Best = 0;
		EXPECT_TRUE(Fresh.GetBool(TEXT("Velmora"), TEXT("Greek"), bGreek, GGameUserSettingsIni));
		EXPECT_TRUE(bGreek);
		EXPECT_TRUE(Fresh.GetInt(TEXT("Velmora"), TEXT("Best"), Best, GGameUserSettingsIni));
		EXPECT_EQ(Best, 12) << "the other settings survive the write";
	}

	Rig.Camera->SetGreek(false);
	{
		FConfigCacheIni Fresh;
		ASSERT_TRUE(Fresh.LoadFile(GGameUserSettingsIni));
		bool bGreek = true;
		EXPECT_TRUE(Fresh.GetBool(TEXT("Velmora"), TEXT("Greek"), bGreek, GGameUserSettingsIni));
		EXPECT_FALSE(bGreek);
	}
}

TEST(CameraLanguage, SetGreekWithoutSettingsOnlySwitchesTheLanguage)
{
	FScopedNoSettings NoSettings;
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.Camera->SetGreek(true);
	EXPECT_TRUE(Rig.Camera->bGreek);
}

// ---------------------------------------------------------------------------
// Back to the menu.

TEST(CameraBackToMenu, FromTheTechnicianGameRestoresTheMapAtTheOverview)
{
	FScopedNoSettings NoSettings;
	FRigOptions Options;
	Options.CommandLine = TEXT("-NoTraffic");
	FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera* Camera = Rig.Camera;
	ASSERT_TRUE(Camera->bCityLoaded);
	ACityModel* City = Camera->City;
	ASSERT_NE(City->Car, nullptr) << "the demo city has a driving loop with a car";
	const float OverviewWidth = Camera->TargetWidth;

	// As the technician game leaves things: perspective view, car and guide shown.
	Camera->FocusLandmark(0);
	Camera->StartExplore();
	Camera->EnterPerspectiveView();
	Camera->bTechnicianActive = true;
	Camera->bGameOver = true;
	City->Car->SetVisibility(true, true);
	TArray<FVector> Path;
	Path.Add(FVector(0.0, 0.0, 0.0));
	Path.Add(FVector(5000.0, 0.0, 0.0));
	City->ShowGuide(Path, FVector(5000.0, 0.0, 0.0));
	ASSERT_EQ(Camera->GetLens()->ProjectionMode, ECameraProjectionMode::Perspective);
	EXPECT_FLOAT_EQ(Camera->GetLens()->FieldOfView, 74.f);
	EXPECT_EQ(Camera->FocusedLandmark, -1);

	Camera->BackToMenu();

	EXPECT_FALSE(Camera->bTechnicianActive || Camera->bGameOver || Camera->bRideActive || Camera->bFlyOverActive);
	EXPECT_EQ(Camera->GetLens()->ProjectionMode, ECameraProjectionMode::Orthographic);
	EXPECT_FALSE(City->Car->IsVisible());
	ASSERT_NE(City->Guide, nullptr);
	EXPECT_FALSE(City->Guide->IsVisible());
	EXPECT_FLOAT_EQ(Camera->MapWidth, OverviewWidth) << "back at the overview at once";
	EXPECT_EQ(Camera->FlightDuration, 0.f);
	EXPECT_TRUE(Camera->bMenuShown);
	EXPECT_FALSE(Camera->bCreditsShown);
	EXPECT_EQ(Camera->MenuSelection, 0);
}

TEST(CameraBackToMenu, FromTheMapEndsTheTourAndFliesHomeFromASpecialLandmark)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(100000.0, 150000.0);
	ACityCamera* Camera = Rig.Camera;
	const int32 Mill = Rig.AddLandmark(TEXT(VELMORA_ID_MILL), FVector(20000.0, 10000.0, 0.0));
	Camera->FocusLandmark(Mill);
	Rig.FinishFlight();
	Camera->bTourActive = true;
	Camera->TourIndex = 3;
	Camera->bCreditsShown = true;
	Camera->MenuSelection = 4;

	Camera->BackToMenu();

	EXPECT_FALSE(Camera->bTourActive);
	EXPECT_EQ(Camera->TourIndex, -1);
	EXPECT_EQ(Camera->FocusedLandmark, -1);
	EXPECT_FLOAT_EQ(Camera->FlightDuration, 1.7f) << "leaving a special landmark is a timed flight";
	EXPECT_FLOAT_EQ(Camera->TargetWidth, 150000.f * 2.03f);
	EXPECT_TRUE(Camera->bMenuShown);
	EXPECT_FALSE(Camera->bCreditsShown);
	EXPECT_EQ(Camera->MenuSelection, 0);
}

// ---------------------------------------------------------------------------
// The map frame: the tour's dwell timer counts the capped frame time only
// while no flight runs; the easing uses the raw frame time.

TEST(CameraMapFrame, TourDwellUsesTheCappedStepAndEasingTheRawOne)
{
	FRigOptions Options;
	Options.FixedDeltaSeconds = 0.25f;
	FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(100000.0, 150000.0);
	ACityCamera* Camera = Rig.Camera;
	ASSERT_NEAR(Rig.World.GetLoop().GetSettings().FixedDeltaSeconds, 0.25f, 1e-6);

	Camera->bTourActive = true;
	Camera->TourDwell = 3.f;
	Camera->TargetYaw = 10.f;
	Camera->MapYaw = 10.f;
	const float From = Camera->MapWidth;
	Camera->TargetWidth = From / 2.f;

	ASSERT_TRUE(Rig.World.RunFrame());
	EXPECT_NEAR(Camera->TourDwell, 2.9f, 1e-5) << "a 0.25 s frame counts 0.1 s";
	EXPECT_NEAR(Camera->TargetYaw, 10.2f, 1e-5) << "2 degrees per second of the capped step";
	const float Weight = 1.f - std::exp(-6.4f * 0.25f);
	EXPECT_NEAR(Camera->MapWidth, From + (From / 2.f - From) * Weight, 0.5f);

	// While a flight runs the dwell waits, however long the flight.
	Camera->BeginFlight(10.f);
	Rig.World.RunFrames(3);
	EXPECT_NEAR(Camera->TourDwell, 2.9f, 1e-5);
	EXPECT_NEAR(Camera->TargetYaw, 10.2f, 1e-5);
}
