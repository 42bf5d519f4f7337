// Click handling: the point against what the last frame drew, and the camera
// operation it starts. The only interface file that calls pawn operations.
#include "Velmora/Interface/CityHUD.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Core/PlatformProcess.h"
#include "Velmora/Camera/CityCamera.h"

namespace
{
	// Edges are outside, on every click region; a region not drawn is invalid and holds nothing.
	bool Holds(const FBox2D& Box, const FVector2D& Point)
	{
		return Box.bIsValid && Box.IsInside(Point);
	}

	// The browser gets the address; when it cannot, the user learns why from
	// the log and the click is still taken (the button did its part).
	void OpenTourPage(const FString& URL)
	{
		if (URL.IsEmpty())
		{
			return;
		}
		FString Error;
		if (!FPlatformProcess::LaunchURL(*URL, nullptr, &Error))
		{
			// The reason only: the address comes from the city files and is not echoed.
			UE_LOG(LogTemp, Warning, TEXT("Velmora could not open the virtual tour: %s"), *Error);
		}
	}

	void RunAction(ACityCamera* Pawn, const FString& LinkURL, int32 Action)
	{
		switch (Action)
		{
		case EMenuAction::StartTechnician:
			Pawn->StartTechnicianGame();
			break;
		case EMenuAction::StartRide:
			Pawn->StartRide();
			break;
		case EMenuAction::ToggleTour:
			if (Pawn->bTourActive)
			{
				Pawn->StopTour();
			}
			else
			{
				Pawn->StartTour();
			}
			break;
		case EMenuAction::StartFlyOver:
			Pawn->StartFlyOver();
			break;
		case EMenuAction::Explore:
			Pawn->StartExplore();
			break;
		case EMenuAction::Greek:
			Pawn->SetGreek(true);
			break;
		case EMenuAction::English:
			Pawn->SetGreek(false);
			break;
		case EMenuAction::Credits:
			Pawn->bCreditsShown = true;
			break;
		case EMenuAction::Exit:
			FPlatformMisc::RequestExit(false);
			break;
		case EMenuAction::BackToMenu:
			Pawn->BackToMenu();
			break;
		case EMenuAction::ToggleView:
			Pawn->bDriverSeat = !Pawn->bDriverSeat;
			break;
		case EMenuAction::OpenLink:
			OpenTourPage(LinkURL);
			break;
		default:
			break; // an unknown id does nothing, and the click is still taken
		}
	}
} // namespace

bool ACityHUD::HandleClick(const FVector2D& Point)
{
	ACityCamera* Pawn = Cast<ACityCamera>(GetOwningPawn());
	if (!Pawn)
	{
		return false;
	}

	// Any click closes the credits and does nothing else, also over a button.
	if (Pawn->bCreditsShown)
	{
		Pawn->bCreditsShown = false;
		return true;
	}

	for (const FHudButton& Button : Buttons)
	{
		if (Holds(Button.Box, Point))
		{
			RunAction(Pawn, LinkURL, Button.Action);
			return true;
		}
	}

	// Only the map screen takes clicks beyond its buttons.
	if (Pawn->bMenuShown || Pawn->bRideActive || Pawn->bTechnicianActive || Pawn->bFlyOverActive)
	{
		return false;
	}

	if (Holds(CompanionButton, Point))
	{
		Pawn->FocusLandmark(CompanionLandmark);
		return true;
	}

	for (int32 Part = 0; Part < PartButtons.Num(); ++Part)
	{
		if (Holds(PartButtons[Part], Point))
		{
			Pawn->ViewLandmarkPart(Part);
			return true;
		}
	}

	if (Holds(ReturnButton, Point))
	{
		Pawn->ReturnFromLandmark();
		return true;
	}

	const int32 Pin = PinAt(Point);
	if (Pin != -1)
	{
		Pawn->FocusLandmark(Pin);
		return true;
	}
	return false;
}

bool ACityHUD::IsOverButton(const FVector2D& Point) const
{
	for (const FHudButton& Button : Buttons)
	{
		if (Button.Action == EMenuAction::ToggleTour && Holds(Button.Box, Point))
		{
			return true;
		}
	}
	return false;
}
