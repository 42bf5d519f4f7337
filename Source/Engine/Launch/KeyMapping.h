#pragma once

// SDL's keys, mouse buttons and game-controller inputs as the engine's key
// names (the names of the EKeys constants). Null means the input has no key.

#include <cstdint>

namespace VelmoraKeys
{
	// Keyboard: by key code (the character on the key cap), so letters follow
	// the user's layout as they do in the engine.
	const char* FromKeycode(int32_t SdlKeycode);
	// A key event: by key code when the layout puts a Latin letter on the key;
	// otherwise the letter and number keys are read by their place on the
	// keyboard (scan code), so that W A S D and the digits work on a Greek or
	// any other layout. Every other key goes by its key code.
	const char* FromKeyEvent(int32_t SdlKeycode, int32_t SdlScancode);
	// SDL_BUTTON_LEFT .. SDL_BUTTON_X2.
	const char* FromMouseButton(int32_t SdlButton);
	// Wheel: positive Y is away from the user.
	const char* FromWheel(int32_t WheelY);
	// SDL_CONTROLLER_BUTTON_*.
	const char* FromControllerButton(int32_t SdlButton);
	// SDL_CONTROLLER_AXIS_*: the analog key of the axis.
	const char* FromControllerAxis(int32_t SdlAxis);
	// The digital key a trigger axis also drives ("Gamepad_LeftTrigger"), or null.
	const char* TriggerButtonFromAxis(int32_t SdlAxis);
	// A raw axis value as the engine gives it: sticks -1..1 with Y up
	// positive, triggers 0..1.
	float NormalizeAxis(int32_t SdlAxis, int16_t Raw);
	// Trigger pressed as a button above this value.
	constexpr float TriggerThreshold = 0.3f;
}
