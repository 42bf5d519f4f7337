// One object kind as a static mesh plus an instanced component: smoothing of
// class-14 corners, colours, instance transforms and the failure path.

#include "City/CityTestEnv.h"
#include "City/TileFileWriter.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/StaticMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstring>
#include <vector>

using namespace CityTest;

namespace
{
	UMaterialInterface* CityMaterial()
	{
		return Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	}

	// Lays the records out as BuildInstancedMesh reads them: all triangles at 40 bytes each, then
	// all instances at 28 bytes each, with no header or gap. Two triangles and one instance make
	// 108 bytes, with the instance at offset 80.
	std::vector<uint8_t> Records(const std::vector<FCityTriangleRecord>& Triangles,
		const std::vector<FCityInstanceRecord>& Instances = {})
	{
		std::vector<uint8_t> Bytes(Triangles.size() * 40 + Instances.size() * 28);
		std::memcpy(Bytes.data(), Triangles.data(), Triangles.size() * 40);
		// data() of an empty vector may be null, and memcpy must not be given a null pointer even
		// for zero bytes.
		if (!Instances.empty())
		{
			std::memcpy(Bytes.data() + Triangles.size() * 40, Instances.data(), Instances.size() * 28);
		}
		return Bytes;
	}

	// Returns the built component, or null after a recorded failure. The byte buffer is freed on
	// return, so nothing the tests read later may point into it.
	UInstancedStaticMeshComponent* Build(ACityModel* Model, const std::vector<FCityTriangleRecord>& Triangles,
		const std::vector<FCityInstanceRecord>& Instances = {}, bool bMovable = false)
	{
		const std::vector<uint8_t> Bytes = Records(Triangles, Instances);
		UInstancedStaticMeshComponent* Component = nullptr;
		// The bytes carry no counts of their own, so both are passed alongside and must match what
		// Records wrote.
		EXPECT_TRUE(Model->BuildInstancedMesh(CityMaterial(), Bytes.data(), static_cast<int32>(Triangles.size()),
			static_cast<int32>(Instances.size()), Component, bMovable));
		return Component;
	}

	// V must not have zero length.
	FVector Normalised(const FVector& V) { return V / V.Size(); }

	void ExpectNear(const FVector& Actual, const FVector& Expected, const char* What)
	{
		// Normals and tangents are kept as 16-bit normalised integers.
		EXPECT_NEAR(Actual.X, Expected.X, 1e-4) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-4) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-4) << What;
	}

	// Returns a reference, so the failure path needs an object that outlives the call, hence the
	// static empty one. It has no vertices, so a caller's ASSERT on the vertex count stops the
	// test before it indexes anything.
	const FStaticMeshRenderData& RenderData(UInstancedStaticMeshComponent* Component)
	{
		static const FStaticMeshRenderData Empty;
		if (Component == nullptr || Component->GetStaticMesh() == nullptr || Component->GetStaticMesh()->GetRenderData() == nullptr)
		{
			ADD_FAILURE() << "no render data";
			return Empty;
		}
		return *Component->GetStaticMesh()->GetRenderData();
	}

	// A floor (normal +Z) and a wall (normal +Y) meeting along the X axis from (0,0,0) to (1,0,0) m.
	const FCityTriangleRecord Floor14 = Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 20, 30, 14);
	// The corners are ordered so that (V1 - V0) x (V2 - V0) = (0,0,1) x (1,0,0) = (0,1,0), which
	// gives the +Y normal.
	const FCityTriangleRecord Wall14 = Triangle(0, 0, 0, 0, 0, 1, 1, 0, 0, 10, 20, 30, 14);

	TEST(InstancedMesh, SmoothCornersOnARightAngledEdgeBlendBothFaces)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		const FStaticMeshRenderData& Data = RenderData(Build(Model, {Floor14, Wall14}));
		ASSERT_EQ(Data.Vertices.Num(), 6);
		ASSERT_EQ(Data.GetNumTriangles(), 2);
		// The blend takes 82% of the normalised sum of the touching faces' normals and 18% of the
		// face's own normal. For the floor, 0.82 * (0, 0.707, 0.707) + (0, 0, 0.18) = (0, 0.580,
		// 0.760), normalised to (0, 0.607, 0.795). A crease of about 15 degrees therefore remains
		// between the two faces instead of one common normal.
		const FVector Shared = Normalised(FVector(0, 1, 1));
		const FVector FloorEdge = Normalised(Shared * 0.82 + FVector(0, 0, 1) * 0.18);
		const FVector WallEdge = Normalised(Shared * 0.82 + FVector(0, 1, 0) * 0.18);
		// Emitted corners: floor (0,0,0), (0,100,0), (100,0,0); wall (0,0,0), (100,0,0), (0,0,100).
		ExpectNear(Data.Vertices[0].GetNormal(), FloorEdge, "floor at origin");
		// No other triangle touches this corner, so it keeps the plain face normal.
		ExpectNear(Data.Vertices[1].GetNormal(), FVector(0, 0, 1), "floor corner of its own");
		ExpectNear(Data.Vertices[2].GetNormal(), FloorEdge, "floor at (1,0,0)");
		ExpectNear(Data.Vertices[3].GetNormal(), WallEdge, "wall at origin");
		ExpectNear(Data.Vertices[4].GetNormal(), WallEdge, "wall at (1,0,0)");
		ExpectNear(Data.Vertices[5].GetNormal(), FVector(0, 1, 0), "wall corner of its own");
		// Tangents are made perpendicular to the new normal; the edge tangent (+X) already is.
		ExpectNear(Data.Vertices[0].GetTangent(), FVector(1, 0, 0), "floor tangent");
		// Wall tangent: its first edge runs +Z, projected off WallEdge.
		const FVector Up(0, 0, 1);
		// WallEdge is about (0, 0.795, 0.607), so removing its share from +Z and normalising
		// leaves (0, -0.607, 0.795).
		ExpectNear(Data.Vertices[3].GetTangent(), Normalised(Up - WallEdge * FVector::DotProduct(Up, WallEdge)),
			"wall tangent");
		EXPECT_EQ(Data.Vertices[0].GetBinormalSign(), 1.0f);
		// The smoothing keeps the section's winding: V0, V2, V1 of each record.
		EXPECT_EQ(Data.Vertices[1].Position, FVector3f(0, 100, 0));
		// The indices simply count up; the reversed winding lies in the order of the vertices, not
		// in the indices.
		EXPECT_EQ(Data.Indices[1], 1u);
	}

	TEST(InstancedMesh, FlatTriangleTouchingASmoothSurfaceStaysFlat)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		// A flat-shaded wall on the same edge, facing -Y.
		const FCityTriangleRecord FlatWall = Triangle(0, 0, 0, 1, 0, 0, 0, 0, 1, 10, 20, 30, 255);
		// Two corners coincide exactly with the floor's, so the class value, 255 against 14, is
		// all that keeps the normals from blending. The check runs both ways: the floor must not
		// pick up the wall's normal either.
		const FStaticMeshRenderData& Data = RenderData(Build(Model, {Floor14, FlatWall}));
		ASSERT_EQ(Data.Vertices.Num(), 6);
		for (int V = 0; V < 3; ++V)
		{
			ExpectNear(Data.Vertices[V].GetNormal(), FVector(0, 0, 1), "smooth floor, alone among class 14");
			ExpectNear(Data.Vertices[3 + V].GetNormal(), FVector(0, -1, 0), "flat wall");
		}
	}

	TEST(InstancedMesh, SmoothingNeedsExactlyEqualCorners)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		// The wall's corners are a float step away from the floor's: nothing is shared.
		const float Off = std::nextafter(1.0f, 2.0f);
		// One shared corner is moved by 1e-7 m in Z and the other by one float step in X, so
		// corner matching has to be exact, with no tolerance.
		const FCityTriangleRecord Wall = Triangle(0, 0, 1e-7f, 0, 0, 1, Off, 0, 0, 10, 20, 30, 14);
		const FStaticMeshRenderData& Data = RenderData(Build(Model, {Floor14, Wall}));
		ASSERT_EQ(Data.Vertices.Num(), 6);
		ExpectNear(Data.Vertices[0].GetNormal(), FVector(0, 0, 1), "floor");
		ExpectNear(Data.Vertices[2].GetNormal(), FVector(0, 0, 1), "floor");
		// Minus zero and zero are the same corner.
		const FCityTriangleRecord NegativeZeroWall = Triangle(-0.0f, -0.0f, 0, 0, 0, 1, 1, 0, 0, 10, 20, 30, 14);
		// -0.0f and 0.0f compare equal although their bits differ, so corners must be matched by
		// value. A bytewise match would leave the floor's normal straight up.
		const FStaticMeshRenderData& Shared = RenderData(Build(Model, {Floor14, NegativeZeroWall}));
		ExpectNear(Shared.Vertices[0].GetNormal(),
			Normalised(Normalised(FVector(0, 1, 1)) * 0.82 + FVector(0, 0, 1) * 0.18), "shared at zero");
	}

	TEST(InstancedMesh, ColoursAreLinearWithTheClassInAlpha)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		// The end values 0 and 255 survive any conversion curve; 1, 77, 128 and 200 are the ones
		// that would shift if the encoding were wrong or applied twice. Alpha carries the class
		// number, so 14 and 254 must come back without any conversion.
		const FStaticMeshRenderData& Data = RenderData(
			Build(Model, {Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 128, 1, 255, 14), Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 77, 200, 254)}));
		ASSERT_EQ(Data.Vertices.Num(), 6);
		// The renderer's bytes: the linear colour encoded back to sRGB, alpha A.
		EXPECT_EQ(Data.Vertices[0].Color, FColor(128, 1, 255, 14));
		EXPECT_EQ(Data.Vertices[5].Color, FColor(0, 77, 200, 254));
	}

	TEST(InstancedMesh, InstanceRecordsBecomeLocalTransforms)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		UInstancedStaticMeshComponent* Component = Build(Model, {FlatTriangle()},
			{Instance(1, 2, 3, 90, 1, 1, 1), Instance(-4, 0.5f, 0, -30, 2, 3, 0.25f)}, false);
		ASSERT_NE(Component, nullptr);
		ASSERT_EQ(Component->GetInstanceCount(), 2);
		// Both instances are expected to arrive in one batched call rather than one call each.
		EXPECT_EQ(Component->GetAddInstancesCallCount(), 1);
		FTransform First;
		ASSERT_TRUE(Component->GetInstanceTransform(0, First));
		// Records are in metres and transforms in centimetres, hence (1, 2, 3) to (100, 200, 300).
		// Scale has no unit and passes through unchanged.
		EXPECT_EQ(First.GetTranslation(), FVector(100, 200, 300));
		EXPECT_EQ(First.GetScale3D(), FVector(1, 1, 1));
		ExpectNear(First.TransformVector(FVector(1, 0, 0)), FVector(0, 1, 0), "quarter turn: north becomes east");
		ExpectNear(First.TransformVector(FVector(0, 0, 1)), FVector(0, 0, 1), "up stays up");
		FTransform Second;
		ASSERT_TRUE(Component->GetInstanceTransform(1, Second));
		EXPECT_NEAR(Second.GetTranslation().Y, 50.0, 1e-9);
		EXPECT_EQ(Second.GetScale3D(), FVector(2, 3, 0.25));
		// Scale is applied before the turn: (1, 0, 0) becomes (2, 0, 0) and then (1.732, -1, 0).
		// The other order would give (1.732, -1.5, 0), and the unequal X and Y scales make that
		// difference visible.
		ExpectNear(Second.TransformVector(FVector(1, 0, 0)), FVector(2 * std::cos(-std::numbers::pi / 6), 2 * std::sin(-std::numbers::pi / 6), 0),
			"yaw -30, scaled");
	}

	TEST(InstancedMesh, ComponentSetUp)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		// The fixed case has its instances from the start; the movable one starts empty.
		struct FCase
		{
			bool bMovable;
			int Instances;
		};
		for (const FCase Case : {FCase{false, 3}, FCase{true, 0}})
		{
			std::vector<FCityInstanceRecord> Instances(Case.Instances, Instance(0, 0, 0));
			UInstancedStaticMeshComponent* Component = Build(Model, {FlatTriangle(), FlatTriangle(5, 5)}, Instances, Case.bMovable);
			ASSERT_NE(Component, nullptr);
			EXPECT_EQ(Component->GetOuter(), Model);
			EXPECT_EQ(Component->GetAttachParent(), Model->GetRootComponent());
			EXPECT_TRUE(Component->IsRegistered());
			EXPECT_TRUE(Component->IsVisible());
			EXPECT_EQ(Component->GetCollisionEnabled(), ECollisionEnabled::NoCollision);
			EXPECT_FALSE(Component->CanEverAffectNavigation());
			if (Case.bMovable)
			{
				EXPECT_EQ(Component->GetMobility(), EComponentMobility::Movable);
			}
			EXPECT_EQ(Component->GetInstanceCount(), Case.Instances);
			// With no instances, the add call must be skipped altogether, not made with an empty
			// list.
			EXPECT_EQ(Component->GetAddInstancesCallCount(), Case.Instances > 0 ? 1 : 0);
			const UStaticMesh* Mesh = Component->GetStaticMesh();
			ASSERT_NE(Mesh, nullptr);
			EXPECT_TRUE(Mesh->HasAnyFlags(RF_Transient));
			EXPECT_EQ(Mesh->GetOuter(), Model);
			ASSERT_EQ(Mesh->GetStaticMaterials().Num(), 1);
			// Loading the same path again yields the object already in memory, so comparing
			// pointers is enough.
			EXPECT_EQ(Mesh->GetStaticMaterials()[0].MaterialInterface, CityMaterial());
			EXPECT_EQ(Mesh->GetStaticMaterials()[0].MaterialSlotName, FName(TEXT("City")));
			const UStaticMesh::FBuildMeshDescriptionsParams& Params = Mesh->GetLastBuildParams();
			EXPECT_TRUE(Params.bFastBuild);
			EXPECT_FALSE(Params.bMarkPackageDirty || Params.bUseHashAsGuid || Params.bBuildSimpleCollision
				|| Params.bCommitMeshDescription || Params.bAllowCpuAccess);
			EXPECT_EQ(Mesh->GetNumTriangles(), 2);
		}
	}

	TEST(InstancedMesh, NoMeshMeansNoComponent)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		const size_t Before = Env.InstancedMeshes(Model).size();
		// A made-up non-null address that is compared but not dereferenced. It shows that a failed
		// build leaves the output argument untouched, which a null start value could not tell
		// apart from a reset to null.
		UInstancedStaticMeshComponent* const Sentinel = reinterpret_cast<UInstancedStaticMeshComponent*>(0x10);

		// The first triangle has three equal corners. The second has legs of 0.1 cm and 1e-4 cm,
		// so its cross product is 1e-5 cm^2 and falls below the cut-off. With both skipped the
		// mesh is empty, and the one instance must not keep it alive.
		const std::vector<uint8_t> Degenerate = Records({Triangle(1, 1, 1, 1, 1, 1, 1, 1, 1),
			Triangle(0, 0, 0, 1e-3f, 0, 0, 0, 1e-6f, 0)}, {Instance(0, 0, 0)});
		UInstancedStaticMeshComponent* Out = Sentinel;
		EXPECT_FALSE(Model->BuildInstancedMesh(CityMaterial(), Degenerate.data(), 2, 1, Out, false));
		EXPECT_EQ(Out, Sentinel);

		// A build the mesh service refuses fails the same way.
		const std::vector<uint8_t> Good = Records({FlatTriangle()});
		UStaticMesh::SetForceBuildFailureForTests(true);
		// The result is stored first and checked after the switch is back off, because the switch
		// is static and would otherwise reach later builds.
		const bool bBuilt = Model->BuildInstancedMesh(CityMaterial(), Good.data(), 1, 0, Out, true);
		UStaticMesh::SetForceBuildFailureForTests(false);
		EXPECT_FALSE(bBuilt);
		EXPECT_EQ(Out, Sentinel);
		// Covers both failures: neither may leave a half-built component on the model.
		EXPECT_EQ(Env.InstancedMeshes(Model).size(), Before);
	}
}
