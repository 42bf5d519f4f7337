// The technician, ride-along and fly-over screens.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Interface/CityTexts.h"

#include <cstdio>

using namespace CityPalette;

// ---- The technician's screen ------------------------------------------------
// Not built yet: nothing is drawn.
void ACityHUD::DrawDriveScreen(float, float) {}
// ---- end of the technician's screen -----------------------------------------



// ---- The ride-along screen --------------------------------------------------
namespace
{
	// The width a label needs, as the other text-fitted plates of the
	// interface reckon it: a share of the nominal size per character. The
	// renderer's glyph metrics are not reachable from here.
	float LabelWidth(const FString& Text, float Size, float Scale)
	{
		return static_cast<float>(Text.Len()) * 0.56f * Size * Scale;
	}

	// The width of a name card: its fixed width, or wider when a name needs it
	// (long names, Greek ones especially), with the card's 16 px margins.
	float NameCardWidth(
	    float FixedWidth, const FString& Primary, float PrimarySize, const FString& Secondary, float Scale)
	{
		const float Needed =
		    32.f * Scale + FMath::Max(LabelWidth(Primary, PrimarySize, Scale), LabelWidth(Secondary, 15.f, Scale));
		return FMath::Max(FixedWidth * Scale, Needed);
	}

	const FCityLandmark* LandmarkAt(const ACityModel* City, int32 Index)
	{
		return City && City->Landmarks.IsValidIndex(Index) ? &City->Landmarks[Index] : nullptr;
	}

	// Appends printf-formatted ASCII to Out without a temporary string, so the
	// texts built every frame reuse their kept storage.
	template <typename... ArgTypes>
	void AppendAscii(FString& Out, const char* Format, ArgTypes... Args)
	{
		char Buffer[64];
		const int Count = std::snprintf(Buffer, sizeof(Buffer), Format, Args...);
		for (int I = 0; I < Count && I < int(sizeof(Buffer)) - 1; ++I)
		{
			Out += static_cast<TCHAR>(Buffer[I]);
		}
	}
} // namespace

void ACityHUD::DrawRideScreen(float W, float H)
{
	const ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	if (!Pawn)
	{
		return;
	}
	const float S = UiScale;
	const float Yb = H - 35.f * S;
	const ACityModel* City = Pawn->City;

	// 1. The stop being approached, and its pin while the view is turned to it.
	const FRouteStop* Stop =
	    City && City->RouteStops.IsValidIndex(Pawn->RideNextStop) ? &City->RouteStops[Pawn->RideNextStop] : nullptr;
	const FCityLandmark* Landmark = Stop ? LandmarkAt(City, Stop->Landmark) : nullptr;
	if (Landmark)
	{
		const int32 K = Stop->Landmark;
		const bool bGreekNames = Language != 0;
		const FString& Primary = bGreekNames ? Landmark->LocalName : Landmark->Label;
		const FString& Secondary = bGreekNames ? Landmark->Label : Landmark->LocalName;
		const float PrimarySize = bGreekNames ? 18.f : 22.f;
		const float CardW = NameCardWidth(302.f, Primary, PrimarySize, Secondary, S);
		DrawPanel(20.f * S, 20.f * S, CardW, 88.f * S);
		const bool bPassing = FMath::Max(Pawn->RideFollowBlend, Pawn->RideLift) > 0.25f;
		DrawLabel(UiText(bPassing ? 43 : 44, Language), 36.f * S, 38.f * S, 12.f, Mint, false);
		DrawLabel(Primary, 36.f * S, 62.f * S, PrimarySize, Cream, false);
		DrawLabel(Secondary, 36.f * S, 87.f * S, 15.f, GreyTeal, false);
		static FString Number;
		Number.Reset();
		AppendAscii(Number, "%d", K + 1);
		const FVector2D Disc(20.f * S + CardW - 26.f * S, 38.f * S);
		DrawDisc(this, Disc, 11.f * S, Orange);
		DrawLabel(Number, Disc.X, Disc.Y, 15.f, PanelColor, true);

		if (bPassing)
		{
			const FVector At = Project(Landmark->Anchor, true);
			if (At.Z > 0.0 && At.X > 20.f * S && At.X < W - 20.f * S && At.Y > 44.f * S && At.Y < H - 70.f * S)
			{
				const float X = static_cast<float>(At.X);
				const float Y = static_cast<float>(At.Y);
				DrawLine(X, Y - 26.f * S, X, Y, PanelColor, 2.f * S);
				DrawDisc(this, FVector2D(X, Y - 26.f * S), 14.4f * S, PanelColor);
				DrawDisc(this, FVector2D(X, Y - 26.f * S), 13.f * S, Orange);
				DrawLabel(Number, X, Y - 26.f * S, 16.f, PanelColor, true);
			}
		}
	}

	// 2. The bottom bar: stop count, keys, pace and how far round the lap the car is.
	if (W > 1200.f * S)
	{
		DrawPanel(W / 2.f - 312.f * S, Yb - 16.f * S, 590.f * S, 33.f * S);
		const int32 StopCount = City ? City->RouteStops.Num() : 0;
		static FString Bar;
		Bar.Reset();
		Bar += UiText(47, Language);
		AppendAscii(Bar, "   %d / %d      ", Pawn->RideNextStop + 1, StopCount);
		if (Pawn->bSelectionShown)
		{
			Bar += UiText(50, Language);
		}
		else
		{
			Bar += UiText(48, Language);
			AppendAscii(Bar, "%.1fx      ", static_cast<double>(Pawn->RidePace));
			Bar += UiText(49, Language);
		}
		DrawLabel(Bar, W / 2.f - 17.f * S, Yb - 2.f * S, 14.f, Cream, true);

		float Lap = 0.f;
		if (Pawn->bCityLoaded && City && City->RoutePoints.Num() > 8 && City->RouteStep > 0.f && StopCount > 0)
		{
			const float Length = static_cast<float>(City->RoutePoints.Num()) * City->RouteStep;
			Lap = FMath::Clamp(FMath::Fmod(Pawn->RideTravelled, Length) / Length, 0.f, 1.f);
		}
		DrawRect(Slate, W / 2.f - 296.f * S, Yb + 11.f * S, 558.f * S, 2.f * S);
		DrawRect(Orange, W / 2.f - 296.f * S, Yb + 11.f * S, 558.f * S * Lap, 2.f * S);
	}

	// 3.
	DrawNameList(W, Yb - 66.f * S, Pawn->CurrentStreet);

	// 4. The buttons; the view button names the view a click switches to.
	DrawPanel(W - 320.f * S, Yb - 15.f * S, 300.f * S, 31.f * S);
	const float ButtonY = Yb - 11.f * S;
	DrawButton(EMenuAction::ToggleView, W - 316.f * S, ButtonY, 118.f * S, 23.f * S,
	    UiText(Pawn->bDriverSeat ? 51 : 52, Language), Slate, Mint, Cream, 15.f);
	DrawButton(EMenuAction::BackToMenu, W - 194.f * S, ButtonY, 62.f * S, 23.f * S, UiText(16, Language), Orange, Cream,
	    PanelColor, 15.f);
	DrawButton(EMenuAction::Credits, W - 128.f * S, ButtonY, 104.f * S, 23.f * S, UiText(13, Language), Slate, Mint,
	    Cream, 15.f);
}
// ---- end of the ride-along screen -------------------------------------------



// ---- The fly-over screen ----------------------------------------------------
void ACityHUD::DrawFlyOverScreen(float W, float H)
{
	const ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	if (!Pawn)
	{
		return;
	}
	const float S = UiScale;
	const float Yb = H - 35.f * S;

	// 1. The cut through black comes first, so the panels stay readable on it.
	if (Pawn->FlyOverFade > 0.f)
	{
		DrawRect(FLinearColor(0.f, 0.f, 0.f, Pawn->FlyOverFade), 0.f, 0.f, W, H);
	}

	// 2. The circled landmark's names; none over a street point.
	if (const FCityLandmark* Landmark = LandmarkAt(Pawn->City, Pawn->FlyOverLandmark))
	{
		const bool bGreekNames = Language != 0;
		const FString& Primary = bGreekNames ? Landmark->LocalName : Landmark->Label;
		const FString& Secondary = bGreekNames ? Landmark->Label : Landmark->LocalName;
		const float PrimarySize = bGreekNames ? 18.f : 22.f;
		DrawPanel(20.f * S, 20.f * S, NameCardWidth(302.f, Primary, PrimarySize, Secondary, S), 64.f * S);
		DrawLabel(Primary, 36.f * S, 42.f * S, PrimarySize, Cream, false);
		DrawLabel(Secondary, 36.f * S, 66.f * S, 15.f, GreyTeal, false);
	}

	// 3.
	if (W > 1200.f * S)
	{
		DrawPanel(W / 2.f - 200.f * S, Yb - 16.f * S, 400.f * S, 33.f * S);
		DrawLabel(UiText(Pawn->bSelectionShown ? 66 : 65, Language), W / 2.f, Yb, 14.f, Cream, true);
	}

	// 4.
	DrawPanel(W - 198.f * S, Yb - 15.f * S, 178.f * S, 31.f * S);
	const float ButtonY = Yb - 11.f * S;
	DrawButton(EMenuAction::BackToMenu, W - 194.f * S, ButtonY, 62.f * S, 23.f * S, UiText(16, Language), Orange, Cream,
	    PanelColor, 15.f);
	DrawButton(EMenuAction::Credits, W - 128.f * S, ButtonY, 104.f * S, 23.f * S, UiText(13, Language), Slate, Mint,
	    Cream, 15.f);
}
// ---- end of the fly-over screen ---------------------------------------------
