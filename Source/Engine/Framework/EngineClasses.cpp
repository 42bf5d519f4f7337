// Makes sure every engine class is registered before the registry is searched by
// name (a class is registered on its first StaticClass() call).

#include "Engine/Framework/Framework.h"

namespace Velmora::Private
{
	void RegisterEngineClasses()
	{
		UClass* const Classes[] = {
			UObject::StaticClass(),
			UPackage::StaticClass(),
			UActorComponent::StaticClass(),
			USceneComponent::StaticClass(),
			UPrimitiveComponent::StaticClass(),
			UProceduralMeshComponent::StaticClass(),
			UStaticMesh::StaticClass(),
			UStaticMeshComponent::StaticClass(),
			UInstancedStaticMeshComponent::StaticClass(),
			UCameraComponent::StaticClass(),
			ULightComponentBase::StaticClass(),
			ULightComponent::StaticClass(),
			UDirectionalLightComponent::StaticClass(),
			USkyLightComponent::StaticClass(),
			USkyAtmosphereComponent::StaticClass(),
			AActor::StaticClass(),
			AInfo::StaticClass(),
			APawn::StaticClass(),
			AController::StaticClass(),
			APlayerController::StaticClass(),
			AGameModeBase::StaticClass(),
			AHUD::StaticClass(),
			UCanvas::StaticClass(),
			UFont::StaticClass(),
			UWorld::StaticClass(),
			UMaterialInterface::StaticClass(),
			UMaterial::StaticClass(),
		};
		(void)Classes;
	}
}
