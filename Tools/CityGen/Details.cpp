/*
 * Fills the city with its small objects: street furniture, plants, vents and people as instances
 * of shared models, plus flat meshes for paint, flower beds and decks. BuildDetails runs the
 * placer's steps one after another; they read the terrain, streets, landmarks and roofs already in
 * the City and append to lists the placer holds, which are then moved into three files.
 * StretchFrame does the kerb geometry for one street stretch at a time. The steps draw from one
 * shared random stream, so adding or removing a draw shifts whatever is drawn later.
 * BuildStressInstances makes a single bulk file from its own seed instead.
 */
#include "CityGen.h"
#include "Landmarks.h"

#include <algorithm>
#include <cmath>

namespace CityGen
{
	namespace
	{
		constexpr double Pi = 3.14159265358979323846;

		// The foot is at the origin and the arm reaches out along local +x, so an instance's yaw
		// is the direction in which the lamp leans over the road.
		Mesh LampModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.14, 0.14, 0.5, 6, {60, 62, 66});
			AddPrism(M, {0, 0, 0.5}, 0.07, 0.06, 4.2, 6, {60, 62, 66}, ClassFlat, false);
			AddBox(M, {0.45, 0, 4.6}, 1.0, 0.08, 0.08, 0, {60, 62, 66});
			// The head hangs in the air, so it asks for the bottom face that AddBox leaves out by
			// default.
			AddBox(M, {0.9, 0, 4.45}, 0.45, 0.28, 0.16, 0, {250, 240, 200}, true);
			return M;
		}
		Mesh BenchModel()
		{
			Mesh M;
			const Color W{130, 90, 56}, I{50, 52, 56};
			AddBox(M, {0, 0, 0.42}, 0.45, 1.7, 0.06, 0, W, true);
			// The backrest is on the local +x side, so the bench faces -x; the yaw given in
			// Squares relies on this.
			AddBox(M, {0.22, 0, 0.5}, 0.06, 1.7, 0.45, 0, W);
			AddBox(M, {0, -0.75, 0}, 0.45, 0.08, 0.42, 0, I);
			AddBox(M, {0, 0.75, 0}, 0.45, 0.08, 0.42, 0, I);
			return M;
		}
		Mesh PlanterModel()
		{
			Mesh M;
			AddBox(M, {0, 0, 0}, 1.0, 1.0, 0.6, 0, {150, 140, 126});
			// Subdivision 0 leaves the bare icosahedron of 20 triangles, which keeps a model with
			// many instances small.
			AddSphere(M, {0, 0, 0.9}, 0.5, 0.5, 0.45, 0, {70, 130, 60}, ClassSmooth);
			return M;
		}
		Mesh HeaterModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.25, 0.05, 0.2, 6, {90, 92, 96}, ClassFlat, false);
			AddPrism(M, {0, 0, 0.2}, 0.05, 0.05, 2.0, 6, {150, 152, 156}, ClassSmooth, false);
			// A top radius of 0 closes the prism to a point, which makes a cone; the pine,
			// umbrella and kiosk use the same trick.
			AddPrism(M, {0, 0, 2.2}, 0.45, 0.0, 0.3, 6, {150, 152, 156}, ClassSmooth, false);
			return M;
		}
		Mesh BollardModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.11, 0.1, 0.9, 6, {56, 58, 62}, ClassSmooth);
			return M;
		}
		Mesh KioskModel()
		{
			Mesh M;
			AddBox(M, {0, 0, 0}, 2.4, 2.4, 2.5, 0, {60, 100, 80});
			// The roof is 2.8 m wide over a 2.4 m body, so the eaves stand out 0.2 m on each side.
			AddHip(M, {0, 0, 2.5}, 2.8, 2.8, 1.0, 0, {180, 60, 50});
			// The awning spans x from -1.8 to -1.2, where it meets the kiosk's wall.
			AddBox(M, {-1.5, 0, 1.8}, 0.6, 2.6, 0.08, 0, {220, 200, 120}, true);
			AddPrism(M, {0, 0, 3.5}, 0.1, 0.0, 0.5, 6, {220, 200, 120});
			return M;
		}
		Mesh UmbrellaModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.3, 0.3, 0.05, 8, {80, 80, 80});
			AddPrism(M, {0, 0, 0.05}, 0.04, 0.04, 2.2, 6, {200, 200, 200}, ClassFlat, false);
			// Caps stay on here, unlike the pole, so that the canopy is closed when seen from
			// below.
			AddPrism(M, {0, 0, 2.0}, 1.6, 0.0, 0.6, 8, {236, 232, 220}, ClassSmooth);
			return M;
		}
		Mesh GrassModel()
		{
			Mesh M;
			AddPyramid(M, {0, 0, 0}, 0.12, 0.12, 0.35, 20, {88, 140, 62});
			AddPyramid(M, {0.08, 0.05, 0}, 0.1, 0.1, 0.25, 50, {104, 152, 70});
			AddPyramid(M, {-0.06, 0.07, 0}, 0.1, 0.1, 0.3, 5, {96, 146, 66});
			return M;
		}
		Mesh HedgeModel(Color C)
		{
			Mesh M; // 1 m cube, scaled per instance
			AddBox(M, {0, 0, 0}, 1.0, 1.0, 1.0, 0, C);
			// The smaller top box starts 2 cm inside the cube and ends at 1.04, so no two faces
			// coincide. Height scales with the instance: a scale of 2.0 gives a hedge 2.08 m tall.
			AddBox(M, {0, 0, 0.98}, 0.9, 0.9, 0.06, 0, C);
			return M;
		}
		Mesh PlaneTreeModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.22, 0.16, 3.2, 6, {110, 90, 70}, ClassFlat, false);
			// One subdivision turns the 20 faces into 80 for the broad crown; the trunk ends at
			// 3.2 m, inside the ellipsoid that starts at 2.6 m.
			AddSphere(M, {0, 0, 5.2}, 3.0, 3.0, 2.6, 1, {84, 128, 60}, ClassSmooth);
			return M;
		}
		Mesh CypressModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.15, 0.1, 1.2, 5, {100, 80, 60}, ClassFlat, false);
			AddSphere(M, {0, 0, 4.6}, 1.0, 1.0, 3.8, 0, {46, 82, 48}, ClassSmooth);
			AddSphere(M, {0, 0, 7.6}, 0.6, 0.6, 1.6, 0, {46, 82, 48}, ClassSmooth);
			return M;
		}
		Mesh PineModel()
		{
			Mesh M;
			AddPrism(M, {0, 0, 0}, 0.25, 0.15, 3.0, 6, {96, 72, 52}, ClassFlat, false);
			// The three cones overlap (2.5 to 6.5, 5.0 to 8.5, 7.4 to 10.4 m), so no gap shows
			// between the tiers, and the trunk's open top at 3.0 m is hidden in the lowest.
			AddPrism(M, {0, 0, 2.5}, 2.6, 0.0, 4.0, 8, {40, 86, 52}, ClassSmooth);
			AddPrism(M, {0, 0, 5.0}, 2.0, 0.0, 3.5, 8, {44, 94, 56}, ClassSmooth);
			AddPrism(M, {0, 0, 7.4}, 1.3, 0.0, 3.0, 8, {50, 102, 60}, ClassSmooth);
			return M;
		}
		Mesh VentModel()
		{
			Mesh M;
			AddBox(M, {0, 0, 0}, 1.0, 0.8, 0.9, 0, {150, 152, 150});
			AddBox(M, {0, 0, 0.9}, 0.7, 0.5, 0.12, 0, {110, 112, 110});
			return M;
		}

		// Narrows to the record's floats. The values are matched by position, so their order must
		// stay that of InstRecord; scales left out mean full size.
		InstRecord Inst(double X, double Y, double Z, double Yaw, double SX = 1, double SY = 1, double SZ = 1)
		{
			return {float(X), float(Y), float(Z), float(Yaw), float(SX), float(SY), float(SZ)};
		}

		const Color White{236, 236, 232}; // road markings

		// One stretch as the kerbside details see it: its direction, its right-hand
		// side, the road height at a point, and how close a point is to a junction.
		struct StretchFrame
		{
			// The frame holds references, so the city, the stretch lists and the signal flags must
			// outlive it; AlongStreets keeps them for the whole loop.
			const StreetNetwork& S;
			const std::vector<std::vector<int>>& At;
			const std::vector<char>& Lit;
			const Terrain& Grid;
			const Stretch& St;
			const StreetNode &A, &B;
			// D is the vector from A to B, U its unit vector and R the unit vector to the right.
			// With x north and y east, a stretch heading north has U = (1, 0) and R = (0, 1),
			// which is east.
			const double DX, DY, Len, UX, UY, RX, RY;

			// Members are initialised in the order they are declared, and each one here builds on
			// those before it, so the declarations above must not be reordered. The two nodes must
			// lie apart, since U divides by Len.
			StretchFrame(const City& C, const std::vector<std::vector<int>>& InAt, const std::vector<char>& InLit, size_t I)
				: S(C.Streets), At(InAt), Lit(InLit), Grid(C.Grid), St(S.Stretches[I]), A(S.Nodes[St.A]), B(S.Nodes[St.B]),
				  DX(B.X - A.X), DY(B.Y - A.Y), Len(std::hypot(DX, DY)), UX(DX / Len), UY(DY / Len), RX(-UY), RY(UX)
			{
			}

			double Ground(double X, double Y) const { return Grid.Height(X, Y); }
			// Height of the road at fraction T along the stretch, carried across to the point (PX, PY).
			double Z(double T, double PX, double PY) const
			{
				const double Zc = A.Z + (B.Z - A.Z) * T;
				// Beside the road the terrain's rise from the centre line is added to the road's
				// own height: with the road at 10.0, ground 4.0 under the centre and 4.3 at the
				// point, the result is 10.3. A bridge deck ignores the ground below it.
				return St.bBridge ? Zc : Zc + Ground(PX, PY) - Ground(A.X + DX * T, A.Y + DY * T);
			}
			bool NearJunction(double PX, double PY, double Gap) const
			{
				for (int N : {St.A, St.B})
				{
					const double D = std::hypot(S.Nodes[N].X - PX, S.Nodes[N].Y - PY);
					// Two nodes joined in a bend do not count as a junction; three or more
					// stretches do. With a half width of 5 and a gap of 4 the clear radius is 12.5
					// m. A signal keeps 14 m clear whatever the gap, which leaves room for the
					// zebra crossing.
					if ((At[N].size() >= 3 && D < St.HalfWidth + 3.5 + Gap) || (Lit[N] && D < 14.0))
					{
						return true;
					}
				}
				return false;
			}

			void AddLampsAndTrees(DetailKind& Lamp, DetailKind& Plane, DetailKind& Planter, Rng& R) const;
			void AddCentreDashes(Mesh& Marks) const;
			void AddZebraCrossings(Mesh& Marks) const;
			void AddEmbankmentFurniture(DetailKind& Bench, DetailKind& Umbrella, DetailKind& Heater, DetailKind& Bollard) const;
		};

		// Gathers the detail kinds and the flat meshes of the three detail files,
		// one placement step at a time.
		struct DetailPlacer
		{
			// The placer is built as an aggregate from {C, R, C.Landmarks}, so these three
			// references must stay first and in this order.
			const City& C;
			Rng& R;
			const std::vector<Landmark>& L;
			DetailKind Lamp{"lamp", LampModel(), {}}, Bench{"bench", BenchModel(), {}}, Planter{"planter", PlanterModel(), {}},
				Heater{"heater", HeaterModel(), {}}, Bollard{"bollard", BollardModel(), {}}, Kiosk{"kiosk", KioskModel(), {}},
				Umbrella{"umbrella", UmbrellaModel(), {}};
			DetailKind Grass{"grass", GrassModel(), {}}, HedgeLow{"hedge_low", HedgeModel({60, 110, 54}), {}},
				HedgeTall{"hedge_tall", HedgeModel({48, 96, 50}), {}}, Plane{"tree_plane", PlaneTreeModel(), {}},
				Cypress{"tree_cypress", CypressModel(), {}}, Pine{"tree_pine", PineModel(), {}};
			DetailKind Vent{"vent", VentModel(), {}};
			// Filled by People, one kind per figure model, because the models come from
			// BuildPerson at run time.
			std::vector<DetailKind> PersonKinds;
			// Each mesh becomes the tile of one file: Marks for Furniture, Paths for Greenery,
			// Terraces for People. All three need triangles, or BuildDetails adds no file.
			Mesh Marks, Paths, Terraces;

			double Ground(double X, double Y) const { return C.Grid.Height(X, Y); }
			void AlongStreets();
			void Squares();
			void Garden();
			void TallHedges();
			void Woods();
			void GrassPatches();
			void RoofVents();
			void FrontHedgesAndPlinths();
			void People();
		};
	}

	// Lamps on both kerbs, with plane trees (or planters) between them.
	void StretchFrame::AddLampsAndTrees(DetailKind& Lamp, DetailKind& Plane, DetailKind& Planter, Rng& R) const
	{
		for (int Side = -1; Side <= 1; Side += 2)
		{
			const double Off = St.HalfWidth + 0.6;
			// The two kerbs are staggered by 12.5 m, half the 25 m pitch: lamps stand at 5, 30, 55
			// on the right and 17.5, 42.5 on the left.
			for (double D = Side > 0 ? 5.0 : 17.5; D < Len - 4.0; D += 25.0)
			{
				const double PX = A.X + UX * D + RX * Off * Side, PY = A.Y + UY * D + RY * Off * Side;
				if (NearJunction(PX, PY, 4.0))
				{
					// A lamp dropped here takes its tree or planter with it and uses no random
					// draw.
					continue;
				}
				// Points the model's +x arm back across the kerb: on the right of a northbound
				// stretch R * Side is (0, 1), so the yaw is -90, west towards the road.
				const double Yaw = std::atan2(-RY * Side, -RX * Side) * 180.0 / Pi;
				Lamp.Instances.push_back(Inst(PX, PY, Z(D / Len, PX, PY) + 0.12, Yaw));
				if (!St.bBridge && St.Class == RoadClass::Arterial)
				{
					// Lamps on one kerb are 25 m apart, so the tree stands 1 m past the midpoint
					// between two of them.
					const double TD = D + 13.5;
					if (TD < Len - 6.0)
					{
						const double TX = A.X + UX * TD + RX * (St.HalfWidth + 2.2) * Side;
						const double TY = A.Y + UY * TD + RY * (St.HalfWidth + 2.2) * Side;
						if (!NearJunction(TX, TY, 6.0))
						{
							const double Sc = R.Range(0.8, 1.15);
							Plane.Instances.push_back(Inst(TX, TY, Z(TD / Len, TX, TY) + 0.05, R.Range(0, 360), Sc, Sc, Sc));
						}
					}
				}
				else if (!St.bBridge && R.Chance(0.5))
				{
					const double TD = D + 12.5;
					const double TX = A.X + UX * TD + RX * (St.HalfWidth + 2.4) * Side;
					const double TY = A.Y + UY * TD + RY * (St.HalfWidth + 2.4) * Side;
					if (TD < Len - 6.0 && !NearJunction(TX, TY, 6.0))
					{
						const double Sc = R.Range(0.7, 1.0);
						Plane.Instances.push_back(Inst(TX, TY, Z(TD / Len, TX, TY) + 0.05, R.Range(0, 360), Sc, Sc, Sc));
					}
				}
				else if (!St.bBridge && R.Chance(0.3))
				{
					const double TD = D + 13.5;
					const double TX = A.X + UX * TD + RX * (St.HalfWidth + 1.4) * Side;
					const double TY = A.Y + UY * TD + RY * (St.HalfWidth + 1.4) * Side;
					if (TD < Len - 6.0 && !NearJunction(TX, TY, 4.0))
					{
						Planter.Instances.push_back(Inst(TX, TY, Z(TD / Len, TX, TY) + 0.12, 0));
					}
				}
			}
		}
	}

	// Centre dashes on the arterials.
	void StretchFrame::AddCentreDashes(Mesh& Marks) const
	{
		// Dashes are 3 m long with 9 m gaps. The last one starts before Len - 8, so it ends at
		// least 5 m short of the node.
		for (double D = 8.0; D < Len - 8.0; D += 12.0)
		{
			const double T0 = D / Len, T1 = (D + 3.0) / Len;
			const double X0 = A.X + DX * T0, Y0 = A.Y + DY * T0, X1 = A.X + DX * T1, Y1 = A.Y + DY * T1;
			// Both ends are tested, so a dash that would merely reach into a junction is dropped
			// whole.
			if (NearJunction(X0, Y0, 3.0) || NearJunction(X1, Y1, 3.0))
			{
				continue;
			}
			const double W = 0.08;
			// The 2 cm lift keeps the paint from lying in the same plane as the road, where the
			// two would flicker.
			Marks.Quad({X0 - RX * W, Y0 - RY * W, Z(T0, X0, Y0) + 0.02}, {X1 - RX * W, Y1 - RY * W, Z(T1, X1, Y1) + 0.02},
				{X1 + RX * W, Y1 + RY * W, Z(T1, X1, Y1) + 0.02}, {X0 + RX * W, Y0 + RY * W, Z(T0, X0, Y0) + 0.02}, White, {0, 0, 1});
		}
	}

	// Zebra crossings at the signals, just outside the junction.
	void StretchFrame::AddZebraCrossings(Mesh& Marks) const
	{
		for (int End = 0; End < 2; ++End)
		{
			const int N = End == 0 ? St.A : St.B;
			if (!Lit[N])
			{
				continue;
			}
			// The widest stretch at the node sets the junction's radius, so a narrow street's
			// crossing also stays clear of a wide cross street.
			double Rj = 0;
			for (int K : At[N])
			{
				Rj = std::max(Rj, S.Stretches[K].HalfWidth + 3.5);
			}
			// Gives the near edge as seen from node A, with 0.6 m between crossing and junction at
			// either end. With Rj 8.5 and Len 100 the crossings run from 9.1 to 12.1 and from 87.9
			// to 90.9.
			const double D0 = End == 0 ? Rj + 0.6 : Len - Rj - 3.6;
			// A stretch too short to hold the 3 m crossing gets none at this end.
			if (D0 < 0 || D0 + 3.0 > Len)
			{
				continue;
			}
			// Bars are 0.5 m wide, one per metre, with their long side along the road. A half
			// width of 4 gives eight bars, starting at -3.7 up to 3.3.
			for (double O = -St.HalfWidth + 0.3; O < St.HalfWidth - 0.4; O += 1.0)
			{
				const double T0 = D0 / Len, T1 = (D0 + 3.0) / Len;
				// Each corner takes its own height, so the bars follow the road's slope and the
				// fall of the ground across it.
				auto P = [&](double T, double Lat)
				{
					const double PX = A.X + DX * T + RX * Lat, PY = A.Y + DY * T + RY * Lat;
					return Vec3{PX, PY, Z(T, PX, PY) + 0.02};
				};
				Marks.Quad(P(T0, O), P(T1, O), P(T1, O + 0.5), P(T0, O + 0.5), White, {0, 0, 1});
			}
		}
	}

	// Benches and bollards along the embankments, on the river side.
	void StretchFrame::AddEmbankmentFurniture(DetailKind& Bench, DetailKind& Umbrella, DetailKind& Heater,
		DetailKind& Bollard) const
	{
		const double Mid = 0.5;
		const double MX = A.X + DX * Mid, MY = A.Y + DY * Mid;
		// RiverCentreX gives the river's x at the same y, so the vector to the river has no y part
		// and its dot product with R is just the x term. A positive result puts the river on the
		// right.
		const double Side = (RiverCentreX(MY) - MX) * RX + 0.0 > 0 ? 1.0 : -1.0;
		const double PX = MX + RX * (St.HalfWidth + 2.6) * Side, PY = MY + RY * (St.HalfWidth + 2.6) * Side;
		Bench.Instances.push_back(Inst(PX, PY, Z(Mid, PX, PY) + 0.12, std::atan2(UY, UX) * 180.0 / Pi));
		// Café tables by the river in the centre.
		if (std::fabs(MY) < 320.0 && St.Name >= 0 && S.Names[St.Name] == "Alvena Embankment")
		{
			for (double D = 4.0; D < Len - 4.0; D += 7.0)
			{
				const double TX = A.X + UX * D + RX * (St.HalfWidth + 1.8) * Side, TY = A.Y + UY * D + RY * (St.HalfWidth + 1.8) * Side;
				if (NearJunction(TX, TY, 3.0))
				{
					continue;
				}
				Umbrella.Instances.push_back(Inst(TX, TY, Z(D / Len, TX, TY) + 0.12, 0, 0.8, 0.8, 1.0));
				// The heater stands 2.5 m further along but takes the umbrella's height, so the
				// pair is level.
				Heater.Instances.push_back(Inst(TX + UX * 2.5, TY + UY * 2.5, Z(D / Len, TX, TY) + 0.12, 0));
			}
		}
		else
		{
			for (double D = 15.0; D < Len - 15.0; D += 30.0)
			{
				const double BX = A.X + UX * D + RX * (St.HalfWidth + 2.6) * Side, BY = A.Y + UY * D + RY * (St.HalfWidth + 2.6) * Side;
				Bench.Instances.push_back(Inst(BX, BY, Z(D / Len, BX, BY) + 0.12, std::atan2(UY, UX) * 180.0 / Pi));
			}
		}
		for (double D = 3.0; D < Len - 3.0; D += 6.0)
		{
			const double BX = A.X + UX * D + RX * (St.HalfWidth + 3.2) * Side, BY = A.Y + UY * D + RY * (St.HalfWidth + 3.2) * Side;
			Bollard.Instances.push_back(Inst(BX, BY, Z(D / Len, BX, BY) + 0.12, 0));
		}
	}

	// Along the streets: lamps on both kerbs, plane trees between them, centre
	// dashes on the arterials, zebra crossings at the signals.
	void DetailPlacer::AlongStreets()
	{
		const StreetNetwork& S = C.Streets;
		const auto At = S.NodeStretches();
		// One flag per node, so that the junction tests need not search the list of signals.
		std::vector<char> Lit(S.Nodes.size(), 0);
		for (auto [N, G] : S.Lights)
		{
			Lit[N] = 1;
		}
		for (size_t I = 0; I < S.Stretches.size(); ++I)
		{
			const StretchFrame F(C, At, Lit, I);
			const Stretch& St = F.St;
			if (St.Class != RoadClass::Lane)
			{
				F.AddLampsAndTrees(Lamp, Plane, Planter, R);
			}
			if (St.Class == RoadClass::Arterial)
			{
				F.AddCentreDashes(Marks);
			}
			// Runs for lanes too; it draws nothing at an end without a signal.
			F.AddZebraCrossings(Marks);
			if (St.Name >= 0 && (S.Names[St.Name] == "Alvena Embankment" || S.Names[St.Name] == "Millrace Embankment"))
			{
				F.AddEmbankmentFurniture(Bench, Umbrella, Heater, Bollard);
			}
		}
	}

	// Squares and the garden: benches, kiosks, café terraces with umbrellas and
	// heaters, flower beds, hedges, grass.
	void DetailPlacer::Squares()
	{
		struct Square
		{
			int Landmark;
			double Half;
		};
		// The first number is an index into the landmark table, the second the square's half size
		// in metres. The steps here use indices up to 17, so the table must be filled, in its
		// fixed order, before any of them runs.
		for (const Square& Q : {Square{1, 30}, Square{13, 32}, Square{2, 36}})
		{
			const double CX = L[Q.Landmark].X, CY = L[Q.Landmark].Y;
			for (int K = 0; K < 24; ++K)
			{
				const double A = 2 * Pi * K / 24;
				const double PX = CX + std::cos(A) * Q.Half * 0.75, PY = CY + std::sin(A) * Q.Half * 0.75;
				// Benches stand every 15 degrees on a circle of 0.75 * Half (22.5 m for a half
				// size of 30). The yaw equals the angle, which turns the backrest outward and the
				// seat to the centre.
				Bench.Instances.push_back(Inst(PX, PY, Ground(PX, PY) + 0.16, A * 180 / Pi));
				if (K % 2 == 0)
				{
					const double BX = CX + std::cos(A) * Q.Half * 0.97, BY = CY + std::sin(A) * Q.Half * 0.97;
					Planter.Instances.push_back(Inst(BX, BY, Ground(BX, BY) + 0.16, 0));
				}
			}
			for (int K = 0; K < 3; ++K)
			{
				const double PX = CX + Q.Half * 0.55, PY = CY - Q.Half * 0.5 + K * Q.Half * 0.5;
				Kiosk.Instances.push_back(Inst(PX, PY, Ground(PX, PY) + 0.16, 0));
			}
			// A café terrace: a wooden deck with tables under umbrellas and heaters.
			const double TX = CX - Q.Half * 0.55, TY = CY;
			for (int I = 0; I < 2; ++I)
			{
				for (int J = 0; J < 5; ++J)
				{
					const double X0 = TX - 6 + I * 6, Y0 = TY - 15 + J * 6;
					// Each 6 m deck is level at the ground height of its own middle, so on a slope
					// the ten decks form steps. The umbrella and heater use the same height and
					// stand on the deck.
					const double G = Ground(X0 + 3, Y0 + 3) + 0.22;
					Terraces.Quad({X0, Y0, G}, {X0 + 6, Y0, G}, {X0 + 6, Y0 + 6, G}, {X0, Y0 + 6, G}, {150, 110, 72}, {0, 0, 1});
					Umbrella.Instances.push_back(Inst(X0 + 3, Y0 + 3, G, 0));
					Heater.Instances.push_back(Inst(X0 + 0.8, Y0 + 0.8, G, 0));
				}
			}
			for (int K = 0; K < 4; ++K)
			{
				const double A = Pi / 4 + K * Pi / 2;
				const double PX = CX + std::cos(A) * Q.Half * 0.45, PY = CY + std::sin(A) * Q.Half * 0.45;
				const double G = Ground(PX, PY) + 0.2;
				for (int J = 0; J < 8; ++J)
				{
					const double A0 = 2 * Pi * J / 8, A1 = 2 * Pi * (J + 1) / 8;
					// Eight triangles fan out from the centre to make a level bed of 3 m radius;
					// neighbouring beds alternate in colour.
					Paths.Add({PX, PY, G}, {PX + 3 * std::cos(A0), PY + 3 * std::sin(A0), G}, {PX + 3 * std::cos(A1), PY + 3 * std::sin(A1), G},
						K % 2 ? Color{200, 60, 90} : Color{230, 190, 60}, {0, 0, 1});
				}
				HedgeLow.Instances.push_back(Inst(PX, PY + 4.5, G - 0.1, 0, 6.0, 0.8, 0.7));
				HedgeLow.Instances.push_back(Inst(PX, PY - 4.5, G - 0.1, 0, 6.0, 0.8, 0.7));
			}
		}
	}

	// The garden's hedged paths and plane trees.
	void DetailPlacer::Garden()
	{
		const double CX = L[2].X, CY = L[2].Y;
		for (double D = -36; D <= 36; D += 4)
		{
			for (int S2 = -1; S2 <= 1; S2 += 2)
			{
				// Pieces are 3.6 m long at a 4 m pitch, which leaves 0.4 m openings. The second
				// row is turned 90 degrees to follow the other path.
				HedgeLow.Instances.push_back(Inst(CX + D, CY + 3.6 * S2, Ground(CX + D, CY + 3.6 * S2), 0, 3.6, 0.8, 0.8));
				HedgeLow.Instances.push_back(Inst(CX + 3.6 * S2, CY + D, Ground(CX + 3.6 * S2, CY + D), 90, 3.6, 0.8, 0.8));
			}
		}
		for (int K = 0; K < 40; ++K)
		{
			const double PX = CX + R.Range(-35, 35), PY = CY + R.Range(-35, 35);
			// Keeps the trees 8 m off both path axes. About (27 / 35) squared of the 40 tries
			// pass, so some 24 trees remain.
			if (std::fabs(PX - CX) < 8 || std::fabs(PY - CY) < 8)
			{
				continue;
			}
			const double Sc = R.Range(0.8, 1.2);
			Plane.Instances.push_back(Inst(PX, PY, Ground(PX, PY), R.Range(0, 360), Sc, Sc, Sc));
		}
	}

	// Tall hedges round the mansion, the hospital and the museum.
	void DetailPlacer::TallHedges()
	{
		for (int Li : {16, 14, 17, 3})
		{
			const double CX = L[Li].X, CY = L[Li].Y, H = Li == 14 ? 40 : 33;
			// D is the start of a piece and D + 2 its centre. With H at 40 this gives twenty 4 m
			// pieces per side, end to end from -40 to 40.
			for (double D = -H; D < H; D += 4)
			{
				for (int S2 = -1; S2 <= 1; S2 += 2)
				{
					HedgeTall.Instances.push_back(Inst(CX + D + 2, CY + H * S2, Ground(CX + D + 2, CY + H * S2), 0, 4.0, 1.2, 2.0));
					HedgeTall.Instances.push_back(Inst(CX + H * S2, CY + D + 2, Ground(CX + H * S2, CY + D + 2), 90, 4.0, 1.2, 2.0));
				}
			}
		}
	}

	// Kelmiro and the chapel's hill: cypresses; the woods: pines.
	void DetailPlacer::Woods()
	{
		for (int K = 0; K < 1200; ++K)
		{
			double PX, PY;
			if (K < 700)
			{
				PX = R.Range(230, 540);
				PY = R.Range(-320, -45);
			}
			else
			{
				// The square root spreads the points evenly over the disc. Without it half of them
				// would fall within half the radius, which is a quarter of the area.
				const double A = R.Range(0, 2 * Pi), D = std::sqrt(R.Uniform()) * 70;
				PX = L[10].X + D * std::cos(A);
				PY = L[10].Y + D * std::sin(A);
			}
			const double Sc = R.Range(0.8, 1.25);
			// Sunk 0.1 m so that the foot does not float where the ground slopes.
			Cypress.Instances.push_back(Inst(PX, PY, Ground(PX, PY) - 0.1, 0, Sc, Sc, Sc));
		}
		for (int K = 0; K < 2000; ++K)
		{
			// The first 1400 pines fill a disc of 150 m round a landmark, the other 600 a wider
			// one of 210 m round a fixed point, so the second wood is much thinner.
			const bool bWood = K < 1400;
			const double A = R.Range(0, 2 * Pi), D = std::sqrt(R.Uniform()) * (bWood ? 150 : 210);
			const double PX = (bWood ? L[9].X : -700) + D * std::cos(A), PY = (bWood ? L[9].Y : 600) + D * std::sin(A);
			// Leaves a clearing of 12 m round the landmark; a rejected tree is not replaced.
			if (bWood && std::hypot(PX - L[9].X, PY - L[9].Y) < 12)
			{
				continue;
			}
			const double Sc = R.Range(0.7, 1.3);
			Pine.Instances.push_back(Inst(PX, PY, Ground(PX, PY) - 0.1, R.Range(0, 360), Sc, Sc, Sc * R.Range(0.9, 1.2)));
		}
	}

	// Grass tufts in the garden, the two woods and round the mill.
	void DetailPlacer::GrassPatches()
	{
		for (int K = 0; K < 20000; ++K)
		{
			double PX, PY;
			// Cycling through the four areas gives each one 5000 tufts, whatever its size, so the
			// smaller areas look denser.
			const int Where = K % 4;
			if (Where == 0)
			{
				PX = L[2].X + R.Range(-37, 37);
				PY = L[2].Y + R.Range(-37, 37);
			}
			else if (Where == 1)
			{
				const double A = R.Range(0, 2 * Pi), D = std::sqrt(R.Uniform()) * 150;
				PX = L[9].X + D * std::cos(A);
				PY = L[9].Y + D * std::sin(A);
			}
			else if (Where == 2)
			{
				const double A = R.Range(0, 2 * Pi), D = std::sqrt(R.Uniform()) * 210;
				PX = -700 + D * std::cos(A);
				PY = 600 + D * std::sin(A);
			}
			else
			{
				const double A = R.Range(0, 2 * Pi), D = std::sqrt(R.Uniform()) * 58;
				PX = L[6].X + D * std::cos(A) - 20;
				PY = L[6].Y + D * std::sin(A) - 30;
			}
			const double Sc = R.Range(0.7, 1.4);
			Grass.Instances.push_back(Inst(PX, PY, Ground(PX, PY) + 0.02, R.Range(0, 360), Sc, Sc, Sc));
		}
	}

	// Roof vents on the flat roofs.
	void DetailPlacer::RoofVents()
	{
		for (const Vec3& Roof : C.FlatRoofs)
		{
			const int N = R.Int(2, 5);
			for (int K = 0; K < N; ++K)
			{
				// The offset is at most 3 m each way from the stored roof point. Vents turn in
				// quarter steps of the world axes, not with the building.
				Vent.Instances.push_back(Inst(Roof.X + R.Range(-3, 3), Roof.Y + R.Range(-3, 3), Roof.Z, R.Int(0, 3) * 90.0));
			}
		}
	}

	void DetailPlacer::FrontHedgesAndPlinths()
	{
		// Hedges of the front gardens.
		for (const InstRecord& H : C.FrontHedges)
		{
			// These records come ready made; their scales are in metres because the hedge model is
			// a 1 m cube.
			HedgeLow.Instances.push_back(H);
		}
		// Stone plinths for the figures in the squares.
		for (int Li : {1, 13, 4, 3})
		{
			const double PX = L[Li].X - 12, PY = L[Li].Y + 12, G = Ground(PX, PY);
			// Starts 0.2 m below ground to hide the edge on uneven terrain, so the top is 1.1 m
			// above it. The plinths are tile triangles, not instances.
			AddBox(Terraces, {PX, PY, G - 0.2}, 2.0, 2.0, 1.3, 0, {200, 196, 186});
		}
	}

	// People standing about the squares and the landmarks: nine kinds.
	void DetailPlacer::People()
	{
		const char* Names[9] = {"visitor_0", "visitor_1", "visitor_2", "visitor_3", "visitor_4", "coat_0", "coat_1", "coat_2", "coat_3"};
		for (int V = 0; V < 9; ++V)
		{
			DetailKind K{Names[V], BuildPerson(V), {}};
			// Gives 20, 27 and 34 figures in turn over the kinds, 243 in all.
			const int Count = 20 + (V * 7) % 21;
			for (int I = 0; I < Count; ++I)
			{
				// Five figures in six go to landmarks 0 to 4. The sixth goes further out, to the
				// same place for a given kind: kind 0 gets there at I = 5, 11, 17, which gives
				// landmark 11, and kind 1 at I = 4, 10, 16, which gives landmark 10.
				const int Li = (V + I) % 6 == 5 ? 6 + (I % 6) : (V + I) % 6;
				const double A = R.Range(0, 2 * Pi), D = R.Range(6, 20);
				const double PX = L[Li].X + D * std::cos(A), PY = L[Li].Y + D * std::sin(A);
				double Z = Ground(PX, PY) + 0.16;
				if (Li == 0)
				{
					// At landmark 0 the figures stand on the road surface, whose height can differ
					// from the terrain's.
					Z = RoadSurfaceAt(C, PX, PY) + 0.12;
				}
				K.Instances.push_back(Inst(PX, PY, Z, R.Range(0, 360), 0.95, 0.95, 0.95));
			}
			PersonKinds.push_back(std::move(K));
		}
	}

	// Needs terrain, streets, landmarks, roofs and front hedges in place, and at least one entry
	// in C.Files, since the new files go in before the last. Reordering the steps changes the
	// layout, because they share R.
	void BuildDetails(City& C, Rng& R)
	{
		DetailPlacer D{C, R, C.Landmarks};
		D.AlongStreets();
		D.Squares();
		D.Garden();
		D.TallHedges();
		D.Woods();
		D.GrassPatches();
		D.RoofVents();
		D.FrontHedgesAndPlinths();
		D.People();

		if (D.Marks.Tris.empty() || D.Paths.Tris.empty() || D.Terraces.Tris.empty())
		{
			return; // the validator reports the missing tile triangles
		}
		TileFile Furniture, Greenery, People;
		Furniture.Name = "Furniture.vlm";
		Greenery.Name = "Greenery.vlm";
		People.Name = "People.vlm";
		Furniture.Tiles.push_back(D.Marks.Tris);
		Greenery.Tiles.push_back(D.Paths.Tris);
		People.Tiles.push_back(D.Terraces.Tris);
		// The kinds are moved out, so the placer's own lists must not be used after this point.
		for (DetailKind* K : {&D.Lamp, &D.Bench, &D.Planter, &D.Heater, &D.Bollard, &D.Kiosk, &D.Umbrella})
		{
			Furniture.Kinds.push_back(std::move(*K));
		}
		for (DetailKind* K : {&D.Grass, &D.HedgeLow, &D.HedgeTall, &D.Plane, &D.Cypress, &D.Pine})
		{
			Greenery.Kinds.push_back(std::move(*K));
		}
		// Vents travel in the People file, as do the terraces and plinths.
		People.Kinds.push_back(std::move(D.Vent));
		for (DetailKind& K : D.PersonKinds)
		{
			People.Kinds.push_back(std::move(K));
		}
		const auto Pos = C.Files.end() - 1; // before Central.vlm
		C.Files.insert(Pos, {std::move(Furniture), std::move(Greenery), std::move(People)});
		// Lists the detail files in the order in which they were just inserted.
		C.Details = {"Furniture.vlm", "Greenery.vlm", "People.vlm"};
	}

	// The stress preset's instance file: kinds at the per-kind limits and an
	// instance part of exactly the format's limit.
	void BuildStressInstances(City& C)
	{
		TileFile F;
		F.Name = "Stress_Instances.vlm";
		Mesh Tile;
		AddBox(Tile, {0, 0, C.Grid.Height(0, 0)}, 2, 2, 1, 0, {200, 0, 200});
		F.Tiles.push_back(Tile.Tris);
		// A separate generator with a fixed seed keeps this layout independent of the city's seed.
		Rng R(77);
		auto Kind = [&](const char* Name, int K, int Count, double Spread)
		{
			DetailKind D;
			D.Name = Name;
			while (int(D.Model.Tris.size()) < K)
			{
				// Lays the triangles 1 cm apart in rows of 1000, so that no two are the same: the
				// 100000 of the big model fill 100 rows.
				const double X = double(D.Model.Tris.size() % 1000) * 0.01, Y = double(D.Model.Tris.size() / 1000) * 0.01;
				D.Model.Add({X, Y, 0}, {X + 0.3, Y, 0.1}, {X, Y + 0.3, 0.2}, {90, 140, 60}, {0, 0, 1});
			}
			D.Instances.reserve(Count);
			for (int I = 0; I < Count; ++I)
			{
				const double X = R.Range(-Spread, Spread), Y = R.Range(-Spread, Spread);
				D.Instances.push_back(Inst(X, Y, C.Grid.Height(X, Y), R.Range(0, 360)));
			}
			F.Kinds.push_back(std::move(D));
		};
		// The counts below are tuned together: 2,142,760 instances of 28 bytes and 100,068 model
		// triangles of 40 bytes make 59,997,280 + 4,002,720 = 64,000,000 bytes. Changing one count
		// or model size breaks that sum.
		for (const char* N : {"grass", "lamp", "bench", "planter"})
		{
			Kind(N, 16, 500000, C.Params.North * 0.9);
		}
		Kind("hedge_big", 100000, 1, 10);
		Kind("pebble", 4, 142759, C.Params.North * 0.9);
		const auto Pos = C.Files.end() - 1;
		C.Files.insert(Pos, std::move(F));
		C.Details = {"Stress_Instances.vlm"};
	}
}
