/*
 * Checks which engine names VelmoraKeys gives to SDL key codes, mouse buttons, wheel steps,
 * controller buttons and axes, and how raw axis values are scaled. The tests pass SDL constants or
 * plain numbers straight to the lookup functions, so no window, device or event queue is needed.
 * Apart from the mouse test, each one walks a table of cases, and since EXPECT does not end a
 * test, one run reports every wrong row. An input with no engine name must give null, and names
 * are compared as text after going through one shared helper.
 */
#include "Engine/Launch/KeyMapping.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
	// Building a std::string from null is undefined, so null becomes a word first. Returning a
	// string also makes EXPECT_EQ compare the characters rather than the two pointers.
	std::string Name(const char* N) { return N ? N : "(none)"; }
}

TEST(KeyMapping, KeyboardKeysUseTheEngineNames)
{
	struct FCase
	{
		int32_t Key;
		// Null where the key must have no name. Two keys may share one: Return and keypad Enter
		// both give "Enter".
		const char* Expected;
	};
	// Every key the program polls, plus the ones that are easy to get wrong.
	const FCase Cases[] = {
		{ SDLK_w, "W" }, { SDLK_a, "A" }, { SDLK_s, "S" }, { SDLK_d, "D" }, { SDLK_q, "Q" }, { SDLK_e, "E" },
		{ SDLK_c, "C" }, { SDLK_v, "V" }, { SDLK_p, "P" }, { SDLK_t, "T" }, { SDLK_z, "Z" },
		{ SDLK_0, "Zero" }, { SDLK_1, "One" }, { SDLK_9, "Nine" },
		{ SDLK_MINUS, "Hyphen" }, { SDLK_EQUALS, "Equals" },
		{ SDLK_UP, "Up" }, { SDLK_DOWN, "Down" }, { SDLK_LEFT, "Left" }, { SDLK_RIGHT, "Right" },
		{ SDLK_HOME, "Home" }, { SDLK_BACKSPACE, "BackSpace" }, { SDLK_TAB, "Tab" }, { SDLK_ESCAPE, "Escape" },
		{ SDLK_RETURN, "Enter" }, { SDLK_KP_ENTER, "Enter" }, { SDLK_SPACE, "SpaceBar" },
		{ SDLK_LALT, "LeftAlt" }, { SDLK_RALT, "RightAlt" }, { SDLK_LSHIFT, "LeftShift" },
		{ SDLK_KP_0, "NumPadZero" }, { SDLK_F12, "F12" },
		{ SDLK_MUTE, nullptr }, { 0, nullptr },
	};
	for (const FCase& C : Cases)
	{
		// The name SDL has for the key is added to a failure, since the loop itself does not show
		// which row failed.
		EXPECT_EQ(Name(VelmoraKeys::FromKeycode(C.Key)), Name(C.Expected)) << SDL_GetKeyName(C.Key);
	}
}

TEST(KeyMapping, LetterAndNumberKeysGoByPlaceWhenTheLayoutHasNoLatinLetter)
{
	// Each row pairs the layout's key code with the physical place. A Latin letter's code wins
	// over the place: SDLK_a on the Q key gives "A". Without one, a letter or number place
	// decides: SDLK_SEMICOLON on the Q key gives "Q", yet on its own key it stays "Semicolon".
	struct FCase
	{
		const char* Label;
		int32_t Key;
		int32_t Scancode;
		const char* Expected;
	};
	// What SDL reports on a Greek layout: the Greek letter's code point (or
	// the punctuation on the key) with the key's place.
	const FCase Cases[] = {
		{"Greek W", 0x03C2, SDL_SCANCODE_W, "W"},
		{"Greek A", 0x03B1, SDL_SCANCODE_A, "A"},
		{"Greek S", 0x03C3, SDL_SCANCODE_S, "S"},
		{"Greek D", 0x03B4, SDL_SCANCODE_D, "D"},
		{"Greek Q (a semicolon)", SDLK_SEMICOLON, SDL_SCANCODE_Q, "Q"},
		{"Greek E", 0x03B5, SDL_SCANCODE_E, "E"},
		{"Greek T", 0x03C4, SDL_SCANCODE_T, "T"},
		{"Greek P", 0x03C0, SDL_SCANCODE_P, "P"},
		{"Greek 1", SDLK_1, SDL_SCANCODE_1, "One"},
		{"Greek 0", SDLK_0, SDL_SCANCODE_0, "Zero"},
		// A layout with symbols on the number row (French): the digits by place.
		{"French 1 (&)", SDLK_AMPERSAND, SDL_SCANCODE_1, "One"},
		{"French 9", 0x00E7, SDL_SCANCODE_9, "Nine"},
		// A Latin letter follows the layout, wherever it lies.
		{"French A on the Q key", SDLK_a, SDL_SCANCODE_Q, "A"},
		{"French Q on the A key", SDLK_q, SDL_SCANCODE_A, "Q"},
		{"German Z on the Y key", SDLK_z, SDL_SCANCODE_Y, "Z"},
		// Everything else goes by its code.
		{"Greek minus", SDLK_MINUS, SDL_SCANCODE_MINUS, "Hyphen"},
		{"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, "Enter"},
		{"Greek accent key", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, "Semicolon"},
		{"keypad 1", SDLK_KP_1, SDL_SCANCODE_KP_1, "NumPadOne"},
		{"unknown", 0x03A9, SDL_SCANCODE_F13, nullptr},
	};
	for (const FCase& C : Cases)
	{
		// The label identifies the row, because several rows share a key code or an expected name.
		EXPECT_EQ(Name(VelmoraKeys::FromKeyEvent(C.Key, C.Scancode)), Name(C.Expected)) << C.Label;
	}
}

TEST(KeyMapping, MouseButtonsAndWheel)
{
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(SDL_BUTTON_LEFT)), "LeftMouseButton");
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(SDL_BUTTON_RIGHT)), "RightMouseButton");
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(SDL_BUTTON_MIDDLE)), "MiddleMouseButton");
	// A button number outside the known ones must give null, not the name of some other button.
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(9)), "(none)");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(1)), "MouseScrollUp");
	// Only the sign of the wheel step picks the name: 3 gives the same one as 1, and 0 gives none.
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(3)), "MouseScrollUp");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(-1)), "MouseScrollDown");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(0)), "(none)");
}

TEST(KeyMapping, ControllerButtonsFollowTheFaceLayout)
{
	// The expected names go by position on the pad, not by the letter printed there: A is the
	// bottom face button and X the left one. The guide button must stay without a name.
	struct FCase
	{
		int32_t Button;
		const char* Expected;
	};
	const FCase Cases[] = {
		{ SDL_CONTROLLER_BUTTON_A, "Gamepad_FaceButton_Bottom" }, { SDL_CONTROLLER_BUTTON_B, "Gamepad_FaceButton_Right" },
		{ SDL_CONTROLLER_BUTTON_X, "Gamepad_FaceButton_Left" }, { SDL_CONTROLLER_BUTTON_Y, "Gamepad_FaceButton_Top" },
		{ SDL_CONTROLLER_BUTTON_START, "Gamepad_Special_Right" }, { SDL_CONTROLLER_BUTTON_BACK, "Gamepad_Special_Left" },
		{ SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "Gamepad_LeftShoulder" },
		{ SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "Gamepad_RightShoulder" },
		{ SDL_CONTROLLER_BUTTON_DPAD_UP, "Gamepad_DPad_Up" }, { SDL_CONTROLLER_BUTTON_DPAD_DOWN, "Gamepad_DPad_Down" },
		{ SDL_CONTROLLER_BUTTON_DPAD_LEFT, "Gamepad_DPad_Left" }, { SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "Gamepad_DPad_Right" },
		{ SDL_CONTROLLER_BUTTON_GUIDE, nullptr },
	};
	for (const FCase& C : Cases)
	{
		EXPECT_EQ(Name(VelmoraKeys::FromControllerButton(C.Button)), Name(C.Expected)) << C.Button;
	}
}

TEST(KeyMapping, AxesAreNormalisedWithYUp)
{
	// Sticks map to -1..1 with Y flipped: -16384 on the right stick's Y becomes about +0.5.
	// Triggers map to 0..1, and a reading below zero counts as zero.
	struct FCase
	{
		int32_t Axis;
		// The range is lopsided: -32768 has no positive counterpart in 16 bits, so the full upward
		// push is a case of its own.
		int16_t Raw;
		float Expected;
	};
	const FCase Cases[] = {
		{ SDL_CONTROLLER_AXIS_LEFTX, 32767, 1.f }, { SDL_CONTROLLER_AXIS_LEFTX, -32768, -1.f },
		{ SDL_CONTROLLER_AXIS_LEFTY, -32768, 1.f }, // pushed away from the player is up
		{ SDL_CONTROLLER_AXIS_LEFTY, 32767, -1.f }, { SDL_CONTROLLER_AXIS_RIGHTY, -16384, 0.5f },
		{ SDL_CONTROLLER_AXIS_RIGHTX, 0, 0.f },
		{ SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767, 1.f }, { SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -100, 0.f },
	};
	for (const FCase& C : Cases)
	{
		// The tolerance lets either 32767 or 32768 serve as the divisor, but is tight enough to
		// catch a missing clamp: -100 / 32767 is about -0.003, outside the 0.001 allowed around
		// zero.
		EXPECT_NEAR(VelmoraKeys::NormalizeAxis(C.Axis, C.Raw), C.Expected, 1e-3f) << C.Axis << " " << C.Raw;
	}
	EXPECT_EQ(Name(VelmoraKeys::FromControllerAxis(SDL_CONTROLLER_AXIS_LEFTY)), "Gamepad_LeftY");
	EXPECT_EQ(Name(VelmoraKeys::FromControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), "Gamepad_RightTriggerAxis");
	// A trigger has two names, one as an analogue axis and one as a button. A stick axis has no
	// button name, so asking for one gives null.
	EXPECT_EQ(Name(VelmoraKeys::TriggerButtonFromAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)), "Gamepad_LeftTrigger");
	EXPECT_EQ(Name(VelmoraKeys::TriggerButtonFromAxis(SDL_CONTROLLER_AXIS_LEFTX)), "(none)");
}
