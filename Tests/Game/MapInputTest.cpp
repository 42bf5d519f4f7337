// Map input on the camera rig (hand-made city, 1 km north and 1.5 km east
// half-extents): the gamepad's virtual inputs (dead zone, stick repeat, the
// selection highlight), drags, held keys, wheel and pad zoom, the tilt limits,
// the key table, the shoulders, the end of the tour, the menu and credits
// keys, and the selection among the interface's buttons.
//
// Most cases drive one explore frame by hand (input pass, PollGamepad,
// TickExplore) so that the interface's button records stay as the test set
// them; a few run whole frames of the program to show the wiring.

#include "CameraTestRig.h"

#include "Engine/Core/PlatformProcess.h"
#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using CameraTest::ExpectNear;
using CameraTest::FCameraRig;
using CameraTest::FRigOptions;

namespace
{
	constexpr float Dt = 1.f / 60.f;

	// Drives the camera with no window. Press, Release, Axis and Mouse only queue events; nothing
	// reaches the camera until an input pass runs, through Frame or a direct call. A test
	// therefore queues the whole input of a frame first, runs the frame, then reads the camera's
	// public fields.
	struct FInputRig
	{
		explicit FInputRig(int32 LandmarkCount = 4)
		{
			EXPECT_TRUE(Rig.Start());
			Rig.LoadHandMadeCity(100000.0, 150000.0);
			// 0 and 1 ordinary, 2 the mill, 3 the fortress, then ordinary ones.
			const TCHAR* Ids[] = {TEXT("way/40"), TEXT("way/41"), TEXT(VELMORA_ID_MILL), TEXT(VELMORA_ID_FORTRESS)};
			// The first four take the fixed ids, so index 2 and 3 are the special landmarks the
			// tilt and Tab cases rely on. Later ones get made-up ids: index 4 is node/104, index
			// 11 is node/111. Positions step along a diagonal, from (-40000, 20000) to (15000,
			// -13000) at index 11, within the city's half-extents.
			for (int32 I = 0; I < LandmarkCount; ++I)
			{
				const FString Id = I < 4 ? FString(Ids[I]) : FString::Printf(TEXT("node/%d"), 100 + I);
				Rig.AddLandmark(*Id, FVector(-40000.0 + 5000.0 * I, 20000.0 - 3000.0 * I, 0.0));
			}
			Camera = Rig.Camera;
			Controller = Rig.World.GetPlayerController();
			Hud = Rig.World.GetHUD<ACityHUD>();
			// EXPECT rather than ASSERT, because a fatal assertion returns from the function and
			// cannot be used in a constructor. A null pointer is reported here, but the lines
			// below still run and dereference it.
			EXPECT_NE(Controller, nullptr);
			EXPECT_NE(Hud, nullptr);
			// With the menu up the explore frame takes no map input, so cases start on the map and
			// the menu cases switch it on themselves.
			Camera->bMenuShown = false;
			// The hook swallows any request to open a web page, so pressing a button in a test
			// starts no browser. It is shared by the whole process, which is why the destructor
			// has to take it out again.
			FPlatformProcess::SetLaunchURLHook([](const FString&) {});
		}
		~FInputRig() { FPlatformProcess::SetLaunchURLHook(nullptr); }

		FPlayerInput& Input() { return Controller->GetPlayerInput(); }
		void Press(FKey Key) { Input().QueueEvent(FInputEvent::MakeKey(Key, IE_Pressed, 1.f)); }
		void Release(FKey Key) { Input().QueueEvent(FInputEvent::MakeKey(Key, IE_Released, 0.f)); }
		// Both events land in the same input pass. The key still counts as pressed in that frame
		// although it is up by the end of it; use Press alone where a key has to stay held.
		void Tap(FKey Key)
		{
			Press(Key);
			Release(Key);
		}
		// The value stays in force until another event for the same axis, so one call is enough
		// for a stick held over many frames, and rest needs an explicit 0.
		void Axis(FKey Key, float Value) { Input().QueueEvent(FInputEvent::MakeAxis(Key, Value)); }
		void Mouse(float X, float Y) { Input().QueueEvent(FInputEvent::MakeMouseMove(X, Y)); }
		void MouseLeave() { Input().QueueEvent(FInputEvent::MakeMouseLeave()); }

		// One explore frame as the pawn's tick runs it, without the map update.
		void Frame(float DeltaSeconds = Dt)
		{
			// The order matters: PollGamepad reads the key state this pass produces, and
			// TickExplore reads the Pad fields PollGamepad fills. As the map update is left out, a
			// frame changes the Target values while MapFocus and MapWidth stay where they were, so
			// tests can compare targets exactly.
			Input().RunInputPass();
			Camera->PollGamepad(Controller, DeltaSeconds);
			Camera->TickExplore(Controller, DeltaSeconds);
		}

		// The camera at a pose at once, targets on it, no flight.
		void Place(const FVector& Focus, float Width, float Pitch, float Yaw)
		{
			// A flight still running, for instance after FocusLandmark, would steer the camera
			// along its own path instead of to the pose set here.
			Camera->FlightDuration = 0.f;
			Camera->TargetFocus = Focus;
			Camera->TargetWidth = Width;
			Camera->TargetPitch = Pitch;
			Camera->TargetYaw = Yaw;
			Camera->UpdateMapCamera(1.f, 0.f);
		}

		// Returns the button's index, the number MenuSelection counts in. Boxes are 100 by 40
		// pixels, so tops 48 apart leave a gap of 8 and no click can fall in two buttons.
		int32 AddButton(int32 Action, double Left, double Top)
		{
			FHudButton Button;
			Button.Box = FBox2D(FVector2D(Left, Top), FVector2D(Left + 100.0, Top + 40.0));
			Button.Action = Action;
			return Hud->Buttons.Add(Button);
		}

		FCameraRig Rig;
		// These three point into Rig, which owns the world; they are valid for as long as this
		// object lives.
		ACityCamera* Camera = nullptr;
		APlayerController* Controller = nullptr;
		ACityHUD* Hud = nullptr;
	};
} // namespace

// ---------------------------------------------------------------------------
// The gamepad's virtual inputs.

TEST(MapInputPad, TheDeadZoneIsComparedInSinglePrecision)
{
	struct FCase
	{
		float Value;
		float Expected;
	};
	// 0.14f is a little above the double 0.14: only a float comparison keeps it at rest.
	const FCase Cases[] = {
		{0.f, 0.f},
		{0.14f, 0.f},
		{-0.14f, 0.f},
		{std::nextafter(0.14f, 1.f), std::nextafter(0.14f, 1.f)},
		{-0.15f, -0.15f},
		{0.6f, 0.6f},
		{1.f, 1.f},
	};
	const FKey Sticks[] = {EKeys::Gamepad_LeftX, EKeys::Gamepad_LeftY, EKeys::Gamepad_RightX, EKeys::Gamepad_RightY};
	// Paired with Sticks by index: the axis in Sticks[S] must arrive in the field Inputs[S]. Keep
	// both lists in the same order.
	float ACityCamera::*const Inputs[] = {
		&ACityCamera::PadStrafe, &ACityCamera::PadForward, &ACityCamera::PadTurn, &ACityCamera::PadTilt};
	for (int32 S = 0; S < 4; ++S)
	{
		for (const FCase& Case : Cases)
		{
			// A new rig for each value, since a highlight shown by an earlier case would otherwise
			// still be on and hide a failure of the check on bSelectionShown.
			FInputRig R;
			R.Axis(Sticks[S], Case.Value);
			R.Input().RunInputPass();
			R.Camera->PollGamepad(R.Controller, Dt);
			// Exact equality is intended. Past the dead zone the value goes through as it is, not
			// rescaled to start at zero: 0.6 stays 0.6.
			EXPECT_EQ(R.Camera->*Inputs[S], Case.Expected) << Sticks[S].ToString().ToUTF8() << " " << Case.Value;
			EXPECT_EQ(R.Camera->bSelectionShown, Case.Expected != 0.f)
				<< Sticks[S].ToString().ToUTF8() << " " << Case.Value;
		}
	}
}

TEST(MapInputPad, TriggersPassUnchangedAndButtonsFillTheDrivingInputs)
{
	FInputRig R;
	// 0.05 is well inside the sticks' dead zone of 0.14, yet must still count, because the
	// triggers have none.
	R.Axis(EKeys::Gamepad_LeftTriggerAxis, 0.05f);
	R.Axis(EKeys::Gamepad_RightTriggerAxis, 0.25f);
	R.Press(EKeys::Gamepad_FaceButton_Left);
	R.Press(EKeys::Gamepad_DPad_Right);
	R.Axis(EKeys::Gamepad_LeftX, -0.5f);
	R.Input().RunInputPass();
	R.Camera->PollGamepad(R.Controller, Dt);
	// Left trigger minus right: 0.05 - 0.25 = -0.2, where negative zooms in. The same right
	// trigger also fills the throttle, so one poll serves both map and driving.
	EXPECT_FLOAT_EQ(R.Camera->PadZoom, 0.05f - 0.25f);
	EXPECT_FLOAT_EQ(R.Camera->PadThrottle, 0.25f);
	EXPECT_FLOAT_EQ(R.Camera->PadBrake, 1.f);
	EXPECT_FLOAT_EQ(R.Camera->PadSteer, 1.f) << "the d-pad wins over the stick";
	EXPECT_FLOAT_EQ(R.Camera->PadStrafe, -0.5f);
	EXPECT_EQ(R.Camera->PadMenuStep, 1) << "d-pad right pressed steps forward";

	// Held, not pressed again: the buttons are this frame's presses only.
	R.Input().RunInputPass();
	R.Camera->PollGamepad(R.Controller, Dt);
	EXPECT_EQ(R.Camera->PadMenuStep, 0);
	EXPECT_FLOAT_EQ(R.Camera->PadSteer, 1.f);
}

TEST(MapInputPad, TheStickRepeatStepsTheMenuFourTimesInASecondAndTheMapNever)
{
	for (const bool bMenu : {true, false})
	{
		FInputRig R;
		// Nine buttons leave room for the four expected steps without wrapping back to the start,
		// so the selection's final value equals the number of steps.
		for (int32 I = 0; I < 9; ++I)
		{
			R.AddButton(EMenuAction::Explore, 100.0, 100.0 + 48.0 * I);
		}
		R.Camera->bMenuShown = bMenu;
		// Queued once; the deflection holds through all sixty frames.
		R.Axis(EKeys::Gamepad_LeftY, -0.8f); // pulled toward the player: the next button
		std::vector<int32> Steps;
		for (int32 Frame = 0; Frame < 60; ++Frame)
		{
			const int32 Before = R.Camera->MenuSelection;
			R.Frame();
			if (R.Camera->MenuSelection != Before)
			{
				Steps.push_back(Frame);
			}
		}
		if (bMenu)
		{
			// 0.26 s is 15.6 frames, so a step falls on the 16th frame after the last one. The
			// timer restarts in full at each step and drops the remainder; carrying it over would
			// put the third repeat at frame 47 (46.8 rounded up), not 48.
			EXPECT_EQ(Steps, (std::vector<int32>{0, 16, 32, 48})) << "at once, then every 0.26 s";
			EXPECT_EQ(R.Camera->MenuSelection, 4);
		}
		else
		{
			EXPECT_TRUE(Steps.empty()) << "the stick moves the map, not the selection";
		}
	}
}

TEST(MapInputPad, TheRepeatDirectionFollowsTheStickAndRestartsAtRest)
{
	struct FCase
	{
		const char* Label;
		float X;
		float Y;
		int32 Expected;
	};
	// Stick up is positive Y but means the previous button, so the vertical sign is reversed while
	// the horizontal one is not. The deflection must exceed 0.6. In the last case X alone would
	// give -1 and is even the larger of the two, but Y decides and gives 1.
	const FCase Cases[] = {
		{"up: previous", 0.f, 0.8f, -1},
		{"down: next", 0.f, -0.8f, 1},
		{"right: next", 0.8f, 0.f, 1},
		{"left: previous", -0.8f, 0.f, -1},
		{"exactly 0.6: none", 0.6f, -0.6f, 0},
		{"the vertical wins", -0.9f, -0.7f, 1},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		R.Axis(EKeys::Gamepad_LeftX, Case.X);
		R.Axis(EKeys::Gamepad_LeftY, Case.Y);
		R.Input().RunInputPass();
		R.Camera->PollGamepad(R.Controller, Dt);
		EXPECT_EQ(R.Camera->PadMenuRepeat, Case.Expected) << Case.Label;
	}

	FInputRig R;
	R.Axis(EKeys::Gamepad_LeftY, 0.9f);
	R.Input().RunInputPass();
	R.Camera->PollGamepad(R.Controller, Dt);
	// No input pass in between: the axis still reads 0.9 and just one sixtieth of a second has
	// gone by, far short of 0.26 s. PadMenuRepeat holds the step for one poll, not a lasting
	// direction.
	R.Camera->PollGamepad(R.Controller, Dt);
	EXPECT_EQ(R.Camera->PadMenuRepeat, 0) << "held: waits for the interval";
	R.Axis(EKeys::Gamepad_LeftY, 0.f);
	R.Input().RunInputPass();
	R.Camera->PollGamepad(R.Controller, Dt);
	// Rest clears the wait. Without that, a quick second flick within 0.26 s of the first would be
	// lost.
	EXPECT_FLOAT_EQ(R.Camera->PadRepeatTimer, 0.f);
	R.Axis(EKeys::Gamepad_LeftY, 0.9f);
	R.Input().RunInputPass();
	R.Camera->PollGamepad(R.Controller, Dt);
	EXPECT_EQ(R.Camera->PadMenuRepeat, -1) << "a new deflection steps at once";
}

TEST(MapInputPad, TheSelectionHighlightGoesWhenTheMouseMovesMoreThanSixPixels)
{
	struct FCase
	{
		float Dx;
		float Dy;
		bool bShown;
	};
	// The limit is on the straight-line distance and 6 itself still counts as resting. (5, 5) is
	// 7.07 pixels away and hides the highlight though neither axis passes 6; (4, 4) is 5.66 and
	// keeps it.
	const FCase Cases[] = {{6.f, 0.f, true}, {0.f, -6.f, true}, {7.f, 0.f, false}, {5.f, 5.f, false}, {4.f, 4.f, true}};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		R.Mouse(500.f, 400.f);
		// Left held on purpose. In the second poll the d-pad is still down, but only a fresh press
		// may show the highlight; if holding did, it would come back in the cases that expect it
		// gone.
		R.Press(EKeys::Gamepad_DPad_Down);
		R.Input().RunInputPass();
		R.Camera->PollGamepad(R.Controller, Dt);
		ASSERT_TRUE(R.Camera->bSelectionShown);
		EXPECT_EQ(R.Camera->SelectionMouse, FVector2D(500.0, 400.0));

		R.Mouse(500.f + Case.Dx, 400.f + Case.Dy);
		R.Input().RunInputPass();
		R.Camera->PollGamepad(R.Controller, Dt);
		EXPECT_EQ(R.Camera->bSelectionShown, Case.bShown) << Case.Dx << ", " << Case.Dy;
	}

	// Without a known mouse position the highlight stays.
	FInputRig R;
	R.Camera->bSelectionShown = true;
	// Set away from the origin so the case can fail: an unknown position mistaken for (0, 0) would
	// be about 14 pixels off and would hide the highlight.
	R.Camera->SelectionMouse = FVector2D(10.0, 10.0);
	R.MouseLeave();
	R.Input().RunInputPass();
	EXPECT_FALSE(R.Camera->PollGamepad(R.Controller, Dt));
	EXPECT_TRUE(R.Camera->bSelectionShown);
}

// ---------------------------------------------------------------------------
// Drags.

struct FDragCase
{
	// Also becomes the name of the generated test, so it has to be unique and made of letters and
	// digits, with no spaces.
	const char* Label;
	float Pitch;
	float Yaw;
	float Dx;
	float Dy;
	FVector ExpectedShift; // in cm per (MapWidth / viewport width)
};

class MapInputPan : public testing::TestWithParam<FDragCase>
{
};

TEST_P(MapInputPan, TheGroundFollowsTheCursorFromTheSecondFrame)
{
	const FDragCase& Case = GetParam();
	FInputRig R;
	const FVector Start(1000.0, 2000.0, 0.0);
	R.Place(Start, 14400.f, Case.Pitch, Case.Yaw); // 10 cm per pixel at 1440 pixels
	R.Camera->TargetPitch = Case.Pitch; // an unclamped tilt, as before the first update

	R.Mouse(700.f, 400.f);
	R.Press(EKeys::RightMouseButton);
	// The press frame has no earlier position belonging to this drag, so it stores the cursor in
	// LastMouse and moves nothing. Panning at once would make the map jump by the distance from
	// wherever LastMouse was left.
	R.Frame();
	EXPECT_TRUE(R.Camera->bDragging);
	ExpectNear(R.Camera->TargetFocus, Start, 1e-9, "the first frame of a drag records only");

	R.Mouse(700.f + Case.Dx, 400.f + Case.Dy);
	R.Frame();
	EXPECT_TRUE(R.Camera->bDragging);
	ExpectNear(R.Camera->TargetFocus, Start + Case.ExpectedShift * 10.0, 1e-6, Case.Label);
	// LastMouse advances with each drag frame; otherwise the next one would apply the same
	// distance a second time.
	EXPECT_EQ(R.Camera->LastMouse, FVector2D(700.0 + Case.Dx, 400.0 + Case.Dy));
}

// A vertical move is stretched by the sine of the tilt: 10 / sin 30 = 20, 10 / sin 90 = 10. At yaw
// 90 the heading is Y, so the 20 moves from X to Y. At tilt 0 the sine is zero and the quotient
// has no bound, so the vertical part is dropped and the sideways -5 is all that remains.
INSTANTIATE_TEST_SUITE_P(Cases, MapInputPan,
	testing::Values(
		// Mouse right: the ground goes right, so the focus goes left (west at yaw 0).
		FDragCase{"RightAtYaw0", 45.f, 0.f, 10.f, 0.f, FVector(0.0, -10.0, 0.0)},
		// Mouse down at a tilt of 30 degrees: twice as far along the heading.
		FDragCase{"DownAtTilt30", 30.f, 0.f, 0.f, 10.f, FVector(20.0, 0.0, 0.0)},
		FDragCase{"DownStraightDown", 90.f, 0.f, 0.f, 10.f, FVector(10.0, 0.0, 0.0)},
		FDragCase{"DownAtYaw90", 30.f, 90.f, 0.f, 10.f, FVector(0.0, 20.0, 0.0)},
		// The tilt before the first map update: no vertical distance, no trip to a corner.
		FDragCase{"DownAtTilt0", 0.f, 0.f, 5.f, 10.f, FVector(0.0, -5.0, 0.0)}),
	[](const testing::TestParamInfo<FDragCase>& Info) { return std::string(Info.param.Label); });

TEST(MapInputDrag, AltDragRotatesAndTiltsAndTheMiddleButtonPans)
{
	FInputRig R;
	R.Place(FVector::ZeroVector, 14400.f, 40.f, 10.f);
	R.Mouse(700.f, 400.f);
	R.Press(EKeys::LeftAlt);
	R.Press(EKeys::LeftMouseButton);
	R.Frame();
	EXPECT_FLOAT_EQ(R.Camera->TargetYaw, 10.f);
	EXPECT_FALSE(R.Camera->bCreditsShown);
	R.Mouse(710.f, 405.f);
	R.Frame();
	// 0.28 degrees of yaw per pixel: 10 pixels right turn by -2.8. Tilt takes 0.18 per pixel, so 5
	// pixels down add 0.9.
	EXPECT_FLOAT_EQ(R.Camera->TargetYaw, 10.f - 2.8f);
	EXPECT_FLOAT_EQ(R.Camera->TargetPitch, 40.f + 0.9f);
	ExpectNear(R.Camera->TargetFocus, FVector::ZeroVector, 1e-9, "a rotation does not pan");
	// Alt is still held here; letting go of the mouse button alone must end the drag.
	R.Release(EKeys::LeftMouseButton);
	R.Frame();
	EXPECT_FALSE(R.Camera->bDragging);

	FInputRig M;
	M.Place(FVector::ZeroVector, 14400.f, 90.f, 0.f);
	M.Mouse(700.f, 400.f);
	M.Press(EKeys::MiddleMouseButton);
	M.Frame();
	M.Mouse(700.f, 390.f);
	M.Frame();
	// 10 pixels up at 10 cm per pixel, looking straight down: the ground follows the cursor north,
	// so the focus goes 100 cm south.
	ExpectNear(M.Camera->TargetFocus, FVector(-100.0, 0.0, 0.0), 1e-6, "middle-button pan");
}

TEST(MapInputDrag, AnUnknownMousePositionIgnoresClicksAndEndsTheDrag)
{
	FInputRig R;
	R.Place(FVector::ZeroVector, 14400.f, 45.f, 0.f);
	R.Mouse(700.f, 400.f);
	R.Press(EKeys::RightMouseButton);
	R.Frame();
	ASSERT_TRUE(R.Camera->bDragging);
	R.MouseLeave();
	R.Frame();
	EXPECT_FALSE(R.Camera->bDragging);
	// The last known position is kept when the pointer leaves, not overwritten with a placeholder.
	EXPECT_EQ(R.Camera->LastMouse, FVector2D(700.0, 400.0));

	R.AddButton(EMenuAction::ToggleView, 0.0, 0.0);
	R.Camera->LastMouse = FVector2D(50.0, 20.0); // over the button, but the pointer is outside the window
	R.Tap(EKeys::LeftMouseButton);
	R.Frame();
	EXPECT_FALSE(R.Camera->bDriverSeat);
}

// ---------------------------------------------------------------------------
// Tilt limits, held keys, zoom.

TEST(MapInputTilt, IsKeptWithinTheLimitsOfTheFocusedLandmark)
{
	struct FCase
	{
		const char* Label;
		int32 Focus; // landmark index, -1 none
		float DragDy;
		float Expected;
	};
	// At 0.18 degrees per pixel, 400 pixels ask for 72 degrees: 40 + 72 = 112 is cut to 78, and 40
	// - 72 = -32 to the lower limit, 26 in general or 15 at a special landmark. The last case ends
	// at 22, under the general limit, and shows that a special landmark really gets the wider
	// range.
	const FCase Cases[] = {
		{"none, dragged far down", -1, 400.f, 78.f},
		{"none, dragged far up", -1, -400.f, 26.f},
		{"ordinary, dragged far up", 0, -400.f, 26.f},
		{"special, dragged far up", 3, -400.f, 15.f},
		{"special, dragged far down", 2, 400.f, 78.f},
		{"special, within", 2, -100.f, 40.f - 18.f},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		if (Case.Focus >= 0)
		{
			R.Camera->FocusLandmark(Case.Focus);
		}
		// Has to follow FocusLandmark, which sets targets and may start a flight of its own; this
		// puts every case back to a tilt of 40 while keeping the landmark focused.
		R.Place(R.Camera->TargetFocus, 14400.f, 40.f, 0.f);
		R.Mouse(700.f, 450.f);
		R.Press(EKeys::LeftAlt);
		R.Press(EKeys::LeftMouseButton);
		R.Frame();
		R.Mouse(700.f, 450.f + Case.DragDy);
		R.Frame();
		EXPECT_FLOAT_EQ(R.Camera->TargetPitch, Case.Expected) << Case.Label;
	}
}

TEST(MapInputKeys, HeldKeysMoveTurnAndTiltWithTheFrameTime)
{
	struct FCase
	{
		const char* Label;
		FKey Key;
		FVector Shift; // in units of dt * width * 0.52
		float Yaw;
		float Pitch;
	};
	const FCase Cases[] = {
		{"W forward", EKeys::W, FVector(0.0, 1.0, 0.0), 90.f, 40.f},
		{"S back", EKeys::S, FVector(0.0, -1.0, 0.0), 90.f, 40.f},
		{"D right", EKeys::D, FVector(-1.0, 0.0, 0.0), 90.f, 40.f},
		{"A left", EKeys::A, FVector(1.0, 0.0, 0.0), 90.f, 40.f},
		{"E turns right", EKeys::E, FVector::ZeroVector, 90.f + 68.f * 0.25f, 40.f},
		{"Q turns left", EKeys::Q, FVector::ZeroVector, 90.f - 68.f * 0.25f, 40.f},
		{"Up tilts down", EKeys::Up, FVector::ZeroVector, 90.f, 40.f + 38.f * 0.25f},
		{"Down tilts up", EKeys::Down, FVector::ZeroVector, 90.f, 40.f - 38.f * 0.25f},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		// Yaw 90 makes forward +Y and right -X, so a move that ignored the heading would land on
		// the wrong axis.
		R.Place(FVector::ZeroVector, 10000.f, 40.f, 90.f);
		R.Press(Case.Key);
		// A quarter of a second gives easy numbers: a move of 0.25 * 10000 * 0.52 = 1300 cm, a
		// turn of 17 degrees and a tilt of 9.5. The move scales with the map width, so it covers
		// the same share of the view at any zoom.
		R.Frame(0.25f);
		ExpectNear(R.Camera->TargetFocus, Case.Shift * (0.25 * 10000.0 * 0.52), 1e-6, Case.Label);
		EXPECT_FLOAT_EQ(R.Camera->TargetYaw, Case.Yaw) << Case.Label;
		EXPECT_FLOAT_EQ(R.Camera->TargetPitch, Case.Pitch) << Case.Label;
	}
}

TEST(MapInputKeys, TheLeftStickMovesAndTheRightStickTurnsAndTilts)
{
	FInputRig R;
	R.Place(FVector::ZeroVector, 10000.f, 40.f, 0.f);
	R.Axis(EKeys::Gamepad_LeftX, 0.5f);
	R.Axis(EKeys::Gamepad_LeftY, 1.f);
	R.Axis(EKeys::Gamepad_RightX, -0.5f);
	R.Axis(EKeys::Gamepad_RightY, 0.5f);
	R.Frame(0.25f);
	const double Step = 0.25 * 10000.0 * 0.52;
	// Full forward gives 1300 cm and half strafe 650: the response is linear in the deflection.
	// The right stick at half gives -8.5 degrees of yaw and a tilt of 44.75.
	ExpectNear(R.Camera->TargetFocus, FVector(Step, 0.5 * Step, 0.0), 1e-6, "stick move");
	EXPECT_FLOAT_EQ(R.Camera->TargetYaw, -0.5f * 0.25f * 68.f);
	EXPECT_FLOAT_EQ(R.Camera->TargetPitch, 40.f + 0.5f * 0.25f * 38.f);
}

TEST(MapInputZoom, WheelNotchesAndTriggersScaleTheWidthTarget)
{
	struct FCase
	{
		const char* Label;
		bool bUp;
		bool bDown;
		float LeftTrigger;
		float Expected;
	};
	// Steps multiply rather than add, so a notch in undoes a notch out exactly. The trigger scales
	// by 2.2 for each second held: 10000 becomes 22000.
	const FCase Cases[] = {
		{"one notch down zooms out", false, true, 0.f, 10000.f * 1.19f},
		{"one notch up zooms in", true, false, 0.f, 10000.f / 1.19f},
		{"both cancel", true, true, 0.f, 10000.f},
		{"left trigger for a second", false, false, 1.f, 10000.f * 2.2f},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		R.Place(FVector::ZeroVector, 10000.f, 40.f, 0.f);
		if (Case.bUp)
		{
			R.Tap(EKeys::MouseScrollUp);
		}
		if (Case.bDown)
		{
			R.Tap(EKeys::MouseScrollDown);
		}
		R.Axis(EKeys::Gamepad_LeftTriggerAxis, Case.LeftTrigger);
		// The trigger case needs a full second for the factor to be a plain 2.2; notches do not
		// depend on the frame time.
		R.Frame(Case.LeftTrigger > 0.f ? 1.f : Dt);
		EXPECT_FLOAT_EQ(R.Camera->TargetWidth, Case.Expected) << Case.Label;
	}
}

TEST(MapInputZoom, WheelThroughTheProgramsFrames)
{
	FInputRig R;
	R.Place(FVector::ZeroVector, 10000.f, 40.f, 0.f);
	R.Rig.World.ScrollWheel(-1);
	R.Rig.World.RunFrame();
	EXPECT_FLOAT_EQ(R.Camera->TargetWidth, 11900.f);
}

TEST(MapInputKeys, NavigationStopsAFlightWhereTheCameraIs)
{
	FInputRig R;
	R.Camera->FocusLandmark(3); // the fortress: a timed flight to its first sub-view
	// Moves the flight part of the way, so the camera's own pose is different from the flight's
	// target and the checks below can tell the two apart.
	R.Camera->UpdateMapCamera(0.f, 0.4f);
	ASSERT_GT(R.Camera->FlightDuration, 0.f);
	const FVector Focus = R.Camera->MapFocus;
	const float Width = R.Camera->MapWidth;
	R.Press(EKeys::Q);
	// No time passes, so Q turns the map by nothing and the changes seen come from stopping the
	// flight. The targets take over the camera's present focus and width; left at the landmark,
	// they would go on pulling the camera there.
	R.Frame(0.f);
	EXPECT_FLOAT_EQ(R.Camera->FlightDuration, 0.f);
	EXPECT_EQ(R.Camera->LandmarkPart, -1);
	EXPECT_EQ(R.Camera->FocusedLandmark, 3) << "the landmark stays focused";
	ExpectNear(R.Camera->TargetFocus, Focus, 1e-9, "target focus");
	EXPECT_FLOAT_EQ(R.Camera->TargetWidth, Width);
}

// ---------------------------------------------------------------------------
// The key table.

TEST(MapInputKeys, TabStepsTheSubViewsOfASpecialLandmarkOnly)
{
	struct FCase
	{
		const char* Label;
		int32 Focus;
		int32 Part;
		int32 Expected;
	};
	// A special landmark has three sub-views, 0 to 2, and -1 means none is chosen. Stepping from
	// -1 gives 0 and from 2 wraps to 0; elsewhere the part stays -1.
	const FCase Cases[] = {
		{"nothing focused", -1, -1, -1},
		{"ordinary landmark", 0, -1, -1},
		{"special, from none", 3, -1, 0},
		{"special, from 0", 3, 0, 1},
		{"special, from 2 back to 0", 3, 2, 0},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		if (Case.Focus >= 0)
		{
			R.Camera->FocusLandmark(Case.Focus);
		}
		// Written after FocusLandmark, which chooses a sub-view itself for a special landmark.
		R.Camera->LandmarkPart = Case.Part;
		R.Camera->FlightDuration = 0.f;
		R.Tap(EKeys::Tab);
		R.Frame();
		EXPECT_EQ(R.Camera->LandmarkPart, Case.Expected) << Case.Label;
		EXPECT_EQ(R.Camera->FocusedLandmark, Case.Focus) << Case.Label;
	}
}

TEST(MapInputKeys, LandmarkKeysFocusByIndexAndIgnoreMissingOnes)
{
	// In the order of the keyboard's number row, so Zero is the tenth key, index 9, and Hyphen and
	// Equals are 10 and 11.
	const FKey Keys[] = {EKeys::One, EKeys::Two, EKeys::Three, EKeys::Four, EKeys::Five, EKeys::Six, EKeys::Seven,
		EKeys::Eight, EKeys::Nine, EKeys::Zero, EKeys::Hyphen, EKeys::Equals};
	for (int32 Index = 0; Index < 12; ++Index)
	{
		FInputRig Twelve(12);
		Twelve.Tap(Keys[Index]);
		Twelve.Frame();
		EXPECT_EQ(Twelve.Camera->FocusedLandmark, Index) << Keys[Index].ToString().ToUTF8();
	}
	FInputRig Eleven(11);
	Eleven.Tap(EKeys::Equals);
	Eleven.Frame();
	// Equals asks for index 11 when the last one is 10. The key is ignored, not cut to the last
	// landmark, and Hyphen still works afterwards.
	EXPECT_EQ(Eleven.Camera->FocusedLandmark, -1) << "Equals with eleven landmarks";
	Eleven.Tap(EKeys::Hyphen);
	Eleven.Frame();
	EXPECT_EQ(Eleven.Camera->FocusedLandmark, 10);
}

TEST(MapInputKeys, HomeParkingAndBackSpace)
{
	FInputRig R;
	R.Camera->FocusLandmark(0);
	R.Tap(EKeys::Home);
	R.Tap(EKeys::P);
	R.Frame();
	EXPECT_EQ(R.Camera->FocusedLandmark, -1);
	EXPECT_FLOAT_EQ(R.Camera->TargetPitch, 48.f) << "the overview";
	// P was tapped in the same frame. Home ends the handling of keys for that frame, so parking is
	// not switched; BackSpace below does not, and there P takes effect.
	EXPECT_FALSE(R.Camera->bShowParking);

	R.Camera->FocusLandmark(3);
	R.Camera->FlightDuration = 0.f;
	R.Tap(EKeys::BackSpace);
	R.Tap(EKeys::P);
	R.Frame();
	EXPECT_EQ(R.Camera->FocusedLandmark, -1);
	EXPECT_TRUE(R.Camera->bShowParking);
}

TEST(MapInputKeys, ShouldersStepThroughTheLandmarksRoundBothEnds)
{
	struct FCase
	{
		const char* Label;
		int32 Focus;
		bool bNext;
		bool bPrevious;
		int32 Expected;
	};
	// No focus is -1, which suits next (-1 + 1 = 0) but not previous: plain wrapping over four
	// landmarks would turn -2 into 2, so going back from none has to choose the last one, 3, as a
	// case of its own.
	const FCase Cases[] = {
		{"next with none: the first", -1, true, false, 0},
		{"previous with none: the last", -1, false, true, 3},
		{"next from the last wraps", 3, true, false, 0},
		{"previous from the first wraps", 0, false, true, 3},
		{"next", 1, true, false, 2},
		{"both: the right shoulder wins", 1, true, true, 2},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		if (Case.Focus >= 0)
		{
			R.Camera->FocusLandmark(Case.Focus);
		}
		if (Case.bNext)
		{
			R.Tap(EKeys::Gamepad_RightShoulder);
		}
		if (Case.bPrevious)
		{
			R.Tap(EKeys::Gamepad_LeftShoulder);
		}
		R.Frame();
		EXPECT_EQ(R.Camera->FocusedLandmark, Case.Expected) << Case.Label;
	}

	FInputRig Empty(0);
	Empty.Tap(EKeys::Gamepad_RightShoulder);
	Empty.Frame();
	EXPECT_EQ(Empty.Camera->FocusedLandmark, -1) << "no landmarks";
}

TEST(MapInputKeys, BackButtonsReturnFromALandmarkOrGoToTheMenu)
{
	struct FCase
	{
		const char* Label;
		FKey Key;
		bool bFocused;
		bool bMenu;
	};
	// B goes back one level at a time: first from the landmark to the map, then from the map to
	// the menu. Start and Escape go straight to the menu and drop the focus on the way.
	const FCase Cases[] = {
		{"B with a landmark: return", EKeys::Gamepad_FaceButton_Right, true, false},
		{"B without: the menu", EKeys::Gamepad_FaceButton_Right, false, true},
		{"Start with a landmark: the menu", EKeys::Gamepad_Special_Right, true, true},
		{"Escape with a landmark: the menu", EKeys::Escape, true, true},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		if (Case.bFocused)
		{
			R.Camera->FocusLandmark(0);
		}
		R.Tap(Case.Key);
		R.Frame();
		EXPECT_EQ(R.Camera->bMenuShown, Case.bMenu) << Case.Label;
		EXPECT_EQ(R.Camera->FocusedLandmark, -1) << Case.Label;
	}
}

// ---------------------------------------------------------------------------
// The end of the tour.

TEST(MapInputTour, WhatStopsTheTourAndWhatItsStopDoesNot)
{
	// Unscoped, so the enumerator Key shares its name with the FKey member of FCase. In the table
	// and the switch a bare Key is the enumerator; the key itself is always reached as Case.Key.
	enum EInput
	{
		Key, // tap Key
		HeldKey, // hold Key
		Click, // click at Point
	};
	struct FCase
	{
		const char* Label;
		EInput Kind;
		FKey Key;
		FVector2D Point;
		bool bStops;
		// "nothing" leaves landmark 0 focused, "overview" and "return" clear the focus, "focus 1"
		// moves it to landmark 1 and "seat" switches to the driver's seat. A new word here needs
		// its own check at the end of the loop.
		const char* Then; // what else the frame did
	};
	// Buttons: the tour button at (100, 100)-(200, 140), a view button at (300, 100)-(400, 140).
	const FCase Cases[] = {
		{"Home stops and shows the overview", Key, EKeys::Home, {}, true, "overview"},
		{"T only stops", Key, EKeys::T, {}, true, "nothing"},
		{"Escape only stops", Key, EKeys::Escape, {}, true, "nothing"},
		{"Enter", Key, EKeys::Enter, {}, true, "nothing"},
		{"SpaceBar", Key, EKeys::SpaceBar, {}, true, "nothing"},
		{"BackSpace", Key, EKeys::BackSpace, {}, true, "overview"},
		{"Tab", Key, EKeys::Tab, {}, true, "nothing"},
		{"a landmark key stops and focuses", Key, EKeys::Two, {}, true, "focus 1"},
		{"W held", HeldKey, EKeys::W, {}, true, "nothing"},
		{"the wheel", Key, EKeys::MouseScrollUp, {}, true, "nothing"},
		{"pad B only stops", Key, EKeys::Gamepad_FaceButton_Right, {}, true, "nothing"},
		{"pad Start only stops", Key, EKeys::Gamepad_Special_Right, {}, true, "nothing"},
		{"the tour button only stops", Click, EKeys::Invalid, {150.0, 120.0}, true, "nothing"},
		{"another button stops and is pressed", Click, EKeys::Invalid, {350.0, 120.0}, true, "seat"},
		{"a click elsewhere stops and is handled", Click, EKeys::Invalid, {600.0, 120.0}, true, "return"},
		{"a shoulder does not stop", Key, EKeys::Gamepad_RightShoulder, {}, false, "focus 1"},
		{"pad A does not stop; it presses the selected button", Key, EKeys::Gamepad_FaceButton_Bottom, {}, false,
			"seat"},
		{"P does not stop", Key, EKeys::P, {}, false, "nothing"},
	};
	for (const FCase& Case : Cases)
	{
		FInputRig R;
		R.Camera->FocusLandmark(0);
		R.Camera->FlightDuration = 0.f;
		R.Camera->bTourActive = true;
		R.Camera->TourIndex = 0;
		R.AddButton(EMenuAction::ToggleTour, 100.0, 100.0);
		R.AddButton(EMenuAction::ToggleView, 300.0, 100.0);
		// The return box is separate from the Buttons list. The click at (600, 120) falls inside
		// it, so "elsewhere" means outside the listed buttons, and the click is seen to work by
		// the focus being cleared.
		R.Hud->ReturnButton = FBox2D(FVector2D(550.0, 100.0), FVector2D(650.0, 140.0));
		// The highlight is not switched on here, so in the pad A case the press itself has to show
		// it before the confirm can count.
		R.Camera->MenuSelection = 1; // the view button
		R.Mouse(800.f, 600.f);
		// A quiet frame first, with the pointer away from all the boxes, so that the next frame
		// holds nothing but the input under test.
		R.Frame();
		switch (Case.Kind)
		{
		case Key:
			R.Tap(Case.Key);
			break;
		case HeldKey:
			R.Press(Case.Key);
			break;
		case Click:
			// Queued before the click, so the press is judged at the new position within the same
			// pass.
			R.Mouse(static_cast<float>(Case.Point.X), static_cast<float>(Case.Point.Y));
			R.Tap(EKeys::LeftMouseButton);
			break;
		}
		R.Frame();

		EXPECT_EQ(R.Camera->bTourActive, !Case.bStops) << Case.Label;
		EXPECT_EQ(R.Camera->TourIndex, Case.bStops ? -1 : 0) << Case.Label;
		// Escape, B and Start can open the menu when no tour runs. During a tour the press is used
		// up by the stop and must not do both.
		EXPECT_FALSE(R.Camera->bMenuShown) << Case.Label;
		const std::string Then = Case.Then;
		EXPECT_EQ(R.Camera->bDriverSeat, Then == "seat") << Case.Label;
		const int32 ExpectedFocus = Then == "overview" || Then == "return" ? -1 : Then == "focus 1" ? 1 : 0;
		EXPECT_EQ(R.Camera->FocusedLandmark, ExpectedFocus) << Case.Label;
		if (Then == "overview")
		{
			EXPECT_FLOAT_EQ(R.Camera->TargetPitch, 48.f) << Case.Label;
		}
	}
}

// ---------------------------------------------------------------------------
// The menu and the credits.

TEST(MapInputMenu, EnterClosesTheMenuAndLeavesTheCameraWhereItIs)
{
	FInputRig R;
	R.Place(FVector(3000.0, -4000.0, 0.0), 20000.f, 50.f, 12.f);
	R.Camera->bMenuShown = true;
	// A tour is set running as well: Enter has to end it, or it would move the camera away from
	// the pose checked below.
	R.Camera->bTourActive = true;
	R.Tap(EKeys::Enter);
	R.Frame();
	EXPECT_FALSE(R.Camera->bMenuShown);
	EXPECT_FALSE(R.Camera->bTourActive);
	ExpectNear(R.Camera->TargetFocus, FVector(3000.0, -4000.0, 0.0), 1e-9, "focus");
	EXPECT_FLOAT_EQ(R.Camera->TargetWidth, 20000.f);
	EXPECT_FLOAT_EQ(R.Camera->TargetPitch, 50.f);
	EXPECT_FLOAT_EQ(R.Camera->TargetYaw, 12.f);
}

TEST(MapInputMenu, EnterThroughTheProgramsFrames)
{
	FInputRig R;
	R.Camera->bMenuShown = true;
	R.Rig.World.TapKey(EKeys::Enter);
	R.Rig.World.RunFrame();
	EXPECT_FALSE(R.Camera->bMenuShown);
}

TEST(MapInputMenu, TheMenuTakesNoMapInputAndEndsADrag)
{
	FInputRig R;
	R.Place(FVector::ZeroVector, 14400.f, 40.f, 0.f);
	R.Camera->bMenuShown = true;
	// Set by hand to stand for a drag that was under way when the menu opened.
	R.Camera->bDragging = true;
	R.Mouse(300.f, 200.f);
	R.Press(EKeys::W);
	R.Press(EKeys::RightMouseButton);
	R.Tap(EKeys::One);
	R.Tap(EKeys::Escape);
	// Half a second, so that W, if it got through, would move the focus by 0.5 * 14400 * 0.52 =
	// 3744 cm and be noticed.
	R.Frame(0.5f);
	EXPECT_FALSE(R.Camera->bDragging);
	// The pointer is still tracked under the menu, so LastMouse is not stale once the menu closes.
	EXPECT_EQ(R.Camera->LastMouse, FVector2D(300.0, 200.0));
	ExpectNear(R.Camera->TargetFocus, FVector::ZeroVector, 1e-9, "focus");
	EXPECT_EQ(R.Camera->FocusedLandmark, -1);
	EXPECT_TRUE(R.Camera->bMenuShown);
}

TEST(MapInputMenu, CreditsCloseOnTheirKeysAndButtons)
{
	const FKey Keys[] = {EKeys::Enter, EKeys::Escape, EKeys::SpaceBar, EKeys::Gamepad_FaceButton_Bottom,
		EKeys::Gamepad_FaceButton_Right};
	for (const FKey Key : Keys)
	{
		FInputRig R;
		R.Camera->bMenuShown = true;
		R.Camera->bCreditsShown = true;
		R.Tap(Key);
		R.Frame();
		EXPECT_FALSE(R.Camera->bCreditsShown) << Key.ToString().ToUTF8();
		// Enter also closes the menu, so one press must not be handled twice, first by the credits
		// and then by the menu below them.
		EXPECT_TRUE(R.Camera->bMenuShown) << Key.ToString().ToUTF8() << ": back on the menu, not exploring";
	}
	FInputRig R;
	R.Camera->bCreditsShown = true;
	R.Tap(EKeys::T);
	R.Frame();
	EXPECT_TRUE(R.Camera->bCreditsShown) << "another key";
}

TEST(MapInputMenu, AClickOnTheMenuGoesToTheInterfaceOnly)
{
	FInputRig R;
	R.Camera->bMenuShown = true;
	R.AddButton(EMenuAction::Credits, 100.0, 100.0);
	R.Mouse(150.f, 120.f);
	R.Tap(EKeys::LeftMouseButton);
	R.Tap(EKeys::Enter); // the click wins; Enter is not looked at in that frame
	R.Frame();
	EXPECT_TRUE(R.Camera->bCreditsShown);
	EXPECT_TRUE(R.Camera->bMenuShown);
}

// ---------------------------------------------------------------------------
// Selection among the interface's buttons.

TEST(MapInputSelection, TheDPadStepsRoundAndConfirmClicksTheCentre)
{
	FInputRig R;
	R.Camera->bMenuShown = true;
	R.AddButton(EMenuAction::Explore, 100.0, 100.0);
	R.AddButton(EMenuAction::Credits, 100.0, 148.0);
	R.AddButton(EMenuAction::Greek, 100.0, 196.0);

	// With three buttons and the selection at 0, the steps run 0 to 2, 2 to 0, then 0 to 1. Left
	// on 1, the confirm further down lands on the Credits button.
	R.Tap(EKeys::Gamepad_DPad_Up);
	R.Frame();
	EXPECT_EQ(R.Camera->MenuSelection, 2) << "up from the first wraps to the last";
	R.Tap(EKeys::Gamepad_DPad_Down);
	R.Frame();
	EXPECT_EQ(R.Camera->MenuSelection, 0) << "down from the last wraps to the first";
	R.Tap(EKeys::Gamepad_DPad_Right);
	R.Frame();
	EXPECT_EQ(R.Camera->MenuSelection, 1);

	R.Tap(EKeys::Gamepad_FaceButton_Bottom);
	R.Frame();
	EXPECT_TRUE(R.Camera->bCreditsShown) << "A pressed the selected button";

	// A selection left beyond the buttons (another screen had more) is kept in range first.
	FInputRig S;
	S.Camera->bMenuShown = true;
	S.AddButton(EMenuAction::Explore, 100.0, 100.0);
	S.AddButton(EMenuAction::Credits, 100.0, 148.0);
	// Two buttons make 1 the highest index: 7 is first cut to 1, then up gives 0. Stepping before
	// cutting would give 6, cut to 1.
	S.Camera->MenuSelection = 7;
	S.Tap(EKeys::Gamepad_DPad_Up);
	S.Frame();
	EXPECT_EQ(S.Camera->MenuSelection, 0);
}

TEST(MapInputSelection, ConfirmNeedsTheHighlightAndButtons)
{
	FInputRig R;
	R.AddButton(EMenuAction::ToggleView, 100.0, 100.0);
	R.Camera->bSelectionShown = false;
	// PollGamepad is not run in this test, so the confirm it would report is set by hand and
	// NavigateMenu is called directly. Its result tells whether it pressed a button.
	R.Camera->bPadConfirm = true;
	EXPECT_FALSE(R.Camera->NavigateMenu(R.Hud, false)) << "no highlight shown";
	R.Camera->bSelectionShown = true;
	EXPECT_TRUE(R.Camera->NavigateMenu(R.Hud, false));
	EXPECT_TRUE(R.Camera->bDriverSeat);
	EXPECT_FALSE(R.Camera->NavigateMenu(nullptr, false));
	R.Hud->Buttons.Reset();
	// With an empty list the highest index would be -1, so NavigateMenu has to return before it
	// brings the selection into range.
	R.Camera->MenuSelection = 3;
	EXPECT_FALSE(R.Camera->NavigateMenu(R.Hud, true));
	EXPECT_EQ(R.Camera->MenuSelection, 3) << "no buttons: the selection is left alone";
}
