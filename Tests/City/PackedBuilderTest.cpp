// The section builders writing the compact form directly must give exactly the
// vertices, triangles and bounds that the full section gives once the mesh
// component has packed it.

#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace
{
	// Fills the corners in the order given, x, y, z for each of the three vertices, so a full
	// record takes nine floats and must not get more. The record starts zeroed, so corners left
	// out of the list would stay 0.
	FCityTriangleRecord Record(std::initializer_list<float> Corners, uint8 A)
	{
		FCityTriangleRecord R{};
		int32 I = 0;
		for (const float C : Corners)
		{
			R.Corners[I++] = C;
		}
		// The channels all differ, so a builder that mixed up red, green and blue would fail the
		// byte comparison.
		R.R = 200;
		R.G = 17;
		R.B = 3;
		R.A = A;
		return R;
	}

	// Calls Build on a full section and on a packed one, sets each on its own
	// component and expects the two compact copies to be identical.
	void ExpectSameAsPacked(const char* Name, const std::function<void(FProcMeshSection&)>& BuildFull,
		const std::function<void(FCityPackedSection&)>& BuildPacked, int32 ExpectedTriangles)
	{
		FProcMeshSection Full;
		BuildFull(Full);
		// Each builder fills its own section, so nothing the full form leaves behind can help the
		// packed one to match.
		FCityPackedSection Packed;
		BuildPacked(Packed);

		UProceduralMeshComponent* FromFull = NewObject<UProceduralMeshComponent>();
		UProceduralMeshComponent* FromPacked = NewObject<UProceduralMeshComponent>();
		FromFull->SetProcMeshSection(0, Full);
		FromPacked->SetPackedMeshSection(0, Packed.Vertices, Packed.LocalBox);
		// The storage must have moved out by now. From here on the vertices are read through the
		// component, not through Packed.
		EXPECT_TRUE(Packed.Vertices.IsEmpty()) << Name << ": the storage went to the component";
		const FProcMeshRenderSection* A = FromFull->GetRenderSection(0);
		const FProcMeshRenderSection* B = FromPacked->GetRenderSection(0);
		ASSERT_NE(B, nullptr) << Name;
		// The two copies could agree and both be wrong, for example both empty, so the count is
		// also pinned to a number given by the test case.
		EXPECT_EQ(B->GetNumTriangles(), ExpectedTriangles) << Name;
		// This has to stop the function on a mismatch, because the loop below indexes B by the
		// size of A.
		ASSERT_EQ(A->Vertices.Num(), B->Vertices.Num()) << Name;
		EXPECT_EQ(A->NumIndices, B->NumIndices) << Name;
		EXPECT_EQ(A->bSequentialIndices, B->bSequentialIndices) << Name;
		for (int32 I = 0; I < A->Vertices.Num(); ++I)
		{
			// Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different,
			// while two NaNs with the same bits count as equal.
			EXPECT_EQ(std::memcmp(&A->Vertices[I], &B->Vertices[I], sizeof(FProcMeshRenderVertex)), 0)
				<< Name << ": vertex " << I;
		}
		EXPECT_EQ(A->LocalBox, B->LocalBox) << Name;
		EXPECT_EQ(A->bSectionVisible, B->bSectionVisible) << Name;
		EXPECT_EQ(A->bEnableCollision, B->bEnableCollision) << Name;
		for (int32 Set = 0; Set < 4; ++Set)
		{
			EXPECT_TRUE(B->UVs[Set].IsEmpty()) << Name;
		}
		// Equal content is not enough; both routes must also report the same memory use.
		EXPECT_EQ(FromFull->GetResourceSizeBytes(), FromPacked->GetResourceSizeBytes()) << Name;
		FromFull->ConditionalBeginDestroy();
		FromPacked->ConditionalBeginDestroy();
	}
}

TEST(PackedBuilders, FileTrianglesMatchTheFullSection)
{
	// Sloped, axis-aligned, tiny, degenerate and far-away triangles, with the
	// class codes in the alpha byte; degenerate ones drop out of both.
	const FCityTriangleRecord Records[] = {
		Record({0, 0, 0, 4, 0, 0, 0, 2, 0}, 255),
		Record({1.25f, -3.5f, 7.f, 2.f, 9.f, 0.3f, -4.f, 1.f, 2.f}, 14),
		Record({0, 0, 0, 1, 1, 1, 2, 2, 2}, 255),        // collinear
		Record({5, 5, 5, 5, 5, 5, 5, 5, 5}, 254),        // one point
		Record({0, 0, 0, 1e-4f, 0, 0, 0, 1e-4f, 0}, 14), // below the normal's threshold
		Record({0, 0, 0, 0.01f, 0, 0, 0, 0.013f, 0.002f}, 14),
		Record({3000.5f, -2999.25f, 41.f, 3001.f, -2999.f, 41.5f, 3000.f, -2998.f, 40.f}, 200),
		Record({0, 0, 0, 0, 3, 0, 0, 0, 5}, 255),
	};
	auto Full = [&Records](FProcMeshSection& S)
	{
		for (const FCityTriangleRecord& R : Records)
		{
			AddFileTriangle(R, S);
		}
	};
	// Same call as in the lambda above; the type of S alone decides whether the full or the packed
	// builder runs.
	auto Packed = [&Records](FCityPackedSection& S)
	{
		for (const FCityTriangleRecord& R : Records)
		{
			AddFileTriangle(R, S);
		}
	};
	// Eight records go in and the three marked as collinear, one point and below the threshold
	// drop out, which leaves 5.
	ExpectSameAsPacked("file records", Full, Packed, 5);
}

TEST(PackedBuilders, FacingTrianglesAndBoxesMatchTheFullSection)
{
	const FColor Colour(4, 4, 5, 255);
	struct FCase
	{
		const char* Name;
		std::function<void(FProcMeshSection&)> Full;
		std::function<void(FCityPackedSection&)> Packed;
		int32 Triangles;
	};
	// The cross product of B - A and C - A is (3327.5, -2145, 2380). Its z is positive, so U and
	// -U lie on opposite sides of the triangle and the two facing cases need opposite windings.
	const FVector A(120.5, -80.25, 355.0), B(160.0, -80.0, 300.0), C(120.0, -20.0, 410.0);
	// Three unit vectors at right angles to each other, turned about Z, so the box faces are not
	// aligned with X and Y.
	const FVector F(0.6, -0.8, 0.0), S(0.8, 0.6, 0.0), U(0.0, 0.0, 1.0);
	// Around 812345 neighbouring floats are 0.0625 apart, so builders that narrowed to single
	// precision at different points of the sum could end up with different vertices here.
	const FVector Far(-812345.5, 655321.25, 1250.0);
	// A box has 6 faces of 2 triangles, hence 12. With F scaled to 0 the four faces that span F
	// have no area, and the two faces spanned by S and U remain, hence 4. The lambdas capture the
	// locals above by reference, so they may only run inside this test.
	const FCase Cases[] = {
		{"facing kept", [&](FProcMeshSection& X) { AddTriangleFacing(X, A, B, C, U, Colour); },
			[&](FCityPackedSection& X) { AddTriangleFacing(X, A, B, C, U, Colour); }, 1},
		{"facing turned", [&](FProcMeshSection& X) { AddTriangleFacing(X, A, B, C, -U, Colour); },
			[&](FCityPackedSection& X) { AddTriangleFacing(X, A, B, C, -U, Colour); }, 1},
		{"degenerate", [&](FProcMeshSection& X) { AddTriangleFacing(X, A, A, C, U, Colour); },
			[&](FCityPackedSection& X) { AddTriangleFacing(X, A, A, C, U, Colour); }, 0},
		{"oriented box far out",
			[&](FProcMeshSection& X) { AddBox(X, Far, F * 16.0, S * 19.0, U * 55.0, Colour); },
			[&](FCityPackedSection& X) { AddBox(X, Far, F * 16.0, S * 19.0, U * 55.0, Colour); }, 12},
		{"thin box", [&](FProcMeshSection& X) { AddBox(X, A, F * 0.5, S * 29.0, U * 7.0, Colour); },
			[&](FCityPackedSection& X) { AddBox(X, A, F * 0.5, S * 29.0, U * 7.0, Colour); }, 12},
		{"flat box (faces of zero area drop out)",
			[&](FProcMeshSection& X) { AddBox(X, A, F * 0.0, S * 13.0, U * 13.0, Colour); },
			[&](FCityPackedSection& X) { AddBox(X, A, F * 0.0, S * 13.0, U * 13.0, Colour); }, 4},
	};
	for (const FCase& Case : Cases)
	{
		ExpectSameAsPacked(Case.Name, Case.Full, Case.Packed, Case.Triangles);
	}
}

// The packed set trades storage: the caller gets the previous copy's storage back
// to refill, and what the component holds is always exactly the new content.
TEST(PackedBuilders, SettingAgainTradesStorage)
{
	UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>();
	FCityPackedSection Section;
	const FColor Colour(9, 10, 11, 255);
	// Starting from 0 means that the first set must already give a revision other than 0.
	uint64 Revision = 0;
	// Repeating 3 sets the same content again, 1 makes the section shrink and 5 makes it grow past
	// every earlier size.
	const int32 Boxes[] = {3, 3, 3, 1, 5};
	for (const int32 Count : Boxes)
	{
		// The bounds have to start over along with the vertices: after three boxes Max.X is 206,
		// and the round with a single box expects 6.
		Section.Reset();
		for (int32 K = 0; K < Count; ++K)
		{
			AddBox(Section, FVector(K * 100.0, 0, 0), FVector(6, 0, 0), FVector(0, 6, 0), FVector(0, 0, 150), Colour);
		}
		Mesh->SetPackedMeshSection(0, Section.Vertices, Section.LocalBox);
		const FProcMeshRenderSection* Render = Mesh->GetRenderSection(0);
		EXPECT_EQ(Render->GetNumTriangles(), 12 * Count);
		// Vertices are not shared between triangles, so each box brings 12 * 3 = 36 of them.
		EXPECT_EQ(Render->Vertices.Num(), 36 * Count);
		EXPECT_EQ(Render->Vertices.GetAllocatedSize(), 36 * Count * sizeof(FProcMeshRenderVertex))
			<< "trimmed to the content";
		// The revision must change on every set, including the rounds whose content equals the
		// previous one.
		EXPECT_NE(Render->Revision, Revision);
		Revision = Render->Revision;
		EXPECT_TRUE(Section.Vertices.IsEmpty());
		EXPECT_EQ(Mesh->GetProcMeshSection(0)->ProcVertexBuffer.Num(), 36 * Count);
		// The last box is centred at (Count - 1) * 100 and reaches 6 further, so five boxes end at
		// X = 406.
		EXPECT_EQ(Mesh->GetProcMeshSection(0)->SectionLocalBox.Max.X, (Count - 1) * 100.0 + 6.0);
	}
	EXPECT_EQ(Mesh->GetSetSectionCallCount(), 5);
	// A negative slot is ignored, as for full sections.
	Mesh->SetPackedMeshSection(-1, Section.Vertices, Section.LocalBox);
	EXPECT_EQ(Mesh->GetSetSectionCallCount(), 5);
	EXPECT_EQ(Mesh->GetNumSections(), 1);
	Mesh->ConditionalBeginDestroy();
}
