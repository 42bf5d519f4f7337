#pragma once

// Whole-buffer compression on libdeflate.
// UncompressMemory succeeds only when the stream is valid (CRC included) and inflates to
// exactly UncompressedSize bytes: one byte more or less fails. Bytes after the end of the
// gzip member are ignored, as zlib's gunzip does.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"

inline const FName NAME_Gzip(TEXT("Gzip"));
inline const FName NAME_Zlib(TEXT("Zlib"));
inline const FName NAME_Deflate(TEXT("Deflate")); // raw deflate, no header

enum ECompressionFlags
{
	COMPRESS_NoFlags = 0,
	COMPRESS_BiasMemory = 1,
	COMPRESS_BiasSpeed = 2,
};

struct FCompression
{
	static bool UncompressMemory(FName FormatName, void* UncompressedBuffer, int32 UncompressedSize,
		const void* CompressedBuffer, int32 CompressedSize, ECompressionFlags Flags = COMPRESS_NoFlags,
		int32 CompressionData = 0);

	// As UncompressMemory, and tells how many bytes of the input the stream took
	// (the rest, if any, follows the end of the stream).
	static bool UncompressMemory(FName FormatName, void* UncompressedBuffer, int32 UncompressedSize,
		const void* CompressedBuffer, int32 CompressedSize, int32& OutCompressedBytesUsed);

	// Compresses into CompressedBuffer (CompressedSize in: room, out: bytes written). Level 6.
	static bool CompressMemory(FName FormatName, void* CompressedBuffer, int32& CompressedSize,
		const void* UncompressedBuffer, int32 UncompressedSize, ECompressionFlags Flags = COMPRESS_NoFlags,
		int32 CompressionData = 0);
	// Enough room for any input of UncompressedSize bytes.
	static int32 CompressMemoryBound(FName FormatName, int32 UncompressedSize, ECompressionFlags Flags = COMPRESS_NoFlags,
		int32 CompressionData = 0);
};
