// The ride along the driving loop: its start, the stop keys, the seat, the
// pace wheel, the lift stops (with the mended resume and ordering faults), the
// view weight around a stop, the car's visibility, and one whole lap of the
// demo loop at a fixed step.

#include "CameraTestRig.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"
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
	constexpr float LoopLength = 100000.f; // 100 points 10 m apart

	FRigOptions StepOf(float Seconds)
	{
		FRigOptions Options;
		Options.FixedDeltaSeconds = Seconds;
		return Options;
	}

	FRouteStop MakeStop(int32 Landmark, float S, float Resume, bool bLift)
	{
		FRouteStop Stop;
		Stop.Landmark = Landmark;
		Stop.S = S;
		Stop.Resume = Resume;
		Stop.bLift = bLift;
		return Stop;
	}

	// A hand-made city with a loop of Points points 10 m apart running north
	// along y = 0 (its last segment closes back to the first point), all at
	// Speed cm/s, two landmarks beside it, and the given stops.
	struct FRideRig
	{
		explicit FRideRig(float StepSeconds = 0.1f, int32 Points = 100, float Speed = 1000.f, float Step = 1000.f)
		    : Rig(StepOf(StepSeconds))
		{
			if (!Rig.Start())
			{
				ADD_FAILURE() << "the rig did not start";
				return;
			}
			Rig.LoadHandMadeCity(500000.0, 500000.0);
			Rig.AddLandmark(TEXT("way/1"), FVector(20000.0, 4000.0, 1500.0));
			Rig.AddLandmark(TEXT("way/2"), FVector(60000.0, -3000.0, 0.0));
			for (int32 I = 0; I < Points; ++I)
			{
				Rig.City->RoutePoints.Add(FVector(Step * I, 0.0, 0.0));
				Rig.City->RouteSpeeds.Add(Speed);
			}
			Rig.City->RouteStep = Step;
		}

		// A car mesh like the loop reader makes: hidden, registered with the model.
		UProceduralMeshComponent* AddCar()
		{
			UProceduralMeshComponent* Car = NewObject<UProceduralMeshComponent>(Rig.City);
			Car->SetupAttachment(Rig.City->GetRootComponent());
			Car->SetVisibility(false, true);
			Car->RegisterComponent();
			Rig.City->Car = Car;
			return Car;
		}

		ACityCamera& Camera() { return *Rig.Camera; }
		APlayerController* Controller() { return Rig.World.GetPlayerController(); }

		FCameraRig Rig;
	};

	// The phase sequence of a ride, one entry per change, with the frame it happened in.
	struct FPhaseChange
	{
		int32 Frame;
		int32 From;
		int32 To;
	};
} // namespace

// ---------------------------------------------------------------------------
// Start.

struct FUnusableLoopCase
{
	const char* Label;
	int32 Points;
	float Step;
	bool bStops;
	bool bLoaded;
};

class RideUnusableLoop : public testing::TestWithParam<FUnusableLoopCase>
{
};

TEST_P(RideUnusableLoop, StartDoesNothing)
{
	const FUnusableLoopCase& Case = GetParam();
	FRideRig Ride(0.1f, Case.Points, 1000.f, Case.Step);
	if (Case.bStops)
	{
		Ride.Rig.City->RouteStops.Add(MakeStop(0, 5000.f, 5000.f, false));
	}
	ACityCamera& Camera = Ride.Camera();
	Camera.bCityLoaded = Case.bLoaded;
	Camera.bMenuShown = true;
	Camera.MenuSelection = 3;
	Camera.StartRide();
	EXPECT_FALSE(Camera.bRideActive);
	EXPECT_TRUE(Camera.bMenuShown);
	EXPECT_EQ(Camera.MenuSelection, 3);
	EXPECT_EQ(Camera.GetLens()->ProjectionMode, ECameraProjectionMode::Orthographic);
}

INSTANTIATE_TEST_SUITE_P(Cases, RideUnusableLoop,
    testing::Values(FUnusableLoopCase{"EightPoints", 8, 1000.f, true, true},
        FUnusableLoopCase{"ZeroStep", 100, 0.f, true, true}, FUnusableLoopCase{"NegativeStep", 100, -5.f, true, true},
        FUnusableLoopCase{"NoStops", 100, 1000.f, false, true},
        FUnusableLoopCase{"CityNotLoaded", 100, 1000.f, true, false}),
    [](const testing::TestParamInfo<FUnusableLoopCase>& Info) { return std::string(Info.param.Label); });

TEST(RideStart, EightyMetresBeforeTheFirstStopWrappingRound)
{
	FRideRig Ride(0.1f, 100);
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 5000.f, 5000.f, true));
	ACityCamera& Camera = Ride.Camera();
	Camera.bMenuShown = true;
	Camera.bTourActive = true;
	Camera.bFlyOverActive = true;
	Camera.FlyOverFade = 0.7f;
	Camera.FocusedLandmark = 1;
	Camera.MenuSelection = 2;
	Camera.CurrentStreet = TEXT("Old Street");
	Camera.RidePace = 2.f;
	Camera.RideTravelled = 123.f;
	Camera.StartRide();

	EXPECT_TRUE(Camera.bRideActive);
	EXPECT_FALSE(Camera.bMenuShown);
	EXPECT_FALSE(Camera.bTourActive);
	EXPECT_FALSE(Camera.bFlyOverActive);
	EXPECT_EQ(Camera.FlyOverFade, 0.f);
	EXPECT_EQ(Camera.FocusedLandmark, -1);
	EXPECT_EQ(Camera.MenuSelection, 0);
	EXPECT_TRUE(Camera.CurrentStreet.IsEmpty());
	EXPECT_FLOAT_EQ(Camera.RideDistance, 97000.f);
	EXPECT_EQ(Camera.RidePace, 1.f);
	EXPECT_EQ(Camera.RideTravelled, 0.f);
	EXPECT_EQ(Camera.RideNextStop, 0);
	EXPECT_EQ(Camera.RidePhase, 0);
	EXPECT_EQ(Camera.GetLens()->ProjectionMode, ECameraProjectionMode::Perspective);
	EXPECT_FLOAT_EQ(Camera.GetLens()->FieldOfView, 74.f);
	// The view starts along the loop's heading: north.
	EXPECT_NEAR(Camera.RideView.Yaw, 0.0, 1e-6);
	EXPECT_EQ(Camera.RideView.Roll, 0.0);

	// Driving on, the distance wraps past the end of the loop into [0, L) and
	// the car halts at the stop 5000 cm into the next lap.
	bool bWrapped = false;
	float Previous = Camera.RideDistance;
	for (int32 Frame = 0; Frame < 400 && Camera.RidePhase == 0; ++Frame)
	{
		Ride.Rig.World.RunFrame();
		ASSERT_GE(Camera.RideDistance, 0.f);
		ASSERT_LT(Camera.RideDistance, LoopLength);
		bWrapped = bWrapped || Camera.RideDistance < Previous;
		Previous = Camera.RideDistance;
	}
	EXPECT_TRUE(bWrapped);
	EXPECT_EQ(Camera.RidePhase, 1);
	EXPECT_NEAR(Camera.RideDistance, 5000.f, 100.f);
	EXPECT_NEAR(Camera.RideTravelled, 8000.f, 100.f);
}

TEST(RideStart, NinePointsAreEnough)
{
	FRideRig Ride(0.1f, 9);
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 5000.f, 5000.f, false));
	Ride.Camera().StartRide();
	EXPECT_TRUE(Ride.Camera().bRideActive);
	EXPECT_FLOAT_EQ(Ride.Camera().RideDistance, 6000.f);
}

// ---------------------------------------------------------------------------
// Keys and clicks.

struct FStopKeyCase
{
	const char* Label;
	FKey Key;
	bool bCredits;
	bool bStillRiding;
	bool bCreditsAfter;
};

class RideStopKeys : public testing::TestWithParam<FStopKeyCase>
{
};

TEST_P(RideStopKeys, EndTheRideOrCloseTheCredits)
{
	const FStopKeyCase& Case = GetParam();
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 30000.f, 30000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	Ride.Rig.World.RunFrames(3);
	Camera.bCreditsShown = Case.bCredits;
	Ride.Rig.World.TapKey(Case.Key);
	Ride.Rig.World.RunFrame();
	EXPECT_EQ(Camera.bRideActive, Case.bStillRiding);
	EXPECT_EQ(Camera.bCreditsShown, Case.bCreditsAfter);
	if (!Case.bStillRiding)
	{
		EXPECT_TRUE(Camera.bMenuShown);
		EXPECT_EQ(Camera.GetLens()->ProjectionMode, ECameraProjectionMode::Orthographic);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, RideStopKeys,
    testing::Values(FStopKeyCase{"SpaceBar", EKeys::SpaceBar, false, false, false},
        FStopKeyCase{"Escape", EKeys::Escape, false, false, false},
        FStopKeyCase{"Enter", EKeys::Enter, false, false, false},
        FStopKeyCase{"Home", EKeys::Home, false, false, false},
        FStopKeyCase{"BackSpace", EKeys::BackSpace, false, false, false},
        FStopKeyCase{"OtherKeyRidesOn", EKeys::W, false, true, false},
        FStopKeyCase{"PadB", EKeys::Gamepad_FaceButton_Right, false, false, false},
        FStopKeyCase{"PadStart", EKeys::Gamepad_Special_Right, false, false, false},
        FStopKeyCase{"PadAWithCreditsClosesThem", EKeys::Gamepad_FaceButton_Bottom, true, true, false},
        FStopKeyCase{"EscapeWithCreditsOnlyClosesThem", EKeys::Escape, true, true, false},
        FStopKeyCase{"HomeWithCreditsOnlyClosesThem", EKeys::Home, true, true, false}),
    [](const testing::TestParamInfo<FStopKeyCase>& Info) { return std::string(Info.param.Label); });

TEST(RideInput, ClickOnNothingRidesOnAndVSwitchesTheSeatBothWays)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 30000.f, 30000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.bDriverSeat = false;
	Camera.StartRide();
	Ride.Rig.World.MoveMouse(700.f, 400.f);
	Ride.Rig.World.RunFrame();
	const float Before = Camera.RideTravelled;
	Ride.Rig.World.TapKey(EKeys::LeftMouseButton);
	Ride.Rig.World.RunFrame();
	EXPECT_TRUE(Camera.bRideActive);
	EXPECT_GT(Camera.RideTravelled, Before);

	Ride.Rig.World.TapKey(EKeys::V);
	Ride.Rig.World.RunFrame();
	EXPECT_TRUE(Camera.bDriverSeat);
	Ride.Rig.World.TapKey(EKeys::V);
	Ride.Rig.World.RunFrame();
	EXPECT_FALSE(Camera.bDriverSeat);

	// Gamepad Y switches it too.
	Ride.Rig.World.TapKey(EKeys::Gamepad_FaceButton_Top);
	Ride.Rig.World.RunFrame();
	EXPECT_TRUE(Camera.bDriverSeat);
	Ride.Rig.World.TapKey(EKeys::Gamepad_FaceButton_Top);
	Ride.Rig.World.RunFrame();
	EXPECT_FALSE(Camera.bDriverSeat);

	// The seat is kept from one ride to the next.
	Ride.Rig.World.TapKey(EKeys::V);
	Ride.Rig.World.RunFrame();
	Camera.BackToMenu();
	Camera.StartRide();
	EXPECT_TRUE(Camera.bDriverSeat);
}

struct FPaceCase
{
	const char* Label;
	std::vector<int32> Frames; // notches per frame: +1 up, -1 down, 0 both in that frame
	float Expected;
};

class RidePaceWheel : public testing::TestWithParam<FPaceCase>
{
};

TEST_P(RidePaceWheel, StepsByAQuarterWithinLimits)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 30000.f, 30000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	for (const int32 Notch : GetParam().Frames)
	{
		if (Notch == 0)
		{
			Ride.Rig.World.ScrollWheel(1);
			Ride.Rig.World.ScrollWheel(-1);
		}
		else
		{
			Ride.Rig.World.ScrollWheel(Notch);
		}
		Ride.Rig.World.RunFrame();
	}
	EXPECT_NEAR(Camera.RidePace, GetParam().Expected, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, RidePaceWheel,
    testing::Values(FPaceCase{"UpTwice", {1, 1}, 1.5625f}, FPaceCase{"UpEightTimes", {1, 1, 1, 1, 1, 1, 1, 1}, 3.f},
        FPaceCase{"DownFiveTimes", {-1, -1, -1, -1, -1}, 0.4f}, FPaceCase{"BothInOneFrame", {0}, 1.f},
        FPaceCase{"UpThenDown", {1, -1}, 1.f}, FPaceCase{"DownFromTheTopLimit", {1, 1, 1, 1, 1, 1, 1, 1, -1}, 2.4f}),
    [](const testing::TestParamInfo<FPaceCase>& Info) { return std::string(Info.param.Label); });

TEST(RideStep, AFrameOfHalfASecondAdvancesAsATenth)
{
	FRideRig Ride(0.5f);
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 30000.f, 30000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	const float Start = Camera.RideDistance;
	Ride.Rig.World.RunFrame();
	// Speed eases by 2.5 x 0.1 of the way to 1000 cm/s, then moves for 0.1 s.
	EXPECT_FLOAT_EQ(Camera.RideSpeed, 250.f);
	EXPECT_FLOAT_EQ(Camera.RideTravelled, 25.f);
	EXPECT_FLOAT_EQ(Camera.RideDistance, Start + 25.f);
}

// ---------------------------------------------------------------------------
// Lift stops.

namespace
{
	// Drives until the ride has halted and come down again at its current
	// stop (or MaxFrames), recording the phase changes.
	std::vector<FPhaseChange> RideThroughOneLift(FRideRig& Ride, int32 MaxFrames = 2000)
	{
		ACityCamera& Camera = Ride.Camera();
		std::vector<FPhaseChange> Changes;
		int32 Phase = Camera.RidePhase;
		for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
		{
			const float Travelled = Camera.RideTravelled;
			Ride.Rig.World.RunFrame();
			EXPECT_GE(Camera.RideTravelled, Travelled) << "frame " << Frame;
			EXPECT_GE(Camera.RideDistance, 0.f) << "frame " << Frame;
			EXPECT_LT(Camera.RideDistance, LoopLength) << "frame " << Frame;
			if (Camera.RidePhase != 0 && Phase != 0)
			{
				EXPECT_EQ(Camera.RideSpeed, 0.f) << "the car stands still while lifted";
			}
			if (Camera.RidePhase != Phase)
			{
				Changes.push_back({Frame, Phase, Camera.RidePhase});
				Phase = Camera.RidePhase;
				if (Phase == 0)
				{
					break;
				}
			}
		}
		return Changes;
	}
} // namespace

TEST(RideLift, RisesHaltsAndComesDownOnItsTimeline)
{
	FRideRig Ride;
	UProceduralMeshComponent* Car = Ride.AddCar();
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, 26000.f, true));
	Ride.Rig.City->RouteStops.Add(MakeStop(1, 60000.f, 60000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();

	const std::vector<FPhaseChange> Changes = RideThroughOneLift(Ride);
	ASSERT_EQ(Changes.size(), 4u);
	EXPECT_EQ(Changes[0].To, 1);
	EXPECT_EQ(Changes[1].To, 2);
	EXPECT_EQ(Changes[2].To, 3);
	EXPECT_EQ(Changes[3].To, 0);
	// 0.1 s frames: 26 frames to rise (2.6 s), 45 to halt (4.5 s; one more when
	// the float countdown lands just above 0), 26 to come down.
	EXPECT_EQ(Changes[1].Frame - Changes[0].Frame, 26);
	EXPECT_NEAR(Changes[2].Frame - Changes[1].Frame, 45, 1);
	EXPECT_EQ(Changes[3].Frame - Changes[2].Frame, 26);
	// The car was moved to the resume point while up, and the jump counts as travelled.
	EXPECT_FLOAT_EQ(Camera.RideDistance, 26000.f);
	// Up to one step (100 cm) past the stop before the halt.
	EXPECT_NEAR(Camera.RideTravelled, 20000.f - 12000.f + 6000.f + 50.f, 51.f);
	EXPECT_EQ(Camera.RideNextStop, 1);
	EXPECT_EQ(Camera.RideLift, 0.f);
	// During the halt the view weight fell back to 0.
	EXPECT_LT(Camera.RideFollowBlend, 0.01f);
	ExpectNear(Car->GetComponentLocation(), FVector(26000.0, 0.0, 0.0), 1e-3, "car at the resume point");
}

TEST(RideLift, TheLiftedCameraRisesBeyondTheCarAwayFromTheLandmarkAndLooksAtIt)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, 20000.f, true));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	Ride.Rig.World.RunUntil([&] { return Camera.RidePhase == 2; }, 2000);
	ASSERT_EQ(Camera.RidePhase, 2);
	Ride.Rig.World.RunFrames(40);
	// Landmark 0 stands at (20000, 4000, 1500): the camera is 45 m to the west of
	// the car (away from it) and 60 m above the landmark, which is higher than the car.
	ExpectNear(Camera.GetActorLocation(), FVector(20000.0, -4500.0, 7500.0), 1.0, "lifted camera");
	const FVector Forward = Camera.GetActorRotation().Vector();
	const FVector ToLandmark = (FVector(20000.0, 4000.0, 1500.0) - Camera.GetActorLocation()).GetSafeNormal();
	EXPECT_GT(Forward | ToLandmark, 0.999);
	EXPECT_EQ(Camera.GetActorRotation().Roll, 0.0);
}

TEST(RideLift, AResumeBeforeTheStopMovesTheCarBackWithoutLosingDistance)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, 15000.f, true));
	Ride.Rig.City->RouteStops.Add(MakeStop(1, 60000.f, 60000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	const std::vector<FPhaseChange> Changes = RideThroughOneLift(Ride);
	ASSERT_EQ(Changes.size(), 4u);
	EXPECT_FLOAT_EQ(Camera.RideDistance, 15000.f);
	EXPECT_NEAR(Camera.RideTravelled, 8050.f, 51.f);
	EXPECT_EQ(Camera.RideNextStop, 1);
}

TEST(RideLift, ANegativeResumeLandsInsideTheLoop)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, -5000.f, true));
	Ride.Rig.City->RouteStops.Add(MakeStop(1, 60000.f, 60000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	RideThroughOneLift(Ride); // checks [0, L) in every frame
	EXPECT_FLOAT_EQ(Camera.RideDistance, 95000.f);
}

TEST(RideLift, AStartBeforeTheLoopBeginningLandsInsideTheLoop)
{
	FRideRig Ride;
	// A first stop whose start point lies more than a lap before the loop's beginning.
	Ride.Rig.City->RouteStops.Add(MakeStop(0, -97000.f, -97000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	EXPECT_GE(Camera.RideDistance, 0.f);
	EXPECT_LT(Camera.RideDistance, LoopLength);
	EXPECT_NEAR(Camera.RideDistance, 95000.f, 0.01f);
}

TEST(RideLift, ALiftStopBehindTheCarIsPassedWithoutAHaltOrAJumpBack)
{
	// Stops out of order: after the first one the lift stop lies 10 m before it.
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(1, 30000.f, 30000.f, false));
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, 20000.f, true));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	Ride.Rig.World.RunUntil([&] { return Camera.RideDistance > 34000.f; }, 2000);
	for (int32 Frame = 0; Frame < 100; ++Frame)
	{
		const float Before = Camera.RideDistance;
		Ride.Rig.World.RunFrame();
		ASSERT_EQ(Camera.RidePhase, 0) << "frame " << Frame;
		ASSERT_GT(Camera.RideDistance, Before) << "frame " << Frame;
	}
}

TEST(RideLift, AResumeJumpPastTheNextLiftStopTakesTheStopAfterIt)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 10000.f, 30000.f, true));
	Ride.Rig.City->RouteStops.Add(MakeStop(1, 20000.f, 20000.f, true));
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 40000.f, 40000.f, true));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	ASSERT_EQ(RideThroughOneLift(Ride).size(), 4u);
	EXPECT_FLOAT_EQ(Camera.RideDistance, 30000.f);
	EXPECT_EQ(Camera.RideNextStop, 2) << "the stop at 20000 was jumped over: passed";
	// The next halt is at 40000, in this lap.
	Ride.Rig.World.RunUntil([&] { return Camera.RidePhase == 1; }, 400);
	EXPECT_EQ(Camera.RidePhase, 1);
	EXPECT_EQ(Camera.RideNextStop, 2);
	EXPECT_NEAR(Camera.RideDistance, 40000.f, 200.f);
}

TEST(RideLift, TheOnlyLiftStopWithItsResumeAtItselfHaltsOncePerLap)
{
	FRideRig Ride;
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, 20000.f, true));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	ASSERT_EQ(RideThroughOneLift(Ride).size(), 4u);
	EXPECT_FLOAT_EQ(Camera.RideDistance, 20000.f);
	// It drives on rather than lifting again where it stands; the next halt
	// comes a lap later (100 s at 10 m/s).
	int32 Frames = 0;
	while (Camera.RidePhase == 0 && Frames < 2000)
	{
		Ride.Rig.World.RunFrame();
		++Frames;
	}
	EXPECT_EQ(Camera.RidePhase, 1);
	EXPECT_GT(Frames, 950);
	EXPECT_NEAR(Camera.RideDistance, 20000.f, 200.f);
}

// ---------------------------------------------------------------------------
// The view weight around a stop without lift: the car stands still (speed 0)
// at a given distance from the stop and the weight settles.

// Its own name: a parameter type shares its name with no other test file of this
// program (two shapes under one name break the parameter tables at link time).
struct FTurningWindowCase
{
	const char* Label;
	float Ahead; // cm from the car to the stop; negative: the stop lies behind
	float Expected;
	int32 NextStop;
};

class RideTurningWindow : public testing::TestWithParam<FTurningWindowCase>
{
};

TEST_P(RideTurningWindow, WeightSettlesAtItsAim)
{
	const FTurningWindowCase& Case = GetParam();
	FRideRig Ride(0.1f, 100, 0.f);
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 50000.f, 50000.f, false));
	Ride.Rig.City->RouteStops.Add(MakeStop(1, 80000.f, 80000.f, false));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	Camera.RideDistance = 50000.f - Case.Ahead;
	Ride.Rig.World.RunFrames(120);
	EXPECT_EQ(Camera.RideNextStop, Case.NextStop);
	EXPECT_NEAR(Camera.RideFollowBlend, Case.Expected, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, RideTurningWindow,
    testing::Values(FTurningWindowCase{"FarAhead", 20000.f, 0.f, 0},
        FTurningWindowCase{"SeventyMetresAhead", 7000.f, 0.f, 0}, FTurningWindowCase{"HalfwayIn", 4250.f, 0.5f, 0},
        FTurningWindowCase{"FifteenMetresAhead", 1500.f, 1.f, 0}, FTurningWindowCase{"AtTheStop", 0.f, 1.f, 0},
        FTurningWindowCase{"SixMetresBehind", -600.f, 1.f, 0},
        // Behind counts 2.2 times: 25 m behind weighs like 55 m ahead.
        FTurningWindowCase{"TwentyFiveMetresBehind", -2500.f, 0.1825695f, 0},
        // Past 30 m behind the next stop, 270 m ahead, takes over.
        FTurningWindowCase{"ThirtyOneMetresBehind", -3100.f, 0.f, 1}),
    [](const testing::TestParamInfo<FTurningWindowCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The car from the driver's seat.

TEST(RideSeat, TheCarIsHiddenFromTheDriversSeatExceptWhileLifted)
{
	FRideRig Ride;
	UProceduralMeshComponent* Car = Ride.AddCar();
	Ride.Rig.City->RouteStops.Add(MakeStop(0, 20000.f, 20000.f, true));
	ACityCamera& Camera = Ride.Camera();
	Camera.StartRide();
	Ride.Rig.World.RunFrame();
	EXPECT_TRUE(Car->IsVisible()) << "outside view";

	Camera.bDriverSeat = true;
	Ride.Rig.World.RunFrame();
	EXPECT_FALSE(Car->IsVisible()) << "driver's seat";
	// The seat: 5 cm forward, 36 cm left and 128 cm up from the car, heading north.
	ExpectNear(Camera.GetActorLocation() - Car->GetComponentLocation(), FVector(5.0, -36.0, 128.0), 1e-3, "seat");

	bool bSeenLifted = false;
	for (int32 Frame = 0; Frame < 2000; ++Frame)
	{
		Ride.Rig.World.RunFrame();
		if (Camera.RideLift > 0.f)
		{
			bSeenLifted = true;
			ASSERT_TRUE(Car->IsVisible()) << "frame " << Frame << " phase " << Camera.RidePhase;
		}
		else
		{
			ASSERT_FALSE(Car->IsVisible()) << "frame " << Frame << " phase " << Camera.RidePhase;
			if (bSeenLifted)
			{
				break;
			}
		}
	}
	EXPECT_TRUE(bSeenLifted);
	Camera.BackToMenu();
	EXPECT_FALSE(Car->IsVisible());
}

// ---------------------------------------------------------------------------
// One whole lap of the demo loop at a fixed step of 0.1 s, traffic on.

TEST(RideDemoLap, EveryLiftStopRisesHaltsAndDescendsOnce)
{
	FCameraRig Rig(StepOf(0.1f));
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera& Camera = *Rig.Camera;
	ASSERT_TRUE(Camera.bCityLoaded);
	const ACityModel& City = *Camera.City;
	const int32 StopCount = City.RouteStops.Num();
	const float Length = float(City.RoutePoints.Num()) * City.RouteStep;
	ASSERT_GT(StopCount, 0);
	Camera.StartRide();
	ASSERT_TRUE(Camera.bRideActive);

	// Per stop: the phase changes seen while it was the current stop.
	std::vector<std::vector<int32>> Seen(StopCount);
	std::vector<bool> Taken(StopCount, false);
	int32 Phase = 0;
	int32 Frames = 0;
	while (Camera.RideTravelled < Length && Frames < 20000)
	{
		const float Travelled = Camera.RideTravelled;
		const int32 Stop = Camera.RideNextStop;
		Taken[Stop] = true;
		ASSERT_TRUE(Rig.World.RunFrame());
		++Frames;
		ASSERT_GE(Camera.RideDistance, 0.f) << "frame " << Frames;
		ASSERT_LT(Camera.RideDistance, Length) << "frame " << Frames;
		ASSERT_GE(Camera.RideTravelled, Travelled) << "frame " << Frames;
		const FVector At = Camera.GetActorLocation();
		ASSERT_TRUE(std::isfinite(At.X) && std::isfinite(At.Y) && std::isfinite(At.Z)) << "frame " << Frames;
		ASSERT_FALSE(Camera.GetActorRotation().ContainsNaN()) << "frame " << Frames;
		if (Camera.RidePhase != Phase)
		{
			Seen[Stop].push_back(Camera.RidePhase);
			Phase = Camera.RidePhase;
		}
	}
	EXPECT_GE(Camera.RideTravelled, Length) << "the lap did not end in " << Frames << " frames";
	EXPECT_GT(Frames, 6000);
	int32 Lifts = 0;
	for (int32 I = 0; I < StopCount; ++I)
	{
		EXPECT_TRUE(Taken[I]) << "stop " << I << " was never the next stop";
		if (City.RouteStops[I].bLift)
		{
			++Lifts;
			EXPECT_EQ(Seen[I], (std::vector<int32>{1, 2, 3, 0})) << "lift stop " << I;
		}
		else
		{
			EXPECT_TRUE(Seen[I].empty()) << "stop " << I << " has no lift";
		}
	}
	EXPECT_GE(Lifts, 1);
	EXPECT_FALSE(Camera.CurrentStreet.IsEmpty()) << "the loop runs on named streets";
}
