// The signal mesh rebuilt again and again (heads kept from the last call are
// copied, not rebuilt) must always equal the mesh a model that never built
// signals before gives for the same heads.

#include "City/CityTestEnv.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

using namespace CityTest;

namespace
{
	struct FHeads
	{
		TArray<FVector> Positions;
		TArray<FVector2D> Directions;
		TArray<ESignalState> States;
	};

	// The common starting point of every case: five heads with all four named states used here,
	// unit directions, and positions with fractions, negative values and different heights.
	FHeads Crossing()
	{
		FHeads H;
		H.Positions = {FVector(1200.5, -340.0, 0.0), FVector(1800.0, -340.0, 12.5), FVector(1500.0, 100.0, 0.0),
			FVector(-2500.0, 900.25, 310.0), FVector(1500.0, -700.0, 0.0)};
		H.Directions = {FVector2D(1, 0), FVector2D(-1, 0), FVector2D(0.6, -0.8), FVector2D(0, 1), FVector2D(0, -1)};
		H.States = {ESignalState::Red, ESignalState::Green, ESignalState::Amber, ESignalState::StopSign,
			ESignalState::Green};
		return H;
	}

	// Both sides of a comparison are prepared here in the same way, so a difference can only come
	// from the signal calls made afterwards.
	ACityModel* ModelWithLamps(FCityTestEnv& Env)
	{
		ACityModel* Model = Env.SpawnModel();
		Model->BuildTrafficKinds(Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City"))));
		return Model;
	}

	void ExpectSameMesh(const char* Name, int32 Step, ACityModel* Rebuilt, ACityModel* Fresh)
	{
		const FProcMeshRenderSection* A = Rebuilt->GetLamps()->GetRenderSection(0);
		const FProcMeshRenderSection* B = Fresh->GetLamps()->GetRenderSection(0);
		EXPECT_EQ(Rebuilt->GetLamps()->IsVisible(), Fresh->GetLamps()->IsVisible()) << Name << " step " << Step;
		if (!Fresh->GetLamps()->IsVisible())
		{
			return; // no heads: the rebuilt one keeps its old section, hidden
		}
		// Either both sections exist or neither does. Only after this check is it enough to test A
		// alone for null.
		ASSERT_EQ(A == nullptr, B == nullptr) << Name << " step " << Step;
		if (A == nullptr)
		{
			return;
		}
		ASSERT_EQ(A->Vertices.Num(), B->Vertices.Num()) << Name << " step " << Step;
		EXPECT_EQ(A->NumIndices, B->NumIndices) << Name << " step " << Step;
		// Differing vertices are counted and reported once, since one wrong head would otherwise
		// print a failure for each of its vertices.
		int32 Differing = 0;
		for (int32 I = 0; I < A->Vertices.Num(); ++I)
		{
			// Bytes are compared because some cases produce NaN corners, which are never equal to
			// themselves as floats, and because 0.0 and -0.0 must not pass for the same.
			Differing += std::memcmp(&A->Vertices[I], &B->Vertices[I], sizeof(FProcMeshRenderVertex)) != 0 ? 1 : 0;
		}
		EXPECT_EQ(Differing, 0) << Name << " step " << Step;
		// The bounds may hold NaN as well, so they are also compared as bytes.
		EXPECT_EQ(std::memcmp(&A->LocalBox, &B->LocalBox, sizeof(FBox)), 0) << Name << " step " << Step;
	}
}

TEST(SignalRebuild, EveryCallEqualsAFreshBuild)
{
	using FChange = void (*)(FHeads&);
	struct FCase
	{
		const char* Name;
		// Steps add up: each one changes the heads left by the step before it. They are plain
		// function pointers, so the lambdas cannot capture anything.
		std::vector<FChange> Steps;
	};
	// The cases change states alone, then the place and facing of a head, then the number of
	// heads, and finally values that break ordinary float comparison.
	const FCase Cases[] = {
		{"states cycle", {[](FHeads& H) { H.States[0] = ESignalState::Green; },
							 [](FHeads& H) { H.States[0] = ESignalState::Amber; H.States[1] = ESignalState::Red; },
							 [](FHeads& H) { H.States[4] = ESignalState::Red; }}},
		{"a light becomes a stop sign and back",
			{[](FHeads& H) { H.States[2] = static_cast<ESignalState>(7); },
				[](FHeads& H) { H.States[2] = ESignalState::Red; }}},
		{"a head moves, then turns",
			{[](FHeads& H) { H.Positions[1].X += 0.5; }, [](FHeads& H) { H.Directions[1] = FVector2D(0, 1); }}},
		{"heads added and removed",
			{[](FHeads& H)
				{
					H.Positions.Add(FVector(40.0, 50.0, 60.0));
					H.Directions.Add(FVector2D(0.8, 0.6));
					H.States.Add(ESignalState::Green);
				},
				[](FHeads& H)
				{
					// Removing the first head moves all the others down by one, so a head kept
					// from the last call is now found under another index.
					H.Positions.RemoveAt(0);
					H.Directions.RemoveAt(0);
					H.States.RemoveAt(0);
				},
				[](FHeads& H) { H.States.SetNum(2); }, [](FHeads& H) { H.States.SetNum(0); },
				[](FHeads& H) { H.States = {ESignalState::Green, ESignalState::Red, ESignalState::Red}; }}},
		{"a head without a facing (no faces of its own)",
			{[](FHeads& H) { H.Directions[0] = FVector2D(0, 0); }, [](FHeads& H) { H.States[0] = ESignalState::Red; }}},
		{"negative zero and NaN corners",
			{[](FHeads& H) { H.Positions[0] = FVector(-0.0, -0.0, -150.0); },
				[](FHeads& H) { H.States[1] = ESignalState::Amber; },
				[](FHeads& H) { H.Positions[2].Y = std::numeric_limits<double>::quiet_NaN(); },
				[](FHeads& H) { H.States[1] = ESignalState::Red; },
				[](FHeads& H) { H.Positions[0] = FVector(10.0, 10.0, 0.0); H.Positions[2].Y = 5.0; },
				[](FHeads& H) { H.States[4] = ESignalState::Amber; },
				// Some corners of these heads are NaN and others not.
				[](FHeads& H) { H.Directions[4] = FVector2D(std::numeric_limits<double>::infinity(), 0.0); },
				[](FHeads& H) { H.Directions[3] = FVector2D(-std::numeric_limits<double>::infinity(), 0.0); },
				[](FHeads& H) { H.States[4] = ESignalState::Red; }}},
	};
	for (const FCase& Case : Cases)
	{
		FCityTestEnv Env;
		ACityModel* Rebuilt = ModelWithLamps(Env);
		FHeads Heads = Crossing();
		// This first build is not compared; it gives the model an earlier mesh, so that step 1
		// already has heads to reuse.
		Rebuilt->BuildSignalMeshes(Heads.Positions, Heads.Directions, Heads.States);
		int32 Step = 0;
		for (const FChange Change : Case.Steps)
		{
			Change(Heads);
			++Step;
			// The same heads twice: the second call copies every head.
			for (int32 Twice = 0; Twice < 2; ++Twice)
			{
				// The rebuilt model lives through the whole case and carries its kept heads from
				// call to call, while its counterpart is new for every comparison.
				Rebuilt->BuildSignalMeshes(Heads.Positions, Heads.Directions, Heads.States);
				ACityModel* Fresh = ModelWithLamps(Env);
				Fresh->BuildSignalMeshes(Heads.Positions, Heads.Directions, Heads.States);
				ExpectSameMesh(Case.Name, Step, Rebuilt, Fresh);
				// Each fresh model is removed before the next one is spawned, so they do not pile
				// up in the environment.
				Fresh->Destroy();
			}
		}
	}
}
