// The generated demo city loads through the model's own readers with the
// counts its generator wrote into the manifest.

#include "City/CityTestEnv.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using namespace CityTest;

namespace
{
	const std::filesystem::path ContentDir = VELMORA_TEST_CONTENT_DIR;

	// The environment constructor wants the folder that holds Content/. parent_path on a path that
	// ends in a separator drops just that separator, so the second call is the one that removes
	// the folder name.
	std::string ProjectDir() { return ContentDir.parent_path().parent_path().string(); }

	// A missing or unparsable manifest is recorded as a non-fatal failure, because ASSERT macros
	// cannot be used in a function that returns a value. Callers therefore check IsValid
	// themselves before reading a field.
	TSharedPtr<FJsonObject> ReadManifest()
	{
		FString Text;
		const std::string Path = (ContentDir / "City" / "Manifest.json").string();
		if (!FFileHelper::LoadFileToString(Text, *FString(Path)))
		{
			ADD_FAILURE() << "no demo city manifest at " << Path << " (the build generates it)";
			return nullptr;
		}
		TSharedPtr<FJsonObject> Manifest;
		EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Manifest));
		return Manifest;
	}

	int Count(const TSharedPtr<FJsonObject>& Object, const char* Key) { return Object->GetIntegerField(FString(Key)); }

	// Pattern may hold up to three %d. With two, the third argument is passed but ignored, which
	// printf allows. Text beyond 199 characters would be cut off.
	std::string Format(const char* Pattern, int A, int B, int C = 0)
	{
		char Buffer[200];
		std::snprintf(Buffer, sizeof(Buffer), Pattern, A, B, C);
		return Buffer;
	}

	TEST(DemoCity, LoadsWithTheManifestsCounts)
	{
		const TSharedPtr<FJsonObject> Manifest = ReadManifest();
		ASSERT_TRUE(Manifest.IsValid());
		FCityTestEnv Env(ProjectDir());
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadCity());

		// Built in the order the loader is expected to log, since the whole list is compared at
		// once: a missing, extra or reordered line fails the test.
		std::vector<std::string> Expected;
		int FineDetails = 0;
		for (const TSharedPtr<FJsonValue>& Value : Manifest->GetArrayField(TEXT("tile_files")))
		{
			const TSharedPtr<FJsonObject>& File = Value->AsObject();
			// A file without batches logs no instancing line. Where there is one, it precedes the
			// same file's tile line.
			if (Count(File, "batches") > 0)
			{
				Expected.push_back(Format("Velmora instanced %d details in %d batches", Count(File, "instances"),
					Count(File, "batches")));
			}
			Expected.push_back(Format("Velmora loaded %d faces in %d tiles, %d landmarks", Count(File, "faces"),
				Count(File, "tiles"), Count(File, "landmarks_so_far")));
			FineDetails += Count(File, "fine_details");
		}
		const TSharedPtr<FJsonObject>& Route = Manifest->GetObjectField(TEXT("route"));
		// Points times step, so the closing segment of the loop counts too: 500 points at 2 m give
		// 500 * 200 cm * 0.01 = 1000 m. The detour through centimetres in single precision matters
		// because the result is rounded to whole metres in the text.
		const float Metres = static_cast<float>(Count(Route, "points"))
			* static_cast<float>(Route->GetNumberField(TEXT("step")) * 100.0) * 0.01f;
		char Loop[100];
		std::snprintf(Loop, sizeof(Loop), "Velmora driving loop %.0f m, %d stops", Metres, Count(Route, "stops"));
		Expected.push_back(Loop);
		// Room is 40 instances for each kind, so 3 car kinds give 120 cars. The same products are
		// checked against InstanceCapacity below.
		const int PersonKinds = Count(Manifest, "person_templates");
		Expected.push_back(Format("Velmora traffic has room for %d cars and %d people", Count(Route, "car_kinds") * 40,
			PersonKinds * 40));
		EXPECT_EQ(Env.DisplayLines(), Expected);

		EXPECT_EQ(Model->Landmarks.Num(), Count(Manifest, "landmarks"));
		EXPECT_EQ(Model->Parking.Num(), Count(Manifest, "parking"));
		const TArray<TSharedPtr<FJsonValue>>& Grid = Manifest->GetArrayField(TEXT("grid"));
		// Fatal, because the next two lines index both entries.
		ASSERT_EQ(Grid.Num(), 2);
		EXPECT_EQ(Model->TerrainCountX, static_cast<int32>(Grid[0]->AsNumber()));
		EXPECT_EQ(Model->TerrainCountY, static_cast<int32>(Grid[1]->AsNumber()));
		EXPECT_EQ(Model->TerrainSamples.Num(), Model->TerrainCountX * Model->TerrainCountY);
		EXPECT_GT(Model->NorthExtent, 0.0);
		EXPECT_GT(Model->EastExtent, 0.0);
		EXPECT_EQ(Model->GetFineDetails().Num(), FineDetails);
		EXPECT_EQ(Model->RoutePoints.Num(), Count(Route, "points"));
		EXPECT_EQ(Model->RouteStops.Num(), Count(Route, "stops"));
		EXPECT_NE(Model->Car, nullptr);
		EXPECT_NE(Model->Guide, nullptr);
		EXPECT_EQ(Model->InstanceCapacity(true), Count(Route, "car_kinds") * 40);
		EXPECT_EQ(Model->InstanceCapacity(false), PersonKinds * 40);
		EXPECT_EQ(Model->CarTemplate.Num(), 0);
		EXPECT_EQ(Model->PersonTemplates.Num(), 0);
		// Every route stop names a landmark, and the ride needs a usable loop.
		for (const FRouteStop& Stop : Model->RouteStops)
		{
			EXPECT_TRUE(Model->Landmarks.IsValidIndex(Stop.Landmark));
		}
		EXPECT_GE(Model->RoutePoints.Num(), 9);
		EXPECT_GT(Model->RouteStep, 0.0f);
	}

	TEST(DemoCity, CentralLoadsAlone)
	{
		const TSharedPtr<FJsonObject> Manifest = ReadManifest();
		ASSERT_TRUE(Manifest.IsValid());
		FCityTestEnv Env(ProjectDir());
		// Has to be set before LoadCity for the load to see the switch.
		Env.SetCommandLine("-Central");
		ACityModel* Model = Env.SpawnModel();
		ASSERT_TRUE(Model->LoadCity());
		const TSharedPtr<FJsonObject>& Central = Manifest->GetObjectField(TEXT("central"));
		// Comparing with a one-element list also proves that no instancing, driving loop or
		// traffic line was logged.
		EXPECT_EQ(Env.DisplayLines(), std::vector<std::string>{Format("Velmora loaded %d faces in %d tiles, %d landmarks",
										  Count(Central, "faces"), Count(Central, "tiles"), Count(Central, "landmarks"))});
		EXPECT_EQ(Model->TerrainSamples.Num(), 0);
		EXPECT_EQ(Model->Car, nullptr);
		EXPECT_EQ(Model->InstanceCapacity(true), 0);
	}
}
