/*
 * Rasterises glyphs on demand with FreeType and packs them in rows into one byte-per-texel atlas.
 * A lookup goes from a packed key to the cache, and on a miss through SelectSize, FT_Load_Glyph
 * and Allocate, which widens the dirty row range for the next upload. The first metrics request
 * for a face and size also preloads its common characters. When the atlas is full, glyphs turn
 * blank until BeginFrame empties it, which ends the life of all references handed out by GetGlyph
 * and GetMetrics.
 */
#include "Engine/Render/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sys/stat.h>

namespace
{
	const char* const RegularCandidates[] = {
		"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf",
		"/usr/share/fonts/truetype/roboto/unhinted/Roboto-Regular.ttf",
		"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
	};
	const char* const BoldCandidates[] = {
		"/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf",
		"/usr/share/fonts/truetype/roboto/unhinted/Roboto-Bold.ttf",
		"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
	};

	bool FileExists(const char* Path)
	{
		// stat follows symbolic links, so a linked font file passes while a directory does not.
		struct stat St;
		return ::stat(Path, &St) == 0 && S_ISREG(St.st_mode);
	}

	constexpr int32_t Padding = 1; // empty texels around each glyph against bleeding
	// Side of the opaque square in the corner. SolidU and SolidV point at its middle, so a
	// filtered sample there still reads only covered texels.
	constexpr int32_t SolidBlock = 4;

	uint64_t GlyphKey(EFontFace Face, int32_t Points, char32_t CodePoint)
	{
		// The code point takes bits 0-23, the size bits 24-39 and the face the bits from 40 up.
		// Bold 12 point 'A' gives 0x1000C000041.
		return (uint64_t(Face) << 40) | (uint64_t(uint32_t(Points) & 0xffff) << 24) | uint64_t(CodePoint & 0xffffff);
	}
	uint32_t SizeKey(EFontFace Face, int32_t Points) { return (uint32_t(Face) << 16) | (uint32_t(Points) & 0xffff); }

	// Keeps sizes inside the 16 bits the keys give them, and above the 0 that SelectedPoints uses
	// for "no size set yet".
	int32_t ClampPoints(int32_t Points) { return std::clamp(Points, 1, 512); }
}

FGlyphAtlas::FGlyphAtlas() : Pixels(size_t(AtlasSize) * AtlasSize, 0)
{
	Reset();
}

FGlyphAtlas::~FGlyphAtlas()
{
	// Faces go before the library, because FT_Done_FreeType destroys whatever faces it still owns
	// and their handles would then dangle.
	for (void*& Face : Faces)
	{
		if (Face)
		{
			FT_Done_Face(static_cast<FT_Face>(Face));
			Face = nullptr;
		}
	}
	if (Library)
	{
		FT_Done_FreeType(static_cast<FT_Library>(Library));
	}
}

bool FGlyphAtlas::Init(const std::string& RegularPath, const std::string& BoldPath)
{
	if (!Library)
	{
		FT_Library Lib = nullptr;
		if (FT_Init_FreeType(&Lib) != 0)
		{
			return false;
		}
		Library = Lib;
	}
	// Tries the given path first, then the candidates in order. A file that is absent or that
	// FreeType rejects just moves the search on to the next one.
	auto Open = [this](const std::string& Given, const char* const* Candidates, size_t Count, int Slot) {
		std::vector<std::string> Paths;
		if (!Given.empty())
		{
			Paths.push_back(Given);
		}
		for (size_t i = 0; i < Count; ++i)
		{
			Paths.emplace_back(Candidates[i]);
		}
		for (const std::string& Path : Paths)
		{
			if (!FileExists(Path.c_str()))
			{
				continue;
			}
			FT_Face Face = nullptr;
			if (FT_New_Face(static_cast<FT_Library>(Library), Path.c_str(), 0, &Face) == 0)
			{
				Faces[Slot] = Face;
				FacePaths[Slot] = Path;
				return true;
			}
		}
		return false;
	};
	const bool bRegular = Open(RegularPath, RegularCandidates, std::size(RegularCandidates), 0);
	const bool bBold = Open(BoldPath, BoldCandidates, std::size(BoldCandidates), 1);
	if (bRegular && !bBold)
	{
		// A missing bold face draws bold text in the regular face.
		FT_Face Face = nullptr;
		// Opens the file a second time instead of sharing the handle, so each slot keeps its own
		// selected size and the destructor releases each face once.
		if (FT_New_Face(static_cast<FT_Library>(Library), FacePaths[0].c_str(), 0, &Face) == 0)
		{
			Faces[1] = Face;
			FacePaths[1] = FacePaths[0];
		}
	}
	// Success depends on the regular face alone; a bold face cannot stand in for it.
	return bRegular;
}

bool FGlyphAtlas::SelectSize(EFontFace Face, int32_t Points)
{
	FT_Face F = static_cast<FT_Face>(Faces[int(Face)]);
	if (!F)
	{
		return false;
	}
	// The size is state of the FT_Face, so it is set only on a change. It is recorded after
	// success, so a failed attempt is tried again.
	if (SelectedPoints[int(Face)] != Points)
	{
		// Sizes are in 1/64 point, and a width of 0 means the same as the height. 12 points pass
		// as 768 and come out as 16 pixels at 96 DPI.
		if (FT_Set_Char_Size(F, 0, FT_F26Dot6(Points) * 64, 96, 96) != 0)
		{
			return false;
		}
		SelectedPoints[int(Face)] = Points;
	}
	return true;
}

const FFontMetrics& FGlyphAtlas::GetMetrics(EFontFace Face, int32_t Points)
{
	Points = ClampPoints(Points);
	const uint32_t Key = SizeKey(Face, Points);
	auto It = Metrics.find(Key);
	if (It != Metrics.end())
	{
		return It->second;
	}
	FFontMetrics M;
	if (SelectSize(Face, Points))
	{
		FT_Face F = static_cast<FT_Face>(Faces[int(Face)]);
		// Scaled design metrics rather than the hinted, rounded ones.
		const double Scale = double(F->size->metrics.y_scale) / 65536.0 / 64.0;
		M.Ascender = float(F->ascender * Scale);
		M.Descender = float(F->descender * Scale);
	}
	else
	{
		// Without a usable face, layout still gets plausible numbers: 12 points are 16 pixels, so
		// 14.88 up and 3.84 down.
		const float Px = PointsToPixels(Points);
		M.Ascender = Px * 0.93f;
		M.Descender = -Px * 0.24f;
	}
	// The reference outlives the preload, since that adds only to Glyphs, and unordered_map keeps
	// its elements in place when it grows.
	auto& Stored = Metrics.emplace(Key, M).first->second;
	PreloadCommon(Face, Points);
	return Stored;
}

void FGlyphAtlas::PreloadCommon(EFontFace Face, int32_t Points)
{
	// Latin and Greek up front, so that the first frame that shows a size
	// does not grow the atlas glyph by glyph.
	for (char32_t C = 0x20; C < 0x7f; ++C)
	{
		GetGlyph(Face, Points, C);
	}
	for (char32_t C = 0x384; C <= 0x3ce; ++C)
	{
		GetGlyph(Face, Points, C);
	}
}

const FGlyphInfo& FGlyphAtlas::GetGlyph(EFontFace Face, int32_t Points, char32_t CodePoint)
{
	Points = ClampPoints(Points);
	const uint64_t Key = GlyphKey(Face, Points, CodePoint);
	auto It = Glyphs.find(Key);
	if (It != Glyphs.end())
	{
		return It->second;
	}
	if (!SelectSize(Face, Points))
	{
		return Missing;
	}
	FT_Face F = static_cast<FT_Face>(Faces[int(Face)]);
	FGlyphInfo G;
	const FT_UInt Index = FT_Get_Char_Index(F, FT_ULong(CodePoint));
	// Index 0 is the font's own missing-character glyph. It is still loaded and cached, so an
	// unknown character draws that shape with bPresent false.
	G.bPresent = Index != 0;
	if (FT_Load_Glyph(F, Index, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0)
	{
		const FT_GlyphSlot Slot = F->glyph;
		// The linear advance is the unhinted width in 16.16 fixed point, so fractions of a pixel
		// survive into text widths.
		G.Advance = float(Slot->linearHoriAdvance) / 65536.f;
		G.Left = int16_t(Slot->bitmap_left);
		G.Top = int16_t(Slot->bitmap_top);
		const FT_Bitmap& Bmp = Slot->bitmap;
		// A space has an empty bitmap: it takes no atlas room and is cached with its advance and
		// zero size.
		if (Bmp.width > 0 && Bmp.rows > 0 && Bmp.pixel_mode == FT_PIXEL_MODE_GRAY)
		{
			int32_t X = 0, Y = 0;
			if (Allocate(int32_t(Bmp.width), int32_t(Bmp.rows), X, Y))
			{
				for (uint32_t Row = 0; Row < Bmp.rows; ++Row)
				{
					// Rows are copied one by one because the bitmap's pitch can differ from its
					// width.
					const uint8_t* Src = Bmp.buffer + ptrdiff_t(Row) * Bmp.pitch;
					std::memcpy(&Pixels[size_t(Y + int32_t(Row)) * AtlasSize + size_t(X)], Src, Bmp.width);
				}
				G.Width = uint16_t(Bmp.width);
				G.Height = uint16_t(Bmp.rows);
				G.AtlasX = uint16_t(X);
				G.AtlasY = uint16_t(Y);
				DirtyFirst = std::min(DirtyFirst, Y);
				DirtyEnd = std::max(DirtyEnd, Y + int32_t(Bmp.rows));
			}
			else
			{
				// Out of room: a blank this frame, and not remembered, so the
				// fresh atlas of the next frame draws it.
				bOverflowed = true;
				// Keeps the real advance, so the text around the blank does not shift. The next
				// glyph that fails to fit overwrites this shared entry.
				Missing = G;
				Missing.Width = Missing.Height = 0;
				return Missing;
			}
		}
	}
	return Glyphs.emplace(Key, G).first->second;
}

bool FGlyphAtlas::Allocate(int32_t W, int32_t H, int32_t& OutX, int32_t& OutY)
{
	const int32_t PW = W + Padding, PH = H + Padding;
	if (PW > AtlasSize || PH > AtlasSize)
	{
		return false;
	}
	// Starts a new shelf below the tallest glyph of the current one. From the fresh state, a 10x12
	// glyph lands at (5,0) and leaves ShelfX at 16 and ShelfHeight at 13.
	if (ShelfX + PW > AtlasSize)
	{
		ShelfY += ShelfHeight;
		ShelfX = 0;
		ShelfHeight = 0;
	}
	if (ShelfY + PH > AtlasSize)
	{
		return false;
	}
	OutX = ShelfX;
	OutY = ShelfY;
	ShelfX += PW;
	ShelfHeight = std::max(ShelfHeight, PH);
	return true;
}

void FGlyphAtlas::Reset()
{
	std::fill(Pixels.begin(), Pixels.end(), uint8_t(0));
	for (int32_t Y = 0; Y < SolidBlock; ++Y)
	{
		std::memset(&Pixels[size_t(Y) * AtlasSize], 255, SolidBlock);
	}
	Glyphs.clear();
	Metrics.clear();
	ShelfX = SolidBlock + Padding;
	ShelfY = 0;
	ShelfHeight = SolidBlock + Padding;
	// All rows count as changed, so the upload also wipes the old glyphs from the texture.
	DirtyFirst = 0;
	DirtyEnd = AtlasSize;
	bOverflowed = false;
}

void FGlyphAtlas::BeginFrame()
{
	// Emptying waits for the frame boundary, because quads batched earlier in a frame still refer
	// to the old glyph positions.
	if (bOverflowed)
	{
		Reset();
	}
}

FTextExtent FGlyphAtlas::MeasureText(EFontFace Face, int32_t Points, std::u16string_view Text)
{
	const FFontMetrics& M = GetMetrics(Face, Points);
	FTextExtent E;
	E.Height = M.LineHeight();
	size_t i = 0;
	while (i < Text.size())
	{
		// DecodeUtf16 moves i by one or two units. No kerning is added, and empty text has zero
		// width but full line height.
		E.Width += GetGlyph(Face, Points, DecodeUtf16(Text, i)).Advance;
	}
	return E;
}

char32_t FGlyphAtlas::DecodeUtf16(std::u16string_view Text, size_t& Index)
{
	// Index must be below Text.size() on entry.
	const char16_t C = Text[Index++];
	if (C >= 0xd800 && C <= 0xdbff)
	{
		if (Index < Text.size() && Text[Index] >= 0xdc00 && Text[Index] <= 0xdfff)
		{
			const char16_t Low = Text[Index++];
			// D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
			return 0x10000 + ((char32_t(C) - 0xd800) << 10) + (char32_t(Low) - 0xdc00);
		}
		// Only the high surrogate is consumed, so the unit after it is decoded on its own.
		return 0xfffd;
	}
	if (C >= 0xdc00 && C <= 0xdfff)
	{
		return 0xfffd;
	}
	return char32_t(C);
}
