// The interface's text with the real typefaces: every credits line, the
// contact line and the menu's map data line fit their columns in both
// languages at the smallest and the largest interface scale, and text is
// rasterised at the size it is drawn at (glyph quads one texel to one pixel,
// on whole pixels) at every scale. Measured with each typeface the program
// may pick (Roboto, else DejaVu Sans) that this machine has.

#include "InterfaceTestCanvas.h"

#include "Engine/Render/CanvasBatch.h"
#include "Engine/Render/GlyphAtlas.h"
#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using InterfaceTest::FHudCanvas;

namespace
{
	struct FFacePair
	{
		const char* Regular;
		const char* Bold;
	};
	const FFacePair FacePairs[] = {
		{"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
			"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf"},
		{"/usr/share/fonts/truetype/roboto/unhinted/Roboto-Regular.ttf",
			"/usr/share/fonts/truetype/roboto/unhinted/Roboto-Bold.ttf"},
		{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
	};

	// Atlases of every installed typeface pair.
	std::vector<std::unique_ptr<FGlyphAtlas>> InstalledAtlases()
	{
		std::vector<std::unique_ptr<FGlyphAtlas>> Atlases;
		for (const FFacePair& Pair : FacePairs)
		{
			if (std::filesystem::exists(Pair.Regular) && std::filesystem::exists(Pair.Bold))
			{
				auto Atlas = std::make_unique<FGlyphAtlas>();
				if (Atlas->Init(Pair.Regular, Pair.Bold))
				{
					Atlases.push_back(std::move(Atlas));
				}
			}
		}
		return Atlases;
	}

	// The width in pixels of Text drawn as a label of nominal Size at Scale:
	// what the interface asks the canvas for, measured with the atlas.
	float LabelWidth(FGlyphAtlas& Atlas, const FString& Text, float Size, float Scale)
	{
		FHudCanvas C;
		C.Hud->UiScale = Scale;
		C.Hud->DrawLabel(Text, 0.f, 0.f, Size, CityPalette::Cream, false);
		const FCanvasDrawItem& Item = C.Drawn()[0];
		const EFontFace Face = Item.Typeface == FName(TEXT("Bold")) ? EFontFace::Bold : EFontFace::Regular;
		return Atlas.MeasureText(Face, Item.FontSize, std::u16string_view(*Item.Text, size_t(Item.Text.Len()))).Width;
	}

	struct FLine
	{
		const char* Where;
		FString Text;
		float Size;
		float Column; // the room for the line at scale 1
	};

	// The lines our own content fills, with the room the screens give them: the
	// menu's text column (540 wide, 30 in from each side), the credits' column
	// (640 wide, 30 in), the end-of-shift card's (580 wide, 30 in, centred).
	std::vector<FLine> OwnLines(uint8 Language)
	{
		std::vector<FLine> Lines;
		Lines.push_back({"menu: maker", UiText(11, Language), 15.f, 480.f});
		Lines.push_back({"menu: map data", UiText(12, Language), 13.f, 480.f});
		Lines.push_back({"end of shift: contact", UiText(33, Language), 13.f, 520.f});
		Lines.push_back({"credits: title", UiText(14, Language), 13.f, 580.f});
		Lines.push_back({"credits: maker", FString(TEXT("Dravenholt")), 30.f, 580.f});
		Lines.push_back({"credits: concept", UiText(67, Language), 15.f, 580.f});
		Lines.push_back({"credits: place and web", UiText(68, Language), 13.f, 580.f});
		for (int32 Block = 0; Block < 5; ++Block)
		{
			Lines.push_back({"credits: heading", CreditsHeading(Block, Language), 15.f, 580.f});
		}
		for (int32 Id = 69; Id <= 79; ++Id)
		{
			if (Id != 75)
			{
				Lines.push_back({"credits: source line", UiText(Id, Language), 13.f, 580.f});
			}
		}
		Lines.push_back({"credits: close", UiText(15, Language), 13.f, 580.f});
		return Lines;
	}
}

TEST(TextFit, OwnCreditAndContactLinesFitTheirColumns)
{
	std::vector<std::unique_ptr<FGlyphAtlas>> Atlases = InstalledAtlases();
	ASSERT_FALSE(Atlases.empty()) << "neither Roboto nor DejaVu Sans is installed";
	for (const std::unique_ptr<FGlyphAtlas>& Atlas : Atlases)
	{
		for (const uint8 Language : {uint8(0), uint8(1)})
		{
			for (const float Scale : {0.68f, 2.5f})
			{
				for (const FLine& Line : OwnLines(Language))
				{
					const float Width = LabelWidth(*Atlas, Line.Text, Line.Size, Scale);
					EXPECT_GT(Width, 0.f) << Line.Where;
					EXPECT_LE(Width, Line.Column * Scale)
						<< Line.Where << " overflows by " << Width - Line.Column * Scale << " px at scale " << Scale
						<< " (" << Atlas->GetFacePath(EFontFace::Regular) << "): " << Line.Text.ToUTF8();
				}
			}
		}
	}
}

TEST(TextFit, TextIsRasterisedAtTheSizeItIsDrawn)
{
	std::vector<std::unique_ptr<FGlyphAtlas>> Atlases = InstalledAtlases();
	ASSERT_FALSE(Atlases.empty());
	FGlyphAtlas& Atlas = *Atlases.front();
	const std::u16string Sample = u"Velmora Κάστρο 1234";
	float LastHeight = 0.f;
	for (float Scale = 0.68f; Scale <= 2.5f + 1e-4f; Scale += 0.13f)
	{
		SCOPED_TRACE(Scale);
		FHudCanvas C;
		C.Hud->UiScale = Scale;
		C.Hud->DrawLabel(FString(Sample.c_str()), 100.3f, 200.7f, 36.f, CityPalette::Cream, true);
		const FCanvasDrawItem& Item = C.Drawn()[0];
		EXPECT_EQ(Item.Scale, FVector2D(1.0, 1.0)) << "the label is never a scaled bitmap";
		EXPECT_EQ(Item.FontSize, std::max(int32(std::floor(36.f * Scale * 0.65f + 0.5f)), 7));

		FCanvasBatch Batch;
		Batch.Begin(2000, 1000);
		Atlas.BeginFrame();
		Batch.AddText(Atlas, Sample, EFontFace::Bold, Item.FontSize, Item.X, Item.Y, {1, 1, 1, 1}, Item.bCentreX,
			Item.bCentreY);
		ASSERT_GT(Batch.GetQuadCount(), 10u);
		float Top = 1e9f;
		float Bottom = -1e9f;
		for (uint32_t Quad = 0; Quad < Batch.GetQuadCount(); ++Quad)
		{
			const FCanvasVertex& A = Batch.GetVertices()[size_t(Quad) * 4];
			const FCanvasVertex& B = Batch.GetVertices()[size_t(Quad) * 4 + 2];
			// One texel to one pixel, corners on whole pixels.
			EXPECT_FLOAT_EQ(A.X, std::round(A.X));
			EXPECT_FLOAT_EQ(A.Y, std::round(A.Y));
			EXPECT_NEAR((B.X - A.X), (B.U - A.U) * float(FGlyphAtlas::AtlasSize), 1e-3);
			EXPECT_NEAR((B.Y - A.Y), (B.V - A.V) * float(FGlyphAtlas::AtlasSize), 1e-3);
			Top = std::min(Top, A.Y);
			Bottom = std::max(Bottom, B.Y);
		}
		// The ink grows with the drawn size.
		EXPECT_GE(Bottom - Top, LastHeight);
		LastHeight = Bottom - Top;
	}
	EXPECT_GT(LastHeight, 40.f);
}
