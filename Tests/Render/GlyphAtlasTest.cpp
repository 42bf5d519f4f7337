/*
 * Checks the glyph atlas against fonts installed on the machine: ink, face choice, point sizes,
 * text width, UTF-16 decoding and a full atlas. Fixture cases start from an atlas that SetUp has
 * initialised, the fallback case calls Init with paths of its own, and decoding is static and
 * needs no atlas. Ink is checked by requesting a glyph first and then summing the texels inside
 * the rectangle it reports.
 */
#include "Engine/Render/GlyphAtlas.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Coverage drawn for a glyph: the sum of its texels in the atlas.
	long Coverage(const FGlyphAtlas& Atlas, const FGlyphInfo& G)
	{
		long Sum = 0;
		for (int Y = 0; Y < G.Height; ++Y)
		{
			for (int X = 0; X < G.Width; ++X)
			{
				// Texels are stored row by row: with 2048 to a row, a glyph at AtlasX 10, AtlasY 2
				// starts at 2 * 2048 + 10 = 4106.
				Sum += Atlas.GetPixels()[size_t(G.AtlasY + Y) * FGlyphAtlas::AtlasSize + size_t(G.AtlasX + X)];
			}
		}
		return Sum;
	}

	class GlyphAtlasTest : public ::testing::Test
	{
	protected:
		// A fatal failure here makes GoogleTest skip the test body, so no case runs on an atlas
		// without fonts.
		void SetUp() override { ASSERT_TRUE(Atlas.Init()) << "neither Roboto nor DejaVu Sans is installed"; }
		// GoogleTest builds a new fixture for each test, so filling the atlas in one leaves the
		// others unaffected.
		FGlyphAtlas Atlas;
	};
}

TEST_F(GlyphAtlasTest, GreekLettersAreRasterisedInBothFaces)
{
	const char32_t Letters[] = { U'Α', U'Ω', U'ά', U'λ', U'ς', U'ώ', U'ΐ' };
	for (EFontFace Face : { EFontFace::Regular, EFontFace::Bold })
	{
		for (char32_t C : Letters)
		{
			const FGlyphInfo& G = Atlas.GetGlyph(Face, 10, C);
			EXPECT_TRUE(G.bPresent) << "U+" << std::hex << uint32_t(C);
			EXPECT_GT(G.Advance, 2.f);
			EXPECT_GT(G.Width, 0);
			// A solid texel is 255, so passing takes ink in more than one texel.
			EXPECT_GT(Coverage(Atlas, G), 255) << "U+" << std::hex << uint32_t(C) << " left no ink in the atlas";
		}
	}
}

TEST_F(GlyphAtlasTest, FacesAreRobotoOrDejaVuAndBoldDiffers)
{
	const std::string Regular = Atlas.GetFacePath(EFontFace::Regular);
	const std::string Bold = Atlas.GetFacePath(EFontFace::Bold);
	EXPECT_TRUE(Regular.find("Roboto-Regular") != std::string::npos || Regular.find("DejaVuSans.ttf") != std::string::npos)
		<< Regular;
	EXPECT_TRUE(Bold.find("Bold") != std::string::npos) << Bold;
	// Bold strokes are heavier: more ink for the same letter.
	EXPECT_GT(Coverage(Atlas, Atlas.GetGlyph(EFontFace::Bold, 20, U'Ω')),
		Coverage(Atlas, Atlas.GetGlyph(EFontFace::Regular, 20, U'Ω')));
}

TEST(GlyphAtlasInit, MissingPreferredFileFallsBackToTheSystemFaces)
{
	FGlyphAtlas Atlas;
	ASSERT_TRUE(Atlas.Init("/nonexistent/Font.ttf", "/nonexistent/Bold.ttf"));
	EXPECT_EQ(Atlas.GetFacePath(EFontFace::Regular).find("/nonexistent"), std::string::npos);

	FGlyphAtlas DejaVu;
	const std::string Path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
	ASSERT_TRUE(DejaVu.Init(Path));
	EXPECT_EQ(DejaVu.GetFacePath(EFontFace::Regular), Path);
	EXPECT_TRUE(DejaVu.GetGlyph(EFontFace::Regular, 12, U'β').bPresent);
}

TEST_F(GlyphAtlasTest, SizesArePointsAtNinetySixDpi)
{
	// 30 pt is 40 px: the line box of these faces is 1.1 to 1.3 em.
	const FFontMetrics& M = Atlas.GetMetrics(EFontFace::Regular, 30);
	// 30 * 96 / 72 = 40 px, so the line height must lie between 44 and 52 px.
	EXPECT_GT(M.LineHeight(), 40.f * 1.1f);
	EXPECT_LT(M.LineHeight(), 40.f * 1.3f);
	EXPECT_LT(M.Descender, 0.f);
	// An em-wide capital such as M is about 0.85 em in Roboto and DejaVu.
	const float Advance = Atlas.GetGlyph(EFontFace::Regular, 30, U'M').Advance;
	EXPECT_GT(Advance, 40.f * 0.7f);
	EXPECT_LT(Advance, 40.f * 1.0f);
}

TEST_F(GlyphAtlasTest, MeasuredWidthIsTheSumOfAdvances)
{
	const std::u16string Text = u"Πύργος 12";
	float Sum = 0.f;
	for (char16_t C : Text)
	{
		// One UTF-16 unit is one character for all of this text; a surrogate pair would have to go
		// through DecodeUtf16 first.
		Sum += Atlas.GetGlyph(EFontFace::Bold, 13, char32_t(C)).Advance;
	}
	const FTextExtent E = Atlas.MeasureText(EFontFace::Bold, 13, Text);
	EXPECT_FLOAT_EQ(E.Width, Sum);
	EXPECT_FLOAT_EQ(E.Height, Atlas.GetMetrics(EFontFace::Bold, 13).LineHeight());
	EXPECT_EQ(Atlas.MeasureText(EFontFace::Bold, 13, u"").Width, 0.f);
}

TEST(GlyphAtlasUtf16, DecodesPairsAndReplacesLoneSurrogates)
{
	struct FCase
	{
		std::u16string Text;
		std::u32string Expected;
	};
	const FCase Cases[] = {
		{ u"Aλ", U"Aλ" },
		{ u"\U0001F600x", U"\U0001F600x" },
		{ std::u16string(1, char16_t(0xd800)) + u"x", U"\uFFFDx" },     // high surrogate without its pair
		{ std::u16string(1, char16_t(0xdc00)) + u"x", U"\uFFFDx" },     // low surrogate alone
		{ u"x" + std::u16string(1, char16_t(0xd83d)), U"x\uFFFD" },     // cut off at the end
	};
	for (const FCase& C : Cases)
	{
		std::u32string Got;
		size_t i = 0;
		while (i < C.Text.size())
		{
			// The call itself moves i past what it read, by two units for a pair and one for a
			// lone surrogate; nothing else advances the loop.
			Got.push_back(FGlyphAtlas::DecodeUtf16(C.Text, i));
		}
		EXPECT_EQ(Got, C.Expected);
	}
}

TEST_F(GlyphAtlasTest, FullAtlasDrawsBlanksThenStartsAfreshNextFrame)
{
	// The solid block that shapes sample.
	EXPECT_EQ(Atlas.GetPixels()[0], 255);
	EXPECT_EQ(Atlas.GetPixels()[size_t(3) * FGlyphAtlas::AtlasSize + 3], 255);
	// Huge glyphs fill 2048x2048 quickly.
	char32_t C = U'A';
	int Guard = 0;
	// The guard ends the loop after 2000 requests, so an atlas that never reports overflow fails
	// the assertion below instead of hanging.
	while (!Atlas.HasOverflowed() && Guard++ < 2000)
	{
		Atlas.GetGlyph(EFontFace::Regular, 400, C);
		// Runs through A to Z, a to z, then upwards from Greek capital alpha, so that requests
		// keep naming new glyphs.
		C = C == U'Z' ? U'a' : C == U'z' ? U'Α' : C + 1;
	}
	ASSERT_TRUE(Atlas.HasOverflowed());
	const FGlyphInfo& Blank = Atlas.GetGlyph(EFontFace::Regular, 400, U'Ж');
	EXPECT_EQ(Blank.Width, 0);
	EXPECT_GT(Blank.Advance, 0.f) << "a glyph that did not fit still advances the pen";

	Atlas.BeginFrame();
	EXPECT_FALSE(Atlas.HasOverflowed());
	EXPECT_EQ(Atlas.GetPixels()[0], 255);
	// The same letter came back blank before BeginFrame, so this also shows that the blank entry
	// is not kept.
	const FGlyphInfo& Fresh = Atlas.GetGlyph(EFontFace::Regular, 400, U'Ж');
	EXPECT_GT(Fresh.Width, 0);
	EXPECT_GT(Coverage(Atlas, Fresh), 255);
}
