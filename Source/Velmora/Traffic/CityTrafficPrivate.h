// What the traffic's files (Traffic/CityTraffic*.cpp) share besides the class:
// a few constants and the direction helpers seen from above. Nothing else
// includes this header.
#pragma once

#include "Velmora/Traffic/CityTraffic.h"

#include "Engine/Core/Vector.h"

#include <cmath>

// "Nothing ahead": no car, walker or player in the way.
constexpr float NoGap = 1e9f;
constexpr float RadToDeg = 57.2957795f;
constexpr float DegToRad = 0.0174532924f;

// Horizontal unit vector from A to B; zero when the two share x and y.
inline FVector2D HorizontalUnit(const FVector& From, const FVector& To)
{
	const double DX = To.X - From.X;
	const double DY = To.Y - From.Y;
	const double SizeSquared = DX * DX + DY * DY;
	if (SizeSquared <= 1e-8)
	{
		return FVector2D(0.0, 0.0);
	}
	const double Inv = 1.0 / std::sqrt(SizeSquared);
	return FVector2D(DX * Inv, DY * Inv);
}

inline bool IsUsableDirection(const FVector2D& U)
{
	return std::fabs(U.X) > 1e-4 || std::fabs(U.Y) > 1e-4;
}

inline FVector2D HeadingOf(float YawDegrees)
{
	const float Radians = YawDegrees * DegToRad;
	return FVector2D(std::cos(Radians), std::sin(Radians));
}
