// The interface's fixed texts in English and Greek, the call descriptions and
// the translation of labels from the city files. Plain data: the pawn (toasts,
// directions), the interface and the tests use it without an interface object.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"

#include <cstdio>

// Row Id of the text table in Language (0 English, anything else Greek); "" outside the table.
// The text is stored for the life of the program: copy it to keep or join it.
const FString& UiText(int32 Id, uint8 Language);
// Call description Index (clamped into the table) in Language.
const FString& CallText(int32 Index, uint8 Language);
// The number of call descriptions.
int32 CallCount();
// The heading of credits source block Block (0 city data, 1 buildings, 2 terrain,
// 3 landmarks, 4 engine and libraries) in Language; "" outside 0 to 4.
const FString& CreditsHeading(int32 Block, uint8 Language);
// A label from the city files in the interface language: a whole-label row of
// the table when one equals Text ignoring case, else Text with the parking
// words replaced (case-sensitively).
FString LocalizeLabel(const FString& Text, bool bGreek);
// The same without a copy where none is needed: returns Text itself in English,
// the stored Greek label, or Scratch holding the replaced words.
const FString& LocalizeLabel(const FString& Text, bool bGreek, FString& Scratch);

// Plain ASCII (numbers and their letters) appended to kept storage: no
// allocation once the string has grown to the line's length, so the texts
// built every frame (the interface's lines, the directions) cost none.
inline void AppendAscii(FString& Out, const char* Text)
{
	for (const char* C = Text; *C; ++C)
	{
		Out.AppendChar(static_cast<TCHAR>(*C));
	}
}
// The same for printf-formatted ASCII, up to 63 characters.
template <typename... ArgTypes>
void AppendAscii(FString& Out, const char* Format, ArgTypes... Args)
{
	char Buffer[64];
	std::snprintf(Buffer, sizeof(Buffer), Format, Args...);
	AppendAscii(Out, Buffer);
}
