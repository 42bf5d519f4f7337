/*
 * Supplies numeric constants and stateless math helpers, nearly all defined inline as static
 * members of FMath. Overloads decide the precision: float arguments stay in float, double in
 * double, and integers or mixed pairs are computed in double for the functions that have such
 * templates. The interpolation and range helpers work in double and build on Clamp, which also
 * keeps their results from overshooting. Angles are in radians for the trigonometric functions,
 * with separate helpers for converting and wrapping.
 */
#pragma once

// FMath and the numeric constants. Two roundings on purpose: RoundToInt is
// floor(x + 0.5) (halves go up, -2.5 -> -2); RoundHalfToEven rounds ties to even.

#include "Engine/Core/CoreTypes.h"

#include <cmath>
#include <limits>
#include <type_traits>

// Single-precision constants, as the game code expects (2 * PI / 10 is computed in float).
inline constexpr float PI = 3.1415926535897932f;
inline constexpr float HALF_PI = 1.57079632679f;
inline constexpr float TWO_PI = 6.28318530717f;
inline constexpr float INV_PI = 0.31830988618f;
// Written out again rather than taken from PI, because widening the float would keep its rounding
// error of about 9e-8.
inline constexpr double DOUBLE_PI = 3.141592653589793238462643383279502884197169399;
inline constexpr float SMALL_NUMBER = 1.e-8f;
inline constexpr float KINDA_SMALL_NUMBER = 1.e-4f;
// Slightly below MAX_flt, so it is a large finite value but not the largest one.
inline constexpr float BIG_NUMBER = 3.4e+38f;
inline constexpr double DOUBLE_SMALL_NUMBER = 1.e-8;
inline constexpr double DOUBLE_KINDA_SMALL_NUMBER = 1.e-4;
inline constexpr float UE_PI = PI;
inline constexpr double UE_DOUBLE_PI = DOUBLE_PI;
inline constexpr float UE_SMALL_NUMBER = SMALL_NUMBER;
inline constexpr float UE_KINDA_SMALL_NUMBER = KINDA_SMALL_NUMBER;
inline constexpr float MAX_flt = 3.402823466e+38f;
inline constexpr int32 MAX_int32 = 0x7fffffff;
inline constexpr int32 MIN_int32 = static_cast<int32>(0x80000000u);
inline constexpr uint8 MAX_uint8 = 0xff;
inline constexpr uint32 MAX_uint32 = 0xffffffffu;

// For floating types Min() is the smallest positive normal value (about 1.18e-38 for float), not
// the most negative one; Lowest() gives that. For integers the two agree.
template <typename T>
struct TNumericLimits
{
	static constexpr T Min() { return std::numeric_limits<T>::min(); }
	static constexpr T Max() { return std::numeric_limits<T>::max(); }
	static constexpr T Lowest() { return std::numeric_limits<T>::lowest(); }
};

// Declared only, so that RInterpTo can name the type without this header including Rotator.h.
struct FRotator;

struct FMath
{
	// ---- comparison ----
	template <typename A, typename B>
	static constexpr std::common_type_t<A, B> Min(A X, B Y)
	{
		using T = std::common_type_t<A, B>;
		// Both sides are converted to the common type before comparing, so Min(1, 2.5) is the
		// double 1.0. If either argument is NaN the test is false and Y is returned.
		return static_cast<T>(X) < static_cast<T>(Y) ? static_cast<T>(X) : static_cast<T>(Y);
	}
	template <typename A, typename B>
	static constexpr std::common_type_t<A, B> Max(A X, B Y)
	{
		using T = std::common_type_t<A, B>;
		// A tie or a NaN on either side makes the test false and returns X, the opposite side from
		// Min.
		return static_cast<T>(X) < static_cast<T>(Y) ? static_cast<T>(Y) : static_cast<T>(X);
	}
	template <typename T>
	static constexpr T Min3(T A, T B, T C) { return Min(Min(A, B), C); }
	template <typename T>
	static constexpr T Max3(T A, T B, T C) { return Max(Max(A, B), C); }
	template <typename X, typename L, typename H>
	static constexpr std::common_type_t<X, L, H> Clamp(X Value, L Lo, H Hi)
	{
		using T = std::common_type_t<X, L, H>;
		const T V = static_cast<T>(Value);
		// The lower bound is tested first. With Lo <= Hi, Clamp(5, 0, 3) gives 3; with crossed
		// bounds, Clamp(5, 10, 3) gives 10. A NaN fails both tests and comes out as Hi.
		return V < static_cast<T>(Lo) ? static_cast<T>(Lo) : (V < static_cast<T>(Hi) ? V : static_cast<T>(Hi));
	}
	template <typename T>
	static constexpr T Abs(T Value) { return Value < T(0) ? -Value : Value; }
	// Gives -1, 0 or 1 in the argument's own type; both zeros and NaN give 0.
	template <typename T>
	static constexpr T Sign(T Value) { return Value > T(0) ? T(1) : (Value < T(0) ? T(-1) : T(0)); }
	// The product stays in T, so an int32 argument must lie within -46340 to 46340 to fit.
	template <typename T>
	static constexpr T Square(T Value) { return Value * Value; }
	// For int32 the result fits only for arguments from -1290 to 1290.
	template <typename T>
	static constexpr T Cube(T Value) { return Value * Value * Value; }

	// The tolerance is absolute and inclusive. Neighbouring floats just above 1.0 are about 1.2e-7
	// apart, so with the default of 1e-8 such floats must be identical to pass; larger values need
	// a wider tolerance. A NaN gives false.
	static bool IsNearlyEqual(double A, double B, double Tolerance = SMALL_NUMBER) { return std::fabs(A - B) <= Tolerance; }
	static bool IsNearlyZero(double Value, double Tolerance = SMALL_NUMBER) { return std::fabs(Value) <= Tolerance; }
	static bool IsNaN(double Value) { return std::isnan(Value); }
	static bool IsFinite(double Value) { return std::isfinite(Value); }
	// Half-open: IsWithin(3, 0, 3) is false while IsWithin(0, 0, 3) is true, which suits index
	// checks against a count.
	template <typename T>
	static constexpr bool IsWithin(T Value, T Lo, T Hi) { return Value >= Lo && Value < Hi; }
	template <typename T>
	static constexpr bool IsWithinInclusive(T Value, T Lo, T Hi) { return Value >= Lo && Value <= Hi; }
	// Value - 1 flips the lowest set bit and those below it, so only a single-bit value gives 0: 8
	// & 7 is 0, but 6 & 5 is 4. Zero would pass that test too and is ruled out first.
	static constexpr bool IsPowerOfTwo(uint32 Value) { return Value != 0 && (Value & (Value - 1)) == 0; }

	// ---- elementary functions (float in, float out; double in, double out) ----
	static float Sqrt(float V) { return std::sqrt(V); }
	static double Sqrt(double V) { return std::sqrt(V); }
	// Zero gives infinity and a negative argument gives NaN, so callers that normalise with it
	// need to check the length first.
	static float InvSqrt(float V) { return 1.0f / std::sqrt(V); }
	static double InvSqrt(double V) { return 1.0 / std::sqrt(V); }
	static float Sin(float V) { return std::sin(V); }
	static double Sin(double V) { return std::sin(V); }
	static float Cos(float V) { return std::cos(V); }
	static double Cos(double V) { return std::cos(V); }
	static float Tan(float V) { return std::tan(V); }
	static double Tan(double V) { return std::tan(V); }
	// The input is limited to [-1, 1] before the call, so 1.0000001 is treated as 1 and gives
	// pi/2. A NaN also fails both comparisons and ends up as 1.
	static float Asin(float V) { return std::asin(V < -1.0f ? -1.0f : (V < 1.0f ? V : 1.0f)); }
	static double Asin(double V) { return std::asin(V < -1.0 ? -1.0 : (V < 1.0 ? V : 1.0)); }
	// Clamped to [-1, 1] first, so rounding noise never gives NaN.
	static float Acos(float V) { return std::acos(V < -1.0f ? -1.0f : (V < 1.0f ? V : 1.0f)); }
	static double Acos(double V) { return std::acos(V < -1.0 ? -1.0 : (V < 1.0 ? V : 1.0)); }
	static float Atan(float V) { return std::atan(V); }
	static double Atan(double V) { return std::atan(V); }
	// Y comes first. The signs of both arguments select the quadrant: Atan2(1, -1) is 3*pi/4,
	// while Atan(-1) is -pi/4.
	static float Atan2(float Y, float X) { return std::atan2(Y, X); }
	static double Atan2(double Y, double X) { return std::atan2(Y, X); }
	// Both pointers are written without a test, so neither may be null.
	static void SinCos(float* S, float* C, float Angle) { *S = std::sin(Angle); *C = std::cos(Angle); }
	static void SinCos(double* S, double* C, double Angle) { *S = std::sin(Angle); *C = std::cos(Angle); }
	static float Exp(float V) { return std::exp(V); }
	static double Exp(double V) { return std::exp(V); }
	static float Exp2(float V) { return std::exp2(V); }
	static double Exp2(double V) { return std::exp2(V); }
	static float Pow(float A, float B) { return std::pow(A, B); }
	static double Pow(double A, double B) { return std::pow(A, B); }
	static float Loge(float V) { return std::log(V); }
	static double Loge(double V) { return std::log(V); }
	// Change of base: LogX(2, 8) is log(8) / log(2) = 3. A base of 1 makes the divisor zero.
	static float LogX(float Base, float V) { return std::log(V) / std::log(Base); }
	static double LogX(double Base, double V) { return std::log(V) / std::log(Base); }
	static float Log2(float V) { return std::log2(V); }
	static double Log2(double V) { return std::log2(V); }

	// Integer arguments and mixed float/double pairs compute in double (instead of being
	// ambiguous between the float and double forms).
#define VELMORA_FMATH_UNARY(Name, Expr) \
	template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>> \
	static double Name(T V) { const double X = static_cast<double>(V); return Expr; }
	// Each use adds an overload that exists only for integral types, so Sqrt(2) picks it and
	// returns a double, while Sqrt(2.0f) still picks the float form.
	VELMORA_FMATH_UNARY(Sqrt, std::sqrt(X))
	VELMORA_FMATH_UNARY(InvSqrt, 1.0 / std::sqrt(X))
	VELMORA_FMATH_UNARY(Sin, std::sin(X))
	VELMORA_FMATH_UNARY(Cos, std::cos(X))
	VELMORA_FMATH_UNARY(Tan, std::tan(X))
	VELMORA_FMATH_UNARY(Exp, std::exp(X))
	VELMORA_FMATH_UNARY(Loge, std::log(X))
	VELMORA_FMATH_UNARY(Log2, std::log2(X))
#undef VELMORA_FMATH_UNARY
	template <typename A, typename B,
		typename = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !(std::is_floating_point_v<A> && std::is_same_v<A, B>)>>
	static double Pow(A X, B Y) { return std::pow(static_cast<double>(X), static_cast<double>(Y)); }
	template <typename A, typename B,
		typename = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !(std::is_floating_point_v<A> && std::is_same_v<A, B>)>>
	static double Atan2(A Y, B X) { return std::atan2(static_cast<double>(Y), static_cast<double>(X)); }
	// Goes through the double overload rather than std::fmod so that the small-divisor rule holds
	// here too: Fmod(7, 3) is 1 and Fmod(7, 0) is 0.
	template <typename A, typename B,
		typename = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !(std::is_floating_point_v<A> && std::is_same_v<A, B>)>>
	static double Fmod(A X, B Y) { return Fmod(static_cast<double>(X), static_cast<double>(Y)); }
	template <typename A, typename B,
		typename = std::enable_if_t<std::is_arithmetic_v<A> && std::is_arithmetic_v<B> && !(std::is_floating_point_v<A> && std::is_same_v<A, B>)>>
	static double LogX(A Base, B V) { return std::log(static_cast<double>(V)) / std::log(static_cast<double>(Base)); }
	// An integer is already whole, so it skips the trip through floating point; a type wider than
	// int32 is narrowed by the cast.
	template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
	static int32 FloorToInt(T V) { return static_cast<int32>(V); }
	template <typename T, typename = std::enable_if_t<std::is_integral_v<T>>>
	static int32 RoundToInt(T V) { return static_cast<int32>(V); }

	// Floating remainder with the sign of X; a divisor with |Y| <= 1e-8 gives 0 (not NaN).
	static float Fmod(float X, float Y)
	{
		return std::fabs(Y) <= SMALL_NUMBER ? 0.0f : std::fmod(X, Y);
	}
	static double Fmod(double X, double Y)
	{
		return std::fabs(Y) <= static_cast<double>(SMALL_NUMBER) ? 0.0 : std::fmod(X, Y);
	}

	// ---- rounding ----
	static float Floor(float V) { return std::floor(V); }
	static double Floor(double V) { return std::floor(V); }
	static float Ceil(float V) { return std::ceil(V); }
	static double Ceil(double V) { return std::ceil(V); }
	static float FloorToFloat(float V) { return std::floor(V); }
	static double FloorToDouble(double V) { return std::floor(V); }
	// The floor has to come before the cast, which by itself cuts toward zero: -1.5 gives -2 here
	// but -1 from TruncToInt. The result must fit in int32, because C++ leaves an out-of-range
	// conversion undefined.
	static int32 FloorToInt(float V) { return static_cast<int32>(std::floor(V)); }
	static int32 FloorToInt(double V) { return static_cast<int32>(std::floor(V)); }
	static int32 CeilToInt(float V) { return static_cast<int32>(std::ceil(V)); }
	static int32 CeilToInt(double V) { return static_cast<int32>(std::ceil(V)); }
	static int32 TruncToInt(float V) { return static_cast<int32>(V); }
	static int32 TruncToInt(double V) { return static_cast<int32>(V); }
	static float TruncToFloat(float V) { return std::trunc(V); }
	static double TruncToDouble(double V) { return std::trunc(V); }
	// floor(x + 0.5): 0.5 -> 1, -0.5 -> 0, 2.5 -> 3, -2.5 -> -2.
	static int32 RoundToInt(float V) { return static_cast<int32>(std::floor(V + 0.5f)); }
	static int32 RoundToInt(double V) { return static_cast<int32>(std::floor(V + 0.5)); }
	static float RoundToFloat(float V) { return std::floor(V + 0.5f); }
	static double RoundToDouble(double V) { return std::floor(V + 0.5); }
	// Nearest integer, ties to even: 0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -2.5 -> -2.
	static float RoundHalfToEven(float V) { return std::nearbyint(V); }
	// nearbyint follows the current floating-point rounding mode; ties go to even because that is
	// the default mode, so changing it with fesetround changes these results.
	static double RoundHalfToEven(double V) { return std::nearbyint(V); }
	static int32 RoundHalfToEvenToInt(double V) { return static_cast<int32>(std::nearbyint(V)); }
	// Nearest integer, ties away from zero: 2.5 -> 3, -2.5 -> -3.
	static double RoundFromZero(double V) { return std::round(V); }
	// Measured from the floor, not from zero, so negative input gives a positive part: -1.25 -
	// (-2) = 0.75.
	static float Frac(float V) { return V - std::floor(V); }
	static double Frac(double V) { return V - std::floor(V); }

	// ---- interpolation ----
	template <typename T, typename U>
	static T Lerp(const T& A, const T& B, const U& Alpha) { return static_cast<T>(A + Alpha * (B - A)); }
	// Not clamped: for the range 0 to 10, the value 15 gives 1.5. A reversed range works as well:
	// from 10 to 0, the value 2.5 gives -7.5 / -10 = 0.75.
	static double GetRangePct(double Lo, double Hi, double Value)
	{
		const double Divisor = Hi - Lo;
		// A range with almost no width would divide by about zero, so it acts as a step instead: 0
		// below Hi, 1 from Hi on.
		return std::fabs(Divisor) <= SMALL_NUMBER ? (Value >= Hi ? 1.0 : 0.0) : (Value - Lo) / Divisor;
	}
	static double GetMappedRangeValueClamped(double InLo, double InHi, double OutLo, double OutHi, double Value)
	{
		// Clamping the fraction keeps the result between the output ends, which may run downward.
		// Mapping 0..10 to 100..200, the value 2.5 gives 0.25 and 125, and 15 gives 1 and 200.
		const double Pct = Clamp(GetRangePct(InLo, InHi, Value), 0.0, 1.0);
		return OutLo + Pct * (OutHi - OutLo);
	}
	static double SmoothStep(double A, double B, double X)
	{
		// These two tests come before the division, so when A equals B any ordinary X has returned
		// and the zero divisor is not reached.
		if (X < A) { return 0.0; }
		if (X >= B) { return 1.0; }
		const double F = (X - A) / (B - A);
		// The curve is flat at both ends. From 0 to 10, X = 2.5 gives F = 0.25 and 0.0625 * 2.5 =
		// 0.15625.
		return F * F * (3.0 - 2.0 * F);
	}
	// Moves Current toward Target at Speed per second (exponential approach); Speed <= 0 jumps.
	static double FInterpTo(double Current, double Target, double DeltaTime, double Speed)
	{
		if (Speed <= 0.0) { return Target; }
		const double Dist = Target - Current;
		// The squared distance is compared, so the snap happens within about 1e-4 of Target;
		// without it the approach would keep creeping closer in ever smaller steps.
		if (Dist * Dist < static_cast<double>(SMALL_NUMBER)) { return Target; }
		// The clamp stops a long frame from overshooting. From 0 to 10 at Speed 2, a DeltaTime of
		// 0.1 moves to 2 and then to 3.6; a DeltaTime of 1 lands on 10.
		return Current + Dist * Clamp(DeltaTime * Speed, 0.0, 1.0);
	}

	// ---- angles ----
	template <typename T>
	static constexpr auto DegreesToRadians(T Degrees)
	{
		// The return type follows the branch: float in gives float out, and anything else,
		// integers included, gives double. DegreesToRadians(180) is therefore a double pi.
		if constexpr (std::is_same_v<T, float>) { return Degrees * (PI / 180.0f); }
		else { return static_cast<double>(Degrees) * (DOUBLE_PI / 180.0); }
	}
	template <typename T>
	static constexpr auto RadiansToDegrees(T Radians)
	{
		if constexpr (std::is_same_v<T, float>) { return Radians * (180.0f / PI); }
		else { return static_cast<double>(Radians) * (180.0 / DOUBLE_PI); }
	}
	// Wraps an angle in radians into [-pi, pi].
	static double UnwindRadians(double A)
	{
		// Takes off one full turn at a time: 3.5 pi becomes 1.5 pi and then -0.5 pi. Both ends
		// stay as they are, so pi and -pi are not merged.
		while (A > DOUBLE_PI) { A -= 2.0 * DOUBLE_PI; }
		while (A < -DOUBLE_PI) { A += 2.0 * DOUBLE_PI; }
		return A;
	}
	// Wraps an angle in degrees into [-180, 180].
	static double UnwindDegrees(double A)
	{
		// For example 540 becomes 180 and -190 becomes 170. Since 180 and -180 are both kept,
		// compare wrapped angles with that pair in mind.
		while (A > 180.0) { A -= 360.0; }
		while (A < -180.0) { A += 360.0; }
		return A;
	}

	// Rotator interpolation with per-axis wrapping (include Rotator.h to call it):
	// Current when DeltaTime == 0 or Current == Target; Target when InterpSpeed <= 0 or every
	// wrapped axis difference is within 1e-4; otherwise Current + Delta * clamp(Speed * dt, 0, 1).
	static FRotator RInterpTo(const FRotator& Current, const FRotator& Target, float DeltaTime, float InterpSpeed);
};
