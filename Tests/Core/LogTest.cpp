/*
 * Tests logging from the text of a single line up to files shared between program runs. Lines are
 * observed through FLogCapture objects, which collect them in memory, or by reading the log file
 * once it is closed. The open file and a category's verbosity are state of the whole process, so
 * the tests close or restore what they change. The file tests clear or overwrite their own folder
 * under the test binary directory, and LogOneRun plays one program run for them.
 */
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
	DEFINE_LOG_CATEGORY_STATIC(LogVelmoraTest, Log, All)

	TEST(Log, LineFormsAndCapture)
	{
		// Captures nest: both receive the four lines logged while Inner lives, and Outer alone
		// gets the fifth.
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
		// A line of plain Log verbosity carries no verbosity name, unlike the others.
		EXPECT_EQ(Lines[3].ToUTF8(), "LogTemp: plain");
		EXPECT_EQ(Lines[4].ToUTF8(), "LogVelmoraTest: Display: after");
		EXPECT_EQ(Outer.GetLines()[1].Verbosity, ELogVerbosity::Error);
		EXPECT_EQ(Outer.GetLines()[0].Message.ToUTF8(), "Velmora loaded 10 faces in 2 tiles, 3 landmarks");
		// The pattern starts with the colon before the message, so the category name
		// LogVelmoraTest does not match and two lines remain.
		EXPECT_EQ(Outer.Count(TEXT(": Velmora ")), 2);
	}

	TEST(Log, VerbosityIsCheckedAtRunTime)
	{
		FLogCapture Capture(true);
		LogVelmoraTest.SetVerbosity(ELogVerbosity::Error);
		UE_LOG(LogVelmoraTest, Display, TEXT("hidden"));
		UE_LOG(LogVelmoraTest, Error, TEXT("shown"));
		// Puts back the level the category was declared with, for later tests, and is still too
		// low for Verbose. Of the three lines only the Error gets through.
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

	std::string ReadText(const std::string& Path)
	{
		FString Text;
		// The placeholder keeps a missing file from passing as an empty one.
		return FFileHelper::LoadFileToString(Text, FString(Path.c_str())) ? Text.ToUTF8() : std::string("<missing>");
	}

	// One run of the program as far as its log goes: open, one line, close.
	void LogOneRun(const std::string& Path, const TCHAR* Line)
	{
		ASSERT_TRUE(FLog::OpenFile(FString(Path.c_str())));
		FLogCapture Quiet(true);
		UE_LOG(LogTemp, Display, TEXT("%s"), Line);
		FLog::CloseFile();
	}

	TEST(Log, ThePreviousRunsLogIsKeptAsTheBackup)
	{
		const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp/logkeep/";
		// The folder is not created again here, so OpenFile has to do that itself.
		std::filesystem::remove_all(Dir);
		const std::string Path = Dir + "Velmora.log";
		LogOneRun(Path, TEXT("run one"));
		LogOneRun(Path, TEXT("run two"));
		EXPECT_EQ(ReadText(Path), "LogTemp: Display: run two\n");
		EXPECT_EQ(ReadText(Dir + "Velmora-backup.log"), "LogTemp: Display: run one\n");
		// Only one backup is kept: run two replaces run one.
		LogOneRun(Path, TEXT("run three"));
		EXPECT_EQ(ReadText(Path), "LogTemp: Display: run three\n");
		EXPECT_EQ(ReadText(Dir + "Velmora-backup.log"), "LogTemp: Display: run two\n");
	}

	// A second instance on the same user folder writes its own file and leaves the
	// first one's lines alone. The first instance is stood in for by a lock on its
	// file, as a running instance holds it.
	TEST(Log, ASecondInstanceWritesItsOwnFile)
	{
		const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp/logtwo/";
		std::filesystem::remove_all(Dir);
		const std::string Path = Dir + "Velmora.log";
		LogOneRun(Path, TEXT("first instance"));
		// flock belongs to the opened file and not to the process, so this separate descriptor
		// shuts out the logger even though both are in the same program.
		const int First = ::open(Path.c_str(), O_RDWR);
		ASSERT_GE(First, 0);
		ASSERT_EQ(::flock(First, LOCK_EX | LOCK_NB), 0);

		LogOneRun(Dir + "Velmora.log", TEXT("second instance"));
		EXPECT_EQ(ReadText(Path), "LogTemp: Display: first instance\n") << "the first's lines stay";
		EXPECT_EQ(ReadText(Dir + "Velmora-2.log"), "LogTemp: Display: second instance\n");
		// The first file is still locked, so this opens the second instance's file again and moves
		// its earlier line to that file's own backup.
		ASSERT_TRUE(FLog::OpenFile(FString(Path.c_str())));
		EXPECT_EQ(FLog::GetFilePath().ToUTF8(), Dir + "Velmora-2.log");
		FLog::CloseFile();
		EXPECT_EQ(ReadText(Dir + "Velmora-2-backup.log"), "LogTemp: Display: second instance\n");
		::close(First);

		// With the first instance gone its file is free again.
		LogOneRun(Path, TEXT("later run"));
		EXPECT_EQ(ReadText(Path), "LogTemp: Display: later run\n");
		EXPECT_EQ(ReadText(Dir + "Velmora-backup.log"), "LogTemp: Display: first instance\n");
	}

	// A log file that stops taking lines (a full disk; a file size limit stands in
	// for it) is reported once on standard error, and logging carries on.
	TEST(Log, AFileThatCannotBeWrittenIsReportedOnceOnStandardError)
	{
		const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp/logfull/";
		std::filesystem::remove_all(Dir);
		std::filesystem::create_directories(Dir);
		const std::string Path = Dir + "Velmora.log";
		const std::string ErrPath = Dir + "stderr.txt";

		// Flushed before descriptor 2 is redirected, so that text already buffered does not land
		// in the file under test.
		std::fflush(stderr);
		const int SavedErr = ::dup(2);
		const int ErrFile = ::open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		ASSERT_GE(ErrFile, 0);
		::dup2(ErrFile, 2);
		rlimit Old{};
		::getrlimit(RLIMIT_FSIZE, &Old);
		rlimit Small = Old;
		// A line takes about 57 bytes, so the limit is reached after some 35 of the 200 lines.
		Small.rlim_cur = 2000;
		// By default this signal ends the process when a write passes the limit. Ignored, it lets
		// the write fail with an error the logger can report.
		void (*OldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
		::setrlimit(RLIMIT_FSIZE, &Small);
		// Carried out of the block so that it is checked after the limit and standard error are
		// restored. No ASSERT stands in between, as its early return would leave both changed for
		// the rest of the process.
		int32 Captured = 0;
		{
			FLogCapture Quiet(true);
			const bool bOpened = FLog::OpenFile(FString(Path.c_str()));
			for (int32 Index = 0; Index < 200; ++Index)
			{
				UE_LOG(LogTemp, Display, TEXT("line %d of a log that outgrows its disk"), Index);
			}
			FLog::CloseFile();
			Captured = Quiet.Num();
			EXPECT_TRUE(bOpened);
		}
		::setrlimit(RLIMIT_FSIZE, &Old);
		std::signal(SIGXFSZ, OldHandler);
		std::fflush(stderr);
		::dup2(SavedErr, 2);
		::close(SavedErr);
		::close(ErrFile);

		EXPECT_EQ(Captured, 200) << "captures still get every line";
		// An exact comparison, so a second report or any other output would fail it.
		EXPECT_EQ(ReadText(ErrPath),
			"Velmora: cannot write the log file " + Path + ": File too large; the log goes on here only\n");
	}

	TEST(LogDeathTest, FailedCheckStopsWithTheExpression)
	{
		// The message is matched as a pattern, so the plus is escaped to stand for itself.
		EXPECT_DEATH(check(1 + 1 == 3), "Assertion failed: 1 \\+ 1 == 3");
	}
}
