#pragma once

// APawn: an actor a controller can possess.

#include "Engine/Framework/Actor.h"

class AController;
class APlayerController;

class APawn : public AActor
{
	DECLARE_VELMORA_CLASS(APawn, AActor)
public:
	explicit APawn(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	AController* GetController() const { return Controller; }
	template <typename T>
	T* GetController() const { return Cast<T>(Controller); }
	bool IsPlayerControlled() const;
	bool IsLocallyControlled() const { return IsPlayerControlled(); }

	// Called when a controller possesses / releases this pawn.
	virtual void PossessedBy(AController* NewController);
	virtual void UnPossessed();

	AController* Controller = nullptr;
};
