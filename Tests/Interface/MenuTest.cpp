// The title menu and the credits panel, read back from a recorded canvas:
// which activity buttons the loaded data allows (the central tile alone, a
// loop of exactly 8 points, no street or no car), the panel's layout and its
// buttons in selection order, the language buttons' styles, the credits
// blocks in both languages, and both panels centred at every scale, cut
// evenly when the window is smaller than they are.

#include "Game/CameraTestRig.h"
#include "InterfaceTestCanvas.h"

#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CityPalette;
using CameraTest::FCameraRig;
using CameraTest::FRigOptions;
using InterfaceTest::SameColor;

namespace
{
	// The rig's interface object drawing onto a canvas of the test's own.
	struct FMenuRig
	{
		// The hand-made city, or with bDemoCity the generated one under Options.
		explicit FMenuRig(bool bDemoCity = false, const FRigOptions& Options = FRigOptions()) : Rig(Options)
		{
			if (bDemoCity)
			{
				// The generated city is copied in before Start, while the hand-made one below is
				// loaded into a rig that has already started. EXPECT only records a failure here,
				// so the constructor still runs to its end.
				EXPECT_TRUE(Rig.CopyDemoCity());
				EXPECT_TRUE(Rig.Start());
			}
			else
			{
				EXPECT_TRUE(Rig.Start());
				Rig.LoadHandMadeCity(100000.0, 150000.0);
			}
			// Fetched after Start in both branches. The methods below use Hud without a null
			// check, so a rig without an ACityHUD would crash in them.
			Hud = Rig.World.GetHUD<ACityHUD>();
		}

		// A driving loop of Points points, the step and the stops given.
		void SetLoop(int32 Points, float Step, int32 Stops)
		{
			// All points lie at the origin and the stops are default ones: the menu tests depend
			// on how many there are, not on where the loop runs.
			ACityModel* City = Rig.Camera->City;
			City->RoutePoints.Init(FVector::ZeroVector, Points);
			City->RouteStep = Step;
			City->RouteStops.Init(FRouteStop(), Stops);
		}
		void SetStreets(int32 Stretches) { Rig.Camera->Streets.Stretches.Init(FStreetStretch(), Stretches); }
		void SetCar(bool bCar)
		{
			// The mesh is made at the first request and kept in CarMesh, so later calls reuse it.
			// Passing false clears only the city's pointer.
			ACityModel* City = Rig.Camera->City;
			City->Car = bCar ? (CarMesh ? CarMesh : CarMesh = NewObject<UProceduralMeshComponent>(City)) : nullptr;
		}
		// A model that offers every activity: a nine-point loop with a stop, streets and the car.
		void SetEveryActivity()
		{
			// Nine points is the smallest loop that is offered; the table test below shows that
			// eight are refused.
			SetLoop(9, 500.f, 1);
			SetStreets(5);
			SetCar(true);
		}

		const FCanvasDrawList& Draw(
			bool bCredits, float W = 1440.f, float H = 900.f, float Scale = 1.f, uint8 Language = 0)
		{
			// One canvas serves every draw of this rig. The returned list belongs to it, so a
			// reference or item pointer kept from one draw must not be read after the next.
			if (!Canvas)
			{
				Canvas = NewObject<UCanvas>();
			}
			// The canvas takes whole pixels while the panels get the exact size: at scale 0.68 a
			// width of 979.2 gives a canvas of 979, but DrawMenu still lays out for 979.2.
			Canvas->Init(static_cast<int32>(W), static_cast<int32>(H), nullptr);
			// Emptied first, so that Actions() reports what this draw records and nothing from an
			// earlier one.
			Hud->Buttons.Reset();
			Hud->UiScale = Scale;
			Hud->Language = Language;
			// No selection, and a mouse outside the window: the colour checks need buttons in
			// their plain state, neither selected nor pointed at.
			Hud->SelectedButton = -1;
			Hud->MousePosition = FVector2D(-100.0, -100.0);
			Hud->Canvas = Canvas;
			if (bCredits)
			{
				Hud->DrawCredits(W, H);
			}
			else
			{
				Hud->DrawMenu(W, H);
			}
			// The HUD holds the canvas only while drawing. The rig keeps its own pointer, through
			// which the tests read the list afterwards.
			Hud->Canvas = nullptr;
			return Canvas->GetDrawList();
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

		FCameraRig Rig;
		ACityHUD* Hud = nullptr;
		UCanvas* Canvas = nullptr;
		UProceduralMeshComponent* CarMesh = nullptr;
	};

	// The body of a panel: the middle band of the first rounded rectangle in a panel colour.
	const FCanvasDrawItem* PanelBody(const FCanvasDrawList& List)
	{
		// Searches in draw order and takes the first match, so other rectangles drawn before the
		// panel, such as the veil, are passed over. Two colours are accepted because the menu and
		// the credits are both looked up here. The result points into List and is null when no
		// panel was drawn.
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Rect
				&& (SameColor(Item.Color, PanelColor) || SameColor(Item.Color, OpaquePanelColor)))
			{
				return &Item;
			}
		}
		return nullptr;
	}

	std::vector<FString> Texts(const FCanvasDrawList& List)
	{
		// Copies in draw order, which lets a test compare them one by one with an expected
		// sequence and keep them after the canvas is drawn on again.
		std::vector<FString> Out;
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Text)
			{
				Out.push_back(Item.Text);
			}
		}
		return Out;
	}

	const FCanvasDrawItem* FindText(const FCanvasDrawList& List, const FString& Text)
	{
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Text && Item.Text == Text)
			{
				return &Item;
			}
		}
		return nullptr;
	}

	// The fill of a button: the middle band whose box matches the button's.
	const FCanvasDrawItem* ButtonFill(const FCanvasDrawList& List, const FBox2D& Box)
	{
		// The activity buttons share their left edge and width, so Y tells them apart. It need
		// only lie inside the box, because the middle band of a rounded button starts below the
		// box's top edge.
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Rect && std::abs(Item.X - Box.Min.X) < 1e-3
				&& std::abs(Item.W - (Box.Max.X - Box.Min.X)) < 1e-3 && Item.Y > Box.Min.Y && Item.Y < Box.Max.Y)
			{
				return &Item;
			}
		}
		return nullptr;
	}

	std::string Utf8(const FString& Text)
	{
		// As std::string the texts are compared byte for byte, and gtest can print them when a
		// check fails.
		return Text.ToUTF8();
	}
} // namespace

// ---------------------------------------------------------------------------
// The title menu's buttons.

TEST(MenuButtons, FollowWhatTheLoadedDataAllows)
{
	using namespace EMenuAction;
	struct FCase
	{
		const char* Label;
		int32 Points;
		float Step;
		int32 Stops;
		int32 Stretches;
		bool bCar;
		std::vector<int32> Expected;
		// Grows by 48 px with each optional button: 412 with three activities, 460 with the ride,
		// 508 with the technician too.
		float PanelHeight;
	};
	// Named for its three activities, but the list also holds the bottom row, which is there in
	// every case. The order is the one in which the buttons are recorded, and the tests index
	// Buttons by it.
	const std::vector<int32> Three = {Explore, ToggleTour, StartFlyOver, Greek, English, Credits, Exit};
	const std::vector<int32> Ride = {Explore, ToggleTour, StartFlyOver, StartRide, Greek, English, Credits, Exit};
	const std::vector<int32> All = {
		Explore, ToggleTour, StartFlyOver, StartRide, StartTechnician, Greek, English, Credits, Exit};
	// Together the rows pin the rule down: the ride needs more than 8 points, a step and a stop,
	// and the technician needs streets and the car on top of that. Most rows take one thing away
	// from the full model, so a wrong result points at a single condition.
	const FCase Cases[] = {
		{"no driving loop", 0, 0.f, 0, 0, false, Three, 412.f},
		{"a loop of exactly 8 points", 8, 500.f, 1, 5, true, Three, 412.f},
		{"9 points, a step, one stop", 9, 500.f, 1, 0, false, Ride, 460.f},
		{"no step", 9, 0.f, 1, 5, true, Three, 412.f},
		{"no stop", 9, 500.f, 0, 5, true, Three, 412.f},
		{"no street", 9, 500.f, 1, 0, true, Ride, 460.f},
		{"no car", 9, 500.f, 1, 5, false, Ride, 460.f},
		{"everything", 9, 500.f, 1, 5, true, All, 508.f},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh rig for each row, so that no route, street or car is carried over from the row
		// before.
		FMenuRig R;
		R.SetLoop(Case.Points, Case.Step, Case.Stops);
		R.SetStreets(Case.Stretches);
		R.SetCar(Case.bCar);
		const FCanvasDrawList& List = R.Draw(false);
		EXPECT_EQ(R.Actions(), Case.Expected) << Case.Label;
		const FCanvasDrawItem* Body = PanelBody(List);
		ASSERT_NE(Body, nullptr) << Case.Label;
		// The body's middle band is inset by its 16 px radius at the top and the bottom.
		EXPECT_FLOAT_EQ(Body->H + 32.f, Case.PanelHeight) << Case.Label;
		// For 412 px the panel's top is (900 - 412) / 2 = 244, so the band starts at 260 and is
		// 380 px high.
		EXPECT_FLOAT_EQ(Body->Y - 16.f, (900.f - Case.PanelHeight) / 2.f) << Case.Label;
	}

	// A city that did not load offers no ride, whatever its model holds.
	FMenuRig R;
	// Everything the ride and the technician need is present, so only the cleared flag can account
	// for the missing buttons.
	R.SetEveryActivity();
	R.Rig.Camera->bCityLoaded = false;
	R.Draw(false);
	EXPECT_EQ(R.Actions(), Three);
}

TEST(MenuButtons, TheCentralTileAloneOffersTheThreeMapActivities)
{
	FRigOptions Options;
	Options.CommandLine = TEXT("-Central -NoTraffic");
	FMenuRig R(true, Options);
	// Checked first because a city that failed to load gives the same seven buttons, and the
	// comparison below would then pass for the wrong reason.
	ASSERT_TRUE(R.Rig.Camera->bCityLoaded);
	R.Draw(false);
	EXPECT_EQ(R.Actions(),
		(std::vector<int32>{EMenuAction::Explore, EMenuAction::ToggleTour, EMenuAction::StartFlyOver,
			EMenuAction::Greek, EMenuAction::English, EMenuAction::Credits, EMenuAction::Exit}));
}

TEST(MenuButtons, StandInTheirPlacesOnThePanel)
{
	for (const float S : {1.f, 0.68f, 2.5f})
	{
		// The window grows with the scale, so the panel keeps the same proportions in it and every
		// expected place is a scale 1 figure times S.
		FMenuRig R;
		R.SetEveryActivity();
		const float W = 1440.f * S;
		const float H = 900.f * S;
		R.Draw(false, W, H, S);
		// Stops the test here on any other count, since the loops below index Buttons up to 5 + 3
		// = 8.
		ASSERT_EQ(R.Hud->Buttons.Num(), 9);
		const float Pw = 540.f * S;
		const float Ph = 508.f * S;
		const double L = (W - Pw) / 2.f;
		const double T = (H - Ph) / 2.f;
		// The tolerance grows with the scale, as the coordinates and their float rounding do.
		const double Tol = 1e-3 * S;
		for (int32 I = 0; I < 5; ++I)
		{
			const FBox2D& Box = R.Hud->Buttons[I].Box;
			EXPECT_NEAR(Box.Min.X, L + 30.f * S, Tol) << S << " button " << I;
			EXPECT_NEAR(Box.Max.X, L + Pw - 30.f * S, Tol) << S << " button " << I;
			// A step of 48 px is a 40 px button and an 8 px gap: button 1 starts 194 px below the
			// panel's top at scale 1.
			EXPECT_NEAR(Box.Min.Y, T + (146.f + 48.f * I) * S, Tol) << S << " button " << I;
			EXPECT_NEAR(Box.Max.Y - Box.Min.Y, 40.f * S, Tol) << S << " button " << I;
		}
		// 146 + 240 + 68 = 454 px below the top. With its 30 px height the row ends at 484, which
		// leaves 24 px to the panel's lower edge at 508.
		const double RowY = T + (146.f + 48.f * 5 + 68.f) * S;
		// The last two are placed from the right edge: 540 - 126 = 414, and 414 + 96 = 510, so the
		// row ends at the same 30 px inset as the buttons above it.
		const double RowX[] = {30.0, 88.0, 540.0 - 258.0, 540.0 - 126.0};
		const double RowW[] = {52.0, 52.0, 124.0, 96.0};
		for (int32 I = 0; I < 4; ++I)
		{
			const FBox2D& Box = R.Hud->Buttons[5 + I].Box;
			EXPECT_NEAR(Box.Min.X, L + RowX[I] * S, Tol) << S << " row " << I;
			EXPECT_NEAR(Box.Max.X - Box.Min.X, RowW[I] * S, Tol) << S << " row " << I;
			EXPECT_NEAR(Box.Min.Y, RowY, Tol) << S << " row " << I;
			EXPECT_NEAR(Box.Max.Y - Box.Min.Y, 30.f * S, Tol) << S << " row " << I;
		}
		// Centred: as much panel left of the middle as right of it.
		const FCanvasDrawItem* Body = PanelBody(R.Canvas->GetDrawList());
		ASSERT_NE(Body, nullptr);
		EXPECT_NEAR(Body->X + Body->W / 2.f, W / 2.f, Tol) << S;
	}
}

TEST(MenuButtons, TheMenuIsTheSelectionsListAndEveryButtonTakesItsClick)
{
	// Declared before the rig, so it is destroyed after it and covers the rig's whole life.
	CameraTest::FScopedSettings Settings("");
	FMenuRig R;
	// Set by hand, since Draw leaves it alone. The last click of the test has to clear it.
	R.Rig.Camera->bMenuShown = true;
	R.Draw(false);
	ASSERT_EQ(R.Hud->Buttons.Num(), 7);
	// Clicked at their centres, as the pad's confirm does: ΕΛ is position 3
	// and the credits button 5 when no optional button is shown.
	EXPECT_TRUE(R.Hud->HandleClick(R.Hud->Buttons[3].Box.GetCenter()));
	EXPECT_TRUE(R.Rig.Camera->bGreek);
	EXPECT_TRUE(R.Hud->HandleClick(R.Hud->Buttons[5].Box.GetCenter()));
	EXPECT_TRUE(R.Rig.Camera->bCreditsShown);
	// Position 6 is Exit in this list. The credits are open at this point, so the click must be
	// used up by closing them and not reach the button underneath.
	EXPECT_TRUE(R.Hud->HandleClick(R.Hud->Buttons[6].Box.GetCenter()));
	EXPECT_FALSE(R.Rig.Camera->bCreditsShown) << "a click over the exit button only closes the credits";
	EXPECT_FALSE(FPlatformMisc::IsExitRequested());
	// With the credits closed again, clicks reach the menu's buttons, still at the places recorded
	// by the single draw above.
	EXPECT_TRUE(R.Hud->HandleClick(R.Hud->Buttons[0].Box.GetCenter()));
	EXPECT_FALSE(R.Rig.Camera->bMenuShown) << "Explore";
}

TEST(MenuButtons, TheLanguageInUseIsTheLightButton)
{
	for (const uint8 Language : {uint8(0), uint8(1)})
	{
		FMenuRig R;
		const FCanvasDrawList& List = R.Draw(false, 1440.f, 900.f, 1.f, Language);
		// Positions 3 and 4 are the language buttons only while no optional activity is shown, as
		// on a fresh rig.
		ASSERT_EQ(R.Hud->Buttons.Num(), 7);
		const FCanvasDrawItem* GreekFill = ButtonFill(List, R.Hud->Buttons[3].Box);
		const FCanvasDrawItem* EnglishFill = ButtonFill(List, R.Hud->Buttons[4].Box);
		const FCanvasDrawItem* GreekText = FindText(List, FString(TEXT("ΕΛ")));
		const FCanvasDrawItem* EnglishText = FindText(List, FString(TEXT("EN")));
		// All four are dereferenced below, so a missing one has to end the test here.
		ASSERT_TRUE(GreekFill && EnglishFill && GreekText && EnglishText);
		// Language 1 is Greek and 0 is English. The light button is Orange with its text in the
		// panel's colour; the other is Slate with Cream text.
		const bool bGreek = Language == 1;
		EXPECT_TRUE(SameColor(GreekFill->Color, bGreek ? Orange : Slate)) << int(Language);
		EXPECT_TRUE(SameColor(GreekText->Color, bGreek ? PanelColor : Cream)) << int(Language);
		EXPECT_TRUE(SameColor(EnglishFill->Color, bGreek ? Slate : Orange)) << int(Language);
		EXPECT_TRUE(SameColor(EnglishText->Color, bGreek ? Cream : PanelColor)) << int(Language);
	}
}

TEST(MenuButtons, TextsFollowTheLanguageButTheFixedLabelsDoNot)
{
	for (const uint8 Language : {uint8(0), uint8(1)})
	{
		FMenuRig R;
		const std::vector<FString> Drawn = Texts(R.Draw(false, 1440.f, 900.f, 1.f, Language));
		// In draw order: title texts, activities, then the bottom row. The two literals do not
		// depend on Language; everything else is looked up by it.
		const std::vector<FString> Expected = {UiText(0, Language), UiText(1, Language), UiText(3, Language),
			UiText(4, Language), UiText(9, Language), UiText(7, Language), UiText(8, Language), UiText(11, Language),
			UiText(12, Language), FString(TEXT("ΕΛ")), FString(TEXT("EN")), UiText(13, Language), UiText(10, Language)};
		ASSERT_EQ(Drawn.size(), Expected.size()) << int(Language);
		for (size_t I = 0; I < Expected.size(); ++I)
		{
			EXPECT_EQ(Utf8(Drawn[I]), Utf8(Expected[I])) << int(Language) << " text " << I;
		}
	}
	// Without this, a text table that held the same words for both languages would pass the loop
	// above.
	EXPECT_NE(Utf8(UiText(9, 0)), Utf8(UiText(9, 1)));
}

TEST(MenuButtons, WithoutTheCameraPawnOnlyTheCityIsDimmed)
{
	InterfaceTest::FHudCanvas C;
	C.Hud->DrawMenu(1440.f, 900.f);
	// Must hold before item 0 is read. One item means that neither the panel nor a text was drawn
	// after the veil.
	ASSERT_EQ(C.Drawn().Num(), 1);
	EXPECT_TRUE(SameColor(C.Drawn()[0].Color, Veil));
	EXPECT_FLOAT_EQ(C.Drawn()[0].W, 1440.f);
	EXPECT_FLOAT_EQ(C.Drawn()[0].H, 900.f);
	EXPECT_EQ(C.Hud->Buttons.Num(), 0);
}

// ---------------------------------------------------------------------------
// The credits panel.

TEST(MenuCredits, BlocksInBothLanguagesOneBelowTheOther)
{
	for (const uint8 Language : {uint8(0), uint8(1)})
	{
		FMenuRig R;
		const FCanvasDrawList& List = R.Draw(true, 1440.f, 900.f, 1.f, Language);
		EXPECT_EQ(R.Hud->Buttons.Num(), 0) << "the credits record no button";
		ASSERT_FALSE(List.IsEmpty());
		EXPECT_TRUE(SameColor(List[0].Color, Veil));

		// 204 here, and X is 430: the panel's top edge, and its left edge plus a 30 px margin.
		const float T = (900.f - 492.f) / 2.f;
		const float X = (1440.f - 640.f) / 2.f + 30.f;
		struct FLine
		{
			FString Text;
			float Y;
			float Size; // font size at scale 1
		};
		const auto Ui = [Language](int32 Id) { return UiText(Id, Language); };
		const auto Head = [Language](int32 Block) { return CreditsHeading(Block, Language); };
		// The Y offsets follow a rhythm: 19 px from a heading to its first line, 16 px between
		// lines, 25 px to the next heading. Block 0 runs 156, 175, 191 and block 1 starts at 216,
		// so one more line in a block moves everything below it by 16 px. Text 75 is absent from
		// the Ui calls because it serves as the heading of block 3.
		const std::vector<FLine> Expected = {
			{Ui(14), 30.f, 8.f},
			{FString(TEXT("Dravenholt")), 62.f, 20.f},
			{Ui(67), 91.f, 10.f},
			{Ui(68), 111.f, 8.f},
			{Head(0), 156.f, 10.f},
			{Ui(69), 175.f, 8.f},
			{Ui(70), 191.f, 8.f},
			{Head(1), 216.f, 10.f},
			{Ui(71), 235.f, 8.f},
			{Head(2), 260.f, 10.f},
			{Ui(72), 279.f, 8.f},
			{Ui(73), 295.f, 8.f},
			{Ui(74), 311.f, 8.f},
			{Head(3), 336.f, 10.f},
			{Ui(76), 355.f, 8.f},
			{Head(4), 380.f, 10.f},
			{Ui(77), 399.f, 8.f},
			{Ui(78), 415.f, 8.f},
			{Ui(79), 431.f, 8.f},
			{Ui(15), 470.f, 8.f},
		};
		// Items and not just their texts, because place, font size and alignment are checked as
		// well.
		std::vector<const FCanvasDrawItem*> Drawn;
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Text)
			{
				Drawn.push_back(&Item);
			}
		}
		ASSERT_EQ(Drawn.size(), Expected.size());
		for (size_t I = 0; I < Expected.size(); ++I)
		{
			// An id without a text would give the same empty string on both sides and pass the
			// comparison that follows.
			EXPECT_FALSE(Expected[I].Text.IsEmpty()) << int(Language) << " line " << I;
			EXPECT_EQ(Utf8(Drawn[I]->Text), Utf8(Expected[I].Text)) << int(Language) << " line " << I;
			EXPECT_FLOAT_EQ(Drawn[I]->Y, T + Expected[I].Y) << int(Language) << " line " << I;
			EXPECT_EQ(Drawn[I]->FontSize, static_cast<int32>(Expected[I].Size)) << int(Language) << " line " << I;
			// Only the closing line is centred, on 720, the middle of the window. The others start
			// at the left margin.
			const bool bLast = I + 1 == Expected.size();
			EXPECT_FLOAT_EQ(Drawn[I]->X, bLast ? 720.f : X) << int(Language) << " line " << I;
			EXPECT_EQ(Drawn[I]->bCentreX, bLast) << int(Language) << " line " << I;
		}
	}
	// Our headings are words, not names: they are translated.
	for (int32 Block = 0; Block < 5; ++Block)
	{
		EXPECT_NE(Utf8(CreditsHeading(Block, 0)), Utf8(CreditsHeading(Block, 1))) << Block;
	}
	EXPECT_EQ(Utf8(CreditsHeading(0, 0)), "City data");
	EXPECT_EQ(Utf8(CreditsHeading(1, 0)), "Buildings");
	EXPECT_EQ(Utf8(CreditsHeading(2, 0)), "Terrain");
	EXPECT_EQ(Utf8(CreditsHeading(3, 0)), Utf8(UiText(75, 0)));
	EXPECT_EQ(Utf8(CreditsHeading(4, 0)), "Engine and libraries");
}

TEST(MenuCredits, PanelsStayCentredAndAreCutEvenlyOnASmallWindow)
{
	struct FCase
	{
		float W;
		float H;
		float Scale;
	};
	// 800 x 600 clamps the scale to 0.68; 400 x 300 is smaller than both panels at that scale.
	const FCase Cases[] = {
		{800.f, 600.f, 0.68f}, {400.f, 300.f, 0.68f}, {3600.f, 2250.f, 2.5f}, {2000.f, 1000.f, 2.5f}};
	for (const FCase& Case : Cases)
	{
		for (const bool bCredits : {false, true})
		{
			FMenuRig R;
			const FCanvasDrawList& List = R.Draw(bCredits, Case.W, Case.H, Case.Scale);
			const FCanvasDrawItem* Body = PanelBody(List);
			ASSERT_NE(Body, nullptr);
			const float PanelW = (bCredits ? 640.f : 540.f) * Case.Scale;
			// 412 because a fresh rig has no loop and so shows three activities.
			const float PanelH = (bCredits ? 492.f : 412.f) * Case.Scale;
			// The corner radius is rounded to whole pixels: 16 * 0.68 = 10.88 becomes 11, and at
			// 2.5 it is 40. The unrounded value would put Top and Bottom out of balance.
			const float Radius = static_cast<float>(FMath::RoundToInt(16.f * Case.Scale));
			// The four margins turn negative where the window cuts the panel. Equal values on
			// opposite sides mean it is still centred.
			const float Left = Body->X;
			const float Right = Case.W - (Body->X + Body->W);
			const float Top = Body->Y - Radius;
			const float Bottom = Case.H - (Body->Y - Radius + PanelH);
			const std::string What =
				std::string(bCredits ? "credits " : "menu ") + std::to_string(Case.W) + "x" + std::to_string(Case.H);
			EXPECT_FLOAT_EQ(Body->W, PanelW) << What;
			EXPECT_NEAR(Left, Right, 1e-3) << What << ": the same cut (or margin) on both sides";
			EXPECT_NEAR(Top, Bottom, 1e-3) << What;
			// At 400 px and scale 0.68 the credits are 435.2 px wide and start at -17.6, while the
			// menu's 367.2 px still fit and skip this check.
			if (Case.W < PanelW)
			{
				EXPECT_LT(Left, 0.f) << What << ": nothing clamps the panel into the window";
			}
		}
	}
}

// The credits open over the title menu: nothing of the menu may read through
// their panel (at the usual 0.955 the menu's title and buttons showed behind
// the credits' heading).
TEST(MenuCredits, NothingOfTheMenuReadsThroughThePanel)
{
	for (const float S : {0.8f, 1.f, 2.5f})
	{
		FMenuRig R;
		R.SetEveryActivity();
		const float W = 1440.f * S;
		const float H = 900.f * S;
		UCanvas* Canvas = NewObject<UCanvas>();
		Canvas->Init(static_cast<int32>(W), static_cast<int32>(H), nullptr);
		R.Hud->Canvas = Canvas;
		R.Hud->UiScale = S;
		R.Hud->MousePosition = FVector2D(-100.0, -100.0);
		// Draw() is not used here because it sets the canvas up anew each time. Both panels have
		// to end up in one list, the credits after the menu.
		R.Hud->DrawMenu(W, H);
		// The boundary in the shared list: items before it belong to the menu, items from it on to
		// the credits.
		const int32 MenuItems = Canvas->GetDrawList().Num();
		R.Hud->DrawCredits(W, H);
		R.Hud->Canvas = nullptr;
		const FCanvasDrawList& List = Canvas->GetDrawList();

		int32 Covered = 0;
		for (int32 I = 0; I < MenuItems; ++I)
		{
			const FCanvasDrawItem& Menu = List[I];
			if (Menu.Type != ECanvasDrawType::Text)
			{
				continue;
			}
			// The credits' rectangles over the text's anchor, and whether one of them hides it.
			bool bUnder = false;
			bool bHidden = false;
			for (int32 J = MenuItems; J < List.Num(); ++J)
			{
				const FCanvasDrawItem& Box = List[J];
				// Tests the point at which the text is anchored, not its whole extent. The width
				// condition leaves out the credits' veil, which spans the window and would count
				// as lying over every text.
				if (Box.Type == ECanvasDrawType::Rect && Box.W < W && Box.X <= Menu.X && Box.X + Box.W >= Menu.X
					&& Box.Y <= Menu.Y && Box.Y + Box.H >= Menu.Y)
				{
					bUnder = true;
					// One fully opaque rectangle is enough; several translucent ones do not add up
					// to hiding the text.
					bHidden = bHidden || Box.Color.A >= 1.f;
				}
			}
			// Texts outside the credits panel may stay visible. With every activity the menu is
			// 508 px high against 492, so it reaches 8 px past the credits at the top and bottom.
			if (bUnder)
			{
				++Covered;
				EXPECT_TRUE(bHidden) << "scale " << S << ": \"" << Menu.Text.ToUTF8()
									 << "\" reads through the credits panel";
			}
		}
		// Keeps the loop from passing without having tested anything, for instance if the two
		// panels no longer overlapped.
		EXPECT_GE(Covered, 8) << "scale " << S << ": the credits panel lies over the menu's title and buttons";
		Canvas->ConditionalBeginDestroy();
	}
}
