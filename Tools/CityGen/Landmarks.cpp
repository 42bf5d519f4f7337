/*
 * Places the city's landmarks and builds their meshes, along with the bridges. BuildLandmarkTable
 * turns the constant rows into C.Landmarks, shifting some of them to open ground, so the terrain
 * grid and the streets must exist first. BuildLandmarkModels then picks its positions from
 * C.Landmarks by index and appends solids to one mesh through small helpers that take their
 * heights from the terrain. The row index is the shared key: the table, the label rows, the
 * clearance radii and the numbered model blocks must all keep the same order.
 */
#include "CityGen.h"
#include "Landmarks.h"

#include "Velmora/DemoCity.h"

#include <algorithm>
#include <cmath>

namespace CityGen
{
	namespace
	{
		// A null Category means the text comes from the label row with the same index, and a null
		// Tour becomes an empty string.
		struct Row
		{
			const char* Id;
			const char* Label;
			const char* Name;
			const char* Category;
			double X, Y, Height, View;
			const char* Tour;
		};

		// The landmark table in load order. Positions are metres from the central
		// bridge; Height is the anchor's height above the ground.
		const Row Table[] = {
			{"way/1000000", "Old Stone Bridge", "Πέτρινο Γεφύρι", nullptr, 0, 0, 2.5, 140, nullptr},
			{"way/1000001", "Assembly Square", "Πλατεία Συνέλευσης", "Civic square  /  North bank", 90, -50, 3, 160, nullptr},
			{"way/1000002", "Public Garden", "Δημόσιος Κήπος", "Public garden  /  South bank", -90, 80, 4, 200, nullptr},
			{"way/1000003", "City Hall", "Δημαρχείο", nullptr, 150, -160, 14, 130, nullptr},
			{"way/1000004", "Cathedral of St Elian", "Μητρόπολη Αγίου Ηλιανού", "Metropolitan church", 220, -20, 18, 150, nullptr},
			{"way/1000005", "Courthouse", "Δικαστικό Μέγαρο", "Civic building", 130, 140, 12, 120, nullptr},
			{VELMORA_ID_MILL, "Alvena Mill", "Μύλος της Αλβένας", nullptr, -75, -430, 8, 120,
				"https://example.org/velmora/tour/alvena-mill"},
			{VELMORA_ID_FORTRESS, "Korvel Fortress", "Φρούριο Κορβέλ", nullptr, 360, 90, 10, 340, nullptr},
			{VELMORA_ID_CLOCK_TOWER, "Clock Tower", "Πύργος του Ρολογιού", nullptr, 280, 260, 20, 90, nullptr},
			{"way/1000009", "Sefira Woods", "Άλσος Σεφίρας", "Protected woodland", -480, 280, 8, 300, nullptr},
			{"node/1000010", "Chapel of St Irene", "Παρεκκλήσι Αγίας Ειρήνης", nullptr, -400, 360, 6, 100, nullptr},
			{VELMORA_ID_HISTORIC_QUARTER, "Kelmiro", "Κέλμιρο", "Historic neighbourhood", 380, -150, 6, 380, nullptr},
			{"way/1000012", "Velmora Station", "Σταθμός Βελμόρας", nullptr, -430, -500, 8, 200, nullptr},
			{"way/1000013", "Market Square", "Πλατεία Αγοράς", nullptr, -190, -170, 4, 150, nullptr},
			{"way/1000014", "General Hospital", "Γενικό Νοσοκομείο", nullptr, -300, 110, 12, 200, nullptr},
			{"way/1000015", "Velmaia Ruins", "Ερείπια Βελμαίας", nullptr, 80, 320, 3, 150, nullptr},
			{"way/1000016", "Daral Mansion", "Αρχοντικό Νταράλ", nullptr, -180, 400, 8, 110, nullptr},
			{"way/1000017", "Music Museum", "Μουσείο Μουσικής", "Music museum  /  former Velmora prison", 120, -420, 10, 120,
				"https://example.org/velmora/tour/music-museum"},
		};
		// The build loop reads Table up to LandmarkCount, so a shorter table would be read past
		// its end. Only the number of rows is checked here; their order must still match the radii
		// and the model blocks.
		static_assert(sizeof(Table) / sizeof(Table[0]) == VelmoraDemoCity::LandmarkCount, "one row per landmark");
	}

	// English sides of the label table rows a landmark category or parking detail may match.
	const std::vector<std::string>& LabelRowsEnglish()
	{
		static const std::vector<std::string> Rows = []
		{
			// Slots 0 to 17 line up with the landmark index and slot 18 holds a parking detail. A
			// slot that nothing fills stays an empty string.
			std::vector<std::string> R(19);
			R[1] = "Civic square  /  North bank";
			R[2] = "Public garden  /  South bank";
			R[4] = "Metropolitan church";
			R[5] = "Civic building";
			R[9] = "Protected woodland";
			R[11] = "Historic neighbourhood";
			R[17] = "Music museum  /  former Velmora prison";
			R[18] = "Public car park";
			// Runs after the literals, so a supplied row replaces a literal in the same slot.
			// Indexing is unchecked: each supplied row number has to lie between 0 and 18.
			for (int I = 0; I < VelmoraDemoCity::SuppliedLabelCount; ++I)
			{
				R[VelmoraDemoCity::SuppliedLabelRows[I]] = VelmoraDemoCity::SuppliedLabelEnglish[I];
			}
			return R;
		}();
		return Rows;
	}

	// Starts from an empty list, so a second call replaces the landmarks instead of adding to
	// them.
	void BuildLandmarkTable(City& C)
	{
		const double Lat0 = 45.0, Lon0 = 15.0;
		// A degree of longitude shrinks with the cosine of the latitude. At 45 degrees it spans
		// about 78715 m against 111320 m for latitude, so 100 m along y is about 0.00127 degrees
		// and 100 m along x about 0.0009.
		const double CosLat = std::cos(Lat0 * 3.14159265358979323846 / 180.0);
		C.Landmarks.clear();
		for (int I = 0; I < VelmoraDemoCity::LandmarkCount; ++I)
		{
			const Row& R = Table[I];
			Landmark L;
			L.Id = R.Id;
			L.Label = R.Label;
			L.Name = R.Name;
			L.Category = R.Category ? R.Category : LabelRowsEnglish()[I];
			L.Tour = R.Tour ? R.Tour : "";
			L.X = R.X;
			L.Y = R.Y;
			// Landmarks that stand in a city block move to the middle of their block.
			if (LandmarkClearance(I) > 0)
			{
				// Tries 41 by 41 offsets, 3 m apart, around the table position and keeps the best
				// score. The zero offset is among them, so a landmark that already stands well can
				// stay where it is.
				double Best = -1e18;
				for (double DX = -60; DX <= 60; DX += 3)
				{
					for (double DY = -60; DY <= 60; DY += 3)
					{
						const double X = R.X + DX, Y = R.Y + DY;
						// Free is the room left around the candidate. It starts as the distance
						// along x to the river's centre line less 30 m, and goes negative in or
						// near the water.
						double Free = std::fabs(X - RiverCentreX(Y)) - 30.0;
						for (const Stretch& St : C.Streets.Stretches)
						{
							const StreetNode &A = C.Streets.Nodes[St.A], &B = C.Streets.Nodes[St.B];
							const double SX = B.X - A.X, SY = B.Y - A.Y;
							// The clamp keeps the nearest point on the stretch itself; without it,
							// a street would also push landmarks away along its endless extension.
							const double T = std::clamp(((X - A.X) * SX + (Y - A.Y) * SY) / (SX * SX + SY * SY), 0.0, 1.0);
							// Measures to the road edge and takes off 3.5 m more, the same margin
							// BuildBridge adds beside the road. The tightest street decides.
							Free = std::min(Free, std::hypot(A.X + SX * T - X, A.Y + SY * T - Y) - St.HalfWidth - 3.5);
						}
						// Room beyond 45 m earns nothing, and each metre moved costs 0.35. A spot
						// with 20 m free at the table position scores 20; one 30 m away with 50 m
						// free scores 45 - 10.5 = 34.5 and wins.
						const double Score = std::min(Free, 45.0) - 0.35 * std::hypot(DX, DY);
						// Strictly greater, so on a tie the candidate scanned first stays. The
						// very low start means that even a crowded site gets a position.
						if (Score > Best)
						{
							Best = Score;
							L.X = X;
							L.Y = Y;
						}
					}
				}
			}
			// Row 0 stands on a bridge, where the terrain below is not the surface people walk on,
			// so its height comes from the road.
			const double Ground = I == 0 ? RoadSurfaceAt(C, R.X, R.Y) : C.Grid.Height(R.X, R.Y);
			L.Z = Ground + R.Height;
			L.Lat = Lat0 + R.X / 111320.0;
			L.Lon = Lon0 + R.Y / (111320.0 * CosLat);
			L.View = R.View;
			C.Landmarks.push_back(L);
		}
	}

	// Here only the sign matters: above zero the landmark is moved, at zero it keeps its table
	// position. Blocks 7 and 11 in BuildLandmarkModels use fixed world coordinates, so giving
	// those two a radius would part the anchor from its model. Index must be 0 to 17, as nothing
	// checks it.
	double LandmarkClearance(int Index)
	{
		static const double Radius[] = {0, 42, 58, 34, 40, 30, 0, 0, 0, 0, 24, 0, 52, 42, 48, 42, 30, 40};
		return Radius[Index];
	}

	namespace
	{
		const Color Stone{196, 184, 160}, Plaster{226, 214, 190}, Terracotta{176, 86, 58}, DarkStone{140, 130, 115},
			Slate{88, 92, 100}, Copper{92, 150, 130}, White{240, 238, 230}, Wood{120, 80, 48}, Paving{200, 192, 176},
			Water{62, 104, 128}, Grass{96, 150, 72}, Earth{150, 124, 92}, Gold{210, 170, 60}, Black{30, 30, 32};

		// A local frame with its origin at OX, OY. P turns x and y by the yaw and shifts them, but
		// passes Z through unchanged, so callers supply a world height. At yaw 90, local (10, 0)
		// lands 10 m along world y. Yaw stays in degrees beside its sine and cosine because the
		// Add helpers take degrees.
		struct Frame
		{
			double OX, OY, Yaw, C, S;
			Vec3 P(double X, double Y, double Z) const { return {OX + X * C - Y * S, OY + X * S + Y * C, Z}; }
		};
		Frame MakeFrame(double X, double Y, double YawDeg)
		{
			const double A = YawDeg * 3.14159265358979323846 / 180.0;
			return {X, Y, YawDeg, std::cos(A), std::sin(A)};
		}

		// Lowest ground under a rectangle (for foundations).
		double LowGround(const City& C, double X, double Y, double R)
		{
			double Lo = 1e9;
			for (int I = -2; I <= 2; ++I)
			{
				for (int J = -2; J <= 2; ++J)
				{
					Lo = std::min(Lo, C.Grid.Height(X + R * I / 2.0, Y + R * J / 2.0));
				}
			}
			return Lo;
		}

		// A draped flat plate (squares, yards): cells of at most 10 m following the ground.
		void Plate(Mesh& M, const City& C, const Frame& F, double X0, double Y0, double X1, double Y1, double Lift, Color Col)
		{
			// Rounding up keeps cells within 10 m: a 64 m side gets 7 cells of about 9.1 m. X0
			// must be below X1 and Y0 below Y1, since a negative span falls back to one cell.
			const int NX = std::max(1, int(std::ceil((X1 - X0) / 10.0))), NY = std::max(1, int(std::ceil((Y1 - Y0) / 10.0)));
			auto V = [&](int I, int J)
			{
				Vec3 P = F.P(X0 + (X1 - X0) * I / NX, Y0 + (Y1 - Y0) * J / NY, 0);
				// Lift is the height above the terrain, which also orders plates that overlap,
				// such as garden paths at 0.14 over a lawn at 0.08. Neighbouring cells compute a
				// shared corner from the same indices, so they meet exactly.
				P.Z = C.Grid.Height(P.X, P.Y) + Lift;
				return P;
			};
			for (int I = 0; I < NX; ++I)
			{
				for (int J = 0; J < NY; ++J)
				{
					M.Quad(V(I, J), V(I + 1, J), V(I + 1, J + 1), V(I, J + 1), Col, {0, 0, 1});
				}
			}
		}

		void Building(Mesh& M, const City& C, const Frame& F, double X, double Y, double LX, double LY, double H, double Yaw,
			Color Wall, Color Roof, int RoofKind /*0 flat 1 gable 2 hip*/)
		{
			const Vec3 P = F.P(X, Y, 0);
			// The walls start half a metre below the lowest ground sampled, so no gap opens on a
			// slope, while the top is measured from the ground at the centre. With centre ground
			// 50, lowest 47 and H = 13, the block runs from 46.5 to 63 and is 16.5 m tall.
			const double Base = LowGround(C, P.X, P.Y, 0.5 * std::max(LX, LY)) - 0.5;
			const double Top = C.Grid.Height(P.X, P.Y) + H;
			// A flat roof is just the block's top in the roof colour. For the other kinds the top
			// keeps the wall colour and a separate roof solid starts at Top.
			AddBlock(M, {P.X, P.Y, Base}, LX, LY, Top - Base, F.Yaw + Yaw, Wall, RoofKind == 0 ? Roof : Wall);
			if (RoofKind == 1)
			{
				AddGable(M, {P.X, P.Y, Top}, LX, LY, 0.35 * std::min(LX, LY), F.Yaw + Yaw, Roof, Wall);
			}
			else if (RoofKind == 2)
			{
				AddHip(M, {P.X, P.Y, Top}, LX, LY, 0.3 * std::min(LX, LY), F.Yaw + Yaw, Roof);
			}
		}

		void Columns(Mesh& M, const City& C, const Frame& F, double X0, double X1, double Y, int N, double H, Color Col)
		{
			for (int I = 0; I < N; ++I)
			{
				// N columns leave N - 1 gaps. The max avoids dividing by zero, so N = 1 puts a
				// single column at X0.
				const Vec3 P = F.P(X0 + (X1 - X0) * I / std::max(1, N - 1), Y, 0);
				const double G = C.Grid.Height(P.X, P.Y);
				AddPrism(M, {P.X, P.Y, G - 0.3}, 0.55, 0.5, H + 0.3, 8, Col);
			}
		}

		// A wall that steps with the ground, in pieces of about 8 m.
		void GroundWall(Mesh& M, const City& C, Vec3 A, Vec3 B, double Thick, double H, Color Col, bool bCrenels)
		{
			const double L = std::hypot(B.X - A.X, B.Y - A.Y);
			const int N = std::max(1, int(std::ceil(L / 8.0)));
			for (int K = 0; K < N; ++K)
			{
				const double T0 = double(K) / N, T1 = double(K + 1) / N;
				const Vec3 P0{A.X + (B.X - A.X) * T0, A.Y + (B.Y - A.Y) * T0, 0};
				const Vec3 P1{A.X + (B.X - A.X) * T1, A.Y + (B.Y - A.Y) * T1, 0};
				const double G0 = C.Grid.Height(P0.X, P0.Y), G1 = C.Grid.Height(P1.X, P1.Y);
				// Each piece has a level top at the mean ground plus H and a foot 1.5 m below its
				// lower end. Ground 10 and 12 with H = 9 gives a piece from 8.5 to 20.
				const double Lo = std::min(G0, G1) - 1.5, Hi = 0.5 * (G0 + G1) + H;
				// Ext is a fraction of the piece that pushes both ends out by 0.6 of the
				// thickness, 1.8 m for a 3 m wall. Neighbouring pieces then overlap and corners
				// close. The lower bound of 1 m keeps the fraction finite on very short pieces.
				const double Ext = 0.6 * Thick / std::max(L / N, 1.0);
				const Vec3 Q0{P0.X - (P1.X - P0.X) * Ext, P0.Y - (P1.Y - P0.Y) * Ext, Lo};
				const Vec3 Q1{P1.X + (P1.X - P0.X) * Ext, P1.Y + (P1.Y - P0.Y) * Ext, Lo};
				AddWall(M, Q0, Q1, Thick, Hi - Lo, Col);
				if (bCrenels)
				{
					// One raised block per piece, from its middle over a fifth of its length: 1.5
					// m on a 7.5 m piece.
					const Vec3 Mid{(P0.X + P1.X) * 0.5, (P0.Y + P1.Y) * 0.5, Hi};
					AddWall(M, Mid, {Mid.X + (P1.X - P0.X) * 0.2, Mid.Y + (P1.Y - P0.Y) * 0.2, Hi}, Thick, 1.0, Col);
				}
			}
		}

		void Tower(Mesh& M, const City& C, double X, double Y, double R, double H, Color Wall, Color Roof, int Sides = 10)
		{
			// The foot goes 1 m below the lowest ground sampled, while H counts from the ground at
			// the centre, so a tower on a slope shows more wall downhill. The roof narrows from R
			// + 0.6 to a point: for R = 5 it is 7 m high.
			const double G = LowGround(C, X, Y, R) - 1.0;
			const double Top = C.Grid.Height(X, Y) + H;
			AddPrism(M, {X, Y, G}, R, R, Top - G, Sides, Wall);
			AddPrism(M, {X, Y, Top}, R + 0.6, 0.0, R * 1.4, Sides, Roof);
		}

		void Church(Mesh& M, const City& C, double X, double Y, double Yaw, double Scale, Color Wall, Color Roof, bool bDome)
		{
			// Two gabled blocks cross to form nave and transept, and the bell tower stands at the
			// local -x end. Nearly all sizes grow with Scale: at 0.8 the tower shaft rises 14.4 m
			// above its ground.
			const Frame F = MakeFrame(X, Y, Yaw);
			Building(M, C, F, 0, 0, 26 * Scale, 11 * Scale, 9 * Scale, 0, Wall, Roof, 1);
			Building(M, C, F, 6 * Scale, 0, 8 * Scale, 20 * Scale, 8 * Scale, 0, Wall, Roof, 1);
			const Vec3 T = F.P(-14 * Scale, 0, 0);
			const double G = C.Grid.Height(T.X, T.Y);
			AddBox(M, {T.X, T.Y, G - 0.5}, 5 * Scale, 5 * Scale, 18 * Scale + 0.5, Yaw, Wall);
			AddPyramid(M, {T.X, T.Y, G + 18 * Scale}, 5.4 * Scale, 5.4 * Scale, 7 * Scale, Yaw, Roof);
			if (bDome)
			{
				const Vec3 D = F.P(6 * Scale, 0, 0);
				const double GD = C.Grid.Height(D.X, D.Y) + 11 * Scale;
				// The drum runs from GD - 2 to GD + 1, exactly where the dome begins. Its height
				// of 3 is not scaled, so these three numbers must change together.
				AddPrism(M, {D.X, D.Y, GD - 2}, 4 * Scale, 4 * Scale, 3, 12, Wall);
				AddDome(M, {D.X, D.Y, GD + 1}, 4 * Scale, 4, 12, Roof);
			}
		}
	}

	double RoadSurfaceAt(const City& C, double X, double Y)
	{
		// On the bridges the road runs level between the embankments.
		const StreetNetwork& S = C.Streets;
		// The fallback of terrain plus 0.1 is returned only when no stretch is found. Otherwise
		// the nearest stretch wins however far away it is, so a point well off the road still gets
		// a road height.
		double Best = 1e18, Z = C.Grid.Height(X, Y) + 0.1;
		for (size_t I = 0; I < S.Stretches.size(); ++I)
		{
			const Stretch& St = S.Stretches[I];
			const StreetNode &A = S.Nodes[St.A], &B = S.Nodes[St.B];
			const double DX = B.X - A.X, DY = B.Y - A.Y, L2 = DX * DX + DY * DY;
			const double T = std::clamp(((X - A.X) * DX + (Y - A.Y) * DY) / L2, 0.0, 1.0);
			const double D = std::hypot(A.X + DX * T - X, A.Y + DY * T - Y);
			if (D < Best)
			{
				Best = D;
				// Interpolates between the end nodes' heights and not the terrain, which is what
				// keeps a bridge from dipping into the river bed.
				Z = A.Z + (B.Z - A.Z) * T;
			}
		}
		return Z;
	}

	// The two nodes must lie apart, since the direction is divided by the length. R is the
	// sideways unit vector, and Half reaches 3.5 m beyond the road on either side.
	void BuildBridge(Mesh& M, const City& C, const Stretch& St)
	{
		const StreetNode &A = C.Streets.Nodes[St.A], &B = C.Streets.Nodes[St.B];
		const double DX = B.X - A.X, DY = B.Y - A.Y, L = std::hypot(DX, DY);
		const double UX = DX / L, UY = DY / L, RX = -UY, RY = UX;
		const double Half = St.HalfWidth + 3.5;
		// Deck slab under the road, parapets, and piers in the river, between the
		// junctions at the two ends.
		const int N = 8;
		// Leaves 13 m free at each end, but never more than 30 percent of the length. At 100 m the
		// deck runs from 0.13 to 0.87 in eight pieces of 9.25 m; at 30 m it starts at 0.3.
		const double TA = std::min(0.3, 13.0 / L), TB = 1.0 - TA;
		for (int K = 0; K < N; ++K)
		{
			const double T0 = TA + (TB - TA) * K / N, T1 = TA + (TB - TA) * (K + 1) / N;
			const double Z0 = A.Z + (B.Z - A.Z) * T0, Z1 = A.Z + (B.Z - A.Z) * T1;
			const Vec3 P0{A.X + DX * T0, A.Y + DY * T0, 0}, P1{A.X + DX * T1, A.Y + DY * T1, 0};
			for (int Side = -1; Side <= 1; Side += 2)
			{
				// Each parapet piece has a level base 0.2 m below the lower road end. Adding the
				// height difference to 1.35 puts its top 1.15 m above the higher end, so a sloping
				// road never climbs over it.
				const Vec3 Q0{P0.X + RX * Half * Side, P0.Y + RY * Half * Side, std::min(Z0, Z1) - 0.2};
				const Vec3 Q1{P1.X + RX * Half * Side, P1.Y + RY * Half * Side, std::min(Z0, Z1) - 0.2};
				AddWall(M, Q0, Q1, 0.6, 1.35 + std::fabs(Z1 - Z0), Stone);
			}
			// The slab is 1.2 m thick and starts 1.3 m down, so its top stays 0.1 m under the
			// road. The extra 0.05 m of length overlaps neighbouring slabs to hide seams.
			const Vec3 Mid{(P0.X + P1.X) * 0.5, (P0.Y + P1.Y) * 0.5, std::min(Z0, Z1) - 1.3};
			AddBox(M, Mid, L * (TB - TA) / N + 0.05, 2 * Half, 1.2, std::atan2(DY, DX) * 180.0 / 3.14159265358979323846, DarkStone);
		}
		// The deck starts no later than 0.3 and ends no earlier than 0.7, so all three piers stand
		// under it on a bridge of any length.
		for (double T : {0.3, 0.5, 0.7})
		{
			const Vec3 P{A.X + DX * T, A.Y + DY * T, -3.0};
			const double Z = A.Z + (B.Z - A.Z) * T;
			// The pier rises from -3 to 1.3 m below the road: with the road at 5 it is 6.7 m tall
			// and ends at 3.7, level with the slab's underside.
			AddBox(M, P, 3.0, 2 * Half - 1.0, Z - 1.3 + 3.0, std::atan2(DY, DX) * 180.0 / 3.14159265358979323846, Stone);
		}
	}

	// Only appends to M. C.Landmarks must already be filled, since the blocks index it directly,
	// and row 0 has no block here.
	void BuildLandmarkModels(Mesh& M, const City& C)
	{
		const auto& L = C.Landmarks;
		// 1 Assembly Square: paving, fountain, a column.
		{
			const Frame F = MakeFrame(L[1].X, L[1].Y, 0);
			Plate(M, C, F, -32, -32, 32, 32, 0.16, Paving);
			const double G = C.Grid.Height(L[1].X, L[1].Y);
			AddPrism(M, {L[1].X, L[1].Y, G}, 6.0, 6.0, 0.7, 16, Stone);
			// The water lies 0.08 m below the basin's top and 0.6 m inside its edge, so the stone
			// rim stays visible.
			AddDisc(M, {L[1].X, L[1].Y, G + 0.62}, 5.4, 16, Water);
			AddPrism(M, {L[1].X, L[1].Y, G}, 0.9, 0.6, 3.2, 8, White);
			AddPrism(M, {L[1].X + 22, L[1].Y - 22, G}, 0.8, 0.7, 11, 10, White);
		}
		// 2 Public Garden: lawn, gravel paths, pavilion.
		{
			const Frame F = MakeFrame(L[2].X, L[2].Y, 0);
			Plate(M, C, F, -38, -38, 38, 38, 0.08, Grass);
			Plate(M, C, F, -38, -2.5, 38, 2.5, 0.14, Earth);
			Plate(M, C, F, -2.5, -38, 2.5, 38, 0.14, Earth);
			const double G = C.Grid.Height(L[2].X, L[2].Y);
			AddPrism(M, {L[2].X, L[2].Y, G}, 6.5, 6.5, 0.5, 8, Stone);
			for (int K = 0; K < 8; ++K)
			{
				const double A = K * 3.14159265358979323846 / 4.0;
				AddPrism(M, {L[2].X + 5.5 * std::cos(A), L[2].Y + 5.5 * std::sin(A), G + 0.5}, 0.25, 0.25, 3.5, 6, White);
			}
			AddPrism(M, {L[2].X, L[2].Y, G + 4.0}, 7.0, 0.0, 3.0, 8, Copper);
		}
		// 3 City Hall: a wide block with a portico and a small clock turret.
		{
			const Frame F = MakeFrame(L[3].X, L[3].Y, 0);
			Building(M, C, F, 0, 0, 28, 44, 13, 0, Plaster, Slate, 2);
			Building(M, C, F, -16, 0, 6, 18, 9, 0, White, Slate, 1);
			Columns(M, C, F, -19, -19, 0, 1, 9, White);
			for (int K = 0; K < 6; ++K)
			{
				const Vec3 P = F.P(-19, -8 + K * 3.2, 0);
				// Each column stands on its own ground and ends 9 m above it, the portico's wall
				// height; the other 0.3 m is buried.
				AddPrism(M, {P.X, P.Y, C.Grid.Height(P.X, P.Y) - 0.3}, 0.6, 0.5, 9.3, 8, White);
			}
			const double G = C.Grid.Height(L[3].X, L[3].Y);
			// The turret starts at G + 13 because the main block's top is also 13 above the ground
			// at the centre. Change one and the other must follow.
			AddBox(M, {L[3].X, L[3].Y, G + 13}, 5, 5, 7, 0, Plaster);
			AddPyramid(M, {L[3].X, L[3].Y, G + 20}, 5.5, 5.5, 4, 0, Copper);
			Plate(M, C, F, -32, -24, -20, 24, 0.16, Paving);
		}
		// 4 Cathedral: nave, transept, drum and dome, two bell towers.
		{
			// At yaw 90 the local x axis, along the nave, runs along world y. The bell towers at
			// local x = -22 therefore stand at the low-y end.
			const Frame F = MakeFrame(L[4].X, L[4].Y, 90);
			Building(M, C, F, 0, 0, 48, 18, 15, 0, Plaster, Terracotta, 1);
			Building(M, C, F, 4, 0, 16, 40, 14, 0, Plaster, Terracotta, 1);
			const double G = C.Grid.Height(L[4].X, L[4].Y);
			const Vec3 D = F.P(4, 0, 0);
			// The parts stack on one ground height: drum from 14 to 19, then a dome of radius 8.5,
			// whose crown at 27.5 is where the gold finial starts.
			AddPrism(M, {D.X, D.Y, G + 14}, 8.5, 8.5, 5, 16, Plaster);
			AddDome(M, {D.X, D.Y, G + 19}, 8.5, 5, 16, Copper);
			AddPrism(M, {D.X, D.Y, G + 27.5}, 0.8, 0.0, 4, 6, Gold);
			for (int S = -1; S <= 1; S += 2)
			{
				const Vec3 T = F.P(-22, 7.5 * S, 0);
				AddBox(M, {T.X, T.Y, G - 0.5}, 6, 6, 27, F.Yaw, Plaster);
				AddPyramid(M, {T.X, T.Y, G + 26.5}, 6.4, 6.4, 6, F.Yaw, Copper);
			}
			Plate(M, C, F, -40, -20, -26, 20, 0.16, Paving);
		}
		// 5 Courthouse: block with a colonnade and a pediment.
		{
			const Frame F = MakeFrame(L[5].X, L[5].Y, 0);
			Building(M, C, F, 0, 0, 30, 36, 12, 0, White, Slate, 0);
			for (int K = 0; K < 8; ++K)
			{
				const Vec3 P = F.P(-17, -14 + K * 4.0, 0);
				AddPrism(M, {P.X, P.Y, C.Grid.Height(P.X, P.Y) - 0.3}, 0.65, 0.55, 10.5, 8, White);
			}
			const Vec3 P = F.P(-17, 0, 0);
			AddGable(M, {P.X, P.Y, C.Grid.Height(P.X, P.Y) + 10.2}, 4.0, 32, 3.0, 90, White, White);
		}
		// 6 Alvena Mill, turned by -20 degrees: courtyard, hall, chimney, wheel on
		// its race, market stalls to the east.
		{
			const Frame F = MakeFrame(L[6].X, L[6].Y, -20);
			Plate(M, C, F, -30, -20, 10, 22, 0.15, Paving);
			Building(M, C, F, 2, 6, 14, 40, 9, 0, Stone, Terracotta, 1);
			Building(M, C, F, -18, -14, 16, 12, 7, 0, Plaster, Terracotta, 1);
			const Vec3 Ch = F.P(12, -18, 0);
			const double GC = C.Grid.Height(Ch.X, Ch.Y);
			AddPrism(M, {Ch.X, Ch.Y, GC - 0.5}, 1.9, 1.3, 30, 12, Terracotta);
			Plate(M, C, F, 10, -26, 14, 40, -1.2, Water); // the mill race along the hall
			const Vec3 W = F.P(11.5, 2, 0);
			// The wheel is built at the origin in its own mesh because AddWheel is given no yaw
			// here. Its corners are then turned with the mill and moved into place.
			Mesh Wheel;
			AddWheel(Wheel, {0, 0, 0}, 4.2, 1.6, 16, Wood, ClassFlat);
			for (TriRecord T : Wheel.Tris)
			{
				for (int V = 0; V < 3; ++V)
				{
					const double X = T.V[V * 3], Y = T.V[V * 3 + 1], Z = T.V[V * 3 + 2];
					const Vec3 Q = F.P(X, Y, 0);
					// F.P also adds the frame's origin, so that is taken off again to leave only
					// the rotation before the wheel's own position is added.
					T.V[V * 3] = float(Q.X - F.OX + W.X);
					T.V[V * 3 + 1] = float(Q.Y - F.OY + W.Y);
					T.V[V * 3 + 2] = float(Z + C.Grid.Height(W.X, W.Y) + 2.8);
				}
				M.Tris.push_back(T);
			}
			const Color Stall[3] = {{200, 60, 50}, {230, 200, 80}, {70, 120, 170}};
			for (int K = 0; K < 6; ++K)
			{
				// Two rows of three stalls: K = 4 gives x = -13 and y = 32. Colour follows the
				// column, so stalls with the same x match.
				const double X = -20 + (K % 3) * 7.0, Y = 24 + (K / 3) * 8.0;
				const Vec3 P = F.P(X, Y, 0);
				const double G = C.Grid.Height(P.X, P.Y);
				AddBox(M, {P.X, P.Y, G}, 4.0, 3.0, 2.2, F.Yaw, Wood);
				AddGable(M, {P.X, P.Y, G + 2.2}, 4.0, 3.4, 1.0, F.Yaw, Stall[K % 3], Stall[K % 3]);
			}
		}
		// 7 Korvel Fortress: walls and towers round the hill top, the gate in the
		// south wall, the citadel at the north end.
		{
			const double X0 = 270, X1 = 452, Y0 = 2, Y1 = 180;
			const Vec3 Cn[4] = {{X0, Y0, 0}, {X1, Y0, 0}, {X1, Y1, 0}, {X0, Y1, 0}};
			for (int K = 0; K < 4; ++K)
			{
				const Vec3 A = Cn[K], B = Cn[(K + 1) % 4];
				// Side 3 runs from high y to low y, so the wall stops at 86 and resumes at 70,
				// leaving 16 m open. The gate towers at 66 and 90 cover the cut ends, and the
				// continue skips the mid-side tower that the other three sides get.
				if (K == 3)
				{
					// The south wall (x = X0) with the gate opening near y = 78.
					GroundWall(M, C, A, {X0, 86, 0}, 3.0, 9.0, DarkStone, true);
					GroundWall(M, C, {X0, 70, 0}, B, 3.0, 9.0, DarkStone, true);
					Tower(M, C, X0, 66, 4.5, 13, DarkStone, Slate, 8);
					Tower(M, C, X0, 90, 4.5, 13, DarkStone, Slate, 8);
					const double G = C.Grid.Height(X0, 78);
					AddBox(M, {X0, 78, G + 6.5}, 3.4, 9, 4.0, 0, DarkStone);
					continue;
				}
				GroundWall(M, C, A, B, 3.0, 9.0, DarkStone, true);
				const Vec3 Mid = (A + B) * 0.5;
				Tower(M, C, Mid.X, Mid.Y, 5.0, 12, DarkStone, Slate, 8);
			}
			for (const Vec3& P : Cn)
			{
				Tower(M, C, P.X, P.Y, 6.5, 14, DarkStone, Slate, 10);
			}
			// Citadel: keep and its own wall.
			const Frame F = MakeFrame(430, 107, 0);
			Building(M, C, F, 0, 0, 22, 22, 20, 0, Stone, Slate, 0);
			for (int S = 0; S < 4; ++S)
			{
				// The 0.785 is about an eighth of a turn, which puts the turrets on the diagonals.
				// 15.5 m out gives offsets of about 11 m, right at the corners of the 22 m keep.
				const double A = S * 3.14159265358979323846 / 2.0 + 0.785;
				Tower(M, C, 430 + 15.5 * std::cos(A), 107 + 15.5 * std::sin(A), 2.6, 24, Stone, Slate, 8);
			}
			GroundWall(M, C, {405, 80, 0}, {405, 134, 0}, 2.0, 6.0, Stone, true);
			Building(M, C, MakeFrame(360, 60, 0), 0, 0, 30, 12, 7, 0, Stone, Terracotta, 1);
			Building(M, C, MakeFrame(340, 130, 0), 0, 0, 16, 26, 6, 0, Stone, Terracotta, 1);
			// With its origin at zero and no yaw, this frame's local coordinates are world
			// coordinates. The strip's y range of 70 to 86 matches the gate opening.
			Plate(M, C, MakeFrame(0, 0, 0), 276, 70, 420, 86, 0.12, Earth); // the road from the gate
		}
		// 8 Clock Tower with four dials centred 24.4 m above the ground at its
		// anchor, and a rampart wall beside it.
		{
			const double X = L[8].X, Y = L[8].Y, G = C.Grid.Height(X, Y);
			// The base goes 1 m below the lowest ground and the height makes up for it, so the
			// shaft ends at G + 29 on any slope, where the cornice starts.
			AddBox(M, {X, Y, LowGround(C, X, Y, 4) - 1.0}, 7, 7, G + 29 - LowGround(C, X, Y, 4) + 1.0, 0, Stone);
			AddBox(M, {X, Y, G + 29}, 8, 8, 1.0, 0, DarkStone);
			AddPyramid(M, {X, Y, G + 30}, 7.6, 7.6, 7, 0, Copper);
			const double DialZ = G + 24.4;
			const Vec3 Dirs[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
			for (const Vec3& D : Dirs)
			{
				// The shaft's faces are 3.5 m from its axis, so 3.56 sets each dial 6 cm in front
				// of the stone and stops the surfaces from flickering. The hands go another 2 cm
				// out for the same reason.
				const Vec3 Cc{X + D.X * 3.56, Y + D.Y * 3.56, DialZ};
				// U points sideways across the dial face. Together with z it spans the circle,
				// drawn as a fan of 16 triangles of radius 2.
				const Vec3 U{-D.Y, D.X, 0};
				for (int K = 0; K < 16; ++K)
				{
					const double A0 = K * 3.14159265358979323846 / 8.0, A1 = (K + 1) * 3.14159265358979323846 / 8.0;
					const Vec3 P0 = Cc + U * (2.0 * std::cos(A0)) + Vec3{0, 0, 2.0 * std::sin(A0)};
					const Vec3 P1 = Cc + U * (2.0 * std::cos(A1)) + Vec3{0, 0, 2.0 * std::sin(A1)};
					M.Add(Cc, P0, P1, White, D);
				}
				// The hands at ten past two.
				M.Quad(Cc + D * 0.02 + Vec3{0, 0, -0.08}, Cc + D * 0.02 + U * 1.2 + Vec3{0, 0, 0.5},
					Cc + D * 0.02 + U * 1.2 + Vec3{0, 0, 0.66}, Cc + D * 0.02 + Vec3{0, 0, 0.08}, Black, D);
				M.Quad(Cc + D * 0.02 + Vec3{-0.0, 0, -0.07}, Cc + D * 0.02 + Vec3{0, 0, 1.7}, Cc + D * 0.02 + U * 0.12 + Vec3{0, 0, 1.7},
					Cc + D * 0.02 + U * 0.12 + Vec3{0, 0, -0.07}, Black, D);
			}
			GroundWall(M, C, {X + 18, Y - 45, 0}, {X + 18, Y + 30, 0}, 4.0, 9.0, DarkStone, true);
			GroundWall(M, C, {X + 18, Y - 45, 0}, {X - 30, Y - 45, 0}, 4.0, 9.0, DarkStone, true);
			// Covers the corner where the two rampart walls meet.
			Tower(M, C, X + 18, Y - 45, 5.0, 12, DarkStone, Slate, 8);
		}
		// 9 Sefira Woods: a lookout on the hill top (the trees are details).
		{
			const double X = L[9].X, Y = L[9].Y;
			Tower(M, C, X, Y, 2.5, 9, Wood, Terracotta, 6);
		}
		// 10 Chapel of St Irene.
		Church(M, C, L[10].X, L[10].Y, 30, 0.55, White, Terracotta, false);
		// 11 Kelmiro: two churches south of the quarter's centre.
		Church(M, C, 265, -165, 0, 0.8, Plaster, Terracotta, true);
		Church(M, C, 292, -128, 90, 0.7, White, Copper, false);
		Plate(M, C, MakeFrame(277, -148, 0), -22, -22, 22, 22, 0.12, Paving);
		// 12 Velmora Station: hall, platforms and tracks to the west.
		{
			const Frame F = MakeFrame(L[12].X, L[12].Y, 0);
			Building(M, C, F, 14, 0, 14, 56, 10, 0, Plaster, Slate, 2);
			for (int K = 0; K < 3; ++K)
			{
				// Each K moves 11 m towards -x: platforms at 2 to 5, -9 to -6 and -20 to -17, each
				// with a track strip beside it. The lifts of 0.9 and 0.05 make the platform edge.
				Plate(M, C, F, 2 - K * 11, -34, 5 - K * 11, 34, 0.9, Paving);
				Plate(M, C, F, -3.5 - K * 11, -38, -0.5 - K * 11, 38, 0.05, {70, 64, 58});
			}
			const Vec3 Roof = F.P(-10, 0, 0);
			AddBox(M, {Roof.X, Roof.Y, C.Grid.Height(Roof.X, Roof.Y) + 5}, 26, 60, 0.4, 0, Slate);
		}
		// 13 Market Square: paving and a column with a statue.
		{
			const Frame F = MakeFrame(L[13].X, L[13].Y, 0);
			Plate(M, C, F, -34, -34, 34, 34, 0.16, Paving);
			const double G = C.Grid.Height(L[13].X, L[13].Y);
			AddBox(M, {L[13].X, L[13].Y, G}, 3, 3, 1.5, 0, Stone);
			AddPrism(M, {L[13].X, L[13].Y, G + 1.5}, 0.7, 0.6, 9, 10, White);
			AddSphere(M, {L[13].X, L[13].Y, G + 11.2}, 0.9, 0.9, 1.4, 1, Copper, ClassFlat);
			// The 90 degree turn lays the 34 m side along x, so the building fills y from 22 to
			// 34, flush with the edge of the paving.
			Building(M, C, F, 0, 28, 12, 34, 8, 90, Stone, Terracotta, 1);
		}
		// 14 General Hospital: an H of wings.
		{
			const Frame F = MakeFrame(L[14].X, L[14].Y, 0);
			Building(M, C, F, 0, -18, 60, 14, 14, 0, White, Terracotta, 2);
			Building(M, C, F, 0, 18, 60, 14, 14, 0, White, Terracotta, 2);
			// The wings' inner faces are at 11 m either side and the link reaches 12, so it runs 1
			// m into both and leaves no gap.
			Building(M, C, F, 0, 0, 14, 24, 17, 0, White, Slate, 0);
		}
		// 15 Velmaia Ruins: an excavated floor, wall stubs and column drums.
		{
			const Frame F = MakeFrame(L[15].X, L[15].Y, 0);
			Plate(M, C, F, -30, -30, 30, 30, 0.06, Earth);
			// A private generator with a fixed seed keeps the ruins the same for every city seed
			// and draws nothing from the main random stream.
			Rng R(1515);
			for (int K = 0; K < 14; ++K)
			{
				// Two rows of seven: K = 9 gives x = -7 and y = 10.
				const Vec3 P = F.P(-20 + (K % 7) * 6.5, (K < 7 ? -10 : 10), 0);
				AddPrism(M, {P.X, P.Y, C.Grid.Height(P.X, P.Y)}, 0.7, 0.7, R.Range(0.8, 5.5), 10, Stone);
			}
			GroundWall(M, C, F.P(-26, -22, 0), F.P(26, -22, 0), 1.2, 1.4, Stone, false);
			GroundWall(M, C, F.P(-26, 22, 0), F.P(10, 22, 0), 1.2, 0.9, Stone, false);
			GroundWall(M, C, F.P(-26, -22, 0), F.P(-26, 22, 0), 1.2, 2.1, Stone, false);
		}
		// 16 Daral Mansion with its garden wall.
		{
			const Frame F = MakeFrame(L[16].X, L[16].Y, 0);
			Building(M, C, F, 0, 0, 16, 22, 9, 0, {222, 196, 150}, Terracotta, 2);
			Plate(M, C, F, -26, -22, 26, 22, 0.07, Grass);
			GroundWall(M, C, F.P(-26, -22, 0), F.P(26, -22, 0), 0.6, 2.2, Plaster, false);
			GroundWall(M, C, F.P(-26, 22, 0), F.P(26, 22, 0), 0.6, 2.2, Plaster, false);
		}
		// 17 Music Museum, the former prison: a ring of wings round a yard, high walls.
		{
			const Frame F = MakeFrame(L[17].X, L[17].Y, 0);
			Building(M, C, F, -14, 0, 10, 40, 12, 0, {170, 150, 130}, Slate, 1);
			Building(M, C, F, 14, 0, 10, 40, 12, 0, {170, 150, 130}, Slate, 1);
			// The side wings' inner faces are 9 m from the centre, so this 18 m wing fits exactly
			// between them and closes one end of the yard.
			Building(M, C, F, 0, 15, 18, 10, 10, 0, {170, 150, 130}, Slate, 1);
			GroundWall(M, C, F.P(-30, -30, 0), F.P(30, -30, 0), 1.2, 6, DarkStone, false);
			GroundWall(M, C, F.P(-30, 30, 0), F.P(30, 30, 0), 1.2, 6, DarkStone, false);
			GroundWall(M, C, F.P(-30, -30, 0), F.P(-30, 30, 0), 1.2, 6, DarkStone, false);
			GroundWall(M, C, F.P(30, -30, 0), F.P(30, 30, 0), 1.2, 6, DarkStone, false);
			// Adds the offset straight to the world position, which meets the wall corner only
			// because this frame has no yaw.
			Tower(M, C, L[17].X - 30, L[17].Y - 30, 2.5, 10, DarkStone, Slate, 8);
		}
	}
}
