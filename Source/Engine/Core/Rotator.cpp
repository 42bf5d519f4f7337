/*
 * Converts between Euler angles, axis vectors and quaternions, and interpolates rotations.
 * FRotator rotates vectors through the three axes built by AxesOf, while FQuat uses cross
 * products. Quaternion() and FQuat::Rotator() link the two forms and must keep the same axis signs
 * and order. Quaternion rotation assumes unit length, so a blended result has to be normalised
 * before it is used.
 */
#include "Engine/Core/Rotator.h"

#include <cmath>

namespace
{
	// sin and cos of an angle in degrees, exact at multiples of 90 degrees so that
	// axis-aligned rotations give exact axis-aligned results.
	void SinCosDegrees(double Degrees, double& S, double& C)
	{
		const double Wrapped = std::fmod(Degrees, 360.0);
		const double Quarter = Wrapped / 90.0;
		if (Quarter == std::floor(Quarter))
		{
			static constexpr double Sines[4] = {0.0, 1.0, 0.0, -1.0};
			static constexpr double Cosines[4] = {1.0, 0.0, -1.0, 0.0};
			// fmod and % keep the sign, so the index is shifted into 0..3: -90 gives Quarter -1
			// and index 3, hence sine -1 and cosine 0.
			const int Index = ((static_cast<int>(Quarter) % 4) + 4) % 4;
			S = Sines[Index];
			C = Cosines[Index];
			return;
		}
		const double Radians = Degrees * (DOUBLE_PI / 180.0);
		S = std::sin(Radians);
		C = std::cos(Radians);
	}

	constexpr double RadToDeg = 180.0 / DOUBLE_PI;

	struct FAxes
	{
		FVector Forward, Right, Up;
	};

	// The three axes are perpendicular and of unit length, which UnrotateVector relies on. A roll
	// of 90 alone gives Right (0, 0, -1) and Up (0, 1, 0).
	FAxes AxesOf(const FRotator& R)
	{
		double SP, CP, SY, CY, SR, CR;
		SinCosDegrees(R.Pitch, SP, CP);
		SinCosDegrees(R.Yaw, SY, CY);
		SinCosDegrees(R.Roll, SR, CR);
		FAxes A;
		A.Forward = FVector(CP * CY, CP * SY, SP);
		A.Right = FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP);
		A.Up = FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP);
		return A;
	}
}

// ---------------------------------------------------------------------------
// FVector pieces that need FRotator

FRotator FVector::Rotation() const
{
	// A direction carries no roll, so it is 0. (1, 1, 0) gives yaw 45, and the zero vector gives
	// all zeros because atan2(0, 0) is 0.
	return FRotator(std::atan2(Z, std::sqrt(X * X + Y * Y)) * RadToDeg, std::atan2(Y, X) * RadToDeg, 0.0);
}

FRotator FVector::ToOrientationRotator() const { return Rotation(); }

FString FVector::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), X, Y, Z);
}

FString FVector2D::ToString() const
{
	return FString::Printf(TEXT("X=%3.3f Y=%3.3f"), X, Y);
}

// ---------------------------------------------------------------------------
// FRotator

FRotator::FRotator(const FQuat& Q) : FRotator(Q.Rotator()) {}

double FRotator::ClampAxis(double Angle)
{
	// fmod keeps the sign of Angle, so negative remainders are lifted by one turn: -90 gives 270,
	// and 725 gives 5.
	Angle = std::fmod(Angle, 360.0);
	if (Angle < 0.0)
	{
		Angle += 360.0;
	}
	return Angle;
}

double FRotator::NormalizeAxis(double Angle)
{
	// fmod is exact, and so are the single corrections (the operands are within a factor of
	// two), so an angle already in range comes back bit for bit.
	Angle = std::fmod(Angle, 360.0);
	// The two tests differ at the edge so that half a turn has one form: 270 gives -90, while 180
	// and -180 both give 180.
	if (Angle > 180.0)
	{
		Angle -= 360.0;
	}
	else if (Angle <= -180.0)
	{
		Angle += 360.0;
	}
	return Angle;
}

bool FRotator::Equals(const FRotator& R, double Tolerance) const
{
	return std::fabs(NormalizeAxis(Pitch - R.Pitch)) <= Tolerance && std::fabs(NormalizeAxis(Yaw - R.Yaw)) <= Tolerance
		&& std::fabs(NormalizeAxis(Roll - R.Roll)) <= Tolerance;
}

bool FRotator::IsNearlyZero(double Tolerance) const
{
	return std::fabs(NormalizeAxis(Pitch)) <= Tolerance && std::fabs(NormalizeAxis(Yaw)) <= Tolerance
		&& std::fabs(NormalizeAxis(Roll)) <= Tolerance;
}

// Matches the Forward axis of AxesOf; roll turns about this axis and cannot change it.
FVector FRotator::Vector() const
{
	double SP, CP, SY, CY;
	SinCosDegrees(Pitch, SP, CP);
	SinCosDegrees(Yaw, SY, CY);
	return FVector(CP * CY, CP * SY, SP);
}

FVector FRotator::RotateVector(const FVector& V) const
{
	const FAxes A = AxesOf(*this);
	return A.Forward * V.X + A.Right * V.Y + A.Up * V.Z;
}

FVector FRotator::UnrotateVector(const FVector& V) const
{
	const FAxes A = AxesOf(*this);
	// For perpendicular unit axes the inverse is the transpose, so a dot product with each axis
	// gives the local coordinates.
	return FVector(A.Forward | V, A.Right | V, A.Up | V);
}

FQuat FRotator::Quaternion() const
{
	// qz(Yaw) * qy(-Pitch) * qx(-Roll), half angles.
	double SP, CP, SY, CY, SR, CR;
	SinCosDegrees(Pitch * 0.5, SP, CP);
	SinCosDegrees(Yaw * 0.5, SY, CY);
	SinCosDegrees(Roll * 0.5, SR, CR);
	const FQuat QZ(0.0, 0.0, SY, CY);
	const FQuat QY(0.0, -SP, 0.0, CP);
	const FQuat QX(-SR, 0.0, 0.0, CR);
	// The rightmost factor acts first: roll, then pitch, then yaw. A yaw of 90 alone gives about
	// (0, 0, 0.7071, 0.7071).
	return QZ * (QY * QX);
}

FRotator FRotator::GetInverse() const
{
	// Negating the three angles would not undo a combined rotation, because the order of the turns
	// must reverse as well; the quaternion inverse does both.
	return Quaternion().Inverse().Rotator();
}

FRotator FRotator::GetNormalized() const
{
	return FRotator(NormalizeAxis(Pitch), NormalizeAxis(Yaw), NormalizeAxis(Roll));
}

void FRotator::Normalize() { *this = GetNormalized(); }

FRotator FRotator::Clamp() const
{
	return FRotator(ClampAxis(Pitch), ClampAxis(Yaw), ClampAxis(Roll));
}

FString FRotator::ToString() const
{
	return FString::Printf(TEXT("P=%f Y=%f R=%f"), Pitch, Yaw, Roll);
}

FRotator FMath::RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed)
{
	if (DeltaTime == 0.0f || Current == Target)
	{
		return Current;
	}
	if (InterpSpeed <= 0.0f)
	{
		return Target;
	}
	// The cap at 1 keeps a long frame from overshooting Target.
	const float Alpha = FMath::Clamp(InterpSpeed * DeltaTime, 0.0f, 1.0f);
	// Wrapping the difference picks the short way round. From yaw 170 to -170 the raw -340 becomes
	// 20, so speed 2 with DeltaTime 0.25 moves 10 degrees to 180.
	const FRotator Delta = (Target - Current).GetNormalized();
	// Each step covers only a fraction of what is left, so a tiny remainder snaps to Target to end
	// the approach.
	if (std::fabs(Delta.Pitch) <= KINDA_SMALL_NUMBER && std::fabs(Delta.Yaw) <= KINDA_SMALL_NUMBER
		&& std::fabs(Delta.Roll) <= KINDA_SMALL_NUMBER)
	{
		return Target;
	}
	return (Current + Delta * static_cast<double>(Alpha)).GetNormalized();
}

// ---------------------------------------------------------------------------
// FQuat

FQuat::FQuat(const FRotator& R) : FQuat(R.Quaternion()) {}

FQuat::FQuat(const FVector& Axis, double AngleRad)
{
	// The half angle is needed because rotating a vector applies the quaternion twice, once on
	// each side.
	const double S = std::sin(AngleRad * 0.5), C = std::cos(AngleRad * 0.5);
	X = Axis.X * S;
	Y = Axis.Y * S;
	Z = Axis.Z * S;
	W = C;
}

FQuat FQuat::operator*(const FQuat& Q) const
{
	// The Hamilton product depends on operand order; swapping the factors swaps which rotation
	// applies first.
	return FQuat(W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
		W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
		W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
		W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
}

bool FQuat::Equals(const FQuat& Q, double Tolerance) const
{
	// The second group adds components, which compares with -Q, so (0, 0, 0, 1) equals (0, 0, 0,
	// -1). All four signs must flip together.
	return (std::fabs(X - Q.X) <= Tolerance && std::fabs(Y - Q.Y) <= Tolerance && std::fabs(Z - Q.Z) <= Tolerance
			   && std::fabs(W - Q.W) <= Tolerance)
		|| (std::fabs(X + Q.X) <= Tolerance && std::fabs(Y + Q.Y) <= Tolerance && std::fabs(Z + Q.Z) <= Tolerance
			&& std::fabs(W + Q.W) <= Tolerance);
}

FVector FQuat::RotateVector(const FVector& V) const
{
	// v' = v + 2w (q x v) + 2 q x (q x v)
	const FVector Q(X, Y, Z);
	// T holds 2 (q x v), which both remaining terms use. The shortcut holds only for a unit
	// quaternion.
	const FVector T = (Q ^ V) * 2.0;
	return V + T * W + (Q ^ T);
}

FVector FQuat::UnrotateVector(const FVector& V) const
{
	// Inverse() only negates X, Y and Z, which is the true inverse only at unit length.
	return Inverse().RotateVector(V);
}

FRotator FQuat::Rotator() const
{
	const FVector F = RotateVector(FVector::XAxisVector);
	const FVector R = RotateVector(FVector::YAxisVector);
	const double Horizontal = std::sqrt(F.X * F.X + F.Y * F.Y);
	// Here forward has almost no horizontal part, so its yaw would be noise and is taken from the
	// right axis instead. Pitch 90, yaw 30, roll 10 comes back as pitch 90, yaw 20, roll 0.
	if (Horizontal < 1e-9)
	{
		// Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
		return FRotator(F.Z > 0.0 ? 90.0 : -90.0, FRotator::NormalizeAxis(std::atan2(-R.X, R.Y) * RadToDeg), 0.0);
	}
	// -R.Z is sin(roll) cos(pitch) and U.Z is cos(roll) cos(pitch); the shared factor cancels in
	// atan2 and leaves the roll.
	const FVector U = RotateVector(FVector::ZAxisVector);
	// atan2 can give exactly -180; the result is kept in (-180, 180] like every normalised angle.
	return FRotator(std::atan2(F.Z, Horizontal) * RadToDeg, FRotator::NormalizeAxis(std::atan2(F.Y, F.X) * RadToDeg),
		FRotator::NormalizeAxis(std::atan2(-R.Z, U.Z) * RadToDeg));
}

void FQuat::Normalize(double Tolerance)
{
	const double S = SizeSquared();
	// A NaN size fails this test as well and yields the identity.
	if (S >= Tolerance)
	{
		const double Scale = 1.0 / std::sqrt(S);
		X *= Scale;
		Y *= Scale;
		Z *= Scale;
		W *= Scale;
	}
	else
	{
		*this = Identity;
	}
}

void FQuat::ToAxisAndAngle(FVector& Axis, double& Angle) const
{
	Angle = GetAngle();
	// This is the sine of the half angle; Max keeps rounding in W from putting a negative under
	// the root. Near zero rotation the axis is undefined and the division unstable, so the X axis
	// stands in.
	const double S = std::sqrt(FMath::Max(1.0 - W * W, 0.0));
	Axis = S >= 1e-4 ? FVector(X / S, Y / S, Z / S) : FVector::XAxisVector;
}

double FQuat::AngularDistance(const FQuat& Q) const
{
	// The absolute value treats q and -q as one rotation, so the result is at most pi. Rounding
	// can lift D above 1, where acos would give NaN.
	const double D = std::fabs(*this | Q);
	return D >= 1.0 ? 0.0 : 2.0 * std::acos(D);
}

FQuat FQuat::Slerp_NotNormalized(const FQuat& Quat1, const FQuat& Quat2, double Alpha)
{
	const double RawCos = Quat1 | Quat2;
	const double Cos = RawCos >= 0.0 ? RawCos : -RawCos;
	double Scale0, Scale1;
	// As the angle nears zero so does sin(Omega), and InvSin would blow up; linear weights are
	// nearly the same there. With Omega at 90 degrees and Alpha 0.5, both weights are about
	// 0.7071.
	if (Cos < 0.9999)
	{
		const double Omega = std::acos(Cos);
		const double InvSin = 1.0 / std::sin(Omega);
		Scale0 = std::sin((1.0 - Alpha) * Omega) * InvSin;
		Scale1 = std::sin(Alpha * Omega) * InvSin;
	}
	else
	{
		Scale0 = 1.0 - Alpha;
		Scale1 = Alpha;
	}
	if (RawCos < 0.0)
	{
		// Flipping the second weight takes the shorter arc, so Alpha 1 yields -Quat2, which is the
		// same rotation.
		Scale1 = -Scale1;
	}
	return Quat1 * Scale0 + Quat2 * Scale1;
}

FQuat FQuat::FastLerp(const FQuat& A, const FQuat& B, double Alpha)
{
	const double Sign = (A | B) >= 0.0 ? 1.0 : -1.0;
	// Blending follows a straight chord, so the turning speed varies slightly with Alpha, unlike
	// Slerp.
	return (A * (1.0 - Alpha) + B * (Alpha * Sign)).GetNormalized();
}

FString FQuat::ToString() const
{
	return FString::Printf(TEXT("X=%.9f Y=%.9f Z=%.9f W=%.9f"), X, Y, Z, W);
}
