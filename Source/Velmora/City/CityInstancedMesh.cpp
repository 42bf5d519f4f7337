// One object kind (a detail or a traffic kind) as one static mesh drawn by one
// instanced component, with the normals of smooth-shaded surfaces blended
// across shared corners.

#include "Velmora/City/CityModel.h"
#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Core/Color.h"
#include "Engine/Core/Crc.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/MeshDescription.h"
#include "Engine/Framework/Components/StaticMesh.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <cstring>

namespace
{
	// A corner position as a smoothing key: equal only when all three
	// coordinates are exactly equal, hashed by the CRC of its 24 bytes. Zeros
	// are stored as +0 so that equal keys always have equal bytes.
	struct FCornerKey
	{
		double Coordinates[3];

		explicit FCornerKey(const FVector& P)
		{
			Coordinates[0] = P.X + 0.0;
			Coordinates[1] = P.Y + 0.0;
			Coordinates[2] = P.Z + 0.0;
		}

		bool operator==(const FCornerKey& Other) const
		{
			return std::memcmp(Coordinates, Other.Coordinates, sizeof(Coordinates)) == 0;
		}
	};

	uint32 GetTypeHash(const FCornerKey& Key)
	{
		return FCrc::MemCrc32(Key.Coordinates, sizeof(Key.Coordinates));
	}
}

bool ACityModel::BuildInstancedMesh(UMaterialInterface* Material, const uint8* Triangles, int32 TriangleCount,
	int32 InstanceCount, UInstancedStaticMeshComponent*& OutComponent, bool bMovable)
{
	if (Triangles == nullptr || TriangleCount < 0 || InstanceCount < 0)
	{
		return false;
	}
	static const FName SlotName(TEXT("City"));

	// 1. Mesh description with one polygon group.
	FMeshDescription Description;
	FStaticMeshAttributes Attributes(Description);
	Attributes.Register();
	FMeshDescriptionBuilder Builder;
	Builder.SetMeshDescription(&Description);
	Builder.SetNumUVLayers(1);
	const FPolygonGroupID Group = Builder.AppendPolygonGroup(SlotName);

	// 2-3. The records through the section builder; degenerate ones drop out.
	FProcMeshSection Section;
	Section.ProcVertexBuffer.Reserve(3 * TriangleCount);
	Section.ProcIndexBuffer.Reserve(3 * TriangleCount);
	FCityTriangleRecord Record;
	for (int32 Index = 0; Index < TriangleCount; ++Index)
	{
		std::memcpy(&Record, Triangles + static_cast<int64>(Index) * sizeof(Record), sizeof(Record));
		AddFileTriangle(Record, Section);
	}
	const TArray<FProcMeshVertex>& Vertices = Section.ProcVertexBuffer;
	if (Vertices.Num() == 0)
	{
		return false;
	}

	// 4. Sum of the face normals of the smooth corners at each position.
	TMap<FCornerKey, FVector> Smoothing;
	for (const FProcMeshVertex& Vertex : Vertices)
	{
		if (Vertex.Color.A == CityClassSmooth)
		{
			const FCornerKey Key(Vertex.Position);
			if (FVector* Sum = Smoothing.Find(Key))
			{
				*Sum += Vertex.Normal;
			}
			else
			{
				Smoothing.Add(Key, Vertex.Normal);
			}
		}
	}

	// 5. One vertex and one instance per section vertex, triangles in section order.
	FVertexInstanceID Corners[3];
	for (int32 Index = 0; Index < Vertices.Num(); ++Index)
	{
		const FProcMeshVertex& Vertex = Vertices[Index];
		const FVertexID VertexID = Builder.AppendVertex(Vertex.Position);
		const FVertexInstanceID Instance = Builder.AppendInstance(VertexID);
		FVector Normal = Vertex.Normal;
		FVector Tangent = Vertex.Tangent.TangentX;
		if (Vertex.Color.A == CityClassSmooth)
		{
			const FVector Shared = CitySafeNormal(*Smoothing.Find(FCornerKey(Vertex.Position)));
			Normal = CitySafeNormal(Shared * 0.82 + Normal * 0.18);
			Tangent = CitySafeNormal(Tangent - Normal * FVector::DotProduct(Tangent, Normal));
		}
		Builder.SetInstanceTangentSpace(Instance, Normal, Tangent, 1.0f);
		const FLinearColor Linear(Vertex.Color);
		Builder.SetInstanceColor(Instance, FVector4f(Linear.R, Linear.G, Linear.B, Vertex.Color.A * 0.003921569f));
		Corners[Index % 3] = Instance;
		if (Index % 3 == 2)
		{
			Builder.AppendTriangle(Corners[0], Corners[1], Corners[2], Group);
		}
	}

	// 6. The static mesh: fast runtime build, no collision, no CPU copy.
	UStaticMesh* Mesh = NewObject<UStaticMesh>(this, NAME_None, RF_Transient);
	Mesh->GetStaticMaterials().Add(FStaticMaterial(Material, SlotName));
	UStaticMesh::FBuildMeshDescriptionsParams Params;
	Params.bMarkPackageDirty = false;
	Params.bUseHashAsGuid = false;
	Params.bBuildSimpleCollision = false;
	Params.bCommitMeshDescription = false;
	Params.bFastBuild = true;
	Params.bAllowCpuAccess = false;
	if (!Mesh->BuildFromMeshDescriptions({&Description}, Params))
	{
		return false;
	}

	// 7. Instance transforms: yaw only, metres to centimetres, scale as stored.
	TArray<FTransform> Transforms;
	Transforms.Reserve(InstanceCount);
	const uint8* InstanceRecords = Triangles + static_cast<int64>(TriangleCount) * sizeof(FCityTriangleRecord);
	FCityInstanceRecord Placed;
	for (int32 Index = 0; Index < InstanceCount; ++Index)
	{
		std::memcpy(&Placed, InstanceRecords + static_cast<int64>(Index) * sizeof(Placed), sizeof(Placed));
		Transforms.Emplace(FRotator(0.0, Placed.Yaw, 0.0).Quaternion(),
			FVector(Placed.X * 100.0, Placed.Y * 100.0, Placed.Z * 100.0),
			FVector(Placed.ScaleX, Placed.ScaleY, Placed.ScaleZ));
	}

	// 8-9. The component.
	UInstancedStaticMeshComponent* Component = NewObject<UInstancedStaticMeshComponent>(this);
	Component->SetupAttachment(GetRootComponent());
	Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Component->SetCanEverAffectNavigation(false);
	if (bMovable)
	{
		Component->SetMobility(EComponentMobility::Movable);
	}
	Component->SetStaticMesh(Mesh);
	if (InstanceCount > 0)
	{
		Component->AddInstances(Transforms, false, false, false);
	}
	Component->RegisterComponent();
	OutComponent = Component;
	return true;
}
