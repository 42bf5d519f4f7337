/*
 * Pins the numeric behaviour of the core maths helpers, vectors and bounding boxes against
 * hand-worked values. Functions with several edge cases run a table of cases through one loop, and
 * single checks cover the rest. Exact equality is used where the rounding itself is part of the
 * contract, and a tolerance only for the degree conversion. The tests share no state, so they can
 * run in any order.
 */
#include "Engine/Core/Box.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	TEST(MathRounding, TwoDifferentRoundings)
	{
		struct FCase
		{
			double X;
			int32 RoundToInt;     // floor(x + 0.5)
			double HalfToEven;    // ties to even
		};
		// The two rules part on ties: 2.5 gives floor(3.0) = 3 but the even neighbour 2, and -1.5
		// gives floor(-1.0) = -1 but -2.
		const FCase Cases[] = {
			{0.5, 1, 0.0}, {-0.5, 0, -0.0}, {1.5, 2, 2.0}, {2.5, 3, 2.0}, {-2.5, -2, -2.0},
			{-1.5, -1, -2.0}, {1.4999999, 1, 1.0}, {-0.4999999, 0, 0.0}, {3.0, 3, 3.0},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(FMath::RoundToInt(C.X), C.RoundToInt) << C.X;
			EXPECT_EQ(FMath::RoundToInt(static_cast<float>(C.X)), C.RoundToInt) << C.X;
			// Negative zero compares equal to zero here, so the sign of a zero result is not
			// checked.
			EXPECT_EQ(FMath::RoundHalfToEven(C.X), C.HalfToEven) << C.X;
		}
		EXPECT_EQ(FMath::TruncToInt(-2.9), -2);
		EXPECT_EQ(FMath::FloorToInt(-2.1), -3);
		EXPECT_EQ(FMath::CeilToInt(2.1), 3);
	}

	TEST(MathFmod, SignOfTheDividendAndSafeDivisor)
	{
		struct FCase
		{
			double X, Y, Expected;
		};
		const FCase Cases[] = {
			{5.5, 2.0, 1.5}, {-5.5, 2.0, -1.5}, {5.5, -2.0, 1.5}, {-5.5, -2.0, -1.5},
			{1.0, 0.0, 0.0}, {1.0, 1e-9, 0.0}, {1.0, -1e-9, 0.0}, {720.0, 360.0, 0.0},
		};
		for (const FCase& C : Cases)
		{
			// The result keeps the sign of X whatever the sign of Y: -5.5 is -2 * 2.0 - 1.5. A
			// divisor as small as 1e-9 counts as zero and gives 0 instead of a remainder or NaN.
			EXPECT_EQ(FMath::Fmod(C.X, C.Y), C.Expected) << C.X << " mod " << C.Y;
		}
		// Wraps an angle into 0 to 360: the inner call leaves -30, adding 360 gives 330, and the
		// outer call would bring a positive start such as 30 + 360 back to 30.
		EXPECT_EQ(FMath::Fmod(FMath::Fmod(-30.0, 360.0) + 360.0, 360.0), 330.0);
		EXPECT_EQ(FMath::Fmod(7.0f, 0.0f), 0.0f);
	}

	TEST(MathHelpers, ClampLerpAndConstants)
	{
		EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
		EXPECT_EQ(FMath::Clamp(-1.5, 0.0, 3.0), 0.0);
		// Mixed argument types must meet in double; a result in the type of the first argument
		// would be cut to 3.
		EXPECT_EQ(FMath::Max(2, 3.5), 3.5);
		EXPECT_EQ(FMath::Lerp(10.0, 20.0, 0.25), 12.5);
		EXPECT_EQ(FMath::Square(-3), 9);
		// The game's constants are computed in single precision.
		EXPECT_EQ(2.0f * PI / 10.0f, 0.62831855f);
		EXPECT_EQ(PI / 180.0f, 0.0174532924f);
		EXPECT_EQ(TNumericLimits<float>::Max(), 3.4028235e38f);
		EXPECT_NEAR(FMath::RadiansToDegrees(FMath::Atan2(1.0, 1.0)), 45.0, 1e-12);
		EXPECT_TRUE(std::isfinite(FMath::Acos(1.0000001))); // clamped, never NaN
	}

	TEST(VectorNormals, SafeNormalThresholds)
	{
		const double FloatTolerance = static_cast<double>(SMALL_NUMBER); // 9.99999993922529e-9
		// A squared length between the float tolerance and 1e-8 still normalises.
		const double X = std::sqrt(9.99999996e-9);
		// These guards stop the test if rounding ever moves X * X out of the narrow gap, as the
		// case built from X would then prove nothing.
		ASSERT_GT(X * X, FloatTolerance);
		ASSERT_LT(X * X, 1e-8);

		struct FCase
		{
			FVector V;
			FVector Expected;
		};
		const FCase Cases[] = {
			{FVector(1, 0, 0), FVector(1, 0, 0)},
			{FVector(0, 0, 0), FVector(0, 0, 0)},
			{FVector(9.9999e-5, 0, 0), FVector(0, 0, 0)},
			{FVector(X, 0, 0), FVector(X * (1.0 / std::sqrt(X * X)), 0, 0)},
			// Multiplied by 1/sqrt(s), not divided by sqrt(s): 3 * 0.2 != 3 / 5 in doubles.
			{FVector(3, 4, 0), FVector(3 * (1.0 / 5.0), 4 * (1.0 / 5.0), 0)},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(C.V.GetSafeNormal(), C.Expected) << C.V.X;
		}
		EXPECT_NE(3 * (1.0 / 5.0), 3.0 / 5.0);
		// Z is left out of both the length and the result, so the length is 5 and not 13. A purely
		// vertical vector therefore has no 2D direction and gives zero.
		EXPECT_EQ(FVector(3, 4, 12).GetSafeNormal2D(), FVector(3 * 0.2, 4 * 0.2, 0));
		EXPECT_EQ(FVector(0, 0, 5).GetSafeNormal2D(), FVector::ZeroVector);
	}

	TEST(VectorNormals, NearlyZeroAtTheFloatTolerance)
	{
		const double Tolerance = static_cast<double>(KINDA_SMALL_NUMBER); // 9.99999974737875e-05
		// The limit is inclusive and applies to each axis alone: the length of this vector is
		// about 1.41 times the tolerance, yet it passes.
		EXPECT_TRUE(FVector(Tolerance, -Tolerance, 0).IsNearlyZero());
		EXPECT_FALSE(FVector(1e-4, 0, 0).IsNearlyZero()); // 1e-4 as a double is just above
		EXPECT_FALSE(FVector(0, 0, -1.0001e-4).IsNearlyZero());
		EXPECT_TRUE(FVector(0.5, 0, 0).IsNearlyZero(0.5));
	}

	TEST(VectorBasics, ProductsAndDistances)
	{
		const FVector A(1, 2, 3), B(4, -5, 6);
		EXPECT_EQ(A | B, 12.0);
		EXPECT_EQ(A ^ B, FVector(27, 6, -13));
		EXPECT_EQ(FVector::CrossProduct(FVector::ForwardVector, FVector::RightVector), FVector::UpVector);
		EXPECT_EQ(FVector::Dist(FVector(0, 0, 0), FVector(2, 3, 6)), 7.0);
		EXPECT_EQ(FVector::Dist2D(FVector(0, 0, 100), FVector(3, 4, -100)), 5.0);
		EXPECT_EQ(FVector(3, 4, 100).Size2D(), 5.0);
		EXPECT_EQ(2.0 * A - A, A);
		EXPECT_EQ(FVector2D(3, 4).Size(), 5.0);
		EXPECT_EQ(FVector2D(1, 0) ^ FVector2D(0, 1), 1.0);
		EXPECT_EQ(GetTypeHash(FVector(0.0, 1, 2)), GetTypeHash(FVector(-0.0, 1, 2))); // equal values hash alike
	}

	TEST(Boxes, StartInvalidAndGrowPerAxis)
	{
		FBox Box(ForceInit);
		EXPECT_FALSE(Box.IsValid);
		// The first point replaces both corners. Merging it with a corner at the origin would
		// wrongly give a minimum of (0, -1, 0).
		Box += FVector(5, -1, 2);
		EXPECT_TRUE(Box.IsValid);
		EXPECT_EQ(Box.Min, FVector(5, -1, 2));
		EXPECT_EQ(Box.Max, FVector(5, -1, 2));
		Box += FVector(-3, 4, 2);
		EXPECT_EQ(Box.Min, FVector(-3, -1, 2));
		EXPECT_EQ(Box.Max, FVector(5, 4, 2));
		EXPECT_EQ(Box.GetCenter(), FVector(1, 1.5, 2));

		FBox2D Rect(ForceInit);
		EXPECT_FALSE(Rect.bIsValid);
		EXPECT_EQ(Rect.Min, FVector2D(0, 0));
		Rect = FBox2D(FVector2D(0, 0), FVector2D(10, 5));
		EXPECT_TRUE(Rect.IsInside(FVector2D(5, 2)));
		EXPECT_FALSE(Rect.IsInside(FVector2D(0, 2))); // edges are outside
		EXPECT_FALSE(Rect.IsInside(FVector2D(10, 5)));
	}
}
