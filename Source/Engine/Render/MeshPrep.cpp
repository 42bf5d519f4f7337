#include "Engine/Render/MeshPrep.h"

#include <meshoptimizer.h>

void WeldMesh(const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices, uint32_t IndexCount,
	FPreparedMesh& Out)
{
	Out.Vertices.clear();
	Out.Indices.clear();
	const uint32_t Whole = IndexCount - IndexCount % 3;
	Out.Indices.reserve(Whole);
	for (uint32_t t = 0; t < Whole; t += 3)
	{
		if (Indices[t] < VertexCount && Indices[t + 1] < VertexCount && Indices[t + 2] < VertexCount)
		{
			Out.Indices.insert(Out.Indices.end(), Indices + t, Indices + t + 3);
		}
	}
	if (Out.Indices.empty())
	{
		return;
	}
	std::vector<FGpuVertex> Gpu(VertexCount);
	for (uint32_t v = 0; v < VertexCount; ++v)
	{
		const FSceneVertex& S = Vertices[v];
		FGpuVertex& G = Gpu[v];
		for (int k = 0; k < 3; ++k)
		{
			G.Position[k] = S.Position[k];
			G.Normal[k] = S.Normal[k];
		}
		G.Normal[3] = 0;
		for (int k = 0; k < 4; ++k)
		{
			G.Color[k] = S.Color[k];
		}
	}
	// Unreferenced corners are left out by the remap.
	std::vector<unsigned int> Remap(VertexCount);
	const size_t Unique = meshopt_generateVertexRemap(Remap.data(), Out.Indices.data(), Out.Indices.size(), Gpu.data(),
		Gpu.size(), sizeof(FGpuVertex));
	Out.Vertices.resize(Unique);
	meshopt_remapVertexBuffer(Out.Vertices.data(), Gpu.data(), Gpu.size(), sizeof(FGpuVertex), Remap.data());
	meshopt_remapIndexBuffer(Out.Indices.data(), Out.Indices.data(), Out.Indices.size(), Remap.data());
}
