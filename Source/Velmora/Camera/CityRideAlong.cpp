// Ride along in the car: the loop at the chosen pace, lift stops, outside and driver's views.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
void ACityCamera::StartRide() {}
void ACityCamera::TickRide(APlayerController*, float) {}
