#pragma once

// FText: display text. Here it is a thin wrapper of FString (no localisation tables).

#include "Engine/Core/String.h"

class FText
{
public:
	FText() = default;

	static FText FromString(const FString& Source) { FText T; T.Str = Source; return T; }
	static FText FromString(FString&& Source) { FText T; T.Str = std::move(Source); return T; }
	static const FText& GetEmpty() { static const FText Empty; return Empty; }
	static FText AsNumber(int32 Value) { return FromString(FString::FromInt(Value)); }

	const FString& ToString() const { return Str; }
	bool IsEmpty() const { return Str.IsEmpty(); }
	bool EqualTo(const FText& Other) const { return Str.Equals(Other.Str); }

private:
	FString Str;
};
