/*
 * Pins down the string behaviour that callers depend on: case handling, length, searching,
 * slicing, formatting and conversion to and from numbers and UTF-8. Most tests walk a table or a
 * list of literal inputs with the exact result expected of each. Results are mostly converted to
 * standard strings before comparison, because the string type's own == would hide a difference in
 * case. The tests share only that conversion helper and can run in any order.
 */
#include "Engine/Core/Array.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/String.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Comparing std::string keeps a check exact, since FString's == ignores ASCII case.
	std::string U8(const FString& S) { return S.ToUTF8(); }

	// The defaults the game relies on: == ignores case, Equals is exact, the searches ignore case.
	TEST(StringCase, DefaultsOfEachOperation)
	{
		// A is the string asked and B the argument. bEqualsIgnore also states when Stricmp must
		// return 0, so the two case-blind comparisons cannot drift apart.
		struct FCase
		{
			const TCHAR* A;
			const TCHAR* B;
			bool bEq, bEquals, bEqualsIgnore, bStartsWith, bStartsWithExact, bEndsWith, bContains;
		};
		// The row of two empty strings is the edge case: they are equal, yet an empty B is no
		// prefix, suffix or substring of A.
		const FCase Cases[] = {
			{TEXT("City/Expanded.vlm"), TEXT("city/expanded.VLM"), true, false, true, true, false, true, true},
			{TEXT("Mill"), TEXT("Mill"), true, true, true, true, true, true, true},
			{TEXT("hedge_tall"), TEXT("HEDGE_"), false, false, false, true, false, false, true},
			// Greek letters never fold, whatever their case.
			{TEXT("ΕΛ"), TEXT("ελ"), false, false, false, false, false, false, false},
			{TEXT("el-GR"), TEXT("EL"), false, false, false, true, false, false, true},
			{TEXT(""), TEXT(""), true, true, true, false, false, false, false},
			// Characters next to the ASCII letters must not fold ('@' vs '`', '[' vs '{').
			{TEXT("@["), TEXT("`{"), false, false, false, false, false, false, false},
		};
		for (const FCase& C : Cases)
		{
			const FString A(C.A), B(C.B);
			SCOPED_TRACE(U8(A) + " / " + U8(B));
			EXPECT_EQ(A == B, C.bEq);
			EXPECT_EQ(A != B, !C.bEq);
			EXPECT_EQ(A.Equals(B), C.bEquals);
			EXPECT_EQ(A.Equals(B, ESearchCase::IgnoreCase), C.bEqualsIgnore);
			EXPECT_EQ(FCString::Stricmp(C.A, C.B) == 0, C.bEqualsIgnore);
			EXPECT_EQ(A.StartsWith(B), C.bStartsWith);
			EXPECT_EQ(A.StartsWith(B, ESearchCase::CaseSensitive), C.bStartsWithExact);
			EXPECT_EQ(A.EndsWith(B), C.bEndsWith);
			EXPECT_EQ(A.Contains(B), C.bContains);
		}
	}

	TEST(StringCase, MapKeysIgnoreAsciiCaseOnly)
	{
		TMap<FString, int32> Map;
		Map.Add(TEXT("Kelmiro"), 1);
		Map.Add(TEXT("KELMIRO"), 2); // same key: replaces
		Map.Add(TEXT("Μύλος"), 3);
		EXPECT_EQ(Map.Num(), 2);
		ASSERT_NE(Map.Find(TEXT("kelmiro")), nullptr);
		EXPECT_EQ(*Map.Find(TEXT("kelmiro")), 2);
		// Greek capitals do not fold to small letters, so this spelling is a different key that
		// was never added.
		EXPECT_EQ(Map.Find(TEXT("ΜΎΛΟΣ")), nullptr);
		EXPECT_NE(Map.Find(TEXT("Μύλος")), nullptr);
	}

	TEST(StringLength, CountsUtf16Units)
	{
		EXPECT_EQ(FString(TEXT("Ώρα")).Len(), 3);
		EXPECT_EQ(FString(TEXT("Café")).Len(), 4);
		EXPECT_EQ(FString("\xF0\x9F\x99\x82").Len(), 2); // one emoji: a surrogate pair
		EXPECT_EQ(FString().Len(), 0);
		// A null pointer is accepted and gives the empty string.
		EXPECT_TRUE(FString(static_cast<const TCHAR*>(nullptr)).IsEmpty());
	}

	TEST(StringSearch, FindAndReplace)
	{
		const FString S(TEXT("Stop, stop and STOP"));
		// The three matches start at 0, 6 and 15: ignoring case finds the first, an exact search
		// skips to 6, and searching from the end finds 15.
		EXPECT_EQ(S.Find(TEXT("stop")), 0);
		EXPECT_EQ(S.Find(TEXT("stop"), ESearchCase::CaseSensitive), 6);
		EXPECT_EQ(S.Find(TEXT("stop"), ESearchCase::IgnoreCase, ESearchDir::FromEnd), 15);
		EXPECT_EQ(S.Find(TEXT("go")), INDEX_NONE);
		// An empty pattern is never found, not even at position 0; Replace likewise leaves the
		// text alone when From is empty.
		EXPECT_EQ(S.Find(TEXT("")), INDEX_NONE);

		struct FCase
		{
			const TCHAR* From;
			const TCHAR* To;
			ESearchCase::Type Case;
			const TCHAR* Expected;
		};
		const FCase Cases[] = {
			{TEXT("stop"), TEXT("go"), ESearchCase::IgnoreCase, TEXT("go, go and go")},
			{TEXT("stop"), TEXT("go"), ESearchCase::CaseSensitive, TEXT("Stop, go and STOP")},
			// Inside words too, left to right, never re-scanning the replacement.
			{TEXT("o"), TEXT("oo"), ESearchCase::CaseSensitive, TEXT("Stoop, stoop and STOP")},
			{TEXT(""), TEXT("x"), ESearchCase::IgnoreCase, TEXT("Stop, stop and STOP")},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(U8(S.Replace(C.From, C.To, C.Case)), U8(FString(C.Expected)));
		}
		EXPECT_EQ(U8(FString(TEXT("Οδός Οδός")).Replace(TEXT("Οδός"), TEXT("Od."), ESearchCase::CaseSensitive)), "Od. Od.");
	}

	TEST(StringSlices, ClampToTheText)
	{
		const FString S(TEXT("Velmora"));
		EXPECT_EQ(U8(S.Left(3)), "Vel");
		EXPECT_EQ(U8(S.Left(99)), "Velmora");
		EXPECT_EQ(U8(S.Left(-1)), "");
		EXPECT_EQ(U8(S.Right(4)), "mora");
		EXPECT_EQ(U8(S.Mid(3, 2)), "mo");
		EXPECT_EQ(U8(S.Mid(5)), "ra");
		// The range is clamped, not shifted: -2 with count 4 covers -2 to 1, of which only 0 and 1
		// exist, giving "Ve".
		EXPECT_EQ(U8(S.Mid(-2, 4)), "Ve");
		EXPECT_EQ(U8(S.Mid(10, 2)), "");
		// LeftChop drops characters from the end and RightChop from the start, so 7 - 4 = 3 remain
		// either way: "Vel" and "ora".
		EXPECT_EQ(U8(S.LeftChop(4)), "Vel");
		EXPECT_EQ(U8(S.RightChop(4)), "ora");
		EXPECT_EQ(U8(FString(TEXT("MiXeD Ώ")).ToLower()), U8(FString(TEXT("mixed Ώ"))));
		EXPECT_EQ(U8(FString(TEXT("MiXeD ώ")).ToUpper()), U8(FString(TEXT("MIXED ώ"))));

		TArray<FString> Parts;
		// The pieces are "a", "", "b" and "": two once empty ones are culled, four otherwise. The
		// second call reuses Parts and still returns 4, so earlier contents are not counted.
		EXPECT_EQ(FString(TEXT("a,,b,")).ParseIntoArray(Parts, TEXT(","), true), 2);
		EXPECT_EQ(FString(TEXT("a,,b,")).ParseIntoArray(Parts, TEXT(","), false), 4);
		EXPECT_EQ(U8(FString::Join(TArray<FString>{TEXT("A"), TEXT("B")}, TEXT(" & "))), "A & B");
	}

	// C printf semantics, including the rounding of the binary value with exact ties to even.
	TEST(StringPrintf, FollowsC)
	{
		struct FCase
		{
			FString Got;
			const char* Expected;
		};
		// 1.25, 2.5, 3.5 and 0.125 are exact in binary, so they are true ties and go to the even
		// digit: 1.2, 2, 4 and 0.12. %s takes wide and narrow text alike, and a null pointer
		// prints nothing.
		const FCase Cases[] = {
			{FString::Printf(TEXT("%.1f"), 1.25), "1.2"},
			{FString::Printf(TEXT("%.0f"), 2.5), "2"},
			{FString::Printf(TEXT("%.0f"), 3.5), "4"},
			{FString::Printf(TEXT("%.2f"), 0.125), "0.12"},
			{FString::Printf(TEXT("%g"), 50.0), "50"},
			{FString::Printf(TEXT("%g"), 0.5), "0.5"},
			{FString::Printf(TEXT("%g"), 1e-05), "1e-05"},
			{FString::Printf(TEXT("%.5f N"), -12.5), "-12.50000 N"},
			{FString::Printf(TEXT("%d|%5d|%-3d|%03d"), -7, 42, 1, 5), "-7|   42|1  |005"},
			{FString::Printf(TEXT("%.1f"), 1.0f), "1.0"},
			{FString::Printf(TEXT("%u %x %X %%"), 4000000000u, 255, 255), "4000000000 ff FF %"},
			{FString::Printf(TEXT("%lld"), static_cast<long long>(-9000000000LL)), "-9000000000"},
			{FString::Printf(TEXT("Fixed! +%d"), 223), "Fixed! +223"},
			{FString::Printf(TEXT("[%s] [%s]"), TEXT("Οδός"), "utf8"), "[Οδός] [utf8]"},
			{FString::Printf(TEXT("%s"), static_cast<const TCHAR*>(nullptr)), ""},
			{FString::Printf(TEXT("plain")), "plain"},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(U8(C.Got), C.Expected);
		}
		// Longer than any fixed buffer.
		const FString Long = FString::ChrN(5000, u'x');
		EXPECT_EQ(FString::Printf(TEXT("<%s>"), *Long).Len(), 5002);
	}

	TEST(StringConversion, FromIntAndNumbers)
	{
		// Written as a subtraction because 2147483648 does not fit a 32-bit int before the minus
		// sign applies.
		EXPECT_EQ(U8(FString::FromInt(-2147483647 - 1)), "-2147483648");
		EXPECT_EQ(U8(FString::FromInt(0)), "0");
		EXPECT_EQ(FCString::Atoi(TEXT("  42abc")), 42);
		EXPECT_DOUBLE_EQ(FCString::Atod(TEXT("-1.5e2")), -150.0);
		// A sign and one decimal point are allowed, but a second point or a sign without digits is
		// not a number.
		EXPECT_TRUE(FString(TEXT("-12.5")).IsNumeric());
		EXPECT_FALSE(FString(TEXT("1.2.3")).IsNumeric());
		EXPECT_FALSE(FString(TEXT("-")).IsNumeric());
		EXPECT_EQ(U8(FString::SanitizeFloat(0.1)), "0.1");
		EXPECT_EQ(U8(FString::SanitizeFloat(3.0)), "3.0");
	}

	// Invalid UTF-8 turns into U+FFFD, one per maximal ill-formed subpart, and never stops the text.
	TEST(StringConversion, LenientUtf8)
	{
		struct FCase
		{
			std::string Bytes;
			std::u16string Expected;
		};
		// E2 82 is a valid start and counts as one subpart. After ED or F4 the next byte is out of
		// range, so each byte is replaced by itself: three and four marks. The split literal stops
		// \xFF from swallowing the b, and the explicit lengths keep the embedded zero.
		const FCase Cases[] = {
			{"plain", u"plain"},
			{"\xCE\x9C\xCF\x8D", u"Μύ"},
			{"a\xFF" "b", u"a\uFFFDb"},
			{"\xC0\xAF", u"\uFFFD\uFFFD"},           // overlong: never valid lead
			{"\xE2\x82", u"\uFFFD"},                  // truncated three-byte sequence
			{"\xE2\x82x", u"\uFFFDx"},                // truncated, then a letter
			{"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
			{"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
			{"\xF0\x9F\x99\x82", u"\U0001F642"},
			{std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(FString::FromUTF8(C.Bytes).GetStdString(), C.Expected);
		}
		// And back: valid text round-trips, lone surrogates become U+FFFD.
		EXPECT_EQ(FString(TEXT("Μύλος 🙂")).ToUTF8(), "Μύλος 🙂");
		// EF BF BD is U+FFFD in UTF-8.
		EXPECT_EQ(FString(std::u16string(1, u'\xD800')).ToUTF8(), "\xEF\xBF\xBD");
		EXPECT_STREQ(TCHAR_TO_UTF8(TEXT("Οδός")), "Οδός");
		EXPECT_EQ(FString(UTF8_TO_TCHAR("Οδός")), FString(TEXT("Οδός")));
	}
}
