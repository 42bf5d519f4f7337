// The landmark tour: stops in landmark order, flights between them, the dwell, the end on the overview.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
void ACityCamera::StartTour() {}
void ACityCamera::NextTourStop() {}
void ACityCamera::StopTour() {}
