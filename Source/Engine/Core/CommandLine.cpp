/*
 * Keeps one process-wide command line behind a mutex and reads switches out of command-line text.
 * BuildFromArgv quotes arguments so that Tokenize can later keep them whole. Param and the text
 * form of Value work on those tokens, and the numeric forms convert what the text form found. The
 * parsing functions take their text as an argument and do not touch the stored line.
 */
#include "Engine/Core/CommandLine.h"

#include "Engine/Core/Array.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace
{
	// A function-local static is constructed on first use, so the lock also works when called
	// during static initialisation.
	std::mutex& LineMutex()
	{
		static std::mutex M;
		return M;
	}

	// Read or change this only while holding LineMutex.
	FString& StoredLine()
	{
		static FString Line;
		return Line;
	}

	// Token text after a leading '-' or '/', or null when the token has neither.
	bool StripSwitchPrefix(const FString& Token, FString& Out)
	{
		// The length test keeps a lone "-" from counting as a switch. One character is stripped,
		// so "--Fast" yields "-Fast".
		if (Token.Len() > 1 && (Token[0] == u'-' || Token[0] == u'/'))
		{
			Out = Token.Mid(1);
			return true;
		}
		return false;
	}

	// Removes every quote in the text, inner ones included.
	FString Unquote(const FString& Text) { return Text.Replace(TEXT("\""), TEXT(""), ESearchCase::CaseSensitive); }
}

void FCommandLine::Set(const TCHAR* NewCommandLine)
{
	std::lock_guard<std::mutex> Lock(LineMutex());
	StoredLine() = FString(NewCommandLine);
}

const TCHAR* FCommandLine::Get()
{
	std::lock_guard<std::mutex> Lock(LineMutex());
	return *StoredLine();
}

void FCommandLine::Append(const TCHAR* Text)
{
	std::lock_guard<std::mutex> Lock(LineMutex());
	// Adds no separator, so Text must bring its own leading blank to start a new token.
	StoredLine() += Text;
}

FString FCommandLine::BuildFromArgv(int argc, const char* const* argv)
{
	FString Line;
	for (int I = 1; I < argc; ++I)
	{
		FString Arg(argv[I]);
		bool bBlank = false;
		for (TCHAR C : Arg) { bBlank = bBlank || FChar::IsWhitespace(C); }
		if (bBlank)
		{
			int32 Equals = INDEX_NONE;
			if (Arg.FindChar(u'=', Equals))
			{
				// Quotes only the part after '=', which keeps the switch name at the front of its
				// token: -Map=My Level becomes -Map="My Level".
				Arg = Arg.Left(Equals + 1) + TEXT("\"") + Arg.Mid(Equals + 1) + TEXT("\"");
			}
			else
			{
				Arg = FString(TEXT("\"")) + Arg + TEXT("\"");
			}
		}
		if (!Line.IsEmpty()) { Line += TEXT(" "); }
		Line += Arg;
	}
	return Line;
}

void FParse::Tokenize(const TCHAR* Stream, TArray<FString>& OutTokens)
{
	// Cleared before the null check, so a null Stream gives an empty list and not stale tokens.
	OutTokens.Reset();
	if (!Stream) { return; }
	FString Current;
	bool bInQuotes = false;
	bool bHaveToken = false;
	for (const TCHAR* P = Stream; *P; ++P)
	{
		const TCHAR C = *P;
		if (C == u'"')
		{
			// Blanks inside quotes do not split: -Map="My Level" -Fast gives two tokens.
			bInQuotes = !bInQuotes;
			Current += C;
			// Set even when no other text follows, so a bare pair of quotes still forms a token.
			bHaveToken = true;
		}
		else if (!bInQuotes && FChar::IsWhitespace(C))
		{
			if (bHaveToken) { OutTokens.Add(Current); Current.Reset(); bHaveToken = false; }
		}
		else
		{
			Current += C;
			bHaveToken = true;
		}
	}
	// The last token has no blank after it to close it; an unclosed quote also ends here.
	if (bHaveToken) { OutTokens.Add(Current); }
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* Param)
{
	if (!Param || !*Param) { return false; }
	TArray<FString> Tokens;
	Tokenize(Stream, Tokens);
	FString Name;
	for (const FString& Token : Tokens)
	{
		if (StripSwitchPrefix(Token, Name) && FCString::Stricmp(*Name, Param) == 0) { return true; }
	}
	return false;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& Value, bool bShouldStopOnSeparator)
{
	(void)bShouldStopOnSeparator; // values run to the end of their token
	if (!Match || !*Match) { return false; }
	const FString MatchText(Match);
	TArray<FString> Tokens;
	Tokenize(Stream, Tokens);
	for (const FString& Token : Tokens)
	{
		FString Body;
		if (!StripSwitchPrefix(Token, Body)) { Body = Token; }
		// This is a prefix test, so Match should include the '=': "Res" would also match -ResX=5
		// and return "X=5".
		if (Body.StartsWith(MatchText, ESearchCase::IgnoreCase))
		{
			Value = Unquote(Body.Mid(MatchText.Len()));
			return true;
		}
	}
	return false;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, int32& Value)
{
	FString Text;
	if (!FParse::Value(Stream, Match, Text)) { return false; }
	const std::string Utf8 = Text.ToUTF8();
	char* End = nullptr;
	const long long V = std::strtoll(Utf8.c_str(), &End, 10);
	// The first test catches text with no digits. The range is checked in 64 bits before
	// narrowing, and trailing text is tolerated: "1920px" reads as 1920.
	if (End == Utf8.c_str() || V < -2147483648LL || V > 2147483647LL) { return false; }
	Value = static_cast<int32>(V);
	return true;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, double& Value)
{
	FString Text;
	if (!FParse::Value(Stream, Match, Text)) { return false; }
	const std::string Utf8 = Text.ToUTF8();
	char* End = nullptr;
	const double V = std::strtod(Utf8.c_str(), &End);
	if (End == Utf8.c_str()) { return false; }
	Value = V;
	return true;
}

FParse::ENumber FParse::StrictValue(const TCHAR* Stream, const TCHAR* Match, int64 Min, int64 Max, int64& Value,
	FString* Text)
{
	FString Written;
	if (!FParse::Value(Stream, Match, Written)) { return ENumber::Absent; }
	// Stored before validation, so a caller can also show a value that was refused.
	if (Text) { *Text = Written; }
	const std::string Utf8 = Written.ToUTF8();
	std::size_t Digits = (!Utf8.empty() && (Utf8[0] == '-' || Utf8[0] == '+')) ? 1 : 0;
	if (Digits == Utf8.size()) { return ENumber::NotANumber; }
	// Checked by hand because strtoll would skip leading blanks and stop quietly at trailing text.
	for (std::size_t I = Digits; I < Utf8.size(); ++I)
	{
		if (Utf8[I] < '0' || Utf8[I] > '9') { return ENumber::NotANumber; }
	}
	// strtoll sets errno on overflow but does not clear it on success, so an old ERANGE must be
	// wiped first.
	errno = 0;
	const long long V = std::strtoll(Utf8.c_str(), nullptr, 10);
	if (errno == ERANGE || V < Min || V > Max) { return ENumber::OutOfRange; }
	Value = static_cast<int64>(V);
	return ENumber::Valid;
}

FParse::ENumber FParse::StrictValue(const TCHAR* Stream, const TCHAR* Match, double Min, double Max, double& Value,
	FString* Text)
{
	FString Written;
	if (!FParse::Value(Stream, Match, Written)) { return ENumber::Absent; }
	if (Text) { *Text = Written; }
	const std::string Utf8 = Written.ToUTF8();
	// strtod also skips leading blanks and reads "nan" and hexadecimal forms: only
	// plain decimal numbers count.
	if (Utf8.empty() || Utf8.find_first_not_of("0123456789+-.eE") != std::string::npos)
	{
		return ENumber::NotANumber;
	}
	char* End = nullptr;
	const double V = std::strtod(Utf8.c_str(), &End);
	// The character filter lets "1-2" through, but strtod stops after the 1, so the end pointer
	// gives it away.
	if (End != Utf8.c_str() + Utf8.size()) { return ENumber::NotANumber; }
	// "1e999" is well formed but becomes infinity, and so counts as out of range.
	if (!std::isfinite(V) || V < Min || V > Max) { return ENumber::OutOfRange; }
	Value = V;
	return ENumber::Valid;
}

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, float& Value)
{
	double V = 0.0;
	if (!FParse::Value(Stream, Match, V)) { return false; }
	Value = static_cast<float>(V);
	return true;
}
