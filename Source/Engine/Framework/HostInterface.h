#pragma once

// The host window backend interface (window, events, presentation), and the null
// host used headless: a fixed drawable size and scripted events.
//
// Host events carry input in viewport pixels (drawable pixels, origin top left);
// a host that works in window coordinates scales them to drawable pixels. A mouse
// wheel notch is sent as a press followed by a release of EKeys::MouseScrollUp or
// EKeys::MouseScrollDown.

#include "Engine/Core/Array.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/PlayerController.h"
#include "Engine/Framework/PlayerInput.h"

enum class EHostEventType : uint8
{
	Input,  // Input holds a key, axis or mouse event
	Resize, // the drawable size is now Width x Height
	Quit,   // the window was closed: the loop ends after this frame
};

struct FHostEvent
{
	EHostEventType Type = EHostEventType::Input;
	FInputEvent Input;
	int32 Width = 0;
	int32 Height = 0;

	static FHostEvent MakeInput(const FInputEvent& InInput)
	{
		FHostEvent E;
		E.Input = InInput;
		return E;
	}
	static FHostEvent MakeResize(int32 InWidth, int32 InHeight)
	{
		FHostEvent E;
		E.Type = EHostEventType::Resize;
		E.Width = InWidth;
		E.Height = InHeight;
		return E;
	}
	static FHostEvent MakeQuit()
	{
		FHostEvent E;
		E.Type = EHostEventType::Quit;
		return E;
	}
};

class IHostWindow
{
public:
	virtual ~IHostWindow() = default;
	virtual const TCHAR* GetName() const = 0;

	// Appends the events that arrived since the last call.
	virtual void PumpEvents(TArray<FHostEvent>& OutEvents) = 0;
	// Drawable pixels.
	virtual FIntPoint GetDrawableSize() const = 0;
	virtual void Present() = 0;
	// The player controller's cursor and input-mode settings, applied every frame.
	virtual void SetMouseCursorVisible(bool bVisible) { (void)bVisible; }
	virtual void SetMouseLockMode(EMouseLockMode Mode, bool bHideCursorDuringCapture)
	{
		(void)Mode;
		(void)bHideCursorDuringCapture;
	}
};

class FNullHostWindow : public IHostWindow
{
public:
	explicit FNullHostWindow(int32 InSizeX = 1440, int32 InSizeY = 900) : Size(InSizeX, InSizeY) {}

	const TCHAR* GetName() const override { return TEXT("Null"); }
	void PumpEvents(TArray<FHostEvent>& OutEvents) override;
	FIntPoint GetDrawableSize() const override { return Size; }
	void Present() override { ++PresentCount; }
	void SetMouseCursorVisible(bool bVisible) override { bCursorVisible = bVisible; }
	void SetMouseLockMode(EMouseLockMode Mode, bool bHideCursorDuringCapture) override
	{
		LockMode = Mode;
		bHideCursorOnCapture = bHideCursorDuringCapture;
	}

	// Scripted events, delivered with the next PumpEvents (the next frame).
	void QueueEvent(const FHostEvent& Event) { Queue.Add(Event); }
	void PressKey(FKey Key) { QueueEvent(FHostEvent::MakeInput(FInputEvent::MakeKey(Key, IE_Pressed, 1.0f))); }
	void ReleaseKey(FKey Key) { QueueEvent(FHostEvent::MakeInput(FInputEvent::MakeKey(Key, IE_Released, 0.0f))); }
	// Press and release in the same frame.
	void TapKey(FKey Key)
	{
		PressKey(Key);
		ReleaseKey(Key);
	}
	// Positive: notches up (MouseScrollUp), negative: down.
	void ScrollWheel(int32 Notches);
	void MoveMouse(float X, float Y) { QueueEvent(FHostEvent::MakeInput(FInputEvent::MakeMouseMove(X, Y))); }
	void MouseLeave() { QueueEvent(FHostEvent::MakeInput(FInputEvent::MakeMouseLeave())); }
	void SetAxis(FKey Key, float Value) { QueueEvent(FHostEvent::MakeInput(FInputEvent::MakeAxis(Key, Value))); }
	void Resize(int32 InSizeX, int32 InSizeY) { QueueEvent(FHostEvent::MakeResize(InSizeX, InSizeY)); }
	void RequestQuit() { QueueEvent(FHostEvent::MakeQuit()); }

	int32 GetPresentCount() const { return PresentCount; }
	bool IsCursorVisible() const { return bCursorVisible; }
	EMouseLockMode GetMouseLockMode() const { return LockMode; }
	bool GetHideCursorDuringCapture() const { return bHideCursorOnCapture; }

private:
	FIntPoint Size;
	TArray<FHostEvent> Queue;
	int32 PresentCount = 0;
	bool bCursorVisible = false;
	EMouseLockMode LockMode = EMouseLockMode::LockOnCapture;
	bool bHideCursorOnCapture = true;
};
