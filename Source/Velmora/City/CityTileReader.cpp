// The reader of the city tile files (".vlm"): a four-byte magic, a JSON header
// and one gzip payload of 40-byte triangle records and 28-byte instance records.

#include "Velmora/City/CityModel.h"
#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Core/Compression.h"
#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"

#include <cstring>
#include <memory>
#include <new>

namespace
{
	constexpr int32 MaxTileTriangles = 4500000;
	constexpr int32 MaxInstanceBytes = 64000000;
	constexpr int32 MaxKindTriangles = 100000;
	constexpr int32 MaxKindInstances = 500000;
	constexpr int64 TriangleBytes = 40;
	constexpr int64 InstanceBytes = 28;

	// "VLM1" read as a little-endian 32-bit word.
	constexpr uint32 TileMagic = 0x314D4C56u;

	using FJsonArray = TArray<TSharedPtr<FJsonValue>>;

	bool IsFineDetailName(const FString& Name)
	{
		static const TCHAR* const Exact[] = {
			TEXT("grass"), TEXT("lamp"), TEXT("bench"), TEXT("vent"), TEXT("heater"), TEXT("planter")};
		for (const TCHAR* Candidate : Exact)
		{
			if (Name.Equals(Candidate, ESearchCase::IgnoreCase))
			{
				return true;
			}
		}
		return Name.StartsWith(TEXT("hedge_"), ESearchCase::IgnoreCase);
	}

	bool IsPersonModelName(const FString& Name)
	{
		return Name.StartsWith(TEXT("visitor_"), ESearchCase::IgnoreCase)
			|| Name.StartsWith(TEXT("coat_"), ESearchCase::IgnoreCase);
	}

	// True when Value is a JSON array of exactly Count elements.
	const FJsonArray* ArrayOf(const TSharedPtr<FJsonValue>& Value, int32 Count)
	{
		if (!Value.IsValid() || Value->Type != EJson::Array)
		{
			return nullptr;
		}
		const FJsonArray& Elements = Value->AsArray();
		return Elements.Num() == Count ? &Elements : nullptr;
	}

	void FillLandmark(const FJsonObject& Object, FCityLandmark& Landmark)
	{
		Landmark.OSMId = Object.GetStringField(TEXT("id"));
		Landmark.Label = Object.GetStringField(TEXT("label"));
		Landmark.LocalName = Object.GetStringField(TEXT("name"));
		Landmark.Category = Object.GetStringField(TEXT("category"));
		FString Tour;
		if (Object.TryGetStringField(TEXT("tour"), Tour))
		{
			Landmark.Tour = Tour;
		}
		Landmark.Anchor = FVector(Object.GetNumberField(TEXT("x")) * 100.0, Object.GetNumberField(TEXT("y")) * 100.0,
			Object.GetNumberField(TEXT("z")) * 100.0);
		Landmark.LatLon = FVector2D(Object.GetNumberField(TEXT("lat")), Object.GetNumberField(TEXT("lon")));
		Landmark.ViewWidth = static_cast<float>(Object.GetNumberField(TEXT("view")) * 100.0);
	}

	// The counts and arrays every tile file's header must give.
	struct FTileCounts
	{
		int32 Triangles = 0;
		const FJsonArray* Tiles = nullptr;
		const FJsonArray* Landmarks = nullptr;
		int32 InstanceByteCount = 0;
	};

	// 3. Envelope.
	bool ReadEnvelope(const TArray<uint8>& File, int32& HeaderLen)
	{
		const int64 Size = File.Num();
		if (Size < 9)
		{
			return false;
		}
		uint32 Magic = 0;
		std::memcpy(&Magic, File.GetData(), 4);
		if (Magic != TileMagic)
		{
			return false;
		}
		std::memcpy(&HeaderLen, File.GetData() + 4, 4);
		if (HeaderLen < 2 || HeaderLen >= Size - 8)
		{
			return false;
		}
		return true;
	}

	// 4. Header text: UTF-8, a trailing NUL is not part of it.
	TSharedPtr<FJsonObject> ParseHeader(const TArray<uint8>& File, int32 HeaderLen)
	{
		const uint8* HeaderBytes = File.GetData() + 8;
		int32 TextBytes = HeaderLen;
		if (HeaderBytes[TextBytes - 1] == 0)
		{
			--TextBytes;
		}
		const FString HeaderText = FString::FromUTF8(reinterpret_cast<const char*>(HeaderBytes), TextBytes);
		TSharedPtr<FJsonObject> Header;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(HeaderText), Header) || !Header.IsValid())
		{
			return nullptr;
		}
		return Header;
	}

	// 5-7. Counts and the required arrays.
	bool ReadCounts(const FJsonObject& Header, FTileCounts& Out)
	{
		if (!Header.TryGetNumberField(TEXT("triangles"), Out.Triangles) || Out.Triangles < 1
			|| Out.Triangles > MaxTileTriangles)
		{
			return false;
		}
		if (!Header.TryGetArrayField(TEXT("tiles"), Out.Tiles))
		{
			return false;
		}
		if (!Header.TryGetArrayField(TEXT("landmarks"), Out.Landmarks))
		{
			return false;
		}
		if (!Header.TryGetNumberField(TEXT("instance_bytes"), Out.InstanceByteCount))
		{
			Out.InstanceByteCount = 0;
		}
		if (Out.InstanceByteCount < 0 || Out.InstanceByteCount > MaxInstanceBytes)
		{
			return false;
		}
		return true;
	}

	// 8. The payload, inflated in one call into a buffer of its exact size; null
	// when it cannot be.
	std::unique_ptr<uint8[]> InflatePayload(const TArray<uint8>& File, int32 HeaderLen, int64 PayloadSize)
	{
		// Left uninitialised: the inflater writes every byte or the load fails. A
		// buffer the system cannot give fails the load like a bad stream.
		std::unique_ptr<uint8[]> Payload(new (std::nothrow) uint8[static_cast<size_t>(PayloadSize)]);
		const int64 Size = File.Num();
		const int64 CompressedOffset = 8 + static_cast<int64>(HeaderLen);
		if (!Payload
			|| !FCompression::UncompressMemory(NAME_Gzip, Payload.get(), static_cast<int32>(PayloadSize),
				File.GetData() + CompressedOffset, static_cast<int32>(Size - CompressedOffset)))
		{
			return nullptr;
		}
		return Payload;
	}
}

bool ACityModel::LoadTileFile(const FString& RelativePath, bool bSecondary)
{
	// 1. The one material of all city geometry.
	UMaterialInterface* Material = Cast<UMaterialInterface>(
		StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	if (Material == nullptr)
	{
		return false;
	}

	// 2. The whole file.
	TArray<uint8> File;
	if (!FFileHelper::LoadFileToArray(File, *(FPaths::ProjectContentDir() + RelativePath)))
	{
		return false;
	}

	int32 HeaderLen = 0;
	if (!ReadEnvelope(File, HeaderLen))
	{
		return false;
	}
	const TSharedPtr<FJsonObject> Header = ParseHeader(File, HeaderLen);
	FTileCounts Counts;
	if (!Header.IsValid() || !ReadCounts(*Header, Counts))
	{
		return false;
	}

	const int64 TileBytes = static_cast<int64>(Counts.Triangles) * TriangleBytes;
	const int64 PayloadSize = TileBytes + Counts.InstanceByteCount;
	const std::unique_ptr<uint8[]> Payload = InflatePayload(File, HeaderLen, PayloadSize);
	if (!Payload)
	{
		return false;
	}
	File.Empty();

	// 9-10. Extents: the main file sets them, every file needs them.
	if (!bSecondary)
	{
		NorthExtent = Header->GetNumberField(TEXT("north")) * 100.0;
		EastExtent = Header->GetNumberField(TEXT("east")) * 100.0;
	}
	if (!(FMath::Min(EastExtent, NorthExtent) > 0.0))
	{
		return false;
	}

	// 11. Terrain grid, detail files and parking come from the expanded city alone.
	if (!bSecondary && RelativePath.Equals(TEXT("City/Expanded.vlm"), ESearchCase::IgnoreCase)
		&& !ReadExpandedCityHeader(*Header))
	{
		return false;
	}

	const uint8* Records = Payload.get();
	if (!BuildTileMeshes(Material, Records, *Counts.Tiles, Counts.Triangles)
		|| !BuildDetailKinds(Material, Records, *Header, Counts.InstanceByteCount, TileBytes, PayloadSize)
		|| !AddLandmarks(*Counts.Landmarks))
	{
		return false;
	}
	UE_LOG(LogTemp, Display, TEXT("Velmora loaded %d faces in %d tiles, %d landmarks"), Counts.Triangles,
		Counts.Tiles->Num(), Landmarks.Num());
	return true;
}

// 11. Terrain grid, detail files and parking come from the expanded city alone.
bool ACityModel::ReadExpandedCityHeader(const FJsonObject& Header)
{
	if (!ReadTerrainGrid(Header))
	{
		return false;
	}

	const FJsonArray* Details = nullptr;
	if (!Header.TryGetArrayField(TEXT("details"), Details))
	{
		return false;
	}
	for (const TSharedPtr<FJsonValue>& Name : *Details)
	{
		DetailFiles.Add(Name->AsString());
	}

	const FJsonArray* Places = nullptr;
	if (Header.TryGetArrayField(TEXT("parking"), Places))
	{
		for (const TSharedPtr<FJsonValue>& PlaceValue : *Places)
		{
			if (PlaceValue->Type != EJson::Object)
			{
				return false;
			}
			const TSharedPtr<FJsonObject> Place = PlaceValue->AsObject();
			FCityParking& Added = Parking.AddDefaulted_GetRef();
			Added.Name = Place->GetStringField(TEXT("name"));
			Added.Detail = Place->GetStringField(TEXT("detail"));
			Added.Location = FVector(Place->GetNumberField(TEXT("x")) * 100.0,
				Place->GetNumberField(TEXT("y")) * 100.0, Place->GetNumberField(TEXT("z")) * 100.0);
		}
	}
	return true;
}

// The terrain grid ("grid_z"): start, step and rows of heights, metres in the file.
bool ACityModel::ReadTerrainGrid(const FJsonObject& Header)
{
	const TSharedPtr<FJsonObject>* Grid = nullptr;
	if (!Header.TryGetObjectField(TEXT("grid_z"), Grid) || Grid == nullptr || !Grid->IsValid())
	{
		return false;
	}
	const FJsonArray* Start = nullptr;
	const FJsonArray* Step = nullptr;
	if (!(*Grid)->TryGetArrayField(TEXT("start"), Start) || Start->Num() != 2
		|| !(*Grid)->TryGetArrayField(TEXT("step"), Step) || Step->Num() != 2)
	{
		return false;
	}
	TerrainStartX = (*Start)[0]->AsNumber() * 100.0;
	TerrainStartY = (*Start)[1]->AsNumber() * 100.0;
	TerrainStepX = (*Step)[0]->AsNumber() * 100.0;
	TerrainStepY = (*Step)[1]->AsNumber() * 100.0;
	for (const TSharedPtr<FJsonValue>& RowValue : (*Grid)->GetArrayField(TEXT("samples")))
	{
		const FJsonArray& Row = RowValue->AsArray();
		if (TerrainCountX == 0)
		{
			TerrainCountY = Row.Num();
		}
		if (Row.Num() != TerrainCountY)
		{
			return false;
		}
		TerrainSamples.Reserve(TerrainSamples.Num() + Row.Num());
		for (const TSharedPtr<FJsonValue>& Height : Row)
		{
			TerrainSamples.Add(static_cast<float>(Height->AsNumber() * 100.0));
		}
		++TerrainCountX;
	}
	return TerrainCountX >= 2 && TerrainCountY >= 2 && FMath::Min(TerrainStepX, TerrainStepY) > 0.0;
}

// 12-13. Tiles: one procedural mesh component each, records read in place.
bool ACityModel::BuildTileMeshes(UMaterialInterface* Material, const uint8* Records, const FJsonArray& Tiles,
	int32 Triangles)
{
	int32 Used = 0;
	// Each tile is built straight in the compact form its component keeps (the
	// same vertices a full section would be packed into), into storage of the
	// tile's size that the component then takes over.
	FCityPackedSection Section;
	for (const TSharedPtr<FJsonValue>& TileValue : Tiles)
	{
		int32 Count = 0;
		if (!TileValue->TryGetNumber(Count) || Count < 1 || Count > Triangles - Used)
		{
			return false;
		}
		Section.Reset();
		Section.Vertices.Reserve(3 * Count);
		FCityTriangleRecord Record;
		for (int32 Index = Used; Index < Used + Count; ++Index)
		{
			std::memcpy(&Record, Records + static_cast<int64>(Index) * TriangleBytes, sizeof(Record));
			AddFileTriangle(Record, Section);
		}
		Used += Count;

		UProceduralMeshComponent* Tile = NewObject<UProceduralMeshComponent>(this);
		Tile->SetupAttachment(GetRootComponent());
		Tile->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Tile->SetCanEverAffectNavigation(false);
		Tile->SetMaterial(0, Material);
		Tile->SetPackedMeshSection(0, Section.Vertices, Section.LocalBox);
		Tile->RegisterComponent();
	}
	return Used == Triangles;
}

// 14-15. Detail kinds: each one static mesh drawn by one instanced component.
// The instance part starts after the TileBytes of triangles and must fill the
// payload exactly.
bool ACityModel::BuildDetailKinds(UMaterialInterface* Material, const uint8* Records, const FJsonObject& Header,
	int32 InstanceByteCount, int64 TileBytes, int64 PayloadSize)
{
	int64 Offset = TileBytes;
	if (InstanceByteCount >= 1)
	{
		const FJsonArray* Kinds = nullptr;
		if (!Header.TryGetArrayField(TEXT("instances"), Kinds))
		{
			return false;
		}
		int32 InstanceTotal = 0;
		for (const TSharedPtr<FJsonValue>& KindValue : *Kinds)
		{
			const FJsonArray* Kind = ArrayOf(KindValue, 3);
			int32 KindTriangles = 0;
			int32 KindInstances = 0;
			if (Kind == nullptr || !(*Kind)[1]->TryGetNumber(KindTriangles) || !(*Kind)[2]->TryGetNumber(KindInstances))
			{
				return false;
			}
			if (KindTriangles < 1 || KindInstances < 1 || KindTriangles > MaxKindTriangles
				|| KindInstances > MaxKindInstances)
			{
				return false;
			}
			const int64 KindBytes = KindTriangles * TriangleBytes + KindInstances * InstanceBytes;
			if (KindBytes > PayloadSize - Offset)
			{
				return false;
			}
			UInstancedStaticMeshComponent* Component = nullptr;
			if (!BuildInstancedMesh(Material, Records + Offset, KindTriangles, KindInstances, Component, false))
			{
				return false;
			}
			const FString Name = (*Kind)[0]->AsString();
			if (IsFineDetailName(Name))
			{
				FineDetails.Add(Component);
			}
			if (IsPersonModelName(Name) && PersonTemplates.Num() < 9)
			{
				PersonTemplates.Emplace(Records + Offset, KindTriangles * static_cast<int32>(TriangleBytes));
			}
			Offset += KindBytes;
			InstanceTotal += KindInstances;
		}
		UE_LOG(LogTemp, Display, TEXT("Velmora instanced %d details in %d batches"), InstanceTotal, Kinds->Num());
	}
	return Offset == PayloadSize;
}

// 16. Landmarks, appended in file order.
bool ACityModel::AddLandmarks(const FJsonArray& LandmarkValues)
{
	for (const TSharedPtr<FJsonValue>& LandmarkValue : LandmarkValues)
	{
		if (LandmarkValue->Type != EJson::Object)
		{
			return false;
		}
		FCityLandmark& Landmark = Landmarks.AddDefaulted_GetRef();
		FillLandmark(*LandmarkValue->AsObject(), Landmark);
	}
	return true;
}
