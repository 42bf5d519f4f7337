#pragma once

// Where the program's files live. Every folder returned ends in '/'.
//
// Project folder: -ProjectDir=<dir> on the command line, else $VELMORA_PROJECT_DIR, else the
// source tree the program was built from. Content is <project>/Content/, Saved <project>/Saved/.
//
// User folders: -UserDir=<dir> on the command line, else $VELMORA_USER_DIR, redirects all three
// to <dir>/Config/, <dir>/Logs/ and <dir>/Screenshots/. Otherwise they follow the XDG base
// directories: $XDG_CONFIG_HOME/Velmora/ (default ~/.config), $XDG_STATE_HOME/Velmora/
// (default ~/.local/state) and $XDG_DATA_HOME/Velmora/Screenshots/ (default ~/.local/share).
// Relative XDG values are ignored, as the XDG rules ask. Relative overrides are made absolute
// against the working folder.

#include "Engine/Core/String.h"

struct FPaths
{
	static FString ProjectDir();
	static FString ProjectContentDir();
	static FString ProjectSavedDir();

	static FString UserConfigDir();
	static FString UserLogDir();
	static FString ScreenshotDir();
	// <UserConfigDir>GameUserSettings.ini
	static FString GameUserSettingsIniPath();
	// <UserLogDir>Velmora.log
	static FString LogFilePath();

	// Programmatic overrides (tests); an empty folder removes the override. They win over the
	// command line and the environment.
	static void SetProjectDirOverride(const FString& Dir);
	static void SetUserDirOverride(const FString& Dir);

	// Joins parts with exactly one '/' between them (empty parts are skipped).
	template <typename... Parts>
	static FString Combine(const FString& First, const Parts&... Rest)
	{
		FString Result = First;
		((Result /= FString(Rest)), ...);
		return Result;
	}

	static bool FileExists(const FString& Path);
	static bool DirectoryExists(const FString& Path);
	// Creates the folder and its parents; true when it exists afterwards.
	static bool MakeDirectoryTree(const FString& Path);
	static bool IsRelative(const FString& Path) { return !Path.StartsWith(TEXT("/")); }
	// Absolute (against the working folder), with "." and ".." segments resolved lexically.
	static FString ConvertRelativePathToFull(const FString& Path);
	// "a/b/c.txt" -> "c.txt", "c", "txt" (".txt" with bIncludeDot), "a/b".
	static FString GetCleanFilename(const FString& Path);
	static FString GetBaseFilename(const FString& Path);
	static FString GetExtension(const FString& Path, bool bIncludeDot = false);
	static FString GetPath(const FString& Path);
	// Backslashes to slashes.
	static void NormalizeFilename(FString& Path);
};
