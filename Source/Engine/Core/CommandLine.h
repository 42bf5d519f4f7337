#pragma once

// The process command line (the arguments after the program name, joined by spaces; an
// argument holding blanks is quoted) and parsing helpers.
//
// FParse::Param(Line, "NoTraffic") is true when some whole token is "-NoTraffic" or
// "/NoTraffic", ignoring ASCII case; "-NoTrafficX" and "NoTraffic" do not match.
// FParse::Value(Line, "ResX=", V) reads the rest of the first token that starts with
// "-ResX=" or "/ResX=" or "ResX=" (case ignored), without surrounding quotes.

#include "Engine/Core/String.h"

struct FCommandLine
{
	static void Set(const TCHAR* NewCommandLine);
	static const TCHAR* Get();
	static void Append(const TCHAR* Text);
	// Joins argv[1..argc-1], quoting arguments that hold blanks.
	static FString BuildFromArgv(int argc, const char* const* argv);
};

struct FParse
{
	static bool Param(const TCHAR* Stream, const TCHAR* Param);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator = true);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, int32& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, float& Value);
	static bool Value(const TCHAR* Stream, const TCHAR* Match, double& Value);
	// Numeric switches read strictly: Absent when no token carries the switch;
	// NotANumber unless the whole value is a number (for the int64 form a decimal
	// integer with an optional sign, nothing after it); OutOfRange when it lies
	// outside Min..Max (a number past the int64 range or a non-finite one is out of
	// range too). Value is set only when Valid; Text receives the value as written.
	enum class ENumber : uint8
	{
		Absent,
		Valid,
		NotANumber,
		OutOfRange,
	};
	static ENumber StrictValue(const TCHAR* Stream, const TCHAR* Match, int64 Min, int64 Max, int64& Value,
		FString* Text = nullptr);
	static ENumber StrictValue(const TCHAR* Stream, const TCHAR* Match, double Min, double Max, double& Value,
		FString* Text = nullptr);
	// Splits a command line into tokens (blanks separate; quotes group and are kept).
	static void Tokenize(const TCHAR* Stream, TArray<FString>& OutTokens);
};
