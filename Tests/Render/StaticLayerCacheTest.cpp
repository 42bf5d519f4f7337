// The still-camera cache: while the view, the light and everything that
// stays put are unchanged, the static layer is drawn once and copied, and
// only what moves is drawn over it, shadows included. Every change that could
// alter the layer must start it afresh. Drawn offscreen with the real pass.

#include "Render/HeadlessWindow.h"
#include "Engine/Render/GL/GLRenderDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
	constexpr int32_t W = 320, H = 200;

	struct FWorld
	{
		FViewSetup View;
		FSceneLighting Lighting;
		FScenePost Post;
		int32_t Width = W, Height = H;
		bool bTower = true;
		double CarX = 0.0;
		bool bSecondCar = false; // at SecondCarX, 150 cm east of the first's lane, listed as moving
		double SecondCarX = 0.0;
	};

	class StaticLayerCache : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(OpenHeadlessWindow(Window, W, H));
			std::string Error;
			ASSERT_TRUE(Device.Init(Error, true)) << Error;
			FGLScenePass& Scene = Device.GetScene();
			Ground = Box(Scene, -2000, -2000, -20, 2000, 2000, 0, 110, 150, 90);
			Tower = Box(Scene, 300, 300, 0, 500, 500, 600, 200, 200, 200);
			const int32_t CarMesh = Box(Scene, -100, -50, 0, 100, 50, 150, 40, 60, 230, true);
			Car = Scene.CreateInstanceSet(CarMesh);
			SecondCar = Scene.CreateInstanceSet(CarMesh);
			World.View.Forward = { 0.f, 0.f, -1.f };
			World.View.Right = { 0.f, 1.f, 0.f };
			World.View.Up = { 1.f, 0.f, 0.f };
			World.View.Eye[2] = 10000.0;
			World.View.bOrthographic = true;
			World.View.OrthoWidth = 1600.f;
			World.View.FarPlane = 1350000.f;
			const double P = -43 * 3.14159265358979 / 180.0, Y = 139 * 3.14159265358979 / 180.0;
			World.Lighting.SunDirection = { float(std::cos(P) * std::cos(Y)), float(std::cos(P) * std::sin(Y)), float(std::sin(P)) };
			World.Lighting.SunIntensity = 3.55f;
			World.Lighting.SkyIntensity = 0.55f;
			World.Lighting.bSky = false;
		}

		static int32_t Box(FGLScenePass& Scene, float X0, float Y0, float Z0, float X1, float Y1, float Z1, uint8_t R, uint8_t G,
			uint8_t B, bool bKind = false)
		{
			const int32_t Mesh = Scene.CreateMesh();
			Upload(Scene, Mesh, X0, Y0, Z0, X1, Y1, Z1, R, G, B, bKind);
			return Mesh;
		}
		static void Upload(FGLScenePass& Scene, int32_t Mesh, float X0, float Y0, float Z0, float X1, float Y1,
			float Z1, uint8_t R, uint8_t G, uint8_t B, bool bKind = false)
		{
			std::vector<FSceneVertex> V;
			std::vector<uint32_t> I;
			const float Min[3] = { X0, Y0, Z0 }, Max[3] = { X1, Y1, Z1 };
			const uint8_t Rgba[4] = { R, G, B, 255 };
			AppendBox(V, I, Min, Max, Rgba);
			Scene.UploadMesh(Mesh, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), bKind);
		}

		// One frame: the car moves every frame, as traffic does.
		FSceneStats Frame()
		{
			FGLScenePass& Scene = Device.GetScene();
			FInstanceTransform T{};
			T.Rows[0][0] = T.Rows[1][1] = T.Rows[2][2] = 1.f;
			T.Rows[0][3] = float(World.CarX);
			T.Rows[1][3] = -300.f;
			Scene.UploadInstances(Car, &T, 1);
			Device.BeginFrame(World.Width, World.Height);
			FViewSetup V = World.View;
			V.ViewportWidth = World.Width;
			V.ViewportHeight = World.Height;
			Scene.BeginFrame(V, World.Lighting, World.Post);
			Scene.AddMesh(Ground, FModelTransform(), true);
			if (World.bTower)
			{
				Scene.AddMesh(Tower, FModelTransform(), true);
			}
			Scene.AddInstances(Car, FModelTransform(), true);
			if (World.bSecondCar)
			{
				T.Rows[0][3] = float(World.SecondCarX);
				T.Rows[1][3] = -150.f;
				Scene.UploadInstances(SecondCar, &T, 1);
				Scene.AddInstances(SecondCar, FModelTransform(), true, true);
			}
			Device.DrawScene();
			int32_t Fw = 0, Fh = 0;
			EXPECT_TRUE(Device.ReadFrame(Pixels, Fw, Fh));
			return Scene.GetStats();
		}
		// Frames until the static casters settle (they count as moving for
		// a few frames after their upload) and the layer is served.
		void Settle()
		{
			for (int i = 0; i < 12; ++i)
			{
				Frame();
			}
			ASSERT_TRUE(Frame().bStaticLayerCached);
		}

		FSdlWindow Window;
		FGLRenderDevice Device;
		int32_t Ground = -1, Tower = -1, Car = -1, SecondCar = -1;
		FWorld World;
		std::vector<uint8_t> Pixels;
	};
}

TEST_F(StaticLayerCache, AStillViewIsCapturedOnceThenServedWithWhatMovesDrawnOverIt)
{
	for (int i = 0; i < 12; ++i)
	{
		Frame();
	}
	// Still for a frame: captured and served; then served alone.
	const FSceneStats Served = Frame();
	EXPECT_TRUE(Served.bStaticLayerCached);
	EXPECT_FALSE(Served.bStaticLayerCaptured);
	EXPECT_GT(Served.Triangles, 0);
	EXPECT_LE(Served.Triangles, 12) << "only the car is drawn";
	const std::vector<uint8_t> Cached = Pixels;
	// The same frame drawn in full: the car and its shadow on the ground are
	// where they are in the cached frame.
	Device.GetScene().SetReduction(FSceneReduction::None());
	EXPECT_FALSE(Frame().bStaticLayerCached);
	size_t Off = 0, Dark = 0, CachedDark = 0;
	const int OpenGreen = Pixels[(5 * W + 5) * 4 + 1]; // the lit ground in a corner
	for (size_t p = 0; p < Pixels.size(); p += 4)
	{
		int Worst = 0;
		for (int c = 0; c < 3; ++c)
		{
			Worst = std::max(Worst, std::abs(int(Pixels[p + c]) - int(Cached[p + c])));
		}
		Off += Worst > 8 ? 1 : 0;
		// The left half holds the car and its shadow, no static one.
		if ((p / 4) % W < W / 2)
		{
			Dark += Pixels[p + 1] * 10 < OpenGreen * 8 ? 1 : 0;
			CachedDark += Cached[p + 1] * 10 < OpenGreen * 8 ? 1 : 0;
		}
	}
	EXPECT_LE(Off, Pixels.size() / 4 / 100);
	EXPECT_GT(Dark, 200u) << "the car casts onto the ground";
	EXPECT_NEAR(double(CachedDark), double(Dark), double(Dark) * 0.1);
}

TEST_F(StaticLayerCache, EveryChangeToWhatTheLayerShowsStartsItAfresh)
{
	struct FChange
	{
		const char* Name;
		std::function<void(FWorld&, FGLScenePass&)> Apply;
	};
	const std::vector<FChange> Changes = {
		{ "camera moved a centimetre", [](FWorld& Wd, FGLScenePass&) { Wd.View.Eye[0] += 1.0; } },
		{ "camera zoomed", [](FWorld& Wd, FGLScenePass&) { Wd.View.OrthoWidth *= 1.01f; } },
		{ "sun turned", [](FWorld& Wd, FGLScenePass&) { Wd.Lighting.SunDirection.X += 0.01f; } },
		{ "sky light dimmed", [](FWorld& Wd, FGLScenePass&) { Wd.Lighting.SkyIntensity *= 0.9f; } },
		{ "static mesh hidden", [](FWorld& Wd, FGLScenePass&) { Wd.bTower = false; } },
		{ "static mesh replaced", [this](FWorld&, FGLScenePass& S) { Box(S, 300, 300, 0, 500, 500, 700, 1, 2, 3); Tower = Box(S, 300, 300, 0, 500, 500, 700, 200, 0, 0); } },
		{ "viewport resized", [](FWorld& Wd, FGLScenePass&) { Wd.Width = 300; Wd.Height = 180; } },
		{ "exposure changed", [](FWorld& Wd, FGLScenePass&) { Wd.Post.ExposureBias = 0.5f; } },
		{ "reductions changed", [](FWorld&, FGLScenePass& S) { FSceneReduction R; R.bLevels = false; S.SetReduction(R); } },
	};
	FGLScenePass& Scene = Device.GetScene();
	const FWorld Start = World;
	for (const FChange& C : Changes)
	{
		SCOPED_TRACE(C.Name);
		World = Start;
		World.CarX = 0.0;
		Scene.SetReduction(FSceneReduction());
		Settle();
		C.Apply(World, Scene);
		const FSceneStats After = Frame();
		EXPECT_FALSE(After.bStaticLayerCached);
		EXPECT_GT(After.Triangles, 12);
		// Still again: captured anew (static meshes just uploaded count as
		// moving for a few frames first).
		bool bCaptured = false;
		for (int i = 0; i < 12 && !bCaptured; ++i)
		{
			bCaptured = Frame().bStaticLayerCaptured;
		}
		EXPECT_TRUE(bCaptured);
	}
	// What the layer does not hold leaves it alone: the car moves every frame,
	// and the vignette goes over the copy.
	Settle();
	World.Post.VignetteIntensity = 0.4f;
	EXPECT_TRUE(Frame().bStaticLayerCached);
}

TEST_F(StaticLayerCache, AMeshThatKeepsChangingIsDrawnOverTheLayerInsteadOfStartingItAfresh)
{
	// The tower switches colour every 40 frames, as a signal's lamps do. A
	// single change moves it out of the layer and, a few frames later, back
	// in; from the second switch on it stays among what moves between
	// switches, and every switch shows at once. Five switches that each left
	// and rejoined the layer would start it afresh ten times.
	Settle();
	FGLScenePass& Scene = Device.GetScene();
	int Captures = 0, NotServed = 0;
	for (int i = 0; i < 200; ++i)
	{
		const bool bRed = (i / 40) % 2 == 0;
		if (i % 40 == 0)
		{
			Upload(Scene, Tower, 300, 300, 0, 500, 500, 600, bRed ? 220 : 20, 20, bRed ? 20 : 220);
		}
		const FSceneStats Stats = Frame();
		Captures += Stats.bStaticLayerCaptured ? 1 : 0;
		NotServed += Stats.bStaticLayerCached ? 0 : 1;
		// The tower's top: x up and y right on screen, 0.2 pixels a centimetre.
		const uint8_t* Top = &Pixels[(size_t(H / 2 - 80) * W + size_t(W / 2 + 80)) * 4];
		ASSERT_EQ(bRed, Top[0] > Top[2]) << "frame " << i;
	}
	EXPECT_LE(Captures, 3);
	EXPECT_LE(NotServed, 3);
}

TEST_F(StaticLayerCache, WithTheVignetteOnTheServedFrameIsTheFullFrame)
{
	// The layer takes the vignette as it is copied, and what moves takes it
	// as it is drawn over the copy: the car near the bottom edge, where the
	// vignette darkens by about a twentieth, must match the full frame there
	// as everywhere.
	World.Post.VignetteIntensity = 0.4f;
	World.CarX = -350.0;
	Settle();
	const std::vector<uint8_t> Served = Pixels;
	Device.GetScene().SetReduction(FSceneReduction::None());
	EXPECT_FALSE(Frame().bStaticLayerCached);
	auto Worst = [&](size_t p)
	{
		int D = 0;
		for (int c = 0; c < 3; ++c)
		{
			D = std::max(D, std::abs(int(Pixels[p + c]) - int(Served[p + c])));
		}
		return D;
	};
	size_t Off = 0;
	for (size_t p = 0; p < Pixels.size(); p += 4)
	{
		Off += Worst(p) > 8 ? 1 : 0;
	}
	EXPECT_LE(Off, Pixels.size() / 4 / 100);
	// The car's top: x up and y right on screen, 0.2 pixels a centimetre.
	for (int Y = 154; Y <= 186; ++Y)
	{
		for (int X = 93; X <= 107; ++X)
		{
			ASSERT_LE(Worst((size_t(Y) * W + size_t(X)) * 4), 8) << "at " << X << ", " << Y;
		}
	}
	const size_t Corner = (size_t(2) * W + 2) * 4, Centre = (size_t(H / 2) * W + W / 2) * 4;
	EXPECT_LT(Served[Corner + 1] + 4, Pixels[Centre + 1]) << "the corner is darkened";
}

TEST_F(StaticLayerCache, AMovingCarLeavesNoShadowBehindOnTheServedFrame)
{
	// The moving casters' own map is cleared only where they were and are.
	// The first car drives off east; a second one turns up north-east of
	// where it stood, whose shadow's pixels read the map where the first
	// one's shadow was: there the served frame must show no shadow left
	// behind, as the full frame shows none.
	World.CarX = 0.0;
	Settle();
	World.bSecondCar = true;
	World.SecondCarX = 100.0;
	World.CarX = 500.0;
	ASSERT_TRUE(Frame().bStaticLayerCached);
	const std::vector<uint8_t> Served = Pixels;
	Device.GetScene().SetReduction(FSceneReduction::None());
	EXPECT_FALSE(Frame().bStaticLayerCached);
	size_t Off = 0;
	for (size_t p = 0; p < Pixels.size(); p += 4)
	{
		int Worst = 0;
		for (int c = 0; c < 3; ++c)
		{
			Worst = std::max(Worst, std::abs(int(Pixels[p + c]) - int(Served[p + c])));
		}
		Off += Worst > 8 ? 1 : 0;
	}
	EXPECT_LE(Off, Pixels.size() / 4 / 100);
	// Where the first car's shadow lay, beside the second's (x -140..-10,
	// y -200..-155 on the ground: x up and y right, 0.2 pixels a centimetre).
	size_t OffThere = 0;
	for (int Y = 102; Y <= 128; ++Y)
	{
		for (int X = 120; X <= 129; ++X)
		{
			const size_t P = (size_t(Y) * W + size_t(X)) * 4;
			OffThere += std::abs(int(Served[P + 1]) - int(Pixels[P + 1])) > 8 ? 1 : 0;
		}
	}
	EXPECT_LE(OffThere, 6u) << "of 270 (the second car's shadow edge crosses them)";
}
