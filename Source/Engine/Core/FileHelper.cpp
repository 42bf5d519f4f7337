/*
 * Moves whole files between disk and memory with POSIX calls and converts between file bytes and
 * UTF-16 text. Text loads go through LoadFileToArray and then BufferToString; the saving functions
 * all funnel through the pointer form of SaveArrayToFile into SaveAtomically. A load fills the
 * caller's result only once reading has succeeded, so a failed one leaves it untouched.
 */
#include "Engine/Core/FileHelper.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogFile, Log, All)

namespace
{
	// The returned words complete the "is %s" part of LoadFileToArray's warning.
	const TCHAR* DescribeFileType(mode_t Mode)
	{
		if (S_ISFIFO(Mode)) { return TEXT("a FIFO"); }
		if (S_ISCHR(Mode)) { return TEXT("a character device"); }
		if (S_ISBLK(Mode)) { return TEXT("a block device"); }
		if (S_ISSOCK(Mode)) { return TEXT("a socket"); }
		if (S_ISDIR(Mode)) { return TEXT("a folder"); }
		return TEXT("a special file");
	}

	bool WriteAll(int Fd, const uint8* Data, int64 Size)
	{
		while (Size > 0)
		{
			// write may take fewer bytes than asked, so the loop advances by N. Requests are
			// capped at 1 GiB: a 2.5 GiB buffer needs at least three.
			const ssize_t N = write(Fd, Data, static_cast<size_t>(Size > (1 << 30) ? (1 << 30) : Size));
			if (N < 0)
			{
				// A signal arrived before anything was written; the same range is tried again.
				if (errno == EINTR) { continue; }
				return false;
			}
			Data += N;
			Size -= N;
		}
		return true;
	}

	// Makes the rename itself durable. Failures are not reported, as the new file is already in
	// place by then.
	void SyncFolder(const std::string& Folder)
	{
		const int Fd = open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (Fd >= 0)
		{
			fsync(Fd);
			close(Fd);
		}
	}

	// Temporary file beside Target, synced, renamed over it, then the folder synced.
	bool SaveAtomically(const uint8* Data, int64 Size, const FString& Target)
	{
		const std::string Path = Target.ToUTF8();
		// "a/b.ini" gives the folder "a"; a bare "b.ini" gives an empty one, which SyncFolder
		// opens as ".".
		const std::size_t Slash = Path.rfind('/');
		const std::string Folder = Slash == std::string::npos ? std::string() : Path.substr(0, Slash);
		if (!Folder.empty()) { FPaths::MakeDirectoryTree(FString(Folder)); }
		// The process id in the name lets a later run tell a dead writer's leftovers apart.
		std::string Temp = Path + ".tmp." + std::to_string(getpid()) + ".XXXXXX";
		// mkostemp replaces the X's inside Temp, so the rename and unlink below see the real name.
		const int Fd = mkostemp(Temp.data(), O_CLOEXEC);
		if (Fd < 0) { return false; }
		// mkostemp creates 0600; settings and logs are the user's own, readable like others.
		fchmod(Fd, 0644);
		// The data must be synced before the rename, or a crash could leave the target's name on
		// incomplete contents.
		bool bOk = WriteAll(Fd, Data, Size) && fsync(Fd) == 0;
		// close comes first in the expression so that the descriptor is released after a failed
		// write too.
		bOk = (close(Fd) == 0) && bOk;
		if (bOk) { bOk = rename(Temp.c_str(), Path.c_str()) == 0; }
		if (!bOk)
		{
			unlink(Temp.c_str());
			return false;
		}
		SyncFolder(Folder);
		return true;
	}
}

bool FFileHelper::LoadFileToArray(TArray<uint8>& Result, const TCHAR* Filename, uint32 Flags)
{
	(void)Flags;
	const std::string Path = StringConv::ToUtf8(Filename);
	// Opened without blocking: a FIFO in place of a file would otherwise wait in
	// open() for a writer that never comes. Only a regular file is read; anything
	// else counts as missing.
	const int Fd = open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
	if (Fd < 0) { return false; }
	struct stat St;
	if (fstat(Fd, &St) != 0)
	{
		close(Fd);
		return false;
	}
	if (!S_ISREG(St.st_mode))
	{
		UE_LOG(LogFile, Warning, TEXT("File: %s is %s, not a regular file; read as missing"), Filename,
			DescribeFileType(St.st_mode));
		close(Fd);
		return false;
	}
	// TArray counts in int32, so 2147483647 bytes is the largest size accepted.
	if (St.st_size > INT32_MAX)
	{
		close(Fd);
		return false;
	}
	// Non-blocking mode was only wanted for open(); the reads below use ordinary blocking mode.
	fcntl(Fd, F_SETFL, fcntl(Fd, F_GETFL) & ~O_NONBLOCK);
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(static_cast<int32>(St.st_size));
	int64 Done = 0;
	bool bOk = true;
	while (Done < St.st_size)
	{
		const ssize_t N = read(Fd, Bytes.GetData() + Done, static_cast<size_t>(St.st_size - Done));
		if (N < 0)
		{
			if (errno == EINTR) { continue; }
			bOk = false;
			break;
		}
		if (N == 0) { break; } // shrank while reading
		Done += N;
	}
	close(Fd);
	if (!bOk) { return false; }
	// Cuts off the uninitialised tail: if 100 bytes were expected and 60 arrived, Num becomes 60.
	Bytes.SetNum(static_cast<int32>(Done));
	Result = std::move(Bytes);
	return true;
}

void FFileHelper::BufferToString(FString& Result, const uint8* Buffer, int32 Size)
{
	std::u16string Text;
	if (Size >= 2 && ((Buffer[0] == 0xFF && Buffer[1] == 0xFE) || (Buffer[0] == 0xFE && Buffer[1] == 0xFF)))
	{
		const bool bLittle = Buffer[0] == 0xFF;
		// The bytes FF FE 41 00 give one unit, 0x41 | (0x00 << 8) = 'A'; FE FF 00 41 gives the
		// same through the other branch.
		const int32 Units = (Size - 2) / 2;
		Text.resize(static_cast<std::size_t>(Units));
		for (int32 I = 0; I < Units; ++I)
		{
			const uint8 A = Buffer[2 + 2 * I], B = Buffer[3 + 2 * I];
			Text[static_cast<std::size_t>(I)] = static_cast<char16_t>(bLittle ? (A | (B << 8)) : ((A << 8) | B));
		}
		if ((Size - 2) % 2 != 0) { Text.push_back(u'\xFFFD'); } // a dangling half unit
	}
	else
	{
		int32 Start = 0;
		// The mark is skipped so that it does not turn up as a character at the start of the text.
		if (Size >= 3 && Buffer[0] == 0xEF && Buffer[1] == 0xBB && Buffer[2] == 0xBF) { Start = 3; }
		StringConv::AppendUtf8ToUtf16(Text, reinterpret_cast<const char*>(Buffer) + Start, static_cast<std::size_t>(Size - Start));
	}
	Result = FString(std::move(Text));
}

bool FFileHelper::LoadFileToString(FString& Result, const TCHAR* Filename, uint32 Flags)
{
	TArray<uint8> Bytes;
	if (!LoadFileToArray(Bytes, Filename, Flags)) { return false; }
	BufferToString(Result, Bytes.GetData(), Bytes.Num());
	return true;
}

bool FFileHelper::SaveArrayToFile(const TArray<uint8>& Array, const TCHAR* Filename)
{
	return SaveArrayToFile(Array.GetData(), Array.Num(), Filename);
}

bool FFileHelper::SaveArrayToFile(const uint8* Data, int64 Size, const TCHAR* Filename)
{
	// Null Data is accepted with Size 0, which writes an empty file.
	if (!Filename || !*Filename || Size < 0 || (Size > 0 && !Data)) { return false; }
	return SaveAtomically(Data, Size, FString(Filename));
}

bool FFileHelper::SaveStringToFile(const FString& String, const TCHAR* Filename, EEncodingOptions Encoding)
{
	std::string Bytes;
	switch (Encoding)
	{
	case EEncodingOptions::ForceUnicode:
		Bytes.reserve(2 + 2 * static_cast<std::size_t>(String.Len()));
		Bytes.push_back(static_cast<char>(0xFF));
		Bytes.push_back(static_cast<char>(0xFE));
		for (TCHAR C : String)
		{
			// Low byte first: U+20AC is stored as AC 20. Surrogate pairs pass through as their two
			// units.
			Bytes.push_back(static_cast<char>(C & 0xFF));
			Bytes.push_back(static_cast<char>(C >> 8));
		}
		break;
	case EEncodingOptions::ForceUTF8:
		Bytes = "\xEF\xBB\xBF" + String.ToUTF8();
		break;
	default:
		Bytes = String.ToUTF8();
		break;
	}
	return SaveArrayToFile(reinterpret_cast<const uint8*>(Bytes.data()), static_cast<int64>(Bytes.size()), Filename);
}
