// Technician on call: placing calls, their routes, the guide, re-routing and directions.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
void ACityCamera::NewCall() {}
bool ACityCamera::UpdateDirections() { return false; }
void ACityCamera::ShowRouteGuide() {}
FVector ACityCamera::DestinationLocation() const { return FVector::ZeroVector; }
void ACityCamera::UpdateStreetName(const FVector&) {}
