#include "Engine/Render/SceneGeometry.h"
#include "Engine/Render/SceneMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr double Deg = 3.14159265358979323846 / 180.0;

	// The camera basis of an engine rotator (pitch, yaw; no roll).
	FViewSetup ViewFrom(double Pitch, double Yaw, double Ex, double Ey, double Ez, bool bOrtho)
	{
		FViewSetup V;
		const double P = Pitch * Deg, Y = Yaw * Deg;
		V.Forward = { float(std::cos(P) * std::cos(Y)), float(std::cos(P) * std::sin(Y)), float(std::sin(P)) };
		V.Right = { float(-std::sin(Y)), float(std::cos(Y)), 0.f };
		V.Up = { float(-std::sin(P) * std::cos(Y)), float(-std::sin(P) * std::sin(Y)), float(std::cos(P)) };
		V.Eye[0] = Ex;
		V.Eye[1] = Ey;
		V.Eye[2] = Ez;
		V.bOrthographic = bOrtho;
		V.OrthoWidth = 4000.f;
		V.FieldOfViewDegrees = 74.f;
		V.NearPlane = 1.f;
		V.FarPlane = 1350000.f;
		V.ViewportWidth = 1440;
		V.ViewportHeight = 900;
		return V;
	}

	struct FNdc
	{
		float X, Y, Z, W;
	};
	FNdc Project(const FViewSetup& V, EDepthMode Mode, double X, double Y, double Z)
	{
		const FMat4f VP = FMat4f::Multiply(MakeProjection(V, Mode), MakeViewRotation(V));
		const float In[4] = { float(X - V.Eye[0]), float(Y - V.Eye[1]), float(Z - V.Eye[2]), 1.f };
		float Out[4];
		VP.Transform(In, Out);
		return { Out[0] / Out[3], Out[1] / Out[3], Out[2] / Out[3], Out[3] };
	}

	// Twice the signed screen area of each box triangle; positive is
	// counter-clockwise on screen, what GL keeps with GL_CCW front faces.
	std::vector<float> TriangleAreas(const FViewSetup& V)
	{
		std::vector<FSceneVertex> Verts;
		std::vector<uint32_t> Idx;
		const float Min[3] = { -100, -100, 0 }, Max[3] = { 100, 100, 200 };
		const uint8_t Rgba[4] = { 255, 255, 255, 255 };
		AppendBox(Verts, Idx, Min, Max, Rgba);
		std::vector<float> Areas;
		for (size_t t = 0; t < Idx.size(); t += 3)
		{
			FNdc P[3];
			for (int k = 0; k < 3; ++k)
			{
				const float* Pos = Verts[Idx[t + size_t(k)]].Position;
				P[k] = Project(V, EDepthMode::Reversed, Pos[0], Pos[1], Pos[2]);
			}
			Areas.push_back((P[1].X - P[0].X) * (P[2].Y - P[0].Y) - (P[2].X - P[0].X) * (P[1].Y - P[0].Y));
		}
		return Areas;
	}
}

TEST(SceneMath, BoxFacesTowardTheCameraWindCounterClockwise)
{
	// Box faces in AppendBox order: +X, -X, +Y, -Y, +Z, -Z, two triangles each.
	struct FCase
	{
		double Pitch, Yaw, Ex, Ey, Ez;
		bool bOrtho;
		int FrontFace, BackFace;
	};
	const FCase Cases[] = {
		{ -90, 0, 0, 0, 5000, true, 4, 5 },    // map view from above: roof visible, floor culled
		{ -90, 0, 0, 0, 5000, false, 4, 5 },
		{ 0, 0, -5000, 0, 100, false, 1, 0 },  // looking north from the south: the -X side faces us
		{ 0, 90, 0, -5000, 100, false, 3, 2 }, // looking east from the west: the -Y side
		{ -30, 139, 3000, -3000, 2000, true, 4, 5 },
	};
	for (const FCase& C : Cases)
	{
		const std::vector<float> A = TriangleAreas(ViewFrom(C.Pitch, C.Yaw, C.Ex, C.Ey, C.Ez, C.bOrtho));
		for (int t = 0; t < 2; ++t)
		{
			EXPECT_GT(A[size_t(C.FrontFace * 2 + t)], 0.f) << "pitch " << C.Pitch << " yaw " << C.Yaw;
			EXPECT_LT(A[size_t(C.BackFace * 2 + t)], 0.f) << "pitch " << C.Pitch << " yaw " << C.Yaw;
		}
	}
}

TEST(SceneMath, ProjectionKeepsTheHorizontalFieldOfViewAndWidth)
{
	// Perspective: a point 37 degrees right of the axis is on the right edge,
	// whatever the aspect.
	FViewSetup P = ViewFrom(0, 0, 0, 0, 0, false);
	const double D = 1000.0;
	EXPECT_NEAR(Project(P, EDepthMode::Reversed, D, D * std::tan(37 * Deg), 0).X, 1.f, 1e-4f);
	EXPECT_NEAR(Project(P, EDepthMode::Reversed, D, 0, D * std::tan(37 * Deg) * 900 / 1440).Y, 1.f, 1e-4f);
	// Orthographic: half the width to the right edge, x up on screen is +Z here.
	FViewSetup O = ViewFrom(0, 0, 0, 0, 0, true);
	EXPECT_NEAR(Project(O, EDepthMode::Reversed, 500, 2000, 0).X, 1.f, 1e-5f);
	EXPECT_NEAR(Project(O, EDepthMode::Reversed, 500, 0, 2000.0 * 900 / 1440).Y, 1.f, 1e-5f);
	EXPECT_NEAR(Project(O, EDepthMode::Reversed, 500, -2000, 0).X, -1.f, 1e-5f);
}

TEST(SceneMath, DepthRangesOfBothModes)
{
	for (bool bOrtho : { false, true })
	{
		const FViewSetup V = ViewFrom(0, 0, 0, 0, 0, bOrtho);
		// Reversed: 1 at the near plane, falling with distance, still above 0
		// at the far side of a 10 km city.
		EXPECT_NEAR(Project(V, EDepthMode::Reversed, 1, 0, 0).Z, 1.f, 1e-5f);
		const float Mid = Project(V, EDepthMode::Reversed, 5000, 0, 0).Z;
		const float Far = Project(V, EDepthMode::Reversed, 1000000, 0, 0).Z;
		EXPECT_LT(Mid, 1.f);
		EXPECT_LT(Far, Mid);
		EXPECT_GT(Far, 0.f);
		// Conventional: -1 at the near plane.
		EXPECT_NEAR(Project(V, EDepthMode::Conventional, 1, 0, 0).Z, -1.f, 1e-3f);
		EXPECT_GT(Project(V, EDepthMode::Conventional, 5000, 0, 0).Z, -1.f);
	}
	// Reversed perspective tells 1 cm apart at 100 m, in 32-bit float depth.
	const FViewSetup V = ViewFrom(0, 0, 0, 0, 0, false);
	EXPECT_GT(Project(V, EDepthMode::Reversed, 10000, 0, 0).Z, Project(V, EDepthMode::Reversed, 10001, 0, 0).Z);
}

TEST(SceneMath, FrustumCullsBoxesOutsideTheView)
{
	struct FCase
	{
		float Min[3], Max[3];
		bool bVisible;
	};
	const FCase Cases[] = {
		{ { 900, -50, -50 }, { 1100, 50, 50 }, true },      // ahead
		{ { -1100, -50, -50 }, { -900, 50, 50 }, false },   // behind
		{ { 900, 5000, -50 }, { 1100, 5100, 50 }, false },  // far to the right
		{ { 900, 700, -50 }, { 1100, 900, 50 }, true },     // straddles the right edge (tan 37 * 1000 = 754)
		{ { -10, -10, -10 }, { 10, 10, 10 }, true },        // around the eye
		{ { 0.1f, -1, -1 }, { 0.5f, 1, 1 }, false },        // before the near plane
	};
	for (EDepthMode Mode : { EDepthMode::Reversed, EDepthMode::Conventional })
	{
		const FViewSetup V = ViewFrom(0, 0, 0, 0, 0, false);
		const FFrustum F = FFrustum::FromMatrix(FMat4f::Multiply(MakeProjection(V, Mode), MakeViewRotation(V)), Mode);
		for (const FCase& C : Cases)
		{
			EXPECT_EQ(F.IntersectsBox(C.Min, C.Max), C.bVisible) << C.Min[0] << "," << C.Min[1];
		}
	}
}
