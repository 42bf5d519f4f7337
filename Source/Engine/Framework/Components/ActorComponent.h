#pragma once

// UActorComponent: a part of an actor. Components made in an actor's constructor
// (default subobjects, or any component whose outer is the actor at that time) are
// registered when the actor is spawned; components made later are drawn and known
// to the world only once RegisterComponent() is called.

#include "Engine/Framework/Object.h"

class AActor;
class UWorld;

class UActorComponent : public UObject
{
	DECLARE_VELMORA_CLASS(UActorComponent, UObject)
public:
	explicit UActorComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// The actor this component belongs to: the first actor among its outers.
	AActor* GetOwner() const { return Owner; }
	UWorld* GetWorld() const override;

	// Registers the component with its owner's world (scene components become
	// drawable). Does nothing when already registered or when the owner has no world.
	void RegisterComponent();
	void UnregisterComponent();
	bool IsRegistered() const { return bRegistered; }
	// Unregisters the component and marks it as garbage (it is deleted with its outer).
	void DestroyComponent();

	// Render state: a counter that goes up whenever what the renderer draws of this
	// component changes (geometry, visibility, transform, material, instances...).
	// A renderer keeps the value it last uploaded and compares.
	void MarkRenderStateDirty();
	uint64 GetRenderStateRevision() const { return RenderStateRevision; }

	// Whether spawning the owner registers the component (true by default).
	bool bAutoRegister = true;
	bool bAutoActivate = true;
	bool IsActive() const { return bIsActive; }
	void Activate(bool bReset = false);
	void Deactivate();

	void BeginDestroy() override;

	// Internal: where this component sits in its owner's list, its parent's list of
	// children and its world's lists (constant-time membership, see TOrderedSlotList).
	struct FListSlots
	{
		int32 Owned = INDEX_NONE;
		int32 Attached = INDEX_NONE;
		int32 WorldScene = INDEX_NONE;
		int32 WorldPrimitive = INDEX_NONE;
	};
	FListSlots ListSlotsInternal;

protected:
	virtual void OnRegister() {}
	virtual void OnUnregister() {}

private:
	AActor* Owner = nullptr;
	bool bRegistered = false;
	bool bIsActive = true;
	uint64 RenderStateRevision = 1;
};

// The slot an actor's list of owned components uses.
struct FOwnedComponentSlot
{
	static int32& Get(UActorComponent* Component) { return Component->ListSlotsInternal.Owned; }
};
