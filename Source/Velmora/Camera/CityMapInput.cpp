// Map input: the gamepad's virtual inputs, exploring the map with mouse, keys and pad, and menu selection.
#include "Velmora/Camera/CityCamera.h"

// Not built yet: each entry point does nothing.
bool ACityCamera::PollGamepad(APlayerController*, float) { return false; }
void ACityCamera::TickExplore(APlayerController*, float) {}
bool ACityCamera::NavigateMenu(ACityHUD*, bool) { return false; }
