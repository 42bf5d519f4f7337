#pragma once

// The SDL window with its OpenGL 3.3 core context. Works with any SDL video
// driver, including "offscreen" (EGL without a display server) and X11 under
// Xvfb.

#include "Engine/Render/GLContextBinding.h"

#include <cstdint>
#include <string>

struct SDL_Window;

struct FWindowSettings
{
	std::string Title = "Velmora 3D";
	int32_t Width = 1440;
	int32_t Height = 900;
	bool bResizable = true;
	bool bFullscreen = false;
	bool bVSync = true;
	bool bHidden = false;
};

class FSdlWindow : public IGLContextBinding
{
public:
	~FSdlWindow() override;
	// Initialises SDL's video on first use. False with the reason.
	bool Create(const FWindowSettings& Settings, std::string& OutError);
	void Destroy();

	SDL_Window* Get() const { return Window; }
	bool IsOpen() const { return Window != nullptr; }
	// Pixels of the GL drawable (larger than the window size on high-DPI screens).
	void GetDrawableSize(int32_t& OutW, int32_t& OutH) const;
	// The window's size in SDL's window coordinates.
	void GetWindowSize(int32_t& OutW, int32_t& OutH) const;
	void SetFullscreen(bool bFullscreen);
	bool IsFullscreen() const;
	void Swap();
	// The context on the calling thread, or off it (lending it to a worker).
	bool MakeContextCurrent() override;
	void ReleaseContext() override;
	const char* GetVideoDriver() const;

private:
	SDL_Window* Window = nullptr;
	void* Context = nullptr; // SDL_GLContext
	bool bOwnsVideo = false;
};
