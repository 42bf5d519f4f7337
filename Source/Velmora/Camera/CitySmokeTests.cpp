// The command-line smoke scenarios: fixed camera steps, clicks and keys, screenshots, frame-time statistics.
// A scenario is a step machine in the pawn: one step every 2 s (the first after 5 s), each acting the way a user
// would (a click through the interface's click handler, a key through the player controller) and checking the
// camera pose that the previous step left. A failed check logs one Error line and the run goes on to its end,
// which then exits with a non-zero status.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Framework/InputCore.h"
#include "Engine/Framework/Screenshot.h"
#include "Velmora/DemoCity.h"
#include "Velmora/Interface/CityHUD.h"
#include "Velmora/VelmoraMath.h"

namespace
{
	// The scenario switches, read again whenever the command line changes: the
	// scenario is chosen anew at every step, and a steady frame must not parse.
	struct FSmokeSwitches
	{
		bool bVelmora = false;
		bool bMill = false;
		bool bHill = false;
		bool bKelmiro = false;
	};

	const FSmokeSwitches& CurrentSwitches()
	{
		static FString SeenCommandLine;
		static bool bRead = false;
		static FSmokeSwitches Switches;
		const TCHAR* CommandLine = FCommandLine::Get();
		if (!bRead || FCString::Strcmp(*SeenCommandLine, CommandLine) != 0)
		{
			SeenCommandLine = CommandLine;
			bRead = true;
			Switches.bVelmora = FParse::Param(CommandLine, TEXT("VelmoraSmoke"));
			Switches.bMill = FParse::Param(CommandLine, TEXT("MillSmoke"));
			Switches.bHill = FParse::Param(CommandLine, TEXT("HillSmoke"));
			Switches.bKelmiro = FParse::Param(CommandLine, TEXT("KelmiroSmoke"));
		}
		return Switches;
	}

	enum class EScenario
	{
		WholeCity,
		Mill,
		Kelmiro,
		Hill,
	};

	EScenario ChooseScenario(const FSmokeSwitches& Switches)
	{
		if (Switches.bHill)
		{
			return EScenario::Hill;
		}
		if (Switches.bKelmiro)
		{
			return EScenario::Kelmiro;
		}
		if (Switches.bMill)
		{
			return EScenario::Mill;
		}
		return EScenario::WholeCity;
	}

	// A failed check: one Error line, and the run will end with a failure status.
	void Fail(const FString& Line)
	{
		UE_LOG(LogTemp, Error, TEXT("%s"), *Line);
		FPlatformMisc::SetExitStatus(1);
	}

	void Pass(const TCHAR* Line)
	{
		UE_LOG(LogTemp, Display, TEXT("%s"), Line);
	}

	// The end of a scenario: an orderly exit, with the status the checks left.
	void EndRun()
	{
		FPlatformMisc::RequestExit(false);
	}

	void Screenshot(const TCHAR* Name)
	{
		FScreenshotRequest::RequestScreenshot(FString(Name), true, false);
	}

	void InjectKey(APlayerController* Controller, FKey Key, EInputEvent Event)
	{
		if (!Controller)
		{
			return;
		}
		const float Amount = Event == IE_Pressed ? 1.f : 0.f;
		Controller->InputKey(
		    FInputKeyEventArgs(nullptr, IPlatformInputDeviceMapper::Get().GetDefaultInputDevice(), Key, Event, Amount));
	}

	void PressKey(APlayerController* Controller, FKey Key)
	{
		InjectKey(Controller, Key, IE_Pressed);
	}

	void ReleaseKey(APlayerController* Controller, FKey Key)
	{
		InjectKey(Controller, Key, IE_Released);
	}

	// Clicks go through the interface's click handler, as the mouse would; without an interface they do nothing.
	void ClickAt(ACityHUD* Hud, const FVector2D& Point)
	{
		if (Hud)
		{
			Hud->HandleClick(Point);
		}
	}

	void ClickPin(ACityHUD* Hud, int32 Landmark)
	{
		if (Hud)
		{
			Hud->HandleClick(Hud->PinLocation(Landmark));
		}
	}

	void ClickPartButton(ACityHUD* Hud, int32 Part)
	{
		if (Hud)
		{
			Hud->HandleClick(Hud->PartButtonCenter(Part));
		}
	}

	FVector2D BoxCentre(const FBox2D& Box)
	{
		return FVector2D((Box.Min.X + Box.Max.X) / 2.0, (Box.Min.Y + Box.Max.Y) / 2.0);
	}

	// Every bound below is inclusive: a check fails only when the difference exceeds it.
	bool WithinEachAxis(const FVector& A, const FVector& B, double Tolerance)
	{
		return FMath::Abs(A.X - B.X) <= Tolerance && FMath::Abs(A.Y - B.Y) <= Tolerance &&
		    FMath::Abs(A.Z - B.Z) <= Tolerance;
	}

	bool FocusOnTarget(const ACityCamera& Camera)
	{
		return WithinEachAxis(Camera.MapFocus, Camera.TargetFocus, 1.0);
	}

	// Back from a landmark: nothing focused, the focus within Tolerance of the saved one, the same width.
	bool ReturnedWithin(const ACityCamera& Camera, double Tolerance)
	{
		return Camera.FocusedLandmark == -1 && WithinEachAxis(Camera.MapFocus, Camera.SavedFocus, Tolerance) &&
		    FMath::Abs(Camera.MapWidth - Camera.SavedWidth) <= 1.f;
	}

	// ... and the heading and tilt as they were.
	bool RestoredWithin(const ACityCamera& Camera, double Tolerance)
	{
		return ReturnedWithin(Camera, Tolerance) &&
		    FMath::Abs(DeltaAngleDegrees(Camera.MapYaw, Camera.SavedYaw)) <= 0.01f &&
		    FMath::Abs(Camera.MapPitch - Camera.SavedPitch) <= 0.01f;
	}

	void LogFrameTimes(ACityCamera& Camera, const TCHAR* What)
	{
		Camera.SortFrameTimes();
		const int32 N = Camera.FrameTimes.Num();
		if (N <= 0)
		{
			return;
		}
		const float Median = Camera.FrameTimes[N / 2];
		const float P95 = Camera.FrameTimes[N * 95 / 100];
		UE_LOG(LogTemp, Display, TEXT("Velmora frame time (%s) n=%d median=%.2f ms p95=%.2f ms"), What, N,
		    static_cast<double>(Median), static_cast<double>(P95));
	}

	bool FlightRuns(const ACityCamera& Camera)
	{
		return Camera.FlightDuration > 0.f;
	}

	// ---- Whole city ("VelmoraSmoke")

	// Steps 16 to 33: the six landmarks beyond the centre, each clicked in the overview, checked, then left.
	const TCHAR* const ExpandedShots[6] = {TEXT("Mill.png"), TEXT("Castle.png"), TEXT("Clock.png"), TEXT("Hill.png"),
	    TEXT("Chapel.png"), TEXT("Kelmiro.png")};

	void ExpandedStep(ACityCamera& Camera, APlayerController* Controller, ACityHUD* Hud, int32 Step)
	{
		const int32 I = (Step - 16) / 3;
		const int32 Landmark = VelmoraDemoCity::MillIndex + I;
		switch ((Step - 16) % 3)
		{
		case 0:
		{
			int32 SizeX = 0;
			int32 SizeY = 0;
			if (Controller)
			{
				Controller->GetViewportSize(SizeX, SizeY);
			}
			const FVector2D P = Hud ? Hud->PinLocation(Landmark) : FVector2D(-100.0, -100.0);
			if (!(P.X >= 0.0 && P.X <= SizeX && P.Y >= 0.0 && P.Y <= SizeY - 42.0))
			{
				Fail(FString::Printf(TEXT("Velmora marker outside overview %d"), I));
			}
			ClickAt(Hud, P);
			break;
		}
		case 1:
			if (!(Camera.FocusedLandmark == Landmark && FVector::Dist(Camera.TargetFocus, Camera.MapFocus) <= 10.0 &&
			        FMath::Abs(Camera.TargetWidth - Camera.MapWidth) <= 10.f))
			{
				Fail(FString::Printf(TEXT("Velmora expanded selection failed %d"), I));
			}
			Screenshot(ExpandedShots[I]);
			break;
		default:
			Camera.Overview();
			break;
		}
	}

	void WholeCityStep(ACityCamera& Camera, APlayerController* Controller, ACityHUD* Hud)
	{
		const int32 Step = Camera.SmokeStep;
		const TArray<FCityLandmark>* Landmarks = Camera.City ? &Camera.City->Landmarks : nullptr;
		switch (Step)
		{
		case 0:
			// The idle overview, from 2 s to 5 s after the start.
			if (!Camera.FrameTimes.IsEmpty())
			{
				LogFrameTimes(Camera, TEXT("overview"));
				Camera.FrameTimes.Reset();
			}
			Screenshot(TEXT("Overview.png"));
			break;
		case 1:
			ClickPin(Hud, VelmoraDemoCity::BridgeIndex);
			break;
		case 2:
			if (!(Camera.FocusedLandmark == VelmoraDemoCity::BridgeIndex &&
			        FMath::Abs(Camera.TargetWidth - Camera.MapWidth) <= 5.f))
			{
				Fail(TEXT("Velmora selection test failed"));
			}
			Screenshot(TEXT("Bridge.png"));
			break;
		case 3:
			PressKey(Controller, EKeys::Four);
			break;
		case 4:
			ReleaseKey(Controller, EKeys::Four);
			if (Camera.FocusedLandmark != VelmoraDemoCity::CityHallIndex)
			{
				Fail(TEXT("Velmora landmark shortcut failed"));
			}
			Screenshot(TEXT("CityHall.png"));
			break;
		case 5:
			PressKey(Controller, EKeys::MouseScrollUp);
			PressKey(Controller, EKeys::E);
			PressKey(Controller, EKeys::W);
			break;
		case 6:
		{
			ReleaseKey(Controller, EKeys::MouseScrollUp);
			ReleaseKey(Controller, EKeys::E);
			ReleaseKey(Controller, EKeys::W);
			// Zoomed in past the landmark's view, turned away from its -27 degrees, moved off its anchor.
			const int32 Hall = VelmoraDemoCity::CityHallIndex;
			const bool bMoved = Landmarks && Landmarks->Num() > Hall &&
			    (*Landmarks)[Hall].ViewWidth > Camera.MapWidth && FMath::Abs(Camera.MapYaw + 27.f) >= 10.f &&
			    HorizontalDist((*Landmarks)[Hall].Anchor, Camera.MapFocus) >= 100.0;
			if (!bMoved)
			{
				Fail(TEXT("Velmora zoom, rotation or pan test failed"));
			}
			PressKey(Controller, EKeys::Home);
			break;
		}
		case 7:
			ReleaseKey(Controller, EKeys::Home);
			if (Camera.FocusedLandmark == -1 && FVector::Dist(Camera.MapFocus, Camera.TargetFocus) <= 5.0 &&
			    FMath::Abs(DeltaAngleDegrees(Camera.MapYaw, Camera.TargetYaw)) <= 0.1f)
			{
				Pass(TEXT("Velmora overview restored"));
			}
			else
			{
				Fail(TEXT("Velmora overview test failed"));
			}
			// The zoom, rotation and pan and the flight back (steps 6 and 7).
			if (!Camera.FrameTimes.IsEmpty())
			{
				LogFrameTimes(Camera, TEXT("navigation"));
			}
			Camera.FocusLandmark(VelmoraDemoCity::CathedralIndex);
			break;
		case 8:
			Screenshot(TEXT("Cathedral.png"));
			break;
		case 9:
			Camera.FocusLandmark(VelmoraDemoCity::CentralSquareIndex);
			break;
		case 10:
			Screenshot(TEXT("CentralSquare.png"));
			break;
		case 11:
			Camera.FocusLandmark(VelmoraDemoCity::PublicGardenIndex);
			break;
		case 12:
			Screenshot(TEXT("PublicGarden.png"));
			break;
		case 13:
			Camera.FocusLandmark(VelmoraDemoCity::CourthouseIndex);
			break;
		case 14:
			Screenshot(TEXT("Courthouse.png"));
			break;
		case 15:
			// The central tile alone has no terrain grid and none of the landmarks beyond it.
			if (Camera.City && Camera.City->TerrainSamples.Num() > 0)
			{
				Camera.Overview();
			}
			else
			{
				EndRun();
			}
			break;
		default:
			if (Step >= 16 && Step < 34)
			{
				ExpandedStep(Camera, Controller, Hud, Step);
			}
			else
			{
				EndRun();
			}
			break;
		}
		++Camera.SmokeStep;
	}

	// ---- Mill ("MillSmoke")

	void MillStep(ACityCamera& Camera, APlayerController* Controller, ACityHUD* Hud)
	{
		const int32 Step = Camera.SmokeStep;
		if (FlightRuns(Camera) ||
		    (Step >= 1 && Step <= 6 && (Camera.FocusedLandmarkKind() == ELandmarkKind::None || !FocusOnTarget(Camera))))
		{
			Fail(FString::Printf(TEXT("Mill camera missed stop %d"), Step));
		}
		switch (Step)
		{
		case 0:
			ClickPin(Hud, VelmoraDemoCity::MillIndex);
			break;
		case 1:
			Screenshot(TEXT("Mill.png"));
			break;
		case 2:
			PressKey(Controller, EKeys::Tab);
			break;
		case 3:
			ReleaseKey(Controller, EKeys::Tab);
			if (Camera.LandmarkPart != 1)
			{
				Fail(TEXT("Mill Tab failed"));
			}
			Screenshot(TEXT("MillHall.png"));
			break;
		case 4:
			ClickPartButton(Hud, 2);
			break;
		case 5:
			if (Camera.LandmarkPart != 2)
			{
				Fail(TEXT("Mill view button failed"));
			}
			Screenshot(TEXT("MillMarket.png"));
			break;
		case 6:
			if (Hud)
			{
				ClickAt(Hud, BoxCentre(Hud->ReturnButton));
			}
			break;
		case 7:
			if (RestoredWithin(Camera, 1.0))
			{
				Pass(TEXT("Mill round trip passed"));
			}
			else
			{
				Fail(TEXT("Mill return failed"));
			}
			LogFrameTimes(Camera, TEXT("mill flights"));
			Screenshot(TEXT("MillReturn.png"));
			break;
		case 8:
			// A pose of the camera's own, which the shortcut and BackSpace must bring back.
			Camera.TargetWidth *= 0.74f;
			Camera.TargetYaw += 18.f;
			Camera.TargetFocus.X += 12345.0;
			Camera.TargetPitch += 4.f;
			break;
		case 9:
			PressKey(Controller, EKeys::Seven);
			break;
		case 10:
			ReleaseKey(Controller, EKeys::Seven);
			if (Camera.FocusedLandmarkKind() == ELandmarkKind::None)
			{
				Fail(TEXT("Mill shortcut failed"));
			}
			PressKey(Controller, EKeys::BackSpace);
			break;
		case 11:
			ReleaseKey(Controller, EKeys::BackSpace);
			if (!RestoredWithin(Camera, 2.0))
			{
				Fail(TEXT("Mill custom return failed"));
			}
			EndRun();
			break;
		default:
			break;
		}
		++Camera.SmokeStep;
	}

	// ---- Quarter ("KelmiroSmoke")

	int32 FindQuarter(const ACityCamera& Camera)
	{
		if (!Camera.City)
		{
			return -1;
		}
		const TArray<FCityLandmark>& Landmarks = Camera.City->Landmarks;
		for (int32 I = 0; I < Landmarks.Num(); ++I)
		{
			if (FCString::Stricmp(*Landmarks[I].OSMId, TEXT(VELMORA_ID_HISTORIC_QUARTER)) == 0)
			{
				return I;
			}
		}
		return -1;
	}

	void KelmiroStep(ACityCamera& Camera, APlayerController* Controller, ACityHUD* Hud)
	{
		const int32 Step = Camera.SmokeStep;
		const int32 Quarter = FindQuarter(Camera);
		if (FlightRuns(Camera) ||
		    (Step >= 1 && Step <= 6 &&
		        (Camera.FocusedLandmarkKind() != ELandmarkKind::HistoricQuarter || !FocusOnTarget(Camera))))
		{
			Fail(FString::Printf(TEXT("Kelmiro camera missed stop %d"), Step));
		}
		switch (Step)
		{
		case 0:
			ClickPin(Hud, Quarter);
			break;
		case 1:
			if (Camera.LandmarkPart != 0)
			{
				Fail(TEXT("Kelmiro pin failed"));
			}
			Screenshot(TEXT("Kelmiro.png"));
			break;
		case 2:
			ClickPartButton(Hud, 1);
			break;
		case 3:
			if (Camera.LandmarkPart != 1)
			{
				Fail(TEXT("Kelmiro view button failed"));
			}
			Screenshot(TEXT("KelmiroLanes.png"));
			break;
		case 4:
			PressKey(Controller, EKeys::Tab);
			break;
		case 5:
			ReleaseKey(Controller, EKeys::Tab);
			if (Camera.LandmarkPart != 2)
			{
				Fail(TEXT("Kelmiro Tab failed"));
			}
			Screenshot(TEXT("KelmiroChurches.png"));
			break;
		case 6:
			if (Hud)
			{
				ClickAt(Hud, BoxCentre(Hud->ReturnButton));
			}
			break;
		case 7:
			if (RestoredWithin(Camera, 1.0))
			{
				Pass(TEXT("Kelmiro round trip passed"));
			}
			else
			{
				Fail(TEXT("Kelmiro return failed"));
			}
			LogFrameTimes(Camera, TEXT("Kelmiro flights"));
			Screenshot(TEXT("KelmiroReturn.png"));
			break;
		default:
			EndRun();
			break;
		}
		++Camera.SmokeStep;
	}

	// ---- Hill ("HillSmoke"): the fortress's three views, its companion the clock tower's three, and back.

	const TCHAR* const HillShots[6] = {TEXT("Castle.png"), TEXT("Citadel.png"), TEXT("Gate.png"), TEXT("Clock.png"),
	    TEXT("Dials.png"), TEXT("Rampart.png")};
	constexpr int32 HillFinalStep = 13;

	void HillStep(ACityCamera& Camera, ACityHUD* Hud)
	{
		const int32 Step = Camera.SmokeStep;
		if (Step == 0)
		{
			if (!Hud)
			{
				// Nothing to click: straight to the end.
				Camera.SmokeStep = HillFinalStep;
				return;
			}
			ClickPin(Hud, VelmoraDemoCity::FortressIndex);
			++Camera.SmokeStep;
			return;
		}
		if (Step >= HillFinalStep)
		{
			if (!ReturnedWithin(Camera, 2.0))
			{
				Fail(TEXT("Hill return failed"));
			}
			Pass(TEXT("Velmora hill tour of " VELMORA_HILL_NAME " finished"));
			EndRun();
			++Camera.SmokeStep;
			return;
		}

		const int32 I = (Step - 1) / 2;
		if (FlightRuns(Camera) || Camera.FocusedLandmark != VelmoraDemoCity::FortressIndex + I / 3 ||
		    Camera.LandmarkPart != I % 3 || !FocusOnTarget(Camera))
		{
			Fail(FString::Printf(TEXT("Hill view failed %d"), Step));
		}
		if (Step % 2 == 1)
		{
			Screenshot(HillShots[I]);
		}
		else if (Step == 6)
		{
			// The fortress's companion button opens the clock tower.
			if (Hud)
			{
				ClickAt(Hud, BoxCentre(Hud->CompanionButton));
			}
		}
		else if (Step == 12)
		{
			if (Hud)
			{
				ClickAt(Hud, BoxCentre(Hud->ReturnButton));
			}
		}
		else
		{
			ClickPartButton(Hud, (I + 1) % 3);
		}
		++Camera.SmokeStep;
	}
} // namespace

void ACityCamera::TickSmokeTest(float DeltaSeconds)
{
	const FSmokeSwitches& Switches = CurrentSwitches();

	// 1. Frame times: the flights of the mill and quarter scenarios (a frame of
	// half a second or more is a stall, not a flight frame); the idle overview
	// and the navigation steps of the whole-city scenario.
	bool bCollect;
	if (Switches.bMill || Switches.bKelmiro)
	{
		bCollect = FlightDuration > 0.f && DeltaSeconds < 0.5f;
	}
	else
	{
		bCollect = SmokeStep == 6 || SmokeStep == 7 || (SmokeStep == 0 && SmokeTimer > 2.f);
	}
	if (bCollect)
	{
		FrameTimes.Add(DeltaSeconds * 1000.f);
	}

	// 2.-3. The next step 5 s after the start, then every 2 s, never while a screenshot waits to be taken.
	SmokeTimer += FMath::Min(DeltaSeconds, 0.1f);
	if (SmokeTimer < (SmokeStep == 0 ? 5.f : 2.f) || FScreenshotRequest::IsScreenshotRequested())
	{
		return;
	}

	// 4. The step of the scenario the switches choose now.
	SmokeTimer = 0.f;
	APlayerController* Controller = Cast<APlayerController>(GetController());
	ACityHUD* Hud = Controller ? Cast<ACityHUD>(Controller->GetHUD()) : nullptr;
	switch (ChooseScenario(Switches))
	{
	case EScenario::Hill:
		HillStep(*this, Hud);
		break;
	case EScenario::Kelmiro:
		KelmiroStep(*this, Controller, Hud);
		break;
	case EScenario::Mill:
		MillStep(*this, Controller, Hud);
		break;
	default:
		WholeCityStep(*this, Controller, Hud);
		break;
	}
}

void ACityCamera::SortFrameTimes()
{
	FrameTimes.Sort();
}
