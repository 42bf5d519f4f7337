/*
 * Keeps a tree of components, each with a location, rotation and scale relative to its parent, and
 * derives world values from it. World transforms are not stored: getters compose them up the
 * parent chain, and world setters convert their input to relative values. After a change,
 * PropagateTransformChanged notifies the component and its descendants, since their world
 * transforms depend on it. AttachParent and the parent's AttachChildren describe the same link
 * from two ends and must be changed together.
 */
#include "Engine/Framework/Components/SceneComponent.h"

#include "Engine/Framework/Actor.h"

IMPLEMENT_VELMORA_CLASS(USceneComponent, "/Script/Engine", "SceneComponent")

const FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{
	EAttachmentRule::KeepRelative, EAttachmentRule::KeepRelative, EAttachmentRule::KeepRelative, false};
const FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{
	EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, EAttachmentRule::KeepWorld, false};
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale{
	EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld, false};
const FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale{
	EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, false};

USceneComponent::USceneComponent(const FObjectInitializer& Initializer) : UActorComponent(Initializer)
{
}

namespace
{
	// Walks up from Candidate through its parents, so the cost is the depth of the tree and not
	// its size. It ends because the attach methods refuse cycles. A null Candidate gives false.
	bool IsSelfOrDescendant(const USceneComponent* Candidate, const USceneComponent* Root)
	{
		for (const USceneComponent* C = Candidate; C != nullptr; C = C->GetAttachParent())
		{
			if (C == Root)
			{
				return true;
			}
		}
		return false;
	}
}

// Links to the new parent and leaves the relative values alone, so the component's world position
// generally shifts. A null parent detaches it. Leaving the old parent's list first also means that
// attaching again to the same parent does not list the component twice.
void USceneComponent::SetupAttachment(USceneComponent* InParent, FName InSocketName)
{
	if (InParent != nullptr && IsSelfOrDescendant(InParent, this))
	{
		return; // would make a cycle
	}
	if (AttachParent != nullptr)
	{
		AttachParent->AttachChildren.Remove(this);
	}
	AttachParent = InParent;
	AttachSocketName = InSocketName;
	if (AttachParent != nullptr)
	{
		AttachParent->AttachChildren.Add(this);
	}
	PropagateTransformChanged();
}

// Example with unrotated, unscaled parents: a component at world X 100 joins a parent at X 30.
// KeepWorld stores a relative X of 70, SnapToTarget stores 0, and KeepRelative leaves the old
// relative value, which now counts from 30.
bool USceneComponent::AttachToComponent(USceneComponent* InParent, const FAttachmentTransformRules& Rules,
	FName InSocketName)
{
	// SetupAttachment would ignore a cycle without a word and accept a null parent as a detach, so
	// both are refused here, where the caller gets false.
	if (InParent == nullptr || IsSelfOrDescendant(InParent, this))
	{
		return false;
	}
	// Must be read before the link changes; afterwards the same call would compose with the new
	// parent.
	const FTransform OldWorld = GetComponentTransform();
	SetupAttachment(InParent, InSocketName);
	const FTransform ParentWorld = InParent->GetComponentTransform();
	const FTransform KeptRelative = OldWorld.GetRelativeTransform(ParentWorld);
	// KeepRelative needs no branch in these three choices, as the value simply stays.
	if (Rules.LocationRule == EAttachmentRule::KeepWorld)
	{
		RelativeLocation = KeptRelative.GetLocation();
	}
	else if (Rules.LocationRule == EAttachmentRule::SnapToTarget)
	{
		RelativeLocation = FVector::ZeroVector;
	}
	if (Rules.RotationRule == EAttachmentRule::KeepWorld)
	{
		RelativeRotation = KeptRelative.Rotator();
	}
	else if (Rules.RotationRule == EAttachmentRule::SnapToTarget)
	{
		RelativeRotation = FRotator::ZeroRotator;
	}
	if (Rules.ScaleRule == EAttachmentRule::KeepWorld)
	{
		RelativeScale3D = KeptRelative.GetScale3D();
	}
	else if (Rules.ScaleRule == EAttachmentRule::SnapToTarget)
	{
		RelativeScale3D = FVector::OneVector;
	}
	// SetupAttachment has already notified the subtree once, but with the old relative values.
	// This second pass follows the final ones.
	PropagateTransformChanged();
	return true;
}

// Only KeepWorld does anything here; with the other rules the old relative value becomes the world
// value. A component at relative X 70 under an unrotated, unscaled parent at X 30 ends at 100 with
// KeepWorld and at 70 otherwise.
void USceneComponent::DetachFromComponent(const FAttachmentTransformRules& Rules)
{
	if (AttachParent == nullptr)
	{
		return;
	}
	// Taken while the parent is still linked, since the parent's share would be lost after the
	// next lines.
	const FTransform OldWorld = GetComponentTransform();
	AttachParent->AttachChildren.Remove(this);
	AttachParent = nullptr;
	AttachSocketName = NAME_None;
	if (Rules.LocationRule == EAttachmentRule::KeepWorld)
	{
		RelativeLocation = OldWorld.GetLocation();
	}
	if (Rules.RotationRule == EAttachmentRule::KeepWorld)
	{
		RelativeRotation = OldWorld.Rotator();
	}
	if (Rules.ScaleRule == EAttachmentRule::KeepWorld)
	{
		RelativeScale3D = OldWorld.GetScale3D();
	}
	PropagateTransformChanged();
}

USceneComponent* USceneComponent::GetChildComponent(int32 Index) const
{
	const TArray<USceneComponent*>& Children = AttachChildren.Get();
	return Children.IsValidIndex(Index) ? Children[Index] : nullptr;
}

// Appends to Children without emptying it, which the recursion relies on. A child comes before its
// own descendants.
void USceneComponent::GetChildrenComponents(bool bIncludeAllDescendants, TArray<USceneComponent*>& Children) const
{
	for (USceneComponent* Child : AttachChildren)
	{
		Children.Add(Child);
		if (bIncludeAllDescendants)
		{
			Child->GetChildrenComponents(true, Children);
		}
	}
}

FTransform USceneComponent::GetRelativeTransform() const
{
	return FTransform(RelativeRotation, RelativeLocation, RelativeScale3D);
}

// Nothing is swept: the sweep flag and teleport type are unnamed and unused. The hit result is
// reset so that the caller does not read values from an earlier call.
void USceneComponent::SetRelativeLocation(const FVector& NewLocation, bool, FHitResult* OutSweepHitResult, ETeleportType)
{
	if (OutSweepHitResult)
	{
		*OutSweepHitResult = FHitResult();
	}
	RelativeLocation = NewLocation;
	PropagateTransformChanged();
}

void USceneComponent::SetRelativeRotation(const FRotator& NewRotation, bool, FHitResult* OutSweepHitResult, ETeleportType)
{
	if (OutSweepHitResult)
	{
		*OutSweepHitResult = FHitResult();
	}
	RelativeRotation = NewRotation;
	PropagateTransformChanged();
}

void USceneComponent::SetRelativeLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool,
	FHitResult* OutSweepHitResult, ETeleportType)
{
	if (OutSweepHitResult)
	{
		*OutSweepHitResult = FHitResult();
	}
	// Both values are written before the single notification, so listeners do not see the new
	// location with the old rotation.
	RelativeLocation = NewLocation;
	RelativeRotation = NewRotation;
	PropagateTransformChanged();
}

void USceneComponent::SetRelativeScale3D(const FVector& NewScale3D)
{
	RelativeScale3D = NewScale3D;
	PropagateTransformChanged();
}

void USceneComponent::SetRelativeTransform(const FTransform& NewTransform, bool, FHitResult* OutSweepHitResult,
	ETeleportType)
{
	if (OutSweepHitResult)
	{
		*OutSweepHitResult = FHitResult();
	}
	RelativeLocation = NewTransform.GetLocation();
	RelativeRotation = NewTransform.Rotator();
	RelativeScale3D = NewTransform.GetScale3D();
	PropagateTransformChanged();
}

// Recurses to the root on each call, so the cost grows with the depth of attachment. The relative
// transform stands on the left of the parent's, and the world setters depend on this order when
// they invert it.
FTransform USceneComponent::GetComponentTransform() const
{
	const FTransform Relative = GetRelativeTransform();
	return AttachParent ? Relative * AttachParent->GetComponentTransform() : Relative;
}

FVector USceneComponent::GetComponentLocation() const
{
	return AttachParent ? GetComponentTransform().GetLocation() : RelativeLocation;
}

FRotator USceneComponent::GetComponentRotation() const
{
	// Without a parent the rotation is returned exactly as it was set.
	return AttachParent ? GetComponentTransform().Rotator() : RelativeRotation;
}

FQuat USceneComponent::GetComponentQuat() const
{
	return GetComponentTransform().GetRotation();
}

FVector USceneComponent::GetComponentScale() const
{
	return GetComponentTransform().GetScale3D();
}

// Without a parent the direction comes straight from the stored rotator, with no need to build a
// transform and its quaternion.
FVector USceneComponent::GetForwardVector() const
{
	return AttachParent ? GetComponentQuat().GetForwardVector() : RelativeRotation.Vector();
}

FVector USceneComponent::GetRightVector() const
{
	return AttachParent ? GetComponentQuat().GetRightVector() : RelativeRotation.RotateVector(FVector::YAxisVector);
}

FVector USceneComponent::GetUpVector() const
{
	return AttachParent ? GetComponentQuat().GetUpVector() : RelativeRotation.RotateVector(FVector::ZAxisVector);
}

// Needs a parent, which it uses unchecked, and sends no notification. SetWorldTransform handles
// both around the call.
void USceneComponent::SetWorldTransformInternal(const FTransform& NewWorld)
{
	const FTransform Relative = NewWorld.GetRelativeTransform(AttachParent->GetComponentTransform());
	RelativeLocation = Relative.GetLocation();
	RelativeRotation = Relative.Rotator();
	RelativeScale3D = Relative.GetScale3D();
}

void USceneComponent::SetWorldLocation(const FVector& NewLocation, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (AttachParent == nullptr)
	{
		SetRelativeLocation(NewLocation, bSweep, OutSweepHitResult, Teleport);
		return;
	}
	// The inverse also undoes the parent's rotation and scale: under an unrotated parent at X 10
	// with scale 2, world X 30 becomes relative X 10.
	RelativeLocation = AttachParent->GetComponentTransform().InverseTransformPosition(NewLocation);
	PropagateTransformChanged();
}

void USceneComponent::SetWorldRotation(const FRotator& NewRotation, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (AttachParent == nullptr)
	{
		SetRelativeRotation(NewRotation, bSweep, OutSweepHitResult, Teleport);
		return;
	}
	const FQuat ParentQuat = AttachParent->GetComponentQuat();
	// World rotation is parent times relative, so the parent's inverse goes on the left. For pure
	// yaw, a parent at 30 degrees and a wanted 90 give a relative 60.
	RelativeRotation = (ParentQuat.Inverse() * NewRotation.Quaternion()).Rotator();
	PropagateTransformChanged();
}

void USceneComponent::SetWorldLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep,
	FHitResult* OutSweepHitResult, ETeleportType Teleport)
{
	if (AttachParent == nullptr)
	{
		SetRelativeLocationAndRotation(NewLocation, NewRotation, bSweep, OutSweepHitResult, Teleport);
		return;
	}
	// Computed once for both conversions, which saves a second walk up the parent chain.
	const FTransform ParentWorld = AttachParent->GetComponentTransform();
	RelativeLocation = ParentWorld.InverseTransformPosition(NewLocation);
	RelativeRotation = (ParentWorld.GetRotation().Inverse() * NewRotation.Quaternion()).Rotator();
	PropagateTransformChanged();
}

void USceneComponent::SetWorldTransform(const FTransform& NewTransform, bool bSweep, FHitResult* OutSweepHitResult,
	ETeleportType Teleport)
{
	if (AttachParent == nullptr)
	{
		SetRelativeTransform(NewTransform, bSweep, OutSweepHitResult, Teleport);
		return;
	}
	SetWorldTransformInternal(NewTransform);
	PropagateTransformChanged();
}

void USceneComponent::SetVisibility(bool bNewVisibility, bool bPropagateToChildren)
{
	// Counts calls, including those that change nothing and those that reach this component from
	// its parent.
	++SetVisibilityCalls;
	if (bVisible != bNewVisibility)
	{
		bVisible = bNewVisibility;
		MarkRenderStateDirty();
	}
	// Outside the change test on purpose of effect: children may differ from this component, so
	// they are visited even when its own flag already matches.
	if (bPropagateToChildren)
	{
		for (USceneComponent* Child : AttachChildren)
		{
			Child->SetVisibility(bNewVisibility, true);
		}
	}
}

void USceneComponent::ToggleVisibility(bool bPropagateToChildren)
{
	// Propagation hands down this component's new value; children are not toggled one by one. A
	// hidden child of a visible parent therefore stays hidden when the parent is toggled off.
	SetVisibility(!bVisible, bPropagateToChildren);
}

void USceneComponent::SetHiddenInGame(bool bNewHidden, bool bPropagateToChildren)
{
	// Separate from bVisible: neither setter touches the other's flag.
	if (bHiddenInGame != bNewHidden)
	{
		bHiddenInGame = bNewHidden;
		MarkRenderStateDirty();
	}
	if (bPropagateToChildren)
	{
		for (USceneComponent* Child : AttachChildren)
		{
			Child->SetHiddenInGame(bNewHidden, true);
		}
	}
}

void USceneComponent::OnRegister()
{
	UActorComponent::OnRegister();
}

void USceneComponent::OnUnregister()
{
	UActorComponent::OnUnregister();
}

void USceneComponent::OnTransformChanged()
{
	MarkRenderStateDirty();
}

// Notifies the component first and then its subtree, depth first. Callers must have stored the
// final relative values, because world transforms read during the notification are computed from
// them.
void USceneComponent::PropagateTransformChanged()
{
	OnTransformChanged();
	for (USceneComponent* Child : AttachChildren)
	{
		Child->PropagateTransformChanged();
	}
}

void USceneComponent::BeginDestroy()
{
	// Children and parent may go in any order at teardown: cut the links both ways.
	for (USceneComponent* Child : AttachChildren)
	{
		// The test leaves alone a child whose parent link points elsewhere. Children cut loose
		// keep their relative values, which from then on act as world values.
		if (Child->AttachParent == this)
		{
			Child->AttachParent = nullptr;
		}
	}
	AttachChildren.Reset();
	if (AttachParent != nullptr)
	{
		AttachParent->AttachChildren.Remove(this);
		AttachParent = nullptr;
	}
	// The base class comes last, after no other component links to this one through the tree.
	UActorComponent::BeginDestroy();
}
