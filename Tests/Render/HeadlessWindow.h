#pragma once

#include "Engine/Launch/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Opens the hidden, unsynchronised window the GL tests draw into: on SDL's
// offscreen driver unless the caller chose a video driver.
inline ::testing::AssertionResult OpenHeadlessWindow(FSdlWindow& Window, int32_t Width, int32_t Height)
{
	setenv("SDL_VIDEODRIVER", "offscreen", 0);
	FWindowSettings Settings;
	Settings.Width = Width;
	Settings.Height = Height;
	Settings.bHidden = true;
	Settings.bVSync = false;
	std::string Error;
	if (!Window.Create(Settings, Error))
	{
		return ::testing::AssertionFailure() << Error;
	}
	return ::testing::AssertionSuccess();
}
