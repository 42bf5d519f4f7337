#pragma once

// Start-up and shut-down of the core services, in this order: command line, folders
// (creating the user folders), log file, settings (GConfig on the user settings file).

#include "Engine/Core/String.h"

struct FCoreInit
{
	struct FOptions
	{
		bool bOpenLogFile = true;
		bool bLoadConfig = true; // false leaves GConfig null
	};

	// argv[0] is the program; the rest becomes the command line.
	static bool Init(int argc, const char* const* argv, const FOptions& Options);
	static bool Init(int argc, const char* const* argv) { return Init(argc, argv, FOptions()); }
	// Flushes and frees GConfig (it becomes null) and closes the log file.
	static void Shutdown();
};
