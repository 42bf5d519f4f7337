// The section builders: winding, normals, tangents, colours, bounds and the
// degenerate cut-off.

#include "City/TileFileWriter.h"
#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

using namespace CityTest;

namespace
{
	TEST(AddFileTriangle, ReversesTheWindingAndKeepsTheRecordsNormal)
	{
		FProcMeshSection Section;
		AddFileTriangle(FlatTriangle(), Section); // a first triangle so indices start at 3
		AddFileTriangle(Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 11, 22, 33, 14), Section);
		ASSERT_EQ(Section.ProcVertexBuffer.Num(), 6);
		ASSERT_EQ(Section.ProcIndexBuffer.Num(), 6);
		const FVector Expected[3] = {FVector(0, 0, 0), FVector(0, 100, 0), FVector(100, 0, 0)};
		for (int I = 0; I < 3; ++I)
		{
			const FProcMeshVertex& V = Section.ProcVertexBuffer[3 + I];
			EXPECT_EQ(Section.ProcIndexBuffer[3 + I], static_cast<uint32>(3 + I));
			EXPECT_EQ(V.Position, Expected[I]);
			EXPECT_EQ(V.Normal, FVector(0, 0, 1));
			EXPECT_EQ(V.Tangent.TangentX, FVector(1, 0, 0));
			EXPECT_FALSE(V.Tangent.bFlipTangentY);
			EXPECT_EQ(V.Color, FColor(11, 22, 33, 14));
			EXPECT_EQ(V.UV0, FVector2D(0, 0));
		}
	}

	TEST(AddFileTriangle, SkipsDegenerateTriangles)
	{
		struct FCase
		{
			const char* Name;
			FCityTriangleRecord Record;
			bool bAdded;
		};
		// Cross products in cm^2: a 1e-6 m leg is 1e-4 cm.
		const FCase Cases[] = {
			{"ThreeEqualCorners", Triangle(2, 3, 4, 2, 3, 4, 2, 3, 4), false},
			{"Collinear", Triangle(0, 0, 0, 1, 1, 1, 2, 2, 2), false},
			// Legs 1e-6 m and 1 m: |cross| = 1e-2 cm^2, squared 1e-4: kept.
			{"ThinButAboveCutOff", Triangle(0, 0, 0, 1, 0, 0, 0, 1e-6f, 0), true},
			// Legs 1e-6 m and 1e-3 m: |cross| = 1e-5 cm^2, squared 1e-10: skipped.
			{"SliverBelowCutOff", Triangle(0, 0, 0, 1e-3f, 0, 0, 0, 1e-6f, 0), false},
		};
		for (const FCase& Case : Cases)
		{
			FProcMeshSection Section;
			AddFileTriangle(Case.Record, Section);
			EXPECT_EQ(Section.ProcVertexBuffer.Num(), Case.bAdded ? 3 : 0) << Case.Name;
			EXPECT_EQ(Section.SectionLocalBox.IsValid, Case.bAdded ? 1 : 0) << Case.Name;
		}
	}

	TEST(AddFileTriangle, TangentFollowsTheFirstEdgeAndBoundsGrow)
	{
		FProcMeshSection Section;
		AddFileTriangle(Triangle(1, 1, 1, 1, 4, 1, 1, 1, -3), Section);
		AddFileTriangle(Triangle(-2, 0, 0, -2, 0, 1, -2, 1, 0), Section);
		ASSERT_EQ(Section.ProcVertexBuffer.Num(), 6);
		// (V1 - V0) x (V2 - V0) = (0,300,0) x (0,0,-400) = (-120000, 0, 0).
		EXPECT_EQ(Section.ProcVertexBuffer[0].Normal, FVector(-1, 0, 0));
		EXPECT_EQ(Section.ProcVertexBuffer[0].Tangent.TangentX, FVector(0, 1, 0));
		EXPECT_EQ(Section.ProcVertexBuffer[3].Normal, FVector(-1, 0, 0));
		EXPECT_EQ(Section.SectionLocalBox.Min, FVector(-200, 0, -300));
		EXPECT_EQ(Section.SectionLocalBox.Max, FVector(100, 400, 100));
	}

	TEST(AddTriangleFacing, TurnsTheTriangleToTheFacingSide)
	{
		struct FCase
		{
			const char* Name;
			FVector Facing;
			FVector Normal;
			FVector Order[3];
			FVector Tangent;
		};
		const FVector A(0, 0, 0), B(10, 0, 0), C(0, 10, 0);
		const FCase Cases[] = {
			// Along the corner order's normal: emitted A, C, B as for file triangles.
			{"Along", FVector(0, 0, 5), FVector(0, 0, 1), {A, C, B}, FVector(1, 0, 0)},
			// Opposite: corners exchanged, so emitted A, B, C with the negated normal
			// and the tangent along C - A.
			{"Opposite", FVector(0.2, 0.3, -1), FVector(0, 0, -1), {A, B, C}, FVector(0, 1, 0)},
			// Perpendicular (dot 0): left as passed.
			{"Perpendicular", FVector(1, 0, 0), FVector(0, 0, 1), {A, C, B}, FVector(1, 0, 0)},
			{"ZeroFacing", FVector(0, 0, 0), FVector(0, 0, 1), {A, C, B}, FVector(1, 0, 0)},
		};
		for (const FCase& Case : Cases)
		{
			FProcMeshSection Section;
			AddTriangleFacing(Section, A, B, C, Case.Facing, FColor(1, 2, 3, 255));
			ASSERT_EQ(Section.ProcVertexBuffer.Num(), 3) << Case.Name;
			for (int I = 0; I < 3; ++I)
			{
				const FProcMeshVertex& V = Section.ProcVertexBuffer[I];
				EXPECT_EQ(V.Position, Case.Order[I]) << Case.Name << " corner " << I;
				EXPECT_EQ(V.Normal, Case.Normal) << Case.Name;
				EXPECT_EQ(V.Tangent.TangentX, Case.Tangent) << Case.Name;
				EXPECT_EQ(V.Color, FColor(1, 2, 3, 255)) << Case.Name;
			}
		}
		FProcMeshSection Degenerate;
		AddTriangleFacing(Degenerate, A, B, B * 2.0, FVector(0, 0, 1), FColor(1, 2, 3, 255));
		EXPECT_EQ(Degenerate.ProcVertexBuffer.Num(), 0);
	}

	// Every triangle's normal, as the vertices carry it, points away from the centre.
	void ExpectOutward(const FProcMeshSection& Section, const FVector& Centre)
	{
		for (int T = 0; T + 2 < Section.ProcVertexBuffer.Num(); T += 3)
		{
			const FProcMeshVertex* V = &Section.ProcVertexBuffer[T];
			const FVector Middle = (V[0].Position + V[1].Position + V[2].Position) / 3.0;
			EXPECT_GT(FVector::DotProduct(V[0].Normal, Middle - Centre), 0.0) << "triangle " << T / 3;
			// Emitted order (P0, P2, P1) reverses the normal's own winding.
			const FVector Emitted = FVector::CrossProduct(V[1].Position - V[0].Position, V[2].Position - V[0].Position);
			EXPECT_LT(FVector::DotProduct(Emitted, V[0].Normal), 0.0) << "triangle " << T / 3;
		}
	}

	TEST(AddBox, AxisAlignedBoxHasTwelveOutwardTrianglesAndItsBounds)
	{
		FProcMeshSection Section;
		const FVector Centre(100, -50, 20);
		AddBox(Section, Centre, FVector(3, 0, 0), FVector(0, 4, 0), FVector(0, 0, 5), FColor(9, 10, 11, 255));
		EXPECT_EQ(Section.ProcVertexBuffer.Num(), 36);
		EXPECT_EQ(Section.ProcIndexBuffer.Num(), 36);
		EXPECT_EQ(Section.SectionLocalBox.Min, Centre - FVector(3, 4, 5));
		EXPECT_EQ(Section.SectionLocalBox.Max, Centre + FVector(3, 4, 5));
		ExpectOutward(Section, Centre);
	}

	TEST(AddBox, SkewedBoxStillFacesOutward)
	{
		FProcMeshSection Section;
		const FVector Centre(0, 0, 0);
		AddBox(Section, Centre, FVector(3, 1, 0), FVector(-1, 2, 0.5), FVector(0, 0.2, 4), FColor(1, 1, 1, 255));
		EXPECT_EQ(Section.ProcVertexBuffer.Num(), 36);
		ExpectOutward(Section, Centre);
	}

	TEST(AddBox, ZeroHalfAxisLeavesTwoCoincidentFaces)
	{
		FProcMeshSection Section;
		AddBox(Section, FVector(0, 0, 0), FVector(0.5, 0, 0), FVector(0, 29, 0), FVector(0, 0, 0), FColor(1, 1, 1, 255));
		// The four faces along the zero axis drop out; the two across it remain.
		ASSERT_EQ(Section.ProcVertexBuffer.Num(), 12);
		for (const FProcMeshVertex& V : Section.ProcVertexBuffer)
		{
			EXPECT_EQ(V.Position.Z, 0.0);
		}
	}
}
