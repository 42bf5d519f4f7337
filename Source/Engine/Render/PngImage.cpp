/*
 * Saves and loads 8-bit PNG files through libpng's simplified png_image interface. Writing checks
 * the arguments, optionally drops alpha, encodes into a temporary file and renames that over the
 * target. Reading converts to tightly packed RGBA and changes the caller's image only on success.
 * Both return false on failure and give the reason if OutError is set.
 */
#include "Engine/Render/PngImage.h"

#include <png.h>

#include <cstdio>
#include <cerrno>
#include <cstdio>
#include <cstring>

bool WritePng(const std::string& Path, int32_t Width, int32_t Height, const uint8_t* Rgba, size_t Stride, bool bOpaque,
	std::string* OutError)
{
	auto Fail = [&](const char* Why) {
		if (OutError)
		{
			*OutError = Why;
		}
		return false;
	};
	// Stride counts bytes and may exceed Width * 4 when rows carry padding.
	if (Width <= 0 || Height <= 0 || !Rgba || Stride < size_t(Width) * 4)
	{
		return Fail("invalid image");
	}
	const uint8_t* Source = Rgba;
	std::vector<uint8_t> Rgb;
	png_image Image;
	std::memset(&Image, 0, sizeof(Image));
	Image.version = PNG_IMAGE_VERSION;
	Image.width = png_uint_32(Width);
	Image.height = png_uint_32(Height);
	png_int_32 RowStride = png_int_32(Stride);
	if (bOpaque)
	{
		// Packs the rows without padding: pixel 2 moves from bytes 8-10 to bytes 6-8.
		Rgb.resize(size_t(Width) * size_t(Height) * 3);
		for (int32_t Y = 0; Y < Height; ++Y)
		{
			const uint8_t* Src = Rgba + size_t(Y) * Stride;
			uint8_t* Dst = &Rgb[size_t(Y) * size_t(Width) * 3];
			for (int32_t X = 0; X < Width; ++X)
			{
				Dst[X * 3 + 0] = Src[X * 4 + 0];
				Dst[X * 3 + 1] = Src[X * 4 + 1];
				Dst[X * 3 + 2] = Src[X * 4 + 2];
			}
		}
		Source = Rgb.data();
		RowStride = png_int_32(Width) * 3;
		Image.format = PNG_FORMAT_RGB;
	}
	else
	{
		Image.format = PNG_FORMAT_RGBA;
	}
	// Write next to the target and rename, so a reader never sees half a file.
	// The file is ours to open and close: a full disk often shows only when the
	// last buffer is flushed, and the reason should name the system's error.
	const std::string Temp = Path + ".part";
	const auto SystemError = [](const char* What, int Error) {
		return std::string(What) + ": " + std::strerror(Error);
	};
	FILE* File = std::fopen(Temp.c_str(), "wb");
	if (File == nullptr)
	{
		return Fail(SystemError("cannot create the file", errno).c_str());
	}
	// Cleared so that a non-zero value after a failed encode points to a system error; with zero,
	// libpng's own message is reported.
	errno = 0;
	const bool bEncoded = png_image_write_to_stdio(&Image, File, 0, Source, RowStride, nullptr) != 0;
	const int EncodeError = errno;
	const std::string Message = Image.message;
	png_image_free(&Image);
	const bool bFlushed = bEncoded && std::fflush(File) == 0 && !std::ferror(File);
	const int FlushError = errno;
	// Closes even after a failed encode or flush, so the handle is released before the partial
	// file is removed.
	const bool bClosed = std::fclose(File) == 0;
	const int CloseError = errno;
	if (!bEncoded || !bFlushed || !bClosed)
	{
		std::remove(Temp.c_str());
		if (!bEncoded)
		{
			// The temporary string lives until the end of this full expression, long enough for
			// Fail to copy the text.
			return Fail(EncodeError != 0 ? SystemError("cannot write the file", EncodeError).c_str()
										 : (Message.empty() ? "cannot encode the image" : Message.c_str()));
		}
		return Fail(SystemError("cannot write the file", bFlushed ? CloseError : FlushError).c_str());
	}
	if (std::rename(Temp.c_str(), Path.c_str()) != 0)
	{
		// Saved first, as remove can overwrite errno.
		const int RenameError = errno;
		std::remove(Temp.c_str());
		return Fail(SystemError("cannot put the file in place", RenameError).c_str());
	}
	return true;
}

bool ReadPng(const std::string& Path, FPngImage& Out, std::string* OutError)
{
	png_image Image;
	std::memset(&Image, 0, sizeof(Image));
	Image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&Image, Path.c_str()))
	{
		if (OutError)
		{
			*OutError = Image.message;
		}
		png_image_free(&Image);
		return false;
	}
	// Must be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
	Image.format = PNG_FORMAT_RGBA;
	std::vector<uint8_t> Pixels(PNG_IMAGE_SIZE(Image));
	// A row stride of 0 means packed rows. No background colour is needed because the output keeps
	// alpha.
	if (!png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr))
	{
		if (OutError)
		{
			*OutError = Image.message;
		}
		png_image_free(&Image);
		return false;
	}
	Out.Width = int32_t(Image.width);
	Out.Height = int32_t(Image.height);
	Out.Rgba = std::move(Pixels);
	return true;
}
