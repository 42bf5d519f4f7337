// The smoke scenarios' step machine, driven call by call on a hand-made city:
// when a step runs (5 s, then every 2 s, held by a pending screenshot, at most
// 0.1 s per frame), which scenario the switches choose at each step, the
// frame-time statistics, the checks' inclusive bounds, the central city's end
// at step 15, a city with fewer than twelve landmarks, and the exit status of
// a run whose checks failed or whose city never loaded.
//
// No frames run here: the map frame remembers the smoke switches for the whole
// process, so a frame with a switch set would run the scenario a second time.
// The interface's records (pins, sub-view and return buttons) are set by hand.

#include "CameraTestRig.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Framework/Screenshot.h"
#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using CameraTest::FCameraRig;
using CameraTest::FRigOptions;

namespace
{
	// A started rig over a hand-made city with the given command line. The
	// switches are set after the start-up, which finds no content: under a
	// smoke switch a city that fails to load ends the run at once.
	struct FSmokeRig
	{
		explicit FSmokeRig(const TCHAR* CommandLine, int32 LandmarkCount = 12, bool bTerrain = true)
		{
			EXPECT_TRUE(Rig.Start());
			Rig.LoadHandMadeCity(200000.0, 300000.0);
			FCommandLine::Set(CommandLine);
			Rig.World.GetLog().Clear();
			if (bTerrain)
			{
				Rig.AddFlatTerrain(0.f);
			}
			for (int32 I = 0; I < LandmarkCount; ++I)
			{
				const FString Id = FString::Printf(TEXT("way/%d"), 500 + I);
				Rig.AddLandmark(*Id, FVector(10000.0 * I, -5000.0 * I, 0.0), 12000.f);
			}
			Camera = Rig.Camera;
			Hud = Rig.World.GetHUD<ACityHUD>();
			EXPECT_NE(Hud, nullptr);
		}

		// Runs the current step now, then lets the engine take any screenshot it asked for.
		void RunStep()
		{
			Camera->SmokeTimer = Camera->SmokeStep == 0 ? 5.f : 2.f;
			Camera->TickSmokeTest(0.f);
			FScreenshotRequest::Reset();
		}

		// The screenshot the current step asks for ("" for none).
		std::string StepScreenshot()
		{
			Camera->SmokeTimer = Camera->SmokeStep == 0 ? 5.f : 2.f;
			Camera->TickSmokeTest(0.f);
			const std::string Name =
			    FScreenshotRequest::IsScreenshotRequested() ? FScreenshotRequest::GetFilename().ToUTF8() : "";
			FScreenshotRequest::Reset();
			return Name;
		}

		bool Logged(const TCHAR* Text) { return Rig.World.GetLog().Contains(FString(Text)); }
		bool Logged(const FString& Text) { return Rig.World.GetLog().Contains(Text); }
		int32 ErrorLines() { return Rig.World.GetLog().Count(FString(TEXT("Error: "))); }

		// Pin heads as the last map frame would have recorded them.
		void SetPins(const std::vector<FVector2D>& Heads)
		{
			Hud->PinHeads.Reset();
			for (const FVector2D& Head : Heads)
			{
				Hud->PinHeads.Add(Head);
			}
		}

		FCameraRig Rig;
		ACityCamera* Camera = nullptr;
		ACityHUD* Hud = nullptr;
	};
} // namespace

// ---------------------------------------------------------------------------
// When a step runs.

TEST(SmokeSteps, FirstAtFiveSecondsThenEveryTwoHeldWhileAScreenshotIsPending)
{
	FSmokeRig Smoke(TEXT("-VelmoraSmoke"));
	ACityCamera& Camera = *Smoke.Camera;
	const float Dt = 0.0625f; // exact in binary: the timer sums without rounding

	for (int32 Frame = 1; Frame < 80; ++Frame)
	{
		Camera.TickSmokeTest(Dt);
	}
	EXPECT_EQ(Camera.SmokeStep, 0) << "4.9375 s";
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
	Camera.TickSmokeTest(Dt);
	EXPECT_EQ(Camera.SmokeStep, 1) << "5 s";
	EXPECT_FLOAT_EQ(Camera.SmokeTimer, 0.f);
	ASSERT_TRUE(FScreenshotRequest::IsScreenshotRequested());
	EXPECT_EQ(FScreenshotRequest::GetFilename(), FString(TEXT("Overview.png")));
	// The idle overview from 2 s on: the frames that began after 2 s, up to the step's own.
	EXPECT_TRUE(Smoke.Logged(TEXT("Velmora frame time (overview) n=47 median=62.50 ms p95=62.50 ms")));
	EXPECT_TRUE(Camera.FrameTimes.IsEmpty()) << "emptied at step 0";

	// 2.5 s later the screenshot is still pending: no step, the timer runs on.
	for (int32 Frame = 0; Frame < 40; ++Frame)
	{
		Camera.TickSmokeTest(Dt);
	}
	EXPECT_EQ(Camera.SmokeStep, 1);
	EXPECT_FLOAT_EQ(Camera.SmokeTimer, 2.5f);

	// Taken: the step runs in the next frame, and the next one 2 s after it.
	FScreenshotRequest::Reset();
	Camera.TickSmokeTest(Dt);
	EXPECT_EQ(Camera.SmokeStep, 2);
	for (int32 Frame = 1; Frame < 32; ++Frame)
	{
		Camera.TickSmokeTest(Dt);
	}
	EXPECT_EQ(Camera.SmokeStep, 2);
	Camera.TickSmokeTest(Dt);
	EXPECT_EQ(Camera.SmokeStep, 3);
	FScreenshotRequest::Reset();

	// A long frame adds at most 0.1 s.
	Camera.TickSmokeTest(0.5f);
	EXPECT_FLOAT_EQ(Camera.SmokeTimer, 0.1f);
	Camera.TickSmokeTest(3.f);
	EXPECT_FLOAT_EQ(Camera.SmokeTimer, 0.2f);
	EXPECT_EQ(Camera.SmokeStep, 3);
}

TEST(SmokeSteps, FlightFramesAreSampledOnlyBelowHalfASecond)
{
	FSmokeRig Smoke(TEXT("-MillSmoke"));
	ACityCamera& Camera = *Smoke.Camera;

	Camera.TickSmokeTest(0.02f); // no flight: not sampled
	Camera.FlightDuration = 2.f;
	Camera.TickSmokeTest(0.03f);
	Camera.TickSmokeTest(0.5f); // a stall, not a flight frame
	Camera.TickSmokeTest(0.499f);

	ASSERT_EQ(Camera.FrameTimes.Num(), 2);
	EXPECT_FLOAT_EQ(Camera.FrameTimes[0], 30.f);
	EXPECT_FLOAT_EQ(Camera.FrameTimes[1], 499.f);
}

// ---------------------------------------------------------------------------
// The statistics: sorted, median at n / 2, 95th percentile at n x 95 / 100.

struct FStatsCase
{
	const char* Label;
	std::vector<float> Samples;
	const TCHAR* Line; // nullptr: no statistics line
};

class SmokeStatistics : public testing::TestWithParam<FStatsCase>
{
};

TEST_P(SmokeStatistics, IndexTheSortedSamples)
{
	const FStatsCase& Case = GetParam();
	FSmokeRig Smoke(TEXT("-MillSmoke"));
	ACityCamera& Camera = *Smoke.Camera;
	for (float Sample : Case.Samples)
	{
		Camera.FrameTimes.Add(Sample);
	}

	// The mill's step 7 logs its flights' statistics; no flight runs, so this frame adds no sample.
	Camera.SmokeStep = 7;
	Smoke.RunStep();

	if (Case.Line)
	{
		EXPECT_TRUE(Smoke.Logged(Case.Line)) << "expected " << FString(Case.Line).ToUTF8();
		EXPECT_EQ(Smoke.Rig.World.GetLog().Count(FString(TEXT("Velmora frame time"))), 1);
	}
	else
	{
		EXPECT_FALSE(Smoke.Logged(TEXT("Velmora frame time")));
	}
	for (int32 I = 1; I < Camera.FrameTimes.Num(); ++I)
	{
		EXPECT_LE(Camera.FrameTimes[I - 1], Camera.FrameTimes[I]) << "sorted in place";
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, SmokeStatistics,
    testing::Values(FStatsCase{"None", {}, nullptr},
        FStatsCase{"OneSample", {7.5f}, TEXT("Velmora frame time (mill flights) n=1 median=7.50 ms p95=7.50 ms")},
        FStatsCase{
            "ThreeSamples", {3.f, 1.f, 2.f}, TEXT("Velmora frame time (mill flights) n=3 median=2.00 ms p95=3.00 ms")},
        FStatsCase{"TenSamples", {10.f, 4.f, 7.f, 1.f, 9.f, 2.f, 8.f, 3.f, 6.f, 5.f},
            TEXT("Velmora frame time (mill flights) n=10 median=6.00 ms p95=10.00 ms")},
        FStatsCase{"TwentySamples",
            {20.f, 19.f, 18.f, 17.f, 16.f, 15.f, 14.f, 13.f, 12.f, 11.f, 10.f, 9.f, 8.f, 7.f, 6.f, 5.f, 4.f, 3.f, 2.f,
                1.f},
            TEXT("Velmora frame time (mill flights) n=20 median=11.00 ms p95=20.00 ms")},
        FStatsCase{"RoundedToHundredths", {16.666f, 33.333f},
            TEXT("Velmora frame time (mill flights) n=2 median=33.33 ms p95=33.33 ms")}),
    [](const testing::TestParamInfo<FStatsCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// Which scenario runs: hill, then quarter, then mill, then the whole city,
// told apart by the screenshots of their first two steps.

struct FChoiceCase
{
	const char* Label;
	const TCHAR* CommandLine;
	const char* Step0Shot;
	const char* Step1Shot;
};

class SmokeScenarioChoice : public testing::TestWithParam<FChoiceCase>
{
};

TEST_P(SmokeScenarioChoice, FollowsTheSwitchPriority)
{
	const FChoiceCase& Case = GetParam();
	FSmokeRig Smoke(Case.CommandLine);
	EXPECT_EQ(Smoke.StepScreenshot(), Case.Step0Shot);
	EXPECT_EQ(Smoke.StepScreenshot(), Case.Step1Shot);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmokeScenarioChoice,
    testing::Values(FChoiceCase{"WholeCity", TEXT("-VelmoraSmoke"), "Overview.png", ""},
        FChoiceCase{"Mill", TEXT("-MillSmoke"), "", "Mill.png"},
        FChoiceCase{"Kelmiro", TEXT("-KelmiroSmoke"), "", "Kelmiro.png"},
        FChoiceCase{"Hill", TEXT("-HillSmoke"), "", "Castle.png"},
        FChoiceCase{"MillOverWholeCity", TEXT("-VelmoraSmoke -MillSmoke"), "", "Mill.png"},
        FChoiceCase{"KelmiroOverMill", TEXT("-MillSmoke -KelmiroSmoke"), "", "Kelmiro.png"},
        FChoiceCase{"HillOverAll", TEXT("-VelmoraSmoke -MillSmoke -KelmiroSmoke -HillSmoke"), "", "Castle.png"},
        FChoiceCase{"SwitchCaseIgnored", TEXT("-hillsmoke"), "", "Castle.png"}),
    [](const testing::TestParamInfo<FChoiceCase>& Info) { return std::string(Info.param.Label); });

TEST(SmokeScenarioChoice, IsMadeAgainAtEveryStep)
{
	FSmokeRig Smoke(TEXT("-VelmoraSmoke"));
	EXPECT_EQ(Smoke.StepScreenshot(), "Overview.png");
	FCommandLine::Set(TEXT("-HillSmoke"));
	EXPECT_EQ(Smoke.StepScreenshot(), "Castle.png") << "the hill scenario's step 1";
	FCommandLine::Set(TEXT("-MillSmoke -VelmoraSmoke"));
	EXPECT_EQ(Smoke.StepScreenshot(), "") << "the mill's step 2 presses Tab";
	EXPECT_EQ(Smoke.StepScreenshot(), "MillHall.png");
}

// ---------------------------------------------------------------------------
// The whole-city scenario's end: at step 15 without a terrain grid (the
// central tile alone), else after the six landmarks beyond the centre.

TEST(SmokeWholeCity, CentralCityEndsAtStepFifteenTheExpandedOneGoesOn)
{
	{
		FSmokeRig Smoke(TEXT("-VelmoraSmoke -Central"), 6, false);
		Smoke.Camera->SmokeStep = 15;
		Smoke.RunStep();
		EXPECT_TRUE(FPlatformMisc::IsExitRequested());
		EXPECT_EQ(FPlatformMisc::GetExitStatus(), 0) << "no check failed";
		EXPECT_EQ(Smoke.ErrorLines(), 0);
	}
	{
		FSmokeRig Smoke(TEXT("-VelmoraSmoke"));
		Smoke.Camera->FocusLandmark(5);
		Smoke.Camera->SmokeStep = 15;
		Smoke.RunStep();
		EXPECT_FALSE(FPlatformMisc::IsExitRequested());
		EXPECT_EQ(Smoke.Camera->FocusedLandmark, -1) << "back to the overview";
		EXPECT_EQ(Smoke.Camera->SmokeStep, 16);

		Smoke.Camera->SmokeStep = 34;
		Smoke.RunStep();
		EXPECT_TRUE(FPlatformMisc::IsExitRequested());
	}
}

TEST(SmokeWholeCity, FewerThanTwelveLandmarksReportTheMissingMarkersAndExitWithAFailure)
{
	// Eight landmarks: the pins of 6 and 7 are recorded, those of 8 to 11 do not exist.
	FSmokeRig Smoke(TEXT("-VelmoraSmoke"), 8);
	std::vector<FVector2D> Heads;
	for (int32 I = 0; I < 8; ++I)
	{
		Heads.emplace_back(200.0 + 60.0 * I, 400.0);
	}
	Smoke.SetPins(Heads);
	Smoke.Camera->SmokeStep = 16;

	for (int32 Step = 16; Step < 34; ++Step)
	{
		Smoke.RunStep();
		ASSERT_FALSE(FPlatformMisc::IsExitRequested()) << "the scenario goes on after step " << Step;
	}
	Smoke.RunStep();
	EXPECT_TRUE(FPlatformMisc::IsExitRequested()) << "an orderly exit at step 34";
	EXPECT_NE(FPlatformMisc::GetExitStatus(), 0);

	for (int32 I = 0; I < 6; ++I)
	{
		SCOPED_TRACE(I);
		const bool bMissing = I >= 2;
		EXPECT_EQ(Smoke.Logged(FString::Printf(TEXT("Error: Velmora marker outside overview %d"), I)), bMissing);
		if (bMissing)
		{
			EXPECT_TRUE(Smoke.Logged(FString::Printf(TEXT("Error: Velmora expanded selection failed %d"), I)));
		}
	}
}

// ---------------------------------------------------------------------------
// Inclusive bounds: a check fails only when a difference exceeds its bound.

struct FMarkerCase
{
	const char* Label;
	FVector2D Pin;
	bool bInside;
};

class SmokeMarkerBounds : public testing::TestWithParam<FMarkerCase>
{
};

TEST_P(SmokeMarkerBounds, TheViewportEdgesCountAsInside)
{
	const FMarkerCase& Case = GetParam();
	FSmokeRig Smoke(TEXT("-VelmoraSmoke"));
	std::vector<FVector2D> Heads(12, FVector2D(700.0, 400.0));
	Heads[6] = Case.Pin;
	Smoke.SetPins(Heads);
	Smoke.Camera->SmokeStep = 16;
	Smoke.RunStep();
	EXPECT_EQ(Smoke.Logged(TEXT("Error: Velmora marker outside overview 0")), !Case.bInside);
}

// The rig's viewport is 1440 x 900: x in [0, 1440], y in [0, 858].
INSTANTIATE_TEST_SUITE_P(Cases, SmokeMarkerBounds,
    testing::Values(FMarkerCase{"TopLeftCorner", FVector2D(0.0, 0.0), true},
        FMarkerCase{"RightEdgeAndBottomLimit", FVector2D(1440.0, 858.0), true},
        FMarkerCase{"BelowTheBottomLimit", FVector2D(720.0, 858.5), false},
        FMarkerCase{"PastTheRightEdge", FVector2D(1440.5, 400.0), false},
        FMarkerCase{"LeftOfTheLeftEdge", FVector2D(-0.5, 400.0), false},
        FMarkerCase{"AboveTheTopEdge", FVector2D(720.0, -0.5), false},
        FMarkerCase{"HiddenPin", FVector2D(-100.0, -100.0), false}),
    [](const testing::TestParamInfo<FMarkerCase>& Info) { return std::string(Info.param.Label); });

struct FRoundTripCase
{
	const char* Label;
	FVector FocusOffset;
	float WidthOffset;
	float YawOffset;
	float PitchOffset;
	int32 Focused;
	bool bPasses;
};

class SmokeRoundTrip : public testing::TestWithParam<FRoundTripCase>
{
};

TEST_P(SmokeRoundTrip, PassesWithinOneCentimetreAndAHundredthOfADegree)
{
	const FRoundTripCase& Case = GetParam();
	FSmokeRig Smoke(TEXT("-MillSmoke"));
	ACityCamera& Camera = *Smoke.Camera;
	Camera.SavedFocus = FVector(1000.0, 2000.0, 50.0);
	Camera.SavedWidth = 40000.f;
	Camera.SavedPitch = 40.f;
	Camera.SavedYaw = 179.995f;
	Camera.MapFocus = Camera.SavedFocus + Case.FocusOffset;
	Camera.MapWidth = Camera.SavedWidth + Case.WidthOffset;
	Camera.MapYaw = Camera.SavedYaw + Case.YawOffset;
	Camera.MapPitch = Camera.SavedPitch + Case.PitchOffset;
	Camera.FocusedLandmark = Case.Focused;

	Camera.SmokeStep = 7;
	Smoke.RunStep();

	EXPECT_EQ(Smoke.Logged(TEXT("Display: Mill round trip passed")), Case.bPasses);
	EXPECT_EQ(Smoke.Logged(TEXT("Error: Mill return failed")), !Case.bPasses);
	EXPECT_EQ(FPlatformMisc::GetExitStatus(), Case.bPasses ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SmokeRoundTrip,
    testing::Values(FRoundTripCase{"Exact", FVector(0.0, 0.0, 0.0), 0.f, 0.f, 0.f, -1, true},
        FRoundTripCase{"OneCentimetreOnEveryAxis", FVector(1.0, -1.0, 1.0), 1.f, 0.f, 0.f, -1, true},
        FRoundTripCase{"PastOneCentimetre", FVector(0.0, 1.5, 0.0), 0.f, 0.f, 0.f, -1, false},
        FRoundTripCase{"WidthPastOneCentimetre", FVector(0.0, 0.0, 0.0), -1.5f, 0.f, 0.f, -1, false},
        // 179.995 + 0.0078 wraps to -179.997: the heading is compared across the wrap.
        FRoundTripCase{"YawAcrossTheWrap", FVector(0.0, 0.0, 0.0), 0.f, 0.0078125f - 360.f, 0.f, -1, true},
        FRoundTripCase{"YawPastAHundredth", FVector(0.0, 0.0, 0.0), 0.f, 0.03125f, 0.f, -1, false},
        FRoundTripCase{"PitchPastAHundredth", FVector(0.0, 0.0, 0.0), 0.f, 0.f, -0.03125f, -1, false},
        FRoundTripCase{"StillFocused", FVector(0.0, 0.0, 0.0), 0.f, 0.f, 0.f, 6, false}),
    [](const testing::TestParamInfo<FRoundTripCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// Failures end the run in order, with a failure status.

TEST(SmokeFailures, AFailedCheckLetsTheMillRunFinishAndExitWithAFailureStatus)
{
	// No pin is recorded: every check from step 1 on fails.
	FSmokeRig Smoke(TEXT("-MillSmoke"));
	for (int32 Step = 0; Step < 11; ++Step)
	{
		Smoke.RunStep();
		ASSERT_FALSE(FPlatformMisc::IsExitRequested()) << "step " << Step;
	}
	EXPECT_EQ(FPlatformMisc::GetExitStatus(), 1) << "set at the first failure";
	Smoke.RunStep();
	EXPECT_TRUE(FPlatformMisc::IsExitRequested());
	EXPECT_EQ(Smoke.Camera->SmokeStep, 12);
	EXPECT_TRUE(Smoke.Logged(TEXT("Error: Mill camera missed stop 1")));
	EXPECT_TRUE(Smoke.Logged(TEXT("Error: Mill Tab failed")));
	EXPECT_TRUE(Smoke.Logged(TEXT("Error: Mill shortcut failed")));
	EXPECT_FALSE(Smoke.Logged(TEXT("Mill round trip passed")));
}

TEST(SmokeFailures, HillWithoutAnInterfaceGoesStraightToItsEnd)
{
	FSmokeRig Smoke(TEXT("-HillSmoke"));
	APlayerController* Controller = Smoke.Rig.World.GetPlayerController();
	AHUD* Hud = Controller->MyHUD;
	Controller->MyHUD = nullptr;

	Smoke.RunStep();
	EXPECT_EQ(Smoke.Camera->SmokeStep, 13);
	EXPECT_FALSE(FPlatformMisc::IsExitRequested());
	Smoke.RunStep();
	Controller->MyHUD = Hud;

	EXPECT_TRUE(Smoke.Logged(TEXT("Display: Velmora hill tour of Korvel Hill finished")));
	EXPECT_TRUE(FPlatformMisc::IsExitRequested());
	EXPECT_FALSE(Smoke.Logged(TEXT("Hill view failed")));
}

struct FLoadFailureCase
{
	const char* Label;
	const TCHAR* CommandLine;
	bool bEnds;
};

class SmokeLoadFailure : public testing::TestWithParam<FLoadFailureCase>
{
};

TEST_P(SmokeLoadFailure, EndsASmokeRunAtOnceWithAFailureStatus)
{
	const FLoadFailureCase& Case = GetParam();
	FRigOptions Options;
	Options.CommandLine = Case.CommandLine;
	FCameraRig Rig(Options); // no content: the city cannot load
	ASSERT_TRUE(Rig.Start());
	ASSERT_FALSE(Rig.Camera->bCityLoaded);

	FLogCapture& Log = Rig.World.GetLog();
	EXPECT_TRUE(Log.HasLine(TEXT("LogTemp: Error: Velmora failed to load the city scene or M_City")));
	EXPECT_EQ(FPlatformMisc::IsExitRequested(), Case.bEnds);
	EXPECT_EQ(FPlatformMisc::GetExitStatus(), Case.bEnds ? 1 : 0);
	EXPECT_EQ(Log.Count(FString(TEXT("Error: "))), Case.bEnds ? 2 : 1);
	if (Case.bEnds)
	{
		EXPECT_TRUE(Log.Contains(FString(TEXT("cannot run without the city"))));
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, SmokeLoadFailure,
    testing::Values(FLoadFailureCase{"NoSmokeSwitchWaits", TEXT("-NoTraffic"), false},
        FLoadFailureCase{"WholeCity", TEXT("-VelmoraSmoke"), true}, FLoadFailureCase{"Mill", TEXT("-MillSmoke"), true},
        FLoadFailureCase{"Hill", TEXT("-HillSmoke"), true}, FLoadFailureCase{"Kelmiro", TEXT("-KelmiroSmoke"), true}),
    [](const testing::TestParamInfo<FLoadFailureCase>& Info) { return std::string(Info.param.Label); });
