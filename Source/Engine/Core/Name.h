#pragma once

// FName: a name compared without regard to ASCII case ("Bold" == "bold").
// It keeps the spelling it was made with for display.

#include "Engine/Core/String.h"

class FName
{
public:
	FName() = default;
	FName(const TCHAR* Text) : Str(Text) {}
	explicit FName(const FString& Text) : Str(Text) {}
	explicit FName(const char* Utf8) : Str(Utf8) {}

	FString ToString() const { return Str; }
	void ToString(FString& Out) const { Out = Str; }
	bool IsNone() const { return Str.IsEmpty() || Str.Equals(TEXT("None"), ESearchCase::IgnoreCase); }
	bool IsValid() const { return true; }

	friend bool operator==(const FName& A, const FName& B) { return A.Str == B.Str; }
	friend bool operator!=(const FName& A, const FName& B) { return !(A == B); }
	friend bool operator<(const FName& A, const FName& B) { return A.Str < B.Str; }
	friend uint32 GetTypeHash(const FName& N) { return GetTypeHash(N.Str); }
	// Case-sensitive comparison of the spelling.
	bool IsEqual(const FName& Other, ESearchCase::Type Case = ESearchCase::IgnoreCase) const
	{
		return Str.Equals(Other.Str, Case);
	}

private:
	FString Str;
};

inline const FName NAME_None;
