// Scene components (attachment, transforms, visibility), registration and what the
// renderer sees, procedural sections, instanced meshes and their dirty records,
// mesh descriptions and static mesh builds.

#include "Support/TestWorld.h"

#include <gtest/gtest.h>

// The actor the fixture spawns: a plain scene component as root with one procedural mesh attached.
// Both are default subobjects, so spawning registers them, and tests that count or list components
// start with these two already present.
UCLASS()
class AComponentTestActor : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AComponentTestActor, AActor)
public:
	AComponentTestActor()
	{
		// Creation order shows in the tests: the owner's component list is expected to start with
		// Origin, followed by Made.
		Origin = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
		SetRootComponent(Origin);
		Made = CreateDefaultSubobject<UProceduralMeshComponent>(TEXT("Made"));
		Made->SetupAttachment(Origin);
	}
	USceneComponent* Origin = nullptr;
	UProceduralMeshComponent* Made = nullptr;
};
IMPLEMENT_VELMORA_CLASS(AComponentTestActor, "/Script/FrameworkTests", "ComponentTestActor")

namespace
{
	// One triangle as the section builders write it: three vertices, indices n..n+2.
	void AddTriangle(FProcMeshSection& Section, const FVector& A, const FVector& B, const FVector& C,
		const FColor& Colour)
	{
		const FVector Corners[3] = {A, B, C};
		for (const FVector& P : Corners)
		{
			// Taken before the vertex is added, so Num() is the index that vertex is about to get.
			// A second triangle in the same section writes 3, 4 and 5, which keeps the indices one
			// unbroken run.
			Section.ProcIndexBuffer.Add(static_cast<uint32>(Section.ProcVertexBuffer.Num()));
			FProcMeshVertex V;
			V.Position = P;
			// The normal and tangent are fixed and not derived from the corners; a test that needs
			// other values overwrites them afterwards.
			V.Normal = FVector(0, 0, 1);
			V.Tangent = FProcMeshTangent(FVector(1, 0, 0), false);
			V.Color = Colour;
			Section.ProcVertexBuffer.Add(V);
			Section.SectionLocalBox += P;
		}
	}

	// Gives each test its own world with one spawned actor, so registration lists, call counts and
	// visibility start afresh. Components made by the tests use Actor as their outer, which makes
	// it their owner.
	class ComponentsTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld();
			World->SetViewportSize(640, 480);
			Actor = World->SpawnActor<AComponentTestActor>();
			// A fatal failure here makes gtest skip the test body, so the tests can use Actor
			// without checking it. TearDown still runs.
			ASSERT_NE(Actor, nullptr);
		}
		void TearDown() override { World->DestroyWorld(); }

		// What the null renderer draws of the world now.
		TArray<const UPrimitiveComponent*> Drawn()
		{
			// A new renderer for each call, so the list holds this one frame only. It has to be
			// returned by value because the renderer is gone when the function returns.
			FNullRenderer Renderer;
			FRenderScene Scene;
			Scene.World = World;
			Renderer.BeginFrame(640, 480);
			Renderer.RenderScene(Scene);
			Renderer.EndFrame();
			return Renderer.GetLastDrawnPrimitives();
		}

		UWorld* World = nullptr;
		AComponentTestActor* Actor = nullptr;
	};
}

TEST_F(ComponentsTest, AttachedTransformsComposeAndConvertBack)
{
	USceneComponent* Parent = NewObject<USceneComponent>(Actor, FName(TEXT("Parent")));
	Parent->SetRelativeLocationAndRotation(FVector(1000, 0, 0), FRotator(0, 90, 0));
	USceneComponent* Child = NewObject<USceneComponent>(Actor, FName(TEXT("Child")));
	Child->SetupAttachment(Parent);
	Child->SetRelativeLocation(FVector(100, 0, 0));
	// Yaw 90 turns the child's +X offset to +Y.
	EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(1000, 100, 0), 1e-9));
	EXPECT_TRUE(Child->GetForwardVector().Equals(FVector(0, 1, 0), 1e-9));

	// The setter works out the relative pose: the target lies (0, 0, 50) from the parent at (1000,
	// 0, 0), and undoing the parent's yaw leaves that offset unchanged.
	Child->SetWorldLocation(FVector(1000, 0, 50));
	EXPECT_TRUE(Child->GetRelativeLocation().Equals(FVector(0, 0, 50), 1e-9));
	// The world offset from the parent is (-100, 0, 0), which becomes (0, 100, 0) once the yaw of
	// 90 is undone. A zero world rotation likewise needs a relative yaw of -90.
	Child->SetWorldLocationAndRotation(FVector(900, 0, 0), FRotator(0, 0, 0));
	EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(900, 0, 0), 1e-9));
	EXPECT_TRUE(Child->GetComponentRotation().Equals(FRotator(0, 0, 0), 1e-6));

	// Moving the parent carries the child.
	Parent->SetRelativeLocation(FVector(0, 0, 0));
	// SetRelativeLocation leaves the parent's yaw at 90, so the child's relative (0, 100, 0) still
	// turns into (-100, 0, 0), now measured from the origin.
	EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(-100, 0, 0), 1e-9));

	// Attaching keeping the world pose; cycles are refused.
	USceneComponent* Other = NewObject<USceneComponent>(Actor, FName(TEXT("Other")));
	Other->SetRelativeLocation(FVector(5, 5, 5));
	const FVector Before = Child->GetComponentLocation();
	EXPECT_TRUE(Child->AttachToComponent(Other, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_TRUE(Child->GetComponentLocation().Equals(Before, 1e-9));
	// Attaching to a new parent also removes the child from the old parent's list.
	EXPECT_EQ(Parent->GetNumChildrenComponents(), 0);
	// Child already hangs under Other, so this would close a loop. AttachToComponent reports the
	// refusal by returning false; SetupAttachment is checked through the parent, which must stay
	// null.
	EXPECT_FALSE(Other->AttachToComponent(Child, FAttachmentTransformRules::KeepRelativeTransform));
	Other->SetupAttachment(Child);
	EXPECT_EQ(Other->GetAttachParent(), nullptr);
}

TEST_F(ComponentsTest, ActorPoseIsTheRootsPoseExactly)
{
	const FRotator Rotation(-43.0, 139.0, 0.0);
	Actor->SetActorLocationAndRotation(FVector(1.5, -2.25, 3.0), Rotation);
	// Compared with ==, without a tolerance: the root must hand back the very numbers it was
	// given. Rebuilding the angles from a quaternion could change their last digits. Made's
	// location is composed through its parent and gets a tolerance.
	EXPECT_EQ(Actor->GetActorLocation(), FVector(1.5, -2.25, 3.0));
	EXPECT_EQ(Actor->GetActorRotation(), Rotation) << "a root without parent keeps the rotation as given";
	EXPECT_TRUE(Actor->Made->GetComponentLocation().Equals(FVector(1.5, -2.25, 3.0), 1e-9));
}

TEST_F(ComponentsTest, VisibilityPropagation)
{
	USceneComponent* Child = Actor->Made;
	USceneComponent* Grandchild = NewObject<USceneComponent>(Actor, FName(TEXT("Grandchild")));
	Grandchild->SetupAttachment(Child);
	struct FCase
	{
		const char* Name;
		USceneComponent* Target;
		bool bVisible;
		bool bPropagate;
		bool bRoot, bChild, bGrandchild;
	};
	// The rows build on each other: each starts from the visibility the one before it left, so
	// their order matters. IsVisible reports a component's own flag, not its parent's, which is
	// why the child still counts as visible while only the root is hidden.
	const FCase Cases[] = {
		{"root hidden alone", Actor->Origin, false, false, false, true, true},
		{"root hidden with children", Actor->Origin, false, true, false, false, false},
		{"child shown with children", Child, true, true, false, true, true},
		{"root shown alone", Actor->Origin, true, false, true, true, true},
		{"child hidden alone", Child, false, false, true, false, true},
	};
	for (const FCase& Case : Cases)
	{
		Case.Target->SetVisibility(Case.bVisible, Case.bPropagate);
		EXPECT_EQ(Actor->Origin->IsVisible(), Case.bRoot) << Case.Name;
		EXPECT_EQ(Child->IsVisible(), Case.bChild) << Case.Name;
		EXPECT_EQ(Grandchild->IsVisible(), Case.bGrandchild) << Case.Name;
	}
	// Every call is recorded, also those that change nothing and propagated ones.
	EXPECT_EQ(Actor->Origin->GetSetVisibilityCallCount(), 3);
	// The child is reached by propagation in row two and directly in rows three and five. The
	// grandchild is reached only by propagation, in rows two and three.
	EXPECT_EQ(Child->GetSetVisibilityCallCount(), 3);
	EXPECT_EQ(Grandchild->GetSetVisibilityCallCount(), 2);
}

TEST_F(ComponentsTest, OnlyRegisteredVisibleComponentsAreDrawn)
{
	FProcMeshSection Section;
	AddTriangle(Section, FVector(0, 0, 0), FVector(0, 100, 0), FVector(100, 0, 0), FColor(1, 2, 3, 4));
	Actor->Made->SetProcMeshSection(0, Section);
	EXPECT_TRUE(Actor->Made->IsRegistered()) << "default subobjects are registered at spawn";

	// Naming Actor as outer is enough to set the owner, but the world does not know the component
	// until RegisterComponent is called.
	UProceduralMeshComponent* Later = NewObject<UProceduralMeshComponent>(Actor);
	Later->SetupAttachment(Actor->Origin);
	Later->SetProcMeshSection(0, Section);
	EXPECT_EQ(Later->GetOwner(), Actor);
	EXPECT_FALSE(Later->IsRegistered());
	EXPECT_EQ(Drawn().Num(), 1) << "a component made after spawning is not drawn before RegisterComponent";

	Later->RegisterComponent();
	EXPECT_EQ(Drawn().Num(), 2);
	// Hiding takes the component out of the drawing but not out of the world, so showing it again
	// needs no new registration.
	Later->SetVisibility(false);
	EXPECT_EQ(Drawn().Num(), 1);
	Later->SetVisibility(true);
	// Hiding the actor hides both meshes at once, whatever their own flags say. After it is shown
	// again both would be drawn, so the single one left below is the effect of DestroyComponent.
	Actor->SetActorHiddenInGame(true);
	EXPECT_EQ(Drawn().Num(), 0);
	Actor->SetActorHiddenInGame(false);
	Later->DestroyComponent();
	EXPECT_EQ(Drawn().Num(), 1);
	EXPECT_FALSE(World->GetRegisteredPrimitives().Contains(Later));

	// A component without a world cannot register.
	UProceduralMeshComponent* Loose = NewObject<UProceduralMeshComponent>();
	Loose->RegisterComponent();
	EXPECT_FALSE(Loose->IsRegistered());
}

TEST_F(ComponentsTest, SectionSetReplaceAndReadBack)
{
	UProceduralMeshComponent* Mesh = Actor->Made;
	FProcMeshSection First;
	// Alpha 14 here and 254 in the second triangle must come back byte for byte, because alpha
	// carries data and not opacity.
	AddTriangle(First, FVector(0, 0, 0), FVector(0, 100, 0), FVector(100, 0, 0), FColor(10, 20, 30, 14));
	AddTriangle(First, FVector(0, 0, 10), FVector(0, 100, 10), FVector(100, 0, 10), FColor(10, 20, 30, 254));
	// One flipped tangent and one normal off the axes, so that the read-back also covers values
	// that AddTriangle never writes.
	First.ProcVertexBuffer[1].Tangent.bFlipTangentY = true;
	First.ProcVertexBuffer[2].Normal = FVector(0.6, 0.8, 0.0);
	Mesh->SetProcMeshSection(0, First);
	ASSERT_EQ(Mesh->GetNumSections(), 1);

	const FProcMeshSection* Read = Mesh->GetProcMeshSection(0);
	ASSERT_NE(Read, nullptr);
	ASSERT_EQ(Read->ProcVertexBuffer.Num(), 6);
	ASSERT_EQ(Read->ProcIndexBuffer.Num(), 6);
	for (int32 I = 0; I < 6; ++I)
	{
		EXPECT_EQ(Read->ProcIndexBuffer[I], static_cast<uint32>(I));
		EXPECT_EQ(Read->ProcVertexBuffer[I].Position, First.ProcVertexBuffer[I].Position) << "whole cm survive float";
		EXPECT_EQ(Read->ProcVertexBuffer[I].Color, First.ProcVertexBuffer[I].Color) << "alpha keeps the class code";
	}
	EXPECT_EQ(Read->ProcVertexBuffer[0].Normal, FVector(0, 0, 1)) << "unit axes are exact";
	EXPECT_EQ(Read->ProcVertexBuffer[0].Tangent.TangentX, FVector(1, 0, 0));
	EXPECT_FALSE(Read->ProcVertexBuffer[0].Tangent.bFlipTangentY);
	EXPECT_TRUE(Read->ProcVertexBuffer[1].Tangent.bFlipTangentY);
	// The tolerance is one step of a signed 16-bit fraction. 0.6 * 32767 is 19660.2, which no
	// whole step hits, while the components 0 and 1 of an axis are exact and are compared with ==
	// above.
	EXPECT_TRUE(Read->ProcVertexBuffer[2].Normal.Equals(FVector(0.6, 0.8, 0.0), 1.0 / 32767.0));
	EXPECT_EQ(Read->SectionLocalBox, First.SectionLocalBox);
	EXPECT_EQ(Read->ProcVertexBuffer[0].UV0, FVector2D(0, 0));

	// The renderer's copy: compact, with no index buffer for builder-made sections.
	const FProcMeshRenderSection* Render = Mesh->GetRenderSection(0);
	ASSERT_NE(Render, nullptr);
	// The builder's indices are simply 0, 1, 2 and so on, so a flag replaces the buffer, and the
	// triangle count has to come from the vertices: 6 / 3 = 2.
	EXPECT_TRUE(Render->bSequentialIndices);
	EXPECT_TRUE(Render->Indices.IsEmpty());
	EXPECT_EQ(Render->GetNumTriangles(), 2);
	for (const TArray<FVector2f>& UVs : Render->UVs)
	{
		EXPECT_TRUE(UVs.IsEmpty()) << "zero UV sets are not stored";
	}
	// Kept as a value, because the section it is read from is replaced next. The new revision only
	// has to differ from it; no particular number is expected.
	const uint64 FirstRevision = Render->Revision;

	// A new section replaces the old one.
	FProcMeshSection Second;
	AddTriangle(Second, FVector(5, 5, 5), FVector(5, 6, 5), FVector(6, 5, 5), FColor(255, 65, 12, 255));
	Mesh->SetProcMeshSection(0, Second);
	EXPECT_EQ(Mesh->GetNumSections(), 1);
	const FProcMeshSection* Replaced = Mesh->GetProcMeshSection(0);
	ASSERT_EQ(Replaced->ProcVertexBuffer.Num(), 3);
	EXPECT_EQ(Replaced->ProcVertexBuffer[0].Color, FColor(255, 65, 12, 255));
	EXPECT_NE(Mesh->GetRenderSection(0)->Revision, FirstRevision);
	EXPECT_EQ(Mesh->GetSetSectionCallCount(), 2);

	// Setting a later slot creates the ones below it empty.
	Mesh->SetProcMeshSection(2, Second);
	EXPECT_EQ(Mesh->GetNumSections(), 3);
	// Slot 1 exists but is empty, so it gives a valid pointer to a section without vertices. Slots
	// 3 and -1 do not exist and give null, and setting slot -1 changes nothing.
	ASSERT_NE(Mesh->GetProcMeshSection(1), nullptr);
	EXPECT_EQ(Mesh->GetProcMeshSection(1)->ProcVertexBuffer.Num(), 0);
	EXPECT_EQ(Mesh->GetProcMeshSection(3), nullptr);
	EXPECT_EQ(Mesh->GetProcMeshSection(-1), nullptr);
	Mesh->SetProcMeshSection(-1, Second);
	EXPECT_EQ(Mesh->GetNumSections(), 3);
}

TEST_F(ComponentsTest, SectionIndicesAndUVsThatMatter)
{
	UProceduralMeshComponent* Mesh = Actor->Made;
	FProcMeshSection Shared;
	for (int32 I = 0; I < 4; ++I)
	{
		FProcMeshVertex V;
		V.Position = FVector(I, I * 2, 0);
		// Only the second UV set gets values. The first stays zero, so the test can tell whether
		// each set is stored or dropped on its own.
		V.UV1 = FVector2D(0.25 * I, 0.5);
		Shared.ProcVertexBuffer.Add(V);
	}
	// Two triangles sharing vertices, one naming vertex 9 (which does not exist), and a
	// trailing partial triangle.
	Shared.ProcIndexBuffer = {0, 1, 2, 2, 1, 3, 0, 9, 1, 3, 2};
	// The 11 indices make three whole triangles and two left over. The triangle (0, 9, 1) is
	// dropped for its missing vertex and the last two indices for being incomplete, which leaves 6
	// indices and 2 triangles.
	Mesh->SetProcMeshSection(0, Shared);
	const FProcMeshRenderSection* Render = Mesh->GetRenderSection(0);
	// Shared vertices break the 0, 1, 2, 3 run, so this section has to keep a real index buffer.
	EXPECT_FALSE(Render->bSequentialIndices);
	EXPECT_EQ(Render->GetNumTriangles(), 2);
	const FProcMeshSection* Read = Mesh->GetProcMeshSection(0);
	const TArray<uint32> Expected = {0, 1, 2, 2, 1, 3};
	EXPECT_EQ(Read->ProcIndexBuffer, Expected);
	EXPECT_TRUE(Render->UVs[0].IsEmpty());
	ASSERT_EQ(Render->UVs[1].Num(), 4);
	// 0.25 * 3 = 0.75 and 0.5 are both exact in float, so == holds even though the renderer's copy
	// stores UVs in single precision.
	EXPECT_EQ(Read->ProcVertexBuffer[3].UV1, FVector2D(0.75, 0.5));

	// The rebuilt view is cached until the section changes.
	EXPECT_EQ(Mesh->GetProcMeshSection(0), Read);
	const SIZE_T WithCache = Mesh->GetResourceSizeBytes();
	// Read points into the cached view, so it must not be used after this call.
	Mesh->ReleaseSectionCache();
	EXPECT_LT(Mesh->GetResourceSizeBytes(), WithCache);
}

TEST_F(ComponentsTest, InstanceUpdatesRecordTheirDirtyFlag)
{
	UInstancedStaticMeshComponent* Kind = NewObject<UInstancedStaticMeshComponent>(Actor);
	Kind->SetupAttachment(Actor->Origin);
	Kind->RegisterComponent();
	// A parked instance is shrunk to a thousandth and set 3000 units below the origin.
	const FTransform Parked(FQuat::Identity, FVector(0, 0, -3000), FVector(0.001));
	TArray<FTransform> Parking;
	Parking.Init(Parked, 40);
	// The second argument asks for the new indices. Without it the returned array is empty
	// although the 40 instances are added.
	EXPECT_TRUE(Kind->AddInstances(Parking, false, false, false).IsEmpty());
	EXPECT_EQ(Kind->GetInstanceCount(), 40);
	EXPECT_EQ(Kind->GetAddInstancesCallCount(), 1);
	// This call already adds instances 40 to 79, so the next one starts at index 80 and leaves 120
	// in all.
	EXPECT_EQ(Kind->AddInstances(Parking, true).Num(), 40);
	EXPECT_EQ(Kind->AddInstances(Parking, true)[0], 80) << "indices of the new instances";

	// Read after the instances are added, so that the difference further down comes from the
	// updates alone.
	const uint64 Revision = Kind->GetInstanceRenderRevision();
	const FTransform Moved(FRotator(0, 90, 0), FVector(100, 200, 300), FVector(1));
	// Three updates; only the last marks the render state dirty.
	for (int32 I = 0; I < 3; ++I)
	{
		EXPECT_TRUE(Kind->UpdateInstanceTransform(I, Moved, false, I == 2, false));
	}
	FTransform Read;
	ASSERT_TRUE(Kind->GetInstanceTransform(0, Read));
	EXPECT_TRUE(Read.Equals(Moved, 1e-12)) << "an update without the flag still changes the CPU copy";
	// Three updates with one dirty flag move the revision by one. The unflagged ones reach the CPU
	// copy and the records without telling the renderer.
	EXPECT_EQ(Kind->GetInstanceRenderRevision(), Revision + 1);
	const TArray<FInstanceUpdateRecord> Records = Kind->GetRecentInstanceUpdates();
	ASSERT_EQ(Records.Num(), 3);
	EXPECT_EQ(Records[0].InstanceIndex, 0);
	EXPECT_FALSE(Records[0].bMarkRenderStateDirty);
	EXPECT_FALSE(Records[1].bMarkRenderStateDirty);
	EXPECT_TRUE(Records[2].bMarkRenderStateDirty);
	EXPECT_EQ(Kind->GetNumRenderDirtyInstanceUpdates(), 1);

	// With 120 instances the last valid index is 119. A refused update returns false, is not
	// counted and leaves the revision alone, even with the dirty flag set.
	EXPECT_FALSE(Kind->UpdateInstanceTransform(120, Moved, false, true)) << "no such instance";
	EXPECT_FALSE(Kind->UpdateInstanceTransform(-1, Moved, false, true));
	EXPECT_EQ(Kind->GetNumInstanceUpdates(), 3);
	EXPECT_EQ(Kind->GetInstanceRenderRevision(), Revision + 1);

	// World-space updates are stored relative to the component.
	Actor->SetActorLocation(FVector(1000, 0, 0));
	// The component follows the actor to x = 1000, so world x = 1100 is stored as 1100 - 1000 =
	// 100. Passing true when reading adds the component's pose back.
	EXPECT_TRUE(Kind->UpdateInstanceTransform(5, FTransform(FVector(1100, 0, 0)), true, false));
	ASSERT_TRUE(Kind->GetInstanceTransform(5, Read));
	EXPECT_TRUE(Read.GetLocation().Equals(FVector(100, 0, 0), 1e-9));
	ASSERT_TRUE(Kind->GetInstanceTransform(5, Read, true));
	EXPECT_TRUE(Read.GetLocation().Equals(FVector(1100, 0, 0), 1e-9));
}

TEST_F(ComponentsTest, InstanceRecordsAreBounded)
{
	UInstancedStaticMeshComponent* Kind = NewObject<UInstancedStaticMeshComponent>(Actor);
	Kind->AddInstance(FTransform::Identity);
	// Ten calls more than the record holds, so the ten oldest must fall out while the running
	// total still counts every call.
	const int32 Calls = UInstancedStaticMeshComponent::MaxRecordedUpdates + 10;
	for (int32 I = 0; I < Calls; ++I)
	{
		// Only the final call is flagged, which makes it recognisable in the records: it has to be
		// the last entry, and the oldest one kept must be unflagged.
		Kind->UpdateInstanceTransform(0, FTransform::Identity, false, I == Calls - 1);
	}
	const TArray<FInstanceUpdateRecord> Records = Kind->GetRecentInstanceUpdates();
	EXPECT_EQ(Records.Num(), UInstancedStaticMeshComponent::MaxRecordedUpdates);
	EXPECT_TRUE(Records.Last().bMarkRenderStateDirty) << "the newest call is last";
	EXPECT_FALSE(Records[0].bMarkRenderStateDirty);
	EXPECT_EQ(Kind->GetNumInstanceUpdates(), Calls);
}

namespace
{
	// A mesh description with one group "City" and Count triangles.
	void FillDescription(FMeshDescription& Mesh, int32 Count, const FLinearColor& Colour)
	{
		// Registered before the builder writes normals, tangents and colours, because those live
		// in the attributes set up here.
		FStaticMeshAttributes(Mesh).Register();
		FMeshDescriptionBuilder Builder;
		Builder.SetMeshDescription(&Mesh);
		Builder.EnablePolyGroups();
		Builder.SetNumUVLayers(1);
		const FPolygonGroupID Group = Builder.AppendPolygonGroup(FName(TEXT("City")));
		for (int32 T = 0; T < Count; ++T)
		{
			FVertexInstanceID Corners[3];
			for (int32 K = 0; K < 3; ++K)
			{
				// Each corner gets its own vertex and instance, so nothing is shared between
				// triangles. With two triangles the farthest corner is T = 1, K = 2, at (12, 10,
				// 0).
				const FVertexID V = Builder.AppendVertex(FVector(T * 10 + K, K * 5, 0));
				Corners[K] = Builder.AppendInstance(V);
				Builder.SetInstanceTangentSpace(Corners[K], FVector(0, 0, 1), FVector(1, 0, 0), 1);
				Builder.SetInstanceColor(Corners[K], FVector4f(Colour.R, Colour.G, Colour.B, Colour.A));
			}
			// Corners go in as 0, 2, 1 and not in ascending order. A build that sorted or rewound
			// the triangle would therefore show up in the second index, expected to be 2.
			Builder.AppendTriangle(Corners[0], Corners[2], Corners[1], Group);
		}
	}
}

TEST_F(ComponentsTest, StaticMeshBuildsFromMeshDescriptions)
{
	FMeshDescription Mesh;
	// Linear 0.21586 is sRGB byte 128; alpha 14/255 carries class 14.
	FillDescription(Mesh, 2, FLinearColor(FColor(128, 0, 255, 14)));
	EXPECT_EQ(Mesh.NumTriangles(), 2);
	EXPECT_EQ(Mesh.NumVertexInstances(), 6);
	FVertexInstanceID Corners[3];
	Mesh.GetTriangleVertexInstances(FTriangleID(0), Corners);
	EXPECT_EQ(Corners[1], FVertexInstanceID(2)) << "triangles keep the order they were given";
	EXPECT_EQ(FStaticMeshAttributes(Mesh).GetVertexInstanceNormals()[FVertexInstanceID(0)], FVector3f(0, 0, 1));

	UStaticMesh* StaticMesh = NewObject<UStaticMesh>(Actor, NAME_None, RF_Transient);
	UMaterial* Material = NewObject<UMaterial>(Actor);
	// The slot has the same name as the polygon group that FillDescription creates.
	StaticMesh->GetStaticMaterials().Add(FStaticMaterial(Material, FName(TEXT("City"))));
	UStaticMesh::FBuildMeshDescriptionsParams Params;
	Params.bFastBuild = true;
	Params.bMarkPackageDirty = false;
	// The build works from the description without keeping it, so the mesh ends up with render
	// data while GetMeshDescription returns null.
	Params.bCommitMeshDescription = false;
	ASSERT_TRUE(StaticMesh->BuildFromMeshDescriptions({&Mesh}, Params));
	EXPECT_EQ(StaticMesh->GetNumTriangles(), 2);
	EXPECT_EQ(StaticMesh->GetMeshDescription(), nullptr) << "not committed";
	EXPECT_EQ(StaticMesh->GetMaterial(0), Material);
	const FStaticMeshRenderData* Data = StaticMesh->GetRenderData();
	ASSERT_NE(Data, nullptr);
	EXPECT_EQ(Data->Vertices[0].Color, FColor(128, 0, 255, 14)) << "linear colours go to the GPU as sRGB bytes";
	ASSERT_EQ(Data->Sections.Num(), 1);
	EXPECT_EQ(Data->Sections[0].NumTriangles, 2);
	EXPECT_EQ(Data->Indices[1], 2u);
	// FillDescription opens one UV layer but never sets a coordinate, and the render data keeps no
	// UV array for it.
	EXPECT_TRUE(Data->UV0.IsEmpty());
	EXPECT_EQ(Data->Bounds.Max, FVector(12, 10, 0));

	UInstancedStaticMeshComponent* Kind = NewObject<UInstancedStaticMeshComponent>(Actor);
	// The return value tells whether the mesh changed, so assigning the same one again gives
	// false.
	EXPECT_TRUE(Kind->SetStaticMesh(StaticMesh));
	EXPECT_FALSE(Kind->SetStaticMesh(StaticMesh));
	EXPECT_EQ(Kind->GetMaterial(0), Material) << "the mesh's slot material when not overridden";
	EXPECT_EQ(Kind->GetMobility(), EComponentMobility::Static);
}

TEST_F(ComponentsTest, StaticMeshBuildFailures)
{
	struct FCase
	{
		const char* Name;
		int32 Triangles;
		bool bRegister;
		bool bBadId;
		bool bForceFail;
	};
	// Each row has one reason to fail, so a build that succeeds points at the check that let it
	// through.
	const FCase Cases[] = {
		{"no triangles", 0, true, false, false},
		{"attributes not registered", 1, false, false, false},
		{"a builder call with an id that does not exist", 1, true, true, false},
		{"test hook", 1, true, false, true},
	};
	for (const FCase& Case : Cases)
	{
		FMeshDescription Mesh;
		if (Case.Triangles > 0)
		{
			FillDescription(Mesh, Case.Triangles, FLinearColor::White);
		}
		if (Case.bRegister)
		{
			FStaticMeshAttributes(Mesh).Register();
		}
		else
		{
			// Throws away what FillDescription made and builds one triangle again without calling
			// Register, so that the missing attributes are what stops the build, not a lack of
			// triangles.
			Mesh = FMeshDescription();
			FMeshDescriptionBuilder Builder;
			Builder.SetMeshDescription(&Mesh);
			const FPolygonGroupID G = Builder.AppendPolygonGroup();
			FVertexInstanceID I[3];
			for (int32 K = 0; K < 3; ++K)
			{
				// The corners (0, 0), (1, 1) and (2, 4) are not on one line, so the triangle has
				// an area and cannot be rejected as degenerate.
				I[K] = Builder.AppendInstance(Builder.AppendVertex(FVector(K, K * K, 0)));
			}
			Builder.AppendTriangle(I[0], I[1], I[2], G);
		}
		if (Case.bBadId)
		{
			// The single triangle has instances 0 to 2, so 99 does not exist. The call returns an
			// invalid id, and the build must then fail although a good triangle is present.
			FMeshDescriptionBuilder Builder;
			Builder.SetMeshDescription(&Mesh);
			EXPECT_FALSE(Builder.AppendTriangle(FVertexInstanceID(0), FVertexInstanceID(1), FVertexInstanceID(99),
				FPolygonGroupID(0)).IsValid());
		}
		UStaticMesh::SetForceBuildFailureForTests(Case.bForceFail);
		UStaticMesh* StaticMesh = NewObject<UStaticMesh>(Actor);
		EXPECT_FALSE(StaticMesh->BuildFromMeshDescriptions({&Mesh})) << Case.Name;
		EXPECT_EQ(StaticMesh->GetRenderData(), nullptr) << Case.Name;
		// The hook is static and shared by all meshes, so it is cleared in every round; left on,
		// it would make builds in later tests fail. EXPECT does not leave the loop, so this line
		// is reached even after a failed check.
		UStaticMesh::SetForceBuildFailureForTests(false);
	}
	UStaticMesh* StaticMesh = NewObject<UStaticMesh>(Actor);
	EXPECT_FALSE(StaticMesh->BuildFromMeshDescriptions({})) << "no mesh description";
}

TEST_F(ComponentsTest, LightSkyAndCameraKeepTheirSettings)
{
	UDirectionalLightComponent* Sun = NewObject<UDirectionalLightComponent>(Actor);
	Sun->SetRelativeRotation(FRotator(-43, 139, 0));
	Sun->SetLightColor(FLinearColor(1.0f, 0.94f, 0.84f, 1.0f), true);
	Sun->SetIntensity(3.55f);
	Sun->SetDynamicShadowCascades(4);
	EXPECT_EQ(Sun->LightColor, FLinearColor(1.0f, 0.94f, 0.84f, 1.0f).ToFColor(true)) << "stored as sRGB bytes";
	// Rounding to bytes loses precision, so the colour to expect is the input after its trip
	// through sRGB bytes, not the input itself.
	EXPECT_TRUE(Sun->GetLightColor().Equals(FLinearColor(FLinearColor(1.0f, 0.94f, 0.84f, 1.0f).ToFColor(true))));
	EXPECT_FLOAT_EQ(Sun->Intensity, 3.55f);
	EXPECT_EQ(Sun->DynamicShadowCascades, 4);
	EXPECT_TRUE(Sun->GetLightDirection().Equals(FRotator(-43, 139, 0).Vector(), 1e-12));

	USkyLightComponent* Fill = NewObject<USkyLightComponent>(Actor);
	EXPECT_TRUE(Fill->bLowerHemisphereIsBlack);
	// Giving the lower hemisphere a colour also clears the flag that keeps it black, which is on
	// by default.
	Fill->SetLowerHemisphereColor(FLinearColor(0.07f, 0.065f, 0.052f, 1.0f));
	EXPECT_FALSE(Fill->bLowerHemisphereIsBlack);
	EXPECT_EQ(Fill->LowerHemisphereColor, FLinearColor(0.07f, 0.065f, 0.052f, 1.0f));

	UCameraComponent* Lens = NewObject<UCameraComponent>(Actor);
	Lens->SetProjectionMode(ECameraProjectionMode::Orthographic);
	Lens->SetOrthoWidth(12000.0f);
	Lens->OrthoNearClipPlane = 1.0f;
	Lens->OrthoFarClipPlane = 1350000.0f;
	Lens->PostProcessSettings.bOverride_VignetteIntensity = true;
	Lens->PostProcessSettings.VignetteIntensity = 0.23f;
	// The camera is attached to nothing, so its relative pose is its world pose and the view can
	// be compared without a tolerance.
	Lens->SetRelativeLocationAndRotation(FVector(1, 2, 3), FRotator(-39, 30, 0));
	FMinimalViewInfo View;
	Lens->GetCameraView(0.0f, View);
	EXPECT_EQ(View.ProjectionMode, ECameraProjectionMode::Orthographic);
	EXPECT_EQ(View.OrthoWidth, 12000.0f);
	EXPECT_EQ(View.OrthoFarClipPlane, 1350000.0f);
	EXPECT_EQ(View.Location, FVector(1, 2, 3));
	EXPECT_EQ(View.Rotation, FRotator(-39, 30, 0));
	EXPECT_TRUE(View.PostProcessSettings.bOverride_VignetteIntensity);
	EXPECT_EQ(View.AspectRatioAxisConstraint, AspectRatio_MaintainXFOV);
}

namespace
{
	// A scene component of the test actor, attached to its root and registered.
	UProceduralMeshComponent* AddRegisteredMesh(AComponentTestActor* Actor)
	{
		// Between them, these calls add the mesh to the owner's list, the parent's list and the
		// world's two lists, the four that the step counts below are about.
		UProceduralMeshComponent* Mesh = NewObject<UProceduralMeshComponent>(Actor);
		Mesh->SetupAttachment(Actor->Origin);
		Mesh->RegisterComponent();
		return Mesh;
	}

	// The list steps that making, attaching and registering one more mesh takes.
	uint64 StepsForOneMore(AComponentTestActor* Actor)
	{
		// The counter is shared and keeps running, so only the difference between two readings
		// means anything.
		const uint64 Before = Velmora::OrderedSlotListSteps();
		AddRegisteredMesh(Actor);
		return Velmora::OrderedSlotListSteps() - Before;
	}
}

// A city loads one component per tile, hundreds of thousands of them: the
// owner's, the parent's and the world's bookkeeping for one more component must
// not grow with the number already there.
TEST_F(ComponentsTest, RegistrationWorkDoesNotGrowWithTheComponentCount)
{
	const uint64 First = StepsForOneMore(Actor);
	for (int32 Index = 0; Index < 20000; ++Index)
	{
		AddRegisteredMesh(Actor);
	}
	// By now the actor has 20,003 components against 2 at the first measurement. Counting steps
	// and not time gives the same result on a slow or busy machine.
	const uint64 Later = StepsForOneMore(Actor);
	EXPECT_EQ(Later, First);
	// The count sees only the lists that count their steps: at least one step in
	// each of the four shows that none of them went back to a plain array, whose
	// search for the duplicate would grow with the count unseen.
	EXPECT_GE(Later, 4u) << "owner, parent and the world's two lists: each counts its step";
	EXPECT_LE(Later, 8u) << "owner, parent and the world's two lists: a step or two each";

	// Removing one in the middle and one at the end: constant too, and the next
	// read pays for the hole once.
	UActorComponent* Middle = Actor->GetComponents()[10000];
	// Both pointers are fetched before the counter is read, so reading the component list does not
	// add to the cost of the removals.
	UActorComponent* Newest = Actor->GetComponents().Last();
	uint64 Before = Velmora::OrderedSlotListSteps();
	Middle->DestroyComponent();
	Newest->DestroyComponent();
	// The limit covers both removals together and does not depend on the 20,000 components around
	// them.
	EXPECT_LE(Velmora::OrderedSlotListSteps() - Before, 16u);
	// This first read closes the holes the removals left. The counter is read again only
	// afterwards, so the second read must cost no steps at all.
	const int32 Primitives = World->GetRegisteredPrimitives().Num();
	Before = Velmora::OrderedSlotListSteps();
	EXPECT_EQ(World->GetRegisteredPrimitives().Num(), Primitives);
	EXPECT_EQ(Velmora::OrderedSlotListSteps(), Before) << "holes are closed once, not at every read";
}

// The renderer draws in registration order; removing and re-registering must
// keep everyone else's order and put the returning one last.
TEST_F(ComponentsTest, RegistrationOrderSurvivesRemovals)
{
	TArray<UProceduralMeshComponent*> Meshes;
	for (int32 Index = 0; Index < 6; ++Index)
	{
		Meshes.Add(AddRegisteredMesh(Actor));
	}
	// Mesh 1 leaves and returns, so it moves behind mesh 5. Mesh 4 leaves for good, and the mesh
	// added last goes behind them all.
	Meshes[1]->UnregisterComponent();
	Meshes[4]->DestroyComponent();
	Meshes[1]->RegisterComponent();
	Meshes[5]->RegisterComponent(); // already registered: stays where it is
	UProceduralMeshComponent* Late = AddRegisteredMesh(Actor);

	const TArray<UPrimitiveComponent*> Expected = {Actor->Made, Meshes[0], Meshes[2], Meshes[3], Meshes[5],
		Meshes[1], Late};
	EXPECT_EQ(World->GetRegisteredPrimitives(), Expected);
	// The scene list follows the same order but also holds the root, which is not a primitive and
	// was registered first.
	TArray<USceneComponent*> ExpectedScene = {Actor->Origin};
	for (UPrimitiveComponent* Each : Expected)
	{
		ExpectedScene.Add(Each);
	}
	EXPECT_EQ(World->GetRegisteredSceneComponents(), ExpectedScene);

	// The owner's list keeps creation order without the destroyed one (which stays
	// attached until it is deleted with its actor).
	const TArray<USceneComponent*> Children = {Actor->Made, Meshes[0], Meshes[1], Meshes[2], Meshes[3],
		Meshes[4], Meshes[5], Late};
	EXPECT_EQ(Actor->Origin->GetAttachChildren(), Children);
	// The destroyed mesh 4 still takes up position 5 among the children, so mesh 5 is found at 6.
	EXPECT_EQ(Actor->Origin->GetChildComponent(6), Meshes[5]);
	TArray<UActorComponent*> Owned = {Actor->Origin};
	for (USceneComponent* Each : Children)
	{
		// Ownership ignores registration: mesh 1 keeps its place from creation although it was
		// unregistered for a while, and only the destroyed mesh is missing.
		if (Each != Meshes[4])
		{
			Owned.Add(Each);
		}
	}
	EXPECT_EQ(Actor->GetComponents(), Owned);

	// Moving a child to another parent takes it off the first parent's list.
	Meshes[2]->SetupAttachment(Meshes[0]);
	EXPECT_FALSE(Actor->Origin->GetAttachChildren().Contains(Meshes[2]));
	EXPECT_EQ(Meshes[0]->GetAttachChildren(), TArray<USceneComponent*>({Meshes[2]}));
	// Going back to the first parent does not restore the old position; the mesh is appended
	// behind all the other children.
	Meshes[2]->SetupAttachment(Actor->Origin);
	EXPECT_EQ(Actor->Origin->GetAttachChildren().Last(), Meshes[2]);
	EXPECT_TRUE(Meshes[0]->GetAttachChildren().IsEmpty());
}
