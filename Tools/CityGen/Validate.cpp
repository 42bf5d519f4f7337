/*
 * Checks a finished city against the rules that its files and the program reading them rely on,
 * and returns the broken ones as readable messages. Validate looks up Expanded.vlm and Central.vlm
 * first, because the landmark check works on both, and stops there if one is absent. The other
 * checks then run in turn and report through one shared RuleLog, so a single pass can show many
 * broken rules. They are linked in one place: the landmark check hands its lower-cased ids to the
 * loop check, which matches the route's stops against them. The city itself is not changed.
 */
#include "CityGen.h"
#include "Landmarks.h"

#include "Velmora/DemoCity.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace CityGen
{
	namespace
	{
		// Folds ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8
		// characters pass through unchanged. Texts that differ just in the case of accented or
		// Greek letters therefore count as different.
		std::string Lower(std::string S)
		{
			for (char& Ch : S)
			{
				if (Ch >= 'A' && Ch <= 'Z')
				{
					Ch = char(Ch - 'A' + 'a');
				}
			}
			return S;
		}

		bool Degenerate(const TriRecord& T)
		{
			// The program skips a triangle whose cross product (in cm) has a squared
			// length below 1e-8; we keep well clear of that.
			const Vec3 A{T.V[0], T.V[1], T.V[2]}, B{T.V[3], T.V[4], T.V[5]}, C{T.V[6], T.V[7], T.V[8]};
			// The factor 1e4 turns square metres into square centimetres (100 x 100), the unit of
			// the limit below.
			const Vec3 N = Cross(B - A, C - A) * 1e4;
			// A right triangle with two legs of 2 mm has a cross product of 4e-6 square metres, or
			// 0.04 in cm, whose square 0.0016 passes. With legs of 0.5 mm the square is 6.25e-6
			// and the triangle counts as degenerate.
			return Dot(N, N) < 1e-4;
		}

		// The word rows of the interface's label translation.
		const char* const Words[] = {"Underground", "Surface", "spaces", "Paid", "Free"};

		// Collects the broken rules in the order they are found.
		struct RuleLog
		{
			// Held by reference, so the list must outlive the log. This is also what lets the
			// const call operator append to it.
			std::vector<std::string>& Broken;
			void operator()(const std::string& M) const { Broken.push_back(M); }
		};
	}

	// True when the Greek interface would show a translation of the text: a whole
	// label row matches (case aside), or a word row replaces something.
	bool LabelTranslates(const std::string& Text)
	{
		if (Text.empty())
		{
			return false;
		}
		for (const std::string& Row : LabelRowsEnglish())
		{
			if (!Row.empty() && Lower(Row) == Lower(Text))
			{
				return true;
			}
		}
		// Words are searched as case-sensitive substrings: "Paid, 40 spaces" is accepted through
		// "Paid", while "paid" is not found by this loop.
		for (const char* W : Words)
		{
			if (Text.find(W) != std::string::npos)
			{
				return true;
			}
		}
		return false;
	}

	// Tile files.
	static void CheckTileFiles(const City& C, const RuleLog& Fail)
	{
		for (const TileFile& F : C.Files)
		{
			const std::string N = F.Name + ": ";
			const uint64_t T = F.TriangleCount();
			if (T < 1 || T > 4500000)
			{
				Fail(N + "\"triangles\" must be 1..4500000 (is " + std::to_string(T) + ")");
			}
			if (F.Tiles.empty())
			{
				Fail(N + "\"tiles\" must not be empty");
			}
			for (const auto& Tile : F.Tiles)
			{
				if (Tile.empty())
				{
					Fail(N + "every tile must hold at least one triangle");
					// Stops at the first empty tile, so a file gets this message once, however
					// many of its tiles are empty.
					break;
				}
			}
			const uint64_t B = F.InstanceBytes();
			if (B > 64000000)
			{
				Fail(N + "\"instance_bytes\" must be at most 64000000 (is " + std::to_string(B) + ")");
			}
			for (const DetailKind& K : F.Kinds)
			{
				if (K.Model.Tris.size() < 1 || K.Model.Tris.size() > 100000)
				{
					Fail(N + "kind " + K.Name + ": K must be 1..100000");
				}
				if (K.Instances.size() < 1 || K.Instances.size() > 500000)
				{
					Fail(N + "kind " + K.Name + ": L must be 1..500000");
				}
				// all_of is true for an empty list, so a kind without triangles gets this message
				// as well as the one about K.
				if (std::all_of(K.Model.Tris.begin(), K.Model.Tris.end(), Degenerate))
				{
					Fail(N + "kind " + K.Name + ": needs at least one non-degenerate triangle");
				}
			}
			// A kind may hold some degenerate triangles as long as a good one remains, but in
			// tiles each one counts: the manifest states the file's full triangle count as the
			// faces to expect.
			size_t Bad = 0;
			for (const auto& Tile : F.Tiles)
			{
				Bad += size_t(std::count_if(Tile.begin(), Tile.end(), Degenerate));
			}
			if (Bad)
			{
				Fail(N + std::to_string(Bad) + " degenerate tile triangles (the program would drop them)");
			}
			// Only main files have north and east written to their header, so detail files skip
			// this test.
			if (F.bMain && !(std::min(F.North, F.East) > 0))
			{
				Fail(N + "\"north\" and \"east\" must be greater than 0");
			}
			if (!F.bMain && !F.Landmarks.empty())
			{
				// Allowed by the format, but our landmark order assumes the main file's list only.
				Fail(N + "detail files carry no landmarks in this city");
			}
		}
		if (C.Details.empty())
		{
			Fail("Expanded.vlm: \"details\" must list the detail files");
		}
		for (const std::string& D : C.Details)
		{
			if (!C.Find(D))
			{
				Fail("Expanded.vlm: detail file " + D + " is listed but not written");
			}
		}
		// Terrain::Height divides by both steps and blends the corners of a grid cell, so it needs
		// a second sample each way. With a single sample along X its cell index would be CountX -
		// 2 = -1.
		if (C.Grid.CountX < 2 || C.Grid.CountY < 2 || !(std::min(C.Grid.StepX, C.Grid.StepY) > 0))
		{
			Fail("Expanded.vlm: \"grid_z\" needs at least 2 x 2 samples and positive steps");
		}
	}

	// Fine details and person kinds.
	static void CheckPersonKinds(const City& C, const RuleLog& Fail)
	{
		int Persons = 0;
		for (const TileFile& F : C.Files)
		{
			for (const DetailKind& K : F.Kinds)
			{
				const std::string L = Lower(K.Name);
				// rfind with start position 0 can match only at the very beginning, which makes it
				// a prefix test.
				if (L.rfind("visitor_", 0) == 0 || L.rfind("coat_", 0) == 0)
				{
					++Persons;
				}
			}
		}
		if (!C.Params.bStress && Persons < 9)
		{
			Fail("detail kinds: nine person kinds (visitor_*, coat_*) are needed for the pedestrians (have " + std::to_string(Persons) + ")");
		}
	}

	// Landmarks: count, identity, roles, labels. Returns the landmark ids, lower-cased.
	static std::set<std::string> CheckLandmarks(const City& C, const TileFile& Expanded, const TileFile& Central,
		const RuleLog& Fail)
	{
		const auto& L = C.Landmarks;
		if (L.size() < 12)
		{
			Fail("landmarks: at least 12 are needed (have " + std::to_string(L.size()) + ")");
		}
		std::set<std::string> Ids;
		for (size_t I = 0; I < L.size(); ++I)
		{
			const std::string Id = Lower(L[I].Id);
			if (Id.empty())
			{
				Fail("landmarks: landmark " + std::to_string(I) + " has an empty id");
			}
			// insert reports false in second when the id is already there. The ids are lower-cased
			// by now, so "Mill" and "mill" collide.
			if (!Ids.insert(Id).second)
			{
				Fail("landmarks: id " + L[I].Id + " is not unique");
			}
			// Position of the id in SpecialIds, or -1 for an ordinary landmark.
			int Special = -1;
			for (int K = 0; K < VelmoraDemoCity::SpecialIdCount; ++K)
			{
				if (Id == Lower(VelmoraDemoCity::SpecialIds[K]))
				{
					Special = K;
				}
			}
			// One comparison covers both mistakes. Landmark 7 must carry SpecialIds[1], so an
			// ordinary id there gives -1 against 1, and the same special id at landmark 4 gives 1
			// against -1.
			const int Expected = I == 6 ? 0 : I == 7 ? 1 : I == 8 ? 2 : I == 11 ? 3 : -1;
			if (Special != Expected)
			{
				Fail("landmarks: the special identifiers belong at indices 6 (mill), 7 (fortress), 8 (clock tower) and 11 "
					 "(historic quarter) only; landmark " + std::to_string(I) + " breaks this");
			}
			if (!LabelTranslates(L[I].Category))
			{
				Fail("landmarks: category \"" + L[I].Category + "\" of landmark " + std::to_string(I) + " matches no label row");
			}
			if (L[I].Tour.find('?') != std::string::npos)
			{
				Fail("landmarks: the tour address of landmark " + std::to_string(I) + " must carry no query string");
			}
			// The extents count from the origin to both sides: with North at 1000, X may run from
			// -940 to 940.
			if (std::fabs(L[I].X) > Expanded.North - 60 || std::fabs(L[I].Y) > Expanded.East - 60)
			{
				Fail("landmarks: landmark " + std::to_string(I) + " must lie well inside the city's extents");
			}
			if (L[I].View <= 0)
			{
				Fail("landmarks: landmark " + std::to_string(I) + " needs a view width");
			}
		}
		if (L.size() > 3 && (L[3].View < 16 || std::fabs(L[3].X) > Expanded.North - 150 || std::fabs(L[3].Y) > Expanded.East - 150))
		{
			Fail("landmarks: landmark 3 needs a view of at least 16 m and 150 m clearance from the extents");
		}
		if (Expanded.Landmarks.size() != L.size())
		{
			Fail("Expanded.vlm: must hold every landmark");
		}
		// Testing both sizes first is what allows the loop below to index the two lists up to 5.
		if (Central.Landmarks.size() != 6 || L.size() < 6)
		{
			Fail("Central.vlm: must hold landmarks 0-5");
		}
		else
		{
			for (int I = 0; I < 6; ++I)
			{
				if (Central.Landmarks[I].Id != L[I].Id)
				{
					Fail("Central.vlm: landmarks 0-5 must equal Expanded.vlm's, same ids and order");
				}
			}
		}
		for (const Parking& P : C.ParkingPlaces)
		{
			if (!LabelTranslates(P.Detail))
			{
				Fail("parking: detail \"" + P.Detail + "\" of " + P.Name + " is not translated");
			}
		}
		return Ids;
	}

	// Pins of landmarks 0-11 (Expanded) and 0-5 (Central) inside the overview.
	static void CheckOverviewPins(const City& C, const RuleLog& Fail)
	{
		const int Sizes[][2] = {{800, 600}, {1024, 768}, {1280, 720}, {1440, 900}, {1920, 1080}, {2560, 1080}};
		for (const auto& Sz : Sizes)
		{
			for (bool bExp : {true, false})
			{
				const auto Heads = OverviewPinHeads(C, bExp, Sz[0], Sz[1]);
				// With fewer heads than 12 or 6, just the existing ones are tested; CheckLandmarks
				// already reports the missing landmarks.
				const size_t Need = std::min<size_t>(Heads.size(), bExp ? 12 : 6);
				for (size_t I = 0; I < Need; ++I)
				{
					// The lowest 42 pixels are out of bounds too: at 800 x 600 a head may have a Y
					// from 0 to 558.
					if (Heads[I].X < 0 || Heads[I].X > Sz[0] || Heads[I].Y < 0 || Heads[I].Y > Sz[1] - 42)
					{
						Fail(std::string(bExp ? "Expanded" : "Central") + " overview " + std::to_string(Sz[0]) + "x" +
							std::to_string(Sz[1]) + ": the pin of landmark " + std::to_string(I) + " lies outside the view");
					}
				}
			}
		}
	}

	// How many nodes are reached from node 0 along the graph's links.
	static int ReachedFromFirst(const std::vector<std::vector<int>>& G)
	{
		// Needs at least one node, and links that stay inside G. CheckStreets tests N > 0 and
		// leaves invalid stretches out of the lists before calling this.
		std::vector<char> Seen(G.size(), 0);
		std::vector<int> Stack{0};
		Seen[0] = 1;
		int Count = 1;
		while (!Stack.empty())
		{
			const int V = Stack.back();
			Stack.pop_back();
			for (int W : G[V])
			{
				if (!Seen[W])
				{
					// Marked when pushed rather than when popped, so a node with several incoming
					// links is stacked and counted once.
					Seen[W] = 1;
					++Count;
					Stack.push_back(W);
				}
			}
		}
		return Count;
	}

	// Street network.
	static void CheckStreets(const StreetNetwork& S, const RuleLog& Fail)
	{
		const int N = int(S.Nodes.size());
		if (S.Stretches.empty())
		{
			Fail("streets: at least one stretch is needed");
		}
		std::vector<std::vector<int>> Out(N), In(N);
		for (const Stretch& St : S.Stretches)
		{
			if (St.A < 0 || St.B < 0 || St.A >= N || St.B >= N || St.A == St.B)
			{
				Fail("streets: a stretch joins invalid or equal nodes");
				// The lines below use A and B as indices, and a bad link would lead
				// ReachedFromFirst out of its lists.
				continue;
			}
			if (St.Name < 0 || St.Name >= int(S.Names.size()))
			{
				Fail("streets: a stretch names no street of \"names\"");
			}
			if (!St.bTwoWay && St.HalfWidth < 1.9)
			{
				Fail("streets: one-way stretches need a half-width of at least 1.9 m");
			}
			if (std::hypot(S.Nodes[St.B].X - S.Nodes[St.A].X, S.Nodes[St.B].Y - S.Nodes[St.A].Y) < 2.0)
			{
				Fail("streets: a stretch is shorter than 2 m");
			}
			Out[St.A].push_back(St.B);
			In[St.B].push_back(St.A);
			if (St.bTwoWay)
			{
				Out[St.B].push_back(St.A);
				In[St.A].push_back(St.B);
			}
		}
		// Following Out shows that node 0 gets everywhere, following In that everywhere gets back
		// to node 0; together they mean strongly connected. With just the one-way stretches 0 to 1
		// and 1 to 2, Out reaches 3 nodes but In reaches only 1.
		if (N > 0 && (ReachedFromFirst(Out) != N || ReachedFromFirst(In) != N))
		{
			Fail("streets: the directed network must be strongly connected");
		}
		// At[Node] holds the indices of the stretches that meet at the node, so its size is the
		// node's degree.
		const auto At = S.NodeStretches();
		std::set<int> Groups;
		for (auto [Node, Group] : S.Lights)
		{
			if (Node < 0 || Node >= N || At[Node].size() < 3)
			{
				Fail("streets: traffic lights only at junctions (degree 3 or more)");
			}
			if (Group < 0 || Group > 4095)
			{
				Fail("streets: light groups must be 0..4095");
			}
			Groups.insert(Group);
		}
		// The set is sorted and free of duplicates, so starting at 0 and ending at size - 1 leaves
		// no room for a gap. Groups 0, 1 and 3 fail because 3 is not 2.
		if (!Groups.empty() && (*Groups.begin() != 0 || *Groups.rbegin() != int(Groups.size()) - 1))
		{
			Fail("streets: light groups must be numbered densely from 0");
		}
		for (auto [Node, From] : S.StopSigns)
		{
			bool bArrives = false;
			if (Node >= 0 && Node < N && From >= 0 && From < N)
			{
				for (int I : At[Node])
				{
					const Stretch& St = S.Stretches[I];
					// A one-way stretch from 4 to 7 brings traffic into 7, so it supports a sign
					// at node 7 from 4. It supports one at node 4 from 7 only if it is two-way.
					bArrives = bArrives || (St.A == From && St.B == Node) || (St.bTwoWay && St.B == From && St.A == Node);
				}
			}
			// bArrives can be true only for a node in range, so testing it first keeps At[Node]
			// within bounds.
			if (!bArrives || At[Node].size() < 3)
			{
				Fail("streets: a stop sign must face traffic arriving at a junction along a stretch");
				break;
			}
		}
	}

	// Driving loop: even steps, speeds, stops at known landmarks; Ids are the
	// landmark ids, lower-cased.
	static void CheckLoop(const Route& R, const std::set<std::string>& Ids, const RuleLog& Fail)
	{
		// The negated comparison also rejects a NaN step. The checks below measure against Step
		// and wrap around the points, hence the return.
		if (R.Points.size() < 9 || !(R.Step > 0))
		{
			Fail("route: at least 9 points and a positive step are needed");
			return;
		}
		// The loop is closed, so it has as many gaps as points and the gap from last to first is
		// part of the length.
		const double Len = R.Points.size() * R.Step;
		for (size_t I = 0; I < R.Points.size(); ++I)
		{
			const RoutePoint& A = R.Points[I];
			const RoutePoint& B = R.Points[(I + 1) % R.Points.size()];
			const double D = std::hypot(B.X - A.X, B.Y - A.Y);
			// The straight line across a bend is shorter than the way along it, and the lower
			// limit leaves room for that. With a step of 2 m, distances from 1.6 to 2.01 m pass.
			if (D > R.Step + 0.01 || D < 0.8 * R.Step)
			{
				Fail("route: points must lie one step apart, the last one step before the first (point " + std::to_string(I) +
					" at " + std::to_string(A.X) + ", " + std::to_string(A.Y) + " is " + std::to_string(D) + " m from the next)");
				break;
			}
		}
		for (const RoutePoint& P : R.Points)
		{
			if (!(P.Speed > 0))
			{
				Fail("route: every speed must be greater than 0");
				break;
			}
		}
		if (R.Stops.empty())
		{
			Fail("route: at least one stop is needed");
		}
		bool bLift = false;
		double Prev = -1;
		for (const RouteStop& St : R.Stops)
		{
			bLift = bLift || St.bLift;
			if (!Ids.count(Lower(St.Id)))
			{
				Fail("route: stop " + St.Id + " matches no landmark");
			}
			// Two stops may share a place, since only a smaller S than the previous one fails.
			// Prev starts at -1 so that the first stop has nothing to break.
			if (St.S < Prev || St.S < 0 || St.S >= Len || St.Resume < St.S)
			{
				Fail("route: stops must be sorted along the loop, within it, resuming at or after their place");
			}
			Prev = St.S;
		}
		if (!bLift)
		{
			Fail("route: at least one stop must lift the camera");
		}
		// In a sorted list the first stop is also the nearest to the start, so testing it is
		// enough.
		if (!R.Stops.empty() && R.Stops[0].S < 200)
		{
			Fail("route: the first stop must lie at least 200 m along the loop");
		}
	}

	// The loop's car: the key colour on the body, player-only parts, no degenerate triangle.
	static void CheckLoopCar(const Mesh& Car, const RuleLog& Fail)
	{
		bool bKey = false, bPlayer = false;
		for (const TriRecord& T : Car.Tris)
		{
			// A holds the triangle's class here. The key colour must appear on a part that is not
			// player-only.
			bKey = bKey || (T.R == 3 && T.G == 38 && T.B == 190 && T.A != ClassPlayerOnly);
			bPlayer = bPlayer || T.A == ClassPlayerOnly;
			if (Degenerate(T))
			{
				Fail("route: the car has a degenerate triangle");
				break;
			}
		}
		if (!bKey || !bPlayer)
		{
			Fail("route: the car needs body triangles in the key colour 3, 38, 190 and player-only parts of class 254");
		}
	}

	// An empty result means that no rule was found broken.
	std::vector<std::string> Validate(const City& C)
	{
		std::vector<std::string> E;
		const RuleLog Fail{E};

		const TileFile* Expanded = C.Find("Expanded.vlm");
		const TileFile* Central = C.Find("Central.vlm");
		if (!Expanded || !Central)
		{
			Fail("content set: Expanded.vlm and Central.vlm must both be written");
			return E;
		}
		CheckTileFiles(C, Fail);
		CheckPersonKinds(C, Fail);
		const std::set<std::string> Ids = CheckLandmarks(C, *Expanded, *Central, Fail);
		CheckOverviewPins(C, Fail);
		CheckStreets(C.Streets, Fail);
		CheckLoop(C.Loop, Ids, Fail);
		CheckLoopCar(C.Loop.Car, Fail);
		return E;
	}
}
