// libFuzzer target for the driving-loop reader. Each input is written as
// City/Route.json into a private content folder and read by a model holding a
// few landmarks; the loop is then queried along and beyond its length, the
// traffic kinds are painted from the car it left, and the guide is drawn.

#include "FuzzProject.h"

#include "Velmora/City/CityModel.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"

#include <cstdint>
#include <filesystem>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const std::filesystem::path& Root = FuzzProject::SetUp("FuzzRoute");
	if (!FuzzProject::WriteFile(Root / "Content" / "City" / "Route.json", Data, Size))
	{
		return 0;
	}
	UMaterialInterface* Material = Cast<UMaterialInterface>(
		StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	UWorld* World = UWorld::CreateWorld();
	ACityModel* Model = World->SpawnActor<ACityModel>();
	for (const TCHAR* Id : {TEXT("way/1"), TEXT(""), TEXT("WAY/2"), TEXT("way/1")})
	{
		Model->Landmarks.AddDefaulted_GetRef().OSMId = FString(Id);
	}
	Model->LoadRoute(Material);

	if (Model->RoutePoints.Num() > 0 && Model->RouteStep > 0.0f)
	{
		const float Length = static_cast<float>(Model->RoutePoints.Num()) * Model->RouteStep;
		const float Distances[] = {0.0f, -1.0f, Length, Length * 2.5f, -Length * 3.25f, Model->RouteStep * 0.5f,
			std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 3.0e38f};
		for (const float D : Distances)
		{
			volatile double X = Model->RouteLocation(D).X;
			volatile float Speed = Model->RouteSpeed(D);
			(void)X;
			(void)Speed;
		}
	}
	for (const FRouteStop& Stop : Model->RouteStops)
	{
		if (!Model->Landmarks.IsValidIndex(Stop.Landmark))
		{
			__builtin_trap(); // a stop must name a landmark
		}
	}
	Model->BuildTrafficKinds(Material);
	TArray<FTransform> Poses;
	Poses.Init(FTransform(FVector(1, 2, 3)), 300);
	Model->SetKindInstances(true, Poses);
	Model->SetKindInstances(true, TArray<FTransform>());
	if (Model->RoutePoints.Num() > 0)
	{
		Model->ShowGuide(Model->RoutePoints, Model->RoutePoints[0]);
		Model->HideGuide();
	}
	World->DestroyWorld();
	return 0;
}
