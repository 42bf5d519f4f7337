// The interface texts: table bounds, exact spacing, both languages, the call
// descriptions, and the label translation's row order and case rules.

#include "Velmora/Interface/CityTexts.h"
#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Exact comparison: FString's == ignores case.
	std::u16string Str(const FString& Text) { return std::u16string(*Text); }
}

TEST(UiText, RowsBoundsAndExactSpacing)
{
	struct FCase
	{
		int32 Id;
		uint8 Language;
		const char16_t* Expected;
	};
	const FCase Cases[] = {
		{-1, 0, u""},
		{-1, 1, u""},
		{80, 0, u""},
		{80, 1, u""},
		{1000, 0, u""},
		{0, 0, u"Velmora 3D"},
		{0, 1, u"Velmora 3D"},
		{19, 0, u" & "},
		{19, 1, u" & "},
		{18, 0, u"near: "},
		{18, 1, u"κοντά: "},
		{39, 1, u" στην οδό "},
		{41, 0, u" m"},
		{41, 1, u" μ."},
		{48, 0, u"V   Change view      Wheel   Pace "},
		{48, 1, u"V   Αλλαγή θέας      Ροδέλα   Ρυθμός "},
		{56, 0, u"Wheel   Zoom      Right drag   Pan      Q / E   Rotate      Up / Down   Tilt      Pins   Explore      Esc   Menu"},
		{61, 0, u"9   Clock"},
		{62, 1, u"8   Κάστρο"},
		{66, 0, u"B   Menu"},
		{79, 0, u"each under its own licence; the README lists them."},
		// Any language other than 0 reads as Greek.
		{10, 2, u"Έξοδος"},
		{10, 255, u"Έξοδος"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Str(UiText(Case.Id, Case.Language)), std::u16string(Case.Expected))
			<< "id " << Case.Id << " language " << int(Case.Language);
	}
}

TEST(UiText, EveryRowExistsInBothLanguagesAndHintsKeepTheirSpacing)
{
	for (int32 Id = 0; Id < 80; ++Id)
	{
		EXPECT_FALSE(UiText(Id, 0).IsEmpty()) << Id;
		EXPECT_FALSE(UiText(Id, 1).IsEmpty()) << Id;
	}
	// Key hints: a key and its action three spaces apart, entries six apart;
	// never four or five, which would show a mistyped gap.
	for (const int32 Id : {45, 46, 48, 49, 50, 56, 57, 58, 61, 62, 66})
	{
		for (uint8 Language = 0; Language < 2; ++Language)
		{
			const std::u16string Text = Str(UiText(Id, Language));
			EXPECT_NE(Text.find(u"   "), std::u16string::npos) << Id;
			EXPECT_EQ(Text.find(u"       "), std::u16string::npos) << Id;
			for (size_t At = Text.find(u' '); At != std::u16string::npos;)
			{
				size_t End = Text.find_first_not_of(u' ', At);
				const size_t Run = (End == std::u16string::npos ? Text.size() : End) - At;
				if (End != std::u16string::npos)
				{
					EXPECT_TRUE(Run == 1 || Run == 3 || Run == 6) << Id << ": a run of " << Run << " spaces";
				}
				At = End == std::u16string::npos ? End : Text.find(u' ', End);
			}
		}
	}
	// The stored text is handed out, not rebuilt: the same storage every call.
	EXPECT_EQ(&UiText(13, 0), &UiText(13, 0));
}

// A key hint names the same keys in both languages: a translation that drops
// an entry hides a control from Greek readers (the map's line once lacked the pins).
TEST(UiText, KeyHintsHaveAsManyEntriesInBothLanguages)
{
	const auto Entries = [](const FString& Hint)
	{
		const std::u16string Text = Str(Hint);
		size_t Count = 1;
		for (size_t At = Text.find(u"      "); At != std::u16string::npos; At = Text.find(u"      ", At + 6))
		{
			++Count;
		}
		return Count;
	};
	for (const int32 Id : {45, 46, 48, 49, 50, 56, 57, 58, 66})
	{
		EXPECT_EQ(Entries(UiText(Id, 1)), Entries(UiText(Id, 0))) << Id << ": " << UiText(Id, 1).ToUTF8();
	}
	EXPECT_EQ(Entries(UiText(56, 0)), 6u);
}

TEST(UiText, OwnCreditRowsKeepTheirSeparatorsAndNameNoRealSource)
{
	for (uint8 Language = 0; Language < 2; ++Language)
	{
		const std::u16string Contact = Str(UiText(33, Language));
		EXPECT_EQ(Contact.rfind(u"Dravenholt   /   ", 0), 0u);
		EXPECT_NE(Contact.find(u"   /   example.org/dravenholt"), std::u16string::npos);
		EXPECT_NE(Str(UiText(68, Language)).find(u"Velmora"), std::u16string::npos);
		EXPECT_NE(Str(UiText(68, Language)).find(u"   /   example.org/dravenholt"), std::u16string::npos);
		for (int32 Id : {12, 33, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79})
		{
			const FString& Text = UiText(Id, Language);
			for (const TCHAR* Real : {u"OpenStreetMap", u"Open Database", u"Copernicus", u"Microsoft", u"Wikipedia",
					 u"Wikidata", u"Unreal", u"Epic"})
			{
				EXPECT_FALSE(Text.Contains(FString(Real))) << Id << " names " << FString(Real).ToUTF8();
			}
		}
	}
	// The terrain lines start with the word for terrain in their language.
	EXPECT_EQ(Str(UiText(72, 0)).rfind(u"Terrain", 0), 0u);
	EXPECT_EQ(Str(UiText(72, 1)).rfind(u"Έδαφος", 0), 0u);
	// The contact line differs between the languages only in the street.
	EXPECT_NE(Str(UiText(33, 0)), Str(UiText(33, 1)));
}

TEST(CreditsHeading, BlocksInBothLanguages)
{
	EXPECT_EQ(Str(CreditsHeading(0, 0)), u"City data");
	EXPECT_EQ(Str(CreditsHeading(2, 1)), u"Έδαφος");
	EXPECT_EQ(Str(CreditsHeading(3, 0)), Str(UiText(75, 0)));
	EXPECT_EQ(Str(CreditsHeading(3, 1)), Str(UiText(75, 1)));
	EXPECT_EQ(Str(CreditsHeading(4, 1)), u"Μηχανή και βιβλιοθήκες");
	EXPECT_EQ(Str(CreditsHeading(-1, 0)), u"");
	EXPECT_EQ(Str(CreditsHeading(5, 1)), u"");
}

TEST(CallText, ClampsIntoTheTable)
{
	EXPECT_EQ(CallCount(), 12);
	struct FCase
	{
		int32 Index;
		uint8 Language;
		const char16_t* Expected;
	};
	const FCase Cases[] = {
		{-3, 0, u"A shop's till is down"},
		{0, 1, u"Έπεσε το ταμείο σε κατάστημα"},
		{1, 0, u"The café has lost its Wi-Fi"},
		{11, 0, u"A new computer needs setting up"},
		{12, 0, u"A new computer needs setting up"},
		{40, 1, u"Χρειάζεται στήσιμο νέου υπολογιστή"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Str(CallText(Case.Index, Case.Language)), std::u16string(Case.Expected)) << Case.Index;
	}
	for (int32 Index = 0; Index < CallCount(); ++Index)
	{
		EXPECT_FALSE(CallText(Index, 0).IsEmpty());
		EXPECT_FALSE(CallText(Index, 1).IsEmpty());
	}
}

TEST(LocalizeLabel, WholeLabelsThenCaseSensitiveWords)
{
	struct FCase
	{
		const char16_t* Text;
		bool bGreek;
		const char16_t* Expected;
	};
	const FCase Cases[] = {
		// English: always unchanged, even a label of the table.
		{u"Civic building", false, u"Civic building"},
		{u"Underground, 120 spaces, Paid", false, u"Underground, 120 spaces, Paid"},
		// Whole labels ignore case, but nothing is trimmed.
		{u"civic building", true, u"Δημόσιο κτίριο"},
		{u"CIVIC BUILDING", true, u"Δημόσιο κτίριο"},
		{u" Civic building", true, u" Civic building"},
		{u"Civic building ", true, u"Civic building "},
		// A sub-view name matches its own row, not the fortress's label row 7.
		{u"Fortress", true, u"Φρούριο"},
		{u"Fortress  /  Korvel Hill", true, u"Φρούριο  /  Λόφος Κορβέλ"},
		{u"Mill hall", true, u"Μύλος"},
		{u"Churches", true, u"Εκκλησίες"},
		// The demo city's own label rows.
		{u"Stone bridge  /  River Alvena", true, u"Πέτρινη γέφυρα  /  Ποταμός Αλβένα"},
		{u"mansion of ioannis daral  /  19TH CENTURY", true, u"Αρχοντικό Ιωάννη Νταράλ  /  19ος αιώνας"},
		// Words replaced anywhere, case-sensitively, everything else kept.
		{u"Underground, 120 spaces, Paid", true, u"Υπόγειο, 120 θέσεις, Με πληρωμή"},
		{u"Surface 40 spaces / Free", true, u"Υπαίθριο 40 θέσεις / Δωρεάν"},
		{u"underground, 120 SPACES, paid", true, u"underground, 120 SPACES, paid"},
		{u"Freeway", true, u"Δωρεάνway"},
		{u"Paidspaces", true, u"Με πληρωμήθέσεις"},
		{u"Public car park", true, u"Δημόσιος χώρος στάθμευσης"},
		{u"", true, u""},
		{u"", false, u""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Str(LocalizeLabel(FString(Case.Text), Case.bGreek)), std::u16string(Case.Expected))
			<< FString(Case.Text).ToUTF8();
		FString Scratch;
		EXPECT_EQ(Str(LocalizeLabel(FString(Case.Text), Case.bGreek, Scratch)), std::u16string(Case.Expected))
			<< FString(Case.Text).ToUTF8();
	}
}

TEST(LocalizeLabel, FirstEqualRowWinsAndRowsMatchTheDemoCity)
{
	// Every supplied row translates its own English text, which the generator
	// writes into the city as the category; no earlier row shadows it.
	for (int32 I = 0; I < VelmoraDemoCity::SuppliedLabelCount; ++I)
	{
		EXPECT_EQ(Str(LocalizeLabel(FString(VelmoraDemoCity::SuppliedLabelEnglish16[I]), true)),
			std::u16string(VelmoraDemoCity::SuppliedLabelGreek16[I]))
			<< VelmoraDemoCity::SuppliedLabelEnglish[I];
	}
}
