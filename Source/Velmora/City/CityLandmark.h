// One landmark of the city as the tile files describe it: filled by the city
// model, read by the camera, the tour, the interface and the driving loop.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Object.h"

USTRUCT(BlueprintType)
struct FCityLandmark
{
	GENERATED_BODY()
	DECLARE_VELMORA_STRUCT(FCityLandmark)

	// Map-object identifier ("way/1000006"); route stops and special views find landmarks by it.
	UPROPERTY(BlueprintReadOnly)
	FString OSMId;

	// Display label (English).
	UPROPERTY(BlueprintReadOnly)
	FString Label;

	// Name in the local language.
	UPROPERTY(BlueprintReadOnly)
	FString LocalName;

	UPROPERTY(BlueprintReadOnly)
	FString Category;

	// Web address of a virtual tour; empty when the landmark has none.
	UPROPERTY(BlueprintReadOnly)
	FString Tour;

	// World position in centimetres.
	UPROPERTY(BlueprintReadOnly)
	FVector Anchor = FVector(0.0, 0.0, 0.0);

	// Latitude (X) and longitude (Y) in degrees.
	UPROPERTY(BlueprintReadOnly)
	FVector2D LatLon = FVector2D(0.0, 0.0);

	// Orthographic view width when focused, centimetres. The tile reader always
	// overwrites it from the file (0 when the file gives none).
	UPROPERTY(BlueprintReadOnly)
	float ViewWidth = 12000.0f;
};
