/*
 * Converts between UTF-8 and UTF-16 and builds the string operations on a std::u16string. Lengths
 * and positions count code units, so a character above U+FFFF takes two. Find, Equals,
 * ReplaceInline and the prefix and suffix tests share one matcher, MatchAt, which also applies the
 * case rule. Number parsing and formatting pass through narrow text and the C and C++ libraries.
 * Malformed text does not fail a conversion; the bad parts become U+FFFD.
 */
#include "Engine/Core/String.h"

#include "Engine/Core/Array.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// ---------------------------------------------------------------------------
// UTF conversions

namespace StringConv
{
	// Appends to Out and keeps what it already holds. ByteCount ends the loop, not a terminator,
	// so zero bytes inside the text are converted like other ASCII.
	void AppendUtf8ToUtf16(std::u16string& Out, const char* Utf8, std::size_t ByteCount)
	{
		const unsigned char* S = reinterpret_cast<const unsigned char*>(Utf8);
		const unsigned char* End = S + ByteCount;
		// Enough for the whole result: sequences of one to three bytes give one unit, four bytes
		// give two, and each replacement uses up at least one byte.
		Out.reserve(Out.size() + ByteCount);
		while (S < End)
		{
			const unsigned char C = *S;
			if (C < 0x80)
			{
				Out.push_back(static_cast<char16_t>(C));
				++S;
				continue;
			}
			// Lead byte: how many continuation bytes, and the allowed range of the first one
			// (excluding overlongs, surrogates and values above U+10FFFF).
			int Need = 0;
			// Only the first continuation byte has a narrowed range. After ED it ends at 9F,
			// because ED A0 80 would decode to D800, a surrogate.
			unsigned char Lo = 0x80, Hi = 0xBF;
			uint32 Code = 0;
			if (C >= 0xC2 && C <= 0xDF) { Need = 1; Code = C & 0x1F; }
			else if (C == 0xE0) { Need = 2; Lo = 0xA0; Code = C & 0x0F; }
			else if (C >= 0xE1 && C <= 0xEC) { Need = 2; Code = C & 0x0F; }
			else if (C == 0xED) { Need = 2; Hi = 0x9F; Code = C & 0x0F; }
			else if (C >= 0xEE && C <= 0xEF) { Need = 2; Code = C & 0x0F; }
			else if (C == 0xF0) { Need = 3; Lo = 0x90; Code = C & 0x07; }
			else if (C >= 0xF1 && C <= 0xF3) { Need = 3; Code = C & 0x07; }
			else if (C == 0xF4) { Need = 3; Hi = 0x8F; Code = C & 0x07; }
			else
			{
				// A stray continuation byte, C0, C1 or F5 and above cannot start a sequence, so it
				// is replaced on its own.
				Out.push_back(u'\xFFFD');
				++S;
				continue;
			}
			++S;
			bool bValid = true;
			for (int I = 0; I < Need; ++I)
			{
				// The byte that breaks the sequence is not consumed; the outer loop reads it again
				// as a lead byte. E2 82 41 thus gives U+FFFD followed by 'A'.
				if (S >= End || *S < Lo || *S > Hi)
				{
					bValid = false;
					break;
				}
				// Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
				Code = (Code << 6) | (*S & 0x3F);
				++S;
				Lo = 0x80;
				Hi = 0xBF;
			}
			if (!bValid)
			{
				// One replacement for the maximal ill-formed subpart consumed so far.
				Out.push_back(u'\xFFFD');
				continue;
			}
			if (Code >= 0x10000)
			{
				// Splits the value into a surrogate pair. U+1F600 leaves 0xF600; its upper bits
				// 0x3D give D83D and its lower ten bits 0x200 give DE00.
				Code -= 0x10000;
				Out.push_back(static_cast<char16_t>(0xD800 + (Code >> 10)));
				Out.push_back(static_cast<char16_t>(0xDC00 + (Code & 0x3FF)));
			}
			else
			{
				Out.push_back(static_cast<char16_t>(Code));
			}
		}
	}

	void AppendUtf16ToUtf8(std::string& Out, const TCHAR* Text, std::size_t Count)
	{
		// Exact for ASCII only; other units need two or three bytes each, and Out grows as
		// required.
		Out.reserve(Out.size() + Count);
		for (std::size_t I = 0; I < Count; ++I)
		{
			uint32 Code = Text[I];
			// The check on I + 1 keeps the look-ahead inside Count. A high surrogate in last place
			// therefore falls to the next branch and is replaced.
			if (Code >= 0xD800 && Code <= 0xDBFF && I + 1 < Count && Text[I + 1] >= 0xDC00 && Text[I + 1] <= 0xDFFF)
			{
				// D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
				Code = 0x10000 + ((Code - 0xD800) << 10) + (Text[I + 1] - 0xDC00);
				// Skips the low half, which would otherwise be met again as an unpaired surrogate.
				++I;
			}
			else if (Code >= 0xD800 && Code <= 0xDFFF)
			{
				Code = 0xFFFD; // unpaired surrogate
			}
			if (Code < 0x80)
			{
				Out.push_back(static_cast<char>(Code));
			}
			else if (Code < 0x800)
			{
				Out.push_back(static_cast<char>(0xC0 | (Code >> 6)));
				Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
			}
			else if (Code < 0x10000)
			{
				Out.push_back(static_cast<char>(0xE0 | (Code >> 12)));
				Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
				Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
			}
			else
			{
				Out.push_back(static_cast<char>(0xF0 | (Code >> 18)));
				Out.push_back(static_cast<char>(0x80 | ((Code >> 12) & 0x3F)));
				Out.push_back(static_cast<char>(0x80 | ((Code >> 6) & 0x3F)));
				Out.push_back(static_cast<char>(0x80 | (Code & 0x3F)));
			}
		}
	}

	std::string ToUtf8(const TCHAR* Text)
	{
		std::string Out;
		if (Text)
		{
			AppendUtf16ToUtf8(Out, Text, static_cast<std::size_t>(FCString::Strlen(Text)));
		}
		return Out;
	}
}

// ---------------------------------------------------------------------------
// FCString

int32 FCString::Strlen(const TCHAR* S)
{
	if (!S) { return 0; }
	int32 N = 0;
	while (S[N]) { ++N; }
	return N;
}

// Orders by code unit value, not by language rules. Null counts as empty text, and a prefix sorts
// before the longer text because its terminator is the smallest unit.
int32 FCString::Strcmp(const TCHAR* A, const TCHAR* B)
{
	A = A ? A : u"";
	B = B ? B : u"";
	for (;; ++A, ++B)
	{
		if (*A != *B) { return *A < *B ? -1 : 1; }
		if (!*A) { return 0; }
	}
}

int32 FCString::Stricmp(const TCHAR* A, const TCHAR* B)
{
	A = A ? A : u"";
	B = B ? B : u"";
	for (;; ++A, ++B)
	{
		const TCHAR CA = FChar::ToLower(*A), CB = FChar::ToLower(*B);
		if (CA != CB) { return CA < CB ? -1 : 1; }
		if (!CA) { return 0; }
	}
}

// Stops at a common terminator, so Count may exceed both lengths. A Count of zero or less compares
// nothing and reports equality.
int32 FCString::Strncmp(const TCHAR* A, const TCHAR* B, int32 Count)
{
	A = A ? A : u"";
	B = B ? B : u"";
	for (int32 I = 0; I < Count; ++I, ++A, ++B)
	{
		if (*A != *B) { return *A < *B ? -1 : 1; }
		if (!*A) { return 0; }
	}
	return 0;
}

int32 FCString::Strnicmp(const TCHAR* A, const TCHAR* B, int32 Count)
{
	A = A ? A : u"";
	B = B ? B : u"";
	for (int32 I = 0; I < Count; ++I, ++A, ++B)
	{
		const TCHAR CA = FChar::ToLower(*A), CB = FChar::ToLower(*B);
		if (CA != CB) { return CA < CB ? -1 : 1; }
		if (!CA) { return 0; }
	}
	return 0;
}

const TCHAR* FCString::Strstr(const TCHAR* S, const TCHAR* Find)
{
	if (!S || !Find) { return nullptr; }
	const int32 N = Strlen(Find);
	for (; *S; ++S)
	{
		if (Strncmp(S, Find, N) == 0) { return S; }
	}
	// Reached with an empty Find only when S is empty too, as otherwise the first pass has already
	// matched. The result then points at the terminator.
	return N == 0 ? S : nullptr;
}

const TCHAR* FCString::Stristr(const TCHAR* S, const TCHAR* Find)
{
	if (!S || !Find) { return nullptr; }
	const int32 N = Strlen(Find);
	for (; *S; ++S)
	{
		if (Strnicmp(S, Find, N) == 0) { return S; }
	}
	return N == 0 ? S : nullptr;
}

int32 FCString::Atoi(const TCHAR* S)
{
	return static_cast<int32>(Atoi64(S));
}

int64 FCString::Atoi64(const TCHAR* S)
{
	const std::string U = StringConv::ToUtf8(S);
	// strtoll skips leading whitespace, stops at the first character that doesn't fit, gives 0
	// when there are no digits and saturates at the limits of its type.
	return std::strtoll(U.c_str(), nullptr, 10);
}

double FCString::Atod(const TCHAR* S)
{
	const std::string U = StringConv::ToUtf8(S);
	// strtod also accepts exponents, hexadecimal, inf and nan, which IsNumeric rejects, and takes
	// its decimal point from the C locale.
	return std::strtod(U.c_str(), nullptr);
}

// Allows one leading sign, at most one dot and needs at least one digit: "5." and ".5" pass, while
// "-", "." and "1e5" do not.
bool FCString::IsNumeric(const TCHAR* S)
{
	if (!S || !*S) { return false; }
	if (*S == u'-' || *S == u'+') { ++S; }
	bool bDot = false, bDigit = false;
	for (; *S; ++S)
	{
		if (*S == u'.')
		{
			if (bDot) { return false; }
			bDot = true;
		}
		else if (FChar::IsDigit(*S)) { bDigit = true; }
		else { return false; }
	}
	return bDigit;
}

// ---------------------------------------------------------------------------
// FString

FString::FString(const char* Utf8)
{
	if (Utf8) { StringConv::AppendUtf8ToUtf16(Data, Utf8, std::strlen(Utf8)); }
}

FString::FString(const std::string& Utf8)
{
	// Passes the stored size, so zero bytes inside the text survive; the constructor from a plain
	// pointer stops at the first one.
	StringConv::AppendUtf8ToUtf16(Data, Utf8.data(), Utf8.size());
}

FString FString::FromUTF8(const char* Utf8, int32 ByteCount)
{
	FString R;
	// The sign is tested before the cast, which would turn a negative count into a huge one.
	if (Utf8 && ByteCount > 0) { StringConv::AppendUtf8ToUtf16(R.Data, Utf8, static_cast<std::size_t>(ByteCount)); }
	return R;
}

FString FString::FromUTF8(std::string_view Utf8)
{
	FString R;
	StringConv::AppendUtf8ToUtf16(R.Data, Utf8.data(), Utf8.size());
	return R;
}

std::string FString::ToUTF8() const
{
	std::string Out;
	StringConv::AppendUtf16ToUtf8(Out, Data.data(), Data.size());
	return Out;
}

// Joins two path parts with one slash at the seam: "a" and "b", "a/" and "b", or "a/" and "/b" all
// give "a/b". An empty side adds no slash.
FString& FString::operator/=(const FString& Other)
{
	if (Other.IsEmpty()) { return *this; }
	// Must come before back(), which needs a non-empty string.
	if (IsEmpty()) { Data = Other.Data; return *this; }
	const bool bEndSlash = Data.back() == u'/';
	const bool bStartSlash = Other.Data.front() == u'/';
	if (bEndSlash && bStartSlash) { Data.append(Other.Data, 1, std::u16string::npos); }
	else if (bEndSlash || bStartSlash) { Data += Other.Data; }
	else { Data += u'/'; Data += Other.Data; }
	return *this;
}

namespace
{
	bool UnitsEqual(TCHAR A, TCHAR B, ESearchCase::Type Case)
	{
		return Case == ESearchCase::CaseSensitive ? A == B : FChar::ToLower(A) == FChar::ToLower(B);
	}

	// Compares Needle with the text at Pos and treats running past the end as no match. An empty
	// Needle matches, so callers that don't want this test for it first.
	bool MatchAt(const std::u16string& Hay, std::size_t Pos, const std::u16string& Needle, ESearchCase::Type Case)
	{
		if (Pos + Needle.size() > Hay.size()) { return false; }
		for (std::size_t I = 0; I < Needle.size(); ++I)
		{
			if (!UnitsEqual(Hay[Pos + I], Needle[I], Case)) { return false; }
		}
		return true;
	}
}

bool FString::Equals(const FString& Other, ESearchCase::Type Case) const
{
	// MatchAt alone would accept a mere prefix, making "abc" equal to "ab".
	if (Data.size() != Other.Data.size()) { return false; }
	return MatchAt(Data, 0, Other.Data, Case);
}

int32 FString::Compare(const FString& Other, ESearchCase::Type Case) const
{
	return Case == ESearchCase::CaseSensitive ? FCString::Strcmp(**this, *Other) : FCString::Stricmp(**this, *Other);
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type Case) const
{
	return !Prefix.IsEmpty() && MatchAt(Data, 0, Prefix.Data, Case);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type Case) const
{
	// The size test has to precede the subtraction, which is unsigned and would wrap for a suffix
	// longer than the text.
	return !Suffix.IsEmpty() && Suffix.Data.size() <= Data.size()
		&& MatchAt(Data, Data.size() - Suffix.Data.size(), Suffix.Data, Case);
}

int32 FString::Find(const FString& Sub, ESearchCase::Type Case, ESearchDir::Type Dir, int32 StartPosition) const
{
	if (Sub.IsEmpty()) { return INDEX_NONE; }
	const int32 N = Len(), M = Sub.Len();
	if (M > N) { return INDEX_NONE; }
	if (Dir == ESearchDir::FromStart)
	{
		const int32 Start = StartPosition == INDEX_NONE ? 0 : (StartPosition > 0 ? StartPosition : 0);
		for (int32 I = Start; I + M <= N; ++I)
		{
			if (MatchAt(Data, static_cast<std::size_t>(I), Sub.Data, Case)) { return I; }
		}
	}
	else
	{
		int32 Last = N - M;
		// Searching backwards, StartPosition is the exclusive end of the match. For "ab" in
		// "abab", 3 lowers Last from 2 to 1, so the result is 0. If Last becomes negative the loop
		// does not run.
		if (StartPosition != INDEX_NONE && StartPosition - M < Last) { Last = StartPosition - M; }
		for (int32 I = Last; I >= 0; --I)
		{
			if (MatchAt(Data, static_cast<std::size_t>(I), Sub.Data, Case)) { return I; }
		}
	}
	return INDEX_NONE;
}

bool FString::FindChar(TCHAR Character, int32& OutIndex) const
{
	const std::size_t P = Data.find(Character);
	// OutIndex is written on failure as well, as INDEX_NONE.
	OutIndex = P == std::u16string::npos ? INDEX_NONE : static_cast<int32>(P);
	return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(TCHAR Character, int32& OutIndex) const
{
	const std::size_t P = Data.rfind(Character);
	OutIndex = P == std::u16string::npos ? INDEX_NONE : static_cast<int32>(P);
	return OutIndex != INDEX_NONE;
}

FString FString::Replace(const FString& From, const FString& To, ESearchCase::Type Case) const
{
	FString R(*this);
	R.ReplaceInline(From, To, Case);
	return R;
}

int32 FString::ReplaceInline(const FString& From, const FString& To, ESearchCase::Type Case)
{
	// An empty From would match at every position without advancing I, and the loop would not end.
	if (From.IsEmpty() || IsEmpty()) { return 0; }
	std::u16string Out;
	Out.reserve(Data.size());
	int32 Count = 0;
	std::size_t I = 0;
	while (I < Data.size())
	{
		if (MatchAt(Data, I, From.Data, Case))
		{
			// The result is built apart from the source, so inserted text is not searched again,
			// and From or To may be this very string. Matches don't overlap: "aaa" holds "aa"
			// once.
			Out += To.Data;
			I += From.Data.size();
			++Count;
		}
		else
		{
			Out += Data[I];
			++I;
		}
	}
	if (Count > 0) { Data = std::move(Out); }
	return Count;
}

FString FString::ToLower() const { FString R(*this); R.ToLowerInline(); return R; }
FString FString::ToUpper() const { FString R(*this); R.ToUpperInline(); return R; }
void FString::ToLowerInline() { for (TCHAR& C : Data) { C = FChar::ToLower(C); } }
void FString::ToUpperInline() { for (TCHAR& C : Data) { C = FChar::ToUpper(C); } }

FString FString::Left(int32 Count) const
{
	const int32 N = Count < 0 ? 0 : (Count > Len() ? Len() : Count);
	return FString(Data.substr(0, static_cast<std::size_t>(N)));
}

// A Count beyond the length makes the argument negative, which Left clamps to an empty result; a
// negative Count removes nothing.
FString FString::LeftChop(int32 Count) const { return Left(Len() - (Count < 0 ? 0 : Count)); }

FString FString::Right(int32 Count) const
{
	const int32 N = Count < 0 ? 0 : (Count > Len() ? Len() : Count);
	return FString(Data.substr(static_cast<std::size_t>(Len() - N)));
}

FString FString::RightChop(int32 Count) const { return Right(Len() - (Count < 0 ? 0 : Count)); }

FString FString::Mid(int32 Start, int32 Count) const
{
	if (Count <= 0) { return FString(); }
	// Works out the range in 64 bits so that Start plus a very large Count can't overflow.
	// Clipping a negative Start uses up part of Count: Mid(-2, 4) of "hello" is "he".
	int64 S = Start, E = static_cast<int64>(Start) + Count;
	if (S < 0) { S = 0; }
	if (E > Len()) { E = Len(); }
	if (S >= E) { return FString(); }
	return FString(Data.substr(static_cast<std::size_t>(S), static_cast<std::size_t>(E - S)));
}

FString FString::TrimStart() const
{
	std::size_t I = 0;
	while (I < Data.size() && FChar::IsWhitespace(Data[I])) { ++I; }
	return FString(Data.substr(I));
}

FString FString::TrimEnd() const
{
	std::size_t N = Data.size();
	while (N > 0 && FChar::IsWhitespace(Data[N - 1])) { --N; }
	return FString(Data.substr(0, N));
}

FString FString::TrimStartAndEnd() const { return TrimStart().TrimEnd(); }

FString FString::Reverse() const { return FString(std::u16string(Data.rbegin(), Data.rend())); }

bool FString::Split(const FString& InS, FString* LeftS, FString* RightS, ESearchCase::Type Case, ESearchDir::Type Dir) const
{
	const int32 At = Find(InS, Case, Dir);
	// Leaves both outputs untouched when the separator is absent. Either pointer may be null if
	// the caller doesn't want that side.
	if (At == INDEX_NONE) { return false; }
	if (LeftS) { *LeftS = Left(At); }
	if (RightS) { *RightS = Mid(At + InS.Len()); }
	return true;
}

int32 FString::ParseIntoArray(TArray<FString>& OutArray, const TCHAR* Delimiter, bool bCullEmpty) const
{
	OutArray.Reset();
	const std::u16string Delim = Delimiter ? Delimiter : u"";
	if (Delim.empty())
	{
		// With no delimiter the whole string is the single piece.
		if (!(bCullEmpty && IsEmpty())) { OutArray.Add(*this); }
		return OutArray.Num();
	}
	std::size_t Start = 0;
	for (;;)
	{
		const std::size_t P = Data.find(Delim, Start);
		const std::size_t End = P == std::u16string::npos ? Data.size() : P;
		// Added before the exit test, so the text after the last delimiter counts too. "a,,b"
		// gives "a", "" and "b", or just "a" and "b" when culling; "a," ends with an empty piece
		// unless culled.
		if (!(bCullEmpty && End == Start)) { OutArray.Add(FString(Data.substr(Start, End - Start))); }
		if (P == std::u16string::npos) { break; }
		Start = P + Delim.size();
	}
	return OutArray.Num();
}

FString FString::FromInt(int32 Value)
{
	return FString(std::to_string(Value));
}

FString FString::SanitizeFloat(double Value, int32 MinFractionalDigits)
{
	char Buffer[64];
	// Fallback for NaN, which compares unequal to itself and so passes no round trip below.
	std::snprintf(Buffer, sizeof(Buffer), "%.17g", Value);
	// Shortest text that reads back to the same double.
	for (int Precision = 1; Precision <= 17; ++Precision)
	{
		char Try[64];
		// Takes the first precision that reads back unchanged: 0.1 stops at one digit. Seventeen
		// significant digits are enough for any finite double.
		std::snprintf(Try, sizeof(Try), "%.*g", Precision, Value);
		if (std::strtod(Try, nullptr) == Value) { std::memcpy(Buffer, Try, sizeof(Try)); break; }
	}
	std::string S(Buffer);
	// Pads only text without a point or exponent; the letters n and i keep inf and nan out. 5 with
	// two digits becomes "5.00".
	if (MinFractionalDigits > 0 && S.find_first_of(".eEni") == std::string::npos)
	{
		S += '.';
		S.append(static_cast<std::size_t>(MinFractionalDigits), '0');
	}
	return FString(S);
}

FString FString::Join(const TArray<FString>& Parts, const TCHAR* Separator)
{
	FString R;
	for (int32 I = 0; I < Parts.Num(); ++I)
	{
		if (I > 0) { R += Separator; }
		R += Parts[I];
	}
	return R;
}

FString FString::PrintfUtf8(const char* Format, ...)
{
	char Stack[512];
	va_list Args;
	va_start(Args, Format);
	va_list Copy;
	// The first vsnprintf uses up Args, so a second pass needs its own copy, taken beforehand.
	// Every way out ends it with va_end.
	va_copy(Copy, Args);
	const int N = std::vsnprintf(Stack, sizeof(Stack), Format, Args);
	va_end(Args);
	FString R;
	if (N < 0)
	{
		va_end(Copy);
		return R;
	}
	// N leaves out the terminator, hence the strict comparison: 511 characters fit in Stack, 512
	// take the second pass.
	if (static_cast<std::size_t>(N) < sizeof(Stack))
	{
		va_end(Copy);
		StringConv::AppendUtf8ToUtf16(R.Data, Stack, static_cast<std::size_t>(N));
		return R;
	}
	// The extra unit is for the terminator vsnprintf writes; the conversion below gets N and
	// leaves it out.
	std::string Heap(static_cast<std::size_t>(N) + 1, '\0');
	std::vsnprintf(Heap.data(), Heap.size(), Format, Copy);
	va_end(Copy);
	StringConv::AppendUtf8ToUtf16(R.Data, Heap.data(), static_cast<std::size_t>(N));
	return R;
}

uint32 GetTypeHash(const FString& S)
{
	// FNV-1a over ASCII-folded code units, so "Mill" and "mill" hash alike.
	uint32 H = 2166136261u;
	for (TCHAR C : S.Data)
	{
		const uint16 U = FChar::ToLower(C);
		// Low byte first, then high byte, with 32-bit wraparound, so the hash doesn't depend on
		// the machine's byte order.
		H = (H ^ (U & 0xFF)) * 16777619u;
		H = (H ^ (U >> 8)) * 16777619u;
	}
	return H;
}
