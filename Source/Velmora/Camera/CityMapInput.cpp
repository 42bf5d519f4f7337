// Map input: the gamepad's virtual inputs, exploring the map with mouse, keys
// and pad, and the keyboard and gamepad selection of the interface's buttons.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Interface/CityHUD.h"

#include <cmath>
#include <iterator>

namespace
{
	// The landmark keys focus landmarks 0 to 11 in this order.
	constexpr FKey LandmarkKeys[] = {EKeys::One, EKeys::Two, EKeys::Three, EKeys::Four, EKeys::Five, EKeys::Six,
		EKeys::Seven, EKeys::Eight, EKeys::Nine, EKeys::Zero, EKeys::Hyphen, EKeys::Equals};

	// Besides the landmark keys, these stop a running tour when pressed.
	constexpr FKey TourStopKeys[] = {
		EKeys::SpaceBar, EKeys::Escape, EKeys::Enter, EKeys::Home, EKeys::BackSpace, EKeys::Tab, EKeys::T};

	// Sticks rest a little off centre; the comparison stays in single
	// precision so that a reading of exactly 0.14 counts as rest.
	constexpr float StickDeadZone = 0.14f;
	constexpr float RepeatDeflection = 0.6f;
	constexpr float RepeatInterval = 0.26f;
	constexpr float TriggerActivity = 0.3f;
	// The selection highlight goes when the mouse moves more than 6 pixels.
	constexpr double SelectionMouseSlackSquared = 36.0;

	float AfterDeadZone(float Value)
	{
		return FMath::Abs(Value) > StickDeadZone ? Value : 0.f;
	}

	float Held(const APlayerController* Controller, FKey Key)
	{
		return Controller->IsInputKeyDown(Key) ? 1.f : 0.f;
	}

	bool AnyPressed(const APlayerController* Controller, const FKey* Keys, int32 Count)
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (Controller->WasInputKeyJustPressed(Keys[Index]))
			{
				return true;
			}
		}
		return false;
	}
} // namespace

bool ACityCamera::PollGamepad(APlayerController* Controller, float DeltaSeconds)
{
	PadSteer = PadThrottle = PadBrake = 0.f;
	PadStrafe = PadForward = PadTurn = PadTilt = PadZoom = 0.f;
	PadMenuStep = PadMenuRepeat = 0;
	bPadConfirm = bPadBack = bPadMenu = bPadToggle = bPadPrevious = bPadNext = false;
	if (!Controller)
	{
		return false;
	}

	// 1. Sticks, triggers, buttons.
	const float LeftX = Controller->GetInputAnalogKeyState(EKeys::Gamepad_LeftX);
	const float LeftY = Controller->GetInputAnalogKeyState(EKeys::Gamepad_LeftY);
	const float LeftTrigger = Controller->GetInputAnalogKeyState(EKeys::Gamepad_LeftTriggerAxis);
	const float RightTrigger = Controller->GetInputAnalogKeyState(EKeys::Gamepad_RightTriggerAxis);
	const bool bPadLeft = Controller->IsInputKeyDown(EKeys::Gamepad_DPad_Left);
	const bool bPadRight = Controller->IsInputKeyDown(EKeys::Gamepad_DPad_Right);
	PadStrafe = AfterDeadZone(LeftX);
	PadForward = AfterDeadZone(LeftY);
	PadTurn = AfterDeadZone(Controller->GetInputAnalogKeyState(EKeys::Gamepad_RightX));
	PadTilt = AfterDeadZone(Controller->GetInputAnalogKeyState(EKeys::Gamepad_RightY));
	PadSteer = bPadLeft ? -1.f : bPadRight ? 1.f : PadStrafe;
	PadThrottle = FMath::Max(Held(Controller, EKeys::Gamepad_FaceButton_Bottom), RightTrigger);
	PadBrake = FMath::Max(Held(Controller, EKeys::Gamepad_FaceButton_Left), LeftTrigger);
	PadZoom = LeftTrigger - RightTrigger;
	bPadConfirm = Controller->WasInputKeyJustPressed(EKeys::Gamepad_FaceButton_Bottom);
	bPadBack = Controller->WasInputKeyJustPressed(EKeys::Gamepad_FaceButton_Right);
	bPadMenu = Controller->WasInputKeyJustPressed(EKeys::Gamepad_Special_Right);
	bPadToggle = Controller->WasInputKeyJustPressed(EKeys::Gamepad_FaceButton_Top);
	bPadPrevious = Controller->WasInputKeyJustPressed(EKeys::Gamepad_LeftShoulder);
	bPadNext = Controller->WasInputKeyJustPressed(EKeys::Gamepad_RightShoulder);
	const bool bStepForward = Controller->WasInputKeyJustPressed(EKeys::Gamepad_DPad_Down)
		|| Controller->WasInputKeyJustPressed(EKeys::Gamepad_DPad_Right);
	const bool bStepBack = Controller->WasInputKeyJustPressed(EKeys::Gamepad_DPad_Up)
		|| Controller->WasInputKeyJustPressed(EKeys::Gamepad_DPad_Left);
	PadMenuStep = (bStepForward ? 1 : 0) - (bStepBack ? 1 : 0);

	// 2. The stick steps the selection at once, then every 0.26 s while held.
	int32 Direction = 0;
	if (FMath::Abs(LeftY) > RepeatDeflection)
	{
		Direction = LeftY > 0.f ? -1 : 1; // stick up: the previous button
	}
	else if (FMath::Abs(LeftX) > RepeatDeflection)
	{
		Direction = LeftX > 0.f ? 1 : -1;
	}
	if (Direction == 0)
	{
		PadRepeatTimer = 0.f;
	}
	else
	{
		PadRepeatTimer -= DeltaSeconds;
		if (!(PadRepeatTimer > 0.f))
		{
			PadMenuRepeat = Direction;
			PadRepeatTimer = RepeatInterval;
		}
	}

	// 3. Any use of the pad brings the selection highlight up.
	const bool bActivity = PadStrafe != 0.f || PadForward != 0.f || PadTurn != 0.f || PadTilt != 0.f
		|| LeftTrigger > TriggerActivity || RightTrigger > TriggerActivity || bPadLeft || bPadRight || PadMenuStep != 0
		|| bPadConfirm || bPadBack || bPadMenu || bPadToggle || bPadPrevious || bPadNext;

	// 4. ... and moving the mouse away from where it then was takes it down.
	float MouseX = 0.f;
	float MouseY = 0.f;
	const bool bMouseKnown = Controller->GetMousePosition(MouseX, MouseY);
	const FVector2D Mouse(MouseX, MouseY);
	if (bActivity)
	{
		bSelectionShown = true;
		if (bMouseKnown)
		{
			SelectionMouse = Mouse;
		}
	}
	else if (bSelectionShown && bMouseKnown
		&& FVector2D::DistSquared(Mouse, SelectionMouse) > SelectionMouseSlackSquared)
	{
		bSelectionShown = false;
	}
	return bMouseKnown;
}

void ACityCamera::TickExplore(APlayerController* Controller, float DeltaSeconds)
{
	if (!Controller)
	{
		return;
	}
	const float Dt = DeltaSeconds;

	// 1. The pointer and the buttons.
	float MouseX = 0.f;
	float MouseY = 0.f;
	const bool bMouseKnown = Controller->GetMousePosition(MouseX, MouseY);
	const FVector2D Mouse = bMouseKnown ? FVector2D(MouseX, MouseY) : LastMouse;
	const bool bPan =
		Controller->IsInputKeyDown(EKeys::RightMouseButton) || Controller->IsInputKeyDown(EKeys::MiddleMouseButton);
	const bool bRotate =
		Controller->IsInputKeyDown(EKeys::LeftMouseButton) && Controller->IsInputKeyDown(EKeys::LeftAlt);
	const bool bClick = bMouseKnown && !bRotate && Controller->WasInputKeyJustPressed(EKeys::LeftMouseButton);
	ACityHUD* Hud = Cast<ACityHUD>(Controller->GetHUD());

	// 2. The title menu and the credits take only clicks, their keys and the selection.
	if (bMenuShown || bCreditsShown)
	{
		LastMouse = Mouse;
		bDragging = false;
		if (bClick && Hud)
		{
			Hud->HandleClick(Mouse);
			return;
		}
		if (bCreditsShown)
		{
			if (Controller->WasInputKeyJustPressed(EKeys::Enter) || Controller->WasInputKeyJustPressed(EKeys::Escape)
				|| Controller->WasInputKeyJustPressed(EKeys::SpaceBar) || bPadConfirm || bPadBack)
			{
				bCreditsShown = false;
			}
		}
		else if (Controller->WasInputKeyJustPressed(EKeys::Enter))
		{
			StartExplore();
		}
		else
		{
			NavigateMenu(Hud, true);
		}
		return;
	}

	// 3. The view's heading on the ground, and its right.
	const double YawRadians = FMath::DegreesToRadians(static_cast<double>(MapYaw));
	const FVector2D Forward(std::cos(YawRadians), std::sin(YawRadians));
	const FVector2D Right(-Forward.Y, Forward.X);

	const float KeyForward = Held(Controller, EKeys::W) - Held(Controller, EKeys::S);
	const float KeyRight = Held(Controller, EKeys::D) - Held(Controller, EKeys::A);
	const float KeyTurn = Held(Controller, EKeys::E) - Held(Controller, EKeys::Q);
	const float KeyTilt = Held(Controller, EKeys::Up) - Held(Controller, EKeys::Down);
	const bool bWheelDown = Controller->WasInputKeyJustPressed(EKeys::MouseScrollDown);
	const bool bWheelUp = Controller->WasInputKeyJustPressed(EKeys::MouseScrollUp);

	// 4. Anything that moves the view by hand.
	const bool bNavigation = bPan || bRotate || bWheelDown || bWheelUp || Controller->IsInputKeyDown(EKeys::W)
		|| Controller->IsInputKeyDown(EKeys::A) || Controller->IsInputKeyDown(EKeys::S)
		|| Controller->IsInputKeyDown(EKeys::D) || Controller->IsInputKeyDown(EKeys::Q)
		|| Controller->IsInputKeyDown(EKeys::E) || Controller->IsInputKeyDown(EKeys::Up)
		|| Controller->IsInputKeyDown(EKeys::Down) || PadStrafe != 0.f || PadForward != 0.f || PadTurn != 0.f
		|| PadTilt != 0.f || FMath::Abs(PadZoom) > 0.1f;

	// 5. Taking the view by hand, clicking or a stop key ends the tour.
	bool bTourStopped = false;
	if (bTourActive)
	{
		const bool bStop = bNavigation || bClick || bPadBack || bPadMenu
			|| AnyPressed(Controller, LandmarkKeys, static_cast<int32>(std::size(LandmarkKeys)))
			|| AnyPressed(Controller, TourStopKeys, static_cast<int32>(std::size(TourStopKeys)));
		if (bStop)
		{
			bTourActive = false;
			TourIndex = -1;
			bTourStopped = true;
		}
	}

	// 6. The camera stops where it is; the landmark stays focused.
	if (bNavigation)
	{
		LandmarkPart = -1;
		if (FlightDuration > 0.f)
		{
			TargetFocus = MapFocus;
			TargetWidth = MapWidth;
			TargetPitch = MapPitch;
			TargetYaw = MapYaw;
			FlightDuration = 0.f;
		}
	}

	// 7. Drags. The first frame of a drag only records where it began.
	if (bMouseKnown)
	{
		int32 ViewX = 0;
		int32 ViewY = 0;
		Controller->GetViewportSize(ViewX, ViewY);
		bool bStillDragging = false;
		if (bDragging && ViewX >= 1)
		{
			const double Dx = Mouse.X - LastMouse.X;
			const double Dy = Mouse.Y - LastMouse.Y;
			if (bPan)
			{
				// The ground under the cursor follows it: a tilted view
				// foreshortens the ground by the sine of the tilt. Before the
				// first map update the tilt is still 0, where the ground is
				// edge-on and a vertical drag has no distance to cover.
				const double CmPerPixel = static_cast<double>(MapWidth) / static_cast<double>(ViewX);
				const double Sine = std::sin(FMath::DegreesToRadians(static_cast<double>(MapPitch)));
				const double Along = FMath::Abs(Sine) > 1e-3 ? Dy / Sine : 0.0;
				TargetFocus.X += CmPerPixel * (Along * Forward.X - Dx * Right.X);
				TargetFocus.Y += CmPerPixel * (Along * Forward.Y - Dx * Right.Y);
				bStillDragging = true;
			}
			else if (bRotate)
			{
				TargetYaw -= static_cast<float>(Dx) * 0.28f;
				TargetPitch += static_cast<float>(Dy) * 0.18f;
				bStillDragging = true;
			}
		}
		else
		{
			bStillDragging = bPan || bRotate;
		}
		LastMouse = Mouse;
		bDragging = bStillDragging;
	}
	else
	{
		bDragging = false;
	}

	// 8. The click that stopped the tour on the tour button must not start it again.
	if (bClick && Hud)
	{
		if (!bTourStopped || !Hud->IsOverButton(Mouse))
		{
			Hud->HandleClick(Mouse);
		}
	}

	// 9. Keys and the left stick move the focus at a speed that follows the zoom.
	const double Step = static_cast<double>(Dt) * static_cast<double>(MapWidth) * 0.52;
	const double MoveForward = static_cast<double>(KeyForward + PadForward);
	const double MoveRight = static_cast<double>(KeyRight + PadStrafe);
	TargetFocus.X += Step * (MoveForward * Forward.X + MoveRight * Right.X);
	TargetFocus.Y += Step * (MoveForward * Forward.Y + MoveRight * Right.Y);

	// 10. Turn.
	TargetYaw += (KeyTurn + PadTurn) * Dt * 68.f;

	// 11. Tilt, kept within what the views allow; the special landmarks' views look flatter.
	const float LowestPitch = FocusedLandmarkKind() != ELandmarkKind::None ? 15.f : 26.f;
	TargetPitch = FMath::Max(FMath::Min(TargetPitch + (KeyTilt + PadTilt) * Dt * 38.f, 78.f), LowestPitch);

	// 12. Zoom. The width limits are the map camera's.
	TargetWidth *= std::pow(2.2f, Dt * PadZoom);
	if (bWheelDown && !bWheelUp)
	{
		TargetWidth *= 1.19f;
	}
	else if (bWheelUp && !bWheelDown)
	{
		TargetWidth /= 1.19f;
	}

	// 13. Keys, in this order.
	if (Controller->WasInputKeyJustPressed(EKeys::Home))
	{
		Overview();
	}
	if (Controller->WasInputKeyJustPressed(EKeys::P))
	{
		bShowParking = !bShowParking;
	}
	if (Controller->WasInputKeyJustPressed(EKeys::BackSpace))
	{
		ReturnFromLandmark();
	}
	if (Controller->WasInputKeyJustPressed(EKeys::Tab) && FocusedLandmarkKind() != ELandmarkKind::None)
	{
		ViewLandmarkPart((LandmarkPart + 1) % 3);
	}
	for (int32 Index = 0; Index < static_cast<int32>(std::size(LandmarkKeys)); ++Index)
	{
		if (Controller->WasInputKeyJustPressed(LandmarkKeys[Index]))
		{
			FocusLandmark(Index);
		}
	}
	if (Controller->WasInputKeyJustPressed(EKeys::T) && !bTourActive && !bTourStopped)
	{
		StartTour();
	}

	// 14. The shoulders step through the landmarks, round at both ends.
	const int32 Count = City ? City->Landmarks.Num() : 0;
	if (Count > 0 && (bPadNext || bPadPrevious))
	{
		const bool bFocused = City->Landmarks.IsValidIndex(FocusedLandmark);
		if (bPadNext)
		{
			FocusLandmark(bFocused ? (FocusedLandmark + 1) % Count : 0);
		}
		else
		{
			FocusLandmark(bFocused ? (FocusedLandmark + Count - 1) % Count : Count - 1);
		}
	}

	// 15. The selection among the map screen's buttons.
	NavigateMenu(Hud, false);

	// 16. Back, unless this frame's input belonged to the tour or a click already showed the menu.
	if (!bTourActive && !bTourStopped && !bMenuShown)
	{
		if (bPadBack && FocusedLandmark != -1)
		{
			ReturnFromLandmark();
		}
		else if (Controller->WasInputKeyJustPressed(EKeys::Escape) || bPadBack || bPadMenu)
		{
			BackToMenu();
		}
	}
}

bool ACityCamera::NavigateMenu(ACityHUD* Hud, bool bMenuScreen)
{
	if (!Hud || Hud->Buttons.Num() == 0)
	{
		return false;
	}
	const int32 Count = Hud->Buttons.Num();
	int32 Step = PadMenuStep;
	if (Step == 0 && bMenuScreen)
	{
		Step = PadMenuRepeat; // the stick steps the selection on the menu screen only
	}
	const int32 Current = FMath::Clamp(MenuSelection, 0, Count - 1);
	MenuSelection = ((Current + Step) % Count + Count) % Count;

	if (bSelectionShown && bPadConfirm)
	{
		const FVector2D Centre = Hud->Buttons[MenuSelection].Box.GetCenter();
		return Hud->HandleClick(Centre);
	}
	return false;
}
