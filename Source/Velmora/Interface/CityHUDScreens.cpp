// The technician, ride-along and fly-over screens.
#include "Velmora/Interface/CityHUD.h"

// Not built yet: nothing is drawn or handled.
void ACityHUD::DrawDriveScreen(float, float) {}
void ACityHUD::DrawRideScreen(float, float) {}
void ACityHUD::DrawFlyOverScreen(float, float) {}
