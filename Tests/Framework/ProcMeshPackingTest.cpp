// Packing of unit components into the compact section copy, and sections set
// again into a component that already holds one.

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
	// The packing as first written with the C library's rounding: the fast
	// packing must agree with it on every input.
	int16 ReferencePack(double Value)
	{
		// The negated test also catches NaN, which compares false with everything; the
		// self-comparison then tells it apart and gives 0. Written as Value <= -1.0 it would let
		// NaN through to lround.
		if (!(Value > -1.0))
		{
			return Value == Value ? -32767 : 0;
		}
		if (Value >= 1.0)
		{
			return 32767;
		}
		// The value lies strictly between -1 and 1 here, so the product fits an int16. lround
		// takes halves away from zero: 0.6 gives 19660.2 and packs to 19660, -0.8 gives -26213.6
		// and packs to -26214.
		return static_cast<int16>(std::lround(Value * 32767.0));
	}

	// Builds triangles that share no vertices, so the indices simply count 0, 1, 2 and so on.
	// Shift moves X and Z, which keeps two sections apart: with Shift 0, triangle 2, corner 1 sits
	// at (21, 5, 0).
	FProcMeshSection Soup(int32 Triangles, double Shift)
	{
		FProcMeshSection Section;
		for (int32 T = 0; T < Triangles; ++T)
		{
			for (int32 K = 0; K < 3; ++K)
			{
				FProcMeshVertex& V = Section.ProcVertexBuffer.AddDefaulted_GetRef();
				V.Position = FVector(T * 10.0 + K + Shift, K * 5.0, Shift);
				V.Normal = FVector(0.6, 0.0, 0.8);
				V.Color = FColor(uint8(T), uint8(K), 7, 14);
				// Num() is read before the element is added, so the index equals the position of
				// the vertex just appended.
				Section.ProcIndexBuffer.Add(static_cast<uint32>(Section.ProcIndexBuffer.Num()));
				Section.SectionLocalBox += V.Position;
			}
		}
		return Section;
	}
}

TEST(ProcMeshPacking, AgreesWithLibraryRounding)
{
	const double Inf = std::numeric_limits<double>::infinity();
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	struct FCase
	{
		double Value;
		int16 Expected;
	};
	const FCase Cases[] = {
		{0.0, 0},
		{-0.0, 0},
		{1.0, 32767},
		{-1.0, -32767},
		{1.5, 32767},
		{-7.0, -32767},
		{Inf, 32767},
		{-Inf, -32767},
		{NaN, 0},
		{std::nextafter(1.0, 0.0), 32767},
		{std::nextafter(-1.0, 0.0), -32767},
		{0.5 / 32767.0, 1},    // a half rounds away from zero
		{-0.5 / 32767.0, -1},
		{1.5 / 32767.0, 2},
		{-2.5 / 32767.0, -3},
		{std::numeric_limits<double>::denorm_min(), 0},
		{0.6, 19660},
		{-0.8, -26214},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FProcMeshRenderVertex::PackUnit(Case.Value), Case.Expected) << Case.Value;
		// Checked against the hand-written value and the reference, so a mistake in the reference
		// shows up as well.
		EXPECT_EQ(FProcMeshRenderVertex::PackUnit(Case.Value), ReferencePack(Case.Value)) << Case.Value;
	}

	// Just beside every half step, where a rounding shortcut would go wrong.
	for (int32 K = -32767; K < 32767; ++K)
	{
		// Runs from -32766.5 to 32766.5 steps, the points where the rounded result changes.
		const double Half = (K + 0.5) / 32767.0;
		// The targets -2 and 2 lie outside the range of halves, so these are the nearest doubles
		// below and above.
		for (const double V : {Half, std::nextafter(Half, -2.0), std::nextafter(Half, 2.0)})
		{
			ASSERT_EQ(FProcMeshRenderVertex::PackUnit(V), ReferencePack(V)) << V;
		}
	}
	std::srand(5);
	for (int32 I = 0; I < 200000; ++I)
	{
		// Spans -1.1 to 1.1, so both clamped ends are reached as well as the rounded middle.
		const double V = (std::rand() / double(RAND_MAX)) * 2.2 - 1.1;
		ASSERT_EQ(FProcMeshRenderVertex::PackUnit(V), ReferencePack(V)) << V;
	}
}

// A slot set again reuses its copy; what it then holds must be the new section
// alone, whether the size stayed, shrank or grew, and whatever the old one had.
TEST(ProcMeshPacking, SettingAgainLeavesNothingOfThePreviousSection)
{
	struct FCase
	{
		const char* Name;
		int32 FirstTriangles;
		bool bFirstUVs;
		bool bFirstIndexed;
		int32 SecondTriangles;
	};
	const FCase Cases[] = {
		{"same size", 4, false, false, 4},
		{"smaller", 6, false, false, 2},
		{"larger", 2, false, false, 6},
		{"first had UVs", 4, true, false, 4},
		{"first had an index buffer", 4, false, true, 4},
		{"to empty", 3, true, true, 0},
	};
	for (const FCase& Case : Cases)
	{
		UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>();
		// The shift of 1000 makes any old position or box corner stand out against the second
		// section, which is built with no shift.
		FProcMeshSection First = Soup(Case.FirstTriangles, 1000.0);
		if (Case.bFirstUVs)
		{
			First.ProcVertexBuffer[0].UV2 = FVector2D(0.5, 0.25);
		}
		if (Case.bFirstIndexed)
		{
			// Breaks the plain 0, 1, 2 run, so this section cannot be described by its index count
			// alone.
			First.ProcIndexBuffer[0] = 1;
		}
		// Soup leaves the visibility at its default, so the second section must turn the slot
		// visible again.
		First.bSectionVisible = false;
		Mesh->SetProcMeshSection(0, First);
		// Taken by value before the second call, because the slot is reused and would then show
		// the newer number.
		const uint64 FirstRevision = Mesh->GetRenderSection(0)->Revision;
		// Reading the section back here gives an outdated cached copy the chance to show in the
		// last check of the loop.
		ASSERT_NE(Mesh->GetProcMeshSection(0), nullptr);

		const FProcMeshSection Second = Soup(Case.SecondTriangles, 0.0);
		Mesh->SetProcMeshSection(0, Second);

		// This component has held nothing else, so its render section is the wanted result in
		// full.
		UProceduralMeshComponent* Fresh = NewObject<UProceduralMeshComponent>();
		Fresh->SetProcMeshSection(0, Second);
		const FProcMeshRenderSection* Got = Mesh->GetRenderSection(0);
		const FProcMeshRenderSection* Want = Fresh->GetRenderSection(0);
		ASSERT_NE(Got, nullptr) << Case.Name;
		EXPECT_NE(Got->Revision, FirstRevision) << Case.Name;
		// Has to stop the test on a mismatch: the loop below indexes both arrays with one count.
		ASSERT_EQ(Got->Vertices.Num(), Want->Vertices.Num()) << Case.Name;
		EXPECT_EQ(Got->Vertices.GetAllocatedSize(), Want->Vertices.GetAllocatedSize())
			<< Case.Name << ": no storage beyond the content";
		for (int32 I = 0; I < Got->Vertices.Num(); ++I)
		{
			const FProcMeshRenderVertex& A = Got->Vertices[I];
			const FProcMeshRenderVertex& B = Want->Vertices[I];
			EXPECT_EQ(A.Position, B.Position) << Case.Name;
			EXPECT_EQ(A.Color, B.Color) << Case.Name;
			for (int32 C = 0; C < 4; ++C)
			{
				EXPECT_EQ(A.Normal[C], B.Normal[C]) << Case.Name;
				EXPECT_EQ(A.Tangent[C], B.Tangent[C]) << Case.Name;
			}
		}
		EXPECT_EQ(Got->bSequentialIndices, Want->bSequentialIndices) << Case.Name;
		EXPECT_EQ(Got->NumIndices, Want->NumIndices) << Case.Name;
		EXPECT_EQ(Got->Indices.Num(), Want->Indices.Num()) << Case.Name;
		for (int32 Set = 0; Set < 4; ++Set)
		{
			EXPECT_EQ(Got->UVs[Set].Num(), Want->UVs[Set].Num()) << Case.Name;
		}
		EXPECT_EQ(Got->LocalBox, Want->LocalBox) << Case.Name;
		EXPECT_TRUE(Got->bSectionVisible) << Case.Name;
		// Mesh was read back once and Fresh was not, yet the sizes must match, so nothing of the
		// first section may still be counted.
		EXPECT_EQ(Mesh->GetResourceSizeBytes(), Fresh->GetResourceSizeBytes()) << Case.Name;
		EXPECT_EQ(Mesh->GetProcMeshSection(0)->ProcVertexBuffer.Num(), 3 * Case.SecondTriangles)
			<< Case.Name << ": the read-back cache follows the new section";
		Mesh->ConditionalBeginDestroy();
		Fresh->ConditionalBeginDestroy();
	}
}
