#pragma once

#include "Engine/Core/CoreTypes.h"

struct FPlatformTime
{
	// Seconds from a fixed point (monotonic clock).
	static double Seconds();
	static uint64 Cycles64(); // nanoseconds, monotonic
	static double GetSecondsPerCycle64() { return 1e-9; }
};
