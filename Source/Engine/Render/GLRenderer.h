#pragma once

// The OpenGL renderer behind the frame loop: keeps a GPU copy of every
// registered primitive (procedural sections, instanced static meshes), drawn
// with the sun, sky light and sky of the world and the camera's view, then the
// HUD's canvas calls, and writes screenshots. Needs a current GL 3.3 core
// context (the host makes one) for its whole life.

#include "Engine/Framework/RenderInterface.h"
#include "Engine/Render/GLContextBinding.h"
#include "Engine/Render/GL/GLRenderDevice.h"

#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class UProceduralMeshComponent;
class UInstancedStaticMeshComponent;
class UStaticMesh;
struct FProcMeshRenderSection;

class FGLRenderer : public IRenderer
{
public:
	FGLRenderer();
	~FGLRenderer() override;

	// False with the reason when the context cannot run the renderer.
	bool Init(std::string& OutError, bool bAllowReversedZ = true);
	const FGLDeviceInfo& GetDeviceInfo() const { return Device.GetInfo(); }
	// After Init: a worker thread borrows the context and draws the warm-up
	// scene at the drawable's size (the driver compiles its shaders for what
	// a frame draws), while the caller goes on with work that needs no GL,
	// such as loading the city; text can be measured meanwhile. The next call
	// that needs GL waits for the worker and takes the context back here.
	void StartWarmUp(IGLContextBinding& Binding, int32 ViewportSizeX, int32 ViewportSizeY);
	// Waits for a warm-up under way and makes the context current again.
	void FinishWarmUp() const;
	// How long the last FinishWarmUp waited for the worker.
	double GetWarmUpWaitSeconds() const { return WarmUpWaitSeconds; }

	const TCHAR* GetName() const override { return TEXT("OpenGL"); }
	void BeginFrame(int32 ViewportSizeX, int32 ViewportSizeY) override;
	void RenderScene(const FRenderScene& Scene) override;
	void RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY) override;
	bool CaptureScreenshot(const FString& Path, FString& OutError) override;
	void EndFrame() override;
	FVector2D MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const override;
	FRenderStats GetLastFrameStats() const override { return LastStats; }

	// The last frame's scene pass counts (draw calls, culling, shadows).
	const FSceneStats& GetSceneStats() const
	{
		FinishWarmUp();
		return Device.GetScene().GetStats();
	}
	// The scene pass, for tests and benchmarks that switch its reductions.
	FGLScenePass& GetScenePass()
	{
		FinishWarmUp();
		return Device.GetScene();
	}
	// Triangles the last frame's main pass drew for one component, after
	// culling (0 for one it did not draw).
	int64 GetLastDrawnTriangles(const UPrimitiveComponent* Component) const;
	// The threads that prepared the last frame's uploads (0: it had none).
	int32 GetLastPrepareThreads() const { return LastPrepareThreads; }
	// The finished frame as RGBA rows, top to bottom (tests).
	bool ReadFrame(std::vector<uint8_t>& OutRgba, int32& OutWidth, int32& OutHeight);

private:
	struct FSectionCache
	{
		int32 Mesh = -1;
		uint64 Revision = 0;
		uint32 Triangles = 0;
	};
	struct FPrimitiveCache
	{
		uint64 SeenFrame = 0;
		std::vector<FSectionCache> Sections; // procedural meshes
		int32 InstanceSet = -1;              // instanced meshes
		int32 InstanceMesh = -1;
		uint64 InstanceRevision = 0;
		uint64 MeshRevision = 0;
		const UStaticMesh* StaticMesh = nullptr;
		uint32 InstanceCount = 0;
	};

	void DrawProcedural(const UProceduralMeshComponent& Component, FPrimitiveCache& Cache, const FModelTransform& Model,
		bool bCastShadow);
	void DrawInstanced(const UInstancedStaticMeshComponent& Component, FPrimitiveCache& Cache, const FModelTransform& Model,
		bool bCastShadow);
	void ReleaseCache(FPrimitiveCache& Cache);
	// FinishWarmUp, then the device's part of a BeginFrame that had to wait.
	void WaitForWarmUp();

	// The frame's uploads are prepared (welded, simplified) before the draw
	// loop, spread over worker threads; the loop then finds each one ready.
	struct FPendingUpload
	{
		const void* Source = nullptr; // the section, or the static mesh's render data
		const FSceneVertex* Vertices = nullptr;
		uint32 VertexCount = 0;
		const uint32_t* Indices = nullptr;
		uint32 IndexCount = 0;
		bool bInstancedKind = false;
		FPreparedMesh Prepared;
	};
	void PrepareUploads(const FRenderScene& RenderScene);
	// Uploads the prepared copy of Source's mesh; false when none is waiting.
	bool UploadPrepared(int32 Mesh, const void* Source, const FSceneVertex* Vertices, uint32 VertexCount);
	// The section's index list: its own, or 0, 1, 2, ... when it has none.
	const uint32_t* SectionIndices(const FProcMeshRenderSection& Section);

	mutable FGLRenderDevice Device; // text measuring rasterises glyphs on demand
	bool bReady = false;
	int32 ViewportX = 0, ViewportY = 0;
	uint64 Frame = 0;
	std::unordered_map<const void*, FPrimitiveCache> Cache;
	std::vector<uint32_t> SequentialIndices; // 0, 1, 2, ... for sections without indices
	std::vector<FPendingUpload> PendingUploads;
	std::vector<size_t> PendingOrder; // the largest first, for the workers
	size_t NextPendingUpload = 0;
	int32 LastPrepareThreads = 0;
	std::vector<FInstanceTransform> InstanceStaging;
	std::vector<uint8_t> ScreenshotPixels;
	FRenderStats Stats;
	FRenderStats LastStats;
	mutable std::thread WarmUpThread;
	mutable IGLContextBinding* WarmUpBinding = nullptr;
	mutable double WarmUpWaitSeconds = 0.0;
	bool bDeviceFramePending = false; // BeginFrame came while the warm-up held the context
};
