#pragma once

// The GLSL of the scene pass: the lit scene (variants by INSTANCED, SHADOWED
// and SHADOW_RATIO), the shadow casters (INSTANCED, PROXY), the sky, the
// vignette and the moving casters' shadows over the cached layer.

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
	extern const char* const VignetteVs;
	extern const char* const ShadowOverlayVs;
	extern const char* const ShadowOverlayFs;

	// A source with the finishing functions put before it.
	std::string WithFinish(const char* Body);
}
