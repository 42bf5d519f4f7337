/*
 * Sets up the light component classes and the two setters that also raise the render state
 * revision, which tells a renderer to read the light again.
 */
#include "Engine/Framework/Components/DirectionalLightComponent.h"

IMPLEMENT_VELMORA_CLASS(ULightComponentBase, "/Script/Engine", "LightComponentBase")
IMPLEMENT_VELMORA_CLASS(ULightComponent, "/Script/Engine", "LightComponent")
IMPLEMENT_VELMORA_CLASS(UDirectionalLightComponent, "/Script/Engine", "DirectionalLightComponent")

ULightComponentBase::ULightComponentBase(const FObjectInitializer& Initializer) : USceneComponent(Initializer)
{
	// Set in the shared base, so both derived light classes start out stationary too.
	Mobility = EComponentMobility::Stationary;
}

ULightComponent::ULightComponent(const FObjectInitializer& Initializer) : ULightComponentBase(Initializer)
{
}

void ULightComponent::SetIntensity(float NewIntensity)
{
	Intensity = NewIntensity;
	MarkRenderStateDirty();
}

void ULightComponent::SetLightColor(const FLinearColor& NewLightColor, bool bSRGB)
{
	// With bSRGB, a linear 0.5 channel is stored as about 188 of 255.
	LightColor = NewLightColor.ToFColor(bSRGB);
	MarkRenderStateDirty();
}

UDirectionalLightComponent::UDirectionalLightComponent(const FObjectInitializer& Initializer)
	: ULightComponent(Initializer)
{
}
