#pragma once

// AActor: an object placed in a world, with components. Actors are made by
// UWorld::SpawnActor, which constructs them (with their default subobjects),
// registers their components and, once the world has begun play, calls BeginPlay
// at once. The world ticks actors whose tick is enabled, in spawn order.

#include "Engine/Core/OrderedSlotList.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Components/SceneComponent.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/SceneView.h"

class UActorComponent;
class UWorld;
class APawn;

enum class EEndPlayReason : uint8
{
	Destroyed,
	LevelTransition,
	EndPlayInEditor,
	RemovedFromWorld,
	Quit,
};

struct FActorTickFunction
{
	// The actor can tick at all (off by default; constructors that want Tick set it).
	bool bCanEverTick = false;
	// Ticking starts enabled when the actor can tick.
	bool bStartWithTickEnabled = true;
	// Seconds between ticks; 0 ticks every frame. With an interval, Tick gets the time
	// gathered since the actor's last tick.
	float TickInterval = 0.0f;

	void SetTickFunctionEnable(bool bEnabled) { bTickEnabled = bEnabled; bEnableSet = true; }
	bool IsTickFunctionEnabled() const { return bCanEverTick && (bEnableSet ? bTickEnabled : bStartWithTickEnabled); }

private:
	bool bTickEnabled = true;
	bool bEnableSet = false;
};

class AActor : public UObject
{
	DECLARE_VELMORA_CLASS(AActor, UObject)
public:
	explicit AActor(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	virtual void BeginPlay();
	virtual void EndPlay(EEndPlayReason Reason);
	virtual void Tick(float DeltaSeconds);

	bool HasActorBegunPlay() const { return bActorHasBegunPlay; }
	UWorld* GetWorld() const override { return World ? World : UObject::GetWorld(); }

	FActorTickFunction PrimaryActorTick;
	void SetActorTickEnabled(bool bEnabled) { PrimaryActorTick.SetTickFunctionEnable(bEnabled); }
	bool IsActorTickEnabled() const { return PrimaryActorTick.IsTickFunctionEnabled(); }

	// Root component: moving the actor moves the root (and what hangs below it).
	USceneComponent* GetRootComponent() const { return RootComponent; }
	bool SetRootComponent(USceneComponent* NewRootComponent);

	// Pose of the root component in the world (origin / zero without a root).
	FVector GetActorLocation() const;
	FRotator GetActorRotation() const;
	FQuat GetActorQuat() const;
	FTransform GetActorTransform() const;
	FVector GetActorScale3D() const;
	FVector GetActorForwardVector() const;
	FVector GetActorRightVector() const;
	FVector GetActorUpVector() const;
	// Moves the root; there is no collision, so nothing blocks and the result is true
	// whenever there is a root component.
	bool SetActorLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	bool SetActorRotation(const FRotator& NewRotation, ETeleportType Teleport = ETeleportType::None);
	bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetActorScale3D(const FVector& NewScale3D);

	// Hides every component of the actor from drawing.
	void SetActorHiddenInGame(bool bNewHidden);
	bool IsHidden() const { return bHidden; }

	// Owner (another actor), for HUDs and controllers.
	AActor* GetOwner() const { return Owner; }
	void SetOwner(AActor* NewOwner) { Owner = NewOwner; }

	// Components owned by this actor, in creation order.
	const TArray<UActorComponent*>& GetComponents() const { return OwnedComponents.Get(); }
	template <typename T>
	T* FindComponentByClass() const
	{
		for (UActorComponent* C : OwnedComponents)
		{
			if (T* Typed = Cast<T>(C))
			{
				return Typed;
			}
		}
		return nullptr;
	}
	template <typename T>
	void GetComponents(TArray<T*>& Out) const
	{
		Out.Reset();
		for (UActorComponent* C : OwnedComponents)
		{
			if (T* Typed = Cast<T>(C))
			{
				Out.Add(Typed);
			}
		}
	}
	// Registers every owned component that is not registered yet and auto-registers.
	void RegisterAllComponents();
	void UnregisterAllComponents();

	// Ends play (EndPlay with Destroyed), unregisters the components and removes the
	// actor from its world; it is deleted at the end of the frame. False when already
	// being destroyed.
	bool Destroy();
	bool IsActorBeingDestroyed() const { return bActorBeingDestroyed; }

	// The view this actor gives as a view target: its first active camera component's
	// view, or else its own pose with a 90-degree perspective view.
	virtual void CalcCamera(float DeltaTime, FMinimalViewInfo& OutResult);

	// Internal: called by the components and the world.
	void AddOwnedComponent(UActorComponent* Component);
	void RemoveOwnedComponent(UActorComponent* Component);
	void DispatchBeginPlay();
	void DispatchEndPlay(EEndPlayReason Reason);
	void SetWorldInternal(UWorld* InWorld) { World = InWorld; }
	// The world's tick: runs Tick now or gathers the time until TickInterval is reached.
	void TickActorInternal(float DeltaSeconds);
	void BeginDestroy() override;

protected:
	USceneComponent* RootComponent = nullptr;

private:
	UWorld* World = nullptr;
	AActor* Owner = nullptr;
	TOrderedSlotList<UActorComponent, FOwnedComponentSlot> OwnedComponents;
	bool bActorHasBegunPlay = false;
	bool bActorEndedPlay = false;
	bool bActorBeingDestroyed = false;
	bool bHidden = false;
	float TickGathered = 0.0f;
};

// AInfo: an actor with no place in the world (game modes).
class AInfo : public AActor
{
	DECLARE_VELMORA_CLASS(AInfo, AActor)
public:
	explicit AInfo(const FObjectInitializer& Initializer = FObjectInitializer::Get());
};
