#pragma once

// UCameraComponent: the view. Orthographic or perspective; the orthographic width
// and the field of view are horizontal (the aspect-ratio axis constraint keeps the
// horizontal field of view unless set otherwise). Post-process settings are kept
// with their override flags for the renderer.

#include "Engine/Framework/Components/SceneComponent.h"
#include "Engine/Framework/SceneView.h"

class UCameraComponent : public USceneComponent
{
	DECLARE_VELMORA_CLASS(UCameraComponent, USceneComponent)
public:
	explicit UCameraComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	void SetProjectionMode(ECameraProjectionMode::Type InProjectionMode) { ProjectionMode = InProjectionMode; }
	ECameraProjectionMode::Type GetProjectionMode() const { return ProjectionMode; }
	void SetFieldOfView(float InFieldOfView) { FieldOfView = InFieldOfView; }
	float GetFieldOfView() const { return FieldOfView; }
	void SetOrthoWidth(float InOrthoWidth) { OrthoWidth = InOrthoWidth; }
	float GetOrthoWidth() const { return OrthoWidth; }
	void SetOrthoNearClipPlane(float InNear) { OrthoNearClipPlane = InNear; }
	void SetOrthoFarClipPlane(float InFar) { OrthoFarClipPlane = InFar; }
	void SetAspectRatio(float InAspectRatio) { AspectRatio = InAspectRatio; }
	void SetConstraintAspectRatio(bool bInConstrain) { bConstrainAspectRatio = bInConstrain; }
	void SetPostProcessBlendWeight(float InWeight) { PostProcessBlendWeight = InWeight; }

	// The view this camera gives now: its world pose and projection settings.
	virtual void GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView) const;

	ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
	// Horizontal, degrees.
	float FieldOfView = 90.0f;
	// Horizontal view width, cm.
	float OrthoWidth = 512.0f;
	float OrthoNearClipPlane = 0.0f;
	float OrthoFarClipPlane = 2097152.0f;
	bool bAutoCalculateOrthoPlanes = true;
	bool bUpdateOrthoPlanes = true;
	float AspectRatio = 1.777778f;
	bool bConstrainAspectRatio = false;
	bool bOverrideAspectRatioAxisConstraint = false;
	EAspectRatioAxisConstraint AspectRatioAxisConstraint = AspectRatio_MaintainXFOV;
	bool bUsePawnControlRotation = false;
	float PostProcessBlendWeight = 1.0f;
	FPostProcessSettings PostProcessSettings;
};
