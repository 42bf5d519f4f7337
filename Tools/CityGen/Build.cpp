/*
 * Turns a generated city into coloured triangles and cuts them into 250 m tiles for two tile
 * files. BuildTiles lays the ground first, builds the roads in a mesh of their own so that the
 * driving loop can be settled on them, then merges them and adds buildings and landmarks.
 * Buildings also write roofs and hedges back into the city. One random generator runs through the
 * buildings and the stress filling, so an added or removed draw changes what comes after it, while
 * ground colours depend on position alone.
 */
#include "CityGen.h"
#include "Landmarks.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace CityGen
{
	namespace
	{
		const Color Asphalt{72, 74, 78}, Pavement{178, 174, 166}, Kerb{150, 146, 140}, LanePaving{166, 150, 128},
			WaterCol{58, 100, 124}, Sand{196, 180, 132};

		double PavementWidth(RoadClass C) { return C == RoadClass::Lane ? 2.0 : 3.5; }

		// Spatial hash of stretches for corridor tests.
		struct StretchIndex
		{
			// Held by reference, so the network must outlive the index and keep its stretches
			// unchanged.
			const StreetNetwork& S;
			std::map<std::pair<int, int>, std::vector<int>> Cells;
			explicit StretchIndex(const StreetNetwork& In) : S(In)
			{
				for (size_t I = 0; I < S.Stretches.size(); ++I)
				{
					const auto& A = S.Nodes[S.Stretches[I].A];
					const auto& B = S.Nodes[S.Stretches[I].B];
					// A stretch is entered in each 20 m cell that its widened bounding box
					// touches, so a query needs to look at one cell only. The 4 m has to cover the
					// widest pavement plus the query's margin: 3.5 + 0.3 fits, but a margin above
					// 0.5 could miss a street.
					const double M = S.Stretches[I].HalfWidth + 4.0;
					for (int X = int(std::floor((std::min(A.X, B.X) - M) / 20)); X <= int(std::floor((std::max(A.X, B.X) + M) / 20)); ++X)
					{
						for (int Y = int(std::floor((std::min(A.Y, B.Y) - M) / 20)); Y <= int(std::floor((std::max(A.Y, B.Y) + M) / 20)); ++Y)
						{
							Cells[{X, Y}].push_back(int(I));
						}
					}
				}
			}
			// True when the point lies on some carriageway or pavement (with a margin).
			bool OnStreet(double X, double Y, double Margin) const
			{
				auto It = Cells.find({int(std::floor(X / 20)), int(std::floor(Y / 20))});
				if (It == Cells.end())
				{
					return false;
				}
				for (int I : It->second)
				{
					const Stretch& St = S.Stretches[I];
					const auto& A = S.Nodes[St.A];
					const auto& B = S.Nodes[St.B];
					const double DX = B.X - A.X, DY = B.Y - A.Y;
					// Projects the point on the centre line and clamps to its ends, so the street
					// is treated as having round ends. For a stretch from (0,0) to (100,0), the
					// point (120,5) gives T = 1 and is measured from (100,0).
					const double T = std::clamp(((X - A.X) * DX + (Y - A.Y) * DY) / (DX * DX + DY * DY), 0.0, 1.0);
					if (std::hypot(A.X + DX * T - X, A.Y + DY * T - Y) < St.HalfWidth + PavementWidth(St.Class) + Margin)
					{
						return true;
					}
				}
				return false;
			}
		};

		// A rotated rectangle: centre X, Y, half sizes HX, HY, and the cosine and sine of the
		// direction of its HX side.
		struct Footprint
		{
			double X, Y, HX, HY, C, S;
		};
		// Separating axis test: two rectangles are apart if their projections on the side
		// direction of either one leave a gap. Touching counts as overlap: two unrotated 10 m
		// squares with centres 10 m apart overlap, at 10.1 m they do not.
		bool Overlap(const Footprint& A, const Footprint& B)
		{
			const double DX = B.X - A.X, DY = B.Y - A.Y;
			const double Axes[4][2] = {{A.C, A.S}, {-A.S, A.C}, {B.C, B.S}, {-B.S, B.C}};
			for (const auto& Ax : Axes)
			{
				const double D = std::fabs(DX * Ax[0] + DY * Ax[1]);
				const double RA = A.HX * std::fabs(A.C * Ax[0] + A.S * Ax[1]) + A.HY * std::fabs(-A.S * Ax[0] + A.C * Ax[1]);
				const double RB = B.HX * std::fabs(B.C * Ax[0] + B.S * Ax[1]) + B.HY * std::fabs(-B.S * Ax[0] + B.C * Ax[1]);
				if (D > RA + RB)
				{
					return false;
				}
			}
			return true;
		}

		// Takes three draws, one per channel, so the tint shifts a little as well as the
		// brightness.
		Color Jitter(Rng& R, Color C, int Amount)
		{
			auto J = [&](uint8_t V) { return uint8_t(std::clamp(int(V) + R.Int(-Amount, Amount), 0, 255)); };
			return {J(C.R), J(C.G), J(C.B)};
		}

		// Seeds a generator of its own from the two numbers, so equal inputs give equal results
		// and the caller's random sequence is not touched.
		uint64_t Hash(int64_t A, int64_t B)
		{
			Rng R(uint64_t(A) * 0x9E3779B1ull ^ (uint64_t(B) << 32) ^ 0x1234567ull);
			return R.Next();
		}
	}

	// Land use colour of the ground at a point.
	static Color GroundColor(const City& C, double X, double Y, double)
	{
		// The first rule that matches decides the colour, so the order of the tests matters. The
		// water drawn by BuildGround reaches 25 m from the river's centre, which leaves 9 m of
		// sand visible on both banks.
		const double D = std::fabs(X - RiverCentreX(Y));
		if (D < 34.0)
		{
			return Sand;
		}
		const auto& L = C.Landmarks;
		// Landmarks are addressed by fixed index up to 16, so the list needs at least 17 entries
		// in an unchanged order.
		auto Near = [&](int I, double R) { return std::hypot(X - L[I].X, Y - L[I].Y) < R; };
		const uint64_t H = Hash(int64_t(std::floor(X / 10)), int64_t(std::floor(Y / 10)));
		// One offset from -6 to 6 for each 10 m square, added to all three channels, so squares
		// differ in brightness and hardly in hue.
		const int V = int(H % 13) - 6;
		auto Var = [&](Color Cc) { return Color{uint8_t(std::clamp(Cc.R + V, 0, 255)), uint8_t(std::clamp(Cc.G + V, 0, 255)), uint8_t(std::clamp(Cc.B + V, 0, 255))}; };
		if (Near(9, 150) || Near(10, 40))
		{
			return Var({70, 112, 58}); // woodland floor
		}
		if (X > 268 && X < 454 && Y > 0 && Y < 182)
		{
			return Var({122, 138, 84}); // the fortress's grassy yard
		}
		if (Near(8, 45))
		{
			return Var({116, 134, 80});
		}
		if (Near(2, 40) || Near(16, 30) || Near(6, 60) || std::hypot(X + 700, Y - 600) < 220)
		{
			return Var({98, 146, 74}); // park grass
		}
		const PresetParams& P = C.Params;
		const bool bUrban = X > P.StreetMinX - 20 && X < P.StreetMaxX + 20 && Y > P.StreetMinY - 20 && Y < P.StreetMaxY + 20;
		if (bUrban)
		{
			// Paved yards in the centre, gardens in the outer blocks.
			return std::hypot(X - 60, Y + 20) < 420 || InKelmiro(X, Y, 0) ? Var({150, 146, 128}) : Var({124, 146, 90});
		}
		// Fields in patches of about 120 m.
		static const Color Fields[4] = {{146, 158, 86}, {176, 158, 96}, {118, 146, 78}, {160, 140, 92}};
		// The patch picks one of four field colours; the 10 m offset still varies it inside the
		// patch.
		return Var(Fields[Hash(int64_t(std::floor(X / 120)), int64_t(std::floor(Y / 120))) % 4]);
	}

	static void BuildGround(Mesh& M, const City& C)
	{
		const Terrain& G = C.Grid;
		// Splits a ground triangle into S * S smaller ones without changing its shape or colour,
		// so it only raises the triangle count. With S = 3 the loops below add 6 upright and 3
		// inverted pieces, 9 in all. The lower bound of 1 keeps the divisions by S valid.
		const int S = std::max(1, C.Params.GroundSplit);
		for (int I = 0; I + 1 < G.CountX; ++I)
		{
			for (int J = 0; J + 1 < G.CountY; ++J)
			{
				const double X0 = G.StartX + I * G.StepX, Y0 = G.StartY + J * G.StepY;
				const Vec3 P00{X0, Y0, G.Sample(I, J)}, P10{X0 + G.StepX, Y0, G.Sample(I + 1, J)};
				const Vec3 P01{X0, Y0 + G.StepY, G.Sample(I, J + 1)}, P11{X0 + G.StepX, Y0 + G.StepY, G.Sample(I + 1, J + 1)};
				// The same diagonal as the height query: from (i+1, j) to (i, j+1).
				const Vec3 Tri[2][3] = {{P00, P10, P01}, {P11, P01, P10}};
				for (const auto& T : Tri)
				{
					const Vec3 Cen = (T[0] + T[1] + T[2]) * (1.0 / 3.0);
					const Color Col = GroundColor(C, Cen.X, Cen.Y, Cen.Z);
					if (S == 1)
					{
						M.Add(T[0], T[1], T[2], Col, {0, 0, 1});
						continue;
					}
					auto B = [&](int A, int Bb)
					{
						const double U = double(A) / S, V = double(Bb) / S;
						return T[0] + (T[1] - T[0]) * U + (T[2] - T[0]) * V;
					};
					for (int A = 0; A < S; ++A)
					{
						for (int Bb = 0; A + Bb < S; ++Bb)
						{
							M.Add(B(A, Bb), B(A + 1, Bb), B(A, Bb + 1), Col, {0, 0, 1});
							if (A + Bb + 2 <= S)
							{
								M.Add(B(A + 1, Bb), B(A + 1, Bb + 1), B(A, Bb + 1), Col, {0, 0, 1});
							}
						}
					}
				}
			}
		}
		// The river's surface.
		const double YMin = G.StartY, YMax = G.StartY + (G.CountY - 1) * G.StepY;
		// Strips of 10 m follow the bends of the river. The last one is cut at the grid's edge,
		// and the small tolerance stops rounding from adding a sliver after it.
		for (double Y = YMin; Y < YMax - 1e-6; Y += 10.0)
		{
			const double Y1 = std::min(Y + 10.0, YMax);
			const double C0 = RiverCentreX(Y), C1 = RiverCentreX(Y1);
			M.Quad({C0 - 25, Y, -1.0}, {C0 + 25, Y, -1.0}, {C1 + 25, Y1, -1.0}, {C1 - 25, Y1, -1.0}, WaterCol, {0, 0, 1});
		}
		// A skirt of fields beyond the grid, at the heights the grid's edge gives.
		const double XMin = G.StartX, XMax = G.StartX + (G.CountX - 1) * G.StepX, Far = 3000.0;
		const Color Field{150, 156, 96};
		for (int J = 0; J + 1 < G.CountY; ++J)
		{
			const double Y0 = G.StartY + J * G.StepY, Y1 = Y0 + G.StepY;
			M.Quad({XMin, Y0, G.Sample(0, J)}, {XMin, Y1, G.Sample(0, J + 1)}, {XMin - Far, Y1, G.Sample(0, J + 1)},
				{XMin - Far, Y0, G.Sample(0, J)}, Field, {0, 0, 1});
			M.Quad({XMax, Y0, G.Sample(G.CountX - 1, J)}, {XMax, Y1, G.Sample(G.CountX - 1, J + 1)},
				{XMax + Far, Y1, G.Sample(G.CountX - 1, J + 1)}, {XMax + Far, Y0, G.Sample(G.CountX - 1, J)}, Field, {0, 0, 1});
		}
		for (int I = 0; I + 1 < G.CountX; ++I)
		{
			const double X0 = G.StartX + I * G.StepX, X1 = X0 + G.StepX;
			M.Quad({X0, YMin, G.Sample(I, 0)}, {X1, YMin, G.Sample(I + 1, 0)}, {X1, YMin - Far, G.Sample(I + 1, 0)},
				{X0, YMin - Far, G.Sample(I, 0)}, Field, {0, 0, 1});
			M.Quad({X0, YMax, G.Sample(I, G.CountY - 1)}, {X1, YMax, G.Sample(I + 1, G.CountY - 1)},
				{X1, YMax + Far, G.Sample(I + 1, G.CountY - 1)}, {X0, YMax + Far, G.Sample(I, G.CountY - 1)}, Field, {0, 0, 1});
		}
		const int LX = G.CountX - 1, LY = G.CountY - 1;
		// The four side skirts leave a square open beyond each corner of the grid. Both
		// neighbouring skirts keep the corner's height along their outer edge, so a flat square at
		// that height closes the gap without a step.
		const struct
		{
			double X, Y, SX, SY;
			int I, J;
		} Corners[4] = {{XMin, YMin, -1, -1, 0, 0}, {XMax, YMin, 1, -1, LX, 0}, {XMax, YMax, 1, 1, LX, LY}, {XMin, YMax, -1, 1, 0, LY}};
		for (const auto& K : Corners)
		{
			const double Z = G.Sample(K.I, K.J);
			M.Quad({K.X, K.Y, Z}, {K.X + K.SX * Far, K.Y, Z}, {K.X + K.SX * Far, K.Y + K.SY * Far, Z}, {K.X, K.Y + K.SY * Far, Z},
				Field, {0, 0, 1});
		}
	}

	// Height of the drawn road at lateral offset O from the centre point (X, Y)
	// whose profile height is Z: the profile, draped across the width.
	static double Drape(const City& C, double X, double Y, double Z, double PX, double PY, bool bBridge)
	{
		// Adds the ground's rise or fall from the centre point to the profile: with Z = 5.0,
		// ground 4.8 at the centre and 4.5 at the edge, the edge lies at 4.7. A bridge stays level
		// across its width, as the ground below it has no say.
		return bBridge ? Z : Z + C.Grid.Height(PX, PY) - C.Grid.Height(X, Y);
	}

	// Draws strips along the stretches, stopped short of the junctions, then fills each node with
	// a plate or a disc. Both passes take heights from Drape and share Radius, so a change to one
	// has to keep the seam with the other.
	static void BuildRoads(Mesh& M, const City& C)
	{
		const StreetNetwork& S = C.Streets;
		const auto At = S.NodeStretches();
		// Stays zero where fewer than three stretches meet, so strips run right up to bends and
		// dead ends. At a junction it is the widest half-width plus pavement of the streets there.
		std::vector<double> Radius(S.Nodes.size(), 0.0);
		for (size_t V = 0; V < S.Nodes.size(); ++V)
		{
			if (At[V].size() >= 3)
			{
				for (int I : At[V])
				{
					Radius[V] = std::max(Radius[V], S.Stretches[I].HalfWidth + PavementWidth(S.Stretches[I].Class));
				}
			}
		}
		for (size_t I = 0; I < S.Stretches.size(); ++I)
		{
			const Stretch& St = S.Stretches[I];
			const StreetNode &A = S.Nodes[St.A], &B = S.Nodes[St.B];
			const double DX = B.X - A.X, DY = B.Y - A.Y, L = std::hypot(DX, DY);
			const double UX = DX / L, UY = DY / L, RX = -UY, RY = UX;
			// Ends of the strip as fractions of the stretch: 50 m long, with a radius of 11 m at
			// one end and none at the other, gives 0.22 to 1. When the two radii use up the whole
			// length, no strip is left to draw.
			const double T0 = Radius[St.A] / L, T1 = 1.0 - Radius[St.B] / L;
			if (T1 <= T0)
			{
				continue;
			}
			const double W = St.HalfWidth, PW = W + PavementWidth(St.Class);
			const Color Top = St.Class == RoadClass::Lane ? LanePaving : Asphalt;
			// Pieces of at most 10 m, 2 m near junctions, where pavements give way
			// to the carriageways of the other streets that meet there.
			std::vector<double> Cuts{T0};
			while (Cuts.back() < T1 - 1e-9)
			{
				const double D = Cuts.back() * L;
				const bool bNear = (At[St.A].size() >= 3 && D < Radius[St.A] + 10.0) || (At[St.B].size() >= 3 && L - D < Radius[St.B] + 10.0);
				// The short step of 2.5 m applies to lanes near a junction; other roads keep 10 m
				// there too. The last cut is set to T1 itself, which ends the loop.
				Cuts.push_back(std::min(T1, Cuts.back() + (bNear && St.Class == RoadClass::Lane ? 2.5 : 10.0) / L));
			}
			// Looks only at the streets that share an end node with this one, and leaves out the
			// stretch itself, which would otherwise reject its own pavement.
			auto OnOtherCarriageway = [&](double PX, double PY)
			{
				for (int End : {St.A, St.B})
				{
					for (int O : At[End])
					{
						if (O == int(I))
						{
							continue;
						}
						const Stretch& OS = S.Stretches[O];
						const StreetNode &OA = S.Nodes[OS.A], &OB = S.Nodes[OS.B];
						const double OX = OB.X - OA.X, OY = OB.Y - OA.Y;
						const double T = std::clamp(((PX - OA.X) * OX + (PY - OA.Y) * OY) / (OX * OX + OY * OY), 0.0, 1.0);
						if (std::hypot(OA.X + OX * T - PX, OA.Y + OY * T - PY) < OS.HalfWidth + 0.2)
						{
							return true;
						}
					}
				}
				return false;
			};
			// Gives five points across the road: outer pavement edge, kerb line, centre, kerb
			// line, outer edge. Neighbouring pieces call it with the same cut and so share their
			// end points exactly, without cracks.
			auto Cross = [&](double T, Vec3* P)
			{
				const double X = A.X + DX * T, Y = A.Y + DY * T, Z = A.Z + (B.Z - A.Z) * T;
				const double Off[5] = {-PW, -W, 0.0, W, PW};
				for (int K = 0; K < 5; ++K)
				{
					const double PX = X + RX * Off[K], PY = Y + RY * Off[K];
					P[K] = {PX, PY, Drape(C, X, Y, Z, PX, PY, St.bBridge)};
				}
			};
			for (size_t K = 0; K + 1 < Cuts.size(); ++K)
			{
				Vec3 P[5], Q[5];
				Cross(Cuts[K], P);
				Cross(Cuts[K + 1], Q);
				M.Quad(P[1], Q[1], Q[2], P[2], Top, {0, 0, 1});
				M.Quad(P[2], Q[2], Q[3], P[3], Top, {0, 0, 1});
				const Vec3 Up{0, 0, 0.12};
				for (int Side = 0; Side < 2; ++Side)
				{
					const int In = Side == 0 ? 1 : 3, Out = Side == 0 ? 0 : 4;
					const Vec3 Mid = (P[In] + Q[In] + P[Out] + Q[Out]) * 0.25;
					// Tests the middle and the four corners of the pavement piece, and drops the
					// whole piece if one of them lies on another carriageway. The carriageway
					// quads above are already added, so the road itself has no hole. Shorter
					// pieces lose less pavement here.
					if (OnOtherCarriageway(Mid.X, Mid.Y) || OnOtherCarriageway(P[Out].X, P[Out].Y) || OnOtherCarriageway(Q[Out].X, Q[Out].Y) ||
						OnOtherCarriageway(P[In].X, P[In].Y) || OnOtherCarriageway(Q[In].X, Q[In].Y))
					{
						continue;
					}
					M.Quad(P[Out] + Up, Q[Out] + Up, Q[In] + Up, P[In] + Up, Pavement, {0, 0, 1});
					// The kerb face toward the carriageway.
					M.Quad(P[In], Q[In], Q[In] + Up, P[In] + Up, Kerb, Side == 0 ? Vec3{RX, RY, 0} : Vec3{-RX, -RY, 0});
				}
			}
			if (St.bBridge)
			{
				BuildBridge(M, C, St);
			}
		}
		// Junction plates, and discs at bends and dead ends.
		for (size_t V = 0; V < S.Nodes.size(); ++V)
		{
			const StreetNode& Nd = S.Nodes[V];
			if (At[V].empty())
			{
				continue;
			}
			// The first stretch listed at the node sets the surface colour of the whole plate or
			// disc, even where a lane meets a wider road.
			const Stretch& First = S.Stretches[At[V][0]];
			const Color Top = First.Class == RoadClass::Lane ? LanePaving : Asphalt;
			auto Z = [&](double PX, double PY) { return Drape(C, Nd.X, Nd.Y, Nd.Z, PX, PY, false); };
			if (At[V].size() >= 3)
			{
				// A fan round the node: along every street's centre line the plate
				// keeps that street's straight profile, so cars and walkers (who
				// follow the profile) stay on it; between the streets it follows
				// the ground.
				const double R = Radius[V];
				struct Arm
				{
					double Angle, X, Y, Z;
				};
				std::vector<Arm> Arms;
				for (int I : At[V])
				{
					const Stretch& St = S.Stretches[I];
					const StreetNode& O = S.Nodes[St.A == int(V) ? St.B : St.A];
					const double L = std::hypot(O.X - Nd.X, O.Y - Nd.Y);
					// A street shorter than the radius ends its arm at the neighbouring node
					// instead of running past it.
					const double T = std::min(1.0, R / L);
					Arms.push_back({std::atan2(O.Y - Nd.Y, O.X - Nd.X), Nd.X + (O.X - Nd.X) * T, Nd.Y + (O.Y - Nd.Y) * T,
						Nd.Z + (O.Z - Nd.Z) * T});
				}
				// The fan joins consecutive arms, so they have to be in order round the node.
				std::sort(Arms.begin(), Arms.end(), [](const Arm& A, const Arm& B) { return A.Angle < B.Angle; });
				const Vec3 Centre{Nd.X, Nd.Y, Nd.Z};
				for (size_t K = 0; K < Arms.size(); ++K)
				{
					const Arm& A = Arms[K];
					const Arm& B = Arms[(K + 1) % Arms.size()];
					double Gap = B.Angle - A.Angle;
					// The pair of last and first arm wraps round. Arms at 0, 90 and 180 degrees
					// give gaps of 90, 90 and -180, and the last becomes 180, which is cut into
					// two parts. The 0.01 keeps a gap a hair over 90 degrees in one part.
					if (Gap <= 0)
					{
						Gap += 2 * 3.14159265358979323846;
					}
					// Wide gaps (a T junction's straight side) in quarter turns at most.
					const int Parts = std::max(1, int(std::ceil(Gap / (0.5 * 3.14159265358979323846) - 0.01)));
					const double Sub = Gap / Parts;
					std::vector<Vec3> Rim{{A.X, A.Y, A.Z}};
					for (int P = 1; P < Parts; ++P)
					{
						const double Ang = A.Angle + Sub * P, PX = Nd.X + R * std::cos(Ang), PY = Nd.Y + R * std::sin(Ang);
						Rim.push_back({PX, PY, Z(PX, PY)});
					}
					Rim.push_back({B.X, B.Y, B.Z});
					for (int P = 0; P < Parts; ++P)
					{
						// The corner between two rim points, out to the square's corner.
						const double Mid = A.Angle + Sub * (P + 0.5);
						// Dividing by the cosine of the half angle puts the point where the edges
						// square to both rim directions meet. A quarter turn with R = 11 reaches
						// 11 / 0.707, about 15.6 m.
						const double Reach = R / std::max(0.5, std::cos(std::min(Sub * 0.5, 1.2)));
						const double CX = Nd.X + Reach * std::cos(Mid), CY = Nd.Y + Reach * std::sin(Mid);
						const Vec3 PC{CX, CY, Z(CX, CY)};
						M.Add(Centre, Rim[P], PC, Top, {0, 0, 1});
						M.Add(Centre, PC, Rim[P + 1], Top, {0, 0, 1});
					}
				}
			}
			else
			{
				const double R = First.HalfWidth * (At[V].size() == 1 ? 1.3 : 1.0);
				const int Sides = 10;
				// Lifted by 5 mm, like the rim below, so the disc does not flicker against the
				// strips it overlaps. A dead end gets a disc 1.3 times the half-width, a bend one
				// that just matches the road.
				const Vec3 Cc{Nd.X, Nd.Y, Nd.Z + 0.005};
				for (int K = 0; K < Sides; ++K)
				{
					const double A0 = 2 * 3.14159265358979323846 * K / Sides, A1 = 2 * 3.14159265358979323846 * (K + 1) / Sides;
					const double X0 = Nd.X + R * std::cos(A0), Y0 = Nd.Y + R * std::sin(A0);
					const double X1 = Nd.X + R * std::cos(A1), Y1 = Nd.Y + R * std::sin(A1);
					M.Add(Cc, {X0, Y0, Z(X0, Y0) + 0.005}, {X1, Y1, Z(X1, Y1) + 0.005}, Top, {0, 0, 1});
				}
			}
		}
	}

	// Walks both sides of each stretch that is not a bridge and lays plots end to end, dropping
	// those that fail a test below. Size draws come before the tests, so rejected plots use up
	// random numbers too. Houses placed earlier have priority, which makes the order of the
	// stretches part of the result.
	static void BuildBuildings(Mesh& M, City& C, Rng& R)
	{
		const StreetNetwork& S = C.Streets;
		const StretchIndex Index(S);
		std::map<std::pair<int, int>, std::vector<Footprint>> Placed;
		// Searching the 3 by 3 cells of 30 m is enough because the largest house, 24 by 18 m, has
		// a half diagonal of 15 m: two houses can touch only when their centres are at most 30 m
		// apart. Larger houses would need larger cells.
		auto Free = [&](const Footprint& F)
		{
			const int CX = int(std::floor(F.X / 30)), CY = int(std::floor(F.Y / 30));
			for (int I = CX - 1; I <= CX + 1; ++I)
			{
				for (int J = CY - 1; J <= CY + 1; ++J)
				{
					auto It = Placed.find({I, J});
					if (It == Placed.end())
					{
						continue;
					}
					for (const Footprint& O : It->second)
					{
						if (Overlap(F, O))
						{
							return false;
						}
					}
				}
			}
			return true;
		};
		const PresetParams& P = C.Params;
		const Color Walls[6] = {{226, 214, 190}, {214, 190, 160}, {232, 222, 204}, {200, 170, 140}, {222, 200, 176}, {190, 180, 170}};
		const Color Roofs[3] = {{176, 86, 58}, {160, 78, 52}, {186, 100, 66}};
		const Color FlatRoof{120, 118, 114}, Window{70, 78, 90};
		for (size_t I = 0; I < S.Stretches.size(); ++I)
		{
			const Stretch& St = S.Stretches[I];
			if (St.bBridge)
			{
				continue;
			}
			const StreetNode &A = S.Nodes[St.A], &B = S.Nodes[St.B];
			const double DX = B.X - A.X, DY = B.Y - A.Y, L = std::hypot(DX, DY);
			const double UX = DX / L, UY = DY / L, RX = -UY, RY = UX;
			const bool bLane = St.Class == RoadClass::Lane;
			for (int Side = -1; Side <= 1; Side += 2)
			{
				double T = 0.0;
				while (T < L)
				{
					const double Front = bLane ? R.Range(8, 13) : R.Range(12, 24);
					const double Depth = bLane ? R.Range(8, 12) : R.Range(12, 18);
					// Outer houses keep a front garden.
					const double Away = std::hypot(A.X + UX * T - 60, A.Y + UY * T + 20);
					const double Garden = !bLane && Away > 420 ? 3.5 : 0.0;
					// Distance from the street's centre line to the house front. With a half-width
					// of 4 m and a 3.5 m pavement that is 7.9 m, or 11.4 m with a garden.
					const double Set = St.HalfWidth + PavementWidth(St.Class) + 0.4 + Garden;
					const double Mid = T + Front * 0.5;
					// Advanced before the tests, so that a plot skipped with continue leaves a gap
					// and the loop still moves on.
					T += Front + 0.3;
					if (Mid + Front * 0.5 > L)
					{
						break;
					}
					const double CX = A.X + UX * Mid + RX * Side * (Set + Depth * 0.5);
					const double CY = A.Y + UY * Mid + RY * Side * (Set + Depth * 0.5);
					const Footprint F{CX, CY, Front * 0.5, Depth * 0.5, UX, UY};
					const double Diag = 0.5 * std::hypot(Front, Depth);
					// Keeps house centres 30 m inside the grid. The negated start stands for the
					// far edge as well, which holds for a grid centred on the origin: a start of
					// -2000 allows centres up to 1970.
					if (std::fabs(CX) > C.Grid.StartX * -1.0 - 30 || std::fabs(CY) > C.Grid.StartY * -1.0 - 30)
					{
						continue;
					}
					if (std::fabs(CX - RiverCentreX(CY)) < 34.0 + Diag)
					{
						continue;
					}
					const bool bKelmiro = InKelmiro(CX, CY, 0.0);
					// Lanes build inside this area and other roads outside it. A plot whose centre
					// is on the wrong side for its road is dropped when the test widened by its
					// half diagonal also holds.
					if (bKelmiro != bLane && InKelmiro(CX, CY, Diag))
					{
						continue;
					}
					if (!bKelmiro && InReservedGround(CX, CY, Diag + 2.0))
					{
						continue;
					}
					if (std::hypot(CX + 700, CY - 600) < 215 + Diag)
					{
						continue; // the park on the south-east rise
					}
					if (bKelmiro && std::hypot(CX - 277, CY + 148) < 36 + Diag)
					{
						continue;
					}
					bool bClear = true;
					for (size_t K = 0; K < C.Landmarks.size() && bClear; ++K)
					{
						// A clearance of zero or less means that the landmark keeps no houses
						// away.
						const double Cl = LandmarkClearance(int(K));
						bClear = Cl <= 0 || std::hypot(CX - C.Landmarks[K].X, CY - C.Landmarks[K].Y) > Cl + Diag;
					}
					if (!bClear)
					{
						continue;
					}
					// Every corner, edge middle and the centre off the streets.
					for (int K = 0; K < 9 && bClear; ++K)
					{
						// K runs over a 3 by 3 grid of the footprint: K = 5 gives LX = +HX and LY
						// = 0, the middle of one end. The next line turns the offset into the
						// street's direction.
						const double LX = (K % 3 - 1) * F.HX, LY = (K / 3 - 1) * F.HY;
						bClear = !Index.OnStreet(CX + UX * LX - UY * LY, CY + UY * LX + UX * LY, 0.3);
					}
					if (!bClear || !Free(F))
					{
						continue;
					}
					const double Dist = std::hypot(CX - 60, CY + 20);
					const bool bCentre = !bKelmiro && Dist < 380;
					// The chance of leaving a plot empty grows with the distance from the centre:
					// none up to 520 m, 0.5 at 820 m and 0.6 from 880 m on. The plot is not yet
					// recorded, so a later house may still use the ground.
					if (!bCentre && !bKelmiro && R.Chance(std::clamp((Dist - 520) / 600.0, 0.0, 0.6)))
					{
						continue; // gardens between the outer houses
					}
					Placed[{int(std::floor(CX / 30)), int(std::floor(CY / 30))}].push_back(F);
					// On a slope the block starts half a metre under the lowest ground and its
					// storeys count from the highest. With Lo = 10, Hi = 11.2 and five storeys of
					// 3.2 m it runs from 9.5 to 27.2, so no window band ends up in the hillside.
					double Lo = 1e9, Hi = -1e9;
					for (int K = 0; K < 9; ++K)
					{
						const double LX = (K % 3 - 1) * F.HX, LY = (K / 3 - 1) * F.HY;
						const double H = C.Grid.Height(CX + UX * LX - UY * LY, CY + UY * LX + UX * LY);
						Lo = std::min(Lo, H);
						Hi = std::max(Hi, H);
					}
					const double Yaw = std::atan2(UY, UX) * 180.0 / 3.14159265358979323846;
					const Color Wall = Jitter(R, Walls[R.Int(0, 5)], 8);
					if (bCentre)
					{
						const int Storeys = R.Int(4, 7);
						const double H = Storeys * 3.2;
						const double Base = Lo - 0.5, Top = Hi + H;
						AddBlock(M, {CX, CY, Base}, Front, Depth, Top - Base, Yaw, Wall, Jitter(R, FlatRoof, 10));
						C.FlatRoofs.push_back({CX, CY, Top});
						// A parapet round the roof.
						const double HXp = Front * 0.5 - 0.15, HYp = Depth * 0.5 - 0.15;
						// The corners go round in order, so K and K + 1 share an edge, and they
						// lie 0.15 m inside the block's faces.
						const Vec3 Cn[4] = {{CX + UX * HXp - UY * HYp, CY + UY * HXp + UX * HYp, Top}, {CX - UX * HXp - UY * HYp, CY - UY * HXp + UX * HYp, Top},
							{CX - UX * HXp + UY * HYp, CY - UY * HXp - UX * HYp, Top}, {CX + UX * HXp + UY * HYp, CY + UY * HXp - UX * HYp, Top}};
						for (int K = 0; K < 4; ++K)
						{
							AddWall(M, Cn[K], Cn[(K + 1) % 4], 0.3, 0.9, Wall);
						}
						// Window bands on the street front and the back.
						for (int Face = -1; Face <= 1; Face += 2)
						{
							// Face -1 is the street side and 1 the back. The 0.04 m in front of
							// the wall keeps the bands from flickering against it.
							const double FX = CX + RX * Side * Face * (Depth * 0.5 + 0.04), FY = CY + RY * Side * Face * (Depth * 0.5 + 0.04);
							for (int K = 0; K < Storeys; ++K)
							{
								const double Z0 = Hi + 1.0 + K * 3.2, Z1 = Z0 + 1.4;
								const double E = Front * 0.42;
								M.Quad({FX - UX * E, FY - UY * E, Z0}, {FX + UX * E, FY + UY * E, Z0}, {FX + UX * E, FY + UY * E, Z1},
									{FX - UX * E, FY - UY * E, Z1}, Window, {RX * Side * Face, RY * Side * Face, 0});
							}
						}
					}
					else
					{
						if (Garden > 0 && R.Chance(0.6))
						{
							// A hedge along the front garden's street side.
							const double HX = CX - RX * Side * (Depth * 0.5 + Garden - 0.6), HY = CY - RY * Side * (Depth * 0.5 + Garden - 0.6);
							C.FrontHedges.push_back({float(HX), float(HY), float(C.Grid.Height(HX, HY) - 0.05), float(Yaw),
								float(Front * 0.9), 0.7f, 1.1f});
						}
						const int Storeys = R.Int(2, 3);
						const double H = Storeys * 3.0;
						const double Base = Lo - 0.5, Top = Hi + H;
						const Color Roof = Jitter(R, Roofs[R.Int(0, 2)], 8);
						AddBlock(M, {CX, CY, Base}, Front, Depth, Top - Base, Yaw, Wall, Wall);
						const double FX = CX + RX * Side * (-Depth * 0.5 - 0.04), FY = CY + RY * Side * (-Depth * 0.5 - 0.04);
						for (int K = 0; K < Storeys; ++K)
						{
							const double Z0 = Hi + 0.9 + K * 3.0, Z1 = Z0 + 1.3;
							const double E = Front * 0.4;
							M.Quad({FX - UX * E, FY - UY * E, Z0}, {FX + UX * E, FY + UY * E, Z0}, {FX + UX * E, FY + UY * E, Z1},
								{FX - UX * E, FY - UY * E, Z1}, Window, {-RX * Side, -RY * Side, 0});
						}
						if (R.Chance(0.6))
						{
							// A chimney through the roof.
							const double Off = R.Range(-0.3, 0.3) * Front;
							// Height is fixed before the roof type is drawn below, so the same
							// formula serves both kinds of roof.
							AddBox(M, {CX + UX * Off + RX * Depth * 0.2, CY + UY * Off + RY * Depth * 0.2, Top}, 0.7, 0.7,
								0.3 * std::min(Front, Depth) + 0.8, Yaw, {150, 90, 70});
						}
						if (R.Chance(0.5))
						{
							AddGable(M, {CX, CY, Top}, Front, Depth, 0.35 * std::min(Front, Depth), Yaw, Roof, Wall);
						}
						else
						{
							AddHip(M, {CX, CY, Top}, Front, Depth, 0.3 * std::min(Front, Depth), Yaw, Roof);
						}
					}
					(void)P;
				}
			}
		}
	}

	// Puts the driving loop exactly on the drawn road: every point takes the
	// height of the road triangle under it.
	static void SettleLoopOnRoads(City& C, const Mesh& Roads)
	{
		// Triangle numbers by 5 m cell. Each triangle is entered in all the cells that its
		// bounding box touches, so the lookup for a loop point needs just the point's own cell.
		std::map<std::pair<int, int>, std::vector<int>> Cells;
		for (size_t I = 0; I < Roads.Tris.size(); ++I)
		{
			const TriRecord& T = Roads.Tris[I];
			const double X0 = std::min({T.V[0], T.V[3], T.V[6]}), X1 = std::max({T.V[0], T.V[3], T.V[6]});
			const double Y0 = std::min({T.V[1], T.V[4], T.V[7]}), Y1 = std::max({T.V[1], T.V[4], T.V[7]});
			for (int A = int(std::floor(X0 / 5)); A <= int(std::floor(X1 / 5)); ++A)
			{
				for (int B = int(std::floor(Y0 / 5)); B <= int(std::floor(Y1 / 5)); ++B)
				{
					Cells[{A, B}].push_back(int(I));
				}
			}
		}
		for (RoutePoint& P : C.Loop.Points)
		{
			auto It = Cells.find({int(std::floor(P.X / 5)), int(std::floor(P.Y / 5))});
			if (It == Cells.end())
			{
				continue;
			}
			double Best = -1e18;
			for (int I : It->second)
			{
				const TriRecord& T = Roads.Tris[I];
				const double X0 = T.V[0], Y0 = T.V[1], X1 = T.V[3], Y1 = T.V[4], X2 = T.V[6], Y2 = T.V[7];
				const double D = (X1 - X0) * (Y2 - Y0) - (X2 - X0) * (Y1 - Y0);
				// D is twice the triangle's area seen from above. Upright faces such as kerbs have
				// none and give no height.
				if (std::fabs(D) < 1e-12)
				{
					continue;
				}
				// Weights of the three corners at the point. For corners (0,0), (10,0) and (0,10)
				// at heights 1, 2 and 1, the point (2,3) gets W1 = 0.2, W2 = 0.3 and W0 = 0.5, so
				// its height is 1.2. The small negative tolerance accepts points on an edge shared
				// by two triangles.
				const double W1 = ((P.X - X0) * (Y2 - Y0) - (X2 - X0) * (P.Y - Y0)) / D;
				const double W2 = ((X1 - X0) * (P.Y - Y0) - (P.X - X0) * (Y1 - Y0)) / D;
				const double W0 = 1 - W1 - W2;
				if (W0 >= -1e-6 && W1 >= -1e-6 && W2 >= -1e-6)
				{
					// Strips, plates, discs and bridge parts can lie over each other, so the
					// highest surface is taken.
					Best = std::max(Best, W0 * T.V[2] + W1 * T.V[5] + W2 * T.V[8]);
				}
			}
			// A surface half a metre or more from the planned height is taken for something other
			// than the loop's road, and the point keeps its height. The first test covers a cell
			// where no triangle contains the point.
			if (Best > -1e17 && std::fabs(Best - P.Z) < 0.5)
			{
				P.Z = Best;
			}
		}
	}

	void BuildTiles(City& C, Rng& R)
	{
		Mesh All;
		BuildGround(All, C);
		// Kept apart from the ground until the loop is settled, otherwise a ground triangle above
		// the road could win as the highest surface.
		Mesh Roads;
		BuildRoads(Roads, C);
		SettleLoopOnRoads(C, Roads);
		All.Append(Roads);
		// Adds to C.FlatRoofs and C.FrontHedges besides the mesh, so code that reads those lists
		// has to run after this call.
		BuildBuildings(All, C, R);
		BuildLandmarkModels(All, C);
		if (C.Params.bStress)
		{
			// Near the format's limit: sheds out in the fields up to 4.4 million triangles.
			const size_t Target = 4400000;
			// Picks within 2850 m of the origin on both axes are rejected below, so Half must be
			// larger than that. The grid therefore has to start below -2870, or the loop would
			// never end.
			const double Half = -C.Grid.StartX - 20;
			while (All.Tris.size() + 10 <= Target)
			{
				const double X = R.Range(-Half, Half), Y = R.Range(-Half, Half);
				if (std::fabs(X) < 2850 && std::fabs(Y) < 2850)
				{
					continue;
				}
				AddBox(All, {X, Y, C.Grid.Height(X, Y) - 0.3}, R.Range(3, 6), R.Range(3, 8), R.Range(2.5, 4), R.Range(0, 90), {150, 120, 90});
			}
			// The sheds stop while there is still room for ten triangles; single ones then fill up
			// to the exact target. They lie along one edge of the grid, far outside the central
			// file's area.
			while (All.Tris.size() < Target)
			{
				const double X = R.Range(-Half, Half), Y = -Half + R.Range(0, 5);
				const double Z = C.Grid.Height(X, Y) + 0.05;
				All.Add({X, Y, Z}, {X + 1, Y, Z}, {X, Y + 1, Z}, {120, 120, 110}, {0, 0, 1});
			}
		}

		// 250 m squares in row-major order (rows along x).
		const double X0 = C.Grid.StartX, Y0 = C.Grid.StartY;
		const int NX = int(std::ceil((C.Grid.CountX - 1) * C.Grid.StepX / 250.0));
		const int NY = int(std::ceil((C.Grid.CountY - 1) * C.Grid.StepY / 250.0));
		// Puts each kept triangle whole into the tile that holds its centre, so a tile's geometry
		// may reach over its border. It copies the records, which lets the same mesh serve both
		// files.
		auto Bucket = [&](const std::vector<TriRecord>& Tris, auto&& Keep)
		{
			std::vector<std::vector<TriRecord>> Tiles(size_t(NX) * NY);
			for (const TriRecord& T : Tris)
			{
				const double CX = (T.V[0] + T.V[3] + T.V[6]) / 3.0, CY = (T.V[1] + T.V[4] + T.V[7]) / 3.0;
				if (!Keep(CX, CY))
				{
					continue;
				}
				// The skirt reaches 3000 m past the grid, so the clamp gathers those triangles in
				// the outermost tiles.
				const int I = std::clamp(int(std::floor((CX - X0) / 250.0)), 0, NX - 1);
				const int J = std::clamp(int(std::floor((CY - Y0) / 250.0)), 0, NY - 1);
				Tiles[size_t(I) * NY + J].push_back(T);
			}
			std::vector<std::vector<TriRecord>> Out;
			// Empty tiles are left out, so a tile's place in the result no longer tells its grid
			// position.
			for (auto& T : Tiles)
			{
				if (!T.empty())
				{
					Out.push_back(std::move(T));
				}
			}
			return Out;
		};
		TileFile Expanded;
		Expanded.Name = "Expanded.vlm";
		Expanded.bMain = Expanded.bExpanded = true;
		Expanded.North = C.Params.North;
		Expanded.East = C.Params.East;
		Expanded.Tiles = Bucket(All.Tris, [](double, double) { return true; });
		Expanded.Landmarks = C.Landmarks;
		// Goes to the front of the list while the central file goes to the end; files already in
		// the list stay between the two.
		C.Files.insert(C.Files.begin(), std::move(Expanded));

		TileFile Central;
		Central.Name = "Central.vlm";
		Central.bMain = true;
		Central.North = 450;
		Central.East = 500;
		// Repeats the 450 and 500 m limits set above, with X against North and Y against East; the
		// two pairs have to change together.
		Central.Tiles = Bucket(All.Tris, [](double X, double Y) { return std::fabs(X) <= 450 && std::fabs(Y) <= 500; });
		// Takes the first six landmarks by position, so the list must have at least six and those
		// of the central area must come first.
		Central.Landmarks.assign(C.Landmarks.begin(), C.Landmarks.begin() + 6);
		C.Files.push_back(std::move(Central));
	}
}
