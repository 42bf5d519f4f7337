/*
 * Holds the global engine object and its four fonts. Each getter builds its font on the first call
 * and keeps it in a function-local static, so later calls return the same object.
 */
#include "Engine/Framework/Engine.h"

namespace
{
	UEngine GDefaultEngine;

	UFont* MakeFont(const TCHAR* Name, int32 Size)
	{
		UFont* Font = NewObject<UFont>(nullptr, FName(Name));
		Font->LegacyFontSize = Size;
		return Font;
	}
}

UEngine* GEngine = &GDefaultEngine;

UFont* UEngine::GetTinyFont() const
{
	static UFont* Font = MakeFont(TEXT("TinyFont"), 10);
	return Font;
}

UFont* UEngine::GetSmallFont() const
{
	static UFont* Font = MakeFont(TEXT("SmallFont"), 10);
	return Font;
}

UFont* UEngine::GetMediumFont() const
{
	static UFont* Font = MakeFont(TEXT("MediumFont"), 14);
	return Font;
}

UFont* UEngine::GetLargeFont() const
{
	static UFont* Font = MakeFont(TEXT("LargeFont"), 20);
	return Font;
}
