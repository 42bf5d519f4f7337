/*
 * Registers the sky atmosphere class; the constructor adds nothing to the header's default values.
 */
#include "Engine/Framework/Components/SkyAtmosphereComponent.h"

IMPLEMENT_VELMORA_CLASS(USkyAtmosphereComponent, "/Script/Engine", "SkyAtmosphereComponent")

USkyAtmosphereComponent::USkyAtmosphereComponent(const FObjectInitializer& Initializer) : USceneComponent(Initializer)
{
}
