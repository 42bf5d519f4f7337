#pragma once

// The interface's text: two FreeType faces (regular and bold) rasterised into
// one single-channel atlas that the canvas shader samples. Knows nothing of GL;
// the renderer uploads the rows that changed (GetDirtyRows) after each frame's
// batching.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class EFontFace : uint8_t
{
	Regular = 0,
	Bold = 1,
};

struct FGlyphInfo
{
	float Advance = 0.f;   // pen advance in pixels
	int16_t Left = 0;      // bitmap offset from the pen position, pixels
	int16_t Top = 0;       // bitmap top above the baseline, pixels
	uint16_t Width = 0;    // bitmap size in pixels (0 for blanks)
	uint16_t Height = 0;
	uint16_t AtlasX = 0;   // bitmap position in the atlas
	uint16_t AtlasY = 0;
	bool bPresent = false; // the face has this character
};

struct FFontMetrics
{
	float Ascender = 0.f;  // pixels above the baseline
	float Descender = 0.f; // pixels below the baseline, negative
	float LineHeight() const { return Ascender - Descender; }
};

struct FTextExtent
{
	float Width = 0.f;
	float Height = 0.f;
};

class FGlyphAtlas
{
public:
	static constexpr int32_t AtlasSize = 2048;

	FGlyphAtlas();
	~FGlyphAtlas();
	FGlyphAtlas(const FGlyphAtlas&) = delete;
	FGlyphAtlas& operator=(const FGlyphAtlas&) = delete;

	// Loads Roboto Regular and Bold, or DejaVu Sans when Roboto is missing.
	// Empty paths take the system defaults. False when no face could be loaded.
	bool Init(const std::string& RegularPath = std::string(), const std::string& BoldPath = std::string());
	bool IsReady() const { return Faces[0] != nullptr; }
	const std::string& GetFacePath(EFontFace Face) const { return FacePaths[int(Face)]; }

	// Font sizes are points at 96 DPI, so one point is 4/3 pixel.
	static float PointsToPixels(int32_t Points) { return float(Points) * 4.f / 3.f; }

	const FFontMetrics& GetMetrics(EFontFace Face, int32_t Points);
	// The glyph of a Unicode code point; rasterised into the atlas on first use.
	const FGlyphInfo& GetGlyph(EFontFace Face, int32_t Points, char32_t CodePoint);
	// Advance width of the line and its height (ascender - descender).
	FTextExtent MeasureText(EFontFace Face, int32_t Points, std::u16string_view Text);

	// The atlas: AtlasSize x AtlasSize bytes of coverage, row-major. The texels
	// of the block at (0,0)..(3,3) are fully covered so that solid shapes can
	// share the text's texture.
	const uint8_t* GetPixels() const { return Pixels.data(); }
	static constexpr float SolidU = 2.f / float(AtlasSize);
	static constexpr float SolidV = 2.f / float(AtlasSize);

	// Rows changed since the last ClearDirty: [First, End). Empty when First >= End.
	void GetDirtyRows(int32_t& OutFirst, int32_t& OutEnd) const { OutFirst = DirtyFirst; OutEnd = DirtyEnd; }
	void ClearDirty() { DirtyFirst = AtlasSize; DirtyEnd = 0; }

	// True once the atlas ran out of room this frame; glyphs that did not fit
	// draw as blanks. BeginFrame then starts a fresh atlas for the next frame.
	bool HasOverflowed() const { return bOverflowed; }
	void BeginFrame();

	// Number of distinct glyphs held (tests, diagnostics).
	int32_t GetGlyphCount() const { return int32_t(Glyphs.size()); }

	// Decodes one code point from UTF-16 at Index (advancing it); lone
	// surrogates give U+FFFD.
	static char32_t DecodeUtf16(std::u16string_view Text, size_t& Index);

private:
	struct FSizeKey;
	bool SelectSize(EFontFace Face, int32_t Points);
	bool Allocate(int32_t W, int32_t H, int32_t& OutX, int32_t& OutY);
	void Reset();
	void PreloadCommon(EFontFace Face, int32_t Points);

	void* Library = nullptr; // FT_Library
	void* Faces[2] = { nullptr, nullptr }; // FT_Face
	std::string FacePaths[2];
	int32_t SelectedPoints[2] = { 0, 0 };

	std::vector<uint8_t> Pixels;
	std::unordered_map<uint64_t, FGlyphInfo> Glyphs;
	std::unordered_map<uint32_t, FFontMetrics> Metrics;
	int32_t ShelfX = 0, ShelfY = 0, ShelfHeight = 0;
	int32_t DirtyFirst = 0, DirtyEnd = 0;
	bool bOverflowed = false;
	FGlyphInfo Missing;
};
