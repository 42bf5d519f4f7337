// The scene's light without a GL context: the sun's shadow map fitted to the
// view, the keys that decide whether the cached map still holds, and the
// model and normal matrices the scene shaders take.

#include "Engine/Render/SceneLighting.h"
#include "Engine/Render/SceneMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// An oblique view over a city block far from the origin, as the overview
	// and the street camera see it.
	FViewSetup Oblique(bool bOrtho, double Ex = 2.0e6, double Ey = -1.5e6)
	{
		FViewSetup V;
		const double P = -50.0 * 3.14159265358979 / 180.0;
		V.Forward = { float(std::cos(P)), 0.f, float(std::sin(P)) };
		V.Right = { 0.f, 1.f, 0.f };
		V.Up = { float(-std::sin(P)), 0.f, float(std::cos(P)) };
		V.Eye[0] = Ex;
		V.Eye[1] = Ey;
		V.Eye[2] = 30000.0;
		V.bOrthographic = bOrtho;
		V.OrthoWidth = 60000.f;
		V.FieldOfViewDegrees = 74.f;
		V.NearPlane = 10.f;
		V.FarPlane = 2.0e6f;
		V.ViewportWidth = 1280;
		V.ViewportHeight = 720;
		return V;
	}
	FSceneLighting Afternoon()
	{
		FSceneLighting L;
		L.SunDirection = Normalized({ -0.4f, 0.3f, -0.8f });
		L.SunIntensity = 3.f;
		L.SkyIntensity = 1.f;
		L.ShadowDistance = 60000.f;
		return L;
	}
	// The ground of the block, 400 m square and 40 m high, eye-relative:
	// centred ahead of the eye where the view looks down onto it.
	void Block(const FViewSetup& V, float OutMin[3], float OutMax[3])
	{
		const double Centre[3] = { V.Eye[0] + 25000.0, V.Eye[1], 0.0 };
		for (int k = 0; k < 3; ++k)
		{
			const double Half = k == 2 ? 0.0 : 20000.0;
			OutMin[k] = float(Centre[k] - Half - V.Eye[k]);
			OutMax[k] = float(Centre[k] + Half - V.Eye[k]) + (k == 2 ? 4000.f : 0.f);
		}
	}
	void MapOf(const FShadowFit& Fit, const float P[3], float Out[4])
	{
		FMat4f T;
		for (int i = 0; i < 16; ++i)
		{
			T.M[i] = Fit.Tex[i];
		}
		const float In[4] = { P[0], P[1], P[2], 1.f };
		T.Transform(In, Out);
	}
}

TEST(ShadowFit, EveryVisibleCornerOfTheSceneLandsInsideTheMap)
{
	struct FCase
	{
		bool bOrtho;
		EDepthMode Mode;
	} Cases[] = { { true, EDepthMode::Reversed }, { false, EDepthMode::Reversed }, { true, EDepthMode::Conventional },
		{ false, EDepthMode::Conventional } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "ortho " << C.bOrtho << " reversed " << (C.Mode == EDepthMode::Reversed));
		const FViewSetup V = Oblique(C.bOrtho);
		float Min[3], Max[3];
		Block(V, Min, Max);
		const FShadowFit Fit = FitSunShadow(V, Afternoon(), Min, Max, C.Mode, 2048);
		ASSERT_TRUE(Fit.IsValid());
		EXPECT_NEAR(Fit.TexelWorld, float(Fit.Size / 2048.0), 1e-3f);
		// The scene's corners are the casters: all inside the map and its depth range.
		for (int i = 0; i < 8; ++i)
		{
			const float P[3] = { (i & 1) ? Max[0] : Min[0], (i & 2) ? Max[1] : Min[1], (i & 4) ? Max[2] : Min[2] };
			float M[4];
			MapOf(Fit, P, M);
			EXPECT_GT(M[2], 0.f);
			EXPECT_LT(M[2], 1.f);
			// Clip space agrees with the map: x, y doubled about the centre,
			// depth in the mode's range.
			FMat4f Clip;
			for (int k = 0; k < 16; ++k)
			{
				Clip.M[k] = Fit.Clip[k];
			}
			const float In[4] = { P[0], P[1], P[2], 1.f };
			float Q[4];
			Clip.Transform(In, Q);
			EXPECT_NEAR(Q[0], M[0] * 2.f - 1.f, 1e-4f);
			EXPECT_NEAR(Q[2], C.Mode == EDepthMode::Conventional ? M[2] * 2.f - 1.f : M[2], 1e-4f);
		}
		// The ground point the view centre looks at is a receiver: inside.
		const float Ahead[3] = { 25000.f, 0.f, 0.f };
		float M[4];
		MapOf(Fit, Ahead, M);
		EXPECT_GT(M[0], 0.f);
		EXPECT_LT(M[0], 1.f);
		EXPECT_GT(M[1], 0.f);
		EXPECT_LT(M[1], 1.f);
	}
}

TEST(ShadowFit, RegionHoldsForASmallMoveAndChangesWithALargeOneOrTheSun)
{
	for (bool bOrtho : { true, false })
	{
		SCOPED_TRACE(bOrtho ? "ortho" : "perspective");
		const FViewSetup V = Oblique(bOrtho);
		float Min[3], Max[3];
		Block(V, Min, Max);
		const FShadowFit Still = FitSunShadow(V, Afternoon(), Min, Max, EDepthMode::Reversed, 2048);
		// The same world: the eye moves, the scene's eye-relative box with it.
		auto FitAfterMove = [&](double Dy) {
			const FViewSetup Moved = Oblique(bOrtho, V.Eye[0], V.Eye[1] + Dy);
			float Mn[3], Mx[3];
			Block(V, Mn, Mx);
			Mn[1] -= float(Dy);
			Mx[1] -= float(Dy);
			return FitSunShadow(Moved, Afternoon(), Mn, Mx, EDepthMode::Reversed, 2048);
		};
		EXPECT_EQ(FitAfterMove(1.0).RegionKey(1), Still.RegionKey(1));
		EXPECT_EQ(FitAfterMove(-37.5).RegionKey(1), Still.RegionKey(1));
		EXPECT_NE(FitAfterMove(20000.0).RegionKey(1), Still.RegionKey(1));
		FSceneLighting Later = Afternoon();
		Later.SunDirection = Normalized({ -0.3f, 0.4f, -0.8f });
		EXPECT_NE(FitSunShadow(V, Later, Min, Max, EDepthMode::Reversed, 2048).RegionKey(1), Still.RegionKey(1));
	}
}

TEST(ShadowFit, NoMapWhenTheSceneIsBehindTheEyeOrBeyondTheShadowDistance)
{
	const FViewSetup V = Oblique(false);
	const float BehindMin[3] = { -90000.f, -1000.f, -30000.f }, BehindMax[3] = { -80000.f, 1000.f, -29000.f };
	EXPECT_FALSE(FitSunShadow(V, Afternoon(), BehindMin, BehindMax, EDepthMode::Reversed, 2048).IsValid());
	// Past 600 m of view depth a perspective view casts nothing.
	const float FarMin[3] = { 200000.f, -1000.f, -30000.f }, FarMax[3] = { 210000.f, 1000.f, -29000.f };
	EXPECT_FALSE(FitSunShadow(V, Afternoon(), FarMin, FarMax, EDepthMode::Reversed, 2048).IsValid());
	// The orthographic view reaches to its far plane.
	EXPECT_TRUE(FitSunShadow(Oblique(true), Afternoon(), FarMin, FarMax, EDepthMode::Reversed, 2048).IsValid());
}

TEST(SceneLightTerms, SunSkyAndExposureScaleWithTheirIntensities)
{
	FSceneLighting L = Afternoon();
	FScenePost Post;
	Post.ExposureBias = 1.f;
	const FSceneLightTerms T = ComputeLightTerms(L, Post);
	EXPECT_FLOAT_EQ(T.Exposure, 2.f);
	EXPECT_NEAR(T.ToSun.X * L.SunDirection.X + T.ToSun.Y * L.SunDirection.Y + T.ToSun.Z * L.SunDirection.Z, -1.f, 1e-5f);
	L.SunIntensity = 0.f;
	L.SkyIntensity = 2.f;
	const FSceneLightTerms Dark = ComputeLightTerms(L, FScenePost());
	for (int k = 0; k < 3; ++k)
	{
		EXPECT_EQ(Dark.Sun[k], 0.f);
		EXPECT_NEAR(Dark.Sky[k], T.Sky[k] * 2.f, 1e-6f);
	}
	EXPECT_FLOAT_EQ(Dark.Exposure, 1.f);
}

TEST(SceneMath, ModelMatricesKeepFarTranslationsAndUnitNormals)
{
	// A component 30 km out, rotated 30 degrees about Z and scaled 2.5 times:
	// its translation reaches the GPU relative to the eye without float loss,
	// and unit normals stay unit.
	FModelTransform M;
	const double A = 30.0 * 3.14159265358979 / 180.0, S = 2.5;
	M.Rows[0][0] = S * std::cos(A);
	M.Rows[0][1] = -S * std::sin(A);
	M.Rows[1][0] = S * std::sin(A);
	M.Rows[1][1] = S * std::cos(A);
	M.Rows[2][2] = S;
	M.Rows[0][3] = 3000000.25;
	M.Rows[1][3] = -2000000.75;
	M.Rows[2][3] = 120.5;
	const double Eye[3] = { 3000000.0, -2000000.0, 100.0 };
	float Model[16], Normal[9];
	MakeModelMatrices(M, Eye, Model, Normal);
	EXPECT_FLOAT_EQ(Model[12], 0.25f);
	EXPECT_FLOAT_EQ(Model[13], -0.75f);
	EXPECT_FLOAT_EQ(Model[14], 20.5f);
	const float N[3] = { 0.6f, 0.f, 0.8f };
	float Out[3];
	for (int r = 0; r < 3; ++r)
	{
		Out[r] = Normal[0 * 3 + r] * N[0] + Normal[1 * 3 + r] * N[1] + Normal[2 * 3 + r] * N[2];
	}
	EXPECT_NEAR(std::sqrt(Out[0] * Out[0] + Out[1] * Out[1] + Out[2] * Out[2]), 1.f, 1e-5f);
	EXPECT_NEAR(Out[0], 0.6f * float(std::cos(A)), 1e-5f);
	EXPECT_NEAR(Out[1], 0.6f * float(std::sin(A)), 1e-5f);
	// A flattened box (Z scaled down) tilts its slanted normals toward Z.
	FModelTransform Flat;
	Flat.Rows[2][2] = 0.25;
	MakeModelMatrices(Flat, Eye, Model, Normal);
	EXPECT_GT(Normal[8] / Normal[0], 1.f);
}
