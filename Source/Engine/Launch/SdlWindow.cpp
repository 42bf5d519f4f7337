#include "Engine/Launch/SdlWindow.h"

#include <SDL.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

FSdlWindow::~FSdlWindow()
{
	Destroy();
}

bool FSdlWindow::Create(const FWindowSettings& Settings, std::string& OutError)
{
	Destroy();
	// Mesa's software rasteriser shades vertices and sets up triangles on the
	// calling thread, which then limits the frame, and by default starts one
	// fragment thread per core, which then competes with it. One core fewer
	// keeps the calling thread on a core of its own. A value set by the user
	// wins; hardware drivers ignore it.
	if (!std::getenv("LP_NUM_THREADS"))
	{
		const int Cores = SDL_GetCPUCount();
		if (Cores > 2)
		{
			setenv("LP_NUM_THREADS", std::to_string(Cores - 1).c_str(), 0);
		}
	}
#if defined(__GLIBC__)
	// The software rasteriser allocates and frees large vertex buffers every
	// frame; with the C library's defaults the freed top of the heap goes
	// back to the system and every frame faults the pages in again. Keeping
	// freed memory (and mapping big blocks only above 32 MB) takes that off
	// the frame. Settings from the environment win.
	if (!std::getenv("MALLOC_TRIM_THRESHOLD_") && !std::getenv("MALLOC_TOP_PAD_") && !std::getenv("MALLOC_MMAP_THRESHOLD_"))
	{
		mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
		mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
		mallopt(M_TOP_PAD, 32 * 1024 * 1024);
	}
#endif
	if (!SDL_WasInit(SDL_INIT_VIDEO))
	{
		if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
		{
			OutError = std::string("cannot start SDL video: ") + SDL_GetError();
			return false;
		}
		bOwnsVideo = true;
	}
	SDL_GL_ResetAttributes();
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	// The frame is drawn into our own targets; the window only receives a copy.
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
	SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

	Uint32 Flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
	if (Settings.bResizable)
	{
		Flags |= SDL_WINDOW_RESIZABLE;
	}
	if (Settings.bFullscreen)
	{
		Flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
	}
	if (Settings.bHidden)
	{
		Flags |= SDL_WINDOW_HIDDEN;
	}
	Window = SDL_CreateWindow(Settings.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Settings.Width,
		Settings.Height, Flags);
	if (!Window)
	{
		OutError = std::string("cannot open a window: ") + SDL_GetError();
		Destroy();
		return false;
	}
	Context = SDL_GL_CreateContext(Window);
	if (!Context)
	{
		OutError = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
		Destroy();
		return false;
	}
	SDL_GL_MakeCurrent(Window, static_cast<SDL_GLContext>(Context));
	if (Settings.bVSync)
	{
		// Adaptive first, then plain vsync; drivers without either just run free.
		if (SDL_GL_SetSwapInterval(-1) != 0)
		{
			SDL_GL_SetSwapInterval(1);
		}
	}
	else
	{
		SDL_GL_SetSwapInterval(0);
	}
	return true;
}

void FSdlWindow::Destroy()
{
	if (Context)
	{
		SDL_GL_DeleteContext(static_cast<SDL_GLContext>(Context));
		Context = nullptr;
	}
	if (Window)
	{
		SDL_DestroyWindow(Window);
		Window = nullptr;
	}
	if (bOwnsVideo)
	{
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
		bOwnsVideo = false;
	}
}

void FSdlWindow::GetDrawableSize(int32_t& OutW, int32_t& OutH) const
{
	OutW = OutH = 0;
	if (Window)
	{
		int W = 0, H = 0;
		SDL_GL_GetDrawableSize(Window, &W, &H);
		OutW = W;
		OutH = H;
	}
}

void FSdlWindow::GetWindowSize(int32_t& OutW, int32_t& OutH) const
{
	OutW = OutH = 0;
	if (Window)
	{
		int W = 0, H = 0;
		SDL_GetWindowSize(Window, &W, &H);
		OutW = W;
		OutH = H;
	}
}

void FSdlWindow::SetFullscreen(bool bFullscreen)
{
	if (Window)
	{
		SDL_SetWindowFullscreen(Window, bFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
	}
}

bool FSdlWindow::IsFullscreen() const
{
	return Window && (SDL_GetWindowFlags(Window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void FSdlWindow::Swap()
{
	if (Window)
	{
		SDL_GL_SwapWindow(Window);
	}
}

bool FSdlWindow::MakeContextCurrent()
{
	return Window && Context && SDL_GL_MakeCurrent(Window, static_cast<SDL_GLContext>(Context)) == 0;
}

void FSdlWindow::ReleaseContext()
{
	if (Window)
	{
		SDL_GL_MakeCurrent(Window, nullptr);
	}
}

const char* FSdlWindow::GetVideoDriver() const
{
	const char* D = SDL_GetCurrentVideoDriver();
	return D ? D : "";
}
