#include "CityGen.h"

#include <algorithm>
#include <cmath>

namespace CityGen
{
	double Terrain::Height(double X, double Y) const
	{
		if (Samples.empty())
		{
			return 0.0;
		}
		double U = (X - StartX) / StepX;
		U = std::max(std::min(U, double(CountX - 1)), 0.0);
		double V = (Y - StartY) / StepY;
		V = std::max(std::min(V, double(CountY - 1)), 0.0);
		const int I = std::min(int(std::floor(U)), CountX - 2);
		const int J = std::min(int(std::floor(V)), CountY - 2);
		const double FX = U - I, FY = V - J;
		const double H00 = Sample(I, J), H10 = Sample(I + 1, J), H01 = Sample(I, J + 1), H11 = Sample(I + 1, J + 1);
		if (FX + FY > 1.0)
		{
			return H11 * (FX + FY - 1.0) + H10 * (1.0 - FY) + H01 * (1.0 - FX);
		}
		return H00 * (1.0 - FX - FY) + H10 * FX + H01 * FY;
	}

	double RiverCentreX(double Y)
	{
		return 25.0 * std::sin(Y / 300.0);
	}

	static double Smooth(double T)
	{
		T = std::clamp(T, 0.0, 1.0);
		return T * T * (3.0 - 2.0 * T);
	}

	double NaturalHeight(double X, double Y)
	{
		const double D = std::fabs(X - RiverCentreX(Y));
		// River bed, then the banks at 3 m rising gently away from the water.
		double H = -2.5 + 5.5 * Smooth((D - 18.0) / 10.0) + 0.004 * std::max(0.0, D - 28.0);
		const double Away = Smooth((D - 60.0) / 150.0); // the river and its embankments stay level
		auto Hill = [&](double CX, double CY, double Top, double Sigma)
		{
			const double R2 = (X - CX) * (X - CX) + (Y - CY) * (Y - CY);
			return Top * std::exp(-R2 / (2.0 * Sigma * Sigma));
		};
		H += Away * (Hill(390.0, 120.0, 50.0, 160.0) + Hill(-480.0, 290.0, 38.0, 130.0));
		// A low rise in the south-east woodland and a gentle swell in the west.
		H += Away * (Hill(-700.0, 600.0, 9.0, 220.0) + Hill(-600.0, -800.0, 5.0, 300.0));
		return H;
	}
}
