#pragma once

// Keys: FKey and the EKeys constants. Every constant is constant-initialised, so
// key tables built in function-local statics (or anywhere else) can use them at
// any time. A key's name is its constant's name ("SpaceBar", "Gamepad_LeftX").

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/String.h"

// Every key: name, kind. Kinds: K keyboard, M mouse button, W mouse wheel step,
// A mouse axis, G gamepad button, S gamepad axis (stick or trigger).
#define VELMORA_FOR_EACH_KEY(KEY) \
	KEY(LeftMouseButton, M) KEY(RightMouseButton, M) KEY(MiddleMouseButton, M) KEY(ThumbMouseButton, M) \
	KEY(ThumbMouseButton2, M) KEY(MouseScrollUp, W) KEY(MouseScrollDown, W) KEY(MouseX, A) KEY(MouseY, A) \
	KEY(MouseWheelAxis, A) \
	KEY(A, K) KEY(B, K) KEY(C, K) KEY(D, K) KEY(E, K) KEY(F, K) KEY(G, K) KEY(H, K) KEY(I, K) KEY(J, K) KEY(K, K) KEY(L, K) KEY(M, K) \
	KEY(N, K) KEY(O, K) KEY(P, K) KEY(Q, K) KEY(R, K) KEY(S, K) KEY(T, K) KEY(U, K) KEY(V, K) KEY(W, K) KEY(X, K) KEY(Y, K) KEY(Z, K) \
	KEY(Zero, K) KEY(One, K) KEY(Two, K) KEY(Three, K) KEY(Four, K) KEY(Five, K) KEY(Six, K) KEY(Seven, K) KEY(Eight, K) \
	KEY(Nine, K) \
	KEY(F1, K) KEY(F2, K) KEY(F3, K) KEY(F4, K) KEY(F5, K) KEY(F6, K) KEY(F7, K) KEY(F8, K) KEY(F9, K) KEY(F10, K) KEY(F11, K) \
	KEY(F12, K) \
	KEY(Up, K) KEY(Down, K) KEY(Left, K) KEY(Right, K) KEY(Home, K) KEY(End, K) KEY(PageUp, K) KEY(PageDown, K) KEY(Insert, K) \
	KEY(Delete, K) KEY(BackSpace, K) KEY(Tab, K) KEY(Escape, K) KEY(Enter, K) KEY(SpaceBar, K) KEY(Pause, K) KEY(CapsLock, K) \
	KEY(LeftShift, K) KEY(RightShift, K) KEY(LeftControl, K) KEY(RightControl, K) KEY(LeftAlt, K) KEY(RightAlt, K) \
	KEY(LeftCommand, K) KEY(RightCommand, K) \
	KEY(Hyphen, K) KEY(Equals, K) KEY(Comma, K) KEY(Period, K) KEY(Slash, K) KEY(Backslash, K) KEY(Semicolon, K) \
	KEY(Apostrophe, K) KEY(LeftBracket, K) KEY(RightBracket, K) KEY(Tilde, K) \
	KEY(NumPadZero, K) KEY(NumPadOne, K) KEY(NumPadTwo, K) KEY(NumPadThree, K) KEY(NumPadFour, K) KEY(NumPadFive, K) \
	KEY(NumPadSix, K) KEY(NumPadSeven, K) KEY(NumPadEight, K) KEY(NumPadNine, K) KEY(Multiply, K) KEY(Add, K) \
	KEY(Subtract, K) KEY(Decimal, K) KEY(Divide, K) \
	KEY(Gamepad_LeftX, S) KEY(Gamepad_LeftY, S) KEY(Gamepad_RightX, S) KEY(Gamepad_RightY, S) \
	KEY(Gamepad_LeftTriggerAxis, S) KEY(Gamepad_RightTriggerAxis, S) \
	KEY(Gamepad_DPad_Up, G) KEY(Gamepad_DPad_Down, G) KEY(Gamepad_DPad_Left, G) KEY(Gamepad_DPad_Right, G) \
	KEY(Gamepad_FaceButton_Bottom, G) KEY(Gamepad_FaceButton_Right, G) KEY(Gamepad_FaceButton_Left, G) \
	KEY(Gamepad_FaceButton_Top, G) KEY(Gamepad_LeftShoulder, G) KEY(Gamepad_RightShoulder, G) \
	KEY(Gamepad_LeftTrigger, G) KEY(Gamepad_RightTrigger, G) KEY(Gamepad_LeftThumbstick, G) \
	KEY(Gamepad_RightThumbstick, G) KEY(Gamepad_Special_Left, G) KEY(Gamepad_Special_Right, G)

enum class EKeyCode : uint16
{
	Invalid = 0,
#define VELMORA_KEY_ENUM(Name, Kind) Name,
	VELMORA_FOR_EACH_KEY(VELMORA_KEY_ENUM)
#undef VELMORA_KEY_ENUM
	Count
};

struct FKey
{
	constexpr FKey() = default;
	constexpr explicit FKey(EKeyCode InCode) : Code(InCode) {}
	// By name, ignoring letter case; an unknown name gives the invalid key.
	explicit FKey(const FName& KeyName);
	explicit FKey(const TCHAR* KeyName) : FKey(FName(KeyName)) {}

	constexpr EKeyCode GetCode() const { return Code; }
	constexpr bool IsValid() const { return Code != EKeyCode::Invalid; }
	FName GetFName() const;
	FString ToString() const { return GetFName().ToString(); }
	FString GetDisplayName() const { return ToString(); }

	bool IsMouseButton() const;     // buttons and wheel steps
	bool IsGamepadKey() const;
	bool IsAxis1D() const;          // sticks, triggers, mouse axes
	bool IsAnalog() const { return IsAxis1D(); }
	bool IsKeyboardKey() const;

	friend constexpr bool operator==(const FKey& A, const FKey& B) { return A.Code == B.Code; }
	friend constexpr bool operator!=(const FKey& A, const FKey& B) { return A.Code != B.Code; }
	friend constexpr bool operator<(const FKey& A, const FKey& B) { return A.Code < B.Code; }
	friend uint32 GetTypeHash(const FKey& Key) { return GetTypeHash(static_cast<uint16>(Key.Code)); }

private:
	EKeyCode Code = EKeyCode::Invalid;
};

struct EKeys
{
#define VELMORA_KEY_CONSTANT(Name, Kind) static constexpr FKey Name{EKeyCode::Name};
	VELMORA_FOR_EACH_KEY(VELMORA_KEY_CONSTANT)
#undef VELMORA_KEY_CONSTANT
	static constexpr FKey Invalid{EKeyCode::Invalid};

	static constexpr int32 NumKeys() { return static_cast<int32>(EKeyCode::Count) - 1; }
	// Key I of all keys (0 .. NumKeys() - 1), in declaration order.
	static constexpr FKey GetKeyByIndex(int32 Index) { return FKey(static_cast<EKeyCode>(Index + 1)); }
	static FKey GetKeyByName(const FName& Name) { return FKey(Name); }
};

// Input events, as the engine names them.
enum EInputEvent : uint8
{
	IE_Pressed = 0,
	IE_Released = 1,
	IE_Repeat = 2,
	IE_DoubleClick = 3,
	IE_Axis = 4,
	IE_MAX = 5,
};

// An input device. The default-constructed id is the default device.
struct FInputDeviceId
{
	constexpr FInputDeviceId() = default;
	static constexpr FInputDeviceId CreateFromInternalId(int32 Id) { FInputDeviceId D; D.InternalId = Id; return D; }
	constexpr int32 GetId() const { return InternalId; }
	constexpr bool IsValid() const { return InternalId >= 0; }
	friend constexpr bool operator==(const FInputDeviceId& A, const FInputDeviceId& B)
	{
		return A.InternalId == B.InternalId;
	}

private:
	int32 InternalId = 0;
};

inline constexpr FInputDeviceId INPUTDEVICEID_NONE = FInputDeviceId::CreateFromInternalId(-1);

class IPlatformInputDeviceMapper
{
public:
	static IPlatformInputDeviceMapper& Get();
	FInputDeviceId GetDefaultInputDevice() const { return FInputDeviceId(); }
};
