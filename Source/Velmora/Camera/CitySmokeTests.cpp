// The command-line smoke scenarios: fixed camera steps, clicks and keys, screenshots, frame-time statistics.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
void ACityCamera::TickSmokeTest(float) {}
void ACityCamera::SortFrameTimes() {}
