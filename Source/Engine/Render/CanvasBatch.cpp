/*
 * Each Add call checks its input, encodes the colour once and appends four vertices per quad to
 * Vertices, so paint order is insertion order. Begin has to come first in a frame, because it
 * empties that list and sets the canvas size AddRect culls against. GetDraws then cuts the
 * finished list into ranges that one indexed draw can cover. Anything whose alpha encodes to 0
 * adds no vertices.
 */
#include "Engine/Render/CanvasBatch.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
	// 4096 steps over [0,1] keep the encoding within one byte of the exact curve.
	constexpr int32_t LutSize = 4096;

	const std::array<uint8_t, LutSize + 1>& SrgbLut()
	{
		// Built on the first call and kept. The extra entry is needed because rounding can reach
		// the last index: 0.9999 * 4096 rounds to 4096.
		static const std::array<uint8_t, LutSize + 1> Table = [] {
			std::array<uint8_t, LutSize + 1> T{};
			for (int32_t i = 0; i <= LutSize; ++i)
			{
				const double L = double(i) / LutSize;
				const double S = L <= 0.0031308 ? L * 12.92 : 1.055 * std::pow(L, 1.0 / 2.4) - 0.055;
				T[size_t(i)] = uint8_t(std::lround(std::clamp(S, 0.0, 1.0) * 255.0));
			}
			return T;
		}();
		return Table;
	}
}

uint8_t FCanvasBatch::EncodeSrgb(float Linear)
{
	if (!(Linear > 0.f)) // also NaN
	{
		return 0;
	}
	if (Linear >= 1.f)
	{
		return 255;
	}
	// The checks above keep the index within 0 to 4096. For 0.5 it is 2048, whose entry is 188.
	return SrgbLut()[size_t(std::lround(Linear * LutSize))];
}

void FCanvasBatch::Encode(const FCanvasColor& C, uint8_t* Out)
{
	Out[0] = EncodeSrgb(C.R);
	Out[1] = EncodeSrgb(C.G);
	Out[2] = EncodeSrgb(C.B);
	// Alpha is a blend weight and stays linear: 0.5 becomes 128. NaN and infinity give 0, which
	// makes the callers drop the shape.
	const float A = std::isfinite(C.A) ? std::clamp(C.A, 0.f, 1.f) : 0.f;
	Out[3] = uint8_t(std::lround(A * 255.f));
}

void FCanvasBatch::Begin(int32_t InWidth, int32_t InHeight)
{
	Width = InWidth;
	Height = InHeight;
	Vertices.clear();
	Draws.clear();
}

void FCanvasBatch::PushQuad(float X0, float Y0, float X1, float Y1, float U0, float V0, float U1, float V1, const uint8_t* Rgba)
{
	// The corners go round the quad from (X0, Y0). The index list in FGLCanvasPass relies on this
	// order to split it along the diagonal from corner 0 to corner 2.
	const FCanvasVertex Q[4] = {
		{ X0, Y0, U0, V0, { Rgba[0], Rgba[1], Rgba[2], Rgba[3] } },
		{ X1, Y0, U1, V0, { Rgba[0], Rgba[1], Rgba[2], Rgba[3] } },
		{ X1, Y1, U1, V1, { Rgba[0], Rgba[1], Rgba[2], Rgba[3] } },
		{ X0, Y1, U0, V1, { Rgba[0], Rgba[1], Rgba[2], Rgba[3] } },
	};
	Vertices.insert(Vertices.end(), Q, Q + 4);
}

void FCanvasBatch::PushQuadPoints(const float* Px, const float* Py, const uint8_t* Rgba)
{
	constexpr float U = FCanvasBatch::SolidU, V = 0.f;
	for (int i = 0; i < 4; ++i)
	{
		Vertices.push_back({ Px[i], Py[i], U, V, { Rgba[0], Rgba[1], Rgba[2], Rgba[3] } });
	}
}

void FCanvasBatch::AddRect(const FCanvasColor& Color, float X, float Y, float W, float H)
{
	// The negated comparisons reject NaN sizes along with zero and negative ones.
	if (!(W > 0.f) || !(H > 0.f) || !std::isfinite(X) || !std::isfinite(Y) || !std::isfinite(W) || !std::isfinite(H))
	{
		return;
	}
	if (X >= float(Width) || Y >= float(Height) || X + W <= 0.f || Y + H <= 0.f)
	{
		return; // wholly off the canvas
	}
	uint8_t Rgba[4];
	Encode(Color, Rgba);
	if (Rgba[3] == 0)
	{
		return;
	}
	constexpr float U = FCanvasBatch::SolidU, V = 0.f;
	PushQuad(X, Y, X + W, Y + H, U, V, U, V, Rgba);
}

void FCanvasBatch::AddLine(float X0, float Y0, float X1, float Y1, const FCanvasColor& Color, float Thickness)
{
	const float Dx = X1 - X0, Dy = Y1 - Y0;
	const float Len = std::sqrt(Dx * Dx + Dy * Dy);
	if (!(Len > 0.f) || !std::isfinite(Len))
	{
		return;
	}
	// The engine draws lines thinner than a pixel one pixel wide.
	const float Half = std::max(Thickness, 1.f) * 0.5f;
	// The segment's unit normal scaled to half the width. From (0,0) to (10,0) with thickness 2 it
	// is (0,1), so the quad spans y from -1 to 1.
	const float Nx = -Dy / Len * Half, Ny = Dx / Len * Half;
	uint8_t Rgba[4];
	Encode(Color, Rgba);
	if (Rgba[3] == 0)
	{
		return;
	}
	const float Px[4] = { X0 + Nx, X1 + Nx, X1 - Nx, X0 - Nx };
	const float Py[4] = { Y0 + Ny, Y1 + Ny, Y1 - Ny, Y0 - Ny };
	PushQuadPoints(Px, Py, Rgba);
}

void FCanvasBatch::AddText(FGlyphAtlas& Atlas, std::u16string_view Text, EFontFace Face, int32_t Points, float X, float Y,
	const FCanvasColor& Color, bool bCentreX, bool bCentreY)
{
	if (Text.empty() || !std::isfinite(X) || !std::isfinite(Y))
	{
		return;
	}
	uint8_t Rgba[4];
	Encode(Color, Rgba);
	if (Rgba[3] == 0)
	{
		return;
	}
	const FFontMetrics& M = Atlas.GetMetrics(Face, Points);
	if (bCentreX || bCentreY)
	{
		const FTextExtent E = Atlas.MeasureText(Face, Points, Text);
		if (bCentreX)
		{
			X -= E.Width * 0.5f;
		}
		if (bCentreY)
		{
			Y -= E.Height * 0.5f;
		}
	}
	// Whole-pixel baseline and glyph origins keep the coverage crisp.
	const float Baseline = std::round(Y + M.Ascender);
	float Pen = X;
	constexpr float Inv = 1.f / float(FGlyphAtlas::AtlasSize);
	size_t i = 0;
	while (i < Text.size())
	{
		// DecodeUtf16 moves i past the units it reads; the loop has no other step.
		const FGlyphInfo& G = Atlas.GetGlyph(Face, Points, FGlyphAtlas::DecodeUtf16(Text, i));
		if (G.Width > 0 && G.Height > 0)
		{
			// Only the drawn position is rounded. Pen keeps its fraction, so rounding errors do
			// not add up along the line.
			const float Gx = std::round(Pen) + float(G.Left);
			const float Gy = Baseline - float(G.Top);
			PushQuad(Gx, Gy, Gx + float(G.Width), Gy + float(G.Height), float(G.AtlasX) * Inv, float(G.AtlasY) * Inv,
				float(G.AtlasX + G.Width) * Inv, float(G.AtlasY + G.Height) * Inv, Rgba);
		}
		Pen += G.Advance;
	}
}

const std::vector<FCanvasBatch::FDraw>& FCanvasBatch::GetDraws()
{
	Draws.clear();
	const uint32_t Quads = GetQuadCount();
	// 70000 quads give two draws, {0, 65536} and {65536, 4464}; an empty batch gives none.
	for (uint32_t First = 0; First < Quads; First += MaxQuadsPerDraw)
	{
		Draws.push_back({ First, std::min(MaxQuadsPerDraw, Quads - First) });
	}
	return Draws;
}
