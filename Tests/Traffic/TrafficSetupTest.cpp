// Traffic set-up: main network, walk chains, setbacks, sidewalks, signal heads.

#include "TrafficTestUtil.h"

#include "Engine/Core/Log.h"

#include <string>
#include <vector>

using namespace TrafficTest;

namespace
{
	// Nodes spaced 10 m apart along x, as street-file text.
	std::string LineNodes(int Count)
	{
		std::string S = "[";
		for (int I = 0; I < Count; ++I)
		{
			S += (I ? "," : "") + std::string("[") + std::to_string(I * 10) + ",0,0]";
		}
		return S + "]";
	}

	std::vector<int32> NodesOf(const FWalkChain& Chain)
	{
		std::vector<int32> Out;
		for (const int32 N : Chain.Nodes)
		{
			Out.push_back(N);
		}
		return Out;
	}

	std::vector<int32> EndsAt(const FCityTraffic& Traffic, int32 Node)
	{
		std::vector<int32> Out;
		for (const int32 E : Traffic.ChainEnds[Node])
		{
			Out.push_back(E);
		}
		return Out;
	}
}

TEST(TrafficInit, StaysIdleWithoutNetworkModelOrCarKinds)
{
	FCityStreets Cross;
	LoadStreets(Cross, CrossJson());
	FCityStreets Empty;
	FTestCity WithCars(1);
	FTestCity WithoutCars(1, false);

	struct FCase
	{
		const char* Name;
		const FCityStreets* Streets;
		ACityModel* Model;
	};
	const FCase Cases[] = {
		{"no network", nullptr, WithCars.Model()},
		{"no model", &Cross, nullptr},
		{"network without stretches", &Empty, WithCars.Model()},
		{"model without car kinds", &Cross, WithoutCars.Model()},
	};
	for (const FCase& Case : Cases)
	{
		FLogCapture Log;
		FCityTraffic Traffic;
		Traffic.Init(&Cross, WithCars.Model());  // running first, so Init must clear it
		ASSERT_NE(Traffic.Streets, nullptr);
		Log.Clear();
		Traffic.Init(Case.Streets, Case.Model);
		EXPECT_EQ(Traffic.Streets, nullptr) << Case.Name;
		EXPECT_EQ(Traffic.City, nullptr) << Case.Name;
		EXPECT_EQ(Traffic.WalkChains.Num(), 0) << Case.Name;
		EXPECT_EQ(Traffic.SignalHeads.Num(), 0) << Case.Name;
		EXPECT_EQ(Traffic.JunctionHolder.Num(), 0) << Case.Name;
		EXPECT_TRUE(Traffic.bRefill) << Case.Name;
		EXPECT_EQ(Log.Num(), 0) << Case.Name;

		// Idle traffic ignores frames and answers empty.
		Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), 30000.f, NoPlayer());
		EXPECT_EQ(Traffic.Cars.Num(), 0) << Case.Name;
		EXPECT_EQ(Traffic.FindCarAt(FVector(0.0, 0.0, 0.0), 0.f), -1) << Case.Name;
		EXPECT_EQ(Traffic.PersonAhead(FVector(0.0, 0.0, 0.0), 0.f, 10.f), 1e9f) << Case.Name;
	}
}

TEST(TrafficInit, LogsChainsAndHeadsAndSizesTables)
{
	FCityStreets Streets;
	// A cross with a light, plus a degree-2 bend on the east arm: the east arm
	// is two stretches but one walk chain.
	LoadStreets(Streets,
		"{\"names\":[\"\"],\"nodes\":[[0,0,0],[100,0,0],[0,50,0],[-100,0,0],[0,-100,0],[10,100,0]],"
		"\"streets\":[[0,1,4,0,1],[0,2,3,0,1],[0,3,4,0,1],[0,4,3,0,1],[2,5,3,0,1]],"
		"\"lights\":[[0,0]]}");
	FTestCity City;
	FLogCapture Log;
	FCityTraffic Traffic;
	Traffic.Clock = 12.f;
	Traffic.LastRadius = 5.f;
	Traffic.bRefill = false;
	Traffic.Init(&Streets, City.Model());

	ASSERT_EQ(Traffic.Streets, &Streets);
	EXPECT_EQ(Traffic.WalkChains.Num(), 4);
	EXPECT_EQ(Traffic.SignalHeads.Num(), 4);
	EXPECT_TRUE(Log.Contains(TEXT("Velmora traffic on 4 stretches of street, with 4 lights and stop signs")));
	EXPECT_EQ(Traffic.FirstCarOnStretch.Num(), 5);
	EXPECT_EQ(Traffic.JunctionHolder.Num(), 6);
	EXPECT_EQ(Traffic.JunctionHoldTime.Num(), 6);
	EXPECT_EQ(Traffic.Clock, 0.f);
	EXPECT_EQ(Traffic.LastRadius, 0.f);
	EXPECT_TRUE(Traffic.bRefill);
	EXPECT_EQ(Traffic.Cars.Num(), 0);
	for (const uint8 State : Traffic.LastSignalState)
	{
		EXPECT_EQ(State, 255);
	}
}

TEST(TrafficInit, MainNetworkIsTheLargestStronglyConnectedSetOfTheSeeds)
{
	// 24 nodes in strongly connected blocks joined one way, block to block.
	// Seeds lie at nodes 1, 3, ..., 23. The two blocks of four (8..11 and
	// 14..17) are the largest; the earlier one wins.
	const std::vector<std::pair<int, int>> Blocks = {
		{0, 1}, {2, 3}, {4, 5}, {6, 7}, {8, 11}, {12, 13}, {14, 17}, {18, 19}, {20, 21}, {22, 23}};
	std::string Streets;
	auto AddStreet = [&Streets](int A, int B, int TwoWay)
	{
		Streets += (Streets.empty() ? "" : ",") + std::string("[") + std::to_string(A) + "," + std::to_string(B) +
			",3,0," + std::to_string(TwoWay) + "]";
	};
	for (size_t K = 0; K < Blocks.size(); ++K)
	{
		for (int N = Blocks[K].first; N < Blocks[K].second; ++N)
		{
			AddStreet(N, N + 1, 1);
		}
		if (K + 1 < Blocks.size())
		{
			AddStreet(Blocks[K].second, Blocks[K + 1].first, 0);
		}
	}
	FCityStreets Network;
	LoadStreets(Network, "{\"names\":[],\"nodes\":" + LineNodes(24) + ",\"streets\":[" + Streets + "]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Network, City.Model());
	ASSERT_EQ(Traffic.MainNetwork.Num(), 24);
	for (int32 N = 0; N < 24; ++N)
	{
		EXPECT_EQ(Traffic.MainNetwork[N], N >= 8 && N <= 11) << "node " << N;
	}
}

TEST(TrafficInit, MainNetworkLeavesOutAOneWaySpur)
{
	// A two-way cross with a one-way spur 1 -> 5 that has no way back.
	FCityStreets Network;
	LoadStreets(Network,
		"{\"names\":[],\"nodes\":[[0,0,0],[100,0,0],[0,100,0],[-100,0,0],[0,-100,0],[200,0,0]],"
		"\"streets\":[[0,1,4,0,1],[0,2,3,0,1],[0,3,4,0,1],[0,4,3,0,1],[1,5,3,0,0]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Network, City.Model());
	const bool Expected[] = {true, true, true, true, true, false};
	for (int32 N = 0; N < 6; ++N)
	{
		EXPECT_EQ(Traffic.MainNetwork[N], Expected[N]) << "node " << N;
	}
}

TEST(TrafficChains, RingDeadEndAndJunctionChains)
{
	FTestCity City;
	{
		// Every node has degree 2: one closed ring, built by the second pass.
		FCityStreets Ring;
		LoadStreets(Ring,
			"{\"names\":[],\"nodes\":[[0,0,0],[50,0,0],[50,50,0],[0,50,0]],"
			"\"streets\":[[0,1,3,0,1],[1,2,3,0,1],[2,3,5,0,1],[3,0,3,0,1]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Ring, City.Model());
		ASSERT_EQ(Traffic.WalkChains.Num(), 1);
		EXPECT_EQ(NodesOf(Traffic.WalkChains[0]), (std::vector<int32>{0, 1, 2, 3, 0}));
		EXPECT_EQ(EndsAt(Traffic, 0), (std::vector<int32>{0, 1}));
		EXPECT_FLOAT_EQ(Traffic.WalkChains[0].Length, 20000.f);
		EXPECT_FLOAT_EQ(Traffic.WalkChains[0].MeanHalfWidth, 350.f);
		const std::vector<float> Cumulative = {0.f, 5000.f, 10000.f, 15000.f, 20000.f};
		for (int32 K = 0; K < 5; ++K)
		{
			EXPECT_FLOAT_EQ(Traffic.WalkChains[0].CumulativeLength[K], Cumulative[K]);
		}
		// Only this chain touches the node, so walkers keep no setback there.
		EXPECT_EQ(Traffic.JunctionSetback(0, 0), 0.f);
	}
	{
		// A T: junction 0 with a dead end 1, and a bend 2 on the way to dead end 3,
		// and a third arm to 4. Stretch order puts the bend's far stretch first.
		FCityStreets Tee;
		LoadStreets(Tee,
			"{\"names\":[],\"nodes\":[[0,0,0],[100,0,0],[0,60,0],[20,120,0],[-100,0,0]],"
			"\"streets\":[[3,2,2,0,1],[0,1,4,0,1],[2,0,3,0,1],[4,0,5,0,1]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Tee, City.Model());
		ASSERT_EQ(Traffic.WalkChains.Num(), 3);
		// Stretch 0 starts at dead end 3 and runs through the bend to the junction.
		EXPECT_EQ(NodesOf(Traffic.WalkChains[0]), (std::vector<int32>{3, 2, 0}));
		EXPECT_EQ(NodesOf(Traffic.WalkChains[1]), (std::vector<int32>{0, 1}));
		EXPECT_EQ(NodesOf(Traffic.WalkChains[2]), (std::vector<int32>{4, 0}));
		EXPECT_EQ(EndsAt(Traffic, 0), (std::vector<int32>{1, 2, 5}));
		// Setback at the junction: the widest other chain plus 170 cm.
		EXPECT_FLOAT_EQ(Traffic.JunctionSetback(0, 1), 500.f + 170.f);
		EXPECT_FLOAT_EQ(Traffic.JunctionSetback(0, 2), 400.f + 170.f);
		// At a dead end there is nothing to keep away from.
		EXPECT_EQ(Traffic.JunctionSetback(1, 1), 0.f);
		EXPECT_EQ(Traffic.JunctionSetback(3, 0), 0.f);
		// Length-weighted mean half-width through the bend.
		const FWalkChain& Bent = Traffic.WalkChains[0];
		const float L0 = Tee.Stretches[0].Length;
		const float L2 = Tee.Stretches[2].Length;
		EXPECT_FLOAT_EQ(Bent.Length, L0 + L2);
		EXPECT_NEAR(Bent.MeanHalfWidth, (200.f * L0 + 300.f * L2) / (L0 + L2), 1e-3f);
	}
	{
		// Two nodes at the same place: a chain of zero length.
		FCityStreets Flat;
		LoadStreets(Flat, "{\"names\":[],\"nodes\":[[0,0,0],[0,0,5]],\"streets\":[[0,1,4,0,1]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Flat, City.Model());
		ASSERT_EQ(Traffic.WalkChains.Num(), 1);
		EXPECT_EQ(Traffic.WalkChains[0].Length, 0.f);
		EXPECT_EQ(Traffic.WalkChains[0].MeanHalfWidth, 300.f);
	}
}

TEST(TrafficChains, PersonLocationStandsBeyondTheKerbOnEitherSide)
{
	FCityStreets Streets;
	// An L-shaped chain: 0 -> 1 north 50 m, then 1 -> 2 east 50 m; half-width 3 m.
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[50,0,10],[50,50,20]],\"streets\":[[0,1,3,0,1],[1,2,3,0,1]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	ASSERT_EQ(Traffic.WalkChains.Num(), 1);

	struct FCase
	{
		int32 Side;
		bool bForward;
		float S;
		FVector Expected;
		FVector2D Direction;
	};
	const FCase Cases[] = {
		// Walking north from node 0: the right is east (+y), 470 cm out.
		{1, true, 2000.f, FVector(2000.0, 470.0, 400.0), FVector2D(1.0, 0.0)},
		{-1, true, 2000.f, FVector(2000.0, -470.0, 400.0), FVector2D(1.0, 0.0)},
		// Past the bend, walking east: the right is south (-x).
		{1, true, 7500.f, FVector(4530.0, 2500.0, 1500.0), FVector2D(0.0, 1.0)},
		// Walking back from node 2: S counts from the last node; heading west, right is north.
		{1, false, 2500.f, FVector(5470.0, 2500.0, 1500.0), FVector2D(0.0, -1.0)},
	};
	for (const FCase& Case : Cases)
	{
		FVector2D Direction(1.0, 0.0);
		const FVector P = Traffic.PersonLocation(0, Case.Side, Case.bForward, Case.S, Direction);
		EXPECT_NEAR(P.X, Case.Expected.X, 1e-3) << Case.S;
		EXPECT_NEAR(P.Y, Case.Expected.Y, 1e-3) << Case.S;
		EXPECT_NEAR(P.Z, Case.Expected.Z, 1e-3) << Case.S;
		EXPECT_NEAR(Direction.X, Case.Direction.X, 1e-6);
		EXPECT_NEAR(Direction.Y, Case.Direction.Y, 1e-6);
	}
	// Beyond either end the point stays at the end of the chain.
	FVector2D Direction(1.0, 0.0);
	const FVector Past = Traffic.PersonLocation(0, 1, true, 20000.f, Direction);
	EXPECT_NEAR(Past.Y, 5000.0, 1e-3);
	EXPECT_NEAR(Past.X, 4530.0, 1e-3);
}

TEST(TrafficChains, PersonLocationKeepsTheCallersDirectionOnADegenerateSegment)
{
	FCityStreets Streets;
	LoadStreets(Streets, "{\"names\":[],\"nodes\":[[0,0,0],[0,0,5]],\"streets\":[[0,1,2,0,1]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	FVector2D Direction(0.0, -1.0);
	const FVector P = Traffic.PersonLocation(0, 1, true, 0.f, Direction);
	EXPECT_EQ(Direction.X, 0.0);
	EXPECT_EQ(Direction.Y, -1.0);
	// A chain of zero length counts as 3 m wide: (300 + 170) to the right of (0, -1), which is (1, 0).
	EXPECT_NEAR(P.X, 470.0, 1e-3);
	EXPECT_NEAR(P.Y, 0.0, 1e-3);
}

TEST(TrafficChains, SidewalkIsWalkableUnlessMoreThanAFifthOfItsSamplesLieInACarriageway)
{
	// A 60 m street north, half-width 3 m, dead ends at both ends: samples at
	// 3, 9, ..., 57 m (ten per side). Its right sidewalk runs at y = 4.7 m. A
	// separate parallel lane centred at y = 5 m (half-width 1.5 m) from x = 0
	// covers the first samples of that sidewalk.
	struct FCase
	{
		int LaneMetres;
		bool bRightWalkable;
	};
	const FCase Cases[] = {
		{12, true},   // 2 hits of 10
		{18, false},  // 3 hits of 10
	};
	FTestCity City;
	for (const FCase& Case : Cases)
	{
		FCityStreets Streets;
		LoadStreets(Streets,
			"{\"names\":[],\"nodes\":[[0,0,0],[60,0,0],[0,5,0],[" + std::to_string(Case.LaneMetres) +
				",5,0]],\"streets\":[[0,1,3,0,1],[2,3,1.5,0,1]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		ASSERT_EQ(Traffic.WalkChains.Num(), 2);
		EXPECT_EQ(Traffic.WalkChains[0].bSidewalkRight, Case.bRightWalkable) << Case.LaneMetres;
		EXPECT_TRUE(Traffic.WalkChains[0].bSidewalkLeft) << Case.LaneMetres;
		EXPECT_EQ(Traffic.HasSidewalk(0, true, 1), Case.bRightWalkable);
		EXPECT_EQ(Traffic.HasSidewalk(0, false, -1), Case.bRightWalkable);
		EXPECT_TRUE(Traffic.HasSidewalk(0, false, 1));
	}
}

TEST(TrafficChains, ShortChainGetsOneSampleAtItsMiddle)
{
	// A 5 m street: Start 3 m lies beyond End 2 m, so the only sample is at
	// 2.5 m. A lane covering just that point makes the side unwalkable; one
	// ending before it leaves it walkable.
	struct FCase
	{
		const char* Lane;
		bool bRightWalkable;
	};
	const FCase Cases[] = {{"[[2,5,0],[3,5,0]]", false}, {"[[0.5,5,0],[1.0,5,0]]", true}};
	FTestCity City;
	for (const FCase& Case : Cases)
	{
		FCityStreets Streets;
		std::string Lane = Case.Lane;
		LoadStreets(Streets, "{\"names\":[],\"nodes\":[[0,0,0],[5,0,0]," + Lane.substr(1, Lane.size() - 2) +
				"],\"streets\":[[0,1,3,0,1],[2,3,1.5,0,1]]}");
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		EXPECT_EQ(Traffic.WalkChains[0].bSidewalkRight, Case.bRightWalkable) << Case.Lane;
	}
}

TEST(TrafficSignals, LightJunctionGetsOneHeadPerApproach)
{
	FCityStreets Streets;
	LoadStreets(Streets, CrossJson(200, "\"lights\":[[0,0]]"));
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	ASSERT_EQ(Traffic.SignalHeads.Num(), 4);
	// The north arm (half-width 4 m) is the first widest approach: axis points south.
	ASSERT_EQ(Traffic.GroupAxis.Num(), 1);
	EXPECT_NEAR(Traffic.GroupAxis[0].X, -1.0, 1e-9);
	EXPECT_NEAR(Traffic.GroupAxis[0].Y, 0.0, 1e-9);

	struct FHead
	{
		FVector Position;
		FVector2D Direction;
	};
	// 8 m before the node, 80 cm right of the kerb for the direction of travel.
	const FHead Expected[] = {
		{FVector(800.0, -480.0, 0.0), FVector2D(-1.0, 0.0)},  // from the north
		{FVector(380.0, 800.0, 0.0), FVector2D(0.0, -1.0)},   // from the east
		{FVector(-800.0, 480.0, 0.0), FVector2D(1.0, 0.0)},   // from the south
		{FVector(-380.0, -800.0, 0.0), FVector2D(0.0, 1.0)},  // from the west
	};
	for (int32 H = 0; H < 4; ++H)
	{
		const FSignalHead& Head = Traffic.SignalHeads[H];
		EXPECT_EQ(Head.Group, 0);
		EXPECT_NEAR(Head.Position.X, Expected[H].Position.X, 1e-3) << H;
		EXPECT_NEAR(Head.Position.Y, Expected[H].Position.Y, 1e-3) << H;
		EXPECT_NEAR(Head.Direction.X, Expected[H].Direction.X, 1e-9) << H;
		EXPECT_NEAR(Head.Direction.Y, Expected[H].Direction.Y, 1e-9) << H;
	}
}

TEST(TrafficSignals, InnerStretchOneWayExitsAndStopSigns)
{
	// Nodes 0 and 1 form one light junction (group 2) joined by an inner
	// stretch. Approaches: 2 -> 0 two-way (3 m), 3 -> 1 two-way (3 m), and a
	// one-way exit 0 -> 4 that is the widest (6 m). A separate unsignalled T at
	// node 5 has stop signs for traffic from 6 (two-way) and from 7 (one-way
	// 5 -> 7, so no traffic arrives from 7), and a pair 5 <- 8 with no stretch.
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[0,20,0],[-60,0,0],[0,80,0],[60,0,0],"
		"[500,0,0],[500,60,0],[440,0,0],[560,0,0]],"
		"\"streets\":[[0,1,4,0,1],[2,0,3,0,1],[3,1,3,0,1],[0,4,6,0,0],"
		"[5,6,3,0,1],[5,7,3,0,0],[5,8,3,0,1]],"
		"\"lights\":[[0,2],[1,2]],\"stop_signs\":[[5,6],[5,7],[5,2]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());

	// Heads: at 0 from 2, at 1 from 3, at 5 from 6. None for the inner
	// stretch, the one-way exit, the one-way stop-sign stretch or the pair
	// without a stretch.
	ASSERT_EQ(Traffic.SignalHeads.Num(), 3);
	EXPECT_EQ(Traffic.SignalHeads[0].Group, 2);
	EXPECT_NEAR(Traffic.SignalHeads[0].Direction.X, 1.0, 1e-9);
	EXPECT_EQ(Traffic.SignalHeads[1].Group, 2);
	EXPECT_NEAR(Traffic.SignalHeads[1].Direction.Y, -1.0, 1e-9);
	EXPECT_EQ(Traffic.SignalHeads[2].Group, -1);
	EXPECT_NEAR(Traffic.SignalHeads[2].Direction.Y, -1.0, 1e-9);
	// Groups 0 and 1 are unused but exist; the one-way exit set group 2's axis.
	ASSERT_EQ(Traffic.GroupAxis.Num(), 3);
	EXPECT_NEAR(Traffic.GroupAxis[0].X, 1.0, 1e-9);
	EXPECT_NEAR(Traffic.GroupAxis[2].X, -1.0, 1e-9);
	EXPECT_NEAR(Traffic.GroupAxis[2].Y, 0.0, 1e-9);
	EXPECT_EQ(Traffic.LastSignalState.Num(), 3);
}

TEST(TrafficSignals, HeadsOnShortApproachesAndAroundBends)
{
	// Junction 0 (a light) with a 6 m approach from junction 1, and a second
	// approach that bends: 0 <- 2 runs 5 m east, and before it 2 <- 3 runs
	// 10 m north (node 2 has degree 2).
	FCityStreets Streets;
	LoadStreets(Streets,
		"{\"names\":[],\"nodes\":[[0,0,0],[6,0,0],[0,-5,0],[-10,-5,0],[0,50,0],[30,0,0],[6,30,0],[6,-30,0],"
		"[-50,0,0]],"
		"\"streets\":[[0,1,3,0,1],[0,2,2,0,1],[2,3,5,0,1],[0,4,3,0,1],[1,5,3,0,1],[1,6,3,0,1],[1,7,3,0,1],"
		"[0,8,3,0,1]],"
		"\"lights\":[[0,0]]}");
	FTestCity City;
	FCityTraffic Traffic;
	Traffic.Init(&Streets, City.Model());
	ASSERT_GE(Traffic.SignalHeads.Num(), 2);

	// From junction 1: the approach is shorter than 8 m and its far end is a
	// junction, so the head stands at its middle (3 m north of 0), 80 cm beyond
	// the 3 m kerb on the right of travel southward (right = west).
	const FSignalHead& Short = Traffic.SignalHeads[0];
	EXPECT_NEAR(Short.Position.X, 300.0, 1e-3);
	EXPECT_NEAR(Short.Position.Y, -380.0, 1e-3);

	// From the south-west through the bend at node 2: 5 m from 0 back to 2,
	// then 3 m on toward 3. Travel there runs north on a 5 m half-width, so the
	// head stands 5.8 m east of that point. It still controls the eastward
	// approach into node 0.
	const FSignalHead& Bent = Traffic.SignalHeads[1];
	EXPECT_NEAR(Bent.Direction.X, 0.0, 1e-9);
	EXPECT_NEAR(Bent.Direction.Y, 1.0, 1e-9);
	EXPECT_NEAR(Bent.Position.X, -300.0, 1e-3);
	EXPECT_NEAR(Bent.Position.Y, -500.0 + 580.0, 1e-3);
}
