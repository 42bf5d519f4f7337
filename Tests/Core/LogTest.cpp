#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include <gtest/gtest.h>

namespace
{
	DEFINE_LOG_CATEGORY_STATIC(LogVelmoraTest, Log, All)

	TEST(Log, LineFormsAndCapture)
	{
		FLogCapture Outer(true);
		{
			FLogCapture Inner(true);
			UE_LOG(LogTemp, Display, TEXT("Velmora loaded %d faces in %d tiles, %d landmarks"), 10, 2, 3);
			UE_LOG(LogTemp, Error, TEXT("Velmora failed to load the city scene or M_City"));
			UE_LOG(LogTemp, Warning, TEXT("odd %s"), TEXT("Μύλος"));
			UE_LOG(LogTemp, Log, TEXT("plain"));
			EXPECT_EQ(Inner.Num(), 4);
		}
		UE_LOG(LogVelmoraTest, Display, TEXT("after"));
		const TArray<FString> Lines = Outer.GetLineTexts();
		ASSERT_EQ(Lines.Num(), 5);
		EXPECT_EQ(Lines[0].ToUTF8(), "LogTemp: Display: Velmora loaded 10 faces in 2 tiles, 3 landmarks");
		EXPECT_EQ(Lines[1].ToUTF8(), "LogTemp: Error: Velmora failed to load the city scene or M_City");
		EXPECT_EQ(Lines[2].ToUTF8(), "LogTemp: Warning: odd Μύλος");
		EXPECT_EQ(Lines[3].ToUTF8(), "LogTemp: plain");
		EXPECT_EQ(Lines[4].ToUTF8(), "LogVelmoraTest: Display: after");
		EXPECT_EQ(Outer.GetLines()[1].Verbosity, ELogVerbosity::Error);
		EXPECT_EQ(Outer.GetLines()[0].Message.ToUTF8(), "Velmora loaded 10 faces in 2 tiles, 3 landmarks");
		EXPECT_EQ(Outer.Count(TEXT(": Velmora ")), 2);
	}

	TEST(Log, VerbosityIsCheckedAtRunTime)
	{
		FLogCapture Capture(true);
		LogVelmoraTest.SetVerbosity(ELogVerbosity::Error);
		UE_LOG(LogVelmoraTest, Display, TEXT("hidden"));
		UE_LOG(LogVelmoraTest, Error, TEXT("shown"));
		LogVelmoraTest.SetVerbosity(ELogVerbosity::Log);
		UE_LOG(LogVelmoraTest, Verbose, TEXT("too detailed"));
		EXPECT_EQ(Capture.Num(), 1);
		EXPECT_TRUE(Capture.HasLine(TEXT("LogVelmoraTest: Error: shown")));
	}

	TEST(Log, FileGetsEveryLine)
	{
		const FString Path = FString(VELMORA_TEST_BINARY_DIR) + TEXT("CoreTestTmp/logs/Test.log");
		ASSERT_TRUE(FLog::OpenFile(Path));
		{
			FLogCapture Quiet(true);
			UE_LOG(LogTemp, Display, TEXT("first"));
			UE_LOG(LogTemp, Error, TEXT("second"));
		}
		FLog::CloseFile();
		UE_LOG(LogTemp, Display, TEXT("not in the file"));
		FString Text;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, Path));
		EXPECT_EQ(Text.ToUTF8(), "LogTemp: Display: first\nLogTemp: Error: second\n");
	}

	TEST(LogDeathTest, FailedCheckStopsWithTheExpression)
	{
		EXPECT_DEATH(check(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3");
	}
}
