// Technician on call: placing calls, their routes, the guide, re-routing and directions.
#include "Velmora/Camera/CityCamera.h"

// ---- Calls, routes and directions -------------------------------------------
// Not built yet: each entry point does nothing.
void ACityCamera::NewCall() {}
bool ACityCamera::UpdateDirections() { return false; }
void ACityCamera::ShowRouteGuide() {}
FVector ACityCamera::DestinationLocation() const { return FVector::ZeroVector; }
// ---- end of calls, routes and directions ------------------------------------



// ---- The street under a point (also used by the ride-along) ----------------
// Not built yet: does nothing.
void ACityCamera::UpdateStreetName(const FVector&) {}
// ---- end of the street under a point ----------------------------------------
