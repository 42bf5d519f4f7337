// The title menu and the credits panel: centred dark panels over the dimmed
// city, drawn with the interface's primitives; the menu records its buttons.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/Text.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/Interface/CityTexts.h"

using namespace CityPalette;

namespace
{
	// The language buttons read the same in both languages, and so does the maker's name.
	const FString& GreekLabel()
	{
		static const FString Label(TEXT("ΕΛ"));
		return Label;
	}
	const FString& EnglishLabel()
	{
		static const FString Label(TEXT("EN"));
		return Label;
	}
	const FString& MakerName()
	{
		static const FString Name(TEXT("Dravenholt"));
		return Name;
	}

	// The lines of the five credits blocks, built once (a steady frame allocates nothing).
	const TArray<int32>& CreditsBlockLines(int32 Block)
	{
		static const TArray<int32> Lines[5] = {{69, 70}, {71}, {72, 73, 74}, {76}, {77, 78, 79}};
		return Lines[Block];
	}
} // namespace

void ACityHUD::DrawMenu(float W, float H)
{
	const float S = UiScale;
	DrawRect(Veil, 0.f, 0.f, W, H);
	const ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	if (!Pawn)
	{
		return;
	}

	// The activities the loaded data allows.
	const ACityModel* Model = Pawn->City;
	const bool bRide = Pawn->bCityLoaded && Model && Model->RoutePoints.Num() > 8 && Model->RouteStep > 0.f
		&& Model->RouteStops.Num() > 0;
	const bool bTechnician = bRide && Pawn->Streets.Stretches.Num() > 0 && Model->Car != nullptr;
	const int32 Optional = (bRide ? 1 : 0) + (bTechnician ? 1 : 0);

	// Panel.
	const float PanelW = 540.f * S;
	const float PanelH = (412.f + 48.f * static_cast<float>(Optional)) * S;
	const float L = (W - PanelW) / 2.f;
	const float T = (H - PanelH) / 2.f;
	DrawRoundedRect(this, L - S, T + 3.f * S, PanelW + 2.f * S, PanelH + 2.f * S, 17.f * S, ShadowColor);
	DrawRoundedRect(this, L, T, PanelW, PanelH, 16.f * S, PanelColor);

	// Heading lines.
	const float CentreX = W / 2.f;
	DrawLabel(UiText(0, Language), CentreX, T + 42.f * S, 36.f, Cream, true);
	DrawLabel(UiText(1, Language), CentreX, T + 73.f * S, 13.f, Mint, true);
	DrawLabel(UiText(3, Language), CentreX, T + 103.f * S, 15.f, GreyTeal, true);
	DrawLabel(UiText(4, Language), CentreX, T + 122.f * S, 15.f, GreyTeal, true);

	// Activity buttons; their order is the order of the selection.
	MenuLeft = L;
	MenuWidth = PanelW;
	MenuCursorY = T + 146.f * S;
	DrawMenuButton(EMenuAction::Explore, 9, true);
	DrawMenuButton(EMenuAction::ToggleTour, 7, false);
	DrawMenuButton(EMenuAction::StartFlyOver, 8, false);
	if (bRide)
	{
		DrawMenuButton(EMenuAction::StartRide, 6, false);
	}
	if (bTechnician)
	{
		DrawMenuButton(EMenuAction::StartTechnician, 5, false);
	}
	const float Y = MenuCursorY;

	// Divider, the maker and the map data's attribution.
	DrawDivider(L + 30.f * S, Y + 6.f * S, PanelW - 60.f * S);
	DrawLabel(UiText(11, Language), L + 30.f * S, Y + 28.f * S, 15.f, Cream, false);
	DrawLabel(UiText(12, Language), L + 30.f * S, Y + 47.f * S, 13.f, GreyTeal, false);

	// Bottom row: the language in use is the light button.
	const bool bGreek = Language != 0;
	const float RowY = Y + 68.f * S;
	const float RowH = 30.f * S;
	DrawButton(EMenuAction::Greek, L + 30.f * S, RowY, 52.f * S, RowH, GreekLabel(), bGreek ? Orange : Slate,
		bGreek ? Cream : Mint, bGreek ? PanelColor : Cream, 15.f);
	DrawButton(EMenuAction::English, L + 88.f * S, RowY, 52.f * S, RowH, EnglishLabel(), bGreek ? Slate : Orange,
		bGreek ? Mint : Cream, bGreek ? Cream : PanelColor, 15.f);
	DrawButton(EMenuAction::Credits, L + PanelW - 258.f * S, RowY, 124.f * S, RowH, UiText(13, Language), Slate, Mint,
		Cream, 15.f);
	DrawButton(EMenuAction::Exit, L + PanelW - 126.f * S, RowY, 96.f * S, RowH, UiText(10, Language), Slate, Mint,
		Cream, 15.f);
}

void ACityHUD::DrawCredits(float W, float H)
{
	const float S = UiScale;
	// Over the screen already drawn: the menu behind is dimmed twice.
	DrawRect(Veil, 0.f, 0.f, W, H);

	// Centred however small the canvas: a panel larger than it is cut off evenly.
	const float PanelW = 640.f * S;
	const float PanelH = 492.f * S;
	const float L = (W - PanelW) / 2.f;
	const float T = (H - PanelH) / 2.f;
	const float X = L + 30.f * S;
	DrawRoundedRect(this, L - S, T + 3.f * S, PanelW + 2.f * S, PanelH + 2.f * S, 17.f * S, ShadowColor);
	// Opaque: the menu's title and buttons lie under it and read through a translucent body.
	DrawRoundedRect(this, L, T, PanelW, PanelH, 16.f * S, OpaquePanelColor);

	DrawLabel(UiText(14, Language), X, T + 30.f * S, 13.f, Mint, false);
	DrawLabel(MakerName(), X, T + 62.f * S, 30.f, Cream, false);
	DrawLabel(UiText(67, Language), X, T + 91.f * S, 15.f, Cream, false);
	DrawLabel(UiText(68, Language), X, T + 111.f * S, 13.f, GreyTeal, false);
	DrawDivider(X, T + 132.f * S, PanelW - 60.f * S);

	// The source blocks: city data, buildings, terrain, landmarks, engine and libraries.
	CreditsX = X;
	CreditsY = T + 156.f * S;
	for (int32 Block = 0; Block < 5; ++Block)
	{
		DrawTextLines(CreditsHeading(Block, Language), CreditsBlockLines(Block));
	}

	DrawLabel(UiText(15, Language), W / 2.f, T + PanelH - 22.f * S, 13.f, Mint, true);
}
