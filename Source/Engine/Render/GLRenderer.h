#pragma once

// The OpenGL renderer behind the frame loop: keeps a GPU copy of every
// registered primitive (procedural sections, instanced static meshes), drawn
// with the sun, sky light and sky of the world and the camera's view, then the
// HUD's canvas calls, and writes screenshots. Needs a current GL 3.3 core
// context (the host makes one) for its whole life.

#include "Engine/Framework/RenderInterface.h"
#include "Engine/Render/GL/GLRenderDevice.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class UProceduralMeshComponent;
class UInstancedStaticMeshComponent;
class UStaticMesh;

class FGLRenderer : public IRenderer
{
public:
	FGLRenderer();
	~FGLRenderer() override;

	// False with the reason when the context cannot run the renderer.
	bool Init(std::string& OutError, bool bAllowReversedZ = true);
	const FGLDeviceInfo& GetDeviceInfo() const { return Device.GetInfo(); }

	const TCHAR* GetName() const override { return TEXT("OpenGL"); }
	void BeginFrame(int32 ViewportSizeX, int32 ViewportSizeY) override;
	void RenderScene(const FRenderScene& Scene) override;
	void RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY) override;
	bool CaptureScreenshot(const FString& Path, FString& OutError) override;
	void EndFrame() override;
	FVector2D MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const override;
	FRenderStats GetLastFrameStats() const override { return LastStats; }

	// The last frame's scene pass counts (draw calls, culling, shadows).
	const FSceneStats& GetSceneStats() const { return Device.GetScene().GetStats(); }
	// The scene pass, for tests and benchmarks that switch its reductions.
	FGLScenePass& GetScenePass() { return Device.GetScene(); }
	// Triangles the last frame's main pass drew for one component, after
	// culling (0 for one it did not draw).
	int64 GetLastDrawnTriangles(const UPrimitiveComponent* Component) const;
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

	mutable FGLRenderDevice Device; // text measuring rasterises glyphs on demand
	bool bReady = false;
	int32 ViewportX = 0, ViewportY = 0;
	uint64 Frame = 0;
	std::unordered_map<const void*, FPrimitiveCache> Cache;
	std::vector<uint32_t> SequentialIndices; // 0, 1, 2, ... for sections without indices
	std::vector<FInstanceTransform> InstanceStaging;
	std::vector<uint8_t> ScreenshotPixels;
	FRenderStats Stats;
	FRenderStats LastStats;
};
