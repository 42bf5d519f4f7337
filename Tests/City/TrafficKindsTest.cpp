// The traffic kinds: paints, person models, parking, capacities and the
// per-frame instance updates with their render-dirty rule.

#include "City/CityTestEnv.h"
#include "City/TileFileWriter.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Engine/Framework/Components/StaticMesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>

using namespace CityTest;

namespace
{
	// The cast passes a null on, so a failed load reaches BuildTrafficKinds as a null material,
	// for which it builds nothing.
	UMaterialInterface* CityMaterial()
	{
		return Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	}

	// Templates are plain bytes in the layout of the tile file, 40 per triangle, so a test can
	// fill them without loading a file.
	void AppendRecord(TArray<uint8>& Bytes, const FCityTriangleRecord& Record)
	{
		// The old length is the offset of the new record. GetData() is called after growing, since
		// the array may have moved.
		const int32 At = Bytes.Num();
		Bytes.AddUninitialized(40);
		std::memcpy(Bytes.GetData() + At, &Record, 40);
	}

	// The colours of a kind's built mesh, as bytes, in vertex order.
	std::vector<FColor> MeshColours(UInstancedStaticMeshComponent* Kind)
	{
		std::vector<FColor> Colours;
		const UStaticMesh* Mesh = Kind->GetStaticMesh();
		// A kind without a mesh or render data gives an empty list, so a caller that indexes the
		// result has to check its size first.
		if (Mesh == nullptr || Mesh->GetRenderData() == nullptr)
		{
			return Colours;
		}
		for (const FStaticMeshRenderVertex& V : Mesh->GetRenderData()->Vertices)
		{
			Colours.push_back(V.Color);
		}
		return Colours;
	}

	// The rows are in the order of the car kinds: row 2 is the paint of GetCarKinds()[2].
	const uint8 Paints[6][3] = {
		{196, 196, 190}, {96, 102, 108}, {17, 19, 22}, {120, 9, 8}, {150, 118, 70}, {70, 80, 92}};

	TEST(TrafficKinds, EachPaintReplacesOnlyTheKeyColour)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		// This record has the key colour 3, 38, 190, which is replaced. The one after it differs
		// in all channels and must come through unchanged.
		AppendRecord(Model->CarTemplate, Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 38, 190, 14));
		AppendRecord(Model->CarTemplate, Triangle(0, 0, 1, 1, 0, 1, 0, 1, 1, 30, 38, 45, 255));
		AppendRecord(Model->CarTemplate, Triangle(0, 0, 2, 1, 0, 2, 0, 1, 2, 3, 38, 191, 14)); // near miss
		// A trailing piece shorter than a record is not read.
		Model->CarTemplate.Add(7);
		Model->BuildTrafficKinds(CityMaterial());

		ASSERT_EQ(Model->GetCarKinds().Num(), 6);
		// Six kinds with 40 instances each.
		EXPECT_EQ(Model->InstanceCapacity(true), 240);
		for (int Paint = 0; Paint < 6; ++Paint)
		{
			const std::vector<FColor> Colours = MeshColours(Model->GetCarKinds()[Paint]);
			// Three whole records give nine vertices; the extra byte adds none. The size must hold
			// before the loop below indexes up to 8.
			ASSERT_EQ(Colours.size(), 9u) << Paint;
			for (int V = 0; V < 3; ++V)
			{
				// Red, green and blue come from the paint, while alpha keeps the class 14 of the
				// record.
				EXPECT_EQ(Colours[V], FColor(Paints[Paint][0], Paints[Paint][1], Paints[Paint][2], 14)) << Paint;
				EXPECT_EQ(Colours[3 + V], FColor(30, 38, 45, 255)) << Paint;
				EXPECT_EQ(Colours[6 + V], FColor(3, 38, 191, 14)) << Paint;
			}
		}
		// Templates are released once the kinds exist.
		EXPECT_EQ(Model->CarTemplate.Num(), 0);
		EXPECT_EQ(Model->PersonTemplates.Num(), 0);
	}

	// The number of kinds does not depend on whether a colour matched: without the key colour
	// there are still six, all with the template's own colours.
	TEST(TrafficKinds, TemplateWithoutKeyColourGivesSixIdenticalKinds)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		AppendRecord(Model->CarTemplate, Triangle(0, 0, 0, 1, 0, 0, 0, 1, 0, 50, 60, 70, 255));
		Model->BuildTrafficKinds(CityMaterial());
		ASSERT_EQ(Model->GetCarKinds().Num(), 6);
		for (int Paint = 1; Paint < 6; ++Paint)
		{
			EXPECT_EQ(MeshColours(Model->GetCarKinds()[Paint]), MeshColours(Model->GetCarKinds()[0]));
		}
	}

	TEST(TrafficKinds, PersonKindsAndParkedInstances)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		// No car template: no car kinds, person kinds all the same.
		for (int Person = 0; Person < 3; ++Person)
		{
			// The reference is valid until PersonTemplates grows again, so it is not used beyond
			// this round.
			TArray<uint8>& Template = Model->PersonTemplates.AddDefaulted_GetRef();
			AppendRecord(Template, FlatTriangle(static_cast<float>(Person), 0.0f, 14));
		}
		Model->PersonTemplates.AddDefaulted_GetRef().Add(1); // under one record: skipped
		Model->BuildTrafficKinds(CityMaterial());

		EXPECT_EQ(Model->GetCarKinds().Num(), 0);
		EXPECT_EQ(Model->InstanceCapacity(true), 0);
		ASSERT_EQ(Model->GetPersonKinds().Num(), 3);
		// Three usable templates with 40 instances each; the fourth, a single byte, adds no kind
		// and no capacity.
		EXPECT_EQ(Model->InstanceCapacity(false), 120);
		EXPECT_EQ(Env.DisplayLines().back(), "Velmora traffic has room for 0 cars and 120 people");

		for (UInstancedStaticMeshComponent* Kind : Model->GetPersonKinds())
		{
			ASSERT_EQ(Kind->GetInstanceCount(), 40);
			EXPECT_EQ(Kind->GetMobility(), EComponentMobility::Movable);
			EXPECT_TRUE(Kind->IsRegistered());
			for (int Index = 0; Index < 40; ++Index)
			{
				FTransform T;
				ASSERT_TRUE(Kind->GetInstanceTransform(Index, T));
				// Unused instances are not removed but parked 30 metres below the origin at a
				// thousandth of their size. The instance count thus stays fixed and an update only
				// has to move them.
				EXPECT_EQ(T.GetTranslation(), FVector(0, 0, -3000));
				EXPECT_EQ(T.GetScale3D(), FVector(0.001, 0.001, 0.001));
				EXPECT_EQ(T.GetRotation(), FQuat::Identity);
			}
		}

		// The lamps component exists from the start, but hidden and without a section. It is made
		// even though there are no car kinds here.
		UProceduralMeshComponent* Lamps = Model->GetLamps();
		ASSERT_NE(Lamps, nullptr);
		EXPECT_FALSE(Lamps->IsVisible());
		EXPECT_FALSE(Lamps->GetCastShadow());
		EXPECT_EQ(Lamps->GetNumSections(), 0);
		EXPECT_TRUE(Lamps->IsRegistered());
	}

	TEST(TrafficKinds, WithoutMaterialNothingIsBuilt)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		AppendRecord(Model->CarTemplate, FlatTriangle());
		Model->PersonTemplates.AddDefaulted_GetRef().Add(1);
		Model->BuildTrafficKinds(nullptr);
		EXPECT_EQ(Model->InstanceCapacity(true), 0);
		EXPECT_EQ(Model->InstanceCapacity(false), 0);
		EXPECT_EQ(Model->GetLamps(), nullptr);
		// The templates are released only after a successful build, so with no material they are
		// still there in full.
		EXPECT_EQ(Model->CarTemplate.Num(), 40);
		EXPECT_EQ(Model->PersonTemplates.Num(), 1);
		EXPECT_TRUE(Env.DisplayLines().empty());
		TArray<FTransform> Poses;
		Poses.Add(FTransform(FVector(1, 2, 3)));
		// With zero kinds there is no kind for an object to map to, as i mod 0 is undefined. The
		// call has to return early and leave the counters at 0: element 0 is for cars, element 1
		// for people.
		Model->SetKindInstances(true, Poses);
		Model->SetKindInstances(false, Poses);
		EXPECT_EQ(Model->KindInstancesUsed[0], 0);
		EXPECT_EQ(Model->KindInstancesUsed[1], 0);
	}

	// ---- SetKindInstances ----

	// One update as seen from outside: kind, instance and whether it marked the render state dirty.
	using FUpdate = std::tuple<int, int, bool>;

	// Calls are made one after the other on the same model, because the updates of one call depend
	// on how many instances the call before it used.
	struct FUpdateCase
	{
		const char* Name;
		std::vector<int> Calls; // the number of transforms handed over in each call
		int Updates;            // updates made by the last call
		int Used;               // KindInstancesUsed after it
	};

	class KindInstances : public ::testing::TestWithParam<FUpdateCase>
	{
	};

	// Objects are dealt out to the kinds in turn. With six kinds, object 13 is instance 13 / 6 = 2
	// of kind 13 % 6 = 1.
	TEST_P(KindInstances, ObjectIIsInstanceIOverKOfKindIModK)
	{
		const FUpdateCase& Case = GetParam();
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		AppendRecord(Model->CarTemplate, FlatTriangle());
		Model->BuildTrafficKinds(CityMaterial());
		const TArray<UInstancedStaticMeshComponent*>& Kinds = Model->GetCarKinds();
		ASSERT_EQ(Kinds.Num(), 6);
		const int K = 6;

		int Previous = 0;
		for (size_t Call = 0; Call < Case.Calls.size(); ++Call)
		{
			for (UInstancedStaticMeshComponent* Kind : Kinds)
			{
				// Clearing before each call limits the records to that call, and leaves those of
				// the last call for the totals at the end.
				Kind->ClearInstanceUpdateRecords();
			}
			TArray<FTransform> Poses;
			for (int I = 0; I < Case.Calls[Call]; ++I)
			{
				// The position is different for each object and its x is not 0, so a pose can be
				// confused neither with another one nor with a parked instance.
				Poses.Add(FTransform(FRotator(0, I, 0), FVector(100.0 * (I + 1), 7, 0)));
			}
			Model->SetKindInstances(true, Poses);
			// Poses beyond the capacity of 6 * 40 = 240 are dropped.
			const int InUse = std::min(Case.Calls[Call], K * 40);
			// A call touches the poses in use and those the previous call used but this one does
			// not. Going from 20 to 8 touches 20: 8 are placed and 12 are parked.
			const int Count = std::max(Previous, InUse);

			// Every update this call made, and the expected ones.
			std::set<FUpdate> Made;
			// The set below would hide an instance updated twice, so the raw number of updates is
			// compared as well.
			int64 Total = 0;
			for (int Kind = 0; Kind < K; ++Kind)
			{
				Total += Kinds[Kind]->GetNumInstanceUpdates();
				for (const FInstanceUpdateRecord& R : Kinds[Kind]->GetRecentInstanceUpdates())
				{
					EXPECT_FALSE(R.bWorldSpace);
					EXPECT_FALSE(R.bTeleport);
					Made.insert({Kind, R.InstanceIndex, R.bMarkRenderStateDirty});
				}
			}
			std::set<FUpdate> Expected;
			for (int I = 0; I < Count; ++I)
			{
				// The last K objects touched are the last instance of each kind, so the render
				// state is marked dirty once per kind and call. With Count = 20 these are objects
				// 14 to 19: instance 2 of kinds 2 to 5 and instance 3 of kinds 0 and 1. With fewer
				// objects than kinds, each update is marked.
				Expected.insert({I % K, I / K, I + K >= Count});
			}
			EXPECT_EQ(Total, Count) << "call " << Call;
			EXPECT_EQ(Made, Expected) << "call " << Call;

			// Poses in use land where object i is drawn; the rest of the touched ones are parked.
			for (int I = 0; I < Count; ++I)
			{
				FTransform T;
				ASSERT_TRUE(Kinds[I % K]->GetInstanceTransform(I / K, T));
				EXPECT_EQ(T.GetTranslation(), I < InUse ? FVector(100.0 * (I + 1), 7, 0) : FVector(0, 0, -3000)) << I;
			}
			EXPECT_EQ(Model->KindInstancesUsed[0], InUse);
			Previous = InUse;
		}
		EXPECT_EQ(Model->KindInstancesUsed[0], Case.Used);
		// Updating cars must leave the counter for people alone.
		EXPECT_EQ(Model->KindInstancesUsed[1], 0);
		int64 LastUpdates = 0;
		for (UInstancedStaticMeshComponent* Kind : Kinds)
		{
			LastUpdates += Kind->GetNumInstanceUpdates();
		}
		EXPECT_EQ(LastUpdates, Case.Updates);
	}

	// In TwelveThenNone the second call parks twelve instances, so it makes 12 updates and ends
	// with 0 in use. A third empty call finds nothing left to park and makes none.
	INSTANTIATE_TEST_SUITE_P(Calls, KindInstances,
		::testing::Values(FUpdateCase{"Twelve", {12}, 12, 12},
			FUpdateCase{"TwelveThenNone", {12, 0}, 12, 0},
			FUpdateCase{"ThirdEmptyCallTouchesNothing", {12, 0, 0}, 0, 0},
			FUpdateCase{"FewerThanKinds", {3}, 3, 3},
			FUpdateCase{"SurplusIgnored", {300}, 240, 240},
			FUpdateCase{"Shrinking", {20, 8}, 20, 8},
			FUpdateCase{"Growing", {8, 20}, 20, 20}),
		[](const ::testing::TestParamInfo<FUpdateCase>& Info) { return std::string(Info.param.Name); });
}
