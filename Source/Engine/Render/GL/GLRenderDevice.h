#pragma once

// One frame's GL work on the current context: the scene and the interface go
// into an 8-bit colour target of the drawable's size (the frame a screenshot
// reads), which is then copied to the window.

#include "Engine/Render/CanvasBatch.h"
#include "Engine/Render/GL/GLCanvasPass.h"
#include "Engine/Render/GL/GLScenePass.h"
#include "Engine/Render/GlyphAtlas.h"

#include <string>
#include <vector>

struct FGLDeviceInfo
{
	std::string Version;
	std::string Renderer;
	bool bReversedZ = false;
};

class FGLRenderDevice
{
public:
	~FGLRenderDevice();
	// Needs a current GL 3.3 core context. bAllowReversedZ false forces the
	// conventional depth range even where clip control exists.
	bool Init(std::string& OutError, bool bAllowReversedZ = true);
	void Release();
	const FGLDeviceInfo& GetInfo() const { return Info; }

	FGLScenePass& GetScene() { return Scene; }
	FCanvasBatch& GetCanvas() { return Canvas; }
	FGlyphAtlas& GetAtlas() { return Atlas; }

	// Sizes the frame target and starts the canvas batch.
	void BeginFrame(int32_t Width, int32_t Height);
	void BindFrameTarget();
	void DrawScene();  // the scene pass as filled by the caller
	// The canvas batch over it: drawn into the canvas pass's layer, which
	// goes over the frame as it is read or copied to the window.
	void DrawCanvas();
	// The next DrawCanvas draws its layer afresh even for the same batch.
	void ForgetCanvasLayer() { CanvasPass.ForgetLayer(); }
	// The finished frame as RGBA rows top to bottom (opaque).
	bool ReadFrame(std::vector<uint8_t>& OutRgba, int32_t& OutWidth, int32_t& OutHeight);
	// Copies the frame to the default framebuffer of DrawableW x DrawableH.
	void Present(int32_t DrawableW, int32_t DrawableH);

	int32_t GetCanvasDrawCalls() const { return CanvasDrawCalls; }

	// Draws a small scene of Width x Height through every pass and the copy
	// to the window, then removes it (GLWarmUp.cpp): the driver compiles what
	// those draws need now, not in the first frame. Leaves the atlas and the
	// canvas batch alone, so text can be measured on another thread meanwhile.
	void WarmUp(int32_t Width, int32_t Height);

private:
	void EnsureTarget(int32_t Width, int32_t Height);
	// Puts the canvas layer over the frame target, if this frame has one not
	// yet put there.
	void CompositeCanvas();

	FGLDeviceInfo Info;
	FGlyphAtlas Atlas;
	FCanvasBatch Canvas;
	FGLScenePass Scene;
	FGLCanvasPass CanvasPass;
	GLuint Fbo = 0, ColorTexture = 0, DepthBuffer = 0;
	// The copy to the window as a draw of our own: the driver's blit of a
	// software rasteriser compiles a program of its own at first use that
	// costs more than this one.
	FGLProgram PresentProgram;
	// The same with the canvas layer put over the frame on the way.
	FGLProgram PresentCanvasProgram;
	GLint PresentCanvasFrameLoc = -1, PresentCanvasLayerLoc = -1;
	GLuint PresentVao = 0;
	bool bCanvasPending = false; // the layer holds this frame's canvas, the target not yet
	int32_t TargetW = 0, TargetH = 0;
	int32_t CanvasDrawCalls = 0;
	bool bInitialised = false;
};
