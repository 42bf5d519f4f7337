// Click handling on the camera rig: the order of the tests (credits, buttons,
// other screens, companion, sub-views, return, pins), the edges of every
// region, the twelve actions, the tour button query and opening a tour page.
// The click records are filled by hand, as a drawn frame would leave them;
// no frame runs between filling and clicking. The address hook is installed
// in every test here, so no click ever starts a browser.

#include "Game/CameraTestRig.h"

#include "Engine/Core/PlatformMisc.h"
#include "Engine/Core/PlatformProcess.h"
#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using CameraTest::FCameraRig;
using CameraTest::FScopedSettings;

namespace
{
	// Every address the program would have opened, instead of a browser.
	class FScopedLaunchHook
	{
	public:
		// The hook keeps a pointer to this object, so the object must stay at one address while
		// installed; it is therefore a plain local or a member that is never moved.
		FScopedLaunchHook()
		{
			FPlatformProcess::SetLaunchURLHook([this](const FString& URL) { Opened.push_back(URL); });
		}
		// Takes the hook off before Opened is gone; a launch after that would otherwise write into
		// a destroyed vector.
		~FScopedLaunchHook() { FPlatformProcess::SetLaunchURLHook(nullptr); }
		std::vector<FString> Opened;
	};

	// A hand-made city with a plain landmark (0), the fortress (1), the clock
	// tower (2) and a second plain landmark (3), the map screen shown.
	struct FClickRig
	{
		// Starts the rig first, then swaps in the hand-made city, then adds the landmarks. Their
		// indexes follow the order of the calls, and several tests write them as literal numbers
		// (2 for the clock tower, 3 for the second plain landmark), so a new landmark belongs at
		// the end.
		FClickRig()
		{
			EXPECT_TRUE(Rig.Start());
			Rig.LoadHandMadeCity(100000.0, 150000.0);
			Plain = Rig.AddLandmark(TEXT("way/42"), FVector(-30000.0, 40000.0, 0.0));
			Fortress = Rig.AddLandmark(TEXT(VELMORA_ID_FORTRESS), FVector(-50000.0, -60000.0, 0.0));
			Clock = Rig.AddLandmark(TEXT(VELMORA_ID_CLOCK_TOWER), FVector(-52000.0, -61000.0, 0.0));
			Other = Rig.AddLandmark(TEXT("node/43"), FVector(50000.0, -20000.0, 0.0));
			Camera = Rig.Camera;
			Hud = Rig.World.GetHUD<ACityHUD>();
			EXPECT_NE(Hud, nullptr);
			// With the menu up, a click reaches buttons only; the companion, sub-view and return
			// tests need it down.
			Camera->bMenuShown = false;
			// The exit request is global to the process. It is cleared here and again in the
			// destructor, so an Exit click in one test cannot satisfy or spoil a check in the
			// next.
			FPlatformMisc::ResetExitRequest();
		}
		~FClickRig() { FPlatformMisc::ResetExitRequest(); }

		// Appends to the end of the list, so the order of calls stands for the drawing order,
		// which decides between overlapping buttons.
		void AddButton(int32 Action, const FBox2D& Box)
		{
			FHudButton Button;
			Button.Box = Box;
			Button.Action = Action;
			Hud->Buttons.Add(Button);
		}

		// Members are destroyed in reverse order: the rig goes first, then the settings, then the
		// hook. Moving Hook or Settings below Rig would let the rig outlive them.
		FScopedLaunchHook Hook;
		FScopedSettings Settings{""};
		FCameraRig Rig;
		ACityCamera* Camera = nullptr;
		ACityHUD* Hud = nullptr;
		int32 Plain = -1, Fortress = -1, Clock = -1, Other = -1;
	};

	// Corners in screen pixels, y growing downwards. The two-corner constructor also marks the box
	// valid, unlike FBox2D(ForceInit), which stands for a region that was not drawn.
	FBox2D Box(double Left, double Top, double Right, double Bottom)
	{
		return FBox2D(FVector2D(Left, Top), FVector2D(Right, Bottom));
	}

	// The twelve points around a box that decide its edges: on each edge, one
	// pixel in and one pixel out, at the middle of the other axis.
	struct FEdgePoint
	{
		// Printed with a failed check, since the loops over these points share one line of code.
		const char* Where;
		FVector2D Point;
		bool bInside;
	};
	// For a box from (300, 200) to (420, 240) the centre is (360, 220), so the left edge gives
	// (300, 220) outside, (301, 220) inside and (299, 220) outside. Both sides must be longer than
	// one pixel, or the points meant to be inside land on the opposite edge.
	std::vector<FEdgePoint> EdgePoints(const FBox2D& B)
	{
		const double Cx = (B.Min.X + B.Max.X) / 2.0;
		const double Cy = (B.Min.Y + B.Max.Y) / 2.0;
		return {
			{"on the left edge", {B.Min.X, Cy}, false},
			{"one in from the left", {B.Min.X + 1.0, Cy}, true},
			{"one out to the left", {B.Min.X - 1.0, Cy}, false},
			{"on the right edge", {B.Max.X, Cy}, false},
			{"one in from the right", {B.Max.X - 1.0, Cy}, true},
			{"one out to the right", {B.Max.X + 1.0, Cy}, false},
			{"on the top edge", {Cx, B.Min.Y}, false},
			{"one in from the top", {Cx, B.Min.Y + 1.0}, true},
			{"one out above", {Cx, B.Min.Y - 1.0}, false},
			{"on the bottom edge", {Cx, B.Max.Y}, false},
			{"one in from the bottom", {Cx, B.Max.Y - 1.0}, true},
			{"one out below", {Cx, B.Max.Y + 1.0}, false},
		};
	}
} // namespace

// ---------------------------------------------------------------------------
// Edges: every kind of region takes a point strictly inside it only.

enum class ERegion
{
	Button,
	Companion,
	SubView,
	Return,
};

struct FRegionCase
{
	// Becomes the last part of the test's name, so it must be unique among the cases and hold only
	// letters, digits or underscores.
	const char* Label;
	ERegion Region;
};

class ClickRegionEdges : public testing::TestWithParam<FRegionCase>
{
};

// Places one kind of region in the same box each time and clicks the twelve points around it. Both
// the return value and the region's own effect are checked, so a click that is reported but not
// acted on fails too.
TEST_P(ClickRegionEdges, TakeOnlyPointsStrictlyInside)
{
	const FRegionCase& Case = GetParam();
	const FBox2D Region = Box(300.0, 200.0, 420.0, 240.0);
	for (const FEdgePoint& Edge : EdgePoints(Region))
	{
		// A new rig for each point, because a click that lands changes the focus, the sub-view or
		// the seat.
		FClickRig R;
		// The fortress focused on its first sub-view, as the landmark panel shows it.
		R.Camera->FocusLandmark(R.Fortress);
		// Ends the flight that focusing began. Without this the sub-view case could not tell a
		// flight started by the click from the one already running.
		R.Camera->FlightDuration = 0.f;
		// The seat is compared with its value before the click, as the button flips it rather than
		// setting it.
		const bool bSeat = R.Camera->bDriverSeat;
		switch (Case.Region)
		{
		case ERegion::Button:
			R.AddButton(EMenuAction::ToggleView, Region);
			break;
		case ERegion::Companion:
			R.Hud->CompanionButton = Region;
			// The box alone is not enough: the click focuses whichever landmark is recorded here.
			R.Hud->CompanionLandmark = R.Clock;
			break;
		case ERegion::SubView:
			// The position in this list is the number of the sub-view. Two small boxes far from
			// the region push it to index 2, so a hit is told apart from sub-view 0, which
			// focusing the fortress had already chosen.
			R.Hud->PartButtons = {Box(0.0, 0.0, 10.0, 10.0), Box(20.0, 0.0, 30.0, 10.0), Region};
			break;
		case ERegion::Return:
			R.Hud->ReturnButton = Region;
			break;
		}

		const bool bTaken = R.Hud->HandleClick(Edge.Point);

		EXPECT_EQ(bTaken, Edge.bInside) << Edge.Where;
		switch (Case.Region)
		{
		case ERegion::Button:
			EXPECT_EQ(R.Camera->bDriverSeat, Edge.bInside ? !bSeat : bSeat) << Edge.Where;
			break;
		case ERegion::Companion:
			EXPECT_EQ(R.Camera->FocusedLandmark, Edge.bInside ? R.Clock : R.Fortress) << Edge.Where;
			break;
		case ERegion::SubView:
			EXPECT_EQ(R.Camera->LandmarkPart, Edge.bInside ? 2 : 0) << Edge.Where;
			// A sub-view click must also start the camera moving, while a miss leaves the duration
			// at the zero set above.
			EXPECT_EQ(R.Camera->FlightDuration > 0.f, Edge.bInside) << Edge.Where;
			break;
		case ERegion::Return:
			// Returning leaves no landmark focused, which is written as -1.
			EXPECT_EQ(R.Camera->FocusedLandmark, Edge.bInside ? -1 : R.Fortress) << Edge.Where;
			break;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Regions, ClickRegionEdges,
	testing::Values(FRegionCase{"Button", ERegion::Button}, FRegionCase{"Companion", ERegion::Companion},
		FRegionCase{"SubView", ERegion::SubView}, FRegionCase{"Return", ERegion::Return}),
	[](const testing::TestParamInfo<FRegionCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The order of the tests.

TEST(ClickOrder, CreditsOverAButtonOnlyCloseTheCredits)
{
	FClickRig R;
	R.Camera->bMenuShown = true;
	R.Camera->bCreditsShown = true;
	R.AddButton(EMenuAction::Exit, Box(100.0, 100.0, 200.0, 140.0));

	// The point is strictly inside the Exit button, so a click that got past the credits would
	// show up as an exit request.
	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0)));
	EXPECT_FALSE(R.Camera->bCreditsShown);
	EXPECT_FALSE(FPlatformMisc::IsExitRequested());
	EXPECT_TRUE(R.Camera->bMenuShown);

	// The credits gone, the same click presses the button.
	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0)));
	EXPECT_TRUE(FPlatformMisc::IsExitRequested());
}

TEST(ClickOrder, CreditsCloseOnAClickWhereNothingIs)
{
	FClickRig R;
	R.Camera->bCreditsShown = true;
	// No button or panel is recorded here, so the true result can come only from closing the
	// credits.
	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(5.0, 5.0)));
	EXPECT_FALSE(R.Camera->bCreditsShown);
}

TEST(ClickOrder, TheFirstButtonInDrawingOrderWinsAndButtonsWinOverThePanel)
{
	FClickRig R;
	// Five regions share one spot, and each would leave a different trace: the seat, the credits
	// flag, the focus or the sub-view. The checks below prove that one acted and the other four
	// did not.
	R.Camera->FocusLandmark(R.Fortress);
	R.Camera->FlightDuration = 0.f;
	const FBox2D Spot = Box(100.0, 100.0, 200.0, 140.0);
	R.Hud->CompanionButton = Spot;
	R.Hud->CompanionLandmark = R.Clock;
	R.Hud->PartButtons = {Spot};
	R.Hud->ReturnButton = Spot;
	R.AddButton(EMenuAction::ToggleView, Spot);
	R.AddButton(EMenuAction::Credits, Spot);

	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0)));
	EXPECT_TRUE(R.Camera->bDriverSeat);
	EXPECT_FALSE(R.Camera->bCreditsShown);
	EXPECT_EQ(R.Camera->FocusedLandmark, R.Fortress);
	EXPECT_EQ(R.Camera->LandmarkPart, 0);
}

TEST(ClickOrder, APointOnAButtonsEdgeGoesOnToThePanelUnderIt)
{
	FClickRig R;
	R.Camera->FocusLandmark(R.Fortress);
	R.Camera->FlightDuration = 0.f;
	R.AddButton(EMenuAction::ToggleView, Box(100.0, 100.0, 200.0, 140.0));
	R.Hud->ReturnButton = Box(50.0, 50.0, 400.0, 400.0);

	// x = 100 is exactly the button's left edge, so the button refuses it, but it is well inside
	// the return box from 50 to 400.
	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(100.0, 120.0)));
	EXPECT_FALSE(R.Camera->bDriverSeat);
	EXPECT_EQ(R.Camera->FocusedLandmark, -1) << "the return button took the click";
}

TEST(ClickOrder, CompanionThenSubViewThenReturn)
{
	struct FCase
	{
		const char* Label;
		bool bCompanion;
		bool bSubView;
		// Landmark indexes from the rig: 2 is the clock tower, 1 the fortress, -1 no focus at all.
		int32 ExpectedFocus;
		// A newly focused landmark begins at sub-view 0; without a focused landmark the value is
		// -1.
		int32 ExpectedPart;
	};
	const FCase Cases[] = {
		{"all three: the companion", true, true, 2, 0},
		{"sub-view and return: the sub-view", false, true, 1, 1},
		{"return alone", false, false, -1, -1},
	};
	for (const FCase& Case : Cases)
	{
		FClickRig R;
		R.Camera->FocusLandmark(R.Fortress);
		R.Camera->FlightDuration = 0.f;
		const FBox2D Spot = Box(100.0, 100.0, 200.0, 140.0);
		if (Case.bCompanion)
		{
			R.Hud->CompanionButton = Spot;
			R.Hud->CompanionLandmark = R.Clock;
		}
		if (Case.bSubView)
		{
			// The spot is listed at both index 1 and index 2. The expected sub-view is 1, so the
			// first match wins here as it does among buttons.
			R.Hud->PartButtons = {Box(0.0, 0.0, 10.0, 10.0), Spot, Spot};
		}
		// The return button is present in all three cases, so the first two show that it yields to
		// the regions before it.
		R.Hud->ReturnButton = Spot;

		EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0))) << Case.Label;
		EXPECT_EQ(R.Camera->FocusedLandmark, Case.ExpectedFocus) << Case.Label;
		EXPECT_EQ(R.Camera->LandmarkPart, Case.ExpectedPart) << Case.Label;
	}
}

TEST(ClickOrder, TheCompanionsSpotWithoutACompanionTakesNothing)
{
	FClickRig R;
	R.Camera->FocusLandmark(R.Plain);
	R.Camera->FlightDuration = 0.f;
	// A plain landmark's panel draws no companion: the record is invalid, and
	// a landmark index left over from an earlier frame must not be focused.
	R.Hud->CompanionButton = FBox2D(ForceInit);
	R.Hud->CompanionLandmark = R.Clock;

	// False means that the click went through the whole chain; no pins are recorded in this test
	// either, so nothing at the end can catch it.
	EXPECT_FALSE(R.Hud->HandleClick(FVector2D(150.0, 120.0)));
	EXPECT_EQ(R.Camera->FocusedLandmark, R.Plain);
}

TEST(ClickOrder, TheCurrentSubViewAgainRestartsItsFlight)
{
	FClickRig R;
	R.Camera->FocusLandmark(R.Fortress);
	R.Hud->PartButtons = {Box(100.0, 100.0, 200.0, 140.0), Box(210.0, 100.0, 300.0, 140.0)};
	// x = 250 falls in the second box (210 to 300), which selects sub-view 1 and starts its
	// flight.
	R.Hud->HandleClick(FVector2D(250.0, 120.0));
	// Moves the flight part of the way on, so that a restart is visible as a return to 0. Without
	// this the time might still be 0 and the check would prove nothing.
	R.Camera->FlightTime = 0.5f;

	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(250.0, 120.0)));
	EXPECT_EQ(R.Camera->LandmarkPart, 1);
	EXPECT_FLOAT_EQ(R.Camera->FlightTime, 0.f);
	EXPECT_GT(R.Camera->FlightDuration, 0.f);
}

TEST(ClickOrder, OtherScreensTakeOnlyTheirButtons)
{
	struct FCase
	{
		const char* Label;
		// A pointer to the member, so one loop can raise a different screen's flag in each case.
		bool ACityCamera::*Flag;
	};
	const FCase Cases[] = {
		{"menu", &ACityCamera::bMenuShown},
		{"ride-along", &ACityCamera::bRideActive},
		{"technician game", &ACityCamera::bTechnicianActive},
		{"fly-over", &ACityCamera::bFlyOverActive},
	};
	for (const FCase& Case : Cases)
	{
		FClickRig R;
		R.Camera->FocusLandmark(R.Fortress);
		R.Camera->FlightDuration = 0.f;
		R.Camera->*Case.Flag = true;
		const FBox2D Spot = Box(100.0, 100.0, 200.0, 140.0);
		R.Hud->CompanionButton = Spot;
		R.Hud->CompanionLandmark = R.Clock;
		R.Hud->PartButtons = {Spot};
		R.Hud->ReturnButton = Spot;
		// Kept apart from the panel's spot: x = 150 meets only the panel regions, x = 350 only
		// this button. One rig can then show both that the panel is ignored and that the buttons
		// still work.
		R.AddButton(EMenuAction::ToggleView, Box(300.0, 100.0, 400.0, 140.0));

		// The first click must leave focus and sub-view untouched, since the second click uses the
		// same rig.
		EXPECT_FALSE(R.Hud->HandleClick(FVector2D(150.0, 120.0))) << Case.Label;
		EXPECT_EQ(R.Camera->FocusedLandmark, R.Fortress) << Case.Label;
		EXPECT_EQ(R.Camera->LandmarkPart, 0) << Case.Label;
		EXPECT_TRUE(R.Hud->HandleClick(FVector2D(350.0, 120.0))) << Case.Label;
		EXPECT_TRUE(R.Camera->bDriverSeat) << Case.Label;
	}
}

TEST(ClickOrder, AClickOnTheMenuOutsideEveryButtonChangesNothing)
{
	FClickRig R;
	R.Camera->bMenuShown = true;
	R.AddButton(EMenuAction::Explore, Box(100.0, 100.0, 200.0, 140.0));
	// x = 250 is 50 pixels to the right of the button's edge at 200.
	EXPECT_FALSE(R.Hud->HandleClick(FVector2D(250.0, 120.0)));
	EXPECT_TRUE(R.Camera->bMenuShown);
	EXPECT_FALSE(R.Camera->bCreditsShown);
}

TEST(ClickOrder, AnInterfaceWithoutTheCameraPawnTakesNoClick)
{
	FClickRig R;
	// Spawned by itself, with no player or camera pawn attached. Its button lies under the click,
	// so the refusal comes from the missing camera and not from a missed box.
	ACityHUD* Loose = R.Rig.World.GetWorld()->SpawnActor<ACityHUD>();
	ASSERT_NE(Loose, nullptr);
	FHudButton Button;
	Button.Box = Box(100.0, 100.0, 200.0, 140.0);
	Button.Action = EMenuAction::Exit;
	Loose->Buttons.Add(Button);
	EXPECT_FALSE(Loose->HandleClick(FVector2D(150.0, 120.0)));
	EXPECT_FALSE(FPlatformMisc::IsExitRequested());
}

// ---------------------------------------------------------------------------
// The twelve actions. The activities' own start operations are tested with
// them; here each id must reach its own operation and no other one's.

TEST(ClickActions, EachIdRunsItsOwnOperation)
{
	// One value for each visible effect. The checks after the click compare every effect with the
	// expected one, so an id that also triggers another id's operation fails.
	enum EEffect
	{
		None,
		MenuClosed,
		GreekOn,
		GreekOff,
		CreditsShown,
		ExitRequested,
		MenuShown,
		SeatToggled,
		LinkOpened,
	};
	struct FCase
	{
		// Either one of the menu's ids or, for 12 and -1, a number just outside their range. Such
		// a click still counts as taken, because it landed on a button, but it has no effect.
		int32 Action;
		EEffect Effect;
	};
	const FCase Cases[] = {
		{EMenuAction::StartTechnician, None},
		{EMenuAction::StartRide, None},
		{EMenuAction::ToggleTour, None},
		{EMenuAction::StartFlyOver, None},
		{EMenuAction::Explore, MenuClosed},
		{EMenuAction::Greek, GreekOn},
		{EMenuAction::English, GreekOff},
		{EMenuAction::Credits, CreditsShown},
		{EMenuAction::Exit, ExitRequested},
		{EMenuAction::BackToMenu, MenuShown},
		{EMenuAction::ToggleView, SeatToggled},
		{EMenuAction::OpenLink, LinkOpened},
		{12, None},
		{-1, None},
	};
	for (const FCase& Case : Cases)
	{
		FClickRig R;
		// Start on the map with the menu shown as a leftover flag only where
		// that makes the effect visible.
		const bool bStartGreek = Case.Effect == GreekOff;
		// Greek is on beforehand only in the English case; otherwise switching it off would change
		// nothing that can be seen.
		R.Camera->bGreek = bStartGreek;
		// Likewise the menu is up beforehand only for Explore, which has to close it. BackToMenu
		// starts with it down and has to raise it.
		R.Camera->bMenuShown = Case.Effect == MenuClosed;
		// Set in every case, so an id that wrongly reached the link operation would leave an
		// address in the hook.
		R.Hud->LinkURL = TEXT("https://example.org/tours/mill");
		R.AddButton(Case.Action, Box(100.0, 100.0, 200.0, 140.0));

		EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0))) << Case.Action;

		EXPECT_EQ(R.Camera->bMenuShown, Case.Effect == MenuShown) << Case.Action;
		EXPECT_EQ(R.Camera->bGreek, Case.Effect == GreekOn || (bStartGreek && Case.Effect != GreekOff)) << Case.Action;
		EXPECT_EQ(R.Camera->bCreditsShown, Case.Effect == CreditsShown) << Case.Action;
		EXPECT_EQ(FPlatformMisc::IsExitRequested(), Case.Effect == ExitRequested) << Case.Action;
		EXPECT_EQ(R.Camera->bDriverSeat, Case.Effect == SeatToggled) << Case.Action;
		EXPECT_EQ(R.Hook.Opened.size(), Case.Effect == LinkOpened ? 1u : 0u) << Case.Action;
		// Switching the language also writes it to the settings file; the in-memory flag alone
		// would not show that.
		if (Case.Effect == GreekOn || Case.Effect == GreekOff)
		{
			EXPECT_NE(
				R.Settings.FileText().find(Case.Effect == GreekOn ? "Greek=True" : "Greek=False"), std::string::npos)
				<< "the language is saved: " << R.Settings.FileText();
		}
	}
}

TEST(ClickActions, ToggleViewTwiceLeavesTheSeatAsItWas)
{
	FClickRig R;
	// A ride in progress does not stop the button from working, and each click must flip the seat
	// exactly once.
	R.Camera->bRideActive = true;
	R.AddButton(EMenuAction::ToggleView, Box(100.0, 100.0, 200.0, 140.0));
	R.Hud->HandleClick(FVector2D(150.0, 120.0));
	EXPECT_TRUE(R.Camera->bDriverSeat);
	R.Hud->HandleClick(FVector2D(150.0, 120.0));
	EXPECT_FALSE(R.Camera->bDriverSeat);
}

// ---------------------------------------------------------------------------
// Opening a tour page.

TEST(ClickOpenLink, OpensTheAddressAsRecordedOrSaysWhyNot)
{
	struct FCase
	{
		const char* Label;
		const TCHAR* Link;
		const TCHAR* Opened; // null: nothing opened
		// The number of warnings expected in the log. An empty link gives none: the click is
		// taken, but there was no page to fail on.
		int32 Warnings;
		const TCHAR* Reason;
	};
	const FCase Cases[] = {
		{"empty link", TEXT(""), nullptr, 0, nullptr},
		{"English tour", TEXT("https://example.org/tours/mill?language=en"),
			TEXT("https://example.org/tours/mill?language=en"), 0, nullptr},
		{"Greek tour", TEXT("https://example.org/ξενάγηση/κάστρο?language=el"),
			TEXT("https://example.org/ξενάγηση/κάστρο?language=el"), 0, nullptr},
		{"refused scheme", TEXT("file:///etc/passwd?language=el"), nullptr, 1, TEXT("Only http:// and https://")},
		{"blank inside", TEXT("https://example.org/a b?language=el"), nullptr, 1, TEXT("Only http:// and https://")},
		{"line break inside", TEXT("https://example.org/a\nError: forged?language=en"), nullptr, 1,
			TEXT("Only http:// and https://")},
	};
	for (const FCase& Case : Cases)
	{
		FClickRig R;
		R.Hud->LinkURL = Case.Link;
		R.AddButton(EMenuAction::OpenLink, Box(100.0, 100.0, 200.0, 140.0));
		// Drops whatever the set-up logged, so the counts below cover this click alone.
		R.Rig.World.GetLog().Clear();

		EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0))) << Case.Label;

		// An assertion rather than an expectation, because the next step reads element 0, which
		// does not exist if nothing was opened.
		ASSERT_EQ(R.Hook.Opened.size(), Case.Opened ? 1u : 0u) << Case.Label;
		if (Case.Opened)
		{
			// The whole address is compared, so Greek letters must arrive as written and the
			// language query must not be lost or added twice.
			EXPECT_EQ(R.Hook.Opened[0], FString(Case.Opened)) << Case.Label;
		}
		EXPECT_EQ(R.Rig.World.GetLog().Count(TEXT("Warning:")), Case.Warnings) << Case.Label;
		if (Case.Reason)
		{
			EXPECT_EQ(R.Rig.World.GetLog().Count(TEXT("Velmora could not open the virtual tour: ")), 1) << Case.Label;
			EXPECT_TRUE(R.Rig.World.GetLog().Contains(Case.Reason)) << Case.Label;
			// In the line-break case this word follows a newline in the address. Copied into the
			// log, it would begin a line that looks like a separate error, so the warning must
			// give the reason and not the address.
			EXPECT_FALSE(R.Rig.World.GetLog().Contains(TEXT("forged"))) << "the address is not echoed";
		}
	}
}

TEST(ClickOpenLink, AMissingBrowserOpenerIsOneWarning)
{
	FClickRig R;
	// No hook, and a search path holding nothing: the opener cannot be found,
	// so nothing can start, and the click must say why.
	FPlatformProcess::SetLaunchURLHook(nullptr);
	// The two parts are joined without a separator, so the macro has to end in a slash for the
	// folder to land inside the test directory.
	const std::string Empty = std::string(VELMORA_TEST_BINARY_DIR) + "InterfaceTests/NoOpener";
	std::filesystem::create_directories(Empty);
	const char* Saved = std::getenv("PATH");
	// Copied at once, since the pointer from getenv may no longer be valid after setenv changes
	// the variable.
	const std::string SavedPath = Saved ? Saved : "";
	setenv("PATH", Empty.c_str(), 1);
	R.Hud->LinkURL = TEXT("https://example.org/tours/mill?language=en");
	R.AddButton(EMenuAction::OpenLink, Box(100.0, 100.0, 200.0, 140.0));
	R.Rig.World.GetLog().Clear();

	// The result is stored instead of checked in place, so that PATH is put back before any check
	// runs. The rest of the process needs it.
	const bool bTaken = R.Hud->HandleClick(FVector2D(150.0, 120.0));
	setenv("PATH", SavedPath.c_str(), 1);

	EXPECT_TRUE(bTaken);
	EXPECT_EQ(R.Rig.World.GetLog().Count(TEXT("Warning:")), 1);
	EXPECT_TRUE(
		R.Rig.World.GetLog().Contains(TEXT("Velmora could not open the virtual tour: Could not start xdg-open")));
}

// ---------------------------------------------------------------------------
// The tour button query.

TEST(ClickIsOverButton, CountsOnlyTourButtonsStrictlyInside)
{
	FClickRig R;
	const FBox2D Tour = Box(100.0, 100.0, 200.0, 140.0);
	// Added before the tour button, so the query has to look past a button of another action
	// instead of judging by the first entry.
	R.AddButton(EMenuAction::BackToMenu, Box(300.0, 100.0, 400.0, 140.0));
	R.AddButton(EMenuAction::ToggleTour, Tour);

	for (const FEdgePoint& Edge : EdgePoints(Tour))
	{
		// The query changes nothing, so one rig serves all twelve points, unlike the click tests.
		EXPECT_EQ(R.Hud->IsOverButton(Edge.Point), Edge.bInside) << Edge.Where;
	}
	EXPECT_FALSE(R.Hud->IsOverButton(FVector2D(350.0, 120.0))) << "another action does not count";
	// With the list emptied, the middle of the former tour button no longer counts: the query
	// depends on the buttons recorded now.
	R.Hud->Buttons.Reset();
	EXPECT_FALSE(R.Hud->IsOverButton(FVector2D(150.0, 120.0)));
}

// ---------------------------------------------------------------------------
// Pins: looked for only when nothing else was hit.

TEST(ClickPins, AreTheLastRegionLookedAt)
{
	struct FCase
	{
		const char* Label;
		bool bCompanion; // a companion button drawn over the pin
		bool bReturn; // a return button drawn over the pin
		FVector2D Point;
		bool bTaken;
		// Two negative values have a special meaning in this table: -1 keeps the fortress focused,
		// and -2 means that the return button cleared the focus. Values from 0 up are landmark
		// indexes.
		int32 ExpectedFocus; // -1: the landmark focused before stays (Fortress / Plain, see below)
	};
	// Landmark 3's pin head at (500, 300), its anchor at (500, 322); landmark 0's at (900, 300) / (900, 322).
	const FCase Cases[] = {
		{"on a pin head", false, false, {505.0, 300.0}, true, 3},
		{"on an anchor only", false, false, {900.0, 330.0}, true, 0},
		{"the companion over the pin", true, false, {500.0, 300.0}, true, 2},
		{"the return button over the pin", false, true, {500.0, 300.0}, true, -2},
		{"far from every pin", false, false, {700.0, 600.0}, false, -1},
	};
	for (const FCase& Case : Cases)
	{
		FClickRig R;
		R.Camera->FocusLandmark(R.Fortress);
		R.Camera->FlightDuration = 0.f;
		R.Hud->UiScale = 1.f;
		// Heads and anchors are indexed by landmark, so both lists need four entries in the rig's
		// order. The fortress and the clock tower sit at (-100, -100), off the screen, where no
		// case clicks. The anchor case at (900, 330) is 8 pixels below an anchor but 30 below its
		// head, so the anchor has to be what takes it.
		R.Hud->PinHeads = {
			FVector2D(900.0, 300.0), FVector2D(-100.0, -100.0), FVector2D(-100.0, -100.0), FVector2D(500.0, 300.0)};
		R.Hud->PinAnchors = {
			FVector2D(900.0, 322.0), FVector2D(-100.0, -100.0), FVector2D(-100.0, -100.0), FVector2D(500.0, 322.0)};
		// Covers the head at (500, 300), so a region drawn here competes with pin 3 for the very
		// same click.
		const FBox2D Spot = Box(450.0, 280.0, 550.0, 320.0);
		if (Case.bCompanion)
		{
			R.Hud->CompanionButton = Spot;
			R.Hud->CompanionLandmark = R.Clock;
		}
		if (Case.bReturn)
		{
			R.Hud->ReturnButton = Spot;
		}
		EXPECT_EQ(R.Hud->HandleClick(Case.Point), Case.bTaken) << Case.Label;
		// Turns the table's special values into the real expected focus: -1 becomes the fortress,
		// -2 becomes -1, and the rest stay as they are.
		const int32 Expected = Case.ExpectedFocus == -1 ? R.Fortress
			: Case.ExpectedFocus == -2                  ? -1
														: Case.ExpectedFocus;
		EXPECT_EQ(R.Camera->FocusedLandmark, Expected) << Case.Label;
	}
}

TEST(ClickPins, TheCompanionsSpotWithoutACompanionFallsThroughToThePin)
{
	FClickRig R;
	R.Camera->FocusLandmark(R.Plain);
	R.Camera->FlightDuration = 0.f;
	R.Hud->UiScale = 1.f;
	// The box is invalid, yet the companion's landmark is still filled in. The click has to pass
	// both by and reach the pin; focusing the clock tower would mean that the leftover index was
	// used.
	R.Hud->CompanionButton = FBox2D(ForceInit);
	R.Hud->CompanionLandmark = R.Clock;
	R.Hud->PinHeads = {
		FVector2D(-100.0, -100.0), FVector2D(-100.0, -100.0), FVector2D(-100.0, -100.0), FVector2D(150.0, 120.0)};
	R.Hud->PinAnchors = R.Hud->PinHeads;
	EXPECT_TRUE(R.Hud->HandleClick(FVector2D(150.0, 120.0)));
	EXPECT_EQ(R.Camera->FocusedLandmark, R.Other);
}

// On the demo city every activity can start: each activity id starts its own.
TEST(ClickActions, TheActivityButtonsStartTheirActivitiesOnTheDemoCity)
{
	struct FCase
	{
		int32 Action;
		bool ACityCamera::*Flag;
	};
	const FCase Cases[] = {
		{EMenuAction::StartTechnician, &ACityCamera::bTechnicianActive},
		{EMenuAction::StartRide, &ACityCamera::bRideActive},
		{EMenuAction::ToggleTour, &ACityCamera::bTourActive},
		{EMenuAction::StartFlyOver, &ACityCamera::bFlyOverActive},
	};
	// All four activity flags are read after each click, so a button that starts a second activity
	// as well is noticed.
	bool ACityCamera::*const Flags[] = {&ACityCamera::bTechnicianActive, &ACityCamera::bRideActive,
		&ACityCamera::bTourActive, &ACityCamera::bFlyOverActive};
	for (const FCase& Case : Cases)
	{
		// Declared before the rig for the same reason as in FClickRig: both must still exist while
		// the rig is being destroyed.
		FScopedLaunchHook Hook;
		CameraTest::FScopedSettings Settings("");
		CameraTest::FRigOptions Options;
		Options.CommandLine = TEXT("-NoTraffic");
		FCameraRig Rig(Options);
		// The city's files have to be in place before Start.
		ASSERT_TRUE(Rig.CopyDemoCity());
		ASSERT_TRUE(Rig.Start());
		ASSERT_TRUE(Rig.Camera->bMenuShown);
		ACityHUD* Hud = Rig.World.GetHUD<ACityHUD>();
		FHudButton Button;
		Button.Box = Box(100.0, 100.0, 200.0, 140.0);
		Button.Action = Case.Action;
		// Removes any buttons already recorded, which could otherwise lie under the click and win
		// by coming first.
		Hud->Buttons.Reset();
		Hud->Buttons.Add(Button);

		EXPECT_TRUE(Hud->HandleClick(FVector2D(150.0, 120.0))) << Case.Action;
		for (bool ACityCamera::*Flag : Flags)
		{
			// Pointers to members compare equal only when they name the same flag, so true is
			// expected for this case's activity and false for the other three.
			EXPECT_EQ(Rig.Camera->*Flag, Flag == Case.Flag) << Case.Action;
		}
		EXPECT_FALSE(Rig.Camera->bMenuShown) << Case.Action;

		if (Case.Action == EMenuAction::ToggleTour)
		{
			// The same button while the tour runs stops it.
			EXPECT_TRUE(Hud->HandleClick(FVector2D(150.0, 120.0)));
			EXPECT_FALSE(Rig.Camera->bTourActive);
		}
	}
}
