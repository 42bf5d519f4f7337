/*
 * Builds simple solids and roofs as coloured triangles appended to a Mesh. Each shape function
 * works out its corners in double precision, then passes its facets to Mesh::Quad or Mesh::Add
 * with a rough outward direction, so callers need not care which way round a triangle is listed.
 * Mesh::Add settles the winding and stores the record. Yaw angles are in degrees and turn a shape
 * about the vertical line through its base point. No state is kept beyond the mesh, which only
 * grows.
 */
#include "CityGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace CityGen
{
	namespace
	{
		constexpr double DegToRad = 3.14159265358979323846 / 180.0;

		// Rotates in the xy plane from +x towards +y: at 90 degrees local (1, 0) becomes (0, 1). Z
		// passes through unchanged.
		Vec3 Turn(Vec3 Local, double YawDeg)
		{
			const double C = std::cos(YawDeg * DegToRad), S = std::sin(YawDeg * DegToRad);
			return {Local.X * C - Local.Y * S, Local.X * S + Local.Y * C, Local.Z};
		}
	}

	// Outward needs no unit length; it only has to lie on the same side as the true normal, since
	// just the sign of the dot product counts. Swapping B and C reverses the normal. A zero-area
	// triangle or a perpendicular Outward gives 0 and keeps the caller's order.
	void Mesh::Add(Vec3 A, Vec3 B, Vec3 C, Color Col, Vec3 Outward, uint8_t Class)
	{
		const Vec3 N = Cross(B - A, C - A);
		if (Dot(N, Outward) < 0)
		{
			std::swap(B, C);
		}
		TriRecord T;
		const Vec3 P[3] = {A, B, C};
		for (int I = 0; I < 3; ++I)
		{
			T.V[I * 3 + 0] = float(P[I].X);
			T.V[I * 3 + 1] = float(P[I].Y);
			T.V[I * 3 + 2] = float(P[I].Z);
		}
		T.R = Col.R;
		T.G = Col.G;
		T.B = Col.B;
		// The alpha byte carries the triangle's class, not opacity.
		T.A = Class;
		Tris.push_back(T);
	}

	// The corners must follow the outline, because the split runs along A-C; a crossed order would
	// make the halves overlap. Each half gets its winding separately.
	void Mesh::Quad(Vec3 A, Vec3 B, Vec3 C, Vec3 D, Color Col, Vec3 Outward, uint8_t Class)
	{
		Add(A, B, C, Col, Outward, Class);
		Add(A, C, D, Col, Outward, Class);
	}

	static void BoxFaces(Mesh& M, Vec3 BC, double LX, double LY, double H, double Yaw, Color Side, Color Top,
		bool bBottom, uint8_t Class)
	{
		const double HX = LX * 0.5, HY = LY * 0.5;
		Vec3 P[8];
		// The index bits pick the corner: 1 is +x, 2 is +y, 4 is the top. Corner 5 (binary 101) is
		// therefore +x, -y, top.
		for (int I = 0; I < 8; ++I)
		{
			const Vec3 L{(I & 1) ? HX : -HX, (I & 2) ? HY : -HY, (I & 4) ? H : 0.0};
			P[I] = BC + Turn(L, Yaw);
		}
		const Vec3 Centre = BC + Vec3{0, 0, H * 0.5};
		auto Face = [&](int A, int B, int C, int D, Color Col)
		{
			// Face centre minus box centre points out of the box at any yaw, so no face needs a
			// normal of its own.
			const Vec3 FC = (P[A] + P[B] + P[C] + P[D]) * 0.25;
			M.Quad(P[A], P[B], P[C], P[D], Col, FC - Centre, Class);
		};
		Face(0, 1, 5, 4, Side); // -y
		Face(2, 3, 7, 6, Side); // +y
		Face(0, 2, 6, 4, Side); // -x
		Face(1, 3, 7, 5, Side); // +x
		Face(4, 5, 7, 6, Top);
		if (bBottom)
		{
			Face(0, 1, 3, 2, Side);
		}
	}

	void AddBox(Mesh& M, Vec3 BC, double LX, double LY, double H, double Yaw, Color Col, bool bBottom, uint8_t Class)
	{
		BoxFaces(M, BC, LX, LY, H, Yaw, Col, Col, bBottom, Class);
	}

	// Has no underside, so it looks open from below; use AddBox with bBottom where that can be
	// seen.
	void AddBlock(Mesh& M, Vec3 BC, double LX, double LY, double H, double Yaw, Color Side, Color Top)
	{
		BoxFaces(M, BC, LX, LY, H, Yaw, Side, Top, false, ClassFlat);
	}

	// R0 is the base radius and R1 the top radius, so unequal values taper the sides. N must be at
	// least 3 to enclose any volume.
	void AddPrism(Mesh& M, Vec3 BC, double R0, double R1, double H, int N, Color Col, uint8_t Class, bool bCaps)
	{
		std::vector<Vec3> Lo(N), Hi(N);
		for (int I = 0; I < N; ++I)
		{
			const double A = 2.0 * 3.14159265358979323846 * I / N;
			Lo[I] = BC + Vec3{R0 * std::cos(A), R0 * std::sin(A), 0};
			Hi[I] = BC + Vec3{R1 * std::cos(A), R1 * std::sin(A), H};
		}
		const Vec3 Top = BC + Vec3{0, 0, H};
		for (int I = 0; I < N; ++I)
		{
			// Wrapping to 0 reuses the first corners, so the last side closes on identical
			// coordinates.
			const int J = (I + 1) % N;
			const Vec3 Mid = (Lo[I] + Lo[J] + Hi[I] + Hi[J]) * 0.25;
			const Vec3 Out = Mid - (BC + Vec3{0, 0, Mid.Z - BC.Z});
			// A top radius of practically zero makes a cone: one triangle per side, because the
			// second half of a quad would have no area, and no top cap.
			if (R1 > 1e-6)
			{
				M.Quad(Lo[I], Lo[J], Hi[J], Hi[I], Col, Out, Class);
			}
			else
			{
				M.Add(Lo[I], Lo[J], Top, Col, Out, Class);
			}
			if (bCaps && R1 > 1e-6)
			{
				M.Add(Top, Hi[I], Hi[J], Col, {0, 0, 1}, Class);
			}
			if (bCaps && R0 > 1e-6)
			{
				M.Add(BC, Lo[I], Lo[J], Col, {0, 0, -1}, Class);
			}
		}
	}

	// The axle runs along y and C is the wheel's middle, so a wheel of radius R touches the ground
	// when C.Z is R above it.
	void AddWheel(Mesh& M, Vec3 C, double R, double W, int N, Color Col, uint8_t Class)
	{
		std::vector<Vec3> L(N), Rr(N);
		for (int I = 0; I < N; ++I)
		{
			const double A = 2.0 * 3.14159265358979323846 * I / N;
			L[I] = C + Vec3{R * std::cos(A), -W * 0.5, R * std::sin(A)};
			Rr[I] = C + Vec3{R * std::cos(A), W * 0.5, R * std::sin(A)};
		}
		const Vec3 CL = C + Vec3{0, -W * 0.5, 0}, CR = C + Vec3{0, W * 0.5, 0};
		for (int I = 0; I < N; ++I)
		{
			const int J = (I + 1) % N;
			const Vec3 Mid = (L[I] + L[J]) * 0.5;
			M.Quad(L[I], L[J], Rr[J], Rr[I], Col, Vec3{Mid.X - C.X, 0, Mid.Z - C.Z}, Class);
			M.Add(CL, L[I], L[J], Col, {0, -1, 0}, Class);
			M.Add(CR, Rr[I], Rr[J], Col, {0, 1, 0}, Class);
		}
	}

	void AddPyramid(Mesh& M, Vec3 BC, double LX, double LY, double H, double Yaw, Color Col)
	{
		const double HX = LX * 0.5, HY = LY * 0.5;
		Vec3 P[4] = {Turn({-HX, -HY, 0}, Yaw), Turn({HX, -HY, 0}, Yaw), Turn({HX, HY, 0}, Yaw), Turn({-HX, HY, 0}, Yaw)};
		const Vec3 Apex = BC + Vec3{0, 0, H};
		for (int I = 0; I < 4; ++I)
		{
			const Vec3 A = BC + P[I], B = BC + P[(I + 1) % 4];
			const Vec3 Mid = (A + B) * 0.5;
			// The upward 0.3 decides the winding when H is 0 and the faces lie flat.
			M.Add(A, B, Apex, Col, Vec3{Mid.X - BC.X, Mid.Y - BC.Y, 0.3});
		}
	}

	// The ridge runs along local x. The roof overhangs the walls by 0.4 on every side and its
	// eaves drop 0.3 below the base: LX 10 and LY 8 give a ridge from -5.4 to 5.4 and eaves at y =
	// -4.4 and 4.4.
	void AddGable(Mesh& M, Vec3 BC, double LX, double LY, double H, double Yaw, Color Roof, Color Gable)
	{
		const double HX = LX * 0.5, HY = LY * 0.5, O = 0.4;
		auto P = [&](double X, double Y, double Z) { return BC + Turn({X, Y, Z}, Yaw); };
		const Vec3 R0 = P(-HX - O, 0, H), R1 = P(HX + O, 0, H);
		const Vec3 A0 = P(-HX - O, -HY - O, -0.3), A1 = P(HX + O, -HY - O, -0.3);
		const Vec3 B0 = P(-HX - O, HY + O, -0.3), B1 = P(HX + O, HY + O, -0.3);
		const Vec3 Right = Turn({0, 1, 0}, Yaw), Fwd = Turn({1, 0, 0}, Yaw);
		M.Quad(A0, A1, R1, R0, Roof, Vec3{-Right.X, -Right.Y, 1});
		M.Quad(B0, B1, R1, R0, Roof, Vec3{Right.X, Right.Y, 1});
		// The gable triangles stand on the wall line, inside the overhang, with tips 0.1 below the
		// ridge so that they do not touch it.
		const Vec3 G0a = P(-HX, -HY, 0), G0b = P(-HX, HY, 0), G0t = P(-HX, 0, H - 0.1);
		const Vec3 G1a = P(HX, -HY, 0), G1b = P(HX, HY, 0), G1t = P(HX, 0, H - 0.1);
		M.Add(G0a, G0b, G0t, Gable, Fwd * -1.0);
		M.Add(G1a, G1b, G1t, Gable, Fwd);
	}

	void AddHip(Mesh& M, Vec3 BC, double LX, double LY, double H, double Yaw, Color Roof)
	{
		// Swapping the sides and turning by 90 degrees keeps the ridge along the longer side. The
		// swapped call has LX > LY, so it recurses only once.
		if (LY > LX)
		{
			AddHip(M, BC, LY, LX, H, Yaw + 90.0, Roof);
			return;
		}
		// Ridge is half the ridge length. Pulling each end in by HY gives all four slopes the same
		// pitch: LX 12 and LY 8 give HX 6.3, HY 4.3 and a ridge from -2 to 2. A square base
		// shrinks the ridge to a point.
		const double HX = LX * 0.5 + 0.3, HY = LY * 0.5 + 0.3, Ridge = std::max(0.0, HX - HY);
		auto P = [&](double X, double Y, double Z) { return BC + Turn({X, Y, Z}, Yaw); };
		const Vec3 C0 = P(-HX, -HY, 0), C1 = P(HX, -HY, 0), C2 = P(HX, HY, 0), C3 = P(-HX, HY, 0);
		const Vec3 R0 = P(-Ridge, 0, H), R1 = P(Ridge, 0, H);
		const Vec3 Right = Turn({0, 1, 0}, Yaw), Fwd = Turn({1, 0, 0}, Yaw);
		M.Quad(C0, C1, R1, R0, Roof, Vec3{-Right.X, -Right.Y, 1});
		M.Quad(C3, C2, R1, R0, Roof, Vec3{Right.X, Right.Y, 1});
		M.Add(C1, C2, R1, Roof, Vec3{Fwd.X, Fwd.Y, 1});
		M.Add(C3, C0, R0, Roof, Vec3{-Fwd.X, -Fwd.Y, 1});
	}

	// Upper half only, open below. Row 0 is the rim at C's height and row Rings is the pole, where
	// all Sides points practically coincide.
	void AddDome(Mesh& M, Vec3 C, double R, int Rings, int Sides, Color Col, uint8_t Class)
	{
		std::vector<Vec3> P((Rings + 1) * Sides);
		for (int I = 0; I <= Rings; ++I)
		{
			const double Phi = 0.5 * 3.14159265358979323846 * I / Rings;
			for (int J = 0; J < Sides; ++J)
			{
				const double A = 2.0 * 3.14159265358979323846 * J / Sides;
				P[I * Sides + J] = C + Vec3{R * std::cos(Phi) * std::cos(A), R * std::cos(Phi) * std::sin(A), R * std::sin(Phi)};
			}
		}
		for (int I = 0; I < Rings; ++I)
		{
			for (int J = 0; J < Sides; ++J)
			{
				const int K = (J + 1) % Sides;
				const Vec3 A = P[I * Sides + J], B = P[I * Sides + K], D = P[(I + 1) * Sides + J], E = P[(I + 1) * Sides + K];
				const Vec3 Out = (A + B + D + E) * 0.25 - C;
				M.Add(A, B, E, Col, Out, Class);
				// In the last row D and E meet at the pole, so the second triangle would have no
				// area.
				if (I + 1 < Rings)
				{
					M.Add(A, E, D, Col, Out, Class);
				}
			}
		}
	}

	// Starts from a 20-sided icosahedron and splits each face into four per pass, so Subdiv 1
	// gives 80 triangles and 2 gives 320. The radii must not be zero, as the outward direction
	// divides by them.
	void AddSphere(Mesh& M, Vec3 C, double RX, double RY, double RZ, int Subdiv, Color Col, uint8_t Class)
	{
		const double T = (1.0 + std::sqrt(5.0)) / 2.0;
		std::vector<Vec3> V = {{-1, T, 0}, {1, T, 0}, {-1, -T, 0}, {1, -T, 0}, {0, -1, T}, {0, 1, T}, {0, -1, -T},
			{0, 1, -T}, {T, 0, -1}, {T, 0, 1}, {-T, 0, -1}, {-T, 0, 1}};
		std::vector<std::array<int, 3>> F = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9},
			{5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
			{4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
		auto Norm = [](Vec3 P)
		{
			const double L = std::sqrt(Dot(P, P));
			return P * (1.0 / L);
		};
		for (auto& P : V)
		{
			P = Norm(P);
		}
		for (int S = 0; S < Subdiv; ++S)
		{
			// Neighbouring faces share an edge, and the smaller-index-first key makes both find
			// the same midpoint instead of adding a duplicate vertex.
			std::map<std::pair<int, int>, int> Mid;
			auto Get = [&](int A, int B)
			{
				const auto Key = std::make_pair(std::min(A, B), std::max(A, B));
				auto It = Mid.find(Key);
				if (It != Mid.end())
				{
					return It->second;
				}
				V.push_back(Norm((V[A] + V[B]) * 0.5));
				Mid[Key] = int(V.size()) - 1;
				return int(V.size()) - 1;
			};
			std::vector<std::array<int, 3>> NF;
			for (const auto& Tri : F)
			{
				const int A = Get(Tri[0], Tri[1]), B = Get(Tri[1], Tri[2]), D = Get(Tri[2], Tri[0]);
				NF.push_back({Tri[0], A, D});
				NF.push_back({Tri[1], B, A});
				NF.push_back({Tri[2], D, B});
				NF.push_back({A, B, D});
			}
			F.swap(NF);
		}
		// Corners computed once per vertex, so smooth shading finds them bit-equal.
		std::vector<Vec3> W(V.size());
		for (size_t I = 0; I < V.size(); ++I)
		{
			W[I] = C + Vec3{V[I].X * RX, V[I].Y * RY, V[I].Z * RZ};
		}
		for (const auto& Tri : F)
		{
			// An ellipsoid's normal is the unit-sphere direction divided by each radius, not
			// multiplied by it.
			const Vec3 Out = (V[Tri[0]] + V[Tri[1]] + V[Tri[2]]) * (1.0 / 3.0);
			M.Add(W[Tri[0]], W[Tri[1]], W[Tri[2]], Col, Vec3{Out.X / RX, Out.Y / RY, Out.Z / RZ}, Class);
		}
	}

	void AddWall(Mesh& M, Vec3 A, Vec3 B, double Thick, double H, Color Col)
	{
		// Length and yaw ignore z. The box stands level at the mean height of A and B, so ends at
		// 0 and 2 put its base at 1.
		const double DX = B.X - A.X, DY = B.Y - A.Y, L = std::sqrt(DX * DX + DY * DY);
		if (L < 1e-6)
		{
			return;
		}
		const double Yaw = std::atan2(DY, DX) / DegToRad;
		AddBox(M, (A + B) * 0.5, L, Thick, H, Yaw, Col);
	}

	// Flat fan facing up, without thickness or underside.
	void AddDisc(Mesh& M, Vec3 C, double R, int N, Color Col)
	{
		for (int I = 0; I < N; ++I)
		{
			const double A0 = 2.0 * 3.14159265358979323846 * I / N, A1 = 2.0 * 3.14159265358979323846 * (I + 1) / N;
			M.Add(C, C + Vec3{R * std::cos(A0), R * std::sin(A0), 0}, C + Vec3{R * std::cos(A1), R * std::sin(A1), 0}, Col,
				{0, 0, 1});
		}
	}
}
