/*
 * Stores the sky light's intensity and lower hemisphere colour. Both setters write their fields
 * first and then mark the render state dirty, a step that a direct write to the public fields
 * skips.
 */
#include "Engine/Framework/Components/SkyLightComponent.h"

IMPLEMENT_VELMORA_CLASS(USkyLightComponent, "/Script/Engine", "SkyLightComponent")

USkyLightComponent::USkyLightComponent(const FObjectInitializer& Initializer) : ULightComponentBase(Initializer)
{
	Intensity = 1.0f;
}

void USkyLightComponent::SetIntensity(float NewIntensity)
{
	Intensity = NewIntensity;
	MarkRenderStateDirty();
}

void USkyLightComponent::SetLowerHemisphereColor(const FLinearColor& InLowerHemisphereColor)
{
	LowerHemisphereColor = InLowerHemisphereColor;
	bLowerHemisphereIsBlack = false;
	MarkRenderStateDirty();
}
