// Material lookup: object paths map to files below the content folder; anything
// else, or a missing or broken file, gives null.

#include "Support/TestWorld.h"

#include <gtest/gtest.h>

// Checks material loading in two stages: first the pure mapping from an object path to a file
// name, then the load through StaticLoadObject with real files. A FTestWorld comes first in each
// test, because it supplies the content folder that paths resolve into and the helpers that write
// files there. The last test runs two harnesses one after the other to show that neither files nor
// loaded objects carry over.
TEST(MaterialTest, ObjectPathsMapToContentFiles)
{
	FTestWorld Test;
	const FString Content = Test.GetContentDir();
	ASSERT_FALSE(Content.IsEmpty());
	struct FCase
	{
		const char16_t* Path;
		const char16_t* File; // relative to the content folder; empty: refused
	};
	// The part after the dot has to repeat the last path segment, letter case included; without a
	// dot the segment stands for both. Parent steps, doubled slashes, backslashes and roots other
	// than /Game/ are refused.
	const FCase Cases[] = {
		{u"/Game/Materials/M_City.M_City", u"Materials/M_City.vmat"},
		{u"/Game/Materials/M_City", u"Materials/M_City.vmat"},
		{u"/Game/M.M", u"M.vmat"},
		{u"/Game/Materials/M_City.Other", u""},
		{u"/Game/Materials/M_City.m_city", u""},
		{u"/Game/../Secrets/M.M", u""},
		{u"/Game/Materials/../../M.M", u""},
		{u"/Game/Materials//M.M", u""},
		{u"/Game/Materials\\M.M", u""},
		{u"/Engine/Materials/M.M", u""},
		{u"Materials/M_City.M_City", u""},
		{u"/Game/", u""},
		{u"", u""},
	};
	for (const FCase& Case : Cases)
	{
		const FString File = GetAssetFileForObjectPath(FString(Case.Path));
		// The two parts are joined with no separator added, so any separator must come with
		// GetContentDir.
		const FString Expected = FString(Case.File).IsEmpty() ? FString() : Content + FString(Case.File);
		EXPECT_TRUE(File.Equals(Expected, ESearchCase::CaseSensitive))
			<< FString(Case.Path).ToUTF8() << " -> " << File.ToUTF8();
	}
}

TEST(MaterialTest, StaticLoadObject)
{
	FTestWorld Test;
	const TCHAR* Path = TEXT("/Game/Materials/M_City.M_City");
	// Asked before the file exists: the miss must not be remembered, since the same path has to
	// load after the write below.
	EXPECT_EQ(StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, Path), nullptr) << "missing file";

	ASSERT_TRUE(Test.WriteCityMaterial());
	UObject* Loaded = StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, Path);
	UMaterialInterface* Material = Cast<UMaterialInterface>(Loaded);
	ASSERT_NE(Material, nullptr);
	EXPECT_EQ(Material->GetBlendMode(), BLEND_Opaque);
	EXPECT_FALSE(Material->IsTwoSided());
	EXPECT_TRUE(Material->GetAssetPath().Equals(Path));
	EXPECT_EQ(StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, Path), Loaded) << "loaded once";
	EXPECT_EQ(LoadObject<UMaterial>(nullptr, Path), Loaded);
	EXPECT_EQ(StaticLoadObject(UStaticMesh::StaticClass(), nullptr, Path), nullptr) << "not a static mesh";
	// Without a class the result is null, even though the object is already loaded.
	EXPECT_EQ(StaticLoadObject(nullptr, nullptr, Path), nullptr);

	struct FFileCase
	{
		const char* Name;
		const char16_t* Text;
		bool bLoads;
		// Read only when bLoads is true, as is bTwoSided; the refused cases just fill the fields.
		EBlendMode Blend;
		bool bTwoSided;
	};
	const FFileCase Files[] = {
		{"settings", u"{\"blend\":\"translucent\",\"two_sided\":true,\"roughness\":0.4}", true, BLEND_Translucent,
			true},
		{"empty object", u"{}", true, BLEND_Opaque, false},
		{"unknown keys", u"{\"future\": [1, 2]}", true, BLEND_Opaque, false},
		{"not JSON", u"M_City", false, BLEND_Opaque, false},
		{"a JSON array", u"[1, 2, 3]", false, BLEND_Opaque, false},
		{"empty file", u"", false, BLEND_Opaque, false},
	};
	int32 N = 0;
	for (const FFileCase& Case : Files)
	{
		// A new name per case, Case0 to Case5: a repeated path would hand back the object loaded
		// earlier instead of reading the new text.
		const FString Name = FString(TEXT("Case")) + FString::FromInt(N++);
		ASSERT_TRUE(Test.WriteContentFile(Name + TEXT(".vmat"), FString(Case.Text)));
		const FString CasePath = FString(TEXT("/Game/")) + Name + TEXT(".") + Name;
		UMaterial* Loaded2 = Cast<UMaterial>(StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, *CasePath));
		EXPECT_EQ(Loaded2 != nullptr, Case.bLoads) << Case.Name;
		if (Loaded2 != nullptr)
		{
			EXPECT_EQ(Loaded2->GetBlendMode(), Case.Blend) << Case.Name;
			EXPECT_EQ(Loaded2->IsTwoSided(), Case.bTwoSided) << Case.Name;
		}
	}
}

TEST(MaterialTest, EachHarnessHasItsOwnContentFolder)
{
	FString FirstContent;
	{
		FTestWorld First;
		FirstContent = First.GetContentDir();
		ASSERT_TRUE(First.WriteCityMaterial());
		EXPECT_NE(StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")),
			nullptr);
	}
	// Built after First has gone out of scope, so the same object path now has neither a file nor
	// a loaded object behind it.
	FTestWorld Second;
	EXPECT_FALSE(Second.GetContentDir().Equals(FirstContent));
	EXPECT_EQ(StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")),
		nullptr)
		<< "a material of an earlier harness does not leak into the next";
}
