/*
 * Defines a compact byte colour for storage and a float colour for arithmetic, with named
 * constants for both. Colours enter linear space through the FLinearColor constructor, are
 * combined there by the channel-wise operators, and go back to bytes through ToFColor. The
 * operators do not clamp, so intermediate values may leave 0..1 until GetClamped or ToFColor
 * limits them.
 */
#pragma once

// Colours. FColor is 8-bit sRGB-encoded R, G, B, A (in that memory order); FLinearColor
// is linear float RGBA. FLinearColor(FColor) decodes RGB through the exact sRGB curve
// (tabulated for 0..255) and takes A / 255; ToFColor(true) encodes back.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/String.h"

// Declared ahead because FColor returns this type by value from ReinterpretAsLinear; a declaration
// is enough for the prototype.
struct FLinearColor;

struct FColor
{
	uint8 R = 0;
	uint8 G = 0;
	uint8 B = 0;
	uint8 A = 0;

	// Only declared here, because the struct is still incomplete inside its own body and cannot
	// hold constexpr members of its own type.
	static const FColor White;
	static const FColor Black;
	static const FColor Transparent;
	static const FColor Red;
	static const FColor Green;
	static const FColor Blue;
	static const FColor Yellow;
	static const FColor Cyan;
	static const FColor Magenta;
	static const FColor Orange;

	// The default colour has alpha 0 and equals Transparent, while the constructor taking channels
	// defaults alpha to 255.
	constexpr FColor() = default;
	explicit constexpr FColor(EForceInit) {}
	constexpr FColor(uint8 InR, uint8 InG, uint8 InB, uint8 InA = 255) : R(InR), G(InG), B(InB), A(InA) {}

	constexpr bool operator==(const FColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FColor& C) const { return !(*this == C); }
	// R | G << 8 | B << 16 | A << 24.
	constexpr uint32 ToPackedRGBA() const
	{
		// Each byte is widened to uint32 before shifting; otherwise it would promote to signed
		// int, and an alpha of 128 or more shifted by 24 would reach the sign bit. Red gives
		// 0xFF0000FF.
		return uint32(R) | (uint32(G) << 8) | (uint32(B) << 16) | (uint32(A) << 24);
	}
	constexpr FColor WithAlpha(uint8 Alpha) const { return {R, G, B, Alpha}; }
	FLinearColor ReinterpretAsLinear() const;
	FString ToHex() const;
	FString ToString() const;

	// Hashes the packed value, which covers the same four channels as operator==, so equal colours
	// get equal hashes.
	friend uint32 GetTypeHash(const FColor& C) { return GetTypeHash(C.ToPackedRGBA()); }
};

// Defined after the struct is complete. Being inline, the constants can sit in a header that many
// source files include.
inline constexpr FColor FColor::White{255, 255, 255, 255};
inline constexpr FColor FColor::Black{0, 0, 0, 255};
inline constexpr FColor FColor::Transparent{0, 0, 0, 0};
inline constexpr FColor FColor::Red{255, 0, 0, 255};
inline constexpr FColor FColor::Green{0, 255, 0, 255};
inline constexpr FColor FColor::Blue{0, 0, 255, 255};
inline constexpr FColor FColor::Yellow{255, 255, 0, 255};
inline constexpr FColor FColor::Cyan{0, 255, 255, 255};
inline constexpr FColor FColor::Magenta{255, 0, 255, 255};
inline constexpr FColor FColor::Orange{243, 156, 18, 255};

struct FLinearColor
{
	float R = 0.0f;
	float G = 0.0f;
	float B = 0.0f;
	float A = 0.0f;

	static const FLinearColor White;
	static const FLinearColor Gray;
	static const FLinearColor Black;
	static const FLinearColor Transparent;
	static const FLinearColor Red;
	static const FLinearColor Green;
	static const FLinearColor Blue;
	static const FLinearColor Yellow;

	constexpr FLinearColor() = default;
	explicit constexpr FLinearColor(EForceInit) {}
	// Alpha defaults to opaque here, unlike the all-zero default constructor.
	constexpr FLinearColor(float InR, float InG, float InB, float InA = 1.0f) : R(InR), G(InG), B(InB), A(InA) {}
	// sRGB bytes -> linear (exact table for RGB, A / 255).
	FLinearColor(const FColor& Color);

	// The sRGB-to-linear value of one 8-bit channel.
	static float SRGBToLinear(uint8 Channel);
	// Gives the implicit conversion from FColor a name, so the decoding is visible at the call.
	static FLinearColor FromSRGBColor(const FColor& Color) { return FLinearColor(Color); }
	// Channels clamped to [0, 1]; RGB encoded with the sRGB curve when bSRGB, A linearly;
	// rounded to the nearest byte.
	FColor ToFColor(bool bSRGB) const;
	FColor ToFColorSRGB() const { return ToFColor(true); }
	// Channels * 255 clamped and rounded, no curve.
	FColor QuantizeRound() const { return ToFColor(false); }

	// The colour operators treat alpha like any other channel: adding two opaque colours gives A =
	// 2, and scaling by 0.5 halves the opacity too.
	constexpr FLinearColor operator+(const FLinearColor& C) const { return {R + C.R, G + C.G, B + C.B, A + C.A}; }
	constexpr FLinearColor operator-(const FLinearColor& C) const { return {R - C.R, G - C.G, B - C.B, A - C.A}; }
	constexpr FLinearColor operator*(const FLinearColor& C) const { return {R * C.R, G * C.G, B * C.B, A * C.A}; }
	constexpr FLinearColor operator*(float S) const { return {R * S, G * S, B * S, A * S}; }
	constexpr FLinearColor operator/(float S) const { return {R / S, G / S, B / S, A / S}; }
	constexpr FLinearColor& operator+=(const FLinearColor& C) { R += C.R; G += C.G; B += C.B; A += C.A; return *this; }
	constexpr FLinearColor& operator*=(float S) { R *= S; G *= S; B *= S; A *= S; return *this; }
	friend constexpr FLinearColor operator*(float S, const FLinearColor& C) { return C * S; }
	// Compares floats exactly; use Equals for values that went through arithmetic.
	constexpr bool operator==(const FLinearColor& C) const { return R == C.R && G == C.G && B == C.B && A == C.A; }
	constexpr bool operator!=(const FLinearColor& C) const { return !(*this == C); }
	bool Equals(const FLinearColor& C, float Tolerance = KINDA_SMALL_NUMBER) const;
	constexpr FLinearColor CopyWithNewOpacity(float Alpha) const { return {R, G, B, Alpha}; }
	FLinearColor GetClamped(float Lo = 0.0f, float Hi = 1.0f) const;
	FString ToString() const;
};

inline constexpr FLinearColor FLinearColor::White{1.0f, 1.0f, 1.0f, 1.0f};
// The 0.5 is linear, so this gray becomes byte 188 through ToFColor(true) and 128 through
// QuantizeRound.
inline constexpr FLinearColor FLinearColor::Gray{0.5f, 0.5f, 0.5f, 1.0f};
inline constexpr FLinearColor FLinearColor::Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Transparent{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr FLinearColor FLinearColor::Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr FLinearColor FLinearColor::Yellow{1.0f, 1.0f, 0.0f, 1.0f};
