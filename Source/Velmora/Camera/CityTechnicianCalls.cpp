// Technician on call: placing calls, their routes, the guide, re-routing and directions.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Interface/CityTexts.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

// ---- Calls, routes and directions -------------------------------------------
namespace
{
	// A call lies this far by road from the node ahead of the car, both ends excluded (cm).
	constexpr float CallNearest = 35000.f;
	constexpr float CallFarthest = 95000.f;
	constexpr double LandmarkReach = 26000.0;

	// Whole tens of metres for an instruction: 10 times the nearest whole number of d / 1000, halves up.
	void AppendTensOfMetres(FString& Out, double Centimetres)
	{
		AppendAscii(Out, "%d", 10 * FMath::RoundToInt(Centimetres / 1000.0));
	}

	// The heading (radians) from A to B seen from above.
	double HeadingBetween(const FVector& A, const FVector& B)
	{
		return std::atan2(B.Y - A.Y, B.X - A.X);
	}
} // namespace

void ACityCamera::NewCall()
{
	DestinationNode = -1;
	RouteProgress = 0;
	CallIndex = 0;
	DestinationLandmark = -1;
	RouteNodes.Reset();
	DestinationStreets.Reset();
	TimeLeft = 0.f;
	TimeLimit = 1.f;

	FStreetPos Pos;
	if (!Streets.FindNearestStretch(CarPosition, Pos))
	{
		return;
	}
	const int32 Ahead = Streets.NodeAhead(Pos, CarYaw);

	TArray<float> Distances;
	TArray<int32> Previous;
	Streets.ShortestPaths(Ahead, Distances, Previous);

	TArray<int32> Candidates;
	TArray<FString> Names;
	for (int32 Node = 0; Node < Distances.Num(); ++Node)
	{
		if (Distances[Node] > CallNearest && Distances[Node] < CallFarthest)
		{
			Streets.NamesAtNode(Node, Names);
			if (Names.Num() > 0)
			{
				Candidates.Add(Node);
			}
		}
	}

	if (Candidates.Num() > 0)
	{
		const int32 Count = Candidates.Num();
		DestinationNode = Candidates[FMath::Min(static_cast<int32>(RandUnit() * static_cast<float>(Count)), Count - 1)];
	}
	else
	{
		DestinationNode = Ahead;
		// A node ahead within arrival reach would be reached in the next frame
		// and chosen again, scoring every frame: the call goes to the nearest
		// reachable node out of that reach instead, when there is one.
		if (Streets.Nodes.IsValidIndex(Ahead) && HorizontalDist(CarPosition, Streets.Nodes[Ahead]) < ArrivalReach)
		{
			int32 Nearest = -1;
			for (int32 Node = 0; Node < Distances.Num(); ++Node)
			{
				if (Distances[Node] < FCityStreets::Unreached &&
				    HorizontalDist(CarPosition, Streets.Nodes[Node]) > ArrivalReach &&
				    (Nearest < 0 || Distances[Node] < Distances[Nearest]))
				{
					Nearest = Node;
				}
			}
			if (Nearest >= 0)
			{
				DestinationNode = Nearest;
			}
		}
	}

	RouteNodes = FCityStreets::BuildPath(Previous, DestinationNode);

	const float RoadToCall = Distances.IsValidIndex(DestinationNode) ? Distances[DestinationNode] : 0.f;
	const float Metres = (Pos.Distance + RoadToCall) * 0.01f;
	TimeLimit = TimeLeft = Traffic.IsRunning() ? Metres * 0.125f + 26.f : Metres * 0.1f + 22.f;
	bCleanDrive = true;

	const int32 Calls = CallCount();
	CallIndex = Calls < 1 ? 0 : FMath::Min(static_cast<int32>(RandUnit() * static_cast<float>(Calls)), Calls - 1);

	Streets.NamesAtNode(DestinationNode, DestinationStreets);

	if (City && Streets.Nodes.IsValidIndex(DestinationNode))
	{
		const FVector& Target = Streets.Nodes[DestinationNode];
		double Best = LandmarkReach;
		for (int32 Index = 0; Index < City->Landmarks.Num(); ++Index)
		{
			const double Distance = HorizontalDist(City->Landmarks[Index].Anchor, Target);
			if (Distance < Best)
			{
				Best = Distance;
				DestinationLandmark = Index;
			}
		}
	}

	RerouteTimer = 0.f;
	ShowRouteGuide();
}

bool ACityCamera::UpdateDirections()
{
	double Best = 1e12;
	int32 Progress = RouteProgress;
	const int32 Last = FMath::Min(RouteNodes.Num(), RouteProgress + 6);
	for (int32 K = FMath::Max(RouteProgress - 1, 0); K < Last; ++K)
	{
		const double Distance = Streets.Nodes.IsValidIndex(RouteNodes[K])
		    ? HorizontalDist(CarPosition, Streets.Nodes[RouteNodes[K]])
		    : 1e12;
		if (Distance < Best)
		{
			Best = Distance;
			Progress = K;
		}
	}
	RouteProgress = Progress;
	const bool bOffRoute = Best > 4500.0;
	const uint8 Language = bGreek ? 1 : 0;

	auto NodeAt = [this](int32 K) -> FVector
	{ return Streets.Nodes.IsValidIndex(RouteNodes[K]) ? Streets.Nodes[RouteNodes[K]] : FVector::ZeroVector; };

	if (RouteProgress + 1 < RouteNodes.Num())
	{
		double Along = Best;
		for (int32 C = RouteProgress; C <= RouteNodes.Num() - 2; ++C)
		{
			const FVector P = NodeAt(C);
			const FVector N = NodeAt(C + 1);
			const FVector Q = C == 0 ? CarPosition : NodeAt(C - 1);
			float Turn = static_cast<float>(HeadingBetween(P, N) - HeadingBetween(Q, P));
			Turn = std::atan2(std::sin(Turn), std::cos(Turn));
			if (C > RouteProgress && std::fabs(Turn) > 0.6f)
			{
				// Built in place: the line is made again every frame.
				const FString& Name = Streets.StreetNameBetween(RouteNodes[C], RouteNodes[C + 1]);
				DirectionText = UiText(36, Language);
				AppendTensOfMetres(DirectionText, Along);
				DirectionText += UiText(41, Language);
				DirectionText += UiText(40, Language);
				DirectionText += UiText(Turn > 0.f ? 37 : 38, Language);
				if (!Name.IsEmpty())
				{
					DirectionText += UiText(39, Language);
					DirectionText += Name;
				}
				return bOffRoute;
			}
			Along += HorizontalDist(P, N);
		}
	}

	const double ToDestination = HorizontalDist(CarPosition, DestinationLocation());
	if (ToDestination > 6000.0)
	{
		DirectionText = UiText(35, Language);
		AppendTensOfMetres(DirectionText, ToDestination);
		DirectionText += UiText(41, Language);
	}
	else
	{
		DirectionText = UiText(42, Language);
	}
	return bOffRoute;
}

void ACityCamera::RerouteStep(bool bOffRoute, bool bFoundStretch, const FStreetPos& Pos, float DeltaSeconds)
{
	RerouteTimer -= DeltaSeconds;
	if (!bOffRoute || RerouteTimer > 0.f || !bFoundStretch)
	{
		return;
	}
	RerouteTimer = 1.5f;
	TArray<float> Distances;
	TArray<int32> Previous;
	Streets.ShortestPaths(Streets.NodeAhead(Pos, CarYaw), Distances, Previous);
	if (Distances.IsValidIndex(DestinationNode) && Distances[DestinationNode] < FCityStreets::Unreached)
	{
		RouteNodes = FCityStreets::BuildPath(Previous, DestinationNode);
		RouteProgress = 0;
		ShowRouteGuide();
	}
}

void ACityCamera::ShowRouteGuide()
{
	if (!City)
	{
		return;
	}
	TArray<FVector> Path;
	Path.Reserve(RouteNodes.Num() + 1);
	Path.Add(CarPosition);
	for (const int32 Node : RouteNodes)
	{
		if (Streets.Nodes.IsValidIndex(Node))
		{
			Path.Add(Streets.Nodes[Node]);
		}
	}
	City->ShowGuide(Path, DestinationLocation());
}

FVector ACityCamera::DestinationLocation() const
{
	return Streets.Nodes.IsValidIndex(DestinationNode) ? Streets.Nodes[DestinationNode] : FVector::ZeroVector;
}
// ---- end of calls, routes and directions ------------------------------------

// ---- The street under a point (also used by the ride-along) ----------------
// Runs every ride-along frame: the name is read in place (the same text that
// FCityStreets::StretchName gives) and copied only when the street changes, so
// a steady frame allocates nothing. An unnamed stretch keeps the last name shown.
void ACityCamera::UpdateStreetName(const FVector& Point)
{
	FStreetPos Pos;
	if (!Streets.FindNearestStretch(Point, Pos))
	{
		return;
	}
	const FString& Name = Streets.StretchName(Pos);
	if (!Name.IsEmpty())
	{
		CurrentStreet = Name;
	}
}
// ---- end of the street under a point ----------------------------------------
