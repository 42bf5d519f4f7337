#include "Engine/Render/GL/GLScenePass.h"

// The scene pass's draws of the frame's items, in the shadow and main passes:
// culling by mesh, by cluster and (small sets) by instance.

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
	// Local Z stays world Z (turned about it, scaled), and Z is scaled at most
	// three times the least horizontal scale: faces that point down in the
	// mesh then point down within 23 degrees in the world.
	template <typename T>
	bool IsUpright(const T (*Rows)[4])
	{
		const T Sx = std::sqrt(Rows[0][0] * Rows[0][0] + Rows[1][0] * Rows[1][0]);
		const T Sy = std::sqrt(Rows[0][1] * Rows[0][1] + Rows[1][1] * Rows[1][1]);
		const T Tilt = std::fabs(Rows[2][0]) + std::fabs(Rows[2][1]) + std::fabs(Rows[0][2]) + std::fabs(Rows[1][2]);
		return Rows[2][2] > T(0) && Tilt <= T(1e-4) * Rows[2][2] && Rows[2][2] <= T(3) * std::min(Sx, Sy);
	}
}

bool FGLScenePass::IsUprightInstance(const FInstanceTransform& T)
{
	return IsUpright(T.Rows);
}

bool FGLScenePass::SeenFromAbove(const float Min[3], const float Max[3]) const
{
	// Every direction from the box to the eye climbs at least 26 degrees, so
	// a face within 23 degrees of straight down is seen from behind.
	if (View.bOrthographic)
	{
		const FVec3f& F = View.Forward;
		return -F.Z * 0.9f >= 0.44f * std::sqrt(F.X * F.X + F.Y * F.Y);
	}
	if (!(Max[2] < 0.f))
	{
		return false;
	}
	const float Hx = std::max(std::fabs(Min[0]), std::fabs(Max[0])), Hy = std::max(std::fabs(Min[1]), std::fabs(Max[1]));
	return -Max[2] * 0.9f >= 0.44f * std::sqrt(Hx * Hx + Hy * Hy);
}

bool FGLScenePass::FacingTest(
	const FDrawItem& I, const float Model[16], const float Normal[9], float OutDir[3], float& OutSpread) const
{
	// The view direction in the mesh's own coordinates: through the
	// transpose of the normal matrix.
	auto ToMesh = [Normal, OutDir](const float W[3])
	{
		for (int k = 0; k < 3; ++k)
		{
			OutDir[k] = Normal[k * 3 + 0] * W[0] + Normal[k * 3 + 1] * W[1] + Normal[k * 3 + 2] * W[2];
		}
		const float Len = std::sqrt(OutDir[0] * OutDir[0] + OutDir[1] * OutDir[1] + OutDir[2] * OutDir[2]);
		for (int k = 0; k < 3; ++k)
		{
			OutDir[k] = Len > 0.f ? OutDir[k] / Len : 0.f;
		}
		return Len > 0.f;
	};
	if (View.bOrthographic)
	{
		const float Forward[3] = {View.Forward.X, View.Forward.Y, View.Forward.Z};
		OutSpread = 0.f;
		return ToMesh(Forward);
	}
	// Perspective: the directions from the eye to the mesh's bounds lie within
	// a cone around the one to their centre. Angles carry over into the
	// mesh's coordinates only through a turn and a uniform scale.
	if (!I.bHasBounds)
	{
		return false;
	}
	float Len2[3];
	for (int c = 0; c < 3; ++c)
	{
		Len2[c] =
			Model[c * 4] * Model[c * 4] + Model[c * 4 + 1] * Model[c * 4 + 1] + Model[c * 4 + 2] * Model[c * 4 + 2];
	}
	for (int c = 0; c < 3; ++c)
	{
		const int d = (c + 1) % 3;
		const float Dot =
			Model[c * 4] * Model[d * 4] + Model[c * 4 + 1] * Model[d * 4 + 1] + Model[c * 4 + 2] * Model[d * 4 + 2];
		if (!(std::fabs(Len2[c] - Len2[0]) <= 1e-4f * Len2[0]) || !(std::fabs(Dot) <= 1e-4f * Len2[0]))
		{
			return false;
		}
	}
	float Centre[3], Radius2 = 0.f;
	for (int k = 0; k < 3; ++k)
	{
		Centre[k] = (I.WorldMin[k] + I.WorldMax[k]) * 0.5f;
		Radius2 += (I.WorldMax[k] - I.WorldMin[k]) * (I.WorldMax[k] - I.WorldMin[k]) * 0.25f;
	}
	const float Distance2 = Centre[0] * Centre[0] + Centre[1] * Centre[1] + Centre[2] * Centre[2];
	if (!(Distance2 > Radius2))
	{
		return false; // the eye may be inside
	}
	OutSpread = std::sqrt(Radius2 / Distance2);
	return ToMesh(Centre);
}

float FGLScenePass::MovingShadowRadius(
	const FFootprint& ViewFoot, const float Min[3], const float Max[3], float Radius, float InMap) const
{
	// A moving caster is drawn into the map afresh each frame, so its level
	// may follow the view too: its shadow, on the ground the box stands on
	// and down-sun of it, shows no finer than the view sees it there.
	const FVec3f L = Normalized(Lighting.SunDirection);
	const float Reach = (Max[2] - Min[2]) / std::max(-L.Z, 0.2f);
	const float Along[3] = {L.X * Reach, L.Y * Reach, L.Z * Reach};
	float Mn[3], Mx[3];
	for (int k = 0; k < 3; ++k)
	{
		Mn[k] = std::min(Min[k], Min[k] + Along[k]);
		Mx[k] = std::max(Max[k], Max[k] + Along[k]);
	}
	return std::min(InMap, ViewFoot.Project(Radius, NearestDepth(ViewFoot.Forward, Mn, Mx)));
}

uint32_t FGLScenePass::PickRange(const FMesh& M, float Radius, bool bDropDown) const
{
	uint32_t Level = 0;
	if (Reduction.bLevels)
	{
		for (uint32_t l = uint32_t(M.Levels.size()); l-- > 1;)
		{
			if (M.Levels[l].MaxRadius >= Radius * LevelRadiusScale)
			{
				Level = l;
				break;
			}
		}
	}
	return Level * 2 + (bDropDown ? 1 : 0);
}

void FGLScenePass::RangeOf(const FMesh& M, uint32_t Range, uint32_t& OutFirst, uint32_t& OutCount)
{
	if (M.Levels.empty())
	{
		OutFirst = 0;
		OutCount = M.IndexCount;
		return;
	}
	const FMeshLevel& L = M.Levels[std::min<size_t>(Range / 2, M.Levels.size() - 1)];
	OutFirst = L.First;
	OutCount = (Range & 1) ? L.UpCount : L.Count;
}

void FGLScenePass::DrawInstanceRun(FInstanceSet& S, const FMesh& M, GLuint Buffer, uint32_t First, uint32_t Count,
	bool bShadowPass, bool bProxy, uint32_t Range)
{
	uint32_t IndexFirst = 0, IndexCount = 36;
	if (!bProxy)
	{
		RangeOf(M, Range, IndexFirst, IndexCount);
	}
	if (IndexCount == 0)
	{
		return;
	}
	glBindVertexArray(bProxy ? ProxyVao : S.Vao);
	BindInstanceAttributes(Buffer, First);
	glDrawElementsInstanced(GL_TRIANGLES, GLsizei(IndexCount), GL_UNSIGNED_INT,
		reinterpret_cast<const void*>(size_t(IndexFirst) * sizeof(uint32_t)), GLsizei(Count));
	if (!bProxy && (Buffer != S.Vbo || First != 0))
	{
		BindInstanceAttributes(S.Vbo, 0); // the set's own pointers for its next draw
	}
	++Stats.DrawCalls;
	const int64_t Tris = int64_t(IndexCount / 3) * Count;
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
	const FFrustum& Frustum, const FFootprint& Foot, bool bMayDropDown, const FFootprint* MovingViewFoot)
{
	// Each instance's bounding sphere, from the mesh's, in eye-relative world
	// coordinates: outside the pass, shrunk out of sight (traffic parks its
	// unused instances that way) or too small to see, it is left out. The
	// others are drawn by range (level of detail, down faces or not).
	const float ModelScale = MaxAxisScale(I.Model.Rows);
	const float MinRadius = MinRadiusFor(bShadowPass);
	CompactScratch.clear();
	CompactRanges.clear();
	uint32_t RangeMask = 0;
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
		if (!Frustum.IntersectsBox(Mn, Mx))
		{
			continue;
		}
		const float OnScreen = Foot.Project(Radius, NearestDepth(Foot.Forward, Mn, Mx));
		if (OnScreen < MinRadius)
		{
			continue;
		}
		const float LevelRadius =
			MovingViewFoot ? MovingShadowRadius(*MovingViewFoot, Mn, Mx, Radius, OnScreen) : OnScreen;
		const uint32_t Range = PickRange(M, LevelRadius, bMayDropDown && SeenFromAbove(Mn, Mx));
		CompactScratch.push_back(T);
		CompactRanges.push_back(uint8_t(Range));
		RangeMask |= 1u << Range;
	}
	const uint32_t Visible = uint32_t(CompactScratch.size());
	if (Visible == S.Count && RangeMask == 1u)
	{
		return false; // all of them, in full
	}
	if (!bShadowPass)
	{
		Stats.InstancesCulled += int32_t(S.Count - Visible);
	}
	if (Visible == 0)
	{
		return true;
	}
	if (Visible == S.Count && (RangeMask & (RangeMask - 1)) == 0)
	{
		// All of them in one range: from the set's own buffer.
		DrawInstanceRun(S, M, S.Vbo, 0, Visible, bShadowPass, bProxy, uint32_t(CompactRanges[0]));
		return true;
	}
	// Grouped by range, in upload order within each.
	CompactSorted.resize(Visible);
	uint32_t Starts[33] = {};
	for (uint8_t R : CompactRanges)
	{
		++Starts[R + 1];
	}
	for (int r = 0; r < 32; ++r)
	{
		Starts[r + 1] += Starts[r];
	}
	uint32_t Fill[32];
	std::memcpy(Fill, Starts, sizeof(Fill));
	for (uint32_t i = 0; i < Visible; ++i)
	{
		CompactSorted[Fill[CompactRanges[i]]++] = CompactScratch[i];
	}
	const GLuint Buffer = S.CompactVbo[bShadowPass ? 0 : 1];
	glBindBuffer(GL_ARRAY_BUFFER, Buffer);
	glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(size_t(Visible) * sizeof(FInstanceTransform)), CompactSorted.data());
	for (uint32_t r = 0; r < 32; ++r)
	{
		if (Starts[r + 1] > Starts[r])
		{
			DrawInstanceRun(S, M, Buffer, Starts[r], Starts[r + 1] - Starts[r], bShadowPass, bProxy, r);
		}
	}
	return true;
}

void FGLScenePass::DrawItems(bool bShadowPass, bool bInstancedItems, const FFrustum& Frustum, const FMat4f& ViewProj,
	int32_t Program, const FFootprint& Foot, int32_t Dynamic)
{
	const int V = bInstancedItems ? 1 : 0;
	const GLint SceneMvpLoc = SceneLoc[Program].Mvp, NormalLoc = SceneLoc[Program].NormalMat,
		ShadowModelLoc = SceneLoc[Program].ShadowModel, MvpLoc = ShadowMvpLoc[V];
	float Model[16], Normal[9];
	const FFootprint ViewFoot = MakeViewFootprint(View, std::max(View.ViewportWidth, 1));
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
		MakeModelMatrices(I.Model, View.Eye, Model, Normal);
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
		if (I.Set < 0)
		{
			glBindVertexArray(M.Vao);
			uint32_t Tris = M.IndexCount / 3;
			float Dir[3] = {0, 0, 0}, Spread = 0.f;
			const bool bFacing = !bShadowPass && Reduction.bCullFacingAway && !M.Groups.empty()
				&& FacingTest(I, Model, Normal, Dir, Spread);
			if (bFacing)
			{
				GroupCounts.clear();
				GroupOffsets.clear();
				Tris = 0;
				uint32_t RunFirst = 0, RunCount = 0;
				for (const FFaceGroup& G : M.Groups)
				{
					if (View.bOrthographic ? G.FacesAway(Dir) : G.FacesAwayWithin(Dir, Spread))
					{
						continue;
					}
					if (RunCount > 0 && RunFirst + RunCount == G.First)
					{
						RunCount += G.Count;
					}
					else
					{
						if (RunCount > 0)
						{
							GroupCounts.push_back(GLsizei(RunCount));
							GroupOffsets.push_back(reinterpret_cast<const void*>(size_t(RunFirst) * sizeof(uint32_t)));
						}
						RunFirst = G.First;
						RunCount = G.Count;
					}
					Tris += G.Count / 3;
				}
				if (RunCount > 0)
				{
					GroupCounts.push_back(GLsizei(RunCount));
					GroupOffsets.push_back(reinterpret_cast<const void*>(size_t(RunFirst) * sizeof(uint32_t)));
				}
				if (!GroupCounts.empty())
				{
					glMultiDrawElements(GL_TRIANGLES, GroupCounts.data(), GL_UNSIGNED_INT, GroupOffsets.data(),
						GLsizei(GroupCounts.size()));
				}
			}
			else
			{
				glDrawElements(GL_TRIANGLES, GLsizei(M.IndexCount), GL_UNSIGNED_INT, nullptr);
			}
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
		// Down faces can go only in the main pass (shadows cast from both
		// sides), for upright instances of an upright component.
		const bool bMayDropDown = !bShadowPass && Reduction.bCullDownFaces && S.bUpright && IsUpright(I.Model.Rows);
		const FFootprint* MovingViewFoot = bShadowPass && I.bDynamic && Reduction.bLevels ? &ViewFoot : nullptr;
		if (S.Local.size() == S.Count
			&& DrawSmallSet(I, S, M, bShadowPass, bProxy, Frustum, Foot, bMayDropDown, MovingViewFoot))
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
		const float MinRadius = MinRadiusFor(bShadowPass);
		uint32_t RunStart = 0, RunCount = 0, RunRange = 0;
		auto Flush = [&]() {
			if (RunCount == 0)
			{
				return;
			}
			DrawInstanceRun(S, M, S.Vbo, RunStart, RunCount, bShadowPass, bProxy, RunRange);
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
			// stays too small to see draws nothing worth its triangles; the
			// same size picks the level of the whole cluster.
			const bool bInView = Frustum.IntersectsBox(Mn, Mx);
			const float OnScreen = bInView ? Foot.Project(C.MaxScale * RadiusScale, NearestDepth(Foot.Forward, Mn, Mx)) : 0.f;
			const bool bSeen = bInView && OnScreen >= MinRadius;
			if (bSeen)
			{
				const float LevelRadius = MovingViewFoot
					? MovingShadowRadius(*MovingViewFoot, Mn, Mx, C.MaxScale * RadiusScale, OnScreen)
					: OnScreen;
				const uint32_t Range = PickRange(M, LevelRadius, bMayDropDown && SeenFromAbove(Mn, Mx));
				if (RunCount > 0 && Range != RunRange)
				{
					Flush();
				}
				if (RunCount == 0)
				{
					RunStart = Begin;
					RunRange = Range;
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
