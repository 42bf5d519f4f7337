// The fly-over: its start, the order and ranges of its random draws, the
// height floors, the shot clock and the fade, the stop keys and clicks, and
// twenty shots over the demo city.

#include "CameraTestRig.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

using CameraTest::ExpectNear;
using CameraTest::FCameraRig;
using CameraTest::FRigOptions;

namespace
{
	// Reseeding with the same value repeats the same draws, which lets a test replay what a pick
	// consumed. The values themselves depend on the C library, so no test expects a particular
	// one.
	constexpr unsigned SomeSeed = 4242u;
	// These follow the draws that choose the target. Adding or dropping a draw in the pick changes
	// this count and every total built on it.
	constexpr int32 OrbitDraws = 10; // radius 2, end radius 2, heights 2, angle 1, sweep 2, length 1

	FRigOptions StepOf(float Seconds)
	{
		FRigOptions Options;
		Options.FixedDeltaSeconds = Seconds;
		return Options;
	}

	// A started rig with a large hand-made city that has no landmarks and no streets. Each test
	// adds the kinds of target it wants the pick to choose from.
	struct FFlyRig
	{
		explicit FFlyRig(float StepSeconds = 0.1f) : Rig(StepOf(StepSeconds))
		{
			if (!Rig.Start())
			{
				// Google Test's fatal assertions cannot be used in a constructor, so the failure
				// is recorded and the city is left unloaded.
				ADD_FAILURE() << "the rig did not start";
				return;
			}
			Rig.LoadHandMadeCity(500000.0, 500000.0);
		}

		void AddLandmarks(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				// The anchors all differ, so a position tells which landmark was chosen even
				// though the ids are the same.
				Rig.AddLandmark(TEXT("way/9"), FVector(1000.0 * I, -500.0 * I, 300.0));
			}
		}

		// Nodes at the given positions and one stretch between the first two.
		void AddStreets(const TArray<FVector>& Nodes)
		{
			// Replaces the nodes but appends the stretch. At least two nodes are needed, since the
			// stretch refers to indices 0 and 1.
			Camera().Streets.Nodes = Nodes;
			FStreetStretch Stretch;
			Stretch.A = 0;
			Stretch.B = 1;
			Camera().Streets.Stretches.Add(Stretch);
		}

		ACityCamera& Camera() { return *Rig.Camera; }
		APlayerController* Controller() { return Rig.World.GetPlayerController(); }

		FCameraRig Rig;
	};

	// Nodes all outside the street point box (|x + 12500| < 75000, |y + 17500| < 50000).
	TArray<FVector> NodesOutsideTheBox(int32 Count)
	{
		TArray<FVector> Nodes;
		for (int32 I = 0; I < Count; ++I)
		{
			// At X = 100000 the distance from the box centre is 112500, past the limit of 75000.
			// The 100 cm spacing keeps the nodes distinct, so the one drawn can be recognised.
			Nodes.Add(FVector(100000.0 + 100.0 * I, 0.0, 0.0));
		}
		return Nodes;
	}

	// How many draws of the generator one pick took.
	int32 DrawsOfOnePick(ACityCamera& Camera)
	{
		// Takes the value that follows the pick, then replays the sequence from the same seed
		// until that value appears. The number of values before it is the number the pick used.
		std::srand(SomeSeed);
		Camera.PickFlyOverTarget();
		const int32 Next = std::rand();
		std::srand(SomeSeed);
		for (int32 Draws = 0; Draws < 1000; ++Draws)
		{
			// The first match counts, so this relies on the seed giving no equal value earlier in
			// the sequence.
			if (std::rand() == Next)
			{
				return Draws;
			}
		}
		// No case expects -1, so a search that finds nothing fails the test.
		return -1;
	}
} // namespace

// ---------------------------------------------------------------------------
// Start.

TEST(FlyOverStart, PerspectiveWithCarAndGuideHiddenAndAFirstShot)
{
	FFlyRig Fly;
	Fly.AddLandmarks(3);
	ACityCamera& Camera = Fly.Camera();
	// State left over from the menu, the ride and the technician game, all of which the start has
	// to clear.
	Camera.bMenuShown = true;
	Camera.bRideActive = true;
	Camera.bTechnicianActive = true;
	Camera.MenuSelection = 4;
	Camera.FocusedLandmark = 1;
	Camera.StartFlyOver();
	EXPECT_TRUE(Camera.bFlyOverActive);
	EXPECT_FALSE(Camera.bRideActive);
	EXPECT_FALSE(Camera.bTechnicianActive);
	EXPECT_FALSE(Camera.bMenuShown);
	EXPECT_EQ(Camera.MenuSelection, 0);
	EXPECT_EQ(Camera.FocusedLandmark, -1);
	EXPECT_EQ(Camera.GetLens()->ProjectionMode, ECameraProjectionMode::Perspective);
	EXPECT_FLOAT_EQ(Camera.GetLens()->FieldOfView, 74.f);
	EXPECT_EQ(Camera.ShotTime, 0.f);
	// 9 seconds is the shortest length a pick may draw.
	EXPECT_GE(Camera.ShotDuration, 9.f);
	EXPECT_GE(Camera.FlyOverLandmark, 0) << "without streets every shot circles a landmark";
}

// The rig starts without content here, so the city model is there but not marked as loaded.
TEST(FlyOverStart, DoesNothingBeforeTheCityLoaded)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	ASSERT_FALSE(Rig.Camera->bCityLoaded);
	Rig.Camera->StartFlyOver();
	EXPECT_FALSE(Rig.Camera->bFlyOverActive);
}

// ---------------------------------------------------------------------------
// The draws of one pick.

struct FDrawCase
{
	const char* Label;
	int32 Landmarks;
	bool bStreets;
	// Has an effect only together with bStreets.
	bool bNodesInBox;
	// The draws for the target plus the fixed orbit draws.
	int32 Draws;
};

class FlyOverDrawOrder : public testing::TestWithParam<FDrawCase>
{
};

TEST_P(FlyOverDrawOrder, TakesExactlyItsDraws)
{
	const FDrawCase& Case = GetParam();
	FFlyRig Fly;
	Fly.AddLandmarks(Case.Landmarks);
	if (Case.bStreets)
	{
		// Both nodes of the first list lie inside the box, so whichever is drawn first is
		// accepted. The second list has none inside, so the pick goes on to its limit of 40.
		Fly.AddStreets(
		    Case.bNodesInBox ? TArray<FVector>{FVector(0.0), FVector(1000.0, 0.0, 0.0)} : NodesOutsideTheBox(7));
	}
	EXPECT_EQ(DrawsOfOnePick(Fly.Camera()), Case.Draws);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlyOverDrawOrder,
    testing::Values(
        // No stretch: the landmark index only, no chance drawn.
        FDrawCase{"NoStretch", 5, false, false, 1 + OrbitDraws},
        // No landmarks, nodes all outside the box: exactly 40 node draws.
        FDrawCase{"NoLandmarksAllNodesOutside", 0, true, false, 40 + OrbitDraws},
        // No landmarks, first node drawn inside: one node draw.
        FDrawCase{"NoLandmarksNodesInside", 0, true, true, 1 + OrbitDraws},
        // Neither: the origin, only the orbit draws.
        FDrawCase{"Nothing", 0, false, false, OrbitDraws}),
    [](const testing::TestParamInfo<FDrawCase>& Info) { return std::string(Info.param.Label); });

TEST(FlyOverDrawOrderDetail, AllNodesOutsideTheBoxUseTheFortiethDrawn)
{
	FFlyRig Fly;
	const TArray<FVector> Nodes = NodesOutsideTheBox(7);
	Fly.AddStreets(Nodes);
	// The pick runs first, then the same seed replays its draws. Without landmarks no chance is
	// drawn, so the first 40 values are all node draws.
	std::srand(SomeSeed);
	Fly.Camera().PickFlyOverTarget();
	std::srand(SomeSeed);
	int32 Last = -1;
	for (int32 Draw = 0; Draw < 40; ++Draw)
	{
		// Keeps 15 bits, so R runs from 0 to 32767. R = 16384 gives about 3.5 and so index 3,
		// while R = 32767 gives 7, which the minimum brings back to the last index, 6.
		const int32 R = std::rand() & 0x7fff;
		Last = FMath::Min(int32(float(R) * 7.f / 32767.f), 6);
	}
	ExpectNear(Fly.Camera().FlyOverPoint, Nodes[Last], 1e-9, "the fortieth node");
	// -1 marks a shot that circles a point and not a landmark.
	EXPECT_EQ(Fly.Camera().FlyOverLandmark, -1);
}

TEST(FlyOverDrawOrderDetail, LandmarksAndStreetsDrawTheChanceFirst)
{
	// With both, one chance draw and then either a landmark index or node draws:
	// 2 + 10 draws for a landmark, 1 + 1 + 10 for a street point inside the box.
	FFlyRig Fly;
	// The anchors and both nodes are set up so that either branch takes a single draw for its
	// target. Both then use 12 draws, and one replay loop serves them.
	Fly.AddLandmarks(4);
	Fly.AddStreets({FVector(0.0), FVector(1000.0, 0.0, 0.0)});
	int32 Landmarks = 0;
	for (unsigned Seed = 1; Seed <= 200; ++Seed)
	{
		std::srand(Seed);
		Fly.Camera().PickFlyOverTarget();
		const int32 Next = std::rand();
		std::srand(Seed);
		// Repeats the pick's own first decision from the same draw, so the branch it should take
		// is known for each seed.
		const bool bLandmark = RandUnit() < 0.6f;
		// Starts at 1 because the chance above already took the first of the 12 draws.
		for (int32 I = 1; I < 2 + OrbitDraws; ++I)
		{
			std::rand();
		}
		ASSERT_EQ(std::rand(), Next) << "seed " << Seed;
		ASSERT_EQ(Fly.Camera().FlyOverLandmark >= 0, bLandmark) << "seed " << Seed;
		Landmarks += bLandmark ? 1 : 0;
	}
	// Both branches must have occurred, or the checks in the loop would have covered only one of
	// them.
	EXPECT_GT(Landmarks, 0);
	EXPECT_LT(Landmarks, 200);
}

TEST(FlyOverRanges, ManyPicksStayInTheirRanges)
{
	FFlyRig Fly;
	Fly.AddLandmarks(5);
	// Half the nodes in the box, half outside.
	TArray<FVector> Nodes{FVector(-12500.0, -17500.0, 0.0), FVector(200000.0, 0.0, 0.0), FVector(50000.0, 20000.0, 0.0),
	    FVector(0.0, -90000.0, 0.0)};
	// The first node is the centre of the box. The third is 62500 and 37500 away from it, inside
	// both limits; the second is too far in X and the fourth, at 72500, too far in Y.
	Fly.AddStreets(Nodes);
	ACityCamera& Camera = Fly.Camera();
	std::srand(SomeSeed);
	const int32 Picks = 4000;
	int32 LandmarkShots = 0, Near = 0, Far = 0, Shrink = 0, Grow = 0, Clockwise = 0, OutsideBox = 0;
	for (int32 Pick = 0; Pick < Picks; ++Pick)
	{
		Camera.PickFlyOverTarget();
		const float From = Camera.OrbitRadiusFrom;
		// The end radius is drawn as a factor of the start radius. Dividing it back out can round,
		// hence the small slack in the checks on it.
		const float Factor = Camera.OrbitRadiusTo / From;
		// Start radii come from two separate bands, so a value between 16000 and 22000 is an
		// error.
		const bool bNear = From >= 7000.f && From <= 16000.f;
		const bool bFar = From >= 22000.f && From <= 42000.f;
		ASSERT_TRUE(bNear || bFar) << From;
		Near += bNear;
		Far += bFar;
		// A factor near 1 is never allowed, so each shot clearly closes in or pulls away.
		const bool bShrink = Factor >= 0.45f - 1e-5f && Factor <= 0.8f + 1e-5f;
		const bool bGrow = Factor >= 1.25f - 1e-5f && Factor <= 1.7f + 1e-5f;
		ASSERT_TRUE(bShrink || bGrow) << Factor;
		Shrink += bShrink;
		Grow += bGrow;
		// Each height is tied to the radius at its own end of the shot: a radius of 10000 allows
		// 5000 to 9500.
		ASSERT_GE(Camera.OrbitHeightFrom / From, 0.5f - 1e-5f);
		ASSERT_LE(Camera.OrbitHeightFrom / From, 0.95f + 1e-5f);
		ASSERT_GE(Camera.OrbitHeightTo / Camera.OrbitRadiusTo, 0.5f - 1e-5f);
		ASSERT_LE(Camera.OrbitHeightTo / Camera.OrbitRadiusTo, 0.95f + 1e-5f);
		ASSERT_GE(Camera.OrbitAngleFrom, 0.f);
		// A full turn in radians.
		ASSERT_LE(Camera.OrbitAngleFrom, 6.2831854f);
		const float Sweep = Camera.OrbitAngleTo - Camera.OrbitAngleFrom;
		// The camera covers roughly 14 to 46 degrees in one shot, in either direction.
		ASSERT_GE(std::abs(Sweep), 0.25f - 1e-5f);
		ASSERT_LE(std::abs(Sweep), 0.8f + 1e-5f);
		Clockwise += Sweep > 0.f;
		ASSERT_GE(Camera.ShotDuration, 9.f);
		ASSERT_LE(Camera.ShotDuration, 14.f);
		ASSERT_EQ(Camera.ShotTime, 0.f);
		if (Camera.FlyOverLandmark >= 0)
		{
			++LandmarkShots;
			ExpectNear(Camera.FlyOverPoint, Camera.City->Landmarks[Camera.FlyOverLandmark].Anchor, 1e-9, "landmark");
		}
		else
		{
			const FVector& P = Camera.FlyOverPoint;
			// Counts street points that fail the box test in either axis.
			OutsideBox += !(std::abs(P.X + 12500.0) < 75000.0 && std::abs(P.Y + 17500.0) < 50000.0);
		}
	}
	// Both halves of every coin, and the landmark share near 0.6.
	EXPECT_GT(Near, Picks / 3);
	// An even coin gives about 2000 of the 4000 picks, so a third is a loose bound that only a
	// lopsided or stuck coin misses.
	EXPECT_GT(Far, Picks / 3);
	EXPECT_GT(Shrink, Picks / 3);
	EXPECT_GT(Grow, Picks / 3);
	EXPECT_GT(Clockwise, Picks / 3);
	EXPECT_LT(Clockwise, Picks * 2 / 3);
	// The spread of this share over 4000 picks is about 0.008, so 0.04 leaves room for some five
	// times that.
	EXPECT_NEAR(double(LandmarkShots) / Picks, 0.6, 0.04);
	// With two of four nodes in the box, forty draws all missing it never happens in practice.
	EXPECT_EQ(OutsideBox, 0);
}

// ---------------------------------------------------------------------------
// Height floors.

struct FFloorCase
{
	const char* Label;
	float Height; // the orbit's height above the point, cm
	double PointZ; // the point's height after the pick
	bool bTerrain; // a flat grid at 0
	// The highest of three heights: the orbit height above the point, 2200 above the point, and
	// 2200 above the terrain if there is any. With the point at 500 and an orbit height of 1000,
	// 2700 beats 1500.
	double ExpectedZ;
};

class FlyOverFloors : public testing::TestWithParam<FFloorCase>
{
};

TEST_P(FlyOverFloors, CameraIsRaisedToItsFloors)
{
	const FFloorCase& Case = GetParam();
	FFlyRig Fly;
	if (Case.bTerrain)
	{
		Fly.Rig.AddFlatTerrain(0.f);
	}
	ACityCamera& Camera = Fly.Camera();
	// The start picks a random shot, so the exact values below have to be set after it.
	Camera.StartFlyOver();
	Camera.FlyOverPoint = FVector(1000.0, 2000.0, Case.PointZ);
	// With equal start and end values the progress through the shot has no influence on the
	// position.
	Camera.OrbitRadiusFrom = Camera.OrbitRadiusTo = 10000.f;
	Camera.OrbitHeightFrom = Camera.OrbitHeightTo = Case.Height;
	Camera.OrbitAngleFrom = Camera.OrbitAngleTo = 0.f;
	Camera.ShotDuration = 10.f;
	// Far enough from the end that the frame below cannot cut to a new shot and replace these
	// values.
	Camera.ShotTime = 2.f;
	Fly.Rig.World.RunFrame();
	// Angle 0 puts the camera one radius along X from the point: 1000 + 10000 = 11000, with Y
	// unchanged.
	ExpectNear(Camera.GetActorLocation(), FVector(11000.0, 2000.0, Case.ExpectedZ), 1e-3, "camera");
	// It looks at 4 m above the point.
	const FVector Forward = Camera.GetActorRotation().Vector();
	const FVector ToPoint = (FVector(1000.0, 2000.0, Case.PointZ + 400.0) - Camera.GetActorLocation()).GetSafeNormal();
	// The dot product of two unit vectors; above 0.99999 they are less than about 0.3 degrees
	// apart. The direction is taken from the raised camera, so the view must be aimed after the
	// floors are applied.
	EXPECT_GT(Forward | ToPoint, 0.99999);
	EXPECT_EQ(Camera.GetActorRotation().Roll, 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FlyOverFloors,
    testing::Values(FFloorCase{"HighEnough", 6000.f, 500.0, false, 6500.0},
        FFloorCase{"BelowThePointFloor", 1000.f, 500.0, false, 2700.0},
        FFloorCase{"BelowTheTerrainFloor", 1000.f, -5000.0, true, 2200.0},
        FFloorCase{"AboveBothFloors", 6000.f, -1000.0, true, 5000.0},
        FFloorCase{"NoTerrainNoTerrainFloor", 1000.f, -5000.0, false, -2800.0}),
    [](const testing::TestParamInfo<FFloorCase>& Info) { return std::string(Info.param.Label); });

TEST(FlyOverFloors, TerrainSetsThePointHeightForLandmarksToo)
{
	FFlyRig Fly;
	Fly.AddLandmarks(1);
	// The landmark's anchor is at 300, so a point at 750 shows that the terrain height replaced
	// it.
	Fly.Rig.AddFlatTerrain(750.f);
	Fly.Camera().PickFlyOverTarget();
	EXPECT_EQ(Fly.Camera().FlyOverLandmark, 0);
	EXPECT_DOUBLE_EQ(Fly.Camera().FlyOverPoint.Z, 750.0);
}

// ---------------------------------------------------------------------------
// The shot clock and the fade.

struct FFadeCase
{
	const char* Label;
	float Time;
	// 1 is black and 0 is clear. The fade lasts 0.55 seconds at each end, so 0.275 seconds from
	// either end gives 0.5.
	float Fade;
	bool bNewShot;
};

class FlyOverFade : public testing::TestWithParam<FFadeCase>
{
};

TEST_P(FlyOverFade, BlackAtBothEndsOfANineSecondShot)
{
	const FFadeCase& Case = GetParam();
	FFlyRig Fly;
	Fly.AddLandmarks(2);
	ACityCamera& Camera = Fly.Camera();
	Camera.StartFlyOver();
	Camera.ShotDuration = 9.f;
	Camera.ShotTime = Case.Time;
	// A step of 0 leaves the clock at the time the case set, so the fade is measured at exactly
	// that moment.
	Camera.TickFlyOver(Fly.Controller(), 0.f);
	EXPECT_NEAR(Camera.FlyOverFade, Case.Fade, 1e-5);
	if (Case.bNewShot)
	{
		EXPECT_EQ(Camera.ShotTime, 0.f) << "the cut happens in the frame that reaches the end";
	}
	else
	{
		// Shows that no cut happened, as a new shot would have put the clock back to 0.
		EXPECT_EQ(Camera.ShotTime, Case.Time);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, FlyOverFade,
    testing::Values(FFadeCase{"Start", 0.f, 1.f, false}, FFadeCase{"HalfIn", 0.275f, 0.5f, false},
        FFadeCase{"ClearIn", 0.55f, 0.f, false}, FFadeCase{"Middle", 4.5f, 0.f, false},
        FFadeCase{"ClearOut", 8.45f, 0.f, false}, FFadeCase{"HalfOut", 8.725f, 0.5f, false},
        FFadeCase{"End", 9.f, 1.f, true}),
    [](const testing::TestParamInfo<FFadeCase>& Info) { return std::string(Info.param.Label); });

TEST(FlyOverClock, LongFramesAdvanceATenthAndTheShotEndsOnTheFrameThatReachesIt)
{
	// Every frame lasts half a second, but the clock is expected to count only 0.1 of it.
	FFlyRig Fly(0.5f);
	Fly.AddLandmarks(2);
	ACityCamera& Camera = Fly.Camera();
	Camera.StartFlyOver();
	Camera.ShotDuration = 1.f;
	Fly.Rig.World.RunFrame();
	EXPECT_FLOAT_EQ(Camera.ShotTime, 0.1f);
	// Nine frames in all make 0.9, still short of the one-second shot. The tolerance covers the
	// rounding of repeated sums.
	Fly.Rig.World.RunFrames(8);
	EXPECT_NEAR(Camera.ShotTime, 0.9f, 1e-5);
	Fly.Rig.World.RunFrame();
	EXPECT_EQ(Camera.ShotTime, 0.f);
	// A newly drawn length has replaced the one second set above.
	EXPECT_GE(Camera.ShotDuration, 9.f);
	EXPECT_FLOAT_EQ(Camera.FlyOverFade, 1.f);
}

// ---------------------------------------------------------------------------
// Stop keys and clicks.

struct FFlyKeyCase
{
	const char* Label;
	FKey Key;
	bool bCredits;
	// Whether the fly-over goes on after the key. With the credits open, a stop key closes them
	// and does nothing more.
	bool bStillFlying;
	bool bCreditsAfter;
};

class FlyOverStopKeys : public testing::TestWithParam<FFlyKeyCase>
{
};

TEST_P(FlyOverStopKeys, EndTheFlyOverOrCloseTheCredits)
{
	const FFlyKeyCase& Case = GetParam();
	FFlyRig Fly;
	Fly.AddLandmarks(2);
	ACityCamera& Camera = Fly.Camera();
	Camera.StartFlyOver();
	// The fly-over is already running when the key arrives, so the result does not depend on its
	// first frame.
	Fly.Rig.World.RunFrames(2);
	Camera.bCreditsShown = Case.bCredits;
	Fly.Rig.World.TapKey(Case.Key);
	// The tapped key takes effect in the frame that follows.
	Fly.Rig.World.RunFrame();
	EXPECT_EQ(Camera.bFlyOverActive, Case.bStillFlying);
	EXPECT_EQ(Camera.bCreditsShown, Case.bCreditsAfter);
	if (!Case.bStillFlying)
	{
		EXPECT_TRUE(Camera.bMenuShown);
		// The fade has to be cleared on the way out, or the menu could stay darkened by a shot
		// that was near its end.
		EXPECT_EQ(Camera.FlyOverFade, 0.f);
		EXPECT_EQ(Camera.GetLens()->ProjectionMode, ECameraProjectionMode::Orthographic);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, FlyOverStopKeys,
    testing::Values(FFlyKeyCase{"SpaceBar", EKeys::SpaceBar, false, false, false},
        FFlyKeyCase{"Escape", EKeys::Escape, false, false, false},
        FFlyKeyCase{"Enter", EKeys::Enter, false, false, false},
        FFlyKeyCase{"BackSpace", EKeys::BackSpace, false, false, false},
        FFlyKeyCase{"PadA", EKeys::Gamepad_FaceButton_Bottom, false, false, false},
        FFlyKeyCase{"PadB", EKeys::Gamepad_FaceButton_Right, false, false, false},
        FFlyKeyCase{"PadStart", EKeys::Gamepad_Special_Right, false, false, false},
        FFlyKeyCase{"PadBWithCreditsOnlyClosesThem", EKeys::Gamepad_FaceButton_Right, true, true, false},
        // Home is not a stop key of the fly-over (it is of the ride).
        FFlyKeyCase{"HomeFliesOn", EKeys::Home, false, true, false},
        FFlyKeyCase{"EscapeWithCreditsOnlyClosesThem", EKeys::Escape, true, true, false},
        FFlyKeyCase{"SpaceWithCreditsOnlyClosesThem", EKeys::SpaceBar, true, true, false}),
    [](const testing::TestParamInfo<FFlyKeyCase>& Info) { return std::string(Info.param.Label); });

TEST(FlyOverClicks, AClickOnNothingEndsTheFlyOver)
{
	FFlyRig Fly;
	Fly.AddLandmarks(2);
	ACityCamera& Camera = Fly.Camera();
	Camera.StartFlyOver();
	Fly.Rig.World.MoveMouse(700.f, 400.f);
	Fly.Rig.World.RunFrame();
	// Moving the mouse alone must not end the fly-over; this makes sure that the click below is
	// what does.
	ASSERT_TRUE(Camera.bFlyOverActive);
	Fly.Rig.World.TapKey(EKeys::LeftMouseButton);
	Fly.Rig.World.RunFrame();
	EXPECT_FALSE(Camera.bFlyOverActive);
	EXPECT_TRUE(Camera.bMenuShown);
}

// ---------------------------------------------------------------------------
// Twenty shots over the demo city at a fixed step, traffic on.

TEST(FlyOverDemoCity, TwentyShotsNeverBelowTheFloorsNeverNaN)
{
	// A step of 0.1 is the most the shot clock counts for a frame, so shots run at full speed with
	// the fewest frames.
	FCameraRig Rig(StepOf(0.1f));
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera& Camera = *Rig.Camera;
	ASSERT_TRUE(Camera.bCityLoaded);
	const ACityModel& City = *Camera.City;
	// The terrain check in the loop needs a grid to read heights from.
	ASSERT_FALSE(City.TerrainSamples.IsEmpty());
	// Seeded right before the start, so draws made during the start-up do not shift the first
	// pick.
	std::srand(SomeSeed);
	Camera.StartFlyOver();
	// The start has already picked the first shot, so the count begins at 1 and the loop ends when
	// the 21st begins.
	int32 Shots = 1;
	int32 LandmarkShots = 0;
	int32 Frames = 0;
	float LastTime = Camera.ShotTime;
	// A shot lasts at most 14 seconds, or 140 frames. Allowing 150 for each of the 20 leaves some
	// slack and still stops the loop if the shots never change.
	while (Shots <= 20 && Frames < 20 * 150)
	{
		ASSERT_TRUE(Rig.World.RunFrame());
		++Frames;
		// The clock only runs backwards when a new shot resets it, so a drop marks a cut.
		if (Camera.ShotTime < LastTime)
		{
			++Shots;
			LandmarkShots += Camera.FlyOverLandmark >= 0;
		}
		LastTime = Camera.ShotTime;
		const FVector C = Camera.GetActorLocation();
		ASSERT_TRUE(std::isfinite(C.X) && std::isfinite(C.Y) && std::isfinite(C.Z)) << "frame " << Frames;
		ASSERT_FALSE(Camera.GetActorRotation().ContainsNaN()) << "frame " << Frames;
		ASSERT_TRUE(std::isfinite(Camera.FlyOverFade));
		// Also holds in the frame of a cut: the point already belongs to the new shot there, so
		// the camera must have moved to it as well.
		ASSERT_GE(C.Z, Camera.FlyOverPoint.Z + 2200.0 - 1e-3) << "frame " << Frames;
		// Measured against the ground beneath the camera, which can be higher than the ground at
		// the point it circles.
		ASSERT_GE(C.Z, City.TerrainHeight(C) + 2200.0 - 1e-3) << "frame " << Frames;
		ASSERT_GE(Camera.FlyOverFade, 0.f);
		ASSERT_LE(Camera.FlyOverFade, 1.f);
	}
	// Fails if the frame limit ended the loop before twenty shots had run to their end.
	EXPECT_GT(Shots, 20) << "only " << Shots << " shots in " << Frames << " frames";
	EXPECT_GT(LandmarkShots, 0);
	EXPECT_TRUE(Camera.bFlyOverActive);
}
