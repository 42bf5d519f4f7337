// The driving loop ("City/Route.json"): evenly spaced points with speeds, the
// stops at landmarks and the player car, from which the traffic car shape is
// taken as well.

#include "Velmora/City/CityModel.h"
#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <cmath>
#include <cstring>

namespace
{
	using FJsonArray = TArray<TSharedPtr<FJsonValue>>;

	uint8 ColourByte(double Value)
	{
		// Clamped to 0..255, then truncated.
		const double Clamped = Value < 0.0 ? 0.0 : (Value > 255.0 ? 255.0 : Value);
		return static_cast<uint8>(Clamped);
	}

	// Wraps Distance onto a loop of Count points Step apart and finds the two
	// points around it and the fraction between them.
	bool LoopSegment(int32 Count, float Step, float Distance, int32& I, int32& J, float& F)
	{
		if (Count < 1 || !(Step > 0.0f))
		{
			return false;
		}
		const float Length = static_cast<float>(Count) * Step;
		const float Wrapped = FMath::Fmod(FMath::Fmod(Distance, Length) + Length, Length);
		const float X = Wrapped / Step;
		// Clamped before converting, so that no value (also NaN) leaves the array.
		const float Last = static_cast<float>(Count - 1);
		float Floor = std::floor(X);
		Floor = Floor < Last ? Floor : Last;
		Floor = Floor > 0.0f ? Floor : 0.0f;
		I = static_cast<int32>(Floor);
		J = (I + 1) % Count;
		F = X - static_cast<float>(I);
		return true;
	}
}

void ACityModel::LoadRoute(UMaterialInterface* Material, FString* OutWhy)
{
	// Silent like the tile reader: the caller may tell the user why.
	const auto Refused = [OutWhy](const FString& Why) {
		if (OutWhy != nullptr)
		{
			*OutWhy = FString(TEXT("City/Route.json: ")) + Why;
		}
	};

	// 1-2. The file and its three required keys.
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *(FPaths::ProjectContentDir() + TEXT("City/Route.json"))))
	{
		Refused(TEXT("missing or unreadable"));
		return;
	}
	TSharedPtr<FJsonObject> Root;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root.IsValid())
	{
		Refused(TEXT("not a JSON object"));
		return;
	}
	double Step = 0.0;
	const FJsonArray* Points = nullptr;
	const FJsonArray* Stops = nullptr;
	if (!Root->TryGetNumberField(TEXT("step"), Step) || !Root->TryGetArrayField(TEXT("points"), Points)
		|| !Root->TryGetArrayField(TEXT("stops"), Stops) || !(Step > 0.0))
	{
		Refused(TEXT("needs \"step\" above 0 and the arrays \"points\" and \"stops\""));
		return;
	}

	// 3-4. Points; one bad entry leaves the loop without any.
	RoutePoints.Reserve(Points->Num());
	RouteSpeeds.Reserve(Points->Num());
	for (const TSharedPtr<FJsonValue>& PointValue : *Points)
	{
		if (PointValue->Type != EJson::Array || PointValue->AsArray().Num() != 4)
		{
			Refused(FString::Printf(TEXT("point %d is not [x, y, z, speed]"), RoutePoints.Num()));
			RoutePoints.Empty();
			RouteSpeeds.Empty();
			return;
		}
		const FJsonArray& Point = PointValue->AsArray();
		RoutePoints.Add(
			FVector(Point[0]->AsNumber() * 100.0, Point[1]->AsNumber() * 100.0, Point[2]->AsNumber() * 100.0));
		RouteSpeeds.Add(static_cast<float>(Point[3]->AsNumber() * 100.0));
	}
	RouteStep = static_cast<float>(Step * 100.0);

	// 5. Stops at the first landmark with the stop's id.
	for (const TSharedPtr<FJsonValue>& StopValue : *Stops)
	{
		if (StopValue->Type != EJson::Object)
		{
			continue;
		}
		const TSharedPtr<FJsonObject> Stop = StopValue->AsObject();
		const FString Id = Stop->GetStringField(TEXT("id"));
		int32 Found = INDEX_NONE;
		for (int32 Index = 0; Index < Landmarks.Num(); ++Index)
		{
			if (Landmarks[Index].OSMId.Equals(Id, ESearchCase::IgnoreCase))
			{
				Found = Index;
				break;
			}
		}
		if (Found == INDEX_NONE)
		{
			continue;
		}
		FRouteStop& Added = RouteStops.AddDefaulted_GetRef();
		Added.Landmark = Found;
		Added.S = static_cast<float>(Stop->GetNumberField(TEXT("s")) * 100.0);
		Added.Resume = static_cast<float>(Stop->GetNumberField(TEXT("resume")) * 100.0);
		Added.bLift = Stop->GetBoolField(TEXT("lift"));
	}

	// 6-9. The player car, and the traffic car shape from its ordinary triangles.
	if (Material == nullptr)
	{
		return;
	}
	const FJsonArray* CarTriangles = nullptr;
	if (!Root->TryGetArrayField(TEXT("car"), CarTriangles))
	{
		return;
	}
	FProcMeshSection Section;
	for (const TSharedPtr<FJsonValue>& TriangleValue : *CarTriangles)
	{
		if (TriangleValue->Type != EJson::Array || TriangleValue->AsArray().Num() != 13)
		{
			continue;
		}
		const FJsonArray& Numbers = TriangleValue->AsArray();
		FCityTriangleRecord Record;
		for (int32 Index = 0; Index < 9; ++Index)
		{
			Record.Corners[Index] = static_cast<float>(Numbers[Index]->AsNumber());
		}
		Record.R = ColourByte(Numbers[9]->AsNumber());
		Record.G = ColourByte(Numbers[10]->AsNumber());
		Record.B = ColourByte(Numbers[11]->AsNumber());
		Record.A = ColourByte(Numbers[12]->AsNumber());
		AddFileTriangle(Record, Section);
		if (Record.A != CityClassPlayerCarOnly)
		{
			const int32 At = CarTemplate.Num();
			CarTemplate.AddUninitialized(sizeof(Record));
			std::memcpy(CarTemplate.GetData() + At, &Record, sizeof(Record));
		}
	}
	if (Section.ProcVertexBuffer.Num() == 0)
	{
		return;
	}

	// 10-11. Car and the empty guide, both hidden until a mode shows them.
	Car = NewObject<UProceduralMeshComponent>(this);
	Car->SetupAttachment(GetRootComponent());
	Car->SetMobility(EComponentMobility::Movable);
	Car->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Car->SetCanEverAffectNavigation(false);
	Car->SetMaterial(0, Material);
	Car->SetProcMeshSection(0, Section);
	Car->SetVisibility(false, true);
	Car->RegisterComponent();

	Guide = NewObject<UProceduralMeshComponent>(this);
	Guide->SetupAttachment(GetRootComponent());
	Guide->SetMobility(EComponentMobility::Movable);
	Guide->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Guide->SetCanEverAffectNavigation(false);
	Guide->SetCastShadow(false);
	Guide->SetMaterial(0, Material);
	Guide->SetVisibility(false, true);
	Guide->RegisterComponent();

	// 12.
	const float LoopMetres = static_cast<float>(RoutePoints.Num()) * RouteStep * 0.01f;
	UE_LOG(LogTemp, Display, TEXT("Velmora driving loop %.0f m, %d stops"), LoopMetres, RouteStops.Num());
}

FVector ACityModel::RouteLocation(float Distance) const
{
	int32 I = 0;
	int32 J = 0;
	float F = 0.0f;
	if (!LoopSegment(RoutePoints.Num(), RouteStep, Distance, I, J, F))
	{
		return FVector(0.0, 0.0, 0.0);
	}
	return RoutePoints[I] + (RoutePoints[J] - RoutePoints[I]) * F;
}

float ACityModel::RouteSpeed(float Distance) const
{
	int32 I = 0;
	int32 J = 0;
	float F = 0.0f;
	if (!LoopSegment(RouteSpeeds.Num(), RouteStep, Distance, I, J, F))
	{
		return 0.0f;
	}
	return RouteSpeeds[I] + (RouteSpeeds[J] - RouteSpeeds[I]) * F;
}
