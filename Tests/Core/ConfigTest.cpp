/*
 * Exercises the settings cache and its file format on real files: typed reads and writes, text
 * that must survive a rewrite, files that cannot be parsed, and writers killed in the middle of
 * saving. Changes stay in memory until Flush, so tests compare the bytes on disk after it and
 * often use a second cache object to force a new read. The fixture gives each of its tests an own
 * directory, which keeps backups and temporary files of one test out of another.
 */
#include "Engine/Core/Config.h"
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <vector>

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
	class ConfigTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			std::string Template = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp";
			// mkdtemp creates only the last path component, so the parent has to exist first.
			FPaths::MakeDirectoryTree(FString(Template));
			Template += "/configXXXXXX";
			// mkdtemp replaces the six X characters in place, so Template holds the real directory
			// name afterwards.
			ASSERT_NE(mkdtemp(Template.data()), nullptr);
			Dir = FString(Template) + TEXT("/");
			Ini = Dir + TEXT("GameUserSettings.ini");
		}
		void TearDown() override { std::system(("rm -rf '" + Dir.ToUTF8() + "'").c_str()); }

		void Write(const std::string& Bytes)
		{
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int64>(Bytes.size()), *Ini));
		}
		std::string Read(const FString& Path) const
		{
			TArray<uint8> Bytes;
			// The marker tells a missing file from an empty one, which reads as an empty string.
			if (!FFileHelper::LoadFileToArray(Bytes, *Path)) { return "<missing>"; }
			return std::string(reinterpret_cast<const char*>(Bytes.GetData()), static_cast<std::size_t>(Bytes.Num()));
		}
		int32 CountFiles() const
		{
			int32 N = 0;
			if (DIR* D = opendir(Dir.ToUTF8().c_str()))
			{
				// Names starting with a dot are not counted, which leaves out the directory's own
				// "." and ".." entries.
				while (dirent* E = readdir(D)) { N += E->d_name[0] != '.' ? 1 : 0; }
				closedir(D);
			}
			return N;
		}

		FString Dir;
		FString Ini;
	};

	TEST_F(ConfigTest, RoundTripThroughAFreshStart)
	{
		{
			FConfigCacheIni Config;
			Config.SetBool(TEXT("Velmora"), TEXT("Greek"), true, Ini);
			Config.SetInt(TEXT("Velmora"), TEXT("Best"), 223, Ini);
			Config.SetBool(TEXT("Velmora"), TEXT("Solid"), false, Ini);
			// A line break inside a value would split the entry in the file, so it is saved as a
			// space.
			Config.SetString(TEXT("Velmora"), TEXT("Note"), TEXT("two\nlines"), Ini);
			EXPECT_EQ(Read(Ini), "<missing>"); // nothing is written before Flush
			EXPECT_TRUE(Config.Flush(false, Ini));
		}
		EXPECT_EQ(Read(Ini), "[Velmora]\nGreek=True\nBest=223\nSolid=False\nNote=two lines\n");
		FConfigCacheIni Fresh;
		// The outputs start at the opposite of what is expected, so a read that succeeds without
		// storing anything is caught.
		bool bGreek = false, bSolid = true;
		int32 Best = 0;
		EXPECT_TRUE(Fresh.GetBool(TEXT("Velmora"), TEXT("Greek"), bGreek, Ini));
		// Section and key are found regardless of case.
		EXPECT_TRUE(Fresh.GetBool(TEXT("velmora"), TEXT("SOLID"), bSolid, Ini));
		EXPECT_TRUE(Fresh.GetInt(TEXT("Velmora"), TEXT("Best"), Best, Ini));
		EXPECT_TRUE(bGreek);
		EXPECT_FALSE(bSolid);
		EXPECT_EQ(Best, 223);
	}

	TEST_F(ConfigTest, MissingOrUnreadableValuesLeaveTheOutputAlone)
	{
		// Huge exceeds the int32 maximum of 2147483647, so GetInt must refuse it rather than wrap
		// or clamp.
		Write("[Velmora]\nBest=lots\nGreek=maybe\nHuge=99999999999\nEmpty=\n");
		FConfigCacheIni Config;
		struct FCase
		{
			const TCHAR* Key;
			bool bInt, bBool;
		};
		const FCase Cases[] = {
			{TEXT("Best"), false, false}, {TEXT("Greek"), false, false}, {TEXT("Huge"), false, true},
			{TEXT("Empty"), false, false}, {TEXT("Absent"), false, false},
		};
		for (const FCase& C : Cases)
		{
			int32 Int = 41;
			bool Bool = false;
			EXPECT_EQ(Config.GetInt(TEXT("Velmora"), C.Key, Int, Ini), C.bInt) << FString(C.Key).ToUTF8();
			EXPECT_EQ(Config.GetBool(TEXT("Velmora"), C.Key, Bool, Ini), C.bBool) << FString(C.Key).ToUTF8();
			EXPECT_EQ(Int, 41);
			EXPECT_EQ(Bool, C.bBool); // a large number is a true bool, though not an int32
		}
		int32 Int = 41;
		EXPECT_FALSE(Config.GetInt(TEXT("Other"), TEXT("Best"), Int, Ini));
		EXPECT_EQ(Int, 41);
	}

	// Case and surrounding spaces do not matter and a nonzero number such as -3 is true, but a
	// word must match completely: "Truee" is refused.
	TEST(ConfigBool, Parsing)
	{
		struct FCase
		{
			const TCHAR* Text;
			bool bParses;
			bool bValue;
		};
		const FCase Cases[] = {
			{TEXT("True"), true, true}, {TEXT("true"), true, true}, {TEXT("YES"), true, true}, {TEXT("On"), true, true},
			{TEXT("False"), true, false}, {TEXT("no"), true, false}, {TEXT("OFF"), true, false}, {TEXT("1"), true, true},
			{TEXT("0"), true, false}, {TEXT("-3"), true, true}, {TEXT(" True "), true, true}, {TEXT("Truee"), false, false},
			{TEXT(""), false, false}, {TEXT("Ναι"), false, false},
		};
		for (const FCase& C : Cases)
		{
			// Starting from the opposite value proves that a successful parse really writes its
			// result.
			bool Value = !C.bValue;
			EXPECT_EQ(FConfigCacheIni::ParseBool(C.Text, Value), C.bParses) << FString(C.Text).ToUTF8();
			if (C.bParses) { EXPECT_EQ(Value, C.bValue) << FString(C.Text).ToUTF8(); }
		}
	}

	TEST_F(ConfigTest, UnknownSectionsKeysAndCommentsSurvive)
	{
		Write("; written by hand\n[/Script/Engine.GameUserSettings]\nResolutionSizeX=1920\n\n[Velmora]\n"
			  "Greek=False\nFutureKey=keep me\n# note\n\n[Other]\nA = 1\n");
		{
			FConfigCacheIni Config;
			Config.SetBool(TEXT("Velmora"), TEXT("Greek"), true, Ini);
			Config.SetInt(TEXT("Velmora"), TEXT("Best"), 5, Ini);
			Config.SetBool(TEXT("New"), TEXT("Flag"), true, Ini);
			EXPECT_TRUE(Config.Flush(false));
		}
		// Greek changes in place, Best goes after the section's last line but before its blank
		// line, and the new section is added at the end. The untouched entry "A = 1" loses the
		// spaces around its equals sign.
		EXPECT_EQ(Read(Ini), "; written by hand\n[/Script/Engine.GameUserSettings]\nResolutionSizeX=1920\n\n[Velmora]\n"
							 "Greek=True\nFutureKey=keep me\n# note\nBest=5\n\n[Other]\nA=1\n\n[New]\nFlag=True\n");
	}

	// A file saved with Windows line ends (or stray carriage returns) reads the same and is
	// written back with plain line ends, the same text however often it is rewritten.
	TEST(ConfigText, CarriageReturnsAndRewrites)
	{
		FConfigFile File;
		ASSERT_TRUE(File.ParseText(FString("[Velmora] \r\n; note \r\r\nGreek = True\r\n\r")));
		ASSERT_NE(File.FindValue(TEXT("Velmora"), TEXT("Greek")), nullptr);
		EXPECT_EQ(File.FindValue(TEXT("Velmora"), TEXT("Greek"))->ToUTF8(), "True");
		const FString Once = File.ToText();
		EXPECT_EQ(Once.ToUTF8(), "[Velmora]\n; note\nGreek=True\n");
		FConfigFile Again;
		ASSERT_TRUE(Again.ParseText(Once));
		EXPECT_EQ(Again.ToText().ToUTF8(), Once.ToUTF8());
	}

	TEST_F(ConfigTest, UnparsableFileIsKeptAsideNeverOverwritten)
	{
		// The binary case passes its length, 22, because a string built from the bare literal
		// would end at the embedded zero byte.
		const std::string Bad[] = {
			"[Velmora]\nGreek=True\nthis line is not a setting\n",
			"Greek=True\n[Velmora]\n",                  // a key before any section
			std::string("[Velmora]\nGreek=\0True\n", 22), // binary
			"[Velmora]\nName=M\xFF\n",                  // not UTF-8
		};
		int32 Round = 0;
		for (const std::string& Bytes : Bad)
		{
			Write(Bytes);
			FLogCapture Capture(true);
			{
				FConfigCacheIni Config;
				bool bGreek = false;
				// This first access loads the file and moves the broken one aside. The cache then
				// starts empty, so the flush below writes Best alone.
				EXPECT_FALSE(Config.GetBool(TEXT("Velmora"), TEXT("Greek"), bGreek, Ini));
				Config.SetInt(TEXT("Velmora"), TEXT("Best"), 1, Ini);
				EXPECT_TRUE(Config.Flush(false, Ini));
			}
			// Backups of earlier rounds stay in the directory, so the names run from .bak through
			// .bak1 to .bak3.
			const FString Backup = Dir + (Round == 0 ? FString(TEXT("GameUserSettings.ini.bak"))
													  : FString::Printf(TEXT("GameUserSettings.ini.bak%d"), Round));
			EXPECT_EQ(Read(Backup), Bytes) << Round;
			EXPECT_EQ(Read(Ini), "[Velmora]\nBest=1\n");
			EXPECT_EQ(Capture.Count(TEXT("could not be parsed")), 1) << Round;
			++Round;
		}
	}

	// With every numbered backup name taken, a broken settings file goes to a name
	// with the time of the backup; none of the earlier backups is replaced, and
	// the log names exactly the file that now holds the broken settings.
	TEST_F(ConfigTest, BackupsNeverReplaceOneAnother)
	{
		const std::string Base = Ini.ToUTF8() + ".bak";
		// Takes .bak and .bak1 to .bak999, the complete range of numbered names.
		for (int32 I = 0; I < 1000; ++I)
		{
			const std::string Name = I == 0 ? Base : Base + std::to_string(I);
			std::ofstream(Name) << "old " << I; // plain writes: a thousand synced saves take seconds
		}
		std::vector<FString> Used;
		for (const char* Broken : {"[Velmora]\nbroken one\n", "[Velmora]\nbroken two\n", "[Velmora]\nbroken three\n"})
		{
			Write(Broken);
			FLogCapture Capture(true);
			{
				FConfigCacheIni Config;
				Config.LoadFile(Ini);
			}
			const TArray<FLogLine> Lines = Capture.GetLines();
			ASSERT_EQ(Lines.Num(), 1);
			const std::string Line = Lines[0].Message.ToUTF8();
			const std::string Prefix = "The settings file " + Ini.ToUTF8() + " could not be parsed; kept it as ";
			// Searching backwards from position 0 can match only at the start of the line, so this
			// tests for a prefix.
			ASSERT_EQ(Line.rfind(Prefix, 0), 0u) << Line;
			const std::string Name = Line.substr(Prefix.size(), Line.find(" and started") - Prefix.size());
			// Dots in the path are escaped to match literally. The optional last number allows for
			// several backups within the same second, which these quick rounds can produce.
			EXPECT_TRUE(std::regex_match(Name, std::regex(std::regex_replace(Base, std::regex("[.]"), "\\.") +
				"-[0-9]{8}-[0-9]{6}(-[0-9]+)?"))) << Name;
			EXPECT_EQ(Read(FString(Name.c_str())), Broken) << "the name logged is the file used";
			for (const FString& Earlier : Used)
			{
				EXPECT_NE(Earlier.ToUTF8(), Name);
			}
			Used.push_back(FString(Name.c_str()));
		}
		EXPECT_EQ(Read(FString((Base + "999").c_str())), "old 999");
		EXPECT_EQ(Read(FString(Base.c_str())), "old 0");
	}

	// A writer killed at any moment leaves the complete old file or the complete new one.
	TEST_F(ConfigTest, KilledWriterLeavesOldOrNewFile)
	{
		// Builds about 52 KB, 400 lines with a value of 123 characters each, so that a partly
		// written file would differ clearly from both complete texts.
		auto Content = [](const char* Tag)
		{
			std::string S = "[Velmora]\n";
			for (int I = 0; I < 400; ++I)
			{
				S += "Key" + std::to_string(I) + "=" + Tag + std::string(120, static_cast<char>('a' + I % 26)) + "\n";
			}
			return S;
		};
		const std::string Old = Content("old"), New = Content("new");
		// Sets the keys in the order of the text, so that a flush gives back the same bytes and
		// the file can be compared as a whole. The lookup is dereferenced unchecked, so Text must
		// contain Key0 to Key399.
		auto Fill = [](FConfigCacheIni& Config, const std::string& Text, const FString& Path)
		{
			FConfigFile File;
			File.ParseText(FString(Text));
			for (int I = 0; I < 400; ++I)
			{
				const FString Key = FString::Printf(TEXT("Key%d"), I);
				Config.SetString(TEXT("Velmora"), *Key, **File.FindValue(TEXT("Velmora"), Key), Path);
			}
		};
		// The fixed seed repeats the same delays, though where each kill lands still depends on
		// the scheduler.
		std::mt19937 Random(20261231);
		int32 SawOld = 0, SawNew = 0;
		for (int32 Run = 0; Run < 200; ++Run)
		{
			// The old file is in place before the fork, so a child killed before its first flush
			// leaves valid content.
			Write(Old);
			const pid_t Child = fork();
			ASSERT_GE(Child, 0);
			if (Child == 0)
			{
				FLog::SetEchoToStderr(false);
				FConfigCacheIni Config;
				// The child never leaves this loop, so it cannot return into the test runner. It
				// starts with the new text and then alternates, so each flush replaces the file
				// with different content.
				for (int I = 0;; ++I)
				{
					Fill(Config, (I % 2 == 0) ? New : Old, Ini);
					Config.Flush(false, Ini);
				}
			}
			usleep(std::uniform_int_distribution<int>(0, 4000)(Random));
			// SIGKILL cannot be caught, so no cleanup code runs in the child. Waiting for it
			// before reading makes sure that nothing is still writing.
			kill(Child, SIGKILL);
			int Status = 0;
			waitpid(Child, &Status, 0);
			const std::string Now = Read(Ini);
			ASSERT_TRUE(Now == Old || Now == New) << "run " << Run << ": " << Now.size() << " bytes";
			(Now == Old ? SawOld : SawNew)++;
			FConfigFile Parsed;
			EXPECT_TRUE(Parsed.ParseText(FString(Now)));
		}
		// Leftover temporary files of the dead writers are cleared by the next start.
		FConfigCacheIni Next;
		EXPECT_TRUE(Next.LoadFile(Ini));
		// Only the settings file itself may remain after 200 killed writers.
		EXPECT_EQ(CountFiles(), 1);
		// The counts are recorded rather than checked, because how often each version is seen
		// depends on timing.
		RecordProperty("SawOld", SawOld);
		RecordProperty("SawNew", SawNew);
	}
}
