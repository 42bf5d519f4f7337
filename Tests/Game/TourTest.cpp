// The landmark tour on a hand-made city: which stops it builds (landmark
// order, repeated ids, the three sub-views of a special landmark), the flight
// to each stop (duration from the distance, the zoom-out arc, a landmark
// without a view width), the dwell between flights, stopping, and the end on
// the overview with the menu.

#include "CameraTestRig.h"

#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using CameraTest::FCameraRig;
using CameraTest::FRigOptions;

namespace
{
	using FStopList = std::vector<std::pair<int32, int32>>;

	FStopList StopsOf(const ACityCamera& Camera)
	{
		FStopList Stops;
		for (const FTourStop& Stop : Camera.TourStops)
		{
			Stops.emplace_back(Stop.Landmark, Stop.SubView);
		}
		return Stops;
	}

	FRigOptions WithDelta(float Seconds)
	{
		FRigOptions Options;
		Options.FixedDeltaSeconds = Seconds;
		return Options;
	}
} // namespace

// ---------------------------------------------------------------------------
// Starting with nothing to visit.

TEST(TourStart, WithoutLandmarksHidesTheMenuAndCreditsButDoesNotRun)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(100000.0, 100000.0);
	ACityCamera& Camera = *Rig.Camera;
	Camera.bMenuShown = true;
	Camera.bCreditsShown = true;

	Camera.StartTour();

	EXPECT_FALSE(Camera.bMenuShown);
	EXPECT_FALSE(Camera.bCreditsShown);
	EXPECT_FALSE(Camera.bTourActive);
	EXPECT_EQ(Camera.TourIndex, -1);
	EXPECT_TRUE(Camera.TourStops.IsEmpty());
	EXPECT_FALSE(Camera.FlightDuration > 0.f) << "no flight starts";
}

TEST(TourStart, BeforeTheCityHasLoadedDoesNothing)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	ACityCamera& Camera = *Rig.Camera;
	ASSERT_FALSE(Camera.bCityLoaded);
	Camera.bMenuShown = true;

	Camera.StartTour();

	EXPECT_TRUE(Camera.bMenuShown);
	EXPECT_FALSE(Camera.bTourActive);
	EXPECT_TRUE(Camera.TourStops.IsEmpty());
}

// ---------------------------------------------------------------------------
// The stops: landmark order, one stop per id, three for a special landmark.

struct FStopsCase
{
	const char* Label;
	std::vector<const TCHAR*> Ids;
	FStopList Expected;
};

class TourStops : public testing::TestWithParam<FStopsCase>
{
};

TEST_P(TourStops, FollowTheLandmarkOrderAndSkipRepeatedIds)
{
	const FStopsCase& Case = GetParam();
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(100000.0, 100000.0);
	for (size_t I = 0; I < Case.Ids.size(); ++I)
	{
		Rig.AddLandmark(Case.Ids[I], FVector(1000.0 * static_cast<double>(I), 0.0, 0.0));
	}

	Rig.Camera->StartTour();

	EXPECT_EQ(StopsOf(*Rig.Camera), Case.Expected);
	EXPECT_TRUE(Rig.Camera->bTourActive);
	EXPECT_EQ(Rig.Camera->TourIndex, 0) << "the first stop is under way";
	EXPECT_EQ(Rig.Camera->FocusedLandmark, Case.Expected.front().first);
}

INSTANTIATE_TEST_SUITE_P(Cases, TourStops,
    testing::Values(
        FStopsCase{"IdsDifferingOnlyInCase", {TEXT("way/1"), TEXT("WAY/1"), TEXT("node/3")}, {{0, -1}, {2, -1}}},
        FStopsCase{"TwoEmptyIds", {TEXT(""), TEXT(""), TEXT("node/3")}, {{0, -1}, {2, -1}}},
        FStopsCase{"EmptyIdAfterOthers", {TEXT(""), TEXT("way/2"), TEXT("")}, {{0, -1}, {1, -1}}},
        FStopsCase{"EachRepeatAgainstEveryEarlierLandmark",
            {TEXT("way/1"), TEXT("way/2"), TEXT("Way/1"), TEXT("WAY/2"), TEXT("way/5")}, {{0, -1}, {1, -1}, {4, -1}}},
        FStopsCase{"PrefixIsNotTheSameId", {TEXT("way/10"), TEXT("way/1")}, {{0, -1}, {1, -1}}},
        FStopsCase{"SpecialLandmarkGivesItsThreeSubViews", {TEXT("node/1"), TEXT(VELMORA_ID_MILL), TEXT("node/3")},
            {{0, -1}, {1, 0}, {1, 1}, {1, 2}, {2, -1}}},
        FStopsCase{"RepeatedSpecialLandmarkOnlyOnce", {TEXT(VELMORA_ID_FORTRESS), TEXT("way/2"), TEXT("WAY/1000007")},
            {{0, 0}, {0, 1}, {0, 2}, {1, -1}}}),
    [](const testing::TestParamInfo<FStopsCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The flight to a landmark stop: its duration from the horizontal distance
// and the arc that makes the view A = min(1.78 east, 1.8 d) wide at mid-flight.

struct FHopCase
{
	const char* Label;
	double Distance; // cm, from the current focus to the landmark, along x
	float FromWidth; // current view width, cm
	float ViewWidth; // the landmark's view width, cm (0: none in the file)
	double East; // the city's east half-extent, cm
	float Duration; // s
	float Arc;
};

class TourFlight : public testing::TestWithParam<FHopCase>
{
};

TEST_P(TourFlight, DurationFromTheDistanceAndArcFromBothWidths)
{
	const FHopCase& Case = GetParam();
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(2000000.0, Case.East);
	Rig.AddLandmark(TEXT("way/1"), FVector(Case.Distance, 0.0, 300.0), Case.ViewWidth);
	ACityCamera& Camera = *Rig.Camera;
	Camera.MapFocus = FVector(0.0, 0.0, 0.0);
	Camera.MapWidth = Case.FromWidth;
	Camera.TargetWidth = Case.FromWidth;

	Camera.StartTour();

	EXPECT_NEAR(Camera.FlightDuration, Case.Duration, 1e-4);
	EXPECT_NEAR(Camera.FlightArc, Case.Arc, Case.Arc * 1e-4);
	EXPECT_FLOAT_EQ(Camera.TourDwell, 4.5f);
	EXPECT_FLOAT_EQ(Camera.FlightTime, 0.f);
	EXPECT_FLOAT_EQ(Camera.FlightFromWidth, Case.FromWidth) << "the flight starts from the current pose";
}

INSTANTIATE_TEST_SUITE_P(Cases, TourFlight,
    testing::Values(
        // 2.8 s + 1 s per 1200 m, at most 5 s.
        FHopCase{"SamePlace", 0.0, 9000.f, 9000.f, 2000000.0, 2.8f, 1.f},
        FHopCase{"SixHundredMetres", 60000.0, 9000.f, 9000.f, 2000000.0, 3.3f, 12.f},
        FHopCase{"TwelveKilometresIsCapped", 1200000.0, 9000.f, 9000.f, 2000000.0, 5.0f, 240.f},
        // 1.8 d = 7200 is not wider than the views: no zoom-out.
        FHopCase{"ShortHop", 4000.0, 9000.f, 9000.f, 2000000.0, 2.8333333f, 1.f},
        FHopCase{"WideLandmarkViewNeedsNoArc", 60000.0, 9000.f, 200000.f, 2000000.0, 3.3f, 1.f},
        FHopCase{"FromTheWideOverviewNoArc", 60000.0, 300000.f, 9000.f, 2000000.0, 3.3f, 1.f},
        // The arc is at most 1.78 east wide: 89000 / 9000.
        FHopCase{"ArcLimitedByTheCity", 60000.0, 9000.f, 9000.f, 50000.0, 3.3f, 9.888889f},
        // No view width: the narrowest map view (1600 cm) stands in: 108000 / sqrt(9000 x 1600).
        FHopCase{"LandmarkWithoutViewWidth", 60000.0, 9000.f, 0.f, 2000000.0, 3.3f, 28.460498f}),
    [](const testing::TestParamInfo<FHopCase>& Info) { return std::string(Info.param.Label); });

TEST(TourFlight, ToALandmarkWithoutViewWidthSwellsToTheArcWidthAndEndsOnTheNarrowestView)
{
	FCameraRig Rig(WithDelta(0.05f));
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(200000.0, 200000.0);
	Rig.AddLandmark(TEXT("way/1"), FVector(60000.0, 0.0, 0.0), 0.f);
	ACityCamera& Camera = *Rig.Camera;
	Camera.TargetFocus = FVector(0.0, 0.0, 0.0);
	Camera.TargetWidth = 9000.f;
	Camera.UpdateMapCamera(1.f, 0.f);

	Camera.StartTour();
	ASSERT_NEAR(Camera.FlightDuration, 3.3f, 1e-4);

	// Half way (1.65 s) the view is 1.8 x 600 m wide.
	ASSERT_TRUE(Rig.World.RunUntil([&] { return Camera.FlightTime >= 1.65f - 1e-4f; }, 100));
	EXPECT_TRUE(std::isfinite(Camera.MapWidth));
	EXPECT_NEAR(Camera.MapWidth, 108000.f, 108000.f * 0.005f);

	ASSERT_TRUE(Rig.FinishFlight());
	EXPECT_FLOAT_EQ(Camera.MapWidth, 1600.f);
	EXPECT_NEAR(Camera.MapFocus.X, 60000.0, 1e-3);
}

// ---------------------------------------------------------------------------
// A special landmark: three stops, the first flight from the distance, the
// next two short hops without an arc, a dwell of 4 s at each.

TEST(TourSpecialLandmark, VisitsItsThreeSubViewsAndThenEndsOnTheOverview)
{
	const float Dt = 0.1f;
	FCameraRig Rig(WithDelta(Dt));
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(200000.0, 200000.0);
	Rig.AddLandmark(TEXT(VELMORA_ID_MILL), FVector(60000.0, 20000.0, 0.0));
	ACityCamera& Camera = *Rig.Camera;
	const FVector From = Camera.MapFocus;

	Camera.StartTour();
	ASSERT_EQ(StopsOf(Camera), (FStopList{{0, 0}, {0, 1}, {0, 2}}));
	EXPECT_EQ(Camera.LandmarkPart, 0);
	EXPECT_FLOAT_EQ(Camera.TourDwell, 4.0f);
	const double Distance = HorizontalDist(From, Camera.TargetFocus);
	EXPECT_NEAR(Camera.FlightDuration, 2.8 + Distance * 8.333333e-6, 1e-4);
	EXPECT_GT(Camera.FlightDuration, 3.3f) << "more than 600 m away";

	for (int32 Part = 1; Part <= 2; ++Part)
	{
		SCOPED_TRACE(Part);
		ASSERT_TRUE(Rig.FinishFlight());
		EXPECT_FLOAT_EQ(Camera.TourDwell, 4.0f) << "the dwell waits for the flight";
		int32 DwellFrames = 0;
		ASSERT_TRUE(Rig.World.RunUntil(
		    [&]
		    {
			    ++DwellFrames;
			    return Camera.TourIndex == Part;
		    },
		    100));
		EXPECT_NEAR(DwellFrames * Dt, 4.0f, Dt + 1e-3f);
		EXPECT_EQ(Camera.FocusedLandmark, 0);
		EXPECT_EQ(Camera.LandmarkPart, Part);
		EXPECT_FLOAT_EQ(Camera.FlightDuration, 2.6f);
		EXPECT_FLOAT_EQ(Camera.FlightArc, 1.f);
		EXPECT_FLOAT_EQ(Camera.TourDwell, 4.0f);
	}

	ASSERT_TRUE(Rig.FinishFlight());
	ASSERT_TRUE(Rig.World.RunUntil([&] { return !Camera.bTourActive; }, 100));
	EXPECT_EQ(Camera.TourIndex, -1);
	EXPECT_TRUE(Camera.bMenuShown);
	EXPECT_EQ(Camera.FocusedLandmark, -1);
	EXPECT_FLOAT_EQ(Camera.FlightDuration, 4.0f) << "the final flight replaces the overview's own";
}

// ---------------------------------------------------------------------------
// The dwell and the end of the tour.

TEST(TourDwell, CountsOnlyAfterTheFlightAtMostATenthPerFrameAndTurnsTheView)
{
	// Half-second frames: a flight of 2.8 s spans six of them.
	FCameraRig Rig(WithDelta(0.5f));
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(200000.0, 200000.0);
	const FVector OverviewFocus = Rig.Camera->TargetFocus;
	const float OverviewWidth = Rig.Camera->TargetWidth;
	Rig.AddLandmark(TEXT("way/1"), FVector(0.0, 0.0, 0.0), 9000.f);
	ACityCamera& Camera = *Rig.Camera;

	Camera.StartTour();
	ASSERT_FLOAT_EQ(Camera.FlightDuration, 2.8f);
	ASSERT_TRUE(Rig.FinishFlight());
	EXPECT_FLOAT_EQ(Camera.TourDwell, 4.5f) << "no dwell while the flight ran";

	const float Yaw = Camera.TargetYaw;
	Rig.World.RunFrame();
	EXPECT_FLOAT_EQ(Camera.TourDwell, 4.4f);
	EXPECT_NEAR(Camera.TargetYaw, Yaw + 0.2f, 1e-4);

	int32 Frames = 1;
	ASSERT_TRUE(Rig.World.RunUntil(
	    [&]
	    {
		    ++Frames;
		    return !Camera.bTourActive;
	    },
	    100));
	EXPECT_NEAR(Frames, 45, 1) << "4.5 s at 0.1 s a frame";

	// The end: the overview in a flight of 4 s, and the menu at once.
	EXPECT_EQ(Camera.TourIndex, -1);
	EXPECT_TRUE(Camera.bMenuShown);
	EXPECT_FLOAT_EQ(Camera.FlightDuration, 4.0f);
	EXPECT_EQ(Camera.FocusedLandmark, -1);
	EXPECT_EQ(Camera.TargetFocus, OverviewFocus);
	EXPECT_FLOAT_EQ(Camera.TargetWidth, OverviewWidth);

	// The idle map starts nothing more.
	ASSERT_TRUE(Rig.FinishFlight());
	Rig.World.RunFrames(20);
	EXPECT_FALSE(Camera.bTourActive);
	EXPECT_EQ(Camera.TourIndex, -1);
}

TEST(TourStop, LeavesTheFlightToFinishAndAStartBeginsAgainAtTheFirstStop)
{
	FCameraRig Rig(WithDelta(0.1f));
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(200000.0, 200000.0);
	Rig.AddLandmark(TEXT("way/1"), FVector(60000.0, 0.0, 0.0), 9000.f);
	Rig.AddLandmark(TEXT("way/2"), FVector(-60000.0, 0.0, 0.0), 9000.f);
	ACityCamera& Camera = *Rig.Camera;

	Camera.StartTour();
	Rig.World.RunFrames(3);
	const float Duration = Camera.FlightDuration;
	ASSERT_GT(Duration, 0.f);

	Camera.StopTour();
	EXPECT_FALSE(Camera.bTourActive);
	EXPECT_EQ(Camera.TourIndex, -1);
	EXPECT_FLOAT_EQ(Camera.FlightDuration, Duration) << "the flight goes on";
	ASSERT_TRUE(Rig.FinishFlight());
	EXPECT_NEAR(Camera.MapFocus.X, 60000.0, 1e-3) << "it ends on the landmark";
	Rig.World.RunFrames(60);
	EXPECT_EQ(Camera.FocusedLandmark, 0) << "no further stop";
	EXPECT_FALSE(Camera.bMenuShown);

	// From landmark 0 to landmark 0 again: the same place, the shortest flight.
	Camera.StartTour();
	EXPECT_TRUE(Camera.bTourActive);
	EXPECT_EQ(Camera.TourIndex, 0);
	EXPECT_EQ(Camera.TourStops.Num(), 2);
	EXPECT_NEAR(Camera.FlightDuration, 2.8f, 1e-4);
}

// ---------------------------------------------------------------------------
// The whole tour of the demo city, frame by frame.

TEST(TourDemoCity, VisitsEveryLandmarkOnceAndTheSpecialOnesThriceThenShowsTheMenu)
{
	CameraTest::FScopedNoSettings NoSettings;
	FRigOptions Options = WithDelta(0.1f);
	Options.CommandLine = TEXT("-NoTraffic");
	FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera& Camera = *Rig.Camera;
	ASSERT_TRUE(Camera.bCityLoaded);
	ASSERT_EQ(Camera.City->Landmarks.Num(), VelmoraDemoCity::LandmarkCount);

	const float OverviewWidth = Camera.MapWidth;
	Camera.StartTour();
	EXPECT_FALSE(Camera.bMenuShown);
	ASSERT_EQ(Camera.TourStops.Num(), VelmoraDemoCity::LandmarkCount - 4 + 4 * 3);

	// Each stop is reached with the camera on its landmark (or sub-view) and a sane width throughout.
	std::vector<int32> Visited;
	float WidestView = 0.f;
	ASSERT_TRUE(Rig.World.RunUntil(
		[&] {
			WidestView = FMath::Max(WidestView, Camera.MapWidth);
			if (Camera.bTourActive && (Visited.empty() || Visited.back() != Camera.TourIndex))
			{
				Visited.push_back(Camera.TourIndex);
				const FTourStop& Stop = Camera.TourStops[Camera.TourIndex];
				EXPECT_EQ(Camera.FocusedLandmark, Stop.Landmark) << "stop " << Camera.TourIndex;
				EXPECT_EQ(Camera.LandmarkPart, Stop.SubView) << "stop " << Camera.TourIndex;
			}
			return !Camera.bTourActive;
		},
		4000));
	ASSERT_EQ(Visited.size(), static_cast<size_t>(Camera.TourStops.Num()));
	for (size_t I = 0; I < Visited.size(); ++I)
	{
		EXPECT_EQ(Visited[I], static_cast<int32>(I));
	}
	EXPECT_TRUE(std::isfinite(WidestView));
	// An arc is at most 1.78 east wide at mid-flight; between unequal widths its
	// peak comes a little later and a little wider. Only the overview is wider.
	EXPECT_LE(WidestView, FMath::Max(static_cast<double>(OverviewWidth), 1.78 * Camera.City->EastExtent) * 1.25);

	EXPECT_TRUE(Camera.bMenuShown);
	EXPECT_EQ(Camera.FocusedLandmark, -1);
	ASSERT_TRUE(Rig.FinishFlight());
	EXPECT_FLOAT_EQ(Camera.MapWidth, Camera.TargetWidth) << "back on the overview";
}
