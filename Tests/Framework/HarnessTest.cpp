// The headless harness itself: what it sets up for a test and restores afterwards.

#include "Support/TestWorld.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformMisc.h"

#include <gtest/gtest.h>

// Checks the test harness itself. The first test opens a harness in an inner block, uses its
// content folder, log and viewport, and looks after the block at what was put back. The others
// check how frames are counted by RunUntil and how a requested screenshot name becomes a file
// name.
TEST(HarnessTest, SetsUpAndRestores)
{
	// Copied into an FString, because the harness replaces the command line while it lives.
	const FString OuterCommandLine(FCommandLine::Get());
	const FString OuterContent = FPaths::ProjectContentDir();
	// Declared outside the block, so the folder's path is still known when its removal is checked.
	FString Content;
	{
		FTestWorld::FOptions Options;
		Options.CommandLine = TEXT("-NoTraffic -Central");
		Options.ViewportSizeX = 320;
		Options.ViewportSizeY = 200;
		FTestWorld Test(Options);
		Content = Test.GetContentDir();
		EXPECT_TRUE(Content.EndsWith(TEXT("/Content/")));
		EXPECT_TRUE(FPaths::ProjectContentDir().Equals(Content)) << "the content folder points at the harness's";
		EXPECT_TRUE(FPaths::DirectoryExists(Content));
		EXPECT_TRUE(FParse::Param(FCommandLine::Get(), TEXT("Central")));
		// The file lies in a subfolder, so removing the content folder later has to work on a tree
		// that is not empty.
		ASSERT_TRUE(Test.WriteContentFile(TEXT("City/Notes.txt"), TEXT("x")));
		EXPECT_TRUE(FPaths::FileExists(Content + TEXT("City/Notes.txt")));

		ASSERT_TRUE(Test.Start());
		UE_LOG(LogTemp, Display, TEXT("Harness line %d"), 7);
		EXPECT_TRUE(Test.GetLog().HasLine(TEXT("LogTemp: Display: Harness line 7")));
		Test.RunFrame();
		int32 X = 0;
		int32 Y = 0;
		Test.GetPlayerController()->GetViewportSize(X, Y);
		EXPECT_EQ(X, 320);
		EXPECT_EQ(Y, 200);
		// Both requests still stand when the block ends, so the last two checks hold only if the
		// harness clears them.
		FPlatformMisc::RequestExit(false);
		FScreenshotRequest::RequestScreenshot(TEXT("Left.png"), true, false);
	}
	EXPECT_FALSE(FPaths::DirectoryExists(Content)) << "the temporary folder is removed";
	EXPECT_TRUE(FPaths::ProjectContentDir().Equals(OuterContent));
	EXPECT_TRUE(FString(FCommandLine::Get()).Equals(OuterCommandLine));
	EXPECT_FALSE(FPlatformMisc::IsExitRequested());
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
}

TEST(HarnessTest, RunUntilStopsWhenThePredicateHolds)
{
	FTestWorld Test;
	ASSERT_TRUE(Test.Start());
	EXPECT_TRUE(Test.RunUntil([&] { return Test.GetLoop().GetFrameNumber() == 4; }, 10));
	EXPECT_EQ(Test.GetLoop().GetFrameNumber(), 4u);
	// This predicate never holds, so all three frames run and the count goes from 4 to 7.
	EXPECT_FALSE(Test.RunUntil([] { return false; }, 3));
	EXPECT_EQ(Test.GetLoop().GetFrameNumber(), 7u);
}

TEST(HarnessTest, ScreenshotNames)
{
	struct FCase
	{
		const char16_t* Requested;
		bool bSuffix;
		const char16_t* File;
	};
	// A missing extension is added, and folder parts are dropped with either kind of slash, so a
	// request cannot choose its own folder.
	const FCase Cases[] = {
		{u"Overview.png", false, u"Overview.png"},
		{u"Overview", false, u"Overview.png"},
		{u"../../etc/Overview.png", false, u"Overview.png"},
		{u"Dir\\Sub\\Mill.png", false, u"Mill.png"},
		{u"", false, u"ScreenShot.png"},
	};
	for (const FCase& Case : Cases)
	{
		FScreenshotRequest::RequestScreenshot(FString(Case.Requested), true, Case.bSuffix);
		EXPECT_TRUE(FScreenshotRequest::GetFilename().Equals(FString(Case.File)))
			<< FString(Case.Requested).ToUTF8() << " -> " << FScreenshotRequest::GetFilename().ToUTF8();
		EXPECT_TRUE(FScreenshotRequest::GetScreenshotPath().StartsWith(FPaths::ScreenshotDir()));
		FScreenshotRequest::Reset();
	}
	FScreenshotRequest::RequestScreenshot(TEXT("Shot.png"), true, true);
	// The number goes between the base name and the extension, not after ".png".
	EXPECT_TRUE(FScreenshotRequest::GetFilename().StartsWith(TEXT("Shot0")));
	EXPECT_TRUE(FScreenshotRequest::GetFilename().EndsWith(TEXT(".png")));
	FScreenshotRequest::Reset();
}
