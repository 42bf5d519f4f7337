// The drawing primitives every screen is made of: rounded rectangles,
// discs, panels, labels, buttons, menu buttons, credit lines, name plates.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Text.h"
#include "Engine/Framework/Engine.h"
#include "Engine/Framework/Canvas.h"
#include "Velmora/Interface/CityTexts.h"

#include <cmath>

using namespace CityPalette;

void DrawRoundedRect(ACityHUD* Hud, float X, float Y, float W, float H, float Radius, const FLinearColor& Color)
{
	// A negative radius would grow the middle band past the box; it draws the
	// plain rectangle, like a radius that rounds to 0.
	const int32 R = FMath::Max(FMath::RoundToInt(Radius), 0);
	Hud->DrawRect(Color, X, Y + static_cast<float>(R), W, H - 2.f * static_cast<float>(R));
	const float RF = static_cast<float>(R);
	for (int32 Row = 0; Row < R; ++Row)
	{
		const float Offset = RF - static_cast<float>(Row) - 0.5f;
		const float Inset = RF - std::sqrt(RF * RF - Offset * Offset);
		Hud->DrawRect(Color, X + Inset, Y + static_cast<float>(Row), W - 2.f * Inset, 1.f);
		Hud->DrawRect(Color, X + Inset, Y + H - 1.f - static_cast<float>(Row), W - 2.f * Inset, 1.f);
	}
}

void DrawDisc(ACityHUD* Hud, const FVector2D& Centre, float Radius, const FLinearColor& Color)
{
	const int32 R = FMath::RoundToInt(Radius);
	if (R < 0)
	{
		return;
	}
	const float CX = std::floor(static_cast<float>(Centre.X) + 0.5f);
	const float CY = std::floor(static_cast<float>(Centre.Y) + 0.5f);
	for (int32 Row = -R; Row <= R; ++Row)
	{
		const float Half = std::sqrt(static_cast<float>(R * R - Row * Row)) + 0.5f;
		Hud->DrawRect(Color, CX - Half, CY + static_cast<float>(Row), 2.f * Half, 1.f);
	}
}

void ACityHUD::DrawDivider(float X, float Y, float W)
{
	// One s high, but never thinner than a pixel: below a pixel the bar covers
	// no pixel's centre at some heights and is not drawn at all.
	DrawRect(Slate, X, Y, W, FMath::Max(UiScale, 1.f));
}

void ACityHUD::DrawPanel(float X, float Y, float W, float H)
{
	const float S = UiScale;
	DrawRoundedRect(this, X - S, Y + 2.f * S, W + 2.f * S, H + 2.f * S, 13.f * S, ShadowColor);
	DrawRoundedRect(this, X, Y, W, H, 12.f * S, PanelColor);
}

namespace
{
	// The face and point size of a label: bold from the nominal size 18 up,
	// scaled with the interface, never below 7 points.
	FSlateFontInfo LabelFont(float Size, float Scale)
	{
		static const FName Bold(TEXT("Bold"));
		static const FName Regular(TEXT("Regular"));
		const int32 FontSize = FMath::Max(FMath::RoundToInt(Size * Scale * 0.65f), 7);
		return FCoreStyle::GetDefaultFontStyle(Size >= 18.f ? Bold : Regular, FontSize);
	}
} // namespace

float ACityHUD::MeasureLabel(const FString& Text, float Size) const
{
	if (!Canvas)
	{
		return 0.f;
	}
	float Width = 0.f;
	float Height = 0.f;
	Canvas->TextSize(LabelFont(Size, UiScale), Text, Width, Height);
	return Width;
}

void ACityHUD::DrawLabel(const FString& Text, float X, float Y, float Size, const FLinearColor& Color, bool bCentreX)
{
	if (!Canvas)
	{
		return;
	}
	// The item carries no text of its own: the canvas records Text straight
	// into storage it keeps between frames, so a label costs no allocation.
	FCanvasTextItem Item(FVector2D(X, Y), FText::GetEmpty(), GEngine->GetLargeFont(), Color);
	Item.SlateFontInfo = LabelFont(Size, UiScale);
	Item.bCentreX = bCentreX;
	Item.bCentreY = true;
	Canvas->AddText(Item, Text);
}

void ACityHUD::DrawButton(int32 Action, float X, float Y, float W, float H, const FString& Text,
	const FLinearColor& Normal, const FLinearColor& Hover, const FLinearColor& TextColor, float TextSize)
{
	const float S = UiScale;
	bool bHovered;
	if (SelectedButton == -1)
	{
		bHovered = MousePosition.X > X && MousePosition.X < X + W && MousePosition.Y > Y && MousePosition.Y < Y + H;
	}
	else
	{
		bHovered = SelectedButton == Buttons.Num();
	}

	FHudButton& Button = Buttons.AddDefaulted_GetRef();
	Button.Box = FBox2D(FVector2D(X, Y), FVector2D(X + W, Y + H));
	Button.Action = Action;

	DrawRoundedRect(this, X, Y, W, H, FMath::Min(8.f * S, 0.3f * H), bHovered ? Hover : Normal);
	DrawLabel(Text, X + W / 2.f, Y + H / 2.f, TextSize, bHovered ? PanelColor : TextColor, true);
}

void ACityHUD::DrawMenuButton(int32 Action, int32 TextId, bool bPrimary)
{
	const float S = UiScale;
	DrawButton(Action, MenuLeft + 30.f * S, MenuCursorY, MenuWidth - 60.f * S, 40.f * S, UiText(TextId, Language),
		bPrimary ? Orange : Slate, bPrimary ? Cream : Mint, bPrimary ? PanelColor : Cream, 19.f);
	MenuCursorY += 48.f * S;
}

void ACityHUD::DrawTextLines(const FString& Heading, const TArray<int32>& TextIds)
{
	const float S = UiScale;
	DrawLabel(Heading, CreditsX, CreditsY, 15.f, Cream, false);
	CreditsY += 19.f * S;
	for (const int32 Id : TextIds)
	{
		DrawLabel(UiText(Id, Language), CreditsX, CreditsY, 13.f, GreyTeal, false);
		CreditsY += 16.f * S;
	}
	CreditsY += 9.f * S;
}

void ACityHUD::DrawNameList(float AreaWidth, float Y, const FString& Text)
{
	if (Text.IsEmpty())
	{
		return;
	}
	const float S = UiScale;
	const float Width = FMath::Max(10.6f * static_cast<float>(Text.Len()) + 48.f, 150.f) * S;
	const float X = (AreaWidth - Width) / 2.f;
	DrawRoundedRect(this, X - 2.f * S, Y - 2.f * S, Width + 4.f * S, 40.f * S, 9.f * S, Cream);
	DrawRoundedRect(this, X, Y, Width, 36.f * S, 7.f * S, SignBlue);
	DrawLabel(Text, AreaWidth / 2.f, Y + 18.f * S, 19.f, Cream, true);
}
