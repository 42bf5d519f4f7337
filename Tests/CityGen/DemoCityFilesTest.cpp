// The demo city as the build writes it: the generator program is run into a
// temporary folder and its files are read back with the tests' own reader.

#include "CityFileReader.h"
#include "CityGen.h"
#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <queue>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using CityFiles::Tri;

namespace
{
	// Serves both as the exact folder listing and as the list of files compared between two runs,
	// so a new output file has to be added here.
	const char* const ExpectedFiles[] = {"City/Expanded.vlm", "City/Furniture.vlm", "City/Greenery.vlm", "City/People.vlm",
		"City/Central.vlm", "City/Route.json", "City/Streets.json", "City/Manifest.json", "Materials/M_City.vmat"};

	// Empties the target first, so that files from an earlier run cannot satisfy a test. The
	// quotes keep paths with spaces in one piece. Returns what std::system reports, with 0 for
	// success.
	int RunGenerator(const fs::path& Out)
	{
		fs::remove_all(Out);
		const std::string Cmd = std::string("\"") + VELMORA_CITYGEN_EXE + "\" --out \"" + Out.string() + "\" > /dev/null";
		return std::system(Cmd.c_str());
	}

	std::vector<std::string> ListFiles(const fs::path& Root)
	{
		std::vector<std::string> Out;
		for (const auto& E : fs::recursive_directory_iterator(Root))
		{
			if (E.is_regular_file())
			{
				Out.push_back(fs::relative(E.path(), Root).generic_string());
			}
		}
		// Directory iteration has no fixed order, so the list is sorted before it is compared.
		std::sort(Out.begin(), Out.end());
		return Out;
	}

	// Gives the squared length of the edge cross product, which is four times the squared area.
	// The factor turns m^4 into cm^4: a right triangle with legs of 1 cm gives 1e-8 * 1e8 = 1. The
	// limit of 1e-4 used below therefore stands for an area of 0.005 square centimetres.
	double Cross2(const Tri& T)
	{
		const double AX = T.V[3] - T.V[0], AY = T.V[4] - T.V[1], AZ = T.V[5] - T.V[2];
		const double BX = T.V[6] - T.V[0], BY = T.V[7] - T.V[1], BZ = T.V[8] - T.V[2];
		const double NX = AY * BZ - AZ * BY, NY = AZ * BX - AX * BZ, NZ = AX * BY - AY * BX;
		return (NX * NX + NY * NY + NZ * NZ) * 1e8; // in cm^4
	}
}

// The generator runs once for the whole suite, and its parsed output is shared through static
// members, so a test must not change them. The process id in the folder name keeps test processes
// running at the same time apart.
class DemoCityFiles : public ::testing::Test
{
protected:
	static inline fs::path Dir;
	static inline int Status = -1;
	static inline CityFiles::TileFile Expanded, Central;
	static inline rapidjson::Document Route, Streets, Manifest;

	// Nothing is asserted here; the results are stored, and SetUp checks them before each test.
	static void SetUpTestSuite()
	{
		Dir = fs::temp_directory_path() / ("velmora-citygen-" + std::to_string(::getpid()) + "-a");
		Status = RunGenerator(Dir);
		CityFiles::ReadTileFile((Dir / "City/Expanded.vlm").string(), Expanded);
		CityFiles::ReadTileFile((Dir / "City/Central.vlm").string(), Central);
		CityFiles::ParseJson(CityFiles::ReadFile((Dir / "City/Route.json").string()), Route);
		CityFiles::ParseJson(CityFiles::ReadFile((Dir / "City/Streets.json").string()), Streets);
		CityFiles::ParseJson(CityFiles::ReadFile((Dir / "City/Manifest.json").string()), Manifest);
	}
	static void TearDownTestSuite() { fs::remove_all(Dir); }

	void SetUp() override
	{
		// A failed assertion in SetUp keeps the test body from running, so the tests do not look
		// up members in a document that was never filled.
		ASSERT_EQ(Status, 0) << "the generator failed";
		ASSERT_EQ(Expanded.Error, "");
		ASSERT_TRUE(Route.IsObject() && Streets.IsObject() && Manifest.IsObject());
	}

	static const rapidjson::Value& Landmarks() { return Expanded.Header["landmarks"]; }
};

TEST_F(DemoCityFiles, WritesExactlyTheContentSetWithNoTemporaryFilesLeft)
{
	std::vector<std::string> Expected(std::begin(ExpectedFiles), std::end(ExpectedFiles));
	std::sort(Expected.begin(), Expected.end());
	// Comparing the whole list also catches files that should not be there.
	EXPECT_EQ(ListFiles(Dir), Expected);
	rapidjson::Document Material;
	EXPECT_TRUE(CityFiles::ParseJson(CityFiles::ReadFile((Dir / "Materials/M_City.vmat").string()), Material));
}

TEST_F(DemoCityFiles, TwoRunsWriteIdenticalBytes)
{
	const fs::path Other = fs::temp_directory_path() / ("velmora-citygen-" + std::to_string(::getpid()) + "-b");
	ASSERT_EQ(RunGenerator(Other), 0);
	for (const char* F : ExpectedFiles)
	{
		const std::string A = CityFiles::ReadFile((Dir / F).string()), B = CityFiles::ReadFile((Other / F).string());
		// Two missing files would both read as empty and compare equal, so emptiness is ruled out
		// first.
		EXPECT_FALSE(A.empty()) << F;
		// Comparing inside EXPECT_TRUE keeps the binary contents out of the failure message.
		EXPECT_TRUE(A == B) << F << " differs between two runs";
	}
	fs::remove_all(Other);
}

TEST_F(DemoCityFiles, TileFilesKeepTheFormatAndMatchTheManifest)
{
	const auto& Details = Expanded.Header["details"];
	ASSERT_TRUE(Details.IsArray());
	std::vector<std::string> Names{"Expanded.vlm"};
	for (const auto& D : Details.GetArray())
	{
		Names.push_back(D.GetString());
	}
	Names.push_back("Central.vlm");
	// The main file and Central.vlm are added by hand, so five names mean that the header lists
	// exactly three detail files.
	EXPECT_EQ(Names.size(), 5u);
	std::map<std::string, const rapidjson::Value*> Facts;
	for (const auto& F : Manifest["tile_files"].GetArray())
	{
		// The map points into Manifest, which stays loaded for the whole suite.
		Facts[F["name"].GetString()] = &F;
	}
	for (const std::string& Name : Names)
	{
		SCOPED_TRACE(Name);
		CityFiles::TileFile F;
		CityFiles::ReadTileFile((Dir / "City" / Name).string(), F);
		ASSERT_EQ(F.Error, "");
		const bool bMain = Name == "Expanded.vlm" || Name == "Central.vlm";
		if (bMain)
		{
			EXPECT_GT(F.Header["north"].GetDouble(), 0);
			EXPECT_GT(F.Header["east"].GetDouble(), 0);
		}
		EXPECT_EQ(F.Header.HasMember("grid_z"), Name == "Expanded.vlm");
		for (const Tri& T : F.Tris)
		{
			ASSERT_GE(Cross2(T), 1e-4) << "degenerate tile triangle";
		}
		for (const auto& K : F.Kinds)
		{
			// Every tile triangle must have a measurable area, but a kind may hold degenerate ones
			// as long as one triangle reaches the limit.
			EXPECT_TRUE(std::any_of(K.Tris.begin(), K.Tris.end(), [](const Tri& T) { return Cross2(T) >= 1e-4; })) << K.Name;
		}
		if (Name != "Central.vlm")
		{
			ASSERT_TRUE(Facts.count(Name));
			const auto& M = *Facts[Name];
			EXPECT_EQ(int64_t(F.Tris.size()), M["faces"].GetInt64());
			EXPECT_EQ(int64_t(F.Header["tiles"].Size()), M["tiles"].GetInt64());
			EXPECT_EQ(int64_t(F.Kinds.size()), M["batches"].GetInt64());
		}
	}
	// Central.vlm has its own entry in the manifest, outside the tile_files list, so it is
	// compared here.
	EXPECT_EQ(int64_t(Central.Tris.size()), Manifest["central"]["faces"].GetInt64());
}

TEST_F(DemoCityFiles, DetailKindsGiveNinePersonKindsAndTheFineDetails)
{
	std::vector<std::string> Persons;
	std::set<std::string> Fine;
	for (const auto& D : Expanded.Header["details"].GetArray())
	{
		CityFiles::TileFile F;
		CityFiles::ReadTileFile((Dir / "City" / D.GetString()).string(), F);
		for (const auto& K : F.Kinds)
		{
			// rfind with position 0 can match only at the start, which makes it a test for a
			// prefix.
			if (K.Name.rfind("visitor_", 0) == 0 || K.Name.rfind("coat_", 0) == 0)
			{
				Persons.push_back(K.Name);
				// Persons stand on z = 0 and face local -Y: toes and nose reach further to -Y than the back to +Y.
				float MinY = 1e9f, MaxY = -1e9f, MinZ = 1e9f, MaxZ = -1e9f;
				for (const Tri& T : K.Tris)
				{
					for (int V = 0; V < 3; ++V)
					{
						MinY = std::min(MinY, T.V[V * 3 + 1]);
						MaxY = std::max(MaxY, T.V[V * 3 + 1]);
						MinZ = std::min(MinZ, T.V[V * 3 + 2]);
						MaxZ = std::max(MaxZ, T.V[V * 3 + 2]);
					}
				}
				// Toes at -0.3 and a back at 0.2 pass, since -0.3 < -0.2. A figure that reaches
				// equally far both ways fails.
				EXPECT_LT(MinY, -MaxY) << K.Name << " does not face -Y";
				EXPECT_NEAR(MinZ, 0.0f, 0.01f) << K.Name;
				EXPECT_GE(MaxZ, 1.7f) << K.Name;
				EXPECT_LE(MaxZ, 2.0f) << K.Name;
				EXPECT_GE(K.Tris.size(), 150u) << K.Name;
				EXPECT_LE(K.Tris.size(), 300u) << K.Name;
			}
			if (K.Name == "grass" || K.Name == "lamp" || K.Name == "bench" || K.Name == "vent" || K.Name == "heater" ||
				K.Name == "planter" || K.Name.rfind("hedge_", 0) == 0)
			{
				// All hedges count as one entry, so the comparison below does not depend on how
				// many hedge kinds there are.
				Fine.insert(K.Name.rfind("hedge_", 0) == 0 ? "hedge_" : K.Name);
			}
		}
	}
	EXPECT_EQ(Persons.size(), 9u);
	EXPECT_EQ(Fine, (std::set<std::string>{"bench", "grass", "heater", "hedge_", "lamp", "planter", "vent"}));
}

TEST_F(DemoCityFiles, LandmarksKeepTheirOrderRolesAndIdentifiers)
{
	const auto& L = Landmarks();
	ASSERT_EQ(L.Size(), 18u);
	std::set<std::string> Ids;
	for (rapidjson::SizeType I = 0; I < L.Size(); ++I)
	{
		std::string Id = L[I]["id"].GetString();
		for (char& C : Id)
		{
			// Lower case makes identifiers that differ only in case count as duplicates. The cast
			// is needed because tolower is undefined for negative char values.
			C = char(std::tolower(static_cast<unsigned char>(C)));
		}
		EXPECT_FALSE(Id.empty());
		EXPECT_TRUE(Ids.insert(Id).second) << "duplicate id " << Id;
		EXPECT_GT(L[I]["view"].GetDouble(), 0.0);
		// x runs north and y runs east, so each is held against its own half extent.
		EXPECT_LT(std::fabs(L[I]["x"].GetDouble()), Expanded.Header["north"].GetDouble());
		EXPECT_LT(std::fabs(L[I]["y"].GetDouble()), Expanded.Header["east"].GetDouble());
		if (L[I].HasMember("tour"))
		{
			EXPECT_EQ(std::string(L[I]["tour"].GetString()).find('?'), std::string::npos);
		}
	}
	// The special kinds at the indices the smoke scenarios use, and nowhere else.
	const struct
	{
		int Index;
		const char* Id;
	} Special[] = {{6, VELMORA_ID_MILL}, {7, VELMORA_ID_FORTRESS}, {8, VELMORA_ID_CLOCK_TOWER}, {11, VELMORA_ID_HISTORIC_QUARTER}};
	// The ids were found unique above, so a match at these indices also shows that no other
	// landmark carries them.
	for (const auto& S : Special)
	{
		EXPECT_STREQ(L[S.Index]["id"].GetString(), S.Id);
	}
	EXPECT_EQ(VelmoraDemoCity::SpecialIds[0], std::string(VELMORA_ID_MILL));
	// Landmark 3 is ordinary with a view of at least 16 m; 17 has a virtual tour.
	EXPECT_GE(L[3]["view"].GetDouble(), 16.0);
	EXPECT_TRUE(L[17].HasMember("tour"));
	// Central.vlm repeats landmarks 0-5, same ids in the same order.
	ASSERT_EQ(Central.Header["landmarks"].Size(), 6u);
	for (int I = 0; I < 6; ++I)
	{
		EXPECT_STREQ(Central.Header["landmarks"][I]["id"].GetString(), L[I]["id"].GetString());
	}
	// The clock tower stands near the fortress (companions), the mill beside the river.
	const double D78 = std::hypot(L[7]["x"].GetDouble() - L[8]["x"].GetDouble(), L[7]["y"].GetDouble() - L[8]["y"].GetDouble());
	EXPECT_LT(D78, 300.0);
}

TEST_F(DemoCityFiles, MeetsTheDemoSizeTargets)
{
	// Equal limits demand an exact value; the other cases leave the generator some room.
	const struct
	{
		const char* What;
		double Value, Lo, Hi;
	} Cases[] = {
		{"Expanded.vlm tile triangles", double(Expanded.Tris.size()), 200000, 260000},
		{"street nodes", double(Streets["nodes"].Size()), 600, 850},
		{"loop length (m)", Route["points"].Size() * Route["step"].GetDouble(), 5000, 6000},
		{"stops", double(Route["stops"].Size()), 9, 9},
		{"parking places", double(Expanded.Header["parking"].Size()), 8, 8},
		{"landmarks", double(Landmarks().Size()), 18, 18},
		{"grid rows", double(Expanded.Header["grid_z"]["samples"].Size()), 221, 221},
		{"grid entries", double(Expanded.Header["grid_z"]["samples"][0].Size()), 201, 201},
	};
	for (const auto& C : Cases)
	{
		EXPECT_GE(C.Value, C.Lo) << C.What;
		EXPECT_LE(C.Value, C.Hi) << C.What;
	}
	int Lifts = 0;
	for (const auto& S : Route["stops"].GetArray())
	{
		// A true value adds 1, so this counts the stops that have a lift.
		Lifts += S["lift"].GetBool();
	}
	EXPECT_EQ(Lifts, 4);
}

TEST_F(DemoCityFiles, TerrainGridRowsRunNorthAndTheGroundFollowsTheHeightQuery)
{
	CityFiles::Grid G;
	ASSERT_TRUE(G.Read(Expanded.Header["grid_z"]));
	// The grid reproduces the ground model: hill tops where they belong (a
	// transposed grid puts Korvel Hill at x 120, y 390), flat beyond the edge.
	const struct
	{
		double X, Y;
	} Points[] = {{390, 120}, {120, 390}, {-480, 290}, {290, -480}, {-1100, -1000}, {1100, 1000}, {-1100, 1000},
		{355.5, 102.5}, {357.5, 108.5}, {-603, 555}, {-607, 558}, {700, -900}};
	for (const auto& P : Points)
	{
		// The grid interpolates between samples, while the model is asked at the point itself, so
		// a small difference is allowed.
		EXPECT_NEAR(G.Height(P.X, P.Y), CityGen::NaturalHeight(P.X, P.Y), 0.06) << P.X << ", " << P.Y;
	}
	EXPECT_GT(G.Height(390, 120), 45.0);
	EXPECT_LT(G.Height(120, 390), 20.0);
	// Height clamps a position to the border of the grid, so a point far outside must give the
	// value of the nearest border point.
	EXPECT_DOUBLE_EQ(G.Height(-5000, -5000), G.Height(-1100, -1000));
	EXPECT_DOUBLE_EQ(G.Height(5000, 0), G.Height(1100, 0));

	// Out in the fields only the ground is drawn: its triangles lie exactly on
	// the height query, on both sides of each cell's diagonal.
	std::vector<const Tri*> All;
	for (const Tri& T : Expanded.Tris)
	{
		// Surface keeps these addresses, so they must point at the triangles in Expanded and not
		// at copies local to the loop.
		All.push_back(&T);
	}
	const CityFiles::Surface Ground(All);
	const struct
	{
		double X, Y;
	} Fields[] = {{-1057, -953}, {-1053, -947}, {-1042.5, 3.5}, {-1046.5, 8.5}, {1043, -951}, {1047, -946}, {1051.2, 912.1},
		{1058.8, 918.9}, {-300, -985}, {-305.5, -983.5}};
	for (const auto& P : Fields)
	{
		double Z;
		ASSERT_TRUE(Ground.Top(P.X, P.Y, Z)) << P.X << ", " << P.Y;
		EXPECT_NEAR(Z, G.Height(P.X, P.Y), 0.002) << P.X << ", " << P.Y;
	}
	// Every ground triangle faces up.
	size_t Down = 0;
	for (const Tri& T : Expanded.Tris)
	{
		const double AX = T.V[3] - T.V[0], AY = T.V[4] - T.V[1], BX = T.V[6] - T.V[0], BY = T.V[7] - T.V[1];
		const double CX = (T.V[0] + T.V[3] + T.V[6]) / 3, CY = (T.V[1] + T.V[4] + T.V[7]) / 3, CZ = (T.V[2] + T.V[5] + T.V[8]) / 3;
		const bool bGround = std::fabs(CZ - G.Height(CX, CY)) < 0.3; // at ground level: ground, roads, squares
		// The product is twice the area in plan, so only triangles above 25 square metres count.
		// The height limits leave out steep ones, where a corner lies 5 m or more above or below
		// the first.
		const bool bFlat = bGround && std::fabs(T.V[2] - T.V[5]) < 5 && std::fabs(T.V[2] - T.V[8]) < 5 && std::fabs(AX * BY - AY * BX) > 50;
		// The product is the Z part of the triangle's normal; a negative value means that it faces
		// down.
		Down += bFlat && (AX * BY - AY * BX) < 0;
	}
	EXPECT_EQ(Down, 0u) << "large ground-level triangles facing down";
}

namespace
{
	// The street file as a graph whose node numbers are indices into Nodes. Out holds the
	// directions that may be driven, In the same edges reversed, and At the stretches that touch
	// each node, whichever way they run. Read appends to these lists, so each object is filled
	// once.
	struct Network
	{
		std::vector<std::array<double, 3>> Nodes;
		struct S
		{
			int A, B;
			double W;
			int Name;
			bool bTwoWay;
		};
		std::vector<S> Stretches;
		std::vector<std::vector<std::pair<int, double>>> Out, In;
		std::vector<std::vector<int>> At;
		void Read(const rapidjson::Value& J)
		{
			for (const auto& N : J["nodes"].GetArray())
			{
				Nodes.push_back({N[0].GetDouble(), N[1].GetDouble(), N[2].GetDouble()});
			}
			Out.resize(Nodes.size());
			In.resize(Nodes.size());
			At.resize(Nodes.size());
			for (const auto& E : J["streets"].GetArray())
			{
				S St{int(E[0].GetDouble()), int(E[1].GetDouble()), E[2].GetDouble(), int(E[3].GetDouble()), E[4].GetDouble() != 0};
				const double L = std::hypot(Nodes[St.B][0] - Nodes[St.A][0], Nodes[St.B][1] - Nodes[St.A][1]);
				Out[St.A].push_back({St.B, L});
				In[St.B].push_back({St.A, L});
				// A one-way stretch adds one edge to Out and one to In; a two-way stretch adds two
				// to each.
				if (St.bTwoWay)
				{
					Out[St.B].push_back({St.A, L});
					In[St.A].push_back({St.B, L});
				}
				At[St.A].push_back(int(Stretches.size()));
				At[St.B].push_back(int(Stretches.size()));
				Stretches.push_back(St);
			}
		}
		// Finds the shortest driving distance from one node to all others, following Out and so
		// respecting one-way streets. A node that cannot be reached keeps 1e18.
		std::vector<double> Dijkstra(int From) const
		{
			std::vector<double> D(Nodes.size(), 1e18);
			using Q = std::pair<double, int>;
			std::priority_queue<Q, std::vector<Q>, std::greater<Q>> Queue;
			D[From] = 0;
			Queue.push({0, From});
			while (!Queue.empty())
			{
				auto [Dist, V] = Queue.top();
				Queue.pop();
				// A node is queued again each time its distance improves, and the older entries
				// stay in the queue. One that is longer than the best known distance is out of
				// date and is skipped.
				if (Dist > D[V])
				{
					continue;
				}
				for (auto [W, L] : Out[V])
				{
					if (Dist + L < D[W])
					{
						D[W] = Dist + L;
						Queue.push({D[W], W});
					}
				}
			}
			return D;
		}
		// Counts the nodes that can be reached from node 0 along the edges of G, including node 0
		// itself, so the network must have at least one node. Passing In instead of Out counts the
		// nodes that can reach node 0.
		size_t Reach(const std::vector<std::vector<std::pair<int, double>>>& G) const
		{
			std::vector<char> Seen(Nodes.size(), 0);
			std::vector<int> Stack{0};
			Seen[0] = 1;
			size_t N = 1;
			while (!Stack.empty())
			{
				const int V = Stack.back();
				Stack.pop_back();
				for (auto [W, L] : G[V])
				{
					if (!Seen[W])
					{
						// Marking a node when it is pushed, and not when it is taken off, keeps it
						// from being counted twice.
						Seen[W] = 1;
						++N;
						Stack.push_back(W);
					}
				}
			}
			return N;
		}
		// Nearest stretch to a point: index, fraction along it and distance.
		int Nearest(double X, double Y, double& T, double& Dist) const
		{
			int Best = -1;
			Dist = 1e18;
			for (size_t I = 0; I < Stretches.size(); ++I)
			{
				const auto& A = Nodes[Stretches[I].A];
				const auto& B = Nodes[Stretches[I].B];
				const double DX = B[0] - A[0], DY = B[1] - A[1];
				// Projects the point onto the stretch and holds the result between its ends. For a
				// stretch from (0, 0) to (10, 0) and the point (12, 3), the fraction 1.2 becomes 1
				// and the distance is hypot(2, 3), about 3.6.
				const double U = std::clamp(((X - A[0]) * DX + (Y - A[1]) * DY) / (DX * DX + DY * DY), 0.0, 1.0);
				const double D = std::hypot(A[0] + DX * U - X, A[1] + DY * U - Y);
				if (D < Dist)
				{
					Dist = D;
					T = U;
					Best = int(I);
				}
			}
			return Best;
		}
	};
}

TEST_F(DemoCityFiles, StreetNetworkIsStronglyConnectedWithSignalsAtJunctions)
{
	Network N;
	N.Read(Streets);
	ASSERT_GT(N.Stretches.size(), 0u);
	for (const auto& E : Streets["nodes"].GetArray())
	{
		ASSERT_TRUE(E.IsArray() && E.Size() == 3);
	}
	for (const auto& E : Streets["streets"].GetArray())
	{
		ASSERT_TRUE(E.IsArray() && E.Size() == 5);
	}
	// Two searches are enough to prove strong connection: if node 0 reaches every node and every
	// node reaches node 0, a route between any two exists by way of node 0.
	EXPECT_EQ(N.Reach(N.Out), N.Nodes.size()) << "some node cannot be reached from node 0";
	EXPECT_EQ(N.Reach(N.In), N.Nodes.size()) << "some node cannot reach node 0";
	std::set<int> Groups;
	for (const auto& L : Streets["lights"].GetArray())
	{
		const int Node = L[0].GetInt();
		// At counts stretches and not directions, so a two-way street counts once and a junction
		// needs three streets.
		EXPECT_GE(N.At[Node].size(), 3u) << "light at node " << Node;
		Groups.insert(L[1].GetInt());
	}
	EXPECT_GE(Groups.size(), 15u);
	// Distinct numbers counted from 0 have no gap when the largest is one less than their count.
	// Groups 0, 1 and 3 fail, because 3 is not 2.
	EXPECT_EQ(*Groups.rbegin(), int(Groups.size()) - 1) << "light groups are not dense";
	int OneWay = 0, DeadEnds = 0, Unnamed = 0;
	for (const auto& S : N.Stretches)
	{
		OneWay += !S.bTwoWay;
		Unnamed += S.Name == 0;
	}
	for (const auto& A : N.At)
	{
		DeadEnds += A.size() == 1;
	}
	EXPECT_GT(OneWay, 0);
	EXPECT_GE(DeadEnds, 2);
	EXPECT_GT(Unnamed, 0);
	EXPECT_LT(Unnamed, int(N.Stretches.size()) / 10);
	for (const auto& P : Streets["stop_signs"].GetArray())
	{
		const int Node = P[0].GetInt(), From = P[1].GetInt();
		bool bArrives = false;
		for (int S : N.At[Node])
		{
			const auto& St = N.Stretches[S];
			// A sign names its node and the node the traffic comes from. Some stretch must let
			// traffic drive from the second to the first, either in its own direction or against
			// it on a two-way street.
			bArrives = bArrives || (St.A == From && St.B == Node) || (St.bTwoWay && St.B == From && St.A == Node);
		}
		EXPECT_TRUE(bArrives && N.At[Node].size() >= 3) << "stop sign " << Node << " from " << From;
	}
}

TEST_F(DemoCityFiles, CallsFromAnywhereOnTheLoopFindANamedNodeAtCallDistance)
{
	Network N;
	N.Read(Streets);
	std::vector<char> Named(N.Nodes.size(), 0);
	for (const auto& S : N.Stretches)
	{
		if (S.Name != 0)
		{
			// Name 0 marks an unnamed street. A node counts as named as soon as one named stretch
			// touches it.
			Named[S.A] = Named[S.B] = 1;
		}
	}
	const auto& P = Route["points"];
	const double Step = Route["step"].GetDouble();
	// Looks at the loop about every 100 m: a step of 3 m takes every 33rd point. The lower limit
	// keeps the stride from becoming 0, which would make the loop endless.
	const int Every = std::max(1, int(100.0 / Step));
	for (rapidjson::SizeType I = 0; I < P.Size(); I += Every)
	{
		double T, Dist;
		const int S = N.Nearest(P[I][0].GetDouble(), P[I][1].GetDouble(), T, Dist);
		ASSERT_GE(S, 0);
		// Both ends of the nearest stretch are tried as starts, and each must find a target of its
		// own.
		for (int End : {N.Stretches[S].A, N.Stretches[S].B})
		{
			const auto D = N.Dijkstra(End);
			bool bFound = false;
			for (size_t V = 0; V < N.Nodes.size() && !bFound; ++V)
			{
				// Unreachable nodes stand at 1e18 and fail the upper limit, so they need no
				// separate test.
				bFound = Named[V] && D[V] > 350.0 && D[V] < 950.0;
			}
			EXPECT_TRUE(bFound) << "no call target from node " << End << " near loop point " << I;
		}
	}
}

TEST_F(DemoCityFiles, RoadsAndTheLoopLieOnTheDrawnRoadSurface)
{
	Network N;
	N.Read(Streets);
	std::vector<const Tri*> All;
	for (const Tri& T : Expanded.Tris)
	{
		All.push_back(&T);
	}
	const CityFiles::Surface Top(All);
	// Along every stretch the straight profile between its nodes is where the
	// cars and walkers go; the drawn road must be there within 5 cm.
	double Worst = 0;
	std::string Where;
	for (size_t I = 0; I < N.Stretches.size(); ++I)
	{
		const auto& St = N.Stretches[I];
		const auto& A = N.Nodes[St.A];
		const auto& B = N.Nodes[St.B];
		const double L = std::hypot(B[0] - A[0], B[1] - A[1]);
		// Samples lie 5 m apart and stay at least 2.5 m away from both nodes. A 12 m stretch is
		// tested at 2.5 and 7.5 m, and one of 5 m or less is not tested at all.
		for (double D = 2.5; D < L - 2.5; D += 5.0)
		{
			const double T = D / L;
			const double X = A[0] + (B[0] - A[0]) * T, Y = A[1] + (B[1] - A[1]) * T, Z = A[2] + (B[2] - A[2]) * T;
			double Drawn;
			ASSERT_TRUE(Top.Surface::Top(X, Y, Drawn)) << X << ", " << Y;
			// Keeping only the largest gap and its place gives one message instead of one for
			// every sample.
			if (std::fabs(Drawn - Z) > Worst)
			{
				Worst = std::fabs(Drawn - Z);
				Where = "stretch " + std::to_string(I) + " at " + std::to_string(X) + ", " + std::to_string(Y);
			}
		}
	}
	EXPECT_LE(Worst, 0.05) << Where;
	// The loop's points sit on the road too.
	Worst = 0;
	for (const auto& P : Route["points"].GetArray())
	{
		double Drawn;
		ASSERT_TRUE(Top.Top(P[0].GetDouble(), P[1].GetDouble(), Drawn));
		if (std::fabs(Drawn - P[2].GetDouble()) > Worst)
		{
			Worst = std::fabs(Drawn - P[2].GetDouble());
			Where = std::to_string(P[0].GetDouble()) + ", " + std::to_string(P[1].GetDouble());
		}
	}
	EXPECT_LE(Worst, 0.05) << Where;
}

TEST_F(DemoCityFiles, LoopIsEvenlySpacedClosedAndStopsAtLandmarks)
{
	const auto& P = Route["points"];
	const double Step = Route["step"].GetDouble();
	ASSERT_GT(Step, 0);
	ASSERT_GE(P.Size(), 9u);
	for (rapidjson::SizeType I = 0; I < P.Size(); ++I)
	{
		ASSERT_TRUE(P[I].IsArray() && P[I].Size() == 4);
		// The modulo pairs the last point with the first, which also checks that the loop closes.
		const auto& Q = P[(I + 1) % P.Size()];
		const double D = std::hypot(Q[0].GetDouble() - P[I][0].GetDouble(), Q[1].GetDouble() - P[I][1].GetDouble());
		// This is the straight distance between two points. It falls below the step where the path
		// bends, so the lower limit is much looser than the upper one, which only allows for
		// rounding.
		ASSERT_LE(D, Step + 0.002) << "point " << I;
		ASSERT_GE(D, 0.8 * Step) << "point " << I;
		ASSERT_GE(P[I][3].GetDouble(), 3.0) << "speed at point " << I;
		ASSERT_LE(P[I][3].GetDouble(), 12.0) << "speed at point " << I;
	}
	const double Length = P.Size() * Step;
	std::set<std::string> Ids;
	for (const auto& L : Landmarks().GetArray())
	{
		Ids.insert(L["id"].GetString());
	}
	// Starting below zero lets the first stop lie at distance 0.
	double Prev = -1;
	bool bJump = false;
	for (const auto& S : Route["stops"].GetArray())
	{
		EXPECT_TRUE(Ids.count(S["id"].GetString())) << S["id"].GetString();
		EXPECT_GE(S["s"].GetDouble(), Prev);
		EXPECT_LT(S["s"].GetDouble(), Length);
		EXPECT_GE(S["resume"].GetDouble(), S["s"].GetDouble());
		// At least one stop must resume more than 50 m beyond the place where it halts.
		bJump = bJump || S["resume"].GetDouble() > S["s"].GetDouble() + 50;
		Prev = S["s"].GetDouble();
	}
	EXPECT_TRUE(bJump) << "no stop resumes further along";
	// The technician starts 80 m before the first stop, on a straight named two-way street.
	const double S0 = Route["stops"][0]["s"].GetDouble();
	EXPECT_GE(S0, 200.0);
	// Dividing a distance along the loop by the step gives a point index: with S0 = 230 and a step
	// of 3 m, (230 - 80) / 3 is point 50.
	const auto& Start = P[rapidjson::SizeType(std::lround((S0 - 80.0) / Step))];
	Network N;
	N.Read(Streets);
	double T, Dist;
	const int S = N.Nearest(Start[0].GetDouble(), Start[1].GetDouble(), T, Dist);
	ASSERT_GE(S, 0);
	EXPECT_NE(N.Stretches[S].Name, 0);
	EXPECT_TRUE(N.Stretches[S].bTwoWay);
	EXPECT_LT(Dist, N.Stretches[S].W);
	// Each stop's landmark lies near its place on the loop.
	for (const auto& St : Route["stops"].GetArray())
	{
		// A stop just before the end can round up to one past the last point, and the modulo
		// brings it back to the start. With 100 points and a step of 3 m, s = 299 rounds to 100
		// and becomes 0.
		const auto& Q = P[rapidjson::SizeType(std::lround(St["s"].GetDouble() / Step)) % P.Size()];
		for (const auto& L : Landmarks().GetArray())
		{
			if (std::string(L["id"].GetString()) == St["id"].GetString())
			{
				EXPECT_LT(std::hypot(L["x"].GetDouble() - Q[0].GetDouble(), L["y"].GetDouble() - Q[1].GetDouble()), 150.0)
					<< St["id"].GetString();
			}
		}
	}
}

TEST_F(DemoCityFiles, CarFacesForwardWithKeyColourBodyAndPlayerOnlyParts)
{
	const auto& Car = Route["car"];
	ASSERT_GT(Car.Size(), 300u);
	int Key = 0, Player = 0;
	double MinZ = 1e9, MaxZ = -1e9, HeadX = 0, TailX = 0;
	for (const auto& T : Car.GetArray())
	{
		// Nine corner coordinates, three colour values and the class.
		ASSERT_TRUE(T.IsArray() && T.Size() == 13);
		const int R = T[9].GetInt(), G = T[10].GetInt(), B = T[11].GetInt(), A = T[12].GetInt();
		// Triangles of class 254 are left out here, so the key colour has to appear on parts that
		// are not player-only.
		Key += R == 3 && G == 38 && B == 190 && A != 254;
		Player += A == 254;
		for (int V = 0; V < 3; ++V)
		{
			MinZ = std::min(MinZ, T[V * 3 + 2].GetDouble());
			MaxZ = std::max(MaxZ, T[V * 3 + 2].GetDouble());
		}
		const double X = (T[0].GetDouble() + T[3].GetDouble() + T[6].GetDouble()) / 3;
		// The lights are recognised by their exact colours. HeadX and TailX start at 0, so if no
		// triangle has the colour the limits below fail.
		if (R == 250 && G == 244 && B == 210)
		{
			HeadX = std::max(HeadX, X);
		}
		if (R == 200 && G == 20 && B == 24)
		{
			TailX = std::min(TailX, X);
		}
	}
	EXPECT_GT(Key, 0);
	EXPECT_GT(Player, 0);
	EXPECT_NEAR(MinZ, 0.0, 0.01) << "the wheels stand on the road";
	EXPECT_LE(MaxZ, 1.9);
	EXPECT_GT(HeadX, 2.0) << "head lights at the front (+X)";
	EXPECT_LT(TailX, -2.0) << "tail lights at the back";
}

// The Greek interface translates a landmark category or a parking detail by a
// whole label row or by the word rows; nothing may stay English.
TEST_F(DemoCityFiles, EveryCategoryAndParkingDetailHasAGreekLabel)
{
	std::vector<std::string> Rows = {"Civic square  /  North bank", "Public garden  /  South bank", "Metropolitan church",
		"Civic building", "Protected woodland", "Historic neighbourhood", "Music museum  /  former Velmora prison",
		"Public car park"};
	for (int I = 0; I < VelmoraDemoCity::SuppliedLabelCount; ++I)
	{
		const std::string En = VelmoraDemoCity::SuppliedLabelEnglish[I], El = VelmoraDemoCity::SuppliedLabelGreek[I];
		EXPECT_NE(En.find("  /  "), std::string::npos) << En;
		EXPECT_NE(El.find("  /  "), std::string::npos) << El;
		// Equal texts would mean that a label was left untranslated.
		EXPECT_NE(En, El);
		Rows.push_back(En);
	}
	auto Lower = [](std::string S)
	{
		for (char& C : S)
		{
			C = char(std::tolower(static_cast<unsigned char>(C)));
		}
		return S;
	};
	const char* Words[] = {"Underground", "Surface", "spaces", "Paid", "Free"};
	// A text passes if it equals a whole row, ignoring case, or contains one of the words in
	// exactly this case. "Underground, 420 spaces" passes by its words, while "underground, 420
	// places, paid" matches nothing.
	auto Translates = [&](const std::string& Text)
	{
		for (const std::string& R : Rows)
		{
			if (Lower(R) == Lower(Text))
			{
				return true;
			}
		}
		return std::any_of(std::begin(Words), std::end(Words), [&](const char* W) { return Text.find(W) != std::string::npos; });
	};
	for (const auto& L : Landmarks().GetArray())
	{
		const std::string C = L["category"].GetString();
		EXPECT_TRUE(Translates(C)) << C;
		for (const char* W : Words)
		{
			// Without this check a category such as "Freedom square" would pass merely because it
			// contains "Free". It forces categories to match a whole row.
			EXPECT_EQ(C.find(W), std::string::npos) << "category holds the word " << W << ": " << C;
		}
	}
	ASSERT_TRUE(Expanded.Header["parking"].IsArray());
	for (const auto& P : Expanded.Header["parking"].GetArray())
	{
		EXPECT_TRUE(Translates(P["detail"].GetString())) << P["detail"].GetString();
	}
}

// The smoke scenarios click the pins of landmarks 0-11 in the whole-city
// overview: each pin head must lie in the viewport, 42 px clear of the bottom.
TEST_F(DemoCityFiles, OverviewPinsOfTheSmokeLandmarksAreOnScreen)
{
	CityFiles::Grid G;
	ASSERT_TRUE(G.Read(Expanded.Header["grid_z"]));
	const int Sizes[][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1440, 900}, {1920, 1080}, {1920, 1200}, {2560, 1080}};
	const double Pi = 3.14159265358979323846;
	for (const auto& Sz : Sizes)
	{
		for (int Which = 0; Which < 2; ++Which)
		{
			const CityFiles::TileFile& F = Which == 0 ? Expanded : Central;
			const double North = F.Header["north"].GetDouble(), East = F.Header["east"].GetDouble();
			const double W = Sz[0], H = Sz[1];
			double Pitch = 48, Yaw = 22, Width = East * 2.03, FX = 0, FY = 0, FZ = 0;
			// Central.vlm uses the values above and looks at the origin. The whole city gets its
			// own angles and looks at a point one tenth of each half extent to the south-west, at
			// ground height.
			if (Which == 0)
			{
				Pitch = 39;
				Yaw = 30;
				// Width is the number of metres shown across the screen. Taking the larger of the
				// two values lets the city fit both a wide and a narrow window.
				Width = std::max(W / H * North * 0.99, East * 1.78);
				FX = -0.1 * North;
				FY = -0.1 * East;
				FZ = G.Height(FX, FY);
			}
			Width = std::clamp(Width, 16.0, std::hypot(North, East) * 4.1);
			const double P = -Pitch * Pi / 180, Y = Yaw * Pi / 180;
			// These are the screen's right and up directions in city coordinates. At yaw 0, right
			// is +Y, which is east; looking straight down, up on the screen would be +X, which is
			// north.
			const double RX = -std::sin(Y), RY = std::cos(Y);
			const double UX = -std::cos(Y) * std::sin(P), UY = -std::sin(Y) * std::sin(P), UZ = std::cos(P);
			const double S = std::clamp(std::min(W / 1440, H / 900), 0.68, 2.5);
			std::vector<std::pair<double, double>> Heads;
			const auto& L = F.Header["landmarks"];
			for (rapidjson::SizeType I = 0; I < L.Size(); ++I)
			{
				const double DX = L[I]["x"].GetDouble() - FX, DY = L[I]["y"].GetDouble() - FY, DZ = L[I]["z"].GetDouble() - FZ;
				// The projection is parallel, so W / Width pixels per metre holds at every depth.
				// Screen Y grows downward, which is why the upward part is subtracted.
				const double AX = W / 2 + (DX * RX + DY * RY) * W / Width, AY = H / 2 - (DX * UX + DY * UY + DZ * UZ) * W / Width;
				// If none of the 48 places is free, the pin stays straight above its anchor.
				std::pair<double, double> Head{AX, AY - 22 * S};
				for (int C = 0; C < 48; ++C)
				{
					// Tries twelve directions on each of four rings, swinging from side to side: C
					// = 0, 1, 2, 3 give 0, 30, -30 and 60 degrees from straight up. The rings have
					// radii of 22, 40, 58 and 76 before scaling.
					const double Th = (C % 2 ? 1 : -1) * ((C + 1) / 2) * 30.0 * Pi / 180, R = (22 + 18 * (C / 12)) * S;
					const double QX = AX + R * std::sin(Th), QY = AY - R * std::cos(Th);
					if (QX < 14 * S || QX > W - 14 * S || QY < 14 * S || QY > H - 42 * S)
					{
						continue;
					}
					// A head must keep 30 scaled pixels away from those already placed. Earlier
					// landmarks choose first, so their order affects the result.
					if (std::all_of(Heads.begin(), Heads.end(), [&](auto& O) { return std::hypot(O.first - QX, O.second - QY) >= 30 * S; }))
					{
						Head = {QX, QY};
						break;
					}
				}
				Heads.push_back(Head);
				// The remaining landmarks are placed as well, but their positions are not checked.
				const rapidjson::SizeType Need = Which == 0 ? 12 : 6;
				if (I < Need)
				{
					// The 42 pixels are not scaled here, unlike in the search. At 800x600 S is
					// 0.68, so the search accepts heads down to about 29 pixels from the bottom,
					// while this check still asks for 42.
					EXPECT_TRUE(Head.first >= 0 && Head.first <= W && Head.second >= 0 && Head.second <= H - 42)
						<< (Which == 0 ? "Expanded" : "Central") << " " << Sz[0] << "x" << Sz[1] << " pin " << I << " at "
						<< Head.first << ", " << Head.second;
					// And the anchor itself is on screen, so the pin points at something visible.
					EXPECT_TRUE(AX >= 0 && AX <= W && AY >= 0 && AY <= H) << "anchor " << I;
				}
			}
		}
	}
}
