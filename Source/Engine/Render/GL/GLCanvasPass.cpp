/*
 * Draw sends changed atlas rows and the batch's vertices to GL and blends the quads over whatever
 * framebuffer is bound. DrawLayer points that same Draw at an offscreen texture and keeps a copy
 * of the vertices and draws it was made from, so an unchanged batch can skip the work. Composite
 * then blends that texture over the framebuffer the caller has bound. Init must succeed before any
 * drawing, and every call that touches GL, Release and the destructor included, needs the context
 * current.
 */
#include "Engine/Render/GL/GLCanvasPass.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace
{
	// In a 200 x 100 view, pixel (50, 25) lands at clip position (-0.5, 0.5).
	const char* const CanvasVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewSize;
out vec2 vUv;
out vec4 vColor;
void main()
{
	vUv = aUv;
	vColor = aColor;
	// Canvas pixels (y down) to clip space (y up).
	gl_Position = vec4(aPos.x / uViewSize.x * 2.0 - 1.0, 1.0 - aPos.y / uViewSize.y * 2.0, 0.0, 1.0);
}
)";
	// All four corners of a shape carry the same negative u, so interpolation cannot bring it into
	// the atlas range.
	const char* const CanvasFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
void main()
{
	// Shapes (u < 0) are fully covered; only text reads the atlas.
	float Coverage = vUv.x < 0.0 ? 1.0 : texture(uAtlas, vUv).r;
	oColor = vec4(vColor.rgb, vColor.a * Coverage);
}
)";
	// Compares the ranges in order, so equal lists lead to the same sequence of draw calls.
	bool SameDraws(const std::vector<FCanvasBatch::FDraw>& A, const std::vector<FCanvasBatch::FDraw>& B)
	{
		if (A.size() != B.size())
		{
			return false;
		}
		for (size_t i = 0; i < A.size(); ++i)
		{
			if (A[i].FirstQuad != B[i].FirstQuad || A[i].QuadCount != B[i].QuadCount)
			{
				return false;
			}
		}
		return true;
	}
}

FGLCanvasPass::~FGLCanvasPass()
{
	Release();
}

// One handle stands for each group of objects created together. Zeroing the handles makes a second
// call harmless, and the zero capacity makes a later Init allocate the vertex buffer again.
void FGLCanvasPass::Release()
{
	if (Vao)
	{
		glDeleteVertexArrays(1, &Vao);
		glDeleteBuffers(1, &Vbo);
		glDeleteBuffers(1, &Ibo);
		glDeleteTextures(1, &AtlasTexture);
		Vao = Vbo = Ibo = AtlasTexture = 0;
	}
	if (LayerFbo)
	{
		glDeleteFramebuffers(1, &LayerFbo);
		glDeleteTextures(1, &LayerTexture);
		LayerFbo = LayerTexture = 0;
	}
	if (CompositeVao)
	{
		glDeleteVertexArrays(1, &CompositeVao);
		CompositeVao = 0;
	}
	LayerW = LayerH = 0;
	LayerVertices.clear();
	Program.Release();
	CompositeProgram.Release();
	VboCapacity = 0;
}

bool FGLCanvasPass::Init(std::string& OutError)
{
	if (!Program.Build("canvas", CanvasVs, CanvasFs))
	{
		OutError = Program.GetError();
		return false;
	}
	ViewSizeLoc = Program.Uniform("uViewSize");
	AtlasLoc = Program.Uniform("uAtlas");
	if (!CompositeProgram.Build("canvas layer", GLFullViewportVs, GLTexelCopyFs))
	{
		OutError = CompositeProgram.GetError();
		return false;
	}
	CompositeLayerLoc = CompositeProgram.Uniform("uSource");
	glGenVertexArrays(1, &CompositeVao);

	glGenVertexArrays(1, &Vao);
	glGenBuffers(1, &Vbo);
	glGenBuffers(1, &Ibo);
	// The vertex array records the attribute formats together with the buffer bound to
	// GL_ARRAY_BUFFER at each pointer call, so Vbo has to be bound first.
	glBindVertexArray(Vao);
	glBindBuffer(GL_ARRAY_BUFFER, Vbo);
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FCanvasVertex), reinterpret_cast<void*>(offsetof(FCanvasVertex, X)));
	glEnableVertexAttribArray(1);
	glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FCanvasVertex), reinterpret_cast<void*>(offsetof(FCanvasVertex, U)));
	glEnableVertexAttribArray(2);
	// GL_TRUE normalises the bytes, so 255 reaches the shader as 1.0.
	glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FCanvasVertex), reinterpret_cast<void*>(offsetof(FCanvasVertex, Color)));

	// One shared index list: quad q is vertices 4q..4q+3, two triangles.
	std::vector<uint32_t> Indices(size_t(FCanvasBatch::MaxQuadsPerDraw) * 6);
	for (uint32_t Q = 0; Q < FCanvasBatch::MaxQuadsPerDraw; ++Q)
	{
		// Quad 1 gives 4, 5, 6 and 4, 6, 7. The highest index is 262143, which is why the indices
		// are 32 bits wide.
		const uint32_t B = Q * 4;
		const uint32_t Tri[6] = { B, B + 1, B + 2, B, B + 2, B + 3 };
		for (int k = 0; k < 6; ++k)
		{
			Indices[size_t(Q) * 6 + size_t(k)] = Tri[k];
		}
	}
	// The element buffer binding belongs to the bound vertex array, so this must happen before Vao
	// is unbound.
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Ibo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Indices.size() * sizeof(uint32_t)), Indices.data(), GL_STATIC_DRAW);
	glBindVertexArray(0);

	glGenTextures(1, &AtlasTexture);
	glBindTexture(GL_TEXTURE_2D, AtlasTexture);
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	// The texels are undefined until Draw uploads the rows the atlas reports as dirty.
	glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FGlyphAtlas::AtlasSize, FGlyphAtlas::AtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	glBindTexture(GL_TEXTURE_2D, 0);
	EnsureCapacity(4 * 4096);
	return DrainGLErrors() == GL_NO_ERROR;
}

void FGLCanvasPass::EnsureCapacity(size_t VertexCount)
{
	if (VertexCount <= VboCapacity)
	{
		return;
	}
	// Doubling keeps reallocations rare: with room for 16384 vertices, a request for 20000 grows
	// the buffer to 32768. The old contents are lost, so this must run before the vertices are
	// uploaded.
	size_t NewCapacity = VboCapacity ? VboCapacity : 4096;
	while (NewCapacity < VertexCount)
	{
		NewCapacity *= 2;
	}
	glBindBuffer(GL_ARRAY_BUFFER, Vbo);
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(NewCapacity * sizeof(FCanvasVertex)), nullptr, GL_STREAM_DRAW);
	VboCapacity = NewCapacity;
}

void FGLCanvasPass::EnsureLayer(int32_t W, int32_t H)
{
	if (LayerFbo && LayerW == W && LayerH == H)
	{
		return;
	}
	if (!LayerFbo)
	{
		glGenFramebuffers(1, &LayerFbo);
		glGenTextures(1, &LayerTexture);
	}
	AllocNearestTexture(LayerTexture, GL_RGBA8, W, H, GL_RGBA, GL_UNSIGNED_BYTE);
	glBindTexture(GL_TEXTURE_2D, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, LayerFbo);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, LayerTexture, 0);
	LayerW = W;
	LayerH = H;
	// The new storage holds nothing useful. An empty copy cannot match a batch that has vertices,
	// so the next comparison fails and the layer is redrawn.
	LayerVertices.clear();
}

bool FGLCanvasPass::DrawLayer(FCanvasBatch& Batch, FGlyphAtlas& Atlas, int32_t& OutCalls)
{
	OutCalls = 0;
	const std::vector<FCanvasVertex>& Vertices = Batch.GetVertices();
	if (Vertices.empty() || Batch.GetWidth() <= 0 || Batch.GetHeight() <= 0)
	{
		// The atlas rows still go up, as Draw would send them.
		Draw(Batch, Atlas);
		return false;
	}
	int32_t First = 0, End = 0;
	// Read before Draw, which clears the dirty range once it has uploaded it.
	Atlas.GetDirtyRows(First, End);
	EnsureLayer(Batch.GetWidth(), Batch.GetHeight());
	glBindFramebuffer(GL_FRAMEBUFFER, LayerFbo);
	// This refers to the batch's own list. Draw rebuilds that list through GetDraws, but with the
	// same contents, so it can still be copied after the draw.
	const std::vector<FCanvasBatch::FDraw>& Draws = Batch.GetDraws();
	// Dirty atlas rows force a redraw, since the same vertices may now sample different texels.
	// The size check must precede memcmp, which reads that many bytes from both arrays. A vertex
	// is 20 bytes without padding, so comparing bytes compares just the fields.
	const bool bSame = First >= End && LayerVertices.size() == Vertices.size() && SameDraws(LayerDraws, Draws)
		&& std::memcmp(LayerVertices.data(), Vertices.data(), Vertices.size() * sizeof(FCanvasVertex)) == 0;
	if (bSame)
	{
		return true;
	}
	// Blended over nothing, the canvas's own blend leaves colour times
	// coverage and the coverage: what goes over the frame in one blend.
	glViewport(0, 0, LayerW, LayerH);
	// Zero alpha matters as much as zero colour: Composite lets the frame show through by one
	// minus the layer's alpha.
	glClearColor(0.f, 0.f, 0.f, 0.f);
	glClear(GL_COLOR_BUFFER_BIT);
	OutCalls = Draw(Batch, Atlas);
	LayerVertices.assign(Vertices.begin(), Vertices.end());
	LayerDraws.assign(Draws.begin(), Draws.end());
	return true;
}

void FGLCanvasPass::Composite()
{
	glViewport(0, 0, LayerW, LayerH);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	glDisable(GL_FRAMEBUFFER_SRGB);
	glEnable(GL_BLEND);
	// The layer's colour is already multiplied by its coverage, so it is added unscaled.
	// GL_SRC_ALPHA here would apply the coverage twice and darken translucent edges.
	glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glUseProgram(CompositeProgram.Get());
	glUniform1i(CompositeLayerLoc, 0);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, LayerTexture);
	// The core profile needs a vertex array bound even though the shader takes its corners from
	// gl_VertexID.
	glBindVertexArray(CompositeVao);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	glBindVertexArray(0);
	glBindTexture(GL_TEXTURE_2D, 0);
	glDisable(GL_BLEND);
}

int32_t FGLCanvasPass::Draw(FCanvasBatch& Batch, FGlyphAtlas& Atlas)
{
	int32_t First = 0, End = 0;
	Atlas.GetDirtyRows(First, End);
	// This comes before the check for an empty batch, so changed rows reach the texture even in a
	// frame that draws nothing.
	if (First < End)
	{
		glBindTexture(GL_TEXTURE_2D, AtlasTexture);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		// The atlas has one byte per texel, so row First starts First * AtlasSize bytes in. Dirty
		// rows 10 to 14, with 14 excluded, upload four full rows.
		glTexSubImage2D(GL_TEXTURE_2D, 0, 0, First, FGlyphAtlas::AtlasSize, End - First, GL_RED, GL_UNSIGNED_BYTE,
			Atlas.GetPixels() + size_t(First) * FGlyphAtlas::AtlasSize);
		Atlas.ClearDirty();
	}
	const std::vector<FCanvasVertex>& Vertices = Batch.GetVertices();
	if (Vertices.empty() || Batch.GetWidth() <= 0 || Batch.GetHeight() <= 0)
	{
		return 0;
	}
	EnsureCapacity(Vertices.size());
	glBindBuffer(GL_ARRAY_BUFFER, Vbo);
	// Orphan the old storage so the driver need not wait for the last frame.
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(VboCapacity * sizeof(FCanvasVertex)), nullptr, GL_STREAM_DRAW);
	glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(Vertices.size() * sizeof(FCanvasVertex)), Vertices.data());

	glViewport(0, 0, Batch.GetWidth(), Batch.GetHeight());
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	// The vertex colours are already gamma-encoded; a conversion on write would encode them again.
	glDisable(GL_FRAMEBUFFER_SRGB);
	glEnable(GL_BLEND);
	// Alpha uses GL_ONE as its source factor so that it accumulates as coverage. A
	// half-transparent shape over a cleared layer stores alpha 0.5; with GL_SRC_ALPHA it would
	// store 0.25.
	glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
	glUseProgram(Program.Get());
	glUniform2f(ViewSizeLoc, float(Batch.GetWidth()), float(Batch.GetHeight()));
	glUniform1i(AtlasLoc, 0);
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, AtlasTexture);
	glBindVertexArray(Vao);
	int32_t Calls = 0;
	for (const FCanvasBatch::FDraw& D : Batch.GetDraws())
	{
		// Each draw restarts the shared index list at its first vertex.
		glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FCanvasVertex),
			reinterpret_cast<void*>(size_t(D.FirstQuad) * 4 * sizeof(FCanvasVertex) + offsetof(FCanvasVertex, X)));
		glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(FCanvasVertex),
			reinterpret_cast<void*>(size_t(D.FirstQuad) * 4 * sizeof(FCanvasVertex) + offsetof(FCanvasVertex, U)));
		glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FCanvasVertex),
			reinterpret_cast<void*>(size_t(D.FirstQuad) * 4 * sizeof(FCanvasVertex) + offsetof(FCanvasVertex, Color)));
		// The indices start at 0 for each draw, so the offsets above do the moving: a draw from
		// quad 65536 starts 5242880 bytes into the buffer. They refer to Vbo, which is still bound
		// to GL_ARRAY_BUFFER.
		glDrawElements(GL_TRIANGLES, GLsizei(D.QuadCount * 6), GL_UNSIGNED_INT, nullptr);
		++Calls;
	}
	glBindVertexArray(0);
	glDisable(GL_BLEND);
	return Calls;
}
