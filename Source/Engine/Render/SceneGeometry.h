#pragma once

// The GPU-side vertex and instance layouts of the scene, and a box builder
// for test scenes and benchmarks. No GL here.

#include <cstdint>
#include <vector>

// The layout of the framework's procedural and static mesh render vertices,
// so that their arrays upload as they are.
struct FSceneVertex
{
	float Position[3];
	int16_t Normal[4];  // snorm, w unused
	int16_t Tangent[4]; // snorm, w the binormal sign; not used for shading
	uint8_t Color[4];   // sRGB bytes; alpha is the surface class code, not opacity
};
static_assert(sizeof(FSceneVertex) == 32, "the scene vertex layout is shared with the shaders");

// The vertex as the GPU reads it: the scene vertex without the tangent, which
// no shader reads. A third less vertex fetch, and corners that differ only in
// their tangent become one.
struct FGpuVertex
{
	float Position[3];
	int16_t Normal[4]; // w always 0
	uint8_t Color[4];
};
static_assert(sizeof(FGpuVertex) == 24, "the GPU vertex layout is shared with the shaders");

// An affine transform as three rows: world = Rows * (x, y, z, 1).
struct FInstanceTransform
{
	float Rows[3][4];
};
static_assert(sizeof(FInstanceTransform) == 48, "the instance layout is shared with the shaders");

// The same in double precision, for components far from the origin.
struct FModelTransform
{
	double Rows[3][4] = { { 1, 0, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 } };
	bool IsIdentity() const;
};

int16_t PackSnorm(float V);

// Appends a box (24 vertices, 12 triangles) with outward normals and the
// winding that faces the camera in the engine's left-handed world
// (counter-clockwise on screen from outside).
void AppendBox(std::vector<FSceneVertex>& Vertices, std::vector<uint32_t>& Indices, const float Min[3], const float Max[3],
	const uint8_t Rgba[4]);
