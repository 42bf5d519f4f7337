// The title menu and the credits panel.
#include "Velmora/Interface/CityHUD.h"

// Not built yet: nothing is drawn or handled.
void ACityHUD::DrawMenu(float, float) {}
void ACityHUD::DrawCredits(float, float) {}
