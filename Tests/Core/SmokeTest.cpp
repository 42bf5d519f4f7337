/*
 * Runs the core value types and services through a few calls each, with literal expectations and
 * no state shared between the two tests. The first covers containers, shared pointers, formatting,
 * log capture, rotation and colour; the second parses JSON, round-trips a buffer through gzip and
 * looks up a command-line switch.
 */
#include "Engine/Core/Core.h"

#include <gtest/gtest.h>

// Every header compiles together and the basic types work end to end.
TEST(CoreSmoke, ValueTypesWorkTogether)
{
	TMap<FString, TArray<FVector>> Map;
	Map.FindOrAdd(TEXT("Mill")).Add(FVector(1, 2, 3));
	ASSERT_NE(Map.Find(TEXT("mill")), nullptr);
	EXPECT_EQ(Map.Find(TEXT("MILL"))->Num(), 1);
	TSet<FIntPoint> Cells{FIntPoint(1, 2)};
	EXPECT_TRUE(Cells.Contains(FIntPoint(1, 2)));
	TSharedPtr<FString> Shared = MakeShared<FString>(TEXT("x"));
	EXPECT_TRUE(Shared.IsValid());
	EXPECT_EQ(FString::Printf(TEXT("%d %s %.1f"), 3, TEXT("ab"), 1.25), FString(TEXT("3 ab 1.2")));
	FLogCapture Capture(true);
	UE_LOG(LogTemp, Display, TEXT("Velmora loaded %d faces"), 12);
	EXPECT_TRUE(Capture.HasLine(TEXT("LogTemp: Display: Velmora loaded 12 faces")));
	EXPECT_TRUE(FRotator(0, 90, 0).Vector().Equals(FVector(0, 1, 0), 1e-12));
	EXPECT_EQ(FLinearColor(FColor(128, 0, 255, 255)).ToFColor(true), FColor(128, 0, 255, 255));
}

TEST(CoreSmoke, ServicesWorkTogether)
{
	TSharedPtr<FJsonObject> Root;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(TEXT("{\"tiles\":[1,2.5],\"name\":\"Μύλος\"}")), Root));
	EXPECT_EQ(Root->GetArrayField(TEXT("tiles")).Num(), 2);
	EXPECT_EQ(Root->GetStringField(TEXT("name")).Len(), 5);

	const char Text[] = "hello hello hello hello";
	TArray<uint8> Packed;
	Packed.SetNum(FCompression::CompressMemoryBound(NAME_Gzip, sizeof(Text)));
	// Goes in as the buffer's capacity, the worst-case bound, and comes back as the compressed
	// length that decompression needs. sizeof(Text) counts the terminator, so Out can be compared
	// as a C string.
	int32 PackedSize = Packed.Num();
	ASSERT_TRUE(FCompression::CompressMemory(NAME_Gzip, Packed.GetData(), PackedSize, Text, sizeof(Text)));
	char Out[sizeof(Text)];
	EXPECT_TRUE(FCompression::UncompressMemory(NAME_Gzip, Out, sizeof(Out), Packed.GetData(), PackedSize));
	EXPECT_STREQ(Out, Text);
	EXPECT_TRUE(FParse::Param(TEXT("-a -NoTraffic"), TEXT("notraffic")));
}
