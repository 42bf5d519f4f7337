#pragma once

// Lights. The values are recorded for the renderer; the directional light's
// direction is its forward vector (local +X in world space).

#include "Engine/Core/Color.h"
#include "Engine/Framework/Components/SceneComponent.h"

class ULightComponentBase : public USceneComponent
{
	DECLARE_VELMORA_CLASS(ULightComponentBase, USceneComponent)
public:
	explicit ULightComponentBase(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	void SetCastShadows(bool bNewValue) { CastShadows = bNewValue; }
	// The light colour as linear values (decoded from the stored bytes).
	FLinearColor GetLightColor() const { return FLinearColor(LightColor); }

	float Intensity = 10.0f;
	// Stored as 8-bit sRGB, as the engine does.
	FColor LightColor = FColor(255, 255, 255, 255);
	bool CastShadows = true;
	bool bAffectsWorld = true;
};

class ULightComponent : public ULightComponentBase
{
	DECLARE_VELMORA_CLASS(ULightComponent, ULightComponentBase)
public:
	explicit ULightComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	void SetIntensity(float NewIntensity);
	// With bSRGB the colour is encoded through the sRGB curve into bytes (so it reads
	// back quantised); without, the linear values are quantised directly.
	void SetLightColor(const FLinearColor& NewLightColor, bool bSRGB = true);
};

class UDirectionalLightComponent : public ULightComponent
{
	DECLARE_VELMORA_CLASS(UDirectionalLightComponent, ULightComponent)
public:
	explicit UDirectionalLightComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	void SetLightSourceAngle(float NewLightSourceAngle) { LightSourceAngle = NewLightSourceAngle; MarkRenderStateDirty(); }
	void SetAtmosphereSunLight(bool bNewValue) { bAtmosphereSunLight = bNewValue; MarkRenderStateDirty(); }
	void SetDynamicShadowDistanceMovableLight(float NewValue) { DynamicShadowDistanceMovableLight = NewValue; }
	void SetDynamicShadowDistanceStationaryLight(float NewValue) { DynamicShadowDistanceStationaryLight = NewValue; }
	void SetDynamicShadowCascades(int32 NewValue) { DynamicShadowCascades = NewValue; }
	// The direction the light travels in.
	FVector GetLightDirection() const { return GetForwardVector(); }

	float LightSourceAngle = 0.5357f;
	bool bAtmosphereSunLight = false;
	float DynamicShadowDistanceMovableLight = 20000.0f;
	float DynamicShadowDistanceStationaryLight = 0.0f;
	int32 DynamicShadowCascades = 3;
};
