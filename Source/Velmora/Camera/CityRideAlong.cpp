// Ride along in the car: the loop at the chosen pace, lift stops, outside and driver's views.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Velmora/Interface/CityHUD.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

namespace
{
	constexpr float StartBeforeFirstStop = 8000.f;
	constexpr float PaceFactor = 1.25f;
	constexpr float MinPace = 0.4f;
	constexpr float MaxPace = 3.f;
	constexpr float PassedBehind = 3000.f;
	constexpr float LiftPerSecond = 1.f / 2.6f;
	constexpr float HaltSeconds = 4.5f;
	constexpr float HeadingAhead = 300.f;
	constexpr float HeadingBehind = 150.f;
	const FVector DriverSeat(5.0, -36.0, 128.0);

	float LoopLength(const ACityModel& City)
	{
		return static_cast<float>(City.RoutePoints.Num()) * City.RouteStep;
	}

	// A distance brought into [0, L). Fmod keeps the dividend's sign, so a
	// negative resume point or start would otherwise leave the car before the
	// loop's beginning; the last test catches a tiny negative remainder that
	// rounds up to L when L is added.
	float WrapIntoLoop(float Distance, float Length)
	{
		float D = FMath::Fmod(Distance, Length);
		if (D < 0.f)
		{
			D += Length;
		}
		if (!(D < Length) || !(D >= 0.f))
		{
			D = 0.f;
		}
		return D;
	}

	// A signed distance brought into [-L/2, L/2].
	float WrapSigned(float Distance, float Length)
	{
		if (Distance < -0.5f * Length)
		{
			return Distance + Length;
		}
		if (Distance > 0.5f * Length)
		{
			return Distance - Length;
		}
		return Distance;
	}

	// 3x² - 2x³ of x within [0, 1].
	float Smooth01(float X)
	{
		if (!(X > 0.f))
		{
			return 0.f;
		}
		if (X >= 1.f)
		{
			return 1.f;
		}
		return X * X * (3.f - 2.f * X);
	}

	// Moves Value toward Target by the fraction clamp(Rate * Step, 0, 1), snapping when close.
	void EaseToward(float& Value, float Target, float Rate, float Step)
	{
		const float Gap = Target - Value;
		if (Gap * Gap >= 1e-8f)
		{
			Value += FMath::Clamp(Rate * Step, 0.f, 1.f) * Gap;
		}
		else
		{
			Value = Target;
		}
	}

	// The heading of the loop at a distance: from 150 cm behind to 300 cm ahead, no roll.
	FRotator LoopHeading(const ACityModel& City, float Distance)
	{
		const FVector From = City.RouteLocation(Distance - HeadingBehind);
		const FVector To = City.RouteLocation(Distance + HeadingAhead);
		FRotator R = (To - From).Rotation();
		R.Roll = 0.0;
		return R;
	}

	// Spherical interpolation of two unit quaternions without normalising the
	// result; the shorter way round.
	FQuat SlerpNotNormalized(const FQuat& A, const FQuat& B, double Alpha)
	{
		const double RawCos = A | B;
		const double Cos = RawCos >= 0.0 ? RawCos : -RawCos;
		double ScaleA = 1.0 - Alpha;
		double ScaleB = Alpha;
		if (Cos < 0.9999)
		{
			const double Omega = std::acos(Cos);
			const double InvSin = 1.0 / std::sin(Omega);
			ScaleA = std::sin((1.0 - Alpha) * Omega) * InvSin;
			ScaleB = std::sin(Alpha * Omega) * InvSin;
		}
		if (RawCos < 0.0)
		{
			ScaleB = -ScaleB;
		}
		return A * ScaleA + B * ScaleB;
	}

	bool IsStopKeyPressed(const APlayerController& Controller)
	{
		return Controller.WasInputKeyJustPressed(EKeys::SpaceBar) || Controller.WasInputKeyJustPressed(EKeys::Escape) ||
		    Controller.WasInputKeyJustPressed(EKeys::Enter) || Controller.WasInputKeyJustPressed(EKeys::Home) ||
		    Controller.WasInputKeyJustPressed(EKeys::BackSpace);
	}
} // namespace

void ACityCamera::StartRide()
{
	// 1. A usable loop: at least 9 points, a positive step and a stop.
	if (!bCityLoaded || !City || City->RoutePoints.Num() < 9 || !(City->RouteStep > 0.f) || City->RouteStops.Num() == 0)
	{
		return;
	}

	// 2-3.
	bTourActive = false;
	bCreditsShown = false;
	bMenuShown = false;
	TourIndex = -1;
	bRideActive = true;
	bFlyOverActive = false;
	bTechnicianActive = false;
	bGameOver = false;
	City->HideGuide();
	FlyOverFade = 0.f;
	CurrentStreet.Reset();
	MenuSelection = 0;
	LandmarkPart = -1;
	FocusedLandmark = -1;
	FlightDuration = 0.f;

	// 4. 80 m before the first stop, on the loop.
	const float Length = LoopLength(*City);
	RideNextStop = 0;
	RidePhase = 0;
	RideDistance = WrapIntoLoop(City->RouteStops[0].S - StartBeforeFirstStop, Length);
	RideSpeed = 0.f;
	RideTravelled = 0.f;
	RidePace = 1.f;
	RideFollowBlend = 0.f;
	RideLift = 0.f;
	RideDwell = 0.f;

	// 5-6.
	RideView = LoopHeading(*City, RideDistance);
	Lens->SetProjectionMode(ECameraProjectionMode::Perspective);
	Lens->SetFieldOfView(74.f);
	City->SetFineDetailsHidden(false);
}

void ACityCamera::TickRide(APlayerController* Controller, float DeltaSeconds)
{
	if (!Controller || !City)
	{
		return;
	}

	// 1. Input first: a click goes to the interface, then the credits, then the stop keys.
	const bool bStop = IsStopKeyPressed(*Controller) || bPadBack || bPadMenu;
	float MouseX = 0.f;
	float MouseY = 0.f;
	const bool bMouseKnown = Controller->GetMousePosition(MouseX, MouseY);
	ACityHUD* Hud = Cast<ACityHUD>(Controller->GetHUD());
	if (bMouseKnown && Hud && Controller->WasInputKeyJustPressed(EKeys::LeftMouseButton))
	{
		Hud->HandleClick(FVector2D(MouseX, MouseY));
	}
	else if (bCreditsShown)
	{
		if (bStop || bPadConfirm)
		{
			bCreditsShown = false;
		}
	}
	else if (bStop)
	{
		BackToMenu();
	}
	else
	{
		NavigateMenu(Hud, true);
	}

	// 2. A click or a key may have ended the ride.
	if (!bRideActive)
	{
		return;
	}
	const int32 StopCount = City->RouteStops.Num();
	const float Length = LoopLength(*City);
	if (StopCount == 0 || City->RoutePoints.Num() == 0 || !(Length > 0.f))
	{
		// The loop went away under a running ride; nothing to drive on.
		return;
	}

	// 3. The seat.
	if (Controller->WasInputKeyJustPressed(EKeys::V) || bPadToggle)
	{
		bDriverSeat = !bDriverSeat;
	}

	// 4. The pace wheel; both directions in one frame cancel.
	const int32 Up = Controller->WasInputKeyJustPressed(EKeys::MouseScrollUp) ? 1 : 0;
	const int32 Down = Controller->WasInputKeyJustPressed(EKeys::MouseScrollDown) ? 1 : 0;
	if (Up != Down)
	{
		RidePace = FMath::Clamp(Up > Down ? RidePace * PaceFactor : RidePace / PaceFactor, MinPace, MaxPace);
	}

	// 5.
	const float Step = FMath::Min(DeltaSeconds, 0.1f);
	RideNextStop = FMath::Clamp(RideNextStop, 0, StopCount - 1);
	const FRouteStop& Stop = City->RouteStops[RideNextStop];
	const float Ahead = WrapSigned(Stop.S - RideDistance, Length);

	// 6. The four phases.
	if (RidePhase == 0)
	{
		EaseToward(RideSpeed, City->RouteSpeed(RideDistance) * RidePace, 2.5f, Step);
		const float Move = RideSpeed * Step;
		RideDistance = WrapIntoLoop(RideDistance + Move, Length);
		RideTravelled += Move;
		if (Stop.bLift)
		{
			// A lift stop halts the car once, when the car reaches it going
			// forward: before the move it lay ahead, after it not. Testing the
			// distance after the move (rather than the move's length) leaves no
			// rounding gap for a car that lands exactly on the stop. One that
			// already lay behind (stops out of order, or the car standing on it
			// after a halt whose resume point is the stop itself) is passed
			// without a halt.
			const float AheadAfter = WrapSigned(Stop.S - RideDistance, Length);
			if (Ahead > 0.f && !(AheadAfter > 0.f))
			{
				RidePhase = 1;
			}
			else if (Ahead < 0.f)
			{
				RideNextStop = (RideNextStop + 1) % StopCount;
			}
		}
		else if (Ahead < -PassedBehind)
		{
			RideNextStop = (RideNextStop + 1) % StopCount;
		}
	}
	else
	{
		RideSpeed = 0.f;
		if (RidePhase == 1)
		{
			RideLift = FMath::Min(RideLift + Step * LiftPerSecond, 1.f);
			if (RideLift >= 1.f)
			{
				// The car is moved to the resume point while the camera is up.
				RidePhase = 2;
				RideDwell = HaltSeconds;
				RideTravelled += FMath::Max(Stop.Resume - Stop.S, 0.f);
				RideDistance = WrapIntoLoop(Stop.Resume, Length);
			}
		}
		else if (RidePhase == 2)
		{
			RideDwell -= Step;
			if (!(RideDwell > 0.f))
			{
				RidePhase = 3;
			}
		}
		else
		{
			RideLift = FMath::Max(RideLift - Step * LiftPerSecond, 0.f);
			if (!(RideLift > 0.f))
			{
				RidePhase = 0;
				// The stops the resume jump went past count as passed, so the
				// next one ahead is taken rather than one the car will only
				// meet again a lap later.
				const int32 Halted = RideNextStop;
				for (int32 Tries = 0; Tries < StopCount; ++Tries)
				{
					RideNextStop = (RideNextStop + 1) % StopCount;
					if (RideNextStop == Halted ||
					    !(WrapSigned(City->RouteStops[RideNextStop].S - RideDistance, Length) < 0.f))
					{
						break;
					}
				}
			}
		}
	}

	// 7. The view weight toward the current stop's landmark.
	const FRouteStop& Next = City->RouteStops[RideNextStop];
	const FVector Anchor =
	    City->Landmarks.IsValidIndex(Next.Landmark) ? City->Landmarks[Next.Landmark].Anchor : FVector::ZeroVector;
	float Gap = WrapSigned(Next.S - RideDistance, Length);
	if (Gap < 0.f)
	{
		Gap = -2.2f * Gap;
	}
	float Far = 1.f;
	if (Gap < 1500.f)
	{
		Far = 0.f;
	}
	else if (Gap < 7000.f)
	{
		Far = Smooth01((Gap - 1500.f) / 5500.f);
	}
	const float Aim = RidePhase == 0 ? 1.f - Far : 0.f;
	EaseToward(RideFollowBlend, Aim, 3.f, Step);

	// 8. The car on the loop.
	const FVector P = City->RouteLocation(RideDistance);
	UpdateStreetName(P);
	const FRotator Heading = LoopHeading(*City, RideDistance);
	const float Lifted = Smooth01(RideLift);
	if (City->Car)
	{
		City->Car->SetWorldLocationAndRotation(P, Heading);
		// From the driver's seat the car would fill the view; it shows only
		// when the camera rises above it.
		City->Car->SetVisibility(!bDriverSeat || Lifted > 0.f, true);
	}

	// 9. The camera's place.
	FVector C;
	if (bDriverSeat)
	{
		C = P + Heading.RotateVector(DriverSeat);
	}
	else
	{
		const double YawRad = FMath::DegreesToRadians(RideView.Yaw);
		C = P - 760.0 * FVector(std::cos(YawRad), std::sin(YawRad), 0.0) + FVector(0.0, 0.0, 320.0);
	}

	// 10. Risen above the scene at a halt: beyond the car, away from the landmark.
	if (Lifted > 0.f)
	{
		const FVector Away = FVector(P.X - Anchor.X, P.Y - Anchor.Y, 0.0).GetSafeNormal();
		const FVector Top(P.X + 4500.0 * Away.X, P.Y + 4500.0 * Away.Y, P.Z + 6000.0 + FMath::Max(Anchor.Z - P.Z, 0.0));
		C = C + (Top - C) * Lifted;
	}

	// 11. The aimed view: the resting view turned part of the way toward the landmark.
	const FRotator Look = (Anchor - C).Rotation();
	const double Base = Heading.Pitch - (bDriverSeat ? 2.0 : 9.0);
	const double Weight = 0.8 * RideFollowBlend;
	FRotator Aimed;
	Aimed.Pitch = Base + (FMath::Clamp(Look.Pitch, -10.0, 28.0) - Base) * Weight;
	Aimed.Yaw = Heading.Yaw +
	    FMath::Clamp(DeltaAngleDegrees(static_cast<float>(Heading.Yaw), static_cast<float>(Look.Yaw)), -75.f, 75.f) *
	        Weight;
	Aimed.Roll = 0.0;
	if (Lifted > 0.f)
	{
		// The lifted camera looks straight at the landmark.
		FQuat Q = SlerpNotNormalized(Aimed.Quaternion(), Look.Quaternion(), Lifted);
		const double Size = Q.Size();
		Q = Size < 1e-4 ? FQuat::Identity : Q * (1.0 / Size);
		Aimed = Q.Rotator();
	}

	// 12.
	RideView = FMath::RInterpTo(RideView, Aimed, Step, 6.f);
	RideView.Roll = 0.0;
	SetActorLocationAndRotation(C, RideView);
}
