// The map's panels: the landmark or title panel, the compass, the scale bar, the hint and tour bar, the corner buttons.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Interface/CityTexts.h"

#include <cmath>

using namespace CityPalette;

namespace
{
	constexpr double Pi = 3.14159265358979323846;

	bool StrictlyInside(const FVector2D& Point, float X0, float Y0, float X1, float Y1)
	{
		return Point.X > X0 && Point.X < X1 && Point.Y > Y0 && Point.Y < Y1;
	}

	bool IsSpecial(ELandmarkKind Kind)
	{
		return Kind != ELandmarkKind::None;
	}

	// The bar's value in metres for a target length of Q metres: 1, 2 or 5 times
	// the power of ten at or below Q. The power comes from std::log10 in double
	// precision, then is corrected by one step either way, so that an exact
	// power of ten (1000 m) never floors to the one below it.
	double ScaleBarMetres(double Q)
	{
		double P = std::pow(10.0, std::floor(std::log10(Q)));
		if (P * 10.0 <= Q)
		{
			P *= 10.0;
		}
		else if (P > Q)
		{
			P /= 10.0;
		}
		const double Ratio = Q / P;
		return Ratio >= 5.0 ? 5.0 * P : (Ratio >= 2.0 ? 2.0 * P : P);
	}
}

void ACityHUD::DrawMapPanels(float W, float H)
{
	const ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	CompanionButton = FBox2D(ForceInit);
	ReturnButton = FBox2D(ForceInit);
	PartButtons.Reset();
	if (!Pawn)
	{
		return;
	}
	const ACityModel* City = Pawn->City;
	const bool bFocused = City && City->Landmarks.IsValidIndex(Pawn->FocusedLandmark);
	const ELandmarkKind Kind = bFocused ? Pawn->FocusedLandmarkKind() : ELandmarkKind::None;
	if (bFocused)
	{
		DrawLandmarkPanel(*Pawn);
	}
	else
	{
		DrawTitlePanel();
	}
	DrawCompass(*Pawn, W);

	const float S = UiScale;
	const float B = H - 35.f * S;
	const float X0 = W - 320.f * S;
	float ScaleBarRight = 0.f;
	if (W > 1150.f * S)
	{
		ScaleBarRight = DrawScaleBar(*Pawn, W, B);
	}
	if (W > 1200.f * S)
	{
		DrawHintBar(*Pawn, IsSpecial(Kind), W, B, FMath::Max(ScaleBarRight, 20.f * S) + 8.f * S, X0 - 8.f * S);
	}

	DrawPanel(X0, B - 15.f * S, 300.f * S, 31.f * S);
	const float Y = B - 11.f * S;
	DrawButton(EMenuAction::BackToMenu, X0 + 4.f * S, Y, 62.f * S, 23.f * S, UiText(16, Language), Slate, Mint, Cream,
		15.f);
	if (Pawn->bTourActive)
	{
		DrawButton(EMenuAction::ToggleTour, X0 + 70.f * S, Y, 118.f * S, 23.f * S, UiText(54, Language), Orange, Cream,
			PanelColor, 15.f);
	}
	else
	{
		DrawButton(EMenuAction::ToggleTour, X0 + 70.f * S, Y, 118.f * S, 23.f * S, UiText(53, Language), Slate, Mint,
			Cream, 15.f);
	}
	DrawButton(EMenuAction::Credits, X0 + 192.f * S, Y, 104.f * S, 23.f * S, UiText(13, Language), Slate, Mint, Cream,
		15.f);
}

void ACityHUD::DrawLandmarkPanel(const ACityCamera& Pawn)
{
	const ELandmarkKind Kind = Pawn.FocusedLandmarkKind();
	const float S = UiScale;
	const int32 Index = Pawn.FocusedLandmark;
	const FCityLandmark& L = Pawn.City->Landmarks[Index];
	const bool bSpecial = IsSpecial(Kind);
	const float Base = bSpecial ? 179.f : 138.f;
	const float Extra = L.Tour.IsEmpty() ? 0.f : 62.f;
	const bool bGreek = Language != 0;
	const FString& Primary = bGreek ? L.LocalName : L.Label;
	const FString& Secondary = bGreek ? L.Label : L.LocalName;
	const float PrimarySize = bGreek ? 17.f : 22.f;
	const FString& Category = LocalizeLabel(L.Category, bGreek, CategoryScratch);

	// 302 wide, or wider when a line of text needs it (the link's note and long
	// Greek categories do at the smallest scales), with the same 16 margin on
	// the right as on the left. The buttons keep their places.
	float Needed = FMath::Max(MeasureLabel(Primary, PrimarySize), MeasureLabel(Secondary, 16.f));
	Needed = FMath::Max(Needed, MeasureLabel(Category, 14.f));
	if (!L.Tour.IsEmpty())
	{
		Needed = FMath::Max(Needed, MeasureLabel(UiText(64, Language), 12.f));
	}
	DrawPanel(20.f * S, 20.f * S, FMath::Max(302.f * S, 32.f * S + Needed), (Base + Extra) * S);

	if (bSpecial)
	{
		for (int32 Part = 0; Part < 3; ++Part)
		{
			const float X = 36.f * S + 92.f * S * static_cast<float>(Part);
			const float Y = 157.f * S;
			const float BW = 86.f * S;
			const float BH = 28.f * S;
			PartButtons.Add(FBox2D(FVector2D(X, Y), FVector2D(X + BW, Y + BH)));
			const bool bCurrent = Part == Pawn.LandmarkPart;
			const bool bHovered = StrictlyInside(MousePosition, X, Y, X + BW, Y + BH);
			DrawRoundedRect(this, X, Y, BW, BH, 7.f * S, bCurrent ? Orange : (bHovered ? Mint : Slate));
			// The sub-view's name as LandmarkPartLabel gives it, read from the
			// sub-view table itself so that a frame copies no text.
			const FString& Name = ACityCamera::GetLandmarkPartView(Kind, Part).Name;
			DrawLabel(LocalizeLabel(Name, bGreek, LabelScratch), X + 43.f * S, 171.f * S, 15.f,
				(bCurrent || bHovered) ? PanelColor : Cream, true);
		}
	}

	DrawDisc(this, FVector2D(296.f * S, 43.f * S), 11.f * S, Orange);
	LineScratch.Reset();
	AppendAscii(LineScratch, "%d", Index + 1);
	DrawLabel(LineScratch, 296.f * S, 43.f * S, 15.f, PanelColor, true);

	DrawLabel(Primary, 36.f * S, 41.f * S, PrimarySize, Cream, false);
	DrawLabel(Secondary, 36.f * S, 64.f * S, 16.f, Mint, false);
	DrawLabel(Category, 36.f * S, 86.f * S, 14.f, GreyTeal, false);

	if (Kind == ELandmarkKind::Fortress || Kind == ELandmarkKind::ClockTower)
	{
		const ELandmarkKind Other = Kind == ELandmarkKind::Fortress ? ELandmarkKind::ClockTower : ELandmarkKind::Fortress;
		CompanionLandmark = -1;
		for (int32 J = 0; J < Pawn.City->Landmarks.Num(); ++J)
		{
			if (Pawn.LandmarkKind(J) == Other)
			{
				CompanionLandmark = J;
				break;
			}
		}
		if (CompanionLandmark != -1)
		{
			const float X0 = 224.f * S;
			const float Y0 = 74.f * S;
			const float X1 = 306.f * S;
			const float Y1 = 97.f * S;
			CompanionButton = FBox2D(FVector2D(X0, Y0), FVector2D(X1, Y1));
			DrawRoundedRect(this, X0, Y0, X1 - X0, Y1 - Y0, 6.f * S,
				StrictlyInside(MousePosition, X0, Y0, X1, Y1) ? Cream : Mint);
			DrawLabel(UiText(Kind == ELandmarkKind::Fortress ? 61 : 62, Language), 265.f * S, 85.f * S, 14.f,
				PanelColor, true);
		}
	}

	DrawDivider(36.f * S, 102.f * S, 270.f * S);

	LineScratch.Reset();
	AppendAscii(LineScratch, "%.5f N", L.LatLon.X);
	DrawLabel(LineScratch, 36.f * S, 121.f * S, 13.f, GreyTeal, false);
	LineScratch.Reset();
	AppendAscii(LineScratch, "%.5f E", L.LatLon.Y);
	DrawLabel(LineScratch, 36.f * S, 138.f * S, 13.f, GreyTeal, false);

	{
		const float X0 = 153.f * S;
		const float Y0 = 114.f * S;
		const float X1 = 306.f * S;
		const float Y1 = 145.f * S;
		ReturnButton = FBox2D(FVector2D(X0, Y0), FVector2D(X1, Y1));
		DrawRoundedRect(this, X0, Y0, X1 - X0, Y1 - Y0, 8.f * S,
			StrictlyInside(MousePosition, X0, Y0, X1, Y1) ? Cream : Mint);
		DrawLine(167.f * S, 129.f * S, 172.f * S, 124.f * S, PanelColor, 2.f * S);
		DrawLine(167.f * S, 129.f * S, 172.f * S, 134.f * S, PanelColor, 2.f * S);
		DrawLabel(UiText(bSpecial ? 59 : 60, Language), 239.f * S, 129.f * S, 16.f, PanelColor, true);
	}

	if (!L.Tour.IsEmpty())
	{
		LinkURL = L.Tour;
		LinkURL += bGreek ? TEXT("?language=el") : TEXT("?language=en");
		DrawButton(EMenuAction::OpenLink, 36.f * S, 20.f * S + (Base - 2.f) * S, 270.f * S, 30.f * S,
			UiText(63, Language), Orange, Cream, PanelColor, 16.f);
		DrawLabel(UiText(64, Language), 36.f * S, 20.f * S + (Base + 43.f) * S, 12.f, GreyTeal, false);
	}
}

void ACityHUD::DrawTitlePanel()
{
	const float S = UiScale;
	// 192 wide, or wider when the name needs it (in a wider typeface than ours).
	const float Needed = FMath::Max(MeasureLabel(UiText(0, Language), 23.f), MeasureLabel(UiText(2, Language), 13.f));
	DrawPanel(20.f * S, 20.f * S, FMath::Max(192.f * S, 78.f * S + Needed), 60.f * S);
	// The emblem: half a wave over a base line and three dashes.
	for (int32 I = 0; I < 20; ++I)
	{
		const float X0 = 36.f * S + 1.65f * S * static_cast<float>(I);
		const float X1 = 36.f * S + 1.65f * S * static_cast<float>(I + 1);
		const float Y0 = 49.f * S - 10.f * S * static_cast<float>(std::sin(I * Pi / 20.0));
		const float Y1 = 49.f * S - 10.f * S * static_cast<float>(std::sin((I + 1) * Pi / 20.0));
		DrawLine(X0, Y0, X1, Y1, Mint, 2.f * S);
	}
	DrawRect(Cream, 36.f * S, 49.f * S, 33.f * S, 2.f * S);
	for (const float D : {0.f, 12.f, 24.f})
	{
		DrawRect(Mint, 36.f * S + D * S, 56.f * S, 9.f * S, 2.f * S);
	}
	DrawLabel(UiText(0, Language), 82.f * S, 41.f * S, 23.f, Cream, false);
	DrawLabel(UiText(2, Language), 82.f * S, 63.f * S, 13.f, Mint, false);
}

void ACityHUD::DrawCompass(const ACityCamera& Pawn, float W)
{
	const float S = UiScale;
	const FVector2D C(W - 47.f * S, 47.f * S);
	const float Yaw = Pawn.MapYaw * 0.0174532924f;
	const FVector2D North(-std::sin(Yaw), -std::cos(Yaw));
	DrawDisc(this, FVector2D(C.X, C.Y + 2.f * S), 28.f * S, ShadowColor);
	DrawDisc(this, C, 27.f * S, PanelColor);
	const FVector2D Tail = C - North * (13.0 * S);
	const FVector2D Tip = C + North * (9.0 * S);
	DrawLine(static_cast<float>(Tail.X), static_cast<float>(Tail.Y), static_cast<float>(C.X), static_cast<float>(C.Y),
		GreyTeal, 2.f * S);
	DrawLine(static_cast<float>(C.X), static_cast<float>(C.Y), static_cast<float>(Tip.X), static_cast<float>(Tip.Y),
		Orange, 3.f * S);
	DrawDisc(this, C, 2.f * S, Cream);
	const FVector2D Letter = C + North * (17.0 * S);
	static const FString N(TEXT("N"));
	DrawLabel(N, static_cast<float>(Letter.X), static_cast<float>(Letter.Y), 13.f, Cream, true);
}

float ACityHUD::DrawScaleBar(const ACityCamera& Pawn, float W, float B)
{
	const float S = UiScale;
	const double MetresPerPixel = 0.01 * static_cast<double>(Pawn.MapWidth) / static_cast<double>(W);
	// No width yet (before the first map frame): no scale to show.
	if (!(MetresPerPixel > 0.0) || !std::isfinite(MetresPerPixel))
	{
		return 0.f;
	}
	const double Target = 104.0 * static_cast<double>(S) * MetresPerPixel;
	const double Metres = ScaleBarMetres(Target);
	const float Length = static_cast<float>(Metres / MetresPerPixel);

	DrawPanel(20.f * S, B - 15.f * S, 76.f * S + Length, 31.f * S);
	DrawRect(Cream, 36.f * S, B + 2.f * S, Length, 1.6f * S);
	DrawRect(Cream, 36.f * S, B - 3.f * S, 1.6f * S, 6.f * S);
	DrawRect(Cream, 36.f * S + Length, B - 3.f * S, 1.6f * S, 6.f * S);

	LineScratch.Reset();
	AppendAscii(LineScratch, "%g", Metres);
	LineScratch += UiText(41, Language);
	DrawLabel(LineScratch, 47.f * S + Length, B, 13.f, Cream, false);
	return 20.f * S + 76.f * S + Length;
}

void ACityHUD::DrawHintBar(const ACityCamera& Pawn, bool bSpecialFocused, float W, float B, float Left, float Right)
{
	const float S = UiScale;
	// 590 wide around the line's middle, wider when the line needs it: at the
	// smallest scales the text stays at its least legible size while the bar
	// shrinks, and the Greek key names are long. 12 to spare on either side.
	// A grown bar moves into the room beside the scale bar rather than run into
	// the corner buttons; a key line longer than the room is left out, as on a
	// narrow window, but the tour's line (how to stop it) always shows.
	const float Mid = W / 2.f - 17.f * S;
	auto BarWidth = [this, S](const FString& Line)
	{ return FMath::Max(590.f * S, MeasureLabel(Line, 14.f) + 24.f * S); };
	auto DrawBar = [this, S, Mid, B, Left, Right](float BarW)
	{
		const float Centre = FMath::Max(FMath::Min(Mid, Right - BarW / 2.f), Left + BarW / 2.f);
		DrawPanel(Centre - BarW / 2.f, B - 16.f * S, BarW, 33.f * S);
		return Centre;
	};
	if (!Pawn.bTourActive)
	{
		const FString& Line = UiText(Pawn.bSelectionShown ? 58 : (bSpecialFocused ? 57 : 56), Language);
		const float BarW = BarWidth(Line);
		if (BarW > Right - Left)
		{
			return;
		}
		DrawLabel(Line, DrawBar(BarW), B, 14.f, Cream, true);
		return;
	}

	const ACityModel* City = Pawn.City;
	const int32 Count = City ? City->Landmarks.Num() : 0;
	const bool bFocused = City && City->Landmarks.IsValidIndex(Pawn.FocusedLandmark);
	LineScratch = UiText(53, Language);
	AppendAscii(LineScratch, "   %d / %d      ", Pawn.FocusedLandmark + 1, Count);
	if (bFocused)
	{
		const FCityLandmark& L = City->Landmarks[Pawn.FocusedLandmark];
		LineScratch += Language != 0 ? L.LocalName : L.Label;
	}
	else
	{
		LineScratch += UiText(0, Language);
	}
	LineScratch += TEXT("      ");
	LineScratch += UiText(55, Language);
	const float Centre = DrawBar(BarWidth(LineScratch));
	DrawLabel(LineScratch, Centre, B - 2.f * S, 14.f, Cream, true);

	const float Done = Pawn.TourStops.Num() > 0
		? static_cast<float>(FMath::Max(Pawn.TourIndex, 0)) / static_cast<float>(Pawn.TourStops.Num())
		: 0.f;
	DrawRect(Slate, Centre - 279.f * S, B + 11.f * S, 558.f * S, 2.f * S);
	DrawRect(Orange, Centre - 279.f * S, B + 11.f * S, 558.f * S * Done, 2.f * S);
}
