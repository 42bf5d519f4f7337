#pragma once

#include "Engine/Core/CoreTypes.h"

struct FCrc
{
	// The standard CRC-32 (the one of gzip and PNG), continued from Crc.
	static uint32 MemCrc32(const void* Data, int32 Length, uint32 Crc = 0);
};
