// The interface frame on the camera rig: the scale table, the missing-city
// line, the pin head search, which special pins give way, PinAt's radii and
// ties, the records after other screens, pin styles with tooltips, and the
// parking signs.

#include "HudRig.h"

#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace CityPalette;
using CameraTest::FCameraRig;
using CameraTest::FRigOptions;
using InterfaceTest::FHudRig;
using InterfaceTest::FirstText;
using InterfaceTest::SameColour;
using InterfaceTest::Str;
using InterfaceTest::TextsEqual;

namespace
{
	const FVector2D Hidden(-100.0, -100.0);

	double Distance(const FVector2D& A, const FVector2D& B)
	{
		return std::sqrt((A.X - B.X) * (A.X - B.X) + (A.Y - B.Y) * (A.Y - B.Y));
	}
}

TEST(InterfaceFrame, ScaleFollowsTheCanvas)
{
	struct FCase
	{
		int32 X, Y;
		float Scale;
	};
	const FCase Cases[] = {
		{1440, 900, 1.f}, {2880, 1800, 2.f}, {4000, 2000, 2.2222222f}, {800, 600, 0.68f}, {5000, 3000, 2.5f},
		{1440, 450, 0.68f}, {2000, 900, 1.f},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.X << " x " << Case.Y);
		FRigOptions Options;
		Options.ViewportSizeX = Case.X;
		Options.ViewportSizeY = Case.Y;
		FHudRig H(Options);
		H.Frame();
		EXPECT_NEAR(H.Hud->UiScale, Case.Scale, 1e-6);
	}
}

TEST(InterfaceFrame, MissingCityShowsOnlyItsLineAndKeepsTheRecords)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	ASSERT_FALSE(Rig.Camera->bCityLoaded);
	ACityHUD* Hud = Rig.World.GetHUD<ACityHUD>();
	Hud->PinHeads.Add(FVector2D(5.0, 5.0));
	Rig.World.RunFrame();
	const FCanvasDrawList& List = Rig.World.GetCanvas();
	ASSERT_EQ(List.Num(), 1);
	EXPECT_EQ(Str(List[0].Text), u"City data missing. Check Content/City and M_City.");
	EXPECT_FLOAT_EQ(List[0].X, 720.f);
	EXPECT_FLOAT_EQ(List[0].Y, 450.f);
	EXPECT_TRUE(List[0].bCentreX);
	EXPECT_EQ(List[0].FontSize, 16);
	EXPECT_TRUE(SameColour(List[0].Color, Cream));
	EXPECT_EQ(Hud->Buttons.Num(), 0);
	EXPECT_EQ(Hud->PinHeads.Num(), 1); // not touched
}

TEST(InterfaceFrame, TwoAnchorsOnOnePointKeepTheirHeadsApart)
{
	FHudRig H;
	H.AddLandmark(TEXT("way/1"), FVector(1000.0, 2000.0, 0.0));
	H.AddLandmark(TEXT("way/2"), FVector(1000.0, 2000.0, 0.0));
	H.AddLandmark(TEXT("way/3"), FVector(1000.0, 2000.0, 0.0));
	H.Hold(100000.f);
	H.Frame();
	ACityHUD* Hud = H.Hud;
	ASSERT_EQ(Hud->PinHeads.Num(), 3);
	const FVector2D A = Hud->PinAnchors[0];
	EXPECT_EQ(Hud->PinAnchors[1], A);
	// The first straight above; candidates 0 to 4 of the second lie nearer
	// than 30 to it, candidate 5 (22 to the right) is 31.1 away.
	EXPECT_NEAR(Hud->PinHeads[0].X, A.X, 1e-9);
	EXPECT_NEAR(Hud->PinHeads[0].Y, A.Y - 22.0, 1e-9);
	EXPECT_NEAR(Hud->PinHeads[1].X, A.X + 22.0, 1e-9);
	EXPECT_NEAR(Hud->PinHeads[1].Y, A.Y, 1e-9);
	EXPECT_NEAR(Distance(Hud->PinHeads[0], Hud->PinHeads[1]), 31.11, 0.01);
	// The third: to the left (candidate 6), 22 from the anchor, clear of both.
	EXPECT_NEAR(Hud->PinHeads[2].X, A.X - 22.0, 1e-9);
	EXPECT_NEAR(Hud->PinHeads[2].Y, A.Y, 1e-9);
}

TEST(InterfaceFrame, AnchorAtTheTopEdgeTakesAHeadBelowTheMargin)
{
	FHudRig H;
	H.Hold(100000.f);
	H.Frame();
	// Find the point north of the focus whose anchor lands 8 pixels below the top.
	double Low = 0.0;
	double High = 400000.0;
	for (int32 Step = 0; Step < 80; ++Step)
	{
		const double Mid = (Low + High) / 2.0;
		(H.Hud->Project(FVector(Mid, 0.0, 0.0), true).Y > 8.0 ? Low : High) = Mid;
	}
	H.AddLandmark(TEXT("way/1"), FVector(Low, 0.0, 0.0));
	H.Frame();
	const FVector2D A = H.Hud->PinAnchors[0];
	ASSERT_NEAR(A.Y, 8.0, 1e-3);
	// Above, beside (at y 8) and 60 degrees up all break the 14 pixel margin;
	// the first that fits is candidate 7, 120 degrees to the right.
	const FVector2D Head = H.Hud->PinHeads[0];
	EXPECT_NEAR(Head.X, A.X + 22.0 * std::sin(120.0 * 3.14159265358979 / 180.0), 1e-6);
	EXPECT_NEAR(Head.Y, A.Y + 11.0, 1e-6);
	EXPECT_GE(Head.Y, 14.0);
}

TEST(InterfaceFrame, AnchorFarOffTheCanvasKeepsTheDefaultHeadAndIsNotDrawn)
{
	FHudRig H;
	H.AddLandmark(TEXT("way/1"), FVector(0.0, 5000000.0, 0.0));
	H.Hold(100000.f);
	const FCanvasDrawList& List = H.Frame();
	const FVector2D A = H.Hud->PinAnchors[0];
	EXPECT_GT(A.X, 1440.0);
	EXPECT_EQ(H.Hud->PinHeads[0], FVector2D(A.X, A.Y - 22.0));
	EXPECT_TRUE(TextsEqual(List, TEXT("1")).empty());
}

TEST(InterfaceFrame, SpecialPinsGiveWayToTheFocusedView)
{
	struct FCase
	{
		const char* Name;
		int32 Focused; // -1 none, else the landmark below
		float Width;
		bool bFlight;
		std::set<int32> HiddenPins;
	};
	// Landmarks: 0 plain, 1 mill, 2 fortress, 3 clock tower, 4 historic quarter.
	const FCase Cases[] = {
		{"overview close, no flight", -1, 20000.f, false, {}},
		{"overview close, flying", -1, 20000.f, true, {1, 4}},
		{"just under the mill's width, flying", -1, 29999.f, true, {1, 4}},
		{"at the mill's width, flying", -1, 30000.f, true, {}},
		{"fortress at 45000", 2, 45000.f, false, {2, 3}},
		{"fortress at 25000", 2, 25000.f, false, {1, 2, 3, 4}},
		{"fortress at 50000", 2, 50000.f, false, {}},
		{"clock tower at 49999", 3, 49999.f, false, {2, 3}},
		{"mill close", 1, 20000.f, false, {1, 4}},
		{"quarter at 29999", 4, 29999.f, false, {1, 4}},
		{"quarter at 30000", 4, 30000.f, false, {}},
		{"plain close", 0, 20000.f, false, {}},
		{"plain close, flying", 0, 20000.f, true, {1, 4}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FHudRig H;
		H.AddLandmark(TEXT("way/42"), FVector(1000.0, 1000.0, 0.0));
		H.AddLandmark(TEXT(VELMORA_ID_MILL), FVector(2000.0, -3000.0, 0.0));
		H.AddLandmark(TEXT(VELMORA_ID_FORTRESS), FVector(-3000.0, 2000.0, 0.0));
		H.AddLandmark(TEXT(VELMORA_ID_CLOCK_TOWER), FVector(-2000.0, -3500.0, 0.0));
		H.AddLandmark(TEXT(VELMORA_ID_HISTORIC_QUARTER), FVector(3000.0, 3000.0, 0.0));
		H.Hold(Case.Width);
		H.Camera->FocusedLandmark = Case.Focused;
		if (Case.bFlight)
		{
			H.Camera->BeginFlight(100.f);
		}
		H.Frame();
		ASSERT_NEAR(H.Camera->MapWidth, Case.Width, 0.01);
		ASSERT_EQ(H.Hud->PinHeads.Num(), 5);
		for (int32 I = 0; I < 5; ++I)
		{
			const bool bHidden = Case.HiddenPins.count(I) > 0;
			EXPECT_EQ(H.Hud->PinHeads[I] == Hidden, bHidden) << "pin " << I;
			EXPECT_EQ(H.Hud->PinAnchors[I] == Hidden, bHidden) << "pin " << I;
		}
	}
}

TEST(InterfaceFrame, PinAtPrefersHeadsThenAnchorsThenTheLowerIndex)
{
	FHudRig H;
	ACityHUD* Hud = H.Hud;
	struct FCase
	{
		float Scale;
		FVector2D Point;
		int32 Expected;
	};
	// Heads at (100, 100), (300, 100), (200, 300) and a hidden one; anchors 40 below each.
	Hud->PinHeads = {FVector2D(100, 100), FVector2D(300, 100), FVector2D(200, 300), Hidden};
	Hud->PinAnchors = {FVector2D(100, 140), FVector2D(300, 140), FVector2D(200, 340), Hidden};
	const FCase Cases[] = {
		{1.f, FVector2D(100, 121), 0},  // 21 from head 0
		{1.f, FVector2D(100, 122), -1}, // 22 from head 0 (not within), 18 from anchor 0
		{1.f, FVector2D(100, 130), 0},  // 30 from head 0, 10 from anchor 0
		{1.f, FVector2D(100, 129), -1}, // exactly 11 from anchor 0
		{1.f, FVector2D(111, 140), -1}, // exactly 11 from anchor 0, 41.5 from head 0
		{1.f, FVector2D(200, 100), -1}, // 100 from two heads
		{1.f, FVector2D(200, 311), 2},  // 11 from head 2 and 29 from anchor 2
		{1.f, FVector2D(200, 328), -1}, // 28 from head 2, 12 from anchor 2
		{1.f, FVector2D(200, 330), 2},  // 30 from head 2, 10 from anchor 2
		{1.f, FVector2D(-100, -100), 3}, // a hidden pin takes part with its entries
		{2.f, FVector2D(100, 143), 0},  // 43 from head 0 at scale 2 (44)
		{2.f, FVector2D(100, 185), -1}, // 85 from head, 45 from anchor
		{2.f, FVector2D(100, 161), 0},  // anchor 21 < 22
	};
	for (const FCase& Case : Cases)
	{
		Hud->UiScale = Case.Scale;
		EXPECT_EQ(Hud->PinAt(Case.Point), Case.Expected) << Case.Point.X << ", " << Case.Point.Y << " at " << Case.Scale;
	}
	// A head 21 away wins over an anchor 5 away; equal distances go to the lower index.
	Hud->UiScale = 1.f;
	Hud->PinHeads = {FVector2D(0, 0), FVector2D(121, 100), FVector2D(79, 100)};
	Hud->PinAnchors = {FVector2D(100, 105), FVector2D(500, 500), FVector2D(500, 500)};
	EXPECT_EQ(Hud->PinAt(FVector2D(100, 100)), 1);
	Hud->PinHeads = {FVector2D(0, 0), FVector2D(500, 500), FVector2D(500, 500)};
	Hud->PinAnchors = {FVector2D(600, 600), FVector2D(95, 100), FVector2D(105, 100)};
	EXPECT_EQ(Hud->PinAt(FVector2D(100, 100)), 1);
}

TEST(InterfaceFrame, OtherScreensClearTheMapRecords)
{
	FHudRig H;
	H.AddLandmark(TEXT(VELMORA_ID_FORTRESS), FVector(0.0, 0.0, 0.0));
	H.AddLandmark(TEXT(VELMORA_ID_CLOCK_TOWER), FVector(8000.0, 0.0, 0.0));
	H.AddLandmark(TEXT("way/3"), FVector(-3000.0, 3000.0, 0.0));
	H.Camera->FocusLandmark(0);
	H.Rig.FinishFlight();
	H.Frame();
	ACityHUD* Hud = H.Hud;
	ASSERT_EQ(Hud->PartButtons.Num(), 3);
	EXPECT_TRUE(Hud->CompanionButton.bIsValid);
	const FBox2D& First = Hud->PartButtons[0];
	EXPECT_EQ(Hud->PartButtonCenter(0), (First.Min + First.Max) * 0.5);
	EXPECT_EQ(Hud->PartButtonCenter(0), FVector2D(36 + 43, 157 + 14));
	EXPECT_EQ(Hud->PartButtonCenter(3), FVector2D(-1, -1));
	EXPECT_EQ(Hud->PartButtonCenter(-1), FVector2D(-1, -1));
	EXPECT_EQ(Hud->PinLocation(1), Hidden); // the clock tower gives way to the fortress
	EXPECT_NE(Hud->PinLocation(2), Hidden);
	EXPECT_EQ(Hud->PinLocation(2), Hud->PinHeads[2]);

	H.Camera->bMenuShown = true;
	H.Frame();
	EXPECT_EQ(Hud->PinHeads.Num(), 0);
	EXPECT_EQ(Hud->PinAnchors.Num(), 0);
	EXPECT_EQ(Hud->PartButtons.Num(), 0);
	EXPECT_FALSE(Hud->ReturnButton.bIsValid);
	EXPECT_FALSE(Hud->CompanionButton.bIsValid);
	for (const FVector2D& Point : {FVector2D(0, 0), FVector2D(720, 450), FVector2D(-100, -100)})
	{
		EXPECT_EQ(Hud->PinAt(Point), -1);
	}
	for (const int32 Index : {-1, 0, 1, 2})
	{
		EXPECT_EQ(Hud->PinLocation(Index), Hidden);
	}
}

TEST(InterfaceFrame, PinStylesAndTooltips)
{
	for (const bool bGreek : {false, true})
	{
		SCOPED_TRACE(bGreek ? "Greek" : "English");
		FHudRig H;
		H.Camera->bGreek = bGreek;
		H.AddLandmark(TEXT("way/1"), FVector(0.0, -20000.0, 0.0));
		const int32 B = H.AddLandmark(TEXT("way/2"), FVector(0.0, 20000.0, 0.0));
		H.Rig.City->Landmarks[B].Label = TEXT("Harbour lighthouse");
		H.Rig.City->Landmarks[B].LocalName = TEXT("Φάρος λιμανιού");
		H.Hold(100000.f);
		H.Frame();
		const FVector2D HeadB = H.Hud->PinHeads[B];

		// Hovered: mint head with dark number, tooltip to the right of the head.
		H.Rig.World.MoveMouse(static_cast<float>(HeadB.X + 3.0), static_cast<float>(HeadB.Y));
		const FCanvasDrawList& Hover = H.Frame();
		ASSERT_EQ(H.Hud->PinAt(H.Hud->MousePosition), B);
		const FCanvasDrawItem* NumberA = FirstText(Hover, TEXT("1"));
		const FCanvasDrawItem* NumberB = FirstText(Hover, TEXT("2"));
		ASSERT_TRUE(NumberA && NumberB);
		EXPECT_TRUE(SameColour(NumberA->Color, Cream));
		EXPECT_TRUE(SameColour(NumberB->Color, PanelColor));
		EXPECT_EQ(NumberB->FontSize, 10);
		const FString Name = bGreek ? TEXT("Φάρος λιμανιού") : TEXT("Harbour lighthouse");
		const FCanvasDrawItem* Tip = FirstText(Hover, Name);
		ASSERT_NE(Tip, nullptr);
		EXPECT_EQ(Tip->FontSize, bGreek ? 8 : 10);
		EXPECT_NEAR(Tip->X, HeadB.X + 18.0 + 100.0, 1e-3);
		EXPECT_NEAR(Tip->Y, HeadB.Y, 1e-3);
		EXPECT_TRUE(InterfaceTest::FindRect(Hover, static_cast<float>(HeadB.X + 18.0), 200.f, OpaquePanelColor));
		// Hovered head: radius 13; its outline disc 14.4 rounds to 14 (29 rows) in mint.
		int32 MintRows = 0;
		for (const FCanvasDrawItem& Item : Hover)
		{
			MintRows += (Item.Type == ECanvasDrawType::Rect && SameColour(Item.Color, Mint)) ? 1 : 0;
		}
		// The outline (14.4 rounds to 14), the head (13), the anchor's inner dot (1.6
		// rounds to 2) and the title panel's three dashes.
		EXPECT_EQ(MintRows, 29 + 27 + 5 + 3);

		// Focused and hovered: orange, no tooltip, the reticle's 56 orange lines.
		H.Camera->FocusedLandmark = B;
		const FCanvasDrawList& Focused = H.Frame();
		EXPECT_EQ(TextsEqual(Focused, Name).size(), 1u); // in the landmark panel only, no tooltip
		EXPECT_EQ(
			InterfaceTest::FindRect(Focused, static_cast<float>(HeadB.X + 18.0), 200.f, OpaquePanelColor), nullptr);
		int32 OrangeLines = 0;
		for (const FCanvasDrawItem& Item : Focused)
		{
			OrangeLines += (Item.Type == ECanvasDrawType::Line && SameColour(Item.Color, Orange)
				&& Item.Thickness == 2.4f) ? 1 : 0;
		}
		EXPECT_EQ(OrangeLines, 56);
		EXPECT_TRUE(SameColour(FirstText(Focused, TEXT("2"))->Color, PanelColor));
	}
}

TEST(InterfaceFrame, TooltipTurnsLeftAtTheRightEdge)
{
	FHudRig H;
	H.AddLandmark(TEXT("way/1"), FVector(0.0, 0.0, 0.0));
	H.Hold(100000.f);
	H.Frame();
	// Move the view so the pin stands 100 pixels from the right edge.
	const double PixelsPerCm = 1440.0 / 100000.0;
	H.Camera->TargetFocus = FVector(0.0, -(620.0 / PixelsPerCm), 0.0);
	H.Camera->UpdateMapCamera(1.f, 0.f);
	H.Frame();
	const FVector2D Head = H.Hud->PinHeads[0];
	ASSERT_GT(Head.X + 222.0, 1440.0);
	H.Rig.World.MoveMouse(static_cast<float>(Head.X), static_cast<float>(Head.Y));
	const FCanvasDrawList& List = H.Frame();
	const FCanvasDrawItem* Tip = FirstText(List, TEXT("way/1"));
	ASSERT_NE(Tip, nullptr);
	EXPECT_NEAR(Tip->X, Head.X - 218.0 + 100.0, 1e-3);
}

TEST(InterfaceFrame, ParkingSignsAndTheirTooltip)
{
	FHudRig H;
	H.Camera->bGreek = true;
	H.AddLandmark(TEXT("way/1"), FVector(-60000.0, 0.0, 0.0));
	FCityParking Place;
	Place.Name = TEXT("Harbour car park");
	Place.Detail = TEXT("Underground, 120 spaces, Paid");
	Place.Location = FVector(0.0, 0.0, 0.0);
	H.Rig.City->Parking.Add(Place);
	Place.Name = TEXT("Far away");
	Place.Location = FVector(0.0, 9000000.0, 0.0);
	H.Rig.City->Parking.Add(Place);
	H.Hold(100000.f);

	H.Camera->bShowParking = false;
	EXPECT_TRUE(TextsEqual(H.Frame(), TEXT("P")).empty());
	EXPECT_EQ(H.Hud->PinHeads.Num(), 1);

	H.Camera->bShowParking = true;
	const FCanvasDrawList& Shown = H.Frame();
	const std::vector<const FCanvasDrawItem*> Signs = TextsEqual(Shown, TEXT("P"));
	ASSERT_EQ(Signs.size(), 1u); // the second is off the canvas
	EXPECT_EQ(Signs[0]->Typeface, FName(TEXT("Bold")));
	EXPECT_EQ(FirstText(Shown, TEXT("Harbour car park")), nullptr);

	// Hovered within 11 pixels: the tooltip after the signs, its detail in Greek words.
	H.Rig.World.MoveMouse(Signs[0]->X + 6.f, Signs[0]->Y + 6.f);
	const float SX = Signs[0]->X;
	const float SY = Signs[0]->Y;
	const FCanvasDrawList& Hover = H.Frame();
	const FCanvasDrawItem* Name = FirstText(Hover, TEXT("Harbour car park"));
	const FCanvasDrawItem* Detail = FirstText(Hover, TEXT("Υπόγειο, 120 θέσεις, Με πληρωμή"));
	ASSERT_TRUE(Name && Detail);
	EXPECT_NEAR(Name->X, SX + 16.f + 115.f, 1e-3);
	EXPECT_NEAR(Name->Y, SY - 22.f + 14.f, 1e-3);
	EXPECT_NEAR(Detail->Y, SY - 22.f + 31.f, 1e-3);
	EXPECT_TRUE(SameColour(Detail->Color, GreyTeal));

	// Off by 12 pixels: no tooltip.
	H.Rig.World.MoveMouse(SX + 12.f, SY);
	EXPECT_EQ(FirstText(H.Frame(), TEXT("Harbour car park")), nullptr);
}

// The parking signs lie under the pins, and a tooltip over every marker: no
// later pin or sign covers the name it shows (a pin's tooltip reaches over
// its neighbours to the right, a sign's over the pins beside it), and none
// shows through its opaque box.
TEST(InterfaceFrame, SignsLieUnderThePinsAndTooltipsOverEveryMarker)
{
	FHudRig H;
	const int32 A = H.AddLandmark(TEXT("way/1"), FVector(0.0, 0.0, 0.0));
	H.AddLandmark(TEXT("way/2"), FVector(0.0, 6000.0, 0.0)); // 86 px right: under A's tooltip
	H.AddLandmark(TEXT("way/3"), FVector(0.0, 12000.0, 0.0));
	FCityParking Place;
	Place.Name = TEXT("Harbour car park");
	Place.Detail = TEXT("Public car park");
	Place.Location = FVector(0.0, 9000.0, 0.0); // between the second and third pin
	H.Rig.City->Parking.Add(Place);
	H.Hold(100000.f);
	H.Frame();

	// Where each kind of item was drawn in the list.
	auto IndicesOf = [](const FCanvasDrawList& List, const FString& Text)
	{
		std::vector<int32> Found;
		for (int32 I = 0; I < List.Num(); ++I)
		{
			if (List[I].Type == ECanvasDrawType::Text && List[I].Text.Equals(Text, ESearchCase::CaseSensitive))
			{
				Found.push_back(I);
			}
		}
		return Found;
	};
	// The last opaque band of a panel's colour W wide: a tooltip's box.
	auto LastBox = [](const FCanvasDrawList& List, float W)
	{
		int32 Box = -1;
		for (int32 I = 0; I < List.Num(); ++I)
		{
			const FCanvasDrawItem& Item = List[I];
			if (Item.Type == ECanvasDrawType::Rect && std::abs(Item.W - W) < 1e-3f && Item.Color.R == PanelColor.R
				&& Item.Color.G == PanelColor.G && Item.Color.B == PanelColor.B && Item.Color.A >= 1.f)
			{
				Box = I;
			}
		}
		return Box;
	};
	auto CheckOrder = [&](const FCanvasDrawList& List, const FString& Tip)
	{
		const std::vector<int32> Signs = IndicesOf(List, TEXT("P"));
		const std::vector<int32> Tips = IndicesOf(List, Tip);
		ASSERT_EQ(Signs.size(), 1u);
		ASSERT_EQ(Tips.size(), 1u);
		for (const char* Number : {"1", "2", "3"})
		{
			const std::vector<int32> Pin = IndicesOf(List, FString(Number));
			ASSERT_EQ(Pin.size(), 1u) << Number;
			EXPECT_GT(Pin[0], Signs[0]) << "pin " << Number << " under the sign";
			EXPECT_GT(Tips[0], Pin[0]) << "pin " << Number << " over the tooltip";
		}
		EXPECT_GT(Tips[0], Signs[0]) << "the sign over the tooltip";
	};

	const FVector2D HeadA = H.Hud->PinHeads[A];
	H.Rig.World.MoveMouse(static_cast<float>(HeadA.X), static_cast<float>(HeadA.Y));
	{
		SCOPED_TRACE("a pin's tooltip");
		const FCanvasDrawList& List = H.Frame();
		ASSERT_EQ(H.Hud->PinAt(H.Hud->MousePosition), A);
		CheckOrder(List, TEXT("way/1"));
		// Its box as well: the last band 200 wide comes after every number, and
		// is opaque (the next pin's number read through the usual panel body).
		EXPECT_GT(LastBox(List, 200.f), IndicesOf(List, TEXT("3"))[0]);
	}

	const std::vector<const FCanvasDrawItem*> Sign = TextsEqual(H.Frame(), TEXT("P"));
	ASSERT_EQ(Sign.size(), 1u);
	H.Rig.World.MoveMouse(Sign[0]->X + 2.f, Sign[0]->Y + 2.f);
	{
		SCOPED_TRACE("a sign's tooltip");
		const FCanvasDrawList& List = H.Frame();
		ASSERT_EQ(H.Hud->PinAt(H.Hud->MousePosition), -1);
		CheckOrder(List, TEXT("Harbour car park"));
		EXPECT_GT(LastBox(List, 230.f), IndicesOf(List, TEXT("3"))[0]);
	}
}
