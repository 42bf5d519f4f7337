// The angle difference shared with the traffic and the activities, and the
// traffic focus, radius and player car that each activity hands the traffic.

#include "CameraTestRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using CameraTest::ExpectNear;
using CameraTest::FCameraRig;

// ---------------------------------------------------------------------------
// DeltaAngleDegrees: B - A wrapped into [-180, 180].

struct FAngleCase
{
	// The difference runs from A to B, so swapping the two flips the sign of the result.
	float A;
	float B;
	float Expected;
};

class CameraDeltaAngle : public testing::TestWithParam<FAngleCase>
{
};

TEST_P(CameraDeltaAngle, WrapsTheDifference)
{
	// The sign at the ends matters although 180 and -180 face the same way. From 0 to 540 the
	// difference loses one turn and gives 180, while from 90 to -90 it is already -180 and stays
	// so.
	EXPECT_FLOAT_EQ(DeltaAngleDegrees(GetParam().A, GetParam().B), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraDeltaAngle,
	testing::Values(FAngleCase{0.f, 190.f, -170.f}, FAngleCase{0.f, -190.f, 170.f}, FAngleCase{0.f, 540.f, 180.f},
		FAngleCase{0.f, -540.f, -180.f}, FAngleCase{37.5f, 37.5f, 0.f},
		// The two ends of the range come back unchanged, whichever sign.
		FAngleCase{0.f, 180.f, 180.f}, FAngleCase{0.f, -180.f, -180.f}, FAngleCase{90.f, -90.f, -180.f},
		// Several turns away, and just past the ends.
		FAngleCase{10.f, 10.f + 720.f + 30.f, 30.f}, FAngleCase{10.f, 10.f - 720.f - 30.f, -30.f},
		FAngleCase{0.f, 181.f, -179.f}, FAngleCase{0.f, -181.f, 179.f}, FAngleCase{170.f, -170.f, 20.f},
		FAngleCase{-170.f, 170.f, -20.f}, FAngleCase{0.f, 900.f, 180.f}, FAngleCase{0.f, -900.f, -180.f}));

// ---------------------------------------------------------------------------
// The traffic frame of each activity.

struct FTrafficCase
{
	const char* Label;
	// Runs after the shared camera values are set, so a case can override them and needs to name
	// only what it changes.
	std::function<void(ACityCamera&)> Setup;
	FVector Focus;
	float Radius;
	FVector Position;
	float Yaw;
	float Speed;
	bool bPresent;
	bool bRideAlong;
};

class CameraTrafficFrame : public testing::TestWithParam<FTrafficCase>
{
};

// Gives each possible source of the focus its own position, then compares what one call hands
// back. A frame built from the wrong activity therefore shows up as a wrong point.
TEST_P(CameraTrafficFrame, FocusRadiusAndPlayerCar)
{
	const FTrafficCase& Case = GetParam();
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	// Has to come before the camera fields below, because it moves the map camera to the overview
	// and would overwrite MapFocus.
	Rig.LoadHandMadeCity(500000.0, 500000.0);
	// A driving loop running east (yaw 90), a point every 10 m.
	for (int32 I = 0; I < 100; ++I)
	{
		Rig.City->RoutePoints.Add(FVector(3000.0, 1000.0 * I, 0.0));
		Rig.City->RouteSpeeds.Add(1000.f);
	}
	// Must equal the spacing of the points above, or a ride distance would map to the wrong place.
	Rig.City->RouteStep = 1000.f;

	ACityCamera& Camera = *Rig.Camera;
	Camera.MapFocus = FVector(111.0, 222.0, 333.0);
	Camera.CarPosition = FVector(-4000.0, 500.0, 20.0);
	Camera.CarYaw = -35.f;
	Camera.CarSpeed = 12.5f;
	Camera.FlyOverPoint = FVector(7000.0, 8000.0, 900.0);
	// 25000 cm at 1000 cm a step falls exactly on point 25, which is RidePoint.
	Camera.RideDistance = 25000.f;
	// The ride-along cases expect 8.5 for this 850, while the technician's 12.5 is expected
	// unchanged.
	Camera.RideSpeed = 850.f;
	Case.Setup(Camera);

	FVector Focus;
	// No case expects a negative radius, so a call that leaves it unwritten fails.
	float Radius = -1.f;
	FPlayerCarState State;
	// Starting from true makes the map and fly-over cases prove that the call clears the flag.
	State.bPresent = true; // every call starts from a fresh state
	Camera.BuildTrafficFrame(Focus, Radius, State);

	ExpectNear(Focus, Case.Focus, 1e-6, "focus");
	EXPECT_FLOAT_EQ(Radius, Case.Radius);
	ExpectNear(State.Position, Case.Position, 1e-6, "player position");
	EXPECT_NEAR(State.Yaw, Case.Yaw, 1e-4);
	EXPECT_FLOAT_EQ(State.Speed, Case.Speed);
	EXPECT_EQ(State.bPresent, Case.bPresent);
	EXPECT_EQ(State.bRideAlong, Case.bRideAlong);
}

namespace
{
	// These points repeat the values set in the test body, so the two places must change together.
	const FVector MapPoint(111.0, 222.0, 333.0);
	const FVector CarPoint(-4000.0, 500.0, 20.0);
	const FVector FlyPoint(7000.0, 8000.0, 900.0);
	const FVector RidePoint(3000.0, 25000.0, 0.0);
	// The position expected when no player car is present.
	const FVector Zero(0.0, 0.0, 0.0);

	auto MapWidth(float Width)
	{
		// Captures by value, because the returned function runs long after the argument is gone.
		return [Width](ACityCamera& C) { C.MapWidth = Width; };
	}
	auto Orbit(float From, float To)
	{
		// The larger of the two radii decides, whichever end it is: 50000 shrinking to 10000
		// expects a traffic radius of 70000.
		return [From, To](ACityCamera& C)
		{
			C.bFlyOverActive = true;
			C.OrbitRadiusFrom = From;
			C.OrbitRadiusTo = To;
		};
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraTrafficFrame,
	testing::Values(
		FTrafficCase{"MapNarrow", MapWidth(20000.f), MapPoint, 30000.f, Zero, 0.f, 0.f, false, false},
		FTrafficCase{"MapMiddle", MapWidth(100000.f), MapPoint, 55000.f, Zero, 0.f, 0.f, false, false},
		FTrafficCase{"MapWide", MapWidth(400000.f), MapPoint, 160000.f, Zero, 0.f, 0.f, false, false},
		FTrafficCase{"FlyOverSmallOrbits", Orbit(10000.f, 20000.f), FlyPoint, 35000.f, Zero, 0.f, 0.f, false, false},
		FTrafficCase{"FlyOverLargerOrbitCounts", Orbit(50000.f, 10000.f), FlyPoint, 70000.f, Zero, 0.f, 0.f, false,
			false},
		FTrafficCase{"FlyOverHugeOrbit", Orbit(10000.f, 100000.f), FlyPoint, 120000.f, Zero, 0.f, 0.f, false, false},
		FTrafficCase{"Technician", [](ACityCamera& C) { C.bTechnicianActive = true; }, CarPoint, 42000.f, CarPoint,
			-35.f, 12.5f, true, false},
		FTrafficCase{"TechnicianAfterTheShift",
			[](ACityCamera& C)
			{
				C.bTechnicianActive = true;
				// The car keeps its place and heading, but its speed is expected as 0 and not the
				// 12.5 set above.
				C.bGameOver = true;
			},
			CarPoint, 42000.f, CarPoint, -35.f, 0.f, true, false},
		FTrafficCase{"RideAlong", [](ACityCamera& C) { C.bRideActive = true; }, RidePoint, 42000.f, RidePoint, 90.f,
			8.5f, true, true},
		// Precedence when more than one flag is set: technician, fly-over, ride-along.
		FTrafficCase{"TechnicianBeforeTheOthers",
			[](ACityCamera& C)
			{
				C.bTechnicianActive = true;
				C.bFlyOverActive = true;
				C.bRideActive = true;
			},
			CarPoint, 42000.f, CarPoint, -35.f, 12.5f, true, false},
		FTrafficCase{"RideAlongBeforeTheFlyOver",
			[](ACityCamera& C)
			{
				// With both flags set the ride wins, so the expected focus is the ride point.
				C.bRideActive = true;
				C.bFlyOverActive = true;
				// An orbit this large would show in the radius if the fly-over were used, yet
				// 42000 is expected.
				C.OrbitRadiusFrom = 90000.f;
			},
			RidePoint, 42000.f, RidePoint, 90.f, 8.5f, true, true}),
	[](const testing::TestParamInfo<FTrafficCase>& Info) { return std::string(Info.param.Label); });
