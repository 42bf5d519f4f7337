// Car routes and poses: look-ahead, gaps, stretch ends, link choice, lane
// blocking and the eased pose in the right lane.

#include "TrafficTestUtil.h"

#include <cstdlib>
#include <string>

using namespace TrafficTest;

namespace
{
	// This frame's car lists, as the frame builds them before the speeds.
	void BuildCarLists(FCityTraffic& Traffic)
	{
		for (int32& First : Traffic.FirstCarOnStretch)
		{
			First = -1;
		}
		for (int32 I = 0; I < Traffic.Cars.Num(); ++I)
		{
			FTrafficCar& Car = Traffic.Cars[I];
			if (Car.Stretch != -1)
			{
				Car.NextOnStretch = Traffic.FirstCarOnStretch[Car.Stretch];
				Traffic.FirstCarOnStretch[Car.Stretch] = I;
			}
		}
	}

	std::string M(double Metres)
	{
		std::string S = std::to_string(Metres);
		return S;
	}
}

TEST(TrafficRoutes, LookAheadFindsTheNextJunctionThroughBends)
{
	// 0 -> 1 is 100 m; node 1 has degree 2; 1 -> 2 is Second metres. Node 2 is
	// a junction (two more arms) or a bend (one more stretch on to node 3).
	struct FCase
	{
		double Second;
		bool bJunction;
		float Distance;
		int32 NextJunction;
	};
	const FCase Cases[] = {
		{40.0, true, 4200.f, 2},
		{50.0, true, 5200.f, 2},
		{50.0, false, 5200.f, -1},
		{51.0, true, 5300.f, 2},
	};
	FTestCity City;
	for (const FCase& Case : Cases)
	{
		const std::string X2 = M(100.0 + Case.Second);
		const std::string Json = Case.bJunction
			? "{\"names\":[],\"nodes\":[[0,0,0],[100,0,0],[" + X2 + ",0,0],[" + X2 + ",50,0],[" + X2 +
				",-50,0]],\"streets\":[[0,1,3,0,1],[1,2,3,0,1],[2,3,3,0,1],[2,4,3,0,1]]}"
			: "{\"names\":[],\"nodes\":[[0,0,0],[100,0,0],[" + X2 + ",0,0],[" + X2 +
				",50,0]],\"streets\":[[0,1,3,0,1],[1,2,3,0,1],[2,3,3,0,1]]}";
		FCityStreets Streets;
		LoadStreets(Streets, Json);
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		const FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 9800.f);
		EXPECT_NEAR(Car.DistanceToJunction, Case.Distance, 0.01f) << Case.Second;
		EXPECT_EQ(Car.NextJunction, Case.NextJunction) << Case.Second;
		if (Case.bJunction)
		{
			EXPECT_EQ(Car.ApproachFrom, 1) << Case.Second;
		}
	}
}

TEST(TrafficRoutes, LookAheadStopsAtDeadEndsAndOneWayStreetsAgainstThePath)
{
	FTestCity City;
	// 0 - 1 - 2: a dead end at 2 (degree 1).
	{
		FCityStreets Streets;
		LoadStreets(Streets, "{\"names\":[],\"nodes\":[[0,0,0],[10,0,0],[20,0,0]],\"streets\":[[0,1,3,0,1],[1,2,3,0,1]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		const FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 200.f);
		EXPECT_EQ(Car.NextJunction, -1);
		EXPECT_FLOAT_EQ(Car.DistanceToJunction, 1800.f);
		EXPECT_EQ(Car.ApproachFrom, 1);
	}
	// 0 - 1 two-way, then 2 -> 1 one-way: no link on from 1, the walk stops there.
	{
		FCityStreets Streets;
		LoadStreets(Streets, "{\"names\":[],\"nodes\":[[0,0,0],[10,0,0],[20,0,0]],\"streets\":[[0,1,3,0,1],[2,1,3,0,0]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		const FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 200.f);
		EXPECT_EQ(Car.NextJunction, -1);
		EXPECT_FLOAT_EQ(Car.DistanceToJunction, 800.f);
	}
}

TEST(TrafficRoutes, GapAheadAlongTheLaneAndThePlannedLink)
{
	FCityStreets Streets;
	// A straight two-way street 0 - 1 - 2 (20 m each, node 1 a bend of degree
	// 2), then junction 2 with arms to 3 (north, on) and 4 (east).
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[20,0,0],[40,0,0],[60,0,0],[40,20,0]],"
		"\"streets\":[[0,1,3,0,1],[1,2,3,0,1],[2,3,3,0,1],[2,4,3,0,1]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());

	struct FCase
	{
		const char* Name;
		int32 OtherStretch;
		bool bOtherForward;
		float OtherDistance;
		bool bPlanOn;      // the rear car planned the link 2 -> 3 at junction 2
		float Expected;
	};
	const FCase Cases[] = {
		{"same stretch 8 m ahead", 0, true, 1300.f, false, 800.f},
		{"same stretch, oncoming lane", 0, false, 700.f, false, 1e9f},
		{"past the bend", 1, true, 300.f, false, 1800.f},
		{"beyond the junction along the plan", 2, true, 1000.f, true, 4500.f},
		{"beyond the junction without a plan", 2, true, 1000.f, false, 1e9f},
		{"behind", 0, true, 100.f, false, 1e9f},
	};
	for (const FCase& Case : Cases)
	{
		Traffic.Cars.Reset();
		PlaceCar(Traffic, 0, 0, true, 500.f);
		PlaceCar(Traffic, 1, Case.OtherStretch, Case.bOtherForward, Case.OtherDistance);
		if (Case.bPlanOn)
		{
			Traffic.Cars[0].PlannedJunction = 2;
			Traffic.Cars[0].PlannedLink = 1;  // Links[2]: back to 1, then 3, then 4
			ASSERT_EQ(Streets.Links[2][1].To, 3);
		}
		BuildCarLists(Traffic);
		EXPECT_FLOAT_EQ(Traffic.GapAhead(0), Case.Expected) << Case.Name;
	}

	// Two cars at exactly the same point: the lower index counts as ahead.
	Traffic.Cars.Reset();
	PlaceCar(Traffic, 0, 1, true, 500.f);
	PlaceCar(Traffic, 1, 1, true, 500.f);
	BuildCarLists(Traffic);
	EXPECT_EQ(Traffic.GapAhead(1), 0.f);
	EXPECT_EQ(Traffic.GapAhead(0), 1e9f);
}

TEST(TrafficRoutes, GapAheadLooksNoFurtherThanOneStretchBeyond45Metres)
{
	// Three 30 m stretches in a row through bends. A car 5 m into the first
	// sees one on the second stretch (Base 25 m) and on the third (Base 55 m is
	// beyond 45 m: not looked at).
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[30,0,0],[60,0,0],[90,0,0]],"
		"\"streets\":[[0,1,3,0,1],[1,2,3,0,1],[2,3,3,0,1]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	struct FCase
	{
		int32 Stretch;
		float Distance;
		float Expected;
	};
	const FCase Cases[] = {{1, 2900.f, 5400.f}, {2, 100.f, 1e9f}};
	for (const FCase& Case : Cases)
	{
		Traffic.Cars.Reset();
		PlaceCar(Traffic, 0, 0, true, 500.f);
		PlaceCar(Traffic, 1, Case.Stretch, true, Case.Distance);
		BuildCarLists(Traffic);
		EXPECT_FLOAT_EQ(Traffic.GapAhead(0), Case.Expected) << Case.Stretch;
	}
}

TEST(TrafficRoutes, AdvanceCarOverStretchEnds)
{
	FTestCity City;
	// Junction 1 between stretch 0 (0 -> 1) and arms to 2 and 3; node 2 is a
	// dead end, node 3 continues one way to 4 (no way back).
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[20,0,0],[40,0,0],[20,20,0],[20,40,0]],"
		"\"streets\":[[0,1,3,0,1],[1,2,3,0,1],[1,3,3,0,1],[3,4,3,0,0]]}");
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());

	// Over the junction along the plan: node 1's links are 0, 2, 3 in stretch order.
	{
		FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 1990.f);
		Car.PlannedJunction = 1;
		Car.PlannedLink = 1;  // to node 2
		Car.HeldJunction = 1;
		Traffic.JunctionHolder[1] = 0;
		Car.StoppedTime = 2.f;
		Car.JunctionWait = 3.f;
		Car.Distance = 2030.f;
		Traffic.AdvanceCar(Car, FVector(0.0, 0.0, 0.0), 100000.f);
		EXPECT_EQ(Car.Stretch, 1);
		EXPECT_TRUE(Car.bForward);
		EXPECT_FLOAT_EQ(Car.Distance, 30.f);
		EXPECT_EQ(Car.PlannedJunction, -1);
		EXPECT_TRUE(Car.bPastJunction);
		EXPECT_EQ(Car.DistancePastJunction, 0.f);
		EXPECT_EQ(Car.LastJunction, 1);
		EXPECT_EQ(Car.StoppedTime, 0.f);
		EXPECT_EQ(Car.JunctionWait, 0.f);
		EXPECT_EQ(Car.HeldJunction, 1);  // released later, by distance
	}
	// At the dead end 2 the only way on is back, since node 1 is in the main network.
	{
		FTrafficCar& Car = PlaceCar(Traffic, 0, 1, true, 2005.f);
		Traffic.AdvanceCar(Car, FVector(0.0, 0.0, 0.0), 100000.f);
		EXPECT_EQ(Car.Stretch, 1);
		EXPECT_FALSE(Car.bForward);
		EXPECT_FLOAT_EQ(Car.Distance, 5.f);
	}
	// Arriving at 4 over the one-way spur: no link at all, the car is given up
	// and its junction released.
	{
		ASSERT_FALSE(Traffic.MainNetwork[4]);
		FTrafficCar& Car = PlaceCar(Traffic, 0, 3, true, 2001.f);
		Car.HeldJunction = 1;
		Traffic.JunctionHolder[1] = 0;
		Traffic.AdvanceCar(Car, FVector(0.0, 0.0, 0.0), 100000.f);
		EXPECT_EQ(Car.Stretch, -1);
		EXPECT_EQ(Car.HeldJunction, -1);
		EXPECT_EQ(Traffic.JunctionHolder[1], -1);
	}
	// Short of the end nothing happens.
	{
		FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 1999.f);
		Traffic.AdvanceCar(Car, FVector(0.0, 0.0, 0.0), 100000.f);
		EXPECT_EQ(Car.Stretch, 0);
		EXPECT_FLOAT_EQ(Car.Distance, 1999.f);
	}
}

TEST(TrafficRoutes, AdvanceCarDropsTheRestAfterEightStretchEnds)
{
	// Twelve 1 m stretches in a row, then a long one.
	std::string Nodes = "[";
	std::string Streets = "[";
	for (int I = 0; I <= 12; ++I)
	{
		Nodes += (I ? "," : "") + std::string("[") + std::to_string(I) + ",0,0]";
		if (I < 12)
		{
			Streets += (I ? "," : "") + std::string("[") + std::to_string(I) + "," + std::to_string(I + 1) + ",3,0,1]";
		}
	}
	Nodes += ",[112,0,0]]";
	Streets += ",[12,13,3,0,1]]";
	FCityStreets Network;
	LoadStreets(Network, "{\"names\":[],\"nodes\":" + Nodes + ",\"streets\":" + Streets + "}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Network, City.Model());
	FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 0.f);
	Car.Distance = 1050.f;
	Traffic.AdvanceCar(Car, FVector(0.0, 0.0, 0.0), 100000.f);
	EXPECT_EQ(Car.Stretch, 8);
	EXPECT_EQ(Car.Distance, 0.f);
}

TEST(TrafficRoutes, ChooseLinkWeighsWidthRadiusAndBlockedLanes)
{
	// Junction 0 entered from node 1 (south). Links of node 0, in stretch
	// order: back to 1, then west 2 (half-width 3 m) and east 3 (6 m).
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[-50,0,0],[0,-50,0],[0,50,0]],"
		"\"streets\":[[0,1,3,0,1],[0,2,3,0,1],[0,3,6,0,1]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());

	struct FCase
	{
		const char* Name;
		FVector Focus;
		float Radius;
		bool bSlowCarEast;
		double EastShare;
	};
	const FCase Cases[] = {
		{"widths 9 : 36", FVector(0.0, 0.0, 0.0), 100000.f, false, 36.0 / 45.0},
		{"east end outside the radius", FVector(0.0, -2000.0, 0.0), 5000.f, false, 5.4 / 14.4},
		{"slow car in the east exit", FVector(0.0, 0.0, 0.0), 100000.f, true, 7.2 / 16.2},
		{"both", FVector(0.0, -2000.0, 0.0), 5000.f, true, 1.08 / 10.08},
	};
	for (const FCase& Case : Cases)
	{
		Traffic.Cars.Reset();
		if (Case.bSlowCarEast)
		{
			// Standing 4 m into the east exit, heading east.
			PlaceCar(Traffic, 0, 2, true, 400.f);
		}
		std::srand(5);
		int32 East = 0;
		int32 Back = 0;
		const int32 Draws = 20000;
		for (int32 K = 0; K < Draws; ++K)
		{
			const int32 Link = Traffic.ChooseLink(0, 1, Case.Focus, Case.Radius);
			East += Link == 2 ? 1 : 0;
			Back += Link == 0 ? 1 : 0;
		}
		EXPECT_EQ(Back, 0) << Case.Name;
		EXPECT_NEAR(double(East) / Draws, Case.EastShare, 0.015) << Case.Name;
	}
}

TEST(TrafficRoutes, ChooseLinkTurnsBackOnlyIntoTheMainNetwork)
{
	// 0 - 1 two-way (main network), 1 -> 2 one-way into a dead end (not main).
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[20,0,0],[40,0,0]],\"streets\":[[0,1,3,0,1],[1,2,3,0,0]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	ASSERT_TRUE(Traffic.MainNetwork[0]);
	ASSERT_TRUE(Traffic.MainNetwork[1]);
	ASSERT_FALSE(Traffic.MainNetwork[2]);
	// At 1 coming from 0: the one-way link leads out of the main network, so
	// the car turns back to 0.
	EXPECT_EQ(Traffic.ChooseLink(1, 0, FVector(0.0, 0.0, 0.0), 100000.f), 0);
	// At 0 (dead end) coming from 1: back to 1.
	EXPECT_EQ(Traffic.ChooseLink(0, 1, FVector(0.0, 0.0, 0.0), 100000.f), 0);
	// At 2 coming from 1: no link at all.
	EXPECT_EQ(Traffic.ChooseLink(2, 1, FVector(0.0, 0.0, 0.0), 100000.f), -1);
}

TEST(TrafficRoutes, LaneBlockedBySlowCarsHeadingTheSameWay)
{
	FCityStreets Streets;
	LoadStreets(Streets, CrossJson());
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	const FVector Point(1000.0, 0.0, 0.0);
	const FVector2D North(1.0, 0.0);

	struct FCase
	{
		const char* Name;
		double Ahead;
		float Speed;
		float Yaw;
		int32 Ignore;
		bool bBlocked;
	};
	const FCase Cases[] = {
		{"slow, near, same way", 549.0, 199.f, 0.f, -1, true},
		{"at 200 cm/s", 0.0, 200.f, 0.f, -1, false},
		{"550 cm away", 550.0, 0.f, 0.f, -1, false},
		{"72 degrees off (dot 0.31)", 0.0, 0.f, 72.f, -1, true},
		{"73 degrees off (dot 0.29)", 0.0, 0.f, 73.f, -1, false},
		{"ignored car", 0.0, 0.f, 0.f, 0, false},
	};
	for (const FCase& Case : Cases)
	{
		Traffic.Cars.Reset();
		FTrafficCar& Car = Traffic.Cars.AddDefaulted_GetRef();
		Car.Stretch = 0;
		Car.Speed = Case.Speed;
		Car.Position = FVector(Point.X + Case.Ahead, 0.0, 0.0);
		Car.Yaw = Case.Yaw;
		Car.Heading = FVector2D(std::cos(Case.Yaw * PI / 180.0), std::sin(Case.Yaw * PI / 180.0));
		EXPECT_EQ(Traffic.IsLaneBlocked(Point, North, Case.Ignore), Case.bBlocked) << Case.Name;
		Car.Stretch = -1;
		EXPECT_FALSE(Traffic.IsLaneBlocked(Point, North, -1)) << Case.Name << " (inactive)";
	}
}

TEST(TrafficRoutes, CarsKeepRightOfTheCentreLine)
{
	struct FCase
	{
		const char* HalfWidth;
		int TwoWay;
		double Offset;
	};
	const FCase Cases[] = {{"1.5", 1, 95.0}, {"4", 1, 200.0}, {"4", 0, 0.0}};
	FTestCity City;
	for (const FCase& Case : Cases)
	{
		FCityStreets Streets;
		LoadStreets(Streets, "{\"names\":[],\"nodes\":[[0,0,1],[100,0,3]],\"streets\":[[0,1," +
				std::string(Case.HalfWidth) + ",0," + std::to_string(Case.TwoWay) + "]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		// Northward the right is east (+y); southward it is west.
		const FTrafficCar& North = PlaceCar(Traffic, 0, 0, true, 2500.f);
		EXPECT_NEAR(North.Position.X, 2500.0, 1e-6);
		EXPECT_NEAR(North.Position.Y, Case.Offset, 1e-4);
		EXPECT_NEAR(North.Position.Z, 150.0, 1e-4);
		EXPECT_NEAR(North.Yaw, 0.f, 1e-4f);
		const FTrafficCar& South = PlaceCar(Traffic, 1, 0, false, 2500.f);
		EXPECT_NEAR(South.Position.X, 7500.0, 1e-6);
		EXPECT_NEAR(South.Position.Y, -Case.Offset, 1e-4);
		EXPECT_NEAR(std::fabs(South.Yaw), 180.f, 1e-4f);
		EXPECT_NEAR(South.Heading.X, -1.0, 1e-6);
	}
}

TEST(TrafficRoutes, PoseEasesTowardTheLaneAndJumpsWhenNewlyPlaced)
{
	FCityStreets Streets;
	LoadStreets(Streets, "{\"names\":[],\"nodes\":[[0,0,0],[100,0,0]],\"streets\":[[0,1,4,0,0]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	struct FCase
	{
		float DeltaTime;
		double PositionLeft;  // share of the offset left after the update
		float YawLeft;
	};
	const FCase Cases[] = {{1.f / 60.f, 0.85, 0.9f}, {0.1f, 0.1, 0.4f}, {0.f, 1.0, 1.f}, {0.5f, 0.0, 0.f}};
	for (const FCase& Case : Cases)
	{
		FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 5000.f);
		Car.Position = FVector(5000.0, 100.0, 40.0);
		Car.Yaw = 20.f;
		Traffic.UpdateCarPose(Car, Case.DeltaTime);
		EXPECT_NEAR(Car.Position.Y, 100.0 * Case.PositionLeft, 1e-3) << Case.DeltaTime;
		EXPECT_NEAR(Car.Position.Z, 40.0 * Case.PositionLeft, 1e-3) << Case.DeltaTime;
		EXPECT_NEAR(Car.Yaw, 20.f * Case.YawLeft, 1e-3f) << Case.DeltaTime;
		EXPECT_NEAR(Car.Heading.X, std::cos(Car.Yaw * PI / 180.0), 1e-6);
		EXPECT_NEAR(Car.Heading.Y, std::sin(Car.Yaw * PI / 180.0), 1e-6);
	}
	// The yaw takes the short way round and is not wrapped.
	FTrafficCar& Car = PlaceCar(Traffic, 0, 0, true, 5000.f);
	Car.Yaw = 350.f;
	Traffic.UpdateCarPose(Car, 0.1f);
	EXPECT_NEAR(Car.Yaw, 350.f + 10.f * 0.6f, 1e-3f);
	// A car not yet placed jumps straight to its lane, even with a time step of 0.
	Car.bPlaced = false;
	Car.Position = FVector(0.0, 0.0, 0.0);
	Traffic.UpdateCarPose(Car, 0.f);
	EXPECT_NEAR(Car.Position.X, 5000.0, 1e-6);
	EXPECT_NEAR(Car.Yaw, 0.f, 1e-6f);
	EXPECT_TRUE(Car.bPlaced);
}

TEST(TrafficRoutes, DegenerateStretchKeepsTheYaw)
{
	FCityStreets Streets;
	LoadStreets(Streets, "{\"names\":[],\"nodes\":[[5,5,0],[5,5,2]],\"streets\":[[0,1,4,0,1]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	Traffic.Cars.AddDefaulted();
	FTrafficCar& Car = Traffic.Cars[0];
	Car.Stretch = 0;
	Car.Yaw = 33.f;
	Traffic.UpdateCarPose(Car, 0.f);
	EXPECT_EQ(Car.Yaw, 33.f);
	EXPECT_NEAR(Car.Position.X, 500.0, 1e-6);  // no lane offset without a direction
	EXPECT_NEAR(Car.Position.Y, 500.0, 1e-6);
}
