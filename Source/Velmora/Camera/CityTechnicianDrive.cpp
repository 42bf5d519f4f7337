// Technician on call: the shift, driving the car, collisions, arrivals, score and lives.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/Config.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Framework/InputCore.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Velmora/Interface/CityHUD.h"
#include "Velmora/Interface/CityTexts.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

namespace
{
	const TCHAR* const SettingsSection = TEXT("Velmora");

	constexpr double DegreesToRadians = 3.14159265358979323846 / 180.0;

	// One message shows at a time: a new one replaces the old with its full time. TickDrive counts
	// that time down to exactly 0, which means none is showing.
	void ShowToast(ACityCamera& Camera, const FString& Text, float Seconds)
	{
		Camera.ToastText = Text;
		Camera.ToastTime = Seconds;
	}

	uint8 LanguageOf(const ACityCamera& Camera)
	{
		return Camera.bGreek ? 1 : 0;
	}

	// Settings written the moment they change; Flush replaces the file whole,
	// so a crash leaves either the old or the new settings on disk.
	void WriteSetting(const TCHAR* Key, int32 Value, bool bBool)
	{
		if (!GConfig)
		{
			return;
		}
		if (bBool)
		{
			GConfig->SetBool(SettingsSection, Key, Value != 0, GGameUserSettingsIni);
		}
		else
		{
			GConfig->SetInt(SettingsSection, Key, Value, GGameUserSettingsIni);
		}
		GConfig->Flush(false, GGameUserSettingsIni);
	}
} // namespace

// Begins a new shift, also from the game-over screen. If the city, route, car or streets are
// lacking, it returns before a field changes. Position and yaw are set before NewCall, which looks
// for the node ahead from them.
void ACityCamera::StartTechnicianGame()
{
	if (!bCityLoaded || !City || City->RoutePoints.Num() < 9 || !(City->RouteStep > 0.f) ||
	    City->RouteStops.Num() < 1 || !City->Car || Streets.Stretches.Num() < 1)
	{
		return;
	}
	bGameOver = false;
	bFlyOverActive = false;
	bRideActive = false;
	EnterPerspectiveView();
	bTechnicianActive = true;
	Score = 0;
	ToastTime = 0.f;
	RerouteTimer = 0.f;
	CarSpeed = 0.f;
	Lives = 3;
	DirectionText.Reset();
	CurrentStreet.Reset();
	MenuSelection = 0;

	const float Start = City->RouteStops[0].S - 8000.f;
	CarPosition = City->RouteLocation(Start);
	// The yaw comes from two route points 4.5 m apart around the start, and the chase camera
	// begins on it with nothing to catch up.
	const FVector Behind = City->RouteLocation(Start - 150.f);
	const FVector Ahead = City->RouteLocation(Start + 300.f);
	CarYaw = ChaseYaw = static_cast<float>((Ahead - Behind).Rotation().Yaw);

	UpdateStreetName(CarPosition);
	NewCall();
}

void ACityCamera::TickDrive(APlayerController* Controller, float DeltaSeconds)
{
	if (!Controller)
	{
		return;
	}
	ACityHUD* Hud = Cast<ACityHUD>(Controller->GetHUD());
	float MouseX = 0.f;
	float MouseY = 0.f;
	if (Controller->GetMousePosition(MouseX, MouseY) && Hud &&
	    Controller->WasInputKeyJustPressed(EKeys::LeftMouseButton))
	{
		Hud->HandleClick(FVector2D(MouseX, MouseY));
	}
	else if (Controller->WasInputKeyJustPressed(EKeys::Escape) || bPadBack || bPadMenu)
	{
		BackToMenu();
	}
	else if (bGameOver)
	{
		if (Controller->WasInputKeyJustPressed(EKeys::Enter))
		{
			StartTechnicianGame();
		}
		else
		{
			NavigateMenu(Hud, true);
		}
	}

	// Read after the input, so that a click or BackToMenu that clears the flag ends the drive in
	// this same frame.
	if (!bTechnicianActive)
	{
		return;
	}

	// A slow frame counts as 0.1 s at most: at 27 m/s the car then moves 2.7 m before the
	// collision checks. The call's clock slows with it.
	const float Dt = FMath::Min(DeltaSeconds, 0.1f);
	ToastTime = FMath::Max(ToastTime - Dt, 0.f);
	const uint8 Language = LanguageOf(*this);

	if (!bGameOver)
	{
		auto Held = [Controller](FKey Key) { return Controller->IsInputKeyDown(Key) ? 1.f : 0.f; };
		const float Steer = PadSteer != 0.f
		    ? PadSteer
		    : FMath::Max(Held(EKeys::Right), Held(EKeys::D)) - FMath::Max(Held(EKeys::Left), Held(EKeys::A));
		const float Throttle = FMath::Max(PadThrottle, FMath::Max(Held(EKeys::Up), Held(EKeys::W)));
		const float Brake =
		    FMath::Max(PadBrake, FMath::Max(Held(EKeys::Down), FMath::Max(Held(EKeys::S), Held(EKeys::SpaceBar))));

		// Speed: the brake stops a car going forward hard and, once it stands, drives it backward.
		float V = CarSpeed;
		// V is in m/s. Full throttle would settle near 27.8, where 0.32 * V + 0.6 equals 9.5, so
		// the cap of 27 is what ends the acceleration; backward, the cap of 7 does.
		const float BrakeRate = V > 0.f ? 17.f : 6.f;
		const float Rolling = V > 0.f ? 0.6f : (V < 0.f ? -0.6f : 0.f);
		V += (9.5f * Throttle - BrakeRate * Brake - 0.32f * V - Rolling) * Dt;
		V = FMath::Max(FMath::Min(V, 27.f), -7.f);
		// Rolling resistance flips sign with V, so a coasting car would tremble about zero; below
		// 0.4 m/s without pedals it is stopped instead.
		if (!(Throttle > 0.f) && !(Brake > 0.f) && std::fabs(V) < 0.4f)
		{
			V = 0.f;
		}
		CarSpeed = V;

		// Steering: none at a standstill, full from 5 m/s, softer with speed; reversing turns the other way.
		const float Grip = FMath::Max(FMath::Min(0.2f * V, 1.f), -1.f);
		CarYaw += Grip * Steer * 2.1f / (1.f + std::fabs(V) / 24.f) * (180.f / PI) * Dt;

		const FVector Before = CarPosition;
		const double YawRad = static_cast<double>(CarYaw) * DegreesToRadians;
		CarPosition += FVector(std::cos(YawRad), std::sin(YawRad), 0.0) * (static_cast<double>(V) * 100.0 * Dt);
		auto UndoMove = [this, &Before]
		{
			CarPosition.X = Before.X;
			CarPosition.Y = Before.Y;
		};

		const bool bTraffic = Traffic.IsRunning();
		if (bTraffic)
		{
			if (Controller->WasInputKeyJustPressed(EKeys::C) || bPadToggle)
			{
				bSolidTraffic = !bSolidTraffic;
				ShowToast(*this, UiText(bSolidTraffic ? 26 : 27, Language), 1.6f);
				WriteSetting(TEXT("Solid"), bSolidTraffic ? 1 : 0, true);
			}

			const float Walker = Traffic.PersonAhead(CarPosition, CarYaw, CarSpeed);
			if (Walker < 100000.f)
			{
				// The speed from which braking at 14 m/s per second stops the car 4.5 m short of
				// the person: with Walker at 1450, sqrt(1000 * 0.28) is about 16.7. At 450 or less
				// the cap is 0 and the step just made is undone too.
				const float Cap = std::sqrt(FMath::Max(Walker - 450.f, 0.f) * 0.28f);
				if (std::fabs(CarSpeed) > Cap)
				{
					CarSpeed = CarSpeed < 0.f ? -Cap : Cap;
					if (Cap == 0.f)
					{
						UndoMove();
					}
					if (ToastTime == 0.f)
					{
						ShowToast(*this, UiText(24, Language), 1.2f);
					}
				}
			}

			CrashCooldown = FMath::Max(CrashCooldown - Dt, 0.f);

			if (bSolidTraffic)
			{
				// Tested after the walker check: if that took the step back, both distances below
				// are equal and no hit counts.
				const int32 Other = Traffic.FindCarAt(CarPosition, CarYaw);
				if (Other != -1)
				{
					const FVector OtherAt = Traffic.CarLocation(Other);
					// Moving away from an overlapping car is allowed, so the player can back out of a jam.
					if (HorizontalDist(CarPosition, OtherAt) < HorizontalDist(Before, OtherAt))
					{
						UndoMove();
						// The cooldown makes one contact count once; a touch at 2.5 m/s or less
						// only stops the car. The 5 s lost also cost 50 points at arrival.
						if (std::fabs(CarSpeed) > 2.5f && CrashCooldown == 0.f)
						{
							Traffic.SetCarHold(Other, 2.5f);
							bCleanDrive = false;
							CrashCooldown = 2.f;
							Score = FMath::Max(Score - 25, 0);
							TimeLeft -= 5.f;
							ShowToast(*this, UiText(23, Language), 1.4f);
						}
						CarSpeed = 0.f;
					}
				}
			}
		}

		FStreetPos Pos;
		const bool bOnStreet = Streets.FindNearestStretch(CarPosition, Pos);
		if (bOnStreet)
		{
			const float Limit = Streets.Stretches[Pos.Stretch].HalfWidth + 50.f;
			if (Pos.Distance > Limit)
			{
				// Puts the car back on the edge, along the line to the nearest street point: 500
				// out with a limit of 400 keeps 0.8 of the offset.
				const double Pull = static_cast<double>(Limit) / static_cast<double>(Pos.Distance);
				CarPosition.X = Pos.Location.X + (CarPosition.X - Pos.Location.X) * Pull;
				CarPosition.Y = Pos.Location.Y + (CarPosition.Y - Pos.Location.Y) * Pull;
				// A fifth of the speed is left after one second outside, whatever the frame rate.
				CarSpeed *= std::pow(0.2f, Dt);
			}
			CarPosition.Z += FMath::Min(8.f * Dt, 1.f) * (Pos.Location.Z - CarPosition.Z);
			const FString& Name = Streets.StretchName(Pos);
			if (!Name.IsEmpty())
			{
				CurrentStreet = Name;
			}
		}

		TimeLeft -= Dt;

		// UpdateDirections comes first because it tells whether the car is off the route; a route
		// replaced by RerouteStep shows in the text from the next frame.
		const bool bOffRoute = UpdateDirections();
		RerouteStep(bOffRoute, bOnStreet, Pos, Dt);

		// Without a call the destination reads as the origin: only a real call can be reached.
		if (Streets.Nodes.IsValidIndex(DestinationNode) &&
		    HorizontalDist(CarPosition, DestinationLocation()) < ArrivalReach)
		{
			// Arrival is tested before the clock, so reaching the call in the frame in which time
			// runs out costs no life. With 12.3 s left a clean drive gives 123 + 100 + 50 = 273.
			const bool bClean = bCleanDrive && bSolidTraffic && bTraffic;
			const int32 Points = FMath::RoundToInt(10.f * TimeLeft) + 100 + (bClean ? 50 : 0);
			Score += Points;
			FString Toast = UiText(21, Language) + FString::Printf(TEXT("%d"), Points);
			if (bClean)
			{
				Toast += TEXT("   ") + UiText(25, Language);
			}
			ShowToast(*this, Toast, bClean ? 2.2f : 1.6f);
			NewCall();
		}
		else if (TimeLeft <= 0.f)
		{
			Lives -= 1;
			ShowToast(*this, UiText(22, Language), 1.6f);
			if (Lives > 0)
			{
				NewCall();
			}
			else
			{
				// bTechnicianActive stays set, so the ticks go on: the camera circles the car and
				// Enter starts a new shift.
				bGameOver = true;
				CarSpeed = 0.f;
				MenuSelection = 0;
				DirectionText.Reset();
				if (City)
				{
					City->HideGuide();
				}
				if (Score > BestScore)
				{
					BestScore = Score;
					WriteSetting(TEXT("Best"), Score, false);
				}
			}
		}
	}

	if (bGameOver)
	{
		ChaseYaw += 8.f * Dt;
	}
	else
	{
		ChaseYaw += DeltaAngleDegrees(ChaseYaw, CarYaw) * FMath::Min(3.2f * Dt, 1.f);
	}
	const double ChaseRad = static_cast<double>(ChaseYaw) * DegreesToRadians;
	const FVector Heading(std::cos(ChaseRad), std::sin(ChaseRad), 0.0);
	const FVector Eye = CarPosition - Heading * 760.0 + FVector(0.0, 0.0, 320.0);
	const FVector Aim = CarPosition + Heading * 700.0 + FVector(0.0, 0.0, 130.0);
	SetActorLocationAndRotation(Eye, (Aim - Eye).Rotation());

	if (City && City->Car)
	{
		// Placed last, once undone moves and street limits are settled, so the mesh and the camera
		// share one position.
		City->Car->SetWorldLocationAndRotation(CarPosition, FRotator(0.0, CarYaw, 0.0));
		City->Car->SetVisibility(true, true);
	}
}
