#pragma once

// Set-up shared by the fuzzers that write each input to a file: the file
// writer, and for those that feed the city model through its content folder
// a private project folder per process with the city material in it, made
// the project dir and removed when the fuzzer exits.

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace FuzzProject
{
	// Writes Size bytes to Path; false when the file cannot be written whole.
	inline bool WriteFile(const std::filesystem::path& Path, const void* Data, size_t Size)
	{
		FILE* File = std::fopen(Path.c_str(), "wb");
		if (!File)
		{
			return false;
		}
		const bool bOk = std::fwrite(Data, 1, Size, File) == Size;
		return std::fclose(File) == 0 && bOk;
	}

	// $TMPDIR/<Name>-<pid>/ (or under /tmp), set up on the first call: Content/City/
	// for the input files, Content/Materials/M_City.vmat, the project dir pointed at
	// it, and the log captured so that the readers' success lines stay off the
	// fuzzer's output. Returns the folder; later calls only return it.
	inline const std::filesystem::path& SetUp(const char* Name)
	{
		static const std::filesystem::path Root = [Name]
		{
			const char* Dir = std::getenv("TMPDIR");
			return std::filesystem::path((Dir && *Dir) ? Dir : "/tmp")
				/ (std::string(Name) + "-" + std::to_string(static_cast<long>(getpid())));
		}();
		static const bool bReady = []
		{
			std::filesystem::create_directories(Root / "Content" / "City");
			std::filesystem::create_directories(Root / "Content" / "Materials");
			const char Material[] = R"({"blend":"opaque","shading":"lit","base_color":"vertex"})";
			WriteFile(Root / "Content" / "Materials" / "M_City.vmat", Material, sizeof(Material) - 1);
			FPaths::SetProjectDirOverride(FString(Root.string() + "/"));
			std::atexit([] {
				std::error_code Ignored;
				std::filesystem::remove_all(Root, Ignored);
			});
			static FLogCapture Quiet(true);
			return true;
		}();
		(void)bReady;
		return Root;
	}
}
