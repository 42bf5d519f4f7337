// Draws known scenes with the real GL renderer on SDL's offscreen video
// driver (Mesa's EGL, no display server) and checks pixels of the frame.

#include "Render/HeadlessWindow.h"
#include "Engine/Render/GL/GLRenderDevice.h"
#include "Engine/Render/PngImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
	constexpr int32_t W = 320, H = 200;
	constexpr double Deg = 3.14159265358979323846 / 180.0;

	struct FPixel
	{
		int R, G, B;
		int Sum() const { return R + G + B; }
	};

	FViewSetup MakeView(double Pitch, double Yaw, double Ex, double Ey, double Ez, bool bOrtho, float OrthoWidth)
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
		V.OrthoWidth = OrthoWidth;
		V.FieldOfViewDegrees = 74.f;
		V.NearPlane = 1.f;
		V.FarPlane = 1350000.f;
		V.ViewportWidth = W;
		V.ViewportHeight = H;
		return V;
	}

	// The city's afternoon: the sun at pitch -43, yaw 139, and the sky fill.
	FSceneLighting Afternoon()
	{
		FSceneLighting L;
		const double P = -43 * Deg, Y = 139 * Deg;
		L.SunDirection = { float(std::cos(P) * std::cos(Y)), float(std::cos(P) * std::sin(Y)), float(std::sin(P)) };
		L.SunColor[0] = 1.f;
		L.SunColor[1] = 0.875f;
		L.SunColor[2] = 0.672f;
		L.SunIntensity = 3.55f;
		L.SkyIntensity = 0.55f;
		L.LowerHemisphere[0] = 0.07f;
		L.LowerHemisphere[1] = 0.065f;
		L.LowerHemisphere[2] = 0.052f;
		return L;
	}

	class OffscreenRender : public ::testing::TestWithParam<bool>
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(OpenHeadlessWindow(Window, W, H));
			std::string Error;
			ASSERT_TRUE(Device.Init(Error, GetParam())) << Error;

			// A green ground 40 m across and a red box 2 x 2 x 4 m at the origin.
			std::vector<FSceneVertex> V;
			std::vector<uint32_t> I;
			const float GMin[3] = { -2000, -2000, -20 }, GMax[3] = { 2000, 2000, 0 };
			const uint8_t Green[4] = { 110, 150, 90, 255 };
			AppendBox(V, I, GMin, GMax, Green);
			const float BMin[3] = { -100, -100, 0 }, BMax[3] = { 100, 100, 400 };
			const uint8_t Red[4] = { 210, 40, 30, 14 };
			AppendBox(V, I, BMin, BMax, Red);
			Mesh = Device.GetScene().CreateMesh();
			Device.GetScene().UploadMesh(Mesh, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));
		}

		void Draw(const FViewSetup& View, float Vignette, bool bCanvas)
		{
			Device.BeginFrame(W, H);
			FScenePost Post;
			Post.VignetteIntensity = Vignette;
			Device.GetScene().BeginFrame(View, Afternoon(), Post);
			Device.GetScene().AddMesh(Mesh, FModelTransform(), true);
			Device.DrawScene();
			if (bCanvas)
			{
				// Linear 0.21586 encodes to 128; then half-transparent black.
				Device.GetCanvas().AddRect({ 0.21586f, 0.21586f, 0.21586f, 1.f }, 10, 10, 40, 20);
				Device.GetCanvas().AddRect({ 0.f, 0.f, 0.f, 0.5f }, 270, 150, 40, 40);
				Device.GetCanvas().AddText(Device.GetAtlas(), u"Άλφα", EFontFace::Bold, 20, 60, 170,
					{ 1.f, 1.f, 1.f, 1.f }, false, true);
				Device.DrawCanvas();
			}
			int32_t Fw = 0, Fh = 0;
			ASSERT_TRUE(Device.ReadFrame(Frame, Fw, Fh));
			ASSERT_EQ(Fw, W);
			ASSERT_EQ(Fh, H);
		}

		FPixel At(int X, int Y) const
		{
			const uint8_t* P = &Frame[(size_t(Y) * W + size_t(X)) * 4];
			return { P[0], P[1], P[2] };
		}
		// Screen pixel of a ground point in the top-down view below.
		static void TopDownPixel(double X, double Y, int& Px, int& Py)
		{
			Px = int(W / 2 + Y / 5.0);
			Py = int(H / 2 - X / 5.0);
		}

		FSdlWindow Window;
		FGLRenderDevice Device;
		int32_t Mesh = -1;
		std::vector<uint8_t> Frame;
	};
}

TEST_P(OffscreenRender, TopDownBoxIsLitAndCastsItsShadowDownSun)
{
	// Straight down, north up, 1600 cm across 320 px: 5 cm per pixel.
	Draw(MakeView(-90, 0, 0, 0, 5000, true, 1600.f), 0.f, false);
	int Px, Py;
	TopDownPixel(0, 0, Px, Py);
	const FPixel Roof = At(Px, Py);
	EXPECT_GT(Roof.R, 2 * Roof.G) << "the box's roof is red";
	EXPECT_GT(Roof.R, 150) << "and in sunlight";

	// The sun travels toward the south-east (pitch -43, yaw 139), so the box's
	// shadow falls south-east of it and the ground north-west stays lit.
	TopDownPixel(-200, 200, Px, Py);
	const FPixel Shadow = At(Px, Py);
	TopDownPixel(200, -300, Px, Py);
	const FPixel Lit = At(Px, Py);
	TopDownPixel(300, 300, Px, Py);
	const FPixel LitToo = At(Px, Py);
	EXPECT_GT(Lit.G, Lit.R) << "green ground";
	EXPECT_LT(Shadow.Sum(), Lit.Sum() * 3 / 4) << "shadow " << Shadow.Sum() << " lit " << Lit.Sum();
	EXPECT_NEAR(LitToo.Sum(), Lit.Sum(), 6) << "flat ground is evenly lit";
}

TEST_P(OffscreenRender, SkyAboveTheHorizonBoxFacesShadedByTheSun)
{
	// Standing 15 m south of the box looking north, slightly down.
	Draw(MakeView(-5, 0, -1500, 0, 300, false, 0.f), 0.f, false);
	const FPixel Sky = At(W / 2, 3);
	EXPECT_GT(Sky.B, Sky.R + 20) << "blue sky at the top";
	EXPECT_GT(Sky.Sum(), 300) << "a bright afternoon sky";
	// The south face (-X) faces the camera; the sun comes from the north-west,
	// so that face is in its own shade, lit only by the sky.
	const FPixel Face = At(W / 2, H / 2);
	EXPECT_GT(Face.R, 2 * Face.G) << "the box fills the centre";
	EXPECT_LT(Face.R, 150) << "the face away from the sun is darker than a lit roof";
	EXPECT_GT(Face.R, 25) << "but the sky light keeps it visible";
}

TEST_P(OffscreenRender, VignetteDarkensTheCornersOnly)
{
	const FViewSetup View = MakeView(-90, 0, 0, 0, 5000, true, 1600.f);
	Draw(View, 0.f, false);
	const FPixel CornerPlain = At(4, 4);
	const FPixel CentrePlain = At(W / 2 + 40, H / 2 - 40);
	Draw(View, 0.23f, false);
	const FPixel Corner = At(4, 4);
	const FPixel Centre = At(W / 2 + 40, H / 2 - 40);
	EXPECT_LT(Corner.Sum(), CornerPlain.Sum() * 95 / 100);
	EXPECT_GT(Corner.Sum(), CornerPlain.Sum() * 80 / 100);
	EXPECT_NEAR(Centre.Sum(), CentrePlain.Sum(), 9) << "near the centre the vignette hardly shows";
}

TEST_P(OffscreenRender, CanvasBlendsGammaEncodedOverTheSceneAndScreenshotsReadBack)
{
	const FViewSetup View = MakeView(-90, 0, 0, 0, 5000, true, 1600.f);
	Draw(View, 0.f, false);
	const FPixel Under = At(290, 170);
	Draw(View, 0.f, true);
	const FPixel Grey = At(30, 20);
	EXPECT_NEAR(Grey.R, 128, 2);
	EXPECT_NEAR(Grey.G, 128, 2);
	EXPECT_NEAR(Grey.B, 128, 2);
	// Half-transparent black halves the stored (encoded) values.
	const FPixel Half = At(290, 170);
	EXPECT_NEAR(Half.R, Under.R / 2, 2);
	EXPECT_NEAR(Half.G, Under.G / 2, 2);
	// White Greek text leaves bright pixels in its line box.
	int Bright = 0;
	for (int Y = 155; Y < 185; ++Y)
	{
		for (int X = 60; X < 130; ++X)
		{
			Bright += At(X, Y).Sum() > 700 ? 1 : 0;
		}
	}
	EXPECT_GT(Bright, 40);

	// The frame as a screenshot: opaque, rows top to bottom.
	const std::string Path = std::string(VELMORA_TEST_BINARY_DIR) + "OffscreenRender-" + std::to_string(::getpid()) + ".png";
	ASSERT_TRUE(WritePng(Path, W, H, Frame.data(), size_t(W) * 4, true));
	FPngImage Png;
	ASSERT_TRUE(ReadPng(Path, Png));
	ASSERT_EQ(Png.Width, W);
	ASSERT_EQ(Png.Height, H);
	EXPECT_EQ(Png.Pixel(30, 20)[0], Frame[(size_t(20) * W + 30) * 4]);
	EXPECT_EQ(Png.Pixel(30, 20)[3], 255);
	std::remove(Path.c_str());
}

TEST_P(OffscreenRender, TheSameCanvasIsKeptAndStillGoesOverEveryFrame)
{
	// The interface is kept in a layer while its batch stays the same and
	// put over the frame on the way to the window; a frame read after that
	// (a screenshot, a test) still shows it, and a change shows at once.
	const FViewSetup View = MakeView(-90, 0, 0, 0, 5000, true, 1600.f);
	struct FStep
	{
		const char* Name;
		float Grey; // linear; below 0: no canvas this frame
		bool bDrawsAgain;
		int Expected; // encoded grey at the rectangle; below 0: the scene
	};
	const FStep Steps[] = {
		{"first", 0.21586f, true, 128}, {"the same", 0.21586f, false, 128}, {"the same again", 0.21586f, false, 128},
		{"changed", 0.f, true, 0}, {"none", -1.f, false, -1},
		{"back as it was", 0.f, false, 0}, // the layer was kept through the frame without one
	};
	Draw(View, 0.f, false);
	const FPixel Scene = At(30, 20);
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.Name);
		Device.BeginFrame(W, H);
		Device.GetScene().BeginFrame(View, Afternoon(), FScenePost());
		Device.GetScene().AddMesh(Mesh, FModelTransform(), true);
		Device.DrawScene();
		if (Step.Grey >= 0.f)
		{
			Device.GetCanvas().AddRect({Step.Grey, Step.Grey, Step.Grey, 1.f}, 10, 10, 40, 20);
			Device.DrawCanvas();
		}
		EXPECT_EQ(Device.GetCanvasDrawCalls() > 0, Step.bDrawsAgain);
		Device.Present(W, H);
		int32_t Fw = 0, Fh = 0;
		ASSERT_TRUE(Device.ReadFrame(Frame, Fw, Fh));
		const FPixel P = At(30, 20);
		if (Step.Expected < 0)
		{
			EXPECT_EQ(P.Sum(), Scene.Sum());
		}
		else
		{
			EXPECT_NEAR(P.R, Step.Expected, 2);
			EXPECT_NEAR(P.G, Step.Expected, 2);
		}
	}
}

INSTANTIATE_TEST_SUITE_P(DepthModes, OffscreenRender, ::testing::Values(true, false),
	[](const ::testing::TestParamInfo<bool>& Info) { return Info.param ? "ReversedZ" : "ConventionalZ"; });
