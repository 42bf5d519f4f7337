// Fly over the city: perspective shots circling landmarks and street points, cut through black.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Velmora/Interface/CityHUD.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

namespace
{
	constexpr float LandmarkChance = 0.6f;
	constexpr int32 StreetPointDraws = 40;
	constexpr double LowestAbovePoint = 2200.0;
	constexpr double LowestAboveTerrain = 2200.0;
	constexpr double LookAbovePoint = 400.0;
	constexpr float FadePerSecond = 1.8181818f;
	constexpr float TwoPi = 6.2831853f;

	// One draw of the C runtime's generator as an index below Count (Count > 0).
	int32 RandIndex(int32 Count)
	{
		const int32 R = std::rand() & 0x7fff;
		return FMath::Min(static_cast<int32>(static_cast<float>(R) * static_cast<float>(Count) / 32767.f), Count - 1);
	}

	// The street point box: the part of the network worth circling.
	bool InStreetBox(const FVector& P)
	{
		return std::abs(P.X + 12500.0) < 75000.0 && std::abs(P.Y + 17500.0) < 50000.0;
	}

	bool IsStopKeyPressed(const APlayerController& Controller)
	{
		return Controller.WasInputKeyJustPressed(EKeys::SpaceBar) || Controller.WasInputKeyJustPressed(EKeys::Escape) ||
		    Controller.WasInputKeyJustPressed(EKeys::Enter) || Controller.WasInputKeyJustPressed(EKeys::BackSpace);
	}
} // namespace

void ACityCamera::StartFlyOver()
{
	if (!bCityLoaded || !City)
	{
		return;
	}
	bTechnicianActive = false;
	bGameOver = false;
	bRideActive = false;
	EnterPerspectiveView();
	if (City->Car)
	{
		City->Car->SetVisibility(false, true);
	}
	City->HideGuide();
	bFlyOverActive = true;
	MenuSelection = 0;
	PickFlyOverTarget();
}

void ACityCamera::PickFlyOverTarget()
{
	// The draws of the generator come in a fixed order: landmark or street,
	// the index or the nodes, then radius, end radius, heights, angle, sweep
	// and length.
	FlyOverLandmark = -1;
	FVector Point = FVector::ZeroVector;
	const int32 LandmarkCount = City ? City->Landmarks.Num() : 0;
	const bool bStreets = Streets.Stretches.Num() > 0 && Streets.Nodes.Num() > 0;
	if (LandmarkCount > 0 && (!bStreets || RandUnit() < LandmarkChance))
	{
		FlyOverLandmark = RandIndex(LandmarkCount);
		Point = City->Landmarks[FlyOverLandmark].Anchor;
	}
	else if (bStreets)
	{
		const int32 NodeCount = Streets.Nodes.Num();
		for (int32 Draw = 0; Draw < StreetPointDraws; ++Draw)
		{
			Point = Streets.Nodes[RandIndex(NodeCount)];
			if (InStreetBox(Point))
			{
				break;
			}
		}
	}
	if (City && City->TerrainSamples.Num() > 0)
	{
		Point.Z = City->TerrainHeight(Point);
	}
	FlyOverPoint = Point;

	OrbitRadiusFrom = RandUnit() >= 0.5f ? 22000.f + 20000.f * RandUnit() : 7000.f + 9000.f * RandUnit();
	const float EndFactor = RandUnit() >= 0.5f ? 1.25f + 0.45f * RandUnit() : 0.45f + 0.35f * RandUnit();
	OrbitRadiusTo = EndFactor * OrbitRadiusFrom;
	OrbitHeightFrom = (0.5f + 0.45f * RandUnit()) * OrbitRadiusFrom;
	OrbitHeightTo = (0.5f + 0.45f * RandUnit()) * OrbitRadiusTo;
	OrbitAngleFrom = TwoPi * RandUnit();
	const float Sign = RandUnit() >= 0.5f ? 1.f : -1.f;
	OrbitAngleTo = OrbitAngleFrom + Sign * (0.25f + 0.55f * RandUnit());
	ShotTime = 0.f;
	ShotDuration = 9.f + 5.f * RandUnit();
}

void ACityCamera::TickFlyOver(APlayerController* Controller, float DeltaSeconds)
{
	if (!Controller)
	{
		return;
	}

	// 1. Input first: a click on nothing, or a stop key, ends the fly-over.
	float MouseX = 0.f;
	float MouseY = 0.f;
	const bool bMouseKnown = Controller->GetMousePosition(MouseX, MouseY);
	ACityHUD* Hud = Cast<ACityHUD>(Controller->GetHUD());
	if (bMouseKnown && Hud && Controller->WasInputKeyJustPressed(EKeys::LeftMouseButton))
	{
		if (!Hud->HandleClick(FVector2D(MouseX, MouseY)))
		{
			BackToMenu();
		}
	}
	else if (IsStopKeyPressed(*Controller) || bPadConfirm || bPadBack || bPadMenu)
	{
		if (bCreditsShown)
		{
			bCreditsShown = false;
		}
		else
		{
			BackToMenu();
		}
	}

	// 2.
	if (!bFlyOverActive)
	{
		return;
	}

	// 3. The shot clock; the next shot starts in the frame that ends this one.
	ShotTime += FMath::Min(DeltaSeconds, 0.1f);
	if (ShotTime >= ShotDuration)
	{
		PickFlyOverTarget();
	}

	// 4-5. Along the arc, eased at both ends.
	const float S = ShotDuration > 0.f ? FMath::Clamp(ShotTime / ShotDuration, 0.f, 1.f) : 1.f;
	const float E = S * S * (3.f - 2.f * S);
	const float Angle = OrbitAngleFrom + (OrbitAngleTo - OrbitAngleFrom) * E;
	const float Radius = OrbitRadiusFrom + (OrbitRadiusTo - OrbitRadiusFrom) * E;
	const float Height = OrbitHeightFrom + (OrbitHeightTo - OrbitHeightFrom) * E;

	// 6. Never lower than 22 m above the point or above the ground under the camera.
	const FVector& P = FlyOverPoint;
	FVector C(P.X + Radius * std::cos(Angle), P.Y + Radius * std::sin(Angle),
	    P.Z + FMath::Max(static_cast<double>(Height), LowestAbovePoint));
	if (City && City->TerrainSamples.Num() > 0)
	{
		C.Z = FMath::Max(C.Z, City->TerrainHeight(C) + LowestAboveTerrain);
	}

	// 7-8.
	FRotator Look = (FVector(P.X, P.Y, P.Z + LookAbovePoint) - C).Rotation();
	Look.Roll = 0.0;
	SetActorLocationAndRotation(C, Look);

	// 9. Black at both ends of the shot, clear from 0.55 s in until 0.55 s before the end.
	FlyOverFade = 1.f - FMath::Clamp(FadePerSecond * FMath::Min(ShotDuration - ShotTime, ShotTime), 0.f, 1.f);
}
