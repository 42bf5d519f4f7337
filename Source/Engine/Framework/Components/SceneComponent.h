#pragma once

// USceneComponent: a component with a transform, attached in a tree. The world
// transform is the relative transform composed with the parent's world transform
// (a component without a parent has its relative transform as world transform).

#include "Engine/Core/OrderedSlotList.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Components/ActorComponent.h"

namespace EComponentMobility
{
	enum Type : uint8
	{
		Static,
		Stationary,
		Movable,
	};
}

enum class ETeleportType : uint8
{
	None,
	TeleportPhysics,
	ResetPhysics,
};

// Result of a swept move. Moves here never sweep, so it is always empty.
struct FHitResult
{
	bool bBlockingHit = false;
};

class USceneComponent;

// The slot a parent's list of attached children uses.
struct FAttachChildSlot
{
	static int32& Get(USceneComponent* Component);
};

enum class EAttachmentRule : uint8
{
	KeepRelative,
	KeepWorld,
	SnapToTarget,
};

struct FAttachmentTransformRules
{
	EAttachmentRule LocationRule = EAttachmentRule::KeepRelative;
	EAttachmentRule RotationRule = EAttachmentRule::KeepRelative;
	EAttachmentRule ScaleRule = EAttachmentRule::KeepRelative;
	bool bWeldSimulatedBodies = false;

	static const FAttachmentTransformRules KeepRelativeTransform;
	static const FAttachmentTransformRules KeepWorldTransform;
	static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
	static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

class USceneComponent : public UActorComponent
{
	DECLARE_VELMORA_CLASS(USceneComponent, UActorComponent)
public:
	explicit USceneComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// Attachment. SetupAttachment only records the parent (used before registration,
	// usually in constructors); AttachToComponent attaches at once with the rules.
	// A component cannot be attached to itself or to one of its own descendants;
	// such a call changes nothing (AttachToComponent returns false).
	void SetupAttachment(USceneComponent* InParent, FName InSocketName = NAME_None);
	bool AttachToComponent(USceneComponent* InParent, const FAttachmentTransformRules& Rules,
		FName InSocketName = NAME_None);
	void DetachFromComponent(const FAttachmentTransformRules& Rules = FAttachmentTransformRules::KeepWorldTransform);
	USceneComponent* GetAttachParent() const { return AttachParent; }
	const TArray<USceneComponent*>& GetAttachChildren() const { return AttachChildren.Get(); }
	int32 GetNumChildrenComponents() const { return AttachChildren.Num(); }
	USceneComponent* GetChildComponent(int32 Index) const;
	FName GetAttachSocketName() const { return AttachSocketName; }
	// Every descendant, depth first in attachment order.
	void GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const;

	// Relative transform (to the parent).
	const FVector& GetRelativeLocation() const { return RelativeLocation; }
	const FRotator& GetRelativeRotation() const { return RelativeRotation; }
	const FVector& GetRelativeScale3D() const { return RelativeScale3D; }
	FTransform GetRelativeTransform() const;
	void SetRelativeLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeRotation(const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetRelativeScale3D(const FVector& NewScale3D);
	void SetRelativeTransform(const FTransform& NewTransform, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);

	// World transform.
	FTransform GetComponentTransform() const;
	FVector GetComponentLocation() const;
	FRotator GetComponentRotation() const;
	FQuat GetComponentQuat() const;
	FVector GetComponentScale() const;
	FVector GetForwardVector() const;
	FVector GetRightVector() const;
	FVector GetUpVector() const;
	void SetWorldLocation(const FVector& NewLocation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldRotation(const FRotator& NewRotation, bool bSweep = false, FHitResult* OutSweepHitResult = nullptr,
		ETeleportType Teleport = ETeleportType::None);
	void SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);
	void SetWorldTransform(const FTransform& NewTransform, bool bSweep = false,
		FHitResult* OutSweepHitResult = nullptr, ETeleportType Teleport = ETeleportType::None);

	// Visibility. A hidden component is not drawn; with bPropagateToChildren every
	// descendant gets the same setting. A parent's visibility does not hide children
	// by itself (as in the engine: only the flag of each component counts).
	void SetVisibility(bool bNewVisibility, bool bPropagateToChildren = false);
	void ToggleVisibility(bool bPropagateToChildren = false);
	bool IsVisible() const { return bVisible && !bHiddenInGame; }
	bool GetVisibleFlag() const { return bVisible; }
	void SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren = false);
	// Number of SetVisibility calls this component received (directly or propagated),
	// for tests that count how often a caller touched it.
	int32 GetSetVisibilityCallCount() const { return SetVisibilityCalls; }

	// Mobility: recorded only.
	void SetMobility(EComponentMobility::Type NewMobility) { Mobility = NewMobility; }
	EComponentMobility::Type GetMobility() const { return Mobility; }
	bool IsMovable() const { return Mobility == EComponentMobility::Movable; }

	EComponentMobility::Type Mobility = EComponentMobility::Movable;
	bool bHiddenInGame = false;

	void BeginDestroy() override;

protected:
	void OnRegister() override;
	void OnUnregister() override;
	// Called after the world transform of this component (or of an ancestor) changed.
	virtual void OnTransformChanged();

private:
	void PropagateTransformChanged();
	void SetWorldTransformInternal(const FTransform& NewWorld);

	USceneComponent* AttachParent = nullptr;
	FName AttachSocketName;
	TOrderedSlotList<USceneComponent, FAttachChildSlot> AttachChildren;
	FVector RelativeLocation = FVector(0.0, 0.0, 0.0);
	FRotator RelativeRotation = FRotator(0.0, 0.0, 0.0);
	FVector RelativeScale3D = FVector(1.0, 1.0, 1.0);
	bool bVisible = true;
	int32 SetVisibilityCalls = 0;
};

inline int32& FAttachChildSlot::Get(USceneComponent* Component)
{
	return Component->ListSlotsInternal.Attached;
}
