#pragma once

// UWorld: owns the actors of a level, spawns them, runs BeginPlay and the ticks,
// and keeps the registered components the renderer draws.
//
//     UWorld* World = UWorld::CreateWorld();
//     World->SetGameModeClass(AMyGameMode::StaticClass());
//     World->SetViewportSize(1440, 900);
//     World->InitializeGame();   // game mode, controller, HUD, pawn, possession
//     World->BeginPlay();        // BeginPlay on every actor in spawn order
//     World->Tick(1.0f / 60);    // every actor whose tick is enabled, in spawn order
//     World->DestroyWorld();     // EndPlay in reverse spawn order, then everything is deleted
//
// FEngineLoop does all of this around the frame; tests can call it directly.

#include "Engine/Core/OrderedSlotList.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Actor.h"
#include "Engine/Framework/Object.h"

class AGameModeBase;
class APlayerController;
class UPrimitiveComponent;
class USceneComponent;
class UActorComponent;

// The slots a world's lists of registered components use.
struct FWorldSceneSlot
{
	static int32& Get(USceneComponent* Component);
};
struct FWorldPrimitiveSlot
{
	static int32& Get(UPrimitiveComponent* Component);
};

enum class ESpawnActorCollisionHandlingMethod : uint8
{
	Undefined,
	AlwaysSpawn,
	AdjustIfPossibleButAlwaysSpawn,
	AdjustIfPossibleButDontSpawnIfColliding,
	DontSpawnIfColliding,
};

struct FActorSpawnParameters
{
	FName Name;
	AActor* Owner = nullptr;
	APawn* Instigator = nullptr;
	ESpawnActorCollisionHandlingMethod SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::Undefined;
	// Construct and place the actor, but register its components and run BeginPlay
	// only when FinishSpawning is called.
	bool bDeferConstruction = false;
	EObjectFlags ObjectFlags = RF_Transactional;
};

class UWorld : public UObject
{
	DECLARE_VELMORA_CLASS(UWorld, UObject)
public:
	explicit UWorld(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// A new, empty world (owned by the transient package until DestroyWorld).
	static UWorld* CreateWorld(FName WorldName = FName(TEXT("World")));
	// Ends play for every actor (newest first) and deletes the world with everything in it.
	void DestroyWorld();

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }

	// Spawning: constructs the actor synchronously with its default subobjects, places
	// its root at Location/Rotation (origin, unrotated when null), registers its
	// components, and, when the world has begun play, calls BeginPlay before returning
	// (also when spawned from another actor's BeginPlay or Tick). Null for a null or
	// abstract class or one that is not an actor.
	AActor* SpawnActor(UClass* Class, const FVector* Location = nullptr, const FRotator* Rotation = nullptr,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	AActor* SpawnActor(UClass* Class, const FTransform* Transform,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());

	template <typename T>
	T* SpawnActor(const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), nullptr, nullptr, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(const FVector& Location, const FRotator& Rotation,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(T::StaticClass(), &Location, &Rotation, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, nullptr, nullptr, SpawnParameters));
	}
	template <typename T>
	T* SpawnActor(UClass* Class, const FVector& Location, const FRotator& Rotation,
		const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return Cast<T>(SpawnActor(Class, &Location, &Rotation, SpawnParameters));
	}
	template <typename T>
	T* SpawnActorDeferred(UClass* Class, const FTransform& Transform, AActor* Owner = nullptr,
		APawn* Instigator = nullptr)
	{
		FActorSpawnParameters P;
		P.Owner = Owner;
		P.Instigator = Instigator;
		P.bDeferConstruction = true;
		return Cast<T>(SpawnActor(Class, &Transform, P));
	}
	// Completes a deferred spawn: registers the components and (when playing) BeginPlay.
	void FinishSpawningActor(AActor* Actor, const FTransform* Transform = nullptr);

	// Game start. The game mode class is the default AGameModeBase unless set.
	void SetGameModeClass(UClass* InGameModeClass) { GameModeClass = InGameModeClass; }
	UClass* GetGameModeClass() const { return GameModeClass; }
	// Spawns the game mode, then the player controller, its HUD and its pawn, and
	// possesses the pawn. False when the game mode cannot be spawned or makes no
	// controller. Called once.
	bool InitializeGame();
	// BeginPlay on every actor in spawn order (actors spawned meanwhile get theirs at
	// spawn). Called once.
	void BeginPlay();
	bool HasBegunPlay() const { return bBegunPlay; }

	AGameModeBase* GetAuthGameMode() const { return GameMode; }
	template <typename T>
	T* GetAuthGameMode() const { return Cast<T>(GameMode); }
	APlayerController* GetFirstPlayerController() const;
	template <typename T>
	T* GetFirstPlayerController() const { return Cast<T>(GetFirstPlayerController()); }
	// Live actors in spawn order (destroyed ones are gone at once).
	const TArray<AActor*>& GetActors() const { return Actors; }

	// One tick: every actor whose tick is enabled, in spawn order (actors spawned
	// during the tick start ticking next frame), then destroyed actors are deleted.
	void Tick(float DeltaSeconds);
	float GetDeltaSeconds() const { return DeltaSeconds; }
	// Sum of the deltas ticked so far.
	double GetTimeSeconds() const { return TimeSeconds; }
	double GetRealTimeSeconds() const { return TimeSeconds; }
	uint64 GetFrameCounter() const { return FrameCounter; }

	// The viewport (drawable pixels); 0 x 0 when the world has none.
	void SetViewportSize(int32 SizeX, int32 SizeY);
	FIntPoint GetViewportSize() const { return ViewportSize; }
	bool HasViewport() const { return ViewportSize.X > 0 && ViewportSize.Y > 0; }

	// What the renderer draws: registered primitive components, in registration order,
	// and every registered scene component (lights, sky...).
	// Registering and unregistering take constant time however many there are.
	const TArray<UPrimitiveComponent*>& GetRegisteredPrimitives() const { return Primitives.Get(); }
	const TArray<USceneComponent*>& GetRegisteredSceneComponents() const { return SceneComponents.Get(); }

	// Internal: called by the components and actors.
	void RegisterComponentInternal(UActorComponent* Component);
	void UnregisterComponentInternal(UActorComponent* Component);
	void RemoveActorInternal(AActor* Actor);

private:
	void FlushDestroyedActors();

	TArray<AActor*> Actors;
	TArray<AActor*> DestroyedActors;
	// The actors a tick walks, a copy kept between frames so that a steady
	// frame makes none (empty while a tick is under way).
	TArray<AActor*> TickList;
	TOrderedSlotList<UPrimitiveComponent, FWorldPrimitiveSlot> Primitives;
	TOrderedSlotList<USceneComponent, FWorldSceneSlot> SceneComponents;
	UClass* GameModeClass = nullptr;
	AGameModeBase* GameMode = nullptr;
	bool bGameInitialized = false;
	bool bBegunPlay = false;
	bool bTearingDown = false;
	float DeltaSeconds = 0.0f;
	double TimeSeconds = 0.0;
	uint64 FrameCounter = 0;
	FIntPoint ViewportSize = FIntPoint(0, 0);
};
