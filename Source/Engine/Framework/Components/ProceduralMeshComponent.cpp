/*
 * Packs mesh sections given by the caller into compact render sections and rebuilds the full form
 * on request. Both setters take the same path: SlotForSet finds or creates the slot, the setter
 * fills it, and FinishSet stamps a new revision, drops the cached rebuild and marks the render
 * state dirty. Sections and Cache are parallel lists indexed by slot, so they must change length
 * together. A slot may be null when a higher one was set first, which is why readers test the
 * pointer as well as the index.
 */
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <utility>

IMPLEMENT_VELMORA_CLASS(UProceduralMeshComponent, "/Script/ProceduralMeshComponent", "ProceduralMeshComponent")

namespace
{
	// Shared by the sections of all components. It is incremented before use, so the first stamp
	// is 1 and 0 remains the value of a section that was not stamped yet.
	uint64 GSectionRevision = 0;

	// The comparison is exact: a value of 0.000001 keeps the whole UV set, while -0.0 counts as
	// zero.
	bool IsZeroUV(const FVector2D& UV)
	{
		return UV.X == 0.0 && UV.Y == 0.0;
	}

	const FVector2D& UVOf(const FProcMeshVertex& V, int32 Set)
	{
		switch (Set)
		{
		case 0: return V.UV0;
		case 1: return V.UV1;
		case 2: return V.UV2;
		default: return V.UV3;
		}
	}

	FVector2D& UVOf(FProcMeshVertex& V, int32 Set)
	{
		switch (Set)
		{
		case 0: return V.UV0;
		case 1: return V.UV1;
		case 2: return V.UV2;
		default: return V.UV3;
		}
	}
}

SIZE_T FProcMeshRenderSection::GetAllocatedSize() const
{
	SIZE_T Bytes = Vertices.GetAllocatedSize() + Indices.GetAllocatedSize();
	for (const TArray<FVector2f>& Set : UVs)
	{
		Bytes += Set.GetAllocatedSize();
	}
	return Bytes;
}

UProceduralMeshComponent::UProceduralMeshComponent(const FObjectInitializer& Initializer)
	: UPrimitiveComponent(Initializer)
{
}

UProceduralMeshComponent::~UProceduralMeshComponent() = default;

namespace
{
	// Empties Array for Count new elements: the storage is kept when it already
	// holds exactly Count (a section rebuilt at the same size, as the signal mesh
	// is), else replaced by storage of exactly Count, so that no section holds
	// more memory than its content needs.
	template <typename T>
	void PrepareExact(TArray<T>& Array, int32 Count)
	{
		if (Array.Max() == Count)
		{
			Array.Reset();
		}
		else
		{
			Array.Empty(Count);
		}
	}
}

void UProceduralMeshComponent::SetProcMeshSection(int32 SectionIndex, const FProcMeshSection& Section)
{
	if (SectionIndex < 0)
	{
		return;
	}
	FProcMeshRenderSection& Render = SlotForSet(SectionIndex);
	const int32 NumVerts = Section.ProcVertexBuffer.Num();
	const FProcMeshVertex* In = Section.ProcVertexBuffer.GetData();

	// One pass: each vertex is packed into a local and appended to storage that
	// already has room (writing the final storage once, not default values first).
	PrepareExact(Render.Vertices, NumVerts);
	bool bAnyUV[4] = {false, false, false, false};
	for (int32 I = 0; I < NumVerts; ++I)
	{
		const FProcMeshVertex& V = In[I];
		FProcMeshRenderVertex R;
		R.Position = FVector3f(V.Position);
		R.Normal[0] = FProcMeshRenderVertex::PackUnit(V.Normal.X);
		R.Normal[1] = FProcMeshRenderVertex::PackUnit(V.Normal.Y);
		R.Normal[2] = FProcMeshRenderVertex::PackUnit(V.Normal.Z);
		R.Normal[3] = 0;
		R.Tangent[0] = FProcMeshRenderVertex::PackUnit(V.Tangent.TangentX.X);
		R.Tangent[1] = FProcMeshRenderVertex::PackUnit(V.Tangent.TangentX.Y);
		R.Tangent[2] = FProcMeshRenderVertex::PackUnit(V.Tangent.TangentX.Z);
		// The sign of W carries the flip, which GetFlipTangentY reads back as a negative value.
		R.Tangent[3] = V.Tangent.bFlipTangentY ? -32767 : 32767;
		R.Color = V.Color;
		Render.Vertices.Add(R);
		// One non-zero UV is enough to keep a set for the whole section, since a stored set must
		// have one entry per vertex.
		bAnyUV[0] = bAnyUV[0] || !IsZeroUV(V.UV0);
		bAnyUV[1] = bAnyUV[1] || !IsZeroUV(V.UV1);
		bAnyUV[2] = bAnyUV[2] || !IsZeroUV(V.UV2);
		bAnyUV[3] = bAnyUV[3] || !IsZeroUV(V.UV3);
	}
	for (int32 Set = 0; Set < 4; ++Set)
	{
		TArray<FVector2f>& UVs = Render.UVs[Set];
		if (bAnyUV[Set])
		{
			PrepareExact(UVs, NumVerts);
			for (int32 I = 0; I < NumVerts; ++I)
			{
				UVs.Add(FVector2f(UVOf(In[I], Set)));
			}
		}
		else
		{
			// An empty array stands for a set of zeros, so UVs left from an earlier fill of this
			// slot have to go.
			UVs.Empty();
		}
	}

	// Indices: whole triangles only; a triangle naming a vertex that does not exist
	// is dropped, so the renderer never reads past the vertices.
	const TArray<uint32>& Indices = Section.ProcIndexBuffer;
	// Integer division drops a trailing partial triangle: 8 indices give 6.
	const int32 NumWhole = Indices.Num() / 3 * 3;
	// Sequential form needs whole triangles and as many indices as vertices, so 0 to 5 over 6
	// vertices qualifies. An empty section qualifies too, with NumIndices 0.
	bool bSequential = NumWhole == Indices.Num() && Indices.Num() == NumVerts;
	for (int32 I = 0; bSequential && I < Indices.Num(); ++I)
	{
		bSequential = Indices[I] == static_cast<uint32>(I);
	}
	if (bSequential)
	{
		Render.Indices.Empty();
		Render.bSequentialIndices = true;
		Render.NumIndices = Indices.Num();
	}
	else
	{
		Render.Indices.Reset(NumWhole);
		for (int32 T = 0; T < NumWhole; T += 3)
		{
			const uint32 A = Indices[T], B = Indices[T + 1], C = Indices[T + 2];
			const uint32 Limit = static_cast<uint32>(NumVerts);
			// All three corners must exist, or the triangle goes as a unit: with 4 vertices, (0,
			// 2, 3) stays and (0, 2, 4) is dropped.
			if (A < Limit && B < Limit && C < Limit)
			{
				Render.Indices.Add(A);
				Render.Indices.Add(B);
				Render.Indices.Add(C);
			}
		}
		// Room was reserved for NumWhole indices; dropped triangles leave some of it unused.
		Render.Indices.Shrink();
		Render.bSequentialIndices = false;
		Render.NumIndices = Render.Indices.Num();
	}
	Render.LocalBox = Section.SectionLocalBox;
	Render.bEnableCollision = Section.bEnableCollision;
	Render.bSectionVisible = Section.bSectionVisible;
	FinishSet(SectionIndex, Render);
}

// Takes over the caller's vertex storage by swapping buffers, so no vertex is copied unless the
// trim has to reallocate. The order matters: the trim must come before the swap, while Vertices is
// still the new content, and the Reset after it, when Vertices holds the slot's old content.
void UProceduralMeshComponent::SetPackedMeshSection(int32 SectionIndex, TArray<FProcMeshRenderVertex>& Vertices,
	const FBox& LocalBox, bool bSectionVisible)
{
	if (SectionIndex < 0)
	{
		return;
	}
	FProcMeshRenderSection& Render = SlotForSet(SectionIndex);
	if (Vertices.Max() != Vertices.Num())
	{
		Vertices.Shrink();
	}
	std::swap(Render.Vertices, Vertices);
	Vertices.Reset();
	for (TArray<FVector2f>& UVs : Render.UVs)
	{
		UVs.Empty();
	}
	Render.Indices.Empty();
	Render.bSequentialIndices = true;
	// With 7 vertices this gives 6: the seventh stays in the buffer but no index reaches it.
	Render.NumIndices = Render.Vertices.Num() / 3 * 3;
	Render.LocalBox = LocalBox;
	Render.bEnableCollision = false;
	Render.bSectionVisible = bSectionVisible;
	FinishSet(SectionIndex, Render);
}

// The index must not be negative; both callers check that before calling, so rejected calls are
// not counted. Slots created below SectionIndex stay null. The returned reference survives later
// growth of the list, because the section lives on the heap and the list holds just a pointer to
// it.
FProcMeshRenderSection& UProceduralMeshComponent::SlotForSet(int32 SectionIndex)
{
	++SetSectionCalls;
	if (static_cast<int32>(Sections.size()) <= SectionIndex)
	{
		Sections.resize(static_cast<std::size_t>(SectionIndex) + 1);
		Cache.resize(Sections.size());
	}
	std::unique_ptr<FProcMeshRenderSection>& Slot = Sections[static_cast<std::size_t>(SectionIndex)];
	if (!Slot)
	{
		Slot = std::make_unique<FProcMeshRenderSection>();
	}
	return *Slot;
}

// Must run after the section has been filled, so that the new revision covers the final content.
// Dropping the cache entry destroys the object an earlier GetProcMeshSection call returned for
// this slot, so such a pointer must not be kept across a set.
void UProceduralMeshComponent::FinishSet(int32 SectionIndex, FProcMeshRenderSection& Render)
{
	Render.Revision = ++GSectionRevision;
	Cache[static_cast<std::size_t>(SectionIndex)].reset();
	MarkRenderStateDirty();
}

FProcMeshSection* UProceduralMeshComponent::GetProcMeshSection(int32 SectionIndex)
{
	if (SectionIndex < 0 || SectionIndex >= GetNumSections())
	{
		return nullptr;
	}
	// A reference to the cache entry, so the assignment below stores the rebuilt section in the
	// component, which keeps ownership of it.
	std::unique_ptr<FProcMeshSection>& Cached = Cache[static_cast<std::size_t>(SectionIndex)];
	if (Cached)
	{
		return Cached.get();
	}
	Cached = std::make_unique<FProcMeshSection>();
	const FProcMeshRenderSection* Render = Sections[static_cast<std::size_t>(SectionIndex)].get();
	// A slot that exists but was not set gives a default section rather than null; null means that
	// the index is out of range.
	if (Render == nullptr)
	{
		return Cached.get();
	}
	const int32 NumVerts = Render->Vertices.Num();
	Cached->ProcVertexBuffer.SetNum(NumVerts);
	for (int32 I = 0; I < NumVerts; ++I)
	{
		const FProcMeshRenderVertex& R = Render->Vertices[I];
		FProcMeshVertex& V = Cached->ProcVertexBuffer[I];
		V.Position = FVector(R.Position);
		V.Normal = R.GetNormal();
		V.Tangent = FProcMeshTangent(R.GetTangent(), R.GetFlipTangentY());
		V.Color = R.Color;
		for (int32 Set = 0; Set < 4; ++Set)
		{
			UVOf(V, Set) = Render->UVs[Set].IsEmpty() ? FVector2D(0.0, 0.0) : FVector2D(Render->UVs[Set][I]);
		}
	}
	Cached->ProcIndexBuffer.SetNum(Render->NumIndices);
	for (int32 I = 0; I < Render->NumIndices; ++I)
	{
		// GetIndex writes out the implied indices of a sequential section, so the caller gets a
		// filled index buffer either way.
		Cached->ProcIndexBuffer[I] = Render->GetIndex(I);
	}
	Cached->SectionLocalBox = Render->LocalBox;
	Cached->bEnableCollision = Render->bEnableCollision;
	Cached->bSectionVisible = Render->bSectionVisible;
	return Cached.get();
}

void UProceduralMeshComponent::ClearMeshSection(int32 SectionIndex)
{
	if (SectionIndex < 0 || SectionIndex >= GetNumSections())
	{
		return;
	}
	// The slot gets a fresh section instead of being removed, so the numbers of the other slots
	// hold. The new object frees the old buffers, is visible by default and carries a new
	// revision. Pointers from GetRenderSection to the old section end here.
	auto Empty = std::make_unique<FProcMeshRenderSection>();
	Empty->Revision = ++GSectionRevision;
	Sections[static_cast<std::size_t>(SectionIndex)] = std::move(Empty);
	Cache[static_cast<std::size_t>(SectionIndex)].reset();
	MarkRenderStateDirty();
}

// Unlike ClearMeshSection this removes the slots themselves, so GetNumSections falls to 0. The
// count of set calls is kept.
void UProceduralMeshComponent::ClearAllMeshSections()
{
	Sections.clear();
	Cache.clear();
	MarkRenderStateDirty();
}

void UProceduralMeshComponent::SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility)
{
	if (SectionIndex < 0 || SectionIndex >= GetNumSections() || !Sections[static_cast<std::size_t>(SectionIndex)])
	{
		return;
	}
	// The revision stays as it is, since vertices and indices do not change. The cached rebuild is
	// corrected in place, which keeps pointers to it valid.
	Sections[static_cast<std::size_t>(SectionIndex)]->bSectionVisible = bNewVisibility;
	if (Cache[static_cast<std::size_t>(SectionIndex)])
	{
		Cache[static_cast<std::size_t>(SectionIndex)]->bSectionVisible = bNewVisibility;
	}
	MarkRenderStateDirty();
}

bool UProceduralMeshComponent::IsMeshSectionVisible(int32 SectionIndex) const
{
	const FProcMeshRenderSection* Render = GetRenderSection(SectionIndex);
	return Render != nullptr && Render->bSectionVisible;
}

void UProceduralMeshComponent::ReleaseSectionCache()
{
	for (std::unique_ptr<FProcMeshSection>& Cached : Cache)
	{
		Cached.reset();
	}
}

const FProcMeshRenderSection* UProceduralMeshComponent::GetRenderSection(int32 SectionIndex) const
{
	if (SectionIndex < 0 || SectionIndex >= GetNumSections())
	{
		return nullptr;
	}
	return Sections[static_cast<std::size_t>(SectionIndex)].get();
}

// Joins the boxes supplied with the sections; they are not computed from the vertices. Hidden
// sections count as well. With no sections the result is the initial ForceInit box.
FBox UProceduralMeshComponent::GetLocalBounds() const
{
	FBox Box(ForceInit);
	for (const std::unique_ptr<FProcMeshRenderSection>& Section : Sections)
	{
		if (Section)
		{
			Box += Section->LocalBox;
		}
	}
	return Box;
}

SIZE_T UProceduralMeshComponent::GetResourceSizeBytes() const
{
	// Counts the capacity of both lists, not their size, because spare entries occupy heap too.
	// The component object itself is not included.
	SIZE_T Bytes = Sections.capacity() * sizeof(Sections[0]) + Cache.capacity() * sizeof(Cache[0]);
	for (const std::unique_ptr<FProcMeshRenderSection>& Section : Sections)
	{
		if (Section)
		{
			Bytes += sizeof(FProcMeshRenderSection) + Section->GetAllocatedSize();
		}
	}
	for (const std::unique_ptr<FProcMeshSection>& Cached : Cache)
	{
		if (Cached)
		{
			Bytes += sizeof(FProcMeshSection) + Cached->ProcVertexBuffer.GetAllocatedSize()
				+ Cached->ProcIndexBuffer.GetAllocatedSize();
		}
	}
	return Bytes;
}
