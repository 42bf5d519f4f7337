#pragma once

// The GLSL of the scene pass: the lit scene (variants by INSTANCED, SHADOWED,
// SHADOW_RATIO and OVER_LAYER), the shadow casters (INSTANCED, PROXY), the
// sky, the vignette, the copy of the cached layer and the moving casters'
// shadows over it.

#include <string>

namespace GLSceneShaders
{
	// Exposure, tonemap and the sRGB encoding: Finish(vec3 linear).
	extern const char* const FinishGlsl;
	extern const char* const SceneVs;
	extern const char* const SceneFs; // calls Finish: build it WithFinish
	extern const char* const ShadowVs;
	extern const char* const ShadowFs;
	extern const char* const SkyVs; // calls Finish: build it WithFinish
	extern const char* const ColorFs;
	// The vignette's factor: float Vignette(vec2 ndc, float strength).
	extern const char* const VignetteGlsl;
	extern const char* const VignetteVs; // calls Vignette
	extern const char* const LayerCopyFs;
	extern const char* const ShadowOverlayVs;
	extern const char* const ShadowOverlayFs; // calls Vignette and Finish

	// A source with the finishing functions put before it.
	std::string WithFinish(const char* Body);
	// A source with the vignette's factor put before it.
	std::string WithVignette(const char* Body);
}
