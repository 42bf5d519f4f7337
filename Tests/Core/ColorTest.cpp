/*
 * Checks the conversion between 8-bit sRGB colours and linear floats in both directions, and the
 * byte layout of the 8-bit colour.
 */
#include "Engine/Core/Color.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	TEST(Colors, SrgbTablePointsAndAlpha)
	{
		struct FCase
		{
			uint8 Byte;
			double Linear;
		};
		// Bytes 10 and 11 lie on either side of the point where sRGB changes from its straight
		// segment to the power curve: 10 / 255 / 12.92 gives 0.003035.
		const FCase Cases[] = {
			{0, 0.0}, {1, 0.000303527}, {10, 0.003035270}, {11, 0.003346536}, {128, 0.215860500}, {255, 1.0},
		};
		for (const FCase& C : Cases)
		{
			const FLinearColor L(FColor(C.Byte, C.Byte, C.Byte, 255));
			EXPECT_NEAR(L.R, C.Linear, 1e-7) << int(C.Byte);
			EXPECT_EQ(L.R, L.G);
			EXPECT_EQ(L.R, L.B);
		}
		EXPECT_EQ(FLinearColor(FColor(0, 0, 0, 255)).R, 0.0f);
		EXPECT_EQ(FLinearColor(FColor(255, 0, 0, 255)).R, 1.0f);
		// Alpha is linear: A times 1/255 in float (the class code survives as a byte).
		EXPECT_EQ(FLinearColor(FColor(0, 0, 0, 14)).A, 14.0f * (1.0f / 255.0f));
		EXPECT_EQ(FLinearColor(FColor(0, 0, 0, 254)).A, 254.0f * (1.0f / 255.0f));
	}

	TEST(Colors, BytesRoundTripThroughLinear)
	{
		for (int V = 0; V < 256; ++V)
		{
			// Channels get different values, such as (10, 245, 5, 10) for V = 10, so mixing up
			// red, green and blue shows.
			const FColor C(static_cast<uint8>(V), static_cast<uint8>(255 - V), static_cast<uint8>(V / 2), static_cast<uint8>(V));
			EXPECT_EQ(FLinearColor(C).ToFColor(true), C) << V;
		}
		// Without the sRGB curve 0.5 scales to 127.5 and rounds to 128, while 2 and -1 are clamped
		// to 255 and 0.
		EXPECT_EQ(FLinearColor(0.5f, 2.0f, -1.0f, 1.0f).ToFColor(false), FColor(128, 255, 0, 255));
		EXPECT_EQ(FLinearColor(0.2158605f, 0, 0, 1).ToFColor(true).R, 128);
	}

	TEST(Colors, FieldOrderIsRGBA)
	{
		const FColor C(1, 2, 3, 4);
		const uint8* Bytes = reinterpret_cast<const uint8*>(&C);
		EXPECT_EQ(Bytes[0], 1);
		EXPECT_EQ(Bytes[3], 4);
		EXPECT_EQ(sizeof(FColor), 4u);
	}
}
