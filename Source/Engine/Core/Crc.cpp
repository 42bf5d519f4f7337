/*
 * Wraps libdeflate's CRC-32; null or empty input returns Crc unchanged.
 */
#include "Engine/Core/Crc.h"

#include <libdeflate.h>

uint32 FCrc::MemCrc32(const void* Data, int32 Length, uint32 Crc)
{
	if (!Data || Length <= 0)
	{
		return Crc;
	}
	return libdeflate_crc32(Crc, Data, static_cast<size_t>(Length));
}
