/*
 * Ties a component's life to its owning actor and that actor's world. The constructor finds the
 * owner and joins its list; registering then adds the component to the world and runs the
 * OnRegister hook, and unregistering undoes this in reverse.
 */
#include "Engine/Framework/Components/ActorComponent.h"

#include "Engine/Framework/Actor.h"
#include "Engine/Framework/World.h"

IMPLEMENT_VELMORA_CLASS(UActorComponent, "/Script/Engine", "ActorComponent")

UActorComponent::UActorComponent(const FObjectInitializer& Initializer) : UObject(Initializer)
{
	Owner = GetTypedOuter<AActor>();
	if (Owner != nullptr)
	{
		Owner->AddOwnedComponent(this);
	}
}

UWorld* UActorComponent::GetWorld() const
{
	return Owner ? Owner->GetWorld() : UObject::GetWorld();
}

void UActorComponent::RegisterComponent()
{
	if (bRegistered || IsGarbage())
	{
		return;
	}
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Set before the hook runs, so a nested RegisterComponent call from OnRegister returns early
	// instead of adding the component twice.
	bRegistered = true;
	World->RegisterComponentInternal(this);
	OnRegister();
	MarkRenderStateDirty();
}

void UActorComponent::UnregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	OnUnregister();
	if (UWorld* World = GetWorld())
	{
		World->UnregisterComponentInternal(this);
	}
	bRegistered = false;
	MarkRenderStateDirty();
}

void UActorComponent::DestroyComponent()
{
	UnregisterComponent();
	if (Owner != nullptr)
	{
		Owner->RemoveOwnedComponent(this);
	}
	MarkAsGarbage();
}

void UActorComponent::MarkRenderStateDirty()
{
	++RenderStateRevision;
}

void UActorComponent::Activate(bool bReset)
{
	(void)bReset;
	bIsActive = true;
}

void UActorComponent::Deactivate()
{
	bIsActive = false;
}

void UActorComponent::BeginDestroy()
{
	// Does nothing if DestroyComponent has already unregistered the component.
	UnregisterComponent();
	UObject::BeginDestroy();
}
