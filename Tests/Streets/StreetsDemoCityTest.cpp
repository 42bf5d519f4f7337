// The generated demo city's street file read by the program's own reader:
// the counts must be those the generator reports in its manifest.

#include "StreetsTestUtil.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace
{
	const std::string ContentDir = VELMORA_TEST_CONTENT_DIR;

	// Puts the committed seeds and the generated street file where the fuzz
	// run picks up its seed corpus, so fuzzing starts from a real network.
	void ProvideFuzzSeeds(const std::string& StreetsPath)
	{
		namespace fs = std::filesystem;
		const fs::path Seeds = fs::path(VELMORA_TEST_BINARY_DIR) / "FuzzSeeds" / "FuzzStreets";
		std::error_code Error;
		fs::create_directories(Seeds, Error);
		const fs::path Committed = fs::path(ContentDir) / ".." / "Fuzz" / "Seeds" / "FuzzStreets";
		for (const fs::directory_entry& Entry : fs::directory_iterator(Committed, Error))
		{
			fs::copy_file(Entry.path(), Seeds / Entry.path().filename(), fs::copy_options::overwrite_existing, Error);
		}
		fs::copy_file(StreetsPath, Seeds / "DemoStreets.json", fs::copy_options::overwrite_existing, Error);
	}
}

TEST(StreetsDemoCity, LoadsWithTheGeneratorsCounts)
{
	const std::string ManifestPath = ContentDir + "City/Manifest.json";
	const std::string StreetsPath = ContentDir + "City/Streets.json";
	if (!std::filesystem::exists(ManifestPath))
	{
		GTEST_SKIP() << "no generated city in " << ContentDir << " (built with VELMORA_GENERATE_CITY off?)";
	}

	FString ManifestText;
	ASSERT_TRUE(FFileHelper::LoadFileToString(ManifestText, FString(ManifestPath)));
	TSharedPtr<FJsonObject> Manifest;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(ManifestText), Manifest));
	const TSharedPtr<FJsonObject>* Expected = nullptr;
	ASSERT_TRUE(Manifest->TryGetObjectField(TEXT("streets"), Expected));

	FCityStreets Streets;
	ASSERT_TRUE(Streets.Load(FString(StreetsPath)));
	EXPECT_EQ(Streets.Nodes.Num(), (*Expected)->GetIntegerField(TEXT("nodes")));
	EXPECT_EQ(Streets.Stretches.Num(), (*Expected)->GetIntegerField(TEXT("stretches")))
		<< "the reader skipped entries the generator wrote";
	EXPECT_EQ(Streets.Names.Num(), (*Expected)->GetIntegerField(TEXT("names")));
	int32 LightNodes = 0;
	for (const int32 Group : Streets.SignalGroup)
	{
		LightNodes += Group >= 0 ? 1 : 0;
	}
	EXPECT_EQ(LightNodes, (*Expected)->GetIntegerField(TEXT("lights")));
	EXPECT_EQ(Streets.StopSigns.Num(), (*Expected)->GetIntegerField(TEXT("stop_signs")));
	EXPECT_GT(Streets.Stretches.Num(), 0);
	StreetsTest::ExpectInvariants(Streets);

	ProvideFuzzSeeds(StreetsPath);
}
