#pragma once

// The view of a frame: the camera's pose and projection (FMinimalViewInfo) plus the
// viewport size (FSceneView), with the projection to screen pixels that the HUD uses
// and the matrices a renderer uses, so that both agree.
//
// Screen space is pixels with the origin at the top left, x right, y down. The
// camera looks along its local +X, with local +Y to the screen's right and +Z up.

#include "Engine/Core/Rotator.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/Vector.h"

namespace ECameraProjectionMode
{
	enum Type : uint8
	{
		Perspective,
		Orthographic,
	};
}

enum EAspectRatioAxisConstraint : uint8
{
	AspectRatio_MaintainYFOV,
	AspectRatio_MaintainXFOV,
	AspectRatio_MajorAxisFOV,
};

// Near plane of perspective views, cm (the engine's default).
inline constexpr float GNearClippingPlane = 10.0f;

// Post-process overrides: a value counts only when its bOverride_ flag is set.
struct FPostProcessSettings
{
	bool bOverride_AutoExposureBias = false;
	float AutoExposureBias = 1.0f;
	bool bOverride_VignetteIntensity = false;
	float VignetteIntensity = 0.4f;
	bool bOverride_AmbientOcclusionIntensity = false;
	float AmbientOcclusionIntensity = 0.5f;
	bool bOverride_AmbientOcclusionRadius = false;
	float AmbientOcclusionRadius = 200.0f;
	bool bOverride_AmbientOcclusionRadiusInWS = false;
	bool AmbientOcclusionRadiusInWS = false;
	bool bOverride_BloomIntensity = false;
	float BloomIntensity = 0.675f;
	bool bOverride_BloomThreshold = false;
	float BloomThreshold = -1.0f;
	bool bOverride_MotionBlurAmount = false;
	float MotionBlurAmount = 0.5f;
};

struct FMinimalViewInfo
{
	FVector Location = FVector(0.0, 0.0, 0.0);
	FRotator Rotation = FRotator(0.0, 0.0, 0.0);
	ECameraProjectionMode::Type ProjectionMode = ECameraProjectionMode::Perspective;
	// Horizontal field of view in degrees (vertical with AspectRatio_MaintainYFOV).
	float FOV = 90.0f;
	// Horizontal view width, cm.
	float OrthoWidth = 512.0f;
	float OrthoNearClipPlane = 0.0f;
	float OrthoFarClipPlane = 2097152.0f;
	// Perspective near plane; 0 or less means GNearClippingPlane.
	float PerspectiveNearClipPlane = -1.0f;
	float AspectRatio = 1.777778f;
	bool bConstrainAspectRatio = false;
	EAspectRatioAxisConstraint AspectRatioAxisConstraint = AspectRatio_MaintainXFOV;
	FPostProcessSettings PostProcessSettings;
	float PostProcessBlendWeight = 0.0f;

	float GetFinalPerspectiveNearClipPlane() const
	{
		return PerspectiveNearClipPlane > 0.0f ? PerspectiveNearClipPlane : GNearClippingPlane;
	}
};

struct FSceneView
{
	FMinimalViewInfo ViewInfo;
	int32 SizeX = 0;
	int32 SizeY = 0;

	FSceneView() = default;
	FSceneView(const FMinimalViewInfo& InViewInfo, int32 InSizeX, int32 InSizeY)
		: ViewInfo(InViewInfo), SizeX(InSizeX), SizeY(InSizeY)
	{
	}

	bool HasViewport() const { return SizeX > 0 && SizeY > 0; }
	FVector GetViewLocation() const { return ViewInfo.Location; }
	FVector GetViewForward() const;
	FVector GetViewRight() const;
	FVector GetViewUp() const;

	// World point to (x, y, depth), x and y in pixels.
	// Orthographic (width kept horizontal): x = W/2 + (d.right) W/OrthoWidth,
	//   y = H/2 - (d.up) W/OrthoWidth, depth = (Far - d.forward) / (Far - Near),
	//   so 1 on the near plane and 0 on the far plane; never clamped.
	// Perspective (horizontal FOV): f = (W/2) / tan(FOV/2), x = W/2 + f (d.right)/(d.fwd),
	//   y = H/2 - f (d.up)/(d.fwd), depth = near / (d.fwd). With bClampToZeroPlane a
	//   point with d.fwd <= 0 (behind the camera, or in its plane) gets depth 0; x and y
	//   are then left as computed (mirrored), and finite for a point in the plane.
	// With no viewport the result is (0, 0, 0).
	FVector Project(const FVector& WorldPosition, bool bClampToZeroPlane = true) const;

	// Matrices for points as row vectors (P' = P * M, see FMatrix). View space is the
	// renderer's eye space: x right, y up, looking down -z.
	// The rotation alone (world direction -> eye), for camera-relative rendering: draw
	// with model translation (object origin - view location) to keep float precision.
	FMatrix GetViewRotationMatrix() const;
	// Including the translation by -location.
	FMatrix GetViewMatrix() const;
	// Eye space -> clip space. bReversedZ: depth 1 at the near plane falling toward 0
	// (infinite far plane for perspective), clip z in [0, 1] (needs a zero-to-one
	// clip control); otherwise the usual [-1, 1] from near to far (perspective far =
	// PerspectiveFarPlane).
	FMatrix GetProjectionMatrix(bool bReversedZ, double PerspectiveFarPlane = 2.0e7) const;
};
