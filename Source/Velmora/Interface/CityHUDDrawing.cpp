// The drawing primitives every screen is made of: rounded rectangles,
// discs, panels, labels, buttons, menu buttons, credit lines, name plates.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Text.h"
#include "Engine/Framework/Engine.h"
#include "Engine/Framework/Canvas.h"

// Not built yet: the primitives below the label draw nothing.
void DrawRoundedRect(ACityHUD*, float, float, float, float, float, const FLinearColor&) {}
void DrawDisc(ACityHUD*, const FVector2D&, float, const FLinearColor&) {}
void ACityHUD::DrawPanel(float, float, float, float) {}
void ACityHUD::DrawButton(int32, float, float, float, float, const FString&, const FLinearColor&, const FLinearColor&,
	const FLinearColor&, float)
{
}
void ACityHUD::DrawMenuButton(int32, int32, bool) {}
void ACityHUD::DrawTextLines(const FString&, const TArray<int32>&) {}
void ACityHUD::DrawNameList(float, float, const FString&) {}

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
