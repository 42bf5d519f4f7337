#pragma once

// Small float matrices for the GPU side: view and projection from the
// engine's camera conventions (looks along +X, +Y right, +Z up, left-handed
// world), reversed-Z projections, frustum planes and box tests. Positions
// reach the GPU relative to the eye, so these matrices never carry the large
// world translation.

#include <cstdint>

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
