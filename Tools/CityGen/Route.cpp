#include "CityGen.h"

#include <algorithm>
#include <cmath>
#include <queue>

namespace CityGen
{
	namespace
	{
		struct Link
		{
			int To, Stretch;
			double Len;
		};

		double SpeedLimit(RoadClass C)
		{
			return C == RoadClass::Arterial ? 12.0 : (C == RoadClass::Street ? 9.0 : 5.0);
		}

		struct DensePoint
		{
			double X, Y;
			int Stretch;   // stretch the point drives along
			bool bStraight; // not in a corner fillet
		};

		// A place the loop passes: a stop at a landmark, or a turning point
		// that stretches the loop through a district.
		struct Target
		{
			int Landmark; // -1 = a via point
			double X, Y;
			bool bLift;
		};

		// One piece of the loop, moved onto the right-hand lane.
		struct Seg
		{
			double AX, AY, BX, BY;
			int Stretch;
		};

		// The loop resampled at an even step, with the stretch under each point
		// and whether the point lies on a straight run.
		struct Resampled
		{
			double Step = 0;
			std::vector<RoutePoint> Pts;
			std::vector<int> PtStretch;
			std::vector<char> PtStraight;
		};
	}

	// The two-way stretches as links from each node (the loop keeps to them).
	static std::vector<std::vector<Link>> TwoWayLinks(const StreetNetwork& Net)
	{
		std::vector<std::vector<Link>> Links(Net.Nodes.size());
		for (size_t S = 0; S < Net.Stretches.size(); ++S)
		{
			const Stretch& St = Net.Stretches[S];
			if (!St.bTwoWay)
			{
				continue; // the loop keeps to two-way streets
			}
			const double L = std::hypot(Net.Nodes[St.B].X - Net.Nodes[St.A].X, Net.Nodes[St.B].Y - Net.Nodes[St.A].Y);
			Links[St.A].push_back({St.B, int(S), L});
			Links[St.B].push_back({St.A, int(S), L});
		}
		return Links;
	}

	static int NearestNode(const StreetNetwork& Net, const std::vector<std::vector<Link>>& Links, double X, double Y)
	{
		const int N = int(Net.Nodes.size());
		int Best = -1;
		double BestD = 1e18;
		for (int V = 0; V < N; ++V)
		{
			if (Links[V].size() < 3)
			{
				continue; // junctions only, so that no leg has to turn back
			}
			bool bNamed = false;
			for (const Link& L : Links[V])
			{
				bNamed = bNamed || Net.Stretches[L.Stretch].Name != 0;
			}
			const double D = std::hypot(Net.Nodes[V].X - X, Net.Nodes[V].Y - Y);
			if (bNamed && D < BestD)
			{
				BestD = D;
				Best = V;
			}
		}
		return Best;
	}

	// Stops in driving order (landmark index, lift), with turning points between
	// them that stretch the loop through the districts.
	static std::vector<Target> LoopTargets(const City& C)
	{
		const double Scale = C.Params.bStress ? 2.6 : 1.0;
		std::vector<Target> Targets;
		auto Stop = [&](int L, bool bLift) { Targets.push_back({L, C.Landmarks[L].X, C.Landmarks[L].Y, bLift}); };
		auto Via = [&](double X, double Y) { Targets.push_back({-1, X * Scale, Y * Scale, false}); };
		Stop(0, false);
		Stop(1, true);
		Stop(4, false);
		Stop(11, true);
		Stop(7, false);
		Stop(8, true);
		Via(430, 470);
		Stop(15, false);
		Stop(2, false);
		Stop(6, true);
		Via(-260, -600);
		if (C.Params.bStress)
		{
			Via(-900, 900);
			Via(900, -900);
		}
		return Targets;
	}

	// The shortest leg from From to To (Dijkstra over the links); stretches already
	// driven cost more. The leg never starts back toward PrevNode, never turns
	// back on itself, and never arrives at To from AvoidArrivalFrom.
	static bool ShortestLeg(const StreetNetwork& Net, const std::vector<std::vector<Link>>& Links,
		const std::vector<int>& Used, int From, int To, int PrevNode, int AvoidArrivalFrom, std::vector<int>& PathN,
		std::vector<int>& PathS)
	{
		const int N = int(Net.Nodes.size());
		std::vector<double> Dist(N, 1e18);
		std::vector<int> Prev(N, -1), PrevS(N, -1);
		using QE = std::pair<double, int>;
		std::priority_queue<QE, std::vector<QE>, std::greater<QE>> Q;
		Dist[From] = 0;
		Q.push({0, From});
		while (!Q.empty())
		{
			auto [D, V] = Q.top();
			Q.pop();
			if (D > Dist[V])
			{
				continue;
			}
			if (V == To)
			{
				break;
			}
			for (const Link& L : Links[V])
			{
				if (V == From && L.To == PrevNode)
				{
					continue;
				}
				if (Prev[V] == L.To)
				{
					continue;
				}
				if (V == AvoidArrivalFrom && L.To == To)
				{
					continue;
				}
				const Stretch& St = Net.Stretches[L.Stretch];
				const double Cost = L.Len * (1.0 + 3.0 * Used[L.Stretch]) * (St.Class == RoadClass::Lane ? 1.4 : 1.0);
				if (D + Cost < Dist[L.To])
				{
					Dist[L.To] = D + Cost;
					Prev[L.To] = V;
					PrevS[L.To] = L.Stretch;
					Q.push({D + Cost, L.To});
				}
			}
		}
		if (Dist[To] >= 1e17)
		{
			return false;
		}
		for (int V = To; V != From && V >= 0; V = Prev[V])
		{
			PathN.push_back(V);
			PathS.push_back(PrevS[V]);
		}
		std::reverse(PathN.begin(), PathN.end());
		std::reverse(PathS.begin(), PathS.end());
		return true;
	}

	// Directed shortest paths between consecutive waypoints; stretches already
	// driven cost more, and a leg never starts by turning back. False when some
	// leg has no path.
	static bool ChainLegs(const StreetNetwork& Net, const std::vector<std::vector<Link>>& Links,
		const std::vector<int>& Waypoints, std::vector<int>& LoopNodes, std::vector<int>& LoopStretches)
	{
		std::vector<int> Used(Net.Stretches.size(), 0);
		int PrevNode = -1;
		for (size_t K = 0; K < Waypoints.size(); ++K)
		{
			const int From = Waypoints[K], To = Waypoints[(K + 1) % Waypoints.size()];
			if (From == To)
			{
				continue;
			}
			// The last leg must not arrive along the first one's reverse (a turn back at the start).
			const int AvoidArrivalFrom = K + 1 == Waypoints.size() && LoopNodes.size() >= 2 ? LoopNodes[1] : -1;
			std::vector<int> PathN, PathS;
			if (!ShortestLeg(Net, Links, Used, From, To, PrevNode, AvoidArrivalFrom, PathN, PathS))
			{
				return false;
			}
			if (LoopNodes.empty())
			{
				LoopNodes.push_back(From);
			}
			for (size_t I = 0; I < PathN.size(); ++I)
			{
				LoopNodes.push_back(PathN[I]);
				LoopStretches.push_back(PathS[I]);
				++Used[PathS[I]];
			}
			PrevNode = PathN.size() >= 2 ? PathN[PathN.size() - 2] : From;
		}
		return true;
	}

	// Offset every piece to the right lane.
	static std::vector<Seg> OffsetPieces(const StreetNetwork& Net, const std::vector<int>& LoopNodes,
		const std::vector<int>& LoopStretches)
	{
		const int M = int(LoopNodes.size());
		std::vector<Seg> Segs(M);
		for (int K = 0; K < M; ++K)
		{
			const StreetNode& A = Net.Nodes[LoopNodes[K]];
			const StreetNode& B = Net.Nodes[LoopNodes[(K + 1) % M]];
			const double DX = B.X - A.X, DY = B.Y - A.Y, L = std::hypot(DX, DY);
			const double Off = std::max(0.5 * Net.Stretches[LoopStretches[K]].HalfWidth, 0.95);
			const double RX = -DY / L * Off, RY = DX / L * Off; // the right of (x, y) is (-y, x)
			Segs[K] = {A.X + RX, A.Y + RY, B.X + RX, B.Y + RY, LoopStretches[K]};
		}
		return Segs;
	}

	// Join the offset pieces at their mitres: Corner[k] is where piece k starts.
	static std::vector<std::pair<double, double>> MitreCorners(const std::vector<Seg>& Segs)
	{
		const int M = int(Segs.size());
		std::vector<std::pair<double, double>> Corner(M);
		for (int K = 0; K < M; ++K)
		{
			const Seg& In = Segs[(K + M - 1) % M];
			const Seg& Out = Segs[K];
			const double D1X = In.BX - In.AX, D1Y = In.BY - In.AY, D2X = Out.BX - Out.AX, D2Y = Out.BY - Out.AY;
			const double Den = D1X * D2Y - D1Y * D2X;
			if (std::fabs(Den) < 0.2 * std::hypot(D1X, D1Y) * std::hypot(D2X, D2Y) && D1X * D2X + D1Y * D2Y > 0)
			{
				Corner[K] = {0.5 * (In.BX + Out.AX), 0.5 * (In.BY + Out.AY)};
				continue;
			}
			const double T = ((Out.AX - In.AX) * D2Y - (Out.AY - In.AY) * D2X) / Den;
			Corner[K] = {In.AX + D1X * T, In.AY + D1Y * T};
		}
		return Corner;
	}

	// Unit directions into and out of corner K, and the lengths of those pieces.
	static void CornerDirs(const std::vector<std::pair<double, double>>& Corner, int K, double& IX, double& IY,
		double& OX, double& OY, double& InL, double& OutL)
	{
		const int M = int(Corner.size());
		const auto [PX, PY] = Corner[K];
		const auto [NX, NY] = Corner[(K + 1) % M];
		const auto [LX, LY] = Corner[(K + M - 1) % M];
		InL = std::max(1e-6, std::hypot(PX - LX, PY - LY));
		OutL = std::max(1e-6, std::hypot(NX - PX, NY - PY));
		IX = (PX - LX) / InL;
		IY = (PY - LY) / InL;
		OX = (NX - PX) / OutL;
		OY = (NY - PY) / OutL;
	}

	// Round every corner with a curve of about 9 m radius.
	static std::vector<DensePoint> RoundCorners(const StreetNetwork& Net, const std::vector<Seg>& Segs,
		const std::vector<std::pair<double, double>>& Corner)
	{
		const int M = int(Segs.size());
		std::vector<double> Tan(M), Theta(M);
		for (int K = 0; K < M; ++K)
		{
			double IX, IY, OX, OY, InL, OutL;
			CornerDirs(Corner, K, IX, IY, OX, OY, InL, OutL);
			Theta[K] = std::acos(std::clamp(IX * OX + IY * OY, -1.0, 1.0));
			// Tighter curves where narrower streets meet.
			const RoadClass Cls = std::min(Net.Stretches[Segs[(K + M - 1) % M].Stretch].Class, Net.Stretches[Segs[K].Stretch].Class);
			const double Radius = Cls == RoadClass::Lane ? 3.0 : (Cls == RoadClass::Street ? 6.5 : 9.0);
			const double T = Theta[K] > 0.02 ? Radius * std::tan(0.5 * std::min(Theta[K], 2.6)) : 0.0;
			Tan[K] = std::min({T, 0.45 * InL, 0.45 * OutL});
		}
		std::vector<DensePoint> Dense;
		for (int K = 0; K < M; ++K)
		{
			double IX, IY, OX, OY, InL, OutL;
			CornerDirs(Corner, K, IX, IY, OX, OY, InL, OutL);
			const auto [PX, PY] = Corner[K];
			const int InS = Segs[(K + M - 1) % M].Stretch, OutS = Segs[K].Stretch;
			if (Tan[K] > 0.05)
			{
				const double SX = PX - IX * Tan[K], SY = PY - IY * Tan[K], EX = PX + OX * Tan[K], EY = PY + OY * Tan[K];
				const int Steps = std::max(4, int(Theta[K] * 12.0));
				for (int J = 0; J <= Steps; ++J)
				{
					const double T = double(J) / Steps;
					const double X = (1 - T) * (1 - T) * SX + 2 * (1 - T) * T * PX + T * T * EX;
					const double Y = (1 - T) * (1 - T) * SY + 2 * (1 - T) * T * PY + T * T * EY;
					Dense.push_back({X, Y, T < 0.5 ? InS : OutS, false});
				}
			}
			else
			{
				Dense.push_back({PX, PY, OutS, true});
			}
			// The straight run to the next corner's curve, in pieces of at most 1 m.
			const double Run = OutL - Tan[K] - Tan[(K + 1) % M];
			const int Pieces = std::max(1, int(Run));
			for (int J = 1; J < Pieces; ++J)
			{
				const double D = Tan[K] + Run * J / Pieces;
				Dense.push_back({PX + OX * D, PY + OY * D, OutS, true});
			}
		}
		return Dense;
	}

	// Drop points that would make the path run back (very short pieces).
	static void DropRunningBack(std::vector<DensePoint>& Dense)
	{
		std::vector<DensePoint> Clean;
		for (size_t I = 0; I < Dense.size(); ++I)
		{
			const DensePoint& P = Dense[I];
			if (!Clean.empty())
			{
				const DensePoint& Q = Clean.back();
				const DensePoint& Nx = Dense[(I + 1) % Dense.size()];
				const double AX = P.X - Q.X, AY = P.Y - Q.Y, BX = Nx.X - P.X, BY = Nx.Y - P.Y;
				if (std::hypot(AX, AY) < 1e-3 || AX * BX + AY * BY < 0)
				{
					continue;
				}
			}
			Clean.push_back(P);
		}
		Dense.swap(Clean);
	}

	// The height of the road profile of stretch S under a point: node-linear
	// along the stretch, following the ground across it (bridges stay level).
	static double RoadZ(const City& C, double X, double Y, int S)
	{
		const StreetNetwork& Net = C.Streets;
		const Stretch& St = Net.Stretches[S];
		const StreetNode& A = Net.Nodes[St.A];
		const StreetNode& B = Net.Nodes[St.B];
		const double DX = B.X - A.X, DY = B.Y - A.Y;
		const double T = std::clamp(((X - A.X) * DX + (Y - A.Y) * DY) / (DX * DX + DY * DY), 0.0, 1.0);
		const double Z = A.Z + (B.Z - A.Z) * T;
		if (St.bBridge)
		{
			return Z;
		}
		return Z + C.Grid.Height(X, Y) - C.Grid.Height(A.X + DX * T, A.Y + DY * T);
	}

	// Resample evenly, about every 2 m; heights from the road profile under each point.
	static Resampled Resample(const City& C, const std::vector<DensePoint>& Dense)
	{
		const size_t DN = Dense.size();
		std::vector<double> Arc(DN + 1, 0.0);
		for (size_t I = 0; I < DN; ++I)
		{
			const DensePoint& A = Dense[I];
			const DensePoint& B = Dense[(I + 1) % DN];
			Arc[I + 1] = Arc[I] + std::hypot(B.X - A.X, B.Y - A.Y);
		}
		const double Perimeter = Arc[DN];
		const int Count = int(std::lround(Perimeter / 2.0));
		Resampled Out;
		Out.Step = Perimeter / Count;
		Out.Pts.resize(Count);
		Out.PtStretch.resize(Count);
		Out.PtStraight.resize(Count);
		size_t Seg0 = 0;
		for (int K = 0; K < Count; ++K)
		{
			const double S = K * Out.Step;
			while (Seg0 + 1 < DN && Arc[Seg0 + 1] <= S)
			{
				++Seg0;
			}
			const DensePoint& A = Dense[Seg0];
			const DensePoint& B = Dense[(Seg0 + 1) % DN];
			const double F = (S - Arc[Seg0]) / std::max(1e-9, Arc[Seg0 + 1] - Arc[Seg0]);
			const double X = A.X + (B.X - A.X) * F, Y = A.Y + (B.Y - A.Y) * F;
			const int St = F < 0.5 ? A.Stretch : B.Stretch;
			Out.Pts[K] = {X, Y, RoadZ(C, X, Y, St), 0};
			Out.PtStretch[K] = St;
			Out.PtStraight[K] = A.bStraight && B.bStraight;
		}
		return Out;
	}

	// The loop point nearest each landmark stop (-1 for via points).
	static std::vector<int> StopPoints(const Resampled& Loop, const std::vector<Target>& Targets)
	{
		const int Count = int(Loop.Pts.size());
		std::vector<int> StopPoint(Targets.size(), -1);
		for (size_t T = 0; T < Targets.size(); ++T)
		{
			if (Targets[T].Landmark < 0)
			{
				continue;
			}
			double Best = 1e18;
			for (int K = 0; K < Count; ++K)
			{
				const double D = std::hypot(Loop.Pts[K].X - Targets[T].X, Loop.Pts[K].Y - Targets[T].Y);
				if (D < Best)
				{
					Best = D;
					StopPoint[T] = K;
				}
			}
		}
		return StopPoint;
	}

	// Speeds: street class, bends (lateral 2 m/s2), gentle at the lift stops,
	// then limited by 1.5 m/s2 acceleration and 2 m/s2 braking.
	static void SetSpeeds(const StreetNetwork& Net, Resampled& Loop, const std::vector<Target>& Targets,
		const std::vector<int>& StopPoint)
	{
		std::vector<RoutePoint>& Pts = Loop.Pts;
		const int Count = int(Pts.size());
		const double Step = Loop.Step;
		std::vector<double> V(Count);
		for (int K = 0; K < Count; ++K)
		{
			const RoutePoint& A = Pts[(K + Count - 3) % Count];
			const RoutePoint& B = Pts[K];
			const RoutePoint& D = Pts[(K + 3) % Count];
			const double AB = std::hypot(B.X - A.X, B.Y - A.Y), BD = std::hypot(D.X - B.X, D.Y - B.Y), AD = std::hypot(D.X - A.X, D.Y - A.Y);
			const double Area2 = std::fabs((B.X - A.X) * (D.Y - A.Y) - (B.Y - A.Y) * (D.X - A.X));
			const double Radius = Area2 > 1e-9 ? AB * BD * AD / (2.0 * Area2) : 1e9;
			V[K] = std::min(SpeedLimit(Net.Stretches[Loop.PtStretch[K]].Class), std::sqrt(2.0 * Radius));
		}
		for (size_t T = 0; T < Targets.size(); ++T)
		{
			if (Targets[T].Landmark >= 0 && Targets[T].bLift)
			{
				for (int J = -6; J <= 6; ++J)
				{
					V[(StopPoint[T] + J + Count) % Count] = 3.0;
				}
			}
		}
		for (int Pass = 0; Pass < 2; ++Pass)
		{
			for (int K = 0; K < Count; ++K)
			{
				const double Prev = V[(K + Count - 1) % Count];
				V[K] = std::min(V[K], std::sqrt(Prev * Prev + 2.0 * 1.5 * Step));
			}
			for (int K = Count - 1; K >= 0; --K)
			{
				const double Next = V[(K + 1) % Count];
				V[K] = std::min(V[K], std::sqrt(Next * Next + 2.0 * 2.0 * Step));
			}
		}
		for (int K = 0; K < Count; ++K)
		{
			Pts[K].Speed = std::max(3.0, V[K]);
		}
	}

	// A start 80 m before point Cand lies on a straight piece of a named two-way
	// street, away from junctions.
	static bool GoodStart(const StreetNetwork& Net, const std::vector<std::vector<int>>& At, const Resampled& Loop, int Cand)
	{
		const int Count = int(Loop.Pts.size());
		const int S = Loop.PtStretch[Cand];
		const Stretch& St = Net.Stretches[S];
		bool bOk = St.bTwoWay && St.Name != 0;
		for (int J = -12; J <= 12 && bOk; ++J)
		{
			const int Q = (Cand + J + Count) % Count;
			bOk = Loop.PtStraight[Q] && Loop.PtStretch[Q] == S;
		}
		for (int End : {St.A, St.B})
		{
			if (bOk && At[End].size() >= 3 && std::hypot(Net.Nodes[End].X - Loop.Pts[Cand].X, Net.Nodes[End].Y - Loop.Pts[Cand].Y) < 25.0)
			{
				bOk = false;
			}
		}
		return bOk;
	}

	// The technician starts 80 m before the first stop, so that spot must lie on
	// a straight piece of a named two-way street, away from junctions: move the
	// first stop by up to 30 m until it does. Returns the first stop's point.
	static int PlaceFirstStop(const StreetNetwork& Net, const Resampled& Loop, int StopPoint0)
	{
		const auto At = Net.NodeStretches();
		const int Count = int(Loop.Pts.size());
		const double Step = Loop.Step;
		const int Back80 = int(std::lround(80.0 / Step));
		int First = StopPoint0;
		for (int Shift = 0; Shift <= int(30.0 / Step); ++Shift)
		{
			const int Later = (StopPoint0 + Shift) % Count, Earlier = (StopPoint0 - Shift + Count) % Count;
			if (GoodStart(Net, At, Loop, (Later - Back80 + Count) % Count))
			{
				First = Later;
				break;
			}
			if (GoodStart(Net, At, Loop, (Earlier - Back80 + Count) % Count))
			{
				First = Earlier;
				break;
			}
		}
		return First;
	}

	// The loop starts some 230 m before the first stop (never before the previous one).
	static int LoopStart(const Resampled& Loop, const std::vector<int>& StopPoint)
	{
		const int Count = int(Loop.Pts.size());
		const double Step = Loop.Step;
		const int First = StopPoint[0];
		int Gap = Count; // points from the previous stop to the first one
		for (size_t T = 1; T < StopPoint.size(); ++T)
		{
			if (StopPoint[T] >= 0)
			{
				Gap = std::min(Gap, (First - StopPoint[T] + Count) % Count == 0 ? Count : (First - StopPoint[T] + Count) % Count);
			}
		}
		const int Lead = int(std::lround(200.0 / Step));
		return (First - std::min(Lead + int(std::lround(30.0 / Step)), std::max(Lead + 1, (Lead + Gap) / 2)) + Count) % Count;
	}

	// The loop as the program reads it: points from Start on, stops by their
	// distance along it.
	static void WriteLoop(City& C, const Resampled& Loop, const std::vector<Target>& Targets,
		const std::vector<int>& StopPoint, int Start)
	{
		const int Count = int(Loop.Pts.size());
		const double Step = Loop.Step;
		Route& Out = C.Loop;
		Out.Step = Step;
		Out.Points.clear();
		for (int K = 0; K < Count; ++K)
		{
			Out.Points.push_back(Loop.Pts[(Start + K) % Count]);
		}
		Out.Stops.clear();
		bool bResumeJump = false;
		for (size_t T = 0; T < Targets.size(); ++T)
		{
			if (Targets[T].Landmark < 0)
			{
				continue;
			}
			RouteStop S;
			S.Id = C.Landmarks[Targets[T].Landmark].Id;
			S.S = ((StopPoint[T] - Start + Count) % Count) * Step;
			S.Resume = S.S;
			S.bLift = Targets[T].bLift;
			if (S.bLift && Targets[T].Landmark == 11 && !bResumeJump)
			{
				S.Resume = S.S + 120.0; // the ride continues past the quarter's narrow lanes
				bResumeJump = true;
			}
			Out.Stops.push_back(S);
		}
		std::stable_sort(Out.Stops.begin(), Out.Stops.end(), [](const RouteStop& A, const RouteStop& B) { return A.S < B.S; });
		Out.Car = BuildCar();
	}

	void BuildRoute(City& C)
	{
		const StreetNetwork& Net = C.Streets;
		const std::vector<std::vector<Link>> Links = TwoWayLinks(Net);
		const std::vector<Target> Targets = LoopTargets(C);
		std::vector<int> Waypoints;
		for (const Target& T : Targets)
		{
			Waypoints.push_back(NearestNode(Net, Links, T.X, T.Y));
		}

		std::vector<int> LoopNodes, LoopStretches;
		if (!ChainLegs(Net, Links, Waypoints, LoopNodes, LoopStretches))
		{
			return; // no loop: the validator reports it
		}
		// The loop closes: the last node equals the first.
		if (LoopNodes.size() < 3 || LoopNodes.back() != LoopNodes.front())
		{
			return;
		}
		LoopNodes.pop_back();

		const std::vector<Seg> Segs = OffsetPieces(Net, LoopNodes, LoopStretches);
		std::vector<DensePoint> Dense = RoundCorners(Net, Segs, MitreCorners(Segs));
		DropRunningBack(Dense);
		Resampled Loop = Resample(C, Dense);

		std::vector<int> StopPoint = StopPoints(Loop, Targets);
		SetSpeeds(Net, Loop, Targets, StopPoint);
		StopPoint[0] = PlaceFirstStop(Net, Loop, StopPoint[0]);
		WriteLoop(C, Loop, Targets, StopPoint, LoopStart(Loop, StopPoint));
	}
}
