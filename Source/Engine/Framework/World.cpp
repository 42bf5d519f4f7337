/*
 * Runs a level's life: spawning, game start, ticks and teardown. SpawnActor lists the actor before
 * FinishSpawningActor registers its components and, once bBegunPlay is set, begins its play.
 * Actors leave in two steps: RemoveActorInternal takes them off Actors at once and parks them in
 * DestroyedActors, and the flush at the end of Tick deletes them, so pointers held by a running
 * tick stay valid. While the world is being deleted, bTearingDown makes the register, unregister
 * and remove callbacks do nothing.
 */
#include "Engine/Framework/World.h"

#include "Engine/Core/Log.h"
#include "Engine/Framework/Components/PrimitiveComponent.h"
#include "Engine/Framework/GameModeBase.h"
#include "Engine/Framework/PlayerController.h"

IMPLEMENT_VELMORA_CLASS(UWorld, "/Script/Engine", "World")

int32& FWorldSceneSlot::Get(USceneComponent* Component)
{
	// Returned by reference so that the list can keep its slot value in the component itself. The
	// two lists use separate slots because a component can be in both.
	return Component->ListSlotsInternal.WorldScene;
}

int32& FWorldPrimitiveSlot::Get(UPrimitiveComponent* Component)
{
	return Component->ListSlotsInternal.WorldPrimitive;
}

UWorld::UWorld(const FObjectInitializer& Initializer) : UObject(Initializer)
{
}

UWorld* UWorld::CreateWorld(FName WorldName)
{
	return NewObject<UWorld>(nullptr, std::move(WorldName));
}

void UWorld::DestroyWorld()
{
	for (int32 I = Actors.Num() - 1; I >= 0; --I)
	{
		Actors[I]->DispatchEndPlay(EEndPlayReason::Quit);
	}
	// Set after the EndPlay calls, which still see a working world; from here on callbacks from
	// dying actors and components leave the emptied lists alone.
	bTearingDown = true;
	Primitives.Reset();
	SceneComponents.Reset();
	DestroyedActors.Empty();
	Actors.Empty();
	GameMode = nullptr;
	ConditionalBeginDestroy();
}

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation,
	const FActorSpawnParameters& SpawnParameters)
{
	if (Class == nullptr || Class->IsAbstract() || !Class->IsChildOf(AActor::StaticClass()) || bTearingDown)
	{
		return nullptr;
	}
	AActor* Actor = static_cast<AActor*>(
		Velmora::Private::ConstructObject(Class, this, SpawnParameters.Name, SpawnParameters.ObjectFlags));
	if (Actor == nullptr)
	{
		return nullptr;
	}
	Actor->SetWorldInternal(this);
	// A deferred actor is therefore listed before its components are registered; Tick passes over
	// it until its play has begun.
	Actors.Add(Actor);
	if (SpawnParameters.Owner != nullptr)
	{
		Actor->SetOwner(SpawnParameters.Owner);
	}
	if (USceneComponent* Root = Actor->GetRootComponent())
	{
		if (Location != nullptr || Rotation != nullptr)
		{
			// A part the caller left out keeps the root's current value, so giving just a location
			// preserves the rotation.
			Root->SetWorldLocationAndRotation(Location ? *Location : Root->GetComponentLocation(),
				Rotation ? *Rotation : Root->GetComponentRotation());
		}
	}
	if (!SpawnParameters.bDeferConstruction)
	{
		FinishSpawningActor(Actor);
	}
	return Actor;
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* Transform, const FActorSpawnParameters& SpawnParameters)
{
	if (Transform == nullptr)
	{
		return SpawnActor(Class, nullptr, nullptr, SpawnParameters);
	}
	const FVector Location = Transform->GetLocation();
	const FRotator Rotation = Transform->Rotator();
	AActor* Actor = SpawnActor(Class, &Location, &Rotation, SpawnParameters);
	if (Actor != nullptr && Actor->GetRootComponent() != nullptr)
	{
		Actor->GetRootComponent()->SetRelativeScale3D(Transform->GetScale3D());
	}
	return Actor;
}

void UWorld::FinishSpawningActor(AActor* Actor, const FTransform* Transform)
{
	if (Actor == nullptr || Actor->IsActorBeingDestroyed())
	{
		return;
	}
	if (Transform != nullptr && Actor->GetRootComponent() != nullptr)
	{
		// Comes before the registration below, so that the components register with the actor
		// already in place.
		Actor->GetRootComponent()->SetWorldTransform(*Transform);
	}
	Actor->RegisterAllComponents();
	// In a world that has not begun play the actor waits for the walk in BeginPlay.
	if (bBegunPlay)
	{
		Actor->DispatchBeginPlay();
	}
}

bool UWorld::InitializeGame()
{
	if (bGameInitialized)
	{
		return GameMode != nullptr;
	}
	bGameInitialized = true;
	UClass* Class = GameModeClass ? GameModeClass : AGameModeBase::StaticClass();
	if (!Class->IsChildOf(AGameModeBase::StaticClass()))
	{
		UE_LOG(LogTemp, Error, TEXT("World: %s is not a game mode"), *Class->GetPathName());
		return false;
	}
	// The game mode is spawned like any other actor, so it is also in Actors, and
	// RemoveActorInternal has to clear this pointer.
	GameMode = Cast<AGameModeBase>(SpawnActor(Class));
	if (GameMode == nullptr)
	{
		UE_LOG(LogTemp, Error, TEXT("World: the game mode %s cannot be spawned"), *Class->GetPathName());
		return false;
	}
	GameMode->InitGame();
	APlayerController* Player = GameMode->Login();
	if (Player == nullptr)
	{
		UE_LOG(LogTemp, Error, TEXT("World: the game mode made no player controller"));
		return false;
	}
	GameMode->PostLogin(Player);
	return true;
}

void UWorld::BeginPlay()
{
	if (bBegunPlay)
	{
		return;
	}
	// Set before the walk so that an actor spawned from a BeginPlay starts at spawn. The walk goes
	// by index because such a spawn can reallocate Actors.
	bBegunPlay = true;
	// Actors spawned meanwhile get BeginPlay at spawn; the index walk skips them then.
	for (int32 I = 0; I < Actors.Num(); ++I)
	{
		Actors[I]->DispatchBeginPlay();
	}
}

APlayerController* UWorld::GetFirstPlayerController() const
{
	for (AActor* Actor : Actors)
	{
		if (APlayerController* Player = Cast<APlayerController>(Actor))
		{
			return Player;
		}
	}
	return nullptr;
}

void UWorld::Tick(float InDeltaSeconds)
{
	// The clock moves before the actors run: in the first tick they see FrameCounter 1 and a time
	// that includes this delta.
	DeltaSeconds = InDeltaSeconds;
	TimeSeconds += InDeltaSeconds;
	++FrameCounter;
	// A copy: actors spawned or destroyed by a tick do not disturb the walk.
	TArray<AActor*> Ticking = std::move(TickList);
	Ticking = Actors;
	for (AActor* Actor : Ticking)
	{
		// Tested at each actor's turn, because one earlier in the walk may have destroyed it or
		// switched its tick off.
		if (!Actor->IsActorBeingDestroyed() && Actor->HasActorBegunPlay() && Actor->IsActorTickEnabled())
		{
			Actor->TickActorInternal(InDeltaSeconds);
		}
	}
	Ticking.Reset();
	TickList = std::move(Ticking);
	FlushDestroyedActors();
}

void UWorld::FlushDestroyedActors()
{
	// Taken aside first: an actor destroyed while another is being deleted joins the fresh list
	// and waits for the next flush, instead of changing the list being walked.
	TArray<AActor*> Pending = std::move(DestroyedActors);
	DestroyedActors.Reset();
	for (AActor* Actor : Pending)
	{
		Actor->ConditionalBeginDestroy();
	}
}

void UWorld::SetViewportSize(int32 SizeX, int32 SizeY)
{
	// Negative sizes become 0 per axis: -5 x 600 is stored as 0 x 600, and HasViewport is then
	// false.
	ViewportSize = FIntPoint(SizeX > 0 ? SizeX : 0, SizeY > 0 ? SizeY : 0);
}

void UWorld::RegisterComponentInternal(UActorComponent* Component)
{
	if (bTearingDown)
	{
		return;
	}
	// Two independent tests: a component that passes both casts goes into both lists, and one that
	// passes neither is not listed.
	if (USceneComponent* Scene = Cast<USceneComponent>(Component))
	{
		SceneComponents.Add(Scene);
	}
	if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
	{
		Primitives.Add(Primitive);
	}
}

void UWorld::UnregisterComponentInternal(UActorComponent* Component)
{
	if (bTearingDown)
	{
		return;
	}
	if (USceneComponent* Scene = Cast<USceneComponent>(Component))
	{
		SceneComponents.Remove(Scene);
	}
	if (UPrimitiveComponent* Primitive = Cast<UPrimitiveComponent>(Component))
	{
		Primitives.Remove(Primitive);
	}
}

void UWorld::RemoveActorInternal(AActor* Actor)
{
	if (bTearingDown)
	{
		return;
	}
	Actors.RemoveSingle(Actor);
	if (GameMode == Actor)
	{
		GameMode = nullptr;
	}
	// Keeps a repeated removal from queueing the same actor for deletion twice.
	DestroyedActors.AddUnique(Actor);
}
