// Small maths shared by the city, the traffic, the camera and the interface.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Vector.h"

#include <cmath>
#include <cstdlib>

// The difference B - A in degrees, wrapped into [-180, 180].
float DeltaAngleDegrees(float A, float B);

// One draw of the C runtime's generator scaled to 0..1. The module never
// seeds the generator, so a run's draws follow the C runtime's default.
inline float RandUnit()
{
	return float(std::rand() & 0x7fff) / 32767.f;
}

// Squared distance between two points seen from above (z ignored), cm².
inline double HorizontalDistSquared(const FVector& A, const FVector& B)
{
	const double DX = A.X - B.X;
	const double DY = A.Y - B.Y;
	return DX * DX + DY * DY;
}

// Distance between two points seen from above (z ignored), cm.
inline double HorizontalDist(const FVector& A, const FVector& B)
{
	return std::sqrt(HorizontalDistSquared(A, B));
}
