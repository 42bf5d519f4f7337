#include "Engine/Render/GL/GLRenderDevice.h"

// The warm-up: a small scene drawn through every pass a frame of the city
// uses, so that a software rasteriser compiles its shader variants (it builds
// them at first draw, for the state they are drawn with) before the first
// real frame instead of during it.

#include "Engine/Render/SceneGeometry.h"

#include <vector>

namespace
{
	int32_t UploadBox(FGLScenePass& Scene, const float Min[3], const float Max[3], bool bInstancedKind)
	{
		std::vector<FSceneVertex> Vertices;
		std::vector<uint32_t> Indices;
		const uint8_t Grey[4] = {150, 150, 150, 255};
		AppendBox(Vertices, Indices, Min, Max, Grey);
		const int32_t Mesh = Scene.CreateMesh();
		Scene.UploadMesh(
			Mesh, Vertices.data(), uint32_t(Vertices.size()), Indices.data(), uint32_t(Indices.size()), bInstancedKind);
		return Mesh;
	}

	FInstanceTransform At(float X, float Y, float Z)
	{
		return {{{1, 0, 0, X}, {0, 1, 0, Y}, {0, 0, 1, Z}}};
	}
} // namespace

void FGLRenderDevice::WarmUp(int32_t Width, int32_t Height)
{
	EnsureTarget(Width, Height);
	// A ground and a building (plain meshes), standing instances (trees),
	// and two moving kinds: one large enough to cast its own shape (cars),
	// one small enough to cast through its box (people).
	const float GroundMin[3] = {-20000, -20000, -10}, GroundMax[3] = {20000, 20000, 0};
	const float HouseMin[3] = {-500, -500, 0}, HouseMax[3] = {500, 500, 1000};
	const float TreeMin[3] = {-150, -150, 0}, TreeMax[3] = {150, 150, 600};
	const float CarMin[3] = {-200, -100, 0}, CarMax[3] = {200, 100, 150};
	const float PersonMin[3] = {-20, -20, 0}, PersonMax[3] = {20, 20, 40};
	const int32_t Meshes[5] = {UploadBox(Scene, GroundMin, GroundMax, false),
		UploadBox(Scene, HouseMin, HouseMax, false), UploadBox(Scene, TreeMin, TreeMax, true),
		UploadBox(Scene, CarMin, CarMax, true), UploadBox(Scene, PersonMin, PersonMax, true)};
	int32_t Sets[3];
	const FInstanceTransform Trees[4] = {At(3000, 0, 0), At(-3000, 0, 0), At(0, 3000, 0), At(0, -3000, 0)};
	const FInstanceTransform Cars[2] = {At(2000, 2000, 0), At(-2000, 2000, 0)};
	const FInstanceTransform People[1] = {At(1000, -2000, 0)};
	const FInstanceTransform* Lists[3] = {Trees, Cars, People};
	const uint32_t Counts[3] = {4, 2, 1};
	for (int s = 0; s < 3; ++s)
	{
		Sets[s] = Scene.CreateInstanceSet(Meshes[2 + s]);
		Scene.UploadInstances(Sets[s], Lists[s], Counts[s]);
	}

	// The map's view: orthographic, from above and to the south.
	FViewSetup View;
	View.Eye[0] = -60000;
	View.Eye[2] = 60000;
	View.Forward = {0.7071068f, 0.f, -0.7071068f};
	View.Right = {0.f, 1.f, 0.f};
	View.Up = {0.7071068f, 0.f, 0.7071068f};
	View.bOrthographic = true;
	View.OrthoWidth = 30000.f;
	View.NearPlane = 10.f;
	View.FarPlane = 200000.f;
	View.ViewportWidth = Width;
	View.ViewportHeight = Height;
	FSceneLighting Lighting;
	Lighting.SunDirection = {-0.5f, 0.4f, -0.77f};
	Lighting.SunIntensity = 3.f;
	Lighting.SkyIntensity = 1.f;
	FScenePost Post;
	Post.VignetteIntensity = 0.4f;

	// A first frame: what stays put with its shadow map, the moving kinds with
	// theirs drawn over a copy of it, the sky and the vignette. (The still
	// layer's own programs compile in the second frame, which captures it.)
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
	Scene.BeginFrame(View, Lighting, Post);
	const FModelTransform Still;
	Scene.AddMesh(Meshes[0], Still, true);
	Scene.AddMesh(Meshes[1], Still, true);
	Scene.AddInstances(Sets[0], Still, true);
	Scene.AddInstances(Sets[1], Still, true, true);
	Scene.AddInstances(Sets[2], Still, true, true);
	Scene.Render();
	// The interface over it, from a batch and an atlas of its own: the
	// device's atlas may be measuring text on another thread meanwhile.
	FCanvasBatch WarmCanvas;
	FGlyphAtlas WarmAtlas;
	WarmCanvas.Begin(Width, Height);
	WarmCanvas.AddRect({0.1f, 0.2f, 0.3f, 0.5f}, 10.f, 10.f, 100.f, 40.f);
	int32_t Calls = 0;
	bCanvasPending = CanvasPass.DrawLayer(WarmCanvas, WarmAtlas, Calls);
	Present(Width, Height);
	// And the layer's own blend over the target, as a screenshot takes it.
	CompositeCanvas();
	CanvasPass.ForgetLayer();

	for (int32_t Set : Sets)
	{
		Scene.DestroyInstanceSet(Set);
	}
	for (int32_t Mesh : Meshes)
	{
		Scene.DestroyMesh(Mesh);
	}
	Scene.ForgetFrames();
	DrainGLErrors();
}
