/*
 * Checks the JSON reader and its access methods by parsing small texts and comparing what comes
 * back with literal values or with strtod. Most tests go through Parse, which turns text into a
 * root object and records a failure if that does not work; those that expect errors call the
 * deserializer directly. The later tests are about lifetime: values and arrays taken from one
 * document must keep their contents after it is freed and others are parsed. They give values a
 * seed or base number so that contents from another document can be recognised.
 */
#include "Engine/Core/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
	// A parse error is recorded but does not stop the caller, who has to test the result with
	// IsValid() before using it.
	TSharedPtr<FJsonObject> Parse(const FString& Text)
	{
		TSharedPtr<FJsonObject> Root;
		EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root)) << Text.ToUTF8();
		return Root;
	}

	// One document with a field of every kind; each getter against each field.
	const TCHAR* AllKinds = TEXT(R"({"num": 2.5, "int": 7, "str": "3", "yes": true, "no": false,
		"arr": [1, "a"], "obj": {"k": 1}, "nul": null})");

	TEST(JsonAccess, PresentAbsentAndWrongKindForEveryGetter)
	{
		const TSharedPtr<FJsonObject> Root = Parse(AllKinds);
		ASSERT_TRUE(Root.IsValid());
		const TCHAR* Fields[] = {TEXT("num"), TEXT("int"), TEXT("str"), TEXT("yes"), TEXT("no"), TEXT("arr"),
			TEXT("obj"), TEXT("nul"), TEXT("missing")};
		for (const TCHAR* Field : Fields)
		{
			const FString Name(Field);
			SCOPED_TRACE(Name.ToUTF8());
			const bool bNumber = Name == TEXT("num") || Name == TEXT("int");
			// No field holds -1, so a getter that writes on failure is noticed. The string below
			// starts as "untouched" for the same reason.
			double D = -1.0;
			EXPECT_EQ(Root->TryGetNumberField(Name, D), bNumber);
			if (!bNumber) { EXPECT_EQ(D, -1.0); } // untouched
			EXPECT_EQ(Root->GetNumberField(Name), Name == TEXT("num") ? 2.5 : (Name == TEXT("int") ? 7.0 : 0.0));

			FString S = TEXT("untouched");
			// Kinds are not converted into each other: "str" holds the text 3 and is refused as a
			// number, and the numbers are refused as strings.
			EXPECT_EQ(Root->TryGetStringField(Name, S), Name == TEXT("str"));
			EXPECT_EQ(S.ToUTF8(), Name == TEXT("str") ? "3" : "untouched");
			EXPECT_EQ(Root->GetStringField(Name).ToUTF8(), Name == TEXT("str") ? "3" : "");

			bool B = true;
			EXPECT_EQ(Root->TryGetBoolField(Name, B), Name == TEXT("yes") || Name == TEXT("no"));
			EXPECT_EQ(Root->GetBoolField(Name), Name == TEXT("yes"));

			// The getter hands back a pointer to the array, which must still be null for the other
			// kinds.
			const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
			EXPECT_EQ(Root->TryGetArrayField(Name, Array), Name == TEXT("arr"));
			EXPECT_EQ(Array != nullptr, Name == TEXT("arr"));
			EXPECT_EQ(Root->GetArrayField(Name).Num(), Name == TEXT("arr") ? 2 : 0);

			const TSharedPtr<FJsonObject>* Object = nullptr;
			EXPECT_EQ(Root->TryGetObjectField(Name, Object), Name == TEXT("obj"));
			EXPECT_EQ(Root->GetObjectField(Name).IsValid(), Name == TEXT("obj"));

			// A field holding null counts as present, so HasField is false only for the missing
			// name.
			EXPECT_EQ(Root->HasField(Name), Name != TEXT("missing"));
		}
		// Values: the kind, and the As... defaults on the wrong kind.
		const TArray<TSharedPtr<FJsonValue>>& Arr = Root->GetArrayField(TEXT("arr"));
		EXPECT_EQ(Arr[0]->Type, EJson::Number);
		EXPECT_EQ(Arr[1]->Type, EJson::String);
		EXPECT_EQ(Arr[1]->AsNumber(), 0.0); // a string where a number belongs reads as 0
		EXPECT_EQ(Arr[0]->AsString().ToUTF8(), "");
		EXPECT_EQ(Arr[0]->AsArray().Num(), 0);
		EXPECT_FALSE(Arr[0]->AsObject().IsValid());
		EXPECT_FALSE(Arr[0]->AsBool());
		// An explicit null is a real value object of kind Null, whereas a missing field gives an
		// empty pointer that must not be dereferenced.
		EXPECT_EQ(Root->TryGetField(TEXT("nul"))->Type, EJson::Null);
		EXPECT_FALSE(Root->TryGetField(TEXT("missing")).IsValid());
	}

	// int32 access rounds half away from zero and refuses what int32 cannot hold.
	TEST(JsonAccess, Int32Conversion)
	{
		struct FCase
		{
			const char* Number;
			bool bOk;
			int32 Value;
		};
		// The range applies to the rounded value: 2147483647.4 rounds to the largest int32 and
		// passes, 2147483647.5 rounds to 2147483648 and is refused. The smallest int32 is written
		// as -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
		// Value is not used where bOk is false.
		const FCase Cases[] = {
			{"2.5", true, 3}, {"-2.5", true, -3}, {"2.4999", true, 2}, {"-0.4", true, 0}, {"7", true, 7},
			{"2147483647", true, 2147483647}, {"2147483647.4", true, 2147483647}, {"2147483647.5", false, 0},
			{"-2147483648", true, -2147483647 - 1}, {"-2147483648.6", false, 0}, {"3e9", false, 0}, {"1e300", false, 0},
			{"\"5\"", false, 0}, {"true", false, 0}, {"null", false, 0},
		};
		for (const FCase& C : Cases)
		{
			const TSharedPtr<FJsonObject> Root = Parse(FString(std::string("{\"n\":") + C.Number + "}"));
			ASSERT_TRUE(Root.IsValid());
			// A refused conversion has to leave the output as it was, so -99 must survive.
			int32 Value = -99;
			EXPECT_EQ(Root->TryGetNumberField(TEXT("n"), Value), C.bOk) << C.Number;
			EXPECT_EQ(Value, C.bOk ? C.Value : -99) << C.Number;
			int32 FromValue = -99;
			// The same conversion asked of the value itself must agree with the one asked of the
			// object.
			EXPECT_EQ(Root->TryGetField(TEXT("n"))->TryGetNumber(FromValue), C.bOk) << C.Number;
		}
	}

	TEST(JsonAccess, NumbersAreExactDoubles)
	{
		// Long and exponent forms take the exact conversion path; short ones the fast path.
		const std::string LongFraction = "0." + std::string(3000, '9') + "1";
		const std::string ManyZeros = "0." + std::string(40, '0');
		// Picks the hard spots of double conversion: 9007199254740993 is 2^53 + 1 and lies halfway
		// between two doubles, 5e-324 is the smallest positive double, 17976931348623157e292 is
		// the largest one written without a point, and 1e-400 is too small and becomes 0.
		const std::string Texts[] = {"0.30000000000000004", "1234.5678901234567", "-0.1", "123.456", "1e-7",
			"2.2250738585072014e-308", "9007199254740993", "5e-324", "17976931348623157e292", LongFraction, ManyZeros,
			"-0.0", "1e-400", "123456789012345678901234567890"};
		for (const std::string& Text : Texts)
		{
			const TSharedPtr<FJsonObject> Root = Parse(FString(std::string("{\"n\":[") + Text + "]}"));
			ASSERT_TRUE(Root.IsValid());
			EXPECT_EQ(Root->GetArrayField(TEXT("n"))[0]->AsNumber(), std::strtod(Text.c_str(), nullptr)) << Text.substr(0, 40);
		}
	}

	// Many numbers in the forms writers use (shortest round trip, fixed decimals, %g), all
	// read back to exactly what strtod reads.
	TEST(JsonAccess, RandomNumbersReadExactly)
	{
		std::string Doc = "{\"n\":[";
		std::vector<std::string> Texts;
		// A fixed seed with plain shifts and xors gives the same numbers in each run, so a failure
		// can be repeated.
		uint64 Seed = 88172645463325252ull;
		for (int32 I = 0; I < 3000; ++I)
		{
			Seed ^= Seed << 13;
			Seed ^= Seed >> 7;
			Seed ^= Seed << 17;
			double Value;
			// Taking the bits as a double spreads the values over the whole exponent range, which
			// also yields infinities and NaNs; these are skipped because JSON cannot write them.
			std::memcpy(&Value, &Seed, sizeof(Value));
			if (!std::isfinite(Value)) { continue; }
			// Between -10000 and about 10060, the size of everyday numbers.
			const double Scaled = static_cast<double>(static_cast<int64>(Seed % 20000000)) / 997.0 - 10000.0;
			char Buffer[64];
			const char* Formats[] = {"%.17g", "%.3f", "%g", "%.15g"};
			// Only %.17g gets the full-range value, and 17 digits are enough to identify any
			// double. A value near 1e308 in %.3f would need over 300 characters and be cut off by
			// the 64-byte buffer, so the other formats take Scaled.
			std::snprintf(Buffer, sizeof(Buffer), Formats[I % 4], (I % 4 == 0) ? Value : Scaled);
			Texts.push_back(Buffer);
			Doc += (Texts.size() > 1 ? "," : "") + Texts.back();
		}
		Doc += "]}";
		const TSharedPtr<FJsonObject> Root = Parse(FString(Doc));
		ASSERT_TRUE(Root.IsValid());
		const TArray<TSharedPtr<FJsonValue>>& Numbers = Root->GetArrayField(TEXT("n"));
		// Compared with the texts collected, not with 3000, since skipped values leave no entry.
		ASSERT_EQ(Numbers.Num(), static_cast<int32>(Texts.size()));
		for (int32 I = 0; I < Numbers.Num(); ++I)
		{
			ASSERT_EQ(Numbers[I]->AsNumber(), std::strtod(Texts[static_cast<std::size_t>(I)].c_str(), nullptr)) << Texts[static_cast<std::size_t>(I)];
		}
	}

	TEST(JsonParse, RootsKeysAndErrors)
	{
		struct FCase
		{
			const char* Text;
			bool bOk;
		};
		// The root must be an object, so a valid array, number or string on its own is refused.
		// The rest are a cut-off object, a trailing comma, text after the end, single quotes, a
		// leading zero and NaN.
		const FCase Cases[] = {
			{"{}", true}, {" {\"a\": [ ] } \n", true}, {"[1,2]", false}, {"3", false}, {"\"s\"", false},
			{"", false}, {"{", false}, {"{\"a\":1,}", false}, {"{\"a\":1} x", false}, {"{'a':1}", false},
			{"{\"a\":01}", false}, {"{\"a\":NaN}", false},
		};
		for (const FCase& C : Cases)
		{
			// Starts with a live object, so the IsValid check shows that a failed parse clears the
			// output instead of leaving the old root in it.
			TSharedPtr<FJsonObject> Root = MakeShared<FJsonObject>();
			const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(FString(C.Text));
			EXPECT_EQ(FJsonSerializer::Deserialize(Reader, Root), C.bOk) << C.Text;
			EXPECT_EQ(Root.IsValid(), C.bOk) << C.Text;
			EXPECT_EQ(Reader->GetErrorMessage().IsEmpty(), C.bOk) << C.Text;
		}
		// Text after a NUL is not ignored.
		TSharedPtr<FJsonObject> Root;
		// The length of 5 is given because the string would otherwise end at the NUL, leaving just
		// "{}", which parses.
		EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(std::u16string(u"{}\0{}", 5))), Root));

		// Keys ignore ASCII case, and the last repeated key wins.
		const TSharedPtr<FJsonObject> Keys = Parse(TEXT(R"({"Tiles": 1, "tiles": 2, "Όνομα": "a", "όνομα": "b"})"));
		EXPECT_EQ(Keys->GetNumberField(TEXT("TILES")), 2.0);
		// Tiles and tiles fold into one key, but the two Greek keys differ in the case of a
		// non-ASCII letter and stay separate: three in all.
		EXPECT_EQ(Keys->Values.Num(), 3);
		EXPECT_EQ(Keys->GetStringField(TEXT("Όνομα")).ToUTF8(), "a");
	}

	TEST(JsonParse, DeepNestingFailsInsteadOfOverflowing)
	{
		const std::string Ok = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
		TSharedPtr<FJsonObject> Root;
		EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Ok)), Root));
		// A parser that recursed without a limit could run out of stack at 200000 levels. The
		// limit must let the 100 levels above through and turn this into an ordinary failure.
		const std::string Deep = "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}";
		EXPECT_FALSE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FString(Deep)), Root));
	}

	TEST(JsonParse, TextIsUtf16AndUtf8ReadersAgree)
	{
		// Invalid UTF-8 decoded to U+FFFD before parsing still parses.
		const std::string Bytes = "{\"label\":\"M\xC3\xBD\xFF\", \"x\": 1.5}";
		const TSharedPtr<FJsonObject> FromText = Parse(FString::FromUTF8(Bytes));
		TSharedPtr<FJsonObject> FromBytes;
		// This reader gets the raw bytes, so it has to decode C3 BD to U+00FD and replace the
		// stray FF by U+FFFD itself, with the same result as decoding first.
		ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<char>::Create(Bytes), FromBytes));
		EXPECT_EQ(FromText->GetStringField(TEXT("label")).GetStdString(), std::u16string(u"M\u00FD\uFFFD"));
		EXPECT_EQ(FromBytes->GetStringField(TEXT("label")), FromText->GetStringField(TEXT("label")));
		EXPECT_EQ(FromBytes->GetNumberField(TEXT("x")), 1.5);
		EXPECT_EQ(Parse(TEXT(R"({"s":"\u039c\u03cd\ud83d\ude42 \"q\""})"))->GetStringField(TEXT("s")).GetStdString(),
			std::u16string(u"Μύ\U0001F642 \"q\""));
	}

	TEST(JsonParse, ValuesOutliveTheirDocument)
	{
		TSharedPtr<FJsonValue> Kept;
		{
			const TSharedPtr<FJsonObject> Root = Parse(TEXT(R"({"points": [[1, 2, 3], [4, 5, 6]], "name": "x"})"));
			// Keeps just the inner array. The root and the outer array go at the end of the block,
			// and the three numbers must stay alive through Kept.
			Kept = Root->GetArrayField(TEXT("points"))[1];
		}
		ASSERT_TRUE(Kept.IsValid());
		ASSERT_EQ(Kept->AsArray().Num(), 3);
		EXPECT_EQ(Kept->AsArray()[2]->AsNumber(), 6.0);
	}
}

namespace
{
	// Value storage is reused between documents: a value kept from one document must keep its
	// contents while later documents are parsed and freed.
	TEST(JsonParse, KeptValuesSurviveLaterDocuments)
	{
		// Enough values to fill several storage blocks of each kind.
		const auto Document = [](int32 Seed)
		{
			FString Text = TEXT("{\"rows\": [");
			for (int32 I = 0; I < 6000; ++I)
			{
				Text += FString::Printf(TEXT("%s[%d.5, %d, \"s%d\"]"), I ? TEXT(",") : TEXT(""), Seed + I, -I, I);
			}
			return Text + TEXT("]}");
		};
		TSharedPtr<FJsonValue> KeptRow;
		TSharedPtr<FJsonValue> KeptNumber;
		{
			const TSharedPtr<FJsonObject> Root = Parse(Document(1000));
			const TArray<TSharedPtr<FJsonValue>>& Rows = Root->GetArrayField(TEXT("rows"));
			ASSERT_EQ(Rows.Num(), 6000);
			KeptRow = Rows[4321];
			// A single number taken out of its row, while the row itself is freed with the
			// document.
			KeptNumber = Rows[17]->AsArray()[0];
		}
		for (int32 Round = 0; Round < 3; ++Round)
		{
			// Seeds 100000, 150000 and 200000 never give the first column of the kept document, so
			// a reused slot would show up as a wrong number.
			const TSharedPtr<FJsonObject> Other = Parse(Document(50000 * (Round + 2)));
			ASSERT_EQ(Other->GetArrayField(TEXT("rows")).Num(), 6000);
			EXPECT_EQ(Other->GetArrayField(TEXT("rows"))[4321]->AsArray()[1]->AsNumber(), -4321.0);
		}
		ASSERT_EQ(KeptRow->AsArray().Num(), 3);
		EXPECT_EQ(KeptRow->AsArray()[0]->AsNumber(), 5321.5);
		EXPECT_EQ(KeptRow->AsArray()[1]->AsNumber(), -4321.0);
		EXPECT_EQ(KeptRow->AsArray()[2]->AsString(), TEXT("s4321"));
		EXPECT_EQ(KeptNumber->AsNumber(), 1017.5);
	}
}

namespace
{
	// Arrays of every short length (their element blocks come from reused pools, by size) and
	// a few past the pooled sizes: grown, copied, partly freed and refilled, each keeps exactly
	// its own elements.
	TEST(JsonParse, ElementArraysOfEverySizeKeepTheirElements)
	{
		constexpr int32 MaxLength = 12;
		const auto Document = [](int32 Base)
		{
			FString Text = TEXT("{");
			for (int32 Length = 0; Length <= MaxLength; ++Length)
			{
				Text += FString::Printf(TEXT("%s\"a%d\": ["), Length ? TEXT(",") : TEXT(""), Length);
				// The number encodes document, array and place: a3 for base 10000 holds 10300,
				// 10301, 10302. An element from elsewhere is therefore seen at once.
				for (int32 I = 0; I < Length; ++I) { Text += FString::Printf(TEXT("%s%d"), I ? TEXT(",") : TEXT(""), Base + 100 * Length + I); }
				Text += TEXT("]");
			}
			return Text + TEXT("}");
		};
		// Checks the original numbers first and then the appended "x" strings. The ASSERT leaves
		// only this lambda, which keeps the loops from indexing past a short array; the calling
		// test carries on.
		const auto Expect = [](const TArray<TSharedPtr<FJsonValue>>& Array, int32 Base, int32 Length, int32 Extra, const char* What)
		{
			ASSERT_EQ(Array.Num(), Length + Extra) << What << " a" << Length;
			for (int32 I = 0; I < Length; ++I)
			{
				EXPECT_EQ(Array[I]->AsNumber(), Base + 100 * Length + I) << What << " a" << Length << "[" << I << "]";
			}
			for (int32 I = 0; I < Extra; ++I) { EXPECT_EQ(Array[Length + I]->AsString(), TEXT("x")) << What << " a" << Length; }
		};

		const TSharedPtr<FJsonObject> First = Parse(Document(10000));
		TArray<TArray<TSharedPtr<FJsonValue>>> Copies;
		for (int32 Length = 0; Length <= MaxLength; ++Length)
		{
			// Copies the array before it is grown below, so the copy shares the value objects but
			// must keep its old length.
			Copies.Add(First->GetArrayField(FString::Printf(TEXT("a%d"), Length)));
		}
		// Grow every array of the first document by three (each growth moves it to a bigger block).
		for (int32 Length = 0; Length <= MaxLength; ++Length)
		{
			const TSharedPtr<FJsonValue> Field = First->TryGetField(FString::Printf(TEXT("a%d"), Length));
			// The cast holds because each of these fields was parsed from an array. GetMutable
			// gives access to the stored elements, so the additions change First itself.
			TArray<TSharedPtr<FJsonValue>>& Mutable = static_cast<FJsonValueArray&>(*Field).GetMutable();
			for (int32 I = 0; I < 3; ++I) { Mutable.Add(MakeShared<FJsonValueString>(TEXT("x"))); }
		}
		// Documents parsed and dropped in between reuse whatever was freed.
		for (int32 Round = 0; Round < 3; ++Round)
		{
			const TSharedPtr<FJsonObject> Other = Parse(Document(20000 + Round));
			for (int32 Length = 0; Length <= MaxLength; ++Length)
			{
				Expect(Other->GetArrayField(FString::Printf(TEXT("a%d"), Length)), 20000 + Round, Length, 0, "later document");
			}
		}
		// Comes after the later documents on purpose, as only then could reused storage have
		// damaged the grown arrays or the copies.
		for (int32 Length = 0; Length <= MaxLength; ++Length)
		{
			Expect(First->GetArrayField(FString::Printf(TEXT("a%d"), Length)), 10000, Length, 3, "grown");
			Expect(Copies[Length], 10000, Length, 0, "copy");
		}
	}
}
