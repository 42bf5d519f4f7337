#pragma once

// FString: UTF-16 text (one TCHAR per UTF-16 code unit).
//
// Case rules, which the game code relies on:
//  - operator== / != and hashing ignore case; Equals() is exact unless asked;
//  - StartsWith, EndsWith, Contains, Find and Replace ignore case unless asked;
//  - only ASCII A-Z / a-z fold. Every other character (Greek included) compares exactly.

#include "Engine/Core/CoreTypes.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

template <typename T> class TArray;

namespace ESearchCase
{
	enum Type { CaseSensitive, IgnoreCase };
}

namespace ESearchDir
{
	enum Type { FromStart, FromEnd };
}

// Character helpers (ASCII folding only).
struct FChar
{
	static constexpr TCHAR ToLower(TCHAR C) { return (C >= u'A' && C <= u'Z') ? TCHAR(C + 32) : C; }
	static constexpr TCHAR ToUpper(TCHAR C) { return (C >= u'a' && C <= u'z') ? TCHAR(C - 32) : C; }
	static constexpr bool IsDigit(TCHAR C) { return C >= u'0' && C <= u'9'; }
	static constexpr bool IsAlpha(TCHAR C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }
	static constexpr bool IsAlnum(TCHAR C) { return IsAlpha(C) || IsDigit(C); }
	static constexpr bool IsWhitespace(TCHAR C)
	{
		return C == u' ' || C == u'\t' || C == u'\n' || C == u'\r' || C == u'\v' || C == u'\f';
	}
};

// C-string helpers on TCHAR text. A null pointer reads as the empty string.
struct FCString
{
	static int32 Strlen(const TCHAR* S);
	static int32 Strcmp(const TCHAR* A, const TCHAR* B);
	static int32 Stricmp(const TCHAR* A, const TCHAR* B);
	static int32 Strncmp(const TCHAR* A, const TCHAR* B, int32 Count);
	static int32 Strnicmp(const TCHAR* A, const TCHAR* B, int32 Count);
	// First occurrence of Find in S (nullptr when absent). Stristr ignores ASCII case.
	static const TCHAR* Strstr(const TCHAR* S, const TCHAR* Find);
	static const TCHAR* Stristr(const TCHAR* S, const TCHAR* Find);
	// strtol/strtod semantics on the text (leading blanks skipped, garbage stops the scan).
	static int32 Atoi(const TCHAR* S);
	static int64 Atoi64(const TCHAR* S);
	static double Atod(const TCHAR* S);
	static float Atof(const TCHAR* S) { return static_cast<float>(Atod(S)); }
	static bool IsNumeric(const TCHAR* S);
};

class FString
{
public:
	using ElementType = TCHAR;

	FString() = default;
	FString(const TCHAR* Text) : Data(Text ? Text : u"") {}
	FString(const TCHAR* Text, int32 Count) : Data(Text ? std::u16string(Text, Count > 0 ? Count : 0) : std::u16string()) {}
	explicit FString(std::u16string Text) : Data(std::move(Text)) {}
	explicit FString(std::u16string_view Text) : Data(Text) {}
	// From UTF-8 (lenient: invalid sequences become U+FFFD).
	explicit FString(const char* Utf8);
	explicit FString(const std::string& Utf8);

	// ---- conversions ----
	static FString FromUTF8(const char* Utf8, int32 ByteCount);
	static FString FromUTF8(std::string_view Utf8);
	std::string ToUTF8() const;
	const std::u16string& GetStdString() const { return Data; }
	std::u16string& GetStdString() { return Data; }

	// ---- access ----
	const TCHAR* operator*() const { return Data.c_str(); }
	int32 Len() const { return static_cast<int32>(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Len(); }
	TCHAR& operator[](int32 Index) { check(IsValidIndex(Index)); return Data[Index]; }
	const TCHAR& operator[](int32 Index) const { check(IsValidIndex(Index)); return Data[Index]; }
	TCHAR* GetCharArray() { return Data.data(); }
	void Empty(int32 Slack = 0) { Data.clear(); Data.shrink_to_fit(); if (Slack > 0) { Data.reserve(Slack); } }
	void Reset(int32 Slack = 0) { Data.clear(); if (Slack > 0) { Data.reserve(Slack); } }
	void Reserve(int32 Count) { Data.reserve(Count > 0 ? Count : 0); }
	auto begin() { return Data.begin(); }
	auto end() { return Data.end(); }
	auto begin() const { return Data.begin(); }
	auto end() const { return Data.end(); }

	// ---- building ----
	FString& operator+=(const FString& Other) { Data += Other.Data; return *this; }
	FString& operator+=(const TCHAR* Other) { if (Other) { Data += Other; } return *this; }
	FString& operator+=(TCHAR Character) { Data += Character; return *this; }
	FString& AppendChar(TCHAR Character) { Data += Character; return *this; }
	FString& Append(const FString& Other) { Data += Other.Data; return *this; }
	FString& Append(const TCHAR* Text, int32 Count) { if (Text && Count > 0) { Data.append(Text, Count); } return *this; }
	FString& operator/=(const FString& Other); // path join with exactly one '/'
	friend FString operator+(const FString& A, const FString& B) { FString R(A); R += B; return R; }
	friend FString operator+(const FString& A, const TCHAR* B) { FString R(A); R += B; return R; }
	friend FString operator+(const TCHAR* A, const FString& B) { FString R(A); R += B; return R; }
	friend FString operator+(FString&& A, const FString& B) { A += B; return std::move(A); }
	friend FString operator+(FString&& A, const TCHAR* B) { A += B; return std::move(A); }
	friend FString operator+(const FString& A, TCHAR B) { FString R(A); R += B; return R; }
	friend FString operator/(const FString& A, const FString& B) { FString R(A); R /= B; return R; }

	// ---- comparison ----
	// Equality ignores ASCII case, as the engine's string type does.
	friend bool operator==(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::IgnoreCase); }
	friend bool operator==(const FString& A, const TCHAR* B) { return FCString::Stricmp(*A, B) == 0; }
	friend bool operator==(const TCHAR* A, const FString& B) { return FCString::Stricmp(A, *B) == 0; }
	friend bool operator!=(const FString& A, const FString& B) { return !(A == B); }
	friend bool operator!=(const FString& A, const TCHAR* B) { return !(A == B); }
	friend bool operator!=(const TCHAR* A, const FString& B) { return !(A == B); }
	// Ordering ignores ASCII case (so sorting is stable under case changes).
	friend bool operator<(const FString& A, const FString& B) { return A.Compare(B, ESearchCase::IgnoreCase) < 0; }
	friend bool operator>(const FString& A, const FString& B) { return B < A; }
	friend bool operator<=(const FString& A, const FString& B) { return !(B < A); }
	friend bool operator>=(const FString& A, const FString& B) { return !(A < B); }

	bool Equals(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;
	int32 Compare(const FString& Other, ESearchCase::Type Case = ESearchCase::CaseSensitive) const;

	// ---- searching (case-insensitive unless asked) ----
	bool StartsWith(const FString& Prefix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	bool Contains(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase,
		ESearchDir::Type Dir = ESearchDir::FromStart) const
	{
		return Find(Sub, Case, Dir) != INDEX_NONE;
	}
	// Index of the first (or last) occurrence, INDEX_NONE when absent. StartPosition as in
	// the engine: from-start searches begin at it, from-end searches end before it (-1 = whole).
	int32 Find(const FString& Sub, ESearchCase::Type Case = ESearchCase::IgnoreCase,
		ESearchDir::Type Dir = ESearchDir::FromStart, int32 StartPosition = INDEX_NONE) const;
	bool FindChar(TCHAR Character, int32& OutIndex) const;
	bool FindLastChar(TCHAR Character, int32& OutIndex) const;

	// ---- transforming ----
	// Replaces every non-overlapping occurrence, left to right (also inside words).
	FString Replace(const FString& From, const FString& To, ESearchCase::Type Case = ESearchCase::IgnoreCase) const;
	int32 ReplaceInline(const FString& From, const FString& To, ESearchCase::Type Case = ESearchCase::IgnoreCase);
	FString ToLower() const;
	FString ToUpper() const;
	void ToLowerInline();
	void ToUpperInline();
	FString Left(int32 Count) const;
	FString LeftChop(int32 Count) const;
	FString Right(int32 Count) const;
	FString RightChop(int32 Count) const;
	FString Mid(int32 Start, int32 Count = 0x7fffffff) const;
	FString TrimStart() const;
	FString TrimEnd() const;
	FString TrimStartAndEnd() const;
	FString Reverse() const;
	// Splits at the first (or last) occurrence of InS; false (outputs untouched) when absent.
	bool Split(const FString& InS, FString* LeftS, FString* RightS,
		ESearchCase::Type Case = ESearchCase::IgnoreCase, ESearchDir::Type Dir = ESearchDir::FromStart) const;
	// Pieces between delimiters; empty pieces dropped when bCullEmpty. Returns the count.
	int32 ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty = true) const;
	bool IsNumeric() const { return FCString::IsNumeric(**this); }

	// ---- making ----
	static FString FromInt(int32 Value);
	static FString Chr(TCHAR Character) { return FString(std::u16string(1, Character)); }
	static FString ChrN(int32 Count, TCHAR Character) { return FString(std::u16string(Count > 0 ? Count : 0, Character)); }
	static FString SanitizeFloat(double Value, int32 MinFractionalDigits = 1);
	static FString Join(const TArray<FString>& Parts, const TCHAR* Separator);

	// C printf semantics (%d %u %x %f %.1f %g %e %s %c %p %%, widths, flags). A %s argument
	// must be TCHAR text (pass *MyString) or const char* UTF-8 text.
	template <typename... ArgTypes>
	static FString Printf(const TCHAR* Format, ArgTypes... Args);
	template <typename... ArgTypes>
	FString& Appendf(const TCHAR* Format, ArgTypes... Args) { return *this += Printf(Format, Args...); }

	// Case-insensitive hash, consistent with operator==.
	friend uint32 GetTypeHash(const FString& S);

	// Internal: formats a UTF-8 printf format with C varargs.
	static FString PrintfUtf8(const char* Format, ...);

private:
	std::u16string Data;
};

// ---------------------------------------------------------------------------
// UTF-8 <-> UTF-16 conversions. Decoding is lenient: every invalid or truncated
// sequence becomes one U+FFFD per maximal ill-formed subpart.

namespace StringConv
{
	void AppendUtf8ToUtf16(std::u16string& Out, const char* Utf8, std::size_t ByteCount);
	void AppendUtf16ToUtf8(std::string& Out, const TCHAR* Text, std::size_t Count);
	std::string ToUtf8(const TCHAR* Text); // null -> ""
}

// Scoped converters with the engine's names: FTCHARToUTF8(Text).Get() is UTF-8 text that
// lives as long as the converter; FUTF8ToTCHAR(Bytes, Len).Get() is TCHAR text.
class FTCHARToUTF8
{
public:
	explicit FTCHARToUTF8(const TCHAR* Text) : Buffer(StringConv::ToUtf8(Text)) {}
	FTCHARToUTF8(const TCHAR* Text, int32 Count)
	{
		if (Text && Count > 0) { StringConv::AppendUtf16ToUtf8(Buffer, Text, static_cast<std::size_t>(Count)); }
	}
	const char* Get() const { return Buffer.c_str(); }
	int32 Length() const { return static_cast<int32>(Buffer.size()); }

private:
	std::string Buffer;
};

class FUTF8ToTCHAR
{
public:
	explicit FUTF8ToTCHAR(const char* Utf8) { if (Utf8) { StringConv::AppendUtf8ToUtf16(Buffer, Utf8, std::strlen(Utf8)); } }
	FUTF8ToTCHAR(const char* Utf8, int32 ByteCount)
	{
		if (Utf8 && ByteCount > 0) { StringConv::AppendUtf8ToUtf16(Buffer, Utf8, static_cast<std::size_t>(ByteCount)); }
	}
	const TCHAR* Get() const { return Buffer.c_str(); }
	int32 Length() const { return static_cast<int32>(Buffer.size()); }

private:
	std::u16string Buffer;
};

#define TCHAR_TO_UTF8(Text) (FTCHARToUTF8((const TCHAR*)(Text)).Get())
#define UTF8_TO_TCHAR(Text) (FUTF8ToTCHAR((const char*)(Text)).Get())

// ---------------------------------------------------------------------------
// Printf argument plumbing: TCHAR text becomes UTF-8 for the C formatter.

namespace PrintfDetail
{
	template <typename T>
	auto Convert(T Value)
	{
		static_assert(!std::is_same_v<std::decay_t<T>, FString>,
			"FString::Printf: pass *String (TCHAR text), not an FString");
		static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T> || std::is_null_pointer_v<T>,
			"FString::Printf: unsupported argument type");
		if constexpr (std::is_enum_v<T>)
		{
			return static_cast<std::underlying_type_t<T>>(Value);
		}
		else if constexpr (std::is_same_v<T, float>)
		{
			return static_cast<double>(Value);
		}
		else if constexpr (std::is_null_pointer_v<T>)
		{
			return static_cast<const void*>(nullptr);
		}
		else
		{
			return Value;
		}
	}
	inline std::string Convert(const TCHAR* Text) { return StringConv::ToUtf8(Text); }
	inline std::string Convert(TCHAR* Text) { return StringConv::ToUtf8(Text); }

	template <typename T>
	T Pass(const T& Value) { return Value; }
	inline const char* Pass(const std::string& Value) { return Value.c_str(); }

	template <typename... Held>
	FString Format(const std::string& Format8, const Held&... Values)
	{
		return FString::PrintfUtf8(Format8.c_str(), Pass(Values)...);
	}
}

template <typename... ArgTypes>
FString FString::Printf(const TCHAR* Format, ArgTypes... Args)
{
	const std::string Format8 = StringConv::ToUtf8(Format);
	return [&](auto&&... Held) { return PrintfDetail::Format(Format8, Held...); }(PrintfDetail::Convert(Args)...);
}

// Lexical helpers with the engine's names.
inline FString LexToString(int32 Value) { return FString::FromInt(Value); }
inline FString LexToString(const FString& Value) { return Value; }
