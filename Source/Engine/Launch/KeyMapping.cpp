/*
 * Translates SDL key, mouse and controller codes into the engine's key names, and raw axis values
 * into floats. The functions keep no changing state; the name lookups return string literals,
 * which the caller must not free, or nullptr for a code without a name, so results need a check
 * before use. FromKeyEvent picks the code to look up and leaves the naming to FromKeycode. A
 * trigger has two names, one as an axis and one as a button.
 */
#include "Engine/Launch/KeyMapping.h"

#include <SDL.h>

#include <algorithm>

namespace VelmoraKeys
{
	// Letters, digits and function keys are found by their offset in a consecutive run of SDL
	// codes; the other keys go through the switch.
	const char* FromKeycode(int32_t Key)
	{
		static const char* const Letters[26] = { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N",
			"O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z" };
		static const char* const Digits[10] = { "Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight",
			"Nine" };
		static const char* const NumPad[10] = { "NumPadZero", "NumPadOne", "NumPadTwo", "NumPadThree", "NumPadFour",
			"NumPadFive", "NumPadSix", "NumPadSeven", "NumPadEight", "NumPadNine" };
		static const char* const Function[12] = { "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11",
			"F12" };
		if (Key >= SDLK_a && Key <= SDLK_z)
		{
			// SDL's letter keycodes are the lowercase characters, with or without Shift: 'c' - 'a'
			// is 2, which gives "C".
			return Letters[Key - SDLK_a];
		}
		if (Key >= SDLK_0 && Key <= SDLK_9)
		{
			return Digits[Key - SDLK_0];
		}
		if (Key >= SDLK_F1 && Key <= SDLK_F12)
		{
			// F13 and above lie outside this run and have no case below, so they yield nullptr.
			return Function[Key - SDLK_F1];
		}
		switch (Key)
		{
		// Listed one by one because SDL numbers keypad 0 after keypad 9, so an offset from
		// SDLK_KP_0 would pick wrong names.
		case SDLK_KP_0: return NumPad[0];
		case SDLK_KP_1: return NumPad[1];
		case SDLK_KP_2: return NumPad[2];
		case SDLK_KP_3: return NumPad[3];
		case SDLK_KP_4: return NumPad[4];
		case SDLK_KP_5: return NumPad[5];
		case SDLK_KP_6: return NumPad[6];
		case SDLK_KP_7: return NumPad[7];
		case SDLK_KP_8: return NumPad[8];
		case SDLK_KP_9: return NumPad[9];
		case SDLK_KP_MULTIPLY: return "Multiply";
		case SDLK_KP_PLUS: return "Add";
		case SDLK_KP_MINUS: return "Subtract";
		case SDLK_KP_PERIOD: return "Decimal";
		case SDLK_KP_DIVIDE: return "Divide";
		// Keypad Enter and both Return codes share one name, so a binding cannot tell them apart.
		case SDLK_KP_ENTER: return "Enter";
		case SDLK_RETURN: return "Enter";
		case SDLK_RETURN2: return "Enter";
		case SDLK_ESCAPE: return "Escape";
		case SDLK_BACKSPACE: return "BackSpace";
		case SDLK_TAB: return "Tab";
		case SDLK_SPACE: return "SpaceBar";
		case SDLK_UP: return "Up";
		case SDLK_DOWN: return "Down";
		case SDLK_LEFT: return "Left";
		case SDLK_RIGHT: return "Right";
		case SDLK_HOME: return "Home";
		case SDLK_END: return "End";
		case SDLK_PAGEUP: return "PageUp";
		case SDLK_PAGEDOWN: return "PageDown";
		case SDLK_INSERT: return "Insert";
		case SDLK_DELETE: return "Delete";
		case SDLK_MINUS: return "Hyphen";
		case SDLK_EQUALS: return "Equals";
		case SDLK_COMMA: return "Comma";
		case SDLK_PERIOD: return "Period";
		case SDLK_SLASH: return "Slash";
		case SDLK_BACKSLASH: return "Backslash";
		case SDLK_SEMICOLON: return "Semicolon";
		case SDLK_QUOTE: return "Apostrophe";
		case SDLK_LEFTBRACKET: return "LeftBracket";
		case SDLK_RIGHTBRACKET: return "RightBracket";
		// Named after the character this key gives with Shift on a US layout.
		case SDLK_BACKQUOTE: return "Tilde";
		case SDLK_CAPSLOCK: return "CapsLock";
		case SDLK_PAUSE: return "Pause";
		case SDLK_LSHIFT: return "LeftShift";
		case SDLK_RSHIFT: return "RightShift";
		case SDLK_LCTRL: return "LeftControl";
		case SDLK_RCTRL: return "RightControl";
		case SDLK_LALT: return "LeftAlt";
		case SDLK_RALT: return "RightAlt";
		// SDL's GUI keys are Command on macOS and the Windows key on Windows.
		case SDLK_LGUI: return "LeftCommand";
		case SDLK_RGUI: return "RightCommand";
		default: return nullptr;
		}
	}

	// Tries the letter the layout produces, then the physical position for letters and digits,
	// then the keycode as it is. On a French layout the 1 key can report '&', which FromKeycode
	// does not name, but its position still gives "One".
	const char* FromKeyEvent(int32_t Key, int32_t Scancode)
	{
		if (Key >= SDLK_a && Key <= SDLK_z)
		{
			return FromKeycode(Key);
		}
		// SDL's scan codes run A..Z, then 1..9, 0 in the keyboard's order.
		if (Scancode >= SDL_SCANCODE_A && Scancode <= SDL_SCANCODE_Z)
		{
			// Serves layouts without Latin letters, such as Cyrillic: the key at SDL_SCANCODE_D is
			// 3 past A, becomes SDLK_d and gives "D".
			return FromKeycode(SDLK_a + (Scancode - SDL_SCANCODE_A));
		}
		if (Scancode >= SDL_SCANCODE_1 && Scancode <= SDL_SCANCODE_9)
		{
			// SDL_SCANCODE_5 is 4 past SDL_SCANCODE_1, which leads to SDLK_5 and "Five".
			return FromKeycode(SDLK_1 + (Scancode - SDL_SCANCODE_1));
		}
		// Zero needs its own test: its scan code follows 9, while its keycode comes before 1.
		if (Scancode == SDL_SCANCODE_0)
		{
			return FromKeycode(SDLK_0);
		}
		return FromKeycode(Key);
	}

	const char* FromMouseButton(int32_t Button)
	{
		switch (Button)
		{
		case SDL_BUTTON_LEFT: return "LeftMouseButton";
		case SDL_BUTTON_MIDDLE: return "MiddleMouseButton";
		case SDL_BUTTON_RIGHT: return "RightMouseButton";
		case SDL_BUTTON_X1: return "ThumbMouseButton";
		case SDL_BUTTON_X2: return "ThumbMouseButton2";
		default: return nullptr;
		}
	}

	// Just the sign counts: one step up and three steps up give the same name, and 0 gives
	// nullptr.
	const char* FromWheel(int32_t WheelY)
	{
		return WheelY > 0 ? "MouseScrollUp" : WheelY < 0 ? "MouseScrollDown" : nullptr;
	}

	const char* FromControllerButton(int32_t Button)
	{
		switch (Button)
		{
		// Face buttons are named by position, so the names do not depend on the labels printed on
		// the pad.
		case SDL_CONTROLLER_BUTTON_A: return "Gamepad_FaceButton_Bottom";
		case SDL_CONTROLLER_BUTTON_B: return "Gamepad_FaceButton_Right";
		case SDL_CONTROLLER_BUTTON_X: return "Gamepad_FaceButton_Left";
		case SDL_CONTROLLER_BUTTON_Y: return "Gamepad_FaceButton_Top";
		case SDL_CONTROLLER_BUTTON_BACK: return "Gamepad_Special_Left";
		case SDL_CONTROLLER_BUTTON_START: return "Gamepad_Special_Right";
		case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "Gamepad_LeftThumbstick";
		case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "Gamepad_RightThumbstick";
		case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "Gamepad_LeftShoulder";
		case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "Gamepad_RightShoulder";
		case SDL_CONTROLLER_BUTTON_DPAD_UP: return "Gamepad_DPad_Up";
		case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "Gamepad_DPad_Down";
		case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "Gamepad_DPad_Left";
		case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "Gamepad_DPad_Right";
		default: return nullptr;
		}
	}

	const char* FromControllerAxis(int32_t Axis)
	{
		switch (Axis)
		{
		case SDL_CONTROLLER_AXIS_LEFTX: return "Gamepad_LeftX";
		case SDL_CONTROLLER_AXIS_LEFTY: return "Gamepad_LeftY";
		case SDL_CONTROLLER_AXIS_RIGHTX: return "Gamepad_RightX";
		case SDL_CONTROLLER_AXIS_RIGHTY: return "Gamepad_RightY";
		case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "Gamepad_LeftTriggerAxis";
		case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "Gamepad_RightTriggerAxis";
		default: return nullptr;
		}
	}

	// SDL reports the triggers as axes, so this supplies the button name for the same axis; how
	// far a pull counts as a press is left to the caller.
	const char* TriggerButtonFromAxis(int32_t Axis)
	{
		switch (Axis)
		{
		case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return "Gamepad_LeftTrigger";
		case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return "Gamepad_RightTrigger";
		default: return nullptr;
		}
	}

	float NormalizeAxis(int32_t Axis, int16_t Raw)
	{
		// An int16 reaches -32768, and dividing that by 32767 falls just below -1. The clamp makes
		// the range symmetric, so the negated Y values stay within it too.
		const float V = std::clamp(float(Raw) / 32767.f, -1.f, 1.f);
		switch (Axis)
		{
		// SDL's Y axes grow downward; the engine's grow upward.
		case SDL_CONTROLLER_AXIS_LEFTY:
		// A raw -32767, the stick pushed fully up, becomes 1.
		case SDL_CONTROLLER_AXIS_RIGHTY: return -V;
		case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
		// Triggers run from 0 to 1, so a negative reading counts as released.
		case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return std::max(V, 0.f);
		default: return V;
		}
	}
}
