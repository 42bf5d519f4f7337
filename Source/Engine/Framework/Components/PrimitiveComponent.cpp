/*
 * Holds the material overrides and the shadow flag of a drawable component and decides whether it
 * is drawn. Both setters mark the render state dirty: the shadow setter on a real change, the
 * material setter on any call with a valid slot.
 */
#include "Engine/Framework/Components/PrimitiveComponent.h"

#include "Engine/Framework/Actor.h"

IMPLEMENT_VELMORA_CLASS(UPrimitiveComponent, "/Script/Engine", "PrimitiveComponent")

UPrimitiveComponent::UPrimitiveComponent(const FObjectInitializer& Initializer) : USceneComponent(Initializer)
{
}

void UPrimitiveComponent::SetCastShadow(bool bNewCastShadow)
{
	if (CastShadow != bNewCastShadow)
	{
		CastShadow = bNewCastShadow;
		MarkRenderStateDirty();
	}
}

void UPrimitiveComponent::SetMaterial(int32 ElementIndex, UMaterialInterface* Material)
{
	if (ElementIndex < 0)
	{
		return;
	}
	if (OverrideMaterials.Num() <= ElementIndex)
	{
		// Slots opened by the growth start as null: with one slot present, setting slot 3 makes
		// four and nulls 1 to 3 first.
		const int32 OldNum = OverrideMaterials.Num();
		OverrideMaterials.SetNum(ElementIndex + 1);
		for (int32 I = OldNum; I <= ElementIndex; ++I)
		{
			OverrideMaterials[I] = nullptr;
		}
	}
	OverrideMaterials[ElementIndex] = Material;
	MarkRenderStateDirty();
}

UMaterialInterface* UPrimitiveComponent::GetMaterial(int32 ElementIndex) const
{
	return OverrideMaterials.IsValidIndex(ElementIndex) ? OverrideMaterials[ElementIndex] : nullptr;
}

void UPrimitiveComponent::OnRegister()
{
	USceneComponent::OnRegister();
}

void UPrimitiveComponent::OnUnregister()
{
	USceneComponent::OnUnregister();
}

bool UPrimitiveComponent::ShouldRender() const
{
	return IsRegistered() && IsVisible() && !(GetOwner() && GetOwner()->IsHidden()) && !IsGarbage();
}
