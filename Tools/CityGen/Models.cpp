#include "CityGen.h"

#include <algorithm>
#include <cmath>

namespace CityGen
{
	// The player car in its own frame: x forward, y right, z up, origin on the
	// road under the car's centre. The body carries the key colour that traffic
	// repaints; the roof light bar and roof box are the player's car only.
	Mesh BuildCar()
	{
		Mesh M;
		const Color Key{3, 38, 190}, Glass{30, 38, 45}, Trim{40, 42, 46}, Black{18, 18, 20}, Silver{170, 172, 176},
			Head{250, 244, 210}, Tail{200, 20, 24}, Orange{250, 140, 20}, Box{52, 54, 60};
		AddBox(M, {0, 0, 0.30}, 4.30, 1.80, 0.55, 0, Key, true);             // lower body
		AddBox(M, {1.55, 0, 0.85}, 1.20, 1.74, 0.12, 0, Key);                // bonnet
		AddBox(M, {-1.75, 0, 0.85}, 0.80, 1.74, 0.10, 0, Key);               // boot lid
		AddBox(M, {-0.15, 0, 0.85}, 2.00, 1.62, 0.58, 0, Glass);             // cabin glass
		for (double X : {0.82, -1.12})
		{
			for (double Y : {-0.79, 0.79})
			{
				AddBox(M, {X, Y, 0.85}, 0.12, 0.08, 0.60, 0, Key);            // pillars
			}
		}
		AddBox(M, {-0.15, 0, 1.43}, 2.06, 1.66, 0.07, 0, Key);               // roof
		AddBox(M, {2.17, 0, 0.28}, 0.10, 1.84, 0.26, 0, Trim);               // bumpers
		AddBox(M, {-2.17, 0, 0.28}, 0.10, 1.84, 0.26, 0, Trim);
		for (double Y : {-0.62, 0.62})
		{
			AddBox(M, {2.16, Y, 0.62}, 0.06, 0.34, 0.14, 0, Head);
			AddBox(M, {-2.16, Y, 0.64}, 0.06, 0.30, 0.14, 0, Tail);
		}
		for (double X : {1.35, -1.35})
		{
			for (double Y : {-0.78, 0.78})
			{
				AddWheel(M, {X, Y, 0.32}, 0.32, 0.22, 12, Black, ClassSmooth);
				AddWheel(M, {X, Y + (Y > 0 ? 0.02 : -0.02), 0.32}, 0.17, 0.22, 12, Silver, ClassSmooth);
			}
		}
		AddBox(M, {-0.45, 0, 1.50}, 1.20, 0.90, 0.22, 0, Box, true, ClassPlayerOnly);      // roof box
		AddBox(M, {0.55, 0, 1.50}, 0.22, 1.20, 0.12, 0, Orange, true, ClassPlayerOnly);    // light bar
		AddBox(M, {0.55, 0, 1.62}, 0.16, 0.50, 0.16, 0, Orange, false, ClassPlayerOnly);
		return M;
	}

	// A standing person, feet at z = 0, facing local -Y.
	Mesh BuildPerson(int Variant)
	{
		Mesh M;
		Rng R(0xC0A7ull + uint64_t(Variant) * 7919);
		const double H = 1.75 + 0.2 * (Variant % 5) / 4.0;
		const bool bCoat = Variant >= 5;
		const Color Skins[3] = {{230, 190, 160}, {190, 140, 100}, {140, 96, 66}};
		const Color Clothes[9] = {{180, 40, 40}, {40, 90, 170}, {230, 200, 60}, {60, 140, 80}, {230, 230, 225},
			{90, 70, 60}, {40, 44, 60}, {120, 30, 50}, {70, 90, 70}};
		const Color Skin = Skins[Variant % 3], Top = Clothes[Variant % 9], Legs = Clothes[(Variant + 5) % 9];
		const Color Shoe{30, 26, 24};
		const double Hip = 0.48 * H, Shoulder = 0.81 * H;
		for (int S = -1; S <= 1; S += 2)
		{
			AddPrism(M, {S * 0.11 * H / 1.8, 0, 0.06}, 0.075, 0.085, Hip - 0.02, 8, Legs, ClassSmooth);
			AddBox(M, {S * 0.11 * H / 1.8, -0.11, 0}, 0.11, 0.28, 0.07, 0, Shoe, false); // toes toward -Y
		}
		const double TorsoLo = bCoat ? 0.30 * H : Hip - 0.04;
		AddPrism(M, {0, 0, TorsoLo}, bCoat ? 0.21 : 0.17, 0.19, Shoulder - TorsoLo, 10, Top, ClassSmooth);
		for (int S = -1; S <= 1; S += 2)
		{
			AddPrism(M, {S * 0.235, 0, 0.45 * H}, 0.05, 0.06, Shoulder - 0.45 * H, 6, bCoat ? Top : Skin, ClassSmooth);
		}
		AddPrism(M, {0, 0, Shoulder}, 0.06, 0.06, 0.06 * H, 6, Skin, ClassSmooth);
		AddSphere(M, {0, 0, 0.92 * H}, 0.1, 0.11, 0.125, 1, Skin, ClassSmooth);
		AddBox(M, {0, -0.11, 0.915 * H}, 0.03, 0.04, 0.04, 0, Skin, false); // nose, toward -Y
		if (Variant % 3 == 1)
		{
			AddBox(M, {0.27, 0.02, 0.42 * H}, 0.08, 0.30, 0.26, 0, {110, 70, 40}, true); // a bag
		}
		(void)R;
		return M;
	}
}
