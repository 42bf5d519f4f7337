#pragma once

// The scene's light: what the frame asks for (sun, sky, shadows, exposure),
// the shading terms the scene shaders take, and the fit of the sun's shadow
// map to the view. No GL here, so all of it can be tested without a context.

#include "Engine/Render/SceneMath.h"

#include <cstdint>

struct FSceneLighting
{
	FVec3f SunDirection{ 0, 0, -1 }; // the direction the sunlight travels
	float SunColor[3] = { 1, 1, 1 }; // linear
	float SunIntensity = 0.f;        // 0: no sun
	float SkyIntensity = 0.f;        // 0: no sky light
	float LowerHemisphere[3] = { 0, 0, 0 }; // linear
	bool bSky = true;                // draw the sky gradient
	float ShadowDistance = 60000.f;  // how far from the eye a perspective view gets shadows, cm
	bool bShadows = true;
};

struct FScenePost
{
	float VignetteIntensity = 0.f;
	float ExposureBias = 0.f;
};

// The uniforms of the lit scene, in scene units.
struct FSceneLightTerms
{
	FVec3f ToSun{ 0, 0, 1 };
	float Sun[3] = { 0, 0, 0 };    // sun colour times intensity
	float Sky[3] = { 0, 0, 0 };    // the upper hemisphere
	float Ground[3] = { 0, 0, 0 }; // the lower hemisphere
	float Exposure = 1.f;
};
FSceneLightTerms ComputeLightTerms(const FSceneLighting& Lighting, const FScenePost& Post);

// The sun's shadow map fitted to a view: a square region across the light
// whose size moves in steps of 2^(1/4) and whose centre snaps to 1/16 of it,
// so a still or slowly moving camera keeps the same map and texels do not
// crawl. Positions are eye-relative.
struct FShadowFit
{
	float Tex[16] = {};  // eye-relative position to map coordinates (x, y, depth in [0, 1])
	float Clip[16] = {}; // the same to the clip space of the shadow pass
	float TexelWorld = 0.f; // cm per texel; 0: no shadow this frame
	// The region in the light's world coordinates.
	double Size = 0.0, CentreX = 0.0, CentreY = 0.0, DepthNear = 0.0, DepthFar = 0.0;
	FVec3f LightForward{ 0, 0, -1 };

	bool IsValid() const { return TexelWorld > 0.f; }
	// Mixes the region and the light into a cache key.
	uint64_t RegionKey(uint64_t Seed) const;
};

// Fits the map of MapSize texels to the receivers the view sees inside the
// scene's eye-relative bounds (SceneMin, SceneMax), which also bound the
// casters. Invalid when nothing of the scene lies within the shadow distance.
FShadowFit FitSunShadow(const FViewSetup& View, const FSceneLighting& Lighting, const float SceneMin[3],
	const float SceneMax[3], EDepthMode DepthMode, int32_t MapSize);
