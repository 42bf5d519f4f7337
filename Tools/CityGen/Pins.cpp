/*
 * Projects landmarks onto the overview screen and gives each a pin head that avoids the heads
 * placed before it. Heads and optional anchors come back in landmark order, in pixels with y
 * growing downwards. Earlier landmarks get first choice, so reordering them can move pins.
 */
#include "CityGen.h"

#include <algorithm>
#include <cmath>

namespace CityGen
{
	// Where the map screen puts the landmark pins in the whole-city overview: the
	// camera's overview pose, its orthographic projection, and the pin-head search
	// of the interface (straight above the anchor, else the nearest free spot).
	std::vector<ScreenPoint> OverviewPinHeads(const City& C, bool bExpanded, int Width, int Height, std::vector<ScreenPoint>* Anchors)
	{
		const double Pi = 3.14159265358979323846;
		const TileFile* F = C.Find(bExpanded ? "Expanded.vlm" : "Central.vlm");
		const double North = F ? F->North : 0, East = F ? F->East : 0;
		const double W = Width, H = Height;
		double Pitch = 48, Yaw = 22, MapWidth = East * 2.03;
		Vec3 Focus{0, 0, 0};
		if (bExpanded)
		{
			Pitch = 39;
			Yaw = 30;
			MapWidth = std::max(W / H * North * 0.99, East * 1.78);
			Focus = {-0.1 * North, -0.1 * East, 0};
			Focus.Z = C.Grid.Height(Focus.X, Focus.Y);
		}
		// A missing tile file leaves both extents at 0; the floor of 16 then keeps Scale finite.
		MapWidth = std::max(std::min(MapWidth, std::sqrt(North * North + East * East) * 4.1), 16.0);
		const double P = -Pitch * Pi / 180.0, Y = Yaw * Pi / 180.0;
		const Vec3 Right{-std::sin(Y), std::cos(Y), 0};
		const Vec3 Up{-std::cos(Y) * std::sin(P), -std::sin(Y) * std::sin(P), std::cos(P)};
		const double Scale = W / MapWidth; // pixels per metre, both directions
		// Interface scale: 1 at 1440 x 900, 2 at 2880 x 1800.
		const double S = std::clamp(std::min(W / 1440.0, H / 900.0), 0.68, 2.5);
		const size_t Count = bExpanded ? C.Landmarks.size() : std::min<size_t>(6, C.Landmarks.size());
		std::vector<ScreenPoint> Heads;
		if (Anchors)
		{
			Anchors->clear();
		}
		for (size_t I = 0; I < Count; ++I)
		{
			const Landmark& L = C.Landmarks[I];
			const Vec3 Rel = Vec3{L.X, L.Y, L.Z} - Focus;
			const ScreenPoint A{W * 0.5 + Dot(Rel, Right) * Scale, H * 0.5 - Dot(Rel, Up) * Scale};
			if (Anchors)
			{
				Anchors->push_back(A);
			}
			// Kept when all 48 candidates fail, even if it overlaps another head or leaves the
			// margins.
			ScreenPoint Head{A.X, A.Y - 22 * S};
			for (int Cand = 0; Cand < 48; ++Cand)
			{
				// Twelve directions per ring, alternating right and left: 0, 30, -30, 60 degrees
				// and so on. Radii are 22, 40, 58 and 76 times S; the second ring begins straight
				// below the anchor.
				const int K = (Cand + 1) / 2;
				const double Theta = (Cand % 2 == 1 ? 1.0 : -1.0) * K * 30.0 * Pi / 180.0;
				const double Radius = (22 + 18 * (Cand / 12)) * S;
				const ScreenPoint Q{A.X + Radius * std::sin(Theta), A.Y - Radius * std::cos(Theta)};
				if (Q.X < 14 * S || Q.X > W - 14 * S || Q.Y < 14 * S || Q.Y > H - 42 * S)
				{
					continue;
				}
				bool bFree = true;
				for (const ScreenPoint& O : Heads)
				{
					bFree = bFree && std::hypot(O.X - Q.X, O.Y - Q.Y) >= 30 * S;
				}
				if (bFree)
				{
					Head = Q;
					break;
				}
			}
			Heads.push_back(Head);
		}
		return Heads;
	}
}
