/*
 * Keeps the pawn's link to its controller, set on possession and cleared on release; player
 * control is decided by casting that link to APlayerController.
 */
#include "Engine/Framework/Pawn.h"

#include "Engine/Framework/PlayerController.h"

IMPLEMENT_VELMORA_CLASS_EX(APawn, "/Script/Engine", "Pawn", CLASS_None, TEXT("Game"))

APawn::APawn(const FObjectInitializer& Initializer) : AActor(Initializer)
{
}

bool APawn::IsPlayerControlled() const
{
	return Cast<APlayerController>(Controller) != nullptr;
}

void APawn::PossessedBy(AController* NewController)
{
	Controller = NewController;
}

void APawn::UnPossessed()
{
	Controller = nullptr;
}
