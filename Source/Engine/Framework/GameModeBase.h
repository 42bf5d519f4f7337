#pragma once

// AGameModeBase: decides what the local player gets. When the world starts the game
// it spawns, in this order and all before any BeginPlay: the game mode itself, one
// player controller of PlayerControllerClass, one HUD of HUDClass owned by that
// controller, and one pawn of DefaultPawnClass at the origin, which the controller
// possesses. Then every actor gets BeginPlay in spawn order.

#include "Engine/Framework/Actor.h"

class APawn;
class AHUD;
class AController;
class APlayerController;

class AGameModeBase : public AInfo
{
	DECLARE_VELMORA_CLASS(AGameModeBase, AInfo)
public:
	explicit AGameModeBase(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// Defaults: APawn, AHUD, APlayerController.
	TSubclassOf<APawn> DefaultPawnClass;
	TSubclassOf<AHUD> HUDClass;
	TSubclassOf<APlayerController> PlayerControllerClass;

	// The start sequence (UWorld::InitializeGame calls these in order).
	virtual void InitGame() {}
	virtual APlayerController* Login();
	virtual void PostLogin(APlayerController* NewPlayer);
	virtual void InitializeHUDForPlayer(APlayerController* NewPlayer);
	virtual void RestartPlayer(AController* NewPlayer);
	virtual UClass* GetDefaultPawnClassForController(AController* InController);
	virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, const FTransform& SpawnTransform);
};
