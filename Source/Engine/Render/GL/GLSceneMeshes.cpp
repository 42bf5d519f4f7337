#include "Engine/Render/GL/GLScenePass.h"

#include "Engine/Render/MeshPrep.h"

// The scene pass's retained geometry: meshes, instance sets and the culling
// clusters of the sets.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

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
	glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FGpuVertex), reinterpret_cast<void*>(offsetof(FGpuVertex, Position)));
	glEnableVertexAttribArray(1);
	glVertexAttribPointer(1, 4, GL_SHORT, GL_TRUE, sizeof(FGpuVertex), reinterpret_cast<void*>(offsetof(FGpuVertex, Normal)));
	glEnableVertexAttribArray(2);
	glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FGpuVertex), reinterpret_cast<void*>(offsetof(FGpuVertex, Color)));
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

void FGLScenePass::PrepareMesh(const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices,
	uint32_t IndexCount, bool bInstancedKind, FPreparedMesh& Out)
{
	// Shared corners; triangles that point past the vertices are dropped.
	WeldMesh(Vertices, VertexCount, Indices, IndexCount, Out);
	if (bInstancedKind)
	{
		BuildLevels(Out);
	}
	else
	{
		GroupByFacing(Out);
	}
}

void FGLScenePass::UploadMesh(int32_t Id, const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices,
	uint32_t IndexCount, bool bInstancedKind)
{
	if (Id < 0 || Id >= int32_t(Meshes.size()) || !Meshes[size_t(Id)].bUsed)
	{
		return;
	}
	FPreparedMesh Prepared;
	PrepareMesh(Vertices, VertexCount, Indices, IndexCount, bInstancedKind, Prepared);
	UploadPreparedMesh(Id, Vertices, VertexCount, Prepared);
}

void FGLScenePass::UploadPreparedMesh(
	int32_t Id, const FSceneVertex* Vertices, uint32_t VertexCount, FPreparedMesh& Prepared)
{
	if (Id < 0 || Id >= int32_t(Meshes.size()) || !Meshes[size_t(Id)].bUsed)
	{
		return;
	}
	FMesh& M = Meshes[size_t(Id)];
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
	glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(Prepared.Vertices.size() * sizeof(FGpuVertex)), Prepared.Vertices.data(),
		GL_STATIC_DRAW);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, M.Ibo);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(Prepared.Indices.size() * sizeof(uint32_t)), Prepared.Indices.data(),
		GL_STATIC_DRAW);
	// The full level comes first; IndexCount is its size.
	M.IndexCount = Prepared.Levels.empty() ? uint32_t(Prepared.Indices.size()) : Prepared.Levels[0].Count;
	M.VertexCount = uint32_t(Prepared.Vertices.size());
	M.Levels = std::move(Prepared.Levels);
	M.Groups = std::move(Prepared.Groups);
	// A first upload is no change: the mesh joins what stays put at once (the
	// cached shadow map is drawn with it once) instead of counting as moving
	// for the frames after the city loads. A later upload is a change.
	if (M.Revision != 0)
	{
		M.Change.Mark(FrameIndex);
	}
	++M.Revision;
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
	// A large set is culled by cluster, which pays only when the instances
	// of a cluster stand together: scattered ones put every cluster's box
	// across the city, in every view. Such a set goes up in an order of its own.
	S.bReordered = false;
	if (Count > SmallSetInstances)
	{
		const std::vector<uint32_t> Order = ClusterOrder(Transforms, Count, ClusterSize, Meshes[size_t(S.Mesh)].Centre);
		if (!Order.empty())
		{
			OrderScratch.resize(Count);
			for (uint32_t i = 0; i < Count; ++i)
			{
				OrderScratch[i] = Transforms[Order[i]];
			}
			Transforms = OrderScratch.data();
			S.bReordered = true;
		}
	}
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
	S.bUpright = std::all_of(Transforms, Transforms + Count, IsUprightInstance);
	if (S.Revision != 0)
	{
		S.Change.Mark(FrameIndex);
	}
	++S.Revision;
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
	if (S.bReordered || S.Clusters.size() != (S.Count + ClusterSize - 1) / ClusterSize)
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
	S.bUpright = S.bUpright && std::all_of(All + First, All + First + Count, IsUprightInstance);
	++S.Revision;
	S.Change.Mark(FrameIndex);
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
