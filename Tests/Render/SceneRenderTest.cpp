// The GL renderer behind the real frame loop, offscreen: a world with a red
// box (a procedural mesh) under the afternoon sun, blue markers (an instanced
// static mesh), the sky, and a HUD; checks pixels of the frame and of the
// screenshot the loop writes.

#include "Engine/Framework/Framework.h"
#include "Render/HeadlessWindow.h"
#include "Render/SceneMeshes.h"
#include "Engine/Render/GLRenderer.h"
#include "Engine/Render/PngImage.h"
#include "Engine/Render/SceneGeometry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
	// The camera spans 1600 cm over these 320 pixels, so the 200 rows show 1000 cm: world X from
	// -500 to 500 and Y from -800 to 800. The pixel positions in At and the HUD checks depend on
	// this size.
	constexpr int32 W = 320, H = 200;

	FProcMeshSection BoxSection(const float Min[3], const float Max[3], const uint8_t Rgba[4])
	{
		FProcMeshSection S;
		AppendBoxToSection(S, Min, Max, Rgba);
		return S;
	}

	// A unit cube as a static mesh, blue.
	UStaticMesh* MarkerMesh(UObject* Outer)
	{
		std::vector<FSceneVertex> V;
		std::vector<uint32_t> I;
		// Centred on its own origin, so an instance's translation is the middle of its cube and
		// its scale is the edge length. Scale 100 at Z 50 gives a 100 cm cube standing on the
		// ground at Z 0.
		const float Min[3] = { -0.5f, -0.5f, -0.5f }, Max[3] = { 0.5f, 0.5f, 0.5f };
		const uint8_t Blue[4] = { 40, 60, 230, 255 };
		AppendBox(V, I, Min, Max, Blue);
		return StaticMeshOf(Outer, V, I);
	}
}

// The world under test. The constructor makes the lights and the sky, BeginPlay the three visible
// meshes, which stay reachable through the members so that tests can move, hide or replace them
// between frames.
UCLASS()
class ARenderTestScene : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ARenderTestScene, AActor)
public:
	ARenderTestScene()
	{
		Origin = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
		SetRootComponent(Origin);
		UDirectionalLightComponent* Sun = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("Afternoon"));
		Sun->SetupAttachment(Origin);
		// Pitch -43 and yaw 139 send the light down towards -X and +Y, which is down and right on
		// screen. A shadow is about 1.07 times as long as its caster is high: the 400 cm box casts
		// roughly 324 cm south and 281 cm east.
		Sun->SetRelativeRotation(FRotator(-43.0, 139.0, 0.0));
		Sun->SetLightColor(FLinearColor(1.0f, 0.94f, 0.84f, 1.0f), true);
		Sun->SetIntensity(3.55f);
		USkyAtmosphereComponent* Sky = CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("Sky"));
		Sky->SetupAttachment(Origin);
		USkyLightComponent* Fill = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyFill"));
		Fill->SetupAttachment(Origin);
		Fill->SetIntensity(0.55f);
		Fill->SetLowerHemisphereColor(FLinearColor(0.07f, 0.065f, 0.052f, 1.0f));
	}

	void BeginPlay() override
	{
		AActor::BeginPlay();
		// Each mesh component is attached and filled before it is registered, so it already has
		// its content when it joins the world.
		Ground = NewObject<UProceduralMeshComponent>(this);
		Ground->SetupAttachment(Origin);
		// The top lies at Z 0 and reaches past the visible area on all sides, so wherever nothing
		// stands a pixel shows ground, never sky.
		const float GMin[3] = { -2000, -2000, -20 }, GMax[3] = { 2000, 2000, 0 };
		const uint8_t Green[4] = { 110, 150, 90, 255 };
		Ground->SetProcMeshSection(0, BoxSection(GMin, GMax, Green));
		Ground->RegisterComponent();

		Box = NewObject<UProceduralMeshComponent>(this);
		Box->SetupAttachment(Origin);
		const float BMin[3] = { -100, -100, 0 }, BMax[3] = { 100, 100, 400 };
		const uint8_t Red[4] = { 210, 40, 30, 255 };
		Box->SetProcMeshSection(0, BoxSection(BMin, BMax, Red));
		Box->RegisterComponent();

		Markers = NewObject<UInstancedStaticMeshComponent>(this);
		Markers->SetupAttachment(Origin);
		Markers->SetStaticMesh(MarkerMesh(this));
		TArray<FTransform> Places;
		// Two 1 m cubes west of the box, on the lit ground, one turned.
		Places.Add(FTransform(FRotator(0, 0, 0), FVector(300, -400, 50), FVector(100, 100, 100)));
		// Turned by 45 degrees, the cube reaches 70.7 cm from its centre along X and Y instead of
		// 50. The tests sample it 65 cm out, where an unturned cube would show ground.
		Places.Add(FTransform(FRotator(0, 45, 0), FVector(-300, -400, 50), FVector(100, 100, 100)));
		Markers->AddInstances(Places, false, false, false);
		Markers->RegisterComponent();
	}

	USceneComponent* Origin = nullptr;
	UProceduralMeshComponent* Ground = nullptr;
	UProceduralMeshComponent* Box = nullptr;
	UInstancedStaticMeshComponent* Markers = nullptr;
};
IMPLEMENT_VELMORA_CLASS(ARenderTestScene, "/Script/RenderTests", "RenderTestScene")

UCLASS()
class ARenderTestPawn : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ARenderTestPawn, APawn)
public:
	ARenderTestPawn()
	{
		// The camera is the root component, so placing the pawn places the camera.
		Lens = CreateDefaultSubobject<UCameraComponent>(TEXT("MapCamera"));
		SetRootComponent(Lens);
		// Straight down, north up: 1600 cm across 320 px, 5 cm per pixel.
		Lens->SetProjectionMode(ECameraProjectionMode::Orthographic);
		Lens->SetOrthoWidth(1600.0f);
		Lens->OrthoNearClipPlane = 1.0f;
		Lens->OrthoFarClipPlane = 1350000.0f;
		// Without a vignette, brightness does not depend on the place in the frame, and shadow and
		// lit ground can be compared across it.
		Lens->PostProcessSettings.bOverride_VignetteIntensity = true;
		Lens->PostProcessSettings.VignetteIntensity = 0.0f;
	}
	void BeginPlay() override
	{
		APawn::BeginPlay();
		// Looking straight down with yaw 0, +X is up on screen and +Y is right. The height of 5000
		// cm clears the 400 cm box.
		SetActorLocationAndRotation(FVector(0.0, 0.0, 5000.0), FRotator(-90.0, 0.0, 0.0));
		Scene = GetWorld()->SpawnActor<ARenderTestScene>();
	}
	UCameraComponent* Lens = nullptr;
	ARenderTestScene* Scene = nullptr;
};
IMPLEMENT_VELMORA_CLASS(ARenderTestPawn, "/Script/RenderTests", "RenderTestPawn")

UCLASS()
class ARenderTestHUD : public AHUD
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ARenderTestHUD, AHUD)
public:
	void DrawHUD() override
	{
		AHUD::DrawHUD();
		// Linear 0.21586 encodes to 128 in sRGB, the value the tests expect. The rectangle covers
		// x 10 to 50 and y 10 to 30, so the sample at (30, 20) is its middle.
		DrawRect(FLinearColor(0.21586f, 0.21586f, 0.21586f, 1.0f), 10, 10, 40, 20);
		FCanvasTextItem Item(FVector2D(100, 180), FText::FromString(TEXT("Velmora")), GEngine->GetLargeFont(),
			FLinearColor(1, 1, 1, 1));
		Item.SlateFontInfo = FCoreStyle::GetDefaultFontStyle(TEXT("Bold"), 14);
		Item.bCentreY = true;
		Canvas->DrawItem(Item);
	}
};
IMPLEMENT_VELMORA_CLASS(ARenderTestHUD, "/Script/RenderTests", "RenderTestHUD")

UCLASS()
class ARenderTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ARenderTestGameMode, AGameModeBase)
public:
	ARenderTestGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
	{
		// This is how the scene gets into the world: the loop's player receives this pawn, and the
		// pawn's BeginPlay spawns the scene.
		DefaultPawnClass = ARenderTestPawn::StaticClass();
		HUDClass = ARenderTestHUD::StaticClass();
	}
};
IMPLEMENT_VELMORA_CLASS(ARenderTestGameMode, "/Script/RenderTests", "RenderTestGameMode")

namespace
{
	struct FPixel
	{
		int R, G, B;
		// A rough brightness, enough to tell shadow from lit ground of the same colour.
		int Sum() const { return R + G + B; }
	};

	class SceneRender : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The order matters: the renderer needs the window's GL context, and the loop needs
			// the initialised renderer. A failed assertion here makes gtest skip the test body.
			ASSERT_TRUE(OpenHeadlessWindow(Window, W, H));
			std::string Error;
			ASSERT_TRUE(Renderer.Init(Error)) << Error;
			FEngineLoopSettings Settings;
			Settings.Host = &Host;
			Settings.Renderer = &Renderer;
			Settings.GameModeClass = ARenderTestGameMode::StaticClass();
			Settings.FixedDeltaSeconds = 1.0f / 60.0f;
			Settings.bLoadModules = false;
			ASSERT_TRUE(Loop.Init(Settings));
			Pawn = Cast<ARenderTestPawn>(Loop.GetWorld()->GetFirstPlayerController()->GetPawn());
			ASSERT_NE(Pawn, nullptr);
			ASSERT_NE(Pawn->Scene, nullptr);
		}
		void TearDown() override { Loop.Exit(); }

		// Runs one tick and reads the picture back into Pixels. At and Screen index that buffer
		// without bounds checks, so a test calls this first. A failed assertion leaves only this
		// function, not the calling test.
		void Frame()
		{
			ASSERT_TRUE(Loop.Tick());
			int32 Fw = 0, Fh = 0;
			ASSERT_TRUE(Renderer.ReadFrame(Pixels, Fw, Fh));
			ASSERT_EQ(Fw, W);
			ASSERT_EQ(Fh, H);
		}
		// The pixel showing ground position X, Y in centimetres. (300, -400) gives column 160 - 80
		// = 80 and row 100 - 60 = 40. Height plays no part in a vertical orthographic view, so
		// At(0, 0) is the box's roof. X must be above -500 and at most 500, Y at least -800 and
		// below 800.
		FPixel At(double X, double Y) const
		{
			const int Px = int(W / 2 + Y / 5.0), Py = int(H / 2 - X / 5.0);
			const uint8_t* P = &Pixels[(size_t(Py) * W + size_t(Px)) * 4];
			return { P[0], P[1], P[2] };
		}
		FPixel Screen(int X, int Y) const
		{
			const uint8_t* P = &Pixels[(size_t(Y) * W + size_t(X)) * 4];
			return { P[0], P[1], P[2] };
		}
		// Compares channels with each other instead of with fixed levels, so it holds whatever the
		// lighting does to the brightness.
		static bool IsBlue(const FPixel& P) { return P.B > P.R + 40 && P.B > P.G + 30; }

		// Members are destroyed in reverse order: the loop goes before the host and renderer it
		// points to, and the window with the GL context goes last.
		FSdlWindow Window;
		FGLRenderer Renderer;
		FNullHostWindow Host{ W, H };
		FEngineLoop Loop;
		ARenderTestPawn* Pawn = nullptr;
		std::vector<uint8_t> Pixels;
	};
}

TEST_F(SceneRender, DrawsTheLitBoxItsShadowTheInstancesAndTheHud)
{
	Frame();
	const FPixel Roof = At(0, 0);
	EXPECT_GT(Roof.R, 2 * Roof.G) << "the red box's roof";
	EXPECT_GT(Roof.R, 150) << "in sunlight";
	// From (-200, 200) the way back to the sun enters the box about 142 cm up, well below its top.
	// (200, -150) is open lit ground and serves as the reference in the later tests too.
	EXPECT_LT(At(-200, 200).Sum(), At(200, -150).Sum() * 3 / 4) << "its shadow falls south-east";
	EXPECT_TRUE(IsBlue(At(300, -400))) << "instance 0";
	EXPECT_TRUE(IsBlue(At(-300, -400))) << "instance 1";
	EXPECT_TRUE(IsBlue(At(-300 + 65, -400))) << "instance 1 is turned 45 degrees: its corner reaches out";
	EXPECT_FALSE(IsBlue(At(300, 400)));
	const FPixel Grey = Screen(30, 20);
	EXPECT_NEAR(Grey.R, 128, 2) << "the HUD over the scene, gamma-encoded";

	const FRenderStats Stats = Renderer.GetLastFrameStats();
	// Ground, box and markers are the three primitives. Only the two procedural meshes count as
	// sections; the markers count as instances.
	EXPECT_EQ(Stats.NumPrimitives, 3);
	EXPECT_EQ(Stats.NumSections, 2);
	EXPECT_EQ(Stats.NumInstances, 2);
	EXPECT_EQ(Stats.NumTriangles, 12 + 12 + 2 * 12);
	EXPECT_EQ(Stats.NumCanvasItems, 2);
}

TEST_F(SceneRender, InstancesMoveOnScreenOnlyWhenTheUpdateMarksThemDirty)
{
	Frame();
	UInstancedStaticMeshComponent* Markers = Pawn->Scene->Markers;
	const FTransform Moved(FRotator(0, 0, 0), FVector(300, 400, 50), FVector(100, 100, 100));
	// Without the flag the CPU copy changes, the screen does not.
	ASSERT_TRUE(Markers->UpdateInstanceTransform(0, Moved, false, false));
	Frame();
	EXPECT_TRUE(IsBlue(At(300, -400)));
	EXPECT_FALSE(IsBlue(At(300, 400)));
	// A flagged update of another instance brings both to the screen.
	const FTransform Moved1(FRotator(0, 0, 0), FVector(0, -450, 50), FVector(100, 100, 100));
	ASSERT_TRUE(Markers->UpdateInstanceTransform(1, Moved1, false, true));
	Frame();
	EXPECT_FALSE(IsBlue(At(300, -400)));
	EXPECT_TRUE(IsBlue(At(300, 400)));
	EXPECT_FALSE(IsBlue(At(-300, -400)));
	EXPECT_TRUE(IsBlue(At(0, -450)));
}

TEST_F(SceneRender, InstancesAtRestThenMovedShowWhereTheyAreAndCastThere)
{
	// At rest for many frames (their shadows come from the cached map), then
	// moved (drawn over it), then at rest again.
	for (int i = 0; i < 12; ++i)
	{
		Frame();
	}
	EXPECT_TRUE(IsBlue(At(300, -400)));
	EXPECT_TRUE(IsBlue(At(-300 + 65, -400))) << "the turned instance reaches out with a corner";
	UInstancedStaticMeshComponent* Markers = Pawn->Scene->Markers;
	ASSERT_TRUE(Markers->UpdateInstanceTransform(0, FTransform(FRotator(0, 0, 0), FVector(300, 400, 50), FVector(100, 100, 100)),
		false, true));
	Frame();
	EXPECT_FALSE(IsBlue(At(300, -400)));
	EXPECT_TRUE(IsBlue(At(300, 400)));
	EXPECT_EQ(Renderer.GetSceneStats().DynamicShadowCasters, 1);
	for (int i = 0; i < 12; ++i)
	{
		Frame();
	}
	EXPECT_EQ(Renderer.GetSceneStats().DynamicShadowCasters, 0);
	EXPECT_FALSE(IsBlue(At(300, -400)));
	EXPECT_TRUE(IsBlue(At(300, 400)));
	// The moved cube's shadow lies south-east of it, none is left at the old place.
	EXPECT_LT(At(300 - 70, 400 + 70).Sum(), At(200, -150).Sum() * 3 / 4);
	// This spot was in the cube's shadow before the move. It must now match lit ground to within
	// 12, summed over the three channels.
	EXPECT_NEAR(At(300 - 70, -400 + 70).Sum(), At(200, -150).Sum(), 12);
}

TEST_F(SceneRender, HiddenAndReplacedSectionsShowAtOnce)
{
	Frame();
	ARenderTestScene* Scene = Pawn->Scene;
	Scene->Box->SetVisibility(false);
	Frame();
	// The ground has more green than red and the red box the reverse, so this comparison tells
	// which of them is visible.
	EXPECT_GT(At(0, 0).G, At(0, 0).R) << "the ground shows where the hidden box stood";
	EXPECT_EQ(Renderer.GetLastFrameStats().NumSections, 1);

	// Visible again, with a section that replaces the box by a blue one elsewhere.
	Scene->Box->SetVisibility(true);
	const float Min[3] = { 250, 250, 0 }, Max[3] = { 350, 350, 100 };
	const uint8_t Blue[4] = { 40, 60, 230, 255 };
	// Reuses section index 0, so the new box takes the old one's place in the component instead of
	// joining it.
	Scene->Box->SetProcMeshSection(0, BoxSection(Min, Max, Blue));
	Frame();
	EXPECT_TRUE(IsBlue(At(300, 300)));
	EXPECT_GT(At(0, 0).G, At(0, 0).R) << "the old box is gone";
	EXPECT_NEAR(At(-200, 200).Sum(), At(200, -150).Sum(), 12) << "and so is its shadow";
	EXPECT_EQ(Renderer.GetSceneStats().DynamicShadowCasters, 1) << "a caster that just changed is drawn over the cached map";
	// Once it has stayed put for a while it is part of the cached map, and the
	// picture is the same.
	for (int i = 0; i < 10; ++i)
	{
		Frame();
	}
	EXPECT_EQ(Renderer.GetSceneStats().DynamicShadowCasters, 0);
	EXPECT_FALSE(Renderer.GetSceneStats().bShadowRendered) << "a still scene reuses its shadow map";
	EXPECT_TRUE(IsBlue(At(300, 300)));
	EXPECT_NEAR(At(-200, 200).Sum(), At(200, -150).Sum(), 12);
	EXPECT_LT(At(300 - 60, 300 + 60).Sum(), At(200, -150).Sum() * 3 / 4) << "the new box casts its shadow south-east";
}

TEST_F(SceneRender, ScreenshotRequestWritesTheFrameWithTheHud)
{
	Frame();
	FScreenshotRequest::RequestScreenshot(TEXT("RenderTestScene.png"), true, false);
	const std::string Path = StringConv::ToUtf8(*FScreenshotRequest::GetScreenshotPath());
	// Removes a file left by an earlier run, so that reading it below proves this frame wrote it.
	std::remove(Path.c_str());
	Frame();
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested()) << "cleared after the frame";
	FPngImage Png;
	ASSERT_TRUE(ReadPng(Path, Png)) << Path;
	ASSERT_EQ(Png.Width, W);
	ASSERT_EQ(Png.Height, H);
	EXPECT_NEAR(Png.Pixel(30, 20)[0], 128, 2) << "the HUD is in the shot";
	// The centre pixel is the same roof that At(0, 0) samples.
	const uint8_t* Roof = Png.Pixel(W / 2, H / 2);
	EXPECT_GT(Roof[0], 2 * Roof[1]) << "and so is the scene";
	EXPECT_EQ(Roof[3], 255);
	std::remove(Path.c_str());
}
