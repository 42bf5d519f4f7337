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
	// Splits a command line into tokens (blanks separate; quotes group and are kept).
	static void Tokenize(const TCHAR* Stream, TArray<FString>& OutTokens);
};
