// The interface frame: the scale, the click records, the screen of the
// running activity or the map with its pins and parking signs.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Text.h"
#include "Engine/Framework/Engine.h"
#include "Engine/Framework/Canvas.h"
#include "Velmora/Camera/CityCamera.h"

using namespace CityPalette;

ACityHUD::ACityHUD(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
}

void ACityHUD::DrawHUD()
{
	Super::DrawHUD();

	const ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	if (!Pawn || !Canvas)
	{
		return;
	}
	const float SizeX = static_cast<float>(Canvas->SizeX);
	const float SizeY = static_cast<float>(Canvas->SizeY);
	UiScale = FMath::Max(FMath::Min(FMath::Min(SizeX * (1.f / 1440.f), SizeY * (1.f / 900.f)), 2.5f), 0.68f);

	if (!Pawn->bCityLoaded)
	{
		DrawLabel(TEXT("City data missing. Check Content/City and M_City."), SizeX / 2.f, SizeY / 2.f, 24.f, Cream, true);
		return;
	}
	// The menu, the map screen with its pins and panels and the activity
	// screens are drawn here once they exist; until then the loaded city is
	// shown without an interface.
}

int32 ACityHUD::PinAt(const FVector2D&) const
{
	return -1;
}

FVector2D ACityHUD::PinLocation(int32 Index) const
{
	return PinHeads.IsValidIndex(Index) ? PinHeads[Index] : FVector2D(-100.0, -100.0);
}

FVector2D ACityHUD::PartButtonCenter(int32 Index) const
{
	if (!PartButtons.IsValidIndex(Index))
	{
		return FVector2D(-1.0, -1.0);
	}
	const FBox2D& Box = PartButtons[Index];
	return FVector2D((Box.Min.X + Box.Max.X) / 2.0, (Box.Min.Y + Box.Max.Y) / 2.0);
}
