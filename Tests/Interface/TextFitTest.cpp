// The interface's text with the real typefaces: every credits line, the
// contact line and the menu's map data line fit their columns in both
// languages at the smallest and the largest interface scale, and text is
// rasterised at the size it is drawn at (glyph quads one texel to one pixel,
// on whole pixels) at every scale. Measured with each typeface the program
// may pick (Roboto, else DejaVu Sans) that this machine has.

#include "HudRig.h"
#include "InterfaceTestCanvas.h"

#include "Engine/Framework/RenderInterface.h"
#include "Engine/Render/CanvasBatch.h"
#include "Engine/Render/GlyphAtlas.h"
#include "Velmora/DemoCity.h"
#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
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

namespace
{
	// The canvas's measure of a line as the renderer takes it: the atlas's glyphs.
	class FAtlasMeasurer : public FNullRenderer
	{
	public:
		explicit FAtlasMeasurer(FGlyphAtlas& InAtlas) : Atlas(InAtlas) {}
		FVector2D MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const override
		{
			const EFontFace Face = Typeface == FName(TEXT("Bold")) ? EFontFace::Bold : EFontFace::Regular;
			const FTextExtent E = Atlas.MeasureText(Face, FontSize, std::u16string_view(*Text, size_t(Text.Len())));
			return FVector2D(E.Width, E.Height);
		}

	private:
		FGlyphAtlas& Atlas;
	};

	// Whether a text item lies on a panel-coloured rectangle of the list that
	// reaches Margin beyond its ink on both sides at its middle line.
	void ExpectOnAPanel(FGlyphAtlas& Atlas, const FCanvasDrawList& List, const FCanvasDrawItem& Item, float Margin,
		const std::string& Where)
	{
		const EFontFace Face = Item.Typeface == FName(TEXT("Bold")) ? EFontFace::Bold : EFontFace::Regular;
		const float Width =
			Atlas.MeasureText(Face, Item.FontSize, std::u16string_view(*Item.Text, size_t(Item.Text.Len()))).Width;
		const float Left = Item.bCentreX ? Item.X - Width / 2.f : Item.X;
		bool bHeld = false;
		for (const FCanvasDrawItem& Box : List)
		{
			bHeld = bHeld
				|| (Box.Type == ECanvasDrawType::Rect
					&& (InterfaceTest::SameColor(Box.Color, CityPalette::PanelColor)
						|| InterfaceTest::SameColor(Box.Color, CityPalette::OpaquePanelColor))
					&& Box.Y <= Item.Y && Box.Y + Box.H >= Item.Y && Box.X <= Left - Margin
					&& Box.X + Box.W >= Left + Width + Margin);
		}
		EXPECT_TRUE(bHeld) << Where << ": \"" << Item.Text.ToUTF8() << "\" (" << Width << " px from x " << Left
						   << ") runs off its panel";
	}

	// Every text of the list but the compass letter.
	void ExpectTextsOnPanels(FGlyphAtlas& Atlas, const FCanvasDrawList& List, float Margin, const std::string& Where)
	{
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Text && !Item.Text.Equals(TEXT("N")))
			{
				ExpectOnAPanel(Atlas, List, Item, Margin, Where);
			}
		}
	}
} // namespace

// At every scale, from the smallest (where text stays at 7 points while the
// panels shrink) to the largest.
TEST(TextFit, PanelsHoldTheDemoCityLinesTheyShow)
{
	std::vector<std::unique_ptr<FGlyphAtlas>> Atlases = InstalledAtlases();
	ASSERT_FALSE(Atlases.empty());
	CameraTest::FRigOptions Options;
	Options.CommandLine = TEXT("-NoTraffic");
	CameraTest::FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera* Camera = Rig.Camera;
	ACityHUD* Hud = Rig.World.GetHUD<ACityHUD>();
	const ACityModel* City = Camera->City;
	ASSERT_EQ(City->Landmarks.Num(), VelmoraDemoCity::LandmarkCount);
	Camera->bMenuShown = false;
	Camera->MapWidth = 100000.f;
	UCanvas* Canvas = NewObject<UCanvas>();

	const FIntPoint Sizes[] = {{1000, 600}, {1024, 768}, {1280, 720}, {1440, 900}, {3600, 2250}};
	for (const std::unique_ptr<FGlyphAtlas>& Atlas : Atlases)
	{
		FAtlasMeasurer Measurer(*Atlas);
		for (const uint8 Language : {uint8(0), uint8(1)})
		{
			Camera->bGreek = Language != 0;
			for (const FIntPoint& Size : Sizes)
			{
				const float W = static_cast<float>(Size.X);
				const float H = static_cast<float>(Size.Y);
				const float S = std::max(std::min(std::min(W / 1440.f, H / 900.f), 2.5f), 0.68f);
				const std::string At = std::string(Language ? "Greek" : "English") + " at " + std::to_string(Size.X)
					+ " x " + std::to_string(Size.Y) + " (" + Atlas->GetFacePath(EFontFace::Regular) + ")";
				auto Begin = [&]
				{
					Canvas->Init(Size.X, Size.Y, nullptr);
					Canvas->SetTextMeasurer(&Measurer);
					Hud->Canvas = Canvas;
					Hud->UiScale = S;
					Hud->Language = Language;
					Hud->Buttons.Reset();
				};

				// Each landmark's panel, and the hint bar under it; then the tour's bar.
				for (int32 Index = -1; Index < City->Landmarks.Num(); ++Index)
				{
					Camera->FocusedLandmark = Index;
					Camera->LandmarkPart = Camera->LandmarkKind(Index) != ELandmarkKind::None ? 0 : -1;
					for (const bool bTour : {false, true})
					{
						Camera->bTourActive = bTour;
						Begin();
						Hud->DrawMapPanels(W, H);
						const std::string Where =
							"map panels, landmark " + std::to_string(Index) + (bTour ? " on the tour, " : ", ") + At;
						ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 6.f * S, Where);
						// The category line ends short of the companion button beside it.
						if (Hud->CompanionButton.bIsValid)
						{
							const FString Category = LocalizeLabel(City->Landmarks[Index].Category, Language != 0);
							const FCanvasDrawItem* Line = InterfaceTest::FirstText(Canvas->GetDrawList(), Category);
							ASSERT_NE(Line, nullptr);
							const float Width = Atlas->MeasureText(EFontFace::Regular, Line->FontSize,
								std::u16string_view(*Line->Text, size_t(Line->Text.Len()))).Width;
							EXPECT_LE(Line->X + Width, Hud->CompanionButton.Min.X - 4.f * S)
								<< Where << ": \"" << Category.ToUTF8() << "\" runs into the companion button";
						}
					}
				}
				Camera->bTourActive = false;
				Camera->bSelectionShown = true;
				Camera->FocusedLandmark = VelmoraDemoCity::MillIndex;
				Begin();
				Hud->DrawMapPanels(W, H);
				ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 6.f * S, "the gamepad's hints, " + At);
				Camera->bSelectionShown = false;

				// The tooltip of each pin and of each parking place.
				for (int32 Index = 0; Index < City->Landmarks.Num(); ++Index)
				{
					Begin();
					Hud->PinHeads.Init(FVector2D(-100.0, -100.0), City->Landmarks.Num());
					Hud->PinAnchors = Hud->PinHeads;
					Hud->PinHeads[Index] = FVector2D(W / 2.f, H / 2.f);
					Hud->MousePosition = FVector2D(W / 2.f, H / 2.f);
					Camera->FocusedLandmark = -1;
					Hud->DrawMarkerTooltip(*Camera, W, H, -1);
					ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 4.f * S, "pin tooltip, " + At);
				}
				Hud->MousePosition = FVector2D(-100.0, -100.0);
				Hud->PinHeads.Reset();
				Hud->PinAnchors.Reset();
				for (int32 Place = 0; Place < City->Parking.Num(); ++Place)
				{
					Begin();
					Hud->DrawMarkerTooltip(*Camera, W, H, Place);
					ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 4.f * S, "parking tooltip, " + At);
				}

				// The toast of an arrival with the clean drive bonus.
				Camera->bTechnicianActive = true;
				Camera->ToastText = UiText(21, Language) + TEXT("450   ") + UiText(25, Language);
				Camera->ToastTime = 1.f;
				Begin();
				Hud->DrawDriveScreen(W, H);
				const std::vector<const FCanvasDrawItem*> Toast =
					InterfaceTest::TextsEqual(Canvas->GetDrawList(), Camera->ToastText);
				ASSERT_EQ(Toast.size(), 1u);
				ExpectOnAPanel(*Atlas, Canvas->GetDrawList(), *Toast[0], 8.f * S, "the toast, " + At);
				Camera->ToastTime = 0.f;

				// The driving screen with each call, its streets and a landmark near it, and
				// the longest turn the directions give; the end of the shift.
				Camera->DestinationStreets = {TEXT("Harbour Road"), TEXT("Assembly Avenue")};
				Camera->DirectionText = UiText(36, Language) + TEXT("950") + UiText(41, Language) + UiText(40, Language)
					+ UiText(38, Language) + UiText(39, Language) + TEXT("Assembly Avenue");
				for (int32 Call = 0; Call < CallCount(); ++Call)
				{
					Camera->CallIndex = Call;
					Camera->DestinationLandmark = Call % City->Landmarks.Num();
					Begin();
					Hud->DrawDriveScreen(W, H);
					ExpectTextsOnPanels(
						*Atlas, Canvas->GetDrawList(), 6.f * S, "call " + std::to_string(Call) + ", " + At);
				}
				Camera->bGameOver = true;
				Camera->Score = 88888;
				Camera->BestScore = 88888;
				Begin();
				Hud->DrawDriveScreen(W, H);
				ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 6.f * S, "end of shift, " + At);
				Camera->bGameOver = false;
				Camera->bTechnicianActive = false;

				// The title menu; the ride at each stop; the fly-over at each landmark.
				Begin();
				Hud->DrawMenu(W, H);
				ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 6.f * S, "title menu, " + At);
				for (int32 Stop = 0; Stop < City->RouteStops.Num(); ++Stop)
				{
					for (const bool bSeat : {false, true})
					{
						Camera->RideNextStop = Stop;
						Camera->RideLift = 0.f; // no pin over the landmark (not on a panel)
						Camera->bDriverSeat = bSeat;
						Begin();
						Hud->DrawRideScreen(W, H);
						ExpectTextsOnPanels(
							*Atlas, Canvas->GetDrawList(), 6.f * S, "ride, stop " + std::to_string(Stop) + ", " + At);
					}
				}
				for (int32 Index = 0; Index < City->Landmarks.Num(); ++Index)
				{
					Camera->FlyOverLandmark = Index;
					Begin();
					Hud->DrawFlyOverScreen(W, H);
					ExpectTextsOnPanels(*Atlas, Canvas->GetDrawList(), 6.f * S,
						"fly-over, landmark " + std::to_string(Index) + ", " + At);
				}
				Hud->Canvas = nullptr;
			}
		}
	}
	Canvas->SetTextMeasurer(nullptr);
	Canvas->ConditionalBeginDestroy();
}

// The bottom row of the map: the scale bar, the hint or tour bar grown to its
// line, the corner buttons. Wherever the hint bar shows, the three lie apart,
// in both languages, with each hint line and the tour's line at every stop.
TEST(TextFit, TheBottomRowsPanelsLieApart)
{
	std::vector<std::unique_ptr<FGlyphAtlas>> Atlases = InstalledAtlases();
	ASSERT_FALSE(Atlases.empty());
	CameraTest::FRigOptions Options;
	Options.CommandLine = TEXT("-NoTraffic");
	CameraTest::FCameraRig Rig(Options);
	ASSERT_TRUE(Rig.CopyDemoCity());
	ASSERT_TRUE(Rig.Start());
	ACityCamera* Camera = Rig.Camera;
	ACityHUD* Hud = Rig.World.GetHUD<ACityHUD>();
	const ACityModel* City = Camera->City;
	ASSERT_EQ(City->Landmarks.Num(), VelmoraDemoCity::LandmarkCount);
	Camera->bMenuShown = false;
	Camera->MapWidth = 100000.f;
	UCanvas* Canvas = NewObject<UCanvas>();

	const FIntPoint Sizes[] = {{817, 600}, {860, 640}, {900, 700}, {1000, 600}, {1024, 768}, {1024, 1366}, {1280, 720},
		{1366, 768}, {1440, 900}, {1920, 1080}, {3600, 2250}};
	int32 Rows = 0;
	for (const std::unique_ptr<FGlyphAtlas>& Atlas : Atlases)
	{
		FAtlasMeasurer Measurer(*Atlas);
		for (const uint8 Language : {uint8(0), uint8(1)})
		{
			Camera->bGreek = Language != 0;
			for (const FIntPoint& Size : Sizes)
			{
				const float W = static_cast<float>(Size.X);
				const float H = static_cast<float>(Size.Y);
				const float S = std::max(std::min(std::min(W / 1440.f, H / 900.f), 2.5f), 0.68f);
				const float B = H - 35.f * S;
				// -1 and 0: the plain and the special landmark lines; 1: the pad's; 2: the tour at each stop.
				for (int32 Line = -1; Line < 3; ++Line)
				{
					const int32 Stops = Line == 2 ? City->Landmarks.Num() : 1;
					for (int32 Stop = 0; Stop < Stops; ++Stop)
					{
						Camera->bSelectionShown = Line == 1;
						Camera->bTourActive = Line == 2;
						Camera->FocusedLandmark = Line == 2 ? Stop : (Line == 0 ? VelmoraDemoCity::MillIndex : -1);
						Camera->LandmarkPart =
							Camera->LandmarkKind(Camera->FocusedLandmark) != ELandmarkKind::None ? 0 : -1;
						Canvas->Init(Size.X, Size.Y, nullptr);
						Canvas->SetTextMeasurer(&Measurer);
						Hud->Canvas = Canvas;
						Hud->UiScale = S;
						Hud->Language = Language;
						Hud->Buttons.Reset();
						Hud->DrawMapPanels(W, H);
						Hud->Canvas = nullptr;

						// The panels' middle bands across the row's line, left to right.
						std::vector<const FCanvasDrawItem*> Row;
						for (const FCanvasDrawItem& Item : Canvas->GetDrawList())
						{
							if (Item.Type == ECanvasDrawType::Rect
								&& InterfaceTest::SameColor(Item.Color, CityPalette::PanelColor) && Item.Y <= B
								&& Item.Y + Item.H >= B)
							{
								Row.push_back(&Item);
							}
						}
						std::sort(Row.begin(), Row.end(),
							[](const FCanvasDrawItem* A, const FCanvasDrawItem* C) { return A->X < C->X; });
						if (Row.size() < 3)
						{
							continue; // no hint bar at this width
						}
						++Rows;
						for (size_t I = 1; I < Row.size(); ++I)
						{
							EXPECT_LE(Row[I - 1]->X + Row[I - 1]->W, Row[I]->X)
								<< (Language ? "Greek" : "English") << " at " << Size.X << " x " << Size.Y << ", line "
								<< Line << " stop " << Stop << " (" << Atlas->GetFacePath(EFontFace::Regular)
								<< "): panel " << I - 1 << " runs into panel " << I << " by "
								<< Row[I - 1]->X + Row[I - 1]->W - Row[I]->X << " px";
						}
					}
				}
			}
		}
	}
	EXPECT_GT(Rows, 100);
	Camera->bTourActive = false;
	Camera->bSelectionShown = false;
	Canvas->SetTextMeasurer(nullptr);
	Canvas->ConditionalBeginDestroy();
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
