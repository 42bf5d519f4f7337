// The tile reader: the envelope, the header keys, the payload and what a
// failure at each stage leaves in the model.

#include "City/CityTestEnv.h"
#include "City/TileFileWriter.h"

#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

using namespace CityTest;

namespace
{
	// What one load left in the model.
	struct FOutcome
	{
		bool bLoaded = false;
		int Tiles = 0;
		int Kinds = 0;
		int Landmarks = 0;
		double North = 0.0;
	};

	// Edit changes an otherwise valid file just before it is written, so a case holds one
	// deviation and the model state expected from it. Expected describes a refusal too, since a
	// refused load may leave tiles, kinds or landmarks behind.
	struct FEnvelopeCase
	{
		const char* Name;
		std::function<void(FTileFile&)> Edit;
		FOutcome Expected;
	};

	// GoogleTest prints the parameter when a case fails. Without this operator it would fall back
	// to a dump of the struct's bytes, as a std::function has no printable form.
	std::ostream& operator<<(std::ostream& Out, const FEnvelopeCase& Case) { return Out << Case.Name; }

	// The file as a main file under a name that is not the expanded city, so no grid is needed.
	constexpr const char* PlainMain = "City/Plain.vlm";

	// A file whose header length field says Size - 8 - Cut (Cut = 0: the whole rest of the file).
	void HeaderLenFromEnd(FTileFile& File, int Cut)
	{
		// The sizes are cast to int before subtracting, because the result goes into a signed
		// delta. With Cut = 0 the header would claim the payload as well and leave nothing for the
		// gzip stream.
		const int Payload = static_cast<int>(File.Bytes().size()) - 8 - static_cast<int>(File.HeaderText().size());
		File.HeaderLenDelta = Payload - Cut;
	}

	// The refusal came before the extents were read: North is still the 0 of a new model.
	const FOutcome Refused = {false, 0, 0, 0, 0.0};
	// The refusal came after the extents were stored but before a tile was built. 100000 is the
	// north extent of the default file in centimetres, so it stands for 1000 in the header.
	const FOutcome RefusedAfterExtents = {false, 0, 0, 0, 100000.0};

	class TileEnvelope : public ::testing::TestWithParam<FEnvelopeCase>
	{
	};

	// The expected counts pin down the order of the steps: envelope and header keys, then extents,
	// tiles, detail kinds and landmarks. A step that fails leaves the results of the steps before
	// it in the model, and nothing is rolled back. Moving a check to another place in the reader
	// therefore changes the expected outcome of some case, even if the same files are still
	// refused.
	TEST_P(TileEnvelope, LoadsOrRefusesKeepingWhatEarlierStepsBuilt)
	{
		const FEnvelopeCase& Case = GetParam();
		FCityTestEnv Env;
		FTileFile File;
		// One landmark makes the last step visible: a count of 0 in a failed case shows that the
		// reader stopped before it. It is set ahead of Case.Edit so that the landmark cases can
		// replace or remove the key.
		File.Set("landmarks", R"([{"id":"a"}])");
		Case.Edit(File);
		Env.WriteTile(PlainMain, File);
		ACityModel* Model = Env.SpawnModel();

		const bool bLoaded = Model->LoadTileFile(TEXT("City/Plain.vlm"), false);

		// These checks are EXPECT and not ASSERT, so a wrong return value still lets the rest of
		// the model state be reported.
		EXPECT_EQ(bLoaded, Case.Expected.bLoaded);
		EXPECT_EQ(Env.TileCount(Model), Case.Expected.Tiles);
		EXPECT_EQ(static_cast<int>(Env.InstancedMeshes(Model).size()), Case.Expected.Kinds);
		EXPECT_EQ(Model->Landmarks.Num(), Case.Expected.Landmarks);
		EXPECT_DOUBLE_EQ(Model->NorthExtent, Case.Expected.North);
		if (!bLoaded)
		{
			// A failing reader writes no line of its own.
			for (const std::string& Line : Env.DisplayLines())
			{
				EXPECT_EQ(Line.find("Velmora loaded"), std::string::npos) << Line;
			}
		}
	}

	// One tile comes from the default file and the one landmark from the test body; without
	// AddKind there are no detail kinds.
	const FOutcome Loaded = {true, 1, 0, 1, 100000.0};

	// Cases follow the reader's order, and the column where the counts stop growing tells which
	// step refused. HeaderLenDelta is relative to the true header length, so 1 minus that length
	// makes the field read 1. The tile cases start from one triangle and AddTile(2) makes it
	// three: {3, 0} builds one tile and stops at the zero, {1, 1} builds two and fails with one
	// triangle left over, {2, 2} stops at the second tile because it asks for two where one is
	// left.
	INSTANTIATE_TEST_SUITE_P(Envelope, TileEnvelope,
		::testing::Values(
			FEnvelopeCase{"Valid", [](FTileFile&) {}, Loaded},
			FEnvelopeCase{"EightBytes", [](FTileFile& F) {
				F.bOverrideFile = true;
				// Magic and header length are both present and well formed: the length reads 2 in
				// little-endian order. The file ends there, so neither the two header bytes nor a
				// payload exist.
				F.FileOverride = {'V', 'L', 'M', '1', 2, 0, 0, 0};
			}, Refused},
			FEnvelopeCase{"WrongMagic", [](FTileFile& F) { F.Magic = 0x324D4C56u; }, Refused},
			FEnvelopeCase{"MagicBytesReversed", [](FTileFile& F) { F.Magic = 0x564C4D31u; }, Refused},
			FEnvelopeCase{"HeaderLenOne", [](FTileFile& F) { F.HeaderLenDelta = 1 - static_cast<int>(F.HeaderText().size()); }, Refused},
			FEnvelopeCase{"HeaderLenNegative", [](FTileFile& F) { F.HeaderLenDelta = -1000 - static_cast<int>(F.HeaderText().size()); }, Refused},
			FEnvelopeCase{"HeaderLenIsSizeMinus8", [](FTileFile& F) { HeaderLenFromEnd(F, 0); }, Refused},
			FEnvelopeCase{"HeaderLenHuge", [](FTileFile& F) { F.HeaderLenDelta = 0x7ffff000; }, Refused},
			FEnvelopeCase{"HeaderCutShort", [](FTileFile& F) { F.HeaderLenDelta = -1; }, Refused},
			FEnvelopeCase{"TrailingNulInHeader", [](FTileFile& F) { F.bTrailingNul = true; }, Loaded},
			FEnvelopeCase{"HeaderNotJson", [](FTileFile& F) { F.Set("triangles", "1,,"); }, Refused},
			FEnvelopeCase{"HeaderRootArray", [](FTileFile& F) {
				// Same length as a real header so only the root kind differs.
				F.bOverrideFile = true;
				// A second, untouched file supplies valid bytes to patch; the length field and the
				// payload stay as they were.
				FTileFile Plain;
				std::vector<uint8_t> Bytes = Plain.Bytes();
				const std::string Header = Plain.HeaderText();
				// The header starts at offset 8, after four bytes of magic and four of length.
				// Here its opening brace becomes a bracket.
				Bytes[8] = '[';
				Bytes[8 + Header.size() - 1] = ']';
				// Blanks between the two brackets leave a valid, empty JSON array. The loop begins
				// after the opening bracket, and the I + 1 bound stops it before the closing one,
				// which was written just above.
				for (size_t I = 9; I + 1 < 8 + Header.size(); ++I) { Bytes[I] = ' '; }
				F.FileOverride = Bytes;
			}, Refused},
			FEnvelopeCase{"TrianglesZero", [](FTileFile& F) { F.Set("triangles", "0"); }, Refused},
			FEnvelopeCase{"TrianglesOverLimit", [](FTileFile& F) { F.Set("triangles", "4500001"); }, Refused},
			FEnvelopeCase{"TrianglesMissing", [](FTileFile& F) { F.Remove("triangles"); }, Refused},
			FEnvelopeCase{"TrianglesAsString", [](FTileFile& F) { F.Set("triangles", "\"1\""); }, Refused},
			FEnvelopeCase{"TilesMissing", [](FTileFile& F) { F.Remove("tiles"); }, Refused},
			FEnvelopeCase{"TilesNotArray", [](FTileFile& F) { F.Set("tiles", "1"); }, Refused},
			FEnvelopeCase{"LandmarksMissing", [](FTileFile& F) { F.Remove("landmarks"); }, Refused},
			FEnvelopeCase{"LandmarksObject", [](FTileFile& F) { F.Set("landmarks", "{}"); }, Refused},
			FEnvelopeCase{"InstanceBytesNegative", [](FTileFile& F) { F.Set("instance_bytes", "-1"); }, Refused},
			FEnvelopeCase{"InstanceBytesOverLimit", [](FTileFile& F) { F.Set("instance_bytes", "64000001"); }, Refused},
			FEnvelopeCase{"PayloadOneByteLong", [](FTileFile& F) { F.PayloadDelta = 1; }, Refused},
			FEnvelopeCase{"PayloadOneByteShort", [](FTileFile& F) { F.PayloadDelta = -1; }, Refused},
			// The stream fills the file to its end: nothing may follow it.
			FEnvelopeCase{"ByteAfterGzip", [](FTileFile& F) { F.AfterPayload = {0}; }, Refused},
			FEnvelopeCase{"SecondGzipMember", [](FTileFile& F) { F.AfterPayload = Gzip({1, 2, 3}); }, Refused},
			FEnvelopeCase{"PayloadNotGzip", [](FTileFile& F) {
				F.bOverrideFile = true;
				FTileFile Plain;
				std::vector<uint8_t> Bytes = Plain.Bytes();
				// The XOR changes all eight bits, so the first byte of the stream goes from 0x1f
				// to 0xe0 and can no longer be read as gzip. The file keeps its size and the
				// header stays valid, which leaves the payload as the sole reason for refusal.
				Bytes[8 + Plain.HeaderText().size()] ^= 0xff; // gzip magic
				F.FileOverride = Bytes;
			}, Refused},
			// Extents are stored before they are tested.
			FEnvelopeCase{"EastZero", [](FTileFile& F) { F.Set("east", "0"); }, RefusedAfterExtents},
			FEnvelopeCase{"EastMissing", [](FTileFile& F) { F.Remove("east"); }, RefusedAfterExtents},
			FEnvelopeCase{"EastAsString", [](FTileFile& F) { F.Set("east", "\"900\""); }, RefusedAfterExtents},
			FEnvelopeCase{"NorthNegative", [](FTileFile& F) { F.Set("north", "-1"); }, {false, 0, 0, 0, -100.0}},
			// Tiles: components are created one by one, a bad entry stops there.
			FEnvelopeCase{"TileOfZero", [](FTileFile& F) { F.AddTile(2); F.Tiles = {3, 0}; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"TilesSumShort", [](FTileFile& F) { F.AddTile(2); F.Tiles = {1, 1}; }, {false, 2, 0, 0, 100000.0}},
			FEnvelopeCase{"TileLargerThanRest", [](FTileFile& F) { F.AddTile(2); F.Tiles = {2, 2}; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"TileAsString", [](FTileFile& F) { F.Set("tiles", "[\"1\"]"); }, RefusedAfterExtents},
			FEnvelopeCase{"NoTiles", [](FTileFile& F) { F.Set("tiles", "[]"); }, RefusedAfterExtents},
			FEnvelopeCase{"SeveralTiles", [](FTileFile& F) { F.AddTile(3).AddTile(1); }, {true, 3, 0, 1, 100000.0}},
			// Detail kinds.
			FEnvelopeCase{"InstanceBytesZeroIgnoresInstances", [](FTileFile& F) {
				// With zero instance bytes the list is not consulted: the entry below promises a
				// kind of one triangle and one instance that the payload does not hold, and the
				// load still succeeds with no kinds.
				F.Set("instance_bytes", "0");
				F.Set("instances", "[[\"grass\",1,1]]");
			}, Loaded},
			FEnvelopeCase{"OneKind", [](FTileFile& F) { F.AddKind("tree", 2, 3); }, {true, 1, 1, 1, 100000.0}},
			FEnvelopeCase{"InstanceBytesBeyondKinds", [](FTileFile& F) {
				F.AddKind("tree", 1, 1).AddKind("bush", 1, 1);
				// A kind with one triangle and one instance takes 40 + 28 = 68 bytes. Two of them
				// need 136, so the header announces 176 and leaves 40 bytes that belong to no
				// kind.
				F.Set("instance_bytes", std::to_string(2 * 68 + 40));
				// The payload grows by the same 40 bytes. Otherwise its length would disagree with
				// the header and the file would be refused at the gzip step, before a tile or kind
				// was built.
				F.PayloadDelta = 40;
			}, {false, 1, 2, 0, 100000.0}},
			FEnvelopeCase{"KindRunsPastPayload", [](FTileFile& F) {
				F.AddKind("tree", 1, 1);
				// The entry now claims two instances, 40 + 2 * 28 = 96 bytes, while the payload
				// still has 68 for this kind. The expected 0 kinds shows that the size is tested
				// before the component is created.
				F.Kinds[0].EntryOverride = "[\"tree\",1,2]";
			}, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"InstancesMissing", [](FTileFile& F) { F.AddKind("tree", 1, 1); F.Remove("instances"); }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"KindEntryTooShort", [](FTileFile& F) { F.AddKind("tree", 1, 1); F.Kinds[0].EntryOverride = "[\"tree\",1]"; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"KindCountAsString", [](FTileFile& F) { F.AddKind("tree", 1, 1); F.Kinds[0].EntryOverride = "[\"tree\",\"1\",1]"; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"KindNoTriangles", [](FTileFile& F) { F.AddKind("tree", 0, 2); F.Kinds[0].EntryOverride = "[\"tree\",0,2]"; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"KindNoInstances", [](FTileFile& F) { F.AddKind("tree", 1, 0); F.Kinds[0].EntryOverride = "[\"tree\",1,0]"; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"KindTrianglesOverLimit", [](FTileFile& F) { F.AddKind("tree", 1, 1); F.Kinds[0].EntryOverride = "[\"tree\",100001,1]"; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"KindInstancesOverLimit", [](FTileFile& F) { F.AddKind("tree", 1, 1); F.Kinds[0].EntryOverride = "[\"tree\",1,500001]"; }, {false, 1, 0, 0, 100000.0}},
			FEnvelopeCase{"SecondKindOnlyDegenerate", [](FTileFile& F) {
				F.AddKind("tree", 1, 1);
				// All three corners lie on one point, so this kind has valid sizes but no triangle
				// that can be drawn. The load fails on it and keeps the tree kind built before it.
				FDetailKind Flat{"flat", {Triangle(0, 0, 0, 0, 0, 0, 0, 0, 0)}, {Instance(0, 0, 0)}, ""};
				F.AddKind(Flat);
			}, {false, 1, 1, 0, 100000.0}},
			// Landmarks come last; a bad one keeps those before it.
			FEnvelopeCase{"LandmarkNotObject", [](FTileFile& F) { F.Set("landmarks", R"([{"id":"a"},3,{"id":"c"}])"); }, {false, 1, 0, 1, 100000.0}},
			FEnvelopeCase{"NoLandmarks", [](FTileFile& F) { F.Set("landmarks", "[]"); }, {true, 1, 0, 0, 100000.0}}),
		[](const ::testing::TestParamInfo<FEnvelopeCase>& Info) { return std::string(Info.param.Name); });

	// A refused file says why to a caller that asks (the file and the step), and
	// the reader itself still writes nothing.
	TEST(TileReader, RefusalsNameTheFileAndTheStep)
	{
		// Why is the reason alone; the test puts the file's path and a colon in front of it when
		// comparing.
		struct FCase
		{
			const char* Name;
			std::function<void(FTileFile&)> Edit;
			std::string Why;
		};
		// The numbers in the texts follow from the edits. The default file holds one triangle,
		// hence a payload of exactly 40 bytes. After AddTile(2) there are three: tiles of {3, 0}
		// leave 0 for tile 1, and {1, 1} covers 2 of the 3. Tiles and landmarks are counted from
		// zero in these messages.
		const FCase Cases[] = {
			{"WrongMagic", [](FTileFile& F) { F.Magic = 0x324D4C56u; }, "not a city tile file (no VLM1 magic)"},
			{"HeaderNotJson", [](FTileFile& F) { F.Set("triangles", "1,,"); }, "the header is not a JSON object"},
			{"TrianglesZero", [](FTileFile& F) { F.Set("triangles", "0"); },
				"\"triangles\" is missing or not a count from 1 to 4500000"},
			{"PayloadOneByteShort", [](FTileFile& F) { F.PayloadDelta = -1; },
				"the payload is not a gzip stream of exactly 40 bytes"},
			{"BytesAfterGzip", [](FTileFile& F) { F.AfterPayload = {0, 0, 0}; }, "3 bytes follow the payload's gzip stream"},
			{"TileOfZero", [](FTileFile& F) { F.AddTile(2); F.Tiles = {3, 0}; },
				"tile 1 is not a count from 1 to the 0 triangles left"},
			{"TilesSumShort", [](FTileFile& F) { F.AddTile(2); F.Tiles = {1, 1}; }, "the tiles hold 2 of the 3 triangles"},
			{"LandmarkNotObject", [](FTileFile& F) { F.Set("landmarks", R"([{"id":"a"}, 7])"); },
				"landmark 1 is not an object"},
		};
		for (const FCase& Case : Cases)
		{
			// A new environment for each case keeps models, files and log lines of one refusal out
			// of the next.
			FCityTestEnv Env;
			FTileFile File;
			Case.Edit(File);
			Env.WriteTile(PlainMain, File);
			ACityModel* Model = Env.SpawnModel();
			// The log is emptied after spawning, so the check for no lines below concerns the load
			// alone.
			Env.ClearLog();
			FString Why;
			EXPECT_FALSE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false, &Why)) << Case.Name;
			EXPECT_EQ(Why.ToUTF8(), "City/Plain.vlm: " + Case.Why) << Case.Name;
			EXPECT_TRUE(Env.DisplayLines().empty()) << Case.Name;
		}
		// Nothing is written here, so this covers the step before the envelope: the file cannot be
		// opened, and the reason has the same path prefix as the others.
		FCityTestEnv Env;
		FString Why;
		EXPECT_FALSE(Env.SpawnModel()->LoadTileFile(TEXT("City/Absent.vlm"), false, &Why));
		EXPECT_EQ(Why.ToUTF8(), "City/Absent.vlm: missing or unreadable");
	}

	// A FIFO in place of the city file once blocked the start-up in open() for
	// ever; it reads as missing. Under a watchdog: a read stuck on the FIFO is set
	// free by opening its write end, so that the test fails instead of hanging.
	TEST(TileReader, AFifoInPlaceOfTheCityReadsAsMissing)
	{
		FCityTestEnv Env;
		const std::string Fifo = Env.ContentPath("City/Expanded.vlm");
		// mkfifo fails if the path exists, so whatever stands there has to go first. Removing a
		// path that is absent is not an error.
		std::filesystem::remove(Fifo);
		ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
		ACityModel* Model = Env.SpawnModel();
		FString Why;
		// launch::async forces a thread of its own. With the default policy the call might be
		// deferred until get(), and the timed wait below would then report neither ready nor a
		// blocked read.
		auto Loaded = std::async(std::launch::async,
			[Model, &Why] { return Model->LoadTileFile(TEXT("City/Expanded.vlm"), false, &Why); });
		// Ten seconds is a generous limit for a read that should return at once. It costs nothing
		// when the reader behaves, because wait_for returns as soon as the result is there.
		if (Loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
		{
			ADD_FAILURE() << "the read blocked on the FIFO";
			::close(::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK));
			// Opening the write end releases a reader stuck in open(), and closing it gives that
			// reader end of file. The thread writes to Why through a reference, so it must have
			// finished before this function returns.
			Loaded.wait();
			return;
		}
		// get() returns the result and joins up with the thread, so Why and the model may be read
		// from here on.
		EXPECT_FALSE(Loaded.get());
		EXPECT_EQ(Why.ToUTF8(), "City/Expanded.vlm: missing or unreadable");
		EXPECT_EQ(Env.TileCount(Model), 0);
	}

	// The tile reader's fuzzer starts from a build-time seed of 100,000 one-triangle
	// tiles; it must load (as the expanded city) for the fuzzer to reach the tiles.
	TEST(TileReader, TheManyTilesFuzzSeedLoads)
	{
		// The path is joined without a separator, so the macro's value has to end in one.
		const std::string Seed = std::string(VELMORA_TEST_BINARY_DIR) + "FuzzSeeds/FuzzTileReader/many_tiles.vlm";
		if (!std::filesystem::exists(Seed))
		{
			// The seed is made by a separate build target, so its absence skips the test instead
			// of failing it.
			GTEST_SKIP() << "no seed at " << Seed << " (target fuzz_seeds)";
		}
		FCityTestEnv Env;
		std::filesystem::copy_file(Seed, Env.ContentPath("City/Expanded.vlm"));
		ACityModel* Model = Env.SpawnModel();
		FString Why;
		// The seed goes under the expanded city's name, so it also has to carry the grid and
		// details keys which that file must have. Why is printed on failure to show which one was
		// refused.
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Expanded.vlm"), false, &Why)) << Why.ToUTF8();
		// One component per tile: the count proves that the reader went through the whole tile
		// list and did not merge or drop entries.
		EXPECT_EQ(Env.TileCount(Model), 100000);
	}

	// The file itself is valid, so the material is the one thing that can cause the refusal.
	// NorthExtent staying 0 shows that the check comes before the extents are stored, unlike a bad
	// tile, which leaves them set.
	TEST(TileReader, RefusesEverythingWithoutTheMaterial)
	{
		FCityTestEnv Env;
		Env.WriteTile(PlainMain, FTileFile());
		Env.RemoveMaterial();
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		EXPECT_EQ(Env.TileCount(Model), 0);
		EXPECT_DOUBLE_EQ(Model->NorthExtent, 0.0);
	}

	TEST(TileReader, MissingFileIsRefused)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadTileFile(TEXT("City/Nowhere.vlm"), false));
	}

	TEST(TileReader, TileSectionHoldsItsTrianglesInCentimetres)
	{
		FCityTestEnv Env;
		FTileFile File;
		// Arguments are three corners in metres, then red, green, blue and the class. The first
		// two records form tile 0 and the third forms tile 1.
		File.TileTriangles = {Triangle(1, 2, 3, 2, 2, 3, 1, 3, 3, 10, 20, 30, 14),
			Triangle(0, 0, 0, 0, 0, 0, 0, 0, 0), // degenerate: skipped, still counted as a face
			Triangle(5, 5, 0, 6, 5, 0, 5, 6, 0, 1, 2, 3, 4)};
		File.Tiles = {2, 1};
		Env.WriteTile(PlainMain, File);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		// The line counts the records in the file, 3, and not the two triangles that are drawn.
		EXPECT_EQ(Env.DisplayLines().back(), "Velmora loaded 3 faces in 2 tiles, 0 landmarks");

		const std::vector<UProceduralMeshComponent*> Tiles = Env.ProceduralMeshes(Model);
		ASSERT_EQ(Tiles.size(), 2u);
		const FProcMeshSection* First = Tiles[0]->GetProcMeshSection(0);
		ASSERT_NE(First, nullptr);
		// Tile 0 covers two records, but the degenerate one adds no vertices: 3 and not 6.
		ASSERT_EQ(First->ProcVertexBuffer.Num(), 3);
		EXPECT_EQ(First->ProcVertexBuffer[0].Position, FVector(100, 200, 300));
		// The second vertex is the third corner of the record, (1, 3, 3). The reader swaps the
		// last two corners, which reverses the winding; writing them in file order would turn the
		// faces round.
		EXPECT_EQ(First->ProcVertexBuffer[1].Position, FVector(100, 300, 300));
		// Class 14 stays flat in tiles and travels on as alpha.
		EXPECT_EQ(First->ProcVertexBuffer[0].Normal, FVector(0, 0, 1));
		// The last vertex is checked here to show that colour and class apply to the whole
		// triangle, not to its first vertex alone.
		EXPECT_EQ(First->ProcVertexBuffer[2].Color, FColor(10, 20, 30, 14));
		const FProcMeshSection* Second = Tiles[1]->GetProcMeshSection(0);
		ASSERT_NE(Second, nullptr);
		EXPECT_EQ(Second->ProcVertexBuffer.Num(), 3);
		// The colour of the third record proves that tile 1 starts after the degenerate record. If
		// skipped records were not counted, the tile boundaries would shift by one.
		EXPECT_EQ(Second->ProcVertexBuffer[0].Color, FColor(1, 2, 3, 4));
	}

	// ---- Names of detail kinds ----

	struct FNameCase
	{
		const char* Name;
		bool bFine;
		bool bPerson;
	};

	class KindNames : public ::testing::TestWithParam<FNameCase>
	{
	};

	// The name of a kind decides two independent things: whether its component is listed among the
	// fine details, and whether its triangles are kept as a person template for the traffic kinds.
	// Neither affects whether it is drawn.
	TEST_P(KindNames, DecideFineDetailsAndPersonModels)
	{
		const FNameCase& Case = GetParam();
		FCityTestEnv Env;
		FTileFile File;
		// Two triangles and three instances give unequal sizes, 80 and 84 bytes, so a template cut
		// at the wrong place is noticed below.
		File.AddKind(Case.Name, 2, 3);
		Env.WriteTile(PlainMain, File);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		// Every kind is drawn.
		ASSERT_EQ(Env.InstancedMeshes(Model).size(), 1u);
		EXPECT_EQ(Model->GetFineDetails().Num(), Case.bFine ? 1 : 0);
		// ASSERT, because element 0 is read next and an empty array has none.
		ASSERT_EQ(Model->PersonTemplates.Num(), Case.bPerson ? 1 : 0);
		if (Case.bPerson)
		{
			// The triangle records only, not the instance records after them.
			const TArray<uint8>& Template = Model->PersonTemplates[0];
			// 2 triangles of 40 bytes. Including the instances would give 80 + 84 = 164.
			ASSERT_EQ(Template.Num(), 80);
			EXPECT_EQ(0, std::memcmp(Template.GetData(), File.Kinds[0].Triangles.data(), 80));
		}
	}

	// Case does not matter in either rule. Plain names such as grass or lamp must match whole, so
	// grass2, lamp_post and my_grass do not count. hedge_, visitor_ and coat_ are prefixes that
	// include the underscore: hedge_ alone qualifies, hedge does not. An empty name is drawn but
	// belongs to neither group.
	INSTANTIATE_TEST_SUITE_P(Names, KindNames,
		::testing::Values(FNameCase{"grass", true, false}, FNameCase{"GRASS", true, false},
			FNameCase{"Lamp", true, false}, FNameCase{"bench", true, false}, FNameCase{"vEnT", true, false},
			FNameCase{"heater", true, false}, FNameCase{"PLANTER", true, false}, FNameCase{"hedge_", true, false},
			FNameCase{"Hedge_Box", true, false}, FNameCase{"grass2", false, false},
			FNameCase{"lamp_post", false, false}, FNameCase{"hedge", false, false},
			FNameCase{"my_grass", false, false}, FNameCase{"visitor_0", false, true},
			FNameCase{"VISITOR_TALL", false, true}, FNameCase{"Coat_1", false, true},
			FNameCase{"coat", false, false}, FNameCase{"visitor", false, false}, FNameCase{"", false, false}),
		[](const ::testing::TestParamInfo<FNameCase>& Info) {
			// GoogleTest needs non-empty, unique names. The empty kind therefore gets a word, and
			// the index is appended so that no two names can clash: hedge_ at index 7 becomes
			// hedgeU_7.
			std::string Name = Info.param.Name[0] ? Info.param.Name : "Empty";
			for (char& C : Name) { if (C == '_') { C = 'U'; } }
			return Name + "_" + std::to_string(Info.index);
		});

	// Person templates are capped at nine while detail kinds are not affected by the cap. The load
	// succeeds and the surplus kind is simply left out of the templates.
	TEST(TileReader, TenthPersonKindIsDrawnButAddsNoTemplate)
	{
		FCityTestEnv Env;
		FTileFile File;
		for (int Index = 0; Index < 10; ++Index)
		{
			// Each kind has one triangle more than the one before, so the size of a template tells
			// which kind it came from. Both prefixes take turns, which shows that they share a
			// single cap.
			File.AddKind((Index % 2 ? "coat_" : "visitor_") + std::to_string(Index), Index + 1, 1);
		}
		Env.WriteTile(PlainMain, File);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		EXPECT_EQ(Env.InstancedMeshes(Model).size(), 10u);
		ASSERT_EQ(Model->PersonTemplates.Num(), 9);
		for (int Index = 0; Index < 9; ++Index)
		{
			// Sizes run from 40 to 360 bytes in file order, so the first nine are kept and the
			// tenth, with 400 bytes, is the one dropped.
			EXPECT_EQ(Model->PersonTemplates[Index].Num(), (Index + 1) * 40) << Index;
		}
		// One instance per kind gives 10 details. This line is the first in the log because kinds
		// are reported before the closing line with the faces and landmarks.
		EXPECT_EQ(Env.DisplayLines().front(), "Velmora instanced 10 details in 10 batches");
	}

	// ---- Landmarks ----

	TEST(TileReader, LandmarkFieldsAndDefaults)
	{
		FCityTestEnv Env;
		FTileFile File;
		// The first record fills all fields, with a fractional and a negative coordinate and a
		// name outside ASCII. The second lacks most keys and gives x and view as strings, which
		// are not converted to numbers.
		File.Set("landmarks", R"([
			{"id":"way/1","label":"Old Bridge","name":"Παλιά Γέφυρα","category":"Bridge","tour":"https://tour.example/b",
			 "x":1.5,"y":-2,"z":8.5,"lat":45.25,"lon":15.5,"view":140},
			{"id":"way/2","x":"12","view":"9"}])");
		Env.WriteTile(PlainMain, File);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		ASSERT_EQ(Model->Landmarks.Num(), 2);
		const FCityLandmark& Full = Model->Landmarks[0];
		EXPECT_EQ(Full.OSMId, FString(TEXT("way/1")));
		EXPECT_TRUE(Full.Label.Equals(TEXT("Old Bridge")));
		// The file holds UTF-8 and the literal is UTF-16, so this fails if the reader takes the
		// bytes as single characters.
		EXPECT_TRUE(Full.LocalName.Equals(FString(u"Παλιά Γέφυρα")));
		EXPECT_TRUE(Full.Category.Equals(TEXT("Bridge")));
		EXPECT_TRUE(Full.Tour.Equals(TEXT("https://tour.example/b")));
		// Metres become centimetres and the sign of y is kept. Latitude and longitude below are
		// left unscaled.
		EXPECT_EQ(Full.Anchor, FVector(150, -200, 850));
		EXPECT_EQ(Full.LatLon, FVector2D(45.25, 15.5));
		// The view width is a length too, so 140 becomes 14000.
		EXPECT_FLOAT_EQ(Full.ViewWidth, 14000.0f);
		// Missing keys and values of the wrong kind read as empty and zero: no
		// 12000 default from the record survives a file.
		const FCityLandmark& Sparse = Model->Landmarks[1];
		EXPECT_TRUE(Sparse.Tour.IsEmpty());
		EXPECT_TRUE(Sparse.Label.IsEmpty());
		// x was the string "12"; it reads as 0 and not as 1200.
		EXPECT_EQ(Sparse.Anchor, FVector(0, 0, 0));
		EXPECT_FLOAT_EQ(Sparse.ViewWidth, 0.0f);
	}

	// ---- What only the expanded city reads ----

	struct FExpandedCase
	{
		// The four counts after bLoaded are what the model holds afterwards, also when the load
		// fails. TerrainRows is compared with TerrainCountX.
		const char* Name;
		std::function<void(FTileFile&)> Edit;
		bool bLoaded;
		int TerrainRows;
		int Samples;
		int DetailFiles;
		int Parking;
	};

	std::ostream& operator<<(std::ostream& Out, const FExpandedCase& Case) { return Out << Case.Name; }

	class ExpandedKeys : public ::testing::TestWithParam<FExpandedCase>
	{
	};

	// The order shown by the results is grid, details, parking, and each step keeps what the
	// earlier ones stored. A fault in the grid leaves details and parking at 0, a fault in the
	// details leaves the grid in place.
	TEST_P(ExpandedKeys, GridDetailsAndParking)
	{
		const FExpandedCase& Case = GetParam();
		FCityTestEnv Env;
		FTileFile File;
		File.MakeExpanded();
		// Both keys are set before Case.Edit so that a case can remove or replace them. Two
		// entries each let a partly read list be told from a complete one.
		File.Set("details", R"(["A.vlm","B.vlm"])");
		File.Set("parking", R"([{"name":"Garage","detail":"Underground","x":1,"y":2,"z":3},{"name":"Lot"}])");
		Case.Edit(File);
		Env.WriteTile("City/Expanded.vlm", File);
		ACityModel* Model = Env.SpawnModel();

		EXPECT_EQ(Model->LoadTileFile(TEXT("City/Expanded.vlm"), false), Case.bLoaded);
		EXPECT_EQ(Model->TerrainCountX, Case.TerrainRows);
		EXPECT_EQ(Model->TerrainSamples.Num(), Case.Samples);
		EXPECT_EQ(Model->DetailFiles.Num(), Case.DetailFiles);
		EXPECT_EQ(Model->Parking.Num(), Case.Parking);
	}

	// A missing step is refused before samples are read, but a step of zero is found after them,
	// hence 2 rows and 4 samples in StepZero. The first row sets the length for the rest: in
	// ShortRowKeepsEarlierRows two rows of three are kept, 6 samples, and the third is refused. A
	// grid needs at least two rows and two columns. Details must be present but may be empty,
	// while parking may be absent or of the wrong kind; a bad element inside it still fails the
	// load.
	INSTANTIATE_TEST_SUITE_P(Expanded, ExpandedKeys,
		::testing::Values(
			FExpandedCase{"Valid", [](FTileFile&) {}, true, 2, 4, 2, 2},
			FExpandedCase{"GridMissing", [](FTileFile& F) { F.Remove("grid_z"); }, false, 0, 0, 0, 0},
			FExpandedCase{"GridNotObject", [](FTileFile& F) { F.Set("grid_z", "[1]"); }, false, 0, 0, 0, 0},
			FExpandedCase{"StartOfThree", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0,0],"step":[1,1],"samples":[[1,2],[3,4]]})"); }, false, 0, 0, 0, 0},
			FExpandedCase{"StepMissing", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"samples":[[1,2],[3,4]]})"); }, false, 0, 0, 0, 0},
			FExpandedCase{"StepZero", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"step":[10,0],"samples":[[1,2],[3,4]]})"); }, false, 2, 4, 0, 0},
			FExpandedCase{"ShortRowKeepsEarlierRows", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"step":[1,1],"samples":[[1,2,3],[4,5,6],[7,8]]})"); }, false, 2, 6, 0, 0},
			FExpandedCase{"LongRow", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"step":[1,1],"samples":[[1,2],[4,5,6]]})"); }, false, 1, 2, 0, 0},
			FExpandedCase{"OneRow", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"step":[1,1],"samples":[[1,2]]})"); }, false, 1, 2, 0, 0},
			FExpandedCase{"RowsOfOne", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"step":[1,1],"samples":[[1],[2]]})"); }, false, 2, 2, 0, 0},
			FExpandedCase{"SamplesMissing", [](FTileFile& F) { F.Set("grid_z", R"({"start":[0,0],"step":[1,1]})"); }, false, 0, 0, 0, 0},
			FExpandedCase{"DetailsMissing", [](FTileFile& F) { F.Remove("details"); }, false, 2, 4, 0, 0},
			FExpandedCase{"DetailsEmpty", [](FTileFile& F) { F.Set("details", "[]"); }, true, 2, 4, 0, 2},
			FExpandedCase{"ParkingMissing", [](FTileFile& F) { F.Remove("parking"); }, true, 2, 4, 2, 0},
			FExpandedCase{"ParkingNotArray", [](FTileFile& F) { F.Set("parking", "{}"); }, true, 2, 4, 2, 0},
			FExpandedCase{"ParkingElementNotObject", [](FTileFile& F) { F.Set("parking", R"([{"name":"Garage"},"Lot",{}])"); }, false, 2, 4, 2, 1}),
		[](const ::testing::TestParamInfo<FExpandedCase>& Info) { return std::string(Info.param.Name); });

	TEST(TileReader, GridIsStoredRowByRowInCentimetres)
	{
		FCityTestEnv Env;
		FTileFile File;
		File.MakeExpanded();
		// Two rows of three make the directions distinguishable: with a square grid, swapped
		// counts would go unnoticed. The start and the step differ per axis for the same reason.
		File.Set("grid_z", R"({"start":[-1100,-1000],"step":[10,20],"samples":[[1,2,3],[4,5,6.25]]})");
		File.Set("parking", R"([{"name":"Garage","detail":"Underground, 420 spaces","x":-20,"y":-150,"z":3}])");
		Env.WriteTile("City/Expanded.vlm", File);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Expanded.vlm"), false));
		EXPECT_DOUBLE_EQ(Model->TerrainStartX, -110000.0);
		EXPECT_DOUBLE_EQ(Model->TerrainStartY, -100000.0);
		EXPECT_DOUBLE_EQ(Model->TerrainStepX, 1000.0);
		EXPECT_DOUBLE_EQ(Model->TerrainStepY, 2000.0);
		// The outer array runs along X and the inner ones along Y.
		EXPECT_EQ(Model->TerrainCountX, 2);
		EXPECT_EQ(Model->TerrainCountY, 3);
		ASSERT_EQ(Model->TerrainSamples.Num(), 6);
		// A sample lies at row * TerrainCountY + column. Index 3 is row 1, column 0, the value 4;
		// index 5 is row 1, column 2, the value 6.25. Heights are scaled by 100 like the
		// positions.
		EXPECT_FLOAT_EQ(Model->TerrainSamples[3], 400.0f);
		EXPECT_FLOAT_EQ(Model->TerrainSamples[5], 625.0f);
		ASSERT_EQ(Model->Parking.Num(), 1);
		EXPECT_TRUE(Model->Parking[0].Name.Equals(TEXT("Garage")));
		EXPECT_TRUE(Model->Parking[0].Detail.Equals(TEXT("Underground, 420 spaces")));
		EXPECT_EQ(Model->Parking[0].Location, FVector(-2000, -15000, 300));
	}

	// Which file reads which keys.
	struct FRoleCase
	{
		const char* Name;
		const char* Path;
		bool bSecondary;
		bool bReadsGrid;
		bool bReadsExtents;
	};

	class FileRoles : public ::testing::TestWithParam<FRoleCase>
	{
	};

	// The same contents are loaded under different paths and flags, so any difference comes from
	// the role of the file and not from its keys.
	TEST_P(FileRoles, OnlyTheExpandedMainFileReadsGridDetailsAndParking)
	{
		const FRoleCase& Case = GetParam();
		FCityTestEnv Env;
		FTileFile File;
		File.MakeExpanded();
		File.Set("details", R"(["A.vlm"])");
		File.Set("parking", R"([{"name":"Garage"}])");
		// 700 differs from the 5.0 set on the model below, so the final extent shows whether the
		// header's value was taken (70000) or left alone (5).
		File.Set("north", "700");
		Env.WriteTile(Case.Path, File);
		ACityModel* Model = Env.SpawnModel();
		// A detail file relies on extents set before it.
		Model->NorthExtent = 5.0;
		Model->EastExtent = 5.0;
		ASSERT_TRUE(Model->LoadTileFile(FString(Case.Path), Case.bSecondary));
		// The grid made by MakeExpanded has two rows of two, hence 4 samples.
		EXPECT_EQ(Model->TerrainSamples.Num(), Case.bReadsGrid ? 4 : 0);
		EXPECT_EQ(Model->DetailFiles.Num(), Case.bReadsGrid ? 1 : 0);
		EXPECT_EQ(Model->Parking.Num(), Case.bReadsGrid ? 1 : 0);
		EXPECT_DOUBLE_EQ(Model->NorthExtent, Case.bReadsExtents ? 70000.0 : 5.0);
	}

	// The expanded city is recognised by its path without regard to case. The secondary flag
	// outranks the name: the same path loaded as a detail file reads neither the grid nor the
	// extents. Another main file reads its extents but none of the three extra keys.
	INSTANTIATE_TEST_SUITE_P(Roles, FileRoles,
		::testing::Values(FRoleCase{"Expanded", "City/Expanded.vlm", false, true, true},
			FRoleCase{"ExpandedOtherCase", "city/EXPANDED.VLM", false, true, true},
			FRoleCase{"Central", "City/Central.vlm", false, false, true},
			FRoleCase{"ExpandedAsDetail", "City/Expanded.vlm", true, false, false},
			FRoleCase{"Detail", "City/Furniture.vlm", true, false, false}),
		[](const ::testing::TestParamInfo<FRoleCase>& Info) { return std::string(Info.param.Name); });

	// The extents of a new model are 0 and a detail file does not set them from its own header, so
	// it is refused before a tile is built. The main file has to be loaded first.
	TEST(TileReader, DetailFileNeedsTheMainFilesExtents)
	{
		FCityTestEnv Env;
		Env.WriteTile("City/Furniture.vlm", FTileFile());
		ACityModel* Model = Env.SpawnModel();
		EXPECT_FALSE(Model->LoadTileFile(TEXT("City/Furniture.vlm"), true));
		EXPECT_EQ(Env.TileCount(Model), 0);
	}

	TEST(TileReader, DetailFileWithOnlyKindsIsRefused)
	{
		FCityTestEnv Env;
		FTileFile File;
		// Without tile triangles the file fails the rule of at least one triangle, although its
		// grass kind is valid. That rule holds for detail files as well as main files.
		File.TileTriangles.clear();
		File.Tiles.clear();
		File.AddKind("grass", 1, 5);
		Env.WriteTile("City/Greenery.vlm", File);
		ACityModel* Model = Env.SpawnModel();
		// Valid extents rule out the refusal tested above, so the missing tiles are what stops
		// this load.
		Model->NorthExtent = Model->EastExtent = 1000.0;
		EXPECT_FALSE(Model->LoadTileFile(TEXT("City/Greenery.vlm"), true));
		EXPECT_TRUE(Env.InstancedMeshes(Model).empty());
	}
}

namespace
{
	// The largest file the format allows: 4,500,000 tile triangles and exactly
	// 64,000,000 instance bytes, with kinds at 100,000 triangles and 500,000
	// instances. Records are zero (degenerate, cheap to skip) except one
	// triangle per kind, so the load stays quick.
	TEST(TileReader, ExactFormatLimitsAreAccepted)
	{
		struct FKind
		{
			const char* Name;
			int K;
			int L;
		};
		// The table is chosen to hit the byte limit exactly. The first four kinds take 16 * 40 +
		// 500000 * 28 = 14,000,640 bytes each, 56,002,560 together; e adds 4,000,028 and f adds
		// 3,997,412, which makes 64,000,000. The first four also reach the instance limit and e
		// the triangle limit.
		const FKind Kinds[] = {{"a", 16, 500000}, {"b", 16, 500000}, {"c", 16, 500000}, {"d", 16, 500000},
			{"e", 100000, 1}, {"f", 4, 142759}};
		const size_t Triangles = 4500000;
		size_t InstanceBytes = 0;
		std::string Entries = "[";
		for (const FKind& Kind : Kinds)
		{
			InstanceBytes += static_cast<size_t>(Kind.K) * 40 + static_cast<size_t>(Kind.L) * 28;
			// Entries starts as a single bracket, so a length above 1 means an entry is already
			// there and a comma is due.
			Entries += std::string(Entries.size() > 1 ? "," : "") + "[\"" + Kind.Name + "\"," + std::to_string(Kind.K)
				+ "," + std::to_string(Kind.L) + "]";
		}
		// This guards the table itself: after a change to one of its numbers the file would no
		// longer sit on the limit and the test would lose its point.
		ASSERT_EQ(InstanceBytes, 64000000u);

		// 180,000,000 bytes of tiles followed by 64,000,000 of kinds. An all-zero record has its
		// three corners at the origin.
		std::vector<uint8_t> Payload(Triangles * 40 + InstanceBytes, 0);
		const FCityTriangleRecord One = FlatTriangle();
		std::memcpy(Payload.data(), &One, 40);
		size_t Offset = Triangles * 40;
		for (const FKind& Kind : Kinds)
		{
			// A kind begins with its triangle records, so its offset is where the one real
			// triangle goes. A kind made up of degenerate triangles alone would be refused.
			std::memcpy(Payload.data() + Offset, &One, 40);
			Offset += static_cast<size_t>(Kind.K) * 40 + static_cast<size_t>(Kind.L) * 28;
		}
		const std::string Header = "{\"triangles\":4500000,\"tiles\":[4500000],\"landmarks\":[],\"north\":1,\"east\":1,"
			"\"instance_bytes\":64000000,\"instances\":" + Entries + "]}";
		std::vector<uint8_t> File(8);
		// On a little-endian machine these four bytes are stored as V, L, M, 1, the order in which
		// the file begins.
		const uint32_t Magic = 0x314D4C56u;
		const int32_t HeaderLen = static_cast<int32_t>(Header.size());
		std::memcpy(File.data(), &Magic, 4);
		std::memcpy(File.data() + 4, &HeaderLen, 4);
		File.insert(File.end(), Header.begin(), Header.end());
		const std::vector<uint8_t> Packed = Gzip(Payload);
		Payload = {};
		File.insert(File.end(), Packed.begin(), Packed.end());

		FCityTestEnv Env;
		FTileFile Writer;
		Writer.bOverrideFile = true;
		Writer.FileOverride = std::move(File);
		Env.WriteTile(PlainMain, Writer);
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadTileFile(TEXT("City/Plain.vlm"), false));
		EXPECT_EQ(Env.TileCount(Model), 1);
		const std::vector<UInstancedStaticMeshComponent*> Built = Env.InstancedMeshes(Model);
		// Both indexes used below depend on this count.
		ASSERT_EQ(Built.size(), 6u);
		// The first and the last kind are checked: if the offsets drifted anywhere in between, the
		// last one would not end exactly at the end of the payload.
		EXPECT_EQ(Built[0]->GetInstanceCount(), 500000);
		EXPECT_EQ(Built[5]->GetInstanceCount(), 142759);
		EXPECT_EQ(Env.DisplayLines().back(), "Velmora loaded 4500000 faces in 1 tiles, 0 landmarks");
	}
}
