// The English and Greek text tables and the label translation.
#include "Velmora/Interface/CityTexts.h"

#include "Velmora/DemoCity.h"

namespace
{
	// A text's two wordings sit side by side, so that neither language can gain or lose a row
	// alone. The pointers aim at literals or are null in rows that hold no wording of their own.
	struct FTextRow
	{
		const TCHAR* English;
		const TCHAR* Greek;
	};

	// The interface texts by id. Spaces at the ends belong to fragments that
	// callers join; key hints keep three spaces between a key and its action
	// and six between entries.
	constexpr FTextRow InterfaceRows[] = {
		/* 0 */ {u"Velmora 3D", u"Velmora 3D"},
		/* 1 */ {u"THE CITY IN THREE DIMENSIONS", u"Η ΠΟΛΗ ΣΕ ΤΡΕΙΣ ΔΙΑΣΤΑΣΕΙΣ"},
		/* 2 */ {u"CITY CENTRE", u"ΚΕΝΤΡΟ ΠΟΛΗΣ"},
		/* 3 */ {u"Be the Dravenholt technician and make every call", u"Γίνε ο τεχνικός της Dravenholt και πρόλαβε τις κλήσεις"},
		/* 4 */ {u"across the city in time, or just enjoy the ride.", u"σε όλη την πόλη, ή απλώς απόλαυσε τη βόλτα."},
		/* 5 */ {u"Play: Technician on call", u"Παίξε: Τεχνικός σε κλήση"},
		/* 6 */ {u"Ride along in the car", u"Βόλτα με το αυτοκίνητο"},
		/* 7 */ {u"Landmark tour", u"Ξενάγηση στα αξιοθέατα"},
		/* 8 */ {u"Fly over the city", u"Πτήση πάνω από την πόλη"},
		/* 9 */ {u"Explore the map", u"Εξερεύνηση του χάρτη"},
		/* 10 */ {u"Exit", u"Έξοδος"},
		/* 11 */ {u"Made by Dravenholt", u"Μια δημιουργία της Dravenholt"},
		// The city is ours, made by our generator: the map data line says so.
		/* 12 */ {u"Map data: the Velmora demo city, made by the city generator",
			u"Δεδομένα χάρτη: η πόλη Velmora, έργο της γεννήτριας πόλεων"},
		/* 13 */ {u"Credits", u"Συντελεστές"},
		/* 14 */ {u"CREDITS", u"ΣΥΝΤΕΛΕΣΤΕΣ"},
		/* 15 */ {u"Click anywhere to close", u"Κλικ οπουδήποτε για κλείσιμο"},
		/* 16 */ {u"Menu", u"Μενού"},
		/* 17 */ {u"NEW CALL", u"ΝΕΑ ΚΛΗΣΗ"},
		/* 18 */ {u"near: ", u"κοντά: "},
		/* 19 */ {u" & ", u" & "},
		/* 20 */ {u"points", u"πόντοι"},
		/* 21 */ {u"Fixed! +", u"Λύθηκε! +"},
		/* 22 */ {u"Too late...", u"Άργησες..."},
		/* 23 */ {u"Careful! -5 s", u"Πρόσεχε! -5 δ."},
		/* 24 */ {u"People crossing", u"Πεζοί στη διάβαση"},
		/* 25 */ {u"Clean drive +50", u"Καθαρή οδήγηση +50"},
		/* 26 */ {u"Collisions on", u"Συγκρούσεις: ναι"},
		/* 27 */ {u"Collisions off", u"Συγκρούσεις: όχι"},
		/* 28 */ {u"End of shift", u"Τέλος βάρδιας"},
		/* 29 */ {u"TECHNICIAN ON CALL", u"ΤΕΧΝΙΚΟΣ ΣΕ ΚΛΗΣΗ"},
		/* 30 */ {u"Score: ", u"Σκορ: "},
		/* 31 */ {u"Best: ", u"Ρεκόρ: "},
		/* 32 */ {u"Need the real technician?", u"Χρειάζεσαι τον πραγματικό τεχνικό;"},
		// A fictional firm at a fictional address; the web address is a reserved example domain.
		/* 33 */ {u"Dravenholt   /   14 Harbour Road, Velmora   /   example.org/dravenholt",
			u"Dravenholt   /   Οδός Λιμανιού 14, Velmora   /   example.org/dravenholt"},
		/* 34 */ {u"Play again", u"Ξανά"},
		/* 35 */ {u"Straight on ", u"Ευθεία "},
		/* 36 */ {u"In ", u"Σε "},
		/* 37 */ {u" right", u" δεξιά"},
		/* 38 */ {u" left", u" αριστερά"},
		/* 39 */ {u" onto ", u" στην οδό "},
		/* 40 */ {u" turn", u" στρίψε"},
		/* 41 */ {u" m", u" μ."},
		/* 42 */ {u"The destination is ahead", u"Ο προορισμός είναι μπροστά"},
		/* 43 */ {u"NOW PASSING", u"ΠΕΡΝΑΜΕ ΑΠΟ"},
		/* 44 */ {u"NEXT", u"ΕΠΟΜΕΝΟ"},
		/* 45 */ {u"Arrows or WASD   Drive      Space   Brake      C   Collisions      Esc   Menu",
			u"Βελάκια ή WASD   Οδήγηση      Space   Φρένο      C   Συγκρούσεις      Esc   Μενού"},
		/* 46 */ {u"Stick   Steer      RT   Accelerate      LT   Brake      Y   Collisions      B   Menu",
			u"Μοχλός   Τιμόνι      RT   Γκάζι      LT   Φρένο      Y   Συγκρούσεις      B   Μενού"},
		/* 47 */ {u"Ride", u"Βόλτα"},
		/* 48 */ {u"V   Change view      Wheel   Pace ", u"V   Αλλαγή θέας      Ροδέλα   Ρυθμός "},
		/* 49 */ {u"Space   Menu", u"Space   Μενού"},
		/* 50 */ {u"Y   Change view      B   Menu", u"Y   Αλλαγή θέας      B   Μενού"},
		/* 51 */ {u"Outside view", u"Εξωτερική θέα"},
		/* 52 */ {u"Driver's seat", u"Θέση οδηγού"},
		/* 53 */ {u"Tour", u"Ξενάγηση"},
		/* 54 */ {u"Stop tour", u"Διακοπή"},
		/* 55 */ {u"Click or press Space to stop", u"Κλικ ή Space για διακοπή"},
		/* 56 */ {u"Wheel   Zoom      Right drag   Pan      Q / E   Rotate      Up / Down   Tilt      Pins   Explore      Esc   Menu",
			u"Ροδέλα   Ζουμ      Δεξί κλικ   Μετακίνηση      Q / E   Περιστροφή      Πάνω / Κάτω   Κλίση      Πινέζες   Εξερεύνηση      Esc   Μενού"},
		/* 57 */ {u"Wheel   Zoom      Right drag   Pan      Q / E   Rotate      Tab   Next view      Backspace   Return",
			u"Ροδέλα   Ζουμ      Δεξί κλικ   Μετακίνηση      Q / E   Περιστροφή      Tab   Επόμενη θέα      Backspace   Πίσω"},
		/* 58 */ {u"Stick   Move      Right stick   Rotate      LT / RT   Zoom      LB / RB   Landmarks      B   Back",
			u"Μοχλός   Μετακίνηση      Δεξιός μοχλός   Περιστροφή      LT / RT   Ζουμ      LB / RB   Αξιοθέατα      B   Πίσω"},
		/* 59 */ {u"Back to city", u"Πίσω στην πόλη"},
		/* 60 */ {u"City overview", u"Όλη η πόλη"},
		/* 61 */ {u"9   Clock", u"9   Ρολόι"},
		/* 62 */ {u"8   Castle", u"8   Κάστρο"},
		/* 63 */ {u"Virtual tour of the museum", u"Εικονική ξενάγηση στο μουσείο"},
		/* 64 */ {u"Opens in your browser. Needs an internet connection.",
			u"Ανοίγει στον browser. Χρειάζεται σύνδεση στο internet."},
		/* 65 */ {u"Click or press Space for the menu", u"Κλικ ή Space για το μενού"},
		/* 66 */ {u"B   Menu", u"B   Μενού"},
		/* 67 */ {u"Concept, 3D city model and development", u"Ιδέα, τρισδιάστατο μοντέλο της πόλης και ανάπτυξη"},
		// The credits: everything shown is generated or ours, so the lines say
		// what made it. Blocks: city data 69-70, buildings 71, terrain 72-74,
		// landmarks 75 (heading) and 76, engine and libraries 77-79.
		/* 68 */ {u"Velmora, a fictional city   /   example.org/dravenholt",
			u"Velmora, μια φανταστική πόλη   /   example.org/dravenholt"},
		/* 69 */ {u"Streets, buildings, land use and place names: the Velmora city generator.",
			u"Δρόμοι, κτίρια, χρήσεις γης και τοπωνύμια: η γεννήτρια πόλεων Velmora."},
		/* 70 */ {u"Made from a fixed seed, so every build holds the same city.",
			u"Φτιάχνεται από σταθερό σπόρο, άρα κάθε έκδοση έχει την ίδια πόλη."},
		/* 71 */ {u"Building shapes are generated together with the streets.",
			u"Τα σχήματα των κτιρίων δημιουργούνται μαζί με τους δρόμους."},
		/* 72 */ {u"Terrain: a synthetic elevation grid, generated with the city:",
			u"Έδαφος: συνθετικό πλέγμα υψομέτρων, φτιαγμένο μαζί με την πόλη:"},
		/* 73 */ {u"2.2 km by 2 km, one height every 10 m (221 by 201 points).",
			u"2,2 χλμ. επί 2 χλμ., ένα υψόμετρο ανά 10 μ. (221 επί 201 σημεία)."},
		/* 74 */ {u"No survey, satellite or other measured data is used.",
			u"Δεν χρησιμοποιούνται μετρήσεις, δορυφορικά ή άλλα πραγματικά δεδομένα."},
		/* 75 */ {u"Landmarks", u"Αξιοθέατα"},
		/* 76 */ {u"The landmarks, their names and their stories are fictional.",
			u"Τα αξιοθέατα, τα ονόματα και οι ιστορίες τους είναι φανταστικά."},
		/* 77 */ {u"Runs on its own engine layer, with SDL2, OpenGL (libepoxy), FreeType,",
			u"Τρέχει στη δική του μηχανή, με SDL2, OpenGL (libepoxy), FreeType,"},
		/* 78 */ {u"libdeflate and libpng, and the Roboto or DejaVu Sans typeface,",
			u"libdeflate και libpng, και τη γραμματοσειρά Roboto ή DejaVu Sans,"},
		/* 79 */ {u"each under its own licence; the README lists them.",
			u"καθένα με τη δική του άδεια· το README τις απαριθμεί."},
	};
	// An id is simply a row's position, and the numbers in the row comments are not checked. A row
	// inserted in the middle shifts every later id, including the 75 that CreditsHeading asks for.
	// The count 80 is repeated in UiText and StoredInterfaceTexts and has to change with the
	// table.
	static_assert(sizeof(InterfaceRows) / sizeof(InterfaceRows[0]) == 80, "the interface has 80 texts");

	// Headings of the credits' source blocks; the fourth is interface text 75.
	constexpr FTextRow CreditsHeadingRows[] = {
		{u"City data", u"Δεδομένα πόλης"},
		{u"Buildings", u"Κτίρια"},
		{u"Terrain", u"Έδαφος"},
		{nullptr, nullptr},
		{u"Engine and libraries", u"Μηχανή και βιβλιοθήκες"},
	};

	// A row's position is the index CallText takes, so reordering rows changes which call an index
	// means.
	constexpr FTextRow CallRows[] = {
		{u"A shop's till is down", u"Έπεσε το ταμείο σε κατάστημα"},
		{u"The café has lost its Wi-Fi", u"Το καφέ έμεινε χωρίς Wi-Fi"},
		{u"A website won't open", u"Η ιστοσελίδα δεν ανοίγει"},
		{u"The printer won't print", u"Ο εκτυπωτής δεν τυπώνει"},
		{u"An office needs a new network", u"Γραφείο θέλει νέο δίκτυο"},
		{u"The front-desk PC has frozen", u"Κόλλησε ο υπολογιστής της γραμματείας"},
		{u"Files are missing, backup needed", u"Χάθηκαν αρχεία, χρειάζεται backup"},
		{u"The e-shop isn't taking orders", u"Το e-shop δεν δέχεται παραγγελίες"},
		{u"A new shop wants a website", u"Νέο κατάστημα θέλει ιστοσελίδα"},
		{u"The cameras aren't recording", u"Οι κάμερες δεν γράφουν"},
		{u"The email won't send", u"Το email δεν στέλνει"},
		{u"A new computer needs setting up", u"Χρειάζεται στήσιμο νέου υπολογιστή"},
	};
	// Derived from the array, so the clamp in CallText and the result of CallCount follow the
	// table.
	constexpr int32 CallRowCount = static_cast<int32>(sizeof(CallRows) / sizeof(CallRows[0]));
	// Guards the literal 12 in StoredCallTexts: a row added or removed stops the build here until
	// that number is changed too.
	static_assert(CallRowCount == 12, "twelve call descriptions");

	// Whole labels, searched in row order. The rows whose wording is the demo
	// city's come from the header the generator writes them from.
	constexpr int32 LabelRowCount = 31;
	// A struct rather than a bare array, because its constructor can then overwrite single rows at
	// compile time.
	struct FLabelTable
	{
		// These initializers run before the constructor body, so a supplied row replaces whatever
		// stands here. The null pairs hold the places of rows that are worded elsewhere and keep
		// the positions of the others.
		FTextRow Rows[LabelRowCount] = {
			/* 0 */ {nullptr, nullptr},
			/* 1 */ {u"Civic square  /  North bank", u"Πλατεία  /  Βόρεια όχθη"},
			/* 2 */ {u"Public garden  /  South bank", u"Δημόσιος κήπος  /  Νότια όχθη"},
			/* 3 */ {nullptr, nullptr},
			/* 4 */ {u"Metropolitan church", u"Μητροπολιτικός ναός"},
			/* 5 */ {u"Civic building", u"Δημόσιο κτίριο"},
			/* 6 */ {nullptr, nullptr},
			/* 7 */ {nullptr, nullptr},
			/* 8 */ {nullptr, nullptr},
			/* 9 */ {u"Protected woodland", u"Προστατευόμενο άλσος"},
			/* 10 */ {nullptr, nullptr},
			/* 11 */ {u"Historic neighbourhood", u"Ιστορική συνοικία"},
			/* 12 */ {nullptr, nullptr},
			/* 13 */ {nullptr, nullptr},
			/* 14 */ {nullptr, nullptr},
			/* 15 */ {nullptr, nullptr},
			/* 16 */ {nullptr, nullptr},
			/* 17 */ {u"Music museum  /  former Velmora prison", u"Μουσείο μουσικής  /  πρώην φυλακές Velmora"},
			/* 18 */ {u"Public car park", u"Δημόσιος χώρος στάθμευσης"},
			/* 19 */ {u"Courtyard", u"Αυλή"},
			/* 20 */ {u"Mill hall", u"Μύλος"},
			/* 21 */ {u"Market", u"Αγορά"},
			/* 22 */ {u"Fortress", u"Φρούριο"},
			/* 23 */ {u"Citadel", u"Ακρόπολη"},
			/* 24 */ {u"Gate", u"Πύλη"},
			/* 25 */ {u"Tower", u"Πύργος"},
			/* 26 */ {u"Dials", u"Ρολόγια"},
			/* 27 */ {u"Rampart", u"Έπαλξη"},
			/* 28 */ {u"Quarter", u"Συνοικία"},
			/* 29 */ {u"Lanes", u"Σοκάκια"},
			/* 30 */ {u"Churches", u"Εκκλησίες"},
		};

		// Runs during compilation because LabelTable is constexpr. A supplied row number outside 0
		// to 30 would therefore fail the build instead of writing past the array.
		constexpr FLabelTable()
		{
			for (int32 I = 0; I < VelmoraDemoCity::SuppliedLabelCount; ++I)
			{
				Rows[VelmoraDemoCity::SuppliedLabelRows[I]] = {
					VelmoraDemoCity::SuppliedLabelEnglish16[I], VelmoraDemoCity::SuppliedLabelGreek16[I]};
			}
		}
	};
	constexpr FLabelTable LabelTable;

	// Words that LocalizeLabel swaps inside a longer label when no whole-label row fits. For
	// example, "Underground / 120 spaces / Paid" becomes "Υπόγειο / 120 θέσεις / Με πληρωμή", with
	// the number and separators kept.
	constexpr FTextRow WordRows[] = {
		{u"Underground", u"Υπόγειο"},
		{u"Surface", u"Υπαίθριο"},
		{u"spaces", u"θέσεις"},
		{u"Paid", u"Με πληρωμή"},
		{u"Free", u"Δωρεάν"},
	};

	// The strings of a table, built once and never freed, so that callers
	// get a reference to stored text and a frame copies nothing.
	template <int32 Count>
	struct FStoredTexts
	{
		FString English[Count];
		FString Greek[Count];

		// The pointer carries no length, so Count must not exceed the rows in the table passed in;
		// each Stored function below names the count that fits its table.
		explicit FStoredTexts(const FTextRow* Rows)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				English[I] = FString(Rows[I].English);
				Greek[I] = FString(Rows[I].Greek);
			}
		}
		// Does no range check. UiText and CreditsHeading reject a bad index first, and CallText
		// clamps it.
		const FString& Get(int32 Index, uint8 Language) const { return Language == 0 ? English[Index] : Greek[Index]; }
	};

	// The local static is built on the first call, in both languages at once, and later calls
	// return the same object. The language makes that first construction happen once even if
	// threads race for it.
	const FStoredTexts<80>& StoredInterfaceTexts()
	{
		static const FStoredTexts<80> Texts(InterfaceRows);
		return Texts;
	}

	// The 12 is tied to the table by the assertion under CallRowCount.
	const FStoredTexts<12>& StoredCallTexts()
	{
		static const FStoredTexts<12> Texts(CallRows);
		return Texts;
	}

	// The 31 here, and in the reference LocalizeLabel takes, must equal LabelRowCount, which is
	// also the limit of the search loop.
	const FStoredTexts<31>& StoredLabels()
	{
		static const FStoredTexts<31> Texts(LabelTable.Rows);
		return Texts;
	}

	// First built when a Greek label falls through to word replacement; English labels return
	// before reaching it.
	const FStoredTexts<5>& StoredWords()
	{
		static const FStoredTexts<5> Texts(WordRows);
		return Texts;
	}

	// Row 3 is only a placeholder that keeps Block usable as a direct index; CreditsHeading
	// answers block 3 before it looks here.
	const FStoredTexts<5>& StoredCreditsHeadings()
	{
		static const FStoredTexts<5> Texts(CreditsHeadingRows);
		return Texts;
	}

	// The functions return references, so even "no text" needs a string that outlives the call.
	// All out-of-range requests share this one.
	const FString& EmptyText()
	{
		static const FString Empty;
		return Empty;
	}
}

const FString& UiText(int32 Id, uint8 Language)
{
	// Valid ids run from 0 to 79; both ends are tested because Get would index the array directly.
	if (Id < 0 || Id >= 80)
	{
		return EmptyText();
	}
	return StoredInterfaceTexts().Get(Id, Language);
}

// Unlike UiText, a bad index still yields a real description, never an empty one.
const FString& CallText(int32 Index, uint8 Language)
{
	// Clamps to the nearest row: -3 gives 0, 5 stays 5, and 12 gives 11.
	const int32 Row = Index < 0 ? 0 : (Index >= CallRowCount ? CallRowCount - 1 : Index);
	return StoredCallTexts().Get(Row, Language);
}

// Valid indices are 0 to this number less one; a larger one would just repeat the last description
// through the clamp.
int32 CallCount()
{
	return CallRowCount;
}

const FString& CreditsHeading(int32 Block, uint8 Language)
{
	// Has to come before the stored look-up, whose row 3 holds no wording. The landmarks heading
	// is shared with the interface table, so it is worded in one place.
	if (Block == 3)
	{
		return UiText(75, Language);
	}
	if (Block < 0 || Block >= 5)
	{
		return EmptyText();
	}
	return StoredCreditsHeadings().Get(Block, Language);
}

// The result may refer to Text, to the stored table or to Scratch, so it is valid only as long as
// the one it came from. Callers must use the returned reference and not read Scratch, which is
// left unchanged when English is asked for or a whole label matches.
const FString& LocalizeLabel(const FString& Text, bool bGreek, FString& Scratch)
{
	if (!bGreek)
	{
		return Text;
	}
	// An empty label skips the table search and comes back as an empty Scratch.
	if (!Text.IsEmpty())
	{
		const FStoredTexts<31>& Labels = StoredLabels();
		for (int32 Row = 0; Row < LabelRowCount; ++Row)
		{
			// The whole label has to match, ignoring case: "market" finds row 21 and returns
			// "Αγορά", while a longer label that merely contains the word does not match that row.
			// The first matching row wins, so an earlier duplicate would hide a later one.
			if (FCString::Stricmp(*Text, *Labels.English[Row]) == 0)
			{
				return Labels.Greek[Row];
			}
		}
	}
	// Assigning keeps the scratch's storage, so a frame that translates the
	// same labels again allocates nothing.
	Scratch = Text;
	const FStoredTexts<5>& Words = StoredWords();
	// The order of the words does not affect the result, since no Greek replacement contains one
	// of the English words.
	for (int32 Row = 0; Row < 5; ++Row)
	{
		// Matches anywhere in the label but respects case, so "Free" is replaced and "free" is
		// left alone. Testing first skips the replacement for words that are absent.
		if (Scratch.Contains(Words.English[Row], ESearchCase::CaseSensitive))
		{
			Scratch.ReplaceInline(Words.English[Row], Words.Greek[Row], ESearchCase::CaseSensitive);
		}
	}
	// Refers to the caller's own string: the next call with the same Scratch overwrites this
	// result.
	return Scratch;
}

// For callers that want to own the result and have no scratch string to keep.
FString LocalizeLabel(const FString& Text, bool bGreek)
{
	FString Scratch;
	// The inner call may return a reference to the local Scratch, which dies at the end of this
	// function. The explicit copy is what makes the result outlive it.
	return FString(LocalizeLabel(Text, bGreek, Scratch));
}
