// Text measured on the canvas is measured by the renderer that draws it, so
// that panels sized from it hold their text in the program, not just in tests.

#include "Engine/Framework/Framework.h"
#include "Engine/Framework/RenderInterface.h"

#include <gtest/gtest.h>

namespace
{
	// A renderer whose glyphs are 10 px per character (bold 12 px), 20 px high.
	class FFixedGlyphRenderer : public FNullRenderer
	{
	public:
		FVector2D MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const override
		{
			LastSize = FontSize;
			const double Per = Typeface == FName(TEXT("Bold")) ? 12.0 : 10.0;
			return FVector2D(Text.Len() * Per, 20.0);
		}
		mutable int32 LastSize = 0;
	};

	TEST(CanvasTextSize, AsksTheRendererThatDrawsTheText)
	{
		FFixedGlyphRenderer Renderer;
		UCanvas* Canvas = NewObject<UCanvas>();
		Canvas->SetTextMeasurer(&Renderer);
		float W = 0.f;
		float H = 0.f;
		Canvas->TextSize(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 15), TEXT("Καλημέρα"), W, H);
		EXPECT_FLOAT_EQ(W, 8 * 12.f) << "eight UTF-16 units in the bold face";
		EXPECT_FLOAT_EQ(H, 20.f);
		EXPECT_EQ(Renderer.LastSize, 15);
		Canvas->TextSize(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 9), TEXT("abc"), W, H);
		EXPECT_FLOAT_EQ(W, 30.f);
	}

	TEST(CanvasTextSize, WithoutARendererFallsBackToTheApproximation)
	{
		UCanvas* Canvas = NewObject<UCanvas>();
		float W = -1.f;
		float H = -1.f;
		Canvas->TextSize(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 12), TEXT("abcd"), W, H);
		// 0.55 em per character and 1.2 em a line, em = 12 * 4/3 = 16 px.
		EXPECT_NEAR(W, 4 * 0.55 * 16.0, 1e-4);
		EXPECT_NEAR(H, 1.2 * 16.0, 1e-4);
		Canvas->TextSize(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 12), FString(), W, H);
		EXPECT_FLOAT_EQ(W, 0.f);
	}
}
