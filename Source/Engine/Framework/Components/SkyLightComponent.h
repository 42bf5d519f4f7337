#pragma once

// USkyLightComponent: the ambient light of the sky; recorded for the renderer.

#include "Engine/Core/Color.h"
#include "Engine/Framework/Components/DirectionalLightComponent.h"

class USkyLightComponent : public ULightComponentBase
{
	DECLARE_VELMORA_CLASS(USkyLightComponent, ULightComponentBase)
public:
	explicit USkyLightComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	void SetIntensity(float NewIntensity);
	// Light from below the horizon (linear); also clears bLowerHemisphereIsBlack.
	void SetLowerHemisphereColor(const FLinearColor& InLowerHemisphereColor);

	FLinearColor LowerHemisphereColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	bool bLowerHemisphereIsBlack = true;
	bool bRealTimeCapture = false;
};
