#pragma once

// Load-time preparation of the scene's meshes, before upload: corners that are
// the same in every attribute the GPU reads become one shared, indexed vertex
// (lossless: the same triangles with the same corner values). No GL here.

#include "Engine/Render/SceneGeometry.h"

#include <cstdint>
#include <vector>

struct FPreparedMesh
{
	std::vector<FGpuVertex> Vertices;
	std::vector<uint32_t> Indices;
};

// Triangles with an index past the vertices are dropped; a trailing partial
// triangle too. The triangle order is kept.
void WeldMesh(const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices, uint32_t IndexCount,
	FPreparedMesh& Out);
