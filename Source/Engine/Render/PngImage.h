#pragma once

// PNG files through libpng: screenshots out, and reading them back (tests,
// tools). Pixels are 8-bit RGBA, rows top to bottom.

#include <cstdint>
#include <string>
#include <vector>

struct FPngImage
{
	int32_t Width = 0;
	int32_t Height = 0;
	std::vector<uint8_t> Rgba; // Width * Height * 4

	const uint8_t* Pixel(int32_t X, int32_t Y) const { return &Rgba[(size_t(Y) * size_t(Width) + size_t(X)) * 4]; }
};

// Writes Width x Height RGBA pixels (Stride bytes per row, rows top to bottom)
// to Path. With bOpaque the file is RGB without alpha. Creates no folders.
// On failure returns false and leaves no partial file behind.
bool WritePng(const std::string& Path, int32_t Width, int32_t Height, const uint8_t* Rgba, size_t Stride, bool bOpaque,
	std::string* OutError = nullptr);

// Reads any PNG and converts it to 8-bit RGBA.
bool ReadPng(const std::string& Path, FPngImage& Out, std::string* OutError = nullptr);
