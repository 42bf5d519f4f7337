// The traffic frame and the cars: population, placement, speeds, deadlocks,
// stuck cars and the move step.

#include "TrafficTestUtil.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string>

using namespace TrafficTest;

namespace
{
	const FVector Centre(0.0, 0.0, 0.0);
	// A radius that keeps every midpoint of the 200 m cross out of reach, so
	// the frame places no cars of its own: only those a test puts down move.
	constexpr float QuietRadius = 5000.f;

	// The south arm of the cross: stretch 2, driven from node 3 (B) north to the
	// centre, so bForward is false and Distance counts from 200 m south.
	constexpr int32 SouthArm = 2;

	struct FCrossFixture
	{
		FCityStreets Streets;
		FTestCity City;
		FCityTraffic Traffic;

		explicit FCrossFixture(const std::string& Json = CrossJson(), int32 PersonKinds = 0) : City(PersonKinds)
		{
			LoadStreets(Streets, Json);
			Traffic.Init(&Streets, City.Model());
			EXPECT_NE(Traffic.Streets, nullptr);
			// Settle the population first so that hand-placed cars keep their indices.
			Traffic.Tick(0.f, Centre, QuietRadius, NoPlayer());
			Traffic.bRefill = false;
		}
	};

	// Speed after one 0.1 s frame for a car that starts at Start. When the
	// wanted speed equals Start it stays there; any other wanted speed moves it.
	float SpeedAfterFrame(FCrossFixture& F, int32 Car, float Start, const FPlayerCarState& Player = NoPlayer())
	{
		F.Traffic.Cars[Car].Speed = Start;
		F.Traffic.Tick(0.1f, Centre, QuietRadius, Player);
		return F.Traffic.Cars[Car].Speed;
	}
}

TEST(TrafficCars, TargetCountFollowsTheRadiusWithinTheCapacity)
{
	struct FCase
	{
		float Radius;
		int32 Count;
	};
	const FCase Cases[] = {{42000.f, 90}, {160000.f, 240}, {20000.f, 40}, {30000.f, 46}, {28100.f, 40}, {0.f, 40}};
	FCrossFixture F;
	for (const FCase& Case : Cases)
	{
		F.Traffic.Tick(0.016f, Centre, Case.Radius, NoPlayer());
		EXPECT_EQ(F.Traffic.Cars.Num(), Case.Count) << Case.Radius;
	}
}

TEST(TrafficCars, ShrinkingRemovesCarsFromTheEndAndReleasesTheirJunctions)
{
	FCrossFixture F;
	F.Traffic.Tick(0.016f, Centre, 42000.f, NoPlayer());
	ASSERT_EQ(F.Traffic.Cars.Num(), 90);
	F.Traffic.Cars[89].HeldJunction = 0;
	F.Traffic.JunctionHolder[0] = 89;
	F.Traffic.Tick(0.016f, Centre, QuietRadius, NoPlayer());
	EXPECT_EQ(F.Traffic.Cars.Num(), 40);
	EXPECT_EQ(F.Traffic.JunctionHolder[0], -1);
}

TEST(TrafficCars, ClampedFrameTimeDrivesTheClock)
{
	FCrossFixture F;
	const float Before = F.Traffic.Clock;
	F.Traffic.Tick(0.5f, Centre, QuietRadius, NoPlayer());
	EXPECT_FLOAT_EQ(F.Traffic.Clock - Before, 0.1f);
	F.Traffic.Tick(0.02f, Centre, QuietRadius, NoPlayer());
	EXPECT_FLOAT_EQ(F.Traffic.Clock - Before, 0.12f);
}

TEST(TrafficCars, WantedSpeedFromTheGapAhead)
{
	// The front car stands (held); the rear car follows at the given gap. It can
	// stop 650 cm behind at 450 cm/s², and never exceeds its top speed of 1000.
	struct FCase
	{
		float Gap;
		float Wanted;
	};
	const FCase Cases[] = {{650.f, 0.f}, {500.f, 0.f}, {1550.f, 900.f}, {3000.f, 1000.f}};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F;
		PlaceCar(F.Traffic, 0, SouthArm, false, 8000.f);
		FTrafficCar& Front = PlaceCar(F.Traffic, 1, SouthArm, false, 8000.f + Case.Gap);
		Front.HoldTime = 100.f;
		EXPECT_NEAR(SpeedAfterFrame(F, 0, Case.Wanted), Case.Wanted, 0.01f) << Case.Gap;
	}
}

TEST(TrafficCars, TopSpeedDependsOnTheStreetWidth)
{
	struct FCase
	{
		const char* HalfWidth;
		float Factor;
		float Top;
	};
	const FCase Cases[] = {{"2.99", 1.f, 600.f}, {"3", 1.f, 1000.f}, {"3", 1.15f, 1150.f}, {"2", 0.85f, 510.f}};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F(CrossJson(200, "", Case.HalfWidth, "3"));
		PlaceCar(F.Traffic, 0, SouthArm, false, 8000.f).SpeedFactor = Case.Factor;
		EXPECT_NEAR(SpeedAfterFrame(F, 0, Case.Top), Case.Top, 0.01f) << Case.HalfWidth;
	}
}

TEST(TrafficCars, CarAheadOfThePlayerMayKeepAheadOfIt)
{
	struct FCase
	{
		float PlayerYaw;
		float PlayerSpeed;
		double Behind;
		float Top;
	};
	const FCase Cases[] = {
		{0.f, 15.f, 2000.0, 1650.f},   // same direction, 20 m behind
		{0.f, 20.f, 2000.0, 1700.f},   // capped at 17 m/s
		{0.f, 5.f, 2000.0, 1000.f},    // slower than the car's own top speed
		{180.f, 15.f, 2000.0, 1000.f}, // oncoming
		{0.f, 15.f, 3100.0, 1000.f},   // too far behind
	};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F;
		const FTrafficCar& Car = PlaceCar(F.Traffic, 0, SouthArm, false, 8000.f);
		const FPlayerCarState Player =
			PlayerAt(FVector(Car.Position.X - Case.Behind, Car.Position.Y, 0.0), Case.PlayerYaw, Case.PlayerSpeed);
		EXPECT_NEAR(SpeedAfterFrame(F, 0, Case.Top, Player), Case.Top, 0.01f) << Case.PlayerSpeed;
	}
}

TEST(TrafficCars, CrossingPedestrianAheadStopsTheCar)
{
	struct FCase
	{
		double Ahead;
		double Lateral;
		bool bCrossing;
		float Wanted;
	};
	const FCase Cases[] = {
		{400.0, 0.0, true, 0.f},       // free space 600: stop
		{1250.0, 0.0, true, 900.f},    // free space 1450: sqrt(800 * 900)... see below
		{400.0, 200.0, true, 1000.f},  // beside the lane
		{400.0, 0.0, false, 1000.f},   // walking along the pavement
		{-100.0, 0.0, true, 1000.f},   // behind
	};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F;
		const FTrafficCar& Car = PlaceCar(F.Traffic, 0, SouthArm, false, 8000.f);
		FTrafficPerson& Person = F.Traffic.People.AddDefaulted_GetRef();
		Person.Chain = 0;
		Person.bCrossing = Case.bCrossing;
		Person.Position = FVector(Car.Position.X + Case.Ahead, Car.Position.Y + Case.Lateral, 0.0);
		// Free space F + 200 cm: at 1250 ahead the car wants sqrt(800 * 900) = 848.5.
		const float Wanted = Case.Ahead == 1250.0 ? std::sqrt(800.f * 900.f) : Case.Wanted;
		EXPECT_NEAR(SpeedAfterFrame(F, 0, Wanted), Wanted, 0.01f) << Case.Ahead << " " << Case.Lateral;
	}
}

TEST(TrafficCars, RefusedJunctionStopsTheCar650Before)
{
	// Car 1 holds the unsignalled centre; car 0 comes up the south arm.
	struct FCase
	{
		float ToJunction;
		float Wanted;
		float WaitGrowth;
	};
	const FCase Cases[] = {
		{1500.f, std::sqrt(850.f * 900.f), 0.1f},
		{660.f, 0.f, 0.1f},     // within 20 cm of the stop line: stand
		{1900.f, 1000.f, 0.f},  // not asked yet beyond 18 m
	};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F;
		FTrafficCar& Holder = PlaceCar(F.Traffic, 1, 1, true, 300.f);
		Holder.HoldTime = 100.f;
		Holder.HeldJunction = 0;
		F.Traffic.JunctionHolder[0] = 1;
		FTrafficCar& Car = PlaceCar(F.Traffic, 0, SouthArm, false, 20000.f - Case.ToJunction);
		ASSERT_EQ(Car.NextJunction, 0);
		EXPECT_NEAR(SpeedAfterFrame(F, 0, Case.Wanted), Case.Wanted, 0.01f) << Case.ToJunction;
		EXPECT_NEAR(F.Traffic.Cars[0].JunctionWait, Case.WaitGrowth, 1e-6f) << Case.ToJunction;
	}
}

TEST(TrafficCars, HeldCarStandsAndIsNotStuck)
{
	FCrossFixture F;
	FTrafficCar& Car = PlaceCar(F.Traffic, 0, SouthArm, false, 8000.f, 500.f);
	Car.HoldTime = 1.f;
	F.Traffic.Tick(0.5f, Centre, QuietRadius, NoPlayer());  // clamped to 0.1 s
	EXPECT_FLOAT_EQ(F.Traffic.Cars[0].Speed, 435.f);         // braking 650 cm/s²
	EXPECT_FLOAT_EQ(F.Traffic.Cars[0].HoldTime, 0.9f);
	for (int32 Frame = 0; Frame < 8; ++Frame)
	{
		F.Traffic.Tick(0.1f, Centre, QuietRadius, NoPlayer());
	}
	EXPECT_EQ(F.Traffic.Cars[0].Speed, 0.f);
	EXPECT_EQ(F.Traffic.Cars[0].StuckTime, 0.f);
	// Once the hold has run down the car drives off.
	F.Traffic.Tick(0.1f, Centre, QuietRadius, NoPlayer());
	F.Traffic.Tick(0.1f, Centre, QuietRadius, NoPlayer());
	EXPECT_GT(F.Traffic.Cars[0].Speed, 0.f);
}

TEST(TrafficCars, CarStandingFiftySecondsIsGivenUpUnlessThePlayerIsNear)
{
	struct FCase
	{
		bool bPlayerNear;
		bool bGivenUp;
	};
	const FCase Cases[] = {{false, true}, {true, false}};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F;
		PlaceCar(F.Traffic, 0, SouthArm, false, 14000.f);  // 60 m south of the centre
		PlaceCar(F.Traffic, 1, SouthArm, false, 14650.f).HoldTime = 1000.f;
		// Beside the street, out of the car's lane, 66 m away (within 90 m).
		const FPlayerCarState Player = Case.bPlayerNear ? PlayerAt(FVector(0.0, 3000.0, 0.0), 90.f, 0.f) : NoPlayer();
		for (int32 Frame = 0; Frame < 499; ++Frame)
		{
			F.Traffic.Tick(0.1f, Centre, QuietRadius, Player);
		}
		ASSERT_NE(F.Traffic.Cars[0].Stretch, -1);
		EXPECT_NEAR(F.Traffic.Cars[0].StuckTime, 49.9f, 0.01f);
		EXPECT_EQ(F.Traffic.Cars[1].StuckTime, 0.f);  // held, not stuck
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			F.Traffic.Tick(0.1f, Centre, QuietRadius, Player);
		}
		EXPECT_EQ(F.Traffic.Cars[0].Stretch == -1, Case.bGivenUp) << Case.bPlayerNear;
		if (!Case.bGivenUp)
		{
			EXPECT_GT(F.Traffic.Cars[0].StuckTime, 50.f);
		}
	}
}

TEST(TrafficCars, MutualBlockIsBrokenAfterThreeSecondsByTheLowerIndex)
{
	// Two one-way streets cross without a junction node: car 0 heads north
	// 1 m south of the crossing, car 1 heads east 1 m west of it. Each stands
	// in the other's lane corridor.
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[-100,0,0],[100,0,0],[0,-100,0],[0,100,0]],"
		"\"streets\":[[0,1,3,0,0],[2,3,3,0,0]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	Traffic.Tick(0.f, Centre, QuietRadius, NoPlayer());
	PlaceCar(Traffic, 0, 0, true, 9900.f);
	PlaceCar(Traffic, 1, 1, true, 9900.f);

	// At 60 frames per second: both stand for 3 s.
	const float Dt = 1.f / 60.f;
	for (int32 Frame = 0; Frame < 178; ++Frame)
	{
		Traffic.Tick(Dt, Centre, QuietRadius, NoPlayer());
	}
	EXPECT_EQ(Traffic.Cars[0].BlockingCar, 1);
	EXPECT_EQ(Traffic.Cars[1].BlockingCar, 0);
	EXPECT_EQ(Traffic.Cars[0].Speed, 0.f);
	EXPECT_EQ(Traffic.Cars[1].Speed, 0.f);
	EXPECT_GT(Traffic.Cars[0].DeadlockTime, 2.9f);

	// Then the lower index drives on, and keeps going while it clears the
	// other car's lane, even once it is faster than 20 cm/s; the other waits.
	float Slowest = 1e9f;
	int32 Frames = 0;
	for (; Frames < 180 && Traffic.Cars[0].Position.X <= 170.0; ++Frames)
	{
		Traffic.Tick(Dt, Centre, QuietRadius, NoPlayer());
		if (Traffic.Cars[0].Position.X <= 170.0)
		{
			EXPECT_EQ(Traffic.Cars[1].Speed, 0.f) << Frames;
		}
		if (Frames >= 10)
		{
			Slowest = std::min(Slowest, Traffic.Cars[0].Speed);
		}
	}
	EXPECT_GT(Slowest, 20.f);
	EXPECT_LT(Frames, 120);  // out of the other car's lane corridor within 2 s

	// Once the way is clear the other car goes too.
	for (int32 Frame = 0; Frame < 60; ++Frame)
	{
		Traffic.Tick(Dt, Centre, QuietRadius, NoPlayer());
	}
	EXPECT_GT(Traffic.Cars[1].Speed, 20.f);
	EXPECT_EQ(Traffic.Cars[1].DeadlockTime, 0.f);
	EXPECT_EQ(Traffic.Cars[1].BlockingCar, -1);
}

TEST(TrafficCars, BlockingCarIsTheNearestCrossingCarInTheLaneLowestIndexOnTies)
{
	// Car 0 heads north up a one-way street along x; the others stand across
	// its lane on one-way streets along y, heading east.
	struct FCase
	{
		const char* Name;
		double Car0X;
		double Ahead[3];  // of cars 1, 2, 3; 0 = not placed
		int32 Expected;
	};
	const FCase Cases[] = {
		{"nearest wins", 0.0, {800.0, 300.0, 500.0}, 2},
		{"tie goes to the lower index", 0.0, {800.0, 300.0, 300.0}, 2},
		{"tie goes to the lower index (reversed)", 0.0, {300.0, 800.0, 300.0}, 1},
		{"12 m ahead does not block", 0.0, {1200.0, 0.0, 0.0}, -1},
		{"just under 12 m does", 0.0, {1199.0, 0.0, 0.0}, 1},
		{"across a 12.5 m grid line", 1240.0, {20.0, 0.0, 0.0}, 1},
		{"far across grid lines", -130.0, {1150.0, 0.0, 0.0}, 1},
	};
	for (const FCase& Case : Cases)
	{
		// Stretch 0 along x; stretches 1..3 along y at x = 0 m, 5 m, 10 m, ... as needed.
		std::string Nodes = "[[-100,0,0],[100,0,0]";
		std::string Streets = "[[0,1,3,0,0]";
		for (int K = 0; K < 3; ++K)
		{
			const double X = (Case.Car0X + Case.Ahead[K]) / 100.0;
			Nodes += ",[" + std::to_string(X) + ",-100,0],[" + std::to_string(X) + ",100,0]";
			Streets += ",[" + std::to_string(2 + 2 * K) + "," + std::to_string(3 + 2 * K) + ",3,0,0]";
		}
		FCityStreets Network;
		LoadStreets(Network, "{\"names\":[],\"nodes\":" + Nodes + "],\"streets\":" + Streets + "]}");
		FTestCity City;
		FCityTraffic Traffic;
		Traffic.Init(&Network, City.Model());
		Traffic.Tick(0.f, Centre, QuietRadius, NoPlayer());
		Traffic.bRefill = false;
		for (FTrafficCar& Car : Traffic.Cars)
		{
			Car = FTrafficCar();
		}
		PlaceCar(Traffic, 0, 0, true, float(10000.0 + Case.Car0X)).HoldTime = 10.f;
		for (int K = 0; K < 3; ++K)
		{
			if (Case.Ahead[K] != 0.0)
			{
				PlaceCar(Traffic, 1 + K, 1 + K, true, 10000.f).HoldTime = 10.f;
			}
		}
		Traffic.Tick(0.016f, Centre, QuietRadius, NoPlayer());
		EXPECT_EQ(Traffic.Cars[0].BlockingCar, Case.Expected) << Case.Name;
	}
}

TEST(TrafficCars, CarPlacedEarlierInTheFrameCanBlockALaterOne)
{
	// Only the wide two-way street along y (nodes 2, 3) is in the main
	// network, so a new car can only appear at its middle, 3 m off the centre
	// line. Car 1 stands 14.01 m south of that middle heading north; when car
	// 0 is placed heading east it stands 11.01 m ahead of car 1, in its lane.
	bool bTried = false;
	for (unsigned Seed = 1; Seed < 64 && !bTried; ++Seed)
	{
		FCityStreets Network;
		LoadStreets(Network,
			"{\"names\":[],\"nodes\":[[-100,0,0],[100,0,0],[0,-100,0],[0,100,0]],"
			"\"streets\":[[0,1,3,0,0],[2,3,6,0,1]]}");
		FTestCity City;
		FCityTraffic Traffic;
		Traffic.Init(&Network, City.Model());
		ASSERT_TRUE(Traffic.MainNetwork[2] && Traffic.MainNetwork[3] && !Traffic.MainNetwork[0]);
		Traffic.Cars.SetNum(40);
		Traffic.Cars[0].Position = FVector(1e6, 1e6, 0.0);  // inactive, far away
		PlaceCar(Traffic, 1, 0, true, 10000.f - 1401.f).HoldTime = 10.f;
		std::srand(Seed);
		Traffic.Tick(0.016f, Centre, QuietRadius, NoPlayer());  // the first frame may fill the whole circle
		const FTrafficCar& Placed = Traffic.Cars[0];
		if (Placed.Stretch != 1 || Placed.Heading.Y < 0.5)
		{
			continue;  // placed heading west: try another draw
		}
		bTried = true;
		EXPECT_NEAR(Placed.Position.X, -300.0, 1.0);
		EXPECT_EQ(Traffic.Cars[1].BlockingCar, 0);
	}
	EXPECT_TRUE(bTried);
}

TEST(TrafficCars, FarCarsAndCarsAtTheRideAlongCarAreReplacedInTheSameFrame)
{
	// A sentinel speed factor shows whether a car was placed anew in the frame.
	constexpr float Sentinel = 2.f;
	struct FCase
	{
		const char* Name;
		float Distance;           // along the south arm from its far end
		bool bRideAlongOnTop;     // the ride-along car 1 m ahead of it
		bool bPlayerIsRideAlong;
		bool bReplaced;
	};
	const FCase Cases[] = {
		{"205 m out, beyond R + 80 m", 4500.f, false, false, true},
		{"195 m out", 5500.f, false, false, false},
		{"ride-along car on top", 12000.f, true, true, true},
		{"technician car on top", 12000.f, true, false, false},
	};
	for (const FCase& Case : Cases)
	{
		FCrossFixture F(CrossJson(250));
		FTrafficCar& Car = PlaceCar(F.Traffic, 0, SouthArm, false, Case.Distance);
		Car.SpeedFactor = Sentinel;
		Car.HoldTime = 10.f;
		FPlayerCarState Player;
		if (Case.bRideAlongOnTop)
		{
			Player = PlayerAt(Car.Position + FVector(100.0, 0.0, 0.0), 0.f, 0.f, Case.bPlayerIsRideAlong);
		}
		F.Traffic.Tick(0.016f, Centre, 12000.f, Player);
		EXPECT_EQ(F.Traffic.Cars[0].SpeedFactor != Sentinel, Case.bReplaced) << Case.Name;
		if (Case.bReplaced && F.Traffic.Cars[0].Stretch != -1)
		{
			EXPECT_LE(Horizontal(F.Traffic.Cars[0].Position, Centre), 12000.0 + 400.0) << Case.Name;
		}
	}
}

TEST(TrafficSpawn, WholeCircleOnlyInTheFirstFrameAndAfterAJump)
{
	// Arms of 250 m: every stretch midpoint lies 125 m from the centre. With
	// the focus there and a radius of 300 m they are all in the inner part
	// (below 0.6 R), where only a refill may place cars.
	struct FCase
	{
		const char* Name;
		FVector Focus;
		float Radius;
		bool bInnerPlacement;
	};
	const FCase Cases[] = {
		{"still", FVector(0.0, 0.0, 0.0), 30000.f, false},
		{"moved 140 m (under half the radius)", FVector(14000.0, 0.0, 0.0), 30000.f, false},
		{"jumped 160 m", FVector(16000.0, 0.0, 0.0), 30000.f, true},
		{"radius 380 m (change under 30 %)", FVector(0.0, 0.0, 0.0), 38000.f, false},
		{"radius 500 m (change over 30 %)", FVector(0.0, 0.0, 0.0), 50000.f, true},
	};
	for (const FCase& Case : Cases)
	{
		FCityStreets Streets;
		LoadStreets(Streets, CrossJson(250));
		FTestCity City;
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		std::srand(3);
		Traffic.Tick(0.016f, Centre, 30000.f, NoPlayer());
		// The first frame after Init fills the whole circle.
		int32 Active = 0;
		for (const FTrafficCar& Car : Traffic.Cars)
		{
			Active += Car.Stretch != -1 ? 1 : 0;
		}
		EXPECT_GT(Active, 0) << Case.Name;
		EXPECT_FALSE(Traffic.bRefill);

		for (FTrafficCar& Car : Traffic.Cars)
		{
			Car = FTrafficCar();
		}
		Traffic.Tick(0.016f, Case.Focus, Case.Radius, NoPlayer());
		bool bInner = false;
		for (const FTrafficCar& Car : Traffic.Cars)
		{
			if (Car.Stretch == -1)
			{
				continue;
			}
			const FStreetStretch& S = Streets.Stretches[Car.Stretch];
			const FVector Mid = (Streets.Nodes[S.A] + Streets.Nodes[S.B]) * 0.5;
			bInner = bInner || Horizontal(Mid, Case.Focus) < 0.6 * Case.Radius;
		}
		EXPECT_EQ(bInner, Case.bInnerPlacement) << Case.Name;
		EXPECT_FALSE(Traffic.bRefill) << Case.Name;
	}
}

TEST(TrafficSpawn, PlacementRules)
{
	// A 3 x 3 grid of 100 m blocks, two-way, plus a 5 m stub and a one-way
	// spur out of the main network, north-east of the grid.
	std::string Nodes = "[";
	for (int Row = 0; Row < 3; ++Row)
	{
		for (int Col = 0; Col < 3; ++Col)
		{
			Nodes += (Row || Col ? "," : "") + std::string("[") + std::to_string(Row * 100) + "," +
				std::to_string(Col * 100) + ",0]";
		}
	}
	Nodes += ",[205,200,0],[200,300,0]]";  // 9: stub end, 10: spur end
	std::string Streets = "[";
	auto Add = [&Streets](int A, int B, const char* Tail)
	{
		Streets += (Streets.size() > 1 ? "," : "") + std::string("[") + std::to_string(A) + "," + std::to_string(B) + Tail;
	};
	for (int Row = 0; Row < 3; ++Row)
	{
		for (int Col = 0; Col < 3; ++Col)
		{
			const int N = Row * 3 + Col;
			if (Col < 2)
			{
				Add(N, N + 1, ",4,0,1]");
			}
			if (Row < 2)
			{
				Add(N, N + 3, ",4,0,1]");
			}
		}
	}
	Add(8, 9, ",4,0,1]");   // 5 m stub
	Add(8, 10, ",4,0,0]");  // one-way spur, no way back
	Streets += "]";
	FCityStreets Network;
	LoadStreets(Network, "{\"names\":[],\"nodes\":" + Nodes + ",\"streets\":" + Streets + "}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Network, City.Model());
	ASSERT_FALSE(Traffic.MainNetwork[10]);
	const int32 Stub = 12;
	const int32 Spur = 13;

	struct FCase
	{
		const char* Name;
		FVector Focus;
		float Radius;
		bool bRefill;
		bool bPlayer;
		FVector PlayerAt;
	};
	const FCase Cases[] = {
		{"outer ring", FVector(10000.0, 10000.0, 0.0), 12000.f, false, false, FVector()},
		{"refill", FVector(10000.0, 10000.0, 0.0), 12000.f, true, false, FVector()},
		{"player", FVector(10000.0, 10000.0, 0.0), 30000.f, true, true, FVector(15000.0, 10000.0, 0.0)},
		{"everything", FVector(10000.0, 10000.0, 0.0), 40000.f, true, false, FVector()},
	};
	for (const FCase& Case : Cases)
	{
		std::srand(11);
		FPlayerCarState Player;
		if (Case.bPlayer)
		{
			Player = PlayerAt(Case.PlayerAt, 0.f, 0.f);
		}
		int32 Placed = 0;
		int32 Inner = 0;
		for (int32 Attempt = 0; Attempt < 300; ++Attempt)
		{
			// An active car at the middle of stretch 0 that new cars must avoid.
			Traffic.Cars.Reset();
			PlaceCar(Traffic, 0, 0, true, 5000.f);
			FTrafficCar& Car = Traffic.Cars.AddDefaulted_GetRef();
			Car.NextOnStretch = 17;
			Traffic.SpawnCar(Car, Case.Focus, Case.Radius, Player, Case.bRefill);
			EXPECT_EQ(Car.NextOnStretch, 17);  // keeps this frame's list walkable
			if (Car.Stretch == -1)
			{
				continue;
			}
			++Placed;
			const FStreetStretch& S = Network.Stretches[Car.Stretch];
			const FVector Mid = (Network.Nodes[S.A] + Network.Nodes[S.B]) * 0.5;
			const double FromFocus = Horizontal(Mid, Case.Focus);
			EXPECT_NE(Car.Stretch, Stub) << Case.Name;
			EXPECT_NE(Car.Stretch, Spur) << Case.Name;
			EXPECT_NE(Car.Stretch, 0) << Case.Name;  // the other car stands at its middle
			EXPECT_LE(FromFocus, Case.Radius) << Case.Name;
			if (!Case.bRefill)
			{
				EXPECT_GE(FromFocus, 0.6 * Case.Radius) << Case.Name;
			}
			Inner += FromFocus < 0.6 * Case.Radius ? 1 : 0;
			if (Case.bPlayer)
			{
				EXPECT_GE(Horizontal(Mid, Case.PlayerAt), 6000.0) << Case.Name;
			}
			EXPECT_FLOAT_EQ(Car.Distance, S.Length / 2.f);
			EXPECT_EQ(Car.Speed, 400.f);
			EXPECT_EQ(Car.HalfWidth, S.HalfWidth);
			EXPECT_GE(Car.SpeedFactor, 0.85f);
			EXPECT_LE(Car.SpeedFactor, 1.15f);
			EXPECT_TRUE(Car.bPlaced);
			EXPECT_LT(Horizontal(Car.Position, Mid), 300.0);  // placed at once, in its lane
		}
		EXPECT_GT(Placed, 100) << Case.Name;
		if (Case.bRefill && !Case.bPlayer)
		{
			EXPECT_GT(Inner, 0) << Case.Name;
		}
	}
}


// Absurd input must never reach a float-to-int conversion: a street half-width
// of 1e30 m puts the lanes (and the cars on them) about 1e32 cm out, which the
// nearby-car cells must take; an absurd or broken view radius must give the
// capacity, not an overflowed count. (The sanitizer build checks the
// conversions themselves.)
TEST(TrafficCars, AbsurdWidthsAndRadiiNeverOverflowACellOrACount)
{
	for (const char* HalfWidth : {"1e30", "-1e30", "1e300"})
	{
		FCrossFixture F(CrossJson(200, "", HalfWidth, HalfWidth), 2);
		F.Traffic.bRefill = true;
		for (int32 Frame = 0; Frame < 40; ++Frame)
		{
			F.Traffic.Tick(0.1f, Centre, 42000.f, NoPlayer());
		}
		EXPECT_EQ(F.Traffic.Cars.Num(), 90) << HalfWidth;
	}

	struct FCase
	{
		float Radius;
		int32 Cars; // -1: anything from the minimum to the capacity
	};
	const float Inf = std::numeric_limits<float>::infinity();
	const FCase Cases[] = {{1e30f, 240}, {Inf, 240}, {3e19f, 240}, {std::nanf(""), -1}};
	FCrossFixture F(CrossJson(), 2);
	for (const FCase& Case : Cases)
	{
		F.Traffic.Tick(0.016f, Centre, Case.Radius, NoPlayer());
		if (Case.Cars >= 0)
		{
			EXPECT_EQ(F.Traffic.Cars.Num(), Case.Cars) << Case.Radius;
			EXPECT_EQ(F.Traffic.People.Num(), F.City.Model()->InstanceCapacity(false)) << Case.Radius;
		}
		else
		{
			EXPECT_GE(F.Traffic.Cars.Num(), 40);
			EXPECT_LE(F.Traffic.Cars.Num(), 240);
		}
	}
}
