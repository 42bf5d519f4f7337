#pragma once

// UProceduralMeshComponent: mesh sections set from code.
//
// Memory: a section is not kept in the fat form it is given in (FProcMeshVertex is
// about 150 bytes: double position, normal and tangent, four UV pairs). The component
// keeps only a compact copy, which is also what the renderer reads and uploads:
//   - positions as floats (12 bytes),
//   - normal and tangent as 16-bit signed normalised integers (8 + 8 bytes; the
//     tangent's W holds the tangent-Y flip), exact for 0 and +-1 components and
//     within 1/32767 otherwise,
//   - the colour as its four bytes, unchanged (4 bytes),
//   - UV sets only when some vertex has a non-zero value in that set,
//   - no index buffer when index k names vertex k for every k (as the section
//     builders write them); the renderer then draws the vertices in order.
// That is 32 bytes a vertex, 96 bytes a triangle for triangle soup.
//
// GetProcMeshSection(i) returns the full section (FProcMeshSection) rebuilt from the
// compact copy (positions widened from float, normals and tangents decoded). The
// rebuilt section is cached in the component until the section changes or
// ReleaseSectionCache() is called; changing the returned section does not change
// what is drawn (set it again with SetProcMeshSection).

#include "Engine/Core/Box.h"
#include "Engine/Core/Color.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Components/PrimitiveComponent.h"

#include <memory>
#include <vector>

struct FProcMeshTangent
{
	FVector TangentX = FVector(1.0, 0.0, 0.0);
	bool bFlipTangentY = false;

	FProcMeshTangent() = default;
	FProcMeshTangent(double X, double Y, double Z) : TangentX(X, Y, Z) {}
	FProcMeshTangent(const FVector& InTangentX, bool bInFlipTangentY)
		: TangentX(InTangentX), bFlipTangentY(bInFlipTangentY)
	{
	}
};

struct FProcMeshVertex
{
	FVector Position = FVector(0.0, 0.0, 0.0);
	FVector Normal = FVector(0.0, 0.0, 1.0);
	FProcMeshTangent Tangent;
	FColor Color = FColor(255, 255, 255, 255);
	FVector2D UV0 = FVector2D(0.0, 0.0);
	FVector2D UV1 = FVector2D(0.0, 0.0);
	FVector2D UV2 = FVector2D(0.0, 0.0);
	FVector2D UV3 = FVector2D(0.0, 0.0);
};

struct FProcMeshSection
{
	TArray<FProcMeshVertex> ProcVertexBuffer;
	TArray<uint32> ProcIndexBuffer;
	// Starts invalid; the section builders grow it vertex by vertex.
	FBox SectionLocalBox = FBox(ForceInit);
	bool bEnableCollision = false;
	bool bSectionVisible = true;

	// Empties the section, keeping the buffers' storage for the next fill.
	void Reset()
	{
		ProcVertexBuffer.Reset();
		ProcIndexBuffer.Reset();
		SectionLocalBox = FBox(ForceInit);
		bEnableCollision = false;
		bSectionVisible = true;
	}
};

// ---------------------------------------------------------------------------
// What the renderer reads.

// One vertex, interleaved, 32 bytes: upload as is (positions: 3 floats at 0; normal:
// 4 normalised shorts at 12; tangent: 4 normalised shorts at 20; colour: 4 normalised
// unsigned bytes R, G, B, A at 28).
struct FProcMeshRenderVertex
{
	FVector3f Position;
	int16 Normal[4] = {0, 0, 32767, 0};
	int16 Tangent[4] = {32767, 0, 0, 32767};
	FColor Color = FColor(255, 255, 255, 255);

	// Value * 32767 rounded half away from zero (as std::lround), clamped to
	// [-32767, 32767]; NaN packs as 0. Inline and free of library calls: the
	// section copy packs six of these for every vertex.
	static int16 PackUnit(double Value)
	{
		if (!(Value > -1.0)) // also NaN
		{
			return Value == Value ? -32767 : 0;
		}
		if (Value >= 1.0)
		{
			return 32767;
		}
		// Below 32767 in magnitude the fraction left by truncation is exact, so
		// comparing it with one half rounds exactly as lround does.
		const double Scaled = Value * 32767.0;
		const int32 Whole = static_cast<int32>(Scaled);
		const double Fraction = Scaled - static_cast<double>(Whole);
		return static_cast<int16>(Whole + (Fraction >= 0.5 ? 1 : 0) - (Fraction <= -0.5 ? 1 : 0));
	}
	static double UnpackUnit(int16 Value) { return static_cast<double>(Value) / 32767.0; }
	FVector GetNormal() const { return FVector(UnpackUnit(Normal[0]), UnpackUnit(Normal[1]), UnpackUnit(Normal[2])); }
	FVector GetTangent() const { return FVector(UnpackUnit(Tangent[0]), UnpackUnit(Tangent[1]), UnpackUnit(Tangent[2])); }
	bool GetFlipTangentY() const { return Tangent[3] < 0; }
};
static_assert(sizeof(FProcMeshRenderVertex) == 32, "render vertex layout is part of the renderer contract");

struct FProcMeshRenderSection
{
	TArray<FProcMeshRenderVertex> Vertices;
	// Empty when bSequentialIndices: then index k is vertex k, for NumIndices indices.
	TArray<uint32> Indices;
	bool bSequentialIndices = false;
	int32 NumIndices = 0;
	// UV set n, one per vertex, or empty when the set is zero everywhere.
	TArray<FVector2f> UVs[4];
	FBox LocalBox = FBox(ForceInit);
	bool bEnableCollision = false;
	bool bSectionVisible = true;
	// Changes whenever the section's content changes (unique across all sections).
	uint64 Revision = 0;

	int32 GetNumVertices() const { return Vertices.Num(); }
	int32 GetNumTriangles() const { return NumIndices / 3; }
	uint32 GetIndex(int32 I) const { return bSequentialIndices ? static_cast<uint32>(I) : Indices[I]; }
	// Heap bytes held by this section.
	SIZE_T GetAllocatedSize() const;
};

class UProceduralMeshComponent : public UPrimitiveComponent
{
	DECLARE_VELMORA_CLASS(UProceduralMeshComponent, UPrimitiveComponent)
public:
	explicit UProceduralMeshComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());
	~UProceduralMeshComponent() override;

	// Copies Section into slot SectionIndex, replacing what was there; slots below it
	// that do not exist yet are created empty. A negative index is ignored. Only whole
	// triangles are kept: a triangle naming a vertex that does not exist, and a trailing
	// partial triangle, are dropped (the renderer never reads past the vertices).
	void SetProcMeshSection(int32 SectionIndex, const FProcMeshSection& Section);
	// The same for a section built straight in the compact form, as the section
	// builders can write it: triangle k is vertices 3k, 3k + 1, 3k + 2 (no index
	// buffer; vertices past the last whole triangle are not drawn), no UV sets.
	// Vertices' storage becomes the slot's, trimmed to its content; Vertices gets
	// back the slot's previous storage, emptied, so that a mesh rebuilt again and
	// again (the signals) refills warm memory instead of fresh.
	void SetPackedMeshSection(int32 SectionIndex, TArray<FProcMeshRenderVertex>& Vertices, const FBox& LocalBox,
		bool bSectionVisible = true);
	// The section rebuilt from the compact copy (cached, see above); null when there is
	// no such slot.
	FProcMeshSection* GetProcMeshSection(int32 SectionIndex);
	int32 GetNumSections() const { return static_cast<int32>(Sections.size()); }
	void ClearMeshSection(int32 SectionIndex);
	void ClearAllMeshSections();
	void SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility);
	bool IsMeshSectionVisible(int32 SectionIndex) const;
	// Drops the rebuilt sections kept for GetProcMeshSection.
	void ReleaseSectionCache();

	// For the renderer: null when there is no such slot.
	const FProcMeshRenderSection* GetRenderSection(int32 SectionIndex) const;
	// Union of the sections' boxes, in component space.
	FBox GetLocalBounds() const;
	// Heap bytes held by the component's mesh data (compact sections plus any cache).
	SIZE_T GetResourceSizeBytes() const;
	// Number of sections set (SetProcMeshSection and SetPackedMeshSection calls), for tests.
	int32 GetSetSectionCallCount() const { return SetSectionCalls; }

	bool bUseAsyncCooking = false;
	bool bUseComplexAsSimpleCollision = true;

private:
	// The slot SectionIndex, created (with the slots below it) when missing.
	FProcMeshRenderSection& SlotForSet(int32 SectionIndex);
	void FinishSet(int32 SectionIndex, FProcMeshRenderSection& Render);

	std::vector<std::unique_ptr<FProcMeshRenderSection>> Sections;
	std::vector<std::unique_ptr<FProcMeshSection>> Cache;
	int32 SetSectionCalls = 0;
};
