/*
 * Turns the sun, sky and exposure settings into the numbers a lit shader takes, and fits a square
 * shadow region across the light to what the view can see. FitSunShadow cuts the view's depth
 * range down to the scene, projects the remaining volume onto two axes across the light, then
 * rounds size, centre and depth to coarse steps. Those rounded values stay in world space, so
 * RegionKey can recognise an unchanged region, while the Tex and Clip matrices take eye-relative
 * positions and change as the eye moves. Nothing is kept between calls.
 */
#include "Engine/Render/SceneLighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

FSceneLightTerms ComputeLightTerms(const FSceneLighting& Lighting, const FScenePost& Post)
{
	FSceneLightTerms T;
	const FVec3f SunDir = Normalized(Lighting.SunDirection);
	T.ToSun = { -SunDir.X, -SunDir.Y, -SunDir.Z };
	// Scene units: an overhead sun of intensity 3.55 lights a white wall to
	// about 0.95; the sky light adds a hemisphere ambient.
	constexpr float SunScale = 0.27f, SkyScale = 1.5f;
	const float SkyUpper[3] = { 0.36f, 0.50f, 0.72f };
	for (int k = 0; k < 3; ++k)
	{
		T.Sun[k] = Lighting.SunColor[k] * Lighting.SunIntensity * SunScale;
		T.Sky[k] = SkyUpper[k] * Lighting.SkyIntensity * SkyScale;
		T.Ground[k] = Lighting.LowerHemisphere[k] * Lighting.SkyIntensity * SkyScale;
	}
	// Each whole step of bias doubles or halves the light: 1 gives 2, 0 gives 1, -1 gives 0.5.
	T.Exposure = std::pow(2.f, Post.ExposureBias);
	return T;
}

// Mixes exact bit patterns, so the key repeats only because FitSunShadow has already rounded these
// values. Tex and Clip stay out because they follow the eye, and the map resolution is not part of
// the key either.
uint64_t FShadowFit::RegionKey(uint64_t Key) const
{
	Key = HashMixDouble(Key, Size);
	Key = HashMixDouble(Key, CentreX);
	Key = HashMixDouble(Key, CentreY);
	Key = HashMixDouble(Key, DepthNear);
	Key = HashMixDouble(Key, DepthFar);
	Key = HashMixDouble(Key, LightForward.X);
	Key = HashMixDouble(Key, LightForward.Y);
	Key = HashMixDouble(Key, LightForward.Z);
	return Key;
}

FShadowFit FitSunShadow(const FViewSetup& View, const FSceneLighting& Lighting, const float SMin[3], const float SMax[3],
	EDepthMode DepthMode, int32_t MapSize)
{
	FShadowFit Fit;
	FVec3f SceneCorners[8];
	for (int i = 0; i < 8; ++i)
	{
		// The bits of i pick minimum or maximum per axis: i = 5 gives maximum X, minimum Y,
		// maximum Z.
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
	// With the scene starting at 80000 and a shadow distance of 60000, Dn exceeds Df. The default
	// fit goes back with TexelWorld 0, which IsValid reports as false.
	if (!(Df > Dn))
	{
		return Fit;
	}
	const FVec3f Lf = Normalized(Lighting.SunDirection);
	FVec3f Ref{ 0, 0, 1 };
	// A light almost along Z would make the cross product with Z nearly zero, so X serves as the
	// reference. For light (0, 0, -1) this gives Lr = (0, 1, 0) and Lu = (1, 0, 0).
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
	// Depth covers the whole scene rather than the clamped receivers, because a caster outside the
	// view can still throw its shadow into it.
	double F0 = 1e300, F1 = -1e300;
	for (const FVec3f& C : SceneCorners)
	{
		const double F = EyeF + Dot(C, Lf);
		F0 = std::min(F0, F);
		F1 = std::max(F1, F);
	}
	// The margin of 1.125 outweighs the centre's rounding, which shifts it by at most Size / 32.
	// An extent of 1000 needs 1125 and rounds up to 2^10.25, about 1218, with a snap of about 76.
	const double Needed = std::max(std::max(X1 - X0, Y1 - Y0), 1.0) * 1.125;
	const double Size = std::pow(2.0, std::ceil(std::log2(Needed) * 4.0) / 4.0);
	const double Snap = Size / 16.0;
	const double Cx = std::round((X0 + X1) * 0.5 / Snap) * Snap;
	const double Cy = std::round((Y0 + Y1) * 0.5 / Snap) * Snap;
	// The depth range too moves in steps (outward), or the float rounding of
	// eye-relative bounds would change the map with every move of the eye.
	F0 = std::floor((F0 - 100.0) / Snap) * Snap;
	F1 = std::ceil((F1 + 100.0) / Snap) * Snap;
	// Both bounds moved outward by at least 100, so Depth cannot be zero when it divides below.
	const double Depth = F1 - F0;
	Fit.TexelWorld = float(Size / MapSize);
	Fit.Size = Size;
	Fit.CentreX = Cx;
	Fit.CentreY = Cy;
	Fit.DepthNear = F0;
	Fit.DepthFar = F1;
	Fit.LightForward = Lf;

	// Texture coordinates from eye-relative positions: u = (x_world - Cx)/Size + 0.5.
	FMat4f T;
	for (float& V : T.M)
	{
		V = 0.f;
	}
	const FVec3f* Axes[3] = { &Lr, &Lu, &Lf };
	const double Scale[3] = { 1.0 / Size, 1.0 / Size, 1.0 / Depth };
	// The large eye and centre coordinates cancel in double here, and only the small remainder is
	// narrowed to float.
	const double Offset[3] = { (EyeR - Cx) / Size + 0.5, (EyeU - Cy) / Size + 0.5, (EyeF - F0) / Depth };
	for (int r = 0; r < 3; ++r)
	{
		T.At(r, 0) = float(Axes[r]->X * Scale[r]);
		T.At(r, 1) = float(Axes[r]->Y * Scale[r]);
		T.At(r, 2) = float(Axes[r]->Z * Scale[r]);
		T.At(r, 3) = float(Offset[r]);
	}
	T.At(3, 3) = 1.f;
	std::memcpy(Fit.Tex, T.M, sizeof(T.M));
	// Clip space: x, y to [-1, 1]; depth to the range the depth mode uses.
	FMat4f Clip = T;
	for (int c = 0; c < 4; ++c)
	{
		// W is always 1, so doubling the row and taking 1 from the translation maps 0.25 to -0.5.
		Clip.At(0, c) = T.At(0, c) * 2.f - (c == 3 ? 1.f : 0.f);
		Clip.At(1, c) = T.At(1, c) * 2.f - (c == 3 ? 1.f : 0.f);
		// In reversed mode the depth row stays in [0, 1]. In both modes depth still grows along
		// the light, smallest nearest the sun.
		if (DepthMode == EDepthMode::Conventional)
		{
			Clip.At(2, c) = T.At(2, c) * 2.f - (c == 3 ? 1.f : 0.f);
		}
	}
	std::memcpy(Fit.Clip, Clip.M, sizeof(Clip.M));
	return Fit;
}
