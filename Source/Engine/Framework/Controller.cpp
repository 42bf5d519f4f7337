/*
 * Keeps controller and pawn paired one to one by ending both old pairings before making the new
 * one.
 */
#include "Engine/Framework/Controller.h"

#include "Engine/Framework/Pawn.h"

IMPLEMENT_VELMORA_CLASS(AController, "/Script/Engine", "Controller")

AController::AController(const FObjectInitializer& Initializer) : AActor(Initializer)
{
}

void AController::Possess(APawn* InPawn)
{
	if (InPawn == nullptr || InPawn == Pawn)
	{
		return;
	}
	if (Pawn != nullptr)
	{
		UnPossess();
	}
	if (AController* Previous = InPawn->GetController())
	{
		Previous->UnPossess();
	}
	Pawn = InPawn;
	InPawn->PossessedBy(this);
}

void AController::UnPossess()
{
	if (Pawn != nullptr)
	{
		APawn* Old = Pawn;
		// Cleared before the call, so code run by UnPossessed already sees this controller without
		// a pawn.
		Pawn = nullptr;
		Old->UnPossessed();
	}
}
