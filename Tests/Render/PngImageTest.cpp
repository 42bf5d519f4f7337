/*
 * Writes small images with WritePng, reads them back with ReadPng, and checks the pixels, the
 * error texts and what is left on disk. The failure tests cover bad arguments, unusable paths and
 * a write cut short by the system, and look for both the target and its ".part" file afterwards.
 * They work on real files beside the test binary, so each test removes what it made.
 */
#include "Engine/Render/PngImage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
	// The process id keeps test processes running at the same time off each other's files. Name is
	// appended as it is, so a slash in it leads into a folder that must already exist for a write
	// to succeed.
	std::string TempPath(const char* Name)
	{
		return std::string(VELMORA_TEST_BINARY_DIR) + "RenderTests-" + std::to_string(::getpid()) + "-" + Name;
	}
	// True for a folder as well as a file; any failure of stat counts as absent.
	bool Exists(const std::string& Path)
	{
		struct stat St;
		return ::stat(Path.c_str(), &St) == 0;
	}

	// A 5x3 image with distinct pixels and a padded stride.
	struct FFixture
	{
		static constexpr int W = 5, H = 3;
		// 28 bytes per row, of which 20 are pixels. A writer that took rows as tightly packed
		// would pick up the zero padding from the second row on.
		static constexpr size_t Stride = W * 4 + 8;
		uint8_t Data[Stride * H] = {};
		FFixture()
		{
			for (int Y = 0; Y < H; ++Y)
			{
				for (int X = 0; X < W; ++X)
				{
					uint8_t* P = &Data[size_t(Y) * Stride + size_t(X) * 4];
					// Pixel (4, 2), for example, is 200, 200, 213, 220. Alpha runs from 60 to 220
					// and never reaches 255, so kept alpha can't be mistaken for opaque output.
					P[0] = uint8_t(X * 50);
					P[1] = uint8_t(Y * 100);
					P[2] = uint8_t(255 - X * 10 - Y);
					P[3] = uint8_t(60 + X * 40);
				}
			}
		}
		const uint8_t* At(int X, int Y) const { return &Data[size_t(Y) * Stride + size_t(X) * 4]; }
	};
}

TEST(PngImage, RoundTripKeepsPixelsRowsAndOptionallyAlpha)
{
	const FFixture F;
	for (bool bOpaque : { false, true })
	{
		const std::string Path = TempPath(bOpaque ? "opaque.png" : "alpha.png");
		std::string Error;
		ASSERT_TRUE(WritePng(Path, F.W, F.H, F.Data, F.Stride, bOpaque, &Error)) << Error;
		EXPECT_FALSE(Exists(Path + ".part"));
		FPngImage Img;
		ASSERT_TRUE(ReadPng(Path, Img, &Error)) << Error;
		ASSERT_EQ(Img.Width, F.W);
		ASSERT_EQ(Img.Height, F.H);
		for (int Y = 0; Y < F.H; ++Y)
		{
			for (int X = 0; X < F.W; ++X)
			{
				for (int C = 0; C < 3; ++C)
				{
					EXPECT_EQ(Img.Pixel(X, Y)[C], F.At(X, Y)[C]) << X << "," << Y << " channel " << C;
				}
				EXPECT_EQ(Img.Pixel(X, Y)[3], bOpaque ? 255 : F.At(X, Y)[3]);
			}
		}
		std::remove(Path.c_str());
	}
}

TEST(PngImage, FailuresLeaveNoFileBehind)
{
	const FFixture F;
	std::string Error;
	const std::string Missing = TempPath("no-such-folder/shot.png");
	EXPECT_FALSE(WritePng(Missing, F.W, F.H, F.Data, F.Stride, true, &Error));
	EXPECT_FALSE(Error.empty());
	EXPECT_FALSE(Exists(Missing));
	EXPECT_FALSE(Exists(Missing + ".part"));

	const std::string Path = TempPath("bad.png");
	// In turn: no width, a stride of 19 bytes for a 20-byte row, and no pixels.
	EXPECT_FALSE(WritePng(Path, 0, F.H, F.Data, F.Stride, true));
	EXPECT_FALSE(WritePng(Path, F.W, F.H, F.Data, F.W * 4 - 1, true)) << "a stride shorter than a row";
	EXPECT_FALSE(WritePng(Path, F.W, F.H, nullptr, F.Stride, true));
	EXPECT_FALSE(Exists(Path));

	// Reading something that is not a PNG, and a file that is not there.
	{
		// The inner scope closes the stream, so the text is on disk before ReadPng opens the file.
		std::ofstream Out(Path, std::ios::binary);
		Out << "GIF89a not a png";
	}
	FPngImage Img;
	EXPECT_FALSE(ReadPng(Path, Img));
	EXPECT_EQ(Img.Width, 0);
	EXPECT_FALSE(ReadPng(TempPath("absent.png"), Img));
	std::remove(Path.c_str());
}

// A screenshot that cannot be written says why in the system's words, for the
// error line the frame loop logs.
TEST(PngImage, FailuresNameTheSystemsReason)
{
	const FFixture F;
	const std::string Folder = TempPath("reasons/");
	// Makes a folder under the very name the image wants, so that case fails only at the last
	// step, when the finished file is put in place.
	std::filesystem::create_directories(Folder + "Taken.png");
	struct FCase
	{
		std::string Path;
		const char* Reason;
	};
	const FCase Cases[] = {
		{TempPath("no-such-folder/shot.png"), "cannot create the file: No such file or directory"},
		{Folder + std::string(300, 'a') + ".png", "cannot create the file: File name too long"},
		{Folder + "Taken.png", "cannot put the file in place: Is a directory"},
	};
	for (const FCase& Case : Cases)
	{
		std::string Error;
		EXPECT_FALSE(WritePng(Case.Path, F.W, F.H, F.Data, F.Stride, true, &Error));
		EXPECT_EQ(Error, Case.Reason) << Case.Path.substr(0, 120);
		// Only the ".part" file is checked here, since the "Taken.png" folder is meant to exist.
		EXPECT_FALSE(Exists(Case.Path + ".part"));
	}

	// A disk that fills up while the file is written (a file size limit stands in
	// for it): the failure shows when the data reaches the file, not before.
	std::vector<uint8_t> Noise(size_t(256) * 256 * 4);
	// A fixed seed gives the same bytes each run. Noise hardly compresses, so the PNG is sure to
	// outgrow the 4096-byte limit set below.
	uint32_t Seed = 12345;
	for (uint8_t& Byte : Noise)
	{
		Seed = Seed * 1664525u + 1013904223u;
		Byte = uint8_t(Seed >> 24);
	}
	rlimit Old{};
	ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Old), 0);
	// Only the soft limit is lowered; the hard one stays, so the process may raise it again.
	rlimit Small = Old;
	Small.rlim_cur = 4096;
	// By default this signal ends the process. Ignored, it lets the write fail with an error code
	// that WritePng can report.
	void (*OldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
	ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Small), 0);
	std::string Error;
	const std::string Big = Folder + "Big.png";
	// The result is kept and checked later, so that the limit and the signal handler are back in
	// place before any check can print or write.
	const bool bWritten = WritePng(Big, 256, 256, Noise.data(), 256 * 4, true, &Error);
	::setrlimit(RLIMIT_FSIZE, &Old);
	std::signal(SIGXFSZ, OldHandler);
	EXPECT_FALSE(bWritten);
	EXPECT_EQ(Error, "cannot write the file: File too large");
	EXPECT_FALSE(Exists(Big));
	EXPECT_FALSE(Exists(Big + ".part"));
	std::filesystem::remove_all(Folder);
}
