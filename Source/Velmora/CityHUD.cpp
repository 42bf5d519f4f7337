#include "Velmora/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Text.h"
#include "Engine/Framework/Engine.h"
#include "Engine/Framework/Canvas.h"
#include "Velmora/CityCamera.h"

namespace
{
	const FLinearColor Cream(0.988f, 0.975f, 0.907f, 1.f);
}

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

void ACityHUD::DrawLabel(const FString& Text, float X, float Y, float Size, const FLinearColor& Color, bool bCentreX)
{
	const FName Typeface = Size >= 18.f ? FName(TEXT("Bold")) : FName(TEXT("Regular"));
	const int32 FontSize = FMath::Max(FMath::RoundToInt(Size * UiScale * 0.65f), 7);
	FCanvasTextItem Item(FVector2D(X, Y), FText::FromString(Text), GEngine->GetLargeFont(), Color);
	Item.SlateFontInfo = FCoreStyle::GetDefaultFontStyle(Typeface, FontSize);
	Item.bCentreX = bCentreX;
	Item.bCentreY = true;
	Canvas->DrawItem(Item);
}
