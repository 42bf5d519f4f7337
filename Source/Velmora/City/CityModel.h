// The city model actor: lights and sky, every mesh built from the city files,
// and the plain data the rest of the program reads (landmarks, parking places,
// the extents of the city area, the terrain grid, the driving loop and the
// traffic kinds through which cars and pedestrians are drawn).
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Vector.h"
#include "Engine/Core/Transform.h"
#include "Engine/Core/SharedPtr.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/Actor.h"
#include "Velmora/City/CityMeshBuilders.h"
#include "Velmora/City/CityLandmark.h"

class UMaterialInterface;
class UProceduralMeshComponent;
class UInstancedStaticMeshComponent;
class FJsonObject;
class FJsonValue;

// One parking place of the city, drawn as a marker by the interface.
struct FCityParking
{
	FString Name;
	FString Detail;
	FVector Location = FVector(0.0, 0.0, 0.0); // cm
};

// One stop of the driving loop.
struct FRouteStop
{
	int32 Landmark = 0;  // index into ACityModel::Landmarks
	float S = 0.0f;      // cm along the loop where the stop lies
	float Resume = 0.0f; // cm along the loop where the ride goes on after a halt
	bool bLift = false;  // the ride halts here
};

// The state drawn for one signal head. Any value of StopSign or above is drawn
// as a stop sign.
enum class ESignalState : uint8
{
	Red = 0,
	Amber = 1,
	Green = 2,
	StopSign = 3,
};

UCLASS()
class ACityModel : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ACityModel, AActor)

public:
	ACityModel(const FObjectInitializer& ObjectInitializer);

	// Loads the whole city: the main tile file ("City/Central.vlm" alone under
	// the "Central" switch, else "City/Expanded.vlm" and its detail files), then
	// the driving loop and the traffic kinds. False at the first tile file that
	// fails; what was built before stays. Nothing is logged here: OutProblems,
	// when given, receives why a file was refused (the failing tile file, or a
	// driving loop that could not be read), one "<file>: <step>" text each.
	bool LoadCity(TArray<FString>* OutProblems = nullptr);

	// Reads one city tile file below the content folder and builds its tiles,
	// detail kinds, landmarks and (for "City/Expanded.vlm") terrain grid,
	// detail-file list and parking places. bSecondary is true for detail files.
	// On failure OutWhy, when given, says which step refused the file.
	bool LoadTileFile(const FString& RelativePath, bool bSecondary, FString* OutWhy = nullptr);

	// Builds one static mesh from TriangleCount 40-byte triangle records and an
	// instanced component holding the InstanceCount 28-byte instance records
	// that follow them directly. False, with OutComponent untouched, when the
	// records give no mesh.
	bool BuildInstancedMesh(UMaterialInterface* Material, const uint8* Triangles, int32 TriangleCount,
		int32 InstanceCount, UInstancedStaticMeshComponent*& OutComponent, bool bMovable);

	// Terrain height in cm under the position's X and Y; 0 without a grid.
	double TerrainHeight(const FVector& Position) const;

	// Shows or hides every fine-detail component together.
	void SetFineDetailsHidden(bool bHidden);

	// Driving loop: reads "City/Route.json", builds Car, Guide and CarTemplate.
	// OutWhy, when given, says why a file that is there was not read (a missing
	// file is no problem: the city simply has no loop).
	void LoadRoute(UMaterialInterface* Material, FString* OutWhy = nullptr);
	// Position (cm) and speed (cm/s) of the loop at a distance along it (cm);
	// any distance wraps onto the loop. Need at least one point and a positive step.
	FVector RouteLocation(float Distance) const;
	float RouteSpeed(float Distance) const;

	// Traffic kinds: six car paints and up to nine person models, 40 instances each.
	void BuildTrafficKinds(UMaterialInterface* Material);
	// Number of instances available for cars (bCars) or people.
	int32 InstanceCapacity(bool bCars) const;
	// Entry i is the pose of simulated object i, drawn as instance i / K of kind i % K.
	void SetKindInstances(bool bCars, const TArray<FTransform>& Transforms);

	// Route guide: replaces the guide mesh with a ribbon along Path and a marker
	// at Destination and shows it; HideGuide hides it without rebuilding.
	void ShowGuide(const TArray<FVector>& Path, const FVector& Destination);
	void HideGuide();

	// Rebuilds the mesh of every traffic light and stop sign. Entry i of the
	// arrays is head i: pole foot point, facing direction (unit, horizontal) and state.
	void BuildSignalMeshes(const TArray<FVector>& Positions, const TArray<FVector2D>& Directions,
		const TArray<ESignalState>& States);

	// Read access to the private component lists (for the traffic drawing and tests).
	const TArray<UInstancedStaticMeshComponent*>& GetCarKinds() const { return CarKinds; }
	const TArray<UInstancedStaticMeshComponent*>& GetPersonKinds() const { return PersonKinds; }
	UProceduralMeshComponent* GetLamps() const { return Lamps; }
	const TArray<UInstancedStaticMeshComponent*>& GetFineDetails() const { return FineDetails; }

	// Instances per traffic kind.
	static constexpr int32 InstancesPerKind = 40;

	// ---- Fields, in declaration order ----

	TArray<FCityLandmark> Landmarks;  // every landmark of every tile file, in load order
	TArray<FCityParking> Parking;     // parking places of "City/Expanded.vlm"
	double NorthExtent = 0.0;         // cm, half-extent of the city area along X
	double EastExtent = 0.0;          // cm, half-extent along Y
	TArray<FVector> RoutePoints;      // cm, the closed driving loop, RouteStep apart
	TArray<float> RouteSpeeds;        // cm/s, one per point
	TArray<FRouteStop> RouteStops;
	float RouteStep = 0.0f;           // cm

	// The player car mesh, hidden; null until the driving loop built it.
	UPROPERTY(Transient)
	UProceduralMeshComponent* Car = nullptr;

	// The route guide mesh, created empty and hidden together with Car.
	UPROPERTY(Transient)
	UProceduralMeshComponent* Guide = nullptr;

private:
	UPROPERTY(Transient)
	TArray<UInstancedStaticMeshComponent*> CarKinds;

	UPROPERTY(Transient)
	TArray<UInstancedStaticMeshComponent*> PersonKinds;

	// Every traffic light and stop sign.
	UPROPERTY(Transient)
	UProceduralMeshComponent* Lamps = nullptr;

	// The section BuildSignalMeshes fills, kept between calls (it trades storage
	// with the mesh component): the signal mesh is rebuilt whenever a light
	// changes, and refilling warm storage costs far less than fresh memory.
	FCityPackedSection SignalSection;

	// What BuildSignalMeshes built for each head last time: its foot point,
	// facing and kind, where it starts in SignalGeometry, where its boxes start
	// (relative; Bounds[6] is its vertex count) and its own bounds.
	struct FSignalHeadCache
	{
		FVector Position = FVector(0.0, 0.0, 0.0);
		FVector2D Direction = FVector2D(0.0, 0.0);
		bool bLight = false;
		bool bOrderFreeBounds = false;
		int32 First = 0;
		int32 Bounds[7] = {0, 0, 0, 0, 0, 0, 0};
		FBox Bounds3D = FBox(ForceInit);
	};
	TArray<FSignalHeadCache> SignalHeads;
	// The vertices of the last build in which some head was new.
	TArray<FProcMeshRenderVertex> SignalGeometry;

public:
	TArray<uint8> CarTemplate;              // 40-byte records of the traffic car shape
	TArray<TArray<uint8>> PersonTemplates;  // triangle records of person-model kinds, at most 9
	int32 KindInstancesUsed[2] = {0, 0};    // instances written by the last SetKindInstances: [0] cars, [1] people
	double TerrainStartX = 0.0;             // cm, X of row 0
	double TerrainStartY = 0.0;             // cm, Y of entry 0 of every row
	double TerrainStepX = 0.0;              // cm between rows
	double TerrainStepY = 0.0;              // cm between entries of a row
	int32 TerrainCountX = 0;                // rows
	int32 TerrainCountY = 0;                // entries per row
	TArray<float> TerrainSamples;           // cm, row i entry j at i * TerrainCountY + j; empty without a grid
	TArray<FString> DetailFiles;            // detail tile files, relative to "City/"

private:
	// Detail components shown and hidden together.
	UPROPERTY(Transient)
	TArray<UInstancedStaticMeshComponent*> FineDetails;

public:
	bool bFineDetailsHidden = false;

private:
	// ---- The steps of LoadTileFile that build on the model (CityTileReader.cpp)
	// Each is false at the first thing that fails, with the reason in OutWhy;
	// what was built before stays.
	bool ReadExpandedCityHeader(const FJsonObject& Header, FString& OutWhy);
	bool ReadTerrainGrid(const FJsonObject& Header, FString& OutWhy);
	bool BuildTileMeshes(UMaterialInterface* Material, const uint8* Records,
		const TArray<TSharedPtr<FJsonValue>>& Tiles, int32 Triangles, FString& OutWhy);
	bool BuildDetailKinds(UMaterialInterface* Material, const uint8* Records, const FJsonObject& Header,
		int32 InstanceByteCount, int64 TileBytes, int64 PayloadSize, FString& OutWhy);
	bool AddLandmarks(const TArray<TSharedPtr<FJsonValue>>& LandmarkValues, FString& OutWhy);
};
