/*
 * Gives an actor its pose, its component list and its play lifecycle. Pose reads and writes go
 * through RootComponent, and each has a fallback when there is none. Components enter and leave
 * through AddOwnedComponent and RemoveOwnedComponent, and registration walks that same list. Flags
 * guard the lifecycle: DispatchBeginPlay and DispatchEndPlay let their virtual hooks run once, and
 * Destroy chains end of play, unregistering, removal from the world and marking as garbage.
 */
#include "Engine/Framework/Actor.h"

#include "Engine/Framework/Components/ActorComponent.h"
#include "Engine/Framework/Components/CameraComponent.h"
#include "Engine/Framework/World.h"

IMPLEMENT_VELMORA_CLASS(AActor, "/Script/Engine", "Actor")
IMPLEMENT_VELMORA_CLASS(AInfo, "/Script/Engine", "Info")

AActor::AActor(const FObjectInitializer& Initializer) : UObject(Initializer)
{
}

void AActor::BeginPlay()
{
}

void AActor::EndPlay(EEndPlayReason Reason)
{
	(void)Reason;
}

void AActor::Tick(float DeltaSeconds)
{
	(void)DeltaSeconds;
}

bool AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
	// Only a component owned by this actor may be root; a foreign one is refused and the old root
	// stays. Null is accepted and clears the root.
	if (NewRootComponent != nullptr && NewRootComponent->GetOwner() != this)
	{
		return false;
	}
	RootComponent = NewRootComponent;
	return true;
}

FVector AActor::GetActorLocation() const
{
	return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

FRotator AActor::GetActorRotation() const
{
	return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

FQuat AActor::GetActorQuat() const
{
	return RootComponent ? RootComponent->GetComponentQuat() : FQuat::Identity;
}

FTransform AActor::GetActorTransform() const
{
	return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

FVector AActor::GetActorScale3D() const
{
	return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

FVector AActor::GetActorForwardVector() const
{
	return RootComponent ? RootComponent->GetForwardVector() : FVector::ForwardVector;
}

FVector AActor::GetActorRightVector() const
{
	return RootComponent ? RootComponent->GetRightVector() : FVector::RightVector;
}

FVector AActor::GetActorUpVector() const
{
	return RootComponent ? RootComponent->GetUpVector() : FVector::UpVector;
}

bool AActor::SetActorLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	RootComponent->SetWorldLocation(NewLocation, bSweep, OutSweepHitResult, Teleport);
	return true;
}

bool AActor::SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	// Rotation alone has no sweep parameters, so the sweep is switched off and no hit result is
	// requested.
	RootComponent->SetWorldRotation(NewRotation, false, nullptr, Teleport);
	return true;
}

bool AActor::SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	RootComponent->SetWorldLocationAndRotation(NewLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
	return true;
}

bool AActor::SetActorTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (RootComponent == nullptr)
	{
		return false;
	}
	RootComponent->SetWorldTransform(NewTransform, bSweep, OutSweepHitResult, Teleport);
	return true;
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
	if (RootComponent != nullptr)
	{
		// Writes the relative scale, whereas GetActorScale3D reads GetComponentScale.
		RootComponent->SetRelativeScale3D(NewScale3D);
	}
}

void AActor::SetActorHiddenInGame(bool bNewHidden)
{
	if (bHidden == bNewHidden)
	{
		return;
	}
	// Stored before the loop, so a component that asks IsHidden while being marked sees the new
	// value.
	bHidden = bNewHidden;
	for (UActorComponent* Component : OwnedComponents)
	{
		Component->MarkRenderStateDirty();
	}
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	if (Component != nullptr)
	{
		OwnedComponents.Add(Component);
	}
}

void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	OwnedComponents.Remove(Component);
	// Dropping the root along with its component keeps RootComponent from pointing at something no
	// longer owned; the pose getters then return their defaults.
	if (RootComponent == Component)
	{
		RootComponent = nullptr;
	}
}

void AActor::RegisterAllComponents()
{
	// A copy: registering may create nothing, but a component's OnRegister could.
	const TArray<UActorComponent*> Components = OwnedComponents.Get();
	for (UActorComponent* Component : Components)
	{
		// Skipping registered components makes repeated calls harmless.
		if (Component->bAutoRegister && !Component->IsRegistered())
		{
			Component->RegisterComponent();
		}
	}
}

void AActor::UnregisterAllComponents()
{
	// Iterates over a copy, so the loop holds even if unregistering changes the owned list.
	const TArray<UActorComponent*> Components = OwnedComponents.Get();
	for (UActorComponent* Component : Components)
	{
		Component->UnregisterComponent();
	}
}

void AActor::DispatchBeginPlay()
{
	if (bActorHasBegunPlay || bActorBeingDestroyed)
	{
		return;
	}
	// Set before the hook, so HasActorBegunPlay is already true inside BeginPlay and a nested
	// dispatch returns early.
	bActorHasBegunPlay = true;
	BeginPlay();
}

void AActor::DispatchEndPlay(EEndPlayReason Reason)
{
	// EndPlay needs an earlier BeginPlay; an actor destroyed before play began gets neither.
	if (!bActorHasBegunPlay || bActorEndedPlay)
	{
		return;
	}
	bActorEndedPlay = true;
	EndPlay(Reason);
}

bool AActor::Destroy()
{
	if (bActorBeingDestroyed)
	{
		return false;
	}
	// End of play comes first, so EndPlay runs before the components are unregistered and the
	// actor leaves its world.
	DispatchEndPlay(EEndPlayReason::Destroyed);
	bActorBeingDestroyed = true;
	UnregisterAllComponents();
	if (World != nullptr)
	{
		World->RemoveActorInternal(this);
	}
	MarkAsGarbage();
	return true;
}

void AActor::CalcCamera(float DeltaTime, FMinimalViewInfo& OutResult)
{
	// Ownership order decides between several active cameras: the first one wins.
	for (UActorComponent* Component : OwnedComponents)
	{
		UCameraComponent* Camera = Cast<UCameraComponent>(Component);
		if (Camera != nullptr && Camera->IsActive())
		{
			Camera->GetCameraView(DeltaTime, OutResult);
			return;
		}
	}
	// Starts from a fresh view so nothing the caller left in OutResult survives.
	OutResult = FMinimalViewInfo();
	OutResult.Location = GetActorLocation();
	OutResult.Rotation = GetActorRotation();
	OutResult.FOV = 90.0f;
}

void AActor::TickActorInternal(float DeltaSeconds)
{
	if (PrimaryActorTick.TickInterval <= 0.0f)
	{
		Tick(DeltaSeconds);
		return;
	}
	TickGathered += DeltaSeconds;
	// With an interval of 0.6 and frames of 0.25, the sum goes 0.25, 0.5, 0.75; the third frame
	// calls Tick(0.75) and gathering restarts at 0. The excess of 0.15 is handed to Tick, not
	// carried over.
	if (TickGathered >= PrimaryActorTick.TickInterval)
	{
		const float Gathered = TickGathered;
		TickGathered = 0.0f;
		Tick(Gathered);
	}
}

void AActor::BeginDestroy()
{
	UObject::BeginDestroy();
}

AInfo::AInfo(const FObjectInitializer& Initializer) : AActor(Initializer)
{
}
