/*
 * Provides small value types for positions, directions, mesh attributes and grid cells, with
 * arithmetic that works component by component. Lengths, distances and normalisation build on the
 * squared length, so a tolerance passed to a normalising method is compared with the squared
 * length, not the length. Float vectors widen to their double counterparts implicitly, while
 * narrowing must be written out. Indexed access is guarded by check(), but divisions are not, so a
 * zero divisor yields infinity or NaN in the floating-point types. Named constants are declared
 * inside their type and defined after it, where the type is complete.
 */
#pragma once

// Vectors. FVector and FVector2D hold doubles (world units are centimetres; the world
// is left-handed: X north, Y east, Z up). FVector3f and FVector4f hold floats for mesh
// data. == is exact; use Equals() for a tolerance.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/String.h"

// Declarations are enough here: FRotator appears only as a return type, and FVector2D only by
// reference until its definition below.
struct FRotator;
struct FVector2D;

struct FVector
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;

	// FVector is still incomplete inside its own body, so these can only be declared here; the
	// constexpr definitions follow the struct.
	static const FVector ZeroVector;
	static const FVector OneVector;
	static const FVector UpVector;
	static const FVector DownVector;
	static const FVector ForwardVector;
	static const FVector BackwardVector;
	static const FVector RightVector;
	static const FVector LeftVector;
	static const FVector XAxisVector;
	static const FVector YAxisVector;
	static const FVector ZAxisVector;

	constexpr FVector() = default;
	// Fills all three components with one value. It is explicit so that a stray number does not
	// silently turn into a vector.
	explicit constexpr FVector(double In) : X(In), Y(In), Z(In) {}
	constexpr FVector(double InX, double InY, double InZ) : X(InX), Y(InY), Z(InZ) {}
	// The tag's value is ignored; the member initialisers make the vector zero.
	explicit constexpr FVector(EForceInit) {}
	FVector(const FVector2D& V, double InZ);

	constexpr FVector operator+(const FVector& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
	constexpr FVector operator-(const FVector& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
	// Component-wise, not a dot or cross product: (1, 2, 3) * (4, 5, 6) is (4, 10, 18). Transforms
	// use it to apply a scale per axis.
	constexpr FVector operator*(const FVector& V) const { return {X * V.X, Y * V.Y, Z * V.Z}; }
	constexpr FVector operator/(const FVector& V) const { return {X / V.X, Y / V.Y, Z / V.Z}; }
	constexpr FVector operator*(double S) const { return {X * S, Y * S, Z * S}; }
	constexpr FVector operator/(double S) const { return {X / S, Y / S, Z / S}; }
	// Adds the scalar to every component, which shifts the vector along (1, 1, 1) rather than
	// lengthening it.
	constexpr FVector operator+(double S) const { return {X + S, Y + S, Z + S}; }
	constexpr FVector operator-(double S) const { return {X - S, Y - S, Z - S}; }
	constexpr FVector operator-() const { return {-X, -Y, -Z}; }
	constexpr FVector& operator+=(const FVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
	constexpr FVector& operator-=(const FVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
	constexpr FVector& operator*=(const FVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
	constexpr FVector& operator/=(const FVector& V) { X /= V.X; Y /= V.Y; Z /= V.Z; return *this; }
	constexpr FVector& operator*=(double S) { X *= S; Y *= S; Z *= S; return *this; }
	constexpr FVector& operator/=(double S) { X /= S; Y /= S; Z /= S; return *this; }
	friend constexpr FVector operator*(double S, const FVector& V) { return V * S; }

	// Dot product.
	constexpr double operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// Cross product.
	constexpr FVector operator^(const FVector& V) const
	{
		// X axis ^ Y axis gives (0, 0, 1), the Z axis. Swapping the operands flips the sign, so
		// the order matters for normals. Parallel inputs give zero.
		return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X};
	}
	// The named forms avoid a precedence trap: comparisons bind tighter than | and ^, so the
	// operator form needs parentheses, as in (A | B) > 0.
	static constexpr double DotProduct(const FVector& A, const FVector& B) { return A | B; }
	static constexpr FVector CrossProduct(const FVector& A, const FVector& B) { return A ^ B; }
	double Dot(const FVector& V) const { return *this | V; }
	FVector Cross(const FVector& V) const { return *this ^ V; }

	// A NaN component makes a vector unequal even to itself, while 0.0 and -0.0 compare equal.
	constexpr bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const FVector& V) const { return !(*this == V); }
	bool Equals(const FVector& V, double Tolerance = KINDA_SMALL_NUMBER) const
	{
		// Tests each axis on its own, not the distance: with tolerance 1, a difference of (1, 1,
		// 1) passes although its length is about 1.73. A NaN fails the test.
		return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance && std::fabs(Z - V.Z) <= Tolerance;
	}

	// Returns a reference, so writing through the index changes the component. Any index other
	// than 0 or 1 would select Z, which is why the range check comes first.
	double& operator[](int32 Index) { check(Index >= 0 && Index < 3); return Index == 0 ? X : (Index == 1 ? Y : Z); }
	double operator[](int32 Index) const { check(Index >= 0 && Index < 3); return Index == 0 ? X : (Index == 1 ? Y : Z); }
	double& Component(int32 Index) { return (*this)[Index]; }
	double Component(int32 Index) const { return (*this)[Index]; }

	void Set(double InX, double InY, double InZ) { X = InX; Y = InY; Z = InZ; }
	double Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
	double Length() const { return Size(); }
	// Saves the square root when only comparing lengths; the limit must then be squared too, so a
	// radius of 5 is tested against 25.
	constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z; }
	constexpr double SquaredLength() const { return SizeSquared(); }
	// Ignores Z: (3, 4, 12) has Size2D 5 but Size 13. The 2D and XY distances below measure the
	// same way.
	double Size2D() const { return std::sqrt(X * X + Y * Y); }
	constexpr double SizeSquared2D() const { return X * X + Y * Y; }
	static double Dist(const FVector& A, const FVector& B) { return (A - B).Size(); }
	static double Distance(const FVector& A, const FVector& B) { return Dist(A, B); }
	static constexpr double DistSquared(const FVector& A, const FVector& B) { return (A - B).SizeSquared(); }
	static double Dist2D(const FVector& A, const FVector& B) { return (A - B).Size2D(); }
	static double DistXY(const FVector& A, const FVector& B) { return Dist2D(A, B); }
	static constexpr double DistSquared2D(const FVector& A, const FVector& B) { return (A - B).SizeSquared2D(); }
	static constexpr double DistSquaredXY(const FVector& A, const FVector& B) { return DistSquared2D(A, B); }

	// Squared length exactly 1: unchanged. Below Tolerance: zero. Otherwise scaled by 1/sqrt(s).
	FVector GetSafeNormal(double Tolerance = SMALL_NUMBER) const
	{
		// Tolerance is held against this squared value: passing 0.0001 rejects lengths below 0.01.
		const double S = SizeSquared();
		// Skips the rescale so that an exactly unit vector, such as an axis, comes back bit for
		// bit.
		if (S == 1.0) { return *this; }
		// Has to precede the reciprocal: for a zero vector the scale would be infinite, and 0
		// times infinity is NaN.
		if (S < Tolerance) { return ZeroVector; }
		// For (3, 4, 0), S is 25 and Scale is 0.2, giving (0.6, 0.8, 0).
		const double Scale = 1.0 / std::sqrt(S);
		return {X * Scale, Y * Scale, Z * Scale};
	}
	// The horizontal direction (Z = 0), by the same rule on X and Y.
	FVector GetSafeNormal2D(double Tolerance = SMALL_NUMBER) const
	{
		const double S = SizeSquared2D();
		if (S == 1.0) { return {X, Y, 0.0}; }
		// A vertical vector ends here whatever its length, since Z plays no part in S; callers
		// must be ready for a zero direction.
		if (S < Tolerance) { return ZeroVector; }
		const double Scale = 1.0 / std::sqrt(S);
		return {X * Scale, Y * Scale, 0.0};
	}
	// Precondition: the length is not zero. A zero vector gives NaN components, as nothing is
	// tested here.
	FVector GetUnsafeNormal() const { const double Scale = 1.0 / Size(); return {X * Scale, Y * Scale, Z * Scale}; }
	// Normalises in place; false (unchanged) when shorter than the tolerance.
	bool Normalize(double Tolerance = SMALL_NUMBER)
	{
		const double S = SizeSquared();
		// Strictly greater, so a squared length equal to Tolerance is refused here but still
		// normalised by GetSafeNormal. A NaN also fails the comparison and returns false.
		if (S > Tolerance)
		{
			const double Scale = 1.0 / std::sqrt(S);
			X *= Scale; Y *= Scale; Z *= Scale;
			return true;
		}
		return false;
	}
	// The margin applies to the squared length, so lengths from about 0.995 to 1.005 pass.
	bool IsNormalized() const { return std::fabs(1.0 - SizeSquared()) < 0.01; }
	// Every |component| <= Tolerance.
	bool IsNearlyZero(double Tolerance = KINDA_SMALL_NUMBER) const
	{
		return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance && std::fabs(Z) <= Tolerance;
	}
	constexpr bool IsZero() const { return X == 0.0 && Y == 0.0 && Z == 0.0; }
	// Also true for infinities, not just NaN: it reports any component that is not finite.
	bool ContainsNaN() const { return !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(Z); }
	FVector GetAbs() const { return {std::fabs(X), std::fabs(Y), std::fabs(Z)}; }
	double GetMax() const { return FMath::Max(FMath::Max(X, Y), Z); }
	double GetMin() const { return FMath::Min(FMath::Min(X, Y), Z); }
	// Takes magnitudes first: for (-7, 2, 3) this is 7, whereas GetMax() is 3.
	double GetAbsMax() const { return GetAbs().GetMax(); }
	FVector GetClampedToMaxSize(double MaxSize) const
	{
		// A tiny, zero or negative limit gives the zero vector. This also keeps a negative MaxSize
		// from passing the squared test below as if it were positive.
		if (MaxSize < KINDA_SMALL_NUMBER) { return ZeroVector; }
		const double S = SizeSquared();
		// Compares squares, so the root is taken only when the vector is too long. For (6, 8, 0)
		// and MaxSize 5, 100 > 25 and the factor is 0.5, giving (3, 4, 0) with the direction kept.
		if (S > MaxSize * MaxSize) { return *this * (MaxSize / std::sqrt(S)); }
		return *this;
	}
	// Chosen per component, so the result may equal neither input: the minimum of (1, 5, 0) and
	// (3, 2, 4) is (1, 2, 0). That is what growing an axis-aligned bound needs.
	static FVector Min(const FVector& A, const FVector& B) { return {FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y), FMath::Min(A.Z, B.Z)}; }
	static FVector Max(const FVector& A, const FVector& B) { return {FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y), FMath::Max(A.Z, B.Z)}; }

	// Pitch = atan2(z, |xy|), Yaw = atan2(y, x), Roll 0, in degrees; zero vector -> (0, 0, 0).
	FRotator Rotation() const;
	FRotator ToOrientationRotator() const;

	FString ToString() const;

	friend uint32 GetTypeHash(const FVector& V)
	{
		// Hashes the component values themselves with no tolerance, so vectors that merely pass
		// Equals() remain separate keys.
		return HashCombine(HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)), GetTypeHash(V.Z));
	}
};

// Being inline, these definitions can sit in a header included by many sources; being constexpr,
// they are ready before any dynamic initialisation that uses them.
inline constexpr FVector FVector::ZeroVector{0.0, 0.0, 0.0};
inline constexpr FVector FVector::OneVector{1.0, 1.0, 1.0};
inline constexpr FVector FVector::UpVector{0.0, 0.0, 1.0};
inline constexpr FVector FVector::DownVector{0.0, 0.0, -1.0};
inline constexpr FVector FVector::ForwardVector{1.0, 0.0, 0.0};
inline constexpr FVector FVector::BackwardVector{-1.0, 0.0, 0.0};
inline constexpr FVector FVector::RightVector{0.0, 1.0, 0.0};
inline constexpr FVector FVector::LeftVector{0.0, -1.0, 0.0};
inline constexpr FVector FVector::XAxisVector{1.0, 0.0, 0.0};
inline constexpr FVector FVector::YAxisVector{0.0, 1.0, 0.0};
inline constexpr FVector FVector::ZAxisVector{0.0, 0.0, 1.0};

// Two-component counterpart of FVector, with the same operators and exact ==. Its cross product is
// a scalar, and its Normalize() treats failure differently.
struct FVector2D
{
	double X = 0.0;
	double Y = 0.0;

	static const FVector2D ZeroVector;
	static const FVector2D UnitVector;
	static const FVector2D Unit45Deg;

	constexpr FVector2D() = default;
	explicit constexpr FVector2D(double In) : X(In), Y(In) {}
	constexpr FVector2D(double InX, double InY) : X(InX), Y(InY) {}
	explicit constexpr FVector2D(EForceInit) {}
	// Drops Z, so it is explicit; the FVector constructor taking an FVector2D and a Z goes the
	// other way.
	explicit constexpr FVector2D(const FVector& V) : X(V.X), Y(V.Y) {}

	constexpr FVector2D operator+(const FVector2D& V) const { return {X + V.X, Y + V.Y}; }
	constexpr FVector2D operator-(const FVector2D& V) const { return {X - V.X, Y - V.Y}; }
	constexpr FVector2D operator*(const FVector2D& V) const { return {X * V.X, Y * V.Y}; }
	constexpr FVector2D operator/(const FVector2D& V) const { return {X / V.X, Y / V.Y}; }
	constexpr FVector2D operator*(double S) const { return {X * S, Y * S}; }
	constexpr FVector2D operator/(double S) const { return {X / S, Y / S}; }
	constexpr FVector2D operator+(double S) const { return {X + S, Y + S}; }
	constexpr FVector2D operator-(double S) const { return {X - S, Y - S}; }
	constexpr FVector2D operator-() const { return {-X, -Y}; }
	constexpr FVector2D& operator+=(const FVector2D& V) { X += V.X; Y += V.Y; return *this; }
	constexpr FVector2D& operator-=(const FVector2D& V) { X -= V.X; Y -= V.Y; return *this; }
	constexpr FVector2D& operator*=(const FVector2D& V) { X *= V.X; Y *= V.Y; return *this; }
	constexpr FVector2D& operator/=(const FVector2D& V) { X /= V.X; Y /= V.Y; return *this; }
	constexpr FVector2D& operator*=(double S) { X *= S; Y *= S; return *this; }
	constexpr FVector2D& operator/=(double S) { X /= S; Y /= S; return *this; }
	friend constexpr FVector2D operator*(double S, const FVector2D& V) { return V * S; }

	// Dot product.
	constexpr double operator|(const FVector2D& V) const { return X * V.X + Y * V.Y; }
	// Cross product (the Z of the 3D cross product).
	constexpr double operator^(const FVector2D& V) const { return X * V.Y - Y * V.X; }
	static constexpr double DotProduct(const FVector2D& A, const FVector2D& B) { return A | B; }
	// The sign tells the side: (1, 0) with (0, 1) gives 1, the reverse order gives -1, and
	// parallel vectors give 0.
	static constexpr double CrossProduct(const FVector2D& A, const FVector2D& B) { return A ^ B; }
	double Dot(const FVector2D& V) const { return *this | V; }

	constexpr bool operator==(const FVector2D& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const FVector2D& V) const { return !(*this == V); }
	bool Equals(const FVector2D& V, double Tolerance = KINDA_SMALL_NUMBER) const
	{
		return std::fabs(X - V.X) <= Tolerance && std::fabs(Y - V.Y) <= Tolerance;
	}
	double& operator[](int32 Index) { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }
	double operator[](int32 Index) const { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }

	void Set(double InX, double InY) { X = InX; Y = InY; }
	double Size() const { return std::sqrt(X * X + Y * Y); }
	double Length() const { return Size(); }
	constexpr double SizeSquared() const { return X * X + Y * Y; }
	static double Distance(const FVector2D& A, const FVector2D& B) { return (A - B).Size(); }
	static constexpr double DistSquared(const FVector2D& A, const FVector2D& B) { return (A - B).SizeSquared(); }
	FVector2D GetSafeNormal(double Tolerance = SMALL_NUMBER) const
	{
		const double S = SizeSquared();
		if (S == 1.0) { return *this; }
		// As in FVector, this guards the reciprocal below and compares the squared length.
		if (S < Tolerance) { return ZeroVector; }
		const double Scale = 1.0 / std::sqrt(S);
		return {X * Scale, Y * Scale};
	}
	bool Normalize(double Tolerance = SMALL_NUMBER)
	{
		const double S = SizeSquared();
		if (S > Tolerance) { const double Scale = 1.0 / std::sqrt(S); X *= Scale; Y *= Scale; return true; }
		// Unlike FVector::Normalize, failure clears the vector, so a caller that ignores the
		// result is left with zero rather than the short original.
		X = 0.0; Y = 0.0;
		return false;
	}
	bool IsNearlyZero(double Tolerance = KINDA_SMALL_NUMBER) const
	{
		return std::fabs(X) <= Tolerance && std::fabs(Y) <= Tolerance;
	}
	constexpr bool IsZero() const { return X == 0.0 && Y == 0.0; }
	// Rotated counter-clockwise in the X-Y plane by AngleDeg degrees (X toward Y).
	FVector2D GetRotated(double AngleDeg) const
	{
		const double A = FMath::DegreesToRadians(AngleDeg);
		const double S = std::sin(A), C = std::cos(A);
		// Both components are computed from the unrotated X and Y. For (1, 0) and 90 degrees, C is
		// about 0 and S is 1, giving about (0, 1).
		return {C * X - S * Y, S * X + C * Y};
	}
	FVector2D GetAbs() const { return {std::fabs(X), std::fabs(Y)}; }
	double GetMax() const { return FMath::Max(X, Y); }
	double GetMin() const { return FMath::Min(X, Y); }
	FString ToString() const;

	friend uint32 GetTypeHash(const FVector2D& V) { return HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)); }
};

inline constexpr FVector2D FVector2D::ZeroVector{0.0, 0.0};
// All ones, so despite the name its length is about 1.414, not 1.
inline constexpr FVector2D FVector2D::UnitVector{1.0, 1.0};
// Each component is 1 / sqrt(2), which makes this diagonal unit length.
inline constexpr FVector2D FVector2D::Unit45Deg{0.70710678118654752, 0.70710678118654752};

// Defined here because it reads the members of FVector2D, which is incomplete where FVector
// declares it.
inline FVector::FVector(const FVector2D& V, double InZ) : X(V.X), Y(V.Y), Z(InZ) {}

// Single-precision vectors for mesh attributes.
struct FVector3f
{
	float X = 0.0f;
	float Y = 0.0f;
	float Z = 0.0f;

	constexpr FVector3f() = default;
	constexpr FVector3f(float InX, float InY, float InZ) : X(InX), Y(InY), Z(InZ) {}
	// Explicit because narrowing to float rounds: about seven significant digits survive, so large
	// world coordinates lose fine detail.
	explicit constexpr FVector3f(const FVector& V)
		: X(static_cast<float>(V.X)), Y(static_cast<float>(V.Y)), Z(static_cast<float>(V.Z)) {}
	// Implicit, since every float is exactly representable as a double; mesh data can be passed
	// wherever an FVector is expected.
	constexpr operator FVector() const { return {X, Y, Z}; }

	constexpr FVector3f operator+(const FVector3f& V) const { return {X + V.X, Y + V.Y, Z + V.Z}; }
	constexpr FVector3f operator-(const FVector3f& V) const { return {X - V.X, Y - V.Y, Z - V.Z}; }
	constexpr FVector3f operator*(float S) const { return {X * S, Y * S, Z * S}; }
	constexpr FVector3f operator-() const { return {-X, -Y, -Z}; }
	constexpr float operator|(const FVector3f& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	constexpr FVector3f operator^(const FVector3f& V) const
	{
		// Same component order as FVector's cross product, so normals computed in either precision
		// point the same way.
		return {Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X};
	}
	constexpr bool operator==(const FVector3f& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	constexpr bool operator!=(const FVector3f& V) const { return !(*this == V); }
	float Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
	constexpr float SizeSquared() const { return X * X + Y * Y + Z * Z; }
	FVector3f GetSafeNormal(float Tolerance = SMALL_NUMBER) const
	{
		const float S = SizeSquared();
		if (S == 1.0f) { return *this; }
		// Returns a value-initialised vector, which is zero through the member initialisers; this
		// type declares no ZeroVector of its own.
		if (S < Tolerance) { return {}; }
		const float Scale = 1.0f / std::sqrt(S);
		return {X * Scale, Y * Scale, Z * Scale};
	}
	friend uint32 GetTypeHash(const FVector3f& V)
	{
		return HashCombine(HashCombine(GetTypeHash(V.X), GetTypeHash(V.Y)), GetTypeHash(V.Z));
	}
};

// Storage for float pairs with exact comparison only; convert to FVector2D for arithmetic.
struct FVector2f
{
	float X = 0.0f;
	float Y = 0.0f;

	constexpr FVector2f() = default;
	constexpr FVector2f(float InX, float InY) : X(InX), Y(InY) {}
	explicit constexpr FVector2f(const FVector2D& V) : X(static_cast<float>(V.X)), Y(static_cast<float>(V.Y)) {}
	constexpr operator FVector2D() const { return {X, Y}; }
	constexpr bool operator==(const FVector2f& V) const { return X == V.X && Y == V.Y; }
	constexpr bool operator!=(const FVector2f& V) const { return !(*this == V); }
};

// Plain storage for four floats with no arithmetic. W defaults to 0 like the rest, so a default
// value is all zeros.
struct FVector4f
{
	float X = 0.0f;
	float Y = 0.0f;
	float Z = 0.0f;
	float W = 0.0f;

	constexpr FVector4f() = default;
	constexpr FVector4f(float InX, float InY, float InZ, float InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	constexpr bool operator==(const FVector4f& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	constexpr bool operator!=(const FVector4f& V) const { return !(*this == V); }
};

struct FVector4
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;
	double W = 0.0;

	constexpr FVector4() = default;
	constexpr FVector4(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	// W has no default here, so the caller has to state it along with the three copied components.
	constexpr FVector4(const FVector& V, double InW) : X(V.X), Y(V.Y), Z(V.Z), W(InW) {}
	constexpr bool operator==(const FVector4& V) const { return X == V.X && Y == V.Y && Z == V.Z && W == V.W; }
	constexpr bool operator!=(const FVector4& V) const { return !(*this == V); }
};

// Integer 2D point (grid cells, pixel sizes). Hashable.
struct FIntPoint
{
	int32 X = 0;
	int32 Y = 0;

	static const FIntPoint ZeroValue;
	static const FIntPoint NoneValue;

	constexpr FIntPoint() = default;
	constexpr FIntPoint(int32 InX, int32 InY) : X(InX), Y(InY) {}
	// Sets both components to the same number; explicit so that an integer is not taken for a
	// point by accident.
	explicit constexpr FIntPoint(int32 In) : X(In), Y(In) {}

	constexpr FIntPoint operator+(const FIntPoint& P) const { return {X + P.X, Y + P.Y}; }
	constexpr FIntPoint operator-(const FIntPoint& P) const { return {X - P.X, Y - P.Y}; }
	// Plain int32 arithmetic without range checks. Signed overflow is undefined in C++, so callers
	// must keep results within int32.
	constexpr FIntPoint operator*(int32 S) const { return {X * S, Y * S}; }
	constexpr FIntPoint& operator+=(const FIntPoint& P) { X += P.X; Y += P.Y; return *this; }
	constexpr FIntPoint& operator-=(const FIntPoint& P) { X -= P.X; Y -= P.Y; return *this; }
	constexpr bool operator==(const FIntPoint& P) const { return X == P.X && Y == P.Y; }
	constexpr bool operator!=(const FIntPoint& P) const { return !(*this == P); }
	// Orders by X, then by Y: (1, 9) < (2, 0) and (1, 3) < (1, 4). Two points are equivalent under
	// it exactly when they are equal, as sorted containers expect.
	constexpr bool operator<(const FIntPoint& P) const { return X < P.X || (X == P.X && Y < P.Y); }
	int32& operator[](int32 Index) { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }
	int32 operator[](int32 Index) const { check(Index >= 0 && Index < 2); return Index == 0 ? X : Y; }

	friend uint32 GetTypeHash(const FIntPoint& P) { return HashCombine(GetTypeHash(P.X), GetTypeHash(P.Y)); }
};

inline constexpr FIntPoint FIntPoint::ZeroValue{0, 0};
// Both components hold INDEX_NONE, so code that uses this as a "no cell" marker must not also
// treat that pair as a real cell.
inline constexpr FIntPoint FIntPoint::NoneValue{INDEX_NONE, INDEX_NONE};

// Three-component integer key with exact equality and a hash but no arithmetic or ordering, so it
// suits hashed lookups rather than sorting.
struct FIntVector
{
	int32 X = 0;
	int32 Y = 0;
	int32 Z = 0;

	constexpr FIntVector() = default;
	constexpr FIntVector(int32 InX, int32 InY, int32 InZ) : X(InX), Y(InY), Z(InZ) {}
	constexpr bool operator==(const FIntVector& P) const { return X == P.X && Y == P.Y && Z == P.Z; }
	constexpr bool operator!=(const FIntVector& P) const { return !(*this == P); }
	friend uint32 GetTypeHash(const FIntVector& P)
	{
		return HashCombine(HashCombine(GetTypeHash(P.X), GetTypeHash(P.Y)), GetTypeHash(P.Z));
	}
};
