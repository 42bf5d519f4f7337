#pragma once

// Load-time preparation of the scene's meshes, before upload: corners that are
// the same in every attribute the GPU reads become one shared, indexed vertex
// (lossless: the same triangles with the same corner values), and the kinds
// drawn by instances get simplified levels of detail. No GL here.

#include "Engine/Render/SceneGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// One level of detail: a range of the index buffer, the faces that do not
// point down first, so that a view from above can leave the rest out.
struct FMeshLevel
{
	uint32_t First = 0;   // the first index
	uint32_t Count = 0;   // indices of the level
	uint32_t UpCount = 0; // the part of them whose faces do not point down
	// Used while the mesh's bounding sphere covers at most this radius on
	// screen, in pixels (or shadow texels); the full level has no limit.
	float MaxRadius = 3.0e38f;
};

// Triangles of one facing: a range of the index buffer and the cone of
// their normals, for leaving out whole groups that face away from a view
// direction shared by every pixel (orthographic).
struct FFaceGroup
{
	uint32_t First = 0;
	uint32_t Count = 0;    // indices
	float Axis[3] = { 0, 0, 1 };
	float SinHalfAngle = 2.f; // of the cone around Axis that holds every normal; 2: never left out
	// True when every face of the group faces away from a view looking along
	// the unit direction Dir (in the mesh's own coordinates).
	bool FacesAway(const float Dir[3]) const
	{
		return Axis[0] * Dir[0] + Axis[1] * Dir[1] + Axis[2] * Dir[2] > SinHalfAngle + 1e-3f;
	}
	// The same for every view direction within a cone around the unit Dir
	// whose half angle has the sine SinSpread: a perspective eye outside a
	// sphere around the mesh sees each point of it within that cone.
	bool FacesAwayWithin(const float Dir[3], float SinSpread) const
	{
		if (!(SinHalfAngle < 1.f) || !(SinSpread < 1.f))
		{
			return false;
		}
		const float Cos = std::clamp(Axis[0] * Dir[0] + Axis[1] * Dir[1] + Axis[2] * Dir[2], -1.f, 1.f);
		return std::acos(Cos) + std::asin(SinSpread) + std::asin(SinHalfAngle) < 1.5697963f; // a right angle less 1e-3
	}
};

struct FPreparedMesh
{
	std::vector<FGpuVertex> Vertices;
	std::vector<uint32_t> Indices;
	// Filled by BuildLevels: [0] full detail, then coarser ones with falling
	// MaxRadius. Every level indexes the same vertices.
	std::vector<FMeshLevel> Levels;
	// Filled by GroupByFacing: the index buffer in groups, in order.
	std::vector<FFaceGroup> Groups;
};

// A face points down when its corners' mean normal has a Z below this: from
// an eye above it and at least 26 degrees over the horizon, every such face
// is seen from behind.
constexpr float DownFaceNormalZ = -0.9f;

// Simplified levels for a welded mesh (meshoptimizer): each region of one
// colour and surface class is simplified on its own, its corners welded by
// position, so that shading never bleeds across regions (by edge collapses,
// or by clustering corners where that leaves fewer triangles), to at most
// ErrorPixels of error at each level's largest on-screen radius, and mapped
// back to the original corners (the one whose normal best fits the new face).
// Levels that save too little are skipped. Without any level worth keeping,
// only the full level is there. The full level's triangles keep their order
// apart from the down faces moving behind the rest.
void BuildLevels(FPreparedMesh& Mesh, float ErrorPixels = 0.5f);

// Triangles with an index past the vertices are dropped; a trailing partial
// triangle too. The triangle order is kept.
void WeldMesh(const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices, uint32_t IndexCount,
	FPreparedMesh& Out);

// Sorts a welded mesh's triangles into groups by facing (walls by compass
// sector, faces up, faces down; the order within each group kept) and works
// out each group's cone of normals. Meshes of few triangles stay one group.
void GroupByFacing(FPreparedMesh& Mesh);

// The order in which a large instance set fills its culling clusters of
// ClusterSize instances, so that each cluster holds instances that stand
// together (split in two along the longest side of their positions, each
// part a whole number of clusters). An instance's position is where it puts
// the point Centre of its mesh. Empty when the given order is about as
// compact already (its clusters' extents add up to at most half as much
// again), which keeps the caller's order where it serves.
std::vector<uint32_t> ClusterOrder(
	const FInstanceTransform* Transforms, uint32_t Count, uint32_t ClusterSize, const float Centre[3]);
