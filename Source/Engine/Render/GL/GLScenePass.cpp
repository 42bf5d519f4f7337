/*
 * Draws a frame of the scene into the framebuffer bound at the time of the call, with sun shadows,
 * sky and vignette. A frame runs in a fixed order: BeginFrame stores the view and empties the item
 * list, the Add calls append items with boxes relative to that view's eye, and Render turns the
 * list into draws. Two results are carried from frame to frame: a shadow map of the casters that
 * stay put, and a screen-sized layer holding the picture of everything that stays put. Each is
 * guarded by a hash key and redrawn when its key changes. Moving items are drawn afresh every
 * frame, on top of the layer when it holds and together with the rest when it does not.
 */
#include "Engine/Render/GL/GLScenePass.h"

#include "Engine/Render/GL/GLSceneShaders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
	// The cached layer's targets, in the order the scene shader writes them:
	// colour, ambient light, point in the sun's map, sun light.
	const GLenum LayerBuffers[4] = {
		GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_COLOR_ATTACHMENT3};
} // namespace

// Release makes GL calls, so the context that made these objects must still be current when the
// pass is destroyed.
FGLScenePass::~FGLScenePass()
{
	Release();
}

void FGLScenePass::Release()
{
	// The destroy calls return at once for a slot not in use, so the whole vectors can be walked.
	// They look objects up by index, so the vectors are cleared only after both loops.
	for (int32_t i = 0; i < int32_t(Sets.size()); ++i)
	{
		DestroyInstanceSet(i);
	}
	for (int32_t i = 0; i < int32_t(Meshes.size()); ++i)
	{
		DestroyMesh(i);
	}
	Sets.clear();
	Meshes.clear();
	// A zeroed handle marks the group as gone, so a second Release, such as the destructor's after
	// an explicit call, skips it. The first handle of each group stands for the others, which are
	// made together with it.
	if (GridVao)
	{
		glDeleteVertexArrays(1, &GridVao);
		glDeleteBuffers(1, &GridVbo);
		glDeleteBuffers(1, &GridIbo);
		GridVao = GridVbo = GridIbo = 0;
	}
	VignetteProgram.Release();
	OverlayProgram.Release();
	LayerCopyProgram.Release();
	if (OverlayVao)
	{
		glDeleteVertexArrays(1, &OverlayVao);
		glDeleteBuffers(1, &OverlayVbo);
		OverlayVao = OverlayVbo = 0;
		// The remembered size belongs to the deleted buffer. Kept, it would make the next buffer
		// start at the old peak size.
		OverlayVboBytes = 0;
	}
	ReleaseStaticLayer();
	// One test covers both maps: Init's loop makes the second pair even when the first turns out
	// incomplete.
	if (ShadowFbo)
	{
		glDeleteFramebuffers(1, &ShadowFbo);
		glDeleteTextures(1, &ShadowTexture);
		glDeleteFramebuffers(1, &WorkShadowFbo);
		glDeleteTextures(1, &WorkShadowTexture);
		ShadowFbo = ShadowTexture = WorkShadowFbo = WorkShadowTexture = 0;
	}
	for (FGLProgram& P : ShadowProgram)
	{
		P.Release();
	}
	if (ProxyVao)
	{
		glDeleteVertexArrays(1, &ProxyVao);
		glDeleteBuffers(1, &ProxyVbo);
		glDeleteBuffers(1, &ProxyIbo);
		ProxyVao = ProxyVbo = ProxyIbo = 0;
	}
	for (FGLProgram& P : SceneProgram)
	{
		P.Release();
	}
	SkyProgram.Release();
}

// Builds a flat grid over the whole screen in normalised device coordinates, shared by the sky,
// the vignette, the layer copy and the full-screen case of the moving shadows. It has 33 by 19 =
// 627 vertices and 32 * 18 * 6 = 3456 indices, so 16-bit indices are ample.
void FGLScenePass::BuildScreenGrid()
{
	constexpr int Cols = 32, Rows = 18;
	std::vector<float> Ndc;
	for (int y = 0; y <= Rows; ++y)
	{
		for (int x = 0; x <= Cols; ++x)
		{
			Ndc.push_back(float(x) / Cols * 2.f - 1.f);
			Ndc.push_back(float(y) / Rows * 2.f - 1.f);
		}
	}
	std::vector<uint16_t> Idx;
	for (int y = 0; y < Rows; ++y)
	{
		for (int x = 0; x < Cols; ++x)
		{
			// A row holds Cols + 1 = 33 vertices, so the cell at x = 0, y = 1 has A = 33, B = 34,
			// C = 66 and D = 67. Its triangles 33, 34, 67 and 33, 67, 66 both run
			// counter-clockwise.
			const uint16_t A = uint16_t(y * (Cols + 1) + x), B = uint16_t(A + 1), C = uint16_t(A + Cols + 1), D = uint16_t(C + 1);
			const uint16_t Tri[6] = { A, B, D, A, D, C };
			Idx.insert(Idx.end(), Tri, Tri + 6);
		}
	}
	glGenVertexArrays(1, &GridVao);
	glGenBuffers(1, &GridVbo);
	glGenBuffers(1, &GridIbo);
	glBindVertexArray(GridVao);
	glBindBuffer(GL_ARRAY_BUFFER, GridVbo);
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Ndc.size() * sizeof(float)), Ndc.data(), GL_STATIC_DRAW);
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GridIbo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Idx.size() * sizeof(uint16_t)), Idx.data(), GL_STATIC_DRAW);
	glBindVertexArray(0);
	GridIndexCount = GLsizei(Idx.size());
}

// Builds the box that stands in for small moving instances in the shadow pass. DrawItems stretches
// it to the mesh's bounds through the box minimum and size uniforms, and DrawInstanceRun counts on
// its 36 indices of 32 bits.
void FGLScenePass::BuildProxyBox()
{
	// The unit cube's corners and its twelve triangles (the shadow pass draws
	// both faces, so the winding does not matter).
	float Corners[8 * 3];
	// The bits of i are the corner's coordinates, x lowest: corner 5 is binary 101, so x = 1, y =
	// 0, z = 1. The face list below depends on this numbering.
	for (int i = 0; i < 8; ++i)
	{
		Corners[i * 3 + 0] = float(i & 1);
		Corners[i * 3 + 1] = float((i >> 1) & 1);
		Corners[i * 3 + 2] = float((i >> 2) & 1);
	}
	const uint32_t Faces[36] = { 0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1, 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5,
		7, 1, 7, 3 };
	glGenVertexArrays(1, &ProxyVao);
	glGenBuffers(1, &ProxyVbo);
	glGenBuffers(1, &ProxyIbo);
	glBindVertexArray(ProxyVao);
	glBindBuffer(GL_ARRAY_BUFFER, ProxyVbo);
	glBufferData(GL_ARRAY_BUFFER, sizeof(Corners), Corners, GL_STATIC_DRAW);
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ProxyIbo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(Faces), Faces, GL_STATIC_DRAW);
	// The per-instance attributes are enabled here without a buffer behind them. DrawInstanceRun
	// points them at the set being drawn before each draw, so this vertex array must not be drawn
	// without that step.
	for (GLuint a = 3; a <= 5; ++a)
	{
		glEnableVertexAttribArray(a);
		glVertexAttribDivisor(a, 1);
	}
	glBindVertexArray(0);
}

// Builds every program, buffer and shadow map the pass needs, and fixes the depth convention that
// later frames read from DepthMode. It stops at the first failure with the reason in OutError;
// what was made by then stays until Release.
bool FGLScenePass::Init(bool bReversedZ, std::string& OutError)
{
	DepthMode = bReversedZ ? EDepthMode::Reversed : EDepthMode::Conventional;
	const std::string SceneFsFull = GLSceneShaders::WithFinish(GLSceneShaders::WithVignette(GLSceneShaders::SceneFs).c_str());
	const std::string VignetteVsFull = GLSceneShaders::WithVignette(GLSceneShaders::VignetteVs);
	const std::string SkyVsFull = GLSceneShaders::WithFinish(GLSceneShaders::SkyVs);
	// The index is the variant: 0 plain, 1 instanced, 2 instanced boxes. DrawItems switches
	// between 1 and 2 by number, so the order of these tables must stay as it is.
	for (int v = 0; v < 3; ++v)
	{
		const char* const Defines[3] = { "", "#define INSTANCED 1\n", "#define INSTANCED 1\n#define PROXY 1\n" };
		const char* const Names[3] = { "shadow", "shadow (instanced)", "shadow (instanced boxes)" };
		if (!ShadowProgram[v].Build(Names[v], GLSceneShaders::ShadowVs, GLSceneShaders::ShadowFs, Defines[v]))
		{
			OutError = ShadowProgram[v].GetError();
			return false;
		}
		ShadowMvpLoc[v] = ShadowProgram[v].Uniform("uMvp");
	}
	ProxyBoxMinLoc = ShadowProgram[2].Uniform("uBoxMin");
	ProxyBoxSizeLoc = ShadowProgram[2].Uniform("uBoxSize");
	BuildProxyBox();
	for (int k = 0; k < 16; ++k)
	{
		// The program's index is a set of flags: 1 instanced, 2 shadowed, 4 for the capture of the
		// cached layer, 8 for drawing over that layer. DrawScene composes its index from the same
		// values, so the two must change together.
		const bool bInstanced = (k & 1) != 0, bShadowed = (k & 2) != 0, bRatio = (k & 4) != 0, bOver = (k & 8) != 0;
		// Skips indices 4, 5 and 12 to 15, which leaves ten programs. DrawScene cannot ask for
		// those: it adds 4 only along with 2, and 8 only when it does not capture.
		if ((bRatio && !bShadowed) || (bRatio && bOver))
		{
			continue;
		}
		const std::string Defines = std::string(bInstanced ? "#define INSTANCED 1\n" : "") +
			(bShadowed ? "#define SHADOWED 1\n" : "") + (bRatio ? "#define SHADOW_RATIO 1\n" : "") +
			(bOver ? "#define OVER_LAYER 1\n" : "");
		const std::string Name = std::string("scene") + (bInstanced ? " instanced" : "") + (bShadowed ? " shadowed" : "") +
			(bRatio ? " for the cached layer" : "") + (bOver ? " over the cached layer" : "");
		if (!SceneProgram[k].Build(Name.c_str(), GLSceneShaders::SceneVs, SceneFsFull.c_str(), Defines.c_str()))
		{
			OutError = SceneProgram[k].GetError();
			return false;
		}
		const GLuint S = SceneProgram[k].Get();
		FSceneUniforms& L = SceneLoc[k];
		// A uniform that a variant does not have gets location -1, which GL ignores when it is
		// set, so DrawScene can set most of them without asking which variant is in use.
		L.Mvp = glGetUniformLocation(S, "uMvp");
		L.NormalMat = glGetUniformLocation(S, "uNormalMat");
		L.ShadowModel = glGetUniformLocation(S, "uShadowModel");
		L.ShadowNormal = glGetUniformLocation(S, "uShadowNormal");
		L.ToSun = glGetUniformLocation(S, "uToSun");
		L.SunColor = glGetUniformLocation(S, "uSunColor");
		L.SkyColor = glGetUniformLocation(S, "uSkyColor");
		L.GroundColor = glGetUniformLocation(S, "uGroundColor");
		L.ShadowMap = glGetUniformLocation(S, "uShadowMap");
		L.MovingMap = glGetUniformLocation(S, "uMovingMap");
		L.Exposure = glGetUniformLocation(S, "uExposure");
		L.Vignette = glGetUniformLocation(S, "uVignette");
		L.Viewport = glGetUniformLocation(S, "uViewport");
	}
	if (!SkyProgram.Build("sky", SkyVsFull.c_str(), GLSceneShaders::ColorFs))
	{
		OutError = SkyProgram.GetError();
		return false;
	}
	if (!VignetteProgram.Build("vignette", VignetteVsFull.c_str(), GLSceneShaders::ColorFs))
	{
		OutError = VignetteProgram.GetError();
		return false;
	}
	VignetteLoc = VignetteProgram.Uniform("uVignette");
	if (!OverlayProgram.Build("moving shadows", GLSceneShaders::ShadowOverlayVs,
			GLSceneShaders::WithFinish(GLSceneShaders::WithVignette(GLSceneShaders::ShadowOverlayFs).c_str()).c_str()))
	{
		OutError = OverlayProgram.GetError();
		return false;
	}
	if (!LayerCopyProgram.Build("cached layer copy", VignetteVsFull.c_str(), GLSceneShaders::LayerCopyFs))
	{
		OutError = LayerCopyProgram.GetError();
		return false;
	}
	LayerCopyLayerLoc = LayerCopyProgram.Uniform("uLayer");
	LayerCopyDepthLoc = LayerCopyProgram.Uniform("uLayerDepth");
	LayerCopyVignetteLoc = LayerCopyProgram.Uniform("uVignette");
	OverlayLoc.MapPoint = OverlayProgram.Uniform("uMapPoint");
	OverlayLoc.Ambient = OverlayProgram.Uniform("uAmbient");
	OverlayLoc.Sun = OverlayProgram.Uniform("uSun");
	OverlayLoc.Exposure = OverlayProgram.Uniform("uExposure");
	OverlayLoc.WorkMap = OverlayProgram.Uniform("uWorkMap");
	OverlayLoc.Viewport = OverlayProgram.Uniform("uViewport");
	OverlayLoc.Vignette = OverlayProgram.Uniform("uVignette");
	BuildScreenGrid();
	// The buffer has no storage yet; DrawMovingShadows allocates it when it has rectangles. The
	// vertex array refers to the buffer by name, so giving the buffer new storage later leaves
	// this setup valid.
	glGenVertexArrays(1, &OverlayVao);
	glGenBuffers(1, &OverlayVbo);
	glBindVertexArray(OverlayVao);
	glBindBuffer(GL_ARRAY_BUFFER, OverlayVbo);
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
	glBindVertexArray(0);
	const GLuint K = SkyProgram.Get();
	SkyDepthLoc = glGetUniformLocation(K, "uSkyDepth");
	SkyLoc.Forward = glGetUniformLocation(K, "uForward");
	SkyLoc.Right = glGetUniformLocation(K, "uRight");
	SkyLoc.Up = glGetUniformLocation(K, "uUp");
	SkyLoc.TanX = glGetUniformLocation(K, "uTanX");
	SkyLoc.TanY = glGetUniformLocation(K, "uTanY");
	SkyLoc.ToSun = glGetUniformLocation(K, "uToSun");
	SkyLoc.SunColor = glGetUniformLocation(K, "uSunColor");
	SkyLoc.Zenith = glGetUniformLocation(K, "uZenith");
	SkyLoc.Horizon = glGetUniformLocation(K, "uHorizon");
	SkyLoc.Ground = glGetUniformLocation(K, "uGround");
	SkyLoc.Exposure = glGetUniformLocation(K, "uExposure");


	bool bComplete = true;
	// Two maps of one format and size: the first keeps the casters that stay put, the second is
	// the work map for moving ones. GL copies depth between framebuffers only when their formats
	// match, which the blit in DrawMovingCasters relies on.
	for (int m = 0; m < 2; ++m)
	{
		GLuint& Texture = m == 0 ? ShadowTexture : WorkShadowTexture;
		GLuint& Fbo = m == 0 ? ShadowFbo : WorkShadowFbo;
		glGenTextures(1, &Texture);
		glBindTexture(GL_TEXTURE_2D, Texture);
		glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32F, ShadowMapSize, ShadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		// With comparison on, a look-up returns the outcome of the depth test instead of the
		// depth, and linear filtering blends the outcomes of neighbouring texels. A point no
		// farther from the sun than the stored caster counts as lit.
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
		glBindTexture(GL_TEXTURE_2D, 0);
		glGenFramebuffers(1, &Fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Texture, 0);
		// The framebuffer has depth alone. In GL 3.3 it would be incomplete if it still named a
		// colour buffer to draw to or read from.
		glDrawBuffer(GL_NONE);
		glReadBuffer(GL_NONE);
		bComplete = bComplete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
		glBindFramebuffer(GL_FRAMEBUFFER, 0);
	}
	if (!bComplete)
	{
		OutError = "the shadow map framebuffer is incomplete";
		return false;
	}
	// GL keeps an error until it is read, so this one check covers the calls above, among them a
	// texture allocation that ran out of memory.
	const GLenum Err = DrainGLErrors();
	if (Err != GL_NO_ERROR)
	{
		OutError = "GL error " + std::to_string(Err) + " while creating the scene resources";
		return false;
	}
	return true;
}

// Starts a frame and must come before the Add calls: they make their boxes relative to this view's
// eye, and the cleared list would lose anything added earlier. The frame number it advances is
// what the change clocks and the per-mesh triangle tallies compare with.
void FGLScenePass::BeginFrame(const FViewSetup& InView, const FSceneLighting& InLighting, const FScenePost& InPost)
{
	View = InView;
	Lighting = InLighting;
	Post = InPost;
	Items.clear();
	Stats = FSceneStats();
	++FrameIndex;
}

// Makes the next frames start as if none had been drawn, while keeping the textures. The static
// shadow map is redrawn at the next use, the layer again waits for two equal frames, and the work
// map is cleared whole because its contents no longer count as known.
void FGLScenePass::ForgetFrames()
{
	bShadowValid = false;
	LastShadowKey = 0;
	bLayerValid = false;
	LayerKey = PreviousLayerKey = 0;
	bWorkMapAlone = false;
}

// Tells whether a mesh or set counts as moving this frame. A placement hash that differs from the
// stored one marks the clock; uploads of new geometry or instances mark the same clock, so the
// answer covers changes of shape too. The hash is kept per mesh or set, so it describes one
// placement a frame. Zero stands for not placed yet.
bool FGLScenePass::MarkChanged(FChangeClock& Change, uint64_t& StoredHash, const FModelTransform& Model)
{
	uint64_t Hash = 0x2545f4914f6cdd1dull;
	for (const auto& Row : Model.Rows)
	{
		for (double V : Row)
		{
			Hash = HashMixDouble(Hash, V);
		}
	}
	if (Hash != StoredHash)
	{
		// The first placement is no move.
		if (StoredHash != 0)
		{
			Change.Mark(FrameIndex);
		}
		StoredHash = Hash;
	}
	return Change.IsMoving(FrameIndex);
}

// Lists a mesh for this frame. An id out of range, a released slot or a mesh without indices is
// passed over silently, so a caller may add a mesh before its first upload.
void FGLScenePass::AddMesh(int32_t MeshId, const FModelTransform& Model, bool bCastShadow)
{
	if (MeshId < 0 || MeshId >= int32_t(Meshes.size()) || !Meshes[size_t(MeshId)].bUsed ||
		Meshes[size_t(MeshId)].IndexCount == 0)
	{
		return;
	}
	FMesh& M = Meshes[size_t(MeshId)];
	FDrawItem Item;
	Item.bDynamic = MarkChanged(M.Change, M.ModelHash, Model);
	Item.Mesh = MeshId;
	Item.Set = -1;
	Item.Model = Model;
	Item.bCastShadow = bCastShadow;
	Item.bHasBounds = M.bHasBounds;
	// The box is made relative to the eye from double-precision placements, so it keeps its
	// precision far from the world's origin, where floats are coarse.
	TransformBoxD(Model.Rows, View.Eye, M.Min, M.Max, Item.WorldMin, Item.WorldMax);
	Items.push_back(Item);
}

// Lists an instance set for this frame, as one item with one box. bMoving lets the caller declare
// it moving even when nothing here has seen it change.
void FGLScenePass::AddInstances(int32_t SetId, const FModelTransform& Model, bool bCastShadow, bool bMoving)
{
	if (SetId < 0 || SetId >= int32_t(Sets.size()) || !Sets[size_t(SetId)].bUsed)
	{
		return;
	}
	FInstanceSet& S = Sets[size_t(SetId)];
	// A new upload of the mesh empties the clusters of its sets, since their boxes came from the
	// old shape. Such a set is left out until its instances are uploaded again.
	if (S.Count == 0 || S.Clusters.empty() || Meshes[size_t(S.Mesh)].IndexCount == 0)
	{
		return;
	}
	FDrawItem Item;
	// MarkChanged has to come first: the later terms would otherwise cut the evaluation short, the
	// stored hash would go stale, and the set would seem to move once more when they turn false.
	Item.bDynamic =
		MarkChanged(S.Change, S.ModelHash, Model) || Meshes[size_t(S.Mesh)].Change.IsMoving(FrameIndex) || bMoving;
	Item.Mesh = S.Mesh;
	Item.Set = SetId;
	Item.Model = Model;
	Item.bCastShadow = bCastShadow;
	Item.bHasBounds = true;
	float Mn[3] = { 3.0e38f, 3.0e38f, 3.0e38f }, Mx[3] = { -3.0e38f, -3.0e38f, -3.0e38f };
	// The clusters' boxes are joined in the component's space and transformed once. The result can
	// be larger than the instances need but not smaller, so culling by it loses nothing visible.
	for (const FCluster& C : S.Clusters)
	{
		for (int k = 0; k < 3; ++k)
		{
			Mn[k] = std::min(Mn[k], C.Min[k]);
			Mx[k] = std::max(Mx[k], C.Max[k]);
		}
	}
	TransformBoxD(Model.Rows, View.Eye, Mn, Mx, Item.WorldMin, Item.WorldMax);
	Items.push_back(Item);
}

// Fits the sun's map to the view and the scene. The result says whether the static map has to be
// drawn, not whether there are shadows: it is false when nothing has bounds, when the fit is
// invalid and when the map can be reused. The caller tells these apart by the validity of OutFit.
bool FGLScenePass::FitShadow(FShadowFit& OutFit)
{
	// The scene's bounds (eye-relative) limit the receivers and the casters.
	float SMin[3] = { 3.0e38f, 3.0e38f, 3.0e38f }, SMax[3] = { -3.0e38f, -3.0e38f, -3.0e38f };
	bool bAny = false;
	for (const FDrawItem& I : Items)
	{
		if (!I.bHasBounds)
		{
			continue;
		}
		bAny = true;
		for (int k = 0; k < 3; ++k)
		{
			SMin[k] = std::min(SMin[k], I.WorldMin[k]);
			SMax[k] = std::max(SMax[k], I.WorldMax[k]);
		}
	}
	OutFit = FShadowFit();
	if (!bAny)
	{
		return false;
	}
	OutFit = FitSunShadow(View, Lighting, SMin, SMax, DepthMode, ShadowMapSize);
	if (!OutFit.IsValid())
	{
		return false;
	}
	// The key of the static map: region, light, and every caster that stays
	// put, with its revision. A caster that starts to move leaves the set
	// (and so redraws the map once); one that came to rest joins it.
	uint64_t Key = OutFit.RegionKey(0x51ed270b27d0f3a5ull);
	// The reductions change what casts.
	Key = HashMix(Key, uint64_t(Reduction.bLevels) | uint64_t(Reduction.bCullTiny) << 1 | uint64_t(Reduction.bCullDownFaces) << 2);
	for (const FDrawItem& I : Items)
	{
		if (!I.bCastShadow || I.bDynamic)
		{
			continue;
		}
		// The id fills the low 32 bits and the revision the high ones, so an upload into the same
		// slot changes the key. Below, a plain mesh gets 0xffffffff in place of a set, a value
		// that no set id, being a non-negative 32-bit integer, can take.
		Key = HashMix(Key, uint64_t(uint32_t(I.Mesh)) | (uint64_t(Meshes[size_t(I.Mesh)].Revision) << 32));
		Key = HashMix(Key, I.Set < 0 ? 0xffffffffull : (uint64_t(uint32_t(I.Set)) | (uint64_t(Sets[size_t(I.Set)].Revision) << 32)));
		for (const auto& Row : I.Model.Rows)
		{
			for (double V : Row)
			{
				Key = HashMixDouble(Key, V);
			}
		}
	}
	const bool bReuse = bCacheShadows && bShadowValid && Key == LastShadowKey;
	// Stored even when the map is redrawn or caching is off, because StaticLayerKey reads it later
	// in the same frame to stand for the map's contents.
	LastShadowKey = Key;
	return !bReuse;
}

// Draws the listed items into the framebuffer bound on entry. Shadows come first because the
// layer's key depends on them; whether the layer holds then decides what the work map must
// contain, so the moving casters follow that decision, and the main draws come last.
void FGLScenePass::Render()
{
	// At least one pixel each way, so that the aspect ratio and the layer's textures stay defined
	// for a view of no size.
	const int32_t W = std::max(View.ViewportWidth, 1), H = std::max(View.ViewportHeight, 1);
	GLint TargetFbo = 0;
	// The shadow and layer passes bind framebuffers of their own, so the target is remembered here
	// to be bound again.
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &TargetFbo);

	const FMat4f Rot = MakeViewRotation(View);
	const FMat4f Proj = MakeProjection(View, DepthMode);
	const FMat4f ViewProj = FMat4f::Multiply(Proj, Rot);
	const FFrustum Frustum = FFrustum::FromMatrix(ViewProj, DepthMode);
	const FFootprint ViewFoot = MakeViewFootprint(View, W);
	const FSceneLightTerms Terms = ComputeLightTerms(Lighting, Post);

	FShadowState Shadow = RenderShadows(TargetFbo);

	// The still-camera cache: a view unchanged for a frame is captured, then
	// copied while it holds.
	bool bFromLayer = false;
	if (Reduction.bStaticCache)
	{
		const uint64_t Key = StaticLayerKey(Shadow);
		const bool bHolds = bLayerValid && Key == LayerKey && LayerW == W && LayerH == H;
		// A key must be seen twice before it is captured. If the camera stops in frame 10, that
		// frame is drawn directly, frame 11 has the key of frame 10 and captures the layer, and
		// frame 12 just copies it. A camera in constant motion thus pays for no captures.
		if (!bHolds && Key == PreviousLayerKey && EnsureStaticLayer(W, H))
		{
			glBindFramebuffer(GL_FRAMEBUFFER, LayerFbo);
			BeginMainPass(W, H);
			// BeginMainPass clears the colour targets only without a sky, and then to an alpha of
			// 1. The map-point target needs zero in all four components either way, so it is
			// cleared by its place in LayerBuffers, 2.
			const float NoPoint[4] = {0.f, 0.f, 0.f, 0.f};
			glClearBufferfv(GL_COLOR, 2, NoPoint);
			// What stays put, with the shadows of what stays put only.
			DrawScene(Shadow, ShadowTexture, Terms, Frustum, ViewProj, ViewFoot, 0, true);
			if (Lighting.bSky)
			{
				// Into the colour alone: the sky's pixels keep no point in the map.
				const GLenum ColourOnly = GL_COLOR_ATTACHMENT0;
				glDrawBuffers(1, &ColourOnly);
				DrawSky(Terms, W, H);
				// The list of draw buffers belongs to the framebuffer, and EnsureStaticLayer sets
				// it just once, when it makes the layer. Left at one, the next capture would not
				// write the light terms.
				glDrawBuffers(4, LayerBuffers);
			}
			LayerKey = Key;
			bLayerValid = true;
			Stats.bStaticLayerCaptured = true;
		}
		PreviousLayerKey = Key;
		// Asked again after the capture, so a layer captured in this frame is already used in it.
		bFromLayer = bLayerValid && Key == LayerKey && LayerW == W && LayerH == H;
	}
	else
	{
		bLayerValid = false;
		PreviousLayerKey = 0;
	}
	DrawMovingCasters(Shadow, bFromLayer, TargetFbo);

	if (bFromLayer)
	{
		// A capture leaves the layer's framebuffer bound, and the shadow passes leave the viewport
		// at the map's size, so both are set again.
		glBindFramebuffer(GL_FRAMEBUFFER, GLuint(TargetFbo));
		glViewport(0, 0, W, H);
		CopyLayer();
		// Sampled differs from the static map only if DrawMovingCasters drew this frame. Without
		// moving casters the layer's own shadows are complete.
		if (Shadow.bShadow && Shadow.Sampled != ShadowTexture)
		{
			DrawMovingShadows(Shadow, Terms, ViewProj, W, H);
		}
		glDisable(GL_BLEND);
		// CopyLayer leaves a depth test that passes everything, and the overlay turns depth writes
		// off. Moving items need the normal test again to be hidden by the copied depth of the
		// layer.
		SetMainPassDepth();
		DrawScene(Shadow, ShadowTexture, Terms, Frustum, ViewProj, ViewFoot, 1, false, true);
		Stats.bStaticLayerCached = true;
	}
	else
	{
		BeginMainPass(W, H);
		DrawScene(Shadow, Shadow.Sampled, Terms, Frustum, ViewProj, ViewFoot, -1, false);
		if (Lighting.bSky)
		{
			DrawSky(Terms, W, H);
		}
	}
	glDisable(GL_DEPTH_TEST);
	// With the layer, the copy, the overlay and the programs drawn over it already take the
	// vignette as a uniform, so this pass would darken the frame twice.
	if (Post.VignetteIntensity > 0.f && !bFromLayer)
	{
		DrawVignette();
	}
	EndMainPass();
}

// Hashes what the layer's picture depends on, so equal keys let the picture be reused. A new
// setting that alters how resting items look has to be added here, or the layer would go on
// showing the old look.
uint64_t FGLScenePass::StaticLayerKey(const FShadowState& Shadow) const
{
	uint64_t Key = 0x6a09e667f3bcc909ull;
	for (double E : View.Eye)
	{
		Key = HashMixDouble(Key, E);
	}
	const FVec3f* Axes[3] = { &View.Forward, &View.Right, &View.Up };
	for (const FVec3f* A : Axes)
	{
		Key = HashMixDouble(HashMixDouble(HashMixDouble(Key, A->X), A->Y), A->Z);
	}
	const float ViewFloats[4] = { View.OrthoWidth, View.FieldOfViewDegrees, View.NearPlane, View.FarPlane };
	for (float F : ViewFloats)
	{
		Key = HashMixDouble(Key, F);
	}
	// Bit 0 is the projection, the width starts at bit 1 and the height at bit 32. A perspective
	// view of 1920 x 1080 gives 3840 in the low half and 1080 in the high half, so the fields do
	// not overlap.
	Key = HashMix(Key, uint64_t(View.bOrthographic) | uint64_t(uint32_t(View.ViewportWidth)) << 1 |
		uint64_t(uint32_t(View.ViewportHeight)) << 32);
	const float LightFloats[12] = { Lighting.SunDirection.X, Lighting.SunDirection.Y, Lighting.SunDirection.Z,
		Lighting.SunColor[0], Lighting.SunColor[1], Lighting.SunColor[2], Lighting.SunIntensity, Lighting.SkyIntensity,
		Lighting.LowerHemisphere[0], Lighting.LowerHemisphere[1], Lighting.LowerHemisphere[2], Lighting.ShadowDistance };
	for (float F : LightFloats)
	{
		Key = HashMixDouble(Key, F);
	}
	Key = HashMix(Key, uint64_t(Lighting.bSky) | uint64_t(Lighting.bShadows) << 1 | uint64_t(Shadow.bShadow) << 2 |
		uint64_t(Reduction.bLevels) << 3 | uint64_t(Reduction.bCullTiny) << 4 | uint64_t(Reduction.bCullDownFaces) << 5 |
		uint64_t(DepthMode == EDepthMode::Reversed) << 6 | uint64_t(Reduction.bCullFacingAway) << 7);
	// Exposure is part of the captured colour. The vignette's strength is left out, as it is
	// applied when the layer is copied.
	Key = HashMixDouble(Key, Post.ExposureBias);
	// The static shadow map, as its own key tells.
	Key = HashMix(Key, Shadow.bShadow ? LastShadowKey : 0);
	// Everything that stays put, in the order it was listed.
	for (const FDrawItem& I : Items)
	{
		// Moving items are not in the layer, so their motion must not spoil it. An item that
		// starts or stops moving changes the key by leaving or joining this list.
		if (I.bDynamic)
		{
			continue;
		}
		Key = HashMix(Key, uint64_t(uint32_t(I.Mesh)) | (uint64_t(Meshes[size_t(I.Mesh)].Revision) << 32));
		Key = HashMix(Key, I.Set < 0 ? 0xffffffffull : (uint64_t(uint32_t(I.Set)) | (uint64_t(Sets[size_t(I.Set)].Revision) << 32)));
		Key = HashMix(Key, uint64_t(I.bCastShadow));
		for (const auto& Row : I.Model.Rows)
		{
			for (double V : Row)
			{
				Key = HashMixDouble(Key, V);
			}
		}
	}
	return Key;
}

// Makes the layer's textures for this size, or keeps them if they fit. Making them anew goes
// through ReleaseStaticLayer, which also marks the old picture invalid. False means the driver
// refused the framebuffer and nothing is kept.
bool FGLScenePass::EnsureStaticLayer(int32_t W, int32_t H)
{
	if (LayerFbo && LayerW == W && LayerH == H)
	{
		return true;
	}
	ReleaseStaticLayer();
	glGenFramebuffers(1, &LayerFbo);
	glGenTextures(1, &LayerColor);
	glGenTextures(1, &LayerAmbient);
	glGenTextures(1, &LayerSun);
	glGenTextures(1, &LayerMapPoint);
	glGenTextures(1, &LayerDepth);
	AllocNearestTexture(LayerColor, GL_RGBA8, W, H, GL_RGBA, GL_UNSIGNED_BYTE);
	// The light terms at half precision: a part in 2,000, well inside a step
	// of the 8-bit frame once tonemapped.
	AllocNearestTexture(LayerAmbient, GL_RGBA16F, W, H, GL_RGBA, GL_HALF_FLOAT);
	AllocNearestTexture(LayerSun, GL_RGBA16F, W, H, GL_RGBA, GL_HALF_FLOAT);
	// Full floats for the position in the sun's map: between 0.5 and 1 a half float moves in steps
	// of 1/2048, which would be a whole texel in a map 2048 wide.
	AllocNearestTexture(LayerMapPoint, GL_RGBA32F, W, H, GL_RGBA, GL_FLOAT);
	// The format of the frame's own depth buffer, so that it copies across.
	if (DepthMode == EDepthMode::Reversed)
	{
		AllocNearestTexture(LayerDepth, GL_DEPTH_COMPONENT32F, W, H, GL_DEPTH_COMPONENT, GL_FLOAT);
	}
	else
	{
		AllocNearestTexture(LayerDepth, GL_DEPTH_COMPONENT24, W, H, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT);
	}
	glBindTexture(GL_TEXTURE_2D, 0);
	glBindFramebuffer(GL_FRAMEBUFFER, LayerFbo);
	// The attachment numbers follow the order of LayerBuffers, not that of the textures' creation:
	// the map point is 2 and the sun light 3. Render clears the map point by that number.
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, LayerColor, 0);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, LayerAmbient, 0);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_TEXTURE_2D, LayerMapPoint, 0);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT3, GL_TEXTURE_2D, LayerSun, 0);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, LayerDepth, 0);
	glDrawBuffers(4, LayerBuffers);
	const bool bComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	if (!bComplete)
	{
		ReleaseStaticLayer();
		return false;
	}
	LayerW = W;
	LayerH = H;
	return true;
}

void FGLScenePass::ReleaseStaticLayer()
{
	if (LayerFbo)
	{
		glDeleteFramebuffers(1, &LayerFbo);
		glDeleteTextures(1, &LayerColor);
		glDeleteTextures(1, &LayerAmbient);
		glDeleteTextures(1, &LayerSun);
		glDeleteTextures(1, &LayerMapPoint);
		glDeleteTextures(1, &LayerDepth);
	}
	LayerFbo = LayerColor = LayerAmbient = LayerSun = LayerMapPoint = LayerDepth = 0;
	LayerW = LayerH = 0;
	bLayerValid = false;
}

// Finds the parts of the screen where a moving caster's shadow can fall and leaves them in
// OverlayRects as triangles. False means no bound could be found and the whole screen must be
// covered; true with an empty list means no shadow can be seen.
bool FGLScenePass::BuildShadowRects(const FShadowState& Shadow, const FVec3f& ToSun, const FMat4f& ViewProj, int32_t W, int32_t H)
{
	// A shadow falls away from the sun, from the caster down to the lowest
	// point of the scene at the most: each caster's box, grown by the reach of
	// the shadow's filter and normal offset, swept that far, bounds it.
	OverlayRects.clear();
	// The sweep below divides by the sun's height, and at 0.05 a caster 10 units above the floor
	// is already swept 200 units. Written as a negation, the test also refuses a value that is not
	// a number.
	if (!(ToSun.Z > 0.05f))
	{
		return false;
	}
	// The rectangles mark cells of the screen, drawn as runs along each row:
	// overlapping shadows are shaded once.
	const int32_t CellsX = (W + OverlayCell - 1) / OverlayCell, CellsY = (H + OverlayCell - 1) / OverlayCell;
	OverlayCells.assign(size_t(CellsX) * size_t(CellsY), 0);
	float FloorZ = 3.0e38f;
	for (const FDrawItem& I : Items)
	{
		FloorZ = I.bHasBounds ? std::min(FloorZ, I.WorldMin[2]) : FloorZ;
	}
	// A moving caster darkens the map's texels whose centres it covers, and
	// a filtered look-up reads the texels within one of its point: a receiver
	// farther than that (at most 1.42 texels) from the caster's path of light
	// is not touched.
	const float Reach = Shadow.Fit.TexelWorld * 1.5f;
	auto AddBox = [&](const float Min[3], const float Max[3])
	{
		float Lo[3], Hi[3];
		for (int k = 0; k < 3; ++k)
		{
			Lo[k] = Min[k] - Reach;
			Hi[k] = Max[k] + Reach;
		}
		// The distance along the light at which the box's top reaches the floor. With a top at 12,
		// a floor at 2 and ToSun.Z of 0.5 the sweep is 20, which lowers the box by 20 * 0.5 = 10.
		const float Sweep = std::max(Hi[2] - FloorZ, 0.f) / ToSun.Z;
		const float Away[3] = { -ToSun.X * Sweep, -ToSun.Y * Sweep, -ToSun.Z * Sweep };
		float X0 = 3.0e38f, Y0 = 3.0e38f, X1 = -3.0e38f, Y1 = -3.0e38f;
		// The first eight points are the box's corners, the next eight the same corners at the end
		// of the sweep. The swept volume is convex, so the extent of these 16 on the screen bounds
		// all of it.
		for (int c = 0; c < 16; ++c)
		{
			const float S = c >= 8 ? 1.f : 0.f;
			const float P[4] = { ((c & 1) ? Hi[0] : Lo[0]) + Away[0] * S, ((c & 2) ? Hi[1] : Lo[1]) + Away[1] * S,
				((c & 4) ? Hi[2] : Lo[2]) + Away[2] * S, 1.f };
			float Clip[4];
			ViewProj.Transform(P, Clip);
			// A corner at or behind the eye has no usable place on the screen, since dividing by
			// its w would mirror it. The caller then covers the whole screen.
			if (!(Clip[3] > 1e-6f))
			{
				return false;
			}
			X0 = std::min(X0, Clip[0] / Clip[3]);
			X1 = std::max(X1, Clip[0] / Clip[3]);
			Y0 = std::min(Y0, Clip[1] / Clip[3]);
			Y1 = std::max(Y1, Clip[1] / Clip[3]);
		}
		if (X1 < -1.f || Y1 < -1.f || X0 > 1.f || Y0 > 1.f)
		{
			return true;
		}
		// To pixels, a pixel more each side, then to cells.
		X0 = std::max(X0, -1.f);
		Y0 = std::max(Y0, -1.f);
		X1 = std::min(X1, 1.f);
		Y1 = std::min(Y1, 1.f);
		// For a width of 1000, an X0 of -0.5 falls on pixel 250 and is widened to 249; an X1 of
		// 0.5 falls on 750 and becomes 751. The limits 0 and W - 1 keep the cell indices inside
		// the grid.
		const int32_t C0 = std::max(int32_t(std::floor((X0 + 1.f) * 0.5f * float(W))) - 1, 0) / OverlayCell;
		const int32_t C1 = std::min(int32_t(std::ceil((X1 + 1.f) * 0.5f * float(W))) + 1, W - 1) / OverlayCell;
		const int32_t R0 = std::max(int32_t(std::floor((Y0 + 1.f) * 0.5f * float(H))) - 1, 0) / OverlayCell;
		const int32_t R1 = std::min(int32_t(std::ceil((Y1 + 1.f) * 0.5f * float(H))) + 1, H - 1) / OverlayCell;
		for (int32_t R = R0; R <= R1; ++R)
		{
			std::fill_n(
				OverlayCells.begin() + size_t(R) * size_t(CellsX) + size_t(C0), size_t(C1 - C0 + 1), uint8_t(1));
		}
		return true;
	};
	for (const FDrawItem& I : Items)
	{
		if (!I.bCastShadow || !I.bDynamic)
		{
			continue;
		}
		if (I.Set < 0)
		{
			if (!AddBox(I.WorldMin, I.WorldMax))
			{
				return false;
			}
			continue;
		}
		const FInstanceSet& S = Sets[size_t(I.Set)];
		const FMesh& M = Meshes[size_t(S.Mesh)];
		float Mn[3], Mx[3], WMn[3], WMx[3];
		// Local holds a copy of the instances for small sets and is empty for large ones. Sets
		// without instances are not listed, so equal sizes mean that the copy is there.
		if (S.Local.size() == S.Count)
		{
			// Small sets: instance by instance, leaving out those the shadow
			// pass leaves out (parked out of sight, or below half a texel).
			const float ModelScale = MaxAxisScale(I.Model.Rows);
			for (const FInstanceTransform& T : S.Local)
			{
				const float Scale = MaxAxisScale(T.Rows) * ModelScale;
				if (!(Scale >= MinInstanceScale) || M.Radius * Scale < MinProjectedRadius * Shadow.Fit.TexelWorld)
				{
					continue;
				}
				// Two steps: the mesh's box into the component's space, then relative to the eye.
				// Each step boxes the turned box again, so the result can only grow.
				TransformBox(T.Rows, M.Min, M.Max, Mn, Mx);
				TransformBoxD(I.Model.Rows, View.Eye, Mn, Mx, WMn, WMx);
				if (!AddBox(WMn, WMx))
				{
					return false;
				}
			}
			continue;
		}
		for (const FCluster& C : S.Clusters)
		{
			TransformBoxD(I.Model.Rows, View.Eye, C.Min, C.Max, WMn, WMx);
			if (!AddBox(WMn, WMx))
			{
				return false;
			}
		}
	}
	for (int32_t R = 0; R < CellsY; ++R)
	{
		const uint8_t* Row = &OverlayCells[size_t(R) * size_t(CellsX)];
		// Joins neighbouring marked cells of a row into one rectangle: cells 3, 4 and 5 give one
		// from the left edge of 3 to the right edge of 5. The far edges are cut at the screen's
		// edge, since the last cell may reach past it.
		for (int32_t C = 0; C < CellsX;)
		{
			if (!Row[C])
			{
				++C;
				continue;
			}
			const int32_t Begin = C;
			while (C < CellsX && Row[C])
			{
				++C;
			}
			const float X0 = float(Begin * OverlayCell) / float(W) * 2.f - 1.f;
			const float X1 = std::min(float(C * OverlayCell) / float(W), 1.f) * 2.f - 1.f;
			const float Y0 = float(R * OverlayCell) / float(H) * 2.f - 1.f;
			const float Y1 = std::min(float((R + 1) * OverlayCell) / float(H), 1.f) * 2.f - 1.f;
			const float Corners[12] = {X0, Y0, X1, Y0, X1, Y1, X0, Y0, X1, Y1, X0, Y1};
			OverlayRects.insert(OverlayRects.end(), Corners, Corners + 12);
		}
	}
	return true;
}

// Shades the copied layer again where moving casters may darken it, from the light terms and map
// points kept at the capture and the work map drawn this frame. It writes no depth, so the layer's
// depth stays for the moving items drawn next.
void FGLScenePass::DrawMovingShadows(
	const FShadowState& Shadow, const FSceneLightTerms& Terms, const FMat4f& ViewProj, int32_t W, int32_t H)
{
	const bool bRects = BuildShadowRects(Shadow, Terms.ToSun, ViewProj, W, H);
	if (bRects && OverlayRects.empty())
	{
		return;
	}
	glDisable(GL_DEPTH_TEST);
	glDepthMask(GL_FALSE);
	glDisable(GL_CULL_FACE);
	glDisable(GL_BLEND);
	glUseProgram(OverlayProgram.Get());
	glActiveTexture(GL_TEXTURE2);
	glBindTexture(GL_TEXTURE_2D, LayerMapPoint);
	glActiveTexture(GL_TEXTURE5);
	glBindTexture(GL_TEXTURE_2D, LayerAmbient);
	glActiveTexture(GL_TEXTURE3);
	glBindTexture(GL_TEXTURE_2D, LayerSun);
	glActiveTexture(GL_TEXTURE4);
	glBindTexture(GL_TEXTURE_2D, Shadow.Sampled);
	glActiveTexture(GL_TEXTURE0);
	// These numbers repeat the texture units bound above: map point 2, ambient 5, sun 3, work map
	// 4. Change them as pairs.
	glUniform1i(OverlayLoc.MapPoint, 2);
	glUniform1i(OverlayLoc.Ambient, 5);
	glUniform1i(OverlayLoc.Sun, 3);
	glUniform1i(OverlayLoc.WorkMap, 4);
	glUniform2f(OverlayLoc.Viewport, float(W), float(H));
	glUniform1f(OverlayLoc.Vignette, VignetteStrength());
	glUniform1f(OverlayLoc.Exposure, Terms.Exposure);
	if (bRects)
	{
		// Only where a moving shadow can fall: the rest of the screen keeps
		// the layer's pixels, which the overlay would leave as they are.
		const size_t Bytes = OverlayRects.size() * sizeof(float);
		glBindVertexArray(OverlayVao);
		glBindBuffer(GL_ARRAY_BUFFER, OverlayVbo);
		// The storage grows to the largest size needed so far and does not shrink. Asking for it
		// anew with no data lets the driver hand out fresh memory instead of waiting for an
		// earlier draw that still reads the old.
		OverlayVboBytes = std::max(OverlayVboBytes, Bytes);
		glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(OverlayVboBytes), nullptr, GL_STREAM_DRAW);
		glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(Bytes), OverlayRects.data());
		glDrawArrays(GL_TRIANGLES, 0, GLsizei(OverlayRects.size() / 2));
	}
	else
	{
		glBindVertexArray(GridVao);
		glDrawElements(GL_TRIANGLES, GridIndexCount, GL_UNSIGNED_SHORT, nullptr);
	}
	glBindVertexArray(0);
	// The layer's textures and the work map are drawn into in other frames, so no texture unit
	// keeps them bound.
	for (GLenum Unit : {GL_TEXTURE2, GL_TEXTURE3, GL_TEXTURE4, GL_TEXTURE5})
	{
		glActiveTexture(Unit);
		glBindTexture(GL_TEXTURE_2D, 0);
	}
	glActiveTexture(GL_TEXTURE0);
}

// Draws casters into a shadow map: those at rest for Dynamic 0, the moving ones for 1. The map
// uses conventional depth, cleared to 1 and keeping the lesser, even when the main pass runs
// reversed, which matches the comparison set on the textures in Init. It leaves its framebuffer
// and viewport set for the caller to replace.
void FGLScenePass::DrawCasters(GLuint Fbo, bool bClear, int32_t Dynamic, const FFrustum& LightFrustum, const FMat4f& LightClip,
	const FFootprint& LightFoot)
{
	glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
	glViewport(0, 0, ShadowMapSize, ShadowMapSize);
	glEnable(GL_DEPTH_TEST);
	// Must precede the clear, which GL ignores for depth while depth writes are off.
	glDepthMask(GL_TRUE);
	glDepthFunc(GL_LESS);
	if (bClear)
	{
		glClearDepth(1.0);
		glClear(GL_DEPTH_BUFFER_BIT);
	}
	glDisable(GL_CULL_FACE); // thin city geometry casts from both sides
	// Pushes the stored depth a little away from the sun, more on slanted faces, so that a lit
	// surface does not shadow itself through rounding.
	glEnable(GL_POLYGON_OFFSET_FILL);
	glPolygonOffset(1.5f, 2.f);
	// Plain meshes, then instance sets. For sets drawn as boxes DrawItems changes to program 2 and
	// puts program 1 back, so it relies on program 1 being in use here.
	for (int v = 0; v < 2; ++v)
	{
		glUseProgram(ShadowProgram[v].Get());
		DrawItems(true, v == 1, LightFrustum, LightClip, 0, LightFoot, Dynamic);
	}
	glDisable(GL_POLYGON_OFFSET_FILL);
}

// Brings the static map up to date and describes this frame's shadows. The moving casters wait for
// DrawMovingCasters, since what the work map must hold depends on the layer. With shadows or the
// sun off, the map is marked invalid and is redrawn when they return.
FGLScenePass::FShadowState FGLScenePass::RenderShadows(GLint TargetFbo)
{
	FShadowState Shadow;
	Shadow.Sampled = ShadowTexture;
	if (!Lighting.bShadows || !(Lighting.SunIntensity > 0.f))
	{
		bShadowValid = false;
		return Shadow;
	}
	const bool bDraw = FitShadow(Shadow.Fit);
	Shadow.bShadow = Shadow.Fit.IsValid();
	for (const FDrawItem& I : Items)
	{
		Shadow.bAnyMoving = Shadow.bAnyMoving || (I.bCastShadow && I.bDynamic);
	}
	FMat4f ClipM;
	std::memcpy(ClipM.M, Shadow.Fit.Clip, sizeof(ClipM.M));
	const FFrustum LightFrustum = FFrustum::FromMatrix(ClipM, DepthMode);
	FFootprint LightFoot;
	// Texels per world unit, so that sizes projected through this footprint come out in texels: a
	// texel of 0.25 units gives 4. An invalid fit may have no texel size to divide by.
	LightFoot.Scale = Shadow.Fit.IsValid() ? 1.f / Shadow.Fit.TexelWorld : 0.f;
	if (Shadow.bShadow && bDraw)
	{
		DrawCasters(ShadowFbo, true, 0, LightFrustum, ClipM, LightFoot);
		bShadowValid = true;
		Stats.bShadowRendered = true;
	}
	Shadow.bShadow = Shadow.bShadow && bShadowValid;
	glBindFramebuffer(GL_FRAMEBUFFER, GLuint(TargetFbo));
	return Shadow;
}

// Draws the moving casters into the work map and makes it the one to sample. With bAlone it holds
// nothing else, and the shaders look up the static map separately; otherwise it starts as a copy
// of the static map and one look-up serves both. Without moving casters it returns early and
// leaves the record of the work map untouched.
void FGLScenePass::DrawMovingCasters(FShadowState& Shadow, bool bAlone, GLint TargetFbo)
{
	if (!Shadow.bShadow || !Shadow.bAnyMoving)
	{
		return;
	}
	FMat4f ClipM;
	std::memcpy(ClipM.M, Shadow.Fit.Clip, sizeof(ClipM.M));
	const FFrustum LightFrustum = FFrustum::FromMatrix(ClipM, DepthMode);
	FFootprint LightFoot;
	LightFoot.Scale = 1.f / Shadow.Fit.TexelWorld;
	if (!bAlone)
	{
		// The static map, then what moves on top of it.
		glBindFramebuffer(GL_READ_FRAMEBUFFER, ShadowFbo);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, WorkShadowFbo);
		glBlitFramebuffer(
			0, 0, ShadowMapSize, ShadowMapSize, 0, 0, ShadowMapSize, ShadowMapSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
		// The whole map now holds static depths, so the next clear for moving casters alone must
		// cover all of it.
		bWorkMapAlone = false;
	}
	else
	{
		// Cleared where the moving casters may have drawn last frame and may
		// draw now; the whole map after it held a copy of the static one.
		int32_t Now[4];
		MovingCasterTexels(ClipM, Now);
		int32_t Clear[4] = {0, 0, ShadowMapSize, ShadowMapSize};
		if (bWorkMapAlone)
		{
			// The union of last time's rectangle and this one: if x ran from 100 to 200 before and
			// runs from 150 to 260 now, 100 to 260 is cleared. Clearing just the new part would
			// leave old shadows behind.
			for (int k = 0; k < 2; ++k)
			{
				Clear[k] = std::min(Now[k], WorkMapDirty[k]);
				Clear[k + 2] = std::max(Now[k + 2], WorkMapDirty[k + 2]);
			}
		}
		glBindFramebuffer(GL_FRAMEBUFFER, WorkShadowFbo);
		glDepthMask(GL_TRUE);
		glClearDepth(1.0);
		if (Clear[2] > Clear[0] && Clear[3] > Clear[1])
		{
			// The scissor is what confines glClear to the rectangle; the viewport does not. It is
			// turned off again at once, as it would cut the draws that follow.
			glEnable(GL_SCISSOR_TEST);
			glScissor(Clear[0], Clear[1], Clear[2] - Clear[0], Clear[3] - Clear[1]);
			glClear(GL_DEPTH_BUFFER_BIT);
			glDisable(GL_SCISSOR_TEST);
		}
		std::copy(Now, Now + 4, WorkMapDirty);
		bWorkMapAlone = true;
	}
	const int64_t Before = Stats.ShadowTriangles;
	DrawCasters(WorkShadowFbo, false, 1, LightFrustum, ClipM, LightFoot);
	// A flag rather than a count: 1 if the moving casters put any triangles in the map, 0 if all
	// were culled.
	Stats.DynamicShadowCasters = Stats.ShadowTriangles > Before ? 1 : 0;
	Shadow.Sampled = WorkShadowTexture;
	Shadow.bMovingAlone = bAlone;
	glBindFramebuffer(GL_FRAMEBUFFER, GLuint(TargetFbo));
}

// Gives the rectangle of the shadow map that moving casters can touch, as left, bottom and
// exclusive right and top. The clip coordinates are used without a division by w, as suits the
// parallel light of the sun.
void FGLScenePass::MovingCasterTexels(const FMat4f& LightClip, int32_t Out[4]) const
{
	// The moving casters' boxes across the light, two texels more each side
	// for the rasteriser's rounding.
	float X0 = 3.0e38f, Y0 = 3.0e38f, X1 = -3.0e38f, Y1 = -3.0e38f;
	for (const FDrawItem& I : Items)
	{
		if (!I.bCastShadow || !I.bDynamic)
		{
			continue;
		}
		for (int c = 0; c < 8; ++c)
		{
			const float P[4] = {(c & 1) ? I.WorldMax[0] : I.WorldMin[0], (c & 2) ? I.WorldMax[1] : I.WorldMin[1],
				(c & 4) ? I.WorldMax[2] : I.WorldMin[2], 1.f};
			float Clip[4];
			LightClip.Transform(P, Clip);
			X0 = std::min(X0, Clip[0]);
			X1 = std::max(X1, Clip[0]);
			Y0 = std::min(Y0, Clip[1]);
			Y1 = std::max(Y1, Clip[1]);
		}
	}
	// In a map of 2048 texels an Ndc of 0 falls on texel 1024. A pad of -2 gives 1022 as the first
	// texel, and 3 gives 1027 as the end: two texels of margin and one because the end is
	// exclusive.
	auto Texel = [](float Ndc, int32_t Pad)
	{
		const float T = (std::min(std::max(Ndc, -1.f), 1.f) * 0.5f + 0.5f) * float(ShadowMapSize);
		return std::min(std::max(int32_t(std::floor(T)) + Pad, 0), ShadowMapSize);
	};
	Out[0] = Texel(X0, -2);
	Out[1] = Texel(Y0, -2);
	Out[2] = Texel(X1, 3);
	Out[3] = Texel(Y1, 3);
	// Without a moving caster the limits keep their starting values, the maximum below the
	// minimum, and the rectangle is empty.
	if (!(X1 >= X0) || !(Y1 >= Y0))
	{
		Out[0] = Out[1] = Out[2] = Out[3] = 0;
	}
}

// Sets the depth state for the main pass. Reversed depth puts the far end at 0, so the clear value
// and the comparison turn round together; one without the other would reject every pixel.
void FGLScenePass::SetMainPassDepth()
{
	glDepthMask(GL_TRUE);
	if (DepthMode == EDepthMode::Reversed)
	{
		glClearDepth(0.0);
		glDepthFunc(GL_GREATER);
	}
	else
	{
		glClearDepth(1.0);
		glDepthFunc(GL_LESS);
	}
}

void FGLScenePass::BeginMainPass(int32_t W, int32_t H)
{
	glViewport(0, 0, W, H);
	glDisable(GL_BLEND);
	glDisable(GL_FRAMEBUFFER_SRGB);
	// Comes before the clear, which uses the depth value and the write mask set here.
	SetMainPassDepth();
	glClearColor(0.f, 0.f, 0.f, 1.f);
	// With a sky the colour clear is skipped, because DrawSky fills every pixel the scene leaves
	// uncovered.
	glClear(GL_DEPTH_BUFFER_BIT | (Lighting.bSky ? 0 : GL_COLOR_BUFFER_BIT));
}

// Draws the listed items with the main shaders. Dynamic picks those at rest (0), moving (1) or
// both (-1); bRatio selects the programs for the layer's capture and bOverLayer those for drawing
// on top of it. The caller has set the framebuffer, the viewport and the depth comparison.
void FGLScenePass::DrawScene(const FShadowState& Shadow, GLuint Sampled, const FSceneLightTerms& Terms, const FFrustum& Frustum,
	const FMat4f& ViewProj, const FFootprint& ViewFoot, int32_t Dynamic, bool bRatio, bool bOverLayer)
{
	glEnable(GL_DEPTH_TEST);
	glEnable(GL_CULL_FACE);
	glCullFace(GL_BACK);
	glFrontFace(GL_CCW); // counter-clockwise on screen faces the camera
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, Sampled);
	const bool bMovingMap = bOverLayer && Shadow.bShadow;
	if (bMovingMap)
	{
		// Without moving casters, the static map stands in (the lesser of
		// two equal look-ups is the one).
		glActiveTexture(GL_TEXTURE6);
		glBindTexture(GL_TEXTURE_2D, Shadow.bMovingAlone ? Shadow.Sampled : Sampled);
	}
	glActiveTexture(GL_TEXTURE0);
	for (int v = 0; v < 2; ++v)
	{
		// A capture of plain meshes with shadows gives 0 + 2 + 4 = 6; instanced sets with shadows
		// over the layer give 1 + 2 + 8 = 11. Without shadows a capture uses the ordinary programs
		// 0 and 1.
		const int32_t K = v + (Shadow.bShadow ? 2 + (bRatio ? 4 : 0) : 0) + (bOverLayer && !bRatio ? 8 : 0);
		const FSceneUniforms& L = SceneLoc[K];
		glUseProgram(SceneProgram[K].Get());
		if (K & 8)
		{
			glUniform1f(L.Vignette, VignetteStrength());
			glUniform2f(L.Viewport, float(std::max(View.ViewportWidth, 1)), float(std::max(View.ViewportHeight, 1)));
		}
		if (Shadow.bShadow)
		{
			// The normal offset (1.5 texels along the normal) in map coordinates.
			float ShadowNormal[9];
			for (int c = 0; c < 3; ++c)
			{
				for (int r = 0; r < 3; ++r)
				{
					// Takes the upper 3 x 3 part of the column-major map matrix and scales it, so
					// that a unit normal comes out as the offset: for texels of 0.2 units, 0.3
					// units along the normal.
					ShadowNormal[c * 3 + r] = Shadow.Fit.Tex[c * 4 + r] * Shadow.Fit.TexelWorld * 1.5f;
				}
			}
			glUniformMatrix3fv(L.ShadowNormal, 1, GL_FALSE, ShadowNormal);
			glUniform1i(L.ShadowMap, 1);
			if (bMovingMap)
			{
				glUniform1i(L.MovingMap, 6);
			}
		}
		glUniform3f(L.ToSun, Terms.ToSun.X, Terms.ToSun.Y, Terms.ToSun.Z);
		glUniform3fv(L.SunColor, 1, Terms.Sun);
		glUniform3fv(L.SkyColor, 1, Terms.Sky);
		glUniform3fv(L.GroundColor, 1, Terms.Ground);
		glUniform1f(L.Exposure, Terms.Exposure);
		// DrawItems combines this matrix with each item's placement, so both members must be set
		// before the call below.
		std::memcpy(CurrentShadowTex.M, Shadow.Fit.Tex, sizeof(CurrentShadowTex.M));
		bCurrentShadow = Shadow.bShadow;
		DrawItems(false, v == 1, Frustum, ViewProj, K, ViewFoot, Dynamic);
	}
	if (bMovingMap)
	{
		glActiveTexture(GL_TEXTURE6);
		glBindTexture(GL_TEXTURE_2D, 0);
		glActiveTexture(GL_TEXTURE0);
	}
	glDisable(GL_CULL_FACE);
}

// Fills the pixels the scene left uncovered. It needs the scene drawn first and the depth test
// still enabled, as DrawScene leaves it.
void FGLScenePass::DrawSky(const FSceneLightTerms& Terms, int32_t W, int32_t H)
{
	// Behind everything: only where the city left the cleared depth.
	const float Horizon[3] = { 0.50f, 0.66f, 0.86f };
	const float Aspect = float(H) / float(W);
	// The tangent of half the horizontal angle: 90 degrees gives 1, and at 1920 x 1080 the
	// vertical value is then 0.5625. A parallel view has no such angle, so it gets a fixed one.
	float TanX = View.bOrthographic ? 0.45f : float(std::tan(double(View.FieldOfViewDegrees) * 0.5 * 3.14159265358979 / 180.0));
	glDepthMask(GL_FALSE);
	// The sky lies exactly at the cleared depth, 0 when reversed and 1 otherwise. The scene's
	// strict comparison would reject it everywhere, so equality has to pass.
	glDepthFunc(DepthMode == EDepthMode::Reversed ? GL_GEQUAL : GL_LEQUAL);
	glUseProgram(SkyProgram.Get());
	glUniform1f(SkyDepthLoc, DepthMode == EDepthMode::Reversed ? 0.f : 1.f);
	glUniform3f(SkyLoc.Forward, View.Forward.X, View.Forward.Y, View.Forward.Z);
	glUniform3f(SkyLoc.Right, View.Right.X, View.Right.Y, View.Right.Z);
	glUniform3f(SkyLoc.Up, View.Up.X, View.Up.Y, View.Up.Z);
	glUniform1f(SkyLoc.TanX, TanX);
	glUniform1f(SkyLoc.TanY, TanX * Aspect);
	glUniform3f(SkyLoc.ToSun, Terms.ToSun.X, Terms.ToSun.Y, Terms.ToSun.Z);
	glUniform3f(SkyLoc.SunColor, Lighting.SunColor[0], Lighting.SunColor[1], Lighting.SunColor[2]);
	glUniform3f(SkyLoc.Zenith, 0.08f, 0.22f, 0.58f);
	glUniform3f(SkyLoc.Horizon, Horizon[0], Horizon[1], Horizon[2]);
	glUniform3f(SkyLoc.Ground, 0.30f, 0.31f, 0.30f);
	glUniform1f(SkyLoc.Exposure, Terms.Exposure);
	glBindVertexArray(GridVao);
	glDrawElements(GL_TRIANGLES, GridIndexCount, GL_UNSIGNED_SHORT, nullptr);
	glBindVertexArray(0);
	glDepthMask(GL_TRUE);
}

void FGLScenePass::DrawVignette()
{
	// Multiplies the encoded frame (depth testing is off by now).
	glEnable(GL_BLEND);
	// The result is the frame's colour times the drawn one: 0.5 under a factor of 0.8 becomes 0.4.
	glBlendFunc(GL_ZERO, GL_SRC_COLOR);
	glUseProgram(VignetteProgram.Get());
	glUniform1f(VignetteLoc, VignetteStrength());
	glBindVertexArray(GridVao);
	glDrawElements(GL_TRIANGLES, GridIndexCount, GL_UNSIGNED_SHORT, nullptr);
	glBindVertexArray(0);
	glDisable(GL_BLEND);
}

// The setting limited to the range 0 to 1. All the paths that darken the edges read it here, so
// they agree on the strength.
float FGLScenePass::VignetteStrength() const
{
	return std::min(std::max(Post.VignetteIntensity, 0.f), 1.f);
}

// Puts the captured layer into the bound framebuffer, colour and depth, with the vignette applied
// on the way. It leaves the depth test off and its comparison at passing everything, so the caller
// sets the depth state again before drawing more.
void FGLScenePass::CopyLayer()
{
	// Depth is written as read: testing always, every pixel of the frame's
	// depth takes the layer's.
	glEnable(GL_DEPTH_TEST);
	// The test passes everything but stays enabled, because GL writes no depth while depth testing
	// is off.
	glDepthFunc(GL_ALWAYS);
	glDepthMask(GL_TRUE);
	glDisable(GL_BLEND);
	glDisable(GL_CULL_FACE);
	glUseProgram(LayerCopyProgram.Get());
	glActiveTexture(GL_TEXTURE2);
	glBindTexture(GL_TEXTURE_2D, LayerColor);
	glActiveTexture(GL_TEXTURE3);
	glBindTexture(GL_TEXTURE_2D, LayerDepth);
	glActiveTexture(GL_TEXTURE0);
	glUniform1i(LayerCopyLayerLoc, 2);
	glUniform1i(LayerCopyDepthLoc, 3);
	glUniform1f(LayerCopyVignetteLoc, VignetteStrength());
	glBindVertexArray(GridVao);
	glDrawElements(GL_TRIANGLES, GridIndexCount, GL_UNSIGNED_SHORT, nullptr);
	glBindVertexArray(0);
	for (GLenum Unit : {GL_TEXTURE2, GL_TEXTURE3})
	{
		glActiveTexture(Unit);
		glBindTexture(GL_TEXTURE_2D, 0);
	}
	glActiveTexture(GL_TEXTURE0);
	glDisable(GL_DEPTH_TEST);
}

// Leaves the state neutral for whatever draws next. Unit 1 still holds the shadow map that
// DrawScene bound, which a later frame may draw into.
void FGLScenePass::EndMainPass()
{
	glDisable(GL_CULL_FACE);
	glDisable(GL_DEPTH_TEST);
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, 0);
	glActiveTexture(GL_TEXTURE0);
}
