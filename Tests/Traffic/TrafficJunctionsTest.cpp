// Junctions and signals: the light cycle, admission at lights, reservations,
// stop signs, the player car, order on one approach, the wider street, exits
// and the release rules.

#include "TrafficTestUtil.h"

#include <cmath>
#include <string>

using namespace TrafficTest;

namespace
{
	const FVector Centre(0.0, 0.0, 0.0);
	constexpr float QuietRadius = 5000.f;
	// Arms of the cross (stretch index = arm), and the links of node 0 in order.
	constexpr int32 NorthArm = 0;
	constexpr int32 EastArm = 1;
	constexpr int32 SouthArm = 2;

	struct FJunction
	{
		FCityStreets Streets;
		FTestCity City;
		FCityTraffic Traffic;

		explicit FJunction(const std::string& Json)
		{
			LoadStreets(Streets, Json);
			Traffic.Init(&Streets, City.Model());
			EXPECT_NE(Traffic.Streets, nullptr);
		}

		// A car coming toward the centre along an arm, ToJunction cm before it.
		FTrafficCar& Approach(int32 Index, int32 Arm, float ToJunction, float Speed = 0.f)
		{
			FTrafficCar& Car = PlaceCar(Traffic, Index, Arm, false, 20000.f - ToJunction, Speed);
			EXPECT_EQ(Car.NextJunction, 0);
			EXPECT_FLOAT_EQ(Car.DistanceToJunction, ToJunction);
			return Car;
		}

		// A standing car 5.5 m into the north exit, heading north.
		void BlockNorthExit(int32 Index)
		{
			PlaceCar(Traffic, Index, NorthArm, true, 550.f, 0.f);
		}
	};
}

TEST(TrafficSignals, CycleOfTwoGroupsAtItsBoundaries)
{
	FJunction J(CrossJson(200, "\"lights\":[[0,1]]"));
	J.Traffic.GroupAxis = {FVector2D(1.0, 0.0), FVector2D(1.0, 0.0)};
	const FVector2D Along(1.0, 0.0);
	const FVector2D Back(-1.0, 0.0);
	const FVector2D Across(0.0, 1.0);
	struct FCase
	{
		int32 Group;
		float Clock;
		ESignalState AlongState;
		ESignalState AcrossState;
	};
	using S = ESignalState;
	const FCase Cases[] = {
		{0, 0.f, S::Green, S::Red},
		{0, 20.99f, S::Green, S::Red},
		{0, 21.f, S::Amber, S::Red},
		{0, 23.99f, S::Amber, S::Red},
		{0, 24.f, S::Red, S::Red},
		{0, 24.99f, S::Red, S::Red},
		{0, 25.f, S::Red, S::Green},
		{0, 45.99f, S::Red, S::Green},
		{0, 46.f, S::Red, S::Amber},
		{0, 48.99f, S::Red, S::Amber},
		{0, 49.f, S::Red, S::Red},
		{0, 49.99f, S::Red, S::Red},
		{0, 50.5f, S::Green, S::Red},
		{1, 0.f, S::Green, S::Red},     // t = 7.3
		{1, 13.6f, S::Green, S::Red},   // t = 20.9
		{1, 13.8f, S::Amber, S::Red},   // t = 21.1
		{1, 17.8f, S::Red, S::Green},   // t = 25.1
		{1, 42.8f, S::Green, S::Red},   // t = 50.1 wraps to 0.1
	};
	for (const FCase& Case : Cases)
	{
		J.Traffic.Clock = Case.Clock;
		EXPECT_EQ(J.Traffic.SignalState(Case.Group, Along), Case.AlongState) << Case.Group << " @ " << Case.Clock;
		EXPECT_EQ(J.Traffic.SignalState(Case.Group, Back), Case.AlongState) << Case.Group << " @ " << Case.Clock;
		EXPECT_EQ(J.Traffic.SignalState(Case.Group, Across), Case.AcrossState) << Case.Group << " @ " << Case.Clock;
	}
	// 45 degrees is the boundary: a dot of 0.7070 counts as crossing, 0.7072 as along.
	J.Traffic.Clock = 10.f;
	EXPECT_EQ(J.Traffic.SignalState(0, FVector2D(0.7070, std::sqrt(1.0 - 0.7070 * 0.7070))), ESignalState::Red);
	EXPECT_EQ(J.Traffic.SignalState(0, FVector2D(-0.7072, -std::sqrt(1.0 - 0.7072 * 0.7072))), ESignalState::Green);
}

TEST(TrafficJunctions, AdmissionAtALight)
{
	// The light's axis is north-south (the wider street). A car from the
	// south travels along it, one from the east across it.
	struct FCase
	{
		const char* Name;
		int32 Arm;
		float Clock;
		bool bBlockedExit;
		float Wait;
		bool bAdmitted;
	};
	const FCase Cases[] = {
		{"along, green", SouthArm, 10.f, false, 0.f, true},
		{"along, amber", SouthArm, 22.f, false, 0.f, false},
		{"along, red", SouthArm, 30.f, false, 0.f, false},
		{"across, green", EastArm, 30.f, false, 0.f, true},
		{"across, red", EastArm, 10.f, false, 0.f, false},
		{"along, green, exit blocked", SouthArm, 10.f, true, 0.f, false},
		{"along, green, exit blocked, waited 25 s", SouthArm, 10.f, true, 25.f, false},
		{"along, green, exit blocked, waited over 25 s", SouthArm, 10.f, true, 25.1f, true},
		{"along, red, exit blocked, waited over 25 s", SouthArm, 30.f, true, 30.f, false},
	};
	for (const FCase& Case : Cases)
	{
		FJunction J(CrossJson(200, "\"lights\":[[0,0]]"));
		ASSERT_NEAR(std::fabs(J.Traffic.GroupAxis[0].X), 1.0, 1e-9);
		J.Traffic.Clock = Case.Clock;
		FTrafficCar& Car = J.Approach(0, Case.Arm, 1500.f);
		Car.PlannedJunction = 0;
		Car.PlannedLink = 0;  // on to the north
		Car.JunctionWait = Case.Wait;
		if (Case.bBlockedExit)
		{
			J.BlockNorthExit(1);
		}
		// A moving player car right at the junction plays no part at a light.
		const FPlayerCarState Player = PlayerAt(FVector(300.0, 300.0, 0.0), 90.f, 10.f);
		EXPECT_EQ(J.Traffic.CanEnterJunction(0, Player), Case.bAdmitted) << Case.Name;
		// No reservation at a light.
		EXPECT_EQ(J.Traffic.JunctionHolder[0], -1) << Case.Name;
		EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, -1) << Case.Name;
	}
}

TEST(TrafficJunctions, LightJunctionOfTwoNodesIsDrivenThroughOnceEntered)
{
	// Nodes 0 and 1 form one junction of group 0; the car has just passed node
	// 0 and now asks for node 1 while its own approach shows red.
	FJunction J("{\"names\":[],\"nodes\":[[0,0,0],[20,0,0],[-100,0,0],[0,100,0],[100,0,0],[20,-100,0]],"
				"\"streets\":[[0,1,4,0,1],[2,0,4,0,1],[0,3,3,0,1],[1,4,4,0,1],[1,5,3,0,1]],"
				"\"lights\":[[0,0],[1,0]]}");
	FTrafficCar& Car = PlaceCar(J.Traffic, 0, 0, true, 500.f);
	ASSERT_EQ(Car.NextJunction, 1);
	J.Traffic.Clock = 30.f;  // along the axis: red
	EXPECT_FALSE(J.Traffic.CanEnterJunction(0, NoPlayer()));
	Car.LastJunction = 0;
	EXPECT_TRUE(J.Traffic.CanEnterJunction(0, NoPlayer()));
}

TEST(TrafficJunctions, ReservationStopSignsAndCooldown)
{
	struct FCase
	{
		const char* Name;
		int32 Arm;
		float StoppedTime;
		float Cooldown;
		int32 Holder;  // -2: this car
		bool bAdmitted;
	};
	const FCase Cases[] = {
		{"stop sign, not yet stood 1 s", SouthArm, 0.99f, 0.f, -1, false},
		{"stop sign, stood 1 s", SouthArm, 1.f, 0.f, -1, true},
		{"no stop sign on this approach", EastArm, 0.f, 0.f, -1, true},
		{"held by another car", EastArm, 0.f, 0.f, 3, false},
		{"held by this car", EastArm, 0.f, 0.f, -2, true},
		{"cooling down", EastArm, 0.f, 0.5f, -1, false},
	};
	for (const FCase& Case : Cases)
	{
		FJunction J(CrossJson(200, "\"stop_signs\":[[0,3]]"));
		FTrafficCar& Car = J.Approach(0, Case.Arm, 1000.f);
		Car.StoppedTime = Case.StoppedTime;
		Car.Cooldown = Case.Cooldown;
		if (Case.Holder != -1)
		{
			J.Traffic.JunctionHolder[0] = Case.Holder == -2 ? 0 : Case.Holder;
		}
		EXPECT_EQ(J.Traffic.CanEnterJunction(0, NoPlayer()), Case.bAdmitted) << Case.Name;
		if (Case.bAdmitted)
		{
			EXPECT_EQ(J.Traffic.JunctionHolder[0], 0) << Case.Name;
			if (Case.Holder == -1)
			{
				EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, 0) << Case.Name;
				EXPECT_EQ(J.Traffic.JunctionHoldTime[0], 0.f) << Case.Name;
			}
		}
		else
		{
			EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, -1) << Case.Name;
		}
	}
}

TEST(TrafficJunctions, NewAdmissionReleasesTheOldReservation)
{
	FJunction J(CrossJson());
	FTrafficCar& Car = J.Approach(0, EastArm, 1000.f);
	Car.HeldJunction = 2;
	J.Traffic.JunctionHolder[2] = 0;
	J.Traffic.JunctionHoldTime[0] = 7.f;
	ASSERT_TRUE(J.Traffic.CanEnterJunction(0, NoPlayer()));
	EXPECT_EQ(J.Traffic.JunctionHolder[2], -1);
	EXPECT_EQ(J.Traffic.JunctionHolder[0], 0);
	EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, 0);
	EXPECT_EQ(J.Traffic.JunctionHoldTime[0], 0.f);
	EXPECT_FALSE(J.Traffic.Cars[0].bPastJunction);
}

TEST(TrafficJunctions, MovingPlayerCarNearTheJunctionKeepsCarsOut)
{
	// The car comes up the south arm 7 m before the centre, at x = -700 and
	// y = +200 (its lane), heading north.
	struct FCase
	{
		const char* Name;
		FVector Player;
		float Speed;
		bool bRideAlong;
		bool bAdmitted;
	};
	const FCase Cases[] = {
		{"technician car 10 m east of the junction at 5 m/s", FVector(0.0, 1000.0, 0.0), 5.f, false, false},
		{"the same at 1 m/s", FVector(0.0, 1000.0, 0.0), 1.f, false, true},
		{"the same reversing at 5 m/s", FVector(0.0, 1000.0, 0.0), -5.f, false, true},
		{"technician car following 3 m behind", FVector(-1000.0, 200.0, 0.0), 5.f, false, true},
		{"following but 4.5 m off the car's line", FVector(-1000.0, 650.0, 0.0), 5.f, false, false},
		{"behind by less than 1 m", FVector(-750.0, 200.0, 0.0), 5.f, false, false},
		{"technician car 25 m away", FVector(0.0, 2500.0, 0.0), 5.f, false, true},
		{"ride-along car 25 m away", FVector(0.0, 2500.0, 0.0), 5.f, true, false},
	};
	for (const FCase& Case : Cases)
	{
		FJunction J(CrossJson());
		J.Approach(0, SouthArm, 700.f);
		const FPlayerCarState Player = PlayerAt(Case.Player, 90.f, Case.Speed, Case.bRideAlong);
		EXPECT_EQ(J.Traffic.CanEnterJunction(0, Player), Case.bAdmitted) << Case.Name;
	}
}

TEST(TrafficJunctions, OrderOnOneApproach)
{
	struct FCase
	{
		const char* Name;
		float Mine;
		float Other;
		int32 Asking;  // index of the asking car; the other car has the other index
		bool bAdmitted;
	};
	const FCase Cases[] = {
		{"tie within 50 cm goes to the lower index (lower asks)", 1000.f, 960.f, 0, true},
		{"tie within 50 cm goes to the lower index (higher asks)", 1000.f, 960.f, 1, false},
		{"60 cm nearer goes first (lower asks)", 1000.f, 940.f, 0, false},
		{"60 cm farther waits (higher asks)", 940.f, 1000.f, 1, true},
	};
	for (const FCase& Case : Cases)
	{
		FJunction J(CrossJson());
		J.Approach(Case.Asking, SouthArm, Case.Mine);
		J.Approach(1 - Case.Asking, SouthArm, Case.Other);
		EXPECT_EQ(J.Traffic.CanEnterJunction(Case.Asking, NoPlayer()), Case.bAdmitted) << Case.Name;
	}
}

TEST(TrafficJunctions, NarrowerStreetGivesWayToTheWider)
{
	// The asking car comes from the east (half-width 3 m); the other from the
	// south on a street of the given half-width.
	struct FCase
	{
		const char* Name;
		const char* OtherWidth;
		float OtherSpeed;
		float OtherDistance;
		float Wait;
		bool bAdmitted;
	};
	const FCase Cases[] = {
		{"wider by 50 cm, moving, 20 m away", "3.5", 500.f, 2000.f, 0.f, false},
		{"after 6 s of waiting", "3.5", 500.f, 2000.f, 6.f, true},
		{"other at 100 cm/s", "3.5", 100.f, 2000.f, 0.f, true},
		{"other 25 m away", "3.5", 500.f, 2500.f, 0.f, true},
		{"wider by only 20 cm", "3.2", 500.f, 2000.f, 0.f, true},
		{"wider by 30 cm", "3.3", 500.f, 2000.f, 0.f, false},
	};
	for (const FCase& Case : Cases)
	{
		FJunction J(CrossJson(200, "", Case.OtherWidth, "3"));
		FTrafficCar& Car = J.Approach(0, EastArm, 1000.f);
		Car.JunctionWait = Case.Wait;
		J.Approach(1, SouthArm, Case.OtherDistance, Case.OtherSpeed);
		EXPECT_EQ(J.Traffic.CanEnterJunction(0, NoPlayer()), Case.bAdmitted) << Case.Name;
	}
}

TEST(TrafficJunctions, BlockedExitAtAnUnsignalledJunction)
{
	struct FCase
	{
		float Wait;
		bool bPlan;
		bool bAdmitted;
	};
	const FCase Cases[] = {{0.f, true, false}, {24.9f, true, false}, {25.f, true, true}, {0.f, false, true}};
	for (const FCase& Case : Cases)
	{
		FJunction J(CrossJson());
		FTrafficCar& Car = J.Approach(0, SouthArm, 1000.f);
		Car.JunctionWait = Case.Wait;
		if (Case.bPlan)
		{
			Car.PlannedJunction = 0;
			Car.PlannedLink = 0;
		}
		J.BlockNorthExit(1);
		EXPECT_EQ(J.Traffic.IsExitFree(0), !Case.bPlan) << Case.Wait;
		EXPECT_EQ(J.Traffic.CanEnterJunction(0, NoPlayer()), Case.bAdmitted) << Case.Wait;
	}
}

TEST(TrafficJunctions, HolderLosesTheJunctionAfter14SecondsAndCoolsDown)
{
	FJunction J(CrossJson());
	J.Traffic.Tick(0.f, Centre, QuietRadius, NoPlayer());
	J.Traffic.bRefill = false;
	// Car 0 holds the centre but stands (held) before reaching it.
	FTrafficCar& Car = J.Approach(0, SouthArm, 600.f);
	Car.HoldTime = 100.f;
	ASSERT_TRUE(J.Traffic.CanEnterJunction(0, NoPlayer()));
	J.Traffic.JunctionHoldTime[0] = 13.95f;
	J.Traffic.Tick(0.1f, Centre, QuietRadius, NoPlayer());
	EXPECT_EQ(J.Traffic.JunctionHolder[0], -1);
	EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, -1);
	EXPECT_FLOAT_EQ(J.Traffic.Cars[0].Cooldown, 4.f);

	// For the next 4 s it is refused at unsignalled junctions.
	J.Traffic.Cars[0].HoldTime = 0.f;
	J.Traffic.Cars[0].DistanceToJunction = 1000.f;
	EXPECT_FALSE(J.Traffic.CanEnterJunction(0, NoPlayer()));
	J.Traffic.Cars[0].HoldTime = 100.f;
	for (int32 Frame = 0; Frame < 41; ++Frame)
	{
		J.Traffic.Tick(0.1f, Centre, QuietRadius, NoPlayer());
	}
	EXPECT_EQ(J.Traffic.Cars[0].Cooldown, 0.f);
}

TEST(TrafficJunctions, HolderReleasesOnce480cmPastTheNode)
{
	FJunction J(CrossJson());
	J.Traffic.Tick(0.f, Centre, QuietRadius, NoPlayer());
	J.Traffic.bRefill = false;
	// Car 0 has been admitted and is 4 m before the centre at 10 m/s, heading north.
	FTrafficCar& Car = J.Approach(0, SouthArm, 400.f, 1000.f);
	Car.HeldJunction = 0;
	J.Traffic.JunctionHolder[0] = 0;
	bool bPassed = false;
	for (int32 Frame = 0; Frame < 20 && J.Traffic.Cars[0].HeldJunction != -1; ++Frame)
	{
		J.Traffic.Tick(0.05f, Centre, QuietRadius, NoPlayer());
		const FTrafficCar& Now = J.Traffic.Cars[0];
		if (Now.HeldJunction != -1)
		{
			EXPECT_LE(Now.DistancePastJunction, 480.f + 0.05f * 1100.f);
			bPassed = bPassed || Now.bPastJunction;
		}
	}
	EXPECT_TRUE(bPassed);
	EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, -1);
	EXPECT_EQ(J.Traffic.JunctionHolder[0], -1);
	EXPECT_EQ(J.Traffic.Cars[0].Cooldown, 0.f);
	EXPECT_EQ(J.Traffic.Cars[0].LastJunction, 0);
}

TEST(TrafficJunctions, ReleaseLeavesAnotherCarsReservationAlone)
{
	FJunction J(CrossJson());
	J.Approach(0, SouthArm, 1000.f);
	J.Approach(1, EastArm, 1000.f);
	J.Traffic.Cars[0].HeldJunction = 0;
	J.Traffic.Cars[0].bPastJunction = true;
	J.Traffic.Cars[0].DistancePastJunction = 50.f;
	J.Traffic.JunctionHolder[0] = 1;
	J.Traffic.ReleaseJunction(J.Traffic.Cars[0]);
	EXPECT_EQ(J.Traffic.JunctionHolder[0], 1);
	EXPECT_EQ(J.Traffic.Cars[0].HeldJunction, -1);
	EXPECT_FALSE(J.Traffic.Cars[0].bPastJunction);
	EXPECT_EQ(J.Traffic.Cars[0].DistancePastJunction, 0.f);
}
