#pragma once

// The input state machine of a player.
//
// Events (from the host window, or injected with APlayerController::InputKey) are
// gathered in a queue. Once per frame, before anything ticks, the input pass
// consumes everything gathered since the previous pass:
//   - pressed this frame: at least one press event in the pass (counted once,
//     however many arrived);
//   - released this frame: at least one release event in the pass;
//   - held: the down state after the pass, events applied in order.
// So a wheel notch (a press and a release in the same pass) is pressed but not held,
// and several notches in one frame are one press. Events queued during a tick (for
// example injected keys) are seen by the next frame's pass.
// Axis values (sticks -1..1 with Y up positive, triggers 0..1) keep the last value
// received. The mouse position is known only while the pointer is over the viewport.

#include "Engine/Core/Array.h"
#include "Engine/Framework/InputCore.h"

struct FInputEvent
{
	enum EKind : uint8
	{
		Key,        // a key or button: Event is IE_Pressed or IE_Released (IE_Repeat is ignored)
		Axis,       // an analog value: Value
		MouseMove,  // the pointer is at (X, Y) in viewport pixels
		MouseLeave, // the pointer left the viewport
	};

	EKind Kind = Key;
	FKey InputKey;
	EInputEvent Event = IE_Pressed;
	float Value = 0.0f;
	float X = 0.0f;
	float Y = 0.0f;

	static FInputEvent MakeKey(FKey InKey, EInputEvent InEvent, float Amount = 1.0f)
	{
		FInputEvent E;
		E.Kind = Key;
		E.InputKey = InKey;
		E.Event = InEvent;
		E.Value = Amount;
		return E;
	}
	static FInputEvent MakeAxis(FKey InKey, float InValue)
	{
		FInputEvent E;
		E.Kind = Axis;
		E.InputKey = InKey;
		E.Event = IE_Axis;
		E.Value = InValue;
		return E;
	}
	static FInputEvent MakeMouseMove(float InX, float InY)
	{
		FInputEvent E;
		E.Kind = MouseMove;
		E.X = InX;
		E.Y = InY;
		return E;
	}
	static FInputEvent MakeMouseLeave()
	{
		FInputEvent E;
		E.Kind = MouseLeave;
		return E;
	}
};

class FPlayerInput
{
public:
	FPlayerInput();

	// Gathers an event for the next pass.
	void QueueEvent(const FInputEvent& Event) { Pending.Add(Event); }
	int32 NumQueuedEvents() const { return Pending.Num(); }
	// The input pass: consumes every gathered event.
	void RunInputPass();
	// Forgets every state (all keys up, axes 0, mouse unknown) and the queue.
	void Reset();

	bool IsDown(FKey Key) const;
	bool WasJustPressed(FKey Key) const;
	bool WasJustReleased(FKey Key) const;
	// Axis keys: the last value. Buttons: 1 while held, else 0.
	float GetAnalogValue(FKey Key) const;

	// Pixels in the viewport; false (outputs untouched) when the pointer is not over
	// the viewport or the viewport is 0 wide or high.
	bool GetMousePosition(float& OutX, float& OutY) const;
	void SetViewportSize(int32 InSizeX, int32 InSizeY) { SizeX = InSizeX; SizeY = InSizeY; }
	// The last pointer position and whether the pointer is over the viewport at all.
	bool GetRawMousePosition(float& OutX, float& OutY) const
	{
		OutX = MouseX;
		OutY = MouseY;
		return bMouseInside;
	}

private:
	struct FKeyState
	{
		bool bDown = false;
		bool bPressed = false;
		bool bReleased = false;
		float Value = 0.0f;
	};
	const FKeyState* Find(FKey Key) const;

	TArray<FKeyState> States; // indexed by key code
	TArray<FInputEvent> Pending;
	bool bMouseInside = false;
	float MouseX = 0.0f;
	float MouseY = 0.0f;
	int32 SizeX = 0;
	int32 SizeY = 0;
};
