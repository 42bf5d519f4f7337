#pragma once

// Whole-file reading and writing.
//  - Loading fails (false, no message) when the file is missing or unreadable.
//  - Text: a UTF-8, UTF-16LE or UTF-16BE byte-order mark selects the encoding; without one the
//    bytes are UTF-8. Decoding is lenient: invalid sequences become U+FFFD.
//  - Saving is atomic: the data goes to a temporary file in the same folder, which is synced
//    and then renamed over the target (the folder is synced too). A crash leaves the complete
//    old file or the complete new one. Missing parent folders are created.

#include "Engine/Core/Array.h"
#include "Engine/Core/String.h"

struct FFileHelper
{
	enum class EEncodingOptions
	{
		AutoDetect,          // UTF-8 without a byte-order mark
		ForceAnsi,           // same as AutoDetect (UTF-8 is this program's only 8-bit text)
		ForceUnicode,        // UTF-16LE with a byte-order mark
		ForceUTF8,           // UTF-8 with a byte-order mark
		ForceUTF8WithoutBOM, // UTF-8 without a byte-order mark
	};

	static bool LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags = 0);
	static bool LoadFileToArray(TArray<uint8>& Result, const FString& Filename) { return LoadFileToArray(Result, *Filename); }
	static bool LoadFileToString(FString& Result, const TCHAR* Filename, uint32 Flags = 0);
	static bool LoadFileToString(FString& Result, const FString& Filename) { return LoadFileToString(Result, *Filename); }
	// Decodes text bytes by the rules above (used by LoadFileToString).
	static void BufferToString(FString& Result, const uint8* Buffer, int32 Size);

	static bool SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename);
	static bool SaveArrayToFile(const uint8* Data, int64 Size, const TCHAR* Filename);
	static bool SaveStringToFile(const FString& String, const TCHAR* Filename,
		EEncodingOptions Encoding = EEncodingOptions::AutoDetect);
	static bool SaveStringToFile(const FString& String, const FString& Filename,
		EEncodingOptions Encoding = EEncodingOptions::AutoDetect)
	{
		return SaveStringToFile(String, *Filename, Encoding);
	}
};
