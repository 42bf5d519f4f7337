#pragma once

// The renderer backend interface, and the null renderer used headless.
//
// Each frame the loop calls, in order:
//   BeginFrame(viewport size)
//   RenderScene(scene)       -- the world's registered primitives and the view
//   RenderCanvas(list, w, h) -- the HUD's recorded canvas calls, in call order
//   CaptureScreenshot(path)  -- only in a frame with a pending screenshot request
//   EndFrame()
// and then the host window presents.
//
// Walking the scene: for each component of Scene.GetPrimitives(), skip it unless
// ShouldRender() (registered and visible); then
//   - UProceduralMeshComponent: for each section i < GetNumSections(),
//     GetRenderSection(i) gives the compact vertices (FProcMeshRenderVertex, 32 bytes,
//     upload as is), the indices (or bSequentialIndices), bSectionVisible and a
//     Revision that changes whenever the section's content changes;
//   - UInstancedStaticMeshComponent: GetStaticMesh()->GetRenderData() (its Revision
//     changes with every build) and GetInstanceTransforms() (local to the component),
//     re-read when GetInstanceRenderRevision() differs from the value last uploaded;
//   - every component: GetComponentTransform() (world), GetMaterial(0), CastShadow,
//     and GetRenderStateRevision() which goes up with any change to what is drawn.
// Lights and sky: Scene.GetSceneComponents() holds every registered scene component;
// cast to UDirectionalLightComponent, USkyLightComponent, USkyAtmosphereComponent.
// For float precision, draw camera-relative: model translation minus
// View.GetViewLocation(), with View.GetViewRotationMatrix() and
// View.GetProjectionMatrix(); ToColumnMajor converts for GL uniforms.

#include "Engine/Core/Array.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Transform.h"
#include "Engine/Framework/Canvas.h"
#include "Engine/Framework/SceneView.h"

class UWorld;
class UPrimitiveComponent;
class USceneComponent;

struct FRenderScene
{
	const UWorld* World = nullptr;
	FSceneView View;
	uint64 FrameNumber = 0;

	const TArray<UPrimitiveComponent*>& GetPrimitives() const;
	const TArray<USceneComponent*>& GetSceneComponents() const;
};

// Counts for one frame.
struct FRenderStats
{
	int32 NumPrimitives = 0;      // primitives drawn (registered and visible, with something to draw)
	int32 NumSections = 0;        // procedural sections drawn
	int64 NumTriangles = 0;       // triangles of drawn sections and instances
	int64 NumInstances = 0;       // instances drawn
	int32 NumCanvasItems = 0;
};

class IRenderer
{
public:
	virtual ~IRenderer() = default;
	virtual const TCHAR* GetName() const = 0;

	virtual void BeginFrame(int32 ViewportSizeX, int32 ViewportSizeY)
	{
		(void)ViewportSizeX;
		(void)ViewportSizeY;
	}
	virtual void RenderScene(const FRenderScene& Scene) = 0;
	virtual void RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY) = 0;
	// Writes the frame drawn so far (scene and canvas) to Path as an opaque PNG,
	// creating the folder. False when nothing was written, with the reason in OutError.
	virtual bool CaptureScreenshot(const FString& Path, FString& OutError) = 0;
	// False for a renderer that draws no pixels: its captures complete without a
	// file, and that is no failure.
	virtual bool DrawsPixels() const { return true; }
	virtual void EndFrame() {}

	// Size in pixels of a line of text (advance width, line height) for centring.
	// The default is an approximation: 0.55 em per character, line 1.2 em, with
	// em = FontSize * 4/3.
	virtual FVector2D MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const;

	virtual FRenderStats GetLastFrameStats() const { return FRenderStats(); }
};

// Headless: draws nothing, counts what it would draw, keeps the last frame's canvas
// calls, and records screenshot requests (completed without pixels: nothing is
// written and CaptureScreenshot returns false; SetCaptureFailure makes it act as a
// renderer whose captures fail, for tests of that path).
class FNullRenderer : public IRenderer
{
public:
	const TCHAR* GetName() const override { return TEXT("Null"); }
	void BeginFrame(int32 ViewportSizeX, int32 ViewportSizeY) override;
	void RenderScene(const FRenderScene& Scene) override;
	void RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY) override;
	bool CaptureScreenshot(const FString& Path, FString& OutError) override;
	bool DrawsPixels() const override { return !CaptureFailure.IsEmpty(); }
	void SetCaptureFailure(const FString& Reason) { CaptureFailure = Reason; }
	void EndFrame() override;
	FRenderStats GetLastFrameStats() const override { return LastStats; }

	uint64 GetFrameCount() const { return FrameCount; }
	const FCanvasDrawList& GetLastCanvas() const { return LastCanvas; }
	FIntPoint GetLastCanvasSize() const { return LastCanvasSize; }
	const FSceneView& GetLastView() const { return LastView; }
	// Paths handed to CaptureScreenshot, in order.
	const TArray<FString>& GetScreenshotRequests() const { return Screenshots; }
	// Primitives drawn in the last frame, in draw order.
	const TArray<const UPrimitiveComponent*>& GetLastDrawnPrimitives() const { return LastDrawn; }

private:
	FString CaptureFailure;
	uint64 FrameCount = 0;
	FRenderStats Stats;
	FRenderStats LastStats;
	FCanvasDrawList LastCanvas;
	FIntPoint LastCanvasSize = FIntPoint(0, 0);
	FSceneView LastView;
	TArray<FString> Screenshots;
	TArray<const UPrimitiveComponent*> Drawn;
	TArray<const UPrimitiveComponent*> LastDrawn;
};

// A matrix for points as row vectors (FMatrix) as 16 floats for a GL uniform with
// transpose off (column-major storage of the column-vector form).
void ToColumnMajor(const FMatrix& Matrix, float Out[16]);
