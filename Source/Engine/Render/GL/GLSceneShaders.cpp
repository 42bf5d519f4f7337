#include "Engine/Render/GL/GLSceneShaders.h"

// The scene's GLSL, apart from the pass that builds and feeds it. No source
// has the #version line: the program builder adds it with the variant's
// defines. The header declares each name, which gives them external linkage.

namespace GLSceneShaders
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
layout(location = 0) out vec4 oColor;
#ifdef SHADOW_RATIO
// Where the pixel lies in the map and how much the static casters light it
// (0 outside the map), and its light before the shadow and the finish: the
// overlay of the moving casters' shadows shades the pixel from these as this
// shader does, in place of working them out again from the depth each frame.
layout(location = 1) out vec4 oAmbient;
layout(location = 2) out vec4 oMapPoint;
layout(location = 3) out vec4 oSun;
#endif
#ifdef OVER_LAYER
// Drawn over the copy of the cached layer, which has the vignette put on as
// it is copied: what is drawn over it takes the same factor. The moving
// casters have a map of their own there, read beside the static one.
#ifdef SHADOWED
uniform sampler2DShadow uMovingMap;
#endif
uniform float uVignette;
uniform vec2 uViewport;
float Vignette(vec2 ndc, float strength);
#endif
vec4 Finish(vec3 linear);
void main()
{
	float lit = 1.0;
#ifdef SHADOW_RATIO
	oMapPoint = vec4(vShadow, 0.0);
#endif
#ifdef SHADOWED
	if (all(greaterThan(vShadow, vec3(0.0))) && all(lessThan(vShadow, vec3(1.0))))
	{
		lit = texture(uShadowMap, vShadow);
#ifdef SHADOW_RATIO
		oMapPoint.w = lit;
#endif
#ifdef OVER_LAYER
		lit = min(lit, texture(uMovingMap, vShadow));
#endif
	}
#endif
	oColor = Finish(vAmbient + vSun * lit);
#ifdef OVER_LAYER
	oColor.rgb *= Vignette(gl_FragCoord.xy / uViewport * 2.0 - 1.0, uVignette);
#endif
#ifdef SHADOW_RATIO
	oAmbient = vec4(vAmbient, 0.0);
	oSun = vec4(vSun, 0.0);
#endif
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
	const char* const VignetteGlsl = R"(
float Vignette(vec2 ndc, float strength)
{
	vec2 q = ndc * 0.5;
	float r2 = dot(q, q) * 2.0; // 0 at the centre, 1 in the corners
	return pow(max(1.0 - strength * r2, 0.0), 1.0 / 2.4);
}
)";
	const char* const VignetteVs = R"(
layout(location = 0) in vec2 aNdc;
uniform float uVignette;
out vec3 vColor;
float Vignette(vec2 ndc, float strength);
void main()
{
	vColor = vec3(Vignette(aNdc, uVignette));
	gl_Position = vec4(aNdc, 0.0, 1.0);
}
)";
	// The cached layer onto the frame, its depth as it is and its colour with
	// the vignette put on (with the vignette's grid and factor): one pass in
	// place of a copy and a blend over the whole frame. Drawn, the copy joins
	// the frame's other draws; a copy of buffers would first wait for the
	// rasteriser to finish with them.
	const char* const LayerCopyFs = R"(
in vec3 vColor;
uniform sampler2D uLayer;
uniform sampler2D uLayerDepth;
out vec4 oColor;
void main()
{
	ivec2 p = ivec2(gl_FragCoord.xy);
	oColor = vec4(texelFetch(uLayer, p, 0).rgb * vColor, 1.0);
	gl_FragDepth = texelFetch(uLayerDepth, p, 0).r;
}
)";

	// Over a copy of the cached layer: the shadows of the casters that move,
	// on the layer's pixels that the moving casters' map lights less than the
	// static casters' map does. There the pixel is shaded again as the scene
	// shader shades it, by the lesser of the two filtered look-ups (so the
	// shadow's edge is as soft as in a full frame); other pixels are discarded.
	const char* const ShadowOverlayVs = R"(
layout(location = 0) in vec2 aNdc;
void main()
{
	gl_Position = vec4(aNdc, 0.0, 1.0);
}
)";
	const char* const ShadowOverlayFs = R"(
uniform sampler2D uMapPoint; // the layer's point in the map, and its light from the static casters
uniform sampler2D uAmbient;
uniform sampler2D uSun;
uniform sampler2DShadow uWorkMap;
uniform vec2 uViewport;
uniform float uVignette;
out vec4 oColor;
float Vignette(vec2 ndc, float strength);
vec4 Finish(vec3 linear);
void main()
{
	ivec2 p = ivec2(gl_FragCoord.xy);
	vec4 m = texelFetch(uMapPoint, p, 0);
	// Wholly in the static casters' shadow (or the sky, or outside the map):
	// as it is.
	if (m.w <= 0.0)
	{
		discard;
	}
	float lit = texture(uWorkMap, m.xyz);
	if (lit >= m.w)
	{
		discard;
	}
	vec3 ambient = texelFetch(uAmbient, p, 0).rgb;
	vec3 sun = texelFetch(uSun, p, 0).rgb;
	vec2 ndc = gl_FragCoord.xy / uViewport * 2.0 - 1.0;
	oColor = vec4(Finish(ambient + sun * lit).rgb * Vignette(ndc, uVignette), 1.0);
}
)";

	std::string WithFinish(const char* Body)
	{
		return std::string(FinishGlsl) + Body;
	}

	std::string WithVignette(const char* Body)
	{
		return std::string(VignetteGlsl) + Body;
	}
}
