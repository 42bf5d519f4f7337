/*
 * Reads the steady clock as seconds or nanoseconds, so intervals are unaffected by changes to the
 * system date.
 */
#include "Engine/Core/PlatformTime.h"

#include <chrono>

double FPlatformTime::Seconds()
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint64 FPlatformTime::Cycles64()
{
	return static_cast<uint64>(
		std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}
