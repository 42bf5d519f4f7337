/*
 * Turns a camera component's current state into a view description that a caller can project with.
 */
#include "Engine/Framework/Components/CameraComponent.h"

IMPLEMENT_VELMORA_CLASS(UCameraComponent, "/Script/Engine", "CameraComponent")

UCameraComponent::UCameraComponent(const FObjectInitializer& Initializer) : USceneComponent(Initializer)
{
}

// DeltaTime plays no part, so the result depends only on the present pose and settings. The pose
// is the component's world pose, so a camera attached to a moving parent follows it. Fields of
// DesiredView not assigned here keep the caller's values.
void UCameraComponent::GetCameraView(float DeltaTime, FMinimalViewInfo& DesiredView) const
{
	(void)DeltaTime;
	DesiredView.Location = GetComponentLocation();
	DesiredView.Rotation = GetComponentRotation();
	DesiredView.ProjectionMode = ProjectionMode;
	DesiredView.FOV = FieldOfView;
	DesiredView.OrthoWidth = OrthoWidth;
	DesiredView.OrthoNearClipPlane = OrthoNearClipPlane;
	DesiredView.OrthoFarClipPlane = OrthoFarClipPlane;
	DesiredView.AspectRatio = AspectRatio;
	DesiredView.bConstrainAspectRatio = bConstrainAspectRatio;
	// Without an override the engine's default constraint applies: keep the horizontal view.
	DesiredView.AspectRatioAxisConstraint =
		bOverrideAspectRatioAxisConstraint ? AspectRatioAxisConstraint : AspectRatio_MaintainXFOV;
	DesiredView.PostProcessSettings = PostProcessSettings;
	DesiredView.PostProcessBlendWeight = PostProcessBlendWeight;
}
