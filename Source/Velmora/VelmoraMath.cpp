/*
 * Wraps angle differences with a single remainder, so that even many turns need no loop.
 */
#include "Velmora/VelmoraMath.h"

#include "Engine/Core/MathUtility.h"

float DeltaAngleDegrees(float A, float B)
{
	const float D = B - A;
	if (D < -180.f)
	{
		const float C = FMath::Fmod(-180.f - D, 360.f);
		// From 350 to 10, D is -340, C is 160 and the result is 20.
		return C == 0.f ? -180.f : 180.f - C;
	}
	if (D > 180.f)
	{
		const float C = FMath::Fmod(D - 180.f, 360.f);
		return C == 0.f ? 180.f : C - 180.f;
	}
	return D;
}
