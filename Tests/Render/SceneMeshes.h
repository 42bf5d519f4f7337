#pragma once

#include "Engine/Framework/Framework.h"
#include "Engine/Render/SceneGeometry.h"

#include <vector>

// The renderer's own vertices (SceneGeometry's boxes) turned into the
// framework's meshes, so a GL test can put the same shapes in a world.

// Adds the triangles V, I to the end of the section.
inline void AppendToSection(FProcMeshSection& S, const std::vector<FSceneVertex>& V, const std::vector<uint32_t>& I)
{
	const int32 Base = S.ProcVertexBuffer.Num();
	for (const FSceneVertex& X : V)
	{
		FProcMeshVertex P;
		P.Position = FVector(X.Position[0], X.Position[1], X.Position[2]);
		P.Normal = FVector(X.Normal[0] / 32767.0, X.Normal[1] / 32767.0, X.Normal[2] / 32767.0);
		P.Color = FColor(X.Color[0], X.Color[1], X.Color[2], X.Color[3]);
		S.ProcVertexBuffer.Add(P);
		S.SectionLocalBox += P.Position;
	}
	for (uint32_t Index : I)
	{
		S.ProcIndexBuffer.Add(uint32(Base) + Index);
	}
}

// Adds a box from Min to Max to the end of the section.
inline void AppendBoxToSection(FProcMeshSection& S, const float Min[3], const float Max[3], const uint8_t Rgba[4])
{
	std::vector<FSceneVertex> V;
	std::vector<uint32_t> I;
	AppendBox(V, I, Min, Max, Rgba);
	AppendToSection(S, V, I);
}

// The triangles V, I as a static mesh. With bKeepTangents false every vertex
// gets the tangent +X in place of its own.
inline UStaticMesh* StaticMeshOf(
	UObject* Outer, const std::vector<FSceneVertex>& V, const std::vector<uint32_t>& I, bool bKeepTangents = true)
{
	FMeshDescription Description;
	FStaticMeshAttributes Attributes(Description);
	Attributes.Register();
	FMeshDescriptionBuilder Builder;
	Builder.SetMeshDescription(&Description);
	Builder.SetNumUVLayers(1);
	const FPolygonGroupID Group = Builder.AppendPolygonGroup(FName(TEXT("City")));
	std::vector<FVertexInstanceID> Instances;
	for (const FSceneVertex& X : V)
	{
		const FVertexID Vertex = Builder.AppendVertex(FVector(X.Position[0], X.Position[1], X.Position[2]));
		const FVertexInstanceID Inst = Builder.AppendInstance(Vertex);
		const FVector Tangent = bKeepTangents
			? FVector(X.Tangent[0] / 32767.0, X.Tangent[1] / 32767.0, X.Tangent[2] / 32767.0)
			: FVector(1, 0, 0);
		Builder.SetInstanceTangentSpace(
			Inst, FVector(X.Normal[0] / 32767.0, X.Normal[1] / 32767.0, X.Normal[2] / 32767.0), Tangent, 1.0f);
		Builder.SetInstanceColor(Inst, FLinearColor(FColor(X.Color[0], X.Color[1], X.Color[2], X.Color[3])));
		Instances.push_back(Inst);
	}
	for (size_t t = 0; t < I.size(); t += 3)
	{
		Builder.AppendTriangle(Instances[I[t]], Instances[I[t + 1]], Instances[I[t + 2]], Group);
	}
	UStaticMesh* Mesh = NewObject<UStaticMesh>(Outer);
	TArray<const FMeshDescription*> Descriptions;
	Descriptions.Add(&Description);
	return Mesh->BuildFromMeshDescriptions(Descriptions) ? Mesh : nullptr;
}
