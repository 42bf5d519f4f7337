/*
 * Gives a new player a controller, a HUD and a pawn. Login spawns the controller; PostLogin then
 * sets up its HUD and calls RestartPlayer, which gets a pawn from SpawnDefaultPawnFor and has the
 * controller possess it. The steps are virtual, so a subclass can replace one and the others still
 * call it.
 */
#include "Engine/Framework/GameModeBase.h"

#include "Engine/Framework/HUD.h"
#include "Engine/Framework/Pawn.h"
#include "Engine/Framework/PlayerController.h"
#include "Engine/Framework/World.h"

IMPLEMENT_VELMORA_CLASS_EX(AGameModeBase, "/Script/Engine", "GameModeBase", CLASS_Transient | CLASS_NotPlaceable,
	TEXT("Game"))

AGameModeBase::AGameModeBase(const FObjectInitializer& Initializer) : AInfo(Initializer)
{
	DefaultPawnClass = APawn::StaticClass();
	HUDClass = AHUD::StaticClass();
	PlayerControllerClass = APlayerController::StaticClass();
}

APlayerController* AGameModeBase::Login()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return nullptr;
	}
	// An unset PlayerControllerClass falls back to the base controller class.
	UClass* Class = PlayerControllerClass ? PlayerControllerClass.Get() : APlayerController::StaticClass();
	return World->SpawnActor<APlayerController>(Class);
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
	if (NewPlayer == nullptr)
	{
		return;
	}
	InitializeHUDForPlayer(NewPlayer);
	RestartPlayer(NewPlayer);
}

void AGameModeBase::InitializeHUDForPlayer(APlayerController* NewPlayer)
{
	if (NewPlayer != nullptr)
	{
		NewPlayer->ClientSetHUD(HUDClass);
	}
}

UClass* AGameModeBase::GetDefaultPawnClassForController(AController* InController)
{
	(void)InController;
	return DefaultPawnClass.Get();
}

APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, const FTransform& SpawnTransform)
{
	UWorld* World = GetWorld();
	UClass* Class = GetDefaultPawnClassForController(NewPlayer);
	// The pawn class has no such fallback: when it is null the player starts without a pawn.
	if (World == nullptr || Class == nullptr)
	{
		return nullptr;
	}
	const FVector Location = SpawnTransform.GetLocation();
	const FRotator Rotation = SpawnTransform.Rotator();
	return World->SpawnActor<APawn>(Class, Location, Rotation);
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
	// A controller that already has a pawn keeps it, and no second one is spawned.
	if (NewPlayer == nullptr || NewPlayer->GetPawn() != nullptr)
	{
		return;
	}
	if (APawn* Pawn = SpawnDefaultPawnFor(NewPlayer, FTransform::Identity))
	{
		NewPlayer->Possess(Pawn);
	}
}
