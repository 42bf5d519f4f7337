#pragma once

// UStaticMesh: a mesh built once from mesh descriptions, drawn by static mesh and
// instanced static mesh components. Only the render data is kept (float positions,
// packed tangent space, colours as sRGB bytes); the mesh description itself is kept
// only when the build commits it.

#include "Engine/Core/Box.h"
#include "Engine/Core/Color.h"
#include "Engine/Framework/Components/MeshDescription.h"
#include "Engine/Framework/Object.h"

#include <memory>

class UMaterialInterface;

struct FStaticMaterial
{
	UMaterialInterface* MaterialInterface = nullptr;
	FName MaterialSlotName;
	FName ImportedMaterialSlotName;

	FStaticMaterial() = default;
	explicit FStaticMaterial(UMaterialInterface* InMaterial, FName InSlotName = NAME_None,
		FName InImportedSlotName = NAME_None)
		: MaterialInterface(InMaterial), MaterialSlotName(std::move(InSlotName)),
		  ImportedMaterialSlotName(std::move(InImportedSlotName))
	{
	}
};

// One vertex of the render data, 32 bytes, the same layout as a procedural mesh
// render vertex: float position, normal and tangent as normalised shorts (tangent W =
// binormal sign), colour as bytes R, G, B, A: the linear instance colour re-encoded
// with the sRGB curve, alpha as A * 255.
struct FStaticMeshRenderVertex
{
	FVector3f Position;
	int16 Normal[4] = {0, 0, 32767, 0};
	int16 Tangent[4] = {32767, 0, 0, 32767};
	FColor Color = FColor(255, 255, 255, 255);

	FVector GetNormal() const;
	FVector GetTangent() const;
	float GetBinormalSign() const { return Tangent[3] < 0 ? -1.0f : 1.0f; }
};
static_assert(sizeof(FStaticMeshRenderVertex) == 32, "render vertex layout is part of the renderer contract");

// A range of triangles drawn with one material slot.
struct FStaticMeshRenderSection
{
	int32 FirstIndex = 0;
	int32 NumTriangles = 0;
	int32 MaterialIndex = 0;
};

struct FStaticMeshRenderData
{
	TArray<FStaticMeshRenderVertex> Vertices; // one per vertex instance
	TArray<uint32> Indices;                   // three per triangle
	TArray<FStaticMeshRenderSection> Sections; // one per polygon group that has triangles
	TArray<FVector2f> UV0;                     // empty when the first UV set is zero everywhere
	FBox Bounds = FBox(ForceInit);
	uint64 Revision = 0;

	int32 GetNumTriangles() const { return Indices.Num() / 3; }
	SIZE_T GetAllocatedSize() const;
};

// Options of UStaticMesh::BuildFromMeshDescriptions (UStaticMesh::FBuildMeshDescriptionsParams).
struct FStaticMeshBuildMeshDescriptionsParams
{
	bool bMarkPackageDirty = true;
	bool bUseHashAsGuid = false;
	bool bBuildSimpleCollision = false;
	bool bCommitMeshDescription = true;
	bool bFastBuild = false;
	bool bAllowCpuAccess = false;
};

class UStaticMesh : public UObject
{
	DECLARE_VELMORA_CLASS(UStaticMesh, UObject)
public:
	explicit UStaticMesh(const FObjectInitializer& Initializer = FObjectInitializer::Get());
	~UStaticMesh() override;

	using FBuildMeshDescriptionsParams = FStaticMeshBuildMeshDescriptionsParams;

	// Material slots. A polygon group uses the slot whose name equals the group's
	// material slot name, else slot 0.
	TArray<FStaticMaterial>& GetStaticMaterials() { return StaticMaterials; }
	const TArray<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
	void SetStaticMaterials(const TArray<FStaticMaterial>& InMaterials) { StaticMaterials = InMaterials; }
	FName AddMaterial(UMaterialInterface* Material);
	UMaterialInterface* GetMaterial(int32 MaterialIndex) const;

	// Builds the render data from the first mesh description (one level of detail).
	// Fails, keeping the previous render data, when there is no mesh description, its
	// attributes were not registered, a builder call named an element that does not
	// exist, or it has no triangle.
	bool BuildFromMeshDescriptions(const TArray<const FMeshDescription*>& MeshDescriptions,
		const FBuildMeshDescriptionsParams& Params = FBuildMeshDescriptionsParams());

	const FStaticMeshRenderData* GetRenderData() const { return RenderData.get(); }
	bool HasValidRenderData() const { return RenderData != nullptr; }
	int32 GetNumLODs() const { return RenderData ? 1 : 0; }
	int32 GetNumTriangles(int32 LODIndex = 0) const;
	int32 GetNumVertices(int32 LODIndex = 0) const;
	FBox GetBoundingBox() const;
	// The committed mesh description (null unless the build committed it).
	const FMeshDescription* GetMeshDescription(int32 LODIndex = 0) const;
	// The parameters of the last successful build.
	const FBuildMeshDescriptionsParams& GetLastBuildParams() const { return LastBuildParams; }

	// Test hook: while set, every build fails.
	static void SetForceBuildFailureForTests(bool bFail);

	bool bAllowCPUAccess = false;

private:
	TArray<FStaticMaterial> StaticMaterials;
	std::unique_ptr<FStaticMeshRenderData> RenderData;
	std::unique_ptr<FMeshDescription> CommittedDescription;
	FBuildMeshDescriptionsParams LastBuildParams;
};
