#include "Engine/Core/Log.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

DEFINE_LOG_CATEGORY(LogTemp)

namespace
{
	struct FLogState
	{
		std::mutex Mutex;
		std::vector<FLogCapture*> Captures;
		std::FILE* File = nullptr;
		FString FilePath;
		bool bEcho = true;
	};

	FLogState& State()
	{
		// Never destroyed: lines may be written from static destructors.
		static FLogState* S = new FLogState();
		return *S;
	}

	void WriteRaw(FLogState& S, const FLogLine& Line, bool bForceEcho)
	{
		const std::string Utf8 = Line.Line.ToUTF8();
		for (FLogCapture* Capture : S.Captures)
		{
			Capture->Record(Line);
		}
		if (S.bEcho || bForceEcho)
		{
			std::fputs(Utf8.c_str(), stderr);
			std::fputc('\n', stderr);
		}
		if (S.File)
		{
			std::fputs(Utf8.c_str(), S.File);
			std::fputc('\n', S.File);
			std::fflush(S.File);
		}
	}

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
	S.File = std::fopen(Utf8.c_str(), "w");
	if (S.File)
	{
		S.FilePath = Path;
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

bool VelmoraEnsureFailed(const char* Expression, const char* File, int Line)
{
	FLog::Write(LogCore, ELogVerbosity::Error, FString::Printf(TEXT("Ensure condition failed: %s [%s:%d]"), Expression, File, Line));
	return false;
}
