// Click handling: the point against what the last frame drew, and the camera operation it starts. The only interface file that calls pawn operations.
#include "Velmora/Interface/CityHUD.h"

// Not built yet: nothing is drawn or handled.
bool ACityHUD::HandleClick(const FVector2D&) { return false; }
bool ACityHUD::IsOverButton(const FVector2D&) const { return false; }
