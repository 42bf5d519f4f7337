/*
 * Turns key codes into names and kinds and back, through one table built from the same key list as
 * EKeyCode, so that a code is its own index. Names are found by a linear search; the kind tests
 * read a single entry.
 */
#include "Engine/Framework/InputCore.h"

namespace
{
	enum EKeyKind : uint8
	{
		K, // keyboard
		M, // mouse button
		W, // mouse wheel step
		A, // mouse axis
		G, // gamepad button
		S, // gamepad axis
	};

	struct FKeyInfo
	{
		const TCHAR* Name;
		EKeyKind Kind;
	};

	const FKeyInfo KeyInfos[] = {
		{TEXT("Invalid"), K},
#define VELMORA_KEY_INFO(Name, Kind) {TEXT(#Name), Kind},
		VELMORA_FOR_EACH_KEY(VELMORA_KEY_INFO)
#undef VELMORA_KEY_INFO
	};
	static_assert(sizeof(KeyInfos) / sizeof(KeyInfos[0]) == static_cast<std::size_t>(EKeyCode::Count));

	const FKeyInfo& Info(EKeyCode Code)
	{
		const std::size_t Index = static_cast<std::size_t>(Code);
		// A code past the end reads entry 0 instead of running off the table.
		return KeyInfos[Index < static_cast<std::size_t>(EKeyCode::Count) ? Index : 0];
	}
}

FKey::FKey(const FName& KeyName)
{
	for (uint16 I = 1; I < static_cast<uint16>(EKeyCode::Count); ++I)
	{
		if (FName(KeyInfos[I].Name) == KeyName)
		{
			Code = static_cast<EKeyCode>(I);
			return;
		}
	}
}

FName FKey::GetFName() const
{
	return IsValid() ? FName(Info(Code).Name) : FName(TEXT("None"));
}

bool FKey::IsMouseButton() const
{
	const EKeyKind Kind = Info(Code).Kind;
	return IsValid() && (Kind == M || Kind == W);
}

bool FKey::IsGamepadKey() const
{
	const EKeyKind Kind = Info(Code).Kind;
	return IsValid() && (Kind == G || Kind == S);
}

bool FKey::IsAxis1D() const
{
	const EKeyKind Kind = Info(Code).Kind;
	return IsValid() && (Kind == S || Kind == A);
}

bool FKey::IsKeyboardKey() const
{
	// The IsValid test matters here: entry 0, the invalid key, is listed with kind K.
	return IsValid() && Info(Code).Kind == K;
}

IPlatformInputDeviceMapper& IPlatformInputDeviceMapper::Get()
{
	static IPlatformInputDeviceMapper Mapper;
	return Mapper;
}
