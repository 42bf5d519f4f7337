// The map's panels: the landmark or title panel, the compass, the scale bar, the hint and tour bar, the corner buttons.
#include "Velmora/Interface/CityHUD.h"

// Not built yet: nothing is drawn or handled.
void ACityHUD::DrawMapPanels(float, float) {}
