/*
 * Packs generated bytes with gzip and unpacks them again under exact, wrong and damaged
 * conditions, then checks CRC-32 against its known check value. The gzip tests share two helpers,
 * one making repeatable input and one returning a stream trimmed to its real length.
 */
#include "Engine/Core/Array.h"
#include "Engine/Core/Compression.h"
#include "Engine/Core/Crc.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// In each run of 40 bytes the first 20 follow a short pattern and the rest are pseudo-random,
	// so the packer meets both compressible and incompressible data. The fixed seed makes the
	// bytes the same in every run.
	std::vector<uint8> Sample(int32 Size)
	{
		std::vector<uint8> Data(static_cast<std::size_t>(Size));
		uint32 Seed = 7;
		for (int32 I = 0; I < Size; ++I)
		{
			Seed = Seed * 1103515245u + 12345u;
			Data[static_cast<std::size_t>(I)] = static_cast<uint8>((I % 40 < 20) ? (I % 7) : (Seed >> 24));
		}
		return Data;
	}

	std::vector<uint8> Gzip(const std::vector<uint8>& Raw)
	{
		// Size goes in as the buffer's capacity, taken from the worst-case bound, and comes back
		// as the bytes written; the resize then drops the unused tail.
		std::vector<uint8> Packed(static_cast<std::size_t>(FCompression::CompressMemoryBound(NAME_Gzip, static_cast<int32>(Raw.size()))));
		int32 Size = static_cast<int32>(Packed.size());
		EXPECT_TRUE(FCompression::CompressMemory(NAME_Gzip, Packed.data(), Size, Raw.data(), static_cast<int32>(Raw.size())));
		Packed.resize(static_cast<std::size_t>(Size));
		return Packed;
	}

	// Inflation succeeds only for a valid stream that yields exactly the size asked for.
	TEST(Gzip, ExactSizeOnly)
	{
		const std::vector<uint8> Raw = Sample(100000);
		const std::vector<uint8> Packed = Gzip(Raw);
		std::vector<uint8> CorruptCrc = Packed;
		// A gzip stream ends with four CRC bytes and four length bytes, so the sixth byte from the
		// end is the third CRC byte.
		CorruptCrc[CorruptCrc.size() - 6] ^= 0x40; // inside the CRC-32 of the trailer
		std::vector<uint8> CorruptBody = Packed;
		CorruptBody[CorruptBody.size() / 2] ^= 0xFF;
		std::vector<uint8> Trailing = Packed;
		for (uint8 B : {0x00, 0x1F, 0x8B, 0x42}) { Trailing.push_back(B); } // as zlib's gunzip does: ignored
		// Only the last byte of the length field is lost; the compressed data is whole, yet the
		// stream must still be refused.
		const std::vector<uint8> Truncated(Packed.begin(), Packed.end() - 1);

		struct FCase
		{
			const char* Name;
			const std::vector<uint8>* Stream;
			int32 Size;
			bool bOk;
		};
		const FCase Cases[] = {
			{"exact", &Packed, 100000, true},
			{"one byte more asked", &Packed, 100001, false},
			{"one byte less asked", &Packed, 99999, false},
			{"corrupt CRC", &CorruptCrc, 100000, false},
			{"corrupt body", &CorruptBody, 100000, false},
			{"trailing bytes", &Trailing, 100000, true},
			{"truncated", &Truncated, 100000, false},
		};
		for (const FCase& C : Cases)
		{
			// The 16 spare bytes hold 0xEE, so a write just past the requested size changes the
			// byte checked below.
			std::vector<uint8> Out(static_cast<std::size_t>(C.Size) + 16, 0xEE);
			EXPECT_EQ(FCompression::UncompressMemory(NAME_Gzip, Out.data(), C.Size, C.Stream->data(),
						  static_cast<int32>(C.Stream->size())),
				C.bOk)
				<< C.Name;
			if (C.bOk)
			{
				EXPECT_TRUE(std::equal(Raw.begin(), Raw.end(), Out.begin())) << C.Name;
			}
			EXPECT_EQ(Out[static_cast<std::size_t>(C.Size)], 0xEE) << C.Name << ": wrote past the buffer";

			// The form that reports the stream's own length shows what follows it.
			int32 Used = -1;
			EXPECT_EQ(FCompression::UncompressMemory(NAME_Gzip, Out.data(), C.Size, C.Stream->data(),
						  static_cast<int32>(C.Stream->size()), Used),
				C.bOk)
				<< C.Name;
			// For the trailing case this is the length without the four added bytes. A failure
			// must set it to 0, which the starting value of -1 makes visible.
			EXPECT_EQ(Used, C.bOk ? static_cast<int32>(Packed.size()) : 0) << C.Name;
		}
	}

	// Empty input still packs to a real stream, which unpacks to size 0 but not 1. Missing input,
	// an unknown format name and a negative size are refused.
	TEST(Gzip, EmptyAndOtherFormats)
	{
		const std::vector<uint8> Empty;
		const std::vector<uint8> Packed = Gzip(Empty);
		uint8 Dummy = 0;
		EXPECT_TRUE(FCompression::UncompressMemory(NAME_Gzip, &Dummy, 0, Packed.data(), static_cast<int32>(Packed.size())));
		EXPECT_FALSE(FCompression::UncompressMemory(NAME_Gzip, &Dummy, 1, Packed.data(), static_cast<int32>(Packed.size())));
		EXPECT_FALSE(FCompression::UncompressMemory(NAME_Gzip, &Dummy, 0, nullptr, 0));
		EXPECT_FALSE(FCompression::UncompressMemory(FName(TEXT("Oodle")), &Dummy, 0, Packed.data(), static_cast<int32>(Packed.size())));
		EXPECT_FALSE(FCompression::UncompressMemory(NAME_Gzip, &Dummy, -1, Packed.data(), static_cast<int32>(Packed.size())));
	}

	TEST(Crc, StandardCrc32)
	{
		// The length of 9 leaves out the string's terminating zero, which would change the CRC.
		const char Check[] = "123456789";
		EXPECT_EQ(FCrc::MemCrc32(Check, 9), 0xCBF43926u);
		// Continuing from a previous CRC equals one pass.
		EXPECT_EQ(FCrc::MemCrc32(Check + 4, 5, FCrc::MemCrc32(Check, 4)), 0xCBF43926u);
		EXPECT_EQ(FCrc::MemCrc32(Check, 0), 0u);
	}
}
