#pragma once

// APlayerController: the local player's controller. Input is polled from it (held,
// pressed this frame, analog values, mouse position), keys can be injected with
// InputKey (seen from the next frame on), and it owns the player's HUD.

#include "Engine/Framework/Controller.h"
#include "Engine/Framework/PlayerInput.h"
#include "Engine/Framework/SceneView.h"

class AHUD;
class FViewport;

enum class EMouseLockMode : uint8
{
	DoNotLock,
	LockOnCapture,
	LockAlways,
	LockInFullscreen,
};

// Input modes. SetInputMode records the mode; the frame loop hands the mouse
// settings to the host window.
struct FInputModeDataBase
{
	enum class EKind : uint8
	{
		GameOnly,
		GameAndUI,
		UIOnly,
	};
	EKind Kind = EKind::GameOnly;
	EMouseLockMode MouseLockMode = EMouseLockMode::LockOnCapture;
	bool bHideCursorDuringCapture = true;
};

struct FInputModeGameOnly : FInputModeDataBase
{
	FInputModeGameOnly() { Kind = EKind::GameOnly; }
	FInputModeGameOnly& SetConsumeCaptureMouseDown(bool) { return *this; }
};

struct FInputModeGameAndUI : FInputModeDataBase
{
	FInputModeGameAndUI()
	{
		Kind = EKind::GameAndUI;
		MouseLockMode = EMouseLockMode::DoNotLock;
	}
	FInputModeGameAndUI& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
	{
		MouseLockMode = InMouseLockMode;
		return *this;
	}
	FInputModeGameAndUI& SetHideCursorDuringCapture(bool bInHideCursor)
	{
		bHideCursorDuringCapture = bInHideCursor;
		return *this;
	}
};

struct FInputModeUIOnly : FInputModeDataBase
{
	FInputModeUIOnly()
	{
		Kind = EKind::UIOnly;
		MouseLockMode = EMouseLockMode::DoNotLock;
	}
	FInputModeUIOnly& SetLockMouseToViewportBehavior(EMouseLockMode InMouseLockMode)
	{
		MouseLockMode = InMouseLockMode;
		return *this;
	}
};

// A key event handed to InputKey.
struct FInputKeyParams
{
	FKey Key;
	EInputEvent Event = IE_Pressed;
	double Delta = 0.0;
	bool bIsGamepadOverride = false;
	FInputDeviceId InputDevice;

	FInputKeyParams() = default;
	FInputKeyParams(FKey InKey, EInputEvent InEvent, double InDelta, bool bGamepad = false,
		FInputDeviceId InDevice = FInputDeviceId())
		: Key(InKey), Event(InEvent), Delta(InDelta), bIsGamepadOverride(bGamepad), InputDevice(InDevice)
	{
	}
	bool IsGamepad() const { return bIsGamepadOverride || Key.IsGamepadKey(); }
};

// The same event as the viewport hands it on (viewport may be null).
struct FInputKeyEventArgs
{
	FViewport* Viewport = nullptr;
	FInputDeviceId InputDevice;
	FKey Key;
	EInputEvent Event = IE_Pressed;
	float AmountDepressed = 1.0f;
	bool bIsTouchEvent = false;

	FInputKeyEventArgs(FViewport* InViewport, FInputDeviceId InDevice, FKey InKey, EInputEvent InEvent,
		float InAmount = 1.0f, bool bInIsTouch = false)
		: Viewport(InViewport), InputDevice(InDevice), Key(InKey), Event(InEvent), AmountDepressed(InAmount),
		  bIsTouchEvent(bInIsTouch)
	{
	}
	bool IsGamepad() const { return Key.IsGamepadKey(); }
};

class APlayerController : public AController
{
	DECLARE_VELMORA_CLASS(APlayerController, AController)
public:
	explicit APlayerController(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// Input, as the last input pass left it.
	bool IsInputKeyDown(FKey Key) const { return PlayerInput.IsDown(Key); }
	bool WasInputKeyJustPressed(FKey Key) const { return PlayerInput.WasJustPressed(Key); }
	bool WasInputKeyJustReleased(FKey Key) const { return PlayerInput.WasJustReleased(Key); }
	float GetInputAnalogKeyState(FKey Key) const { return PlayerInput.GetAnalogValue(Key); }
	// Viewport pixels, origin top left; false, leaving X and Y untouched, when the
	// pointer is not over the viewport.
	bool GetMousePosition(float& LocationX, float& LocationY) const;
	// Drawable pixels; 0 x 0 when the world has no viewport.
	void GetViewportSize(int32& SizeX, int32& SizeY) const;

	// Injects a key event; it is gathered for the next input pass. Key events for
	// axis keys set the axis value to the amount. Returns true (the event was taken).
	bool InputKey(const FInputKeyParams& Params);
	bool InputKey(const FInputKeyEventArgs& Params);
	bool InputKey(FKey Key, EInputEvent EventType, float AmountDepressed, bool bGamepad);
	bool InputAxis(FKey Key, float Delta, float DeltaTime, int32 NumSamples, bool bGamepad);

	void SetInputMode(const FInputModeDataBase& InData) { InputMode = InData; }
	const FInputModeDataBase& GetInputMode() const { return InputMode; }
	bool bShowMouseCursor = false;

	// The HUD of this player (null until the game mode made one).
	AHUD* GetHUD() const { return MyHUD; }
	template <typename T>
	T* GetHUD() const { return Cast<T>(MyHUD); }
	// Spawns a HUD of this class (owner: this controller), replacing the old one.
	void ClientSetHUD(TSubclassOf<AHUD> NewHUDClass);
	AHUD* MyHUD = nullptr;

	// View target: the possessed pawn unless set otherwise.
	AActor* GetViewTarget() const;
	void SetViewTarget(AActor* NewViewTarget);
	// The view target's camera view now, with the viewport size.
	FSceneView GetCurrentSceneView() const;
	void GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const;
	// World point to viewport pixels; false when it lies behind the camera.
	bool ProjectWorldLocationToScreen(const FVector& WorldLocation, FVector2D& ScreenLocation,
		bool bPlayerViewportRelative = false) const;

	void Possess(APawn* InPawn) override;
	void UnPossess() override;

	FPlayerInput& GetPlayerInput() { return PlayerInput; }
	const FPlayerInput& GetPlayerInput() const { return PlayerInput; }

private:
	FPlayerInput PlayerInput;
	FInputModeDataBase InputMode;
	AActor* ViewTarget = nullptr;
};
