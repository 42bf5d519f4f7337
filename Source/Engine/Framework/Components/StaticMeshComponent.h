#pragma once

// UStaticMeshComponent: draws one static mesh. Mobility defaults to Static.

#include "Engine/Framework/Components/PrimitiveComponent.h"

class UStaticMesh;

class UStaticMeshComponent : public UPrimitiveComponent
{
	DECLARE_VELMORA_CLASS(UStaticMeshComponent, UPrimitiveComponent)
public:
	explicit UStaticMeshComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// False (and nothing changes) when NewMesh is already the mesh.
	virtual bool SetStaticMesh(UStaticMesh* NewMesh);
	UStaticMesh* GetStaticMesh() const { return StaticMesh; }

	// The override material of the slot when set, else the mesh's material.
	UMaterialInterface* GetMaterial(int32 ElementIndex) const override;
	int32 GetNumMaterials() const override;

private:
	UStaticMesh* StaticMesh = nullptr;
};
