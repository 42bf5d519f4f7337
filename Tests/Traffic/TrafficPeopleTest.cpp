// Pedestrians: population, placement, walking, the choice at a chain end,
// crossings with their waits, and the crossing walker ahead of a car.

#include "TrafficTestUtil.h"

#include <cmath>
#include <cstdlib>
#include <string>

using namespace TrafficTest;

namespace
{
	const FVector Centre(0.0, 0.0, 0.0);

	// The cross's walk chains: chain k runs from the centre (node 0) out along
	// arm k to its dead end: 0 north, 1 east, 2 south, 3 west.
	struct FWalkers
	{
		FCityStreets Streets;
		FTestCity City;
		FCityTraffic Traffic;

		explicit FWalkers(const std::string& Json = CrossJson(), int32 PersonKinds = 9) : City(PersonKinds)
		{
			LoadStreets(Streets, Json);
			Traffic.Init(&Streets, City.Model());
			EXPECT_NE(Traffic.Streets, nullptr);
		}

		// A walker that has just reached the centre coming up the south arm
		// (chain 2 walked backward) on the given side.
		FTrafficPerson ArrivingFromSouth(int32 Side, int32 WaitCount = 0) const
		{
			FTrafficPerson P;
			Traffic.PlacePersonOnChain(P, 2, false);
			P.Side = Side;
			P.S = P.EndS;
			P.WaitCount = WaitCount;
			return P;
		}
	};
}

TEST(TrafficPeople, CountFollowsTheRadiusWithinTheCapacity)
{
	struct FCase
	{
		int32 Kinds;
		float Radius;
		int32 Count;
	};
	const FCase Cases[] = {
		{9, 42000.f, 140}, {9, 30000.f, 71}, {9, 10000.f, 60}, {9, 80000.f, 360}, {2, 42000.f, 80}, {1, 10000.f, 40}};
	for (const FCase& Case : Cases)
	{
		FWalkers W(CrossJson(), Case.Kinds);
		W.Traffic.Tick(0.016f, Centre, Case.Radius, NoPlayer());
		EXPECT_EQ(W.Traffic.People.Num(), Case.Count) << Case.Kinds << " kinds, radius " << Case.Radius;
	}
}

TEST(TrafficPeople, NoPersonKindsLeavesPeopleAlone)
{
	FWalkers W(CrossJson(), 0);
	W.Traffic.People.AddDefaulted(3);
	W.Traffic.Tick(0.016f, Centre, 42000.f, NoPlayer());
	EXPECT_EQ(W.Traffic.People.Num(), 3);
	EXPECT_EQ(W.Traffic.People[0].Chain, -1);
}

TEST(TrafficPeople, SpawnRules)
{
	// The cross (200 m arms; a 2-node chain's middle node is its far end) plus
	// a 10 m street 150 m north-east and a 20 m street near the centre.
	FWalkers W("{\"names\":[],\"nodes\":[[0,0,0],[200,0,0],[0,200,0],[-200,0,0],[0,-200,0],"
			   "[150,50,0],[150,60,0],[10,10,0],[10,30,0]],"
			   "\"streets\":[[0,1,4,0,1],[0,2,3,0,1],[0,3,4,0,1],[0,4,3,0,1],[5,6,3,0,1],[7,8,3,0,1]]}");
	ASSERT_EQ(W.Traffic.WalkChains.Num(), 6);
	const int32 ShortChain = 4;
	const int32 InnerChain = 5;

	struct FCase
	{
		const char* Name;
		bool bRefill;
		bool bPlayer;
	};
	const FCase Cases[] = {{"outer half", false, false}, {"refill", true, false}, {"player", true, true}};
	for (const FCase& Case : Cases)
	{
		std::srand(21);
		const FVector PlayerPos(0.0, 20000.0, 0.0);
		const FPlayerCarState Player = Case.bPlayer ? PlayerAt(PlayerPos, 0.f, 0.f) : NoPlayer();
		int32 Placed = 0;
		int32 Inner = 0;
		for (int32 Attempt = 0; Attempt < 400; ++Attempt)
		{
			FTrafficPerson P;
			P.Speed = -1.f;
			W.Traffic.SpawnPerson(P, Centre, 30000.f, Player, Case.bRefill);
			if (P.Chain == -1)
			{
				continue;
			}
			++Placed;
			const FWalkChain& Chain = W.Traffic.WalkChains[P.Chain];
			EXPECT_NE(P.Chain, ShortChain) << Case.Name;
			const double G = Horizontal(W.Streets.Nodes[Chain.Nodes[Chain.Nodes.Num() / 2]], Centre);
			EXPECT_LE(G, 30000.0) << Case.Name;
			if (!Case.bRefill)
			{
				EXPECT_GE(G, 15000.0) << Case.Name;
			}
			Inner += P.Chain == InnerChain ? 1 : 0;
			if (Case.bPlayer)
			{
				EXPECT_GE(Horizontal(P.Position, PlayerPos), 1200.0) << Case.Name;
			}
			EXPECT_GE(P.Speed, 105.f);
			EXPECT_LE(P.Speed, 150.f);
			EXPECT_GE(P.WalkPhase, 0.f);
			EXPECT_LE(P.WalkPhase, 6.f);
			EXPECT_TRUE(P.Side == 1 || P.Side == -1);
			EXPECT_FALSE(P.bCrossing);
			EXPECT_LE(P.S, P.EndS + 1e-3f);
			FVector2D Direction(1.0, 0.0);
			const FVector Expected = W.Traffic.PersonLocation(P.Chain, P.Side, P.bForward, P.S, Direction);
			EXPECT_NEAR(Horizontal(P.Position, Expected), 0.0, 1e-6);
			EXPECT_NEAR(Horizontal(P.Target, Expected), 0.0, 1e-6);
			EXPECT_NEAR(P.Yaw, std::atan2(Direction.Y, Direction.X) * 180.0 / PI, 1e-3);
		}
		EXPECT_GT(Placed, 100) << Case.Name;
		EXPECT_EQ(Inner > 0, Case.bRefill) << Case.Name;
	}
}

TEST(TrafficPeople, DeadEndTurnsBackOnTheSameSidewalk)
{
	FWalkers W;
	FTrafficPerson P;
	W.Traffic.PlacePersonOnChain(P, 0, true);  // out along the north arm
	P.Side = 1;
	EXPECT_FLOAT_EQ(P.S, 570.f);               // the south arm's 4 m + 1.7 m from the centre
	EXPECT_FLOAT_EQ(P.EndS, 20000.f);          // nothing to keep away from at the dead end
	P.S = P.EndS;
	P.WaitCount = 2;
	FVector2D D1(1.0, 0.0);
	const FVector Before = W.Traffic.PersonLocation(0, P.Side, P.bForward, P.S, D1);
	W.Traffic.ChooseNextChain(P, NoPlayer());
	EXPECT_EQ(P.Chain, 0);
	EXPECT_FALSE(P.bForward);
	EXPECT_EQ(P.Side, -1);
	EXPECT_FLOAT_EQ(P.S, 0.f);
	EXPECT_FLOAT_EQ(P.EndS, 20000.f - 570.f);
	EXPECT_EQ(P.WaitCount, 2);
	FVector2D D2(1.0, 0.0);
	const FVector After = W.Traffic.PersonLocation(0, P.Side, P.bForward, P.S, D2);
	EXPECT_NEAR(Horizontal(Before, After), 0.0, 1e-3);  // the same sidewalk point
}

TEST(TrafficPeople, ChoiceAtAFourWayJunction)
{
	// Coming up the south arm on the right (east) side: the right turn east
	// scores +pi/2 and is best; straight on (a crossing of the east arm) is
	// second. On the left side the left turn west is best.
	struct FCase
	{
		const char* Name;
		int32 Side;
		int32 WaitCount;
		FPlayerCarState Player;
		bool bMovingCarNear;
		int32 Chain;       // -1: waits
		bool bCrossing;
	};
	const FCase Cases[] = {
		{"already waiting, road clear: crosses straight on", 1, 1, NoPlayer(), false, 0, true},
		{"left side, already waiting: crosses straight on", -1, 1, NoPlayer(), false, 0, true},
		{"car at 10 m/s near the corner: waits", 1, 1, NoPlayer(), true, -1, false},
		{"player at 5 m/s, 20 m away: waits", 1, 1, PlayerAt(FVector(0.0, 2000.0, 0.0), 0.f, 5.f), false, -1, false},
		{"player at 5 m/s, 23 m away: crosses", 1, 1, PlayerAt(FVector(0.0, 2300.0, 0.0), 0.f, 5.f), false, 0, true},
		{"player at 1 m/s right there: crosses", 1, 1, PlayerAt(FVector(0.0, 500.0, 0.0), 0.f, 1.f), false, 0, true},
		{"ride-along car 49 m away: waits", 1, 1, PlayerAt(FVector(0.0, 4900.0, 0.0), 0.f, 3.f, true), false, -1, false},
		{"sixth wait over: takes the right turn", 1, 6, NoPlayer(), true, 1, false},
		{"left side, sixth wait over: takes the left turn", -1, 6, NoPlayer(), true, 3, false},
	};
	for (const FCase& Case : Cases)
	{
		FWalkers W;
		if (Case.bMovingCarNear)
		{
			PlaceCar(W.Traffic, 0, 1, false, 20000.f - 1200.f, 1000.f);  // 12 m east of the centre, moving
		}
		FTrafficPerson P = W.ArrivingFromSouth(Case.Side, Case.WaitCount);
		const FTrafficPerson Before = P;
		W.Traffic.ChooseNextChain(P, Case.Player);
		if (Case.Chain == -1)
		{
			EXPECT_EQ(P.Chain, 2) << Case.Name;
			EXPECT_EQ(P.WaitCount, Case.WaitCount + 1) << Case.Name;
			EXPECT_FLOAT_EQ(P.WaitTime, 0.5f) << Case.Name;
			EXPECT_EQ(P.S, Before.S) << Case.Name;
			EXPECT_EQ(P.bForward, Before.bForward) << Case.Name;
			continue;
		}
		EXPECT_EQ(P.Chain, Case.Chain) << Case.Name;
		EXPECT_EQ(P.bCrossing, Case.bCrossing) << Case.Name;
		EXPECT_TRUE(P.bForward) << Case.Name;  // leaving the centre outward
		EXPECT_EQ(P.WaitCount, 0) << Case.Name;
		EXPECT_EQ(P.Side, Case.Side) << Case.Name;
		EXPECT_FLOAT_EQ(P.S, W.Traffic.JunctionSetback(0, Case.Chain)) << Case.Name;
	}
}

TEST(TrafficPeople, FourInTenArrivalsTryTheCrossing)
{
	FWalkers W;
	std::srand(99);
	int32 Crossed = 0;
	const int32 Arrivals = 5000;
	for (int32 K = 0; K < Arrivals; ++K)
	{
		FTrafficPerson P = W.ArrivingFromSouth(1);
		W.Traffic.ChooseNextChain(P, NoPlayer());
		ASSERT_TRUE(P.Chain == 0 || P.Chain == 1);
		Crossed += P.bCrossing ? 1 : 0;
		EXPECT_EQ(P.bCrossing, P.Chain == 0);
	}
	EXPECT_NEAR(double(Crossed) / Arrivals, 0.4, 0.02);
}

TEST(TrafficPeople, OnlyTurnLeftWhenThatIsTheBestChoice)
{
	// A T: coming up the south arm on the right side, the only way on is west
	// (a left turn of -pi/2): it is taken without a crossing, whatever the traffic.
	FWalkers T("{\"names\":[],\"nodes\":[[0,0,0],[-200,0,0],[0,-200,0],[0,200,0]],"
			   "\"streets\":[[0,1,4,0,1],[0,2,3,0,1],[0,3,3,0,1]]}");
	// Chain 0 = [0, 1] south, 1 = [0, 2] west, 2 = [0, 3] east. Make the east
	// side unwalkable for a right-side walker so that only the left turn is left.
	T.Traffic.WalkChains[2].bSidewalkRight = false;
	PlaceCar(T.Traffic, 0, 1, false, 20000.f - 800.f, 1000.f);
	FTrafficPerson P;
	T.Traffic.PlacePersonOnChain(P, 0, false);
	P.Side = 1;
	P.S = P.EndS;
	P.WaitCount = 1;
	T.Traffic.ChooseNextChain(P, NoPlayer());
	EXPECT_EQ(P.Chain, 1);
	EXPECT_FALSE(P.bCrossing);
	EXPECT_EQ(P.WaitCount, 0);
}

TEST(TrafficPeople, WalkingAlongAChain)
{
	FWalkers W;
	W.Traffic.Tick(0.f, FVector(1e7, 1e7, 0.0), 10000.f, NoPlayer());  // population, nobody placed out there
	for (FTrafficPerson& Other : W.Traffic.People)
	{
		Other = FTrafficPerson();
	}
	FTrafficPerson& P = W.Traffic.People[0];
	W.Traffic.PlacePersonOnChain(P, 0, true);
	P.Side = 1;
	P.Speed = 120.f;
	P.S = 5000.f;
	FVector2D Direction(1.0, 0.0);
	P.Position = W.Traffic.PersonLocation(0, 1, true, 5000.f, Direction);
	P.Target = P.Position;
	P.Yaw = 90.f;  // facing east while the way runs north

	const FVector Focus(5000.0, 0.0, 0.0);
	W.Traffic.Tick(0.1f, Focus, 10000.f, NoPlayer());
	EXPECT_FLOAT_EQ(P.S, 5012.f);
	// It moves toward its new target at up to 1.6 times its speed: 12 cm here.
	EXPECT_NEAR(P.Position.X, 5012.0, 1e-3);
	EXPECT_NEAR(P.Position.Y, 570.0, 1e-3);
	EXPECT_NEAR(P.Yaw, 90.f - 90.f * 0.8f, 1e-3f);
	EXPECT_NEAR(P.WalkPhase, 0.1f * 120.f * 0.055f, 1e-5f);

	// A walker far from its target (as during a crossing) first catches up.
	P.Position.X -= 1000.0;
	const float S = P.S;
	W.Traffic.Tick(0.1f, Focus, 10000.f, NoPlayer());
	EXPECT_EQ(P.S, S);
	EXPECT_NEAR(P.Position.X, 5012.0 - 1000.0 + 19.2, 1e-3);

	// Waiting walkers stand.
	P.Position = P.Target;
	P.WaitTime = 0.3f;
	W.Traffic.Tick(0.1f, Focus, 10000.f, NoPlayer());
	EXPECT_EQ(P.S, S);
	EXPECT_NEAR(P.WaitTime, 0.2f, 1e-6f);
}

TEST(TrafficPeople, WalkersFarOutsideOrAtTheRideAlongCarArePlacedAgain)
{
	struct FCase
	{
		const char* Name;
		double Beyond;  // how far beyond R the walker is
		bool bRideAlongOnTop;
		bool bReplaced;
	};
	const FCase Cases[] = {
		{"61 m outside", 6100.0, false, true},
		{"59 m outside", 5900.0, false, false},
		{"ride-along car 3 m away", -5000.0, true, true},
	};
	for (const FCase& Case : Cases)
	{
		FWalkers W;
		W.Traffic.Tick(0.f, FVector(1e7, 1e7, 0.0), 10000.f, NoPlayer());
		for (FTrafficPerson& Other : W.Traffic.People)
		{
			Other = FTrafficPerson();
		}
		FTrafficPerson& P = W.Traffic.People[0];
		W.Traffic.PlacePersonOnChain(P, 0, true);
		P.Speed = 777.f;  // a sentinel: a new placement draws a new speed
		P.WaitTime = 10.f;
		P.Position = FVector(10000.0 + Case.Beyond, 0.0, 0.0);
		P.Target = P.Position;
		const FPlayerCarState Player =
			Case.bRideAlongOnTop ? PlayerAt(P.Position + FVector(0.0, 300.0, 0.0), 0.f, 0.f, true) : NoPlayer();
		W.Traffic.Tick(0.016f, Centre, 10000.f, Player);
		EXPECT_EQ(P.Speed != 777.f, Case.bReplaced) << Case.Name;
	}
}

TEST(TrafficPeople, PersonAheadFindsCrossingWalkersInTheCarsPath)
{
	// The technician car at the origin heading north at V m/s.
	struct FCase
	{
		const char* Name;
		FVector Where;
		bool bCrossing;
		float Speed;
		float Expected;
	};
	const FCase Cases[] = {
		{"crossing 10 m ahead", FVector(1000.0, 0.0, 0.0), true, 10.f, 1000.f},
		{"not crossing", FVector(1000.0, 0.0, 0.0), false, 10.f, 1e9f},
		{"behind", FVector(-1000.0, 0.0, 0.0), true, 10.f, 1e9f},
		{"behind while reversing", FVector(-1000.0, 0.0, 0.0), true, -10.f, 1000.f},
		{"149 cm to the side", FVector(1000.0, 149.0, 0.0), true, 10.f, 1000.f},
		{"150 cm to the side", FVector(1000.0, 150.0, 0.0), true, 10.f, 1e9f},
		{"beyond 4.2 V^2 + 600 at 10 m/s (1020 cm)", FVector(1021.0, 0.0, 0.0), true, 10.f, 1e9f},
		{"standing still", FVector(100.0, 0.0, 0.0), true, 0.04f, 1e9f},
	};
	for (const FCase& Case : Cases)
	{
		FWalkers W;
		FTrafficPerson& P = W.Traffic.People.AddDefaulted_GetRef();
		P.Chain = 0;
		P.bCrossing = Case.bCrossing;
		P.Position = Case.Where;
		// An inactive walker right in front is never counted.
		FTrafficPerson& Gone = W.Traffic.People.AddDefaulted_GetRef();
		Gone.bCrossing = true;
		Gone.Position = FVector(200.0, 0.0, 0.0);
		EXPECT_FLOAT_EQ(W.Traffic.PersonAhead(FVector(0.0, 0.0, 0.0), 0.f, Case.Speed), Case.Expected) << Case.Name;
	}
	// The nearest of several counts.
	FWalkers W;
	for (const double X : {900.0, 300.0, 600.0})
	{
		FTrafficPerson& P = W.Traffic.People.AddDefaulted_GetRef();
		P.Chain = 1;
		P.bCrossing = true;
		P.Position = FVector(0.0, X, 0.0);
	}
	EXPECT_FLOAT_EQ(W.Traffic.PersonAhead(FVector(0.0, 0.0, 0.0), 90.f, 10.f), 300.f);
}
