// The technician, ride-along and fly-over screens.
#include "Velmora/Interface/CityHUD.h"

// ---- The technician's screen ------------------------------------------------
// Not built yet: nothing is drawn.
void ACityHUD::DrawDriveScreen(float, float) {}
// ---- end of the technician's screen -----------------------------------------



// ---- The ride-along screen --------------------------------------------------
// Not built yet: nothing is drawn.
void ACityHUD::DrawRideScreen(float, float) {}
// ---- end of the ride-along screen -------------------------------------------



// ---- The fly-over screen ----------------------------------------------------
// Not built yet: nothing is drawn.
void ACityHUD::DrawFlyOverScreen(float, float) {}
// ---- end of the fly-over screen ---------------------------------------------
