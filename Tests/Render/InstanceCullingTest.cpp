// Instanced meshes leave out what cannot be seen: instances outside the
// view, shrunk out of sight (traffic parks its unused instances at a
// thousandth of their size) or smaller than half a pixel. Small sets are
// tested instance by instance and drawn from a compacted copy, large ones by
// cluster. Drawn offscreen with the real GL scene pass.

#include "Render/HeadlessWindow.h"
#include "Engine/Render/GL/GLRenderDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
	constexpr int32_t W = 320, H = 200;
	constexpr double Deg = 3.14159265358979323846 / 180.0;
	constexpr int64_t CubeTriangles = 12;

	// Looking straight down from 100 m: screen x is world +Y, screen up +X.
	FViewSetup TopDown(float OrthoWidth)
	{
		FViewSetup V;
		V.Forward = { 0.f, 0.f, -1.f };
		V.Right = { 0.f, 1.f, 0.f };
		V.Up = { 1.f, 0.f, 0.f };
		V.Eye[2] = 10000.0;
		V.bOrthographic = true;
		V.OrthoWidth = OrthoWidth;
		V.NearPlane = 1.f;
		V.FarPlane = 1350000.f;
		V.ViewportWidth = W;
		V.ViewportHeight = H;
		return V;
	}

	FSceneLighting Afternoon(bool bShadows)
	{
		FSceneLighting L;
		const double P = -43 * Deg, Y = 139 * Deg;
		L.SunDirection = { float(std::cos(P) * std::cos(Y)), float(std::cos(P) * std::sin(Y)), float(std::sin(P)) };
		L.SunIntensity = 3.55f;
		L.SkyIntensity = 0.55f;
		L.bShadows = bShadows;
		L.bSky = false;
		return L;
	}

	FInstanceTransform Placed(double X, double Y, double Z, float Scale)
	{
		FInstanceTransform T{};
		T.Rows[0][0] = T.Rows[1][1] = T.Rows[2][2] = Scale;
		T.Rows[0][3] = float(X);
		T.Rows[1][3] = float(Y);
		T.Rows[2][3] = float(Z);
		return T;
	}

	FModelTransform Scaled(double Scale)
	{
		FModelTransform M;
		M.Rows[0][0] = M.Rows[1][1] = M.Rows[2][2] = Scale;
		return M;
	}

	class InstanceCulling : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(OpenHeadlessWindow(Window, W, H));
			std::string Error;
			ASSERT_TRUE(Device.Init(Error, true)) << Error;
			FGLScenePass& Scene = Device.GetScene();
			// The culling every frame gets; the reductions have tests of their own.
			Scene.SetReduction(FSceneReduction::None());
			// A blue 1 m cube around its origin, and a green ground 40 m across.
			std::vector<FSceneVertex> V;
			std::vector<uint32_t> I;
			const float CMin[3] = { -50, -50, -50 }, CMax[3] = { 50, 50, 50 };
			const uint8_t Blue[4] = { 40, 60, 230, 255 };
			AppendBox(V, I, CMin, CMax, Blue);
			Cube = Scene.CreateMesh();
			Scene.UploadMesh(Cube, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), true);
			V.clear();
			I.clear();
			const float GMin[3] = { -2000, -2000, -20 }, GMax[3] = { 2000, 2000, 0 };
			const uint8_t Green[4] = { 110, 150, 90, 255 };
			AppendBox(V, I, GMin, GMax, Green);
			Ground = Scene.CreateMesh();
			Scene.UploadMesh(Ground, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));
		}

		// One frame of the set (and the ground when asked); the scene's counts.
		FSceneStats Draw(int32_t Set, const FViewSetup& View, const FModelTransform& Model, bool bGround, bool bShadows)
		{
			Device.BeginFrame(W, H);
			FGLScenePass& Scene = Device.GetScene();
			Scene.BeginFrame(View, Afternoon(bShadows), FScenePost());
			if (bGround)
			{
				Scene.AddMesh(Ground, FModelTransform(), true);
			}
			Scene.AddInstances(Set, Model, true);
			Device.DrawScene();
			int32_t Fw = 0, Fh = 0;
			EXPECT_TRUE(Device.ReadFrame(Frame, Fw, Fh));
			return Scene.GetStats();
		}

		// Pixel of a ground point in the TopDown(1600) view: 5 cm a pixel.
		const uint8_t* At(double X, double Y) const
		{
			const int Px = int(W / 2 + Y / 5.0), Py = int(H / 2 - X / 5.0);
			return &Frame[(size_t(Py) * W + size_t(Px)) * 4];
		}
		bool IsBlue(double X, double Y) const
		{
			const uint8_t* P = At(X, Y);
			return P[2] > P[0] + 40 && P[2] > P[1] + 20;
		}
		int Brightness(double X, double Y) const
		{
			const uint8_t* P = At(X, Y);
			return P[0] + P[1] + P[2];
		}

		FSdlWindow Window;
		FGLRenderDevice Device;
		int32_t Cube = -1, Ground = -1;
		std::vector<uint8_t> Frame;
	};

	struct FCullCase
	{
		const char* Name;
		float OrthoWidth;  // cm across the 320 pixels
		double ModelScale; // of the component
		std::vector<FInstanceTransform> Instances;
		int64_t Drawn;
	};
}

TEST_F(InstanceCulling, SmallSetsDrawOnlyTheInstancesThatCanBeSeen)
{
	// The cube's bounding radius is 86.6 cm (times its scale).
	const std::vector<FCullCase> Cases = {
		{ "all in view", 4000.f, 1.0, { Placed(0, 0, 50, 1), Placed(300, 300, 50, 1), Placed(-300, -300, 50, 1) }, 3 },
		{ "parked at a thousandth", 4000.f, 1.0,
			{ Placed(0, 0, 50, 1), Placed(0, 0, -3000, 0.001f), Placed(300, 300, 50, 1), Placed(0, 0, -3000, 0.001f) }, 2 },
		// 0.0016 pixels a cm: radius 87 cm is 0.14 pixel, 433 cm is 0.69.
		{ "below half a pixel", 200000.f, 1.0, { Placed(0, 0, 50, 1), Placed(0, 500, 50, 5) }, 1 },
		{ "beside the view", 4000.f, 1.0, { Placed(0, 0, 50, 1), Placed(100000, 0, 50, 1) }, 1 },
		// A hundredth of a cube inside a component scaled ten times is 8.7 cm
		// across at 0.32 pixels a cm: seen, though its own scale is tiny.
		{ "component scale counts", 1000.f, 10.0, { Placed(0, 0, 5, 0.008f) }, 1 },
		{ "none left", 4000.f, 1.0, { Placed(0, 0, -3000, 0.001f), Placed(5, 5, -3000, 0.001f) }, 0 },
	};
	FGLScenePass& Scene = Device.GetScene();
	for (const FCullCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const int32_t Set = Scene.CreateInstanceSet(Cube);
		Scene.UploadInstances(Set, C.Instances.data(), uint32_t(C.Instances.size()));
		for (bool bShadows : { false, true })
		{
			const FSceneStats Stats = Draw(Set, TopDown(C.OrthoWidth), Scaled(C.ModelScale), false, bShadows);
			EXPECT_EQ(Stats.Triangles, C.Drawn * CubeTriangles);
			EXPECT_EQ(Stats.InstancedTriangles, C.Drawn * CubeTriangles);
			EXPECT_EQ(Stats.InstancesCulled, int32_t(C.Instances.size()) - int32_t(C.Drawn));
			EXPECT_EQ(Scene.GetDrawnSetTriangles(Set), C.Drawn * CubeTriangles);
		}
		Scene.DestroyInstanceSet(Set);
	}
}

TEST_F(InstanceCulling, CompactedInstancesShowAndCastWhereTheyAre)
{
	// A 2 m cube standing at (200, -300) and a parked one; then the parked
	// one comes out at (-250, 400) and every instance is drawn as uploaded.
	FGLScenePass& Scene = Device.GetScene();
	std::vector<FInstanceTransform> Instances = { Placed(0, 0, -3000, 0.001f), Placed(200, -300, 100, 2) };
	const int32_t Set = Scene.CreateInstanceSet(Cube);
	Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
	// Frame 1 draws the moving set over the cached map; after eight frames at
	// rest it is in the cached map itself: both are compacted.
	for (int Frame = 1; Frame <= 10; ++Frame)
	{
		const FSceneStats Stats = Draw(Set, TopDown(1600.f), FModelTransform(), true, true);
		if (Frame != 1 && Frame != 10)
		{
			continue;
		}
		SCOPED_TRACE(Frame);
		EXPECT_EQ(Stats.InstancesCulled, 1);
		EXPECT_TRUE(IsBlue(200, -300));
		EXPECT_FALSE(IsBlue(-250, 400));
		// Down-sun of the cube's top the ground is in its shadow.
		EXPECT_LT(Brightness(30, -160), Brightness(-450, -600) * 3 / 4);
	}
	Instances[0] = Placed(-250, 400, 100, 2);
	Scene.UpdateInstances(Set, Instances.data(), 0, 1);
	const FSceneStats Stats = Draw(Set, TopDown(1600.f), FModelTransform(), true, true);
	EXPECT_EQ(Stats.InstancesCulled, 0);
	EXPECT_EQ(Stats.InstancedTriangles, 2 * CubeTriangles);
	EXPECT_TRUE(IsBlue(200, -300));
	EXPECT_TRUE(IsBlue(-250, 400));
	EXPECT_LT(Brightness(-420, 540), Brightness(-450, -600) * 3 / 4);
}

TEST_F(InstanceCulling, LargeSetsSkipClustersWhoseInstancesAreAllBelowHalfAPixel)
{
	// 300 instances, the last cluster short: at 12.5 cm a pixel, cubes of
	// 2 cm (radius 1.7 cm) are far below half a pixel, 1 m ones are not.
	// Each cluster's instances stand together (a square block), so the set
	// keeps its order.
	constexpr int Count = 300, Size = int(FGLScenePass::ClusterSize);
	constexpr int Clusters = (Count + Size - 1) / Size, Last = Count - (Clusters - 1) * Size;
	static_assert(Count > int(FGLScenePass::SmallSetInstances) && Clusters >= 3, "a large set of a few clusters");
	const int Side = int(std::ceil(std::sqrt(double(Size)))), PerRow = int(std::ceil(std::sqrt(double(Clusters))));
	struct FLargeCase
	{
		const char* Name;
		std::vector<int> BigInstances;
		int64_t Drawn;
		int32_t ClustersCulled;
	};
	const std::vector<FLargeCase> Cases = {
		{"only the last cluster", {Count - 2, Count - 1}, Last, Clusters - 1},
		{"one big instance keeps its cluster", {5, Count - 1}, Size + Last, Clusters - 2},
		{"nothing big", {}, 0, Clusters},
	};
	FGLScenePass& Scene = Device.GetScene();
	for (const FLargeCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		std::vector<FInstanceTransform> Instances;
		for (int i = 0; i < Count; ++i)
		{
			const bool bBig = std::find(C.BigInstances.begin(), C.BigInstances.end(), i) != C.BigInstances.end();
			const int Block = i / Size, InBlock = i % Size;
			const double X = (Block / PerRow) * (Side + 1) * 50.0 + (InBlock / Side) * 50.0 - 1000.0;
			const double Y = (Block % PerRow) * (Side + 1) * 50.0 + (InBlock % Side) * 50.0 - 1500.0;
			Instances.push_back(Placed(X, Y, 50, bBig ? 1.f : 0.02f));
		}
		const int32_t Set = Scene.CreateInstanceSet(Cube);
		Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
		const FSceneStats Stats = Draw(Set, TopDown(4000.f), FModelTransform(), false, false);
		EXPECT_EQ(Stats.InstancedTriangles, C.Drawn * CubeTriangles);
		EXPECT_EQ(Stats.ClustersCulled, C.ClustersCulled);
		Scene.DestroyInstanceSet(Set);
	}
}

TEST_F(InstanceCulling, LargeSetsGivenScatteredAreCulledByWhereTheyStand)
{
	// 512 half-metre cubes in four blocks a kilometre apart, each instance in
	// the next block: in the given order every cluster would span all four.
	// Only the block around the origin is in view, all of it.
	FGLScenePass& Scene = Device.GetScene();
	auto Spot = [](int i, int Axis) { return Axis == 0 ? (i / 4 % 8) * 100 - 350 : (i / 32) * 100 - 750; };
	std::vector<FInstanceTransform> Instances;
	for (int i = 0; i < 512; ++i)
	{
		Instances.push_back(Placed((i % 4) * 100000 + Spot(i, 0), Spot(i, 1), 50, 0.5f));
	}
	const int32_t Set = Scene.CreateInstanceSet(Cube);
	Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
	const FSceneStats Stats = Draw(Set, TopDown(1600.f), FModelTransform(), false, false);
	EXPECT_EQ(Stats.InstancedTriangles, 128 * CubeTriangles);
	EXPECT_EQ(Stats.ClustersCulled, int32_t(3 * 128 / FGLScenePass::ClusterSize));
	EXPECT_FALSE(IsBlue(0, 0));
	// A partial update names instances in the caller's order: instance 1
	// (of the second block) comes to the origin, and the block stays whole.
	Instances[1] = Placed(0, 0, 50, 0.5f);
	Scene.UpdateInstances(Set, Instances.data(), 1, 1);
	Draw(Set, TopDown(1600.f), FModelTransform(), false, false);
	EXPECT_TRUE(IsBlue(0, 0));
	for (int i = 0; i < 512; i += 4)
	{
		EXPECT_TRUE(IsBlue(Spot(i, 0), Spot(i, 1))) << "instance " << i;
	}
	Scene.DestroyInstanceSet(Set);
}

TEST_F(InstanceCulling, PerspectiveSizeShrinksWithDepth)
{
	// 74 degrees across 320 pixels: 212 pixels a cm at 1 cm depth. A 1 m cube
	// (radius 87 cm) is half a pixel at about 368 m.
	FViewSetup View;
	View.Forward = { 1.f, 0.f, 0.f };
	View.Right = { 0.f, 1.f, 0.f };
	View.Up = { 0.f, 0.f, 1.f };
	View.FieldOfViewDegrees = 74.f;
	View.ViewportWidth = W;
	View.ViewportHeight = H;
	const std::vector<FInstanceTransform> Instances = { Placed(5000, 0, 0, 1), Placed(30000, 0, 0, 1),
		Placed(45000, 0, 0, 1), Placed(90000, 0, 0, 1) };
	FGLScenePass& Scene = Device.GetScene();
	const int32_t Set = Scene.CreateInstanceSet(Cube);
	Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
	const FSceneStats Stats = Draw(Set, View, FModelTransform(), false, false);
	EXPECT_EQ(Stats.InstancedTriangles, 2 * CubeTriangles);
	EXPECT_EQ(Stats.InstancesCulled, 2);
}

TEST_F(InstanceCulling, MovingCastersSmallInTheShadowMapCastThroughTheirBox)
{
	// A 24-triangle shape (a 1 m cube with a chimney), moving (uploaded again).
	// Over a 40 m ground seen close the map's texels are a few cm: the shape
	// casts itself. Over a 1.2 km ground seen whole they are near a metre: the
	// shape's radius of 1.1 m is under three texels, its box casts.
	std::vector<FSceneVertex> V;
	std::vector<uint32_t> I;
	const float CMin[3] = { -50, -50, -50 }, CMax[3] = { 50, 50, 50 };
	const float KMin[3] = { 10, 10, 50 }, KMax[3] = { 30, 30, 110 };
	const uint8_t Grey[4] = { 150, 150, 150, 255 };
	AppendBox(V, I, CMin, CMax, Grey);
	AppendBox(V, I, KMin, KMax, Grey);
	FGLScenePass& Scene = Device.GetScene();
	const int32_t Shape = Scene.CreateMesh();
	Scene.UploadMesh(Shape, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));
	V.clear();
	I.clear();
	const float GMin[3] = { -60000, -60000, -20 }, GMax[3] = { 60000, 60000, 0 };
	const uint8_t Green[4] = { 110, 150, 90, 255 };
	AppendBox(V, I, GMin, GMax, Green);
	const int32_t WideGround = Scene.CreateMesh();
	Scene.UploadMesh(WideGround, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));

	struct FProxyCase
	{
		const char* Name;
		int32_t GroundMesh;
		float OrthoWidth;
		int64_t ProxyInstances;
		int64_t TrianglesEach; // in the shadow map
	};
	const std::vector<FProxyCase> Cases = {
		{ "seen close", Ground, 1600.f, 0, 24 },
		{ "seen whole", WideGround, 150000.f, 3, 12 },
	};
	const std::vector<FInstanceTransform> Instances = { Placed(0, 0, 50, 1), Placed(300, 300, 50, 1), Placed(-300, 200, 50, 1) };
	for (const FProxyCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const int32_t Set = Scene.CreateInstanceSet(Shape);
		Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
		Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
		Device.BeginFrame(W, H);
		Scene.BeginFrame(TopDown(C.OrthoWidth), Afternoon(true), FScenePost());
		Scene.AddMesh(C.GroundMesh, FModelTransform(), true);
		Scene.AddInstances(Set, FModelTransform(), true);
		Device.DrawScene();
		const FSceneStats& Stats = Scene.GetStats();
		EXPECT_EQ(Stats.ShadowProxyInstances, C.ProxyInstances);
		// The ground (new, at rest) in the cached map, drawn this frame; the shape in the moving casters' pass.
		EXPECT_EQ(Stats.ShadowTriangles, 12 + C.TrianglesEach * int64_t(Instances.size()));
		Scene.DestroyInstanceSet(Set);
	}
}

namespace
{
	// A kind with detail to lose: a 2 m box whose faces are grids of 8 x 8
	// quads (768 triangles, flat), drawn by instances.
	int32_t GridKind(FGLScenePass& Scene)
	{
		std::vector<FSceneVertex> Box, V;
		std::vector<uint32_t> BoxIdx, I;
		const float Min[3] = { -100, -100, -100 }, Max[3] = { 100, 100, 100 };
		const uint8_t Grey[4] = { 150, 150, 150, 255 };
		AppendBox(Box, BoxIdx, Min, Max, Grey);
		constexpr int Cells = 8;
		for (size_t t = 0; t < BoxIdx.size(); t += 6)
		{
			const FSceneVertex &A = Box[BoxIdx[t]], &B = Box[BoxIdx[t + 1]], &C = Box[BoxIdx[t + 2]];
			auto At = [&](int X, int Y) {
				FSceneVertex P = A;
				for (int k = 0; k < 3; ++k)
				{
					P.Position[k] = A.Position[k] + (B.Position[k] - A.Position[k]) * float(X) / Cells +
						(C.Position[k] - B.Position[k]) * float(Y) / Cells;
				}
				V.push_back(P);
				return uint32_t(V.size() - 1);
			};
			for (int y = 0; y < Cells; ++y)
			{
				for (int x = 0; x < Cells; ++x)
				{
					const uint32_t P00 = At(x, y), P10 = At(x + 1, y), P11 = At(x + 1, y + 1), P01 = At(x, y + 1);
					const uint32_t Tris[6] = { P00, P10, P11, P00, P11, P01 };
					I.insert(I.end(), Tris, Tris + 6);
				}
			}
		}
		const int32_t Mesh = Scene.CreateMesh();
		Scene.UploadMesh(Mesh, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), true);
		return Mesh;
	}
}

TEST_F(InstanceCulling, ReductionsCullTinyInstancesAndDownFacesSeenFromAbove)
{
	FGLScenePass& Scene = Device.GetScene();
	FSceneReduction OnlyTiny = FSceneReduction::None(), OnlyDown = FSceneReduction::None();
	OnlyTiny.bCullTiny = true;
	OnlyDown.bCullDownFaces = true;
	// At 0.0016 pixels a cm a 5x cube (radius 433 cm) covers 0.69 pixels.
	const std::vector<FInstanceTransform> Tiny = { Placed(0, 0, 50, 1), Placed(0, 500, 50, 5), Placed(0, -900, 50, 12) };
	const int32_t TinySet = Scene.CreateInstanceSet(Cube);
	Scene.UploadInstances(TinySet, Tiny.data(), uint32_t(Tiny.size()));
	struct FCase
	{
		const char* Name;
		FSceneReduction Reduction;
		int32_t Culled;
	} Cases[] = { { "reference", FSceneReduction::None(), 1 }, { "tiny ones culled", OnlyTiny, 2 } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Scene.SetReduction(C.Reduction);
		EXPECT_EQ(Draw(TinySet, TopDown(200000.f), FModelTransform(), false, false).InstancesCulled, C.Culled);
	}
	Scene.DestroyInstanceSet(TinySet);

	// The cube's bottom (two triangles) is left out from above only: seen
	// straight down, from a low eye beside it, and from under it.
	const std::vector<FInstanceTransform> Standing = { Placed(0, 0, 50, 1), Placed(300, 300, 50, 1) };
	const int32_t Set = Scene.CreateInstanceSet(Cube);
	Scene.UploadInstances(Set, Standing.data(), uint32_t(Standing.size()));
	auto Perspective = [](double Ex, double Ey, double Ez, double PitchDeg) {
		FViewSetup V;
		const double P = PitchDeg * Deg;
		V.Forward = { float(std::cos(P)), 0.f, float(std::sin(P)) };
		V.Right = { 0.f, 1.f, 0.f };
		V.Up = { float(-std::sin(P)), 0.f, float(std::cos(P)) };
		V.Eye[0] = Ex;
		V.Eye[1] = Ey;
		V.Eye[2] = Ez;
		V.FieldOfViewDegrees = 74.f;
		V.ViewportWidth = W;
		V.ViewportHeight = H;
		return V;
	};
	struct FDownCase
	{
		const char* Name;
		FViewSetup View;
		int64_t TrianglesEach;
	} Down[] = {
		{ "straight down", TopDown(4000.f), 10 },
		{ "steeply down in perspective", Perspective(-1500, 0, 3000, -60), 10 },
		{ "low beside it", Perspective(-3000, 0, 150, -2), 12 },
		{ "from under it", Perspective(-1500, 0, -3000, 60), 12 },
	};
	Scene.SetReduction(OnlyDown);
	for (const FDownCase& C : Down)
	{
		SCOPED_TRACE(C.Name);
		EXPECT_EQ(Draw(Set, C.View, FModelTransform(), false, false).InstancedTriangles, 2 * C.TrianglesEach);
	}
	// A tilted component keeps them: its down is not the world's.
	FModelTransform Tilted;
	Tilted.Rows[0][0] = Tilted.Rows[2][2] = std::cos(0.5);
	Tilted.Rows[0][2] = std::sin(0.5);
	Tilted.Rows[2][0] = -std::sin(0.5);
	EXPECT_EQ(Draw(Set, TopDown(4000.f), Tilted, false, false).InstancedTriangles, 2 * CubeTriangles);
	Scene.DestroyInstanceSet(Set);
}

TEST_F(InstanceCulling, LevelsFollowTheSizeOnScreenInSmallAndLargeSets)
{
	FGLScenePass& Scene = Device.GetScene();
	const int32_t Kind = GridKind(Scene);
	const int64_t Full = Scene.GetMeshTriangles(Kind);
	ASSERT_EQ(Full, 6 * 64 * 2);
	FSceneReduction OnlyLevels = FSceneReduction::None();
	OnlyLevels.bLevels = true;
	for (int Count : { 3, 300 }) // instance by instance, and by cluster
	{
		SCOPED_TRACE(Count == 3 ? "small set" : "large set");
		std::vector<FInstanceTransform> Instances;
		for (int i = 0; i < Count; ++i)
		{
			Instances.push_back(Placed((i % 20) * 300, (i / 20) * 300, 100, 1));
		}
		const int32_t Set = Scene.CreateInstanceSet(Kind);
		Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
		// Close (the 2 m box 100 pixels across, the first in view): every
		// triangle; far (a few pixels): a coarse level, which for flat faces
		// is near the plain box.
		Scene.SetReduction(OnlyLevels);
		const FSceneStats Close = Draw(Set, TopDown(640.f), FModelTransform(), false, false);
		EXPECT_EQ(Close.InstancedTriangles % Full, 0);
		EXPECT_GT(Close.InstancedTriangles, 0);
		const int64_t Far = Draw(Set, TopDown(40000.f), FModelTransform(), false, false).InstancedTriangles;
		EXPECT_GT(Far, 0);
		EXPECT_LE(Far, int64_t(Count) * 40);
		// The reference draws them all in full.
		Scene.SetReduction(FSceneReduction::None());
		EXPECT_EQ(Draw(Set, TopDown(40000.f), FModelTransform(), false, false).InstancedTriangles, Full * Count);
		Scene.DestroyInstanceSet(Set);
	}
}

TEST_F(InstanceCulling, MovingCastersFarFromTheEyeCastAtTheLevelTheViewSeesThemAt)
{
	// Moving casters are drawn into the map each frame: past what the map's
	// texels show, their level follows the size of their shadow on screen. A
	// ball of 3 m radius 10 m ahead of a walker and 150 m ahead: the same in
	// the map, a few pixels across on screen when far.
	std::vector<FSceneVertex> V;
	std::vector<uint32_t> I;
	const float GMin[3] = {-60000, -60000, -20}, GMax[3] = {60000, 60000, 0};
	const uint8_t Green[4] = {110, 150, 90, 255};
	AppendBox(V, I, GMin, GMax, Green);
	FGLScenePass& Scene = Device.GetScene();
	const int32_t WideGround = Scene.CreateMesh();
	Scene.UploadMesh(WideGround, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));
	// A smooth ball of 1 m radius, which simplifies by its size.
	V.clear();
	I.clear();
	constexpr int Rings = 12, Segments = 16;
	for (int r = 0; r <= Rings; ++r)
	{
		for (int g = 0; g <= Segments; ++g)
		{
			const double Up = 3.14159265 * r / Rings, Around = 2 * 3.14159265 * g / Segments;
			const float N[3] = {
				float(std::sin(Up) * std::cos(Around)), float(std::sin(Up) * std::sin(Around)), float(std::cos(Up))};
			FSceneVertex P{};
			for (int k = 0; k < 3; ++k)
			{
				P.Position[k] = N[k] * 100.f;
				P.Normal[k] = int16_t(N[k] * 32767.f);
			}
			P.Color[0] = P.Color[1] = P.Color[2] = 150;
			P.Color[3] = 255;
			V.push_back(P);
		}
	}
	for (int r = 0; r < Rings; ++r)
	{
		for (int g = 0; g < Segments; ++g)
		{
			const uint32_t A = uint32_t(r * (Segments + 1) + g), B = A + 1, C = A + Segments + 1, D = C + 1;
			I.insert(I.end(), {A, C, B, B, C, D});
		}
	}
	const int32_t Kind = Scene.CreateMesh();
	Scene.UploadMesh(Kind, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), true);
	FViewSetup View;
	View.Forward = {1.f, 0.f, 0.f};
	View.Right = {0.f, 1.f, 0.f};
	View.Up = {0.f, 0.f, 1.f};
	View.Eye[2] = 170.0;
	View.FieldOfViewDegrees = 74.f;
	View.ViewportWidth = W;
	View.ViewportHeight = H;
	FSceneLighting Light = Afternoon(true);
	Light.ShadowDistance = 20000.f;
	Scene.SetReduction(FSceneReduction());
	int64_t Each[2] = {0, 0};
	for (int Far = 0; Far < 2; ++Far)
	{
		SCOPED_TRACE(Far ? "far" : "near");
		const double X = Far ? 15000.0 : 1000.0;
		const std::vector<FInstanceTransform> Instances = {
			Placed(X, -700, 300, 3), Placed(X, 0, 300, 3), Placed(X, 700, 300, 3)};
		const int32_t Set = Scene.CreateInstanceSet(Kind);
		Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
		Scene.UploadInstances(Set, Instances.data(), uint32_t(Instances.size()));
		Scene.ForgetFrames();
		Device.BeginFrame(W, H);
		Scene.BeginFrame(View, Light, FScenePost());
		Scene.AddMesh(WideGround, FModelTransform(), true);
		Scene.AddInstances(Set, FModelTransform(), true, true);
		Device.DrawScene();
		const FSceneStats& Stats = Scene.GetStats();
		EXPECT_EQ(Stats.ShadowProxyInstances, 0);
		// The ground in the map of what stays put, the shapes over it.
		Each[Far] = (Stats.ShadowTriangles - 12) / int64_t(Instances.size());
		EXPECT_EQ(Stats.ShadowTriangles, 12 + Each[Far] * int64_t(Instances.size()));
		Scene.DestroyInstanceSet(Set);
	}
	EXPECT_LT(Each[1], Each[0]);
	EXPECT_GT(Each[1], 0);
}
