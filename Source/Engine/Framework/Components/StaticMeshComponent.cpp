/*
 * Combines two material sources, the base class's and the assigned mesh's slots, with the base
 * class asked first. Changing the mesh marks the render state dirty.
 */
#include "Engine/Framework/Components/StaticMeshComponent.h"

#include "Engine/Framework/Components/StaticMesh.h"

IMPLEMENT_VELMORA_CLASS(UStaticMeshComponent, "/Script/Engine", "StaticMeshComponent")

UStaticMeshComponent::UStaticMeshComponent(const FObjectInitializer& Initializer) : UPrimitiveComponent(Initializer)
{
	Mobility = EComponentMobility::Static;
}

bool UStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	if (NewMesh == StaticMesh)
	{
		return false;
	}
	StaticMesh = NewMesh;
	MarkRenderStateDirty();
	return true;
}

UMaterialInterface* UStaticMeshComponent::GetMaterial(int32 ElementIndex) const
{
	if (UMaterialInterface* Override = UPrimitiveComponent::GetMaterial(ElementIndex))
	{
		return Override;
	}
	return StaticMesh ? StaticMesh->GetMaterial(ElementIndex) : nullptr;
}

int32 UStaticMeshComponent::GetNumMaterials() const
{
	const int32 MeshSlots = StaticMesh ? StaticMesh->GetStaticMaterials().Num() : 0;
	const int32 Overrides = UPrimitiveComponent::GetNumMaterials();
	// The larger count covers both sources: 3 mesh slots and a base count of 1 give 3, while no
	// mesh and a base count of 2 give 2.
	return MeshSlots > Overrides ? MeshSlots : Overrides;
}
