#pragma once

// The world on screen: retained GPU meshes and instance sets, drawn each
// frame behind a sky gradient, lit by the sun and a hemisphere sky light,
// with one sun shadow map fitted to the view, frustum culling by mesh and by
// instance cluster, and the camera's vignette. Shaders write gamma-encoded
// colour into an 8-bit target so the interface can blend over it as the
// engine's back buffer does.

#include "Engine/Render/GL/GLProgram.h"
#include "Engine/Render/MeshPrep.h"
#include "Engine/Render/SceneGeometry.h"
#include "Engine/Render/SceneLighting.h"
#include "Engine/Render/SceneMath.h"

#include <cstdint>
#include <string>
#include <vector>

struct FSceneStats
{
	int32_t DrawCalls = 0;
	int64_t Triangles = 0;        // submitted in the main pass
	int64_t ShadowTriangles = 0;  // submitted in the shadow pass
	int64_t InstancedTriangles = 0; // the part of Triangles drawn by instanced meshes
	int32_t MeshesCulled = 0;
	int32_t ClustersCulled = 0;     // outside the view, or every instance in them below half a pixel
	int32_t InstancesCulled = 0;    // of small sets, tested one by one: outside, shrunk away or below half a pixel
	int64_t ShadowProxyInstances = 0; // moving instances that cast through their bounding box
	bool bShadowRendered = false;     // the map of the casters that stay put was redrawn
	int32_t DynamicShadowCasters = 0; // 1 when moving casters were drawn over it this frame
	bool bStaticLayerCaptured = false; // the layer of what stays put was drawn into the cache
	bool bStaticLayerCached = false;   // the frame started from the cached layer (captured now or before)
};

// What the scene pass may simplify, leave out or reuse to draw a frame with
// fewer triangles; the reference (None) draws every listed triangle of every
// mesh the view or the sun's map can see.
struct FSceneReduction
{
	bool bLevels = true;        // simplified levels of instanced kinds, by their size on screen
	bool bCullTiny = true;      // instances below MinVisibleRadius on screen
	bool bCullDownFaces = true; // faces of upright instances that point down, when the eye is above them
	// While the view, the light and everything that stays put are unchanged,
	// the layer of what stays put is drawn once and copied; only what moves
	// is drawn over it, with its shadows.
	bool bStaticCache = true;
	// Groups of a plain mesh's faces (walls by compass sector) that all face
	// away from an orthographic view.
	bool bCullFacingAway = true;
	static FSceneReduction None() { return { false, false, false, false, false }; }
};

class FGLScenePass
{
public:
	// Instances per culling cluster: small, so that a cluster near the eye
	// takes few others into full detail with it, and few out of view along.
	static constexpr uint32_t ClusterSize = 16;
	// Sets of at most this many instances are culled instance by instance and
	// the visible ones drawn from a compacted copy; larger ones by cluster.
	static constexpr uint32_t SmallSetInstances = 256;
	// Instances whose bounding sphere covers less than this radius on screen
	// (or in the shadow map, in texels) are not drawn.
	static constexpr float MinProjectedRadius = 0.5f;
	// The same for the main pass with the tiny instances culled: a person at
	// the overview covers about 0.7 pixels, a dot the eye does not miss.
	static constexpr float MinVisibleRadius = 0.75f;
	// Instances scaled below this (largest axis) are parked out of sight.
	static constexpr float MinInstanceScale = 0.01f;
	// Moving instanced casters whose bounding radius covers at most this many
	// shadow-map texels cast through their bounding box: at that size the
	// shadow of the box and of the shape differ by less than a texel.
	static constexpr float ShadowProxyTexels = 3.f;
	static constexpr int32_t ShadowMapSize = 2048;
	// A level of detail serves while the instance's radius on screen is at
	// most its MaxRadius over this. Levels are made to stray at most half a
	// pixel at their MaxRadius; at half of it they are used up to twice
	// that radius, where they stray a pixel at most.
	static constexpr float LevelRadiusScale = 0.5f;

	~FGLScenePass();
	// bReversedZ needs glClipControl (GL 4.5 or ARB_clip_control).
	bool Init(bool bReversedZ, std::string& OutError);
	void Release();
	EDepthMode GetDepthMode() const { return DepthMode; }

	// Retained geometry. Ids are small integers, reused after Destroy.
	int32_t CreateMesh();
	// bInstancedKind: the mesh is drawn by instance sets, and gets simplified
	// levels of detail and its down faces apart.
	void UploadMesh(int32_t Mesh, const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices,
		uint32_t IndexCount, bool bInstancedKind = false);
	// The same in two steps: the preparation (welding, then levels or face
	// groups) touches no GL and no state of the pass, so uploads can be
	// prepared on other threads; the upload then takes the result (moved
	// from) with the vertices it was made from.
	static void PrepareMesh(const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices,
		uint32_t IndexCount, bool bInstancedKind, FPreparedMesh& Out);
	void UploadPreparedMesh(int32_t Mesh, const FSceneVertex* Vertices, uint32_t VertexCount, FPreparedMesh& Prepared);
	void DestroyMesh(int32_t Mesh);
	uint32_t GetMeshTriangles(int32_t Mesh) const;
	// Triangles the last frame's main pass submitted for a mesh drawn on its
	// own, or for an instance set (all of its draws).
	int64_t GetDrawnMeshTriangles(int32_t Mesh) const;
	int64_t GetDrawnSetTriangles(int32_t Set) const;

	int32_t CreateInstanceSet(int32_t Mesh);
	// Replaces every instance (local to the component).
	void UploadInstances(int32_t Set, const FInstanceTransform* Transforms, uint32_t Count);
	// Uploads instances [First, First + Count) of All (the whole array).
	void UpdateInstances(int32_t Set, const FInstanceTransform* All, uint32_t First, uint32_t Count);
	void DestroyInstanceSet(int32_t Set);

	// Per frame.
	void BeginFrame(const FViewSetup& View, const FSceneLighting& Lighting, const FScenePost& Post);
	void AddMesh(int32_t Mesh, const FModelTransform& Model, bool bCastShadow);
	// bMoving: the set moves (traffic): a moving caster from its first frame,
	// so the map of what stays put need not be drawn again when it starts.
	void AddInstances(int32_t Set, const FModelTransform& Model, bool bCastShadow, bool bMoving = false);
	// Draws sky, shadows and the scene into the bound framebuffer (colour plus
	// a depth buffer cleared here), viewport of the view's size.
	void Render();

	// When on, the shadow map is drawn again only when the casters or the
	// light's fit changed.
	void SetShadowCaching(bool bEnable) { bCacheShadows = bEnable; }
	// Drops the cached shadow map and still layer (after a warm-up's frames),
	// so the next frame draws both afresh.
	void ForgetFrames();
	void SetReduction(const FSceneReduction& InReduction) { Reduction = InReduction; }
	const FSceneReduction& GetReduction() const { return Reduction; }
	const FSceneStats& GetStats() const { return Stats; }

private:
	// Frames a single change keeps a mesh or a set among what moves.
	static constexpr uint64_t DynamicFrames = 8;
	// When a mesh, a set or a placement last changed after its first upload,
	// and for how long that keeps it among what moves. A change soon after
	// another (a signal's lamps switching) keeps it there for longer, so that
	// it does not rejoin what stays put between each change and the next and
	// start the cached layer and shadow map afresh both times.
	struct FChangeClock
	{
		static constexpr uint64_t RepeatFrames = 300;
		uint64_t Frame = 0;
		uint64_t Hold = 0;
		bool bChanged = false;
		void Mark(uint64_t Now)
		{
			Hold = bChanged && Now - Frame < RepeatFrames ? RepeatFrames : DynamicFrames;
			Frame = Now;
			bChanged = true;
		}
		bool IsMoving(uint64_t Now) const { return bChanged && Now - Frame < Hold; }
	};
	struct FMesh
	{
		bool bUsed = false;
		GLuint Vao = 0, Vbo = 0, Ibo = 0;
		uint32_t IndexCount = 0;
		uint32_t VertexCount = 0; // shared corners on the GPU
		std::vector<FMeshLevel> Levels; // instanced kinds: [0] the full mesh, then coarser
		std::vector<FFaceGroup> Groups; // plain meshes: the index buffer by facing
		float Min[3] = { 0, 0, 0 }, Max[3] = { 0, 0, 0 };
		float Centre[3] = { 0, 0, 0 }; // bounding sphere of the box
		float Radius = 0.f;
		bool bHasBounds = false;
		uint32_t Revision = 0;
		FChangeClock Change; // uploads and moves after the first
		uint64_t ModelHash = 0; // the transform it was last drawn with
		uint64_t DrawnFrame = 0;  // main pass statistics
		int64_t DrawnTriangles = 0;
	};
	struct FCluster
	{
		float Min[3], Max[3];
		float MaxScale; // the largest axis scale of its instances
	};
	struct FInstanceSet
	{
		bool bUsed = false;
		int32_t Mesh = -1;
		GLuint Vao = 0, Vbo = 0;
		uint32_t Count = 0;
		uint32_t Capacity = 0;
		std::vector<FCluster> Clusters; // component-local bounds
		bool bUpright = false;          // every instance keeps local Z up (IsUprightInstance)
		// On the GPU in an order of its own (ClusterOrder): a partial update
		// uploads the whole set again.
		bool bReordered = false;
		// Small sets: the instances as uploaded, and buffers for the visible
		// ones of a frame, one per pass ([0] shadow, [1] main) so that the
		// main pass never overwrites what a shadow draw still reads.
		std::vector<FInstanceTransform> Local;
		GLuint CompactVbo[2] = { 0, 0 };
		uint32_t CompactCapacity = 0;
		uint32_t Revision = 0;
		FChangeClock Change;
		uint64_t ModelHash = 0;
		uint64_t DrawnFrame = 0;
		int64_t DrawnTriangles = 0;
	};
	struct FDrawItem
	{
		int32_t Mesh;
		int32_t Set; // -1: not instanced
		FModelTransform Model;
		bool bCastShadow;
		bool bDynamic; // changed in the last few frames: drawn over the cached shadow map
		float WorldMin[3], WorldMax[3]; // eye-relative
		bool bHasBounds;
	};

	void BindInstanceAttributes(GLuint Buffer, uint32_t FirstInstance);
	// Draws the instances of a small set that the pass sees; false when it
	// should draw them all as usual (all of them are visible).
	bool DrawSmallSet(const FDrawItem& Item, FInstanceSet& Set, const FMesh& Mesh, bool bShadowPass, bool bProxy,
		const FFrustum& Frustum, const FFootprint& Foot, bool bMayDropDown, const FFootprint* MovingViewFoot);
	// The radius that picks the level of a moving caster in the shadow pass:
	// its radius in the map (InMap, texels), or that of its shadow on screen
	// where the view sees it smaller (ViewFoot: the view's footprint).
	float MovingShadowRadius(
		const FFootprint& ViewFoot, const float Min[3], const float Max[3], float Radius, float InMap) const;
	// The view direction for leaving out face groups of a plain mesh, in the
	// mesh's coordinates, and the sine of the cone around it that holds
	// every direction from the eye to the mesh (0 orthographic); false when
	// the groups cannot be tested.
	bool FacingTest(
		const FDrawItem& Item, const float Model[16], const float Normal[9], float OutDir[3], float& OutSpread) const;
	// What a mesh draws for an instance (or a cluster's largest) covering
	// Radius on screen: a range number, level * 2 + 1 without the down faces.
	uint32_t PickRange(const FMesh& Mesh, float Radius, bool bDropDown) const;
	static void RangeOf(const FMesh& Mesh, uint32_t Range, uint32_t& OutFirst, uint32_t& OutCount);
	// True when no face pointing down in an eye-relative box can face the eye.
	bool SeenFromAbove(const float Min[3], const float Max[3]) const;
	static bool IsUprightInstance(const FInstanceTransform& T);
	float MinRadiusFor(bool bShadowPass) const
	{
		return !bShadowPass && Reduction.bCullTiny ? MinVisibleRadius : MinProjectedRadius;
	}
	// One instanced draw of Count instances from Buffer, starting at First:
	// the mesh, or its bounding box (shadow proxies). Counts the triangles.
	void DrawInstanceRun(FInstanceSet& Set, const FMesh& Mesh, GLuint Buffer, uint32_t First, uint32_t Count, bool bShadowPass,
		bool bProxy, uint32_t Range);
	void BuildProxyBox();
	void RecomputeClusters(FInstanceSet& Set, const FInstanceTransform* All, uint32_t FirstCluster, uint32_t EndCluster);
	// Fits the shadow map to this frame's view and scene; true when the map of
	// the casters that stay put must be drawn again.
	bool FitShadow(FShadowFit& OutFit);
	// Shadow passes draw the static casters (Dynamic 0), the dynamic ones (1).
	void DrawItems(bool bShadowPass, bool bInstancedItems, const FFrustum& Frustum, const FMat4f& ViewProj, int32_t Program,
		const FFootprint& Foot, int32_t Dynamic = -1);
	bool MarkChanged(FChangeClock& Change, uint64_t& StoredHash, const FModelTransform& Model);
	void BuildScreenGrid();

	// The phases of Render(), in order.
	struct FShadowState
	{
		bool bShadow = false;   // the main pass samples a map
		GLuint Sampled = 0;     // the map it samples
		bool bAnyMoving = false; // casters that move are listed
		bool bMovingAlone = false; // Sampled holds only them, over the cached layer
		FShadowFit Fit;
	};
	// The map of the casters that stay put, drawn again when they changed.
	FShadowState RenderShadows(GLint TargetFbo);
	// The casters that move into the working map: over a copy of the static
	// map, or alone (over the cached layer, whose passes read both maps and
	// so need no copy of the static one: clearing the map costs the calling
	// thread nothing, copying it a copy of the whole map).
	void DrawMovingCasters(FShadowState& Shadow, bool bAlone, GLint TargetFbo);
	void DrawCasters(GLuint Fbo, bool bClear, int32_t Dynamic, const FFrustum& LightFrustum, const FMat4f& LightClip,
		const FFootprint& LightFoot);
	void BeginMainPass(int32_t Width, int32_t Height);
	void SetMainPassDepth();
	// Dynamic: -1 every item, 0 those that stay put, 1 those that move.
	// Sampled: the shadow map; bRatio: also write the colour in shadow;
	// bOverLayer: over the copy of the cached layer (with its vignette),
	// reading the moving casters' own map beside Sampled when Shadow has one.
	void DrawScene(const FShadowState& Shadow, GLuint Sampled, const FSceneLightTerms& Terms, const FFrustum& Frustum,
		const FMat4f& ViewProj, const FFootprint& ViewFoot, int32_t Dynamic, bool bRatio, bool bOverLayer = false);
	// The cached layer onto the bound frame: depth, and colour with the vignette.
	void CopyLayer();
	float VignetteStrength() const;
	// The still-camera cache: the key of what the static layer shows, the
	// cache's target, and the moving casters' shadows over a copy of it.
	uint64_t StaticLayerKey(const FShadowState& Shadow) const;
	bool EnsureStaticLayer(int32_t Width, int32_t Height);
	void DrawMovingShadows(const FShadowState& Shadow, const FSceneLightTerms& Terms, const FMat4f& ViewProj,
		int32_t Width, int32_t Height);
	// The screen rectangles where the moving casters' shadows can fall, as
	// triangles in OverlayRects; false when they cannot be bounded and the
	// overlay covers the screen.
	bool BuildShadowRects(const FShadowState& Shadow, const FVec3f& ToSun, const FMat4f& ViewProj, int32_t Width, int32_t Height);
	void ReleaseStaticLayer();
	void DrawSky(const FSceneLightTerms& Terms, int32_t Width, int32_t Height);
	void DrawVignette();
	void EndMainPass();

	EDepthMode DepthMode = EDepthMode::Conventional;
	// Scene programs by variant: bit 0 instanced, bit 1 shadowed. Separate
	// programs keep the per-vertex work of plain meshes and of unshadowed
	// frames small. Shadow programs: [0] plain, [1] instanced.
	// Bit 2: also writes the light terms and the point in the map (shadowed
	// only), for the cached layer.
	// Bit 3: drawn over the copy of the cached layer, with its vignette (and,
	// shadowed, with the moving casters' map read beside the static one).
	FGLProgram SceneProgram[16], ShadowProgram[3], SkyProgram; // shadow [2]: instanced bounding boxes
	struct FSceneUniforms
	{
		GLint Mvp, NormalMat, ShadowModel, ShadowNormal, ToSun, SunColor, SkyColor, GroundColor, ShadowMap, MovingMap,
			Exposure, Vignette, Viewport;
	} SceneLoc[16]{};
	GLint ShadowMvpLoc[3] = { -1, -1, -1 };
	GLint ProxyBoxMinLoc = -1, ProxyBoxSizeLoc = -1;
	GLuint ProxyVao = 0, ProxyVbo = 0, ProxyIbo = 0; // the unit cube of the shadow proxies
	GLint SkyDepthLoc = -1;
	struct
	{
		GLint Forward, Right, Up, TanX, TanY, ToSun, SunColor, Zenith, Horizon, Ground, Exposure;
	} SkyLoc{};
	FGLProgram VignetteProgram;
	FGLProgram OverlayProgram;
	struct
	{
		GLint MapPoint, Ambient, Sun, WorkMap, Viewport, Vignette, Exposure;
	} OverlayLoc{};
	FGLProgram LayerCopyProgram;
	GLint LayerCopyLayerLoc = -1, LayerCopyDepthLoc = -1, LayerCopyVignetteLoc = -1;
	// The cached layer: colour, each pixel's ambient and sun light (linear,
	// before the shadow), its point in the sun's map with its light from the
	// static casters, and depth.
	GLuint LayerFbo = 0, LayerColor = 0, LayerAmbient = 0, LayerSun = 0, LayerMapPoint = 0, LayerDepth = 0;
	int32_t LayerW = 0, LayerH = 0;
	uint64_t LayerKey = 0, PreviousLayerKey = 0;
	bool bLayerValid = false;
	GLint VignetteLoc = -1;
	GLuint OverlayVao = 0, OverlayVbo = 0;
	size_t OverlayVboBytes = 0;
	std::vector<float> OverlayRects; // x, y in clip space, six corners a rectangle
	static constexpr int32_t OverlayCell = 8; // pixels
	std::vector<uint8_t> OverlayCells;
	GLuint GridVao = 0, GridVbo = 0, GridIbo = 0;
	GLsizei GridIndexCount = 0;
	// The shadow map of the casters that stay put, redrawn only when they or
	// the light's region change; and the working map: a copy of it with the
	// casters that move (traffic, the car) drawn over it each frame.
	GLuint ShadowFbo = 0, ShadowTexture = 0;
	GLuint WorkShadowFbo = 0, WorkShadowTexture = 0;
	// While the working map holds the moving casters alone, the texels they
	// may have darkened (x0, y0, x1, y1, end exclusive); the rest is clear.
	// Only that part and this frame's are cleared: the city's traffic covers
	// a small part of the map.
	bool bWorkMapAlone = false;
	int32_t WorkMapDirty[4] = {0, 0, 0, 0};
	// The texels of the map the moving casters can darken this frame.
	void MovingCasterTexels(const FMat4f& LightClip, int32_t Out[4]) const;
	uint64_t FrameIndex = 0;

	std::vector<FMesh> Meshes;
	std::vector<FInstanceSet> Sets;
	std::vector<FDrawItem> Items;
	std::vector<FInstanceTransform> CompactScratch; // the visible instances of a small set
	std::vector<uint8_t> CompactRanges;             // and the range each draws
	std::vector<FInstanceTransform> CompactSorted;  // the same grouped by range
	std::vector<FInstanceTransform> OrderScratch; // a large set's instances in cluster order, for upload
	std::vector<GLsizei> GroupCounts;               // the face groups a plain mesh draws
	std::vector<const void*> GroupOffsets;

	FViewSetup View;
	FSceneLighting Lighting;
	FScenePost Post;
	FSceneStats Stats;
	bool bCacheShadows = true;
	FSceneReduction Reduction;
	uint64_t LastShadowKey = 0;
	bool bShadowValid = false;
	FMat4f CurrentShadowTex;
	bool bCurrentShadow = false;
};
