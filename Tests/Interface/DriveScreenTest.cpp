// The technician's screen: the call card's lines, the destination marker's
// culling, the time bar's colour, the direction card's place, the buttons and
// the end-of-shift card.

#include "Game/TechnicianRig.h"
#include "InterfaceTestCanvas.h"

#include "Engine/Framework/Framework.h"
#include "Engine/Framework/SceneView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include "Engine/Framework/RenderInterface.h"

#include <vector>

using TechnicianTest::FTechnicianRig;
using TechnicianTest::NetworkJson;

namespace
{
	// Draws the driving screen of the rig's pawn on a canvas of W x H with an
	// optional view, as the interface frame would, and returns what it recorded.
	struct FDriveScreen
	{
		FTechnicianRig Rig;
		ACityHUD* Hud = nullptr;
		UCanvas* Canvas = nullptr;
		float S = 1.f;

		FDriveScreen()
		{
			Rig.Start(NetworkJson("\"\",\"Main\",\"Side\",\"Third\"", "[0,0,0],[100,0,0],[100,100,0],[100,-100,0]",
			    "[0,1,4,1,1],[1,2,4,2,1],[1,3,4,3,1]"));
			Hud = Rig.Rig.World.GetHUD<ACityHUD>();
			Canvas = NewObject<UCanvas>();
			ACityCamera& Camera = *Rig.Camera;
			Camera.bTechnicianActive = true;
			Camera.DestinationNode = 1;
			Camera.TimeLeft = 50.f;
			Camera.TimeLimit = 100.f;
			Camera.DirectionText = TEXT("In 120 m turn right");
		}
		~FDriveScreen() { Canvas->ConditionalBeginDestroy(); }

		const FCanvasDrawList& Draw(float W, float H, const FSceneView* View = nullptr)
		{
			Canvas->Init(static_cast<int32>(W), static_cast<int32>(H), View);
			S = FMath::Max(FMath::Min(FMath::Min(W / 1440.f, H / 900.f), 2.5f), 0.68f);
			Hud->UiScale = S;
			Hud->Language = 0;
			Hud->SelectedButton = -1;
			Hud->Buttons.Reset();
			Hud->Canvas = Canvas;
			Hud->DrawDriveScreen(W, H);
			Hud->Canvas = nullptr;
			return Canvas->GetDrawList();
		}

		// The text drawn with its middle at Y (and its left edge or middle at X), or null.
		const FCanvasDrawItem* TextAt(float X, float Y) const
		{
			for (const FCanvasDrawItem& Item : Canvas->GetDrawList())
			{
				if (Item.Type == ECanvasDrawType::Text && std::fabs(Item.X - X) < 0.01f &&
				    std::fabs(Item.Y - Y) < 0.01f)
				{
					return &Item;
				}
			}
			return nullptr;
		}

		std::vector<int32> Actions() const
		{
			std::vector<int32> Out;
			for (const FHudButton& Button : Hud->Buttons)
			{
				Out.push_back(Button.Action);
			}
			return Out;
		}
	};
} // namespace

struct FStreetLineCase
{
	const char* Label;
	std::vector<const char*> Names;
	const char* Expected; // "&" stands for the joining text
};

class DriveScreenStreetLine : public testing::TestWithParam<FStreetLineCase>
{
};

TEST_P(DriveScreenStreetLine, ShowsAtMostTwoNamesOrADash)
{
	FDriveScreen Screen;
	for (const char* Name : GetParam().Names)
	{
		Screen.Rig.Camera->DestinationStreets.Add(FString(Name));
	}
	Screen.Draw(1440.f, 900.f);
	FString Expected(GetParam().Expected);
	Expected = Expected.Replace(TEXT("&"), *UiText(19, 0));
	const FCanvasDrawItem* Line = Screen.TextAt(36.f, 86.f);
	ASSERT_NE(Line, nullptr);
	EXPECT_EQ(Line->Text, Expected);
	EXPECT_TRUE(InterfaceTest::SameColor(Line->Color, CityPalette::Orange));
}

INSTANTIATE_TEST_SUITE_P(Cases, DriveScreenStreetLine,
    testing::Values(FStreetLineCase{"NoName", {}, "-"}, FStreetLineCase{"OneName", {"Main"}, "Main"},
        FStreetLineCase{"TwoNames", {"Main", "Side"}, "Main&Side"},
        FStreetLineCase{"ThreeNames", {"Main", "Side", "Third"}, "Main&Side"}),
    [](const testing::TestParamInfo<FStreetLineCase>& Info) { return std::string(Info.param.Label); });

TEST(DriveScreen, TheNearLineOnlyForALandmarkInReach)
{
	FDriveScreen Screen;
	Screen.Draw(1440.f, 900.f);
	EXPECT_EQ(Screen.TextAt(36.f, 106.f), nullptr);
	FCityLandmark Mill;
	Mill.Label = TEXT("Old Mill");
	Mill.LocalName = TEXT("Παλιός Μύλος");
	Screen.Rig.City->Landmarks.Add(Mill);
	Screen.Rig.Camera->DestinationLandmark = 0;
	Screen.Draw(1440.f, 900.f);
	const FCanvasDrawItem* Near = Screen.TextAt(36.f, 106.f);
	ASSERT_NE(Near, nullptr);
	EXPECT_EQ(Near->Text, UiText(18, 0) + TEXT("Old Mill"));
}

struct FBarCase
{
	const char* Label;
	float Left;
	float Limit;
	float Fraction;
	bool bAlert;
};

class DriveScreenTimeBar : public testing::TestWithParam<FBarCase>
{
};

TEST_P(DriveScreenTimeBar, TurnsRedUnderAQuarter)
{
	FDriveScreen Screen;
	Screen.Rig.Camera->TimeLeft = GetParam().Left;
	Screen.Rig.Camera->TimeLimit = GetParam().Limit;
	const FCanvasDrawList& Drawn = Screen.Draw(1440.f, 900.f);
	// The bar's two rectangles: the slate track, then the fill.
	std::vector<const FCanvasDrawItem*> Bar;
	for (const FCanvasDrawItem& Item : Drawn)
	{
		if (Item.Type == ECanvasDrawType::Rect && Item.X == 36.f && Item.Y == 124.f && Item.H == 5.f)
		{
			Bar.push_back(&Item);
		}
	}
	ASSERT_EQ(Bar.size(), 2u);
	EXPECT_TRUE(InterfaceTest::SameColor(Bar[0]->Color, CityPalette::Slate));
	EXPECT_FLOAT_EQ(Bar[0]->W, 350.f);
	EXPECT_NEAR(Bar[1]->W, 350.f * GetParam().Fraction, 1e-3f);
	EXPECT_TRUE(
	    InterfaceTest::SameColor(Bar[1]->Color, GetParam().bAlert ? CityPalette::AlertRed : CityPalette::Orange));
}

INSTANTIATE_TEST_SUITE_P(Cases, DriveScreenTimeBar,
    testing::Values(FBarCase{"Half", 50.f, 100.f, 0.5f, false}, FBarCase{"AQuarter", 25.f, 100.f, 0.25f, false},
        FBarCase{"UnderAQuarter", 24.f, 100.f, 0.24f, true},
        // A limit under a second counts as one second.
        FBarCase{"ShortLimit", 0.2f, 0.5f, 0.2f, true}, FBarCase{"Overdue", -3.f, 100.f, 0.f, true},
        FBarCase{"MoreThanTheLimit", 120.f, 100.f, 1.f, false}),
    [](const testing::TestParamInfo<FBarCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The destination marker: the call's node seen through a camera at the
// origin looking north (right is east), 74 degrees wide.

namespace
{
	FSceneView NorthView(float W, float H)
	{
		FMinimalViewInfo Info;
		Info.Location = FVector(0.0, 0.0, 0.0);
		Info.Rotation = FRotator(0.0, 0.0, 0.0);
		Info.FOV = 74.f;
		Info.AspectRatio = W / H;
		return FSceneView(Info, static_cast<int32>(W), static_cast<int32>(H));
	}
} // namespace

struct FMarkerCase
{
	const char* Label;
	float ScreenX; // where the marker would be (pixels); behind the camera when negative distance
	float ScreenY;
	double Ahead;
	bool bShown;
};

class DriveScreenMarker : public testing::TestWithParam<FMarkerCase>
{
};

TEST_P(DriveScreenMarker, IsCulledNearTheEdgesAndBehind)
{
	const FMarkerCase& Case = GetParam();
	const float W = 1440.f;
	const float H = 900.f;
	FDriveScreen Screen;
	// Place the call's node so that 17 m above it projects at (ScreenX, ScreenY).
	const double F = (W / 2.0) / std::tan(37.0 * 3.14159265358979 / 180.0);
	const double D = Case.Ahead;
	const FVector Node(
	    D, (Case.ScreenX - W / 2.0) * std::fabs(D) / F, -(Case.ScreenY - H / 2.0) * std::fabs(D) / F - 1700.0);
	Screen.Rig.Camera->Streets.Nodes[1] = Node;
	Screen.Rig.Camera->CarPosition = FVector(0.0, 0.0, 0.0);
	const FSceneView View = NorthView(W, H);
	Screen.Draw(W, H, &View);
	const FVector Projected = Screen.Canvas->Project(Node + FVector(0.0, 0.0, 1700.0), true);
	const FCanvasDrawItem* Label =
	    Screen.TextAt(static_cast<float>(Projected.X), static_cast<float>(Projected.Y) + 31.f);
	if (Case.bShown)
	{
		ASSERT_NE(Label, nullptr);
		const int32 Metres = static_cast<int32>(std::floor(std::hypot(Node.X, Node.Y) / 100.0 + 0.5));
		EXPECT_EQ(Label->Text, FString::Printf(TEXT("%d"), Metres) + UiText(41, 0));
	}
	else
	{
		EXPECT_EQ(Label, nullptr);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, DriveScreenMarker,
    testing::Values(FMarkerCase{"Centre", 720.f, 450.f, 10000.0, true},
        FMarkerCase{"NearTheLeftEdge", 29.f, 450.f, 10000.0, false},
        FMarkerCase{"InsideTheLeftEdge", 31.f, 450.f, 10000.0, true},
        FMarkerCase{"NearTheRightEdge", 1411.f, 450.f, 10000.0, false},
        FMarkerCase{"UnderTheTopBand", 720.f, 149.f, 10000.0, false},
        FMarkerCase{"BelowTheTopBand", 720.f, 151.f, 10000.0, true},
        FMarkerCase{"AboveTheBottomBand", 720.f, 769.f, 10000.0, true},
        FMarkerCase{"InTheBottomBand", 720.f, 771.f, 10000.0, false},
        FMarkerCase{"BehindTheCamera", 720.f, 450.f, -10000.0, false}),
    [](const testing::TestParamInfo<FMarkerCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The direction card, the hints, the buttons.

TEST(DriveScreen, TheDirectionCardMovesUnderTheCallCardOnNarrowCanvases)
{
	FDriveScreen Screen;
	struct FSize
	{
		float W, H, Top;
	};
	// 1680 x 1050 scales by 1.1666...: W is 1440 s only up to rounding. Under
	// 979 px the scale stops at 0.68 and the canvas is narrower than 1440 s.
	for (const FSize Size : {FSize{1440.f, 900.f, 20.f}, FSize{1680.f, 1050.f, 20.f}, FSize{1280.f, 720.f, 20.f},
	         FSize{960.f, 700.f, 156.f}, FSize{800.f, 900.f, 156.f}, FSize{2560.f, 1440.f, 20.f}})
	{
		Screen.Draw(Size.W, Size.H);
		const FCanvasDrawItem* Text = Screen.TextAt(Size.W / 2.f, Size.Top * Screen.S + 22.f * Screen.S);
		ASSERT_NE(Text, nullptr) << Size.W << " x " << Size.H;
		EXPECT_EQ(Text->Text, Screen.Rig.Camera->DirectionText);
	}
	Screen.Rig.Camera->DirectionText.Reset();
	Screen.Draw(1440.f, 900.f);
	EXPECT_EQ(Screen.TextAt(720.f, 42.f), nullptr);
}

namespace
{
	// Glyphs far wider than the character-count width allows for, as a wide
	// face or a long Greek direction can measure.
	class FWideGlyphRenderer : public FNullRenderer
	{
	public:
		FVector2D MeasureText(const FString& Text, const FName&, int32 FontSize) const override
		{
			return FVector2D(Text.Len() * 1.5 * FontSize, 1.2 * FontSize);
		}
	};

	// The widest rectangle centred on the canvas's middle across the card's
	// middle band: the panel's shadow, 2 px wider than its body.
	float CardWidthAt(const UCanvas& Canvas, float MidX, float MidY)
	{
		float Widest = 0.f;
		for (const FCanvasDrawItem& Item : Canvas.GetDrawList())
		{
			if (Item.Type == ECanvasDrawType::Rect && Item.Y <= MidY && Item.Y + Item.H >= MidY &&
				std::fabs(Item.X + Item.W / 2.f - MidX) < 0.01f)
			{
				Widest = FMath::Max(Widest, Item.W);
			}
		}
		return Widest;
	}
} // namespace

TEST(DriveScreen, TheDirectionCardGrowsToTheMeasuredText)
{
	FDriveScreen Screen;
	Screen.Draw(1440.f, 900.f);
	const float Counted = FMath::Max(9.6f * Screen.Rig.Camera->DirectionText.Len() + 48.f, 280.f);
	EXPECT_NEAR(CardWidthAt(*Screen.Canvas, 720.f, 42.f), Counted + 2.f, 0.01f) << "the approximation fits the counted width";

	FWideGlyphRenderer Wide;
	Screen.Canvas->SetTextMeasurer(&Wide);
	Screen.Draw(1440.f, 900.f);
	Screen.Hud->Canvas = Screen.Canvas;
	const float Measured = Screen.Hud->MeasureLabel(Screen.Rig.Camera->DirectionText, 18.f);
	Screen.Hud->Canvas = nullptr;
	EXPECT_GT(Measured + 48.f, Counted);
	EXPECT_NEAR(CardWidthAt(*Screen.Canvas, 720.f, 42.f), Measured + 48.f + 2.f, 0.01f);
	Screen.Canvas->SetTextMeasurer(nullptr);
}

TEST(DriveScreen, KeyHintsOnlyOnWideCanvasesAndTheMenuButton)
{
	FDriveScreen Screen;
	Screen.Rig.Camera->CurrentStreet = TEXT("Main");
	Screen.Draw(1440.f, 900.f);
	EXPECT_NE(Screen.TextAt(720.f, 900.f - 35.f), nullptr);
	EXPECT_EQ(Screen.Actions(), (std::vector<int32>{EMenuAction::BackToMenu}));
	Screen.Rig.Camera->bSelectionShown = true;
	Screen.Draw(1440.f, 900.f);
	ASSERT_NE(Screen.TextAt(720.f, 900.f - 35.f), nullptr);
	EXPECT_EQ(Screen.TextAt(720.f, 900.f - 35.f)->Text, UiText(46, 0));
	// 800 px at the smallest scale, 0.68, is narrower than 1200 s.
	Screen.Draw(800.f, 900.f);
	const float S = Screen.S;
	EXPECT_EQ(Screen.TextAt(400.f, 900.f - 35.f * S), nullptr) << "no hints";
	EXPECT_EQ(Screen.Actions(), (std::vector<int32>{EMenuAction::BackToMenu}));
	EXPECT_NE(Screen.TextAt(400.f, 900.f - 35.f * S - 66.f * S + 18.f * S), nullptr) << "the street plate stays";
}

TEST(DriveScreen, ScoreCardShowsPointsSpeedAndLives)
{
	FDriveScreen Screen;
	ACityCamera& Camera = *Screen.Rig.Camera;
	Camera.Score = 345;
	Camera.CarSpeed = -5.f; // backward
	Camera.Lives = 2;
	Screen.Draw(1440.f, 900.f);
	const float X = 1440.f - 196.f;
	ASSERT_NE(Screen.TextAt(X + 16.f, 48.f), nullptr);
	EXPECT_EQ(Screen.TextAt(X + 16.f, 48.f)->Text, TEXT("345"));
	ASSERT_NE(Screen.TextAt(X + 104.f, 44.f), nullptr);
	EXPECT_EQ(Screen.TextAt(X + 104.f, 44.f)->Text, TEXT("18 km/h")) << "never negative";
}

TEST(DriveScreen, TheEndOfShiftCardAloneWithItsTwoButtons)
{
	FDriveScreen Screen;
	ACityCamera& Camera = *Screen.Rig.Camera;
	Camera.bGameOver = true;
	Camera.Score = 420;
	Camera.BestScore = 515;
	const FCanvasDrawList& Drawn = Screen.Draw(1440.f, 900.f);
	ASSERT_FALSE(Drawn.IsEmpty());
	EXPECT_EQ(Drawn[0].Type, ECanvasDrawType::Rect);
	EXPECT_TRUE(InterfaceTest::SameColor(Drawn[0].Color, CityPalette::Veil));
	EXPECT_EQ(Screen.Actions(), (std::vector<int32>{EMenuAction::StartTechnician, EMenuAction::BackToMenu}));
	const float T = (900.f - 318.f) / 2.f;
	const FCanvasDrawItem* ScoreLine = Screen.TextAt(720.f, T + 116.f);
	ASSERT_NE(ScoreLine, nullptr);
	EXPECT_EQ(ScoreLine->Text, UiText(30, 0) + TEXT("420        ") + UiText(31, 0) + TEXT("515"));
	// Nothing of the driving screen: no call card, no direction.
	EXPECT_EQ(Screen.TextAt(36.f, 86.f), nullptr);
	EXPECT_EQ(Screen.TextAt(720.f, 42.f), nullptr);
}
