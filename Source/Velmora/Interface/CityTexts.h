// The interface's fixed texts in English and Greek, the call descriptions and
// the translation of labels from the city files. Plain data: the pawn (toasts,
// directions), the interface and the tests use it without an interface object.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"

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
