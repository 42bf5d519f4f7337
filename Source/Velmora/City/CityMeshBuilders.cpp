/*
 * Turns triangle records, free triangles and boxes into section vertices, in either the full or
 * the packed form. The geometry is written once, in templates over the section type, and the
 * public functions are thin overloads that choose that type. A box breaks down into facing
 * triangles, and these, like file triangles, end in EmitTriangle, where overload resolution picks
 * the vertex form. The only state changed is the section passed in, which is appended to, so
 * repeated calls accumulate one mesh.
 */
#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <cmath>

namespace
{
	// 1e-8 and 1e-4 as the single-precision constants the engine compares against.
	constexpr double SmallSquaredLength = static_cast<double>(1e-8f);
	constexpr double NearlyZero = static_cast<double>(1e-4f);

	// Relies on N coming from CitySafeNormal, which gives either the zero vector or unit length. A
	// unit vector has some component of at least 0.577, so the tolerance cannot reject a real
	// normal.
	bool IsDegenerateNormal(const FVector& N)
	{
		return std::fabs(N.X) <= NearlyZero && std::fabs(N.Y) <= NearlyZero && std::fabs(N.Z) <= NearlyZero;
	}

	// A vertex with the builders' constant parts (UVs zero, no tangent flip).
	// New vertices are copied from it and then filled in place: cheaper than
	// value-initialising each of the millions the loaders push.
	const FProcMeshVertex BlankVertex;

	// Appends the corners in the order P0, P2, P1 with one normal, tangent and colour.
	void EmitTriangle(FProcMeshSection& Section, const FVector& P0, const FVector& P1, const FVector& P2,
		const FVector& N, const FVector& T, const FColor& C)
	{
		const FVector* Order[3] = {&P0, &P2, &P1};
		for (const FVector* P : Order)
		{
			// The index is the vertex count before the Emplace below, so it names the vertex about
			// to be added: 0, 1, 2 for the first triangle, 3, 4, 5 for the next. Adding the vertex
			// first would shift every index by one.
			Section.ProcIndexBuffer.Add(static_cast<uint32>(Section.ProcVertexBuffer.Num()));
			FProcMeshVertex& Vertex = Section.ProcVertexBuffer.Emplace_GetRef(BlankVertex);
			Vertex.Position = *P;
			Vertex.Normal = N;
			Vertex.Tangent.TangentX = T;
			Vertex.Color = C;
			Section.SectionLocalBox += *P;
		}
	}

	// The same triangle packed: normal and tangent packed once for its three
	// vertices, exactly as the mesh component packs each vertex of a section.
	void EmitTriangle(FCityPackedSection& Section, const FVector& P0, const FVector& P1, const FVector& P2,
		const FVector& N, const FVector& T, const FColor& C)
	{
		FProcMeshRenderVertex Vertex;
		Vertex.Normal[0] = FProcMeshRenderVertex::PackUnit(N.X);
		Vertex.Normal[1] = FProcMeshRenderVertex::PackUnit(N.Y);
		Vertex.Normal[2] = FProcMeshRenderVertex::PackUnit(N.Z);
		Vertex.Normal[3] = 0;
		Vertex.Tangent[0] = FProcMeshRenderVertex::PackUnit(T.X);
		Vertex.Tangent[1] = FProcMeshRenderVertex::PackUnit(T.Y);
		Vertex.Tangent[2] = FProcMeshRenderVertex::PackUnit(T.Z);
		Vertex.Tangent[3] = 32767; // no tangent-Y flip
		Vertex.Color = C;
		const FVector* Order[3] = {&P0, &P2, &P1};
		for (const FVector* P : Order)
		{
			// Only the stored position is narrowed to single precision; the bounds grow from the
			// double-precision corner, as in the full form.
			Vertex.Position = FVector3f(*P);
			Section.Vertices.Add(Vertex);
			Section.LocalBox += *P;
		}
	}

	template <typename TSection>
	void AddFileTriangleTo(const FCityTriangleRecord& Record, TSection& Section)
	{
		const float* C = Record.Corners;
		const FVector V0(C[0] * 100.0, C[1] * 100.0, C[2] * 100.0);
		const FVector V1(C[3] * 100.0, C[4] * 100.0, C[5] * 100.0);
		const FVector V2(C[6] * 100.0, C[7] * 100.0, C[8] * 100.0);
		// The cross product's length is twice the area in square centimetres, so a record drops
		// out when that falls below 1e-4. Legs of 1 cm at a right angle give length 1 and stay.
		const FVector N = CitySafeNormal(FVector::CrossProduct(V1 - V0, V2 - V0));
		if (IsDegenerateNormal(N))
		{
			return;
		}
		const FVector T = CitySafeNormal(V1 - V0);
		EmitTriangle(Section, V0, V1, V2, N, T, FColor(Record.R, Record.G, Record.B, Record.A));
	}

	template <typename TSection>
	void AddTriangleFacingTo(TSection& Section, FVector V0, FVector V1, FVector V2, const FVector& Facing,
		const FColor& Colour)
	{
		FVector N = CitySafeNormal(FVector::CrossProduct(V1 - V0, V2 - V0));
		if (IsDegenerateNormal(N))
		{
			return;
		}
		// Exchanging two corners reverses the winding, so the normal is negated rather than
		// computed again. A triangle edge-on to Facing has a dot product of 0 and keeps its given
		// order.
		if (FVector::DotProduct(N, Facing) < 0.0)
		{
			const FVector Swap = V1;
			V1 = V2;
			V2 = Swap;
			N = -N;
		}
		// Taken after the exchange, so the tangent follows the edge to the final V1.
		const FVector T = CitySafeNormal(V1 - V0);
		EmitTriangle(Section, V0, V1, V2, N, T, Colour);
	}

	template <typename TSection>
	void AddBoxTo(TSection& Section, const FVector& Centre, const FVector& HalfA, const FVector& HalfB,
		const FVector& HalfC, const FColor& Colour)
	{
		const FVector* H[3] = {&HalfA, &HalfB, &HalfC};
		for (int32 I = 0; I < 3; ++I)
		{
			for (const double Sign : {-1.0, 1.0})
			{
				// With half-axes (10,0,0), (0,5,0), (0,0,2), I = 0 and Sign = 1, F lies 10 along X
				// from the centre and the corners at Y ±5, Z ±2. Passing Out as the facing
				// direction turns both triangles outward whatever the handedness of the axes. A
				// full box adds 36 vertices.
				const FVector Out = *H[I] * Sign;
				const FVector F = Centre + Out;
				const FVector& U = *H[(I + 1) % 3];
				const FVector& W = *H[(I + 2) % 3];
				AddTriangleFacingTo(Section, F - U - W, F + U - W, F + U + W, Out, Colour);
				AddTriangleFacingTo(Section, F - U - W, F + U + W, F - U + W, Out, Colour);
			}
		}
	}
}

FVector CitySafeNormal(const FVector& V)
{
	const double S = V.X * V.X + V.Y * V.Y + V.Z * V.Z;
	if (S == 1.0)
	{
		return V;
	}
	// Tested before the division, so a zero vector never reaches 1 / sqrt(0). For (3, 0, 4), S is
	// 25 and Scale 0.2, giving (0.6, 0, 0.8).
	if (S < SmallSquaredLength)
	{
		return FVector(0.0, 0.0, 0.0);
	}
	const double Scale = 1.0 / std::sqrt(S);
	return FVector(V.X * Scale, V.Y * Scale, V.Z * Scale);
}

void AddFileTriangle(const FCityTriangleRecord& Record, FProcMeshSection& Section)
{
	AddFileTriangleTo(Record, Section);
}

void AddFileTriangle(const FCityTriangleRecord& Record, FCityPackedSection& Section)
{
	AddFileTriangleTo(Record, Section);
}

void AddTriangleFacing(FProcMeshSection& Section, FVector V0, FVector V1, FVector V2, const FVector& Facing,
	const FColor& Colour)
{
	AddTriangleFacingTo(Section, V0, V1, V2, Facing, Colour);
}

void AddTriangleFacing(FCityPackedSection& Section, FVector V0, FVector V1, FVector V2, const FVector& Facing,
	const FColor& Colour)
{
	AddTriangleFacingTo(Section, V0, V1, V2, Facing, Colour);
}

void AddBox(FProcMeshSection& Section, const FVector& Centre, const FVector& HalfA, const FVector& HalfB,
	const FVector& HalfC, const FColor& Colour)
{
	AddBoxTo(Section, Centre, HalfA, HalfB, HalfC, Colour);
}

void AddBox(FCityPackedSection& Section, const FVector& Centre, const FVector& HalfA, const FVector& HalfB,
	const FVector& HalfC, const FColor& Colour)
{
	AddBoxTo(Section, Centre, HalfA, HalfB, HalfC, Colour);
}
