/*
 * Runs the engine's start and shut-down twice on one user folder to show that what the first run
 * writes is there for the second. The log is read back after the first shut-down, and the saved
 * integer through the second run's GConfig.
 */
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Config.h"
#include "Engine/Core/CoreInit.h"
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
	// Start-up wires the command line, the user folders, the log file and the settings;
	// shut-down saves the settings and leaves GConfig null. A second start reads them back.
	TEST(CoreInit, StartUseAndShutDown)
	{
		const std::string User = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp/init user";
		std::system(("rm -rf '" + User + "'").c_str());
		// The folder name contains a space, so the value must come through whole from a single
		// argument.
		const std::string Switch = "-UserDir=" + User;
		const char* Argv[] = {"Velmora", Switch.c_str(), "-NoTraffic"};
		ASSERT_EQ(GConfig, nullptr);
		ASSERT_TRUE(FCoreInit::Init(3, Argv));
		EXPECT_TRUE(FParse::Param(FCommandLine::Get(), TEXT("notraffic")));
		EXPECT_EQ(GGameUserSettingsIni.ToUTF8(), User + "/Config/GameUserSettings.ini");
		EXPECT_EQ(FLog::GetFilePath().ToUTF8(), User + "/Logs/Velmora.log");
		ASSERT_NE(GConfig, nullptr);
		{
			// A capture does not hold the line back from the log file, which is checked below.
			FLogCapture Quiet(true);
			UE_LOG(LogTemp, Display, TEXT("Velmora overview restored"));
		}
		GConfig->SetInt(TEXT("Velmora"), TEXT("Best"), 17, GGameUserSettingsIni);
		FCoreInit::Shutdown();
		EXPECT_EQ(GConfig, nullptr);

		FString Log;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Log, FString(User + "/Logs/Velmora.log")));
		EXPECT_TRUE(Log.Contains(TEXT("LogTemp: Display: Velmora overview restored\n"), ESearchCase::CaseSensitive));

		ASSERT_TRUE(FCoreInit::Init(3, Argv));
		int32 Best = 0;
		EXPECT_TRUE(GConfig->GetInt(TEXT("Velmora"), TEXT("Best"), Best, GGameUserSettingsIni));
		EXPECT_EQ(Best, 17);
		FCoreInit::Shutdown();
		// The command line is global, so it is cleared for later tests.
		FCommandLine::Set(TEXT(""));
	}
}
