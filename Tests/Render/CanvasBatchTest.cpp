#include "Engine/Render/CanvasBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
	class CanvasBatchTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(Atlas.Init());
			Batch.Begin(800, 600);
		}
		// Bounds of quads [First, End).
		void Bounds(uint32_t First, uint32_t End, float& X0, float& Y0, float& X1, float& Y1) const
		{
			X0 = Y0 = 1e9f;
			X1 = Y1 = -1e9f;
			for (size_t v = size_t(First) * 4; v < size_t(End) * 4; ++v)
			{
				const FCanvasVertex& V = Batch.GetVertices()[v];
				X0 = std::min(X0, V.X);
				Y0 = std::min(Y0, V.Y);
				X1 = std::max(X1, V.X);
				Y1 = std::max(Y1, V.Y);
			}
		}
		FGlyphAtlas Atlas;
		FCanvasBatch Batch;
	};
}

TEST_F(CanvasBatchTest, KeepsCallOrderAcrossShapesAndTextInOneDraw)
{
	Batch.AddRect({ 1, 0, 0, 1 }, 10, 10, 50, 20);
	Batch.AddText(Atlas, u"Μύλος", EFontFace::Bold, 12, 100, 100, { 0, 1, 0, 1 }, false, true);
	Batch.AddLine(0, 0, 100, 0, { 0, 0, 1, 1 }, 2);
	Batch.AddRect({ 1, 1, 1, 0.5f }, 0, 0, 800, 600);

	const auto& V = Batch.GetVertices();
	ASSERT_EQ(V.size() % 4, 0u);
	const uint32_t Quads = Batch.GetQuadCount();
	ASSERT_EQ(Quads, 1u + 5u + 1u + 1u) << "one quad per rect and line, one per inked glyph";
	auto ColorOf = [&](uint32_t Quad) { return V[size_t(Quad) * 4].Color; };
	EXPECT_EQ(ColorOf(0)[0], 255);
	for (uint32_t q = 1; q <= 5; ++q)
	{
		EXPECT_EQ(ColorOf(q)[1], 255) << "text quads follow the first rect";
		EXPECT_EQ(ColorOf(q)[0], 0);
	}
	EXPECT_EQ(ColorOf(6)[2], 255);
	EXPECT_EQ(ColorOf(7)[3], 128) << "the last call is the last quad, translucent";
	const auto& Draws = Batch.GetDraws();
	ASSERT_EQ(Draws.size(), 1u);
	EXPECT_EQ(Draws[0].FirstQuad, 0u);
	EXPECT_EQ(Draws[0].QuadCount, Quads);
}

TEST_F(CanvasBatchTest, LinearColoursAreStoredGammaEncoded)
{
	struct FCase
	{
		float Linear;
		int Encoded;
	};
	const FCase Cases[] = { { 0.f, 0 }, { 1.f, 255 }, { 0.5f, 188 }, { 0.21586f, 128 }, { 0.0030f, 10 },
		{ -0.5f, 0 }, { 7.f, 255 }, { std::nanf(""), 0 } };
	for (const FCase& C : Cases)
	{
		EXPECT_NEAR(FCanvasBatch::EncodeSrgb(C.Linear), C.Encoded, 1) << C.Linear;
	}
	// Alpha is coverage, not a colour: it stays linear.
	Batch.AddRect({ 0.5f, 0.5f, 0.5f, 0.5f }, 0, 0, 10, 10);
	ASSERT_EQ(Batch.GetQuadCount(), 1u);
	EXPECT_NEAR(Batch.GetVertices()[0].Color[0], 188, 1);
	EXPECT_EQ(Batch.GetVertices()[0].Color[3], 128);
}

TEST_F(CanvasBatchTest, DropsShapesThatCannotShow)
{
	Batch.AddRect({ 1, 1, 1, 1 }, 10, 10, 0, 10);      // no width
	Batch.AddRect({ 1, 1, 1, 1 }, 10, 10, 10, -1);     // negative height
	Batch.AddRect({ 1, 1, 1, 1 }, 900, 10, 10, 10);    // right of the canvas
	Batch.AddRect({ 1, 1, 1, 1 }, -20, 10, 10, 10);    // left of it
	Batch.AddRect({ 1, 1, 1, 0 }, 10, 10, 10, 10);     // fully transparent
	Batch.AddRect({ 1, 1, 1, 1 }, std::nanf(""), 10, 10, 10);
	Batch.AddLine(5, 5, 5, 5, { 1, 1, 1, 1 }, 3);      // zero length
	Batch.AddText(Atlas, u"", EFontFace::Regular, 10, 0, 0, { 1, 1, 1, 1 }, false, false);
	EXPECT_EQ(Batch.GetQuadCount(), 0u);
	// Partly on the canvas is kept, unclipped.
	Batch.AddRect({ 1, 1, 1, 1 }, -5, -5, 10, 10);
	ASSERT_EQ(Batch.GetQuadCount(), 1u);
	EXPECT_EQ(Batch.GetVertices()[0].X, -5.f);
	EXPECT_TRUE(Batch.GetDraws().size() == 1);
}

TEST_F(CanvasBatchTest, LineIsAQuadCentredOnTheSegment)
{
	Batch.AddLine(10, 20, 110, 20, { 1, 1, 1, 1 }, 3);
	float X0, Y0, X1, Y1;
	Bounds(0, 1, X0, Y0, X1, Y1);
	EXPECT_FLOAT_EQ(X0, 10.f);
	EXPECT_FLOAT_EQ(X1, 110.f) << "no caps";
	EXPECT_FLOAT_EQ(Y0, 18.5f);
	EXPECT_FLOAT_EQ(Y1, 21.5f);

	// A diagonal keeps its thickness across the segment.
	Batch.Begin(800, 600);
	Batch.AddLine(0, 0, 30, 40, { 1, 1, 1, 1 }, 2);
	const auto& V = Batch.GetVertices();
	const float Dx = V[3].X - V[0].X, Dy = V[3].Y - V[0].Y;
	EXPECT_NEAR(std::sqrt(Dx * Dx + Dy * Dy), 2.f, 1e-4f);
	EXPECT_NEAR(Dx * 30.f + Dy * 40.f, 0.f, 1e-3f) << "the width runs perpendicular to the segment";

	// Hairlines still cover a pixel.
	Batch.Begin(800, 600);
	Batch.AddLine(0, 10, 50, 10, { 1, 1, 1, 1 }, 0.25f);
	Bounds(0, 1, X0, Y0, X1, Y1);
	EXPECT_FLOAT_EQ(Y1 - Y0, 1.f);
}

TEST_F(CanvasBatchTest, TextCentresOnTheMeasuredLine)
{
	const std::u16string Text = u"Kelmiro Κάστρο";
	const FTextExtent E = Atlas.MeasureText(EFontFace::Regular, 14, Text);
	const FFontMetrics& M = Atlas.GetMetrics(EFontFace::Regular, 14);

	Batch.AddText(Atlas, Text, EFontFace::Regular, 14, 400, 300, { 1, 1, 1, 1 }, true, true);
	float X0, Y0, X1, Y1;
	Bounds(0, Batch.GetQuadCount(), X0, Y0, X1, Y1);
	// The ink lies within the advance box centred on x (glyph side bearings
	// and whole-pixel snapping allow a couple of pixels).
	EXPECT_NEAR((X0 + X1) * 0.5f, 400.f, 3.f);
	EXPECT_NEAR(X1 - X0, E.Width, 4.f);
	// The baseline sits ascender below the top of the centred line box.
	const float Top = 300.f - M.LineHeight() * 0.5f;
	EXPECT_GE(Y0, Top - 1.f);
	EXPECT_LE(Y1, Top + M.LineHeight() + 1.f);

	// Without centring the line box starts at the given point.
	Batch.Begin(800, 600);
	Batch.AddText(Atlas, u"Kelmiro", EFontFace::Regular, 14, 100, 50, { 1, 1, 1, 1 }, false, false);
	Bounds(0, Batch.GetQuadCount(), X0, Y0, X1, Y1);
	EXPECT_NEAR(X0, 100.f, 3.f);
	EXPECT_GE(Y0, 50.f - 1.f);
	EXPECT_LT(Y0, 50.f + M.Ascender * 0.5f) << "capitals reach near the top of the line box";
}

TEST_F(CanvasBatchTest, VeryLargeFramesSplitIntoOrderedDraws)
{
	const uint32_t N = FCanvasBatch::MaxQuadsPerDraw + 10;
	for (uint32_t i = 0; i < N; ++i)
	{
		Batch.AddRect({ 1, 1, 1, 1 }, float(i % 700), float(i % 500), 2, 2);
	}
	const auto& Draws = Batch.GetDraws();
	ASSERT_EQ(Draws.size(), 2u);
	EXPECT_EQ(Draws[0].FirstQuad, 0u);
	EXPECT_EQ(Draws[0].QuadCount, FCanvasBatch::MaxQuadsPerDraw);
	EXPECT_EQ(Draws[1].FirstQuad, FCanvasBatch::MaxQuadsPerDraw);
	EXPECT_EQ(Draws[1].QuadCount, 10u);
}
