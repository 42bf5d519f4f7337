// libFuzzer target for the city tile reader. An input that starts with "VLM1"
// is a whole tile file; any other input is a header and a raw payload
// separated by the first NUL byte, which the target wraps into a tile file
// (length field, gzip of the payload) so that mutations reach the records
// behind the inflater. The file is written into a private content folder and
// read twice: as the expanded city's
// main file (grid, detail list, parking) and as a detail file after extents
// were set. A file that loads is then queried: terrain heights, the
// fine-details switch, and the traffic kinds built from its person models.

#include "FuzzProject.h"

#include "Velmora/City/CityModel.h"

#include "Engine/Core/Compression.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
	void Exercise(ACityModel* Model)
	{
		const FVector Probes[] = {FVector(0, 0, 0), FVector(1e12, -1e12, 0), FVector(-150, 275, 0),
			FVector(Model->TerrainStartX + Model->TerrainStepX * 0.5, Model->TerrainStartY, 0)};
		for (const FVector& P : Probes)
		{
			volatile double Height = Model->TerrainHeight(P);
			(void)Height;
		}
		Model->SetFineDetailsHidden(true);
		Model->SetFineDetailsHidden(false);
		Model->BuildTrafficKinds(Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City"))));
		TArray<FTransform> Poses;
		Poses.Init(FTransform(FVector(1, 2, 3)), 50);
		Model->SetKindInstances(false, Poses);
		Model->SetKindInstances(false, TArray<FTransform>());
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const std::filesystem::path& Root = FuzzProject::SetUp("FuzzTileReader");
	std::vector<uint8_t> Wrapped;
	if (Size < 4 || std::memcmp(Data, "VLM1", 4) != 0)
	{
		const uint8_t* Nul = static_cast<const uint8_t*>(std::memchr(Data, 0, Size));
		const size_t HeaderSize = Nul ? static_cast<size_t>(Nul - Data) : Size;
		const uint8_t* Raw = Nul ? Nul + 1 : Data + Size;
		const int32 RawSize = static_cast<int32>(Data + Size - Raw);
		int32 Packed = FCompression::CompressMemoryBound(NAME_Gzip, RawSize);
		Wrapped.resize(8 + HeaderSize + static_cast<size_t>(Packed));
		const int32 HeaderLen = static_cast<int32>(HeaderSize);
		std::memcpy(Wrapped.data(), "VLM1", 4);
		std::memcpy(Wrapped.data() + 4, &HeaderLen, 4);
		std::memcpy(Wrapped.data() + 8, Data, HeaderSize);
		if (!FCompression::CompressMemory(NAME_Gzip, Wrapped.data() + 8 + HeaderSize, Packed, Raw, RawSize))
		{
			return 0;
		}
		Wrapped.resize(8 + HeaderSize + static_cast<size_t>(Packed));
		Data = Wrapped.data();
		Size = Wrapped.size();
	}
	const std::filesystem::path City = Root / "Content" / "City";
	if (!FuzzProject::WriteFile(City / "Expanded.vlm", Data, Size) || !FuzzProject::WriteFile(City / "Detail.vlm", Data, Size))
	{
		return 0;
	}
	UWorld* World = UWorld::CreateWorld();
	ACityModel* Main = World->SpawnActor<ACityModel>();
	if (Main->LoadTileFile(TEXT("City/Expanded.vlm"), false))
	{
		Exercise(Main);
	}
	ACityModel* Detail = World->SpawnActor<ACityModel>();
	Detail->NorthExtent = Detail->EastExtent = 100000.0;
	if (Detail->LoadTileFile(TEXT("City/Detail.vlm"), true))
	{
		Exercise(Detail);
	}
	World->DestroyWorld();
	return 0;
}
