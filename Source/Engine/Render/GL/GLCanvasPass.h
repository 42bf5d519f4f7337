#pragma once

// Draws a frame's canvas batch over the bound framebuffer: translucent, in
// call order, one draw per batch split, sampling the glyph atlas; or into a
// layer of its own, kept while the batch stays the same, to be put over the
// frame in one pass.

#include "Engine/Render/CanvasBatch.h"
#include "Engine/Render/GL/GLProgram.h"

#include <vector>

class FGLCanvasPass
{
public:
	~FGLCanvasPass();
	bool Init(std::string& OutError);
	void Release();
	// Uploads the atlas rows that changed, then draws the batch in canvas
	// pixels over a viewport of the batch's size. Returns the draw calls made.
	int32_t Draw(FCanvasBatch& Batch, FGlyphAtlas& Atlas);
	// The batch into the layer (premultiplied colour and coverage, from
	// clear), unless the layer holds the same batch over the same atlas
	// already: an interface that stays the same costs one pass over the
	// frame instead of all of its shapes and a blend of each. Binds the
	// layer's framebuffer. False when the batch is empty. OutCalls: draws made.
	bool DrawLayer(FCanvasBatch& Batch, FGlyphAtlas& Atlas, int32_t& OutCalls);
	// Blends the layer over the bound framebuffer (the viewport of its size).
	void Composite();
	GLuint GetLayerTexture() const { return LayerTexture; }
	// The next DrawLayer draws afresh.
	void ForgetLayer() { LayerVertices.clear(); }

private:
	void EnsureCapacity(size_t VertexCount);
	void EnsureLayer(int32_t Width, int32_t Height);

	FGLProgram Program;
	GLint ViewSizeLoc = -1;
	GLint AtlasLoc = -1;
	GLuint Vao = 0, Vbo = 0, Ibo = 0, AtlasTexture = 0;
	size_t VboCapacity = 0; // vertices
	FGLProgram CompositeProgram;
	GLint CompositeLayerLoc = -1;
	GLuint CompositeVao = 0;
	GLuint LayerFbo = 0, LayerTexture = 0;
	int32_t LayerW = 0, LayerH = 0;
	// What the layer holds.
	std::vector<FCanvasVertex> LayerVertices;
	std::vector<FCanvasBatch::FDraw> LayerDraws;
};
