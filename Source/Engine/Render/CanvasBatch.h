#pragma once

// Turns a frame's canvas calls (rectangles, lines, text) into one vertex list
// of quads in call order. Text samples the glyph atlas; shapes carry U =
// SolidU and skip the lookup. One shader serves both, so a whole interface
// frame is one draw unless it is split for size. Colours come in linear and are stored gamma-encoded, because the
// interface blends over the encoded back buffer. No GL here.

#include "Engine/Render/GlyphAtlas.h"

#include <cstdint>
#include <string_view>
#include <vector>

struct FCanvasColor
{
	float R = 1.f, G = 1.f, B = 1.f, A = 1.f; // linear
};

struct FCanvasVertex
{
	float X, Y;     // canvas pixels, origin top left, y down
	float U, V;     // atlas coordinates
	uint8_t Color[4]; // sRGB-encoded RGB, straight alpha
};
static_assert(sizeof(FCanvasVertex) == 20, "the canvas vertex layout is shared with the shader");

class FCanvasBatch
{
public:
	// Quads per draw; the shared index buffer covers this many.
	static constexpr uint32_t MaxQuadsPerDraw = 65536;
	// The U of solid shapes: full coverage without sampling the atlas.
	static constexpr float SolidU = -1.f;

	struct FDraw
	{
		uint32_t FirstQuad = 0;
		uint32_t QuadCount = 0;
	};

	void Begin(int32_t Width, int32_t Height);

	void AddRect(const FCanvasColor& Color, float X, float Y, float W, float H);
	// A quad of the given thickness centred on the segment, without caps.
	void AddLine(float X0, float Y0, float X1, float Y1, const FCanvasColor& Color, float Thickness);
	// Text with its baseline placed so that the line box starts at Y (or is
	// centred on Y with bCentreY); bCentreX centres the advance width on X.
	void AddText(FGlyphAtlas& Atlas, std::u16string_view Text, EFontFace Face, int32_t Points, float X, float Y,
		const FCanvasColor& Color, bool bCentreX, bool bCentreY);

	const std::vector<FCanvasVertex>& GetVertices() const { return Vertices; }
	uint32_t GetQuadCount() const { return uint32_t(Vertices.size() / 4); }
	// The draws of the frame, in order.
	const std::vector<FDraw>& GetDraws();
	int32_t GetWidth() const { return Width; }
	int32_t GetHeight() const { return Height; }

	// Linear [0,1] to an sRGB byte (the exact curve, tabulated).
	static uint8_t EncodeSrgb(float Linear);

private:
	void PushQuad(float X0, float Y0, float X1, float Y1, float U0, float V0, float U1, float V1, const uint8_t* Rgba);
	void PushQuadPoints(const float* Px, const float* Py, const uint8_t* Rgba);
	static void Encode(const FCanvasColor& C, uint8_t* Out);

	std::vector<FCanvasVertex> Vertices;
	std::vector<FDraw> Draws;
	int32_t Width = 0, Height = 0;
};
