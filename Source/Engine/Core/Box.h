/*
 * Stores 3D and 2D bounds as two corners plus a validity flag. Boxes grow through operator+=,
 * which reads the flag to choose between adopting its argument and widening, and operator+ applies
 * the same step to a copy. The measuring and overlap methods read the corners without looking at
 * the flag, so callers check it first. Init returns a box to the empty state for reuse.
 */
#pragma once

// Axis-aligned boxes. A box starts invalid; adding the first point sets Min = Max = point
// and makes it valid; later points widen it per axis.

#include "Engine/Core/Vector.h"

struct FTransform;

struct FBox
{
	FVector Min;
	FVector Max;
	uint8 IsValid = 0;

	constexpr FBox() = default;
	explicit constexpr FBox(EForceInit) {}
	constexpr FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
	// Reuses the point operator, so a Count of zero or less leaves the box invalid.
	FBox(const FVector* Points, int32 Count) { for (int32 I = 0; I < Count; ++I) { *this += Points[I]; } }

	FBox& operator+=(const FVector& P)
	{
		// Adding X = 3 and then X = -1 to an empty box gives Min.X = Max.X = 3, then Min.X = -1
		// and Max.X = 3.
		if (IsValid) { Min = FVector::Min(Min, P); Max = FVector::Max(Max, P); }
		else { Min = Max = P; IsValid = 1; }
		return *this;
	}
	FBox& operator+=(const FBox& B)
	{
		// An invalid box holds no points; merging its corners would wrongly pull the bounds
		// towards them.
		if (!B.IsValid) { return *this; }
		if (IsValid) { Min = FVector::Min(Min, B.Min); Max = FVector::Max(Max, B.Max); }
		else { *this = B; }
		return *this;
	}
	FBox operator+(const FVector& P) const { FBox R(*this); R += P; return R; }
	FBox operator+(const FBox& B) const { FBox R(*this); R += B; return R; }
	bool operator==(const FBox& B) const { return Min == B.Min && Max == B.Max && IsValid == B.IsValid; }
	bool operator!=(const FBox& B) const { return !(*this == B); }

	void Init() { *this = FBox(); }
	FVector GetCenter() const { return (Min + Max) * 0.5; }
	FVector GetExtent() const { return (Max - Min) * 0.5; }
	FVector GetSize() const { return Max - Min; }
	// Center follows from the half size: Min.X = 2 and Max.X = 10 give an extent of 4 and a center
	// of 6.
	void GetCenterAndExtents(FVector& Center, FVector& Extents) const { Extents = GetExtent(); Center = Min + Extents; }
	double GetVolume() const { const FVector S = GetSize(); return S.X * S.Y * S.Z; }
	// The two-point constructor marks the result valid whatever this box's flag was. A negative W
	// shrinks the box.
	FBox ExpandBy(double W) const { return FBox(Min - FVector(W), Max + FVector(W)); }
	FBox ShiftBy(const FVector& Offset) const { return FBox(Min + Offset, Max + Offset); }
	// Strictly inside (points on a face are outside).
	bool IsInside(const FVector& P) const
	{
		return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
	}
	bool IsInsideOrOn(const FVector& P) const
	{
		return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y && P.Z >= Min.Z && P.Z <= Max.Z;
	}
	bool Intersect(const FBox& B) const
	{
		// Looks for a separating gap on each axis. The comparisons are strict, so touching counts:
		// [0, 1] and [1, 2] intersect.
		return !(Min.X > B.Max.X || B.Min.X > Max.X || Min.Y > B.Max.Y || B.Min.Y > Max.Y || Min.Z > B.Max.Z || B.Min.Z > Max.Z);
	}
	FBox TransformBy(const FTransform& T) const;
};

struct FBox2D
{
	FVector2D Min;
	FVector2D Max;
	bool bIsValid = false;

	constexpr FBox2D() = default;
	// All zero and invalid.
	explicit constexpr FBox2D(EForceInit) {}
	constexpr FBox2D(const FVector2D& InMin, const FVector2D& InMax) : Min(InMin), Max(InMax), bIsValid(true) {}

	FBox2D& operator+=(const FVector2D& P)
	{
		if (bIsValid)
		{
			Min = {FMath::Min(Min.X, P.X), FMath::Min(Min.Y, P.Y)};
			Max = {FMath::Max(Max.X, P.X), FMath::Max(Max.Y, P.Y)};
		}
		else { Min = Max = P; bIsValid = true; }
		return *this;
	}
	FBox2D& operator+=(const FBox2D& B)
	{
		if (!B.bIsValid) { return *this; }
		// Adding both corners as points gives the union, since the flag is already set and each
		// addition only widens.
		if (bIsValid) { *this += B.Min; *this += B.Max; }
		else { *this = B; }
		return *this;
	}
	FBox2D operator+(const FVector2D& P) const { FBox2D R(*this); R += P; return R; }
	bool operator==(const FBox2D& B) const { return Min == B.Min && Max == B.Max && bIsValid == B.bIsValid; }
	bool operator!=(const FBox2D& B) const { return !(*this == B); }

	void Init() { *this = FBox2D(); }
	FVector2D GetCenter() const { return (Min + Max) * 0.5; }
	FVector2D GetExtent() const { return (Max - Min) * 0.5; }
	FVector2D GetSize() const { return Max - Min; }
	double GetArea() const { const FVector2D S = GetSize(); return S.X * S.Y; }
	// Strictly inside (points on an edge are outside).
	bool IsInside(const FVector2D& P) const { return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y; }
	bool IsInsideOrOn(const FVector2D& P) const { return P.X >= Min.X && P.X <= Max.X && P.Y >= Min.Y && P.Y <= Max.Y; }
	bool Intersect(const FBox2D& B) const
	{
		// Same gap test as FBox on two axes, so boxes sharing only an edge intersect.
		return !(Min.X > B.Max.X || B.Min.X > Max.X || Min.Y > B.Max.Y || B.Min.Y > Max.Y);
	}
	FBox2D ExpandBy(double W) const { return FBox2D(Min - FVector2D(W), Max + FVector2D(W)); }
};
