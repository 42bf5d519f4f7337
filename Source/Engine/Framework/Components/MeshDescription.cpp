/*
 * Stores a mesh as parallel arrays in which an element's ID is its index, and offers a builder
 * that fills them. Vertices come first, then vertex instances that refer to them, then triangles
 * that join three instances and a polygon group. References are checked on creation: a bad one
 * yields a default ID and sets a flag on the mesh instead of stopping the build. The builder
 * writes through FStaticMeshAttributes into the mesh it points to, and without a mesh its calls do
 * nothing or return default values.
 */
#include "Engine/Framework/Components/MeshDescription.h"

void FMeshDescription::Empty()
{
	*this = FMeshDescription();
}

FVertexID FMeshDescription::CreateVertex()
{
	return FVertexID(VertexPositions.Add(FVector3f(0.0f, 0.0f, 0.0f)));
}

FVertexInstanceID FMeshDescription::CreateVertexInstance(FVertexID Vertex)
{
	// Checked before any array grows, so a refused call leaves no half-made instance.
	if (!IsVertexValid(Vertex))
	{
		bInvalidElements = true;
		return FVertexInstanceID();
	}
	// Every per-instance array, including each UV channel, gains one entry here. They must stay
	// the same length, since one index reads them all.
	const int32 Index = InstanceVertex.Add(Vertex.GetValue());
	InstanceNormals.Add(FVector3f(0.0f, 0.0f, 0.0f));
	InstanceTangents.Add(FVector3f(0.0f, 0.0f, 0.0f));
	InstanceBinormalSigns.Add(1.0f);
	InstanceColors.Add(FVector4f(1.0f, 1.0f, 1.0f, 1.0f));
	for (TArray<FVector2f>& Channel : InstanceUVs)
	{
		Channel.Add(FVector2f(0.0f, 0.0f));
	}
	return FVertexInstanceID(Index);
}

FPolygonGroupID FMeshDescription::CreatePolygonGroup()
{
	return FPolygonGroupID(PolygonGroupSlotNames.Add(NAME_None));
}

FTriangleID FMeshDescription::CreateTriangle(FPolygonGroupID Group, FVertexInstanceID V0, FVertexInstanceID V1,
	FVertexInstanceID V2)
{
	if (!IsPolygonGroupValid(Group) || !IsVertexInstanceValid(V0) || !IsVertexInstanceValid(V1)
		|| !IsVertexInstanceValid(V2))
	{
		bInvalidElements = true;
		return FTriangleID();
	}
	const int32 Index = TrianglePolygonGroups.Add(Group.GetValue());
	// Corners lie three in a row, in the order given: triangle 2 owns entries 6 to 8, which is how
	// GetTriangleVertexInstances finds them.
	TriangleInstances.Add(V0.GetValue());
	TriangleInstances.Add(V1.GetValue());
	TriangleInstances.Add(V2.GetValue());
	return FTriangleID(Index);
}

void FMeshDescription::SetNumUVChannels(int32 NumChannels)
{
	NumChannels = NumChannels < 0 ? 0 : NumChannels;
	const int32 Old = InstanceUVs.Num();
	InstanceUVs.SetNum(NumChannels);
	// Channels that already existed keep their values. New ones get a zero UV for each existing
	// instance: going from 1 channel to 3 with 4 instances fills channels 1 and 2 with 4 entries
	// each.
	for (int32 C = Old; C < NumChannels; ++C)
	{
		InstanceUVs[C].Init(FVector2f(0.0f, 0.0f), NumVertexInstances());
	}
}

FVertexID FMeshDescription::GetVertexInstanceVertex(FVertexInstanceID Instance) const
{
	return IsVertexInstanceValid(Instance) ? FVertexID(InstanceVertex[Instance.GetValue()]) : FVertexID();
}

void FMeshDescription::GetTriangleVertexInstances(FTriangleID Triangle, FVertexInstanceID Out[3]) const
{
	// An invalid triangle fills all three outputs with default IDs, so the caller never reads
	// stale values from Out.
	for (int32 K = 0; K < 3; ++K)
	{
		Out[K] = IsTriangleValid(Triangle) ? FVertexInstanceID(TriangleInstances[Triangle.GetValue() * 3 + K])
										   : FVertexInstanceID();
	}
}

FPolygonGroupID FMeshDescription::GetTrianglePolygonGroup(FTriangleID Triangle) const
{
	return IsTriangleValid(Triangle) ? FPolygonGroupID(TrianglePolygonGroups[Triangle.GetValue()]) : FPolygonGroupID();
}

// ---------------------------------------------------------------------------

void FMeshDescriptionBuilder::SetNumUVLayers(int32 NumUVLayers)
{
	if (Mesh)
	{
		Mesh->SetNumUVChannels(NumUVLayers);
	}
}

FPolygonGroupID FMeshDescriptionBuilder::AppendPolygonGroup(FName MaterialSlotName)
{
	if (Mesh == nullptr)
	{
		return FPolygonGroupID();
	}
	const FPolygonGroupID Id = Mesh->CreatePolygonGroup();
	// Replaces the NAME_None that CreatePolygonGroup put in the slot.
	FStaticMeshAttributes(*Mesh).GetPolygonGroupMaterialSlotNames()[Id] = MaterialSlotName;
	return Id;
}

FVertexID FMeshDescriptionBuilder::AppendVertex(const FVector& Position)
{
	if (Mesh == nullptr)
	{
		return FVertexID();
	}
	const FVertexID Id = Mesh->CreateVertex();
	FStaticMeshAttributes(*Mesh).GetVertexPositions()[Id] = FVector3f(Position);
	return Id;
}

void FMeshDescriptionBuilder::SetPosition(FVertexID Vertex, const FVector& Position)
{
	// A missing mesh is ignored, while a bad vertex ID is also marked on the mesh, so the error
	// can be noticed after the build.
	if (Mesh == nullptr || !Mesh->IsVertexValid(Vertex))
	{
		if (Mesh)
		{
			Mesh->MarkInvalidElements();
		}
		return;
	}
	FStaticMeshAttributes(*Mesh).GetVertexPositions()[Vertex] = FVector3f(Position);
}

FVector FMeshDescriptionBuilder::GetPosition(FVertexID Vertex) const
{
	// Reading with a bad ID returns the zero vector and, unlike SetPosition, leaves no mark on the
	// mesh.
	if (Mesh == nullptr || !Mesh->IsVertexValid(Vertex))
	{
		return FVector::ZeroVector;
	}
	return FVector(FStaticMeshAttributes(*Mesh).GetVertexPositions()[Vertex]);
}

FVertexInstanceID FMeshDescriptionBuilder::AppendInstance(FVertexID Vertex)
{
	return Mesh ? Mesh->CreateVertexInstance(Vertex) : FVertexInstanceID();
}

// Shared gate for the instance setters. Although const, it can mark the mesh, because only the
// builder's pointer is const here.
bool FMeshDescriptionBuilder::CheckInstance(FVertexInstanceID Instance) const
{
	if (Mesh == nullptr)
	{
		return false;
	}
	if (!Mesh->IsVertexInstanceValid(Instance))
	{
		Mesh->MarkInvalidElements();
		return false;
	}
	return true;
}

void FMeshDescriptionBuilder::SetInstanceNormal(FVertexInstanceID Instance, const FVector& Normal)
{
	if (CheckInstance(Instance))
	{
		FStaticMeshAttributes(*Mesh).GetVertexInstanceNormals()[Instance] = FVector3f(Normal);
	}
}

void FMeshDescriptionBuilder::SetInstanceTangentSpace(FVertexInstanceID Instance, const FVector& Normal,
	const FVector& Tangent, float BinormalSign)
{
	if (CheckInstance(Instance))
	{
		const FStaticMeshAttributes Attributes(*Mesh);
		Attributes.GetVertexInstanceNormals()[Instance] = FVector3f(Normal);
		Attributes.GetVertexInstanceTangents()[Instance] = FVector3f(Tangent);
		// Reduced to exactly -1 or 1: -0.2 becomes -1, and 0 becomes 1.
		Attributes.GetVertexInstanceBinormalSigns()[Instance] = BinormalSign < 0.0f ? -1.0f : 1.0f;
	}
}

void FMeshDescriptionBuilder::SetInstanceUV(FVertexInstanceID Instance, const FVector2D& UV, int32 UVLayer)
{
	if (!CheckInstance(Instance))
	{
		return;
	}
	// Layers are not created on demand, so SetNumUVLayers has to run first. With one layer, only
	// UVLayer 0 is accepted; 1 marks the mesh and writes nothing.
	if (UVLayer < 0 || UVLayer >= Mesh->GetNumUVChannels())
	{
		Mesh->MarkInvalidElements();
		return;
	}
	FStaticMeshAttributes(*Mesh).GetVertexInstanceUVs().Set(Instance, UVLayer, FVector2f(UV));
}

void FMeshDescriptionBuilder::SetInstanceColor(FVertexInstanceID Instance, const FVector4f& Color)
{
	if (CheckInstance(Instance))
	{
		FStaticMeshAttributes(*Mesh).GetVertexInstanceColors()[Instance] = Color;
	}
}

FTriangleID FMeshDescriptionBuilder::AppendTriangle(FVertexInstanceID Instance0, FVertexInstanceID Instance1,
	FVertexInstanceID Instance2, FPolygonGroupID PolygonGroup)
{
	// The group moves from last argument to first; the corner order, and so the winding, is
	// unchanged.
	return Mesh ? Mesh->CreateTriangle(PolygonGroup, Instance0, Instance1, Instance2) : FTriangleID();
}
