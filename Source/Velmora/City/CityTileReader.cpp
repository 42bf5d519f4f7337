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

	// Each step that refuses the file says why in OutWhy (the reader stays silent;
	// its caller decides whether to tell the user).
	bool Refuse(FString& OutWhy, const FString& Why)
	{
		OutWhy = Why;
		return false;
	}

	// 3. Envelope.
	bool ReadEnvelope(const TArray<uint8>& File, int32& HeaderLen, FString& OutWhy)
	{
		const int64 Size = File.Num();
		if (Size < 9)
		{
			return Refuse(OutWhy,
				FString::Printf(TEXT("%lld bytes, too short for a city tile file"), static_cast<long long>(Size)));
		}
		uint32 Magic = 0;
		std::memcpy(&Magic, File.GetData(), 4);
		if (Magic != TileMagic)
		{
			return Refuse(OutWhy, TEXT("not a city tile file (no VLM1 magic)"));
		}
		std::memcpy(&HeaderLen, File.GetData() + 4, 4);
		if (HeaderLen < 2 || HeaderLen >= Size - 8)
		{
			return Refuse(OutWhy, FString::Printf(TEXT("header length %d does not fit a file of %lld bytes"), HeaderLen,
				static_cast<long long>(Size)));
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
	bool ReadCounts(const FJsonObject& Header, FTileCounts& Out, FString& OutWhy)
	{
		if (!Header.TryGetNumberField(TEXT("triangles"), Out.Triangles) || Out.Triangles < 1
			|| Out.Triangles > MaxTileTriangles)
		{
			return Refuse(OutWhy,
				FString::Printf(TEXT("\"triangles\" is missing or not a count from 1 to %d"), MaxTileTriangles));
		}
		if (!Header.TryGetArrayField(TEXT("tiles"), Out.Tiles))
		{
			return Refuse(OutWhy, TEXT("\"tiles\" is missing or not an array"));
		}
		if (!Header.TryGetArrayField(TEXT("landmarks"), Out.Landmarks))
		{
			return Refuse(OutWhy, TEXT("\"landmarks\" is missing or not an array"));
		}
		if (!Header.TryGetNumberField(TEXT("instance_bytes"), Out.InstanceByteCount))
		{
			Out.InstanceByteCount = 0;
		}
		if (Out.InstanceByteCount < 0 || Out.InstanceByteCount > MaxInstanceBytes)
		{
			return Refuse(OutWhy, FString::Printf(TEXT("\"instance_bytes\" %d is not 0 to %d"), Out.InstanceByteCount,
				MaxInstanceBytes));
		}
		return true;
	}

	// 8. The payload, inflated in one call into a buffer of its exact size; null
	// when it cannot be. The stream fills the file to its end: bytes after it
	// (a stray byte, a second gzip member) are not ours to skip.
	std::unique_ptr<uint8[]> InflatePayload(const TArray<uint8>& File, int32 HeaderLen, int64 PayloadSize,
		FString& OutWhy)
	{
		// Left uninitialised: the inflater writes every byte or the load fails. A
		// buffer the system cannot give fails the load like a bad stream.
		std::unique_ptr<uint8[]> Payload(new (std::nothrow) uint8[static_cast<size_t>(PayloadSize)]);
		if (!Payload)
		{
			Refuse(OutWhy,
				FString::Printf(TEXT("no memory for a payload of %lld bytes"), static_cast<long long>(PayloadSize)));
			return nullptr;
		}
		const int64 Size = File.Num();
		const int64 CompressedOffset = 8 + static_cast<int64>(HeaderLen);
		const int32 CompressedSize = static_cast<int32>(Size - CompressedOffset);
		int32 StreamBytes = 0;
		if (!FCompression::UncompressMemory(NAME_Gzip, Payload.get(), static_cast<int32>(PayloadSize),
				File.GetData() + CompressedOffset, CompressedSize, StreamBytes))
		{
			Refuse(OutWhy, FString::Printf(TEXT("the payload is not a gzip stream of exactly %lld bytes"),
				static_cast<long long>(PayloadSize)));
			return nullptr;
		}
		if (StreamBytes != CompressedSize)
		{
			Refuse(OutWhy, FString::Printf(TEXT("%d bytes follow the payload's gzip stream"), CompressedSize - StreamBytes));
			return nullptr;
		}
		return Payload;
	}
}

bool ACityModel::LoadTileFile(const FString& RelativePath, bool bSecondary, FString* OutWhy)
{
	// The reader says nothing itself; a caller that wants to tell the user why
	// a file was refused gets the file and the step.
	FString Why;
	const auto Fail = [&RelativePath, &Why, OutWhy]() {
		if (OutWhy != nullptr)
		{
			*OutWhy = RelativePath + TEXT(": ") + Why;
		}
		return false;
	};

	// 1. The one material of all city geometry.
	UMaterialInterface* Material = Cast<UMaterialInterface>(
		StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	if (Material == nullptr)
	{
		Why = TEXT("the material /Game/Materials/M_City.M_City cannot be loaded");
		return Fail();
	}

	// 2. The whole file.
	TArray<uint8> File;
	if (!FFileHelper::LoadFileToArray(File, *(FPaths::ProjectContentDir() + RelativePath)))
	{
		Why = TEXT("missing or unreadable");
		return Fail();
	}

	int32 HeaderLen = 0;
	if (!ReadEnvelope(File, HeaderLen, Why))
	{
		return Fail();
	}
	const TSharedPtr<FJsonObject> Header = ParseHeader(File, HeaderLen);
	if (!Header.IsValid())
	{
		Why = TEXT("the header is not a JSON object");
		return Fail();
	}
	FTileCounts Counts;
	if (!ReadCounts(*Header, Counts, Why))
	{
		return Fail();
	}

	const int64 TileBytes = static_cast<int64>(Counts.Triangles) * TriangleBytes;
	const int64 PayloadSize = TileBytes + Counts.InstanceByteCount;
	const std::unique_ptr<uint8[]> Payload = InflatePayload(File, HeaderLen, PayloadSize, Why);
	if (!Payload)
	{
		return Fail();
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
		Why = TEXT("the city extents (\"north\" and \"east\" of the main file) are not above 0");
		return Fail();
	}

	// 11. Terrain grid, detail files and parking come from the expanded city alone.
	if (!bSecondary && RelativePath.Equals(TEXT("City/Expanded.vlm"), ESearchCase::IgnoreCase)
		&& !ReadExpandedCityHeader(*Header, Why))
	{
		return Fail();
	}

	const uint8* Records = Payload.get();
	if (!BuildTileMeshes(Material, Records, *Counts.Tiles, Counts.Triangles, Why)
		|| !BuildDetailKinds(Material, Records, *Header, Counts.InstanceByteCount, TileBytes, PayloadSize, Why)
		|| !AddLandmarks(*Counts.Landmarks, Why))
	{
		return Fail();
	}
	UE_LOG(LogTemp, Display, TEXT("Velmora loaded %d faces in %d tiles, %d landmarks"), Counts.Triangles,
		Counts.Tiles->Num(), Landmarks.Num());
	return true;
}

// 11. Terrain grid, detail files and parking come from the expanded city alone.
bool ACityModel::ReadExpandedCityHeader(const FJsonObject& Header, FString& OutWhy)
{
	if (!ReadTerrainGrid(Header, OutWhy))
	{
		return false;
	}

	const FJsonArray* Details = nullptr;
	if (!Header.TryGetArrayField(TEXT("details"), Details))
	{
		return Refuse(OutWhy, TEXT("\"details\" is missing or not an array"));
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
				return Refuse(OutWhy, FString::Printf(TEXT("parking place %d is not an object"),
					static_cast<int32>(&PlaceValue - Places->GetData())));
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
bool ACityModel::ReadTerrainGrid(const FJsonObject& Header, FString& OutWhy)
{
	const TSharedPtr<FJsonObject>* Grid = nullptr;
	if (!Header.TryGetObjectField(TEXT("grid_z"), Grid) || Grid == nullptr || !Grid->IsValid())
	{
		return Refuse(OutWhy, TEXT("\"grid_z\" is missing or not an object"));
	}
	const FJsonArray* Start = nullptr;
	const FJsonArray* Step = nullptr;
	if (!(*Grid)->TryGetArrayField(TEXT("start"), Start) || Start->Num() != 2
		|| !(*Grid)->TryGetArrayField(TEXT("step"), Step) || Step->Num() != 2)
	{
		return Refuse(OutWhy, TEXT("\"grid_z\" needs \"start\" and \"step\" of two numbers each"));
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
			return Refuse(OutWhy,
				FString::Printf(TEXT("terrain row %d has %d heights, not %d"), TerrainCountX, Row.Num(), TerrainCountY));
		}
		TerrainSamples.Reserve(TerrainSamples.Num() + Row.Num());
		for (const TSharedPtr<FJsonValue>& Height : Row)
		{
			TerrainSamples.Add(static_cast<float>(Height->AsNumber() * 100.0));
		}
		++TerrainCountX;
	}
	return (TerrainCountX >= 2 && TerrainCountY >= 2 && FMath::Min(TerrainStepX, TerrainStepY) > 0.0)
		|| Refuse(OutWhy, FString::Printf(TEXT("the terrain grid is %d x %d samples; it needs 2 x 2 and steps above 0"),
			TerrainCountX, TerrainCountY));
}

// 12-13. Tiles: one procedural mesh component each, records read in place.
bool ACityModel::BuildTileMeshes(UMaterialInterface* Material, const uint8* Records, const FJsonArray& Tiles,
	int32 Triangles, FString& OutWhy)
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
			return Refuse(OutWhy, FString::Printf(TEXT("tile %d is not a count from 1 to the %d triangles left"),
				static_cast<int32>(&TileValue - Tiles.GetData()), Triangles - Used));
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
	return Used == Triangles
		|| Refuse(OutWhy, FString::Printf(TEXT("the tiles hold %d of the %d triangles"), Used, Triangles));
}

// 14-15. Detail kinds: each one static mesh drawn by one instanced component.
// The instance part starts after the TileBytes of triangles and must fill the
// payload exactly.
bool ACityModel::BuildDetailKinds(UMaterialInterface* Material, const uint8* Records, const FJsonObject& Header,
	int32 InstanceByteCount, int64 TileBytes, int64 PayloadSize, FString& OutWhy)
{
	int64 Offset = TileBytes;
	if (InstanceByteCount >= 1)
	{
		const FJsonArray* Kinds = nullptr;
		if (!Header.TryGetArrayField(TEXT("instances"), Kinds))
		{
			return Refuse(OutWhy, TEXT("\"instances\" is missing or not an array"));
		}
		int32 InstanceTotal = 0;
		for (const TSharedPtr<FJsonValue>& KindValue : *Kinds)
		{
			const FJsonArray* Kind = ArrayOf(KindValue, 3);
			int32 KindTriangles = 0;
			int32 KindInstances = 0;
			const int32 KindIndex = static_cast<int32>(&KindValue - Kinds->GetData());
			if (Kind == nullptr || !(*Kind)[1]->TryGetNumber(KindTriangles) || !(*Kind)[2]->TryGetNumber(KindInstances))
			{
				return Refuse(OutWhy, FString::Printf(TEXT("detail kind %d is not [name, triangles, instances]"), KindIndex));
			}
			if (KindTriangles < 1 || KindInstances < 1 || KindTriangles > MaxKindTriangles
				|| KindInstances > MaxKindInstances)
			{
				return Refuse(OutWhy,
					FString::Printf(TEXT("detail kind %d has %d triangles and %d instances (1 to %d and 1 to %d)"),
						KindIndex, KindTriangles, KindInstances, MaxKindTriangles, MaxKindInstances));
			}
			const int64 KindBytes = KindTriangles * TriangleBytes + KindInstances * InstanceBytes;
			if (KindBytes > PayloadSize - Offset)
			{
				return Refuse(OutWhy, FString::Printf(TEXT("detail kind %d runs past the end of the payload"), KindIndex));
			}
			UInstancedStaticMeshComponent* Component = nullptr;
			if (!BuildInstancedMesh(Material, Records + Offset, KindTriangles, KindInstances, Component, false))
			{
				return Refuse(OutWhy, FString::Printf(TEXT("detail kind %d gives no mesh"), KindIndex));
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
	return Offset == PayloadSize
		|| Refuse(OutWhy, FString::Printf(TEXT("the detail kinds use %lld of the %d instance bytes"),
			static_cast<long long>(Offset - TileBytes), InstanceByteCount));
}

// 16. Landmarks, appended in file order.
bool ACityModel::AddLandmarks(const FJsonArray& LandmarkValues, FString& OutWhy)
{
	for (const TSharedPtr<FJsonValue>& LandmarkValue : LandmarkValues)
	{
		if (LandmarkValue->Type != EJson::Object)
		{
			return Refuse(OutWhy, FString::Printf(TEXT("landmark %d is not an object"),
				static_cast<int32>(&LandmarkValue - LandmarkValues.GetData())));
		}
		FCityLandmark& Landmark = Landmarks.AddDefaulted_GetRef();
		FillLandmark(*LandmarkValue->AsObject(), Landmark);
	}
	return true;
}
