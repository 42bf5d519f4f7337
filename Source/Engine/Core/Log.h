#pragma once

// Logging. UE_LOG(LogTemp, Display, TEXT("Velmora loaded %d faces"), N) writes one line
// "LogTemp: Display: Velmora loaded 12 faces" to stderr and to the log file (when one is
// open), and hands it to every live FLogCapture. Verbosity Log prints "LogTemp: <text>".
// A line is written only when the category's verbosity admits it (default: Log).

#include "Engine/Core/Array.h"
#include "Engine/Core/String.h"

#include <mutex>

namespace ELogVerbosity
{
	enum Type : uint8
	{
		NoLogging = 0,
		Fatal,
		Error,
		Warning,
		Display,
		Log,
		Verbose,
		VeryVerbose,
		All = VeryVerbose
	};
	const TCHAR* ToString(Type Verbosity);
}

class FLogCategory
{
public:
	FLogCategory(const TCHAR* InName, ELogVerbosity::Type InDefaultVerbosity)
		: Name(InName), Verbosity(InDefaultVerbosity) {}

	const FString& GetCategoryName() const { return Name; }
	ELogVerbosity::Type GetVerbosity() const { return Verbosity; }
	void SetVerbosity(ELogVerbosity::Type In) { Verbosity = In; }
	// True when a line of this verbosity would not be written.
	bool IsSuppressed(ELogVerbosity::Type LineVerbosity) const { return LineVerbosity > Verbosity; }

private:
	FString Name;
	ELogVerbosity::Type Verbosity;
};

#define DECLARE_LOG_CATEGORY_EXTERN(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	struct FLogCategory##CategoryName : public FLogCategory \
	{ \
		FLogCategory##CategoryName() : FLogCategory(TEXT(#CategoryName), ELogVerbosity::DefaultVerbosity) {} \
	}; \
	extern FLogCategory##CategoryName CategoryName;
#define DEFINE_LOG_CATEGORY(CategoryName) FLogCategory##CategoryName CategoryName;
#define DEFINE_LOG_CATEGORY_STATIC(CategoryName, DefaultVerbosity, CompileTimeVerbosity) \
	static FLogCategory CategoryName(TEXT(#CategoryName), ELogVerbosity::DefaultVerbosity);

DECLARE_LOG_CATEGORY_EXTERN(LogTemp, Log, All)

// One written line, as a capture sees it.
struct FLogLine
{
	FString Category;
	ELogVerbosity::Type Verbosity = ELogVerbosity::Log;
	FString Message; // the formatted text alone
	FString Line;    // "LogTemp: Display: <text>"
};

struct FLog
{
	// Writes one line (Fatal also stops the program after writing).
	static void Write(const FLogCategory& Category, ELogVerbosity::Type Verbosity, const FString& Message);
	// The log file, created with its folder. The previous run's log at Path is kept
	// beside it as "<name>-backup<ext>" (the one before that is dropped). When
	// another running instance writes Path, this one takes "<name>-2<ext>" (then -3,
	// and so on, each with its own backup); GetFilePath tells which. A file that
	// cannot be written is reported once on standard error and the lines go on to
	// standard error and the captures. Empty path closes it.
	static bool OpenFile(const FString& Path);
	static void CloseFile();
	static FString GetFilePath();
	static void Flush();
	// While false nothing goes to stderr (the file and captures still get every line).
	static void SetEchoToStderr(bool bEcho);
	// "LogTemp: Display: <text>" / "LogTemp: <text>" for Log verbosity.
	static FString FormatLine(const FString& Category, ELogVerbosity::Type Verbosity, const FString& Message);
};

// Records every line written while it is alive (on any thread). Captures nest: each
// live capture sees every line. bQuiet also keeps the lines off stderr meanwhile.
class FLogCapture
{
public:
	explicit FLogCapture(bool bQuiet = false);
	~FLogCapture();
	FLogCapture(const FLogCapture&) = delete;
	FLogCapture& operator=(const FLogCapture&) = delete;

	TArray<FLogLine> GetLines() const;
	// The full printed lines ("LogTemp: Display: ...").
	TArray<FString> GetLineTexts() const;
	int32 Num() const;
	// Lines whose printed form contains Text (case-sensitive).
	int32 Count(const FString& Text) const;
	bool Contains(const FString& Text) const { return Count(Text) > 0; }
	// True when some line's printed form equals Line exactly.
	bool HasLine(const FString& Line) const;
	void Clear();

	// Internal: called by FLog::Write.
	void Record(const FLogLine& Line);

private:
	mutable std::mutex Mutex;
	TArray<FLogLine> Lines;
	bool bQuiet;
};

#define UE_LOG(CategoryName, Verbosity, Format, ...) \
	do \
	{ \
		if (!(CategoryName).IsSuppressed(ELogVerbosity::Verbosity)) \
		{ \
			::FLog::Write((CategoryName), ELogVerbosity::Verbosity, ::FString::Printf(Format __VA_OPT__(,) __VA_ARGS__)); \
		} \
	} while (0)
