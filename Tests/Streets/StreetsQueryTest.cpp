// Queries of the street network: nearest stretch by kerb rank, the node
// ahead, street names, shortest paths and path building.

#include "StreetsTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using StreetsTest::ExpectInvariants;
using StreetsTest::LoadJson;

namespace
{
	constexpr float Unreached = 3.4028235e38f;

	// A record no query would write, to see that a failed query leaves it alone.
	FStreetPos Sentinel()
	{
		FStreetPos Pos;
		Pos.Stretch = -1;
		Pos.T = 0.25f;
		Pos.Distance = 7.f;
		Pos.Location = FVector(1.0, 2.0, 3.0);
		return Pos;
	}

	void ExpectSentinel(const FStreetPos& Pos)
	{
		EXPECT_EQ(Pos.Stretch, -1);
		EXPECT_EQ(Pos.T, 0.25f);
		EXPECT_EQ(Pos.Distance, 7.f);
		EXPECT_EQ(Pos.Location.X, 1.0);
		EXPECT_EQ(Pos.Location.Y, 2.0);
		EXPECT_EQ(Pos.Location.Z, 3.0);
	}

	std::string Net(const std::string& Nodes, const std::string& Streets, const std::string& Names = "[]")
	{
		return "{\"nodes\":" + Nodes + ",\"streets\":" + Streets + ",\"names\":" + Names + "}";
	}
}

// ---------------------------------------------------------------------------
// FindNearestStretch

struct FNearestCase
{
	const char* Label;
	std::string Json;
	FVector Point;  // cm
	int32 Stretch;
	float T;
	float Distance;  // cm
	FVector Location;  // cm
};

inline void PrintTo(const FNearestCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsNearest : public testing::TestWithParam<FNearestCase>
{
};

TEST_P(StreetsNearest, TakesTheStretchWithTheNearestKerb)
{
	const FNearestCase& C = GetParam();
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, C.Json));
	FStreetPos Pos;
	ASSERT_TRUE(Streets.FindNearestStretch(C.Point, Pos));
	EXPECT_EQ(Pos.Stretch, C.Stretch);
	EXPECT_NEAR(Pos.T, C.T, 1e-6);
	EXPECT_NEAR(Pos.Distance, C.Distance, 1e-3);
	EXPECT_NEAR(Pos.Location.X, C.Location.X, 1e-6);
	EXPECT_NEAR(Pos.Location.Y, C.Location.Y, 1e-6);
	EXPECT_NEAR(Pos.Location.Z, C.Location.Z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreetsNearest,
	testing::Values(
		// On the node where a 3 m and a 5 m street meet: ranks -300 and -500 cm.
		FNearestCase{"WiderStreetWinsAtTheNode", Net("[[0,0,2],[50,0,2],[0,50,2]]", "[[0,1,3,0,1],[0,2,5,0,1]]"),
			FVector(0, 0, 0), 1, 0.f, 0.f, FVector(0, 0, 200)},
		FNearestCase{"EqualWidthsFirstMetWins", Net("[[0,0,2],[50,0,2],[0,50,2]]", "[[0,1,4,0,1],[0,2,4,0,1]]"),
			FVector(0, 0, 0), 0, 0.f, 0.f, FVector(0, 0, 200)},
		// 2 m from a 3 m street (rank -100) against 6 m from an 8 m street (rank -200).
		FNearestCase{"WideStreetBeatsNearerCentreLine",
			Net("[[0,0,0],[50,0,0],[0,8,0],[50,8,10]]", "[[0,1,3,0,1],[2,3,8,0,1]]"),
			FVector(2500, 200, 0), 1, 0.5f, 600.f, FVector(2500, 800, 500)},
		// Equal ranks in two cells: the cell with the smaller X is searched
		// first, so stretch 1 wins although its index is higher.
		FNearestCase{"TieGoesToTheFirstCellSearched",
			Net("[[61,0,0],[61,20,0],[59,0,0],[59,20,0]]", "[[0,1,3,0,1],[2,3,3,0,1]]"),
			FVector(6000, 1000, 0), 1, 0.5f, 100.f, FVector(5900, 1000, 0)},
		FNearestCase{"BeyondEndB", Net("[[0,0,3],[50,0,8]]", "[[0,1,3,0,1]]"),
			FVector(6000, 100, 0), 0, 1.f, 1004.98756f, FVector(5000, 0, 800)},
		FNearestCase{"BeyondEndA", Net("[[0,0,3],[50,0,8]]", "[[0,1,3,0,0]]"),
			FVector(-300, -400, 99), 0, 0.f, 500.f, FVector(0, 0, 300)},
		FNearestCase{"HeightInterpolated", Net("[[0,0,3],[50,0,8]]", "[[0,1,3,0,1]]"),
			FVector(1000, 200, -50), 0, 0.2f, 200.f, FVector(1000, 0, 400)},
		FNearestCase{"DegenerateStretchIsItsNodeA", Net("[[10,10,0],[10,10,5]]", "[[0,1,3,0,1]]"),
			FVector(1300, 1400, 0), 0, 0.f, 500.f, FVector(1000, 1000, 0)},
		// 119 m away but in a neighbouring cell of the point's cell.
		FNearestCase{"EdgeOfTheNineCells", Net("[[119,0,0],[119,10,0]]", "[[0,1,3,0,1]]"),
			FVector(0, 500, 0), 0, 0.5f, 11900.f, FVector(11900, 500, 0)}),
	[](const testing::TestParamInfo<FNearestCase>& Info) { return std::string(Info.param.Label); });

TEST(StreetsNearest, NothingInTheNineCellsLeavesTheRecordAlone)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[120,0,0],[130,0,0],[-70,-70,0],[-65,-70,0]]",
									  "[[0,1,3,0,1],[2,3,30,0,1]]")));
	const FVector Points[] = {
		FVector(0, 0, 0),          // 120 m from stretch 0, but two cells away
		FVector(30000, 0, 0),      // far north
		FVector(1e300, -1e300, 0), // cells beyond int32
		FVector(std::numeric_limits<double>::quiet_NaN(), 0, 0),
		FVector(std::numeric_limits<double>::infinity(), 0, 0),
	};
	for (const FVector& P : Points)
	{
		FStreetPos Pos = Sentinel();
		EXPECT_FALSE(Streets.FindNearestStretch(P, Pos)) << P.X << "," << P.Y;
		ExpectSentinel(Pos);
	}

	FCityStreets Empty;
	FStreetPos Pos = Sentinel();
	EXPECT_FALSE(Empty.FindNearestStretch(FVector(0, 0, 0), Pos));
	ExpectSentinel(Pos);
}

TEST(StreetsNearest, NegativeCellsAroundTheOrigin)
{
	// The point sits in cell (-1, -1); the stretch only in cell (0, 0).
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[1,1,0],[1,50,0]]", "[[0,1,3,0,1]]")));
	FStreetPos Pos;
	ASSERT_TRUE(Streets.FindNearestStretch(FVector(-100, -100, 0), Pos));
	EXPECT_EQ(Pos.Stretch, 0);
	EXPECT_EQ(Pos.T, 0.f);
	EXPECT_FALSE(Streets.FindNearestStretch(FVector(-6001, -100, 0), Pos)) << "cell (-2, -1) is out of reach";
}

// ---------------------------------------------------------------------------
// NodeAhead, StretchName

struct FAheadCase
{
	const char* Label;
	int32 Stretch;
	float Yaw;
	int32 Node;
};

inline void PrintTo(const FAheadCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsNodeAhead : public testing::TestWithParam<FAheadCase>
{
};

TEST_P(StreetsNodeAhead, PicksTheEndAheadOfTheHeading)
{
	// Stretch 0 runs north from node 0 to node 1 (one-way); stretch 1 runs
	// east from node 0 to node 2.
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[50,0,0],[0,50,0]]", "[[0,1,3,0,0],[0,2,3,0,1]]")));
	FStreetPos Pos;
	Pos.Stretch = GetParam().Stretch;
	EXPECT_EQ(Streets.NodeAhead(Pos, GetParam().Yaw), GetParam().Node);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreetsNodeAhead,
	testing::Values(
		FAheadCase{"NorthOnNorthStretch", 0, 0.f, 1},
		FAheadCase{"SouthOnOneWayGivesA", 0, 180.f, 0},
		FAheadCase{"SlightlyAhead", 0, 89.f, 1},
		FAheadCase{"SlightlyBehind", 0, 91.f, 0},
		FAheadCase{"NegativeYaw", 0, -120.f, 0},
		FAheadCase{"AcrossIsB", 1, 0.f, 2},
		FAheadCase{"East", 1, 90.f, 2},
		FAheadCase{"West", 1, -90.f, 0},
		FAheadCase{"WestAsTwoSeventy", 1, 270.f, 0},
		FAheadCase{"WrappedYaw", 1, 450.f, 2},
		FAheadCase{"NoStretch", -1, 0.f, -1},
		FAheadCase{"StretchPastTheEnd", 2, 0.f, -1}),
	[](const testing::TestParamInfo<FAheadCase>& Info) { return std::string(Info.param.Label); });

TEST(StreetsNames, StretchNameOfValidAndInvalidStretches)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[50,0,0],[0,50,0]]", "[[0,1,3,1,1],[0,2,3,9,1]]",
									  "[\"\",\"Odos Ermou\"]")));
	FStreetPos Pos;
	EXPECT_TRUE(Streets.StretchName(Pos).IsEmpty());
	Pos.Stretch = 0;
	EXPECT_EQ(Streets.StretchName(Pos).ToUTF8(), "Odos Ermou");
	Pos.Stretch = 1;
	EXPECT_TRUE(Streets.StretchName(Pos).IsEmpty());
	Pos.Stretch = 2;
	EXPECT_TRUE(Streets.StretchName(Pos).IsEmpty());
}

// ---------------------------------------------------------------------------
// StreetNameBetween, NamesAtNode

struct FBetweenCase
{
	int32 NodeA, NodeB;
	const char* Name;
};

inline void PrintTo(const FBetweenCase& C, std::ostream* Os) { *Os << C.NodeA << "-" << C.NodeB; }

class StreetsNameBetween : public testing::TestWithParam<FBetweenCase>
{
};

TEST_P(StreetsNameBetween, FindsAStretchInEitherDirection)
{
	// 0 -> 1 one-way "Quay", 1 - 2 two-way "Mill Lane", then a second
	// stretch 2 - 1 "Second".
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[50,0,0],[100,0,0],[150,0,0]]",
									  "[[0,1,3,1,0],[1,2,3,2,1],[2,1,3,3,1]]",
									  "[\"\",\"Quay\",\"Mill Lane\",\"Second\"]")));
	EXPECT_EQ(Streets.StreetNameBetween(GetParam().NodeA, GetParam().NodeB).ToUTF8(), GetParam().Name);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreetsNameBetween,
	testing::Values(
		FBetweenCase{0, 1, "Quay"},
		FBetweenCase{1, 0, "Quay"},  // against the one-way direction
		FBetweenCase{2, 1, "Mill Lane"},
		FBetweenCase{1, 2, "Mill Lane"},  // the first of two stretches at the node
		FBetweenCase{0, 2, ""},
		FBetweenCase{3, 2, ""},
		FBetweenCase{1, 1, ""},
		FBetweenCase{-1, 0, ""},
		FBetweenCase{4, 0, ""},
		FBetweenCase{0, -1, ""}));

TEST(StreetsNames, NamesAtNodeFoldsAsciiCaseOnly)
{
	// At node 0, in stretch order: Main, MAIN, "", Side, Main again, then
	// pairs that differ only outside A-Z.
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets,
		Net("[[0,0,0],[10,0,0],[0,10,0],[-10,0,0],[0,-10,0],[7,7,0],[-7,7,0],[7,-7,0],[-7,-7,0],[3,9,0]]",
			"[[0,1,3,1,1],[2,0,3,2,0],[0,3,3,0,1],[4,0,3,3,1],[0,5,3,1,1],"
			"[0,6,3,4,1],[0,7,3,5,1],[0,8,3,6,1],[0,9,3,7,1]]",
			"[\"\",\"Main\",\"MAIN\",\"Side\",\"Caf\u00e9\",\"CAF\u00c9\",\"\u039f\u03b4\u03cc\u03c2\","
			"\"\u039f\u0394\u038c\u03a3\"]")));
	TArray<FString> Names;
	Names.Add(FString("stale"));
	Streets.NamesAtNode(0, Names);
	std::vector<std::string> Got;
	for (const FString& Name : Names)
	{
		Got.push_back(Name.ToUTF8());
	}
	EXPECT_EQ(Got, (std::vector<std::string>{"Main", "Side", "Caf\u00e9", "CAF\u00c9",
					   "\u039f\u03b4\u03cc\u03c2", "\u039f\u0394\u038c\u03a3"}));

	for (const int32 Node : {-1, 10})
	{
		Names.Add(FString("stale"));
		Streets.NamesAtNode(Node, Names);
		EXPECT_EQ(Names.Num(), 0) << Node;
	}
	Streets.NamesAtNode(3, Names);
	EXPECT_EQ(Names.Num(), 0) << "only an unnamed stretch at node 3";
}

// ---------------------------------------------------------------------------
// ShortestPaths

TEST(StreetsShortestPaths, EqualPathsKeepTheFirstPredecessor)
{
	// A diamond 0-1-3 / 0-2-3 of equal sides: node 1 comes off the open list
	// first, and the equal cost through node 2 does not replace it.
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[30,40,0],[30,-40,0],[60,0,0]]",
									  "[[0,1,3,0,1],[0,2,3,0,1],[1,3,3,0,1],[2,3,3,0,1]]")));
	TArray<float> Distances;
	TArray<int32> Previous;
	Streets.ShortestPaths(0, Distances, Previous);
	EXPECT_EQ(Distances, (TArray<float>{0.f, 5000.f, 5000.f, 10000.f}));
	EXPECT_EQ(Previous, (TArray<int32>{-1, 0, 0, 1}));
}

TEST(StreetsShortestPaths, SwapRemovalDecidesAmongEqualCosts)
{
	// Node 0 reaches 1, 2 and 3 at 100 m each (in that order). Taking node 1
	// moves node 3's entry to the front, so 3 is expanded before 2 and
	// becomes the predecessor of node 4, which both reach at 200 m.
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[-100,0,0],[100,0,0],[0,100,0],[100,100,0]]",
									  "[[0,1,3,0,1],[0,2,3,0,1],[0,3,3,0,1],[2,4,3,0,1],[3,4,3,0,1]]")));
	TArray<float> Distances;
	TArray<int32> Previous;
	Streets.ShortestPaths(0, Distances, Previous);
	EXPECT_EQ(Distances[4], 20000.f);
	EXPECT_EQ(Previous[4], 3);
}

TEST(StreetsShortestPaths, OneWayAndUnreachableNodes)
{
	// 0 -> 1 one-way, 1 - 2 two-way, node 3 on its own.
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[10,0,0],[20,0,0],[90,90,0]]", "[[0,1,3,0,0],[1,2,3,0,1]]")));
	TArray<float> Distances;
	TArray<int32> Previous;
	Streets.ShortestPaths(0, Distances, Previous);
	EXPECT_EQ(Distances, (TArray<float>{0.f, 1000.f, 2000.f, Unreached}));
	EXPECT_EQ(Previous, (TArray<int32>{-1, 0, 1, -1}));

	Streets.ShortestPaths(2, Distances, Previous);
	EXPECT_EQ(Distances, (TArray<float>{Unreached, 1000.f, 0.f, Unreached}));
	EXPECT_EQ(Previous, (TArray<int32>{-1, 2, -1, -1}));
}

TEST(StreetsShortestPaths, InvalidStartLeavesEveryNodeUnreached)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[10,0,0],[20,0,0]]", "[[0,1,3,0,1],[1,2,3,0,1]]")));
	for (const int32 Start : {-1, 3, std::numeric_limits<int32>::max()})
	{
		TArray<float> Distances = {1.f, 2.f, 3.f, 4.f, 5.f};
		TArray<int32> Previous = {7};
		Streets.ShortestPaths(Start, Distances, Previous);
		EXPECT_EQ(Distances, (TArray<float>{Unreached, Unreached, Unreached})) << Start;
		EXPECT_EQ(Previous, (TArray<int32>{-1, -1, -1})) << Start;
	}
	FCityStreets Empty;
	TArray<float> Distances = {1.f};
	TArray<int32> Previous = {1};
	Empty.ShortestPaths(0, Distances, Previous);
	EXPECT_EQ(Distances.Num(), 0);
	EXPECT_EQ(Previous.Num(), 0);
}

TEST(StreetsShortestPaths, CostsAddUpInSinglePrecision)
{
	// 2^24 cm, then four 1 cm steps: each single-precision addition rounds
	// back to 2^24, where double sums would reach 2^24 + 4.
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, Net("[[0,0,0],[167772.16,0,0],[167772.17,0,0],[167772.18,0,0],"
									  "[167772.19,0,0],[167772.20,0,0]]",
									  "[[0,1,1,0,0],[1,2,1,0,0],[2,3,1,0,0],[3,4,1,0,0],[4,5,1,0,0]]")));
	ASSERT_EQ(Streets.Stretches[0].Length, 16777216.f);
	for (int32 s = 1; s < 5; ++s)
	{
		ASSERT_NEAR(Streets.Stretches[s].Length, 1.f, 1e-3f);
	}
	TArray<float> Distances;
	TArray<int32> Previous;
	Streets.ShortestPaths(0, Distances, Previous);
	EXPECT_EQ(Distances[5], 16777216.f);
	EXPECT_EQ(Previous[5], 4);
}

namespace
{
	uint32_t Step(uint32_t& State)
	{
		State = State * 1664525u + 1013904223u;
		return State >> 8;
	}

	// A tangle of 80 nodes and 220 stretches, about a third one-way, some
	// duplicated, in a 700 m square.
	std::string RandomNetwork(uint32_t Seed)
	{
		std::string Nodes = "[", Streets = "[";
		for (int i = 0; i < 80; ++i)
		{
			Nodes += (i ? "," : "") + std::string("[") + std::to_string(int(Step(Seed) % 700) - 350) + "," +
				std::to_string(int(Step(Seed) % 700) - 350) + ",0]";
		}
		for (int i = 0; i < 220; ++i)
		{
			const int A = int(Step(Seed) % 80);
			const int B = (i % 25 == 0 && i > 0) ? int(Step(Seed) % 80) : (A + 1 + int(Step(Seed) % 6)) % 80;
			Streets += (i ? "," : "") + std::string("[") + std::to_string(A) + "," + std::to_string(B) + ",3,0," +
				(Step(Seed) % 3 == 0 ? "0" : "1") + "]";
		}
		return Net(Nodes + "]", Streets + "]");
	}
}

TEST(StreetsShortestPaths, MatchesBellmanFordOnATangle)
{
	for (const uint32_t Seed : {1u, 2u, 3u})
	{
		FCityStreets Streets;
		ASSERT_TRUE(LoadJson(Streets, RandomNetwork(Seed)));
		ExpectInvariants(Streets);
		const int32 N = Streets.Nodes.Num();
		for (const int32 Start : {0, 17, 79})
		{
			// Reference: relax every link until nothing changes, same float sums.
			std::vector<float> Ref(N, Unreached);
			Ref[Start] = 0.f;
			for (bool bChanged = true; bChanged;)
			{
				bChanged = false;
				for (int32 u = 0; u < N; ++u)
				{
					if (Ref[u] == Unreached)
					{
						continue;
					}
					for (const FStreetLink& L : Streets.Links[u])
					{
						if (Ref[u] + L.Length < Ref[L.To])
						{
							Ref[L.To] = Ref[u] + L.Length;
							bChanged = true;
						}
					}
				}
			}

			TArray<float> Distances;
			TArray<int32> Previous;
			Streets.ShortestPaths(Start, Distances, Previous);
			ASSERT_EQ(Distances.Num(), N);
			int32 Reached = 0;
			for (int32 v = 0; v < N; ++v)
			{
				EXPECT_EQ(Distances[v], Ref[v]) << "seed " << Seed << " start " << Start << " node " << v;
				if (v == Start || Distances[v] == Unreached)
				{
					EXPECT_EQ(Previous[v], -1);
					continue;
				}
				++Reached;
				// The predecessor must lie on a shortest path: a link from it
				// that gives exactly this distance.
				const int32 P = Previous[v];
				ASSERT_GE(P, 0);
				bool bTight = false;
				for (const FStreetLink& L : Streets.Links[P])
				{
					bTight = bTight || (L.To == v && Distances[P] + L.Length == Distances[v]);
				}
				EXPECT_TRUE(bTight) << "node " << v << " from " << P;

				const TArray<int32> Path = FCityStreets::BuildPath(Previous, v);
				ASSERT_GE(Path.Num(), 2);
				EXPECT_EQ(Path[0], Start);
				EXPECT_EQ(Path[Path.Num() - 1], v);
			}
			EXPECT_GT(Reached, 10) << "the tangle should be mostly connected";
		}
	}
}

// ---------------------------------------------------------------------------
// BuildPath

struct FPathCase
{
	const char* Label;
	std::vector<int32> Previous;
	int32 End;
	std::vector<int32> Path;
};

inline void PrintTo(const FPathCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsBuildPath : public testing::TestWithParam<FPathCase>
{
};

TEST_P(StreetsBuildPath, WalksThePredecessorsBackToTheStart)
{
	const FPathCase& C = GetParam();
	TArray<int32> Previous;
	for (const int32 P : C.Previous)
	{
		Previous.Add(P);
	}
	const TArray<int32> Path = FCityStreets::BuildPath(Previous, C.End);
	std::vector<int32> Got;
	for (const int32 Node : Path)
	{
		Got.push_back(Node);
	}
	EXPECT_EQ(Got, C.Path);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreetsBuildPath,
	testing::Values(
		FPathCase{"Chain", {-1, 0, 1, 2}, 3, {0, 1, 2, 3}},
		FPathCase{"Branch", {2, -1, 1, 2}, 0, {1, 2, 0}},
		FPathCase{"EndIsStart", {-1, 0, 1}, 0, {0}},
		FPathCase{"EndNeverReached", {-1, 0, -1}, 2, {2}},
		FPathCase{"EndPastTheArray", {-1, 0}, 2, {}},
		FPathCase{"NegativeEnd", {-1, 0}, -1, {}},
		FPathCase{"EmptyArray", {}, 0, {}},
		FPathCase{"PredecessorOutOfRange", {9, 0}, 1, {0, 1}},
		// A cycle stops after one entry more than Previous has.
		FPathCase{"TwoCycle", {1, 0}, 0, {0, 1, 0}},
		FPathCase{"SelfLoop", {0}, 0, {0, 0}},
		FPathCase{"CycleBehindATail", {-1, 2, 1, 1}, 3, {2, 1, 2, 1, 3}}),
	[](const testing::TestParamInfo<FPathCase>& Info) { return std::string(Info.param.Label); });
