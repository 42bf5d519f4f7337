/*
 * Sets up the city's lights and sky, loads its content in a fixed order, and answers terrain
 * height and detail visibility from the loaded members. LoadCity reads the main tile file first
 * because that fills DetailFiles, then the detail files, the driving loop and the traffic kinds.
 * Before loading, TerrainHeight returns 0 and SetFineDetailsHidden only records its flag.
 */
#include "Velmora/City/CityModel.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Color.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/SceneComponent.h"
#include "Engine/Framework/Components/DirectionalLightComponent.h"
#include "Engine/Framework/Components/SkyAtmosphereComponent.h"
#include "Engine/Framework/Components/SkyLightComponent.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"

#include <cmath>

ACityModel::ACityModel(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	USceneComponent* Origin = CreateDefaultSubobject<USceneComponent>(TEXT("Origin"));
	SetRootComponent(Origin);

	UDirectionalLightComponent* Sun = CreateDefaultSubobject<UDirectionalLightComponent>(TEXT("Afternoon"));
	Sun->SetupAttachment(Origin);
	Sun->SetMobility(EComponentMobility::Movable);
	// Pitch -43 points the light 43 degrees below the horizontal; 139 is its yaw.
	Sun->SetRelativeRotation(FRotator(-43.0, 139.0, 0.0));
	Sun->SetLightColor(FLinearColor(1.0f, 0.94f, 0.84f, 1.0f), true);
	Sun->SetIntensity(3.55f);
	Sun->SetLightSourceAngle(2.4f);
	Sun->SetAtmosphereSunLight(true);

	USkyAtmosphereComponent* Sky = CreateDefaultSubobject<USkyAtmosphereComponent>(TEXT("Sky"));
	Sky->SetupAttachment(Origin);

	USkyLightComponent* Fill = CreateDefaultSubobject<USkyLightComponent>(TEXT("SkyFill"));
	Fill->SetupAttachment(Origin);
	Fill->SetMobility(EComponentMobility::Movable);
	Fill->SetIntensity(0.55f);
	Fill->SetLowerHemisphereColor(FLinearColor(0.07f, 0.065f, 0.052f, 1.0f));

	Sun->SetDynamicShadowDistanceMovableLight(180000.0f);
	Sun->SetDynamicShadowCascades(4);
}

bool ACityModel::LoadCity(TArray<FString>* OutProblems)
{
	FString Why;
	// Why is captured by reference, so the text is read when the lambda runs. It returns false so
	// that a failing path can report and return in one expression.
	const auto Refused = [&Why, OutProblems]() {
		if (OutProblems != nullptr && !Why.IsEmpty())
		{
			OutProblems->Add(Why);
		}
		return false;
	};
	if (FParse::Param(FCommandLine::Get(), TEXT("Central")))
	{
		// This branch returns without detail files, driving loop or traffic kinds.
		return LoadTileFile(TEXT("City/Central.vlm"), false, &Why) || Refused();
	}
	if (!LoadTileFile(TEXT("City/Expanded.vlm"), false, &Why))
	{
		return Refused();
	}
	// The list is copied: a detail file cannot add to it (only the main file
	// reads "details"), but the copy keeps the loop independent of that rule.
	const TArray<FString> Files = DetailFiles;
	for (const FString& File : Files)
	{
		if (!LoadTileFile(FString(TEXT("City/")) + File, true, &Why))
		{
			return Refused();
		}
	}
	UMaterialInterface* Material = Cast<UMaterialInterface>(
		StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	// A driving loop that cannot be read does not fail the city; it is only told.
	LoadRoute(Material, &Why);
	// Called only for its report: the false result is dropped, and an empty Why adds nothing.
	Refused();
	// Comes after LoadRoute, which builds CarTemplate, the records of the traffic car shape.
	BuildTrafficKinds(Material);
	return true;
}

double ACityModel::TerrainHeight(const FVector& Position) const
{
	if (TerrainSamples.Num() == 0)
	{
		return 0.0;
	}
	// A grid left incomplete by a failed load answers 0 rather than reading
	// outside the samples.
	if (TerrainCountX < 2 || TerrainCountY < 2 || !(TerrainStepX > 0.0) || !(TerrainStepY > 0.0)
		|| static_cast<int64>(TerrainCountX) * TerrainCountY > TerrainSamples.Num())
	{
		return 0.0;
	}
	const double MaxU = static_cast<double>(TerrainCountX - 1);
	const double MaxV = static_cast<double>(TerrainCountY - 1);
	// Position in grid steps: with start 0 and step 1000, X = 2500 gives U = 2.5, halfway between
	// rows 2 and 3. The clamps below give positions outside the grid the height at its edge.
	double U = (Position.X - TerrainStartX) / TerrainStepX;
	double V = (Position.Y - TerrainStartY) / TerrainStepY;
	// Written so that a NaN lands on the grid too.
	U = U < MaxU ? U : MaxU;
	U = U > 0.0 ? U : 0.0;
	V = V < MaxV ? V : MaxV;
	V = V > 0.0 ? V : 0.0;
	int32 I = static_cast<int32>(std::floor(U));
	int32 J = static_cast<int32>(std::floor(V));
	// Keeps I + 1 a valid row. With 5 rows, U = 4 gives I = 3 and Fx = 1, so the last row is
	// reached as the far side of the last cell.
	I = I < TerrainCountX - 2 ? I : TerrainCountX - 2;
	J = J < TerrainCountY - 2 ? J : TerrainCountY - 2;
	const double Fx = U - I;
	const double Fy = V - J;
	auto Sample = [this](int32 A, int32 B) {
		return static_cast<double>(TerrainSamples[A * TerrainCountY + B]);
	};
	const double H00 = Sample(I, J);
	const double H10 = Sample(I + 1, J);
	const double H01 = Sample(I, J + 1);
	const double H11 = Sample(I + 1, J + 1);
	// Each cell is two flat triangles split along the diagonal from H10 to H01. Fx = 0.75, Fy =
	// 0.5 lies on the H11 side, with weights 0.25 for H11, 0.5 for H10 and 0.25 for H01. Both
	// formulas agree where Fx + Fy = 1, so the height has no step there.
	if (Fx + Fy > 1.0)
	{
		return H11 * (Fx + Fy - 1.0) + H10 * (1.0 - Fy) + H01 * (1.0 - Fx);
	}
	return H00 * (1.0 - Fx - Fy) + H10 * Fx + H01 * Fy;
}

void ACityModel::SetFineDetailsHidden(bool bHidden)
{
	if (bHidden == bFineDetailsHidden)
	{
		return;
	}
	bFineDetailsHidden = bHidden;
	for (UInstancedStaticMeshComponent* Component : FineDetails)
	{
		// Entries are used without a null check, so FineDetails must hold no null component.
		Component->SetVisibility(!bHidden, true);
	}
}
