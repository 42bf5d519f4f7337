// Technician on call: the shift, driving the car, collisions, arrivals, score and lives.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
void ACityCamera::StartTechnicianGame() {}
void ACityCamera::TickDrive(APlayerController*, float) {}
