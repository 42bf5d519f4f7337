// What makes the first frame quick must not change what any frame shows: the
// warm-up on a worker thread that borrows the context, the uploads prepared
// together on worker threads, movable instance sets that cast as moving from
// their first frame, and the copy of the frame to the window. Drawn offscreen
// through the real frame loop.

#include "Engine/Framework/Framework.h"
#include "Render/HeadlessWindow.h"
#include "Render/SceneMeshes.h"
#include "Engine/Render/GLRenderer.h"
#include "Engine/Render/SceneGeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
	constexpr int32 W = 320, H = 200;

	// A block of houses: Count boxes of varied height and colour in rows.
	FProcMeshSection Block(int32 Seed, int32 Count, float X0, float Y0)
	{
		FProcMeshSection S;
		for (int32 i = 0; i < Count; ++i)
		{
			const float X = X0 + float(i % 10) * 60.f, Y = Y0 + float(i / 10) * 60.f;
			const float Height = 30.f + float((i * 37 + Seed * 11) % 90);
			const float Min[3] = {X, Y, 0}, Max[3] = {X + 40.f, Y + 40.f, Height};
			const uint8_t Colour[4] = {uint8_t(120 + (i * 13 + Seed) % 100), uint8_t(90 + (i * 7) % 80), 70, 255};
			AppendBoxToSection(S, Min, Max, Colour);
		}
		return S;
	}

	// A kind of many faces (a stack of boxes), so that it gets levels of detail.
	UStaticMesh* StackMesh(UObject* Outer, const uint8_t Rgba[4])
	{
		std::vector<FSceneVertex> V;
		std::vector<uint32_t> I;
		for (int32 b = 0; b < 20; ++b)
		{
			const float Half = 0.5f - float(b) * 0.02f;
			const float Min[3] = {-Half, -Half, float(b) * 0.05f}, Max[3] = {Half, Half, float(b + 1) * 0.05f};
			AppendBox(V, I, Min, Max, Rgba);
		}
		return StaticMeshOf(Outer, V, I, false);
	}
} // namespace

// Blocks of houses, standing trees (a static set) and traffic (a movable set)
// under the afternoon sun. With bOneBlockAFrame the blocks come one a frame.
UCLASS()
class AFirstFrameTestScene : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AFirstFrameTestScene, AActor)
public:
	static constexpr int32 Blocks = 8;
	static inline bool bOneBlockAFrame = false;

	AFirstFrameTestScene()
	{
		Origin = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
		SetRootComponent(Origin);
		UDirectionalLightComponent* Sun = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("Afternoon"));
		Sun->SetupAttachment(Origin);
		Sun->SetRelativeRotation(FRotator(-43.0, 139.0, 0.0));
		Sun->SetIntensity(3.55f);
		USkyAtmosphereComponent* Sky = CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("Sky"));
		Sky->SetupAttachment(Origin);
		USkyLightComponent* Fill = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyFill"));
		Fill->SetupAttachment(Origin);
		Fill->SetIntensity(0.55f);
	}

	void BeginPlay() override
	{
		AActor::BeginPlay();
		City = NewObject<UProceduralMeshComponent>(this);
		City->SetupAttachment(Origin);
		FProcMeshSection Ground;
		const float GMin[3] = {-2000, -2000, -20}, GMax[3] = {2000, 2000, 0};
		const uint8_t Green[4] = {110, 150, 90, 255};
		AppendBoxToSection(Ground, GMin, GMax, Green);
		City->SetProcMeshSection(0, Ground);
		for (int32 b = 0; b < (bOneBlockAFrame ? 0 : Blocks); ++b)
		{
			AddBlock(b);
		}
		City->RegisterComponent();

		const uint8_t Dark[4] = {40, 90, 40, 255}, Blue[4] = {40, 60, 230, 255};
		Trees = NewObject<UInstancedStaticMeshComponent>(this);
		Trees->SetupAttachment(Origin);
		Trees->SetStaticMesh(StackMesh(this, Dark));
		TArray<FTransform> Places;
		for (int32 i = 0; i < 12; ++i)
		{
			Places.Add(FTransform(FRotator(0, i * 30.0, 0), FVector(-700 + i * 120.0, 700, 0), FVector(80, 80, 200)));
		}
		Trees->AddInstances(Places, false, false, false);
		Trees->RegisterComponent();

		Traffic = NewObject<UInstancedStaticMeshComponent>(this);
		Traffic->SetupAttachment(Origin);
		Traffic->SetMobility(EComponentMobility::Movable);
		Traffic->SetStaticMesh(StackMesh(this, Blue));
		TArray<FTransform> Cars;
		Cars.Add(FTransform(FRotator(0, 0, 0), FVector(300, -600, 0), FVector(150, 80, 60)));
		Cars.Add(FTransform(FRotator(0, 90, 0), FVector(-300, -600, 0), FVector(150, 80, 60)));
		Traffic->AddInstances(Cars, false, false, false);
		Traffic->RegisterComponent();
	}

	void AddBlock(int32 b)
	{
		City->SetProcMeshSection(1 + b, Block(b, 100, -1900.f + float(b % 4) * 700.f, -300.f + float(b / 4) * 700.f));
	}

	USceneComponent* Origin = nullptr;
	UProceduralMeshComponent* City = nullptr;
	UInstancedStaticMeshComponent* Trees = nullptr;
	UInstancedStaticMeshComponent* Traffic = nullptr;
};
IMPLEMENT_VELMORA_CLASS(AFirstFrameTestScene, "/Script/RenderTests", "FirstFrameTestScene")

UCLASS()
class AFirstFrameTestPawn : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AFirstFrameTestPawn, APawn)
public:
	AFirstFrameTestPawn()
	{
		Lens = CreateDefaultSubobject<UCameraComponent>(TEXT("MapCamera"));
		SetRootComponent(Lens);
		Lens->SetProjectionMode(ECameraProjectionMode::Orthographic);
		Lens->SetOrthoWidth(4200.0f);
		Lens->OrthoNearClipPlane = 1.0f;
		Lens->OrthoFarClipPlane = 1350000.0f;
	}
	void BeginPlay() override
	{
		APawn::BeginPlay();
		// The map's pitch, from the south.
		SetActorLocationAndRotation(FVector(-4000.0, 0.0, 4000.0), FRotator(-45.0, 0.0, 0.0));
		Scene = GetWorld()->SpawnActor<AFirstFrameTestScene>();
	}
	UCameraComponent* Lens = nullptr;
	AFirstFrameTestScene* Scene = nullptr;
};
IMPLEMENT_VELMORA_CLASS(AFirstFrameTestPawn, "/Script/RenderTests", "FirstFrameTestPawn")

UCLASS()
class AFirstFrameTestHUD : public AHUD
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AFirstFrameTestHUD, AHUD)
public:
	void DrawHUD() override
	{
		AHUD::DrawHUD();
		DrawRect(FLinearColor(0.2f, 0.3f, 0.6f, 0.7f), 10, 10, 60, 20);
		FCanvasTextItem Item(
			FVector2D(100, 180), FText::FromString(TEXT("Velmora")), GEngine->GetLargeFont(), FLinearColor(1, 1, 1, 1));
		Canvas->DrawItem(Item);
	}
};
IMPLEMENT_VELMORA_CLASS(AFirstFrameTestHUD, "/Script/RenderTests", "FirstFrameTestHUD")

UCLASS()
class AFirstFrameTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AFirstFrameTestGameMode, AGameModeBase)
public:
	AFirstFrameTestGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
	{
		DefaultPawnClass = AFirstFrameTestPawn::StaticClass();
		HUDClass = AFirstFrameTestHUD::StaticClass();
	}
};
IMPLEMENT_VELMORA_CLASS(AFirstFrameTestGameMode, "/Script/RenderTests", "FirstFrameTestGameMode")

namespace
{
	// One run of the program on the test scene: a window, the renderer
	// (warmed up on a worker or not) and the frame loop.
	struct FRun
	{
		FSdlWindow Window;
		FGLRenderer Renderer;
		FNullHostWindow Host{W, H};
		FEngineLoop Loop;
		AFirstFrameTestScene* Scene = nullptr;

		::testing::AssertionResult Start(bool bWarmUp)
		{
			const ::testing::AssertionResult Opened = OpenHeadlessWindow(Window, W, H);
			if (!Opened)
			{
				return Opened;
			}
			std::string Error;
			if (!Renderer.Init(Error))
			{
				return ::testing::AssertionFailure() << Error;
			}
			if (bWarmUp)
			{
				Renderer.StartWarmUp(Window, W, H);
			}
			FEngineLoopSettings Settings;
			Settings.Host = &Host;
			Settings.Renderer = &Renderer;
			Settings.GameModeClass = AFirstFrameTestGameMode::StaticClass();
			Settings.FixedDeltaSeconds = 1.0f / 60.0f;
			Settings.bLoadModules = false;
			if (!Loop.Init(Settings))
			{
				return ::testing::AssertionFailure() << "the loop did not start";
			}
			AFirstFrameTestPawn* Pawn =
				Cast<AFirstFrameTestPawn>(Loop.GetWorld()->GetFirstPlayerController()->GetPawn());
			Scene = Pawn ? Pawn->Scene : nullptr;
			return Scene ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no scene";
		}
		~FRun() { Loop.Exit(); }

		// Ticks, then reads the finished frame.
		std::vector<uint8_t> Frame()
		{
			std::vector<uint8_t> Pixels;
			int32 Fw = 0, Fh = 0;
			if (!Loop.Tick() || !Renderer.ReadFrame(Pixels, Fw, Fh))
			{
				Pixels.clear();
			}
			return Pixels;
		}

		void MoveTraffic(int32 Step)
		{
			const FTransform Car(
				FRotator(0, 10.0 * Step, 0), FVector(300 - 40.0 * Step, -600 + 25.0 * Step, 0), FVector(150, 80, 60));
			Scene->Traffic->UpdateInstanceTransform(0, Car, false, true);
		}
	};

	// Frames of a run in which the traffic moves from the second frame on.
	std::vector<std::vector<uint8_t>> Frames(bool bWarmUp, int32 Count)
	{
		FRun Run;
		std::vector<std::vector<uint8_t>> Out;
		if (!Run.Start(bWarmUp))
		{
			ADD_FAILURE() << "the run did not start";
			return Out;
		}
		for (int32 f = 0; f < Count; ++f)
		{
			if (f > 0)
			{
				Run.MoveTraffic(f);
			}
			Out.push_back(Run.Frame());
		}
		return Out;
	}
} // namespace

TEST(FirstFrame, AWarmedUpRendererDrawsEveryFrameAsOneThatWasNot)
{
	// The first frame, the one that captures the still layer, and frames
	// drawn from it with the traffic moving over it.
	const std::vector<std::vector<uint8_t>> Cold = Frames(false, 5);
	const std::vector<std::vector<uint8_t>> Warm = Frames(true, 5);
	ASSERT_EQ(Cold.size(), 5u);
	ASSERT_EQ(Warm.size(), 5u);
	for (size_t f = 0; f < Cold.size(); ++f)
	{
		ASSERT_EQ(Cold[f].size(), size_t(W) * H * 4) << "frame " << f;
		EXPECT_TRUE(Warm[f] == Cold[f]) << "frame " << f << " differs after the warm-up";
	}
	EXPECT_FALSE(Cold[0] == Cold[4]) << "the traffic moved on screen";
}

TEST(FirstFrame, UploadsPreparedTogetherOnWorkersDrawTheSameAsOneAtATime)
{
	// Every frame drawn afresh, so that the last one counts its triangles.
	FSceneReduction NoLayer;
	NoLayer.bStaticCache = false;
	std::vector<uint8_t> Together, OneByOne;
	int64 TogetherTriangles = 0, OneByOneTriangles = 0;
	{
		AFirstFrameTestScene::bOneBlockAFrame = false;
		FRun Run;
		ASSERT_TRUE(Run.Start(false));
		Run.Renderer.GetScenePass().SetReduction(NoLayer);
		Together = Run.Frame();
		if (std::thread::hardware_concurrency() > 1)
		{
			EXPECT_GT(Run.Renderer.GetLastPrepareThreads(), 1) << "the first frame's uploads went wide";
		}
		for (int32 f = 0; f < 3; ++f)
		{
			Together = Run.Frame();
		}
		TogetherTriangles =
			Run.Renderer.GetLastDrawnTriangles(Run.Scene->City) + Run.Renderer.GetLastDrawnTriangles(Run.Scene->Trees);
	}
	{
		AFirstFrameTestScene::bOneBlockAFrame = true;
		FRun Run;
		const ::testing::AssertionResult Started = Run.Start(false);
		AFirstFrameTestScene::bOneBlockAFrame = false;
		ASSERT_TRUE(Started);
		Run.Renderer.GetScenePass().SetReduction(NoLayer);
		for (int32 b = 0; b < AFirstFrameTestScene::Blocks; ++b)
		{
			Run.Frame();
			Run.Scene->AddBlock(b);
		}
		Run.Frame();
		EXPECT_EQ(Run.Renderer.GetLastPrepareThreads(), 1) << "one block is prepared where it is drawn";
		for (int32 f = 0; f < 3; ++f)
		{
			OneByOne = Run.Frame();
		}
		OneByOneTriangles =
			Run.Renderer.GetLastDrawnTriangles(Run.Scene->City) + Run.Renderer.GetLastDrawnTriangles(Run.Scene->Trees);
	}
	ASSERT_EQ(Together.size(), size_t(W) * H * 4);
	EXPECT_TRUE(Together == OneByOne);
	EXPECT_GT(TogetherTriangles, 8 * 100 * 12 / 2);
	EXPECT_EQ(TogetherTriangles, OneByOneTriangles);
}

TEST(FirstFrame, MovableSetsLeaveTheShadowMapOfWhatStaysPutAlone)
{
	FRun Run;
	ASSERT_TRUE(Run.Start(false));
	Run.Frame();
	EXPECT_TRUE(Run.Renderer.GetSceneStats().bShadowRendered);
	EXPECT_EQ(Run.Renderer.GetSceneStats().DynamicShadowCasters, 1) << "the traffic casts as moving from the start";
	// The traffic starting to move is no change to what stays put.
	for (int32 f = 1; f < 4; ++f)
	{
		Run.MoveTraffic(f);
		Run.Frame();
		EXPECT_FALSE(Run.Renderer.GetSceneStats().bShadowRendered) << "frame " << f;
		EXPECT_EQ(Run.Renderer.GetSceneStats().DynamicShadowCasters, 1) << "frame " << f;
	}
	EXPECT_TRUE(Run.Renderer.GetSceneStats().bStaticLayerCached);
	// A static set that moves is one.
	Run.Scene->Trees->UpdateInstanceTransform(
		0, FTransform(FRotator(0, 0, 0), FVector(0, 0, 0), FVector(80, 80, 200)), false, true);
	Run.Frame();
	EXPECT_TRUE(Run.Renderer.GetSceneStats().bShadowRendered);
}

TEST(FirstFrame, TheWindowShowsTheFrameAsDrawn)
{
	FRun Run;
	ASSERT_TRUE(Run.Start(true));
	const std::vector<uint8_t> Drawn = Run.Frame();
	ASSERT_EQ(Drawn.size(), size_t(W) * H * 4);
	// The window's own pixels (the null host does not swap), bottom row first.
	std::vector<uint8_t> Shown(Drawn.size());
	glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, Shown.data());
	ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
	size_t Differ = 0;
	for (int32 y = 0; y < H; ++y)
	{
		for (int32 x = 0; x < W; ++x)
		{
			const uint8_t* A = &Drawn[(size_t(H - 1 - y) * W + size_t(x)) * 4];
			const uint8_t* B = &Shown[(size_t(y) * W + size_t(x)) * 4];
			Differ += (A[0] != B[0] || A[1] != B[1] || A[2] != B[2]) ? 1 : 0;
		}
	}
	EXPECT_EQ(Differ, 0u);
}
