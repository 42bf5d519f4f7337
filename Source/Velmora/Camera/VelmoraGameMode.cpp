/*
 * Makes ACityCamera the default pawn and ACityHUD the HUD of this game mode.
 */
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/Interface/CityHUD.h"

AVelmoraGameMode::AVelmoraGameMode(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	DefaultPawnClass = ACityCamera::StaticClass();
	HUDClass = ACityHUD::StaticClass();
}
