/*
 * Checks command line parsing, language choice, exit requests, address launching, paths and file
 * access against the real process and file system. Several tests change process-wide state:
 * environment variables, the language and path overrides, the exit flag and status, and the launch
 * hook. Environment changes go through a scoped guard, while the rest is put back by hand, so the
 * order of set, check and reset inside a test matters. Files are written below the test binary
 * folder.
 */
#include "Engine/Core/Array.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Core/PlatformProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace
{
	// Sets an environment variable for one scope, restoring the old value after.
	class FScopedEnv
	{
	public:
		// A null Value removes the variable for the scope, which is not the same as setting it to
		// an empty string. The old value is copied before the change, because the pointer from
		// getenv may not survive a later setenv or unsetenv.
		FScopedEnv(const char* InName, const char* Value) : Name(InName)
		{
			const char* Old = std::getenv(InName);
			bHad = Old != nullptr;
			if (bHad) { OldValue = Old; }
			if (Value) { setenv(InName, Value, 1); }
			else { unsetenv(InName); }
		}
		~FScopedEnv()
		{
			if (bHad) { setenv(Name.c_str(), OldValue.c_str(), 1); }
			else { unsetenv(Name.c_str()); }
		}

	private:
		std::string Name, OldValue;
		// Tells a variable that was unset from one that was set but empty, so that the destructor
		// can restore either state.
		bool bHad = false;
	};

	TEST(CommandLine, ParamMatchesWholeSwitchTokens)
	{
		struct FCase
		{
			const TCHAR* Line;
			bool bMatch;
		};
		// A switch is one whole token with a single leading dash or slash, compared without regard
		// to case. A token with a value is not a switch, and a quoted value stays part of its
		// token, so the -NoTraffic inside the quoted folder does not count.
		const FCase Cases[] = {
			{TEXT("-NoTraffic"), true}, {TEXT("-notraffic"), true}, {TEXT("/NoTraffic"), true},
			{TEXT("-Central -NOTRAFFIC -x"), true}, {TEXT("  -NoTraffic\t"), true},
			{TEXT("-NoTrafficX"), false}, {TEXT("NoTraffic"), false}, {TEXT("--NoTraffic"), false},
			{TEXT("-No"), false}, {TEXT("-NoTraffic=1"), false}, {TEXT("-ProjectDir=\"/a -NoTraffic\""), false},
			{TEXT(""), false},
		};
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(FParse::Param(C.Line, TEXT("NoTraffic")), C.bMatch) << FString(C.Line).ToUTF8();
		}
	}

	TEST(CommandLine, StrictNumbersRefuseWhatDoesNotParseWhole)
	{
		using ENumber = FParse::ENumber;
		struct FCase
		{
			const char* Line;
			ENumber Expected;
			// Compared only when Expected is Valid; the zeros in the refused cases are fillers.
			int64 Value;
		};
		// Whole numbers from 0 to 2147483647.
		const FCase Whole[] = {
			{"-N=0", ENumber::Valid, 0}, {"-N=+12", ENumber::Valid, 12}, {"-N=2147483647", ENumber::Valid, 2147483647},
			{"/n=7", ENumber::Valid, 7}, {"", ENumber::Absent, 0}, {"-M=3", ENumber::Absent, 0},
			{"-N=", ENumber::NotANumber, 0}, {"-N=12abc", ENumber::NotANumber, 0}, {"-N=x", ENumber::NotANumber, 0},
			{"-N=1.5", ENumber::NotANumber, 0}, {"-N=1e3", ENumber::NotANumber, 0}, {"-N=-", ENumber::NotANumber, 0},
			{"-N=\" 5\"", ENumber::NotANumber, 0}, {"-N=0x10", ENumber::NotANumber, 0},
			{"-N=-5", ENumber::OutOfRange, 0}, {"-N=2147483648", ENumber::OutOfRange, 0},
			{"-N=99999999999999999999999", ENumber::OutOfRange, 0},
		};
		for (const FCase& C : Whole)
		{
			// -99 lies outside the accepted range, so finding it afterwards proves that a refused
			// or absent number left the output alone. For example, 12abc must not leave a 12
			// behind.
			int64 Value = -99;
			const FString Line(C.Line);
			// Refusals come in two kinds. Text that is not wholly a decimal integer is NotANumber,
			// while a well-formed integer outside the limits is OutOfRange, even one of 23 digits
			// that no int64 can hold.
			EXPECT_EQ(FParse::StrictValue(*Line, TEXT("N="), 0, 2147483647, Value), C.Expected) << C.Line;
			EXPECT_EQ(Value, C.Expected == ENumber::Valid ? C.Value : -99) << C.Line;
		}
		struct FRealCase
		{
			const char* Line;
			ENumber Expected;
		};
		// Numbers above 0.
		const FRealCase Reals[] = {
			{"-T=0.016", ENumber::Valid}, {"-T=1e-3", ENumber::Valid}, {"-T=5", ENumber::Valid},
			{"-T=0.5s", ENumber::NotANumber}, {"-T=nan", ENumber::NotANumber}, {"-T=inf", ENumber::NotANumber},
			{"-T=0x1p3", ENumber::NotANumber}, {"-T=", ENumber::NotANumber},
			{"-T=0", ENumber::OutOfRange}, {"-T=-1", ENumber::OutOfRange}, {"-T=1e999", ENumber::OutOfRange},
		};
		for (const FRealCase& C : Reals)
		{
			double Value = -99.0;
			FString Written;
			const FString Line(C.Line);
			// The lower limit of 1e-300 stands for "above 0", so 0 itself is OutOfRange, as is
			// 1e999, which overflows a double. Hexadecimal, nan and inf are refused as text,
			// although strtod would take them.
			EXPECT_EQ(FParse::StrictValue(*Line, TEXT("T="), 1e-300, 1e300, Value, &Written), C.Expected) << C.Line;
			EXPECT_EQ(Value == -99.0, C.Expected != ENumber::Valid) << C.Line;
			// The text is handed back for refused values too: 0.5s comes back as 0.5s, so a
			// message can quote what the user typed.
			EXPECT_EQ("-T=" + Written.ToUTF8(), std::string(C.Line)) << "the value as written";
		}
	}

	TEST(CommandLine, ValuesAndArgv)
	{
		const TCHAR* Line = TEXT("-ResX=1280 /resy=720 -ProjectDir=\"/tmp/with space/\" -Speed=1.5 -Bad=x");
		int32 ResX = 0, ResY = 0, Bad = 7;
		double Speed = 0;
		FString Dir;
		EXPECT_TRUE(FParse::Value(Line, TEXT("ResX="), ResX));
		EXPECT_TRUE(FParse::Value(Line, TEXT("ResY="), ResY));
		EXPECT_TRUE(FParse::Value(Line, TEXT("ProjectDir="), Dir));
		EXPECT_TRUE(FParse::Value(Line, TEXT("Speed="), Speed));
		// A value that does not parse must leave the default of 7 in place, so callers can preset
		// a default and ignore the result.
		EXPECT_FALSE(FParse::Value(Line, TEXT("Bad="), Bad));
		// Asks for a missing key with the variable that already holds 1280; the check below then
		// shows that a miss does not overwrite it.
		EXPECT_FALSE(FParse::Value(Line, TEXT("ResZ="), ResX));
		EXPECT_EQ(ResX, 1280);
		EXPECT_EQ(ResY, 720);
		EXPECT_EQ(Bad, 7);
		EXPECT_EQ(Speed, 1.5);
		EXPECT_EQ(Dir.ToUTF8(), "/tmp/with space/");

		const char* Argv[] = {"Velmora", "-UserDir=/tmp/a b", "-MillSmoke", "two words"};
		// The program name in the first slot is dropped. An argument with a space is quoted again,
		// for a switch with a value only around the value, so that the parser later sees the same
		// tokens as the shell passed.
		const FString Built = FCommandLine::BuildFromArgv(4, Argv);
		EXPECT_EQ(Built.ToUTF8(), "-UserDir=\"/tmp/a b\" -MillSmoke \"two words\"");
		EXPECT_TRUE(FParse::Param(*Built, TEXT("millsmoke")));
		EXPECT_FALSE(FParse::Param(*Built, TEXT("words")));
		FString User;
		EXPECT_TRUE(FParse::Value(*Built, TEXT("UserDir="), User));
		EXPECT_EQ(User.ToUTF8(), "/tmp/a b");
	}

	TEST(Language, FromTheLocaleVariables)
	{
		struct FCase
		{
			const char* LcAll;
			const char* LcMessages;
			const char* Lang;
			const char* Expected;
		};
		// LC_ALL goes before LC_MESSAGES, which goes before LANG, and an empty variable counts as
		// unset. The part from the dot or at sign is cut, the underscore becomes a hyphen, and
		// letter case is kept. C, POSIX or no locale at all falls back to en.
		const FCase Cases[] = {
			{nullptr, nullptr, "el_GR.UTF-8", "el-GR"},
			{nullptr, "el_GR.UTF-8", "en_US.UTF-8", "el-GR"},
			{"de_DE@euro", "el_GR.UTF-8", "en_US.UTF-8", "de-DE"},
			{"", "", "EL_gr", "EL-gr"},
			{nullptr, nullptr, "C", "en"},
			{nullptr, nullptr, "C.UTF-8", "en"},
			{nullptr, nullptr, "POSIX", "en"},
			{nullptr, nullptr, nullptr, "en"},
		};
		for (const FCase& C : Cases)
		{
			// All three variables are set or removed for each case, so the locale of the machine
			// running the test cannot leak in.
			FScopedEnv A("LC_ALL", C.LcAll), B("LC_MESSAGES", C.LcMessages), D("LANG", C.Lang);
			const FString Language = FPlatformMisc::GetDefaultLanguage();
			EXPECT_EQ(Language.ToUTF8(), C.Expected);
		}
		// How the game decides on Greek, and the override tests use.
		{
			FScopedEnv A("LC_ALL", "el_GR.UTF-8");
			EXPECT_TRUE(FPlatformMisc::GetDefaultLanguage().StartsWith(TEXT("el")));
			FPlatformMisc::SetDefaultLanguageOverride(TEXT("en-GB"));
			EXPECT_EQ(FPlatformMisc::GetDefaultLanguage().ToUTF8(), "en-GB");
			// An empty override hands the choice back to the environment. Without this step en-GB
			// would stay in force for later tests, since no guard restores it.
			FPlatformMisc::SetDefaultLanguageOverride(FString());
			EXPECT_EQ(FPlatformMisc::GetDefaultLanguage().ToUTF8(), "el-GR");
		}
	}

	TEST(Exit, RequestOnlySetsTheFlag)
	{
		FPlatformMisc::ResetExitRequest();
		EXPECT_FALSE(IsEngineExitRequested());
		FPlatformMisc::RequestExit(false);
		EXPECT_TRUE(FPlatformMisc::IsExitRequested());
		EXPECT_TRUE(IsEngineExitRequested());
		// The flag belongs to the whole process; left set, it would make later code in this run
		// believe that an exit is pending.
		FPlatformMisc::ResetExitRequest();
	}

	TEST(Exit, TheFirstFailureStatusIsKeptUntilReset)
	{
		FPlatformMisc::ResetExitRequest();
		EXPECT_EQ(FPlatformMisc::GetExitStatus(), 0);
		FPlatformMisc::SetExitStatus(3);
		// Neither a success nor another failure may replace the 3; only the reset below brings the
		// status back to 0.
		FPlatformMisc::SetExitStatus(0);
		FPlatformMisc::SetExitStatus(5);
		EXPECT_EQ(FPlatformMisc::GetExitStatus(), 3) << "a later status must not hide the first failure";
		FPlatformMisc::ResetExitRequest();
		EXPECT_EQ(FPlatformMisc::GetExitStatus(), 0);
	}

	TEST(LaunchURL, OnlyWebAddressesReachTheBrowser)
	{
		TArray<FString> Launched;
		// With a hook set, accepted addresses land in this array instead of opening a browser. The
		// hook holds a reference to a local array, so it must be removed before the test returns.
		FPlatformProcess::SetLaunchURLHook([&Launched](const FString& URL) { Launched.Add(URL); });
		struct FCase
		{
			const TCHAR* URL;
			const TCHAR* Parms;
			bool bLaunched;
		};
		// Only http and https pass, in any letter case, and they need something after the slashes.
		// Spaces and line breaks are refused, and a leading dash is too, since the opener could
		// take such text for an option.
		const FCase Cases[] = {
			{TEXT("https://tour.example/mill"), TEXT("?language=el"), true},
			{TEXT("HTTP://example.org"), nullptr, true},
			{TEXT("file:///etc/passwd"), nullptr, false},
			{TEXT("javascript:alert(1)"), nullptr, false},
			{TEXT("https://"), nullptr, false},
			{TEXT("https://a.example/x y"), nullptr, false},
			{TEXT("https://a.example/\n-x"), nullptr, false},
			{TEXT("--help"), nullptr, false},
			{TEXT(""), nullptr, false},
		};
		for (const FCase& C : Cases)
		{
			// Starts with old text so that a successful launch has to clear it.
			FString Error = TEXT("stale");
			const int32 Before = Launched.Num();
			EXPECT_EQ(FPlatformProcess::LaunchURL(C.URL, C.Parms, &Error), C.bLaunched) << FString(C.URL).ToUTF8();
			EXPECT_EQ(Launched.Num() - Before, C.bLaunched ? 1 : 0);
			EXPECT_EQ(Error.IsEmpty(), C.bLaunched);
		}
		EXPECT_EQ(Launched[0].ToUTF8(), "https://tour.example/mill?language=el");
		FPlatformProcess::SetLaunchURLHook(nullptr);
	}

	// Without a hook the address goes to xdg-open as one argument, and LaunchURL does not wait:
	// the stand-in opener below only finishes after the test has gone on.
	TEST(LaunchURL, StartsTheOpenerDetached)
	{
		const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp/opener";
		// Starts from an empty folder: a leftover go file would release the script at once, and a
		// leftover out file would be taken for this run's answer.
		std::system(("rm -rf '" + Dir + "' && mkdir -p '" + Dir + "'").c_str());
		const std::string Script = Dir + "/xdg-open";
		{
			std::FILE* F = std::fopen(Script.c_str(), "w");
			ASSERT_NE(F, nullptr);
			// The script polls for the go file for about 10 seconds (1000 times 0.01 s) and writes
			// "late" if it never comes. Otherwise it records its first argument and the argument
			// count in a temporary file and renames it, so the reader below cannot catch a
			// half-written result. The doubled percent signs survive fprintf as single ones for
			// the shell's printf.
			std::fprintf(F, "#!/bin/sh\nfor i in $(seq 1000); do [ -e '%s/go' ] && break; sleep 0.01; done\n"
							"[ -e '%s/go' ] || { echo late > '%s/out'; exit 0; }\nprintf '%%s|%%s' \"$1\" \"$#\" > '%s/out.tmp'\n"
							"mv '%s/out.tmp' '%s/out'\n",
				Dir.c_str(), Dir.c_str(), Dir.c_str(), Dir.c_str(), Dir.c_str(), Dir.c_str());
			std::fclose(F);
		}
		chmod(Script.c_str(), 0755);
		FScopedEnv Path("PATH", (Dir + ":/usr/bin:/bin").c_str());
		FString Error;
		// The ampersand and $(x) would be changed or run if the address went through a shell, so
		// they show that it is passed on untouched.
		ASSERT_TRUE(FPlatformProcess::LaunchURL(TEXT("https://tour.example/a?b=1&c=$(x)"), nullptr, &Error)) << Error.ToUTF8();
		// Created only once LaunchURL has returned. Had that call waited for the opener, the
		// script would have run out of time and answered "late".
		std::FILE* Go = std::fopen((Dir + "/go").c_str(), "w");
		ASSERT_NE(Go, nullptr);
		std::fclose(Go);
		std::string Out;
		for (int I = 0; I < 1000 && Out.empty(); ++I)
		{
			if (std::FILE* F = std::fopen((Dir + "/out").c_str(), "r"))
			{
				char Buffer[256] = {};
				// An empty read keeps Out empty, so the loop tries again.
				Out = std::fgets(Buffer, sizeof(Buffer), F) ? Buffer : "";
				std::fclose(F);
			}
			else
			{
				usleep(10000);
			}
		}
		EXPECT_EQ(Out, "https://tour.example/a?b=1&c=$(x)|1");
	}

	TEST(Paths, OverridesAndDefaults)
	{
		// Overrides win over the environment, so both are cleared before the variables are tested.
		FPaths::SetUserDirOverride(FString());
		FPaths::SetProjectDirOverride(FString());
		{
			// The folders are given without a trailing slash, and the results must have one,
			// because callers join names by plain appending.
			FScopedEnv P("VELMORA_PROJECT_DIR", "/srv/velmora"), U("VELMORA_USER_DIR", "/tmp/vu");
			EXPECT_EQ(FPaths::ProjectDir().ToUTF8(), "/srv/velmora/");
			EXPECT_EQ(FPaths::ProjectContentDir().ToUTF8(), "/srv/velmora/Content/");
			EXPECT_EQ(FPaths::ProjectSavedDir().ToUTF8(), "/srv/velmora/Saved/");
			EXPECT_EQ(FPaths::GameUserSettingsIniPath().ToUTF8(), "/tmp/vu/Config/GameUserSettings.ini");
			EXPECT_EQ(FPaths::LogFilePath().ToUTF8(), "/tmp/vu/Logs/Velmora.log");
			EXPECT_EQ(FPaths::ScreenshotDir().ToUTF8(), "/tmp/vu/Screenshots/");
			FPaths::SetUserDirOverride(TEXT("/other/"));
			EXPECT_EQ(FPaths::UserConfigDir().ToUTF8(), "/other/Config/");
			FPaths::SetUserDirOverride(FString());
		}
		{
			// With no user folder given, the XDG base directories decide. A relative
			// XDG_CONFIG_HOME is ignored, as the standard demands, and falls back to .config under
			// HOME; the unset data folder falls back to .local/share.
			FScopedEnv U("VELMORA_USER_DIR", nullptr), H("HOME", "/home/u"), C("XDG_CONFIG_HOME", "relative/ignored"),
				S("XDG_STATE_HOME", "/state"), D("XDG_DATA_HOME", nullptr);
			EXPECT_EQ(FPaths::UserConfigDir().ToUTF8(), "/home/u/.config/Velmora/");
			EXPECT_EQ(FPaths::UserLogDir().ToUTF8(), "/state/Velmora/");
			EXPECT_EQ(FPaths::ScreenshotDir().ToUTF8(), "/home/u/.local/share/Velmora/Screenshots/");
		}
		FScopedEnv P("VELMORA_PROJECT_DIR", nullptr);
		// Only the ending is checked, because the default project folder is not fixed by this
		// test.
		EXPECT_TRUE(FPaths::ProjectContentDir().EndsWith(TEXT("/Content/")));
		EXPECT_EQ(FPaths::Combine(FString(TEXT("a/")), TEXT("/City"), TEXT("Streets.json")).ToUTF8(), "a/City/Streets.json");
		// The .. removes b, the single dot vanishes, and the trailing slash is kept.
		EXPECT_EQ(FPaths::ConvertRelativePathToFull(TEXT("/a/b/../c/./d/")).ToUTF8(), "/a/c/d/");
		EXPECT_EQ(FPaths::GetBaseFilename(TEXT("City/Tile_0.vlm")).ToUTF8(), "Tile_0");
		EXPECT_EQ(FPaths::GetExtension(TEXT("City/Tile_0.vlm"), true).ToUTF8(), ".vlm");
	}

	TEST(FileHelper, TextEncodingsAndAtomicSaves)
	{
		const FString Dir = FString(VELMORA_TEST_BINARY_DIR) + TEXT("CoreTestTmp/files/");
		ASSERT_TRUE(FPaths::MakeDirectoryTree(Dir));
		struct FCase
		{
			std::string Bytes;
			std::u16string Expected;
		};
		// Byte order marks choose the encoding and are not part of the text; without one the bytes
		// are read as UTF-8. A broken sequence or an odd last byte becomes U+FFFD instead of
		// failing the load. Strings with zero bytes carry an explicit length, as they would
		// otherwise end early.
		const FCase Cases[] = {
			{"plain", u"plain"},
			{"\xEF\xBB\xBF\xCE\x9C", u"Μ"},
			{std::string("\xFF\xFE\x9C\x03" "A\0", 6), u"ΜA"},
			{std::string("\xFE\xFF\x03\x9C\0A", 6), u"ΜA"},
			{std::string("\xFF\xFE" "A\0B", 5), u"A\uFFFD"},
			{"bad\xC3", u"bad\uFFFD"},
			{"", u""},
		};
		int32 N = 0;
		for (const FCase& C : Cases)
		{
			// Each case has its own file. N has moved on by the time a failure prints it, so the
			// first case shows as 1.
			const FString Path = Dir + FString::Printf(TEXT("text%d.txt"), N++);
			ASSERT_TRUE(FFileHelper::SaveArrayToFile(reinterpret_cast<const uint8*>(C.Bytes.data()), static_cast<int64>(C.Bytes.size()), *Path));
			FString Text = TEXT("stale");
			ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
			EXPECT_EQ(Text.GetStdString(), C.Expected) << N;
		}
		FString Untouched = TEXT("keep");
		TArray<uint8> Bytes{1, 2};
		// A failed load must not touch the output, so callers may keep defaults in it.
		EXPECT_FALSE(FFileHelper::LoadFileToString(Untouched, *(Dir + TEXT("absent.txt"))));
		EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, *(Dir + TEXT("absent.bin"))));
		EXPECT_FALSE(FFileHelper::LoadFileToArray(Bytes, *Dir)); // a folder is not a file
		EXPECT_EQ(Untouched.ToUTF8(), "keep");
		EXPECT_EQ(Bytes.Num(), 2);

		const FString Saved = Dir + TEXT("deeper/still/saved.txt");
		// The same file is rewritten in each encoding, and the loader has to recognise it from the
		// content alone. The path also has subfolders that the save must create when they are
		// missing.
		for (const auto Encoding : {FFileHelper::EEncodingOptions::AutoDetect, FFileHelper::EEncodingOptions::ForceUTF8,
				 FFileHelper::EEncodingOptions::ForceUnicode})
		{
			ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("Οδός 1")), Saved, Encoding));
			FString Back;
			ASSERT_TRUE(FFileHelper::LoadFileToString(Back, Saved));
			EXPECT_EQ(Back.GetStdString(), std::u16string(u"Οδός 1"));
		}
		EXPECT_TRUE(FPaths::FileExists(Saved));
		EXPECT_FALSE(FPaths::FileExists(Dir));
		EXPECT_TRUE(FPaths::DirectoryExists(Dir));
	}

	// A FIFO, a device or a folder where a content file belongs reads as missing
	// with a warning naming the path, and never waits for a writer. Each read
	// runs under a short watchdog; on timeout the watchdog opens the FIFO's write
	// end so that the stuck read can finish and the test can fail cleanly.
	TEST(FileHelper, SpecialFilesReadAsMissingWithoutBlocking)
	{
		const std::string Dir = std::string(VELMORA_TEST_BINARY_DIR) + "CoreTestTmp/special/";
		ASSERT_TRUE(FPaths::MakeDirectoryTree(FString(Dir)));
		const std::string Fifo = Dir + "Route.json";
		::unlink(Fifo.c_str());
		// mkfifo fails if the name already exists, which is why a FIFO left by an earlier run is
		// removed first.
		ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
		struct FCase
		{
			std::string Path;
			const char* Kind;
		};
		// Kind is the wording expected in the warning. /dev/zero never reaches an end, so a loader
		// that reads until the end of the file would not return.
		const FCase Cases[] = {
			{Fifo, "a FIFO"},
			{"/dev/zero", "a character device"},
			{Dir, "a folder"},
		};
		for (const FCase& Case : Cases)
		{
			for (const bool bText : {false, true})
			{
				// A new capture for each read keeps the count below to the warnings of that read
				// alone.
				FLogCapture Capture(true);
				auto Read = std::async(std::launch::async, [&Case, bText] {
					const FString Path(Case.Path.c_str());
					if (bText)
					{
						FString Text;
						return FFileHelper::LoadFileToString(Text, *Path);
					}
					TArray<uint8> Bytes;
					return FFileHelper::LoadFileToArray(Bytes, *Path);
				});
				if (Read.wait_for(std::chrono::seconds(5)) != std::future_status::ready)
				{
					ADD_FAILURE() << Case.Path << " blocked the read";
					const int Writer = ::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK);
					Read.wait();
					::close(Writer);
					continue;
				}
				EXPECT_FALSE(Read.get()) << Case.Path;
				const FString Expected = FString::Printf(TEXT("File: %s is %s, not a regular file; read as missing"),
					*FString(Case.Path.c_str()), *FString(Case.Kind));
				EXPECT_EQ(Capture.Count(Expected), 1) << Case.Path << (bText ? " as text" : " as bytes");
			}
		}
		::unlink(Fifo.c_str());
	}
}
