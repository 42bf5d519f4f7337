/*
 * Reads, edits and saves INI-style settings while keeping comments, blank lines and the order of
 * entries. FConfigFile holds one parsed file as a preamble and sections of lines; FConfigCacheIni
 * keeps such files by name and loads each on first access. Getters and setters go through FileFor
 * to the cached copy, and changes reach the disk only in Flush. A file that cannot be read or
 * parsed is moved aside or marked read-only, so that saving does not destroy what it held.
 */
#include "Engine/Core/Config.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Paths.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdlib>
#include <dirent.h>
#include <signal.h>
#include <string>

FConfigCacheIni* GConfig = nullptr;
FString GGameUserSettingsIni;

DEFINE_LOG_CATEGORY_STATIC(LogConfig, Log, All)

// ---------------------------------------------------------------------------
// FConfigFile

namespace
{
	// Blank lines count as comments, so they are kept verbatim too. The emptiness test must come
	// first, before character 0 is read.
	bool IsComment(const FString& Trimmed)
	{
		return Trimmed.IsEmpty() || Trimmed[0] == u';' || Trimmed[0] == u'#';
	}

	// The length test stops a lone "[" from serving as both brackets. "[]" passes and gives a
	// section with an empty name.
	bool IsSectionHeader(const FString& Trimmed)
	{
		return Trimmed.Len() >= 2 && Trimmed[0] == u'[' && Trimmed[Trimmed.Len() - 1] == u']';
	}
}

// Parses into local lists and commits them only at the end, so a failure leaves the current
// contents untouched. One malformed line rejects the whole text.
bool FConfigFile::ParseText(const FString& Text)
{
	TArray<FLine> NewPreamble;
	TArray<FSection> NewSections;
	const std::u16string& Data = Text.GetStdString();
	std::size_t Start = 0;
	// The comparison includes size() so that the empty piece after a final newline is visited;
	// Start then moves past the end and stops the loop.
	while (Start <= Data.size())
	{
		std::size_t End = Data.find(u'\n', Start);
		const bool bLast = End == std::u16string::npos;
		if (bLast) { End = Data.size(); }
		FString Line(std::u16string_view(Data).substr(Start, End - Start));
		Start = End + 1;
		if (Line.EndsWith(TEXT("\r"), ESearchCase::CaseSensitive)) { Line = Line.LeftChop(1); }
		// Text ending in a newline yields one empty last piece. Keeping it would add a blank line
		// on every load and save.
		if (bLast && Line.IsEmpty()) { break; }
		for (TCHAR C : Line)
		{
			if (C == 0) { return false; } // binary data, not settings
		}
		const FString Trimmed = Line.TrimStartAndEnd();
		if (IsComment(Trimmed))
		{
			FLine Raw;
			Raw.Raw = Line.TrimEnd(); // trailing blanks (and stray carriage returns) carry nothing
			(NewSections.Num() > 0 ? NewSections.Last().Lines : NewPreamble).Add(Raw);
			continue;
		}
		if (IsSectionHeader(Trimmed))
		{
			FSection Section;
			Section.Name = Trimmed.Mid(1, Trimmed.Len() - 2).TrimStartAndEnd();
			Section.HeaderRaw = Line.TrimEnd();
			NewSections.Add(std::move(Section));
			continue;
		}
		int32 Equals = INDEX_NONE;
		// Refuses entries before the first section, lines without '=' and lines that start with
		// it.
		if (NewSections.Num() == 0 || !Trimmed.FindChar(u'=', Equals) || Equals == 0)
		{
			return false;
		}
		FLine Entry;
		Entry.Key = Trimmed.Left(Equals).TrimEnd();
		// Splits at the '=' that was found, so for A=B=C the key is A and the value is B=C.
		Entry.Value = Trimmed.Mid(Equals + 1).TrimStart();
		if (Entry.Key.IsEmpty()) { return false; }
		NewSections.Last().Lines.Add(std::move(Entry));
	}
	Preamble = std::move(NewPreamble);
	Sections = std::move(NewSections);
	// The contents now match the text they came from, so there is nothing to save.
	bDirty = false;
	return true;
}

// Comments and headers come out as read, apart from trailing blanks, while entries are normalised:
// "Key = 5" is written as "Key=5".
FString FConfigFile::ToText() const
{
	FString Out;
	auto AddLine = [&Out](const FLine& Line)
	{
		// An empty Key is what marks a raw line; ParseText refuses entries without a key.
		if (Line.Key.IsEmpty()) { Out += Line.Raw; }
		else { Out += Line.Key; Out += TEXT("="); Out += Line.Value; }
		Out += TEXT("\n");
	};
	for (const FLine& Line : Preamble) { AddLine(Line); }
	for (const FSection& Section : Sections)
	{
		// Sections added by SetValue have no original header text, so one is built from the name.
		Out += Section.HeaderRaw.IsEmpty() ? FString(TEXT("[")) + Section.Name + TEXT("]") : Section.HeaderRaw;
		Out += TEXT("\n");
		for (const FLine& Line : Section.Lines) { AddLine(Line); }
	}
	return Out;
}

// A section may appear several times; all its blocks are searched in order and the first match
// wins. The pointer refers into Sections, so use it before the file is changed again.
const FString* FConfigFile::FindValue(const FString& Section, const FString& Key) const
{
	for (const FSection& S : Sections)
	{
		if (!S.Name.Equals(Section, ESearchCase::IgnoreCase)) { continue; }
		for (const FLine& Line : S.Lines)
		{
			if (!Line.Key.IsEmpty() && Line.Key.Equals(Key, ESearchCase::IgnoreCase)) { return &Line.Value; }
		}
	}
	return nullptr;
}

// Works in three stages: replace the first existing entry, else insert into the first section of
// that name, else append a new section. Returns whether anything changed.
bool FConfigFile::SetValue(const FString& Section, const FString& Key, const FString& Value)
{
	for (FSection& S : Sections)
	{
		if (!S.Name.Equals(Section, ESearchCase::IgnoreCase)) { continue; }
		for (FLine& Line : S.Lines)
		{
			if (!Line.Key.IsEmpty() && Line.Key.Equals(Key, ESearchCase::IgnoreCase))
			{
				// An unchanged value does not set bDirty, so it causes no write in Flush.
				if (Line.Value.Equals(Value)) { return false; }
				Line.Value = Value;
				bDirty = true;
				return true;
			}
		}
	}
	FLine Entry;
	Entry.Key = Key;
	Entry.Value = Value;
	for (FSection& S : Sections)
	{
		if (!S.Name.Equals(Section, ESearchCase::IgnoreCase)) { continue; }
		// Before the blank lines that close the section, so the file stays tidy.
		int32 At = S.Lines.Num();
		// With lines A=1, blank, blank, At goes from 3 to 1 and the new entry lands right after
		// A=1. Comments stop the walk because their Raw is not empty.
		while (At > 0 && S.Lines[At - 1].Key.IsEmpty() && S.Lines[At - 1].Raw.TrimStartAndEnd().IsEmpty()) { --At; }
		S.Lines.Insert(std::move(Entry), At);
		bDirty = true;
		return true;
	}
	// Separates the new section from the previous one with a blank line, unless that one already
	// ends with a blank.
	if (Sections.Num() > 0 && !(Sections.Last().Lines.Num() > 0 && Sections.Last().Lines.Last().Key.IsEmpty()
								 && Sections.Last().Lines.Last().Raw.TrimStartAndEnd().IsEmpty()))
	{
		FLine Blank;
		Sections.Last().Lines.Add(Blank);
	}
	FSection NewSection;
	NewSection.Name = Section;
	NewSection.Lines.Add(std::move(Entry));
	Sections.Add(std::move(NewSection));
	bDirty = true;
	return true;
}

// Removes every duplicate in every block of the section; a leftover one would become the value
// FindValue returns.
bool FConfigFile::RemoveKey(const FString& Section, const FString& Key)
{
	bool bRemoved = false;
	for (FSection& S : Sections)
	{
		if (!S.Name.Equals(Section, ESearchCase::IgnoreCase)) { continue; }
		// RemoveAll stands left of the ||, so it still runs for later blocks once something has
		// been removed.
		bRemoved = S.Lines.RemoveAll([&](const FLine& L) { return !L.Key.IsEmpty() && L.Key.Equals(Key, ESearchCase::IgnoreCase); }) > 0
			|| bRemoved;
	}
	// Keeps an earlier unsaved change marked even when this call removed nothing.
	bDirty = bDirty || bRemoved;
	return bRemoved;
}

bool FConfigFile::HasSection(const FString& Section) const
{
	for (const FSection& S : Sections)
	{
		if (S.Name.Equals(Section, ESearchCase::IgnoreCase)) { return true; }
	}
	return false;
}

TArray<FString> FConfigFile::GetSectionNames() const
{
	TArray<FString> Names;
	// A section split into several blocks is listed once.
	for (const FSection& S : Sections) { Names.AddUnique(S.Name); }
	return Names;
}

// ---------------------------------------------------------------------------
// FConfigCacheIni

namespace
{
	// Decodes the bytes, encodes the text again and compares: malformed UTF-8 does not come back
	// as the same bytes. OutText is filled even when the result is false.
	bool IsValidUtf8(const TArray<uint8>& Bytes, FString& OutText)
	{
		FFileHelper::BufferToString(OutText, Bytes.GetData(), Bytes.Num());
		const bool bUtf16 = Bytes.Num() >= 2 && ((Bytes[0] == 0xFF && Bytes[1] == 0xFE) || (Bytes[0] == 0xFE && Bytes[1] == 0xFF));
		// UTF-16, recognised by its byte order mark, cannot be compared this way; only a whole
		// number of 2-byte units is required.
		if (bUtf16) { return (Bytes.Num() % 2) == 0; }
		// The 3-byte UTF-8 mark is left out of the comparison.
		const int32 Start = (Bytes.Num() >= 3 && Bytes[0] == 0xEF && Bytes[1] == 0xBB && Bytes[2] == 0xBF) ? 3 : 0;
		const std::string Again = OutText.ToUTF8();
		return Again.size() == static_cast<std::size_t>(Bytes.Num() - Start)
			&& (Again.empty() || std::memcmp(Again.data(), Bytes.GetData() + Start, Again.size()) == 0);
	}

	// Removes temporary files that writers which have since died left beside Path.
	void RemoveDeadWritersLeftovers(const FString& Path)
	{
		const std::string Full = Path.ToUTF8();
		const std::size_t Slash = Full.rfind('/');
		const std::string Folder = Slash == std::string::npos ? std::string(".") : Full.substr(0, Slash);
		const std::string Prefix = (Slash == std::string::npos ? Full : Full.substr(Slash + 1)) + ".tmp.";
		DIR* Dir = opendir(Folder.c_str());
		if (!Dir) { return; }
		while (dirent* Entry = readdir(Dir))
		{
			const std::string Name = Entry->d_name;
			if (Name.compare(0, Prefix.size(), Prefix) != 0) { continue; }
			const long Pid = std::strtol(Name.c_str() + Prefix.size(), nullptr, 10);
			// Signal 0 only asks whether the process exists. ESRCH means it is gone; any other
			// error, such as EPERM for another user's process, keeps the file. Pid must be
			// positive because 0 and negative values address process groups.
			if (Pid > 0 && kill(static_cast<pid_t>(Pid), 0) != 0 && errno == ESRCH)
			{
				unlink((Folder + "/" + Name).c_str());
			}
		}
		closedir(Dir);
	}

	// Renames From to To unless To exists (whatever it is): never over another file.
	bool RenameWithoutReplacing(const std::string& From, const std::string& To, int& OutError)
	{
#ifdef RENAME_NOREPLACE
		// The kernel checks and renames in one step, so no other process can create To in between.
		if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
		{
			return true;
		}
		OutError = errno;
		// Only these two errors mean the flag or the call is unsupported and lead to the fallback;
		// others, such as EEXIST, are final.
		if (OutError != EINVAL && OutError != ENOSYS)
		{
			return false;
		}
#endif
		// A file system without the no-replace rename: look first (a race with another
		// writer of the same backup name is left to chance there).
		struct stat St;
		// lstat does not follow links, so even a dangling symbolic link counts as existing.
		if (::lstat(To.c_str(), &St) == 0)
		{
			OutError = EEXIST;
			return false;
		}
		if (std::rename(From.c_str(), To.c_str()) == 0)
		{
			return true;
		}
		OutError = errno;
		return false;
	}

	// Moves the file aside as "<Path>.bak", else ".bak1" ... ".bak999", else a name
	// with the time of the backup (".bak-20261231-142501", then "-2", "-3" ... within
	// the same second): no backup is ever replaced. The name used, or empty when the
	// file could not be moved.
	FString MoveToBackup(const FString& Path)
	{
		const std::string From = Path.ToUTF8();
		std::string Stamp;
		for (int32 I = 0;; ++I)
		{
			std::string Candidate = From + ".bak";
			if (I >= 1 && I < 1000)
			{
				Candidate += std::to_string(I);
			}
			else if (I >= 1000)
			{
				// The time is taken once, so later attempts keep the same stamp and vary only the
				// number.
				if (Stamp.empty())
				{
					const std::time_t Now = std::time(nullptr);
					std::tm Local{};
					::localtime_r(&Now, &Local);
					char Text[32] = {};
					std::strftime(Text, sizeof(Text), "-%Y%m%d-%H%M%S", &Local);
					Stamp = Text;
				}
				Candidate += Stamp;
				if (I > 1000)
				{
					// The plain stamp at I = 1000 is the first name, so I = 1001 gives "-2".
					Candidate += "-" + std::to_string(I - 999);
				}
			}
			int Error = 0;
			if (RenameWithoutReplacing(From, Candidate, Error))
			{
				return FString(Candidate.c_str());
			}
			// Only errors that mean the name is taken are worth another candidate; a missing
			// permission, for example, would fail for each name alike.
			if (Error != EEXIST && Error != ENOTEMPTY && Error != EISDIR)
			{
				return FString();
			}
			// Bounds the search so that the loop ends even if every name is taken.
			if (I > 100000)
			{
				return FString();
			}
		}
	}

	bool ParseInteger(const FString& Text, int64& Out)
	{
		const std::string Utf8 = Text.TrimStartAndEnd().ToUTF8();
		if (Utf8.empty()) { return false; }
		char* End = nullptr;
		errno = 0;
		const long long V = std::strtoll(Utf8.c_str(), &End, 10);
		// Accepts the text only if it was consumed whole and fits 64 bits: "12px" and a number
		// with thirty digits both fail.
		if (errno != 0 || End == Utf8.c_str() || *End != '\0') { return false; }
		Out = V;
		return true;
	}

	bool ParseReal(const FString& Text, double& Out)
	{
		const std::string Utf8 = Text.TrimStartAndEnd().ToUTF8();
		if (Utf8.empty()) { return false; }
		char* End = nullptr;
		const double V = std::strtod(Utf8.c_str(), &End);
		if (End == Utf8.c_str() || *End != '\0') { return false; }
		Out = V;
		return true;
	}
}

// Tries the words first, then an integer, where any nonzero value is true: "2" is true and "0" is
// false. Other text returns false and leaves Out alone.
bool FConfigCacheIni::ParseBool(const FString& Text, bool& Out)
{
	const FString T = Text.TrimStartAndEnd();
	for (const TCHAR* Word : {TEXT("True"), TEXT("Yes"), TEXT("On")})
	{
		if (T.Equals(Word, ESearchCase::IgnoreCase)) { Out = true; return true; }
	}
	for (const TCHAR* Word : {TEXT("False"), TEXT("No"), TEXT("Off")})
	{
		if (T.Equals(Word, ESearchCase::IgnoreCase)) { Out = false; return true; }
	}
	int64 Number = 0;
	if (ParseInteger(T, Number)) { Out = Number != 0; return true; }
	return false;
}

// The cache owns the file. The map stores pointers, so the FConfigFile stays at its address when
// other files are added, until Flush removes it.
FConfigFile* FConfigCacheIni::FindConfigFile(const FString& Filename)
{
	std::unique_ptr<FConfigFile>* Found = Files.Find(Filename);
	return Found ? Found->get() : nullptr;
}

// Adds a cache entry whatever happens, so a bad file is tried once and not on every access. A
// missing file is not an error and gives an empty entry. Later calls return true even if the first
// load failed.
bool FConfigCacheIni::LoadFile(const FString& Filename)
{
	if (FindConfigFile(Filename)) { return true; }
	auto File = std::make_unique<FConfigFile>();
	bool bOk = true;
	if (!Filename.IsEmpty())
	{
		RemoveDeadWritersLeftovers(Filename);
	}
	if (FPaths::FileExists(Filename))
	{
		TArray<uint8> Bytes;
		FString Text;
		if (!FFileHelper::LoadFileToArray(Bytes, *Filename))
		{
			UE_LOG(LogConfig, Warning, TEXT("Could not read the settings file %s; settings will not be saved"), *Filename);
			// The contents on disk are unknown, so Flush must not overwrite them.
			File->bReadOnly = true;
			bOk = false;
		}
		else if (!IsValidUtf8(Bytes, Text) || !File->ParseText(Text))
		{
			// Moved away before anything can be saved under this name, so the user's text
			// survives. ParseText left File empty, which makes each lookup miss.
			const FString Backup = MoveToBackup(Filename);
			if (!Backup.IsEmpty())
			{
				UE_LOG(LogConfig, Warning, TEXT("The settings file %s could not be parsed; kept it as %s and started from default settings"),
					*Filename, *Backup);
			}
			else
			{
				UE_LOG(LogConfig, Warning, TEXT("The settings file %s could not be parsed nor moved aside; settings will not be saved"),
					*Filename);
				// The unparsed file is still in place, so saving over it is blocked.
				File->bReadOnly = true;
			}
			bOk = false;
		}
	}
	Files.Add(Filename, std::move(File));
	return bOk;
}

FConfigFile& FConfigCacheIni::FileFor(const FString& Filename)
{
	LoadFile(Filename);
	// The dereference relies on LoadFile adding an entry even when it returns false.
	return *FindConfigFile(Filename);
}

bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
	const FString* Found = FileFor(Filename).FindValue(Section, Key);
	// Value stays untouched when the key is missing, so callers can put the default in it
	// beforehand.
	if (!Found) { return false; }
	Value = *Found;
	return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
	const FString* Found = FileFor(Filename).FindValue(Section, Key);
	return Found && ParseBool(*Found, Value);
}

bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
	const FString* Found = FileFor(Filename).FindValue(Section, Key);
	int64 Number = 0;
	// Parsed in 64 bits and then checked, so 3000000000 is refused and not wrapped.
	if (!Found || !ParseInteger(*Found, Number) || Number < MIN_int32 || Number > MAX_int32) { return false; }
	Value = static_cast<int32>(Number);
	return true;
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
	const FString* Found = FileFor(Filename).FindValue(Section, Key);
	double Number = 0.0;
	if (!Found || !ParseReal(*Found, Number)) { return false; }
	Value = Number;
	return true;
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
	double Number = 0.0;
	if (!GetDouble(Section, Key, Number, Filename)) { return false; }
	Value = static_cast<float>(Number);
	return true;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	// A line break in a value would split it into lines the next read misreads.
	FString Clean(Value);
	// Each character is replaced on its own, so a "\r\n" pair becomes two spaces.
	Clean.ReplaceInline(TEXT("\r"), TEXT(" "), ESearchCase::CaseSensitive);
	Clean.ReplaceInline(TEXT("\n"), TEXT(" "), ESearchCase::CaseSensitive);
	FileFor(Filename).SetValue(Section, Key, Clean);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
	// Both words are among those ParseBool accepts, so the value reads back the same.
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
	SetString(Section, Key, *FString::FromInt(Value), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
	SetString(Section, Key, *FString::SanitizeFloat(Value), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
	SetDouble(Section, Key, static_cast<double>(Value), Filename);
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	return FileFor(Filename).RemoveKey(Section, Key);
}

// Saves the changed files, or only the named one; an empty Filename means all of them. Returns
// false if any changed file could not be saved, but still goes on to the others.
bool FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
	bool bOk = true;
	TArray<FString> Done;
	for (auto& Pair : Files)
	{
		if (!Filename.IsEmpty() && !Pair.Key.Equals(Filename)) { continue; }
		FConfigFile& File = *Pair.Value;
		if (File.bDirty)
		{
			// A file cached under the empty name has no path to write to, so its changes live in
			// memory only.
			if (File.bReadOnly || Pair.Key.IsEmpty())
			{
				bOk = false;
			}
			else if (FFileHelper::SaveStringToFile(File.ToText(), *Pair.Key))
			{
				// Cleared only after a successful write, so a failed save is tried again by the
				// next Flush while the file stays cached.
				File.bDirty = false;
			}
			else
			{
				UE_LOG(LogConfig, Warning, TEXT("Could not write the settings file %s"), *Pair.Key);
				bOk = false;
			}
		}
		Done.Add(Pair.Key);
	}
	if (bRemoveFromCache)
	{
		// Removal waits until the loop over Files is over, because removing entries during it
		// would disturb the iteration.
		for (const FString& Name : Done) { Files.Remove(Name); }
	}
	return bOk;
}
