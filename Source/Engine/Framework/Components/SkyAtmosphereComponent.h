#pragma once

// USkyAtmosphereComponent: a sky background with the engine's default planet and
// atmosphere (distances in km, as the engine gives them).

#include "Engine/Core/Color.h"
#include "Engine/Framework/Components/SceneComponent.h"

class USkyAtmosphereComponent : public USceneComponent
{
	DECLARE_VELMORA_CLASS(USkyAtmosphereComponent, USceneComponent)
public:
	explicit USkyAtmosphereComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	float BottomRadius = 6360.0f;
	float AtmosphereHeight = 60.0f;
	FLinearColor GroundAlbedo = FLinearColor(0.4f, 0.4f, 0.4f, 1.0f);
	FLinearColor RayleighScattering = FLinearColor(0.175287f, 0.409607f, 1.0f, 1.0f);
	float RayleighScatteringScale = 0.0331f;
	float RayleighExponentialDistribution = 8.0f;
	float MieScatteringScale = 0.003996f;
	float MieAnisotropy = 0.8f;
	float MieExponentialDistribution = 1.2f;
	FLinearColor SkyLuminanceFactor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
};
