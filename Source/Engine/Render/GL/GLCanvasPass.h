#pragma once

// Draws a frame's canvas batch over the bound framebuffer: translucent, in
// call order, one draw per batch split, sampling the glyph atlas.

#include "Engine/Render/CanvasBatch.h"
#include "Engine/Render/GL/GLProgram.h"

class FGLCanvasPass
{
public:
	~FGLCanvasPass();
	bool Init(std::string& OutError);
	void Release();
	// Uploads the atlas rows that changed, then draws the batch in canvas
	// pixels over a viewport of the batch's size. Returns the draw calls made.
	int32_t Draw(FCanvasBatch& Batch, FGlyphAtlas& Atlas);

private:
	void EnsureCapacity(size_t VertexCount);

	FGLProgram Program;
	GLint ViewSizeLoc = -1;
	GLint AtlasLoc = -1;
	GLuint Vao = 0, Vbo = 0, Ibo = 0, AtlasTexture = 0;
	size_t VboCapacity = 0; // vertices
};
