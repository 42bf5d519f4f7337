// The camera pawn: start-up, the frame's dispatch to the running activity,
// the traffic frame, the way back to the menu and the view switches.
#include "Velmora/Camera/CityCamera.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Core/Config.h"
#include "Engine/Core/CommandLine.h"
#include "Engine/Core/PlatformMisc.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Framework/World.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Velmora/DemoCity.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

namespace
{
	// The settings section that BeginPlay reads and SetGreek writes; both must use the same name
	// for the language to persist.
	const TCHAR* const SettingsSection = TEXT("Velmora");

	// The four switches that run a smoke test; each also hides the menu and keeps the traffic off.
	const TCHAR* const SmokeSwitches[] = {
		TEXT("VelmoraSmoke"), TEXT("MillSmoke"), TEXT("HillSmoke"), TEXT("KelmiroSmoke")};

	bool HasSwitch(const TCHAR* Name)
	{
		return FParse::Param(FCommandLine::Get(), Name);
	}
} // namespace

// Sets up the lens for the map view. EnterPerspectiveView switches it to perspective and
// ReturnToMapView puts it back to orthographic, while the other lens settings made here stay in
// place.
ACityCamera::ACityCamera(const FObjectInitializer& ObjectInitializer)
	: Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;

	Lens = CreateDefaultSubobject<UCameraComponent>(TEXT("MapCamera"));
	SetRootComponent(Lens);
	Lens->ProjectionMode = ECameraProjectionMode::Orthographic;
	Lens->bConstrainAspectRatio = false;
	Lens->bOverrideAspectRatioAxisConstraint = true;
	Lens->AspectRatioAxisConstraint = EAspectRatioAxisConstraint::AspectRatio_MaintainXFOV;
	// With automatic planes off, the fixed near and far distances below hold at any map width.
	Lens->bAutoCalculateOrthoPlanes = false;
	Lens->bUpdateOrthoPlanes = false;
	Lens->OrthoNearClipPlane = 1.f;
	Lens->OrthoFarClipPlane = 1350000.f;

	FPostProcessSettings& Post = Lens->PostProcessSettings;
	Post.bOverride_AutoExposureBias = true;
	Post.AutoExposureBias = 0.f;
	Post.bOverride_VignetteIntensity = true;
	Post.VignetteIntensity = 0.23f;
	Post.bOverride_AmbientOcclusionIntensity = true;
	Post.AmbientOcclusionIntensity = 0.85f;
	Post.bOverride_AmbientOcclusionRadius = true;
	Post.AmbientOcclusionRadius = 160.f;
	Post.bOverride_AmbientOcclusionRadiusInWS = true;
	Post.AmbientOcclusionRadiusInWS = true;
}

// The order matters: the city comes first because everything else depends on it, the streets must
// be loaded before the traffic takes them, and input is set up last because a missing controller
// ends the method. If the city fails, bCityLoaded stays false and both Tick and BackToMenu do
// nothing.
void ACityCamera::BeginPlay()
{
	Super::BeginPlay();

	UWorld* World = GetWorld();
	City = World ? World->SpawnActor<ACityModel>() : nullptr;
	// Why a file was refused, told beside the fixed lines: a failure the user
	// cannot diagnose would be a failure reported badly.
	TArray<FString> Problems;
	if (!City || !City->LoadCity(&Problems))
	{
		bCityLoaded = false;
		UE_LOG(LogTemp, Error, TEXT("Velmora failed to load the city scene or M_City"));
		for (const FString& Problem : Problems)
		{
			UE_LOG(LogTemp, Warning, TEXT("Velmora: %s"), *Problem);
		}
		// A smoke run would wait for the city for ever: it ends at once, failed.
		for (const TCHAR* Switch : SmokeSwitches)
		{
			if (HasSwitch(Switch))
			{
				UE_LOG(LogTemp, Error, TEXT("Velmora smoke test %s cannot run without the city"), Switch);
				FPlatformMisc::SetExitStatus(1);
				FPlatformMisc::RequestExit(false);
				break;
			}
		}
		return;
	}
	bCityLoaded = true;
	// Loading can succeed and still report problems, so they are logged on this path too.
	for (const FString& Problem : Problems)
	{
		UE_LOG(LogTemp, Warning, TEXT("Velmora: %s"), *Problem);
	}

	FString StreetsWhy;
	// A failed load does not stop the start: the reason is logged below, and with no stretches the
	// traffic is never initialised.
	Streets.Load(FPaths::ProjectContentDir() + TEXT("City/Streets.json"), &StreetsWhy);
	UE_LOG(LogTemp, Display, TEXT("Velmora streets %d stretches, %d names"),
		Streets.Stretches.Num(), Streets.Names.Num());
	if (!StreetsWhy.IsEmpty())
	{
		UE_LOG(LogTemp, Warning, TEXT("Velmora: City/Streets.json: %s"), *StreetsWhy);
	}

	// The system language is only the first guess, so "el-GR" starts in Greek. A saved choice,
	// read next, replaces it.
	bGreek = FPlatformMisc::GetDefaultLanguage().StartsWith(TEXT("el"), ESearchCase::IgnoreCase);
	if (GConfig)
	{
		GConfig->GetBool(SettingsSection, TEXT("Greek"), bGreek, GGameUserSettingsIni);
		GConfig->GetInt(SettingsSection, TEXT("Best"), BestScore, GGameUserSettingsIni);
	}

	Overview();
	// The first argument is the blend fraction that Tick computes as 1 - exp(K * Dt). Passing 1
	// asks for the full step, so the view does not ease in from its initial values.
	UpdateMapCamera(1.f, 0.f);

	bMenuShown = true;

	bool bTrafficWanted = !HasSwitch(TEXT("NoTraffic"));
	for (const TCHAR* Switch : SmokeSwitches)
	{
		if (HasSwitch(Switch))
		{
			bMenuShown = false;
			bTrafficWanted = false;
		}
	}

	// Solid traffic is the default, the saved setting may change it, and the command-line switch
	// has the last word for this run without being saved here.
	bSolidTraffic = true;
	if (GConfig)
	{
		GConfig->GetBool(SettingsSection, TEXT("Solid"), bSolidTraffic, GGameUserSettingsIni);
	}
	if (HasSwitch(TEXT("GhostTraffic")))
	{
		bSolidTraffic = false;
	}

	// Traffic receives the address of the Streets member and the spawned city, so both must stay
	// in place while it runs.
	if (bTrafficWanted && Streets.Stretches.Num() > 0)
	{
		Traffic.Init(&Streets, City);
	}

	// World needs no null check here: City could only be set through a valid World.
	APlayerController* Controller = World->GetFirstPlayerController();
	if (!Controller)
	{
		return;
	}
	Controller->bShowMouseCursor = true;
	FInputModeGameAndUI InputMode;
	InputMode.SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock);
	InputMode.SetHideCursorDuringCapture(false);
	Controller->SetInputMode(InputMode);
}

// Tells the traffic where to centre, how far to reach, and whether a player vehicle is in the way.
// Outside the drive and the ride bPresent is not set, so OutState keeps its default values.
void ACityCamera::BuildTrafficFrame(FVector& OutFocus, float& OutRadius, FPlayerCarState& OutState) const
{
	// No player car at the origin, heading north, standing still.
	OutState = FPlayerCarState();
	OutFocus = MapFocus;

	if (bTechnicianActive)
	{
		OutFocus = CarPosition;
		OutState.Position = CarPosition;
		OutState.Yaw = CarYaw;
		// After a game over the car stays present at its position but counts as standing still.
		OutState.Speed = bGameOver ? 0.f : CarSpeed;
		OutState.bPresent = true;
		OutRadius = 42000.f;
	}
	else if (bRideActive && City)
	{
		// The heading comes from a chord between a point 150 behind and one 300 ahead, which evens
		// out short kinks in the route.
		const FVector P = City->RouteLocation(RideDistance);
		const FVector Behind = City->RouteLocation(RideDistance - 150.f);
		const FVector Ahead = City->RouteLocation(RideDistance + 300.f);
		OutFocus = P;
		OutState.Position = P;
		OutState.Yaw = static_cast<float>((Ahead - Behind).Rotation().Yaw);
		OutState.Speed = RideSpeed * 0.01f;
		OutState.bPresent = true;
		OutState.bRideAlong = true;
		OutRadius = 42000.f;
	}
	else if (bFlyOverActive)
	{
		OutFocus = FlyOverPoint;
		// Follows the wider of the two orbit radii within fixed limits: 50000 gives 70000, 10000
		// is raised to 35000 and 100000 is cut to 120000.
		OutRadius = FMath::Max(FMath::Min(FMath::Max(OrbitRadiusFrom, OrbitRadiusTo) * 1.4f, 120000.f), 35000.f);
	}
	else
	{
		// A map width of 100000 gives a radius of 55000. The limits keep a close view from
		// emptying its surroundings and a wide one from growing without bound.
		OutRadius = FMath::Max(FMath::Min(MapWidth * 0.55f, 160000.f), 30000.f);
	}
}

// Runs the gamepad and traffic first, then exactly one activity: the drive, the fly-over, the
// ride, or the map. The three vehicle activities return early, so the tour, the map camera and the
// smoke test advance only on map frames.
void ACityCamera::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!bCityLoaded)
	{
		return;
	}
	APlayerController* Controller = Cast<APlayerController>(GetController());
	if (!Controller)
	{
		return;
	}
	const float Dt = DeltaSeconds; // as the engine gives it; each step caps it where it must

	PollGamepad(Controller, Dt);

	// The traffic steps before the activity moves its vehicle, so it works with the position from
	// before this frame's move.
	if (Traffic.Streets && Traffic.City)
	{
		FVector Focus;
		float Radius = 0.f;
		FPlayerCarState Player;
		BuildTrafficFrame(Focus, Radius, Player);
		Traffic.Tick(Dt, Focus, Radius, Player);
	}

	if (bTechnicianActive)
	{
		TickDrive(Controller, Dt);
		return;
	}
	if (bFlyOverActive)
	{
		TickFlyOver(Controller, Dt);
		return;
	}
	if (bRideActive)
	{
		TickRide(Controller, Dt);
		return;
	}

	TickExplore(Controller, Dt);
	// TickExplore may have started another activity. Going on would let the map camera update over
	// the view that activity has just set up.
	if (bTechnicianActive || bFlyOverActive || bRideActive)
	{
		return;
	}

	// The dwell time runs only once the flight to a stop has ended.
	if (bTourActive && FlightDuration <= 0.f)
	{
		// Caps a long frame so a hitch cannot use up the dwell: a frame of 0.5 s counts as 0.1 s
		// and turns the view by 0.2.
		const float Step = FMath::Min(Dt, 0.1f);
		TourDwell -= Step;
		TargetYaw += 2.f * Step;
		if (!(TourDwell > 0.f))
		{
			NextTourStop();
		}
	}

	// The exponential makes the easing independent of frame rate: two short frames cover as much
	// as one of their combined length. At 60 frames per second the fraction is about 0.10, or 0.27
	// while dragging, so the view follows the hand more closely.
	const float K = bDragging ? -19.f : -6.4f;
	UpdateMapCamera(1.f - std::exp(K * Dt), Dt);

	// Looked up once, on the first map frame that gets here, for the rest of the process.
	static const bool bVelmoraSmoke = HasSwitch(SmokeSwitches[0]);
	// A further entry in SmokeSwitches needs its own lookup here. Otherwise BeginPlay would hide
	// the menu for it, but TickSmokeTest would never run.
	static const bool bMillSmoke = HasSwitch(SmokeSwitches[1]);
	static const bool bHillSmoke = HasSwitch(SmokeSwitches[2]);
	static const bool bKelmiroSmoke = HasSwitch(SmokeSwitches[3]);
	if (bVelmoraSmoke || bMillSmoke || bHillSmoke || bKelmiroSmoke)
	{
		TickSmokeTest(Dt);
	}
}

void ACityCamera::BackToMenu()
{
	if (!bCityLoaded)
	{
		return;
	}
	bTourActive = false;
	TourIndex = -1;
	// Must be read before the flags are cleared, since it decides whether the lens has to return
	// from perspective.
	const bool bWasInVehicleView = bRideActive || bTechnicianActive || bFlyOverActive;
	bFlyOverActive = false;
	bTechnicianActive = false;
	bGameOver = false;
	bRideActive = false;
	if (bWasInVehicleView)
	{
		ReturnToMapView();
	}
	else
	{
		Overview();
	}
	bMenuShown = true;
	bCreditsShown = false;
	MenuSelection = 0;
}

// Clears the tour, flight, menu and landmark state so that nothing from the map carries over. It
// sets none of the activity flags; the caller has to do that, or Tick goes on running the map.
void ACityCamera::EnterPerspectiveView()
{
	FlightDuration = 0.f;
	FlyOverFade = 0.f;
	bTourActive = false;
	bCreditsShown = false;
	TourIndex = -1;
	bMenuShown = false;
	LandmarkPart = -1;
	FocusedLandmark = -1;
	Lens->SetProjectionMode(ECameraProjectionMode::Perspective);
	Lens->SetFieldOfView(74.f);
	if (City)
	{
		City->SetFineDetailsHidden(false);
	}
}

void ACityCamera::StartExplore()
{
	bTourActive = false;
	bCreditsShown = false;
	bMenuShown = false;
	TourIndex = -1;
}

// Restores the projection and hides the car and guide, but leaves the activity flags alone;
// BackToMenu clears them before calling.
void ACityCamera::ReturnToMapView()
{
	Lens->SetProjectionMode(ECameraProjectionMode::Orthographic);
	if (City)
	{
		if (City->Car)
		{
			City->Car->SetVisibility(false, true);
		}
		City->HideGuide();
	}
	FlyOverFade = 0.f;
	FlightDuration = 0.f;
	Overview();
	// A full step, as at start-up, so the map appears at the overview at once.
	UpdateMapCamera(1.f, 0.f);
}

// Saves and flushes at once, so the choice does not depend on an orderly exit.
void ACityCamera::SetGreek(bool bNewGreek)
{
	bGreek = bNewGreek;
	if (GConfig)
	{
		GConfig->SetBool(SettingsSection, TEXT("Greek"), bGreek, GGameUserSettingsIni);
		GConfig->Flush(false, GGameUserSettingsIni);
	}
}

// On false OutAspect is left untouched, so callers must check the result. A size of 1920 x 1080
// gives about 1.78.
bool ACityCamera::GetViewportAspect(float& OutAspect) const
{
	UWorld* World = GetWorld();
	APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
	if (!Controller)
	{
		return false;
	}
	int32 SizeX = 0;
	int32 SizeY = 0;
	Controller->GetViewportSize(SizeX, SizeY);
	if (SizeY <= 0)
	{
		return false;
	}
	OutAspect = static_cast<float>(SizeX) / static_cast<float>(SizeY);
	return true;
}
