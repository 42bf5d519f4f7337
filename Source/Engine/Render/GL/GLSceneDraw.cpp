#include "Engine/Render/GL/GLScenePass.h"

// The scene pass's draws of the frame's items, in the shadow and main passes:
// culling by mesh, by cluster and (small sets) by instance.

#include <algorithm>
#include <cstring>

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
