// The English and Greek text tables and the label translation.
#include "Velmora/Interface/CityTexts.h"

// Not built yet: every text is empty and labels pass unchanged.
FString UiText(int32, uint8) { return FString(); }
FString CallText(int32, uint8) { return FString(); }
int32 CallCount() { return 12; }
FString LocalizeLabel(const FString& Text, bool) { return Text; }
