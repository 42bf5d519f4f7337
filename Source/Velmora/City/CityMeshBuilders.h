// Section builders for the city's procedural meshes. Every triangle gets three
// vertices of its own, emitted in the order V0, V2, V1 so that a triangle whose
// normal points at the viewer runs counter-clockwise on screen.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Box.h"
#include "Engine/Core/Vector.h"
#include "Engine/Core/Color.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

// The same triangles written straight in the compact form the mesh component
// keeps (UProceduralMeshComponent::SetPackedMeshSection): the vertices and
// bounds a section built by the same calls would give, without the full
// vertices in between.
struct FCityPackedSection
{
	TArray<FProcMeshRenderVertex> Vertices;
	FBox LocalBox = FBox(ForceInit);

	// Empties the section, keeping the storage.
	void Reset()
	{
		Vertices.Reset();
		LocalBox = FBox(ForceInit);
	}
};

// One triangle as the city files store it: three corners in metres, then the
// sRGB colour and the surface class code (14 smooth-shaded, 254 player car only).
struct FCityTriangleRecord
{
	float Corners[9];
	uint8 R;
	uint8 G;
	uint8 B;
	uint8 A;
};
static_assert(sizeof(FCityTriangleRecord) == 40, "triangle records are 40 bytes");

// One placed copy of a detail kind: metres, yaw in degrees, scale factors.
struct FCityInstanceRecord
{
	float X;
	float Y;
	float Z;
	float Yaw;
	float ScaleX;
	float ScaleY;
	float ScaleZ;
};
static_assert(sizeof(FCityInstanceRecord) == 28, "instance records are 28 bytes");

// Surface class codes carried in a record's alpha byte.
inline constexpr uint8 CityClassSmooth = 14;
inline constexpr uint8 CityClassPlayerCarOnly = 254;

// Normalises V, giving the zero vector when its squared length is below 1e-8
// and V itself when it is already of unit length.
FVector CitySafeNormal(const FVector& V);

// Adds the record's triangle in centimetres, or nothing when it is degenerate.
void AddFileTriangle(const FCityTriangleRecord& Record, FProcMeshSection& Section);
void AddFileTriangle(const FCityTriangleRecord& Record, FCityPackedSection& Section);

// Adds the triangle turned so that its normal does not point away from Facing,
// or nothing when it is degenerate.
void AddTriangleFacing(FProcMeshSection& Section, FVector V0, FVector V1, FVector V2, const FVector& Facing,
	const FColor& Colour);
void AddTriangleFacing(FCityPackedSection& Section, FVector V0, FVector V1, FVector V2, const FVector& Facing,
	const FColor& Colour);

// Adds the six faces of the box spanned by the three half-axes around Centre,
// each as two triangles facing outward.
void AddBox(FProcMeshSection& Section, const FVector& Centre, const FVector& HalfA, const FVector& HalfB,
	const FVector& HalfC, const FColor& Colour);
void AddBox(FCityPackedSection& Section, const FVector& Centre, const FVector& HalfA, const FVector& HalfB,
	const FVector& HalfC, const FColor& Colour);
