/*
 * Reads the user's language from the environment and holds the process-wide exit request. The exit
 * flag and status are atomics, so they can be read and set from different threads without a lock,
 * while the language override is a string and needs its mutex. A forced exit ends the process with
 * the stored status.
 */
#include "Engine/Core/PlatformMisc.h"

#include "Engine/Core/Log.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace
{
	std::atomic<bool> GExitRequested{false};
	std::atomic<int32> GExitStatus{0};

	std::mutex& OverrideMutex()
	{
		static std::mutex M;
		return M;
	}

	FString& LanguageOverride()
	{
		static FString S;
		return S;
	}
}

FString FPlatformMisc::GetEnvironmentVariable(const TCHAR* Name)
{
	const char* Value = std::getenv(StringConv::ToUtf8(Name).c_str());
	return Value ? FString(Value) : FString();
}

FString FPlatformMisc::LocaleToLanguage(const FString& Locale)
{
	FString Name = Locale;
	int32 Cut = INDEX_NONE;
	// The encoding and modifier are cut before the name is compared, so "C.UTF-8" becomes "C" and
	// gives "en".
	if (Name.FindChar(u'.', Cut)) { Name = Name.Left(Cut); }
	if (Name.FindChar(u'@', Cut)) { Name = Name.Left(Cut); }
	Name = Name.TrimStartAndEnd();
	if (Name.IsEmpty() || Name.Equals(TEXT("C")) || Name.Equals(TEXT("POSIX")))
	{
		return TEXT("en");
	}
	return Name.Replace(TEXT("_"), TEXT("-"), ESearchCase::CaseSensitive);
}

FString FPlatformMisc::GetDefaultLanguage()
{
	{
		std::lock_guard<std::mutex> Lock(OverrideMutex());
		// The override is returned as stored, without passing through LocaleToLanguage.
		if (!LanguageOverride().IsEmpty()) { return LanguageOverride(); }
	}
	for (const TCHAR* Variable : {TEXT("LC_ALL"), TEXT("LC_MESSAGES"), TEXT("LANG")})
	{
		const FString Value = GetEnvironmentVariable(Variable);
		// The first non-empty variable decides, even if it is "C": LC_ALL=C with LANG=el_GR gives
		// "en".
		if (!Value.IsEmpty()) { return LocaleToLanguage(Value); }
	}
	return TEXT("en");
}

void FPlatformMisc::SetDefaultLanguageOverride(const FString& Language)
{
	std::lock_guard<std::mutex> Lock(OverrideMutex());
	LanguageOverride() = Language;
}

void FPlatformMisc::RequestExit(bool bForce)
{
	GExitRequested = true;
	if (bForce)
	{
		FLog::Flush();
		std::exit(GExitStatus);
	}
}

bool FPlatformMisc::IsExitRequested() { return GExitRequested; }

void FPlatformMisc::ResetExitRequest()
{
	GExitRequested = false;
	GExitStatus = 0;
}

void FPlatformMisc::SetExitStatus(int32 Status)
{
	// Setting 3 and then 5 leaves 3.
	if (GExitStatus == 0)
	{
		GExitStatus = Status;
	}
}

int32 FPlatformMisc::GetExitStatus() { return GExitStatus; }

bool IsEngineExitRequested() { return GExitRequested; }
