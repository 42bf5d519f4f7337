/*
 * Compresses and inflates whole buffers in gzip, zlib or raw deflate form, chosen by format name.
 * Each thread keeps its own libdeflate compressor and decompressor, so calls need no lock and do
 * not allocate one each time. Callers size the output with CompressMemoryBound, compress, and must
 * remember the original size, because UncompressMemory requires it exactly. The flags and the
 * extra data argument have no effect.
 */
#include "Engine/Core/Compression.h"

#include <libdeflate.h>

#include <memory>

namespace
{
	// Lets unique_ptr release the C handle with libdeflate's own function when the thread ends.
	struct FDecompressorDeleter
	{
		void operator()(libdeflate_decompressor* D) const { libdeflate_free_decompressor(D); }
	};
	struct FCompressorDeleter
	{
		void operator()(libdeflate_compressor* C) const { libdeflate_free_compressor(C); }
	};

	// One decompressor per thread, made on first use.
	libdeflate_decompressor* ThreadDecompressor()
	{
		thread_local std::unique_ptr<libdeflate_decompressor, FDecompressorDeleter> D(libdeflate_alloc_decompressor());
		// Ownership stays with the thread's unique_ptr, so callers must not free the handle or
		// pass it to another thread. It is null when allocation failed.
		return D.get();
	}

	libdeflate_compressor* ThreadCompressor()
	{
		thread_local std::unique_ptr<libdeflate_compressor, FCompressorDeleter> C(libdeflate_alloc_compressor(6));
		return C.get();
	}
}

bool FCompression::UncompressMemory(FName FormatName, void* UncompressedBuffer, int32 UncompressedSize,
	const void* CompressedBuffer, int32 CompressedSize, ECompressionFlags Flags, int32 CompressionData)
{
	(void)Flags;
	(void)CompressionData;
	// Passing an int32 variable selects the overload that reports consumed bytes; the count is
	// then dropped.
	int32 Used = 0;
	return UncompressMemory(FormatName, UncompressedBuffer, UncompressedSize, CompressedBuffer, CompressedSize, Used);
}

bool FCompression::UncompressMemory(FName FormatName, void* UncompressedBuffer, int32 UncompressedSize,
	const void* CompressedBuffer, int32 CompressedSize, int32& OutCompressedBytesUsed)
{
	// Zeroed first, so every failure reports no bytes used.
	OutCompressedBytesUsed = 0;
	// A null buffer is accepted only with size 0. Negative sizes are refused before the casts to
	// size_t would make them huge.
	if (UncompressedSize < 0 || CompressedSize < 0 || (UncompressedSize > 0 && !UncompressedBuffer)
		|| (CompressedSize > 0 && !CompressedBuffer))
	{
		return false;
	}
	libdeflate_decompressor* D = ThreadDecompressor();
	if (!D)
	{
		return false;
	}
	size_t ActualIn = 0;
	size_t ActualOut = 0;
	libdeflate_result Result;
	if (FormatName == NAME_Gzip)
	{
		// Asking for the consumed input size is what lets bytes after the member through.
		Result = libdeflate_gzip_decompress_ex(D, CompressedBuffer, static_cast<size_t>(CompressedSize), UncompressedBuffer,
			static_cast<size_t>(UncompressedSize), &ActualIn, &ActualOut);
	}
	else if (FormatName == NAME_Zlib)
	{
		Result = libdeflate_zlib_decompress_ex(D, CompressedBuffer, static_cast<size_t>(CompressedSize), UncompressedBuffer,
			static_cast<size_t>(UncompressedSize), &ActualIn, &ActualOut);
	}
	else if (FormatName == NAME_Deflate)
	{
		// Raw deflate carries no checksum, so only the stream's structure and its output size can
		// reveal damage here.
		Result = libdeflate_deflate_decompress_ex(D, CompressedBuffer, static_cast<size_t>(CompressedSize),
			UncompressedBuffer, static_cast<size_t>(UncompressedSize), &ActualIn, &ActualOut);
	}
	else
	{
		return false;
	}
	// Given a place to store the output size, libdeflate reports success for short output too, so
	// the size must be compared here.
	if (Result != LIBDEFLATE_SUCCESS || ActualOut != static_cast<size_t>(UncompressedSize))
	{
		return false;
	}
	OutCompressedBytesUsed = static_cast<int32>(ActualIn);
	return true;
}

bool FCompression::CompressMemory(FName FormatName, void* CompressedBuffer, int32& CompressedSize,
	const void* UncompressedBuffer, int32 UncompressedSize, ECompressionFlags Flags, int32 CompressionData)
{
	(void)Flags;
	(void)CompressionData;
	if (CompressedSize < 0 || UncompressedSize < 0 || !CompressedBuffer || (UncompressedSize > 0 && !UncompressedBuffer))
	{
		return false;
	}
	libdeflate_compressor* C = ThreadCompressor();
	if (!C)
	{
		return false;
	}
	size_t Written = 0;
	if (FormatName == NAME_Gzip)
	{
		Written = libdeflate_gzip_compress(C, UncompressedBuffer, static_cast<size_t>(UncompressedSize), CompressedBuffer,
			static_cast<size_t>(CompressedSize));
	}
	else if (FormatName == NAME_Zlib)
	{
		Written = libdeflate_zlib_compress(C, UncompressedBuffer, static_cast<size_t>(UncompressedSize), CompressedBuffer,
			static_cast<size_t>(CompressedSize));
	}
	else if (FormatName == NAME_Deflate)
	{
		Written = libdeflate_deflate_compress(C, UncompressedBuffer, static_cast<size_t>(UncompressedSize), CompressedBuffer,
			static_cast<size_t>(CompressedSize));
	}
	// libdeflate returns 0 when the result does not fit. An unknown format also ends here, because
	// Written keeps its initial 0.
	if (Written == 0)
	{
		return false;
	}
	// Replaces the caller's room with the real length, on success only; reset it to the buffer's
	// capacity before reusing the variable.
	CompressedSize = static_cast<int32>(Written);
	return true;
}

int32 FCompression::CompressMemoryBound(FName FormatName, int32 UncompressedSize, ECompressionFlags Flags, int32 CompressionData)
{
	(void)Flags;
	(void)CompressionData;
	// Not checked for null, since the libdeflate bound functions accept a null compressor.
	libdeflate_compressor* C = ThreadCompressor();
	// A negative size counts as 0.
	const size_t N = UncompressedSize > 0 ? static_cast<size_t>(UncompressedSize) : 0;
	size_t Bound = 0;
	if (FormatName == NAME_Zlib) { Bound = libdeflate_zlib_compress_bound(C, N); }
	else if (FormatName == NAME_Deflate) { Bound = libdeflate_deflate_compress_bound(C, N); }
	else { Bound = libdeflate_gzip_compress_bound(C, N); }
	// The bound can exceed int32 for inputs near 2 GB, so it is capped at 2147483647.
	return Bound > 0x7fffffff ? 0x7fffffff : static_cast<int32>(Bound);
}
