/*
 * Opens web addresses through xdg-open and offers small process helpers. LaunchURL joins the
 * address and its parameters, validates the result, and passes it either to the installed hook or
 * to SpawnDetached. The hook is shared state behind a mutex, and no program is started while it is
 * set.
 */
#include "Engine/Core/PlatformProcess.h"

#include "Engine/Core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
	std::mutex& HookMutex()
	{
		static std::mutex M;
		return M;
	}

	FPlatformProcess::FLaunchURLHook& Hook()
	{
		static FPlatformProcess::FLaunchURLHook H;
		return H;
	}

	// Starts xdg-open <Url> as a grandchild that init adopts, so nothing waits for the browser
	// and no zombie is left. Only the short-lived middle child is waited for.
	// The opener's full path, found before forking so the children only make plain system calls.
	std::string FindOpener()
	{
		const char* Path = std::getenv("PATH");
		std::string Dirs = Path && *Path ? Path : "/usr/local/bin:/usr/bin:/bin";
		std::size_t Start = 0;
		while (Start <= Dirs.size())
		{
			std::size_t End = Dirs.find(':', Start);
			if (End == std::string::npos) { End = Dirs.size(); }
			const std::string Dir = Dirs.substr(Start, End - Start);
			// Empty and relative PATH entries are skipped, so the opener never depends on the
			// working folder.
			if (!Dir.empty() && Dir[0] == '/')
			{
				const std::string Candidate = Dir + "/xdg-open";
				if (access(Candidate.c_str(), X_OK) == 0) { return Candidate; }
			}
			// When no ':' is left, End equals the length, so Start passes it and the loop ends.
			Start = End + 1;
		}
		return std::string();
	}

	bool SpawnDetached(const std::string& Url)
	{
		const std::string Opener = FindOpener();
		if (Opener.empty())
		{
			return false;
		}
		const char* const Argv[] = {Opener.c_str(), Url.c_str(), nullptr};
		const pid_t Middle = fork();
		if (Middle < 0)
		{
			return false;
		}
		if (Middle == 0)
		{
			// A new session detaches the opener from our terminal, so signals such as Ctrl+C there
			// do not reach it.
			setsid();
			const pid_t Opener = fork();
			if (Opener == 0)
			{
				const int Null = open("/dev/null", O_RDWR);
				if (Null >= 0)
				{
					dup2(Null, 0);
					dup2(Null, 1);
					dup2(Null, 2);
				}
				// No descriptor of ours (windows, GPU, log file) goes to the browser.
				close_range(3, ~0u, 0);
				// The address travels as one argument with no shell between, so characters such as
				// '&' or ';' keep their plain meaning. execv returns only on failure.
				execv(Argv[0], const_cast<char* const*>(Argv));
				_exit(127);
			}
			// _exit skips the exit handlers and stdio flushing inherited from the parent, which
			// would otherwise run twice. The code reports only whether the second fork worked; a
			// failed execv is not seen by the caller.
			_exit(Opener < 0 ? 1 : 0);
		}
		int Status = 0;
		// A signal can interrupt the wait, which is then repeated so that the middle child is
		// reaped.
		while (waitpid(Middle, &Status, 0) < 0 && errno == EINTR)
		{
		}
		return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
	}
}

bool FPlatformProcess::IsLaunchableURL(const FString& URL)
{
	const bool bHttp = URL.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) && URL.Len() > 7;
	const bool bHttps = URL.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) && URL.Len() > 8;
	if (!bHttp && !bHttps)
	{
		return false;
	}
	for (TCHAR C : URL)
	{
		if (C <= 0x20 || C == 0x7F)
		{
			return false;
		}
	}
	return true;
}

bool FPlatformProcess::LaunchURL(const TCHAR* URL, const TCHAR* Parms, FString* Error)
{
	FString Full(URL);
	if (Parms) { Full += Parms; }
	if (Error) { Error->Reset(); }
	// The check runs on the joined text, so a blank or control character in Parms is refused too.
	if (!IsLaunchableURL(Full))
	{
		if (Error) { *Error = TEXT("Only http:// and https:// addresses can be opened"); }
		return false;
	}
	{
		std::lock_guard<std::mutex> Lock(HookMutex());
		if (Hook())
		{
			Hook()(Full);
			return true;
		}
	}
	if (!SpawnDetached(Full.ToUTF8()))
	{
		if (Error) { *Error = TEXT("Could not start xdg-open (is it installed?)"); }
		return false;
	}
	return true;
}

void FPlatformProcess::SetLaunchURLHook(FLaunchURLHook InHook)
{
	std::lock_guard<std::mutex> Lock(HookMutex());
	Hook() = std::move(InHook);
}

void FPlatformProcess::Sleep(float Seconds)
{
	// Zero, negative and NaN values return at once.
	if (Seconds > 0.0f)
	{
		std::this_thread::sleep_for(std::chrono::duration<double>(Seconds));
	}
}

uint32 FPlatformProcess::GetCurrentProcessId() { return static_cast<uint32>(getpid()); }
