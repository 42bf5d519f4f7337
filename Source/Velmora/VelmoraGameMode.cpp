/*
 * Makes the city camera and the city HUD the game mode's defaults.
 */
#include "Velmora/CityCamera.h"
#include "Velmora/CityHUD.h"

AVelmoraGameMode::AVelmoraGameMode(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	DefaultPawnClass = ACityCamera::StaticClass();
	HUDClass = ACityHUD::StaticClass();
}
