// The map camera on a hand-made city (1 km north, 1.5 km east half-extents
// unless a case says otherwise): target clamps, the overview, focusing
// landmarks (ease or flight, durations, sub-views, the aspect factor, the
// broadcast), the return to a saved pose, the timed flight's interpolation,
// the terrain lift, fine details, the pawn's placement and the bloom.

#include "CameraTestRig.h"

#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using CameraTest::ExpectNear;
using CameraTest::FCameraRig;
using CameraTest::FRigOptions;

namespace
{
	// Half-extents in cm, so the city spans 2 km by 3 km around the origin. They differ, so a
	// mix-up of the two axes changes the results below.
	constexpr double North = 100000.0;
	constexpr double East = 150000.0;
	const FVector MillAnchor(20000.0, 10000.0, 0.0);
	const FVector PlainAnchor(-30000.0, 40000.0, 2500.0);

	// A started rig over the hand-made city, with an ordinary landmark (0),
	// a second ordinary one (1) and the four special ones (2 to 5).
	struct FMapRig
	{
		// Landmarks get their indices in the order of the calls below, and the tests use the
		// stored indices rather than numbers. The lambda keeps a pointer to this object, so a rig
		// has to stay where it was constructed and must not be copied or moved.
		explicit FMapRig(const FRigOptions& Options = FRigOptions()) : Rig(Options)
		{
			// EXPECT, because GoogleTest's ASSERT macros return from the function and cannot be
			// used in a constructor.
			EXPECT_TRUE(Rig.Start());
			Rig.LoadHandMadeCity(North, East);
			Plain = Rig.AddLandmark(TEXT("way/42"), PlainAnchor, 9000.f);
			Second = Rig.AddLandmark(TEXT("node/43"), FVector(50000.0, -20000.0, 0.0), 20000.f);
			Mill = Rig.AddLandmark(TEXT(VELMORA_ID_MILL), MillAnchor);
			Fortress = Rig.AddLandmark(TEXT(VELMORA_ID_FORTRESS), FVector(-50000.0, -60000.0, 0.0));
			Clock = Rig.AddLandmark(TEXT(VELMORA_ID_CLOCK_TOWER), FVector(-52000.0, -61000.0, 0.0));
			Quarter = Rig.AddLandmark(TEXT(VELMORA_ID_HISTORIC_QUARTER), FVector(60000.0, 80000.0, 0.0));
			Camera = Rig.Camera;
			Camera->OnPlaceSelected.AddLambda([this](const FCityLandmark& Place) { Broadcasts.push_back(Place.OSMId); });
		}

		FCameraRig Rig;
		ACityCamera* Camera = nullptr;
		int32 Plain = -1, Second = -1, Mill = -1, Fortress = -1, Clock = -1, Quarter = -1;
		std::vector<FString> Broadcasts;
	};

	// Puts the current pose on the given values at once (no flight).
	void Place(ACityCamera* Camera, const FVector& Focus, float Width, float Pitch = 40.f, float Yaw = 0.f)
	{
		// A running flight would take over the update, so it is stopped first. With weight 1 the
		// ease then lands on the targets in a single call. The same update clamps those targets,
		// so the pose can differ from the arguments when they are out of range.
		Camera->FlightDuration = 0.f;
		Camera->TargetFocus = Focus;
		Camera->TargetWidth = Width;
		Camera->TargetPitch = Pitch;
		Camera->TargetYaw = Yaw;
		Camera->UpdateMapCamera(1.f, 0.f);
	}
}

// ---------------------------------------------------------------------------
// Target clamps.

struct FClampCase
{
	// Becomes part of the test's name, so it has to be unique in its list and hold only letters,
	// digits and underscores.
	const char* Label;
	double North;
	double East;
	FVector Focus;
	float Width;
	FVector ExpectedFocus;
	float ExpectedWidth;
};

class MapCameraClamps : public testing::TestWithParam<FClampCase>
{
};

// Place asks for a pose and the update clamps it. Both the target and the current pose are
// compared, because clamping only the current one would leave a target outside the city to ease
// toward.
TEST_P(MapCameraClamps, KeepTheTargetInsideTheCityAndTheWidthWithinBounds)
{
	const FClampCase& Case = GetParam();
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(Case.North, Case.East);
	Place(Rig.Camera, Case.Focus, Case.Width);

	ExpectNear(Rig.Camera->TargetFocus, Case.ExpectedFocus, 1e-9, "target focus");
	ExpectNear(Rig.Camera->MapFocus, Case.ExpectedFocus, 1e-9, "focus");
	EXPECT_FLOAT_EQ(Rig.Camera->TargetWidth, Case.ExpectedWidth);
	EXPECT_FLOAT_EQ(Rig.Camera->MapWidth, Case.ExpectedWidth);
}

// The largest width is 4.1 times the half-diagonal: about 180278 for this city, which gives about
// 739138. For the 100 by 100 city the same product is about 580, below the 1600 minimum, and the
// minimum wins. BeyondSouthWest passes the east limit by only half a centimetre.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraClamps,
	testing::Values(
		FClampCase{"Inside", North, East, FVector(5000.0, -7000.0, 30.0), 5000.f, FVector(5000.0, -7000.0, 30.0),
			5000.f},
		FClampCase{"BeyondNorthEast", North, East, FVector(250000.0, 200000.0, 0.0), 5000.f,
			FVector(North, East, 0.0), 5000.f},
		FClampCase{"BeyondSouthWest", North, East, FVector(-250000.0, -150000.5, 0.0), 5000.f,
			FVector(-North, -East, 0.0), 5000.f},
		FClampCase{"WidthAboveTheWholeCity", North, East, FVector(0.0, 0.0, 0.0), 1.0e7f, FVector(0.0, 0.0, 0.0),
			static_cast<float>(std::sqrt(North * North + East * East) * 4.1)},
		FClampCase{"WidthBelowTheMinimum", North, East, FVector(0.0, 0.0, 0.0), 100.f, FVector(0.0, 0.0, 0.0),
			1600.f},
		FClampCase{"TinyCityKeepsTheMinimum", 100.0, 100.0, FVector(0.0, 0.0, 0.0), 5000.f, FVector(0.0, 0.0, 0.0),
			1600.f}),
	[](const testing::TestParamInfo<FClampCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The overview.

struct FOverviewCase
{
	const char* Label;
	double North;
	double East;
	bool bTerrain;
	int32 ViewportX;
	int32 ViewportY;
	float Pitch;
	float Yaw;
	float Width;
	FVector Focus;
};

class MapCameraOverview : public testing::TestWithParam<FOverviewCase>
{
};

TEST_P(MapCameraOverview, SetsTheWholeCityView)
{
	const FOverviewCase& Case = GetParam();
	FRigOptions Options;
	Options.ViewportSizeX = Case.ViewportX;
	Options.ViewportSizeY = Case.ViewportY;
	FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(Case.North, Case.East);
	if (Case.bTerrain)
	{
		Rig.AddFlatTerrain(0.f);
	}
	Rig.Camera->Overview();

	EXPECT_FLOAT_EQ(Rig.Camera->TargetPitch, Case.Pitch);
	EXPECT_FLOAT_EQ(Rig.Camera->TargetYaw, Case.Yaw);
	EXPECT_NEAR(Rig.Camera->TargetWidth, Case.Width, Case.Width * 1e-6);
	ExpectNear(Rig.Camera->TargetFocus, Case.Focus, 1e-6, "overview focus");
	EXPECT_EQ(Rig.Camera->FlightDuration, 0.f) << "from the unfocused map the camera eases";
}

// With terrain the focus shifts by a tenth of each half-extent, as in -10000 and -15000. The
// expected widths agree with the larger of two fits. East: 150000 * 1.78 = 267000. North: 200000 *
// 0.99 * 1.6, the aspect of 1440x900, = 316800; at 1024x768 the aspect is 4/3 and the result
// 264000. In that second city the east fit would be only 50000 * 1.78 = 89000.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraOverview,
	testing::Values(
		FOverviewCase{"NoTerrain", North, East, false, 1440, 900, 48.f, 22.f, 304500.f, FVector(0.0, 0.0, 0.0)},
		FOverviewCase{"TerrainEastWins", North, East, true, 1440, 900, 39.f, 30.f, 267000.f,
			FVector(-10000.0, -15000.0, 0.0)},
		FOverviewCase{"TerrainNorthWins", 200000.0, 50000.0, true, 1440, 900, 39.f, 30.f, 316800.f,
			FVector(-20000.0, -5000.0, 0.0)},
		FOverviewCase{"TerrainNarrowWindow", 200000.0, 50000.0, true, 1024, 768, 39.f, 30.f, 264000.f,
			FVector(-20000.0, -5000.0, 0.0)}),
	[](const testing::TestParamInfo<FOverviewCase>& Info) { return std::string(Info.param.Label); });

TEST(MapCameraOverview, DropsTheFocusAndSavedPoseAndFliesOnlyFromASpecialLandmarkOrAFlight)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;

	Camera->FocusLandmark(Map.Plain);
	ASSERT_TRUE(Camera->bSavedPose);
	Camera->Overview();
	EXPECT_EQ(Camera->FlightDuration, 0.f);
	EXPECT_FALSE(Camera->bSavedPose);
	EXPECT_EQ(Camera->FocusedLandmark, -1);

	Camera->FocusLandmark(Map.Fortress);
	ASSERT_EQ(Camera->LandmarkPart, 0);
	// The flight to the fortress is run to its end, so that the 1.7 s below comes from leaving a
	// special landmark and not from a flight still under way.
	Map.Rig.FinishFlight();
	Camera->Overview();
	EXPECT_FLOAT_EQ(Camera->FlightDuration, 1.7f);
	EXPECT_EQ(Camera->LandmarkPart, -1);
	EXPECT_EQ(Camera->FocusedLandmark, -1);

	// During that flight a second overview starts the flight again.
	Map.Rig.World.RunFrames(10);
	Camera->Overview();
	EXPECT_FLOAT_EQ(Camera->FlightDuration, 1.7f);
	// Back at 0 after ten frames, so the flight was restarted and not left to run on.
	EXPECT_EQ(Camera->FlightTime, 0.f);
}

// ---------------------------------------------------------------------------
// Focusing landmarks: ease or flight, and the saved pose.

struct FFocusCase
{
	const char* Label;
	// Runs before the focus under test; returns the landmark to focus.
	std::function<int32(FMapRig&)> Setup;
	// Seconds; 0 means the camera eases instead of flying.
	float ExpectedDuration;
	bool bPoseSaved;
};

class MapCameraFocus : public testing::TestWithParam<FFocusCase>
{
};

TEST_P(MapCameraFocus, EasesOrFliesAndSavesThePoseOnlyFromTheUnfocusedMap)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	const int32 Index = GetParam().Setup(Map);
	const float WidthBefore = Camera->MapWidth;
	// Wipes what the setup's own focus may have saved, so the checks see only the call under test.
	// SecondOrdinaryEases thus starts with bSavedPose false and still saves nothing: the landmark
	// already focused prevents it, not an existing saved pose.
	Camera->bSavedPose = false;
	Camera->SavedWidth = -1.f;

	Camera->FocusLandmark(Index);

	EXPECT_FLOAT_EQ(Camera->FlightDuration, GetParam().ExpectedDuration);
	EXPECT_EQ(Camera->FocusedLandmark, Index);
	EXPECT_EQ(Camera->bSavedPose, GetParam().bPoseSaved);
	if (GetParam().bPoseSaved)
	{
		EXPECT_FLOAT_EQ(Camera->SavedWidth, WidthBefore);
	}
}

// Ordinary landmarks are eased to, unless a special one is focused or a flight runs, which gives
// 1.45 s. A special one is flown to in 1.05 s from a width of 16000 cm and in 1.8 s from 16001, so
// the limit itself still counts as close. OrdinaryDuringAFlightFlies saves no pose although
// nothing is focused, since the camera is between poses then.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraFocus,
	testing::Values(
		FFocusCase{"OrdinaryFromTheOverviewEases", [](FMapRig& M) { return M.Plain; }, 0.f, true},
		FFocusCase{"SecondOrdinaryEases",
			[](FMapRig& M)
			{
				M.Camera->FocusLandmark(M.Plain);
				M.Rig.World.RunFrames(30);
				return M.Second;
			},
			0.f, false},
		FFocusCase{"OrdinaryAfterASpecialFlies",
			[](FMapRig& M)
			{
				M.Camera->FocusLandmark(M.Mill);
				M.Rig.FinishFlight();
				return M.Plain;
			},
			1.45f, false},
		FFocusCase{"OrdinaryDuringAFlightFlies",
			[](FMapRig& M)
			{
				M.Camera->BeginFlight(3.f);
				return M.Plain;
			},
			1.45f, false},
		FFocusCase{"SpecialFromTheWideOverview", [](FMapRig& M) { return M.Mill; }, 1.8f, true},
		FFocusCase{"SpecialFromACloseView",
			[](FMapRig& M)
			{
				Place(M.Camera, FVector(0.0, 0.0, 0.0), 16000.f);
				return M.Quarter;
			},
			1.05f, true},
		FFocusCase{"SpecialFromJustAboveTheCloseWidth",
			[](FMapRig& M)
			{
				Place(M.Camera, FVector(0.0, 0.0, 0.0), 16001.f);
				return M.Quarter;
			},
			1.8f, true}),
	[](const testing::TestParamInfo<FFocusCase>& Info) { return std::string(Info.param.Label); });

TEST(MapCameraFocus, OrdinaryLandmarkTargets)
{
	FMapRig Map;
	// The target width is the landmark's own, 9000 as added by the rig, and the 2500 cm anchor
	// gives a focus height of 1375.
	Map.Camera->FocusLandmark(Map.Plain);
	EXPECT_EQ(Map.Camera->LandmarkPart, -1);
	// Without terrain the focus sits at 0.55 of the anchor's height.
	ExpectNear(Map.Camera->TargetFocus, FVector(PlainAnchor.X, PlainAnchor.Y, 2500.0 * 0.55), 1e-6, "focus");
	EXPECT_FLOAT_EQ(Map.Camera->TargetWidth, 9000.f);
	EXPECT_FLOAT_EQ(Map.Camera->TargetYaw, -27.f);
	EXPECT_FLOAT_EQ(Map.Camera->TargetPitch, 39.f);
}

// ---------------------------------------------------------------------------
// Sub-views of the special landmarks.

struct FPartCase
{
	const char* Label;
	const TCHAR* Id;
	int32 Part;
	FVector Offset; // cm from the anchor, after the mill's turn
	float Lift;     // cm
	float Width;    // cm before the aspect factor
	float Pitch;
	float Yaw;
	const TCHAR* Name;
};

class MapCameraParts : public testing::TestWithParam<FPartCase>
{
};

// Offset and lift are checked apart: without terrain the target focus stays at the anchor's height
// and the lift is only stored in PartLift. The default window gives an aspect factor of 1, so the
// returned width and the target width agree.
TEST_P(MapCameraParts, TargetTheTableRowWithTheMillTurned)
{
	const FPartCase& Case = GetParam();
	FMapRig Map;
	int32 Index = -1;
	for (int32 I = 0; I < Map.Camera->City->Landmarks.Num(); ++I)
	{
		if (Map.Camera->City->Landmarks[I].OSMId.Equals(Case.Id))
		{
			Index = I;
		}
	}
	ASSERT_GE(Index, 0);
	Map.Camera->FocusLandmark(Index);
	// Focusing broadcasts once itself, so only growth from here on would come from the sub-view.
	const size_t BroadcastsAfterFocus = Map.Broadcasts.size();

	const float Returned = Map.Camera->ViewLandmarkPart(Case.Part);

	EXPECT_FLOAT_EQ(Returned, Case.Width);
	EXPECT_EQ(Map.Camera->LandmarkPart, Case.Part);
	const FVector& Anchor = Map.Camera->City->Landmarks[Index].Anchor;
	ExpectNear(Map.Camera->TargetFocus, Anchor + Case.Offset, 0.01, "sub-view focus");
	EXPECT_NEAR(Map.Camera->PartLift, Case.Lift, 1e-3);
	EXPECT_FLOAT_EQ(Map.Camera->TargetWidth, Case.Width);
	EXPECT_FLOAT_EQ(Map.Camera->TargetPitch, Case.Pitch);
	EXPECT_FLOAT_EQ(Map.Camera->TargetYaw, Case.Yaw);
	EXPECT_EQ(Map.Camera->LandmarkPartLabel(Case.Part), FString(Case.Name));
	EXPECT_EQ(Map.Broadcasts.size(), BroadcastsAfterFocus) << "a sub-view alone broadcasts nothing";
}

// Only the mill's offsets are turned. For the courtyard, x = -9 * cos 20 + 4 * sin 20 = -7.089 and
// y = 9 * sin 20 + 4 * cos 20 = 6.837, in metres.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraParts,
	testing::Values(
		// (-9, 4) m turned by -20 degrees: (-7.0892, 6.8370) m.
		FPartCase{"MillCourtyard", TEXT(VELMORA_ID_MILL), 0, FVector(-708.9153, 683.6951, 0.0), 450.f, 8000.f, 29.f,
			-53.f, TEXT("Courtyard")},
		// (-15, 27) m turned: (-4.8608, 30.5020) m.
		FPartCase{"MillMarket", TEXT(VELMORA_ID_MILL), 2, FVector(-486.0846, 3050.2002, 0.0), 450.f, 3800.f, 29.f,
			21.f, TEXT("Market")},
		FPartCase{"FortressCitadel", TEXT(VELMORA_ID_FORTRESS), 1, FVector(7000.0, 1700.0, 0.0), 700.f, 9400.f, 43.f,
			-58.f, TEXT("Citadel")},
		FPartCase{"ClockTowerDials", TEXT(VELMORA_ID_CLOCK_TOWER), 1, FVector(0.0, 0.0, 0.0), 2440.f, 2200.f, 17.f,
			132.f, TEXT("Dials")},
		FPartCase{"QuarterChurches", TEXT(VELMORA_ID_HISTORIC_QUARTER), 2, FVector(-10300.0, 200.0, 0.0), 600.f,
			6200.f, 30.f, 150.f, TEXT("Churches")}),
	[](const testing::TestParamInfo<FPartCase>& Info) { return std::string(Info.param.Label); });

TEST(MapCameraParts, InvalidPartOrNoSpecialLandmarkIsIgnored)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;

	EXPECT_EQ(Camera->ViewLandmarkPart(0), 0.f) << "nothing focused";
	Camera->FocusLandmark(Map.Plain);
	EXPECT_EQ(Camera->ViewLandmarkPart(1), 0.f) << "an ordinary landmark has no sub-views";
	EXPECT_EQ(Camera->LandmarkPart, -1);

	Camera->FocusLandmark(Map.Clock);
	// Without this the flight begun by focusing would still give a non-zero duration, and the 0
	// below could not show that an ignored call starts no flight.
	Map.Rig.FinishFlight();
	const FVector Focus = Camera->TargetFocus;
	for (int32 Part : {3, -1})
	{
		EXPECT_EQ(Camera->ViewLandmarkPart(Part), 0.f) << Part;
		EXPECT_EQ(Camera->LandmarkPart, 0);
		EXPECT_EQ(Camera->FlightDuration, 0.f);
		EXPECT_EQ(Camera->TargetFocus, Focus);
	}
	EXPECT_EQ(Camera->LandmarkPartLabel(3), FString());
}

struct FAspectCase
{
	int32 X;
	int32 Y;
	float Width; // the mill courtyard's 80 m
};

class MapCameraAspect : public testing::TestWithParam<FAspectCase>
{
};

TEST_P(MapCameraAspect, WidensSubViewsOnlyOnWindowsWiderThanTheReference)
{
	FRigOptions Options;
	Options.ViewportSizeX = GetParam().X;
	Options.ViewportSizeY = GetParam().Y;
	FMapRig Map(Options);
	Map.Camera->FocusLandmark(Map.Mill);
	EXPECT_NEAR(Map.Camera->TargetWidth, GetParam().Width, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapCameraAspect,
	testing::Values(FAspectCase{1600, 800, 8988.7638f}, FAspectCase{1024, 768, 8000.f}, FAspectCase{1440, 900, 8000.f},
		FAspectCase{1780, 1000, 8000.f}, FAspectCase{2560, 1080, 10653.35f}));

// ---------------------------------------------------------------------------
// The broadcast: every valid focus, never an invalid one.

TEST(MapCameraBroadcast, OnEveryValidFocusAndNeverOnAnInvalidIndex)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	// One past the last valid index, the smallest index that is too large.
	const int32 Count = Camera->City->Landmarks.Num();
	const FVector Target = Camera->TargetFocus;

	Camera->FocusLandmark(-1);
	Camera->FocusLandmark(Count);
	EXPECT_TRUE(Map.Broadcasts.empty());
	EXPECT_EQ(Camera->FocusedLandmark, -1);
	EXPECT_EQ(Camera->TargetFocus, Target);
	EXPECT_FALSE(Camera->bSavedPose);

	Camera->FocusLandmark(Map.Plain);
	// Focusing the landmark that is already focused broadcasts again.
	Camera->FocusLandmark(Map.Plain);
	Camera->FocusLandmark(Map.Fortress);
	// Adds nothing to the expected list, which therefore has four entries for five calls.
	Camera->ViewLandmarkPart(2);
	Camera->FocusLandmark(Map.Second);
	const std::vector<FString> Expected = {TEXT("way/42"), TEXT("way/42"), TEXT(VELMORA_ID_FORTRESS), TEXT("node/43")};
	ASSERT_EQ(Map.Broadcasts.size(), Expected.size());
	for (size_t I = 0; I < Expected.size(); ++I)
	{
		EXPECT_TRUE(Map.Broadcasts[I].Equals(Expected[I])) << I;
	}
}

// ---------------------------------------------------------------------------
// Returning from a landmark.

TEST(MapCameraReturn, FromASpecialLandmarkFliesBackToTheSavedPose)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	Place(Camera, FVector(12000.0, -8000.0, 0.0), 50000.f, 35.f, 170.f);
	const FVector Focus = Camera->MapFocus;

	Camera->FocusLandmark(Map.Mill);
	ASSERT_TRUE(Map.Rig.FinishFlight());
	// Moving between sub-views must not overwrite the pose saved before the landmark was focused.
	Camera->ViewLandmarkPart(1);
	ASSERT_TRUE(Map.Rig.FinishFlight());
	Camera->ReturnFromLandmark();

	EXPECT_FLOAT_EQ(Camera->FlightDuration, 1.7f);
	EXPECT_EQ(Camera->FocusedLandmark, -1);
	EXPECT_EQ(Camera->LandmarkPart, -1);
	// The saved pose is given up as the return starts; the flight already has it as its target.
	EXPECT_FALSE(Camera->bSavedPose);
	ASSERT_TRUE(Map.Rig.FinishFlight());
	ExpectNear(Camera->MapFocus, Focus, 1.0, "returned focus");
	EXPECT_NEAR(Camera->MapWidth, 50000.f, 1.f);
	EXPECT_NEAR(Camera->MapPitch, 35.f, 0.01f);
	EXPECT_NEAR(DeltaAngleDegrees(Camera->MapYaw, 170.f), 0.f, 0.01f);
}

TEST(MapCameraReturn, FromAnOrdinaryLandmarkOrWithoutASavedPoseGoesToTheOverview)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	const float OverviewWidth = Camera->TargetWidth;

	Camera->FocusLandmark(Map.Plain);
	Map.Rig.World.RunFrames(20);
	// A pose was saved here too, as the map was unfocused, but leaving an ordinary landmark eases
	// to the overview all the same.
	Camera->ReturnFromLandmark();
	EXPECT_FLOAT_EQ(Camera->TargetWidth, OverviewWidth);
	EXPECT_EQ(Camera->FlightDuration, 0.f);
	EXPECT_EQ(Camera->FocusedLandmark, -1);

	// A special landmark focused during a flight saved no pose.
	Camera->BeginFlight(2.f);
	Camera->FocusLandmark(Map.Quarter);
	ASSERT_FALSE(Camera->bSavedPose);
	// With no pose to go back to, leaving the special landmark also leads to the overview, but by
	// a flight.
	Camera->ReturnFromLandmark();
	EXPECT_FLOAT_EQ(Camera->TargetWidth, OverviewWidth);
	EXPECT_FLOAT_EQ(Camera->FlightDuration, 1.7f);
}

// ---------------------------------------------------------------------------
// The timed flight halfway (s = 0.5) and at its end.

struct FFlightCase
{
	const char* Label;
	float FromWidth;
	float ToWidth;
	float Arc;
	float HalfwayWidth;
	double HalfwayFocusX; // of 30000 cm
};

class MapCameraFlight : public testing::TestWithParam<FFlightCase>
{
};

// Between different widths with no arc, the width changes by equal ratios and the focus has gone
// as far as the width has. Halfway from 10000 to 40000 the width is sqrt(10000 * 40000) = 20000, a
// third of the change, so the focus is at 10000 of 30000. Zooming in, two thirds of the change are
// done and the focus is at 20000.
TEST_P(MapCameraFlight, InterpolatesTheWidthAndMovesTheFocusInStep)
{
	const FFlightCase& Case = GetParam();
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	Place(Camera, FVector(0.0, 0.0, 0.0), Case.FromWidth, 30.f, 170.f);
	// The flight starts from the pose held now and reads the targets during the updates, which is
	// why they can be set after it has begun.
	Camera->BeginFlight(2.f);
	Camera->FlightArc = Case.Arc;
	Camera->TargetFocus = FVector(30000.0, 0.0, 0.0);
	Camera->TargetWidth = Case.ToWidth;
	Camera->TargetPitch = 50.f;
	Camera->TargetYaw = -170.f;

	// One of two seconds has passed, and smoothstep(0.5) = 0.25 * (3 - 1) = 0.5. The weight of 0.5
	// has no part in it: easing by it would give a width of 25000 in the first case, not 20000.
	Camera->UpdateMapCamera(0.5f, 1.f); // t = 0.5, so s = 0.5
	EXPECT_NEAR(Camera->MapWidth, Case.HalfwayWidth, 0.01f);
	EXPECT_NEAR(Camera->MapFocus.X, Case.HalfwayFocusX, 0.01);
	EXPECT_FLOAT_EQ(Camera->MapPitch, 40.f);
	// From 170 to -170 is +20 degrees across the wrap, so halfway is 180; a plain average would
	// give 0.
	EXPECT_NEAR(Camera->MapYaw, 180.f, 1e-4) << "the short way across the wrap";
	EXPECT_FLOAT_EQ(Camera->FlightDuration, 2.f);

	// After 2.5 of 2 seconds the pose lands on the targets and the duration falls to 0, which
	// hands the camera back to easing.
	Camera->UpdateMapCamera(0.5f, 1.5f); // past the end
	EXPECT_EQ(Camera->FlightDuration, 0.f);
	EXPECT_NEAR(Camera->MapWidth, Case.ToWidth, 0.01f);
	EXPECT_NEAR(Camera->MapFocus.X, 30000.0, 1e-6);
	EXPECT_NEAR(DeltaAngleDegrees(Camera->MapYaw, -170.f), 0.f, 1e-4);
}

// The focus share is the width's progress divided by the width change, which has no value when the
// widths are equal; such cases use the smoothstep share, 0.5 here. So does an arc of 2, which also
// doubles the halfway width: 20000 * 2 = 40000.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraFlight,
	testing::Values(FFlightCase{"GeometricZoomOut", 10000.f, 40000.f, 1.f, 20000.f, 10000.0},
		FFlightCase{"GeometricZoomIn", 40000.f, 10000.f, 1.f, 20000.f, 20000.0},
		FFlightCase{"EqualWidthsAreLinear", 10000.f, 10000.f, 1.f, 10000.f, 15000.0},
		FFlightCase{"WithinOneCentimetreIsLinear", 10000.f, 10000.5f, 1.f, 10000.25f, 15000.0},
		FFlightCase{"ArcSwellsTheMiddle", 10000.f, 10000.f, 2.f, 20000.f, 15000.0},
		FFlightCase{"ArcOverAZoomMovesTheFocusBySmoothstep", 10000.f, 40000.f, 2.f, 40000.f, 15000.0}),
	[](const testing::TestParamInfo<FFlightCase>& Info) { return std::string(Info.param.Label); });

// Each value goes a quarter of the way: width 10000 + 0.25 * 10000 = 12500, linear where a flight
// would go by ratio, and yaw 170 + 0.25 * 20 = 175.
TEST(MapCameraFlight, EasesWithTheWeightWhenNoFlightRuns)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	Place(Camera, FVector(0.0, 0.0, 0.0), 10000.f, 30.f, 170.f);
	Camera->TargetFocus = FVector(30000.0, 0.0, 0.0);
	Camera->TargetWidth = 20000.f;
	Camera->TargetPitch = 50.f;
	Camera->TargetYaw = -170.f;
	Camera->UpdateMapCamera(0.25f, 1.f);
	EXPECT_NEAR(Camera->MapFocus.X, 7500.0, 1e-6);
	EXPECT_FLOAT_EQ(Camera->MapWidth, 12500.f);
	EXPECT_FLOAT_EQ(Camera->MapPitch, 35.f);
	EXPECT_NEAR(Camera->MapYaw, 175.f, 1e-4);
}

// ---------------------------------------------------------------------------
// Terrain: the focus stands on the ground, lifted toward a focused landmark.

struct FLiftCase
{
	const char* Label;
	bool bSpecial;   // the mill (lift 450 cm, full within 5200 cm) or the ordinary landmark
	double Distance; // of the target focus from the anchor, cm, along x
	double Expected; // target focus height, cm, over ground at 500
};

class MapCameraTerrain : public testing::TestWithParam<FLiftCase>
{
};

// The update replaces the height of the target focus with the ground height plus the lift, so the
// anchor's own height, copied in with TargetFocus, does not survive. The lift depends on the
// distance between target focus and anchor.
TEST_P(MapCameraTerrain, LiftsTheFocusTowardAFocusedLandmark)
{
	const FLiftCase& Case = GetParam();
	FMapRig Map;
	Map.Rig.AddFlatTerrain(500.f);
	ACityCamera* Camera = Map.Camera;
	const int32 Index = Case.bSpecial ? Map.Mill : Map.Plain;
	Camera->FocusLandmark(Index);
	const FVector Anchor = Camera->City->Landmarks[Index].Anchor;
	Camera->TargetFocus = Anchor + FVector(Case.Distance, 0.0, 0.0);
	// Zero weight and zero time: the camera does not move toward the target, yet the target's
	// height is worked out anew.
	Camera->UpdateMapCamera(0.f, 0.f);
	EXPECT_NEAR(Camera->TargetFocus.Z, Case.Expected, 1e-3);
}

// The mill's lift counts from the ground, not from its anchor, which lies at 0 under ground of
// 500: 500 + 450 = 950. It is whole at 5200, gone at 10400 and half at 7800, as (10400 - 7800) /
// 5200 = 0.5. The ordinary landmark gets 2000 * 0.55 = 1100 at the anchor and 550 half a width
// away.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraTerrain,
	testing::Values(
		// Ordinary: 0.55 of the anchor's height over the ground, fading out over one view width (9000 cm).
		FLiftCase{"OrdinaryAtTheAnchor", false, 0.0, 500.0 + 2000.0 * 0.55},
		FLiftCase{"OrdinaryHalfAWidthAway", false, 4500.0, 500.0 + 2000.0 * 0.55 * 0.5},
		FLiftCase{"OrdinaryAWidthAway", false, 9000.0, 500.0},
		FLiftCase{"SpecialWhole", true, 5200.0, 950.0},
		FLiftCase{"SpecialHalf", true, 7800.0, 725.0},
		FLiftCase{"SpecialGone", true, 10400.0, 500.0}),
	[](const testing::TestParamInfo<FLiftCase>& Info) { return std::string(Info.param.Label); });

TEST(MapCameraTerrain, TheFortressLiftReachesFurther)
{
	FMapRig Map;
	Map.Rig.AddFlatTerrain(0.f);
	Map.Camera->FocusLandmark(Map.Fortress); // lift 200 cm
	// At 20250 cm half of the 200 cm lift is left, while the mill's is gone by 10400.
	Map.Camera->TargetFocus = Map.Camera->City->Landmarks[Map.Fortress].Anchor + FVector(0.0, 20250.0, 0.0);
	Map.Camera->UpdateMapCamera(0.f, 0.f);
	EXPECT_NEAR(Map.Camera->TargetFocus.Z, 100.0, 1e-3);
}

// The same 150000 cm view is checked before and after terrain is added, so only the terrain can
// account for the change. The second Place then goes to the limit itself and the details come
// back, so the flag works in both directions.
TEST(MapCameraTerrain, FineDetailsHideOnlyInAWideViewOfACityWithTerrain)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	ACityModel* City = Camera->City;

	Place(Camera, FVector(0.0, 0.0, 0.0), 150000.f);
	Camera->UpdateMapCamera(0.f, 0.f);
	EXPECT_FALSE(City->bFineDetailsHidden) << "without terrain the details stay as they are";

	Map.Rig.AddFlatTerrain(0.f);
	Camera->UpdateMapCamera(0.f, 0.f);
	EXPECT_TRUE(City->bFineDetailsHidden);
	Place(Camera, FVector(0.0, 0.0, 0.0), 145000.f);
	Camera->UpdateMapCamera(0.f, 0.f);
	EXPECT_FALSE(City->bFineDetailsHidden) << "exactly 1450 m is not wider";
}

// ---------------------------------------------------------------------------
// Placing the pawn: back from the focus along the view, far enough for the clip planes.

struct FPlacementCase
{
	float Width;
	double Distance;
};

class MapCameraPlacement : public testing::TestWithParam<FPlacementCase>
{
};

// The camera sits on a line through the focus, opposite to its view direction. The map pitch is
// positive when looking down, so the actor's pitch is its negative, -40, and the camera ends up
// above the focus.
TEST_P(MapCameraPlacement, StandsBackFromTheFocusAlongTheView)
{
	FMapRig Map;
	ACityCamera* Camera = Map.Camera;
	const FVector Focus(1000.0, 2000.0, 300.0);
	Place(Camera, Focus, GetParam().Width, 40.f, 30.f);

	const double Pitch = -40.0 * PI / 180.0;
	const double Yaw = 30.0 * PI / 180.0;
	const FVector Forward(std::cos(Pitch) * std::cos(Yaw), std::cos(Pitch) * std::sin(Yaw), std::sin(Pitch));
	// Single-precision sines in the rotator: a few hundredths of a centimetre at 6.5 km.
	ExpectNear(Camera->GetActorLocation(), Focus - Forward * GetParam().Distance, 0.05, "camera location");
	EXPECT_NEAR(Camera->GetActorRotation().Pitch, -40.0, 1e-4);
	EXPECT_NEAR(Camera->GetActorRotation().Yaw, 30.0, 1e-4);
	EXPECT_NEAR(Camera->GetActorRotation().Roll, 0.0, 1e-9);
	// The lens width equals the map width whatever the distance, so moving the pawn back for the
	// clip planes does not change the scale.
	EXPECT_FLOAT_EQ(Camera->GetLens()->OrthoWidth, GetParam().Width);
}

// The distances agree with 1.08 times the width, held between 110000 and 650000: 200000 gives
// 216000, 50000 would give 54000 and is raised, 700000 would give 756000 and is lowered. A width
// of 700000 is still under this city's largest, about 739138.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraPlacement,
	testing::Values(FPlacementCase{50000.f, 110000.0}, FPlacementCase{200000.f, 216000.0},
		FPlacementCase{700000.f, 650000.0}));

// ---------------------------------------------------------------------------
// Bloom near the mill.

struct FBloomCase
{
	const char* Label;
	bool bMill;
	float Width;
	double FromMill; // focus distance from the mill's anchor, cm, along y
	float Bloom;
};

class MapCameraBloom : public testing::TestWithParam<FBloomCase>
{
};

TEST_P(MapCameraBloom, ComesOnOnlyInACloseViewNearTheMill)
{
	const FBloomCase& Case = GetParam();
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(North, East);
	Rig.AddLandmark(TEXT("way/1"), FVector(0.0, 0.0, 0.0));
	if (Case.bMill)
	{
		Rig.AddLandmark(TEXT("WAY/1000006"), MillAnchor); // any letter case
		// If this later entry counted, the focus would be at least 110000 cm from the mill and the
		// close cases would get no bloom.
		Rig.AddLandmark(TEXT(VELMORA_ID_MILL), FVector(-90000.0, 0.0, 0.0)); // only the first mill counts
	}
	Place(Rig.Camera, MillAnchor + FVector(0.0, Case.FromMill, 0.0), Case.Width);

	const FPostProcessSettings& Post = Rig.Camera->GetLens()->PostProcessSettings;
	// The override flags are expected even when the bloom is 0, so the lens states 0 instead of
	// leaving the value open.
	EXPECT_TRUE(Post.bOverride_BloomIntensity);
	EXPECT_NEAR(Post.BloomIntensity, Case.Bloom, 1e-5);
	EXPECT_TRUE(Post.bOverride_BloomThreshold);
	EXPECT_FLOAT_EQ(Post.BloomThreshold, 1.f);
}

// The bloom needs both a small width and a small distance: it is 0.38 with both at 5999 and 0 once
// either reaches 24000. With the fade starting at 6000, a width of 15000 gives (24000 - 15000) /
// 18000 = 0.5, so 0.19.
INSTANTIATE_TEST_SUITE_P(Cases, MapCameraBloom,
	testing::Values(FBloomCase{"CloseAtTheMill", true, 5000.f, 0.0, 0.38f},
		FBloomCase{"CloseNearTheMill", true, 5999.f, 5999.0, 0.38f},
		FBloomCase{"HalfWay", true, 15000.f, 0.0, 0.19f},
		FBloomCase{"WideView", true, 24000.f, 0.0, 0.f},
		FBloomCase{"FarFromTheMill", true, 5000.f, 24000.0, 0.f},
		FBloomCase{"NoMill", false, 5000.f, 0.0, 0.f}),
	[](const testing::TestParamInfo<FBloomCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// Landmark kinds by identifier.

TEST(MapCameraKinds, ByIdentifierIgnoringCase)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(North, East);
	// The whole identifier has to match: one digit more or one less than the mill's gives None,
	// while the letter case does not matter.
	const struct
	{
		const TCHAR* Id;
		ELandmarkKind Kind;
	} Cases[] = {
		{TEXT(VELMORA_ID_MILL), ELandmarkKind::Mill},
		{TEXT("Way/1000006"), ELandmarkKind::Mill},
		{TEXT(VELMORA_ID_FORTRESS), ELandmarkKind::Fortress},
		{TEXT(VELMORA_ID_CLOCK_TOWER), ELandmarkKind::ClockTower},
		{TEXT("RELATION/1000011"), ELandmarkKind::HistoricQuarter},
		{TEXT("way/10000060"), ELandmarkKind::None},
		{TEXT("way/100000"), ELandmarkKind::None},
		{TEXT(""), ELandmarkKind::None},
	};
	for (const auto& Case : Cases)
	{
		const int32 Index = Rig.AddLandmark(Case.Id, FVector(0.0, 0.0, 0.0));
		EXPECT_EQ(Rig.Camera->LandmarkKind(Index), Case.Kind) << FString(Case.Id).ToUTF8();
	}
	EXPECT_EQ(Rig.Camera->LandmarkKind(-1), ELandmarkKind::None);
	// One past the last landmark; like -1 it is answered with None.
	EXPECT_EQ(Rig.Camera->LandmarkKind(Rig.City->Landmarks.Num()), ELandmarkKind::None);
	EXPECT_EQ(Rig.Camera->FocusedLandmarkKind(), ELandmarkKind::None);
	// Kinds without rows of their own read the mill's.
	EXPECT_EQ(ACityCamera::GetLandmarkPartView(ELandmarkKind::None, 1).Name, FString(TEXT("Mill hall")));
}
