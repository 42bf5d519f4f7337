/*
 * Formats each log line and hands it to the live captures, to standard error and to the log file
 * if one is open. FLog::Write builds the line, takes the lock of the single shared FLogState and
 * calls WriteRaw; the file and echo functions change that state under the same lock. Captures join
 * the state when built and leave it when destroyed, each keeping its lines under its own lock,
 * which is taken after the state lock. The assertion reports at the end also go through
 * FLog::Write.
 */
#include "Engine/Core/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

DEFINE_LOG_CATEGORY(LogTemp)

namespace
{
	struct FLogState
	{
		// Guards the other fields and QuietCaptures. It is not recursive, so code running under it
		// must not call back into FLog.
		std::mutex Mutex;
		std::vector<FLogCapture*> Captures;
		std::FILE* File = nullptr;
		FString FilePath;
		bool bEcho = true;
		// A write to the file failed and standard error has been told.
		bool bFileFailureReported = false;
	};

	FLogState& State()
	{
		// Never destroyed: lines may be written from static destructors.
		static FLogState* S = new FLogState();
		return *S;
	}

	// Write holds S.Mutex around this call, which keeps the listed captures alive during the loop
	// and stops lines from different threads mixing.
	void WriteRaw(FLogState& S, const FLogLine& Line, bool bForceEcho)
	{
		const std::string Utf8 = Line.Line.ToUTF8();
		for (FLogCapture* Capture : S.Captures)
		{
			Capture->Record(Line);
		}
		// A Fatal line is forced out even with echo off or a quiet capture alive, since the
		// program stops right after it.
		if (S.bEcho || bForceEcho)
		{
			std::fputs(Utf8.c_str(), stderr);
			std::fputc('\n', stderr);
		}
		if (S.File)
		{
			// Cleared so that a failure that sets no errno is reported as "write error" and not
			// with an older, unrelated code.
			errno = 0;
			// Flushed line by line, so finished lines are not left in the stdio buffer when abort
			// ends the program.
			const bool bWritten = std::fputs(Utf8.c_str(), S.File) >= 0 && std::fputc('\n', S.File) != EOF &&
				std::fflush(S.File) == 0;
			if (!bWritten)
			{
				const int Error = errno;
				// Said once per file; later lines are still tried (space may come back).
				if (!S.bFileFailureReported)
				{
					S.bFileFailureReported = true;
					std::fprintf(stderr, "Velmora: cannot write the log file %s: %s; the log goes on here only\n",
						S.FilePath.ToUTF8().c_str(), Error != 0 ? std::strerror(Error) : "write error");
				}
				std::clearerr(S.File);
			}
		}
	}

	// "<folder>/<name><ext>" -> "<folder>/<name><Suffix><ext>".
	std::string WithSuffix(const std::string& Path, const std::string& Suffix)
	{
		// With "-2", "logs/run.log" becomes "logs/run-2.log"; only the last extension is split
		// off, so "a.b.log" becomes "a.b-2.log".
		const std::filesystem::path P(Path);
		return (P.parent_path() / (P.stem().string() + Suffix + P.extension().string())).string();
	}

	// Opens Path for this process alone: an exclusive lock held while the file is
	// open marks it as taken by a running instance. A previous run's content is
	// moved to the backup name first. Null when another instance holds the file,
	// when it is not a regular file, or when it cannot be made.
	std::FILE* OpenExclusive(const std::string& Path)
	{
		// O_NONBLOCK keeps the open from hanging on a FIFO, and O_NOFOLLOW makes it fail on a
		// symbolic link. Without O_CREAT a missing file gives ENOENT, which leads to the fresh
		// file below.
		const int Existing = ::open(Path.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
		if (Existing >= 0)
		{
			struct stat St;
			if (::fstat(Existing, &St) != 0 || !S_ISREG(St.st_mode) || ::flock(Existing, LOCK_EX | LOCK_NB) != 0)
			{
				::close(Existing);
				return nullptr;
			}
			// Ours: the last run's lines become the backup (while still locked, so a
			// third instance cannot take the name in between).
			if (St.st_size > 0 && std::rename(Path.c_str(), WithSuffix(Path, "-backup").c_str()) != 0)
			{
				// Cannot keep it: write after it rather than over it.
				::lseek(Existing, 0, SEEK_END);
				::fcntl(Existing, F_SETFL, ::fcntl(Existing, F_GETFL) & ~O_NONBLOCK);
				return ::fdopen(Existing, "a");
			}
			if (St.st_size == 0)
			{
				::fcntl(Existing, F_SETFL, ::fcntl(Existing, F_GETFL) & ~O_NONBLOCK);
				return ::fdopen(Existing, "a");
			}
			::close(Existing); // the backup's lock goes; the fresh file gets ours
		}
		else if (errno != ENOENT)
		{
			return nullptr;
		}
		// O_EXCL makes this fail if the name has reappeared in the meantime, so two instances
		// cannot both create it.
		const int Fresh = ::open(Path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
		if (Fresh < 0)
		{
			return nullptr; // another instance made it first
		}
		// Another instance may open and lock the new file between its creation and this call; this
		// one then gives the name up.
		if (::flock(Fresh, LOCK_EX | LOCK_NB) != 0)
		{
			::close(Fresh);
			return nullptr;
		}
		return ::fdopen(Fresh, "a");
	}

	// Live quiet captures, guarded by FLogState::Mutex. A count lets them nest: with two alive,
	// destroying one leaves 1 and echo stays off.
	int QuietCaptures = 0;
}

namespace ELogVerbosity
{
	const TCHAR* ToString(Type Verbosity)
	{
		switch (Verbosity)
		{
		case NoLogging: return TEXT("NoLogging");
		case Fatal: return TEXT("Fatal");
		case Error: return TEXT("Error");
		case Warning: return TEXT("Warning");
		case Display: return TEXT("Display");
		case Log: return TEXT("Log");
		case Verbose: return TEXT("Verbose");
		case VeryVerbose: return TEXT("VeryVerbose");
		}
		return TEXT("Unknown");
	}
}

FString FLog::FormatLine(const FString& Category, ELogVerbosity::Type Verbosity, const FString& Message)
{
	FString Line = Category;
	Line += TEXT(": ");
	if (Verbosity != ELogVerbosity::Log)
	{
		Line += ELogVerbosity::ToString(Verbosity);
		Line += TEXT(": ");
	}
	Line += Message;
	return Line;
}

// The category's verbosity is tested in UE_LOG, not here, so direct calls such as the assertion
// reports are written at any setting.
void FLog::Write(const FLogCategory& Category, ELogVerbosity::Type Verbosity, const FString& Message)
{
	FLogLine Line;
	Line.Category = Category.GetCategoryName();
	Line.Verbosity = Verbosity;
	Line.Message = Message;
	Line.Line = FormatLine(Line.Category, Verbosity, Message);
	FLogState& S = State();
	{
		std::lock_guard<std::mutex> Lock(S.Mutex);
		// Echo is switched off for this one line and put back under the same lock, so the
		// SetEchoToStderr choice outlives a quiet capture.
		const bool bSavedEcho = S.bEcho;
		if (QuietCaptures > 0) { S.bEcho = false; }
		WriteRaw(S, Line, Verbosity == ELogVerbosity::Fatal);
		S.bEcho = bSavedEcho;
	}
	if (Verbosity == ELogVerbosity::Fatal)
	{
		std::abort();
	}
}

bool FLog::OpenFile(const FString& Path)
{
	FLogState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	if (S.File)
	{
		// Closing first also drops the flock. Reopening the same path would otherwise collide with
		// our own lock and end up on the "-2" name.
		std::fclose(S.File);
		S.File = nullptr;
	}
	S.FilePath = FString();
	if (Path.IsEmpty())
	{
		return true;
	}
	const std::string Utf8 = Path.ToUTF8();
	std::error_code Error;
	const std::filesystem::path Parent = std::filesystem::path(Utf8).parent_path();
	if (!Parent.empty())
	{
		std::filesystem::create_directories(Parent, Error);
	}
	S.bFileFailureReported = false;
	constexpr int MaxInstances = 64;
	for (int Instance = 1; Instance <= MaxInstances && !S.File; ++Instance)
	{
		// For "run.log" the tries are "run.log", "run-2.log" and so on up to "run-64.log". Any
		// failure moves on to the next name, not just a lock held elsewhere.
		const std::string Candidate = Instance == 1 ? Utf8 : WithSuffix(Utf8, "-" + std::to_string(Instance));
		S.File = OpenExclusive(Candidate);
		if (S.File)
		{
			S.FilePath = FString(Candidate.c_str());
		}
	}
	return S.File != nullptr;
}

void FLog::CloseFile() { OpenFile(FString()); }

FString FLog::GetFilePath()
{
	FLogState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	return S.FilePath;
}

void FLog::Flush()
{
	FLogState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	std::fflush(stderr);
	if (S.File) { std::fflush(S.File); }
}

void FLog::SetEchoToStderr(bool bEcho)
{
	FLogState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	S.bEcho = bEcho;
}

// ---------------------------------------------------------------------------

FLogCapture::FLogCapture(bool bInQuiet) : bQuiet(bInQuiet)
{
	FLogState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	S.Captures.push_back(this);
	if (bQuiet) { ++QuietCaptures; }
}

FLogCapture::~FLogCapture()
{
	FLogState& S = State();
	std::lock_guard<std::mutex> Lock(S.Mutex);
	for (std::size_t I = 0; I < S.Captures.size(); ++I)
	{
		if (S.Captures[I] == this)
		{
			S.Captures.erase(S.Captures.begin() + static_cast<std::ptrdiff_t>(I));
			break;
		}
	}
	if (bQuiet) { --QuietCaptures; }
}

// Runs with the state lock held, but still needs the capture's own lock because readers such as
// GetLines take only that one.
void FLogCapture::Record(const FLogLine& Line)
{
	std::lock_guard<std::mutex> Lock(Mutex);
	Lines.Add(Line);
}

TArray<FLogLine> FLogCapture::GetLines() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return Lines;
}

TArray<FString> FLogCapture::GetLineTexts() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	TArray<FString> Result;
	for (const FLogLine& L : Lines) { Result.Add(L.Line); }
	return Result;
}

int32 FLogCapture::Num() const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	return Lines.Num();
}

int32 FLogCapture::Count(const FString& Text) const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	int32 N = 0;
	for (const FLogLine& L : Lines)
	{
		if (L.Line.Contains(Text, ESearchCase::CaseSensitive)) { ++N; }
	}
	return N;
}

bool FLogCapture::HasLine(const FString& Line) const
{
	std::lock_guard<std::mutex> Lock(Mutex);
	for (const FLogLine& L : Lines)
	{
		if (L.Line.Equals(Line, ESearchCase::CaseSensitive)) { return true; }
	}
	return false;
}

void FLogCapture::Clear()
{
	std::lock_guard<std::mutex> Lock(Mutex);
	Lines.Reset();
}

// ---------------------------------------------------------------------------
// check() / ensure() reports

static FLogCategory LogCore(TEXT("LogCore"), ELogVerbosity::Log);

void VelmoraCheckFailed(const char* Expression, const char* File, int Line, const char* Message)
{
	FString Text = FString::Printf(TEXT("Assertion failed: %s [%s:%d]"), Expression, File, Line);
	if (Message)
	{
		Text += TEXT(" ");
		Text += FString(Message);
	}
	FLog::Write(LogCore, ELogVerbosity::Fatal, Text);
	std::abort();
}

// Reports and carries on; the constant false lets the call stand in for the failed condition in an
// expression.
bool VelmoraEnsureFailed(const char* Expression, const char* File, int Line)
{
	FLog::Write(LogCore, ELogVerbosity::Error, FString::Printf(TEXT("Ensure condition failed: %s [%s:%d]"), Expression, File, Line));
	return false;
}
