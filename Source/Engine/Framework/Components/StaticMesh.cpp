/*
 * Turns the first mesh description into render data: one vertex per vertex instance, and an index
 * list grouped into a section per non-empty polygon group. The data is assembled in a local object
 * and moved into the mesh only at the end, so a failed check leaves the earlier build in place.
 * Sections store material indices that are resolved by slot name during the build, so slots
 * renamed or reordered later do not change them until the next build.
 */
#include "Engine/Framework/Components/StaticMesh.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

IMPLEMENT_VELMORA_CLASS(UStaticMesh, "/Script/Engine", "StaticMesh")

namespace
{
	bool GForceBuildFailure = false;
	// Shared by all meshes, so builds of different meshes get different revisions too; the first
	// successful build gets 1.
	uint64 GStaticMeshRevision = 0;
}

FVector FStaticMeshRenderVertex::GetNormal() const
{
	return FVector(FProcMeshRenderVertex::UnpackUnit(Normal[0]), FProcMeshRenderVertex::UnpackUnit(Normal[1]),
		FProcMeshRenderVertex::UnpackUnit(Normal[2]));
}

FVector FStaticMeshRenderVertex::GetTangent() const
{
	return FVector(FProcMeshRenderVertex::UnpackUnit(Tangent[0]), FProcMeshRenderVertex::UnpackUnit(Tangent[1]),
		FProcMeshRenderVertex::UnpackUnit(Tangent[2]));
}

SIZE_T FStaticMeshRenderData::GetAllocatedSize() const
{
	return Vertices.GetAllocatedSize() + Indices.GetAllocatedSize() + Sections.GetAllocatedSize()
		+ UV0.GetAllocatedSize();
}

UStaticMesh::UStaticMesh(const FObjectInitializer& Initializer) : UObject(Initializer)
{
}

UStaticMesh::~UStaticMesh() = default;

FName UStaticMesh::AddMaterial(UMaterialInterface* Material)
{
	// The count is taken before the add, so with two slots present the new one is Material_2 at
	// index 2.
	FName SlotName(FString(TEXT("Material_")) + FString::FromInt(StaticMaterials.Num()));
	StaticMaterials.Add(FStaticMaterial(Material, SlotName, SlotName));
	return SlotName;
}

UMaterialInterface* UStaticMesh::GetMaterial(int32 MaterialIndex) const
{
	return StaticMaterials.IsValidIndex(MaterialIndex) ? StaticMaterials[MaterialIndex].MaterialInterface : nullptr;
}

void UStaticMesh::SetForceBuildFailureForTests(bool bFail)
{
	GForceBuildFailure = bFail;
}

bool UStaticMesh::BuildFromMeshDescriptions(const TArray<const FMeshDescription*>& MeshDescriptions,
	const FBuildMeshDescriptionsParams& Params)
{
	if (GForceBuildFailure || MeshDescriptions.IsEmpty() || MeshDescriptions[0] == nullptr)
	{
		return false;
	}
	FMeshDescription& Mesh = const_cast<FMeshDescription&>(*MeshDescriptions[0]);
	// The loops below index by element id without checks of their own, so invalid elements have to
	// be rejected here.
	if (!Mesh.HasRegisteredAttributes() || Mesh.HasInvalidElements() || Mesh.NumTriangles() == 0)
	{
		return false;
	}
	const FStaticMeshAttributes Attributes(Mesh);
	const auto Positions = Attributes.GetVertexPositions();
	const auto Normals = Attributes.GetVertexInstanceNormals();
	const auto Tangents = Attributes.GetVertexInstanceTangents();
	const auto Signs = Attributes.GetVertexInstanceBinormalSigns();
	const auto Colors = Attributes.GetVertexInstanceColors();
	const auto UVs = Attributes.GetVertexInstanceUVs();
	const auto SlotNames = Attributes.GetPolygonGroupMaterialSlotNames();

	auto Data = std::make_unique<FStaticMeshRenderData>();
	const int32 NumInstances = Mesh.NumVertexInstances();
	Data->Vertices.SetNum(NumInstances);
	bool bAnyUV = false;
	for (int32 I = 0; I < NumInstances; ++I)
	{
		const FVertexInstanceID Id(I);
		FStaticMeshRenderVertex& V = Data->Vertices[I];
		V.Position = Positions[Mesh.GetVertexInstanceVertex(Id)];
		const FVector3f N = Normals[Id];
		const FVector3f T = Tangents[Id];
		V.Normal[0] = FProcMeshRenderVertex::PackUnit(N.X);
		V.Normal[1] = FProcMeshRenderVertex::PackUnit(N.Y);
		V.Normal[2] = FProcMeshRenderVertex::PackUnit(N.Z);
		V.Normal[3] = 0;
		V.Tangent[0] = FProcMeshRenderVertex::PackUnit(T.X);
		V.Tangent[1] = FProcMeshRenderVertex::PackUnit(T.Y);
		V.Tangent[2] = FProcMeshRenderVertex::PackUnit(T.Z);
		// W carries only the sign: -1 packs to -32767 and 0 or 1 to 32767, which GetBinormalSign
		// reads back as -1 or 1.
		V.Tangent[3] = Signs[Id] < 0.0f ? -32767 : 32767;
		const FVector4f C = Colors[Id];
		// The linear instance colour goes to the GPU as sRGB bytes, alpha linear.
		V.Color = FLinearColor(C.X, C.Y, C.Z, C.W).ToFColor(true);
		Data->Bounds += FVector(V.Position);
		if (UVs.GetNumChannels() > 0)
		{
			const FVector2f UV = UVs.Get(Id, 0);
			bAnyUV = bAnyUV || UV.X != 0.0f || UV.Y != 0.0f;
		}
	}
	// Needs a second pass because only after the last instance is it known whether the set is
	// needed; one non-zero coordinate keeps it for the whole mesh.
	if (bAnyUV)
	{
		Data->UV0.SetNum(NumInstances);
		for (int32 I = 0; I < NumInstances; ++I)
		{
			Data->UV0[I] = UVs.Get(FVertexInstanceID(I), 0);
		}
	}

	// Triangles grouped by polygon group, in group order.
	const int32 NumTriangles = Mesh.NumTriangles();
	Data->Indices.Reserve(NumTriangles * 3);
	// Every group scans all triangles, so 4 groups and 1000 triangles cost 4000 tests. Triangles
	// keep their id order within a group.
	for (int32 Group = 0; Group < Mesh.NumPolygonGroups(); ++Group)
	{
		FStaticMeshRenderSection Section;
		Section.FirstIndex = Data->Indices.Num();
		for (int32 T = 0; T < NumTriangles; ++T)
		{
			if (Mesh.GetTrianglePolygonGroup(FTriangleID(T)).GetValue() != Group)
			{
				continue;
			}
			FVertexInstanceID Corners[3];
			Mesh.GetTriangleVertexInstances(FTriangleID(T), Corners);
			for (const FVertexInstanceID& Corner : Corners)
			{
				Data->Indices.Add(static_cast<uint32>(Corner.GetValue()));
			}
			++Section.NumTriangles;
		}
		// An empty group has added no indices, so skipping it leaves no gap: groups of 2, 0 and 3
		// triangles give two sections, with FirstIndex 0 and 6.
		if (Section.NumTriangles == 0)
		{
			continue;
		}
		const FName& Slot = SlotNames[FPolygonGroupID(Group)];
		// The first slot with a matching name wins. An unnamed or unmatched group keeps index 0,
		// even when there are no slots at all, and GetMaterial then returns null.
		for (int32 M = 0; M < StaticMaterials.Num(); ++M)
		{
			if (!Slot.IsNone() && StaticMaterials[M].MaterialSlotName == Slot)
			{
				Section.MaterialIndex = M;
				break;
			}
		}
		Data->Sections.Add(Section);
	}
	Data->Revision = ++GStaticMeshRevision;
	RenderData = std::move(Data);
	// Dropped even when this build commits nothing, so a description from an earlier build cannot
	// remain beside render data it does not describe.
	CommittedDescription.reset();
	if (Params.bCommitMeshDescription)
	{
		CommittedDescription = std::make_unique<FMeshDescription>(Mesh);
	}
	bAllowCPUAccess = Params.bAllowCpuAccess;
	LastBuildParams = Params;
	return true;
}

int32 UStaticMesh::GetNumTriangles(int32 LODIndex) const
{
	return (LODIndex == 0 && RenderData) ? RenderData->GetNumTriangles() : 0;
}

int32 UStaticMesh::GetNumVertices(int32 LODIndex) const
{
	return (LODIndex == 0 && RenderData) ? RenderData->Vertices.Num() : 0;
}

FBox UStaticMesh::GetBoundingBox() const
{
	return RenderData ? RenderData->Bounds : FBox(ForceInit);
}

const FMeshDescription* UStaticMesh::GetMeshDescription(int32 LODIndex) const
{
	return LODIndex == 0 ? CommittedDescription.get() : nullptr;
}
