// The landmark tour: stops in landmark order, flights between them, the dwell, the end on the overview.
// The dwell itself counts down in the map frame (CityCamera.cpp), which calls NextTourStop.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

namespace
{
	// Flight to a landmark stop: 2.8 s plus 1 s per 1200 m of horizontal distance, at most 5 s.
	constexpr float LandmarkFlightBase = 2.8f;
	constexpr float LandmarkFlightLongest = 5.0f;
	constexpr double LandmarkFlightPerCm = 8.333333e-6;
	constexpr float SubViewFlight = 2.6f;
	constexpr float FinalFlight = 4.0f;
	constexpr float LandmarkDwell = 4.5f;
	constexpr float SubViewDwell = 4.0f;
	// The narrowest view the map camera allows; a landmark without a view width gets it.
	constexpr float NarrowestWidth = 1600.f;

	// Two landmarks are one stop when their ids match ignoring case (two empty ids match too).
	bool SameId(const FString& A, const FString& B)
	{
		return FCString::Stricmp(*A, *B) == 0;
	}
} // namespace

void ACityCamera::StartTour()
{
	if (!bCityLoaded || !City)
	{
		return;
	}
	bCreditsShown = false;
	bMenuShown = false;

	TourStops.Reset();
	const TArray<FCityLandmark>& Landmarks = City->Landmarks;
	for (int32 I = 0; I < Landmarks.Num(); ++I)
	{
		bool bSeen = false;
		for (int32 J = 0; J < I && !bSeen; ++J)
		{
			bSeen = SameId(Landmarks[J].OSMId, Landmarks[I].OSMId);
		}
		if (bSeen)
		{
			continue;
		}
		if (LandmarkKind(I) != ELandmarkKind::None)
		{
			for (int32 SubView = 0; SubView < 3; ++SubView)
			{
				FTourStop Stop;
				Stop.Landmark = I;
				Stop.SubView = SubView;
				TourStops.Add(Stop);
			}
		}
		else
		{
			FTourStop Stop;
			Stop.Landmark = I;
			Stop.SubView = -1;
			TourStops.Add(Stop);
		}
	}

	bTourActive = TourStops.Num() > 0;
	TourIndex = -1;
	if (TourStops.Num() > 0)
	{
		NextTourStop();
	}
}

void ACityCamera::NextTourStop()
{
	TourIndex += 1;
	if (TourIndex < 0 || TourIndex >= TourStops.Num())
	{
		// After the last stop: back to the whole city, and the menu.
		bTourActive = false;
		TourIndex = -1;
		Overview();
		BeginFlight(FinalFlight);
		bMenuShown = true;
		return;
	}

	const FTourStop Stop = TourStops[TourIndex];
	if (Stop.SubView > 0)
	{
		// The next sub-view of the special landmark already in view: a short hop, no zoom-out.
		ViewLandmarkPart(Stop.SubView);
		BeginFlight(SubViewFlight);
		TourDwell = SubViewDwell;
		return;
	}

	const FVector From = MapFocus;
	FocusLandmark(Stop.Landmark);
	const double Distance = HorizontalDist(From, TargetFocus);
	// The map camera raises a width target below its minimum before the flight
	// uses it; a landmark without a view width (0) would otherwise make the arc
	// below infinite.
	const float FromWidth = MapWidth;
	const float ToWidth = FMath::Max(TargetWidth, NarrowestWidth);

	// The flight replaces any that FocusLandmark began, so its duration is the one that holds.
	const float Duration = static_cast<float>(LandmarkFlightBase + Distance * LandmarkFlightPerCm);
	BeginFlight(FMath::Max(FMath::Min(Duration, LandmarkFlightLongest), LandmarkFlightBase));

	// A long hop zooms out on the way so that both ends stay in sight: the view
	// is Arc wide at mid-flight. (A map that has never run has width 0: no arc.)
	const double East = City ? City->EastExtent : 0.0;
	const double Arc = FMath::Min(1.78 * East, 1.8 * Distance);
	if (Arc > FMath::Max(FromWidth, ToWidth) && FromWidth > 0.f)
	{
		FlightArc = static_cast<float>(Arc / std::sqrt(static_cast<double>(FromWidth) * ToWidth));
	}
	TourDwell = Stop.SubView == -1 ? LandmarkDwell : SubViewDwell;
}

void ACityCamera::StopTour()
{
	// The camera stays where it is; a flight under way goes on to its end.
	bTourActive = false;
	TourIndex = -1;
}
