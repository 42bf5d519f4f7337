// Traffic is drawn through a fixed set of instanced meshes: one per car paint
// and one per person model, 40 instances each. Simulated object i is instance
// i / K of kind i % K, so neighbours in the simulation differ in look.

#include "Velmora/City/CityModel.h"

#include "Engine/Core/Log.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

namespace
{
	struct FPaint
	{
		uint8 R, G, B;
	};

	constexpr FPaint CarPaints[] = {
		{196, 196, 190}, {96, 102, 108}, {17, 19, 22}, {120, 9, 8}, {150, 118, 70}, {70, 80, 92}};

	// The body colour of the car template that each paint replaces.
	constexpr FPaint KeyColour = {3, 38, 190};

	// An instance not in use: tiny and 30 m below the model.
	FTransform ParkingTransform()
	{
		return FTransform(FQuat::Identity, FVector(0.0, 0.0, -3000.0), FVector(0.001, 0.001, 0.001));
	}
}

// Must run after the tile and route loaders have filled PersonTemplates and CarTemplate, since
// both are emptied here. An empty car template gives no car kinds.
void ACityModel::BuildTrafficKinds(UMaterialInterface* Material)
{
	if (Material == nullptr)
	{
		return;
	}
	TArray<FTransform> Parked;
	Parked.Init(ParkingTransform(), InstancesPerKind);

	for (const FPaint& Paint : CarPaints)
	{
		TArray<uint8> Painted = CarTemplate;
		const int32 Records = Painted.Num() / 40;
		for (int32 Index = 0; Index < Records; ++Index)
		{
			// A record is nine corner floats (36 bytes), then R, G, B and A, so the colour of
			// record 2 starts at byte 116. A stays as it is.
			uint8* Colour = Painted.GetData() + Index * 40 + 36;
			if (Colour[0] == KeyColour.R && Colour[1] == KeyColour.G && Colour[2] == KeyColour.B)
			{
				Colour[0] = Paint.R;
				Colour[1] = Paint.G;
				Colour[2] = Paint.B;
			}
		}
		UInstancedStaticMeshComponent* Kind = nullptr;
		if (Records >= 1 && BuildInstancedMesh(Material, Painted.GetData(), Records, 0, Kind, true))
		{
			// The mesh starts with no instances; adding all of them parked means later calls only
			// move existing ones. A kind that fails to build is left out, which lowers the
			// capacity.
			Kind->AddInstances(Parked, false, false, false);
			CarKinds.Add(Kind);
		}
	}

	for (const TArray<uint8>& Person : PersonTemplates)
	{
		UInstancedStaticMeshComponent* Kind = nullptr;
		if (Person.Num() >= 40 && BuildInstancedMesh(Material, Person.GetData(), Person.Num() / 40, 0, Kind, true))
		{
			Kind->AddInstances(Parked, false, false, false);
			PersonKinds.Add(Kind);
		}
	}

	CarTemplate.Empty();
	PersonTemplates.Empty();

	Lamps = NewObject<UProceduralMeshComponent>(this);
	Lamps->SetupAttachment(GetRootComponent());
	Lamps->SetMobility(EComponentMobility::Movable);
	Lamps->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Lamps->SetCanEverAffectNavigation(false);
	Lamps->SetCastShadow(false);
	Lamps->SetMaterial(0, Material);
	Lamps->SetVisibility(false, true);
	Lamps->RegisterComponent();

	UE_LOG(LogTemp, Display, TEXT("Velmora traffic has room for %d cars and %d people"),
		CarKinds.Num() * InstancesPerKind, PersonKinds.Num() * InstancesPerKind);
}

int32 ACityModel::InstanceCapacity(bool bCars) const
{
	return (bCars ? CarKinds.Num() : PersonKinds.Num()) * InstancesPerKind;
}

// Transforms beyond the capacity are dropped. With 6 kinds, transform 13 goes to instance 2 of
// kind 1.
void ACityModel::SetKindInstances(bool bCars, const TArray<FTransform>& Transforms)
{
	const TArray<UInstancedStaticMeshComponent*>& Kinds = bCars ? CarKinds : PersonKinds;
	const int32 KindCount = Kinds.Num();
	const int32 Slot = bCars ? 0 : 1;
	if (KindCount == 0)
	{
		return;
	}
	const int32 InUse = FMath::Min(Transforms.Num(), KindCount * InstancesPerKind);
	// Covers the previous call's instances too, so leftovers get parked: after 10 in use, a call
	// with 7 still visits 10 and parks indices 7 to 9.
	const int32 Count = FMath::Max(KindInstancesUsed[Slot], InUse);
	const FTransform Parked = ParkingTransform();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		UInstancedStaticMeshComponent* Kind = Kinds[Index % KindCount];
		// True once for each kind touched, at its last index, so its render state is marked dirty
		// once and not per instance. With 10 visited and 6 kinds, that is indices 4 to 9.
		const bool bLastForKind = Index + KindCount >= Count;
		Kind->UpdateInstanceTransform(
			Index / KindCount, Index < InUse ? Transforms[Index] : Parked, false, bLastForKind, false);
	}
	KindInstancesUsed[Slot] = InUse;
}
