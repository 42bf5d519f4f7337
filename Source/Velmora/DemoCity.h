#pragma once

// Facts of the demo city that the game module and the city generator
// (Tools/CityGen) must agree on: the identifiers that make four landmarks
// special, the positions of the landmarks the smoke scenarios address by
// index, and the category labels of the landmarks whose wording is ours.
//
// Plain C++ with no dependencies. Every text exists as a string-literal macro,
// so the module can write TEXT(VELMORA_ID_MILL) and the generator the plain
// literal, and as ready-made arrays in both character types.

// Identifiers (the landmark "id" of the tile files) of the special landmarks,
// in the order in which the camera tries them: Mill, Fortress, ClockTower,
// HistoricQuarter.
#define VELMORA_ID_MILL "way/1000006"
#define VELMORA_ID_FORTRESS "way/1000007"
#define VELMORA_ID_CLOCK_TOWER "way/1000008"
#define VELMORA_ID_HISTORIC_QUARTER "relation/1000011"

// The hill on which the fortress and the clock tower stand (the hill tour's
// final line names it).
#define VELMORA_HILL_NAME "Korvel Hill"

// Category labels of the landmarks whose wording the city supplies, as
// (label row, English, Greek). The English side is written verbatim into the
// city data as the landmark "category"; the module's label table translates it.
#define VELMORA_DEMO_LABEL_ROWS(X)                                                          \
	X(0, "Stone bridge  /  River Alvena", "Πέτρινη γέφυρα  /  Ποταμός Αλβένα")               \
	X(3, "City hall  /  2 Market Street", "Δημαρχείο  /  Οδός Αγοράς 2")                    \
	X(6, "Heritage mill  /  Millrace Park", "Ιστορικός μύλος  /  Πάρκο Νεραύλακα")          \
	X(7, "Fortress  /  Korvel Hill", "Φρούριο  /  Λόφος Κορβέλ")                            \
	X(8, "Clock tower  /  Korvel Hill", "Ρολόι  /  Λόφος Κορβέλ")                           \
	X(10, "Chapel  /  Sefira Hill", "Παρεκκλήσι  /  Λόφος Σεφίρα")                          \
	X(12, "Railway station  /  opened 1894", "Σιδηροδρομικός σταθμός  /  από το 1894")       \
	X(13, "Market square  /  rebuilt 1921-1926", "Πλατεία αγοράς  /  ανοικοδόμηση 1921-1926") \
	X(14, "General hospital  /  buildings 1908-1936", "Γενικό νοσοκομείο  /  κτίρια 1908-1936") \
	X(15, "Archaeological site  /  ancient Velmaia", "Αρχαιολογικός χώρος  /  αρχαία Βελμαία") \
	X(16, "Mansion of Ioannis Daral  /  19th century", "Αρχοντικό Ιωάννη Νταράλ  /  19ος αιώνας")

namespace VelmoraDemoCity
{
	// Landmark indices (positions in the city's landmark list).
	constexpr int BridgeIndex = 0;
	constexpr int CentralSquareIndex = 1;
	constexpr int PublicGardenIndex = 2;
	constexpr int CityHallIndex = 3;
	constexpr int CathedralIndex = 4;
	constexpr int CourthouseIndex = 5;
	constexpr int MillIndex = 6;
	constexpr int FortressIndex = 7;
	constexpr int ClockTowerIndex = 8;
	constexpr int WoodedHillIndex = 9;
	constexpr int ChapelIndex = 10;
	constexpr int HistoricQuarterIndex = 11;
	constexpr int StationIndex = 12;
	constexpr int MarketSquareIndex = 13;
	constexpr int HospitalIndex = 14;
	constexpr int ArchaeologicalSiteIndex = 15;
	constexpr int MansionIndex = 16;
	constexpr int MusicMuseumIndex = 17;
	constexpr int LandmarkCount = 18;

	// The special identifiers in the order Mill, Fortress, ClockTower, HistoricQuarter.
	constexpr int SpecialIdCount = 4;
	constexpr const char* SpecialIds[SpecialIdCount] = {
		VELMORA_ID_MILL, VELMORA_ID_FORTRESS, VELMORA_ID_CLOCK_TOWER, VELMORA_ID_HISTORIC_QUARTER};
	constexpr const char16_t* SpecialIds16[SpecialIdCount] = {
		u"" VELMORA_ID_MILL, u"" VELMORA_ID_FORTRESS, u"" VELMORA_ID_CLOCK_TOWER, u"" VELMORA_ID_HISTORIC_QUARTER};

	// Screenshot names of the whole-city scenario for the views of landmarks 4 and 2.
	constexpr const char* CathedralScreenshot = "Cathedral.png";
	constexpr const char* PublicGardenScreenshot = "PublicGarden.png";

	// The label rows we supply, in row order.
	constexpr int SuppliedLabelCount = 11;
#define VELMORA_DEMO_ROW_(Row, En, El) Row,
	constexpr int SuppliedLabelRows[SuppliedLabelCount] = {VELMORA_DEMO_LABEL_ROWS(VELMORA_DEMO_ROW_)};
#undef VELMORA_DEMO_ROW_
#define VELMORA_DEMO_EN_(Row, En, El) En,
	constexpr const char* SuppliedLabelEnglish[SuppliedLabelCount] = {VELMORA_DEMO_LABEL_ROWS(VELMORA_DEMO_EN_)};
#undef VELMORA_DEMO_EN_
#define VELMORA_DEMO_EL_(Row, En, El) El,
	constexpr const char* SuppliedLabelGreek[SuppliedLabelCount] = {VELMORA_DEMO_LABEL_ROWS(VELMORA_DEMO_EL_)};
#undef VELMORA_DEMO_EL_
#define VELMORA_DEMO_EN16_(Row, En, El) u"" En,
	constexpr const char16_t* SuppliedLabelEnglish16[SuppliedLabelCount] = {VELMORA_DEMO_LABEL_ROWS(VELMORA_DEMO_EN16_)};
#undef VELMORA_DEMO_EN16_
#define VELMORA_DEMO_EL16_(Row, En, El) u"" El,
	constexpr const char16_t* SuppliedLabelGreek16[SuppliedLabelCount] = {VELMORA_DEMO_LABEL_ROWS(VELMORA_DEMO_EL16_)};
#undef VELMORA_DEMO_EL16_

	// English side of a supplied label row, or nullptr when the row is not ours.
	constexpr const char* SuppliedLabel(int Row)
	{
		for (int I = 0; I < SuppliedLabelCount; ++I)
		{
			if (SuppliedLabelRows[I] == Row)
			{
				return SuppliedLabelEnglish[I];
			}
		}
		return nullptr;
	}
}
