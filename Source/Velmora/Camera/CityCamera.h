// The camera pawn and the game mode that names it: the one pawn of Velmora 3D.
// It owns the camera, the street network, the traffic simulation and the
// state of the map camera and of every activity; it spawns the city model.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Vector.h"
#include "Engine/Core/Rotator.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/Delegate.h"
#include "Engine/Framework/Pawn.h"
#include "Engine/Framework/GameModeBase.h"
#include "Engine/Framework/PlayerController.h"
#include "Engine/Framework/Components/CameraComponent.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/Traffic/CityTraffic.h"
#include "Velmora/VelmoraMath.h"

// The interface object; this header never includes its header (the HUD reads
// the pawn, the pawn calls the HUD only for clicks and pin positions).
class ACityHUD;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnPlaceSelected, const FCityLandmark&, Place);

// The four landmarks with prepared sub-views. The values are stored in int32.
enum class ELandmarkKind : int32
{
	None = 0,
	Mill = 1,
	Fortress = 2,
	ClockTower = 3,
	HistoricQuarter = 4,
};

// One prepared sub-view of a special landmark. Offsets, lift and width in
// metres; pitch and yaw in degrees.
struct FLandmarkPartView
{
	FString Name;
	float OffsetX = 0.f;
	float OffsetY = 0.f;
	float Lift = 0.f;
	float Width = 0.f;
	float Pitch = 0.f;
	float Yaw = 0.f;
};

// One stop of the landmark tour: a landmark and, for a special landmark, its sub-view (else -1).
struct FTourStop
{
	int32 Landmark = 0;
	int32 SubView = -1;
};

UCLASS()
class AVelmoraGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AVelmoraGameMode, AGameModeBase)
public:
	AVelmoraGameMode(const FObjectInitializer& ObjectInitializer);
};

UCLASS()
class ACityCamera : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ACityCamera, APawn)
public:
	ACityCamera(const FObjectInitializer& ObjectInitializer);

	// ---- Start-up, frame and views (CityCamera.cpp)
	virtual void BeginPlay() override;
	virtual void Tick(float DeltaSeconds) override;
	void BackToMenu();
	void SetGreek(bool bNewGreek);
	void EnterPerspectiveView();
	void StartExplore();
	void ReturnToMapView();
	// The focus point, radius and player car state that this frame hands to
	// the traffic, chosen by the running activity.
	void BuildTrafficFrame(FVector& OutFocus, float& OutRadius, FPlayerCarState& OutState) const;
	// The camera, for code that inspects the view (the interface and tests).
	UCameraComponent* GetLens() const { return Lens; }

	// ---- Map camera (CityMapCamera.cpp)
	// Reflected, callable from scripts.
	UFUNCTION(BlueprintCallable)
	void FocusLandmark(int32 Index);
	UFUNCTION(BlueprintCallable)
	void Overview();
	void UpdateMapCamera(float Weight, float DeltaSeconds);
	void BeginFlight(float Duration);
	float ViewLandmarkPart(int32 Part);
	void ReturnFromLandmark();
	ELandmarkKind LandmarkKind(int32 Index) const;
	ELandmarkKind FocusedLandmarkKind() const;
	static const FLandmarkPartView& GetLandmarkPartView(ELandmarkKind Kind, int32 Part);
	FString LandmarkPartLabel(int32 Part) const;
	void BroadcastPlace(const FCityLandmark& Place);

	// ---- Map input (CityMapInput.cpp)
	// Reads the gamepad into the virtual inputs; true when the mouse position was available.
	bool PollGamepad(APlayerController* Controller, float DeltaSeconds);
	void TickExplore(APlayerController* Controller, float DeltaSeconds);
	// Keyboard and gamepad selection of the interface's buttons; true when an
	// activated button's click was handled.
	bool NavigateMenu(ACityHUD* Hud, bool bMenuScreen);

	// ---- Technician game: driving (CityTechnicianDrive.cpp)
	void StartTechnicianGame();
	void TickDrive(APlayerController* Controller, float DeltaSeconds);

	// ---- Technician game: calls and guidance (CityTechnicianCalls.cpp)
	// Closer than this (cm, seen from above) to the call's node the car has
	// arrived: the driving frame scores it, and a new call is never placed there.
	static constexpr double ArrivalReach = 1300.0;
	void NewCall();
	bool UpdateDirections();
	void ShowRouteGuide();
	FVector DestinationLocation() const;
	// The driving frame's re-route step: the timer runs down every frame; off
	// the route, with the frame's stretch found and the timer run out, the
	// route is planned again from the node ahead of the car.
	void RerouteStep(bool bOffRoute, bool bFoundStretch, const FStreetPos& Pos, float DeltaSeconds);
	void UpdateStreetName(const FVector& Point);

	// ---- Ride-along (CityRideAlong.cpp)
	void StartRide();
	void TickRide(APlayerController* Controller, float DeltaSeconds);

	// ---- Fly-over (CityFlyOver.cpp)
	void StartFlyOver();
	void TickFlyOver(APlayerController* Controller, float DeltaSeconds);
	void PickFlyOverTarget();

	// ---- Landmark tour (CityTour.cpp)
	void StartTour();
	void NextTourStop();
	void StopTour();

	// ---- Smoke tests (CitySmokeTests.cpp)
	void TickSmokeTest(float DeltaSeconds);
	void SortFrameTimes();

	// Members, in declaration order. Plain members are public: the interface,
	// the activities and the smoke tests read and drive them.
	UPROPERTY(BlueprintAssignable)
	FOnPlaceSelected OnPlaceSelected;

	UPROPERTY(Transient)
	ACityModel* City = nullptr;

	int32 FocusedLandmark = -1;
	bool bCityLoaded = false;
	int32 LandmarkPart = -1;
	bool bShowParking = true;
	bool bMenuShown = false;
	bool bTourActive = false;
	bool bCreditsShown = false;
	bool bRideActive = false;
	bool bDriverSeat = false;
	bool bGreek = false;
	bool bSelectionShown = false;
	int32 MenuSelection = 0;
	bool bTechnicianActive = false;
	bool bGameOver = false;
	FCityStreets Streets;
	int32 DestinationNode = -1;
	int32 RouteProgress = 0;
	int32 CallIndex = 0;
	int32 DestinationLandmark = -1;
	TArray<int32> RouteNodes;
	TArray<FString> DestinationStreets;
	float TimeLeft = 0.f;
	float TimeLimit = 1.f;
	int32 Score = 0;
	int32 Lives = 3;
	int32 BestScore = 0;
	FString DirectionText;
	FString CurrentStreet;
	FString ToastText;
	float ToastTime = 0.f;
	FCityTraffic Traffic;
	bool bSolidTraffic = true;
	bool bFlyOverActive = false;
	int32 FlyOverLandmark = -1;
	float FlyOverFade = 0.f;

private:
	UPROPERTY(VisibleAnywhere)
	UCameraComponent* Lens = nullptr;

public:
	FVector MapFocus = FVector::ZeroVector;
	FVector TargetFocus = FVector::ZeroVector;
	FVector2D LastMouse = FVector2D::ZeroVector;
	bool bDragging = false;
	float MapWidth = 0.f;
	float TargetWidth = 0.f;
	float MapPitch = 0.f;
	float TargetPitch = 0.f;
	float MapYaw = 0.f;
	float TargetYaw = 0.f;
	FVector FlightFromFocus = FVector::ZeroVector;
	float FlightFromWidth = 0.f;
	float FlightFromPitch = 0.f;
	float FlightFromYaw = 0.f;
	FVector SavedFocus = FVector::ZeroVector;
	float SavedWidth = 0.f;
	float SavedPitch = 0.f;
	float SavedYaw = 0.f;
	bool bSavedPose = false;
	float FlightDuration = 0.f;
	float FlightTime = 0.f;
	float PartLift = 0.f;
	TArray<FTourStop> TourStops;
	int32 TourIndex = -1;
	float TourDwell = 0.f;
	float FlightArc = 1.f;
	float RideDistance = 0.f;
	float RideSpeed = 0.f;
	float RideTravelled = 0.f;
	float RidePace = 1.f;
	float RideFollowBlend = 0.f;
	float RideLift = 0.f;
	float RideDwell = 0.f;
	int32 RideNextStop = 0;
	int32 RidePhase = 0;
	FRotator RideView = FRotator::ZeroRotator;
	float PadSteer = 0.f;
	float PadThrottle = 0.f;
	float PadBrake = 0.f;
	float PadStrafe = 0.f;
	float PadForward = 0.f;
	float PadTurn = 0.f;
	float PadTilt = 0.f;
	float PadZoom = 0.f;
	int32 PadMenuStep = 0;
	int32 PadMenuRepeat = 0;
	bool bPadConfirm = false;
	bool bPadBack = false;
	bool bPadMenu = false;
	bool bPadToggle = false;
	bool bPadPrevious = false;
	bool bPadNext = false;
	float PadRepeatTimer = 0.f;
	FVector2D SelectionMouse = FVector2D::ZeroVector;
	FVector CarPosition = FVector::ZeroVector;
	float CarYaw = 0.f;
	float CarSpeed = 0.f;
	float ChaseYaw = 0.f;
	float RerouteTimer = 0.f;
	float CrashCooldown = 0.f;
	bool bCleanDrive = true;
	FVector FlyOverPoint = FVector::ZeroVector;
	float OrbitRadiusFrom = 0.f;
	float OrbitRadiusTo = 0.f;
	float OrbitHeightFrom = 0.f;
	float OrbitHeightTo = 0.f;
	float OrbitAngleFrom = 0.f;
	float OrbitAngleTo = 0.f;
	float ShotDuration = 1.f;
	float ShotTime = 0.f;
	int32 SmokeStep = 0;
	float SmokeTimer = 0.f;
	TArray<float> FrameTimes;

private:
	// The first player controller's viewport aspect (width / height); false,
	// leaving OutAspect alone, without a controller or with a height of 0.
	bool GetViewportAspect(float& OutAspect) const;
};
