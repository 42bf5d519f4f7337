// Renderer throughput on the machine's GL (llvmpipe in CI), at 1280x720.
//
// Triangle rate: a box city drawn by the scene pass (lit, with and without
// the sun's shadow map; no reductions, so every triangle is drawn) against glDrawArrays of the very same triangles with
// a trivial shader, same depth test and back-face culling, in the same run.
// The "vs_trivial" counter is the ratio of the two triangle rates.
//
// Canvas: a busy interface frame of 5,000 rectangles and 200 text items,
// batched and drawn.
//
// Allocations: operator new calls in a steady frame: the scene and canvas
// passes alone, and a whole frame of the frame loop with the GL renderer
// (frame_allocations; loop_allocations leaves out those the benchmark's HUD
// makes building its labels each frame, renderer_allocations is the
// renderer's part).
//
// Run headless: SDL_VIDEODRIVER=offscreen build/release/RenderBench

#include "Engine/Framework/Framework.h"
#include "Engine/Launch/SdlWindow.h"
#include "Engine/Render/GL/GLRenderDevice.h"
#include "Engine/Render/GLRenderer.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
	std::atomic<int64_t> GAllocations{ 0 };
	// Those the benchmark's HUD makes itself (its labels, built each frame).
	int64_t GHudOwnAllocations = 0;
}

void* operator new(size_t Size)
{
	GAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* P = std::malloc(Size ? Size : 1))
	{
		return P;
	}
	throw std::bad_alloc();
}
void operator delete(void* P) noexcept
{
	std::free(P);
}
void operator delete(void* P, size_t) noexcept
{
	std::free(P);
}

namespace
{
	constexpr int32_t Width = 1280, Height = 720;
	constexpr double Deg = 3.14159265358979323846 / 180.0;

	const char* const TrivialVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";
	const char* const TrivialFs = R"(
out vec4 oColor;
void main() { oColor = vec4(0.6, 0.6, 0.6, 1.0); }
)";

	struct FBenchContext
	{
		FSdlWindow Window;
		FGLRenderDevice Device;
		bool bReady = false;
		std::string Error;

		// The city: Sections merged meshes of boxes, and the same boxes as one
		// instanced box.
		std::vector<int32_t> SectionMeshes;
		int32_t BoxMesh = -1, BoxInstances = -1;
		std::vector<float> FlatPositions; // every section triangle, non-indexed
		int64_t CityTriangles = 0;

		GLuint TrivialVao = 0, TrivialVbo = 0;
		FGLProgram Trivial;

		FViewSetup View;
		FSceneLighting Lighting;
		FScenePost Post;

		FBenchContext()
		{
			setenv("SDL_VIDEODRIVER", "offscreen", 0);
			FWindowSettings S;
			S.Width = Width;
			S.Height = Height;
			S.bVSync = false;
			S.bHidden = true;
			S.bResizable = false;
			if (!Window.Create(S, Error) || !Device.Init(Error))
			{
				return;
			}
			BuildCity();
			SetupView();
			bReady = Trivial.Build("trivial", TrivialVs, TrivialFs);
			if (!bReady)
			{
				Error = Trivial.GetError();
			}
		}

		void BuildCity()
		{
			// 200 x 200 buildings on a 30 m grid, in 16 tiles of 50 x 50.
			constexpr int N = 200, Tiles = 4, PerTile = N / Tiles;
			constexpr float Pitch = 3000.f, Foot = 2000.f;
			FGLScenePass& Scene = Device.GetScene();
			std::vector<FInstanceTransform> Instances;
			for (int Ty = 0; Ty < Tiles; ++Ty)
			{
				for (int Tx = 0; Tx < Tiles; ++Tx)
				{
					std::vector<FSceneVertex> V;
					std::vector<uint32_t> I;
					for (int y = Ty * PerTile; y < (Ty + 1) * PerTile; ++y)
					{
						for (int x = Tx * PerTile; x < (Tx + 1) * PerTile; ++x)
						{
							const float Cx = (float(x) - N / 2) * Pitch, Cy = (float(y) - N / 2) * Pitch;
							const float H = 800.f + float((x * 7919 + y * 104729) % 5000);
							const float Mn[3] = { Cx, Cy, 0.f }, Mx[3] = { Cx + Foot, Cy + Foot, H };
							const uint8_t C[4] = { uint8_t(150 + x % 80), uint8_t(140 + y % 60), 120, 255 };
							AppendBox(V, I, Mn, Mx, C);
							FInstanceTransform T{};
							T.Rows[0][0] = Foot;
							T.Rows[1][1] = Foot;
							T.Rows[2][2] = H;
							T.Rows[0][3] = Cx + Foot * 0.5f;
							T.Rows[1][3] = Cy + Foot * 0.5f;
							T.Rows[2][3] = H * 0.5f;
							Instances.push_back(T);
						}
					}
					for (uint32_t Idx : I)
					{
						FlatPositions.insert(FlatPositions.end(), V[Idx].Position, V[Idx].Position + 3);
					}
					const int32_t Mesh = Scene.CreateMesh();
					Scene.UploadMesh(Mesh, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));
					SectionMeshes.push_back(Mesh);
					CityTriangles += int64_t(I.size() / 3);
				}
			}
			std::vector<FSceneVertex> V;
			std::vector<uint32_t> I;
			const float Mn[3] = { -0.5f, -0.5f, -0.5f }, Mx[3] = { 0.5f, 0.5f, 0.5f };
			const uint8_t C[4] = { 180, 170, 150, 255 };
			AppendBox(V, I, Mn, Mx, C);
			BoxMesh = Scene.CreateMesh();
			Scene.UploadMesh(BoxMesh, V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()));
			BoxInstances = Scene.CreateInstanceSet(BoxMesh);
			Scene.UploadInstances(BoxInstances, Instances.data(), uint32_t(Instances.size()));

			glGenVertexArrays(1, &TrivialVao);
			glGenBuffers(1, &TrivialVbo);
			glBindVertexArray(TrivialVao);
			glBindBuffer(GL_ARRAY_BUFFER, TrivialVbo);
			glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(FlatPositions.size() * sizeof(float)), FlatPositions.data(), GL_STATIC_DRAW);
			glEnableVertexAttribArray(0);
			glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
			glBindVertexArray(0);
		}

		void SetupView()
		{
			// Perspective from the south-west, high enough that the whole city
			// is in view (nothing is culled: both sides draw every triangle).
			const double P = -55 * Deg, Y = 45 * Deg;
			View.Forward = { float(std::cos(P) * std::cos(Y)), float(std::cos(P) * std::sin(Y)), float(std::sin(P)) };
			View.Right = { float(-std::sin(Y)), float(std::cos(Y)), 0.f };
			View.Up = { float(-std::sin(P) * std::cos(Y)), float(-std::sin(P) * std::sin(Y)), float(std::cos(P)) };
			const double Dist = 780000.0;
			View.Eye[0] = -View.Forward.X * Dist;
			View.Eye[1] = -View.Forward.Y * Dist;
			View.Eye[2] = -View.Forward.Z * Dist;
			View.FieldOfViewDegrees = 74.f;
			View.NearPlane = 10.f;
			View.ViewportWidth = Width;
			View.ViewportHeight = Height;
			const double SP = -43 * Deg, SY = 139 * Deg;
			Lighting.SunDirection = { float(std::cos(SP) * std::cos(SY)), float(std::cos(SP) * std::sin(SY)), float(std::sin(SP)) };
			Lighting.SunColor[0] = 1.f;
			Lighting.SunColor[1] = 0.875f;
			Lighting.SunColor[2] = 0.672f;
			Lighting.SunIntensity = 3.55f;
			Lighting.SkyIntensity = 0.55f;
			Lighting.ShadowDistance = 2000000.f;
			Post.VignetteIntensity = 0.23f;
		}

		// One scene frame: instanced or merged sections.
		void SceneFrame(bool bInstanced, bool bShadows)
		{
			FGLScenePass& Scene = Device.GetScene();
			Device.BeginFrame(Width, Height);
			FSceneLighting L = Lighting;
			L.bShadows = bShadows;
			Scene.BeginFrame(View, L, Post);
			const FModelTransform Identity;
			if (bInstanced)
			{
				Scene.AddInstances(BoxInstances, Identity, true);
			}
			else
			{
				for (int32_t M : SectionMeshes)
				{
					Scene.AddMesh(M, Identity, true);
				}
			}
			Device.DrawScene();
		}
	};

	FBenchContext& Context()
	{
		static FBenchContext C;
		return C;
	}

	// One baseline frame: the scene pass's own matrices and depth state, the
	// same triangles with a trivial shader.
	void TrivialFrame(FBenchContext& C)
	{
		const FMat4f Vp = FMat4f::Multiply(MakeProjection(C.View, C.Device.GetScene().GetDepthMode()), MakeViewRotation(C.View));
		FMat4f Model;
		Model.At(0, 3) = float(-C.View.Eye[0]);
		Model.At(1, 3) = float(-C.View.Eye[1]);
		Model.At(2, 3) = float(-C.View.Eye[2]);
		const FMat4f Mvp = FMat4f::Multiply(Vp, Model);
		const bool bReversed = C.Device.GetScene().GetDepthMode() == EDepthMode::Reversed;
		C.Device.BeginFrame(Width, Height);
		C.Device.BindFrameTarget();
		glViewport(0, 0, Width, Height);
		glClearDepth(bReversed ? 0.0 : 1.0);
		glDepthFunc(bReversed ? GL_GREATER : GL_LESS);
		glClearColor(0.4f, 0.5f, 0.7f, 1.f);
		glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
		glEnable(GL_DEPTH_TEST);
		glEnable(GL_CULL_FACE);
		glFrontFace(GL_CCW);
		glUseProgram(C.Trivial.Get());
		glUniformMatrix4fv(C.Trivial.Uniform("uMvp"), 1, GL_FALSE, Mvp.M);
		glBindVertexArray(C.TrivialVao);
		glDrawArrays(GL_TRIANGLES, 0, GLsizei(C.FlatPositions.size() / 3));
		glBindVertexArray(0);
		glDisable(GL_CULL_FACE);
		glDisable(GL_DEPTH_TEST);
	}

	double Now()
	{
		return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
	}

	// CPU time of this thread. The software rasteriser shades vertices and
	// sets up triangles on the calling thread and fragments on its workers;
	// on a loaded machine the workers' share of the wall time grows, so the
	// calling thread's time is reported beside it.
	double ThreadSeconds()
	{
		timespec T;
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
		return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
	}

	// Each iteration draws one baseline frame and one scene frame and times
	// both, so that load on the machine affects both sides alike. The
	// iteration time reported is the scene frame's.
	void BM_Scene(benchmark::State& State)
	{
		FBenchContext& C = Context();
		if (!C.bReady)
		{
			State.SkipWithError(C.Error.c_str());
			return;
		}
		const bool bInstanced = State.range(0) != 0;
		const int Shadows = int(State.range(1)); // 0 off, 1 cached, 2 drawn every frame
		C.Device.GetScene().SetShadowCaching(Shadows != 2);
		// Throughput: every triangle drawn, every frame (the view never moves,
		// so the still-camera cache would serve it).
		C.Device.GetScene().SetReduction(FSceneReduction::None());
		// Warm up: geometry counts as moving for a few frames after its upload,
		// then the shadow map of what stays put is drawn once and cached.
		for (int i = 0; i < 10; ++i)
		{
			C.SceneFrame(bInstanced, Shadows != 0);
		}
		TrivialFrame(C);
		glFinish();
		int64_t Triangles = 0, ShadowRedraws = 0;
		double SceneSeconds = 0.0, TrivialSeconds = 0.0, SceneCpu = 0.0, TrivialCpu = 0.0;
		for (auto _ : State)
		{
			const double T0 = Now(), C0 = ThreadSeconds();
			TrivialFrame(C);
			glFinish();
			const double T1 = Now(), C1 = ThreadSeconds();
			C.SceneFrame(bInstanced, Shadows != 0);
			glFinish();
			const double T2 = Now(), C2 = ThreadSeconds();
			TrivialSeconds += T1 - T0;
			SceneSeconds += T2 - T1;
			TrivialCpu += C1 - C0;
			SceneCpu += C2 - C1;
			State.SetIterationTime(T2 - T1);
			Triangles = C.Device.GetScene().GetStats().Triangles;
			ShadowRedraws += C.Device.GetScene().GetStats().bShadowRendered ? 1 : 0;
		}
		C.Device.GetScene().SetShadowCaching(true);
		const double N = double(State.iterations());
		const double Rate = double(Triangles) * N / SceneSeconds;
		const double Baseline = double(C.CityTriangles) * N / TrivialSeconds;
		State.counters["tris"] = double(Triangles);
		State.counters["tri/s"] = Rate;
		State.counters["trivial_tri/s"] = Baseline;
		State.counters["vs_trivial"] = Rate / Baseline;
		State.counters["vs_trivial_cpu"] = (double(Triangles) / SceneCpu) / (double(C.CityTriangles) / TrivialCpu);
		State.counters["shadow_redraws"] = double(ShadowRedraws);
		State.counters["moving_casters"] = double(C.Device.GetScene().GetStats().DynamicShadowCasters);
		State.SetLabel(std::string(bInstanced ? "instanced" : "sections") +
			(Shadows == 0 ? ", no shadows" : Shadows == 1 ? ", shadows (map cached)" : ", shadows (map redrawn each frame)"));
	}

	void BusyCanvas(FBenchContext& C)
	{
		FCanvasBatch& Canvas = C.Device.GetCanvas();
		FGlyphAtlas& Atlas = C.Device.GetAtlas();
		// Interface-like shapes: mostly thin rows (the rounded corners and
		// discs are built of 1-px rows), and a hundred panels and buttons.
		for (int i = 0; i < 5000; ++i)
		{
			const float X = float((i * 37) % 1200), Y = float((i * 53) % 700);
			const bool bPanel = i % 50 == 0;
			const float W = bPanel ? 180.f : float(4 + i % 60);
			const float H = bPanel ? 30.f : 1.f + float(i % 3);
			Canvas.AddRect({ 0.02f, 0.04f, 0.06f, 0.85f }, X, Y, W, H);
		}
		static const char16_t* const Labels[4] = { u"Explore the map", u"Ξενάγηση στα αξιοθέατα", u"Kelmiro Fortress 412 m",
			u"Πτήση πάνω από την πόλη" };
		for (int i = 0; i < 200; ++i)
		{
			Canvas.AddText(Atlas, Labels[i % 4], (i % 2) ? EFontFace::Bold : EFontFace::Regular, 9 + i % 4,
				float((i * 97) % 1100) + 60.f, float((i * 31) % 680) + 20.f, { 0.98f, 0.97f, 0.9f, 1.f }, i % 3 == 0, true);
		}
	}

	void BM_CanvasBusyFrame(benchmark::State& State)
	{
		FBenchContext& C = Context();
		if (!C.bReady)
		{
			State.SkipWithError(C.Error.c_str());
			return;
		}
		const bool bDraw = State.range(0) != 0;
		for (auto _ : State)
		{
			C.Device.BeginFrame(Width, Height);
			BusyCanvas(C);
			if (bDraw)
			{
				// The same batch each time: drawn afresh, not kept as it would be.
				C.Device.ForgetCanvasLayer();
				C.Device.DrawCanvas();
				glFinish();
			}
		}
		State.counters["quads"] = double(C.Device.GetCanvas().GetQuadCount());
		State.counters["draw_calls"] = double(C.Device.GetCanvasDrawCalls());
		State.SetLabel(bDraw ? "batch + GL draw + glFinish" : "batching only (CPU)");
	}

	void BM_SteadyFrameAllocations(benchmark::State& State)
	{
		FBenchContext& C = Context();
		if (!C.bReady)
		{
			State.SkipWithError(C.Error.c_str());
			return;
		}
		for (int i = 0; i < 3; ++i)
		{
			C.SceneFrame(true, true);
			BusyCanvas(C);
			C.Device.DrawCanvas();
		}
		glFinish();
		int64_t Allocations = 0;
		for (auto _ : State)
		{
			const int64_t Before = GAllocations.load();
			C.SceneFrame(true, true);
			BusyCanvas(C);
			C.Device.DrawCanvas();
			Allocations = GAllocations.load() - Before;
			glFinish();
		}
		State.counters["allocations"] = double(Allocations);
	}
}

// A steady frame of the real frame loop: a world of 16 box tiles
// (procedural meshes), the sun and sky, and a HUD of 500 rectangles and 20
// text items. Counts operator new calls in the whole frame and in the
// renderer's part of it.
namespace
{
	FProcMeshSection BenchBoxes(int X0, int Y0)
	{
		FProcMeshSection S;
		std::vector<FSceneVertex> V;
		std::vector<uint32_t> I;
		for (int y = 0; y < 10; ++y)
		{
			for (int x = 0; x < 10; ++x)
			{
				const float Cx = float(X0 + x * 3000), Cy = float(Y0 + y * 3000);
				const float Mn[3] = { Cx, Cy, 0.f }, Mx[3] = { Cx + 2000.f, Cy + 2000.f, 1500.f };
				const uint8_t C[4] = { 200, 180, 160, 255 };
				AppendBox(V, I, Mn, Mx, C);
			}
		}
		for (const FSceneVertex& X : V)
		{
			FProcMeshVertex P;
			P.Position = FVector(X.Position[0], X.Position[1], X.Position[2]);
			P.Normal = FVector(X.Normal[0] / 32767.0, X.Normal[1] / 32767.0, X.Normal[2] / 32767.0);
			P.Color = FColor(X.Color[0], X.Color[1], X.Color[2], X.Color[3]);
			S.ProcVertexBuffer.Add(P);
			S.SectionLocalBox += P.Position;
		}
		for (uint32_t Index : I)
		{
			S.ProcIndexBuffer.Add(Index);
		}
		return S;
	}
}

UCLASS()
class ABenchCity : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ABenchCity, AActor)
public:
	ABenchCity()
	{
		PrimaryActorTick.bCanEverTick = true;
		Origin = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
		SetRootComponent(Origin);
		UDirectionalLightComponent* Sun = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("Afternoon"));
		Sun->SetupAttachment(Origin);
		Sun->SetRelativeRotation(FRotator(-43.0, 139.0, 0.0));
		Sun->SetIntensity(3.55f);
		CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("Sky"))->SetupAttachment(Origin);
		USkyLightComponent* Fill = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyFill"));
		Fill->SetupAttachment(Origin);
		Fill->SetIntensity(0.55f);
	}
	void BeginPlay() override
	{
		AActor::BeginPlay();
		for (int t = 0; t < 16; ++t)
		{
			UProceduralMeshComponent* Tile = NewObject<UProceduralMeshComponent>(this);
			Tile->SetupAttachment(Origin);
			Tile->SetProcMeshSection(0, BenchBoxes((t % 4) * 30000 - 60000, (t / 4) * 30000 - 60000));
			Tile->RegisterComponent();
		}
	}
	USceneComponent* Origin = nullptr;
};
IMPLEMENT_VELMORA_CLASS(ABenchCity, "/Script/RenderBench", "BenchCity")

UCLASS()
class ABenchPawn : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ABenchPawn, APawn)
public:
	ABenchPawn()
	{
		PrimaryActorTick.bCanEverTick = true;
		Lens = CreateDefaultSubobject<UCameraComponent>(TEXT("MapCamera"));
		SetRootComponent(Lens);
		Lens->SetProjectionMode(ECameraProjectionMode::Orthographic);
		Lens->SetOrthoWidth(150000.0f);
		Lens->OrthoNearClipPlane = 1.0f;
		Lens->OrthoFarClipPlane = 1350000.0f;
	}
	void BeginPlay() override
	{
		APawn::BeginPlay();
		SetActorLocationAndRotation(FVector(-100000.0, -100000.0, 120000.0), FRotator(-45.0, 45.0, 0.0));
		GetWorld()->SpawnActor<ABenchCity>();
	}
	UCameraComponent* Lens = nullptr;
};
IMPLEMENT_VELMORA_CLASS(ABenchPawn, "/Script/RenderBench", "BenchPawn")

UCLASS()
class ABenchHUD : public AHUD
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ABenchHUD, AHUD)
public:
	void DrawHUD() override
	{
		AHUD::DrawHUD();
		for (int i = 0; i < 500; ++i)
		{
			DrawRect(FLinearColor(0.02f, 0.04f, 0.06f, 0.85f), float((i * 37) % 1200), float((i * 53) % 700), 30.f, 2.f);
		}
		for (int i = 0; i < 20; ++i)
		{
			const int64_t Before = GAllocations.load();
			FText Label = FText::FromString(TEXT("Πύργος Kelmiro"));
			GHudOwnAllocations += GAllocations.load() - Before;
			FCanvasTextItem Item(FVector2D(100 + (i % 4) * 250, 40 + (i / 4) * 120), std::move(Label),
				GEngine->GetLargeFont(), FLinearColor(1, 1, 1, 1));
			Item.SlateFontInfo = FCoreStyle::GetDefaultFontStyle(TEXT("Bold"), 12);
			Item.bCentreY = true;
			Canvas->DrawItem(Item);
		}
	}
};
IMPLEMENT_VELMORA_CLASS(ABenchHUD, "/Script/RenderBench", "BenchHUD")

UCLASS()
class ABenchGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ABenchGameMode, AGameModeBase)
public:
	ABenchGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
	{
		DefaultPawnClass = ABenchPawn::StaticClass();
		HUDClass = ABenchHUD::StaticClass();
	}
};
IMPLEMENT_VELMORA_CLASS(ABenchGameMode, "/Script/RenderBench", "BenchGameMode")

namespace
{
	class FCountingRenderer : public FGLRenderer
	{
	public:
		void BeginFrame(int32 X, int32 Y) override { Count([&] { FGLRenderer::BeginFrame(X, Y); }); }
		void RenderScene(const FRenderScene& Scene) override { Count([&] { FGLRenderer::RenderScene(Scene); }); }
		void RenderCanvas(const FCanvasDrawList& List, int32 X, int32 Y) override
		{
			Count([&] { FGLRenderer::RenderCanvas(List, X, Y); });
		}
		void EndFrame() override { Count([&] { FGLRenderer::EndFrame(); }); }
		template <typename F>
		void Count(F&& Fn)
		{
			const int64_t Before = GAllocations.load();
			Fn();
			Allocations += GAllocations.load() - Before;
		}
		int64_t Allocations = 0;
	};

	void BM_EngineFrameAllocations(benchmark::State& State)
	{
		FBenchContext& C = Context(); // the GL context
		if (!C.bReady)
		{
			State.SkipWithError(C.Error.c_str());
			return;
		}
		FCountingRenderer Renderer;
		std::string Error;
		if (!Renderer.Init(Error))
		{
			State.SkipWithError(Error.c_str());
			return;
		}
		FNullHostWindow Host(Width, Height);
		FEngineLoop Loop;
		FEngineLoopSettings Settings;
		Settings.Host = &Host;
		Settings.Renderer = &Renderer;
		Settings.GameModeClass = ABenchGameMode::StaticClass();
		Settings.FixedDeltaSeconds = 1.0f / 60.0f;
		Settings.bLoadModules = false;
		if (!Loop.Init(Settings))
		{
			State.SkipWithError("the frame loop did not start");
			return;
		}
		for (int i = 0; i < 5; ++i)
		{
			Loop.Tick();
		}
		glFinish();
		int64_t FrameAllocations = 0, RendererAllocations = 0, HudAllocations = 0;
		for (auto _ : State)
		{
			const int64_t Before = GAllocations.load();
			Renderer.Allocations = 0;
			GHudOwnAllocations = 0;
			Loop.Tick();
			FrameAllocations = GAllocations.load() - Before;
			RendererAllocations = Renderer.Allocations;
			HudAllocations = GHudOwnAllocations;
			glFinish();
		}
		State.counters["frame_allocations"] = double(FrameAllocations);
		State.counters["renderer_allocations"] = double(RendererAllocations);
		// The frame loop's own: the whole frame less the HUD's labels.
		State.counters["loop_allocations"] = double(FrameAllocations - HudAllocations);
		State.counters["triangles"] = double(Renderer.GetLastFrameStats().NumTriangles);
		Loop.Exit();
	}
}

BENCHMARK(BM_EngineFrameAllocations)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tile-mesh cases run first: on llvmpipe, a shadowed frame of plain
// meshes drawn right after many frames of a large instanced draw runs
// markedly slower for the rest of that process (a driver effect; the order
// keeps the figures comparable from run to run).
BENCHMARK(BM_Scene)
	->Args({ 0, 0 })
	->Args({ 0, 1 })
	->Args({ 0, 2 })
	->Args({ 1, 0 })
	->Args({ 1, 1 })
	->Args({ 1, 2 })
	->ArgNames({ "instanced", "shadows" })
	->Unit(benchmark::kMillisecond)
	->UseManualTime()
	->MinTime(2.0);
BENCHMARK(BM_CanvasBusyFrame)->Arg(0)->Arg(1)->ArgName("draw")->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SteadyFrameAllocations)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
