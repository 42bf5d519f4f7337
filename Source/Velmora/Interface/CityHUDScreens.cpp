// The technician, ride-along and fly-over screens.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Interface/CityTexts.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

using namespace CityPalette;

// ---- The technician's screen ------------------------------------------------
void ACityHUD::DrawDriveScreen(float W, float H)
{
	const ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	if (!Pawn)
	{
		return;
	}
	const float S = UiScale;
	const float Yb = H - 35.f * S;

	if (Pawn->bGameOver)
	{
		DrawRect(Veil, 0.f, 0.f, W, H);
		const float L = (W - 580.f * S) / 2.f;
		const float T = (H - 318.f * S) / 2.f;
		DrawRoundedRect(this, L - S, T + 3.f * S, 580.f * S + 2.f * S, 318.f * S + 2.f * S, 17.f * S, ShadowColor);
		DrawRoundedRect(this, L, T, 580.f * S, 318.f * S, 16.f * S, PanelColor);
		const float Mid = W / 2.f;
		DrawLabel(UiText(29, Language), Mid, T + 34.f * S, 13.f, Mint, true);
		DrawLabel(UiText(28, Language), Mid, T + 70.f * S, 34.f, Cream, true);
		DrawLabel(UiText(30, Language) + FString::Printf(TEXT("%d"), Pawn->Score) + TEXT("        ") +
		        UiText(31, Language) + FString::Printf(TEXT("%d"), Pawn->BestScore),
		    Mid, T + 116.f * S, 20.f, Orange, true);
		DrawDivider(L + 30.f * S, T + 146.f * S, 580.f * S - 60.f * S);
		DrawLabel(UiText(32, Language), Mid, T + 174.f * S, 18.f, Cream, true);
		DrawLabel(UiText(33, Language), Mid, T + 200.f * S, 13.f, GreyTeal, true);
		DrawButton(EMenuAction::StartTechnician, Mid - 206.f * S, T + 238.f * S, 200.f * S, 44.f * S,
		    UiText(34, Language), Orange, Cream, PanelColor, 19.f);
		DrawButton(EMenuAction::BackToMenu, Mid + 6.f * S, T + 238.f * S, 200.f * S, 44.f * S, UiText(16, Language),
		    Slate, Mint, Cream, 19.f);
		return;
	}

	// Destination marker over the call's node.
	const FVector Destination = Pawn->Streets.Nodes.IsValidIndex(Pawn->DestinationNode)
	    ? Pawn->Streets.Nodes[Pawn->DestinationNode]
	    : FVector::ZeroVector;
	const FVector Marker = Project(Destination + FVector(0.0, 0.0, 1700.0), true);
	const float MX = static_cast<float>(Marker.X);
	const float MY = static_cast<float>(Marker.Y);
	if (Marker.Z > 0.0 && MX > 30.f * S && MX < W - 30.f * S && MY > 150.f * S && MY < H - 130.f * S)
	{
		DrawDisc(this, FVector2D(MX, MY), 15.4f * S, PanelColor);
		DrawDisc(this, FVector2D(MX, MY), 14.f * S, Orange);
		DrawDisc(this, FVector2D(MX, MY), 5.f * S, PanelColor);
		DrawRoundedRect(this, MX - 36.f * S, MY + 20.f * S, 72.f * S, 22.f * S, 6.f * S, PanelColor);
		const int32 Metres = FMath::RoundToInt(HorizontalDist(Pawn->CarPosition, Destination) / 100.0);
		LineScratch.Reset();
		AppendAscii(LineScratch, "%d", Metres);
		LineScratch += UiText(41, Language);
		DrawLabel(LineScratch, MX, MY + 31.f * S, 14.f, Cream, true);
	}

	// Call card with its time bar: 382 wide, or wider when a line needs it
	// (a long call in a wide typeface), 16 to spare on the right as on the left.
	FString StreetLine;
	for (int32 Index = 0; Index < FMath::Min(Pawn->DestinationStreets.Num(), 2); ++Index)
	{
		if (Index > 0)
		{
			StreetLine += UiText(19, Language);
		}
		StreetLine += Pawn->DestinationStreets[Index];
	}
	if (StreetLine.IsEmpty())
	{
		StreetLine = TEXT("-");
	}
	FString NearLine;
	if (Pawn->City && Pawn->City->Landmarks.IsValidIndex(Pawn->DestinationLandmark))
	{
		const FCityLandmark& Near = Pawn->City->Landmarks[Pawn->DestinationLandmark];
		NearLine = UiText(18, Language) + (Language == 0 ? Near.Label : Near.LocalName);
	}
	const FString& Call = CallText(Pawn->CallIndex, Language);
	const float Widest =
		FMath::Max(FMath::Max(MeasureLabel(Call, 19.f), MeasureLabel(StreetLine, 15.f)), MeasureLabel(NearLine, 13.f));
	const float CallW = FMath::Max(382.f * S, 32.f * S + Widest);
	DrawPanel(20.f * S, 20.f * S, CallW, 122.f * S);
	DrawLabel(UiText(17, Language), 36.f * S, 38.f * S, 12.f, Mint, false);
	DrawLabel(Call, 36.f * S, 62.f * S, 19.f, Cream, false);
	DrawLabel(StreetLine, 36.f * S, 86.f * S, 15.f, Orange, false);
	if (!NearLine.IsEmpty())
	{
		DrawLabel(NearLine, 36.f * S, 106.f * S, 13.f, GreyTeal, false);
	}
	DrawRect(Slate, 36.f * S, 124.f * S, 350.f * S, 5.f * S);
	const float Left = FMath::Max(FMath::Min(Pawn->TimeLeft / FMath::Max(Pawn->TimeLimit, 1.f), 1.f), 0.f);
	DrawRect(Left < 0.25f ? AlertRed : Orange, 36.f * S, 124.f * S, 350.f * S * Left, 5.f * S);

	// Score card: points, speed and lives.
	const float X = W - 196.f * S;
	DrawPanel(X, 20.f * S, 176.f * S, 84.f * S);
	LineScratch.Reset();
	AppendAscii(LineScratch, "%d", Pawn->Score);
	DrawLabel(LineScratch, X + 16.f * S, 48.f * S, 30.f, Cream, false);
	DrawLabel(UiText(20, Language), X + 16.f * S, 82.f * S, 13.f, GreyTeal, false);
	LineScratch.Reset();
	AppendAscii(LineScratch, "%d km/h", FMath::RoundToInt(std::fabs(Pawn->CarSpeed) * 3.6));
	DrawLabel(LineScratch, X + 104.f * S, 44.f * S, 13.f, GreyTeal, false);
	for (int32 Life = 0; Life < 3; ++Life)
	{
		DrawDisc(
		    this, FVector2D(X + (112.f + 20.f * Life) * S, 82.f * S), 6.f * S, Pawn->Lives > Life ? Orange : Slate);
	}

	// Direction card: at the top centre on a wide canvas, else under the call card.
	if (!Pawn->DirectionText.IsEmpty())
	{
		// The width comes from the character count; a text that measures wider
		// (Greek directions can) widens the card to hold it.
		float CardW = FMath::Max(9.6f * Pawn->DirectionText.Len() + 48.f, 280.f) * S;
		CardW = FMath::Max(CardW, MeasureLabel(Pawn->DirectionText, 18.f) + 48.f * S);
		// Half a pixel of slack: W and 1440 s come from the same canvas size but
		// are rounded differently at some sizes (1680 x 1050).
		const float Top = W + 0.5f >= 1440.f * S ? 20.f * S : 156.f * S;
		DrawPanel(W / 2.f - CardW / 2.f, Top, CardW, 44.f * S);
		DrawLabel(Pawn->DirectionText, W / 2.f, Top + 22.f * S, 18.f, Cream, true);
	}

	// Toast, fading out over its last 0.4 s.
	if (Pawn->ToastTime > 0.f)
	{
		const float A = FMath::Min(2.5f * Pawn->ToastTime, 1.f);
		FLinearColor Back = PanelColor;
		Back.A *= A;
		FLinearColor Ink = Orange;
		Ink.A = A;
		// 300 wide, wider when the text needs it (an arrival with the clean
		// drive bonus, in Greek especially), 16 to spare on either side.
		const float ToastW = FMath::Max(300.f * S, MeasureLabel(Pawn->ToastText, 26.f) + 32.f * S);
		DrawRoundedRect(this, W / 2.f - ToastW / 2.f, 0.32f * H - 26.f * S, ToastW, 52.f * S, 14.f * S, Back);
		DrawLabel(Pawn->ToastText, W / 2.f, 0.32f * H, 26.f, Ink, true);
	}

	if (W > 1200.f * S)
	{
		// 540 wide, or wider when the keys need it (the Greek ones at the smallest scales).
		const FString& Keys = UiText(Pawn->bSelectionShown ? 46 : 45, Language);
		const float KeysW = FMath::Max(540.f * S, MeasureLabel(Keys, 14.f) + 24.f * S);
		DrawPanel(W / 2.f - KeysW / 2.f, Yb - 16.f * S, KeysW, 33.f * S);
		DrawLabel(Keys, W / 2.f, Yb, 14.f, Cream, true);
	}

	DrawNameList(W, Yb - 66.f * S, Pawn->CurrentStreet);

	DrawPanel(W - 90.f * S, Yb - 15.f * S, 70.f * S, 31.f * S);
	DrawButton(EMenuAction::BackToMenu, W - 86.f * S, Yb - 11.f * S, 62.f * S, 23.f * S, UiText(16, Language), Slate,
	    Mint, Cream, 15.f);
}
// ---- end of the technician's screen -----------------------------------------



// ---- The ride-along screen --------------------------------------------------
namespace
{
	// The width of a name card: its fixed width, or wider when a name needs it
	// (long names, Greek ones especially), with the card's 16 px margins.
	float NameCardWidth(const ACityHUD* Hud, float FixedWidth, const FString& Primary, float PrimarySize,
		const FString& Secondary, float Scale)
	{
		const float Needed =
			32.f * Scale + FMath::Max(Hud->MeasureLabel(Primary, PrimarySize), Hud->MeasureLabel(Secondary, 15.f));
		return FMath::Max(FixedWidth * Scale, Needed);
	}

	const FCityLandmark* LandmarkAt(const ACityModel* City, int32 Index)
	{
		return City && City->Landmarks.IsValidIndex(Index) ? &City->Landmarks[Index] : nullptr;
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
		const float CardW = NameCardWidth(this, 302.f, Primary, PrimarySize, Secondary, S);
		DrawPanel(20.f * S, 20.f * S, CardW, 88.f * S);
		const bool bPassing = FMath::Max(Pawn->RideFollowBlend, Pawn->RideLift) > 0.25f;
		DrawLabel(UiText(bPassing ? 43 : 44, Language), 36.f * S, 38.f * S, 12.f, Mint, false);
		DrawLabel(Primary, 36.f * S, 62.f * S, PrimarySize, Cream, false);
		DrawLabel(Secondary, 36.f * S, 87.f * S, 15.f, GreyTeal, false);
		FString& Number = LineScratch;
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
		FString& Bar = LineScratch;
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
		DrawPanel(20.f * S, 20.f * S, NameCardWidth(this, 302.f, Primary, PrimarySize, Secondary, S), 64.f * S);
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
