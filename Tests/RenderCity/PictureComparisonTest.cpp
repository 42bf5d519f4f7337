// The renderer's reductions (levels of detail, culling, cached layers) must
// not change the picture to the eye: the demo city, traffic on, is drawn in
// one world state with and without them, for the overview, the mill, a
// street-level view and the ride-along, and at most 1 % of the pixels may differ by more than
// 8/255 in any channel. Both pictures go to PictureComparison/ in the build
// folder for a look.

#include "Engine/Framework/RenderInterface.h"
#include "Engine/Render/PngImage.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/DemoCity.h"

#include "RealProgram/RealProgram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
	constexpr int32 Width = 1280, Height = 720;

	struct FCity : FRealProgram
	{
		bool Start()
		{
			setenv("SDL_VIDEODRIVER", "offscreen", 0);
			return FRealProgram::Start(Width, Height, true);
		}

		// Ticks until the camera's flight and easing settle.
		void Settle()
		{
			ACityCamera* C = Camera();
			for (int32 Frame = 0; Frame < 600; ++Frame)
			{
				Loop->Tick();
				if (!(C->FlightDuration > 0.f) && std::abs(C->MapWidth - C->TargetWidth) < 1.f)
				{
					break;
				}
			}
			// A few more frames: traffic under way, the shadow map settled.
			for (int32 Frame = 0; Frame < 20; ++Frame)
			{
				Loop->Tick();
			}
		}
		// The scene alone (no interface) of the world as it stands, from View.
		std::vector<uint8_t> Draw(const FSceneView& View, const FSceneReduction& Reduction)
		{
			Renderer->GetScenePass().SetReduction(Reduction);
			std::vector<uint8_t> Rgba;
			// Three times: the still-camera cache captures the second frame
			// and serves the third.
			for (int Pass = 0; Pass < 3; ++Pass)
			{
				Renderer->BeginFrame(Width, Height);
				FRenderScene Scene;
				Scene.World = Loop->GetWorld();
				Scene.View = View;
				Renderer->RenderScene(Scene);
				int32 W = 0, H = 0;
				Renderer->ReadFrame(Rgba, W, H);
				Renderer->EndFrame();
			}
			// The last frame came from the cached layer when the cache is on.
			EXPECT_EQ(Renderer->GetSceneStats().bStaticLayerCached, Reduction.bStaticCache);
			Renderer->GetScenePass().SetReduction(FSceneReduction());
			return Rgba;
		}
	};

	FCity* GCity = nullptr;

	struct FDifference
	{
		double Fraction = 1.0; // of pixels off by more than 8/255 in a channel
		int32 Largest = 255;
	};
	FDifference Compare(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B)
	{
		FDifference D;
		if (A.size() != B.size() || A.empty())
		{
			return D;
		}
		size_t Off = 0;
		D.Largest = 0;
		for (size_t p = 0; p < A.size(); p += 4)
		{
			int32 Worst = 0;
			for (size_t c = 0; c < 3; ++c)
			{
				Worst = std::max(Worst, std::abs(int32(A[p + c]) - int32(B[p + c])));
			}
			D.Largest = std::max(D.Largest, Worst);
			Off += Worst > 8 ? 1 : 0;
		}
		D.Fraction = double(Off) / double(A.size() / 4);
		return D;
	}
}

class PictureComparison : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		static const char* const Argv[] = { "RenderCityTests" };
		ASSERT_TRUE(StartCoreServices(1, Argv));
		GCity = new FCity();
		if (!GCity->Start())
		{
			GCity->Stop();
		}
	}
	static void TearDownTestSuite()
	{
		if (GCity)
		{
			GCity->Stop();
			delete GCity;
			GCity = nullptr;
		}
		StopCoreServices();
	}
	void SetUp() override
	{
		ASSERT_TRUE(GCity && GCity->Loop) << "the program did not start: " << (GCity ? GCity->Error : std::string());
	}

	// Draws View both ways, keeps both pictures and checks the difference.
	void ExpectSamePicture(
		const FSceneView& View, const char* Name, const FSceneReduction& Reduction = FSceneReduction())
	{
		const std::vector<uint8_t> Full = GCity->Draw(View, FSceneReduction::None());
		const std::vector<uint8_t> Reduced = GCity->Draw(View, Reduction);
		ASSERT_EQ(Full.size(), size_t(Width) * Height * 4);
		const std::string Folder = std::string(VELMORA_TEST_BINARY_DIR) + "PictureComparison/";
		mkdir(Folder.c_str(), 0755);
		WritePng(Folder + Name + "Full.png", Width, Height, Full.data(), size_t(Width) * 4, false);
		WritePng(Folder + Name + "Reduced.png", Width, Height, Reduced.data(), size_t(Width) * 4, false);
		const FDifference D = Compare(Full, Reduced);
		EXPECT_LE(D.Fraction, 0.01) << Name << ": largest difference " << D.Largest << "/255";
		std::printf("%s: %.3f %% of the pixels differ by more than 8/255, at most %d/255\n", Name, D.Fraction * 100.0, D.Largest);
	}
};

TEST_F(PictureComparison, OverviewLooksTheSameWithAndWithoutTheReductions)
{
	GCity->Camera()->Overview();
	GCity->Settle();
	ExpectSamePicture(GCity->Loop->GetLastView(), "Overview");
}

TEST_F(PictureComparison, MillAndStreetLevelLookTheSameWithAndWithoutTheReductions)
{
	ACityCamera* Camera = GCity->Camera();
	Camera->FocusLandmark(VelmoraDemoCity::MillIndex);
	GCity->Settle();
	const FSceneView Mill = GCity->Loop->GetLastView();
	ExpectSamePicture(Mill, "Mill");
	// At the eye height of a walker, 40 m from the mill, looking at it.
	const ACityModel* City = Camera->City;
	ASSERT_NE(City, nullptr);
	ASSERT_GT(City->Landmarks.Num(), VelmoraDemoCity::MillIndex);
	const FVector Anchor = City->Landmarks[VelmoraDemoCity::MillIndex].Anchor;
	FSceneView Street = Mill;
	FVector Eye = Anchor + FVector(-4000.0, -1500.0, 0.0);
	Eye.Z = City->TerrainHeight(Eye) + 170.0;
	const FVector Look = Anchor + FVector(0.0, 0.0, 600.0) - Eye;
	Street.ViewInfo.Location = Eye;
	Street.ViewInfo.Rotation = Look.Rotation();
	Street.ViewInfo.ProjectionMode = ECameraProjectionMode::Perspective;
	Street.ViewInfo.FOV = 80.f;
	Street.ViewInfo.PerspectiveNearClipPlane = 10.f;
	ExpectSamePicture(Street, "Street");
}

TEST_F(PictureComparison, RideAlongLooksTheSameWithAndWithoutTheLevelsAndCulling)
{
	// From behind the car on the demo loop, street details on either side,
	// the car's own shadow on the road: the levels of detail, the culling of
	// instances and faces, and the still-camera layer with the car's soft
	// shadow put over it as the full frame draws it.
	ACityCamera* Camera = GCity->Camera();
	Camera->bDriverSeat = false;
	Camera->StartRide();
	ASSERT_TRUE(Camera->bRideActive);
	for (int32 Frame = 0; Frame < 90; ++Frame)
	{
		GCity->Loop->Tick();
	}
	ExpectSamePicture(GCity->Loop->GetLastView(), "Ride");
}
