// Reading the street file: whole-file failures, skipped entries, index
// truncation, name fallbacks, links, grid cells, lights and stop signs.

#include "StreetsTestUtil.h"

#include "Engine/Core/Log.h"

#include <gtest/gtest.h>

#include <string>

using StreetsTest::ExpectInvariants;
using StreetsTest::IsEmpty;
using StreetsTest::LineNodes;
using StreetsTest::LoadJson;

namespace
{
	// Nodes, Streets and Names are pasted in as raw JSON with no escaping or checking, so a case
	// can pass a number, an object or a broken entry where an array belongs. Extra follows the
	// names directly and must bring its own leading comma, as in ,"lights":[[0,1]].
	std::string File(const std::string& Nodes, const std::string& Streets, const std::string& Names,
		const std::string& Extra = "")
	{
		return "{\"nodes\":" + Nodes + ",\"streets\":" + Streets + ",\"names\":" + Names + Extra + "}";
	}
}

// ---------------------------------------------------------------------------
// Whole-file failures: false and nothing of the file left, not even from a
// network that was loaded before.

struct FWholeFileCase
{
	// Also becomes the test's name through the lambda at the instantiation, so it must be unique
	// within the table and hold only letters, digits and underscores, as GoogleTest requires.
	const char* Label;
	std::string Json;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// the struct. Without it a failing case would be printed as raw bytes.
inline void PrintTo(const FWholeFileCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsWholeFileFailure : public testing::TestWithParam<FWholeFileCase>
{
};

TEST_P(StreetsWholeFileFailure, ReturnsFalseAndLeavesTheNetworkEmpty)
{
	FCityStreets Streets;
	// Nodes, a stretch, a name and a light are loaded first, so that the emptiness checked below
	// proves the failed load cleared them and not that they were never there.
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(3), "[[0,1,3,0,1]]", "[\"A\"]", ",\"lights\":[[0,1]]")));

	EXPECT_FALSE(LoadJson(Streets, GetParam().Json));
	EXPECT_TRUE(IsEmpty(Streets));
}

// Most cases break one part and keep the others valid, so the failure can only come from that
// part. A bad node fails the whole file, whereas a bad street entry is merely skipped: streets,
// lights and stop signs name nodes by position, and leaving one out would shift all later ones.
INSTANTIATE_TEST_SUITE_P(Cases, StreetsWholeFileFailure,
	testing::Values(
		FWholeFileCase{"NotJson", "{\"nodes\": [[0,0,0]"},
		FWholeFileCase{"Garbage", "\x01\x02nodes"},
		FWholeFileCase{"EmptyText", ""},
		FWholeFileCase{"TopLevelArray", "[" + LineNodes(2) + "]"},
		FWholeFileCase{"TopLevelNumber", "42"},
		FWholeFileCase{"NodesMissing", "{\"streets\":[[0,1,3,0,1]],\"names\":[]}"},
		FWholeFileCase{"StreetsMissing", "{\"nodes\":" + LineNodes(2) + ",\"names\":[]}"},
		FWholeFileCase{"NamesMissing", "{\"nodes\":" + LineNodes(2) + ",\"streets\":[[0,1,3,0,1]]}"},
		FWholeFileCase{"NamesNotAnArray", File(LineNodes(2), "[[0,1,3,0,1]]", "\"Main\"")},
		FWholeFileCase{"NodesNotAnArray", File("{\"0\":[0,0,0]}", "[[0,1,3,0,1]]", "[]")},
		FWholeFileCase{"StreetsNotAnArray", File(LineNodes(2), "7", "[]")},
		// A bad node drops the nodes read before it too.
		FWholeFileCase{"SecondNodeHasTwoValues", File("[[0,0,0],[1,2],[3,0,0]]", "[[0,2,3,0,1]]", "[]")},
		FWholeFileCase{"NodeWithFourValues", File("[[0,0,0],[1,2,3,4]]", "[[0,1,3,0,1]]", "[]")},
		FWholeFileCase{"NodeNotAnArray", File("[[0,0,0],5]", "[[0,1,3,0,1]]", "[]")},
		FWholeFileCase{"NodeIsNull", File("[[0,0,0],null]", "[[0,1,3,0,1]]", "[]")}),
	[](const testing::TestParamInfo<FWholeFileCase>& Info) { return std::string(Info.param.Label); });

// Goes through Load with a path, so the failure comes before there is any text to parse; the
// network loaded just before must still be cleared.
TEST(StreetsLoad, MissingFileReturnsFalseAndEmptiesTheNetwork)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(2), "[[0,1,3,0,1]]", "[]")));
	EXPECT_FALSE(Streets.Load(FString(StreetsTest::FixtureDir() + "no/such/Streets.json")));
	EXPECT_TRUE(IsEmpty(Streets));
}

// This false differs from the whole-file failures: the entry [1,1,...] has equal ends and
// [0,9,...] names a node beyond the four, so no stretch is left, yet nodes, names, lights and stop
// signs stay loaded. A caller must not take false to mean that the network is empty.
TEST(StreetsLoad, NoValidStretchIsFalseButKeepsWhatWasRead)
{
	FCityStreets Streets;
	EXPECT_FALSE(LoadJson(Streets, File(LineNodes(4), "[[1,1,3,0,1],[0,9,3,0,1]]", "[\"Main\",\"Side\"]",
										",\"lights\":[[2,7]],\"stop_signs\":[[1,2]]")));
	EXPECT_EQ(Streets.Nodes.Num(), 4);
	EXPECT_EQ(Streets.Stretches.Num(), 0);
	EXPECT_EQ(Streets.Names.Num(), 2);
	// Links and NodeStretches get one list per node even when no stretch fills them, so they can
	// be indexed by any valid node.
	EXPECT_EQ(Streets.Links.Num(), 4);
	EXPECT_EQ(Streets.NodeStretches.Num(), 4);
	EXPECT_EQ(Streets.SignalGroup[2], 7);
	EXPECT_TRUE(Streets.StopSigns.Contains(TPair<int32, int32>(1, 2)));
	EXPECT_EQ(Streets.Grid.Num(), 0);
	ExpectInvariants(Streets);
}

TEST(StreetsLoad, SecondLoadStartsFromNothing)
{
	FCityStreets Streets;
	// This network is larger than the next one and puts a light and a stop sign on node 1, which
	// exists in both, so anything carried over shows up in the checks.
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(5), "[[0,1,3,0,1],[1,2,3,0,1],[3,4,3,0,1]]", "[\"A\",\"B\"]",
									   ",\"lights\":[[1,3]],\"stop_signs\":[[1,0]]")));
	FCityStreets Fresh;
	const std::string Small = File(LineNodes(2), "[[1,0,2,0,0]]", "[]");
	ASSERT_TRUE(LoadJson(Streets, Small));
	ASSERT_TRUE(LoadJson(Fresh, Small));
	EXPECT_EQ(Streets.Nodes.Num(), 2);
	EXPECT_EQ(Streets.Stretches.Num(), 1);
	// The one name is the empty fallback for an empty list; a leftover "A" or "B" would raise the
	// count.
	EXPECT_EQ(Streets.Names.Num(), 1);
	EXPECT_EQ(Streets.StopSigns.Num(), 0);
	EXPECT_EQ(Streets.SignalGroup[1], -1);
	// Compared with a network that never held the first file, so leftover cells would show without
	// the expected number being written down here.
	EXPECT_EQ(Streets.Grid.Num(), Fresh.Grid.Num());
	ExpectInvariants(Streets);
}

// ---------------------------------------------------------------------------
// Values of a good file.

TEST(StreetsLoad, NodesAndStretchFieldsInCentimetres)
{
	FCityStreets Streets;
	// The names come before the nodes and streets, and an unknown key stands between them: neither
	// the order of the keys nor extra ones may matter.
	ASSERT_TRUE(LoadJson(Streets, "{\"names\":[\"\",\"Bridge Street\"],\"ignored\":{\"x\":1},"
								  "\"nodes\":[[-60.25,0.5,3.2],[-30.25,40.5,80]],"
								  "\"streets\":[[0,1,4.25,1,1]]}"));
	ASSERT_EQ(Streets.Nodes.Num(), 2);
	EXPECT_DOUBLE_EQ(Streets.Nodes[0].X, -6025.0);
	EXPECT_DOUBLE_EQ(Streets.Nodes[0].Y, 50.0);
	EXPECT_DOUBLE_EQ(Streets.Nodes[0].Z, 320.0);
	ASSERT_EQ(Streets.Stretches.Num(), 1);
	const FStreetStretch& S = Streets.Stretches[0];
	EXPECT_EQ(S.A, 0);
	EXPECT_EQ(S.B, 1);
	EXPECT_EQ(S.Name, 1);
	EXPECT_FLOAT_EQ(S.HalfWidth, 425.f);
	// The ends are 30 m apart in X and 40 m in Y, so the horizontal length is 50 m, or 5000 cm.
	EXPECT_FLOAT_EQ(S.Length, 5000.f) << "length is horizontal: the 76.8 m climb does not count";
	EXPECT_TRUE(S.TwoWay);
	ExpectInvariants(Streets);
}

TEST(StreetsLoad, EmptyNamesGiveOneEmptyName)
{
	FCityStreets Streets;
	// The second stretch asks for name 2 of an empty list and falls back to 0. The single empty
	// name is what makes index 0 valid for both stretches.
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(3), "[[0,1,3,0,1],[1,2,3,2,1]]", "[]")));
	ASSERT_EQ(Streets.Names.Num(), 1);
	EXPECT_TRUE(Streets.Names[0].IsEmpty());
	EXPECT_EQ(Streets.Stretches[0].Name, 0);
	EXPECT_EQ(Streets.Stretches[1].Name, 0);
	FStreetPos Pos;
	Pos.Stretch = 1;
	EXPECT_TRUE(Streets.StretchName(Pos).IsEmpty());
}

// Each case: one "streets" entry placed first, then a valid [10, 11, ...]
// entry, in a file of 50 nodes and three names. A skipped entry takes no
// index, so the valid one must then be stretch 0.
struct FStretchEntryCase
{
	const char* Label;
	const char* Entry;
	// When false, the fields after it are not read; the skipped cases leave them out and they are
	// zero-initialised.
	bool bKept;
	int32 A, B, Name;
	bool bTwoWay;
};

inline void PrintTo(const FStretchEntryCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsStretchEntry : public testing::TestWithParam<FStretchEntryCase>
{
};

TEST_P(StreetsStretchEntry, IsKeptOrSkippedWithoutTakingAnIndex)
{
	const FStretchEntryCase& C = GetParam();
	FCityStreets Streets;
	// No case uses node 10 or 11, so whatever is found at those nodes below belongs to the second
	// entry alone.
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(50), std::string("[") + C.Entry + ",[10,11,2,2,1]]",
									   "[\"Main\",\"Side\",\"Quay\"]")));
	ExpectInvariants(Streets);
	// A kept entry takes index 0 and pushes the valid one to 1. The links and the per-node lists
	// are checked against the same number, since they must agree with the position in Stretches.
	const int32 NextIndex = C.bKept ? 1 : 0;
	ASSERT_EQ(Streets.Stretches.Num(), NextIndex + 1);
	EXPECT_EQ(Streets.Stretches[NextIndex].A, 10);
	ASSERT_EQ(Streets.Links[10].Num(), 1);
	EXPECT_EQ(Streets.Links[10][0].Stretch, NextIndex);
	EXPECT_EQ(Streets.NodeStretches[11][0], NextIndex);
	if (C.bKept)
	{
		const FStreetStretch& S = Streets.Stretches[0];
		EXPECT_EQ(S.A, C.A);
		EXPECT_EQ(S.B, C.B);
		EXPECT_EQ(S.Name, C.Name);
		EXPECT_EQ(S.TwoWay, C.bTwoWay);
	}
}

// The large values are chosen to look valid if cut to 32 bits: 4294967299 would wrap to node 3,
// -4294967296 to node 0 and 4294967298 to name 2. The range must therefore be checked before
// narrowing. Fractions are cut toward zero before the ends are compared, so 3.1 and 3.9 are both
// node 3 and the entry is skipped. A bad name index only falls back to 0. The two-way flag is
// tested untruncated: -0.25 counts as non-zero.
INSTANTIATE_TEST_SUITE_P(Cases, StreetsStretchEntry,
	testing::Values(
		FStretchEntryCase{"Plain", "[3,4,4,1,1]", true, 3, 4, 1, true},
		FStretchEntryCase{"EqualEnds", "[3,3,4,0,1]", false},
		FStretchEntryCase{"NodeOutOfRange", "[3,50,4,0,1]", false},
		FStretchEntryCase{"NegativeNode", "[-1,4,4,0,1]", false},
		FStretchEntryCase{"FourValues", "[3,4,4,0]", false},
		FStretchEntryCase{"SixValues", "[3,4,4,0,1,1]", false},
		FStretchEntryCase{"NotAnArray", "\"3,4\"", false},
		FStretchEntryCase{"Null", "null", false},
		FStretchEntryCase{"NodeBeyondInt32", "[4294967299,4,4,0,1]", false},
		FStretchEntryCase{"NodeBelowInt32", "[-4294967296,4,4,0,1]", false},
		FStretchEntryCase{"FractionsTruncate", "[2.9,5.2,3,1,1]", true, 2, 5, 1, true},
		FStretchEntryCase{"SmallNegativeTruncatesToZero", "[-0.5,5,3,1.99,1]", true, 0, 5, 1, true},
		FStretchEntryCase{"FractionsMeetAfterTruncation", "[3.1,3.9,4,0,1]", false},
		FStretchEntryCase{"NameBeyondNames", "[3,4,4,7,1]", true, 3, 4, 0, true},
		FStretchEntryCase{"NameExactlyNames", "[3,4,4,3,1]", true, 3, 4, 0, true},
		FStretchEntryCase{"NameNegative", "[3,4,4,-1,1]", true, 3, 4, 0, true},
		FStretchEntryCase{"NameSmallNegative", "[3,4,4,-0.7,1]", true, 3, 4, 0, true},
		FStretchEntryCase{"NameBeyondInt32", "[3,4,4,4294967298,1]", true, 3, 4, 0, true},
		FStretchEntryCase{"OneWay", "[4,3,4,2,0]", true, 4, 3, 2, false},
		FStretchEntryCase{"TwoWayAnyNonZero", "[4,3,4,2,-0.25]", true, 4, 3, 2, true}),
	[](const testing::TestParamInfo<FStretchEntryCase>& Info) { return std::string(Info.param.Label); });

// Links follow the direction of travel, while Degree and StretchesAt count each stretch that
// touches the node. Node 1 therefore has one link but degree 2.
TEST(StreetsLoad, OneWayHasOneLinkButCountsAtBothEnds)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(3), "[[2,1,3,0,0],[0,1,3,0,1]]", "[]")));
	ExpectInvariants(Streets);
	ASSERT_EQ(Streets.Links[2].Num(), 1);
	EXPECT_EQ(Streets.Links[2][0].To, 1);
	EXPECT_EQ(Streets.Links[2][0].Stretch, 0);
	// Neighbouring nodes made by LineNodes stand 10 m apart, hence 1000 cm.
	EXPECT_FLOAT_EQ(Streets.Links[2][0].Length, 1000.f);
	// Node 1 is left only by the two-way stretch: the one-way one does not lead back to 2.
	ASSERT_EQ(Streets.Links[1].Num(), 1);
	EXPECT_EQ(Streets.Links[1][0].To, 0);
	EXPECT_EQ(Streets.Links[1][0].Stretch, 1);
	EXPECT_EQ(Streets.Degree(2), 1);
	EXPECT_EQ(Streets.Degree(1), 2);
	EXPECT_EQ(Streets.StretchesAt(1), (TArray<int32>{0, 1}));
}

// The second entry joins the same two nodes in reverse order and with another width. Merging the
// two would shift later indices, so each link carries its own stretch number to tell them apart.
TEST(StreetsLoad, DuplicateStretchesAreBothKeptWithTheirOwnLinks)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(2), "[[0,1,3,0,1],[1,0,5,0,1]]", "[]")));
	ExpectInvariants(Streets);
	ASSERT_EQ(Streets.Stretches.Num(), 2);
	ASSERT_EQ(Streets.Links[0].Num(), 2);
	EXPECT_EQ(Streets.Links[0][0].Stretch, 0);
	EXPECT_EQ(Streets.Links[0][1].Stretch, 1);
	EXPECT_EQ(Streets.Degree(0), 2);
	EXPECT_EQ(Streets.Degree(1), 2);
}

TEST(StreetsLoad, DegreeOfInvalidNodesIsZero)
{
	FCityStreets Streets;
	EXPECT_EQ(Streets.Degree(0), 0);
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(2), "[[0,1,3,0,1]]", "[]")));
	// Below the range, the first index past the two nodes, and one far beyond. The check before
	// the load covers node 0 of a network without nodes.
	for (const int32 Node : {-1, 2, 1 << 30})
	{
		EXPECT_EQ(Streets.Degree(Node), 0) << Node;
	}
}

// ---------------------------------------------------------------------------
// Grid cells: floor of the 60 m cell, negative coordinates included.

struct FGridCase
{
	const char* Label;
	const char* Nodes;  // two nodes in metres
	// The complete set: the test also compares the number of cells, so an extra cell fails as much
	// as a missing one.
	std::vector<std::pair<int32, int32>> Cells;
};

inline void PrintTo(const FGridCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsGrid : public testing::TestWithParam<FGridCase>
{
};

TEST_P(StreetsGrid, StretchStandsInTheCellsOfItsBox)
{
	const FGridCase& C = GetParam();
	FCityStreets Streets;
	// The half width of 30 m is half a cell, so a box widened by it would spill into neighbouring
	// cells and break the counts.
	ASSERT_TRUE(LoadJson(Streets, File(C.Nodes, "[[0,1,30,0,1]]", "[]")));
	EXPECT_EQ(Streets.Grid.Num(), static_cast<int32>(C.Cells.size()));
	for (const auto& [X, Y] : C.Cells)
	{
		const TArray<int32>* Cell = Streets.Grid.Find(FIntPoint(X, Y));
		ASSERT_NE(Cell, nullptr) << X << "," << Y;
		EXPECT_EQ(*Cell, (TArray<int32>{0}));
	}
}

// Floor and truncation part ways below zero: -0.01 m lies in cell -1, not 0, and -60 m is still in
// cell -1 while -60.01 m is in -2. In DiagonalFillsTheBox, X from 10 to 130 m gives cells 0 to 2
// and Y from -10 to 50 m gives -1 and 0, six in all, although the line itself misses (0,-1) and
// (2,0).
INSTANTIATE_TEST_SUITE_P(Cases, StreetsGrid,
	testing::Values(
		FGridCase{"SameCell", "[[1,1,0],[59,59,0]]", {{0, 0}}},
		FGridCase{"AcrossTheOrigin", "[[-1,5,0],[1,5,0]]", {{-1, 0}, {0, 0}}},
		FGridCase{"NegativeOnly", "[[-0.01,-0.01,0],[-60,-60,0]]", {{-1, -1}}},
		FGridCase{"JustPastMinusSixty", "[[-60.01,-1,0],[-59.99,-1,0]]", {{-2, -1}, {-1, -1}}},
		FGridCase{"BoxNotWidenedByHalfWidth", "[[0,59.9,0],[59.9,0,0]]", {{0, 0}}},
		FGridCase{"DiagonalFillsTheBox", "[[130,-10,0],[10,50,0]]",
			{{0, -1}, {0, 0}, {1, -1}, {1, 0}, {2, -1}, {2, 0}}}),
	[](const testing::TestParamInfo<FGridCase>& Info) { return std::string(Info.param.Label); });

TEST(StreetsLoad, GridListsStretchesInAscendingOrder)
{
	FCityStreets Streets;
	// Entry 0 runs from 20 m to 100 m and so stands in cells 0 and 1; the other two end by 20 m
	// and share only cell 0.
	ASSERT_TRUE(LoadJson(Streets, File("[[0,0,0],[10,0,0],[20,0,0],[100,0,0]]",
									   "[[2,3,3,0,1],[0,1,3,0,1],[1,2,3,0,1]]", "[]")));
	ExpectInvariants(Streets);
	EXPECT_EQ(*Streets.Grid.Find(FIntPoint(0, 0)), (TArray<int32>{0, 1, 2}));
	EXPECT_EQ(*Streets.Grid.Find(FIntPoint(1, 0)), (TArray<int32>{0}));
}

// Every valid stretch is kept, however long: dropping one would shift the
// index of every later stretch. Only the whole grid is bounded, counted before
// anything is made: a file that would pass the budget, or reach cells outside
// int32, is refused whole and says why.
struct FFarCase
{
	const char* Label;
	const char* Nodes;
	const char* Streets;
	int32 LongCells; // cells of stretch 0 when kept; 0 when the file is refused
	// A part of the expected reason, searched for within the message; left empty for files that
	// load.
	const char* Why;
};

inline void PrintTo(const FFarCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsFarStretch : public testing::TestWithParam<FFarCase>
{
};

TEST_P(StreetsFarStretch, IsKeptOrTheFileIsRefusedWhole)
{
	const FFarCase& C = GetParam();
	FCityStreets Streets;
	FString Why;
	const bool bLoaded = Streets.LoadFromString(FString(File(C.Nodes, C.Streets, "[]").c_str()), &Why);
	// LongCells doubles as the switch between the two outcomes, so a kept case must give a count
	// above 0.
	if (C.LongCells > 0)
	{
		ASSERT_TRUE(bLoaded) << Why.ToUTF8();
		ASSERT_EQ(Streets.Stretches.Num(), 2);
		EXPECT_EQ(Streets.Stretches[0].A, 0) << "the long stretch keeps index 0";
		EXPECT_EQ(Streets.Stretches[1].A, 2);
		int32 Cells = 0;
		for (const auto& Cell : Streets.Grid)
		{
			// The short second stretch shares cell (0,0) with the long one, so cells are counted
			// by whether they list stretch 0 and not by the size of the grid.
			Cells += Cell.Value.Contains(0) ? 1 : 0;
		}
		EXPECT_EQ(Cells, C.LongCells);
		ExpectInvariants(Streets);
	}
	else
	{
		EXPECT_FALSE(bLoaded);
		// Here even the nodes go, unlike a file that merely has no valid stretch.
		EXPECT_EQ(Streets.Nodes.Num(), 0) << "refused whole";
		EXPECT_EQ(Streets.Stretches.Num(), 0);
		EXPECT_EQ(Streets.Grid.Num(), 0);
		EXPECT_TRUE(Why.Contains(FString(C.Why))) << Why.ToUTF8();
	}
}

// The budget counts cell entries over all stretches together: 1 + 2,000 x 2,000 = 4,000,001 is one
// too many. The entry named in the message is the one that crosses it, which is why the order of
// the streets matters in RowPastTheBudget. In InfiniteAfterScaling, 1e307 m is a finite double but
// overflows when turned into centimetres.
INSTANTIATE_TEST_SUITE_P(Cases, StreetsFarStretch,
	testing::Values(
		// 300 km along one axis: 5,001 cells.
		FFarCase{"LongAxisLine", "[[0,0,0],[300000,0,0],[0,0,0],[10,0,0]]", "[[0,1,3,0,1],[2,3,3,0,1]]", 5001, ""},
		// About 5.7 km diagonally: a 67 x 67 box, past the old per-stretch limit.
		FFarCase{"LongDiagonal", "[[0,0,0],[4000,4000,0],[0,0,0],[10,0,0]]", "[[0,1,3,0,1],[2,3,3,0,1]]", 4489, ""},
		// 3,334 x 3,334 cells: past the whole grid's budget.
		FFarCase{"HugeBox", "[[-100000,-100000,0],[100000,100000,0],[0,0,0],[10,0,0]]",
			"[[0,1,3,0,1],[2,3,3,0,1]]", 0, "cell entries"},
		// One cell and then 2,000 x 2,000: the budget plus one.
		FFarCase{"BudgetPlusOne", "[[0,0,0],[10,0,0],[0,0,0],[119990,119990,0]]", "[[0,1,3,0,1],[2,3,3,0,1]]", 0,
			"street entry 1 passes the budget"},
		// A single row too long for the budget by itself (its cell count alone passes it).
		FFarCase{"RowPastTheBudget", "[[0,0,0],[1e9,0,0],[0,0,0],[10,0,0]]", "[[2,3,3,0,1],[0,1,3,0,1]]", 0,
			"street entry 1 passes the budget"},
		FFarCase{"CellBeyondInt32", "[[1e12,0,0],[1.0000001e12,0,0],[0,0,0],[10,0,0]]", "[[0,1,3,0,1],[2,3,3,0,1]]",
			0, "street entry 0 reaches grid cells outside the integer range"},
		FFarCase{"InfiniteAfterScaling", "[[1e307,0,0],[-1e307,0,0],[0,0,0],[10,0,0]]", "[[0,1,3,0,1],[2,3,3,0,1]]",
			0, "outside the integer range"}),
	[](const testing::TestParamInfo<FFarCase>& Info) { return std::string(Info.param.Label); });

TEST(StreetsLoad, LongestAcceptedBoxIsIndexedWhole)
{
	// 4096 cells in one row, each listing the stretch.
	FCityStreets Streets;
	// 245,759 m / 60 m is just under 4096, so the cells run from 0 to 4095; one metre more would
	// open another.
	ASSERT_TRUE(LoadJson(Streets, File("[[0,0,0],[245759,0,0]]", "[[0,1,3,0,1]]", "[]")));
	EXPECT_EQ(Streets.Grid.Num(), 4096);
}

// Why a file was refused, for the caller's warning line; the reader itself says nothing.
TEST(StreetsLoad, RefusalsSayWhy)
{
	struct FCase
	{
		std::string Json;
		// The whole message, compared for equality, so rewording a reason in the reader breaks
		// this test. Nodes are numbered from 0: in [[0,0,0],[1,2]] the bad one is node 1.
		const char* Why;
	};
	const FCase Cases[] = {
		{"not json", "not a JSON object"},
		{"[1, 2]", "not a JSON object"},
		{R"({"nodes": [], "streets": []})", "needs the arrays \"nodes\", \"streets\" and \"names\""},
		{File("[[0,0,0],[1,2]]", "[]", "[]"), "node 1 is not [x, y, z]"},
		{File("[[0,0,0],[1,0,0]]", "[[0,0,1,0,1]]", "[]"), "no valid street entry"},
	};
	for (const FCase& C : Cases)
	{
		FCityStreets Streets;
		FString Why;
		// Made anew for each case and before the load, so the count below covers just this one
		// refusal.
		FLogCapture Capture(true);
		EXPECT_FALSE(Streets.LoadFromString(FString(C.Json.c_str()), &Why)) << C.Json;
		EXPECT_EQ(Why.ToUTF8(), C.Why) << C.Json;
		EXPECT_EQ(Capture.Num(), 0) << "the reader stays silent";
	}
	FCityStreets Streets;
	FString Why;
	EXPECT_FALSE(Streets.Load(FString(StreetsTest::FixtureDir() + "no/such/Streets.json"), &Why));
	EXPECT_EQ(Why.ToUTF8(), "missing or unreadable");
}

// ---------------------------------------------------------------------------
// Lights and stop signs.

struct FLightsCase
{
	const char* Label;
	// Handed to File as Extra, so it is either empty or starts with a comma.
	const char* Lights;
	int32 Group7;
};

inline void PrintTo(const FLightsCase& C, std::ostream* Os) { *Os << C.Label; }

class StreetsLights : public testing::TestWithParam<FLightsCase>
{
};

TEST_P(StreetsLights, GiveNodeSevenItsGroup)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(10), "[[6,7,3,0,1]]", "[]", GetParam().Lights)));
	ASSERT_EQ(Streets.SignalGroup.Num(), 10);
	EXPECT_EQ(Streets.SignalGroup[7], GetParam().Group7);
	// The entries naming nodes 10 and -1 must be dropped, not clamped or wrapped onto some other
	// node.
	for (int32 Node = 0; Node < 10; ++Node)
	{
		if (Node != 7)
		{
			EXPECT_EQ(Streets.SignalGroup[Node], -1) << Node;
		}
	}
}

// Groups 0 to 4095 are accepted. For a repeated node the last valid entry wins, and an invalid one
// changes nothing: [7,2] then [7,5000] leaves 2 and does not reset the node to -1.
INSTANTIATE_TEST_SUITE_P(Cases, StreetsLights,
	testing::Values(
		FLightsCase{"Absent", "", -1},
		FLightsCase{"NotAnArray", ",\"lights\":{\"7\":2}", -1},
		FLightsCase{"Group4096", ",\"lights\":[[7,4096]]", -1},
		FLightsCase{"GroupMinusOne", ",\"lights\":[[7,-1]]", -1},
		FLightsCase{"Group4095", ",\"lights\":[[7,4095]]", 4095},
		FLightsCase{"GroupZero", ",\"lights\":[[7,0]]", 0},
		FLightsCase{"LaterOverrides", ",\"lights\":[[7,2],[7,5]]", 5},
		FLightsCase{"BadLaterKeepsEarlier", ",\"lights\":[[7,2],[7,5000]]", 2},
		FLightsCase{"FractionsTruncate", ",\"lights\":[[7.8,3.9]]", 3},
		FLightsCase{"WrongLengthsSkipped", ",\"lights\":[[7],[7,1,1],7,[10,1],[-1,1]]", -1}),
	[](const testing::TestParamInfo<FLightsCase>& Info) { return std::string(Info.param.Label); });

TEST(StreetsLoad, StopSignsArePairsOfValidNodes)
{
	FCityStreets Streets;
	// Of the eight entries three pairs remain: (2,3) once despite its duplicate, (4,4), and (0,3)
	// from 3.7 cut to 3. Node 5 is past the five nodes, -1 is negative, and the last two have the
	// wrong length.
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(5), "[[0,1,3,0,1]]", "[]",
									   ",\"stop_signs\":[[2,3],[2,3],[4,4],[0,3.7],[5,0],[0,-1],[1],[1,2,3]]")));
	EXPECT_EQ(Streets.StopSigns.Num(), 3);
	EXPECT_TRUE(Streets.StopSigns.Contains(TPair<int32, int32>(2, 3)));
	EXPECT_FALSE(Streets.StopSigns.Contains(TPair<int32, int32>(3, 2))) << "the pair is directed: (node, from)";
	EXPECT_TRUE(Streets.StopSigns.Contains(TPair<int32, int32>(4, 4))) << "no stretch between them is needed";
	EXPECT_TRUE(Streets.StopSigns.Contains(TPair<int32, int32>(0, 3)));
}

TEST(StreetsLoad, WithoutLightsAndStopSigns)
{
	FCityStreets Streets;
	ASSERT_TRUE(LoadJson(Streets, File(LineNodes(3), "[[0,1,3,0,1],[1,2,3,0,0]]", "[\"Quay\"]")));
	// One entry per node, with -1 for no light, even when the file has no lights at all.
	EXPECT_EQ(Streets.SignalGroup, (TArray<int32>{-1, -1, -1}));
	EXPECT_EQ(Streets.StopSigns.Num(), 0);
	ExpectInvariants(Streets);
}

TEST(StreetsLoad, ValuesOfTheWrongKindReadAsZeroOrEmpty)
{
	// A string or a boolean where a number stands reads as 0, a number where a
	// name stands as the empty name; the entry itself keeps its place.
	FCityStreets Streets;
	// The first node has three values and so passes as (0,0,0), whereas a null in place of a whole
	// node fails the file. The "2" in the first street becomes node 0, not node 2, and both true
	// and "1" in the last place read as 0, which makes those streets one-way. The 7 among the
	// names still fills index 0, so "Quay" stays at 1.
	ASSERT_TRUE(LoadJson(Streets, File("[[\"5\",true,null],[10,0,0],[20,0,0]]",
									   "[[\"2\",1,3,0,1],[1,2,\"4\",1,true],[2,0,3,1,\"1\"]]", "[7,\"Quay\"]")));
	EXPECT_DOUBLE_EQ(Streets.Nodes[0].X, 0.0);
	EXPECT_DOUBLE_EQ(Streets.Nodes[0].Y, 0.0);
	ASSERT_EQ(Streets.Names.Num(), 2);
	EXPECT_TRUE(Streets.Names[0].IsEmpty());
	ASSERT_EQ(Streets.Stretches.Num(), 3);
	EXPECT_EQ(Streets.Stretches[0].A, 0);
	EXPECT_FLOAT_EQ(Streets.Stretches[1].HalfWidth, 0.f);
	EXPECT_FALSE(Streets.Stretches[1].TwoWay);
	EXPECT_FALSE(Streets.Stretches[2].TwoWay);
	ExpectInvariants(Streets);
}
