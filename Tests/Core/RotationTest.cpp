/*
 * Fixes the left-handed rotation conventions and the arithmetic of rotators, quaternions and
 * transforms. Known vectors pin the meaning of each angle first, then a grid of angles checks that
 * axis formulas, quaternion products and conversions back to angles describe the same rotation.
 * Later tests cover the singular pitch of 90 degrees, angle wrapping, interpolation, and the
 * composing and inverting of transforms. Results are compared within small tolerances, except
 * where the exact value or a returned copy is the point.
 */
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr double Eps = 1e-12;

	// Compares axis by axis, not by distance, so a failure names the axis that is off.
	void ExpectNear(const FVector& Got, const FVector& Want, double Tolerance = Eps)
	{
		EXPECT_NEAR(Got.X, Want.X, Tolerance);
		EXPECT_NEAR(Got.Y, Want.Y, Tolerance);
		EXPECT_NEAR(Got.Z, Want.Z, Tolerance);
	}

	// The left-handed conventions, by test vectors.
	TEST(RotatorAxes, ConventionVectors)
	{
		struct FCase
		{
			FRotator R;
			FVector Local;
			FVector World;
		};
		const FCase Cases[] = {
			{FRotator(0, 90, 0), FVector(1, 0, 0), FVector(0, 1, 0)},   // positive yaw turns right
			{FRotator(90, 0, 0), FVector(1, 0, 0), FVector(0, 0, 1)},   // positive pitch raises the nose
			{FRotator(0, 0, 90), FVector(0, 1, 0), FVector(0, 0, -1)},  // positive roll lowers the right side
			{FRotator(0, 0, 90), FVector(0, 0, 1), FVector(0, 1, 0)},
			{FRotator(0, 180, 0), FVector(1, 2, 3), FVector(-1, -2, 3)},
			// The driver's seat (forward, right, up) with the car facing east.
			{FRotator(0, 90, 0), FVector(5, -36, 128), FVector(36, 5, 128)},
		};
		for (const FCase& C : Cases)
		{
			// Failures inside ExpectNear report the helper's own lines, so the trace adds which
			// rotation was being tested.
			SCOPED_TRACE(C.R.ToString().ToUTF8());
			ExpectNear(C.R.RotateVector(C.Local), C.World);
			ExpectNear(C.R.Quaternion().RotateVector(C.Local), C.World);
			// Going back from World to Local proves that the inverse matches, not only the forward
			// direction.
			ExpectNear(C.R.UnrotateVector(C.World), C.Local);
		}
		ExpectNear(FRotator(0, 90, 0).Vector(), FVector(0, 1, 0));
		ExpectNear(FRotator(90, 0, 0).Vector(), FVector(0, 0, 1));
	}

	// Over a grid of angles: the axis formulas, the matrix composition and the quaternion agree.
	TEST(RotatorAxes, FormulasCompositionAndQuaternionAgree)
	{
		const FVector Z(0, 0, 1), Y(0, 1, 0), X(1, 0, 0);
		// Pitch stops at 80 degrees either way because at 90 yaw and roll are no longer unique,
		// and the comparison of angles below would fail. Yaw and roll both reach 180, the end that
		// normalised angles keep.
		for (double P = -80; P <= 80; P += 40)
		{
			for (double Yaw = -170; Yaw <= 180; Yaw += 50)
			{
				for (double R = -150; R <= 180; R += 55)
				{
					const FRotator Rot(P, Yaw, R);
					SCOPED_TRACE(Rot.ToString().ToUTF8());
					const double cP = std::cos(P * DOUBLE_PI / 180), sP = std::sin(P * DOUBLE_PI / 180);
					const double cY = std::cos(Yaw * DOUBLE_PI / 180), sY = std::sin(Yaw * DOUBLE_PI / 180);
					const double cR = std::cos(R * DOUBLE_PI / 180), sR = std::sin(R * DOUBLE_PI / 180);
					// X, Y and Z rotated in turn give the three axes of the rotation matrix. Roll
					// is absent from the first one, since it turns about the forward axis itself.
					ExpectNear(Rot.RotateVector(X), FVector(cP * cY, cP * sY, sP));
					ExpectNear(Rot.RotateVector(Y), FVector(sR * sP * cY - cR * sY, sR * sP * sY + cR * cY, -sR * cP));
					ExpectNear(Rot.RotateVector(Z), FVector(-(cR * sP * cY + sR * sY), cY * sR - cR * sP * sY, cR * cP));
					// qz(Yaw) * qy(-Pitch) * qx(-Roll), built from axis-angle quaternions.
					const FQuat Composed = FQuat(Z, Yaw * DOUBLE_PI / 180) * FQuat(Y, -P * DOUBLE_PI / 180) * FQuat(X, -R * DOUBLE_PI / 180);
					// The rightmost factor acts first: roll, then pitch, then yaw. Pitch and roll
					// are negated because their positive directions run against the usual
					// axis-angle turn; a plain positive turn about Y would lower the nose.
					EXPECT_TRUE(Rot.Quaternion().Equals(Composed, 1e-12));
					ExpectNear(Rot.Quaternion().RotateVector(FVector(5, -36, 128)), Rot.RotateVector(FVector(5, -36, 128)), 1e-9);
					// Round trip back to the same (normalised) angles.
					const FRotator Back = Rot.Quaternion().Rotator();
					EXPECT_TRUE(Back.Equals(Rot, 1e-9)) << Back.ToString().ToUTF8();
					// The conversion must already deliver normalised angles, so normalising again
					// changes nothing.
					EXPECT_EQ(Back, Back.GetNormalized());
					// The direction's rotation has the same pitch and yaw, no roll.
					const FRotator Dir = Rot.Vector().Rotation();
					EXPECT_NEAR(Dir.Pitch, P, 1e-9);
					// Compares the wrapped difference, so that 180 and -180, which are the same
					// heading, would count as equal.
					EXPECT_NEAR(FRotator::NormalizeAxis(Dir.Yaw - Yaw), 0.0, 1e-9);
					EXPECT_EQ(Dir.Roll, 0.0);
				}
			}
		}
	}

	TEST(RotatorAxes, StraightUpStillRoundTrips)
	{
		for (const FRotator& Rot : {FRotator(90, 30, 0), FRotator(-90, 30, 20), FRotator(90, 0, 45)})
		{
			const FQuat Q = Rot.Quaternion();
			// At a pitch of 90 degrees yaw and roll turn about the same line, so the angles that
			// come back may differ from those put in. The rotation itself must survive, hence
			// quaternions are compared and not angles.
			const FQuat Back = Q.Rotator().Quaternion();
			EXPECT_TRUE(Back.Equals(Q, 1e-9)) << Rot.ToString().ToUTF8();
		}
		// A zero vector has no direction and gives zero angles, not NaN.
		EXPECT_EQ(FVector::ZeroVector.Rotation(), FRotator(0, 0, 0));
		EXPECT_NEAR(FVector(0, -1, 1).Rotation().Pitch, 45.0, 1e-12);
		EXPECT_NEAR(FVector(0, -1, 1).Rotation().Yaw, -90.0, 1e-12);
	}

	TEST(RotatorAxes, AxisWrapping)
	{
		struct FCase
		{
			double Angle, Clamped, Normalized;
		};
		// ClampAxis yields 0 up to but not including 360, and NormalizeAxis yields above -180 up
		// to and including 180. For -725 the remainder is -5, which becomes 355 in the first range
		// and stays -5 in the second.
		const FCase Cases[] = {
			{0, 0, 0}, {180, 180, 180}, {-180, 180, 180}, {190, 190, -170}, {-190, 170, 170},
			{360, 0, 0}, {725, 5, 5}, {-725, 355, -5},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(FRotator::ClampAxis(C.Angle), C.Clamped) << C.Angle;
			EXPECT_EQ(FRotator::NormalizeAxis(C.Angle), C.Normalized) << C.Angle;
		}
	}

	TEST(RotatorInterp, RInterpToRules)
	{
		struct FCase
		{
			const char* Name;
			FRotator Current, Target;
			float Dt, Speed;
			FRotator Expected;
		};
		// The step is the wrapped difference times Dt * Speed, limited to 1. From 170 to -170 the
		// difference is 20 and the factor 0.6, so the yaw goes 12 on to 182, which is -178. In the
		// last case the factor is 0.3, giving 10 + 3, 20 + 6 and 30 + 9.
		const FCase Cases[] = {
			{"no time passes", FRotator(0, 10, 0), FRotator(0, 50, 0), 0.0f, 6.0f, FRotator(0, 10, 0)},
			{"already there (unnormalised kept)", FRotator(0, 370, 0), FRotator(0, 370, 0), 0.1f, 6.0f, FRotator(0, 370, 0)},
			{"speed zero jumps", FRotator(0, 10, 0), FRotator(0, 50, 0), 0.1f, 0.0f, FRotator(0, 50, 0)},
			{"wraps across 180", FRotator(0, 170, 0), FRotator(0, -170, 0), 0.1f, 6.0f, FRotator(0, -178, 0)},
			{"tiny difference snaps", FRotator(0, 10, 0), FRotator(0, 10.00005, 0), 0.1f, 6.0f, FRotator(0, 10.00005, 0)},
			{"alpha clamps to one, normalised", FRotator(0, 0, 0), FRotator(0, 270, 0), 1.0f, 6.0f, FRotator(0, -90, 0)},
			{"every axis", FRotator(10, 20, 30), FRotator(20, 40, 60), 0.05f, 6.0f, FRotator(13, 26, 39)},
		};
		for (const FCase& C : Cases)
		{
			const FRotator Got = FMath::RInterpTo(C.Current, C.Target, C.Dt, C.Speed);
			// Tight enough to see the snap: an ordinary step would stop at 10.00003, which is
			// 0.00002 short of that target.
			EXPECT_NEAR(Got.Pitch, C.Expected.Pitch, 1e-5) << C.Name;
			EXPECT_NEAR(Got.Yaw, C.Expected.Yaw, 1e-5) << C.Name;
			EXPECT_NEAR(Got.Roll, C.Expected.Roll, 1e-5) << C.Name;
		}
		// The snap returns the target itself, not a normalised copy.
		EXPECT_EQ(FMath::RInterpTo(FRotator(0, 370, 0), FRotator(0, 370.00001, 0), 0.1f, 6.0f), FRotator(0, 370.00001, 0));
	}

	TEST(QuatSlerp, ShortestArcLinearNearAndNormalisation)
	{
		const FVector Up(0, 0, 1);
		// q2 given with the opposite sign: still the short way (45 degrees, not 225).
		const FQuat A = FQuat::Identity;
		// A quaternion and its negation are the same rotation, but this one has a negative dot
		// product with A, so Slerp has to flip a sign to take the short way.
		const FQuat B = -FQuat(Up, DOUBLE_PI / 2);
		const FQuat Mid = FQuat::Slerp(A, B, 0.5);
		EXPECT_NEAR(Mid.Rotator().Yaw, 45.0, 1e-9);
		EXPECT_GT(Mid.W, 0.0);

		// Standard sine weights when far apart.
		const FQuat Far = FQuat::Slerp_NotNormalized(A, FQuat(Up, DOUBLE_PI / 2), 0.25);
		EXPECT_NEAR(Far.Rotator().Yaw, 22.5, 1e-9);

		// Linear weights when |cos| >= 0.9999, and no normalisation.
		const FQuat Near = FQuat(Up, 0.01);
		const FQuat Lin = FQuat::Slerp_NotNormalized(A, Near, 0.3);
		EXPECT_EQ(Lin.W, 0.7 * A.W + 0.3 * Near.W);
		EXPECT_EQ(Lin.Z, 0.7 * A.Z + 0.3 * Near.Z);
		// A straight blend cuts across the unit sphere, so the result is slightly shorter than 1;
		// callers who need a unit quaternion have to normalise it.
		EXPECT_LT(Lin.SizeSquared(), 1.0);

		// Normalising a near-zero quaternion gives the identity.
		EXPECT_EQ(FQuat(1e-5, 0, 0, 0).GetNormalized(), FQuat::Identity);
		EXPECT_EQ(FQuat(0, 0, 0, 2).GetNormalized(), FQuat::Identity);
		// Scaled by the reciprocal of the length: 3 * (1 / 5) is 0.6000000000000001 in doubles,
		// while 3 / 5 would be 0.6.
		EXPECT_EQ(FQuat(0, 3, 0, 4).GetNormalized(), FQuat(0, 0.6000000000000001, 0, 0.8));
	}

	TEST(Transforms, CompositionInverseAndMatrix)
	{
		const FTransform Child(FRotator(0, 0, 0), FVector(100, 0, 0));
		const FTransform Parent(FRotator(0, 90, 0), FVector(0, 0, 50), FVector(2, 2, 2));
		// The left transform acts first, and each one scales, rotates and then moves. The origin
		// goes to (100, 0, 0), doubles to 200, turns onto Y and rises by 50.
		ExpectNear((Child * Parent).TransformPosition(FVector::ZeroVector), FVector(0, 200, 50), 1e-9);
		const FVector P(3, -7, 11);
		ExpectNear((Child * Parent).TransformPosition(P), Parent.TransformPosition(Child.TransformPosition(P)), 1e-9);
		ExpectNear(Parent.InverseTransformPosition(Parent.TransformPosition(P)), P, 1e-9);
		ExpectNear(Parent.Inverse().TransformPosition(Parent.TransformPosition(P)), P, 1e-9);
		// Taking Parent back out of the product must leave Child, which is the round trip used
		// when attaching and detaching.
		const FTransform Relative = (Child * Parent).GetRelativeTransform(Parent);
		EXPECT_TRUE(Relative.Equals(Child, 1e-9));
		ExpectNear(Parent.ToMatrixWithScale().TransformPosition(P), Parent.TransformPosition(P), 1e-9);
		ExpectNear(Parent.ToMatrixWithScale().Inverse().TransformPosition(Parent.TransformPosition(P)), P, 1e-9);
		// The parked instance: identity rotation, below ground, tiny.
		const FTransform Parked(FQuat::Identity, FVector(0, 0, -3000), FVector(0.001));
		// Scale applies to the point but not to the translation: 1000 * 0.001 is 1, and Z stays at
		// -3000.
		ExpectNear(Parked.TransformPosition(FVector(1000, 0, 0)), FVector(1, 0, -3000));
	}
}
