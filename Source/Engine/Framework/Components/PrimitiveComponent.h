#pragma once

// UPrimitiveComponent: a scene component that the renderer draws. Collision,
// navigation relevance and shadow casting are recorded for the renderer and for
// tests; there is no physics. Materials are kept per slot.

#include "Engine/Framework/Components/SceneComponent.h"

class UMaterialInterface;

namespace ECollisionEnabled
{
	enum Type : uint8
	{
		NoCollision,
		QueryOnly,
		PhysicsOnly,
		QueryAndPhysics,
	};
}

class UPrimitiveComponent : public USceneComponent
{
	DECLARE_VELMORA_CLASS(UPrimitiveComponent, USceneComponent)
public:
	explicit UPrimitiveComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	void SetCollisionEnabled(ECollisionEnabled::Type NewType) { CollisionEnabled = NewType; }
	ECollisionEnabled::Type GetCollisionEnabled() const { return CollisionEnabled; }

	void SetCanEverAffectNavigation(bool bRelevant) { bCanEverAffectNavigation = bRelevant; }
	bool CanEverAffectNavigation() const { return bCanEverAffectNavigation; }

	void SetCastShadow(bool bNewCastShadow);
	bool GetCastShadow() const { return CastShadow; }

	// Material of a slot; SetMaterial grows the slot list as needed. A negative slot
	// is ignored.
	virtual void SetMaterial(int32 ElementIndex, UMaterialInterface* Material);
	virtual UMaterialInterface* GetMaterial(int32 ElementIndex) const;
	virtual int32 GetNumMaterials() const { return OverrideMaterials.Num(); }

	// Drawn: registered with a world, visible, and its actor not hidden.
	bool ShouldRender() const;

	// Shadow casting is on by default.
	bool CastShadow = true;

protected:
	void OnRegister() override;
	void OnUnregister() override;

	TArray<UMaterialInterface*> OverrideMaterials;

private:
	ECollisionEnabled::Type CollisionEnabled = ECollisionEnabled::QueryAndPhysics;
	bool bCanEverAffectNavigation = true;
};
