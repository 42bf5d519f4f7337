// Service calls: where a call goes, its time, its landmark, the turn-by-turn
// instruction, leaving the route and planning it again.

#include "TechnicianRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>

using TechnicianTest::FTechnicianRig;
using TechnicianTest::NetworkJson;

namespace
{
	// A street due north with nodes at 0, 100, 450, 460, 1040 and 1050 m (0 to 5),
	// "Main" all along. From the node ahead of a car at 50 m heading north
	// (node 1) the road distances are 350, 360, 940 and 950 m. Node 6 is 500 m
	// east of node 1 on an unnamed street; node 7, 500 m west, only leads to
	// node 1 (one way), so it cannot be reached.
	std::string CandidateLine()
	{
		return NetworkJson("\"\",\"Main\",\"West Lane\"",
		    "[0,0,0],[100,0,0],[450,0,0],[460,0,0],[1040,0,0],[1050,0,0],[100,500,0],[100,-500,0]",
		    "[0,1,4,1,1],[1,2,4,1,1],[2,3,4,1,1],[3,4,4,1,1],[4,5,4,1,1],[1,6,4,0,1],[7,1,4,2,0]");
	}

	// One rand() draw of the C runtime that gives the largest value: the seed that makes the next draw 32767.
	unsigned SeedForTopDraw()
	{
		for (unsigned Seed = 1; Seed < 50000000u; ++Seed)
		{
			std::srand(Seed);
			if ((std::rand() & 0x7fff) == 0x7fff)
			{
				return Seed;
			}
		}
		return 0;
	}
} // namespace

TEST(TechnicianCalls, CandidatesLieStrictlyBetween350And950MetresOnNamedReachableStreets)
{
	FTechnicianRig Rig;
	Rig.Start(CandidateLine());
	std::set<int32> Seen;
	for (int32 Call = 0; Call < 60; ++Call)
	{
		Rig.Camera->CarPosition = FVector(5000.0, 0.0, 0.0);
		Rig.Camera->CarYaw = 0.f;
		Rig.Camera->NewCall();
		Seen.insert(Rig.Camera->DestinationNode);
	}
	// 350 and 950 m exactly, the unnamed node 6 and the unreachable node 7 never qualify.
	EXPECT_EQ(Seen, (std::set<int32>{3, 4}));

	Rig.Camera->CarPosition = FVector(5000.0, 0.0, 0.0);
	do
	{
		Rig.Camera->NewCall();
	} while (Rig.Camera->DestinationNode != 3);
	EXPECT_EQ(Rig.Camera->RouteNodes, (TArray<int32>{1, 2, 3}));
	EXPECT_EQ(Rig.Camera->DestinationStreets, (TArray<FString>{TEXT("Main")}));
	EXPECT_EQ(Rig.Camera->RouteProgress, 0);
	EXPECT_EQ(Rig.Camera->RerouteTimer, 0.f);
	EXPECT_TRUE(Rig.Camera->bCleanDrive);
	EXPECT_GE(Rig.Camera->CallIndex, 0);
	EXPECT_LT(Rig.Camera->CallIndex, CallCount());
}

TEST(TechnicianCalls, TheTopDrawTakesTheLastCandidate)
{
	const unsigned Seed = SeedForTopDraw();
	ASSERT_NE(Seed, 0u);
	FTechnicianRig Rig;
	Rig.Start(CandidateLine());
	Rig.Camera->CarPosition = FVector(5000.0, 0.0, 0.0);
	Rig.Camera->CarYaw = 0.f;
	std::srand(Seed);
	Rig.Camera->NewCall();
	// 1.0 times two candidates would be index 2, one past the end.
	EXPECT_EQ(Rig.Camera->DestinationNode, 4);
}

struct FTimeCase
{
	const char* Label;
	bool bTraffic;
	float Expected;
};

class TechnicianCallTime : public testing::TestWithParam<FTimeCase>
{
};

TEST_P(TechnicianCallTime, CountsTheCarsOffsetAndTheRoad)
{
	// A call 600 m by road from the node ahead; the car 2 m off the centre line.
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[700,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	if (GetParam().bTraffic)
	{
		Rig.RunTraffic();
	}
	Rig.Camera->CarPosition = FVector(5000.0, 200.0, 0.0);
	Rig.Camera->CarYaw = 0.f;
	Rig.Camera->NewCall();
	ASSERT_EQ(Rig.Camera->DestinationNode, 2);
	EXPECT_NEAR(Rig.Camera->TimeLimit, GetParam().Expected, 1e-4f);
	EXPECT_EQ(Rig.Camera->TimeLeft, Rig.Camera->TimeLimit);
}

INSTANTIATE_TEST_SUITE_P(Cases, TechnicianCallTime,
    testing::Values(FTimeCase{"Traffic", true, 101.25f}, FTimeCase{"NoTraffic", false, 82.2f}),
    [](const testing::TestParamInfo<FTimeCase>& Info) { return std::string(Info.param.Label); });

TEST(TechnicianCalls, TheLandmarkIsTheNearestStrictlyWithin260Metres)
{
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[700,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	const FVector Call(70000.0, 0.0, 0.0);
	auto Place = [&]
	{
		Rig.Camera->CarPosition = FVector(5000.0, 0.0, 0.0);
		Rig.Camera->CarYaw = 0.f;
		Rig.Camera->NewCall();
		return Rig.Camera->DestinationLandmark;
	};
	Rig.Rig.AddLandmark(TEXT("AtTheLimit"), Call + FVector(0.0, 26000.0, 900.0));
	EXPECT_EQ(Place(), -1) << "260 m exactly is out of reach";
	Rig.Rig.AddLandmark(TEXT("Near"), Call + FVector(0.0, -25000.0, 0.0));
	Rig.Rig.AddLandmark(TEXT("AsNear"), Call + FVector(25000.0, 0.0, 0.0));
	EXPECT_EQ(Place(), 1) << "the lower index wins a tie";
	Rig.Rig.AddLandmark(TEXT("Nearer"), Call + FVector(0.0, 24999.0, 0.0));
	EXPECT_EQ(Place(), 3);
}

TEST(TechnicianCalls, WithoutCandidatesTheCallGoesToTheNodeAhead)
{
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0]", "[0,1,4,1,1]"));
	Rig.Camera->CarPosition = FVector(5000.0, 0.0, 0.0);
	Rig.Camera->CarYaw = 0.f;
	Rig.Camera->NewCall();
	EXPECT_EQ(Rig.Camera->DestinationNode, 1);
	EXPECT_EQ(Rig.Camera->RouteNodes, (TArray<int32>{1}));
	EXPECT_FLOAT_EQ(Rig.Camera->TimeLimit, 22.f);
}

TEST(TechnicianCalls, ANodeAheadUnderTheCarGivesWayToTheNearestNodeOutOfReach)
{
	// The node ahead is 5 m in front: a call there would be reached in the next
	// frame and placed there again, scoring every frame.
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[300,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	Rig.Drive(FVector(9500.0, 0.0, 0.0), 0.f);
	Rig.Camera->NewCall();
	// Both other nodes are 100 and 200 m by road; node 0 is the nearer.
	EXPECT_EQ(Rig.Camera->DestinationNode, 0);
	EXPECT_EQ(Rig.Camera->RouteNodes, (TArray<int32>{1, 0}));
	Rig.Frame(0.1f);
	EXPECT_EQ(Rig.Camera->Score, 0);
	EXPECT_EQ(Rig.Camera->DestinationNode, 0);
}

TEST(TechnicianCalls, OffTheStreetsThereIsNoCallAndNothingToArriveAt)
{
	// The streets lie 1 km from the origin; the car stands at the origin, where
	// a call that found nothing would place its destination.
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[1000,1000,0],[1100,1000,0]", "[0,1,4,1,1]"));
	Rig.Drive(FVector(100.0, 0.0, 0.0), 0.f);
	Rig.Camera->Score = 40;
	Rig.Camera->NewCall();
	EXPECT_EQ(Rig.Camera->DestinationNode, -1);
	EXPECT_EQ(Rig.Camera->TimeLeft, 0.f);
	EXPECT_EQ(Rig.Camera->TimeLimit, 1.f);
	EXPECT_TRUE(Rig.Camera->RouteNodes.IsEmpty());
	CameraTest::ExpectNear(Rig.Camera->DestinationLocation(), FVector::ZeroVector, 0.0, "no destination");
	Rig.Frame(0.1f);
	EXPECT_EQ(Rig.Camera->Score, 40) << "no arrival without a call";
	EXPECT_EQ(Rig.Camera->Lives, 2) << "the call without a destination is missed";
}

// ---------------------------------------------------------------------------
// Directions.

namespace
{
	// Nodes 0 at the origin, 1 at 120 m north and 2 at 100 m from node 1 in the
	// direction Turn (radians from north, positive toward east); the stretch 1-2
	// is "Side" street, unnamed when bNamed is false.
	std::string TurnNetwork(double Turn, bool bNamed = true)
	{
		const std::string X = std::to_string(120.0 + 100.0 * std::cos(Turn));
		const std::string Y = std::to_string(100.0 * std::sin(Turn));
		return NetworkJson("\"\",\"Main\",\"Side\"", "[0,0,0],[120,0,0],[" + X + "," + Y + ",0]",
		    std::string("[0,1,4,1,1],[1,2,4,") + (bNamed ? "2" : "0") + ",1]");
	}
} // namespace

struct FTurnCase
{
	const char* Label;
	double Turn;
	double CarX;
	bool bNamed;
	// -1: no turn (straight-on text); else the distance and side (37 right, 38 left).
	int32 Side;
	const char* Distance;
};

class TechnicianTurn : public testing::TestWithParam<FTurnCase>
{
};

TEST_P(TechnicianTurn, IsAnnouncedBeyond0Point6Radians)
{
	const FTurnCase& Case = GetParam();
	FTechnicianRig Rig;
	Rig.Start(TurnNetwork(Case.Turn, Case.bNamed));
	ACityCamera& Camera = *Rig.Camera;
	Camera.RouteNodes = {0, 1, 2};
	Camera.DestinationNode = 2;
	Camera.CarPosition = FVector(Case.CarX, 0.0, 0.0);
	EXPECT_FALSE(Camera.UpdateDirections());
	EXPECT_EQ(Camera.RouteProgress, 0);
	if (Case.Side < 0)
	{
		EXPECT_EQ(Camera.DirectionText, Rig.Text(35) + FString(Case.Distance) + Rig.Text(41));
	}
	else
	{
		FString Expected = Rig.Text(36) + FString(Case.Distance) + Rig.Text(41) + Rig.Text(40) + Rig.Text(Case.Side);
		if (Case.bNamed)
		{
			Expected += Rig.Text(39) + TEXT("Side");
		}
		EXPECT_EQ(Camera.DirectionText, Expected);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, TechnicianTurn,
    testing::Values(
        // 0.6 rad is not a turn: the distance to the destination, 213.6 m, is shown instead.
        FTurnCase{"Exactly0Point6", 0.6, -345.0, true, -1, "210"},
        FTurnCase{"Right0Point61", 0.61, -345.0, true, 37, "120"},
        // 123.45 m rounds down to 120, 125 m up to 130.
        FTurnCase{"LeftAt12345", -1.0, -345.0, true, 38, "120"},
        FTurnCase{"LeftAt12500", -1.0, -500.0, true, 38, "130"},
        FTurnCase{"UnnamedStreet", 1.2, -345.0, false, 37, "120"}),
    [](const testing::TestParamInfo<FTurnCase>& Info) { return std::string(Info.param.Label); });

TEST(TechnicianDirections, NearTheEndTheDestinationIsAhead)
{
	FTechnicianRig Rig;
	Rig.Start(TurnNetwork(1.5));
	ACityCamera& Camera = *Rig.Camera;
	Camera.DestinationNode = 0;
	Camera.RouteNodes = {0};
	Camera.CarPosition = FVector(-6000.0, 0.0, 0.0);
	Camera.UpdateDirections();
	EXPECT_EQ(Camera.DirectionText, Rig.Text(42));
	Camera.CarPosition = FVector(-6001.0, 0.0, 0.0);
	Camera.UpdateDirections();
	EXPECT_EQ(Camera.DirectionText, Rig.Text(35) + TEXT("60") + Rig.Text(41));

	// Two nodes with a sharp bend at the first: the turn at the node nearest the car is never announced.
	Camera.DestinationNode = 1;
	Camera.RouteNodes = {0, 1};
	Camera.CarPosition = FVector(0.0, -3000.0, 0.0);
	Camera.UpdateDirections();
	EXPECT_EQ(Camera.DirectionText, Rig.Text(35) + TEXT("120") + Rig.Text(41));
}

TEST(TechnicianDirections, OffTheRouteBeyond45Metres)
{
	FTechnicianRig Rig;
	Rig.Start(TurnNetwork(1.5));
	ACityCamera& Camera = *Rig.Camera;
	Camera.DestinationNode = 1;
	Camera.RouteNodes = {0, 1};
	Camera.CarPosition = FVector(0.0, 4600.0, 0.0);
	EXPECT_TRUE(Camera.UpdateDirections());
	Camera.CarPosition = FVector(0.0, 4500.0, 0.0);
	EXPECT_FALSE(Camera.UpdateDirections());
}

TEST(TechnicianDirections, ProgressMovesWithinTheNextFiveNodes)
{
	// Twelve nodes 100 m apart due north; the car stands at node 9.
	std::string Nodes;
	std::string Stretches;
	for (int32 I = 0; I < 12; ++I)
	{
		Nodes += (I ? "," : "") + std::string("[") + std::to_string(I * 100) + ",0,0]";
		if (I > 0)
		{
			Stretches +=
			    (I > 1 ? "," : "") + std::string("[") + std::to_string(I - 1) + "," + std::to_string(I) + ",4,1,1]";
		}
	}
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", Nodes, Stretches));
	ACityCamera& Camera = *Rig.Camera;
	Camera.DestinationNode = 11;
	Camera.RouteNodes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
	Camera.RouteProgress = 0;
	Camera.CarPosition = FVector(90000.0, 0.0, 0.0);
	EXPECT_TRUE(Camera.UpdateDirections()) << "node 5, the last in the window, is 400 m away";
	EXPECT_EQ(Camera.RouteProgress, 5);
	EXPECT_FALSE(Camera.UpdateDirections());
	EXPECT_EQ(Camera.RouteProgress, 9);
}

// ---------------------------------------------------------------------------
// Re-routing.

namespace
{
	// Main street north: 0 (0 m), 1 (100 m), 2 (500 m); a side street east from
	// node 1 to node 3 (100 m east). The call is at node 2.
	void StartOffRoute(FTechnicianRig& Rig)
	{
		Rig.Start(NetworkJson("\"\",\"Main\",\"Side\"", "[0,0,0],[100,0,0],[500,0,0],[100,100,0]",
		    "[0,1,4,1,1],[1,2,4,1,1],[1,3,4,2,1]"));
		ACityCamera& Camera = *Rig.Camera;
		Camera.DestinationNode = 2;
		Camera.RouteNodes = {7, 7};
		Camera.RerouteTimer = 0.f;
		// On the side street, 60 m east of node 1, heading east: node 3 is ahead.
		Camera.CarPosition = FVector(10000.0, 6000.0, 0.0);
		Camera.CarYaw = 90.f;
	}

	bool StepReroute(FTechnicianRig& Rig, bool bOff, float Dt, bool bFound = true)
	{
		FStreetPos Pos;
		EXPECT_TRUE(Rig.Camera->Streets.FindNearestStretch(Rig.Camera->CarPosition, Pos));
		Rig.Camera->RouteNodes = {7, 7};
		Rig.Camera->RerouteStep(bOff, bFound, Pos, Dt);
		return Rig.Camera->RouteNodes != TArray<int32>{7, 7};
	}
} // namespace

TEST(TechnicianReroute, FirstFrameOffTheRouteThenEvery1Point5Seconds)
{
	FTechnicianRig Rig;
	StartOffRoute(Rig);
	ASSERT_TRUE(StepReroute(Rig, true, 0.5f));
	EXPECT_EQ(Rig.Camera->RouteNodes, (TArray<int32>{3, 1, 2}));
	EXPECT_EQ(Rig.Camera->RouteProgress, 0);
	EXPECT_EQ(Rig.Camera->RerouteTimer, 1.5f);
	EXPECT_FALSE(StepReroute(Rig, true, 0.5f));
	EXPECT_FALSE(StepReroute(Rig, true, 0.5f));
	EXPECT_TRUE(StepReroute(Rig, true, 0.5f)) << "1.5 s later";

	// On the route the timer keeps running down, so leaving it re-routes at once.
	EXPECT_FALSE(StepReroute(Rig, false, 0.5f));
	EXPECT_FALSE(StepReroute(Rig, false, 0.5f));
	EXPECT_FALSE(StepReroute(Rig, false, 0.5f));
	EXPECT_FALSE(StepReroute(Rig, false, 0.5f));
	EXPECT_FLOAT_EQ(Rig.Camera->RerouteTimer, -0.5f);
	// A frame that found no stretch does not re-route, but its time still counts.
	EXPECT_FALSE(StepReroute(Rig, true, 0.1f, false));
	EXPECT_FLOAT_EQ(Rig.Camera->RerouteTimer, -0.6f);
	EXPECT_TRUE(StepReroute(Rig, true, 0.1f));
}

TEST(TechnicianReroute, AnUnreachableDestinationKeepsItsRoute)
{
	FTechnicianRig Rig;
	// Node 0 leads to node 1 one way only; from the car's node ahead it cannot be reached.
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[200,0,0]", "[0,1,4,1,0],[1,2,4,1,1]"));
	ACityCamera& Camera = *Rig.Camera;
	Camera.DestinationNode = 0;
	Camera.CarPosition = FVector(15000.0, 0.0, 0.0);
	Camera.CarYaw = 0.f;
	EXPECT_FALSE(StepReroute(Rig, true, 0.1f));
	EXPECT_EQ(Camera.RerouteTimer, 1.5f) << "the attempt still waits 1.5 s";
}

TEST(TechnicianReroute, ADrivingFrameOffTheRouteReroutesAtOnceAfterANewCall)
{
	FTechnicianRig Rig;
	StartOffRoute(Rig);
	ACityCamera& Camera = *Rig.Camera;
	Rig.Drive(FVector(10000.0, 6000.0, 0.0), 90.f);
	Camera.DestinationNode = 2;
	Camera.RouteNodes = {0, 1, 2};
	Camera.RerouteTimer = 0.f;
	Rig.Frame(0.1f);
	EXPECT_EQ(Camera.RouteNodes, (TArray<int32>{3, 1, 2}));
	EXPECT_FLOAT_EQ(Camera.RerouteTimer, 1.5f);
}
