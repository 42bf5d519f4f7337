/*
 * Converts between 8-bit sRGB colours and linear float colours, and formats both as text. Decoding
 * looks bytes up in a table built on first use, while encoding computes the curve and then rounds
 * to a byte.
 */
#include "Engine/Core/Color.h"

#include <array>
#include <cmath>

namespace
{
	const std::array<float, 256>& SRGBTable()
	{
		// A function-local static is built once, on the first call, even when several threads
		// arrive together.
		static const std::array<float, 256> Table = []
		{
			std::array<float, 256> T{};
			for (int I = 0; I < 256; ++I)
			{
				const double C = I / 255.0;
				// The sRGB curve is a straight line near black and a power above it: bytes 0 to 10
				// take the line, since 10 / 255 is about 0.0392, and 11 is the first to take the
				// power.
				T[I] = static_cast<float>(C <= 0.04045 ? C / 12.92 : std::pow((C + 0.055) / 1.055, 2.4));
			}
			return T;
		}();
		return Table;
	}

	uint8 Quantize(double V)
	{
		V = V < 0.0 ? 0.0 : (V > 1.0 ? 1.0 : V);
		// Adding 0.5 before floor rounds to nearest: 0.5 becomes 128.0 and gives 128.
		return static_cast<uint8>(std::floor(V * 255.0 + 0.5));
	}

	double EncodeSRGB(double V)
	{
		// Clamped before the curve, so pow gets no negative base.
		V = V < 0.0 ? 0.0 : (V > 1.0 ? 1.0 : V);
		return V <= 0.0031308 ? V * 12.92 : 1.055 * std::pow(V, 1.0 / 2.4) - 0.055;
	}
}

float FLinearColor::SRGBToLinear(uint8 Channel) { return SRGBTable()[Channel]; }

FLinearColor::FLinearColor(const FColor& Color)
	: R(SRGBTable()[Color.R]), G(SRGBTable()[Color.G]), B(SRGBTable()[Color.B]), A(float(Color.A) * (1.0f / 255.0f))
{
}

FColor FLinearColor::ToFColor(bool bSRGB) const
{
	if (bSRGB)
	{
		// Alpha skips the curve. Linear 0.5 encodes to about 0.735 and gives byte 188, against 128
		// without the curve.
		return FColor(Quantize(EncodeSRGB(R)), Quantize(EncodeSRGB(G)), Quantize(EncodeSRGB(B)), Quantize(A));
	}
	return FColor(Quantize(R), Quantize(G), Quantize(B), Quantize(A));
}

bool FLinearColor::Equals(const FLinearColor& C, float Tolerance) const
{
	return std::fabs(R - C.R) <= Tolerance && std::fabs(G - C.G) <= Tolerance && std::fabs(B - C.B) <= Tolerance
		&& std::fabs(A - C.A) <= Tolerance;
}

FLinearColor FLinearColor::GetClamped(float Lo, float Hi) const
{
	return FLinearColor(FMath::Clamp(R, Lo, Hi), FMath::Clamp(G, Lo, Hi), FMath::Clamp(B, Lo, Hi), FMath::Clamp(A, Lo, Hi));
}

FString FLinearColor::ToString() const
{
	return FString::Printf(TEXT("(R=%f,G=%f,B=%f,A=%f)"), R, G, B, A);
}

FLinearColor FColor::ReinterpretAsLinear() const
{
	// Scales the bytes without decoding: 128 gives about 0.502, where the sRGB table gives about
	// 0.216.
	return FLinearColor(R / 255.0f, G / 255.0f, B / 255.0f, A / 255.0f);
}

FString FColor::ToHex() const
{
	// Digits run in R, G, B, A order, so FColor::Orange gives F39C12FF.
	return FString::Printf(TEXT("%02X%02X%02X%02X"), R, G, B, A);
}

FString FColor::ToString() const
{
	return FString::Printf(TEXT("(R=%i,G=%i,B=%i,A=%i)"), R, G, B, A);
}
