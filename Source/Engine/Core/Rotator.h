#pragma once

// Rotations. The world is left-handed (X north, Y east, Z up), angles in degrees:
//  - positive Yaw turns +X toward +Y (right, seen from above);
//  - positive Pitch raises +X toward +Z;
//  - positive Roll lowers local +Y toward -Z.
// For FRotator(P, Y, R) the local axes map to
//   forward (+X) -> (cP cY, cP sY, sP)
//   right   (+Y) -> (sR sP cY - cR sY, sR sP sY + cR cY, -sR cP)
//   up      (+Z) -> (-(cR sP cY + sR sY), cY sR - cR sP sY, cR cP)
// i.e. v = Rz(Y) * Ry(-P) * Rx(-R) * v_local with right-handed matrices on the raw
// coordinates, and Quaternion() == qz(Y) * qy(-P) * qx(-R).

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Vector.h"

struct FQuat;

struct FRotator
{
	double Pitch = 0.0;
	double Yaw = 0.0;
	double Roll = 0.0;

	static const FRotator ZeroRotator;

	constexpr FRotator() = default;
	explicit constexpr FRotator(double In) : Pitch(In), Yaw(In), Roll(In) {}
	constexpr FRotator(double InPitch, double InYaw, double InRoll) : Pitch(InPitch), Yaw(InYaw), Roll(InRoll) {}
	explicit constexpr FRotator(EForceInit) {}
	explicit FRotator(const FQuat& Q);

	constexpr FRotator operator+(const FRotator& R) const { return {Pitch + R.Pitch, Yaw + R.Yaw, Roll + R.Roll}; }
	constexpr FRotator operator-(const FRotator& R) const { return {Pitch - R.Pitch, Yaw - R.Yaw, Roll - R.Roll}; }
	constexpr FRotator operator*(double S) const { return {Pitch * S, Yaw * S, Roll * S}; }
	constexpr FRotator operator-() const { return {-Pitch, -Yaw, -Roll}; }
	constexpr FRotator& operator+=(const FRotator& R) { Pitch += R.Pitch; Yaw += R.Yaw; Roll += R.Roll; return *this; }
	constexpr FRotator& operator-=(const FRotator& R) { Pitch -= R.Pitch; Yaw -= R.Yaw; Roll -= R.Roll; return *this; }
	constexpr FRotator& operator*=(double S) { Pitch *= S; Yaw *= S; Roll *= S; return *this; }
	friend constexpr FRotator operator*(double S, const FRotator& R) { return R * S; }
	constexpr bool operator==(const FRotator& R) const { return Pitch == R.Pitch && Yaw == R.Yaw && Roll == R.Roll; }
	constexpr bool operator!=(const FRotator& R) const { return !(*this == R); }
	// Equal within Tolerance per axis after wrapping (so 359 equals -1).
	bool Equals(const FRotator& R, double Tolerance = KINDA_SMALL_NUMBER) const;
	bool IsNearlyZero(double Tolerance = KINDA_SMALL_NUMBER) const;
	constexpr bool IsZero() const { return Pitch == 0.0 && Yaw == 0.0 && Roll == 0.0; }
	bool ContainsNaN() const { return !std::isfinite(Pitch) || !std::isfinite(Yaw) || !std::isfinite(Roll); }

	// The forward direction (local +X in world space).
	FVector Vector() const;
	// Local (forward, right, up) -> world.
	FVector RotateVector(const FVector& V) const;
	// World -> local (the inverse of RotateVector).
	FVector UnrotateVector(const FVector& V) const;
	FQuat Quaternion() const;
	// (Roll, Pitch, Yaw) as X, Y, Z, as the engine's Euler form.
	FVector Euler() const { return {Roll, Pitch, Yaw}; }
	static FRotator MakeFromEuler(const FVector& Euler) { return {Euler.Y, Euler.Z, Euler.X}; }
	FRotator GetInverse() const;
	// Each axis wrapped into (-180, 180].
	FRotator GetNormalized() const;
	void Normalize();
	// Each axis wrapped into [0, 360).
	FRotator Clamp() const;
	FRotator GetDenormalized() const { return Clamp(); }

	// Wraps into [0, 360).
	static double ClampAxis(double Angle);
	// Wraps into (-180, 180].
	static double NormalizeAxis(double Angle);

	FString ToString() const;

	friend uint32 GetTypeHash(const FRotator& R)
	{
		return HashCombine(HashCombine(GetTypeHash(R.Pitch), GetTypeHash(R.Yaw)), GetTypeHash(R.Roll));
	}
};

inline constexpr FRotator FRotator::ZeroRotator{0.0, 0.0, 0.0};

// Unit quaternion (X, Y, Z, W) in the same left-handed world. A * B applies B first, then A.
struct FQuat
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;
	double W = 1.0;

	static const FQuat Identity;

	constexpr FQuat() = default;
	constexpr FQuat(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	explicit FQuat(const FRotator& R);
	// Rotation by AngleRad radians about a unit Axis (right-handed about the raw axis).
	FQuat(const FVector& Axis, double AngleRad);

	FQuat operator*(const FQuat& Q) const;
	FQuat& operator*=(const FQuat& Q) { *this = *this * Q; return *this; }
	constexpr FQuat operator*(double S) const { return {X * S, Y * S, Z * S, W * S}; }
	friend constexpr FQuat operator*(double S, const FQuat& Q) { return Q * S; }
	constexpr FQuat operator+(const FQuat& Q) const { return {X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W}; }
	constexpr FQuat operator-(const FQuat& Q) const { return {X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W}; }
	constexpr FQuat operator-() const { return {-X, -Y, -Z, -W}; }
	// Dot product.
	constexpr double operator|(const FQuat& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
	constexpr bool operator==(const FQuat& Q) const { return X == Q.X && Y == Q.Y && Z == Q.Z && W == Q.W; }
	constexpr bool operator!=(const FQuat& Q) const { return !(*this == Q); }
	// Same rotation within Tolerance (q and -q are the same rotation).
	bool Equals(const FQuat& Q, double Tolerance = KINDA_SMALL_NUMBER) const;

	FVector RotateVector(const FVector& V) const;
	FVector UnrotateVector(const FVector& V) const;
	FVector operator*(const FVector& V) const { return RotateVector(V); }
	FRotator Rotator() const;
	FVector Euler() const { return Rotator().Euler(); }
	static FQuat MakeFromEuler(const FVector& Euler) { return FRotator::MakeFromEuler(Euler).Quaternion(); }
	FQuat Inverse() const { return {-X, -Y, -Z, W}; }

	double Size() const { return std::sqrt(SizeSquared()); }
	constexpr double SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }
	bool IsNormalized() const { return std::fabs(1.0 - SizeSquared()) < 0.01; }
	bool IsIdentity(double Tolerance = SMALL_NUMBER) const { return Equals(Identity, Tolerance); }
	// Scales to unit length; when the squared size is below Tolerance it becomes the identity.
	void Normalize(double Tolerance = SMALL_NUMBER);
	FQuat GetNormalized(double Tolerance = SMALL_NUMBER) const { FQuat Q(*this); Q.Normalize(Tolerance); return Q; }

	FVector GetAxisX() const { return RotateVector(FVector::XAxisVector); }
	FVector GetAxisY() const { return RotateVector(FVector::YAxisVector); }
	FVector GetAxisZ() const { return RotateVector(FVector::ZAxisVector); }
	FVector GetForwardVector() const { return GetAxisX(); }
	FVector GetRightVector() const { return GetAxisY(); }
	FVector GetUpVector() const { return GetAxisZ(); }
	FVector Vector() const { return GetAxisX(); }
	// Rotation angle in radians, [0, 2 pi].
	double GetAngle() const { return 2.0 * std::acos(FMath::Clamp(W, -1.0, 1.0)); }
	void ToAxisAndAngle(FVector& Axis, double& Angle) const;
	// Angle in radians between two rotations.
	double AngularDistance(const FQuat& Q) const;

	// Spherical interpolation along the shorter arc (q2 negated when the dot is < 0);
	// linear weights when |cos| >= 0.9999. Not normalised.
	static FQuat Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, double Alpha);
	// Slerp_NotNormalized, then normalised (identity when nearly zero length).
	static FQuat Slerp(const FQuat& Quat1, const FQuat& Quat2, double Alpha)
	{
		return Slerp_NotNormalized(Quat1, Quat2, Alpha).GetNormalized();
	}
	// Normalised linear interpolation along the shorter arc.
	static FQuat FastLerp(const FQuat& A, const FQuat& B, double Alpha);

	FString ToString() const;
};

inline constexpr FQuat FQuat::Identity{0.0, 0.0, 0.0, 1.0};
