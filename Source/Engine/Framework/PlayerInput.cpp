/*
 * Applies queued input events to a table of key states indexed by key code. RunInputPass does the
 * applying, and the queries read what the last pass left. Key queries go through Find, which gives
 * null for an invalid or out-of-range key; they report such a key as up, not pressed and zero.
 */
#include "Engine/Framework/PlayerInput.h"

FPlayerInput::FPlayerInput()
{
	States.SetNum(static_cast<int32>(EKeyCode::Count));
}

void FPlayerInput::Reset()
{
	States.Reset();
	States.SetNum(static_cast<int32>(EKeyCode::Count));
	Pending.Reset();
	// MouseX, MouseY and the viewport size keep their values; clearing this flag is what makes the
	// position count as unknown.
	bMouseInside = false;
}

const FPlayerInput::FKeyState* FPlayerInput::Find(FKey Key) const
{
	const int32 Index = static_cast<int32>(Key.GetCode());
	return (Key.IsValid() && States.IsValidIndex(Index)) ? &States[Index] : nullptr;
}

void FPlayerInput::RunInputPass()
{
	// Pressed and released last for one pass, while bDown and Value carry over until an event
	// changes them.
	for (FKeyState& State : States)
	{
		State.bPressed = false;
		State.bReleased = false;
	}
	// Events queued while this pass runs (none today) would wait for the next one.
	TArray<FInputEvent> Events = std::move(Pending);
	Pending.Reset();
	for (const FInputEvent& Event : Events)
	{
		switch (Event.Kind)
		{
		case FInputEvent::Key:
		{
			const int32 Index = static_cast<int32>(Event.InputKey.GetCode());
			if (!Event.InputKey.IsValid() || !States.IsValidIndex(Index))
			{
				break;
			}
			FKeyState& State = States[Index];
			if (Event.Event == IE_Pressed || Event.Event == IE_DoubleClick)
			{
				State.bPressed = true;
				State.bDown = true;
				// A plain button ignores the amount: a press with 0.4 stores 1 for a button but
				// 0.4 for a 1D axis key.
				State.Value = Event.InputKey.IsAxis1D() ? Event.Value : 1.0f;
			}
			else if (Event.Event == IE_Released)
			{
				// bPressed is left alone, so a press and release in one pass end with both flags
				// set and bDown false.
				State.bReleased = true;
				State.bDown = false;
				State.Value = Event.InputKey.IsAxis1D() ? Event.Value : 0.0f;
			}
			else if (Event.Event == IE_Axis)
			{
				State.Value = Event.Value;
			}
			break;
		}
		case FInputEvent::Axis:
		{
			const int32 Index = static_cast<int32>(Event.InputKey.GetCode());
			if (Event.InputKey.IsValid() && States.IsValidIndex(Index))
			{
				// Only the value changes, so an axis event alone never makes a key count as held
				// or pressed.
				States[Index].Value = Event.Value;
			}
			break;
		}
		case FInputEvent::MouseMove:
			bMouseInside = true;
			MouseX = Event.X;
			MouseY = Event.Y;
			break;
		case FInputEvent::MouseLeave:
			bMouseInside = false;
			break;
		}
	}
}

bool FPlayerInput::IsDown(FKey Key) const
{
	const FKeyState* State = Find(Key);
	return State && State->bDown;
}

bool FPlayerInput::WasJustPressed(FKey Key) const
{
	const FKeyState* State = Find(Key);
	return State && State->bPressed;
}

bool FPlayerInput::WasJustReleased(FKey Key) const
{
	const FKeyState* State = Find(Key);
	return State && State->bReleased;
}

float FPlayerInput::GetAnalogValue(FKey Key) const
{
	const FKeyState* State = Find(Key);
	if (State == nullptr)
	{
		return 0.0f;
	}
	if (Key.IsAxis1D())
	{
		return State->Value;
	}
	return State->bDown ? 1.0f : 0.0f;
}

bool FPlayerInput::GetMousePosition(float& OutX, float& OutY) const
{
	// The size is zero until SetViewportSize is called, so every position is refused before then.
	if (!bMouseInside || SizeX <= 0 || SizeY <= 0)
	{
		return false;
	}
	if (MouseX < 0.0f || MouseY < 0.0f || MouseX >= static_cast<float>(SizeX) || MouseY >= static_cast<float>(SizeY))
	{
		return false;
	}
	OutX = MouseX;
	OutY = MouseY;
	return true;
}
