// Fly over the city: perspective shots circling landmarks and street points, cut through black.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
void ACityCamera::StartFlyOver() {}
void ACityCamera::TickFlyOver(APlayerController*, float) {}
void ACityCamera::PickFlyOverTarget() {}
