/*
 * Lays out a city's street network and leaves it in the city's Streets. Planned lines become
 * crossing nodes and edges in a Draft, to which the Kelmiro lanes and two woodland dead ends are
 * added. Only the largest part that can be driven in full is kept, given heights and copied into
 * the network, and lights and stop signs are then placed on the final junctions. The stages share
 * one Draft and one random generator, so their order, and the order of draws inside them, decides
 * the resulting city.
 */
#include "CityGen.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace CityGen
{
	namespace
	{
		const char* const NorthNames[] = {"Market Street", "Guild Street", "Assembly Row", "Castle Road", "Bell Street",
			"Korvel Street", "Upper Terrace", "Orchard Street", "Weavers Street", "Saint Elian Street", "Cedar Street",
			"Lantern Street", "Archive Street", "Harbour Street", "Rope Walk", "North Parade", "Vine Street",
			"Glass Street", "Copper Street", "High Meadow Road"};
		const char* const SouthNames[] = {"Mill Road", "Tanners Street", "Garden Street", "Hospital Avenue",
			"Linden Street", "Fountain Street", "Sefira Road", "Chapel Street", "Quarry Street", "Baker Street",
			"Poplar Street", "Willow Street", "South Parade", "Ferry Street", "Salt Street", "Wheelwright Street",
			"Barley Street", "Granary Road", "Kiln Street", "Lower Terrace"};
		const char* const CrossNames[] = {"Station Lane", "Archers Street", "Minster Street", "Carters Street",
			"Daral Street", "Old Wall Street", "Museum Street", "Court Street", "Velmaia Street", "Tower Street",
			"Pilgrims Street", "Well Street", "Oak Street", "Forge Street", "Dyers Street", "Printers Street",
			"School Street", "Heron Street", "Sparrow Street", "Meadow Street"};
		const char* const LaneNames[] = {"Kelmiro Lane", "Bell Lane", "Tanners Lane", "Cobblers Lane", "Church Lane",
			"Fig Lane", "Stair Lane", "Cistern Lane", "Lamp Lane", "Quince Lane"};

		// Ground that the ordinary street grid must keep out of, either a rectangle or a circle.
		struct Zone
		{
			bool bCircle;
			double X0, Y0, X1, Y1; // rect bounds, or centre (X0, Y0) and radius X1
			// Tests with strict inequalities, so a point exactly on the border is outside. A
			// positive Margin grows the zone on all sides.
			bool Contains(double X, double Y, double Margin = 0) const
			{
				if (bCircle)
				{
					return (X - X0) * (X - X0) + (Y - Y0) * (Y - Y0) < (X1 + Margin) * (X1 + Margin);
				}
				return X > X0 - Margin && X < X1 + Margin && Y > Y0 - Margin && Y < Y1 + Margin;
			}
			// Tests 41 evenly spaced points, both ends included, instead of solving the
			// intersection. On a 200 m segment the samples lie 5 m apart.
			bool Crosses(double AX, double AY, double BX, double BY) const
			{
				for (int K = 0; K <= 40; ++K)
				{
					const double T = K / 40.0;
					if (Contains(AX + (BX - AX) * T, AY + (BY - AY) * T))
					{
						return true;
					}
				}
				return false;
			}
		};

		// A drafted street piece between two Draft nodes. When bTwoWay is false, traffic runs from
		// A to B only, so the order of the ends carries the driving direction.
		struct Edge
		{
			int A, B;
			double W;
			int Name;
			bool bTwoWay;
			RoadClass Class;
			bool bBridge;
		};

		// An east-west line of the grid (constant x; the two embankments follow the river).
		struct EastWestLine
		{
			double X; // 0 for embankments
			int Emb;  // 0 regular, -1 south embankment, +1 north embankment
			int Name;
			RoadClass Class;
			double W;
		};

		// A north-south line of the grid (constant y); three of them cross the river on bridges.
		struct NorthSouthLine
		{
			double Y;
			bool bBridge;
			int Name;
			RoadClass Class;
			double W;
		};

		// The network as first laid out, before the parts that cannot be driven
		// to and from everywhere are dropped.
		struct Draft
		{
			std::vector<StreetNode> Nodes;
			std::vector<Edge> Edges;
			// The height stays 0 in the draft; AddFinalNetwork reads the terrain for the nodes
			// that survive. The returned index stays valid because draft nodes are never removed.
			int NewNode(double X, double Y)
			{
				Nodes.push_back({X, Y, 0});
				return int(Nodes.size()) - 1;
			}
		};

		// A junction that may get traffic lights: arterial crossings rank first,
		// then the nearest the centre.
		struct Junction
		{
			int Node;
			// 0 where at least two differently named arterials meet, 1 where there is just one.
			int Rank;
			double Dist;
		};
	}

	// Lists each stretch under both of its ends, one-way or not, so the size of a node's list is
	// the number of stretches meeting there. The result is a snapshot and must be rebuilt after
	// stretches are added.
	std::vector<std::vector<int>> StreetNetwork::NodeStretches() const
	{
		std::vector<std::vector<int>> Out(Nodes.size());
		for (size_t S = 0; S < Stretches.size(); ++S)
		{
			Out[Stretches[S].A].push_back(int(S));
			Out[Stretches[S].B].push_back(int(S));
		}
		return Out;
	}

	// Interpolates between the end nodes, with T running from 0 at A to 1 at B. Ends at 10 m and
	// 14 m give 11 m for T = 0.25. T is not clamped.
	double RoadSurfaceZ(const StreetNetwork& S, int Index, double T)
	{
		const Stretch& St = S.Stretches[Index];
		return S.Nodes[St.A].Z + (S.Nodes[St.B].Z - S.Nodes[St.A].Z) * T;
	}

	static const Zone FortressZone{false, 262, -8, 458, 188};
	static const Zone KelmiroZone{false, 222, -328, 548, -38};
	// For the circles the fourth number is the radius, here 105, and the last one is not read.
	static const Zone WoodZone{true, -480, 280, 105, 0};
	static const Zone ClockZone{true, 280, 260, 42, 0};
	static const Zone MillZone{true, -75, -430, 58, 0};

	bool InReservedGround(double X, double Y, double Margin)
	{
		for (const Zone* Z : {&FortressZone, &KelmiroZone, &WoodZone, &ClockZone, &MillZone})
		{
			if (Z->Contains(X, Y, Margin))
			{
				return true;
			}
		}
		return false;
	}

	bool InKelmiro(double X, double Y, double Margin)
	{
		return KelmiroZone.Contains(X, Y, Margin);
	}


	// The same five zones that InReservedGround tests; a new zone has to go into both lists for
	// the grid and that query to agree.
	static const Zone* const Blocked[] = {&FortressZone, &KelmiroZone, &WoodZone, &ClockZone, &MillZone};

	// Street names are stored once; a stretch refers to its street by index.
	static int AddName(StreetNetwork& Net, const std::string& N)
	{
		// A linear search returns the existing index for a known name, so pieces of one street
		// share an index and can be compared by number, as SignalCandidates does.
		for (size_t I = 0; I < Net.Names.size(); ++I)
		{
			if (Net.Names[I] == N)
			{
				return int(I);
			}
		}
		Net.Names.push_back(N);
		return int(Net.Names.size()) - 1;
	}

	// Line positions: evenly filled gaps with a small deterministic jitter.
	static void Fill(const PresetParams& P, Rng& R, double From, double To, std::vector<double>& Out)
	{
		const double Mid = 0.5 * (P.Spacing0 + P.Spacing1);
		// The gap count is the distance divided by the mean spacing, rounded. With 250 m and a
		// mean of 80 m, 3.125 becomes 3 gaps and two lines, near 83 m and 167 m from From. The
		// absolute value lets To lie below From.
		const int N = std::max(1, int(std::lround(std::fabs(To - From) / Mid)));
		// Neither end is emitted, so callers add the ones they want. With a single gap nothing is
		// added.
		for (int K = 1; K < N; ++K)
		{
			Out.push_back(From + (To - From) * K / N + R.Range(-8.0, 8.0));
		}
	}

	// Regular lines ignore Y. The embankments run 46 m either side of the river's centre line, so
	// their position must be asked for again at each Y.
	static double LineX(const EastWestLine& L, double Y)
	{
		return L.Emb == 0 ? L.X : RiverCentreX(Y) + 46.0 * L.Emb;
	}

	// Keeps nodes at least 4 m clear of the blocked zones. AddKelmiroGates relies on this gap to
	// tell street corners from lane nodes.
	static bool Free(double X, double Y)
	{
		for (const Zone* Z : Blocked)
		{
			if (Z->Contains(X, Y, 4.0))
			{
				return false;
			}
		}
		return true;
	}

	// Checks the whole segment, since two free end points can still have a zone between them.
	static bool Clear(const Draft& D, int A, int B)
	{
		for (const Zone* Z : Blocked)
		{
			if (Z->Crosses(D.Nodes[A].X, D.Nodes[A].Y, D.Nodes[B].X, D.Nodes[B].Y))
			{
				return false;
			}
		}
		return true;
	}

	static void AddEdge(Draft& D, int A, int B, double W, int Name, bool bTwoWay, RoadClass Cls, bool bBridge)
	{
		// Missing nodes (-1) are dropped quietly, so callers can pass grid entries and chain gaps
		// unchecked. Lanes and dead ends inside a zone bypass this function and push their edges
		// directly, because Clear would reject them.
		if (A < 0 || B < 0 || A == B || !Clear(D, A, B))
		{
			return;
		}
		D.Edges.push_back({A, B, W, Name, bTwoWay, Cls, bBridge});
	}

	// East-west lines (constant x; the two embankments follow the river).
	static std::vector<EastWestLine> PlanEastWestLines(const PresetParams& P, Rng& R, StreetNetwork& Net)
	{
		std::vector<EastWestLine> EW;
		std::vector<double> North, South;
		// The first regular line on each side is fixed at 125 m, and Fill works outward from it.
		// Filling runs 40 m past the limit so the lines reach the edge of the town; the surplus is
		// skipped below.
		North.push_back(125.0);
		Fill(P, R, 125.0, P.StreetMaxX + 40.0, North);
		South.push_back(-125.0);
		Fill(P, R, -125.0, P.StreetMinX - 40.0, South);
		for (size_t K = 0; K < South.size(); ++K)
		{
			// South is listed from the river outward, so it is read backwards. EW then runs from
			// south to north with the embankments in the middle, and neighbouring entries are
			// neighbouring streets, which the north-south stretches depend on.
			const double X = South[South.size() - 1 - K];
			if (X < P.StreetMinX - 1.0)
			{
				continue;
			}
			// Names and classes go by the count outward from the river: index 0 is the line at
			// -125. Index 2 is the arterial, and the stress preset adds 10, 18 and so on.
			const size_t Idx = South.size() - 1 - K;
			const std::string Name = Idx < std::size(SouthNames) ? SouthNames[Idx] : "South Street " + std::to_string(Idx + 1);
			const bool bArterial = Idx == 2 || (P.bStress && Idx % 8 == 2);
			// An arterial has a fixed width and takes no random draw, so changing which lines are
			// arterials also shifts every later draw.
			EW.push_back({X, 0, AddName(Net, Name), bArterial ? RoadClass::Arterial : RoadClass::Street,
				bArterial ? 6.0 : R.Range(3.5, 4.5)});
		}
		// The two embankments must stay next to each other, south one first: that pair is how
		// AddNorthSouthStretches recognises the river. Their X of 0 is a filler that LineX does
		// not read.
		EW.push_back({0, -1, AddName(Net, "Millrace Embankment"), RoadClass::Arterial, 6.5});
		EW.push_back({0, 1, AddName(Net, "Alvena Embankment"), RoadClass::Arterial, 6.5});
		for (size_t Idx = 0; Idx < North.size(); ++Idx)
		{
			if (North[Idx] > P.StreetMaxX + 1.0)
			{
				continue;
			}
			const std::string Name = Idx < std::size(NorthNames) ? NorthNames[Idx] : "North Street " + std::to_string(Idx + 1);
			const bool bArterial = Idx == 1 || (P.bStress && Idx % 8 == 1);
			EW.push_back({North[Idx], 0, AddName(Net, Name), bArterial ? RoadClass::Arterial : RoadClass::Street,
				bArterial ? 5.5 : R.Range(3.5, 4.5)});
		}
		return EW;
	}

	// North-south lines (constant y); three of them cross the river on bridges.
	static std::vector<NorthSouthLine> PlanNorthSouthLines(const PresetParams& P, Rng& R, StreetNetwork& Net)
	{
		std::vector<NorthSouthLine> NS;
		std::vector<double> Ys;
		const double Bridges[3] = {-250.0, 0.0, 300.0};
		Fill(P, R, P.StreetMinY - 40.0, Bridges[0], Ys);
		// Bridge positions are inserted between the fills without jitter, which is what makes the
		// exact floating-point comparison further down work.
		Ys.push_back(Bridges[0]);
		Fill(P, R, Bridges[0], Bridges[1], Ys);
		Ys.push_back(Bridges[1]);
		Fill(P, R, Bridges[1], Bridges[2], Ys);
		Ys.push_back(Bridges[2]);
		Fill(P, R, Bridges[2], P.StreetMaxY + 40.0, Ys);
		// Counts only the plain lines that are kept, so lines skipped at the edge and bridges use
		// up no cross-street name.
		int Plain = 0;
		for (double Y : Ys)
		{
			if (Y < P.StreetMinY - 1.0 || Y > P.StreetMaxY + 1.0)
			{
				continue;
			}
			const bool bBridge = Y == Bridges[0] || Y == Bridges[1] || Y == Bridges[2];
			if (bBridge)
			{
				const char* N = Y == 0.0 ? "Assembly Avenue" : (Y < 0 ? "Station Avenue" : "Garden Avenue");
				NS.push_back({Y, true, AddName(Net, N), RoadClass::Arterial, Y == 0.0 ? 7.0 : 6.0});
			}
			else
			{
				const std::string Name = Plain < int(std::size(CrossNames)) ? CrossNames[Plain] : "Cross Street " + std::to_string(Plain + 1);
				const bool bArterial = P.bStress && Plain % 9 == 4;
				NS.push_back({Y, false, AddName(Net, Name), bArterial ? RoadClass::Arterial : RoadClass::Street,
					bArterial ? 6.0 : R.Range(3.5, 4.5)});
				++Plain;
			}
		}
		return NS;
	}

	// Crossing nodes: Grid[i][j] is the node where east-west line i meets
	// north-south line j, or -1 on reserved ground.
	static std::vector<std::vector<int>> AddCrossingNodes(Draft& D, const std::vector<EastWestLine>& EW, const std::vector<NorthSouthLine>& NS)
	{
		std::vector<std::vector<int>> Grid(EW.size(), std::vector<int>(NS.size(), -1));
		for (size_t I = 0; I < EW.size(); ++I)
		{
			for (size_t J = 0; J < NS.size(); ++J)
			{
				const double X = LineX(EW[I], NS[J].Y), Y = NS[J].Y;
				if (Free(X, Y))
				{
					// Free crossings get their node here once, so the east-west and north-south
					// stretches meet at the same node instead of two coincident ones.
					Grid[I][J] = D.NewNode(X, Y);
				}
			}
		}
		return Grid;
	}

	// Along the east-west lines.
	static void AddEastWestStretches(Draft& D, const std::vector<EastWestLine>& EW, const std::vector<NorthSouthLine>& NS,
		const std::vector<std::vector<int>>& Grid)
	{
		// The one-way couplet: two parallel streets south of the river, opposite directions.
		size_t EmbS = 0;
		for (size_t I = 0; I < EW.size(); ++I)
		{
			if (EW[I].Emb == -1)
			{
				EmbS = I;
			}
		}
		// The couplet is the two lines directly south of the south embankment. With the embankment
		// at index 5, CoupletA is 4 and CoupletB is 3.
		const size_t CoupletA = EmbS >= 1 ? EmbS - 1 : 0, CoupletB = EmbS >= 2 ? EmbS - 2 : 0;

		for (size_t I = 0; I < EW.size(); ++I)
		{
			const EastWestLine& L = EW[I];
			for (size_t J = 0; J + 1 < NS.size(); ++J)
			{
				int A = Grid[I][J];
				const int B = Grid[I][J + 1];
				if (A < 0 || B < 0)
				{
					continue;
				}
				bool bTwoWay = true;
				bool bForward = true;
				// Both ends must lie within -520 to 320, so a block that straddles either limit
				// stays two-way.
				if ((I == CoupletA || I == CoupletB) && NS[J].Y >= -520.0 && NS[J + 1].Y <= 320.0)
				{
					bTwoWay = false;
					bForward = I == CoupletA; // A drives east, B drives west
				}
				if (L.Emb != 0)
				{
					// Follow the river's curve with bends every 30 m or less.
					const double Y0 = NS[J].Y, Y1 = NS[J + 1].Y;
					// Rounding up keeps each piece within 30 m along Y: a 100 m block gives 4
					// pieces of 25 m.
					const int Pieces = std::max(1, int(std::ceil((Y1 - Y0) / 30.0)));
					std::vector<int> Chain{A};
					for (int K = 1; K < Pieces; ++K)
					{
						const double Y = Y0 + (Y1 - Y0) * K / Pieces;
						const double X = LineX(L, Y);
						// A bend on reserved ground becomes -1. AddEdge then drops the pieces on
						// both sides of it, while the rest of the block is still built.
						Chain.push_back(Free(X, Y) ? D.NewNode(X, Y) : -1);
					}
					Chain.push_back(B);
					for (size_t K = 0; K + 1 < Chain.size(); ++K)
					{
						AddEdge(D, Chain[K], Chain[K + 1], L.W, L.Name, true, L.Class, false);
					}
					// The chain replaces the straight edge, which would otherwise be added beside
					// it.
					continue;
				}
				if (bForward)
				{
					AddEdge(D, A, B, L.W, L.Name, bTwoWay, L.Class, false);
				}
				else
				{
					// Swapping the ends is what turns the one-way street round. Only couplet
					// blocks come here.
					AddEdge(D, B, A, L.W, L.Name, bTwoWay, L.Class, false);
				}
			}
		}
	}

	// Along the north-south lines; the river is crossed only on the bridges.
	static void AddNorthSouthStretches(Draft& D, const std::vector<EastWestLine>& EW, const std::vector<NorthSouthLine>& NS,
		const std::vector<std::vector<int>>& Grid)
	{
		for (size_t J = 0; J < NS.size(); ++J)
		{
			for (size_t I = 0; I + 1 < EW.size(); ++I)
			{
				// True only for the step between the two embankments. Other lines leave a gap
				// there; bridge lines get an edge flagged as a bridge, which later keeps it from
				// being cut.
				const bool bRiver = EW[I].Emb == -1 && EW[I + 1].Emb == 1;
				if (bRiver && !NS[J].bBridge)
				{
					continue;
				}
				AddEdge(D, Grid[I][J], Grid[I + 1][J], NS[J].W, NS[J].Name, true, NS[J].Class, bRiver);
			}
		}
	}

	// A one-way loop round one cell of the lanes.
	static void AddCisternLoop(Draft& D, std::map<std::pair<int, int>, int>& Lane, int NX, int NY, StreetNetwork& Net)
	{
		// With the present zone NX is 7 and NY is 6, so the ring starts at lane node (3, 4) and
		// passes (4, 4), (4, 5) and (3, 5). The corners must be listed in driving order, since
		// each edge runs from one to the next.
		const int I0 = NX / 2, J0 = NY / 2 + 1;
		const int Ring[4][2] = {{I0, J0}, {I0 + 1, J0}, {I0 + 1, J0 + 1}, {I0, J0 + 1}};
		bool bAll = true;
		for (const auto& Q : Ring)
		{
			bAll = bAll && Lane.count({Q[0], Q[1]});
		}
		if (bAll)
		{
			for (int K = 0; K < 4; ++K)
			{
				const int A = Lane[{Ring[K][0], Ring[K][1]}], B = Lane[{Ring[(K + 1) % 4][0], Ring[(K + 1) % 4][1]}];
				// Any lane already joining these two corners is removed first, in either
				// direction. A two-way lane left beside the new edge would defeat the one-way
				// rule.
				D.Edges.erase(std::remove_if(D.Edges.begin(), D.Edges.end(), [&](const Edge& E)
					{ return (E.A == A && E.B == B) || (E.A == B && E.B == A); }), D.Edges.end());
				D.Edges.push_back({A, B, 2.6, AddName(Net, "Cistern Lane"), false, RoadClass::Lane, false});
			}
		}
	}

	// Gates: lanes at the rim join the nearest street corner outside.
	static void AddKelmiroGates(Draft& D, const std::map<std::pair<int, int>, int>& Lane, int NX, int NY, StreetNetwork& Net)
	{
		// This count includes the lane nodes, which are already in the draft. The zone test below
		// filters them out, while street corners pass it because Free kept them 4 m away.
		const size_t GridNodes = D.Nodes.size();
		for (const auto& [Key, N] : Lane)
		{
			if (Key.first != 0 && Key.first != NX && Key.second != 0 && Key.second != NY)
			{
				continue;
			}
			int Best = -1;
			// The starting distance is also the longest gate allowed. A rim node with no suitable
			// corner within 75 m gets none.
			double BestD = 75.0;
			for (size_t K = 0; K < GridNodes; ++K)
			{
				if (KelmiroZone.Contains(D.Nodes[K].X, D.Nodes[K].Y, 1.0))
				{
					continue;
				}
				const double Dist = std::hypot(D.Nodes[K].X - D.Nodes[N].X, D.Nodes[K].Y - D.Nodes[N].Y);
				// Only the fortress is tested, because a gate has to enter the Kelmiro zone and
				// the general check would refuse it.
				if (Dist < BestD && !FortressZone.Crosses(D.Nodes[K].X, D.Nodes[K].Y, D.Nodes[N].X, D.Nodes[N].Y))
				{
					BestD = Dist;
					Best = int(K);
				}
			}
			if (Best >= 0)
			{
				D.Edges.push_back({Best, N, 2.8, AddName(Net, "Kelmiro Lane"), true, RoadClass::Lane, false});
			}
		}
	}

	// Kelmiro: an irregular mesh of narrow lanes on the hill's west slope.
	static void AddKelmiroLanes(Draft& D, Rng& R, StreetNetwork& Net)
	{
		// Keyed by lattice position and walked in sorted order, so the random draws below fall to
		// the same lanes on each run with the same seed.
		std::map<std::pair<int, int>, int> Lane;
		const Zone& Z = KelmiroZone;
		const int NX = int((Z.X1 - Z.X0 - 30.0) / 40.0), NY = int((Z.Y1 - Z.Y0 - 30.0) / 40.0);
		for (int I = 0; I <= NX; ++I)
		{
			for (int J = 0; J <= NY; ++J)
			{
				// Nodes sit on a 40 m lattice, 15 m inside the border and shifted by up to 6 m.
				// Both shifts are drawn before the square is tested, so a skipped node uses as
				// many draws as a kept one.
				const double X = Z.X0 + 15.0 + I * 40.0 + R.Range(-6.0, 6.0);
				const double Y = Z.Y0 + 15.0 + J * 40.0 + R.Range(-6.0, 6.0);
				// A small square in front of the two churches.
				if ((X - 277.0) * (X - 277.0) + (Y + 148.0) * (Y + 148.0) < 30.0 * 30.0)
				{
					// Lattice node (1, 4), at (277, -153) before its shift, falls in the square.
					// Leaving it out of the map also removes its lanes, since neighbours are
					// looked up there.
					continue;
				}
				Lane[{I, J}] = D.NewNode(X, Y);
			}
		}
		int LaneName = 0;
		for (const auto& [Key, N] : Lane)
		{
			// Looking only at the next node in each direction visits every neighbouring pair once,
			// so no lane is added twice.
			for (int Dir = 0; Dir < 2; ++Dir)
			{
				const std::pair<int, int> Other = Dir == 0 ? std::make_pair(Key.first + 1, Key.second) : std::make_pair(Key.first, Key.second + 1);
				auto It = Lane.find(Other);
				// About one lane in eight is left out to break up the mesh. The draw is taken only
				// when the neighbour exists.
				if (It == Lane.end() || R.Chance(0.12))
				{
					continue;
				}
				// Roughly 15% of the lanes stay unnamed (index 0). The others take names in runs
				// of three: counts 0 to 2 give the first name, 3 to 5 the second, starting again
				// after 30.
				const int Name = R.Chance(0.15) ? 0 : AddName(Net, LaneNames[(LaneName++ / 3) % std::size(LaneNames)]);
				D.Edges.push_back({N, It->second, R.Range(2.2, 2.8), Name, true, RoadClass::Lane, false});
			}
		}
		// Must follow the loop above, because it replaces lanes that the loop has added.
		AddCisternLoop(D, Lane, NX, NY, Net);
		AddKelmiroGates(D, Lane, NX, NY, Net);
	}

	// Two cul-de-sacs into Sefira Woods, from its north and south sides.
	static void AddWoodsCulDeSacs(Draft& D, StreetNetwork& Net)
	{
		for (double Side : {1.0, -1.0})
		{
			// The road ends 40 m from the centre of the woods, well inside their 105 m radius, at
			// x = -440 and x = -520.
			const double TX = WoodZone.X0 + Side * 40.0, TY = WoodZone.Y0;
			int Best = -1;
			double BestD = 1e18;
			for (size_t K = 0; K < D.Nodes.size(); ++K)
			{
				const double Dist = std::hypot(D.Nodes[K].X - TX, D.Nodes[K].Y - TY);
				// The sign test keeps each road on its own side, which also stops the second from
				// joining the first one's end node.
				if ((D.Nodes[K].X - WoodZone.X0) * Side > 0 && Dist < BestD && !KelmiroZone.Contains(D.Nodes[K].X, D.Nodes[K].Y, 1.0))
				{
					BestD = Dist;
					Best = int(K);
				}
			}
			if (Best >= 0)
			{
				const int End = D.NewNode(TX, TY);
				// Has to be two-way: a one-way dead end would be a component of its own and be
				// dropped with the undrivable parts.
				D.Edges.push_back({Best, End, 3.2, AddName(Net, Side > 0 ? "Sefira Woods Road" : "Lookout Lane"), true, RoadClass::Street, false});
			}
		}
	}

	// Strongly connected components (Kosaraju) of the drafted network, driving
	// directions respected. Returns each node's component; Comps is their number.
	static std::vector<int> StrongComponents(const Draft& D, int& Comps)
	{
		const int N = int(D.Nodes.size());
		std::vector<std::vector<int>> Out(N), In(N);
		for (const Edge& E : D.Edges)
		{
			Out[E.A].push_back(E.B);
			In[E.B].push_back(E.A);
			if (E.bTwoWay)
			{
				Out[E.B].push_back(E.A);
				In[E.A].push_back(E.B);
			}
		}
		// The first pass follows driving directions and records nodes as they finish. The second
		// takes them in reverse order and walks the edges backwards; whatever it reaches from one
		// start forms one component.
		std::vector<int> Order, Comp(N, -1);
		std::vector<char> Seen(N, 0);
		for (int S = 0; S < N; ++S)
		{
			if (Seen[S])
			{
				continue;
			}
			std::vector<std::pair<int, size_t>> Stack{{S, 0}};
			Seen[S] = 1;
			while (!Stack.empty())
			{
				// An explicit stack avoids deep recursion on large networks. K is the saved
				// position in V's neighbour list, and both names refer into the stack, so they
				// must not be used after the push below, which may move its storage.
				auto& [V, K] = Stack.back();
				if (K < Out[V].size())
				{
					const int W = Out[V][K++];
					if (!Seen[W])
					{
						Seen[W] = 1;
						Stack.push_back({W, 0});
					}
				}
				else
				{
					Order.push_back(V);
					Stack.pop_back();
				}
			}
		}
		Comps = 0;
		// Each node finishes exactly once, so Order holds N entries.
		for (int K = N - 1; K >= 0; --K)
		{
			const int S = Order[K];
			if (Comp[S] >= 0)
			{
				continue;
			}
			std::vector<int> Stack{S};
			Comp[S] = Comps;
			while (!Stack.empty())
			{
				const int V = Stack.back();
				Stack.pop_back();
				for (int W : In[V])
				{
					if (Comp[W] < 0)
					{
						Comp[W] = Comps;
						Stack.push_back(W);
					}
				}
			}
			++Comps;
		}
		return Comp;
	}

	// Keep the largest strongly connected part, so that every node reaches every
	// other by driving. Returns which drafted nodes stay.
	static std::vector<char> LargestDrivablePart(const Draft& D)
	{
		const int N = int(D.Nodes.size());
		int Comps = 0;
		const std::vector<int> Comp = StrongComponents(D, Comps);
		std::vector<int> Size(Comps, 0);
		// Nodes without any edge are neither counted nor kept, so they cannot end up as loose
		// points in the final network.
		std::vector<int> Degree(N, 0);
		for (const Edge& E : D.Edges)
		{
			++Degree[E.A];
			++Degree[E.B];
		}
		for (int V = 0; V < N; ++V)
		{
			if (Degree[V] > 0)
			{
				++Size[Comp[V]];
			}
		}
		// When sizes tie, the component with the lowest number wins.
		const int Main = int(std::max_element(Size.begin(), Size.end()) - Size.begin());
		std::vector<char> Keep(N, 0);
		for (int V = 0; V < N; ++V)
		{
			Keep[V] = Comp[V] == Main && Degree[V] > 0;
		}
		return Keep;
	}

	// One drafted edge between final nodes A and B, cut in two wherever its
	// straight profile would leave the drawn road (or where the preset forces
	// closer nodes).
	static void AddProfiledStretch(StreetNetwork& Net, const City& C, int A, int B, const Edge& E)
	{
		const PresetParams& P = C.Params;
		auto Surface = [&](double X, double Y) { return C.Grid.Height(X, Y) + 0.10; };
		// Copies, not references, because adding the middle node can move the node array.
		const StreetNode NA = Net.Nodes[A], NB = Net.Nodes[B];
		const double Len = std::hypot(NB.X - NA.X, NB.Y - NA.Y);
		double Worst = 0, WorstT = 0.5;
		// Samples lie about 2 m apart. The two ends are skipped, since the nodes already sit on
		// the surface.
		const int Samples = std::max(2, int(Len / 2.0));
		for (int K = 1; K < Samples; ++K)
		{
			const double T = double(K) / Samples;
			// The straight profile may sink 5 cm toward the ground or rise 15 cm above the road level.
			const double Off = NA.Z + (NB.Z - NA.Z) * T - Surface(NA.X + (NB.X - NA.X) * T, NA.Y + (NB.Y - NA.Y) * T);
			// Scales both limits to 1: sinking 4 cm gives 0.8 and passes, sinking 6 cm gives 1.2
			// and forces a cut, while rising 12 cm gives 0.8.
			const double Dev = Off < 0 ? -Off / 0.05 : Off / 0.15;
			if (Dev > Worst)
			{
				Worst = Dev;
				WorstT = T;
			}
		}
		// A spacing of 0 or less switches the forced cuts off.
		const bool bTooLong = P.ForcedNodeSpacing > 0 && Len > P.ForcedNodeSpacing;
		// Bridges are never cut, and neither is a piece of 14 m or less, which is what ends the
		// recursion on rough ground.
		if (!E.bBridge && (Worst > 1.0 || bTooLong) && Len > 14.0)
		{
			// Cuts at the worst point but keeps it away from the ends: a 20 m piece that is worst
			// at 0.1 is cut at 0.3, into 6 m and 14 m.
			const double T = bTooLong ? 0.5 : std::clamp(WorstT, 0.3, 0.7);
			const double X = NA.X + (NB.X - NA.X) * T, Y = NA.Y + (NB.Y - NA.Y) * T;
			Net.Nodes.push_back({X, Y, Surface(X, Y)});
			const int M = int(Net.Nodes.size()) - 1;
			// Both halves run in the order A, middle, B, so a one-way street keeps its direction.
			AddProfiledStretch(Net, C, A, M, E);
			AddProfiledStretch(Net, C, M, B, E);
			return;
		}
		Net.Stretches.push_back({A, B, E.W, E.Name, E.bTwoWay, E.Class, E.bBridge});
	}

	// Final nodes: z on the road surface; slopes get bends where the straight
	// profile between two nodes would leave the drawn road by more than 5 cm.
	static void AddFinalNetwork(City& C, const Draft& D, const std::vector<char>& Keep)
	{
		StreetNetwork& Net = C.Streets;
		const int N = int(D.Nodes.size());
		// Maps draft indices to final ones, with -1 for dropped nodes. All kept nodes are added
		// before any edge, so middle nodes from later cuts come after them and disturb no index.
		std::vector<int> Remap(N, -1);
		for (int V = 0; V < N; ++V)
		{
			if (Keep[V])
			{
				Remap[V] = int(Net.Nodes.size());
				Net.Nodes.push_back({D.Nodes[V].X, D.Nodes[V].Y, C.Grid.Height(D.Nodes[V].X, D.Nodes[V].Y) + 0.10});
			}
		}
		for (const Edge& E : D.Edges)
		{
			if (Remap[E.A] >= 0 && Remap[E.B] >= 0)
			{
				AddProfiledStretch(Net, C, Remap[E.A], Remap[E.B], E);
			}
		}
	}

	// Junctions where an arterial meets other streets (lanes aside), best
	// candidates for traffic lights first.
	static std::vector<Junction> SignalCandidates(const StreetNetwork& Net, const std::vector<std::vector<int>>& At)
	{
		std::vector<Junction> Candidates;
		for (size_t V = 0; V < Net.Nodes.size(); ++V)
		{
			// Plain bends and the middle nodes of cut stretches join only two stretches and are
			// passed over here.
			if (At[V].size() < 3)
			{
				continue;
			}
			std::vector<int> ArterialNames;
			bool bMinor = false, bLane = false;
			for (int S : At[V])
			{
				const Stretch& St = Net.Stretches[S];
				if (St.Class == RoadClass::Arterial)
				{
					// Names are counted, not stretches: an arterial running straight through
					// brings two stretches but one name, so it does not count as a crossing of
					// arterials.
					if (std::find(ArterialNames.begin(), ArterialNames.end(), St.Name) == ArterialNames.end())
					{
						ArterialNames.push_back(St.Name);
					}
				}
				else
				{
					bMinor = true;
					bLane = bLane || St.Class == RoadClass::Lane;
				}
			}
			if (ArterialNames.empty() || bLane)
			{
				continue;
			}
			const int Rank = ArterialNames.size() >= 2 ? 0 : 1;
			(void)bMinor;
			// Distance is measured from (-60, -40), which serves as the centre.
			Candidates.push_back({int(V), Rank, std::hypot(Net.Nodes[V].X + 60.0, Net.Nodes[V].Y + 40.0)});
		}
		// Ties keep node order, so the choice of lit junctions is repeatable.
		std::stable_sort(Candidates.begin(), Candidates.end(), [](const Junction& A, const Junction& B)
			{ return A.Rank != B.Rank ? A.Rank < B.Rank : A.Dist < B.Dist; });
		return Candidates;
	}

	// Signals at the crossings of arterials, then at arterial x street crossings
	// nearest the centre; stop signs on the minor approaches of the other
	// crossings with an arterial.
	static void PlaceSignals(StreetNetwork& Net, const PresetParams& P)
	{
		const auto At = Net.NodeStretches();
		const std::vector<Junction> Candidates = SignalCandidates(Net, At);
		// At most 20 junctions are lit, or 1000 under the stress preset; the candidates after that
		// get stop signs instead.
		const size_t LightCount = P.bStress ? std::min<size_t>(Candidates.size(), 1000) : std::min<size_t>(Candidates.size(), 20);
		std::vector<char> Lit(Net.Nodes.size(), 0);
		for (size_t K = 0; K < LightCount; ++K)
		{
			Lit[Candidates[K].Node] = 1;
		}
		// Lights are written in node order, not by rank, and each lit junction gets its own group
		// number, counting from 0.
		int Group = 0;
		for (size_t V = 0; V < Net.Nodes.size(); ++V)
		{
			if (Lit[V])
			{
				Net.Lights.push_back({int(V), Group++});
			}
		}
		for (size_t K = LightCount; K < Candidates.size(); ++K)
		{
			const int V = Candidates[K].Node;
			for (int S : At[V])
			{
				const Stretch& St = Net.Stretches[S];
				if (St.Class == RoadClass::Arterial)
				{
					continue;
				}
				const int From = St.A == V ? St.B : St.A;
				// A sign is needed only where traffic can arrive at V. A one-way street gets one
				// if it ends here (B is V), but not if it starts here.
				if (St.bTwoWay || St.B == V)
				{
					Net.StopSigns.push_back({V, From});
				}
			}
		}
	}

	void BuildStreets(City& C, Rng& R)
	{
		const PresetParams& P = C.Params;
		StreetNetwork& Net = C.Streets;
		// Must come before the first AddName, on an empty list, because index 0 is used elsewhere
		// to mean "no name".
		Net.Names.push_back(""); // index 0: unnamed service lanes

		const std::vector<EastWestLine> EW = PlanEastWestLines(P, R, Net);
		const std::vector<NorthSouthLine> NS = PlanNorthSouthLines(P, R, Net);
		Draft D;
		const std::vector<std::vector<int>> Grid = AddCrossingNodes(D, EW, NS);
		AddEastWestStretches(D, EW, NS, Grid);
		AddNorthSouthStretches(D, EW, NS, Grid);
		AddKelmiroLanes(D, R, Net);
		AddWoodsCulDeSacs(D, Net);

		// Reads heights from the city's Grid, so the terrain has to be ready before the streets
		// are built.
		AddFinalNetwork(C, D, LargestDrivablePart(D));
		// Runs last because it counts the stretches at each final node; dropped parts would
		// otherwise still make junctions.
		PlaceSignals(Net, P);
	}
}
