#include "Engine/Render/GL/GLScenePass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
	// Shared by the scene and sky: exposure, a gentle filmic curve and the
	// sRGB encoding of the 8-bit target.
	const char* const FinishGlsl = R"(
uniform float uExposure;
vec3 Tonemap(vec3 c)
{
	c *= uExposure;
	// Narkowicz's fit of the ACES curve.
	return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}
vec4 Finish(vec3 linear)
{
	vec3 c = Tonemap(linear);
	// The sRGB curve from three square roots (within half a step of 8 bits
	// above the linear toe), cheaper than pow on a software rasteriser.
	vec3 s1 = sqrt(c);
	vec3 s2 = sqrt(s1);
	vec3 s3 = sqrt(s2);
	vec3 hi = 0.585122381 * s1 + 0.783140355 * s2 - 0.368262736 * s3;
	return vec4(mix(c * 12.92, hi, step(vec3(0.0031308), c)), 1.0);
}
)";

	// The city's faces are flat (one normal and colour per triangle), so the
	// vertex shader works out the sun and sky terms once per vertex and plain
	// meshes pass them flat; the fragment adds the shadow, the tonemap and the
	// encoding. A software rasteriser runs vertices and triangle set-up on one
	// thread and fragments on all, so the per-vertex work and the varyings are
	// kept few. SHADOWED builds the variant that samples the sun's shadow map.
	const char* const SceneVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aNormal;
layout(location = 2) in vec4 aColor;
#ifdef INSTANCED
layout(location = 3) in vec4 aInst0;
layout(location = 4) in vec4 aInst1;
layout(location = 5) in vec4 aInst2;
#define VARYING out
#else
#define VARYING flat out
#endif
uniform mat4 uMvp;
uniform mat3 uNormalMat;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
VARYING vec3 vSun;
VARYING vec3 vAmbient;
#ifdef SHADOWED
uniform mat4 uShadowModel;   // shadow map coordinates of the model's points
uniform mat3 uShadowNormal;  // the normal offset against acne, in those coordinates
out vec3 vShadow;
#endif
void main()
{
#ifdef INSTANCED
	vec4 p = vec4(aPos, 1.0);
	vec3 local = vec3(dot(aInst0, p), dot(aInst1, p), dot(aInst2, p));
	// Normals through the inverse transpose of rotation * scale: divide by
	// the squared axis scales, then apply the same matrix.
	vec3 s2 = aInst0.xyz * aInst0.xyz + aInst1.xyz * aInst1.xyz + aInst2.xyz * aInst2.xyz;
	vec3 nl = aNormal.xyz / max(s2, vec3(1e-20));
	vec3 n = normalize(uNormalMat * vec3(dot(aInst0.xyz, nl), dot(aInst1.xyz, nl), dot(aInst2.xyz, nl)));
#else
	vec3 local = aPos;
	vec3 n = uNormalMat * aNormal.xyz; // unit normals, rotated (and rescaled) as the component
#endif
	gl_Position = uMvp * vec4(local, 1.0);
	// sRGB bytes to linear: a cubic within 0.2% of the exact curve.
	vec3 c = aColor.rgb;
	vec3 albedo = c * (c * (c * 0.305306011 + 0.682171111) + 0.012522878);
	vAmbient = albedo * mix(uGroundColor, uSkyColor, n.z * 0.5 + 0.5);
	vSun = albedo * uSunColor * max(dot(n, uToSun), 0.0);
#ifdef SHADOWED
	vShadow = (uShadowModel * vec4(local, 1.0)).xyz + uShadowNormal * n;
#endif
}
)";

	const char* const SceneFs = R"(
#ifdef INSTANCED
#define VARYING in
#else
#define VARYING flat in
#endif
VARYING vec3 vSun;
VARYING vec3 vAmbient;
#ifdef SHADOWED
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
#endif
out vec4 oColor;
vec4 Finish(vec3 linear);
void main()
{
	float lit = 1.0;
#ifdef SHADOWED
	if (all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0))))
	{
		lit = texture(uShadowMap, vShadow);
	}
#endif
	oColor = Finish(vAmbient + vSun * lit);
}
)";

	const char* const ShadowVs = R"(
layout(location = 0) in vec3 aPos;
#ifdef INSTANCED
layout(location = 3) in vec4 aInst0;
layout(location = 4) in vec4 aInst1;
layout(location = 5) in vec4 aInst2;
#endif
uniform mat4 uMvp;
#ifdef PROXY
uniform vec3 uBoxMin;  // the unit cube onto the mesh's bounding box
uniform vec3 uBoxSize;
#endif
void main()
{
	vec4 p = vec4(aPos, 1.0);
#ifdef PROXY
	p.xyz = uBoxMin + aPos * uBoxSize;
#endif
#ifdef INSTANCED
	p = vec4(dot(aInst0, p), dot(aInst1, p), dot(aInst2, p), 1.0);
#endif
	gl_Position = uMvp * p;
}
)";
	const char* const ShadowFs = R"(
void main() {}
)";

	// The sky and the vignette are smooth across the screen, so both are
	// worked out per vertex of a coarse screen grid: a software rasteriser
	// then shades them as cheaply as a clear.
	const char* const SkyVs = R"(
layout(location = 0) in vec2 aNdc;
uniform float uSkyDepth;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform float uTanX;
uniform float uTanY;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec3 vColor;
vec4 Finish(vec3 linear);
void main()
{
	vec3 d = normalize(uForward + uRight * (aNdc.x * uTanX) + uUp * (aNdc.y * uTanY));
	float e = d.z;
	vec3 sky = e >= 0.0 ? mix(uHorizon, uZenith, pow(e, 0.55)) : mix(uHorizon, uGround, min(-e * 6.0, 1.0));
	float s = max(dot(d, uToSun), 0.0);
	sky += uSunColor * (pow(s, 12.0) * 0.12);
	vColor = Finish(sky).rgb;
	// On the far plane, drawn after the city where nothing covers it.
	gl_Position = vec4(aNdc, uSkyDepth, 1.0);
}
)";
	const char* const ColorFs = R"(
in vec3 vColor;
out vec4 oColor;
void main()
{
	oColor = vec4(vColor, 1.0);
}
)";
	// The vignette multiplies the encoded frame: scaling linear light by f
	// scales its encoding by about f^(1/2.4).
	const char* const VignetteVs = R"(
layout(location = 0) in vec2 aNdc;
uniform float uVignette;
uniform float uAspect;
out vec3 vColor;
void main()
{
	vec2 q = aNdc * 0.5;
	float r2 = dot(q, q) * 2.0; // 0 at the centre, 1 in the corners
	vColor = vec3(pow(max(1.0 - uVignette * r2, 0.0), 1.0 / 2.4));
	gl_Position = vec4(aNdc, 0.0, 1.0);
}
)";

	std::string WithFinish(const char* Body)
	{
		return std::string(FinishGlsl) + Body;
	}

	uint64_t Mix(uint64_t H, uint64_t V)
	{
		H ^= V + 0x9e3779b97f4a7c15ull + (H << 6) + (H >> 2);
		return H;
	}
	uint64_t MixDouble(uint64_t H, double D)
	{
		uint64_t Bits;
		std::memcpy(&Bits, &D, sizeof(Bits));
		return Mix(H, Bits);
	}

	// Axis-aligned bounds of a local box under an affine transform.
	void TransformBox(const float (*Rows)[4], const float Min[3], const float Max[3], float OutMin[3], float OutMax[3])
	{
		for (int r = 0; r < 3; ++r)
		{
			float C = Rows[r][3], E = 0.f;
			for (int k = 0; k < 3; ++k)
			{
				const float Centre = (Min[k] + Max[k]) * 0.5f, Half = (Max[k] - Min[k]) * 0.5f;
				C += Rows[r][k] * Centre;
				E += std::fabs(Rows[r][k]) * Half;
			}
			OutMin[r] = C - E;
			OutMax[r] = C + E;
		}
	}
	void TransformBoxD(const double (*Rows)[4], const double* Eye, const float Min[3], const float Max[3], float OutMin[3],
		float OutMax[3])
	{
		for (int r = 0; r < 3; ++r)
		{
			double C = Rows[r][3] - Eye[r], E = 0.0;
			for (int k = 0; k < 3; ++k)
			{
				const double Centre = (double(Min[k]) + double(Max[k])) * 0.5, Half = (double(Max[k]) - double(Min[k])) * 0.5;
				C += Rows[r][k] * Centre;
				E += std::fabs(Rows[r][k]) * Half;
			}
			OutMin[r] = float(C - E);
			OutMax[r] = float(C + E);
		}
	}

	FVec3f Normalized(FVec3f V)
	{
		const float L = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
		if (L > 0.f)
		{
			V.X /= L;
			V.Y /= L;
			V.Z /= L;
		}
		return V;
	}
	FVec3f Cross(const FVec3f& A, const FVec3f& B)
	{
		return { A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X };
	}
	float Dot(const FVec3f& A, const FVec3f& B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

	// The largest axis scale of rotation times scale: the longest column.
	float MaxAxisScale(const float (*Rows)[4])
	{
		float Best = 0.f;
		for (int c = 0; c < 3; ++c)
		{
			Best = std::max(Best, Rows[0][c] * Rows[0][c] + Rows[1][c] * Rows[1][c] + Rows[2][c] * Rows[2][c]);
		}
		return std::sqrt(Best);
	}
	float MaxAxisScale(const double (*Rows)[4])
	{
		double Best = 0.0;
		for (int c = 0; c < 3; ++c)
		{
			Best = std::max(Best, Rows[0][c] * Rows[0][c] + Rows[1][c] * Rows[1][c] + Rows[2][c] * Rows[2][c]);
		}
		return float(std::sqrt(Best));
	}

	// The nearest view depth of an eye-relative box.
	float NearestDepth(const FVec3f& Forward, const float Min[3], const float Max[3])
	{
		const float F[3] = { Forward.X, Forward.Y, Forward.Z };
		float D = 0.f;
		for (int k = 0; k < 3; ++k)
		{
			D += F[k] * (Min[k] + Max[k]) * 0.5f - std::fabs(F[k]) * (Max[k] - Min[k]) * 0.5f;
		}
		return D;
	}
}

FGLScenePass::~FGLScenePass()
{
	Release();
}

void FGLScenePass::Release()
{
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
	if (GridVao)
	{
		glDeleteVertexArrays(1, &GridVao);
		glDeleteBuffers(1, &GridVbo);
		glDeleteBuffers(1, &GridIbo);
		GridVao = GridVbo = GridIbo = 0;
	}
	VignetteProgram.Release();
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

void FGLScenePass::BuildProxyBox()
{
	// The unit cube's corners and its twelve triangles (the shadow pass draws
	// both faces, so the winding does not matter).
	float Corners[8 * 3];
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
	for (GLuint a = 3; a <= 5; ++a)
	{
		glEnableVertexAttribArray(a);
		glVertexAttribDivisor(a, 1);
	}
	glBindVertexArray(0);
}

bool FGLScenePass::Init(bool bReversedZ, std::string& OutError)
{
	DepthMode = bReversedZ ? EDepthMode::Reversed : EDepthMode::Conventional;
	const std::string SceneFsFull = WithFinish(SceneFs);
	const std::string SkyVsFull = WithFinish(SkyVs);
	for (int v = 0; v < 3; ++v)
	{
		const char* const Defines[3] = { "", "#define INSTANCED 1\n", "#define INSTANCED 1\n#define PROXY 1\n" };
		const char* const Names[3] = { "shadow", "shadow (instanced)", "shadow (instanced boxes)" };
		if (!ShadowProgram[v].Build(Names[v], ShadowVs, ShadowFs, Defines[v]))
		{
			OutError = ShadowProgram[v].GetError();
			return false;
		}
		ShadowMvpLoc[v] = ShadowProgram[v].Uniform("uMvp");
	}
	ProxyBoxMinLoc = ShadowProgram[2].Uniform("uBoxMin");
	ProxyBoxSizeLoc = ShadowProgram[2].Uniform("uBoxSize");
	BuildProxyBox();
	for (int k = 0; k < 4; ++k)
	{
		const bool bInstanced = (k & 1) != 0, bShadowed = (k & 2) != 0;
		const std::string Defines = std::string(bInstanced ? "#define INSTANCED 1\n" : "") +
			(bShadowed ? "#define SHADOWED 1\n" : "");
		const std::string Name = std::string("scene") + (bInstanced ? " instanced" : "") + (bShadowed ? " shadowed" : "");
		if (!SceneProgram[k].Build(Name.c_str(), SceneVs, SceneFsFull.c_str(), Defines.c_str()))
		{
			OutError = SceneProgram[k].GetError();
			return false;
		}
		const GLuint S = SceneProgram[k].Get();
		FSceneUniforms& L = SceneLoc[k];
		L.Mvp = glGetUniformLocation(S, "uMvp");
		L.NormalMat = glGetUniformLocation(S, "uNormalMat");
		L.ShadowModel = glGetUniformLocation(S, "uShadowModel");
		L.ShadowNormal = glGetUniformLocation(S, "uShadowNormal");
		L.ToSun = glGetUniformLocation(S, "uToSun");
		L.SunColor = glGetUniformLocation(S, "uSunColor");
		L.SkyColor = glGetUniformLocation(S, "uSkyColor");
		L.GroundColor = glGetUniformLocation(S, "uGroundColor");
		L.ShadowMap = glGetUniformLocation(S, "uShadowMap");
		L.Exposure = glGetUniformLocation(S, "uExposure");
	}
	if (!SkyProgram.Build("sky", SkyVsFull.c_str(), ColorFs))
	{
		OutError = SkyProgram.GetError();
		return false;
	}
	if (!VignetteProgram.Build("vignette", VignetteVs, ColorFs))
	{
		OutError = VignetteProgram.GetError();
		return false;
	}
	VignetteLoc = VignetteProgram.Uniform("uVignette");
	BuildScreenGrid();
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
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
		glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
		glBindTexture(GL_TEXTURE_2D, 0);
		glGenFramebuffers(1, &Fbo);
		glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Texture, 0);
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
	const GLenum Err = DrainGLErrors();
	if (Err != GL_NO_ERROR)
	{
		OutError = "GL error " + std::to_string(Err) + " while creating the scene resources";
		return false;
	}
	return true;
}

// Reuses the first released slot (meshes and instance sets are freed and made
// again as components come and go), else appends one; the slot starts fresh.
template <typename TSlot>
static int32_t AcquireSlot(std::vector<TSlot>& Slots)
{
	for (size_t i = 0; i < Slots.size(); ++i)
	{
		if (!Slots[i].bUsed)
		{
			Slots[i] = TSlot();
			Slots[i].bUsed = true;
			return int32_t(i);
		}
	}
	Slots.emplace_back();
	Slots.back().bUsed = true;
	return int32_t(Slots.size()) - 1;
}

// The mesh's own vertex layout (position, packed normal, colour) on attributes
// 0 to 2 of the bound vertex array, reading the bound GL_ARRAY_BUFFER; plain
// meshes and instance sets share it.
static void BindSceneVertexAttributes()
{
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FSceneVertex), reinterpret_cast<void*>(offsetof(FSceneVertex, Position)));
	glEnableVertexAttribArray(1);
	glVertexAttribPointer(1, 4, GL_SHORT, GL_TRUE, sizeof(FSceneVertex), reinterpret_cast<void*>(offsetof(FSceneVertex, Normal)));
	glEnableVertexAttribArray(2);
	glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FSceneVertex), reinterpret_cast<void*>(offsetof(FSceneVertex, Color)));
}

int32_t FGLScenePass::CreateMesh()
{
	const int32_t Id = AcquireSlot(Meshes);
	FMesh& M = Meshes[size_t(Id)];
	glGenVertexArrays(1, &M.Vao);
	glGenBuffers(1, &M.Vbo);
	glGenBuffers(1, &M.Ibo);
	glBindVertexArray(M.Vao);
	glBindBuffer(GL_ARRAY_BUFFER, M.Vbo);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, M.Ibo);
	BindSceneVertexAttributes();
	glBindVertexArray(0);
	return Id;
}

void FGLScenePass::UploadMesh(int32_t Id, const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices,
	uint32_t IndexCount)
{
	if (Id < 0 || Id >= int32_t(Meshes.size()) || !Meshes[size_t(Id)].bUsed)
	{
		return;
	}
	FMesh& M = Meshes[size_t(Id)];
	// Indices that point past the vertices are dropped with their triangle.
	std::vector<uint32_t> Checked;
	const uint32_t* Use = Indices;
	uint32_t UseCount = IndexCount - IndexCount % 3;
	for (uint32_t i = 0; i < UseCount; ++i)
	{
		if (Indices[i] >= VertexCount)
		{
			Checked.reserve(UseCount);
			for (uint32_t t = 0; t + 2 < UseCount; t += 3)
			{
				if (Indices[t] < VertexCount && Indices[t + 1] < VertexCount && Indices[t + 2] < VertexCount)
				{
					Checked.insert(Checked.end(), Indices + t, Indices + t + 3);
				}
			}
			Use = Checked.data();
			UseCount = uint32_t(Checked.size());
			break;
		}
	}
	M.bHasBounds = VertexCount > 0;
	for (int k = 0; k < 3; ++k)
	{
		M.Min[k] = VertexCount ? Vertices[0].Position[k] : 0.f;
		M.Max[k] = M.Min[k];
	}
	for (uint32_t v = 1; v < VertexCount; ++v)
	{
		for (int k = 0; k < 3; ++k)
		{
			M.Min[k] = std::min(M.Min[k], Vertices[v].Position[k]);
			M.Max[k] = std::max(M.Max[k], Vertices[v].Position[k]);
		}
	}
	float Half2 = 0.f;
	for (int k = 0; k < 3; ++k)
	{
		M.Centre[k] = (M.Min[k] + M.Max[k]) * 0.5f;
		Half2 += (M.Max[k] - M.Min[k]) * (M.Max[k] - M.Min[k]) * 0.25f;
	}
	M.Radius = std::sqrt(Half2);
	glBindVertexArray(0);
	glBindBuffer(GL_ARRAY_BUFFER, M.Vbo);
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(VertexCount) * sizeof(FSceneVertex)), Vertices, GL_STATIC_DRAW);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, M.Ibo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(size_t(UseCount) * sizeof(uint32_t)), Use, GL_STATIC_DRAW);
	M.IndexCount = UseCount;
	++M.Revision;
	M.ChangeFrame = FrameIndex;
	// The instance sets of this mesh keep their clusters in the mesh's local
	// bounds; a new shape needs new cluster bounds, which the next upload of
	// instances computes. Mark them stale by revision.
	for (FInstanceSet& S : Sets)
	{
		if (S.bUsed && S.Mesh == Id)
		{
			S.Clusters.clear();
			++S.Revision;
		}
	}
}

void FGLScenePass::DestroyMesh(int32_t Id)
{
	if (Id < 0 || Id >= int32_t(Meshes.size()) || !Meshes[size_t(Id)].bUsed)
	{
		return;
	}
	FMesh& M = Meshes[size_t(Id)];
	glDeleteVertexArrays(1, &M.Vao);
	glDeleteBuffers(1, &M.Vbo);
	glDeleteBuffers(1, &M.Ibo);
	M = FMesh();
}

uint32_t FGLScenePass::GetMeshTriangles(int32_t Id) const
{
	if (Id < 0 || Id >= int32_t(Meshes.size()) || !Meshes[size_t(Id)].bUsed)
	{
		return 0;
	}
	return Meshes[size_t(Id)].IndexCount / 3;
}

int64_t FGLScenePass::GetDrawnMeshTriangles(int32_t Id) const
{
	if (Id < 0 || Id >= int32_t(Meshes.size()) || !Meshes[size_t(Id)].bUsed || Meshes[size_t(Id)].DrawnFrame != FrameIndex)
	{
		return 0;
	}
	return Meshes[size_t(Id)].DrawnTriangles;
}

int64_t FGLScenePass::GetDrawnSetTriangles(int32_t Id) const
{
	if (Id < 0 || Id >= int32_t(Sets.size()) || !Sets[size_t(Id)].bUsed || Sets[size_t(Id)].DrawnFrame != FrameIndex)
	{
		return 0;
	}
	return Sets[size_t(Id)].DrawnTriangles;
}

int32_t FGLScenePass::CreateInstanceSet(int32_t MeshId)
{
	if (MeshId < 0 || MeshId >= int32_t(Meshes.size()) || !Meshes[size_t(MeshId)].bUsed)
	{
		return -1;
	}
	const int32_t Id = AcquireSlot(Sets);
	FInstanceSet& S = Sets[size_t(Id)];
	S.Mesh = MeshId;
	const FMesh& M = Meshes[size_t(MeshId)];
	glGenVertexArrays(1, &S.Vao);
	glGenBuffers(1, &S.Vbo);
	glBindVertexArray(S.Vao);
	glBindBuffer(GL_ARRAY_BUFFER, M.Vbo);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, M.Ibo);
	BindSceneVertexAttributes();
	glBindBuffer(GL_ARRAY_BUFFER, S.Vbo);
	for (GLuint a = 3; a <= 5; ++a)
	{
		glEnableVertexAttribArray(a);
		glVertexAttribDivisor(a, 1);
	}
	BindInstanceAttributes(S.Vbo, 0);
	glBindVertexArray(0);
	return Id;
}

void FGLScenePass::BindInstanceAttributes(GLuint Buffer, uint32_t FirstInstance)
{
	// Expects the set's VAO bound. Offsetting the pointers starts the draw at
	// an instance without base-instance draws, which GL 3.3 lacks.
	glBindBuffer(GL_ARRAY_BUFFER, Buffer);
	const size_t Base = size_t(FirstInstance) * sizeof(FInstanceTransform);
	for (GLuint a = 0; a < 3; ++a)
	{
		glVertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(FInstanceTransform),
			reinterpret_cast<void*>(Base + size_t(a) * 16));
	}
}

void FGLScenePass::RecomputeClusters(FInstanceSet& S, const FInstanceTransform* All, uint32_t FirstCluster, uint32_t EndCluster)
{
	const FMesh& M = Meshes[size_t(S.Mesh)];
	for (uint32_t c = FirstCluster; c < EndCluster; ++c)
	{
		FCluster& C = S.Clusters[c];
		const uint32_t Begin = c * ClusterSize, End = std::min(S.Count, Begin + ClusterSize);
		for (int k = 0; k < 3; ++k)
		{
			C.Min[k] = 3.0e38f;
			C.Max[k] = -3.0e38f;
		}
		C.MaxScale = 0.f;
		for (uint32_t i = Begin; i < End; ++i)
		{
			float Mn[3], Mx[3];
			TransformBox(All[i].Rows, M.Min, M.Max, Mn, Mx);
			C.MaxScale = std::max(C.MaxScale, MaxAxisScale(All[i].Rows));
			for (int k = 0; k < 3; ++k)
			{
				C.Min[k] = std::min(C.Min[k], Mn[k]);
				C.Max[k] = std::max(C.Max[k], Mx[k]);
			}
		}
	}
}

void FGLScenePass::UploadInstances(int32_t Id, const FInstanceTransform* Transforms, uint32_t Count)
{
	if (Id < 0 || Id >= int32_t(Sets.size()) || !Sets[size_t(Id)].bUsed)
	{
		return;
	}
	FInstanceSet& S = Sets[size_t(Id)];
	glBindBuffer(GL_ARRAY_BUFFER, S.Vbo);
	if (Count > S.Capacity)
	{
		glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(Count) * sizeof(FInstanceTransform)), Transforms, GL_DYNAMIC_DRAW);
		S.Capacity = Count;
	}
	else if (Count > 0)
	{
		glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(Count) * sizeof(FInstanceTransform)), Transforms);
	}
	S.Count = Count;
	if (Count <= SmallSetInstances)
	{
		S.Local.assign(Transforms, Transforms + Count);
		if (Count > S.CompactCapacity)
		{
			for (GLuint& Buffer : S.CompactVbo)
			{
				if (!Buffer)
				{
					glGenBuffers(1, &Buffer);
				}
				glBindBuffer(GL_ARRAY_BUFFER, Buffer);
				glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(size_t(Count) * sizeof(FInstanceTransform)), nullptr, GL_STREAM_DRAW);
			}
			S.CompactCapacity = Count;
		}
	}
	else
	{
		S.Local.clear();
	}
	S.Clusters.resize((Count + ClusterSize - 1) / ClusterSize);
	RecomputeClusters(S, Transforms, 0, uint32_t(S.Clusters.size()));
	++S.Revision;
	S.ChangeFrame = FrameIndex;
}

void FGLScenePass::UpdateInstances(int32_t Id, const FInstanceTransform* All, uint32_t First, uint32_t Count)
{
	if (Id < 0 || Id >= int32_t(Sets.size()) || !Sets[size_t(Id)].bUsed)
	{
		return;
	}
	FInstanceSet& S = Sets[size_t(Id)];
	if (First >= S.Count || Count == 0)
	{
		return;
	}
	Count = std::min(Count, S.Count - First);
	if (S.Clusters.size() != (S.Count + ClusterSize - 1) / ClusterSize)
	{
		UploadInstances(Id, All, S.Count);
		return;
	}
	glBindBuffer(GL_ARRAY_BUFFER, S.Vbo);
	glBufferSubData(GL_ARRAY_BUFFER, GLintptr(size_t(First) * sizeof(FInstanceTransform)),
		GLsizeiptr(size_t(Count) * sizeof(FInstanceTransform)), All + First);
	if (S.Local.size() == S.Count && S.Count > 0)
	{
		std::copy(All + First, All + First + Count, S.Local.begin() + First);
	}
	RecomputeClusters(S, All, First / ClusterSize, (First + Count + ClusterSize - 1) / ClusterSize);
	++S.Revision;
	S.ChangeFrame = FrameIndex;
}

void FGLScenePass::DestroyInstanceSet(int32_t Id)
{
	if (Id < 0 || Id >= int32_t(Sets.size()) || !Sets[size_t(Id)].bUsed)
	{
		return;
	}
	FInstanceSet& S = Sets[size_t(Id)];
	glDeleteVertexArrays(1, &S.Vao);
	glDeleteBuffers(1, &S.Vbo);
	for (GLuint Buffer : S.CompactVbo)
	{
		if (Buffer)
		{
			glDeleteBuffers(1, &Buffer);
		}
	}
	S = FInstanceSet();
}

void FGLScenePass::BeginFrame(const FViewSetup& InView, const FSceneLighting& InLighting, const FScenePost& InPost)
{
	View = InView;
	Lighting = InLighting;
	Post = InPost;
	Items.clear();
	Stats = FSceneStats();
	++FrameIndex;
}

bool FGLScenePass::MarkChanged(uint64_t& ChangeFrame, uint64_t& StoredHash, const FModelTransform& Model)
{
	uint64_t Hash = 0x2545f4914f6cdd1dull;
	for (const auto& Row : Model.Rows)
	{
		for (double V : Row)
		{
			Hash = MixDouble(Hash, V);
		}
	}
	if (Hash != StoredHash)
	{
		StoredHash = Hash;
		ChangeFrame = FrameIndex;
	}
	return FrameIndex - ChangeFrame < DynamicFrames;
}

void FGLScenePass::AddMesh(int32_t MeshId, const FModelTransform& Model, bool bCastShadow)
{
	if (MeshId < 0 || MeshId >= int32_t(Meshes.size()) || !Meshes[size_t(MeshId)].bUsed ||
		Meshes[size_t(MeshId)].IndexCount == 0)
	{
		return;
	}
	FMesh& M = Meshes[size_t(MeshId)];
	FDrawItem Item;
	Item.bDynamic = MarkChanged(M.ChangeFrame, M.ModelHash, Model);
	Item.Mesh = MeshId;
	Item.Set = -1;
	Item.Model = Model;
	Item.bCastShadow = bCastShadow;
	Item.bHasBounds = M.bHasBounds;
	TransformBoxD(Model.Rows, View.Eye, M.Min, M.Max, Item.WorldMin, Item.WorldMax);
	Items.push_back(Item);
}

void FGLScenePass::AddInstances(int32_t SetId, const FModelTransform& Model, bool bCastShadow)
{
	if (SetId < 0 || SetId >= int32_t(Sets.size()) || !Sets[size_t(SetId)].bUsed)
	{
		return;
	}
	FInstanceSet& S = Sets[size_t(SetId)];
	if (S.Count == 0 || S.Clusters.empty() || Meshes[size_t(S.Mesh)].IndexCount == 0)
	{
		return;
	}
	FDrawItem Item;
	Item.bDynamic = MarkChanged(S.ChangeFrame, S.ModelHash, Model) ||
		FrameIndex - Meshes[size_t(S.Mesh)].ChangeFrame < DynamicFrames;
	Item.Mesh = S.Mesh;
	Item.Set = SetId;
	Item.Model = Model;
	Item.bCastShadow = bCastShadow;
	Item.bHasBounds = true;
	float Mn[3] = { 3.0e38f, 3.0e38f, 3.0e38f }, Mx[3] = { -3.0e38f, -3.0e38f, -3.0e38f };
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

void FGLScenePass::ComputeModelMatrices(const FModelTransform& Model, float OutModel[16], float OutNormal[9]) const
{
	// Column-major, with the translation made relative to the eye in double.
	for (int c = 0; c < 3; ++c)
	{
		for (int r = 0; r < 3; ++r)
		{
			OutModel[c * 4 + r] = float(Model.Rows[r][c]);
		}
		OutModel[c * 4 + 3] = 0.f;
	}
	for (int r = 0; r < 3; ++r)
	{
		OutModel[12 + r] = float(Model.Rows[r][3] - View.Eye[r]);
	}
	OutModel[15] = 1.f;
	// Inverse transpose of the 3x3 part, column-major.
	const double(*A)[4] = Model.Rows;
	const double C00 = A[1][1] * A[2][2] - A[1][2] * A[2][1];
	const double C01 = A[1][2] * A[2][0] - A[1][0] * A[2][2];
	const double C02 = A[1][0] * A[2][1] - A[1][1] * A[2][0];
	const double C10 = A[0][2] * A[2][1] - A[0][1] * A[2][2];
	const double C11 = A[0][0] * A[2][2] - A[0][2] * A[2][0];
	const double C12 = A[0][1] * A[2][0] - A[0][0] * A[2][1];
	const double C20 = A[0][1] * A[1][2] - A[0][2] * A[1][1];
	const double C21 = A[0][2] * A[1][0] - A[0][0] * A[1][2];
	const double C22 = A[0][0] * A[1][1] - A[0][1] * A[1][0];
	const double Det = A[0][0] * C00 + A[0][1] * C01 + A[0][2] * C02;
	const double Inv = std::fabs(Det) > 1e-30 ? 1.0 / Det : 0.0;
	// The cofactor matrix over the determinant is the inverse transpose.
	const double Cof[3][3] = { { C00, C01, C02 }, { C10, C11, C12 }, { C20, C21, C22 } };
	// Scaled so that rotation times a uniform scale maps unit normals to unit
	// normals, and the shader need not normalise them.
	double Len = 0.0;
	for (int c = 0; c < 3; ++c)
	{
		Len += std::sqrt(Cof[0][c] * Cof[0][c] + Cof[1][c] * Cof[1][c] + Cof[2][c] * Cof[2][c]) * std::fabs(Inv);
	}
	const double Norm = Len > 1e-30 ? 3.0 / Len : 1.0;
	for (int c = 0; c < 3; ++c)
	{
		for (int r = 0; r < 3; ++r)
		{
			OutNormal[c * 3 + r] = float(Cof[r][c] * Inv * Norm);
		}
	}
}

bool FGLScenePass::FitShadow(float OutShadowTex[16], float OutShadowClip[16], float& OutTexelWorld)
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
	if (!bAny)
	{
		return false;
	}
	FVec3f SceneCorners[8];
	for (int i = 0; i < 8; ++i)
	{
		SceneCorners[i] = { (i & 1) ? SMax[0] : SMin[0], (i & 2) ? SMax[1] : SMin[1], (i & 4) ? SMax[2] : SMin[2] };
	}
	float Dn = 3.0e38f, Df = -3.0e38f;
	for (const FVec3f& C : SceneCorners)
	{
		const float D = Dot(C, View.Forward);
		Dn = std::min(Dn, D);
		Df = std::max(Df, D);
	}
	const float Near = View.NearPlane > 0.f ? View.NearPlane : 1.f;
	Dn = std::max(Dn, Near);
	if (View.bOrthographic)
	{
		Df = std::min(Df, View.FarPlane);
	}
	else
	{
		Df = std::min(Df, std::max(Lighting.ShadowDistance, Near * 2.f));
	}
	if (!(Df > Dn))
	{
		return false;
	}
	const FVec3f Lf = Normalized(Lighting.SunDirection);
	FVec3f Ref{ 0, 0, 1 };
	if (std::fabs(Lf.Z) > 0.99f)
	{
		Ref = { 1, 0, 0 };
	}
	const FVec3f Lr = Normalized(Cross(Ref, Lf));
	const FVec3f Lu = Cross(Lf, Lr);

	FVec3f Corners[8];
	ViewVolumeCorners(View, Dn, Df, Corners);
	// Light-plane coordinates in world space (doubles: the eye is far out).
	const double EyeR = double(Lr.X) * View.Eye[0] + double(Lr.Y) * View.Eye[1] + double(Lr.Z) * View.Eye[2];
	const double EyeU = double(Lu.X) * View.Eye[0] + double(Lu.Y) * View.Eye[1] + double(Lu.Z) * View.Eye[2];
	const double EyeF = double(Lf.X) * View.Eye[0] + double(Lf.Y) * View.Eye[1] + double(Lf.Z) * View.Eye[2];
	double X0 = 1e300, X1 = -1e300, Y0 = 1e300, Y1 = -1e300;
	for (const FVec3f& C : Corners)
	{
		// Receivers outside the scene's box need no shadow.
		const FVec3f P{ std::clamp(C.X, SMin[0], SMax[0]), std::clamp(C.Y, SMin[1], SMax[1]), std::clamp(C.Z, SMin[2], SMax[2]) };
		const double X = EyeR + Dot(P, Lr), Y = EyeU + Dot(P, Lu);
		X0 = std::min(X0, X);
		X1 = std::max(X1, X);
		Y0 = std::min(Y0, Y);
		Y1 = std::max(Y1, Y);
	}
	double F0 = 1e300, F1 = -1e300;
	for (const FVec3f& C : SceneCorners)
	{
		const double F = EyeF + Dot(C, Lf);
		F0 = std::min(F0, F);
		F1 = std::max(F1, F);
	}
	// A square region whose size moves in steps of 2^(1/4) and whose centre
	// snaps to 1/16 of it: a still or slowly moving camera keeps the same
	// map, and texels do not crawl.
	const double Needed = std::max(std::max(X1 - X0, Y1 - Y0), 1.0) * 1.125;
	const double Size = std::pow(2.0, std::ceil(std::log2(Needed) * 4.0) / 4.0);
	const double Snap = Size / 16.0;
	const double Cx = std::round((X0 + X1) * 0.5 / Snap) * Snap;
	const double Cy = std::round((Y0 + Y1) * 0.5 / Snap) * Snap;
	F0 -= 100.0;
	F1 += 100.0;
	const double Depth = F1 - F0;
	OutTexelWorld = float(Size / ShadowMapSize);

	// Texture coordinates from eye-relative positions: u = (x_world - Cx)/Size + 0.5.
	FMat4f T;
	for (float& V : T.M)
	{
		V = 0.f;
	}
	const FVec3f* Axes[3] = { &Lr, &Lu, &Lf };
	const double Scale[3] = { 1.0 / Size, 1.0 / Size, 1.0 / Depth };
	const double Offset[3] = { (EyeR - Cx) / Size + 0.5, (EyeU - Cy) / Size + 0.5, (EyeF - F0) / Depth };
	for (int r = 0; r < 3; ++r)
	{
		T.At(r, 0) = float(Axes[r]->X * Scale[r]);
		T.At(r, 1) = float(Axes[r]->Y * Scale[r]);
		T.At(r, 2) = float(Axes[r]->Z * Scale[r]);
		T.At(r, 3) = float(Offset[r]);
	}
	T.At(3, 3) = 1.f;
	std::memcpy(OutShadowTex, T.M, sizeof(T.M));
	// Clip space: x, y to [-1, 1]; depth to the range the depth mode uses.
	FMat4f Clip = T;
	for (int c = 0; c < 4; ++c)
	{
		Clip.At(0, c) = T.At(0, c) * 2.f - (c == 3 ? 1.f : 0.f);
		Clip.At(1, c) = T.At(1, c) * 2.f - (c == 3 ? 1.f : 0.f);
		if (DepthMode == EDepthMode::Conventional)
		{
			Clip.At(2, c) = T.At(2, c) * 2.f - (c == 3 ? 1.f : 0.f);
		}
	}
	std::memcpy(OutShadowClip, Clip.M, sizeof(Clip.M));

	// The key of the static map: region, light, and every caster that stays
	// put, with its revision. A caster that starts to move leaves the set
	// (and so redraws the map once); one that came to rest joins it.
	uint64_t Key = 0x51ed270b27d0f3a5ull;
	Key = MixDouble(Key, Size);
	Key = MixDouble(Key, Cx);
	Key = MixDouble(Key, Cy);
	Key = MixDouble(Key, F0);
	Key = MixDouble(Key, F1);
	Key = MixDouble(Key, Lf.X);
	Key = MixDouble(Key, Lf.Y);
	Key = MixDouble(Key, Lf.Z);
	for (const FDrawItem& I : Items)
	{
		if (!I.bCastShadow || I.bDynamic)
		{
			continue;
		}
		Key = Mix(Key, uint64_t(uint32_t(I.Mesh)) | (uint64_t(Meshes[size_t(I.Mesh)].Revision) << 32));
		Key = Mix(Key, I.Set < 0 ? 0xffffffffull : (uint64_t(uint32_t(I.Set)) | (uint64_t(Sets[size_t(I.Set)].Revision) << 32)));
		for (const auto& Row : I.Model.Rows)
		{
			for (double V : Row)
			{
				Key = MixDouble(Key, V);
			}
		}
	}
	const bool bReuse = bCacheShadows && bShadowValid && Key == LastShadowKey;
	LastShadowKey = Key;
	return !bReuse;
}

void FGLScenePass::DrawInstanceRun(FInstanceSet& S, const FMesh& M, GLuint Buffer, uint32_t First, uint32_t Count,
	bool bShadowPass, bool bProxy)
{
	glBindVertexArray(bProxy ? ProxyVao : S.Vao);
	BindInstanceAttributes(Buffer, First);
	glDrawElementsInstanced(GL_TRIANGLES, bProxy ? 36 : GLsizei(M.IndexCount), GL_UNSIGNED_INT, nullptr, GLsizei(Count));
	if (!bProxy && (Buffer != S.Vbo || First != 0))
	{
		BindInstanceAttributes(S.Vbo, 0); // the set's own pointers for its next draw
	}
	++Stats.DrawCalls;
	const int64_t Tris = int64_t(bProxy ? 12 : M.IndexCount / 3) * Count;
	if (bShadowPass)
	{
		Stats.ShadowTriangles += Tris;
		Stats.ShadowProxyInstances += bProxy ? Count : 0;
	}
	else
	{
		Stats.Triangles += Tris;
		Stats.InstancedTriangles += Tris;
		S.DrawnTriangles += Tris;
	}
}

bool FGLScenePass::DrawSmallSet(const FDrawItem& I, FInstanceSet& S, const FMesh& M, bool bShadowPass, bool bProxy,
	const FFrustum& Frustum, const FFootprint& Foot)
{
	// Each instance's bounding sphere, from the mesh's, in eye-relative world
	// coordinates: outside the pass, shrunk out of sight (traffic parks its
	// unused instances that way) or below half a pixel, it is left out.
	const float ModelScale = MaxAxisScale(I.Model.Rows);
	CompactScratch.clear();
	for (const FInstanceTransform& T : S.Local)
	{
		const float Scale = MaxAxisScale(T.Rows) * ModelScale;
		if (!(Scale >= MinInstanceScale))
		{
			continue;
		}
		double Local[3];
		for (int r = 0; r < 3; ++r)
		{
			Local[r] = double(T.Rows[r][0]) * M.Centre[0] + double(T.Rows[r][1]) * M.Centre[1] +
				double(T.Rows[r][2]) * M.Centre[2] + double(T.Rows[r][3]);
		}
		float Mn[3], Mx[3];
		const float Radius = M.Radius * Scale;
		for (int r = 0; r < 3; ++r)
		{
			const double W = I.Model.Rows[r][0] * Local[0] + I.Model.Rows[r][1] * Local[1] + I.Model.Rows[r][2] * Local[2] +
				I.Model.Rows[r][3] - View.Eye[r];
			Mn[r] = float(W) - Radius;
			Mx[r] = float(W) + Radius;
		}
		if (!Frustum.IntersectsBox(Mn, Mx) || Foot.Project(Radius, NearestDepth(Foot.Forward, Mn, Mx)) < MinProjectedRadius)
		{
			continue;
		}
		CompactScratch.push_back(T);
	}
	const uint32_t Visible = uint32_t(CompactScratch.size());
	if (Visible == S.Count)
	{
		return false;
	}
	if (!bShadowPass)
	{
		Stats.InstancesCulled += int32_t(S.Count - Visible);
	}
	if (Visible == 0)
	{
		return true;
	}
	const GLuint Buffer = S.CompactVbo[bShadowPass ? 0 : 1];
	glBindBuffer(GL_ARRAY_BUFFER, Buffer);
	glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(Visible) * sizeof(FInstanceTransform)), CompactScratch.data());
	DrawInstanceRun(S, M, Buffer, 0, Visible, bShadowPass, bProxy);
	return true;
}

void FGLScenePass::DrawItems(bool bShadowPass, bool bInstancedItems, const FFrustum& Frustum, const FMat4f& ViewProj,
	int32_t Program, const FFootprint& Foot, int32_t Dynamic)
{
	const int V = bInstancedItems ? 1 : 0;
	const GLint SceneMvpLoc = SceneLoc[Program].Mvp, NormalLoc = SceneLoc[Program].NormalMat,
		ShadowModelLoc = SceneLoc[Program].ShadowModel, MvpLoc = ShadowMvpLoc[V];
	float Model[16], Normal[9];
	for (const FDrawItem& I : Items)
	{
		if ((bShadowPass && !I.bCastShadow) || (I.Set >= 0) != bInstancedItems ||
			(Dynamic >= 0 && I.bDynamic != (Dynamic == 1)))
		{
			continue;
		}
		if (I.bHasBounds && !Frustum.IntersectsBox(I.WorldMin, I.WorldMax))
		{
			if (!bShadowPass)
			{
				++Stats.MeshesCulled;
			}
			continue;
		}
		FMesh& M = Meshes[size_t(I.Mesh)];
		ComputeModelMatrices(I.Model, Model, Normal);
		bool bProxy = false;
		if (bShadowPass)
		{
			FMat4f ModelM;
			std::memcpy(ModelM.M, Model, sizeof(Model));
			const FMat4f Mvp = FMat4f::Multiply(ViewProj, ModelM);
			if (I.Set >= 0 && I.bDynamic && M.IndexCount / 3 > 12)
			{
				// Small in the map: the bounding box casts for the shape.
				float MaxScale = 0.f;
				for (const FCluster& C : Sets[size_t(I.Set)].Clusters)
				{
					MaxScale = std::max(MaxScale, C.MaxScale);
				}
				bProxy = Foot.Project(MaxScale * M.Radius * MaxAxisScale(I.Model.Rows), 0.f) <= ShadowProxyTexels;
			}
			if (bProxy)
			{
				glUseProgram(ShadowProgram[2].Get());
				glUniformMatrix4fv(ShadowMvpLoc[2], 1, GL_FALSE, Mvp.M);
				glUniform3f(ProxyBoxMinLoc, M.Min[0], M.Min[1], M.Min[2]);
				glUniform3f(ProxyBoxSizeLoc, M.Max[0] - M.Min[0], M.Max[1] - M.Min[1], M.Max[2] - M.Min[2]);
			}
			else
			{
				glUniformMatrix4fv(MvpLoc, 1, GL_FALSE, Mvp.M);
			}
		}
		else
		{
			FMat4f ModelM;
			std::memcpy(ModelM.M, Model, sizeof(Model));
			glUniformMatrix4fv(SceneMvpLoc, 1, GL_FALSE, FMat4f::Multiply(ViewProj, ModelM).M);
			glUniformMatrix3fv(NormalLoc, 1, GL_FALSE, Normal);
			if (bCurrentShadow)
			{
				glUniformMatrix4fv(ShadowModelLoc, 1, GL_FALSE, FMat4f::Multiply(CurrentShadowTex, ModelM).M);
			}
		}
		const uint32_t Tris = M.IndexCount / 3;
		if (I.Set < 0)
		{
			glBindVertexArray(M.Vao);
			glDrawElements(GL_TRIANGLES, GLsizei(M.IndexCount), GL_UNSIGNED_INT, nullptr);
			++Stats.DrawCalls;
			if (bShadowPass)
			{
				Stats.ShadowTriangles += Tris;
			}
			else
			{
				Stats.Triangles += Tris;
				if (M.DrawnFrame != FrameIndex)
				{
					M.DrawnFrame = FrameIndex;
					M.DrawnTriangles = 0;
				}
				M.DrawnTriangles += Tris;
			}
			continue;
		}
		FInstanceSet& S = Sets[size_t(I.Set)];
		if (!bShadowPass && S.DrawnFrame != FrameIndex)
		{
			S.DrawnFrame = FrameIndex;
			S.DrawnTriangles = 0;
		}
		if (S.Local.size() == S.Count && DrawSmallSet(I, S, M, bShadowPass, bProxy, Frustum, Foot))
		{
			if (bProxy)
			{
				glUseProgram(ShadowProgram[1].Get());
			}
			continue;
		}
		// Instanced: cull by cluster, draw each run of visible clusters.
		const bool bIdentity = I.Model.IsIdentity();
		const float RadiusScale = M.Radius * MaxAxisScale(I.Model.Rows);
		uint32_t RunStart = 0, RunCount = 0;
		auto Flush = [&]() {
			if (RunCount == 0)
			{
				return;
			}
			DrawInstanceRun(S, M, S.Vbo, RunStart, RunCount, bShadowPass, bProxy);
			RunCount = 0;
		};
		const uint32_t NumClusters = uint32_t(S.Clusters.size());
		for (uint32_t c = 0; c < NumClusters; ++c)
		{
			const FCluster& C = S.Clusters[c];
			float Mn[3], Mx[3];
			if (bIdentity)
			{
				for (int k = 0; k < 3; ++k)
				{
					Mn[k] = float(double(C.Min[k]) - View.Eye[k]);
					Mx[k] = float(double(C.Max[k]) - View.Eye[k]);
				}
			}
			else
			{
				TransformBoxD(I.Model.Rows, View.Eye, C.Min, C.Max, Mn, Mx);
			}
			const uint32_t Begin = c * ClusterSize, End = std::min(S.Count, Begin + ClusterSize);
			// A cluster whose largest instance, at the cluster's nearest point,
			// stays below half a pixel draws nothing worth its triangles.
			const bool bSeen = Frustum.IntersectsBox(Mn, Mx) &&
				Foot.Project(C.MaxScale * RadiusScale, NearestDepth(Foot.Forward, Mn, Mx)) >= MinProjectedRadius;
			if (bSeen)
			{
				if (RunCount == 0)
				{
					RunStart = Begin;
				}
				RunCount += End - Begin;
			}
			else
			{
				if (!bShadowPass)
				{
					++Stats.ClustersCulled;
				}
				Flush();
			}
		}
		Flush();
		if (bProxy)
		{
			glUseProgram(ShadowProgram[1].Get());
		}
	}
	glBindVertexArray(0);
}

void FGLScenePass::Render()
{
	const int32_t W = std::max(View.ViewportWidth, 1), H = std::max(View.ViewportHeight, 1);
	GLint TargetFbo = 0;
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &TargetFbo);

	const FMat4f Rot = MakeViewRotation(View);
	const FMat4f Proj = MakeProjection(View, DepthMode);
	const FMat4f ViewProj = FMat4f::Multiply(Proj, Rot);
	const FFrustum Frustum = FFrustum::FromMatrix(ViewProj, DepthMode);
	FFootprint ViewFoot;
	ViewFoot.bPerspective = !View.bOrthographic;
	ViewFoot.Forward = View.Forward;
	ViewFoot.Near = View.NearPlane > 0.f ? View.NearPlane : 1.f;
	ViewFoot.Scale = View.bOrthographic
		? float(W) / std::max(View.OrthoWidth, 1e-3f)
		: float(W) * 0.5f / float(std::max(std::tan(double(View.FieldOfViewDegrees) * 0.5 * 3.14159265358979 / 180.0), 1e-6));

	const FVec3f SunDir = Normalized(Lighting.SunDirection);
	const FVec3f ToSun{ -SunDir.X, -SunDir.Y, -SunDir.Z };
	// Scene units: an overhead sun of intensity 3.55 lights a white wall to
	// about 0.95; the sky light adds a hemisphere ambient.
	constexpr float SunScale = 0.27f, SkyScale = 1.5f;
	const float Sun[3] = { Lighting.SunColor[0] * Lighting.SunIntensity * SunScale,
		Lighting.SunColor[1] * Lighting.SunIntensity * SunScale, Lighting.SunColor[2] * Lighting.SunIntensity * SunScale };
	const float SkyUpper[3] = { 0.36f, 0.50f, 0.72f };
	const float Sky[3] = { SkyUpper[0] * Lighting.SkyIntensity * SkyScale, SkyUpper[1] * Lighting.SkyIntensity * SkyScale,
		SkyUpper[2] * Lighting.SkyIntensity * SkyScale };
	const float Ground[3] = { Lighting.LowerHemisphere[0] * Lighting.SkyIntensity * SkyScale,
		Lighting.LowerHemisphere[1] * Lighting.SkyIntensity * SkyScale,
		Lighting.LowerHemisphere[2] * Lighting.SkyIntensity * SkyScale };
	const float Exposure = std::pow(2.f, Post.ExposureBias);

	// Shadow passes.
	GLuint ShadowSampled = ShadowTexture;
	float ShadowTex[16], ShadowClip[16];
	float TexelWorld = 0.f;
	bool bShadow = false;
	if (Lighting.bShadows && Lighting.SunIntensity > 0.f)
	{
		const bool bDraw = FitShadow(ShadowTex, ShadowClip, TexelWorld);
		bShadow = TexelWorld > 0.f;
		bool bAnyDynamic = false;
		for (const FDrawItem& I : Items)
		{
			bAnyDynamic = bAnyDynamic || (I.bCastShadow && I.bDynamic);
		}
		FMat4f ClipM;
		std::memcpy(ClipM.M, ShadowClip, sizeof(ShadowClip));
		const FFrustum LightFrustum = FFrustum::FromMatrix(ClipM, DepthMode);
		FFootprint LightFoot;
		LightFoot.Scale = TexelWorld > 0.f ? 1.f / TexelWorld : 0.f;
		auto DrawCasters = [&](GLuint Fbo, bool bClear, int32_t Dynamic) {
			glBindFramebuffer(GL_FRAMEBUFFER, Fbo);
			glViewport(0, 0, ShadowMapSize, ShadowMapSize);
			glEnable(GL_DEPTH_TEST);
			glDepthMask(GL_TRUE);
			glDepthFunc(GL_LESS);
			if (bClear)
			{
				glClearDepth(1.0);
				glClear(GL_DEPTH_BUFFER_BIT);
			}
			glDisable(GL_CULL_FACE); // thin city geometry casts from both sides
			glEnable(GL_POLYGON_OFFSET_FILL);
			glPolygonOffset(1.5f, 2.f);
			for (int v = 0; v < 2; ++v)
			{
				glUseProgram(ShadowProgram[v].Get());
				DrawItems(true, v == 1, LightFrustum, ClipM, 0, LightFoot, Dynamic);
			}
			glDisable(GL_POLYGON_OFFSET_FILL);
		};
		if (bShadow && bDraw)
		{
			DrawCasters(ShadowFbo, true, 0);
			bShadowValid = true;
			Stats.bShadowRendered = true;
		}
		bShadow = bShadow && bShadowValid;
		ShadowSampled = ShadowTexture;
		if (bShadow && bAnyDynamic)
		{
			// The static map, then what moves on top of it.
			glBindFramebuffer(GL_READ_FRAMEBUFFER, ShadowFbo);
			glBindFramebuffer(GL_DRAW_FRAMEBUFFER, WorkShadowFbo);
			glBlitFramebuffer(0, 0, ShadowMapSize, ShadowMapSize, 0, 0, ShadowMapSize, ShadowMapSize, GL_DEPTH_BUFFER_BIT,
				GL_NEAREST);
			const int64_t Before = Stats.ShadowTriangles;
			DrawCasters(WorkShadowFbo, false, 1);
			Stats.DynamicShadowCasters = Stats.ShadowTriangles > Before ? 1 : 0;
			ShadowSampled = WorkShadowTexture;
		}
		glBindFramebuffer(GL_FRAMEBUFFER, GLuint(TargetFbo));
	}
	else
	{
		bShadowValid = false;
	}

	glViewport(0, 0, W, H);
	glDisable(GL_BLEND);
	glDisable(GL_FRAMEBUFFER_SRGB);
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
	const float Horizon[3] = { 0.50f, 0.66f, 0.86f };
	glClearColor(0.f, 0.f, 0.f, 1.f);
	glClear(GL_DEPTH_BUFFER_BIT | (Lighting.bSky ? 0 : GL_COLOR_BUFFER_BIT));

	glEnable(GL_DEPTH_TEST);
	glEnable(GL_CULL_FACE);
	glCullFace(GL_BACK);
	glFrontFace(GL_CCW); // counter-clockwise on screen faces the camera
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, ShadowSampled);
	glActiveTexture(GL_TEXTURE0);
	for (int v = 0; v < 2; ++v)
	{
		const int32_t K = v + (bShadow ? 2 : 0);
		const FSceneUniforms& L = SceneLoc[K];
		glUseProgram(SceneProgram[K].Get());
		if (bShadow)
		{
			// The normal offset (1.5 texels along the normal) in map coordinates.
			float ShadowNormal[9];
			for (int c = 0; c < 3; ++c)
			{
				for (int r = 0; r < 3; ++r)
				{
					ShadowNormal[c * 3 + r] = ShadowTex[c * 4 + r] * TexelWorld * 1.5f;
				}
			}
			glUniformMatrix3fv(L.ShadowNormal, 1, GL_FALSE, ShadowNormal);
			glUniform1i(L.ShadowMap, 1);
		}
		glUniform3f(L.ToSun, ToSun.X, ToSun.Y, ToSun.Z);
		glUniform3fv(L.SunColor, 1, Sun);
		glUniform3fv(L.SkyColor, 1, Sky);
		glUniform3fv(L.GroundColor, 1, Ground);
		glUniform1f(L.Exposure, Exposure);
		std::memcpy(CurrentShadowTex.M, ShadowTex, sizeof(CurrentShadowTex.M));
		bCurrentShadow = bShadow;
		DrawItems(false, v == 1, Frustum, ViewProj, K, ViewFoot);
	}
	glDisable(GL_CULL_FACE);

	if (Lighting.bSky)
	{
		// Behind everything: only where the city left the cleared depth.
		const float Aspect = float(H) / float(W);
		float TanX = View.bOrthographic ? 0.45f : float(std::tan(double(View.FieldOfViewDegrees) * 0.5 * 3.14159265358979 / 180.0));
		glDepthMask(GL_FALSE);
		glDepthFunc(DepthMode == EDepthMode::Reversed ? GL_GEQUAL : GL_LEQUAL);
		glUseProgram(SkyProgram.Get());
		glUniform1f(SkyDepthLoc, DepthMode == EDepthMode::Reversed ? 0.f : 1.f);
		glUniform3f(SkyLoc.Forward, View.Forward.X, View.Forward.Y, View.Forward.Z);
		glUniform3f(SkyLoc.Right, View.Right.X, View.Right.Y, View.Right.Z);
		glUniform3f(SkyLoc.Up, View.Up.X, View.Up.Y, View.Up.Z);
		glUniform1f(SkyLoc.TanX, TanX);
		glUniform1f(SkyLoc.TanY, TanX * Aspect);
		glUniform3f(SkyLoc.ToSun, ToSun.X, ToSun.Y, ToSun.Z);
		glUniform3f(SkyLoc.SunColor, Lighting.SunColor[0], Lighting.SunColor[1], Lighting.SunColor[2]);
		glUniform3f(SkyLoc.Zenith, 0.08f, 0.22f, 0.58f);
		glUniform3f(SkyLoc.Horizon, Horizon[0], Horizon[1], Horizon[2]);
		glUniform3f(SkyLoc.Ground, 0.30f, 0.31f, 0.30f);
		glUniform1f(SkyLoc.Exposure, Exposure);
		glBindVertexArray(GridVao);
		glDrawElements(GL_TRIANGLES, GridIndexCount, GL_UNSIGNED_SHORT, nullptr);
		glBindVertexArray(0);
		glDepthMask(GL_TRUE);
	}
	glDisable(GL_DEPTH_TEST);
	if (Post.VignetteIntensity > 0.f)
	{
		glEnable(GL_BLEND);
		glBlendFunc(GL_ZERO, GL_SRC_COLOR);
		glUseProgram(VignetteProgram.Get());
		glUniform1f(VignetteLoc, std::min(Post.VignetteIntensity, 1.f));
		glBindVertexArray(GridVao);
		glDrawElements(GL_TRIANGLES, GridIndexCount, GL_UNSIGNED_SHORT, nullptr);
		glBindVertexArray(0);
		glDisable(GL_BLEND);
	}

	glDisable(GL_CULL_FACE);
	glDisable(GL_DEPTH_TEST);
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, 0);
	glActiveTexture(GL_TEXTURE0);
}
