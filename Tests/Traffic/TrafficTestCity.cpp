/*
 * Builds a small world around one city model whose car and person kinds come from single-triangle
 * templates, then reads lamps and instance poses back for the tests. The constructor has to fill
 * the templates before it calls BuildTrafficKinds, which works from them. The queries go through
 * the model's components and give zero, false or empty results when there is no lamp mesh.
 */
#include "TrafficTestUtil.h"

#include "Engine/Framework/World.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <cstring>

namespace TrafficTest
{
	namespace
	{
		// One triangle record: three corners in metres, then R, G, B and the
		// surface class. The car's is in the key colour that the paints replace.
		TArray<uint8> OneTriangle(uint8 R, uint8 G, uint8 B)
		{
			const float Corners[9] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f};
			TArray<uint8> Record;
			// Nine floats take bytes 0 to 35 and the four single bytes follow, which makes 40.
			Record.SetNum(40);
			std::memcpy(Record.GetData(), Corners, sizeof(Corners));
			Record[36] = R;
			Record[37] = G;
			Record[38] = B;
			Record[39] = 0;
			return Record;
		}
	}

	struct FTestCity::FImpl
	{
		UWorld* World = nullptr;
	};

	FTestCity::FTestCity(int32 PersonKinds, bool bCarKinds) : Impl(std::make_unique<FImpl>())
	{
		Impl->World = UWorld::CreateWorld();
		City = Impl->World->SpawnActor<ACityModel>();
		if (bCarKinds)
		{
			City->CarTemplate = OneTriangle(3, 38, 190);
		}
		for (int32 K = 0; K < PersonKinds; ++K)
		{
			City->PersonTemplates.Add(OneTriangle(200, 150, 100));
		}
		UMaterialInterface* Material = NewObject<UMaterialInterface>(City);
		City->BuildTrafficKinds(Material);
	}

	FTestCity::~FTestCity()
	{
		// The city actor was spawned in this world and goes with it, so City is not deleted
		// separately.
		if (Impl->World != nullptr)
		{
			Impl->World->DestroyWorld();
		}
	}

	int32 FTestCity::SignalRebuilds() const
	{
		UProceduralMeshComponent* Lamps = City->GetLamps();
		return Lamps != nullptr ? Lamps->GetSetSectionCallCount() : 0;
	}

	bool FTestCity::LampsVisible() const
	{
		UProceduralMeshComponent* Lamps = City->GetLamps();
		return Lamps != nullptr && Lamps->IsVisible();
	}

	TArray<FVector> FTestCity::LampVertices(uint8 R, uint8 G, uint8 B) const
	{
		TArray<FVector> Out;
		UProceduralMeshComponent* Lamps = City->GetLamps();
		FProcMeshSection* Section = Lamps != nullptr ? Lamps->GetProcMeshSection(0) : nullptr;
		if (Section != nullptr)
		{
			for (const FProcMeshVertex& Vertex : Section->ProcVertexBuffer)
			{
				if (Vertex.Color.R == R && Vertex.Color.G == G && Vertex.Color.B == B)
				{
					Out.Add(Vertex.Position);
				}
			}
		}
		return Out;
	}

	FTransform FTestCity::InstanceOf(bool bCars, int32 Object) const
	{
		const TArray<UInstancedStaticMeshComponent*>& Kinds = bCars ? City->GetCarKinds() : City->GetPersonKinds();
		FTransform Out;
		if (Kinds.Num() > 0)
		{
			// Objects are dealt out to the kinds in turn: with six kinds, object 20 is instance 3
			// of kind 2. The last argument asks for the pose relative to the component, not the
			// world. Without kinds the result stays the identity.
			Kinds[Object % Kinds.Num()]->GetInstanceTransform(Object / Kinds.Num(), Out, false);
		}
		return Out;
	}
}
