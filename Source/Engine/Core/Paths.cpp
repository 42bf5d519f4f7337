/*
 * Builds folder and file paths anew on each call, so a changed override, environment variable or
 * working folder shows in the next result. The project and user lookups first read an override
 * under one shared mutex, then the command line, then the environment, and end in a default. The
 * public folder methods append their subfolder to that base. The remaining functions query the
 * file system or rework path text, and ConvertRelativePathToFull also gives chosen folders their
 * absolute form.
 */
#include "Engine/Core/Paths.h"

#include "Engine/Core/Array.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformMisc.h"

#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VELMORA_DEFAULT_PROJECT_DIR
// Applies when the build defines no folder: "./" resolves against the working folder, so with
// /work as the working folder the project folder is "/work/".
#define VELMORA_DEFAULT_PROJECT_DIR "./"
#endif

namespace
{
	// Function-local statics are built on first use, so these accessors also work when called from
	// another file's static initialiser.
	std::mutex& OverrideMutex()
	{
		static std::mutex M;
		return M;
	}
	FString& ProjectOverride()
	{
		static FString S;
		return S;
	}
	FString& UserOverride()
	{
		static FString S;
		return S;
	}

	// An empty Dir becomes "/", so callers that treat empty as "not set" have to test for it
	// first.
	FString WithSlash(FString Dir)
	{
		if (!Dir.EndsWith(TEXT("/"))) { Dir += TEXT("/"); }
		return Dir;
	}

	// A folder from an override: made absolute, ending in '/'.
	FString AsFolder(const FString& Dir) { return WithSlash(FPaths::ConvertRelativePathToFull(Dir)); }

	// The switch value, else the environment variable, else empty.
	FString FromSwitchOrEnv(const TCHAR* Switch, const TCHAR* Variable)
	{
		FString Value;
		// A switch given with an empty value counts as not given, and the environment variable is
		// then read.
		if (FParse::Value(FCommandLine::Get(), Switch, Value) && !Value.IsEmpty()) { return Value; }
		return FPlatformMisc::GetEnvironmentVariable(Variable);
	}

	// Falls back from $HOME to the user's passwd entry and then to /tmp, so the result is never
	// empty.
	FString HomeDir()
	{
		FString Home = FPlatformMisc::GetEnvironmentVariable(TEXT("HOME"));
		if (Home.IsEmpty())
		{
			if (const passwd* Entry = getpwuid(getuid()))
			{
				if (Entry->pw_dir) { Home = FString(Entry->pw_dir); }
			}
		}
		return Home.IsEmpty() ? FString(TEXT("/tmp")) : Home;
	}

	// $Variable when set to an absolute path, otherwise ~/Fallback.
	FString XdgDir(const TCHAR* Variable, const TCHAR* Fallback)
	{
		const FString Value = FPlatformMisc::GetEnvironmentVariable(Variable);
		if (!Value.IsEmpty() && Value.StartsWith(TEXT("/"))) { return WithSlash(Value); }
		// Fallback has to bring its own trailing '/', since nothing adds one here. With
		// HOME=/home/u and ".config/" the result is "/home/u/.config/".
		return WithSlash(HomeDir()) + Fallback;
	}

	// The redirect folder for all user files, or empty.
	FString UserDirRedirect()
	{
		{
			// The inner block releases the lock before the command line and environment are read.
			// The mutex is not recursive, so nothing called while it is held may call ProjectDir
			// or a setter.
			std::lock_guard<std::mutex> Lock(OverrideMutex());
			if (!UserOverride().IsEmpty()) { return AsFolder(UserOverride()); }
		}
		const FString Dir = FromSwitchOrEnv(TEXT("UserDir="), TEXT("VELMORA_USER_DIR"));
		// Empty is the signal for "no redirect". It must bypass AsFolder, which returns at least
		// "/" and would hide that signal from the callers.
		return Dir.IsEmpty() ? FString() : AsFolder(Dir);
	}
}

FString FPaths::ProjectDir()
{
	{
		std::lock_guard<std::mutex> Lock(OverrideMutex());
		if (!ProjectOverride().IsEmpty()) { return AsFolder(ProjectOverride()); }
	}
	const FString Dir = FromSwitchOrEnv(TEXT("ProjectDir="), TEXT("VELMORA_PROJECT_DIR"));
	return AsFolder(Dir.IsEmpty() ? FString(VELMORA_DEFAULT_PROJECT_DIR) : Dir);
}

FString FPaths::ProjectContentDir() { return ProjectDir() + TEXT("Content/"); }

FString FPaths::ProjectSavedDir() { return ProjectDir() + TEXT("Saved/"); }

FString FPaths::UserConfigDir()
{
	const FString Redirect = UserDirRedirect();
	// A redirected folder gets no "Velmora/" level; only the XDG bases, which other programs
	// share, need one.
	if (!Redirect.IsEmpty()) { return Redirect + TEXT("Config/"); }
	return XdgDir(TEXT("XDG_CONFIG_HOME"), TEXT(".config/")) + TEXT("Velmora/");
}

FString FPaths::UserLogDir()
{
	const FString Redirect = UserDirRedirect();
	if (!Redirect.IsEmpty()) { return Redirect + TEXT("Logs/"); }
	return XdgDir(TEXT("XDG_STATE_HOME"), TEXT(".local/state/")) + TEXT("Velmora/");
}

FString FPaths::ScreenshotDir()
{
	const FString Redirect = UserDirRedirect();
	if (!Redirect.IsEmpty()) { return Redirect + TEXT("Screenshots/"); }
	return XdgDir(TEXT("XDG_DATA_HOME"), TEXT(".local/share/")) + TEXT("Velmora/Screenshots/");
}

FString FPaths::GameUserSettingsIniPath() { return UserConfigDir() + TEXT("GameUserSettings.ini"); }

FString FPaths::LogFilePath() { return UserLogDir() + TEXT("Velmora.log"); }

void FPaths::SetProjectDirOverride(const FString& Dir)
{
	std::lock_guard<std::mutex> Lock(OverrideMutex());
	// The text is stored as given and made absolute at each read, so a relative override follows
	// later changes of the working folder.
	ProjectOverride() = Dir;
}

void FPaths::SetUserDirOverride(const FString& Dir)
{
	std::lock_guard<std::mutex> Lock(OverrideMutex());
	UserOverride() = Dir;
}

bool FPaths::FileExists(const FString& Path)
{
	struct stat St;
	// stat follows symbolic links, so a link to a regular file counts as a file and a dangling
	// link does not.
	return !Path.IsEmpty() && stat(Path.ToUTF8().c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool FPaths::DirectoryExists(const FString& Path)
{
	struct stat St;
	return !Path.IsEmpty() && stat(Path.ToUTF8().c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool FPaths::MakeDirectoryTree(const FString& Path)
{
	if (Path.IsEmpty()) { return false; }
	std::error_code Error;
	std::filesystem::create_directories(std::filesystem::path(Path.ToUTF8()), Error);
	// The answer comes from a fresh check because create_directories also returns false when the
	// folder was already there. Passing Error keeps file system failures from throwing.
	return DirectoryExists(Path);
}

FString FPaths::ConvertRelativePathToFull(const FString& Path)
{
	FString Full = Path;
	// Backslashes are converted before the relative test, so "\tmp" is seen as absolute.
	NormalizeFilename(Full);
	if (IsRelative(Full))
	{
		std::error_code Error;
		const std::string Cwd = std::filesystem::current_path(Error).string();
		Full = FString(Cwd) / Full;
	}
	// Splitting into parts loses a final '/', so it is remembered here and put back at the end.
	const bool bTrailingSlash = Full.EndsWith(TEXT("/"));
	TArray<FString> Parts;
	Full.ParseIntoArray(Parts, TEXT("/"), true);
	TArray<FString> Kept;
	for (const FString& Part : Parts)
	{
		if (Part.Equals(TEXT("."))) { continue; }
		if (Part.Equals(TEXT("..")))
		{
			// ".." drops the last kept part: "/a/b/../c/" keeps a and c and gives "/a/c/". At the
			// root there is nothing to drop, so "/../a" gives "/a".
			if (Kept.Num() > 0) { Kept.Pop(); }
			continue;
		}
		Kept.Add(Part);
	}
	FString Result = FString(TEXT("/")) + FString::Join(Kept, TEXT("/"));
	// With no parts left Result is already "/", and the second test keeps it from becoming "//".
	if (bTrailingSlash && !Result.EndsWith(TEXT("/"))) { Result += TEXT("/"); }
	return Result;
}

FString FPaths::GetCleanFilename(const FString& Path)
{
	int32 Slash = INDEX_NONE;
	// A path ending in '/' gives an empty name; one without a slash is returned whole.
	return Path.FindLastChar(u'/', Slash) ? Path.Mid(Slash + 1) : Path;
}

FString FPaths::GetBaseFilename(const FString& Path)
{
	const FString Name = GetCleanFilename(Path);
	int32 Dot = INDEX_NONE;
	// Only the last dot cuts, so "a.tar.gz" gives "a.tar". A dot in first place does not count, so
	// ".profile" stays whole.
	return Name.FindLastChar(u'.', Dot) && Dot > 0 ? Name.Left(Dot) : Name;
}

FString FPaths::GetExtension(const FString& Path, bool bIncludeDot)
{
	const FString Name = GetCleanFilename(Path);
	int32 Dot = INDEX_NONE;
	// Follows the same dot rule as GetBaseFilename: ".profile" has no extension, and "a.tar.gz"
	// gives "gz".
	if (!Name.FindLastChar(u'.', Dot) || Dot == 0) { return FString(); }
	return Name.Mid(bIncludeDot ? Dot : Dot + 1);
}

FString FPaths::GetPath(const FString& Path)
{
	int32 Slash = INDEX_NONE;
	return Path.FindLastChar(u'/', Slash) ? Path.Left(Slash) : FString();
}

void FPaths::NormalizeFilename(FString& Path)
{
	Path.ReplaceInline(TEXT("\\"), TEXT("/"), ESearchCase::CaseSensitive);
}
