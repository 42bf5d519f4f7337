/*
 * A frame is drawn into an offscreen colour and depth target, then copied to the window.
 * BeginFrame sizes the target and empties the canvas, DrawScene fills the target, and DrawCanvas
 * renders the batch into the canvas pass's separate layer. bCanvasPending records that this layer
 * is not yet in the target. Present can merge the two on the way to the window, while ReadFrame, a
 * scaled Present or a second DrawCanvas first blends the layer into the target.
 */
#include "Engine/Render/GL/GLRenderDevice.h"

#include <algorithm>
#include <cstring>

namespace
{
	// The canvas layer holds colour times coverage and the coverage.
	const char* const PresentCanvasFs = R"(
uniform sampler2D uFrame;
uniform sampler2D uLayer;
out vec4 oColor;
void main()
{
	ivec2 p = ivec2(gl_FragCoord.xy);
	vec4 c = texelFetch(uLayer, p, 0);
	oColor = c + texelFetch(uFrame, p, 0) * (1.0 - c.a);
}
)";
} // namespace

FGLRenderDevice::~FGLRenderDevice()
{
	Release();
}

void FGLRenderDevice::Release()
{
	if (!bInitialised)
	{
		return;
	}
	Scene.Release();
	CanvasPass.Release();
	PresentProgram.Release();
	PresentCanvasProgram.Release();
	if (PresentVao)
	{
		glDeleteVertexArrays(1, &PresentVao);
		PresentVao = 0;
	}
	if (Fbo)
	{
		glDeleteFramebuffers(1, &Fbo);
		glDeleteTextures(1, &ColorTexture);
		glDeleteRenderbuffers(1, &DepthBuffer);
		Fbo = ColorTexture = DepthBuffer = 0;
	}
	TargetW = TargetH = 0;
	bInitialised = false;
}

bool FGLRenderDevice::Init(std::string& OutError, bool bAllowReversedZ)
{
	// epoxy gives the version as major * 10 + minor, so 32 is reported as 3.2.
	if (epoxy_gl_version() < 33)
	{
		OutError = "OpenGL 3.3 is needed, the context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
			std::to_string(epoxy_gl_version() % 10);
		return false;
	}
	const char* Version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
	const char* Renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
	Info.Version = Version ? Version : "";
	Info.Renderer = Renderer ? Renderer : "";
	Info.bReversedZ = bAllowReversedZ && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
	if (Info.bReversedZ)
	{
		// Maps clip depth to [0, 1] instead of [-1, 1]. With the float depth buffer chosen in
		// EnsureTarget, this keeps the precision that reversed depth relies on.
		glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	}
	if (!Atlas.Init())
	{
		OutError = "no font found (install fonts-roboto-unhinted or fonts-dejavu-core)";
		return false;
	}
	if (!Scene.Init(Info.bReversedZ, OutError) || !CanvasPass.Init(OutError))
	{
		return false;
	}
	if (!PresentProgram.Build("present", GLFullViewportVs, GLTexelCopyFs))
	{
		OutError = PresentProgram.GetError();
		return false;
	}
	if (!PresentCanvasProgram.Build("present with the interface", GLFullViewportVs, PresentCanvasFs))
	{
		OutError = PresentCanvasProgram.GetError();
		return false;
	}
	PresentCanvasFrameLoc = PresentCanvasProgram.Uniform("uFrame");
	PresentCanvasLayerLoc = PresentCanvasProgram.Uniform("uLayer");
	glGenVertexArrays(1, &PresentVao);
	bInitialised = true;
	return true;
}

void FGLRenderDevice::EnsureTarget(int32_t Width, int32_t Height)
{
	// A size of 0 or less becomes 1, so the attachments always have storage to ask for.
	Width = std::max(Width, 1);
	Height = std::max(Height, 1);
	if (Fbo && Width == TargetW && Height == TargetH)
	{
		return;
	}
	if (!Fbo)
	{
		glGenFramebuffers(1, &Fbo);
		glGenTextures(1, &ColorTexture);
		glGenRenderbuffers(1, &DepthBuffer);
	}
	AllocNearestTexture(ColorTexture, GL_RGBA8, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE);
	glBindTexture(GL_TEXTURE_2D, 0);
	glBindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
	glRenderbufferStorage(GL_RENDERBUFFER, Info.bReversedZ ? GL_DEPTH_COMPONENT32F : GL_DEPTH_COMPONENT24, Width, Height);
	glBindRenderbuffer(GL_RENDERBUFFER, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ColorTexture, 0);
	glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	TargetW = Width;
	TargetH = Height;
}

void FGLRenderDevice::BeginFrame(int32_t Width, int32_t Height)
{
	// Comes first because the canvas takes the clamped target size. Layer and target then match
	// pixel for pixel, which the texelFetch calls in PresentCanvasFs depend on.
	EnsureTarget(Width, Height);
	Atlas.BeginFrame();
	Canvas.Begin(TargetW, TargetH);
	CanvasDrawCalls = 0;
	// A layer left over from the last frame must not be blended into this one.
	bCanvasPending = false;
}

void FGLRenderDevice::BindFrameTarget()
{
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
}

void FGLRenderDevice::DrawScene()
{
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
	Scene.Render();
}

void FGLRenderDevice::DrawCanvas()
{
	CompositeCanvas(); // a second batch in one frame goes over the first
	// False for an empty batch, which leaves nothing to composite. The layer is overwritten here,
	// so an earlier one has to be in the target by now.
	bCanvasPending = CanvasPass.DrawLayer(Canvas, Atlas, CanvasDrawCalls);
	// DrawLayer can leave its own framebuffer bound; later drawing belongs in the frame.
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
}

void FGLRenderDevice::CompositeCanvas()
{
	if (!bCanvasPending)
	{
		return;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
	CanvasPass.Composite();
	// Cleared so the layer is blended only once; a second blend would make translucent parts
	// denser.
	bCanvasPending = false;
}

bool FGLRenderDevice::ReadFrame(std::vector<uint8_t>& OutRgba, int32_t& OutWidth, int32_t& OutHeight)
{
	if (!Fbo)
	{
		return false;
	}
	// Without this the pixels would lack the interface whenever it is still only in the layer.
	CompositeCanvas();
	OutWidth = TargetW;
	OutHeight = TargetH;
	const size_t Row = size_t(TargetW) * 4;
	OutRgba.resize(Row * size_t(TargetH));
	glBindFramebuffer(GL_READ_FRAMEBUFFER, Fbo);
	glReadBuffer(GL_COLOR_ATTACHMENT0);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, TargetW, TargetH, GL_RGBA, GL_UNSIGNED_BYTE, OutRgba.data());
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	// GL's rows run bottom to top.
	std::vector<uint8_t> Swap(Row);
	// Swaps rows from the outside in. With five rows, 0 trades with 4 and 1 with 3, and the middle
	// row stays.
	for (int32_t Y = 0; Y < TargetH / 2; ++Y)
	{
		uint8_t* A = &OutRgba[size_t(Y) * Row];
		uint8_t* B = &OutRgba[size_t(TargetH - 1 - Y) * Row];
		std::memcpy(Swap.data(), A, Row);
		std::memcpy(A, B, Row);
		std::memcpy(B, Swap.data(), Row);
	}
	for (size_t i = 3; i < OutRgba.size(); i += 4)
	{
		// Blending leaves varying alpha in the target; the caller gets an opaque image.
		OutRgba[i] = 255;
	}
	return DrainGLErrors() == GL_NO_ERROR;
}

void FGLRenderDevice::Present(int32_t DrawableW, int32_t DrawableH)
{
	if (!Fbo)
	{
		return;
	}
	glDisable(GL_FRAMEBUFFER_SRGB);
	if (DrawableW != TargetW || DrawableH != TargetH)
	{
		// The blit copies only the target, so the canvas has to be in it first. It also scales the
		// canvas together with the scene.
		CompositeCanvas();
		glBindFramebuffer(GL_READ_FRAMEBUFFER, Fbo);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
		glBlitFramebuffer(0, 0, TargetW, TargetH, 0, 0, DrawableW, DrawableH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
		return;
	}
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glViewport(0, 0, DrawableW, DrawableH);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	// Both present shaders write the finished colour, so blending with the window's old contents
	// would be wrong.
	glDisable(GL_BLEND);
	// With the canvas put over the frame on the way; the target is left
	// without it, and gets it if it is read afterwards.
	glUseProgram(bCanvasPending ? PresentCanvasProgram.Get() : PresentProgram.Get());
	// bCanvasPending stays set through this path, so a later ReadFrame or repeated Present still
	// includes the canvas.
	if (bCanvasPending)
	{
		glUniform1i(PresentCanvasFrameLoc, 0);
		glUniform1i(PresentCanvasLayerLoc, 1);
		glActiveTexture(GL_TEXTURE1);
		glBindTexture(GL_TEXTURE_2D, CanvasPass.GetLayerTexture());
	}
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, ColorTexture);
	glBindVertexArray(PresentVao);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	glBindVertexArray(0);
	glBindTexture(GL_TEXTURE_2D, 0);
	// Unit 1 is emptied and unit 0 made active again, because AllocNearestTexture and the atlas
	// upload bind textures without choosing a unit.
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, 0);
	glActiveTexture(GL_TEXTURE0);
}
