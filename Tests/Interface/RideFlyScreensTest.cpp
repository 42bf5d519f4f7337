// The ride-along and fly-over screens on the camera rig: what each draws, in
// which order, the buttons they record (and clicks on them), the stop card's
// heading, the passing pin, the hints on narrow windows and the name cards
// that grow for long names. Each screen is drawn onto a canvas of the test's
// own, as DrawHUD would call it, with the pawn in a set state.

#include "Game/CameraTestRig.h"

#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using CameraTest::FCameraRig;
using CameraTest::FRigOptions;

namespace
{
	struct FScreenRig
	{
		FScreenRig()
		{
			FRigOptions Options;
			// The rig is held by pointer because the options have to be filled in before it is
			// built.
			Options.FixedDeltaSeconds = 0.1f;
			Rig = std::make_unique<FCameraRig>(Options);
			EXPECT_TRUE(Rig->Start());
			Rig->LoadHandMadeCity(500000.0, 500000.0);
			City = Rig->City;
			Camera = Rig->Camera;
			Hud = Rig->World.GetHUD<ACityHUD>();
			EXPECT_NE(Hud, nullptr);
			// Two landmarks beside a loop running north; the second has long names.
			AddLandmark(TEXT("Clock tower"), TEXT("Πύργος ρολογιού"), FVector(20000.0, 4000.0, 1500.0));
			AddLandmark(TEXT("The Archaeological Site of Ancient Velmaia and its Museum"),
				TEXT("Αρχαιολογικός χώρος της αρχαίας Βελμαίας και το μουσείο του"), FVector(60000.0, -3000.0, 0.0));
			// 100 points, 1000 apart, from X 0 to 99000. With the step set below, a lap is 100 *
			// 1000 = 100000 units, which the lap bar's test relies on.
			for (int32 I = 0; I < 100; ++I)
			{
				City->RoutePoints.Add(FVector(1000.0 * I, 0.0, 0.0));
				City->RouteSpeeds.Add(1000.f);
			}
			City->RouteStep = 1000.f;
			// The first two stops lie level with their landmarks, at X 20000 and 60000. The third
			// names landmark 0 again, so there are three stops for two landmarks, and the order of
			// these calls gives the indices used as RideNextStop.
			AddStop(0, 20000.f, false);
			AddStop(1, 60000.f, true);
			AddStop(0, 90000.f, false);
			Canvas = NewObject<UCanvas>();
		}
		~FScreenRig()
		{
			// The destructor's body runs before the members are destroyed, so the rig and its HUD
			// still exist here. The HUD lets go of the canvas before that is destroyed.
			Hud->Canvas = nullptr;
			Canvas->ConditionalBeginDestroy();
		}

		void AddLandmark(const TCHAR* Label, const TCHAR* LocalName, const FVector& Anchor)
		{
			// Both landmarks get the same id, so the tests tell them apart by index: 0 is the
			// clock tower, 1 the one with long names.
			const int32 Index = Rig->AddLandmark(TEXT("way/7"), Anchor);
			City->Landmarks[Index].Label = Label;
			City->Landmarks[Index].LocalName = LocalName;
		}
		void AddStop(int32 Landmark, float S, bool bLift)
		{
			FRouteStop Stop;
			Stop.Landmark = Landmark;
			Stop.S = S;
			// The ride resumes at the very distance at which the stop begins.
			Stop.Resume = S;
			Stop.bLift = bLift;
			City->RouteStops.Add(Stop);
		}

		// One screen drawn as the frame would: scale, language, records emptied.
		void Draw(bool bRide, float W, float H, float Scale = 1.f, uint8 Language = 0)
		{
			// The canvas is set up anew for each draw, so item pointers from an earlier draw must
			// not be used after this.
			Canvas->Init(int32(W), int32(H), nullptr);
			Hud->Canvas = Canvas;
			Hud->UiScale = Scale;
			Hud->Language = Language;
			Hud->SelectedButton = -1;
			// Emptied before the draw and kept after it: Actions, ButtonCentre and ClickAt all
			// work on the boxes of the latest draw.
			Hud->Buttons.Reset();
			if (bRide)
			{
				Hud->DrawRideScreen(W, H);
			}
			else
			{
				Hud->DrawFlyOverScreen(W, H);
			}
			Hud->Canvas = nullptr;
		}

		const FCanvasDrawList& Drawn() const { return Canvas->GetDrawList(); }
		int32 CountText(const FString& Text) const
		{
			int32 Count = 0;
			for (const FCanvasDrawItem& Item : Drawn())
			{
				// Adds 1 for each item whose whole text matches. Tests use the count to show that
				// something is drawn exactly once, or that a pin repeats the card's number.
				Count += Item.Type == ECanvasDrawType::Text && Item.Text.Equals(Text);
			}
			return Count;
		}
		const FCanvasDrawItem* FindText(const FString& Text) const
		{
			// Returns the first match in draw order. Where the card and the pin both show the same
			// number, this gives just one of them, and CountText is needed to see both.
			for (const FCanvasDrawItem& Item : Drawn())
			{
				if (Item.Type == ECanvasDrawType::Text && Item.Text.Equals(Text))
				{
					return &Item;
				}
			}
			return nullptr;
		}
		bool HasTextStartingWith(const FString& Prefix) const
		{
			// For the bottom bar, whose text goes on with the stop number, the pace and the key
			// names.
			for (const FCanvasDrawItem& Item : Drawn())
			{
				if (Item.Type == ECanvasDrawType::Text && Item.Text.StartsWith(Prefix))
				{
					return true;
				}
			}
			return false;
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

		// A click at a point in the next frame (the records stay from the last Draw).
		void ClickAt(const FVector2D& Point)
		{
			// The mouse and the button are set before the frame that handles them. That frame also
			// moves the ride or flight on, so a test that needs an exact state has to set it again
			// afterwards.
			Rig->World.MoveMouse(float(Point.X), float(Point.Y));
			Rig->World.TapKey(EKeys::LeftMouseButton);
			Rig->World.RunFrame();
		}
		FVector2D ButtonCentre(int32 Position) const
		{
			// Position is an index into the recorded buttons and is not checked, so a screen has
			// to be drawn first.
			const FBox2D& Box = Hud->Buttons[Position].Box;
			return FVector2D((Box.Min.X + Box.Max.X) / 2.0, (Box.Min.Y + Box.Max.Y) / 2.0);
		}

		// The only owner here. City, Camera and Hud point into this rig and are valid no longer
		// than it is.
		std::unique_ptr<FCameraRig> Rig;
		ACityModel* City = nullptr;
		ACityCamera* Camera = nullptr;
		ACityHUD* Hud = nullptr;
		UCanvas* Canvas = nullptr;
	};

	void ExpectBox(const FBox2D& Box, double X, double Y, double W, double H, const char* What)
	{
		// Takes a corner and a size but compares both corners, so a wrong width shows up as a
		// wrong right edge.
		EXPECT_NEAR(Box.Min.X, X, 1e-3) << What;
		EXPECT_NEAR(Box.Min.Y, Y, 1e-3) << What;
		EXPECT_NEAR(Box.Max.X, X + W, 1e-3) << What;
		EXPECT_NEAR(Box.Max.Y, Y + H, 1e-3) << What;
	}
}

// ---------------------------------------------------------------------------
// Ride-along screen.

struct FRideButtonsCase
{
	// Also becomes the test's name, so it has to be unique and made of letters, digits or
	// underscores, as gtest requires.
	const char* Label;
	bool bDriverSeat;
	float Scale;
	const char16_t* ViewText;
};

class RideScreenButtons : public testing::TestWithParam<FRideButtonsCase>
{
};

TEST_P(RideScreenButtons, ViewMenuCreditsInThatOrderAndTheViewButtonNamesTheOtherView)
{
	const FRideButtonsCase& Case = GetParam();
	FScreenRig Screen;
	Screen.Camera->StartRide();
	// Set after StartRide, so the draw sees the case's own value whatever starting a ride does to
	// the view.
	Screen.Camera->bDriverSeat = Case.bDriverSeat;
	const float W = 1600.f, H = 900.f, S = Case.Scale;
	Screen.Draw(true, W, H, S);
	ASSERT_EQ(Screen.Actions(),
		(std::vector<int32>{EMenuAction::ToggleView, EMenuAction::BackToMenu, EMenuAction::Credits}));
	// The row's reference line, 35 px above the lower edge. At scale 1 it is 865, and the buttons
	// reach from 854 to 877.
	const float Yb = H - 35.f * S;
	// All three are placed from the right edge. At scale 1 they span 1284 to 1402, 1406 to 1468
	// and 1472 to 1576: 4 px between them and 24 px left to the window's edge.
	ExpectBox(Screen.Hud->Buttons[0].Box, W - 316.f * S, Yb - 11.f * S, 118.f * S, 23.f * S, "view");
	ExpectBox(Screen.Hud->Buttons[1].Box, W - 194.f * S, Yb - 11.f * S, 62.f * S, 23.f * S, "menu");
	ExpectBox(Screen.Hud->Buttons[2].Box, W - 128.f * S, Yb - 11.f * S, 104.f * S, 23.f * S, "credits");
	// The label names the view a click leads to: from the driver's seat it reads "Outside view".
	EXPECT_EQ(Screen.CountText(FString(Case.ViewText)), 1);
	EXPECT_EQ(Screen.CountText(TEXT("Menu")), 1);
	EXPECT_EQ(Screen.CountText(TEXT("Credits")), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, RideScreenButtons,
	testing::Values(FRideButtonsCase{"Outside", false, 1.f, u"Driver's seat"},
		FRideButtonsCase{"DriversSeat", true, 1.f, u"Outside view"},
		FRideButtonsCase{"DriversSeatScaled", true, 1.5f, u"Outside view"}),
	[](const testing::TestParamInfo<FRideButtonsCase>& Info) { return std::string(Info.param.Label); });

struct FHeadingCase
{
	const char* Label;
	float FollowBlend;
	float Lift;
	bool bPassing;
};

class RideScreenHeading : public testing::TestWithParam<FHeadingCase>
{
};

TEST_P(RideScreenHeading, NowPassingOnlyStrictlyAboveAQuarter)
{
	const FHeadingCase& Case = GetParam();
	FScreenRig Screen;
	Screen.Camera->StartRide();
	// No frame runs between these settings and the draw, so the ride's own update cannot change
	// them.
	Screen.Camera->RideFollowBlend = Case.FollowBlend;
	Screen.Camera->RideLift = Case.Lift;
	Screen.Draw(true, 1440.f, 900.f);
	// Exactly one of the two headings is expected, so a screen showing both or neither fails as
	// well.
	EXPECT_EQ(Screen.CountText(TEXT("NOW PASSING")), Case.bPassing ? 1 : 0);
	EXPECT_EQ(Screen.CountText(TEXT("NEXT")), Case.bPassing ? 0 : 1);
}

// 0.25 is exact in binary, so the boundary cases really lie on the limit. "BothAtAQuarter" shows
// that the two values are tested one by one: their sum of 0.5 would be well above it.
INSTANTIATE_TEST_SUITE_P(Cases, RideScreenHeading,
	testing::Values(FHeadingCase{"Nothing", 0.f, 0.f, false}, FHeadingCase{"BlendAtAQuarter", 0.25f, 0.f, false},
		FHeadingCase{"BlendJustAbove", 0.2501f, 0.f, true}, FHeadingCase{"LiftAtAQuarter", 0.f, 0.25f, false},
		FHeadingCase{"LiftJustAbove", 0.f, 0.2501f, true}, FHeadingCase{"BothAtAQuarter", 0.25f, 0.25f, false},
		FHeadingCase{"FullyTurned", 1.f, 0.f, true}),
	[](const testing::TestParamInfo<FHeadingCase>& Info) { return std::string(Info.param.Label); });

TEST(RideScreen, StopCardNamesTheStopsLandmarkInTheChosenLanguageWithItsPinNumber)
{
	FScreenRig Screen;
	Screen.Camera->StartRide();
	Screen.Draw(true, 1440.f, 900.f);
	const FCanvasDrawItem* Primary = Screen.FindText(TEXT("Clock tower"));
	ASSERT_NE(Primary, nullptr);
	// The card starts at 20 and its text 16 px further in.
	EXPECT_FLOAT_EQ(Primary->X, 36.f);
	EXPECT_FLOAT_EQ(Primary->Y, 62.f);
	EXPECT_EQ(Primary->Typeface, FName(TEXT("Bold"))); // size 22
	EXPECT_NE(Screen.FindText(TEXT("Πύργος ρολογιού")), nullptr);
	const FCanvasDrawItem* Number = Screen.FindText(TEXT("1"));
	ASSERT_NE(Number, nullptr);
	// 26 px in from the right edge of a card 302 px wide: 20 + 302 - 26 = 296.
	EXPECT_FLOAT_EQ(Number->X, 296.f);
	EXPECT_FLOAT_EQ(Number->Y, 38.f);

	Screen.Draw(true, 1440.f, 900.f, 1.f, 1);
	// Looked up again under new names, because the pointers found above belong to the previous
	// draw.
	const FCanvasDrawItem* Greek = Screen.FindText(TEXT("Πύργος ρολογιού"));
	ASSERT_NE(Greek, nullptr);
	EXPECT_FLOAT_EQ(Greek->Y, 62.f);
	// The Greek name is set at 18 where the English one has 22: 18 * 0.65 = 11.7, rounded to 12.
	EXPECT_EQ(Greek->FontSize, FMath::RoundToInt(18.f * 0.65f));
	EXPECT_EQ(Screen.CountText(TEXT("ΕΠΟΜΕΝΟ")), 1);
	const FCanvasDrawItem* English = Screen.FindText(TEXT("Clock tower"));
	ASSERT_NE(English, nullptr);
	// The names have changed places: the English one now stands 25 px below the first line.
	EXPECT_FLOAT_EQ(English->Y, 87.f);
}

TEST(RideScreen, TheStopCardGrowsForANameWiderThanItAndKeepsItsWidthOtherwise)
{
	FScreenRig Screen;
	Screen.Camera->StartRide();
	Screen.Camera->RideNextStop = 1; // the long names
	for (const uint8 Language : {uint8(0), uint8(1)})
	{
		Screen.Draw(true, 1600.f, 900.f, 1.f, Language);
		// The number is the stop's landmark index plus one, so landmark 1 shows "2".
		const FCanvasDrawItem* Number = Screen.FindText(TEXT("2"));
		ASSERT_NE(Number, nullptr);
		// The number disc keeps 26 px from the card's right edge; the card holds the name.
		const float CardRight = Number->X + 26.f;
		// The name in the chosen language is the large one, so its width is the one the card has
		// to hold.
		const FString& Primary = Language ? Screen.City->Landmarks[1].LocalName : Screen.City->Landmarks[1].Label;
		const float PrimarySize = Language ? 18.f : 22.f;
		// The card follows the width the canvas measures for the name (the
		// renderer's glyphs in the program), so it must have grown past 302 px.
		EXPECT_GE(CardRight, 36.f + Screen.Hud->MeasureLabel(Primary, PrimarySize)) << int(Language);
		EXPECT_GT(CardRight, 20.f + 302.f) << int(Language);
	}
	// Back to the short name on the same HUD: the number returns to 296, so the wider card is not
	// carried over into later draws.
	Screen.Camera->RideNextStop = 0;
	Screen.Draw(true, 1600.f, 900.f, 1.f, 1);
	ASSERT_NE(Screen.FindText(TEXT("1")), nullptr);
	EXPECT_FLOAT_EQ(Screen.FindText(TEXT("1"))->X, 296.f);
}

TEST(RideScreen, ThePassingPinStandsOverTheLandmarkOnlyWhileInViewAndPassing)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartRide();
	// 100 m before the first stop, looking north along the loop toward the
	// landmark at (20000, 4000), 20 degrees to the right.
	Camera.RideDistance = 10000.f;
	// The frames let the camera take up its place for the new distance. The blend is set after
	// them, so that their update cannot change it before the draw.
	Screen.Rig->World.RunFrames(2);
	Camera.RideFollowBlend = 1.f;
	Screen.Draw(true, 1440.f, 900.f);
	EXPECT_EQ(Screen.CountText(TEXT("1")), 2) << "the card's number and the pin's";
	int32 Lines = 0;
	for (const FCanvasDrawItem& Item : Screen.Drawn())
	{
		Lines += Item.Type == ECanvasDrawType::Line;
	}
	// The pin adds a single line item to the screen, beside its number.
	EXPECT_EQ(Lines, 1);

	// 0.2 is below the limit of a quarter, so the card says NEXT. The view has not changed, which
	// leaves the blend as the only reason for the missing pin.
	Camera.RideFollowBlend = 0.2f;
	Screen.Draw(true, 1440.f, 900.f);
	EXPECT_EQ(Screen.CountText(TEXT("1")), 1) << "no pin under NEXT";

	// Past the landmark, turned away from it: behind the camera, no pin.
	Camera.RideDistance = 40000.f;
	// The zero rotation looks along +X, and at distance 40000 the landmark at X 20000 lies behind.
	Camera.RideView = FRotator(0.0, 0.0, 0.0);
	Screen.Rig->World.RunFrames(2);
	// Set again because the frames may have moved the ride on to a later stop. The card then still
	// shows "1", and that is the one match expected.
	Camera.RideNextStop = 0;
	Camera.RideFollowBlend = 1.f;
	Screen.Draw(true, 1440.f, 900.f);
	EXPECT_EQ(Screen.CountText(TEXT("1")), 1);
}

TEST(RideScreen, BottomBarGivesTheStopThePaceAndTheLap)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartRide();
	Camera.RideNextStop = 1;
	// Shown with one decimal: 1.5625 reads as 1.6x in the bar.
	Camera.RidePace = 1.5625f;
	// 125000 less one lap of 100000 leaves 25000, or 0.25 of the lap, so the fill is 558 * 0.25 =
	// 139.5 px wide.
	Camera.RideTravelled = 125000.f; // a quarter into the second lap
	Screen.Draw(true, 1440.f, 900.f);
	const FCanvasDrawItem* Bar =
		Screen.FindText(TEXT("Ride   2 / 3      V   Change view      Wheel   Pace 1.6x      Space   Menu"));
	ASSERT_NE(Bar, nullptr);
	EXPECT_FLOAT_EQ(Bar->X, 720.f - 17.f);
	EXPECT_FLOAT_EQ(Bar->Y, 900.f - 35.f - 2.f);
	EXPECT_TRUE(Bar->bCentreX);
	// The lap bar: the slate track, then the orange fill.
	std::vector<const FCanvasDrawItem*> Track;
	// Track and fill share their left edge, top and height, so these pick out both, and their
	// order in the list shows that the fill is drawn over the track.
	for (const FCanvasDrawItem& Item : Screen.Drawn())
	{
		if (Item.Type == ECanvasDrawType::Rect && Item.X == 720.f - 296.f && Item.Y == 900.f - 35.f + 11.f && Item.H == 2.f)
		{
			Track.push_back(&Item);
		}
	}
	ASSERT_EQ(Track.size(), 2u);
	EXPECT_FLOAT_EQ(Track[0]->W, 558.f);
	EXPECT_FLOAT_EQ(Track[1]->W, 558.f * 0.25f);
	EXPECT_FLOAT_EQ(Track[1]->X, 720.f - 296.f);

	// With the selection shown the bar names the pad's buttons, Y and B, in place of V and Space,
	// and leaves the wheel's pace out.
	Camera.bSelectionShown = true;
	Screen.Draw(true, 1440.f, 900.f, 1.f, 1);
	EXPECT_NE(Screen.FindText(TEXT("Βόλτα   2 / 3      Y   Αλλαγή θέας      B   Μενού")), nullptr);
}

struct FNarrowCase
{
	const char* Label;
	float Width;
	float Scale;
	// Decided by width divided by scale, which has to exceed 1200: 1500 / 1.25 is exactly 1200 and
	// hides the hints, 1501 / 1.25 = 1200.8 shows them.
	bool bHints;
};

class RideFlyNarrowWindows : public testing::TestWithParam<FNarrowCase>
{
};

TEST_P(RideFlyNarrowWindows, HintsOnlyAboveTwelveHundredScaledPixels)
{
	const FNarrowCase& Case = GetParam();
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartRide();
	Camera.CurrentStreet = TEXT("Harbour Road");
	Screen.Draw(true, Case.Width, 800.f, Case.Scale);
	// Only the start is compared, since this test is about whether the bar is there and not what
	// it says.
	EXPECT_EQ(Screen.HasTextStartingWith(TEXT("Ride   ")), Case.bHints);
	EXPECT_EQ(Screen.Hud->Buttons.Num(), 3) << "the buttons stay";
	EXPECT_EQ(Screen.CountText(TEXT("Harbour Road")), 1) << "the street plate stays";

	// Ends the ride before the fly-over begins, so the second half does not run with both active.
	Camera.BackToMenu();
	Camera.StartFlyOver();
	Screen.Draw(false, Case.Width, 800.f, Case.Scale);
	EXPECT_EQ(Screen.CountText(TEXT("Click or press Space for the menu")), Case.bHints ? 1 : 0);
	// One fewer than on the ride, because the fly-over has no button to switch the view.
	EXPECT_EQ(Screen.Hud->Buttons.Num(), 2) << "the buttons stay";
}

INSTANTIATE_TEST_SUITE_P(Cases, RideFlyNarrowWindows,
	testing::Values(FNarrowCase{"Exactly1200", 1200.f, 1.f, false}, FNarrowCase{"Wider", 1201.f, 1.f, true},
		FNarrowCase{"ScaledUpNarrow", 1500.f, 1.25f, false}, FNarrowCase{"ScaledUpWide", 1501.f, 1.25f, true}),
	[](const testing::TestParamInfo<FNarrowCase>& Info) { return std::string(Info.param.Label); });

TEST(RideScreen, AnInvalidStopShowsNoCardButTheRestOfTheScreen)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartRide();
	Camera.CurrentStreet = TEXT("Harbour Road");
	for (const int32 Case : {0, 1})
	{
		if (Case == 0)
		{
			// Past the three stops there are, so the lookup of the stop itself finds nothing.
			Camera.RideNextStop = 7;
		}
		else
		{
			// A valid stop again, so that in this case only its landmark is out of range: 9 where
			// the city has two.
			Camera.RideNextStop = 0;
			Screen.City->RouteStops[0].Landmark = 9;
		}
		Screen.Draw(true, 1440.f, 900.f);
		// The heading belongs to the card and has to go with it, not stand alone above an empty
		// place.
		EXPECT_EQ(Screen.CountText(TEXT("NEXT")), 0) << Case;
		EXPECT_EQ(Screen.CountText(TEXT("Clock tower")), 0) << Case;
		EXPECT_TRUE(Screen.HasTextStartingWith(TEXT("Ride   "))) << Case;
		EXPECT_EQ(Screen.CountText(TEXT("Harbour Road")), 1) << Case;
		EXPECT_EQ(Screen.Hud->Buttons.Num(), 3) << Case;
	}
}

TEST(RideScreen, ClicksOnItsButtonsSwitchTheViewAndShowTheCredits)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	// Starts from the outside view, so the first click has to turn the flag on for the check below
	// to pass.
	Camera.bDriverSeat = false;
	Camera.StartRide();
	Screen.Rig->World.RunFrame();
	Screen.Draw(true, 1440.f, 900.f);
	Screen.ClickAt(Screen.ButtonCentre(0));
	EXPECT_TRUE(Camera.bDriverSeat);
	EXPECT_TRUE(Camera.bRideActive);
	// Drawn again for the new label, and so that the next click uses boxes from the current view.
	Screen.Draw(true, 1440.f, 900.f);
	EXPECT_EQ(Screen.CountText(TEXT("Outside view")), 1);
	Screen.ClickAt(Screen.ButtonCentre(2));
	EXPECT_TRUE(Camera.bCreditsShown);
	EXPECT_TRUE(Camera.bRideActive);
	// A click anywhere closes the credits, and the ride goes on.
	Screen.ClickAt(FVector2D(700.0, 400.0));
	EXPECT_FALSE(Camera.bCreditsShown);
	EXPECT_TRUE(Camera.bRideActive);
	Screen.Draw(true, 1440.f, 900.f);
	// Last, because it ends the ride that the earlier checks still need.
	Screen.ClickAt(Screen.ButtonCentre(1));
	EXPECT_FALSE(Camera.bRideActive);
	EXPECT_TRUE(Camera.bMenuShown);
}

// ---------------------------------------------------------------------------
// Fly-over screen.

TEST(FlyOverScreen, FadeFirstThenTheLandmarkCardHintsAndTwoButtons)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartFlyOver();
	Camera.FlyOverLandmark = 0;
	Camera.FlyOverFade = 0.4f;
	Screen.Draw(false, 1440.f, 900.f);
	ASSERT_FALSE(Screen.Drawn().IsEmpty());
	// Item 0 is drawn first, so the card and the buttons lie over the fade and are not darkened by
	// it.
	const FCanvasDrawItem& Fade = Screen.Drawn()[0];
	EXPECT_EQ(Fade.Type, ECanvasDrawType::Rect);
	EXPECT_EQ(Fade.X, 0.f);
	EXPECT_EQ(Fade.Y, 0.f);
	EXPECT_EQ(Fade.W, 1440.f);
	EXPECT_EQ(Fade.H, 900.f);
	EXPECT_EQ(Fade.Color.R, 0.f);
	EXPECT_FLOAT_EQ(Fade.Color.A, 0.4f);
	const FCanvasDrawItem* Primary = Screen.FindText(TEXT("Clock tower"));
	ASSERT_NE(Primary, nullptr);
	// 20 px higher than on the ride's card, which has its NEXT or NOW PASSING heading above the
	// name.
	EXPECT_FLOAT_EQ(Primary->Y, 42.f);
	const FCanvasDrawItem* Secondary = Screen.FindText(TEXT("Πύργος ρολογιού"));
	ASSERT_NE(Secondary, nullptr);
	EXPECT_FLOAT_EQ(Secondary->Y, 66.f);
	EXPECT_EQ(Screen.CountText(TEXT("Click or press Space for the menu")), 1);
	EXPECT_EQ(Screen.Actions(), (std::vector<int32>{EMenuAction::BackToMenu, EMenuAction::Credits}));
	// The same places as the ride's menu and credits buttons, counted from the right and lower
	// edges.
	ExpectBox(Screen.Hud->Buttons[0].Box, 1440.0 - 194.0, 900.0 - 35.0 - 11.0, 62.0, 23.0, "menu");
	ExpectBox(Screen.Hud->Buttons[1].Box, 1440.0 - 128.0, 900.0 - 35.0 - 11.0, 104.0, 23.0, "credits");

	// Clear: no fade rectangle; a street point: no card; the pad hint.
	Camera.FlyOverFade = 0.f;
	// A negative index stands for a point without a landmark, and neither name may be drawn for
	// it.
	Camera.FlyOverLandmark = -1;
	Camera.bSelectionShown = true;
	Screen.Draw(false, 1440.f, 900.f, 1.f, 1);
	for (const FCanvasDrawItem& Item : Screen.Drawn())
	{
		// The fade is recognised by its size, the whole window, so at zero it has to be left out
		// altogether and not drawn with no opacity.
		EXPECT_FALSE(Item.Type == ECanvasDrawType::Rect && Item.W == 1440.f && Item.H == 900.f) << "no fade";
	}
	EXPECT_EQ(Screen.CountText(TEXT("Clock tower")), 0);
	EXPECT_EQ(Screen.CountText(TEXT("Πύργος ρολογιού")), 0);
	EXPECT_EQ(Screen.CountText(TEXT("B   Μενού")), 1);
	EXPECT_EQ(Screen.Hud->Buttons.Num(), 2);
}

TEST(FlyOverScreen, TheLandmarkCardGrowsForALongName)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartFlyOver();
	Camera.FlyOverFade = 0.f;
	// Reads the canvas anew at each call, so it measures whatever was drawn last.
	auto BodyWidth = [&Screen]() -> float
	{
		// The card body's widest rectangle in its rows (y from 20 to 84).
		float Widest = 0.f;
		for (const FCanvasDrawItem& Item : Screen.Drawn())
		{
			// The left limit is 19 and not 20 so that a shadow reaching slightly past the card's
			// edge is included; the tolerance of 1.5 px below allows for it. The row limits keep
			// out the fade and the bottom row.
			if (Item.Type == ECanvasDrawType::Rect && Item.Y >= 20.f && Item.Y + Item.H <= 84.f && Item.X >= 19.f)
			{
				Widest = FMath::Max(Widest, Item.X + Item.W - 20.f);
			}
		}
		return Widest;
	};
	Camera.FlyOverLandmark = 0;
	Screen.Draw(false, 1600.f, 900.f);
	EXPECT_NEAR(BodyWidth(), 302.f, 1.5f) << "the body and its shadow";
	Camera.FlyOverLandmark = 1;
	Screen.Draw(false, 1600.f, 900.f, 1.f, 1);
	const FString& Greek = Screen.City->Landmarks[1].LocalName;
	// 32 px is the 16 px text margin on both sides, added to the name measured at 18, the size
	// used for Greek.
	EXPECT_GE(BodyWidth(), 32.f + Screen.Hud->MeasureLabel(Greek, 18.f));
	EXPECT_GT(BodyWidth(), 302.f + 1.5f) << "the card grew for the name";
}

TEST(FlyOverScreen, ClicksOnItsButtonsAndOffThem)
{
	FScreenRig Screen;
	ACityCamera& Camera = *Screen.Camera;
	Camera.StartFlyOver();
	Screen.Rig->World.RunFrame();
	// Credits: shown, and the fly-over goes on.
	Screen.Draw(false, 1440.f, 900.f);
	// Position 1 is Credits here, where the ride has its menu button.
	Screen.ClickAt(Screen.ButtonCentre(1));
	EXPECT_TRUE(Camera.bCreditsShown);
	EXPECT_TRUE(Camera.bFlyOverActive);
	// Escape with the credits open only closes them.
	Screen.Rig->World.TapKey(EKeys::Escape);
	Screen.Rig->World.RunFrame();
	EXPECT_FALSE(Camera.bCreditsShown);
	EXPECT_TRUE(Camera.bFlyOverActive);
	// A click on the button's edge misses it: nothing is hit, back to the menu.
	Screen.Draw(false, 1440.f, 900.f);
	// Copied, not referenced, so the point does not depend on the records staying as they are.
	const FBox2D Edge = Screen.Hud->Buttons[1].Box;
	// Exactly on the left edge, X 1312: a box does not contain its own border. A click that hits
	// no button ends the fly-over.
	Screen.ClickAt(FVector2D(Edge.Min.X, (Edge.Min.Y + Edge.Max.Y) / 2.0));
	EXPECT_FALSE(Camera.bFlyOverActive);
	EXPECT_TRUE(Camera.bMenuShown);
	// Shows that the click did not count as one on the credits button.
	EXPECT_FALSE(Camera.bCreditsShown);

	// Menu: back to the menu through the button's own action.
	Camera.StartFlyOver();
	// Drawn again after the new start, so that position 0 is this fly-over's menu button.
	Screen.Draw(false, 1440.f, 900.f);
	Screen.ClickAt(Screen.ButtonCentre(0));
	EXPECT_FALSE(Camera.bFlyOverActive);
	EXPECT_TRUE(Camera.bMenuShown);
	// The menu is seen through an orthographic lens, so this checks that the camera has changed
	// over and not just the flags.
	EXPECT_EQ(Camera.GetLens()->ProjectionMode, ECameraProjectionMode::Orthographic);
}
