// The interface's fixed texts in English and Greek, the call descriptions and
// the translation of labels from the city files. Plain data: the pawn (toasts,
// directions), the interface and the tests use it without an interface object.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"

// Row Id of the text table in Language (0 English, anything else Greek); "" outside the table.
FString UiText(int32 Id, uint8 Language);
// Call description Index (clamped into the table) in Language.
FString CallText(int32 Index, uint8 Language);
// The number of call descriptions.
int32 CallCount();
// A label from the city files in the interface language.
FString LocalizeLabel(const FString& Text, bool bGreek);
