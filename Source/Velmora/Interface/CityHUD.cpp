// The interface frame: the scale, the click records, the screen of the
// running activity or the map with its pins and parking signs.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Text.h"
#include "Engine/Framework/Engine.h"
#include "Engine/Framework/Canvas.h"
#include "Engine/Framework/PlayerController.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Interface/CityTexts.h"

#include <cmath>

using namespace CityPalette;

namespace
{
	// Stands in for a hidden pin so that its slot in PinHeads and PinAnchors stays filled. Being
	// negative, it fails the range test in DrawPins, and it lies too far from the canvas to push a
	// neighbour's head aside.
	const FVector2D HiddenPin(-100.0, -100.0);
	constexpr double Pi = 3.14159265358979323846;

	// Decimal pin numbers, made once: a frame draws them without building text.
	const FString& PinNumber(int32 Number)
	{
		static FString Numbers[100];
		if (Number < 0 || Number >= 100)
		{
			// Numbers outside 0 to 99 share this one string, so the returned reference holds its
			// text only until the next such call.
			static FString Scratch;
			Scratch = FString::FromInt(Number);
			return Scratch;
		}
		// An empty entry means "not made yet"; FromInt never yields an empty string, so each
		// number is built once.
		if (Numbers[Number].IsEmpty())
		{
			Numbers[Number] = FString::FromInt(Number);
		}
		return Numbers[Number];
	}

	// Whether landmark Index's pin gives way to the focused view: the fortress and
	// the clock tower hide each other's pins close up, the mill and the quarter
	// theirs while a special landmark is shown or a flight runs.
	bool IsPinHidden(const ACityCamera& Pawn, int32 Index, ELandmarkKind FocusedKind)
	{
		const ELandmarkKind Kind = Pawn.LandmarkKind(Index);
		if (Kind == ELandmarkKind::Fortress || Kind == ELandmarkKind::ClockTower)
		{
			// The focused landmark's own pin goes as well: with the fortress focused and a map
			// width of 40000, both the fortress and the clock tower lose their pins.
			return (FocusedKind == ELandmarkKind::Fortress || FocusedKind == ELandmarkKind::ClockTower)
				&& Pawn.MapWidth < 50000.f;
		}
		if (Kind == ELandmarkKind::Mill || Kind == ELandmarkKind::HistoricQuarter)
		{
			return Pawn.MapWidth < 30000.f && (FocusedKind != ELandmarkKind::None || Pawn.FlightDuration > 0.f);
		}
		return false;
	}
}

ACityHUD::ACityHUD(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
}

// Sets the scale and the per-frame input state first, because the drawing methods read them from
// fields, then draws one screen. What it leaves in Buttons, PinHeads and the other click regions
// is what HandleClick tests afterwards.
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
	// The tighter side decides, within 0.68 to 2.5: 1920 x 1080 gives min(1.333, 1.2) = 1.2, while
	// 800 x 600 gives 0.556 and is raised to 0.68.
	UiScale = FMath::Max(FMath::Min(FMath::Min(SizeX * (1.f / 1440.f), SizeY * (1.f / 900.f)), 2.5f), 0.68f);

	if (!Pawn->bCityLoaded)
	{
		DrawLabel(TEXT("City data missing. Check Content/City and M_City."), SizeX / 2.f, SizeY / 2.f, 24.f, Cream, true);
		return;
	}

	// Off the canvas until the controller reports a position, so no button or sign lights up
	// without a mouse.
	MousePosition = FVector2D(-100.0, -100.0);
	if (const APlayerController* Controller = GetOwningPlayerController())
	{
		float MouseX = 0.f;
		float MouseY = 0.f;
		if (Controller->GetMousePosition(MouseX, MouseY))
		{
			MousePosition = FVector2D(MouseX, MouseY);
		}
	}

	// Has to be emptied before any button is drawn: DrawButton compares SelectedButton with the
	// count so far, so a selection of 2 lights the third button of the frame. With -1 the mouse
	// decides instead.
	Buttons.Reset();
	Language = Pawn->bGreek ? 1 : 0;
	SelectedButton = Pawn->bSelectionShown ? Pawn->MenuSelection : -1;

	if (Pawn->bTechnicianActive || Pawn->bFlyOverActive || Pawn->bRideActive || Pawn->bMenuShown)
	{
		// These screens show no map markers, so the regions left by the last map frame are
		// dropped. A ForceInit box is invalid, which the click test treats as holding nothing.
		PinHeads.Reset();
		PinAnchors.Reset();
		PartButtons.Reset();
		ReturnButton = FBox2D(ForceInit);
		CompanionButton = FBox2D(ForceInit);
		if (Pawn->bTechnicianActive)
		{
			DrawDriveScreen(SizeX, SizeY);
		}
		else if (Pawn->bFlyOverActive)
		{
			DrawFlyOverScreen(SizeX, SizeY);
		}
		else if (Pawn->bRideActive)
		{
			DrawRideScreen(SizeX, SizeY);
		}
		else
		{
			DrawMenu(SizeX, SizeY);
		}
	}
	else
	{
		// The signs lie under the pins, which take clicks; a tooltip lies over
		// every marker, opaque, so no pin or sign covers or shows through the name it shows.
		PlacePinHeads(*Pawn, SizeX, SizeY);
		// Needs this frame's pin heads, since a sign under a hovered pin must not count as
		// hovered.
		const int32 HoveredPlace = DrawParkingSigns(*Pawn, SizeX, SizeY);
		DrawPins(*Pawn, SizeX, SizeY);
		DrawMarkerTooltip(*Pawn, SizeX, SizeY, HoveredPlace);
		DrawMapPanels(SizeX, SizeY);
	}

	if (Pawn->bCreditsShown)
	{
		DrawCredits(SizeX, SizeY);
	}
}

// Places the heads greedily in landmark order: a head once placed stays, and later ones move
// around it. Every landmark adds exactly one entry to both arrays, so an index means the same
// landmark in PinHeads, PinAnchors and City->Landmarks.
void ACityHUD::PlacePinHeads(const ACityCamera& Pawn, float W, float H)
{
	const float S = UiScale;
	PinHeads.Reset();
	PinAnchors.Reset();
	const ACityModel* City = Pawn.City;
	if (!City)
	{
		return;
	}
	const ELandmarkKind FocusedKind = Pawn.FocusedLandmarkKind();
	const double MinX = 14.0 * S;
	const double MaxX = W - 14.0 * S;
	const double MinY = 14.0 * S;
	// The same lower limit as in DrawPins and DrawMarkerTooltip; a head placed below theirs would
	// take up room without being drawn.
	const double MaxY = H - 42.0 * S;
	const double Apart = 30.0 * S;

	for (int32 Index = 0; Index < City->Landmarks.Num(); ++Index)
	{
		const FVector Projected = Project(City->Landmarks[Index].Anchor, true);
		const FVector2D Anchor(Projected.X, Projected.Y);
		if (IsPinHidden(Pawn, Index, FocusedKind))
		{
			PinAnchors.Add(HiddenPin);
			PinHeads.Add(HiddenPin);
			continue;
		}
		PinAnchors.Add(Anchor);

		// Kept when all 48 candidates fail, as for a landmark far outside the view. Such a head
		// may overlap another, or lie off the canvas, where DrawPins skips it.
		const FVector2D Default(Anchor.X, Anchor.Y - 22.0 * S);
		FVector2D Head = Default;
		for (int32 Candidate = 0; Candidate < 48; ++Candidate)
		{
			// 0 straight above, then right and left of it in 30 degree steps;
			// every twelve candidates the ring grows by 18s.
			const int32 Step = (Candidate + 1) / 2;
			// Candidates 1 and 2 give +30 and -30 degrees, and 11 gives 180, straight below. The
			// angle runs on into the next ring: 12 is -180 at radius 40s, and 23 is 360, straight
			// above again. The four radii are 22s, 40s, 58s and 76s.
			const double Degrees = (Candidate % 2 == 1 ? 1.0 : -1.0) * 30.0 * Step;
			const double Angle = Degrees * (Pi / 180.0);
			const double Radius = (22.0 + 18.0 * (Candidate / 12)) * S;
			// The angle is measured from straight up, and y grows downwards: hence sine for x and
			// a subtracted cosine for y.
			const FVector2D Point(Anchor.X + Radius * std::sin(Angle), Anchor.Y - Radius * std::cos(Angle));
			if (Point.X < MinX || Point.X > MaxX || Point.Y < MinY || Point.Y > MaxY)
			{
				continue;
			}
			bool bClear = true;
			for (const FVector2D& Other : PinHeads)
			{
				const double DX = Point.X - Other.X;
				const double DY = Point.Y - Other.Y;
				// A resting pin reaches about 11.9s with its rim, so two heads 30s apart keep a
				// gap of about 6s.
				if (std::sqrt(DX * DX + DY * DY) < Apart)
				{
					bClear = false;
					break;
				}
			}
			if (bClear)
			{
				Head = Point;
				break;
			}
		}
		PinHeads.Add(Head);
	}
}

void ACityHUD::DrawPins(const ACityCamera& Pawn, float W, float H)
{
	const ACityModel* City = Pawn.City;
	if (!City)
	{
		return;
	}
	const float S = UiScale;
	const int32 Hovered = PinAt(MousePosition);
	const int32 Focused = Pawn.FocusedLandmark;

	for (int32 Index = 0; Index < PinHeads.Num(); ++Index)
	{
		const FVector2D P = PinHeads[Index];
		// Written as a negated "inside" test so that a NaN coordinate is skipped too.
		if (!(P.X >= 0.0 && P.X <= W && P.Y >= 0.0 && P.Y <= H - 42.0 * S))
		{
			continue;
		}
		const FVector2D A = PinAnchors[Index];
		const bool bFocused = Index == Focused;
		const bool bHovered = Index == Hovered;
		const FLinearColor& C = bFocused ? Orange : (bHovered ? Mint : Cream);
		const float R = (bFocused || bHovered) ? 13.f * S : 10.5f * S;
		const FCityLandmark& Landmark = City->Landmarks[Index];

		DrawLine(static_cast<float>(P.X), static_cast<float>(P.Y), static_cast<float>(A.X), static_cast<float>(A.Y),
			PanelColor, 2.f * S);
		DrawDisc(this, A, 3.f * S, PanelColor);
		DrawDisc(this, A, 1.6f * S, C);

		if (bFocused)
		{
			// Four short arcs around the landmark on the ground, their radius
			// following its view width.
			const double Ring = 0.14 * Landmark.ViewWidth;
			for (int32 Quarter = 0; Quarter < 4; ++Quarter)
			{
				FVector Previous;
				for (int32 J = 0; J <= 14; ++J)
				{
					// Fifteen points from -0.308 to +0.308 radians, an arc of about 35 degrees
					// centred on each ground axis. They are projected one by one, so the ring
					// follows the perspective.
					const double Angle = (J - 7) * 0.044 + Quarter * (Pi / 2.0);
					const FVector Ground = Landmark.Anchor + FVector(std::cos(Angle), std::sin(Angle), 0.0) * Ring;
					const FVector Point = Project(Ground, true);
					// The first point has no predecessor; Previous is not set until the end of
					// this pass.
					if (J > 0)
					{
						DrawLine(static_cast<float>(Previous.X), static_cast<float>(Previous.Y),
							static_cast<float>(Point.X), static_cast<float>(Point.Y), Orange, 2.4f * S);
					}
					Previous = Point;
				}
			}
		}

		DrawDisc(this, FVector2D(P.X, P.Y + 1.5 * S), R + 2.2f * S, ShadowColor);
		// A resting pin is a dark disc with a cream rim, a hovered one is mint throughout, and the
		// focused one is orange with a dark rim.
		DrawDisc(this, P, R + 1.4f * S, bFocused ? PanelColor : C);
		DrawDisc(this, P, R, (bFocused || bHovered) ? C : PanelColor);
		DrawLabel(PinNumber(Index + 1), static_cast<float>(P.X), static_cast<float>(P.Y), 16.f,
			(bFocused || bHovered) ? PanelColor : Cream, true);
	}
}

int32 ACityHUD::DrawParkingSigns(const ACityCamera& Pawn, float W, float H)
{
	const ACityModel* City = Pawn.City;
	if (!Pawn.bShowParking || !City || City->Parking.Num() == 0)
	{
		return -1;
	}
	const float S = UiScale;
	const bool bPinHovered = PinAt(MousePosition) != -1;
	int32 HoveredPlace = -1;
	for (int32 Index = 0; Index < City->Parking.Num(); ++Index)
	{
		const FVector Projected = Project(City->Parking[Index].Location, true);
		const float SX = static_cast<float>(Projected.X);
		const float SY = static_cast<float>(Projected.Y);
		if (!(SX >= 12.f * S && SX <= W - 12.f * S && SY >= 12.f * S && SY <= H - 54.f * S))
		{
			continue;
		}
		DrawRoundedRect(this, SX - 10.f * S, SY - 9.f * S, 20.f * S, 20.f * S, 5.f * S, ShadowColor);
		DrawRoundedRect(this, SX - 9.f * S, SY - 9.f * S, 18.f * S, 18.f * S, 4.f * S, Cream);
		DrawRoundedRect(this, SX - 8.f * S, SY - 8.f * S, 16.f * S, 16.f * S, 3.f * S, SignBlue);
		static const FString Letter(TEXT("P"));
		DrawLabel(Letter, SX, SY, 18.f, Cream, true);
		const double DX = MousePosition.X - SX;
		const double DY = MousePosition.Y - SY;
		if (!bPinHovered && std::sqrt(DX * DX + DY * DY) < 11.0 * S)
		{
			// Later signs overwrite earlier ones, matching the drawing order: where two overlap,
			// the one on top is reported.
			HoveredPlace = Index;
		}
	}
	return HoveredPlace;
}

void ACityHUD::DrawMarkerTooltip(const ACityCamera& Pawn, float W, float H, int32 HoveredPlace)
{
	const ACityModel* City = Pawn.City;
	if (!City)
	{
		return;
	}
	const float S = UiScale;
	const int32 Hovered = PinAt(MousePosition);
	if (City->Landmarks.IsValidIndex(Hovered) && PinHeads.IsValidIndex(Hovered))
	{
		// Only a drawn pin has a tooltip; a focused one shows its name in the landmark panel.
		const FVector2D P = PinHeads[Hovered];
		// The range test matters even for a pin that PinAt returned: a mouse without a position
		// lies at (-100, -100), exactly where hidden pins are kept.
		if (Hovered == Pawn.FocusedLandmark || !(P.X >= 0.0 && P.X <= W && P.Y >= 0.0 && P.Y <= H - 42.0 * S))
		{
			return;
		}
		const FCityLandmark& Landmark = City->Landmarks[Hovered];
		const FString& Name = Language != 0 ? Landmark.LocalName : Landmark.Label;
		const float Size = Language != 0 ? 13.f : 16.f;
		// 200 wide, or wider for a long name (8 to spare on either side); it
		// turns to the left of the head when it would reach the right edge.
		const float BoxW = FMath::Max(200.f * S, MeasureLabel(Name, Size) + 16.f * S);
		// With a scale of 1, a canvas 1440 wide and a 200 box, a head at x = 1300 would need 1522,
		// so the box starts at 1300 - 18 - 200 = 1082.
		const float X = static_cast<float>(P.X + BoxW + 22.0 * S > W ? P.X - 18.0 * S - BoxW : P.X + 18.0 * S);
		// Keeps the top edge of the box at least 3s below the top of the canvas.
		const float Y = FMath::Max(static_cast<float>(P.Y), 17.f * S);
		DrawRoundedRect(this, X, Y - 14.f * S, BoxW, 28.f * S, 8.f * S, OpaquePanelColor);
		DrawLabel(Name, X + BoxW / 2.f, Y, Size, Cream, true);
		return;
	}
	if (!City->Parking.IsValidIndex(HoveredPlace))
	{
		return;
	}
	const FCityParking& Place = City->Parking[HoveredPlace];
	const FVector Projected = Project(Place.Location, true);
	const float SX = static_cast<float>(Projected.X);
	const float SY = static_cast<float>(Projected.Y);
	// Detail is a reference and LabelScratch is handed over as storage, so LabelScratch must not
	// be refilled before Detail is drawn below.
	const FString& Detail = LocalizeLabel(Place.Detail, Language != 0, LabelScratch);
	// 230 wide, or wider for a long name or detail, as the pin's tooltip.
	const float Widest = FMath::Max(MeasureLabel(Place.Name, 16.f), MeasureLabel(Detail, 13.f));
	const float BoxW = FMath::Max(230.f * S, Widest + 16.f * S);
	const float X = SX + BoxW + 20.f * S > W ? SX - 16.f * S - BoxW : SX + 16.f * S;
	const float Y = FMath::Max(SY - 22.f * S, 6.f * S);
	DrawRoundedRect(this, X, Y, BoxW, 44.f * S, 8.f * S, OpaquePanelColor);
	DrawLabel(Place.Name, X + BoxW / 2.f, Y + 14.f * S, 16.f, Cream, true);
	DrawLabel(Detail, X + BoxW / 2.f, Y + 31.f * S, 13.f, GreyTeal, true);
}

// Tries all heads within 22s first, and the anchors within 11s only when no head is hit: 20s from
// one head beats 3s from another pin's anchor. Drawing and clicking both ask here, so the
// highlighted pin is the one a click focuses.
int32 ACityHUD::PinAt(const FVector2D& Point) const
{
	const double S = UiScale;
	const TArray<FVector2D>* Lists[2] = {&PinHeads, &PinAnchors};
	const double Radii[2] = {22.0 * S, 11.0 * S};
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		double Best = Radii[Pass];
		int32 Result = -1;
		const TArray<FVector2D>& List = *Lists[Pass];
		for (int32 Index = 0; Index < List.Num(); ++Index)
		{
			const double DX = List[Index].X - Point.X;
			const double DY = List[Index].Y - Point.Y;
			const double Distance = std::sqrt(DX * DX + DY * DY);
			// Best starts as the reach and shrinks with each hit, so the nearest entry wins; at
			// equal distance the lower index stays.
			if (Distance < Best)
			{
				Best = Distance;
				Result = Index;
			}
		}
		if (Result != -1)
		{
			return Result;
		}
	}
	return -1;
}

FVector2D ACityHUD::PinLocation(int32 Index) const
{
	// A hidden pin and an invalid index give the same point, so the caller cannot tell them apart.
	return PinHeads.IsValidIndex(Index) ? PinHeads[Index] : HiddenPin;
}

FVector2D ACityHUD::PartButtonCenter(int32 Index) const
{
	if (!PartButtons.IsValidIndex(Index))
	{
		// Outside the canvas, so it cannot be mistaken for the centre of a drawn button.
		return FVector2D(-1.0, -1.0);
	}
	const FBox2D& Box = PartButtons[Index];
	return FVector2D((Box.Min.X + Box.Max.X) / 2.0, (Box.Min.Y + Box.Max.Y) / 2.0);
}
