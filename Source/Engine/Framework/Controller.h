#pragma once

// AController: possesses a pawn.

#include "Engine/Framework/Actor.h"

class APawn;

class AController : public AActor
{
	DECLARE_VELMORA_CLASS(AController, AActor)
public:
	explicit AController(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// Possessing a pawn releases the pawn this controller had and takes the pawn from
	// a controller that had it.
	virtual void Possess(APawn* InPawn);
	virtual void UnPossess();
	APawn* GetPawn() const { return Pawn; }
	template <typename T>
	T* GetPawn() const { return Cast<T>(Pawn); }

	FRotator GetControlRotation() const { return ControlRotation; }
	virtual void SetControlRotation(const FRotator& NewRotation) { ControlRotation = NewRotation; }

protected:
	APawn* Pawn = nullptr;
	FRotator ControlRotation = FRotator(0.0, 0.0, 0.0);
};
