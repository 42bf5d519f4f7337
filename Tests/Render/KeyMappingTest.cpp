#include "Engine/Launch/KeyMapping.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
	std::string Name(const char* N) { return N ? N : "(none)"; }
}

TEST(KeyMapping, KeyboardKeysUseTheEngineNames)
{
	struct FCase
	{
		int32_t Key;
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
		EXPECT_EQ(Name(VelmoraKeys::FromKeycode(C.Key)), Name(C.Expected)) << SDL_GetKeyName(C.Key);
	}
}

TEST(KeyMapping, MouseButtonsAndWheel)
{
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(SDL_BUTTON_LEFT)), "LeftMouseButton");
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(SDL_BUTTON_RIGHT)), "RightMouseButton");
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(SDL_BUTTON_MIDDLE)), "MiddleMouseButton");
	EXPECT_EQ(Name(VelmoraKeys::FromMouseButton(9)), "(none)");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(1)), "MouseScrollUp");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(3)), "MouseScrollUp");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(-1)), "MouseScrollDown");
	EXPECT_EQ(Name(VelmoraKeys::FromWheel(0)), "(none)");
}

TEST(KeyMapping, ControllerButtonsFollowTheFaceLayout)
{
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
	struct FCase
	{
		int32_t Axis;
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
		EXPECT_NEAR(VelmoraKeys::NormalizeAxis(C.Axis, C.Raw), C.Expected, 1e-3f) << C.Axis << " " << C.Raw;
	}
	EXPECT_EQ(Name(VelmoraKeys::FromControllerAxis(SDL_CONTROLLER_AXIS_LEFTY)), "Gamepad_LeftY");
	EXPECT_EQ(Name(VelmoraKeys::FromControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)), "Gamepad_RightTriggerAxis");
	EXPECT_EQ(Name(VelmoraKeys::TriggerButtonFromAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)), "Gamepad_LeftTrigger");
	EXPECT_EQ(Name(VelmoraKeys::TriggerButtonFromAxis(SDL_CONTROLLER_AXIS_LEFTX)), "(none)");
}
