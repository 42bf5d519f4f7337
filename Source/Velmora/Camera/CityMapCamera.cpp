// The map camera: the per-frame easing and flights toward the targets that
// every camera operation sets, the overview, landmark focus and sub-views.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/DemoCity.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

// Carries the map view from a current pose (the Map fields) to a wanted one (the Target fields).
// Overview, focus, sub-view and return write the targets and may start a flight, which snapshots
// the current pose; the per-frame update below then limits the targets, moves the current pose and
// places pawn and lens. FlightDuration above 0 is what marks a running flight. Leaving the free
// view saves its pose, which the return from a special landmark uses once.
void ACityCamera::UpdateMapCamera(float Weight, float DeltaSeconds)
{
	if (!City)
	{
		return;
	}
	const double North = City->NorthExtent;
	const double East = City->EastExtent;

	// 1. Keep the target inside the city area and its width within reason.
	TargetFocus.X = FMath::Max(FMath::Min(TargetFocus.X, North), -North);
	TargetFocus.Y = FMath::Max(FMath::Min(TargetFocus.Y, East), -East);
	const float WidestView = static_cast<float>(std::sqrt(North * North + East * East) * 4.1);
	// The floor is applied last, so it wins even over a smaller WidestView, and the width is never
	// 0 where it divides below.
	TargetWidth = FMath::Max(FMath::Min(TargetWidth, WidestView), 1600.f);

	// 2. Stand the focus on the terrain, lifted toward a focused landmark.
	if (City->TerrainSamples.Num() > 0)
	{
		double Lift = 0.0;
		if (City->Landmarks.IsValidIndex(FocusedLandmark))
		{
			const FVector& Anchor = City->Landmarks[FocusedLandmark].Anchor;
			const double D = HorizontalDist(Anchor, TargetFocus);
			const ELandmarkKind Kind = LandmarkKind(FocusedLandmark);
			if (Kind != ELandmarkKind::None)
			{
				// Full lift up to 1/W from the anchor, none beyond twice that. For the ClockTower
				// at D = 7800, 2 - 1.5 gives half of PartLift.
				const double W = (Kind == ELandmarkKind::Fortress || Kind == ELandmarkKind::HistoricQuarter)
					? 1.0 / 13500.0 : 1.0 / 5200.0;
				Lift = FMath::Clamp(2.0 - D * W, 0.0, 1.0) * PartLift;
			}
			else
			{
				const double U = FMath::Clamp(1.0 - D / TargetWidth, 0.0, 1.0);
				Lift = (Anchor.Z - City->TerrainHeight(Anchor)) * 0.55 * U;
			}
		}
		// Rebuilt every frame, so on terrain any Z that a caller put into TargetFocus is replaced
		// here.
		TargetFocus.Z = City->TerrainHeight(TargetFocus) + Lift;
		City->SetFineDetailsHidden(MapWidth > 145000.f);
	}

	// The start pose of a flight is fixed but the targets are read live, so a target changed on
	// the way bends the path instead of causing a jump at the end.
	if (FlightDuration > 0.f)
	{
		// 3. Timed flight.
		FlightTime = FMath::Min(FlightTime + DeltaSeconds, FlightDuration);
		float S;
		if (FlightTime < 0.f)
		{
			S = 0.f;
		}
		else if (FlightTime >= FlightDuration)
		{
			S = 1.f;
		}
		else
		{
			const float T = FlightTime / FlightDuration;
			S = T * T * (3.f - 2.f * T);
		}

		MapWidth = FlightFromWidth + (TargetWidth - FlightFromWidth) * S;
		float K = S;
		// Zooming geometrically keeps the apparent speed even; the focus moves
		// in step with the zoom. Widths are positive whenever the map has run
		// once; a flight from a zero width stays linear rather than divide by it.
		if (FMath::Abs(TargetWidth - FlightFromWidth) > 1.f && FlightFromWidth > 0.f && TargetWidth > 0.f)
		{
			MapWidth = FlightFromWidth * std::pow(TargetWidth / FlightFromWidth, S);
			// K is the share of the width change already made. From 40000 to 10000 at S = 0.5 the
			// width is 20000, so the focus has covered two thirds of its way.
			K = (MapWidth - FlightFromWidth) / (TargetWidth - FlightFromWidth);
		}
		if (FlightArc > 1.f)
		{
			// The exponent is 0 at both ends and 1 halfway, so the view widens by the full
			// FlightArc in mid-flight and still lands on the target width.
			MapWidth *= std::pow(FlightArc, 4.f * S * (1.f - S));
			K = S;
		}

		MapFocus = FlightFromFocus + (TargetFocus - FlightFromFocus) * static_cast<double>(K);
		MapPitch = FlightFromPitch + (TargetPitch - FlightFromPitch) * S;
		MapYaw = FlightFromYaw + DeltaAngleDegrees(FlightFromYaw, TargetYaw) * S;

		if (FlightTime >= FlightDuration)
		{
			FlightDuration = 0.f;
		}
	}
	else
	{
		// 4. Ease toward the targets.
		MapFocus += (TargetFocus - MapFocus) * static_cast<double>(Weight);
		MapPitch += (TargetPitch - MapPitch) * Weight;
		MapYaw += DeltaAngleDegrees(MapYaw, TargetYaw) * Weight;
		MapWidth += (TargetWidth - MapWidth) * Weight;
	}

	// 5. Place the pawn (its root is the camera). The distance only keeps the
	// city between the clip planes of the orthographic view.
	const FRotator Rotation(-MapPitch, MapYaw, 0.f);
	const double Distance = FMath::Max(FMath::Min(MapWidth * 1.08, 650000.0), 110000.0);
	SetActorLocationAndRotation(MapFocus - Rotation.Vector() * Distance, Rotation);

	// 6. Zoom.
	Lens->SetOrthoWidth(MapWidth);

	// 7. Bloom only in a close view near the mill.
	double E = 24000.0;
	for (const FCityLandmark& Landmark : City->Landmarks)
	{
		if (FCString::Stricmp(*Landmark.OSMId, TEXT(VELMORA_ID_MILL)) == 0)
		{
			E = HorizontalDist(Landmark.Anchor, MapFocus);
			break;
		}
	}
	// Taking the larger value demands both a narrow view and a near mill. If no landmark matches,
	// E stays 24000 and the bloom is 0.
	const float F = FMath::Max(MapWidth, static_cast<float>(E));
	float G;
	if (F < 6000.f)
	{
		G = 0.f;
	}
	else if (F >= 24000.f)
	{
		G = 0.38f;
	}
	else
	{
		const float X = F - 6000.f;
		// A smooth step from 0 to 0.38 between 6000 and 24000, meeting both constant branches. At
		// F = 15000, X is 9000 and G is 0.19, half the bloom.
		G = (3.5185184e-9f - X * 1.303155e-13f) * X * X;
	}
	Lens->PostProcessSettings.bOverride_BloomIntensity = true;
	Lens->PostProcessSettings.BloomIntensity = 0.38f - G;
	Lens->PostProcessSettings.bOverride_BloomThreshold = true;
	Lens->PostProcessSettings.BloomThreshold = 1.f;
}

// Copies the current pose, not the targets, so callers may set targets before or after, and a
// flight begun during another continues from where the view is. FlightArc is reset, so a wider arc
// has to be set after this call.
void ACityCamera::BeginFlight(float Duration)
{
	FlightFromFocus = MapFocus;
	FlightFromWidth = MapWidth;
	FlightFromPitch = MapPitch;
	FlightFromYaw = MapYaw;
	FlightDuration = Duration;
	FlightTime = 0.f;
	FlightArc = 1.f;
}

void ACityCamera::Overview()
{
	if (!bCityLoaded)
	{
		return;
	}
	// Tested before the focus is cleared below. At rest and away from a special landmark no flight
	// starts, and the per-frame easing covers the way.
	if (FocusedLandmarkKind() != ELandmarkKind::None || FlightDuration > 0.f)
	{
		BeginFlight(1.7f);
	}
	bSavedPose = false;
	LandmarkPart = -1;
	FocusedLandmark = -1;
	const double North = City ? City->NorthExtent : 0.0;
	const double East = City ? City->EastExtent : 0.0;
	TargetFocus = FVector(0.0, 0.0, 0.0);
	TargetPitch = 48.f;
	TargetYaw = 22.f;
	TargetWidth = static_cast<float>(East * 2.03);

	if (City && City->TerrainSamples.Num() > 0)
	{
		float Aspect = 1.6f;
		// On failure Aspect is left alone, so 1.6 stands.
		GetViewportAspect(Aspect);
		TargetPitch = 39.f;
		TargetYaw = 30.f;
		TargetWidth = static_cast<float>(FMath::Max(Aspect * North * 0.99, East * 1.78));
		TargetFocus = FVector(-0.1 * North, -0.1 * East, 0.0);
	}
}

void ACityCamera::FocusLandmark(int32 Index)
{
	if (!bCityLoaded || !City || !City->Landmarks.IsValidIndex(Index))
	{
		return;
	}
	// Stepping from one landmark to another keeps the pose from before the first, and a pose in
	// mid-flight is not stored.
	if (FocusedLandmark == -1 && !(FlightDuration > 0.f))
	{
		SavedFocus = MapFocus;
		SavedWidth = MapWidth;
		SavedPitch = MapPitch;
		SavedYaw = MapYaw;
		bSavedPose = true;
	}
	// Must be read before FocusedLandmark changes, because it decides whether leaving the old view
	// needs a flight.
	const ELandmarkKind PreviousKind = FocusedLandmarkKind();
	FocusedLandmark = Index;

	if (LandmarkKind(Index) != ELandmarkKind::None)
	{
		ViewLandmarkPart(0);
	}
	else
	{
		if (PreviousKind != ELandmarkKind::None || FlightDuration > 0.f)
		{
			BeginFlight(1.45f);
		}
		const FCityLandmark& Landmark = City->Landmarks[Index];
		LandmarkPart = -1;
		const double H = City->TerrainHeight(Landmark.Anchor);
		TargetFocus = Landmark.Anchor;
		// The same 55 percent of the height above ground that the update computes at the anchor:
		// ground 1000 and anchor 5000 give 3200.
		TargetFocus.Z = H + (Landmark.Anchor.Z - H) * 0.55;
		TargetWidth = Landmark.ViewWidth;
		TargetYaw = -27.f;
		TargetPitch = 39.f;
	}

	BroadcastPlace(City->Landmarks[Index]);
}

// Needs a focused special landmark and a part from 0 to 2; otherwise it changes nothing and
// returns 0. The result is the wanted width in cm, before the update's limits.
float ACityCamera::ViewLandmarkPart(int32 Part)
{
	const ELandmarkKind Kind = FocusedLandmarkKind();
	if (Kind == ELandmarkKind::None || Part < 0 || Part > 2)
	{
		return 0.f;
	}
	LandmarkPart = Part;
	const FLandmarkPartView& View = GetLandmarkPartView(Kind, Part);

	BeginFlight(MapWidth > 16000.f ? 1.8f : 1.05f);

	double OffsetX = View.OffsetX;
	double OffsetY = View.OffsetY;
	if (Kind == ELandmarkKind::Mill)
	{
		// The mill's offsets are measured in the frame of its buildings, turned by -20 degrees.
		const double Angle = FMath::DegreesToRadians(-20.0);
		// Both results need both old offsets, hence the temporaries. The Courtyard's (-9, 4)
		// becomes about (-7.09, 6.84).
		const double X = OffsetX * std::cos(Angle) - OffsetY * std::sin(Angle);
		const double Y = OffsetX * std::sin(Angle) + OffsetY * std::cos(Angle);
		OffsetX = X;
		OffsetY = Y;
	}
	const FVector& Anchor = City->Landmarks[FocusedLandmark].Anchor;
	TargetFocus = Anchor + FVector(OffsetX, OffsetY, 0.0) * 100.0;
	PartLift = View.Lift * 100.f;

	float M = 1.f;
	float Aspect = 0.f;
	if (GetViewportAspect(Aspect))
	{
		// Beyond an aspect of about 1.78 the width grows in proportion, which keeps the visible
		// height constant. An aspect of 2.4 gives 1.35; a narrower or unknown one keeps the
		// table's width.
		M = FMath::Max(1.f, Aspect * 0.561797738f);
	}
	TargetWidth = View.Width * 100.f * M;
	TargetPitch = View.Pitch;
	TargetYaw = View.Yaw;
	return TargetWidth;
}

// Only a special landmark with a saved pose flies back to it; a plain landmark leads to the
// overview.
void ACityCamera::ReturnFromLandmark()
{
	if (FocusedLandmarkKind() == ELandmarkKind::None || !bSavedPose)
	{
		Overview();
		return;
	}
	BeginFlight(1.7f);
	TargetFocus = SavedFocus;
	TargetWidth = SavedWidth;
	TargetPitch = SavedPitch;
	TargetYaw = SavedYaw;
	LandmarkPart = -1;
	FocusedLandmark = -1;
	bSavedPose = false;
}

ELandmarkKind ACityCamera::LandmarkKind(int32 Index) const
{
	if (!City || !City->Landmarks.IsValidIndex(Index))
	{
		return ELandmarkKind::None;
	}
	const FString& Id = City->Landmarks[Index].OSMId;
	// The city's identifiers come in the order Mill, Fortress, ClockTower, HistoricQuarter.
	static_assert(VelmoraDemoCity::SpecialIdCount == 4);
	for (int32 I = 0; I < VelmoraDemoCity::SpecialIdCount; ++I)
	{
		if (FCString::Stricmp(*Id, VelmoraDemoCity::SpecialIds16[I]) == 0)
		{
			// The position in the identifier list plus one is the enum value, so index 2 yields
			// ClockTower. Reordering either side breaks this, and the assertion checks only the
			// count.
			return static_cast<ELandmarkKind>(I + 1);
		}
	}
	return ELandmarkKind::None;
}

ELandmarkKind ACityCamera::FocusedLandmarkKind() const
{
	return LandmarkKind(FocusedLandmark);
}

const FLandmarkPartView& ACityCamera::GetLandmarkPartView(ELandmarkKind Kind, int32 Part)
{
	// Rows follow the enum from Mill on. The table is static, so the returned reference stays
	// valid.
	static const FLandmarkPartView Views[4][3] = {
		{
			{TEXT("Courtyard"), -9.f, 4.f, 4.5f, 80.f, 29.f, -53.f},
			{TEXT("Mill hall"), -4.f, 5.f, 5.35f, 50.f, 20.f, -40.f},
			{TEXT("Market"), -15.f, 27.f, 4.5f, 38.f, 29.f, 21.f},
		},
		{
			{TEXT("Fortress"), -24.f, -5.f, 2.f, 340.f, 46.f, 67.f},
			{TEXT("Citadel"), 70.f, 17.f, 7.f, 94.f, 43.f, -58.f},
			{TEXT("Gate"), -60.f, -12.f, 5.f, 43.f, 33.f, 12.f},
		},
		{
			{TEXT("Tower"), 0.f, 0.f, 13.f, 62.f, 23.f, 43.f},
			{TEXT("Dials"), 0.f, 0.f, 24.4f, 22.f, 17.f, 132.f},
			{TEXT("Rampart"), 5.f, -4.f, 9.f, 107.f, 33.f, -65.f},
		},
		{
			{TEXT("Quarter"), -40.f, -10.f, 3.f, 380.f, 42.f, 25.f},
			{TEXT("Lanes"), -30.f, 20.f, 4.f, 60.f, 28.f, 60.f},
			{TEXT("Churches"), -103.f, 2.f, 6.f, 62.f, 30.f, 150.f},
		},
	};
	int32 Row = 0;
	switch (Kind)
	{
	case ELandmarkKind::Fortress: Row = 1; break;
	case ELandmarkKind::ClockTower: Row = 2; break;
	case ELandmarkKind::HistoricQuarter: Row = 3; break;
	// None lands here too and reads the Mill's row, so a caller that must tell them apart checks
	// the kind first.
	default: Row = 0; break;
	}
	// Every caller passes 0, 1 or 2; anything else reads the first view rather than past the table.
	const int32 Column = (Part >= 0 && Part <= 2) ? Part : 0;
	return Views[Row][Column];
}

FString ACityCamera::LandmarkPartLabel(int32 Part) const
{
	if (Part < 0 || Part > 2)
	{
		return FString();
	}
	return GetLandmarkPartView(FocusedLandmarkKind(), Part).Name;
}

void ACityCamera::BroadcastPlace(const FCityLandmark& Place)
{
	// The argument can be an element of City->Landmarks; the copy stays valid even if a listener
	// changes that array.
	const FCityLandmark Copy = Place;
	OnPlaceSelected.Broadcast(Copy);
}
