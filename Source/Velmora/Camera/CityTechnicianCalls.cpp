// Technician on call: placing calls, their routes, the guide, re-routing and directions.
#include "Velmora/Camera/CityCamera.h"

// ---- Calls, routes and directions -------------------------------------------
// Not built yet: each entry point does nothing.
void ACityCamera::NewCall() {}
bool ACityCamera::UpdateDirections() { return false; }
void ACityCamera::ShowRouteGuide() {}
FVector ACityCamera::DestinationLocation() const { return FVector::ZeroVector; }
// ---- end of calls, routes and directions ------------------------------------

// ---- The street under a point (also used by the ride-along) ----------------
// Runs every ride-along frame: the name is read in place (the same text that
// FCityStreets::StretchName gives) and copied only when the street changes, so
// a steady frame allocates nothing. An unnamed stretch keeps the last name shown.
void ACityCamera::UpdateStreetName(const FVector& Point)
{
	FStreetPos Pos;
	if (!Streets.FindNearestStretch(Point, Pos) || !Streets.Stretches.IsValidIndex(Pos.Stretch))
	{
		return;
	}
	const int32 NameIndex = Streets.Stretches[Pos.Stretch].Name;
	if (!Streets.Names.IsValidIndex(NameIndex))
	{
		return;
	}
	const FString& Name = Streets.Names[NameIndex];
	if (!Name.IsEmpty() && !Name.Equals(CurrentStreet, ESearchCase::CaseSensitive))
	{
		CurrentStreet = Name;
	}
}
// ---- end of the street under a point ----------------------------------------
