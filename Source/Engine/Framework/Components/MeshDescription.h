#pragma once

// FMeshDescription: an editable mesh (vertices, vertex instances with their tangent
// space, colour and UVs, triangles in polygon groups), filled with
// FMeshDescriptionBuilder and turned into a static mesh by
// UStaticMesh::BuildFromMeshDescriptions. It stores what it is given; positions
// become floats, as in the engine.

#include "Engine/Core/Color.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Object.h"

// Element ids: an index, INDEX_NONE when invalid.
template <typename Tag>
struct TMeshElementID
{
	constexpr TMeshElementID() = default;
	constexpr explicit TMeshElementID(int32 InValue) : Value(InValue) {}
	constexpr int32 GetValue() const { return Value; }
	constexpr bool IsValid() const { return Value != INDEX_NONE; }
	constexpr operator int32() const { return Value; }
	friend constexpr bool operator==(TMeshElementID A, TMeshElementID B) { return A.Value == B.Value; }
	friend constexpr bool operator!=(TMeshElementID A, TMeshElementID B) { return A.Value != B.Value; }
	friend uint32 GetTypeHash(TMeshElementID Id) { return GetTypeHash(Id.Value); }
	static const TMeshElementID Invalid;

private:
	int32 Value = INDEX_NONE;
};
template <typename Tag>
inline const TMeshElementID<Tag> TMeshElementID<Tag>::Invalid{};

struct FVertexTag;
struct FVertexInstanceTag;
struct FTriangleTag;
struct FPolygonGroupTag;
using FVertexID = TMeshElementID<FVertexTag>;
using FVertexInstanceID = TMeshElementID<FVertexInstanceTag>;
using FTriangleID = TMeshElementID<FTriangleTag>;
using FPolygonGroupID = TMeshElementID<FPolygonGroupTag>;

// A typed view of one attribute array, indexed by element id.
template <typename IDType, typename T>
class TMeshAttributesRef
{
public:
	explicit TMeshAttributesRef(TArray<T>* InArray = nullptr) : Array(InArray) {}
	bool IsValid() const { return Array != nullptr; }
	int32 GetNumElements() const { return Array ? Array->Num() : 0; }
	T& operator[](IDType Id) const { return (*Array)[Id.GetValue()]; }
	T Get(IDType Id) const { return (*Array)[Id.GetValue()]; }
	void Set(IDType Id, const T& Value) const { (*Array)[Id.GetValue()] = Value; }

private:
	TArray<T>* Array;
};

// UV channels of the vertex instances.
class FMeshUVAttributesRef
{
public:
	explicit FMeshUVAttributesRef(TArray<TArray<FVector2f>>* InChannels = nullptr) : Channels(InChannels) {}
	bool IsValid() const { return Channels != nullptr; }
	int32 GetNumChannels() const { return Channels ? Channels->Num() : 0; }
	FVector2f Get(FVertexInstanceID Id, int32 Channel) const { return (*Channels)[Channel][Id.GetValue()]; }
	void Set(FVertexInstanceID Id, int32 Channel, const FVector2f& Value) const
	{
		(*Channels)[Channel][Id.GetValue()] = Value;
	}

private:
	TArray<TArray<FVector2f>>* Channels;
};

class FMeshDescription
{
public:
	FMeshDescription() = default;

	// Element counts.
	int32 NumVertices() const { return VertexPositions.Num(); }
	int32 NumVertexInstances() const { return InstanceVertex.Num(); }
	int32 NumTriangles() const { return TriangleInstances.Num() / 3; }
	int32 NumPolygonGroups() const { return PolygonGroupSlotNames.Num(); }
	bool IsEmpty() const { return NumVertices() == 0 && NumTriangles() == 0; }
	void Empty();

	bool IsVertexValid(FVertexID Id) const { return Id.GetValue() >= 0 && Id.GetValue() < NumVertices(); }
	bool IsVertexInstanceValid(FVertexInstanceID Id) const
	{
		return Id.GetValue() >= 0 && Id.GetValue() < NumVertexInstances();
	}
	bool IsPolygonGroupValid(FPolygonGroupID Id) const { return Id.GetValue() >= 0 && Id.GetValue() < NumPolygonGroups(); }
	bool IsTriangleValid(FTriangleID Id) const { return Id.GetValue() >= 0 && Id.GetValue() < NumTriangles(); }

	// Creation (the builder uses these). Invalid ids give an invalid result and set
	// HasInvalidElements().
	FVertexID CreateVertex();
	FVertexInstanceID CreateVertexInstance(FVertexID Vertex);
	FPolygonGroupID CreatePolygonGroup();
	FTriangleID CreateTriangle(FPolygonGroupID Group, FVertexInstanceID V0, FVertexInstanceID V1, FVertexInstanceID V2);
	void SetNumUVChannels(int32 NumChannels);
	int32 GetNumUVChannels() const { return InstanceUVs.Num(); }

	// Queries.
	FVertexID GetVertexInstanceVertex(FVertexInstanceID Instance) const;
	// The three vertex instances of a triangle, in order.
	void GetTriangleVertexInstances(FTriangleID Triangle, FVertexInstanceID Out[3]) const;
	FPolygonGroupID GetTrianglePolygonGroup(FTriangleID Triangle) const;
	// A builder call named an element that does not exist.
	bool HasInvalidElements() const { return bInvalidElements; }
	void MarkInvalidElements() { bInvalidElements = true; }
	// Attributes were registered (FStaticMeshAttributes::Register).
	bool HasRegisteredAttributes() const { return bAttributesRegistered; }

private:
	friend class FStaticMeshAttributes;

	TArray<FVector3f> VertexPositions;
	TArray<int32> InstanceVertex;
	TArray<FVector3f> InstanceNormals;
	TArray<FVector3f> InstanceTangents;
	TArray<float> InstanceBinormalSigns;
	TArray<FVector4f> InstanceColors;
	TArray<TArray<FVector2f>> InstanceUVs;
	TArray<int32> TriangleInstances; // three per triangle
	TArray<int32> TrianglePolygonGroups;
	TArray<FName> PolygonGroupSlotNames;
	bool bInvalidElements = false;
	bool bAttributesRegistered = false;
};

// The standard static-mesh attributes of a mesh description.
class FStaticMeshAttributes
{
public:
	explicit FStaticMeshAttributes(FMeshDescription& InMesh) : Mesh(InMesh) {}
	void Register() { Mesh.bAttributesRegistered = true; }

	TMeshAttributesRef<FVertexID, FVector3f> GetVertexPositions() const
	{
		return TMeshAttributesRef<FVertexID, FVector3f>(&Mesh.VertexPositions);
	}
	TMeshAttributesRef<FVertexInstanceID, FVector3f> GetVertexInstanceNormals() const
	{
		return TMeshAttributesRef<FVertexInstanceID, FVector3f>(&Mesh.InstanceNormals);
	}
	TMeshAttributesRef<FVertexInstanceID, FVector3f> GetVertexInstanceTangents() const
	{
		return TMeshAttributesRef<FVertexInstanceID, FVector3f>(&Mesh.InstanceTangents);
	}
	TMeshAttributesRef<FVertexInstanceID, float> GetVertexInstanceBinormalSigns() const
	{
		return TMeshAttributesRef<FVertexInstanceID, float>(&Mesh.InstanceBinormalSigns);
	}
	TMeshAttributesRef<FVertexInstanceID, FVector4f> GetVertexInstanceColors() const
	{
		return TMeshAttributesRef<FVertexInstanceID, FVector4f>(&Mesh.InstanceColors);
	}
	FMeshUVAttributesRef GetVertexInstanceUVs() const { return FMeshUVAttributesRef(&Mesh.InstanceUVs); }
	TMeshAttributesRef<FPolygonGroupID, FName> GetPolygonGroupMaterialSlotNames() const
	{
		return TMeshAttributesRef<FPolygonGroupID, FName>(&Mesh.PolygonGroupSlotNames);
	}

private:
	FMeshDescription& Mesh;
};

// The engine's mesh description builder. Calls with ids that do not exist change
// nothing and mark the mesh description as invalid, so building from it fails.
class FMeshDescriptionBuilder
{
public:
	void SetMeshDescription(FMeshDescription* InMesh) { Mesh = InMesh; }
	FMeshDescription* GetMeshDescription() const { return Mesh; }

	// Polygon groups are always on; kept for the engine's call sequence.
	void EnablePolyGroups() {}
	void SetNumUVLayers(int32 NumUVLayers);

	FPolygonGroupID AppendPolygonGroup(FName MaterialSlotName = NAME_None);
	FVertexID AppendVertex(const FVector& Position);
	void SetPosition(FVertexID Vertex, const FVector& Position);
	FVector GetPosition(FVertexID Vertex) const;
	FVertexInstanceID AppendInstance(FVertexID Vertex);

	void SetInstanceNormal(FVertexInstanceID Instance, const FVector& Normal);
	// Tangent space with the binormal sign given as a number (+1 or -1)...
	void SetInstanceTangentSpace(FVertexInstanceID Instance, const FVector& Normal, const FVector& Tangent,
		float BinormalSign);
	void SetInstanceTangentSpace(FVertexInstanceID Instance, const FVector& Normal, const FVector& Tangent,
		double BinormalSign)
	{
		SetInstanceTangentSpace(Instance, Normal, Tangent, BinormalSign < 0.0 ? -1.0f : 1.0f);
	}
	void SetInstanceTangentSpace(FVertexInstanceID Instance, const FVector& Normal, const FVector& Tangent,
		int32 BinormalSign)
	{
		SetInstanceTangentSpace(Instance, Normal, Tangent, BinormalSign < 0 ? -1.0f : 1.0f);
	}
	// ...or as the flag of a flipped binormal (true gives -1).
	void SetInstanceTangentSpace(FVertexInstanceID Instance, const FVector& Normal, const FVector& Tangent,
		bool bFlipBinormal)
	{
		SetInstanceTangentSpace(Instance, Normal, Tangent, bFlipBinormal ? -1.0f : 1.0f);
	}
	void SetInstanceUV(FVertexInstanceID Instance, const FVector2D& UV, int32 UVLayer = 0);
	// Linear colour as a float 4-vector (R, G, B, A).
	void SetInstanceColor(FVertexInstanceID Instance, const FVector4f& Color);
	void SetInstanceColor(FVertexInstanceID Instance, const FLinearColor& Color)
	{
		SetInstanceColor(Instance, FVector4f(Color.R, Color.G, Color.B, Color.A));
	}

	FTriangleID AppendTriangle(FVertexInstanceID Instance0, FVertexInstanceID Instance1, FVertexInstanceID Instance2,
		FPolygonGroupID PolygonGroup);

private:
	bool CheckInstance(FVertexInstanceID Instance) const;
	FMeshDescription* Mesh = nullptr;
};
