// The drawing primitives, read back from the recorded canvas: rounded
// rectangles and discs at the radius edges, label sizes and faces, button
// hover against the selection, menu buttons, credit lines and name plates.

#include "InterfaceTestCanvas.h"

#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace CityPalette;
using InterfaceTest::FHudCanvas;
using InterfaceTest::SameColor;

namespace
{
	// Gives the checks a standard string, which is compared by content, letter case included.
	std::u16string Str(const FString& Text) { return std::u16string(*Text); }

	// The tolerance takes up rounding in single precision; it is far below anything that could
	// move a bar to another pixel row.
	void ExpectRect(const FCanvasDrawItem& Item, float X, float Y, float W, float H, const char* What)
	{
		EXPECT_EQ(Item.Type, ECanvasDrawType::Rect) << What;
		EXPECT_NEAR(Item.X, X, 1e-4) << What;
		EXPECT_NEAR(Item.Y, Y, 1e-4) << What;
		EXPECT_NEAR(Item.W, W, 1e-4) << What;
		EXPECT_NEAR(Item.H, H, 1e-4) << What;
	}
}

TEST(DrawRoundedRect, RadiusEdges)
{
	struct FCase
	{
		float Radius;
		int32 Rows; // the rounded rows at each end
	};
	// The radius is rounded to whole rows, halves upwards: 3.49 gives 3 and 3.5 gives 4. Anything
	// that rounds below 1, negative values included, gives a plain rectangle.
	const FCase Cases[] = {{0.f, 0}, {0.4f, 0}, {-0.4f, 0}, {-3.f, 0}, {0.5f, 1}, {3.f, 3}, {3.49f, 3}, {3.5f, 4}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Radius);
		FHudCanvas C;
		DrawRoundedRect(C.Hud, 10.f, 20.f, 100.f, 40.f, Case.Radius, Orange);
		const FCanvasDrawList& List = C.Drawn();
		// One middle band plus one row at the top and one at the bottom for each step of the
		// radius; radius 3 makes 7 rectangles.
		ASSERT_EQ(List.Num(), 1 + 2 * Case.Rows);
		const float R = static_cast<float>(Case.Rows);
		// The middle band leaves out r rows at the top and at the bottom; a
		// negative radius never grows it past the box.
		ExpectRect(List[0], 10.f, 20.f + R, 100.f, 40.f - 2.f * R, "middle");
		// Rows come in pairs from the outside inwards, top before bottom. The curve is sampled at
		// the centre of each row: with radius 3, row 0 has offset 2.5 and inset 3 - sqrt(2.75),
		// about 1.34, while row 2 has offset 0.5 and inset of about 0.04.
		for (int32 I = 0; I < Case.Rows; ++I)
		{
			const float Offset = R - float(I) - 0.5f;
			const float Inset = R - std::sqrt(R * R - Offset * Offset);
			ExpectRect(List[1 + 2 * I], 10.f + Inset, 20.f + float(I), 100.f - 2.f * Inset, 1.f, "top row");
			// The box ends at y = 60, so its last one-pixel row begins at 20 + 39 = 59 and later
			// pairs move up from there.
			ExpectRect(List[2 + 2 * I], 10.f + Inset, 20.f + 39.f - float(I), 100.f - 2.f * Inset, 1.f, "bottom row");
		}
		for (const FCanvasDrawItem& Item : List)
		{
			EXPECT_TRUE(SameColor(Item.Color, Orange));
		}
	}
	// Radius 0.5: one row each end, inset by 1 - sqrt(0.75).
	FHudCanvas C;
	DrawRoundedRect(C.Hud, 0.f, 0.f, 10.f, 10.f, 0.5f, Cream);
	ASSERT_EQ(C.Drawn().Num(), 3);
	EXPECT_NEAR(C.Drawn()[1].X, 1.f - std::sqrt(0.75f), 1e-6);
	EXPECT_NEAR(C.Drawn()[1].W, 10.f - 2.f * (1.f - std::sqrt(0.75f)), 1e-5);
}

TEST(DrawDisc, RadiusEdgesAndRoundedCentre)
{
	struct FCase
	{
		float Radius;
		int32 Rows;
	};
	// The radius is rounded first and only a result below zero draws nothing: -0.4 becomes 0 and
	// still gives one row, -0.6 becomes -1 and gives none, 0.5 becomes 1 and gives three.
	const FCase Cases[] = {{-0.6f, 0}, {-3.f, 0}, {-0.4f, 1}, {0.f, 1}, {0.4f, 1}, {0.5f, 3}, {3.f, 7}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Radius);
		FHudCanvas C;
		DrawDisc(C.Hud, FVector2D(20.4, 30.5), Case.Radius, Mint);
		const FCanvasDrawList& List = C.Drawn();
		ASSERT_EQ(List.Num(), Case.Rows);
		if (Case.Rows == 0)
		{
			continue;
		}
		// Works back from the row count to the rounded radius: 7 rows are -3 to 3, so the radius
		// is 3.
		const int32 R = (Case.Rows - 1) / 2;
		for (int32 I = -R; I <= R; ++I)
		{
			// The extra half pixel on each side keeps the outermost row one pixel wide, where the
			// square root is 0. For radius 3 the middle row gets 3.5 a side, which is 7 wide.
			const float Half = std::sqrt(float(R * R - I * I)) + 0.5f;
			// The centre rounds to (20, 31).
			ExpectRect(List[I + R], 20.f - Half, 31.f + float(I), 2.f * Half, 1.f, "row");
		}
	}
	// Radius 0: one 1 x 1 pixel; radius 3: the middle row is 7 wide.
	FHudCanvas C;
	DrawDisc(C.Hud, FVector2D(5.0, 5.0), 0.f, Mint);
	ExpectRect(C.Drawn()[0], 4.5f, 5.f, 1.f, 1.f, "radius 0");
	C.Clear();
	DrawDisc(C.Hud, FVector2D(5.0, 5.0), 3.f, Mint);
	EXPECT_FLOAT_EQ(C.Drawn()[3].W, 7.f);
	EXPECT_FLOAT_EQ(C.Drawn()[0].W, 1.f);
}

TEST(DrawPanel, ShadowThenBodyScaled)
{
	FHudCanvas C;
	C.Hud->UiScale = 2.f;

	C.Hud->DrawPanel(100.f, 50.f, 300.f, 120.f);
	// Shadow radius 26 (26 rows each end, then the middle), body radius 24.
	const FCanvasDrawList& List = C.Drawn();
	// 53 rectangles for the shadow and 49 for the body. The shadow must come first, or it would
	// cover the panel; the body's middle band is therefore item 53.
	ASSERT_EQ(List.Num(), (1 + 2 * 26) + (1 + 2 * 24));
	// At scale 2 the shadow reaches 2 pixels past the panel on the left and right, starts 4 lower
	// and is 4 taller, so it shows below the panel and not above it.
	ExpectRect(List[0], 98.f, 54.f + 26.f, 304.f, 124.f - 52.f, "shadow middle");
	EXPECT_TRUE(SameColor(List[0].Color, ShadowColor));
	ExpectRect(List[53], 100.f, 50.f + 24.f, 300.f, 120.f - 48.f, "body middle");
	EXPECT_TRUE(SameColor(List[53].Color, PanelColor));
}

TEST(DrawLabel, SizesFacesAndCentring)
{
	struct FCase
	{
		float Scale;
		float Size;
		int32 FontSize;
		const char* Typeface;
	};
	const FCase Cases[] = {
		{1.f, 13.f, 8, "Regular"},
		{1.f, 15.f, 10, "Regular"},
		{1.f, 16.f, 10, "Regular"},
		{1.f, 17.9f, 12, "Regular"},
		{1.f, 18.f, 12, "Bold"},
		{1.f, 19.f, 12, "Bold"},
		{1.f, 22.f, 14, "Bold"},
		{1.f, 23.f, 15, "Bold"},
		{1.f, 24.f, 16, "Bold"},
		{0.68f, 13.f, 7, "Regular"},
		{0.68f, 16.f, 7, "Regular"},
		{0.68f, 24.f, 11, "Bold"},
		{0.01f, 36.f, 7, "Bold"},
		{2.5f, 13.f, 21, "Regular"},
		{2.5f, 36.f, 58, "Bold"}, // 58.4999 in single precision
	};
	// The font size is size x scale x 0.65, rounded, and never below 7: 15 gives 9.75 and so 10,
	// while 13 at scale 0.68 gives 5.7 and is raised to 7. The face depends on the unscaled size,
	// bold from 18 up, so 13 stays regular even at scale 2.5.
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Scale << " x " << Case.Size);
		FHudCanvas C;
		C.Hud->UiScale = Case.Scale;
		C.Hud->DrawLabel(TEXT("Κάστρο  x"), 12.5f, 40.f, Case.Size, Mint, false);
		C.Hud->DrawLabel(TEXT("Centred"), 100.f, 60.f, Case.Size, Cream, true);
		ASSERT_EQ(C.Drawn().Num(), 2);
		const FCanvasDrawItem& Left = C.Drawn()[0];
		EXPECT_EQ(Left.Type, ECanvasDrawType::Text);
		// The two blanks in the text must survive; nothing may trim or merge them.
		EXPECT_EQ(Str(Left.Text), u"Κάστρο  x");
		EXPECT_EQ(Left.FontSize, Case.FontSize);
		EXPECT_EQ(Left.Typeface, FName(Case.Typeface));
		EXPECT_FALSE(Left.bCentreX);
		EXPECT_TRUE(Left.bCentreY);
		EXPECT_FALSE(Left.bShadow);
		EXPECT_FALSE(Left.bOutlined);
		EXPECT_FLOAT_EQ(Left.X, 12.5f);
		EXPECT_FLOAT_EQ(Left.Y, 40.f);
		EXPECT_TRUE(SameColor(Left.Color, Mint));
		EXPECT_TRUE(C.Drawn()[1].bCentreX);
		EXPECT_TRUE(C.Drawn()[1].bCentreY);
	}
}

TEST(DrawButton, HoverFollowsTheMouseOrTheSelection)
{
	struct FCase
	{
		// -1 lets the mouse decide. From 0 up it is the index of the highlighted button, and the
		// mouse is then ignored, even if no button has that index.
		int32 Selected;
		FVector2D Mouse;
		bool bFirstHovered;
		bool bSecondHovered;
	};
	// Buttons: (100, 100)-(200, 140) and (100, 150)-(200, 190).
	const FCase Cases[] = {
		{-1, FVector2D(150, 120), true, false},
		{-1, FVector2D(150, 170), false, true},
		{-1, FVector2D(100, 120), false, false}, // on the left edge
		{-1, FVector2D(200, 120), false, false}, // on the right edge
		{-1, FVector2D(150, 140), false, false}, // on the bottom edge
		{-1, FVector2D(150, 100), false, false}, // on the top edge
		{-1, FVector2D(100.001, 100.001), true, false},
		{-1, FVector2D(-100, -100), false, false},
		{1, FVector2D(150, 120), false, true}, // the selection wins over the mouse
		{0, FVector2D(150, 170), true, false},
		{2, FVector2D(150, 120), false, false}, // past the drawn buttons: none
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.Selected << " at " << Case.Mouse.X << ", " << Case.Mouse.Y);
		FHudCanvas C;
		C.Hud->SelectedButton = Case.Selected;
		C.Hud->MousePosition = Case.Mouse;
		C.Hud->DrawButton(EMenuAction::Credits, 100.f, 100.f, 100.f, 40.f, TEXT("Credits"), Slate, Mint, Cream, 15.f);
		// Marks where the first button's items end, so the second button's can be found by a fixed
		// offset.
		const int32 FirstEnd = C.Drawn().Num();
		C.Hud->DrawButton(EMenuAction::Exit, 100.f, 150.f, 100.f, 40.f, TEXT("Exit"), Orange, Cream, PanelColor, 15.f);
		const FCanvasDrawList& List = C.Drawn();

		ASSERT_EQ(C.Hud->Buttons.Num(), 2);
		EXPECT_EQ(C.Hud->Buttons[0].Action, EMenuAction::Credits);
		EXPECT_TRUE(C.Hud->Buttons[0].Box.bIsValid);
		EXPECT_EQ(C.Hud->Buttons[0].Box.Min, FVector2D(100, 100));
		EXPECT_EQ(C.Hud->Buttons[0].Box.Max, FVector2D(200, 140));
		EXPECT_EQ(C.Hud->Buttons[1].Action, EMenuAction::Exit);
		EXPECT_EQ(C.Hud->Buttons[1].Box.Max, FVector2D(200, 190));

		// Radius min(8, 0.3 x 40) = 8: 17 rectangles, then the label.
		ASSERT_EQ(FirstEnd, 18);
		ASSERT_EQ(List.Num(), 36);
		EXPECT_TRUE(SameColor(List[0].Color, Case.bFirstHovered ? Mint : Slate));
		// Hovering changes the label to the panel colour as well as the background, so item 17
		// needs both checks.
		EXPECT_TRUE(SameColor(List[17].Color, Case.bFirstHovered ? PanelColor : Cream));
		EXPECT_TRUE(SameColor(List[18].Color, Case.bSecondHovered ? Cream : Orange));
		// No condition here: the second button's normal label colour is already the panel colour,
		// so hovering makes no difference to it.
		EXPECT_TRUE(SameColor(List[35].Color, PanelColor));
		EXPECT_EQ(Str(List[17].Text), u"Credits");
		EXPECT_FLOAT_EQ(List[17].X, 150.f);
		EXPECT_FLOAT_EQ(List[17].Y, 120.f);
		EXPECT_TRUE(List[17].bCentreX);
		EXPECT_EQ(List[17].FontSize, 10);
	}
}

TEST(DrawButton, RadiusFollowsALowButton)
{
	FHudCanvas C;
	C.Hud->DrawButton(EMenuAction::BackToMenu, 0.f, 0.f, 62.f, 23.f, TEXT("Menu"), Slate, Mint, Cream, 15.f);
	// min(8, 0.3 x 23 = 6.9) rounds to 7.
	EXPECT_EQ(C.Drawn().Num(), 1 + 2 * 7 + 1);
}

TEST(DrawMenuButton, PlacesAtTheCursorAndAdvances)
{
	for (const uint8 Language : {uint8(0), uint8(1)})
	{
		FHudCanvas C;
		C.Hud->UiScale = 1.5f;
		C.Hud->Language = Language;
		C.Hud->MenuLeft = 200.f;
		C.Hud->MenuWidth = 810.f;
		C.Hud->MenuCursorY = 300.f;
		C.Hud->MousePosition = FVector2D(400, 330); // over the first button only
		C.Hud->DrawMenuButton(EMenuAction::Explore, 9, true);
		C.Hud->DrawMenuButton(EMenuAction::ToggleTour, 7, false);
		// Each button moves the cursor down by 48 x 1.5 = 72, though it is only 40 x 1.5 = 60
		// high, which leaves a gap of 12.
		EXPECT_FLOAT_EQ(C.Hud->MenuCursorY, 300.f + 2.f * 72.f);
		ASSERT_EQ(C.Hud->Buttons.Num(), 2);
		// The button is set in by 30 x 1.5 = 45 on both sides: 200 + 45 = 245 for the left edge
		// and 810 - 90 = 720 for the width.
		EXPECT_EQ(C.Hud->Buttons[0].Box.Min, FVector2D(245, 300));
		EXPECT_EQ(C.Hud->Buttons[0].Box.Max, FVector2D(245 + 720, 360));
		EXPECT_EQ(C.Hud->Buttons[1].Box.Min, FVector2D(245, 372));
		EXPECT_EQ(C.Hud->Buttons[1].Action, EMenuAction::ToggleTour);
		// Radius min(12, 18) = 12: 25 rectangles, then the label.
		const FCanvasDrawList& List = C.Drawn();
		// Both buttons make 26 items, so the second begins at index 26 and its label is item 51.
		ASSERT_EQ(List.Num(), 52);
		EXPECT_TRUE(SameColor(List[0].Color, Cream)); // primary, hovered
		EXPECT_TRUE(SameColor(List[25].Color, PanelColor));
		EXPECT_EQ(Str(List[25].Text), Str(UiText(9, Language)));
		EXPECT_EQ(List[25].Typeface, FName(TEXT("Bold")));
		EXPECT_EQ(List[25].FontSize, 19); // 19 x 1.5 x 0.65 = 18.5
		EXPECT_TRUE(SameColor(List[26].Color, Slate)); // normal, not hovered
		EXPECT_TRUE(SameColor(List[51].Color, Cream));
		EXPECT_EQ(Str(List[51].Text), Str(UiText(7, Language)));
	}
}

TEST(DrawTextLines, HeadingLinesAndGaps)
{
	FHudCanvas C;
	C.Hud->UiScale = 2.f;
	C.Hud->Language = 1;
	C.Hud->CreditsX = 50.f;
	C.Hud->CreditsY = 100.f;
	C.Hud->DrawTextLines(TEXT("Heading"), {72, 73, 74});
	EXPECT_FLOAT_EQ(C.Hud->CreditsY, 100.f + 38.f + 3.f * 32.f + 18.f);
	const FCanvasDrawList& List = C.Drawn();
	ASSERT_EQ(List.Num(), 4);
	EXPECT_EQ(Str(List[0].Text), u"Heading");
	EXPECT_TRUE(SameColor(List[0].Color, Cream));
	EXPECT_EQ(List[0].FontSize, 20);
	for (int32 I = 1; I < 4; ++I)
	{
		EXPECT_EQ(Str(List[I].Text), Str(UiText(71 + I, 1)));
		EXPECT_FLOAT_EQ(List[I].X, 50.f);
		EXPECT_FLOAT_EQ(List[I].Y, 138.f + 32.f * float(I - 1));
		EXPECT_FALSE(List[I].bCentreX);
		EXPECT_TRUE(SameColor(List[I].Color, GreyTeal));
		EXPECT_EQ(List[I].FontSize, 17);
	}
	// No lines: the heading and both gaps.
	C.Clear();
	C.Hud->CreditsY = 0.f;
	C.Hud->DrawTextLines(TEXT("H"), {});
	EXPECT_FLOAT_EQ(C.Hud->CreditsY, 56.f);
	EXPECT_EQ(C.Drawn().Num(), 1);
}

TEST(DrawNameList, PlateWidthFromTheText)
{
	struct FCase
	{
		const TCHAR* Text;
		// 10.6 for each character plus 48 of margin, but at least 150: "A" would come to 58.6 and
		// is widened. The Greek name counts as 13 characters, not as its larger number of UTF-8
		// bytes.
		float Width; // at scale 1
	};
	const FCase Cases[] = {{TEXT("A"), 150.f}, {TEXT("Harbour Road"), 10.6f * 12 + 48}, {TEXT("Οδός Λιμανιού"), 10.6f * 13 + 48}};
	for (const FCase& Case : Cases)
	{
		FHudCanvas C;
		C.Hud->UiScale = 2.f;
		C.Hud->DrawNameList(1000.f, 80.f, Case.Text);
		const float W = Case.Width * 2.f;
		// Centred on the screen: "A" is 300 wide at scale 2, so its plate begins at 350.
		const float X = (1000.f - W) / 2.f;
		const FCanvasDrawList& List = C.Drawn();
		// Border radius 18 (37 rectangles), plate radius 14 (29), the text.
		ASSERT_EQ(List.Num(), 37 + 29 + 1);
		// The border is a larger plate drawn first, 4 pixels wider on every side; its radius of 18
		// is the plate's 14 plus those 4, which keeps the rim even around the corners.
		ExpectRect(List[0], X - 4.f, 76.f + 18.f, W + 8.f, 80.f - 36.f, "border");
		EXPECT_TRUE(SameColor(List[0].Color, Cream));
		ExpectRect(List[37], X, 80.f + 14.f, W, 72.f - 28.f, "plate");
		EXPECT_TRUE(SameColor(List[37].Color, SignBlue));
		EXPECT_FLOAT_EQ(List[66].X, 500.f);
		// The middle of the plate, 80 + 72 / 2.
		EXPECT_FLOAT_EQ(List[66].Y, 116.f);
		EXPECT_TRUE(List[66].bCentreX);
		EXPECT_EQ(List[66].Typeface, FName(TEXT("Bold")));
	}
	FHudCanvas C;
	// Without a name there is no plate at all, not an empty one at the minimum width.
	C.Hud->DrawNameList(1000.f, 80.f, FString());
	EXPECT_EQ(C.Drawn().Num(), 0);
}
