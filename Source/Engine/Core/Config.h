#pragma once

// Settings files in ini form: "[Section]" lines and "Key=Value" lines (';' and '#' start
// comments). Sections and keys compare without regard to ASCII case.
//  - Get... returns whether the key was found; a missing key (or a value that does not read
//    as the asked type) leaves the output unchanged.
//  - Bools read True/Yes/On and False/No/Off in any case, otherwise an integer != 0; they are
//    written "True" / "False".
//  - Set... changes the cached file; Flush writes changed files atomically (temporary file
//    in the same folder, fsync, rename, fsync of the folder). Sections, keys and comments the
//    program does not know survive a rewrite.
//  - A file that does not parse is moved aside to "<name>.bak" (".bak1", ".bak2"... when that
//    exists), with one log line, and the program starts from empty settings. It is never
//    overwritten in place.
// GConfig may be null (no settings at all): callers test it before use.

#include "Engine/Core/Array.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/String.h"

#include <memory>

// One ini file's contents, kept line by line so a rewrite changes only what was set.
class FConfigFile
{
public:
	struct FLine
	{
		FString Key;   // empty for comments and blank lines
		FString Value;
		FString Raw;   // the line as read (comments and blank lines)
	};
	struct FSection
	{
		FString Name;
		FString HeaderRaw;
		TArray<FLine> Lines;
	};

	// Parses ini text; false (and this file untouched) when the text is not valid ini.
	bool ParseText(const FString& Text);
	FString ToText() const;

	const FString* FindValue(const FString& Section, const FString& Key) const;
	// True when the stored text changed.
	bool SetValue(const FString& Section, const FString& Key, const FString& Value);
	bool RemoveKey(const FString& Section, const FString& Key);
	bool HasSection(const FString& Section) const;
	TArray<FString> GetSectionNames() const;

	bool bDirty = false;
	// Set when the file on disk could not be read or moved aside: it is then never written.
	bool bReadOnly = false;

private:
	TArray<FLine> Preamble; // comments before the first section
	TArray<FSection> Sections;
};

class FConfigCacheIni
{
public:
	FConfigCacheIni() = default;
	FConfigCacheIni(const FConfigCacheIni&) = delete;
	FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

	// Reads Filename into the cache (the file need not exist). Called on first use of a file.
	// False when the file existed but did not parse (it was moved aside) or could not be read.
	bool LoadFile(const FString& Filename);
	FConfigFile* FindConfigFile(const FString& Filename);

	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);
	bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
	bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
	bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);

	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
	void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
	void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
	void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
	void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
	bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);

	// Writes Filename (every file when empty) if it changed; true when everything asked for
	// is on disk. bRemoveFromCache drops the file from the cache afterwards.
	bool Flush(bool bRemoveFromCache, const FString& Filename = FString());

	// Parses a bool the way the settings file does; false when Text is not a bool.
	static bool ParseBool(const FString& Text, bool& Out);

private:
	FConfigFile& FileFor(const FString& Filename);
	TMap<FString, std::unique_ptr<FConfigFile>> Files;
};

// The settings cache; null when the program runs without settings.
extern FConfigCacheIni* GConfig;
// The user settings file's path ("GameUserSettings.ini" in the user's config folder).
extern FString GGameUserSettingsIni;
