#pragma once

// Small float matrices for the GPU side: view and projection from the
// engine's camera conventions (looks along +X, +Y right, +Z up, left-handed
// world), reversed-Z projections, frustum planes and box tests. Positions
// reach the GPU relative to the eye, so these matrices never carry the large
// world translation.

#include "Engine/Render/SceneGeometry.h"

#include <cstdint>
#include <cstring>

struct FVec3f
{
	float X = 0.f, Y = 0.f, Z = 0.f;
};

// Column-major 4x4, as GL wants it: M[Col * 4 + Row].
struct FMat4f
{
	float M[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

	float& At(int Row, int Col) { return M[Col * 4 + Row]; }
	float At(int Row, int Col) const { return M[Col * 4 + Row]; }
	static FMat4f Multiply(const FMat4f& A, const FMat4f& B); // A * B
	// The inverse (worked out in double); false, and identity, when singular.
	bool Invert(FMat4f& Out) const;
	void Transform(const float In[4], float Out[4]) const;
};

enum class EDepthMode : uint8_t
{
	Reversed,    // clip z in [0,1], 1 at the near plane, cleared to 0, GREATER passes
	Conventional // clip z in [-1,1], -1 at the near plane, cleared to 1, LESS passes
};

struct FViewSetup
{
	// Camera basis in world space (unit vectors) and the eye in world space.
	double Eye[3] = { 0, 0, 0 };
	FVec3f Forward{ 1, 0, 0 }, Right{ 0, 1, 0 }, Up{ 0, 0, 1 };
	bool bOrthographic = false;
	float OrthoWidth = 1000.f;      // horizontal view width, cm
	float FieldOfViewDegrees = 90.f; // horizontal
	float NearPlane = 1.f;
	float FarPlane = 1.0e7f;         // the orthographic far plane; perspective is infinite when reversed
	int32_t ViewportWidth = 1;
	int32_t ViewportHeight = 1;
};

// World-to-view rotation (rows right, up, -forward): the eye-relative offset
// goes to GL's view space, x right, y up, looking down -z.
FMat4f MakeViewRotation(const FViewSetup& View);
FMat4f MakeProjection(const FViewSetup& View, EDepthMode Mode);

// The six planes (a,b,c,d with inward normals: a*x+b*y+c*z+d >= 0 inside) of a
// view-projection matrix, in the coordinates the matrix takes.
struct FFrustum
{
	float Planes[6][4];
	static FFrustum FromMatrix(const FMat4f& ViewProj, EDepthMode Mode);
	// True when the box may be visible (conservative).
	bool IntersectsBox(const float Min[3], const float Max[3]) const;
};

// The eight corners of the view volume between two view distances, in
// eye-relative world coordinates.
void ViewVolumeCorners(const FViewSetup& View, float NearDistance, float FarDistance, FVec3f OutCorners[8]);

FVec3f Normalized(FVec3f V);
inline FVec3f Cross(const FVec3f& A, const FVec3f& B)
{
	return { A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X };
}
inline float Dot(const FVec3f& A, const FVec3f& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

// Axis-aligned bounds of a local box under an affine transform; the double
// form also moves the result relative to the eye.
void TransformBox(const float (*Rows)[4], const float Min[3], const float Max[3], float OutMin[3], float OutMax[3]);
void TransformBoxD(const double (*Rows)[4], const double* Eye, const float Min[3], const float Max[3], float OutMin[3],
	float OutMax[3]);

// The largest axis scale of rotation times scale: the longest column.
float MaxAxisScale(const float (*Rows)[4]);
float MaxAxisScale(const double (*Rows)[4]);

// The nearest view depth of an eye-relative box.
float NearestDepth(const FVec3f& Forward, const float Min[3], const float Max[3]);

// How large a radius looks in a pass: pixels (or shadow texels) per cm,
// divided by the view depth in perspective.
struct FFootprint
{
	bool bPerspective = false;
	float Scale = 0.f;
	float Near = 1.f;
	FVec3f Forward{ 1, 0, 0 };
	// The projected radius of a sphere whose nearest view depth is Depth.
	float Project(float Radius, float Depth) const
	{
		return bPerspective ? Radius * Scale / (Depth > Near ? Depth : Near) : Radius * Scale;
	}
};
// The footprint of a view whose target is Width pixels wide.
FFootprint MakeViewFootprint(const FViewSetup& View, int32_t Width);

// A component's model matrix (column-major, its translation relative to the
// eye, worked out in double) and the matrix for its normals: the inverse
// transpose, scaled so that rotation times a uniform scale keeps unit normals
// unit.
void MakeModelMatrices(const FModelTransform& Model, const double Eye[3], float OutModel[16], float OutNormal[9]);

// Hash mixing for the keys that tell whether cached work still holds.
inline uint64_t HashMix(uint64_t H, uint64_t V)
{
	H ^= V + 0x9e3779b97f4a7c15ull + (H << 6) + (H >> 2);
	return H;
}
inline uint64_t HashMixDouble(uint64_t H, double D)
{
	uint64_t Bits;
	std::memcpy(&Bits, &D, sizeof(Bits));
	return HashMix(H, Bits);
}
