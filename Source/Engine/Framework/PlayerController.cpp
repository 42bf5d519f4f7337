/*
 * Turns injected key and axis calls into queued input events, and answers queries about the mouse,
 * the viewport and the camera. A queued event changes no key state until the input pass runs, so a
 * state read straight after InputKey is still the old one. Camera queries share one path:
 * GetViewTarget picks an actor, its CalcCamera fills a view, and GetCurrentSceneView joins that
 * with the world's viewport size.
 */
#include "Engine/Framework/PlayerController.h"

#include "Engine/Framework/HUD.h"
#include "Engine/Framework/Pawn.h"
#include "Engine/Framework/World.h"

IMPLEMENT_VELMORA_CLASS(APlayerController, "/Script/Engine", "PlayerController")

APlayerController::APlayerController(const FObjectInitializer& Initializer) : AController(Initializer)
{
	PrimaryActorTick.bCanEverTick = true;
}

bool APlayerController::GetMousePosition(float& LocationX, float& LocationY) const
{
	const UWorld* World = GetWorld();
	const FIntPoint Size = World ? World->GetViewportSize() : FIntPoint(0, 0);
	float X = 0.0f;
	float Y = 0.0f;
	if (!PlayerInput.GetRawMousePosition(X, Y) || Size.X <= 0 || Size.Y <= 0)
	{
		return false;
	}
	// The upper bounds are exclusive: in a viewport 1920 wide, X = 1919.5 passes and X = 1920 is
	// refused. The outputs are written only after both checks, so a refused call leaves them
	// untouched.
	if (X < 0.0f || Y < 0.0f || X >= static_cast<float>(Size.X) || Y >= static_cast<float>(Size.Y))
	{
		return false;
	}
	LocationX = X;
	LocationY = Y;
	return true;
}

void APlayerController::GetViewportSize(int32& SizeX, int32& SizeY) const
{
	const UWorld* World = GetWorld();
	const FIntPoint Size = World ? World->GetViewportSize() : FIntPoint(0, 0);
	SizeX = Size.X;
	SizeY = Size.Y;
}

bool APlayerController::InputKey(const FInputKeyParams& Params)
{
	if (Params.Event == IE_Axis)
	{
		PlayerInput.QueueEvent(FInputEvent::MakeAxis(Params.Key, static_cast<float>(Params.Delta)));
	}
	else
	{
		PlayerInput.QueueEvent(FInputEvent::MakeKey(Params.Key, Params.Event, static_cast<float>(Params.Delta)));
	}
	return true;
}

bool APlayerController::InputKey(const FInputKeyEventArgs& Params)
{
	// The viewport, the device and the touch flag are dropped here; only key, event, amount and
	// gamepad flag go on.
	return InputKey(Params.Key, Params.Event, Params.AmountDepressed, Params.IsGamepad());
}

bool APlayerController::InputKey(FKey Key, EInputEvent EventType, float AmountDepressed, bool bGamepad)
{
	return InputKey(FInputKeyParams(Key, EventType, AmountDepressed, bGamepad));
}

bool APlayerController::InputAxis(FKey Key, float Delta, float DeltaTime, int32 NumSamples, bool bGamepad)
{
	(void)DeltaTime;
	(void)NumSamples;
	(void)bGamepad;
	PlayerInput.QueueEvent(FInputEvent::MakeAxis(Key, Delta));
	return true;
}

void APlayerController::ClientSetHUD(TSubclassOf<AHUD> NewHUDClass)
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	// Clearing the pointer along with destroying the old HUD keeps GetHUD from returning a
	// destroyed actor while the new one spawns, or afterwards if the spawn fails.
	if (MyHUD != nullptr)
	{
		MyHUD->Destroy();
		MyHUD = nullptr;
	}
	UClass* Class = NewHUDClass ? NewHUDClass.Get() : AHUD::StaticClass();
	FActorSpawnParameters Params;
	Params.Owner = this;
	AHUD* HUD = World->SpawnActor<AHUD>(Class, Params);
	if (HUD != nullptr)
	{
		HUD->PlayerOwner = this;
	}
	MyHUD = HUD;
}

// Falls back from the set target to the pawn and then to the controller itself, so the result is
// never null; GetCurrentSceneView dereferences it unchecked and relies on that.
AActor* APlayerController::GetViewTarget() const
{
	if (ViewTarget != nullptr && IsValid(ViewTarget))
	{
		return ViewTarget;
	}
	if (Pawn != nullptr && IsValid(Pawn))
	{
		return Pawn;
	}
	return const_cast<APlayerController*>(this);
}

void APlayerController::SetViewTarget(AActor* NewViewTarget)
{
	ViewTarget = NewViewTarget;
}

FSceneView APlayerController::GetCurrentSceneView() const
{
	FMinimalViewInfo View;
	GetViewTarget()->CalcCamera(0.0f, View);
	int32 SizeX = 0;
	int32 SizeY = 0;
	GetViewportSize(SizeX, SizeY);
	return FSceneView(View, SizeX, SizeY);
}

void APlayerController::GetPlayerViewPoint(FVector& OutLocation, FRotator& OutRotation) const
{
	const FSceneView View = GetCurrentSceneView();
	OutLocation = View.ViewInfo.Location;
	OutRotation = View.ViewInfo.Rotation;
}

bool APlayerController::ProjectWorldLocationToScreen(const FVector& WorldLocation, FVector2D& ScreenLocation,
	bool bPlayerViewportRelative) const
{
	(void)bPlayerViewportRelative;
	const FSceneView View = GetCurrentSceneView();
	if (!View.HasViewport())
	{
		return false;
	}
	const FVector P = View.Project(WorldLocation, true);
	// Depth is tested only in perspective; in other projection modes a point with P.Z at or below
	// zero still gets a screen position.
	if (View.ViewInfo.ProjectionMode == ECameraProjectionMode::Perspective && P.Z <= 0.0)
	{
		return false;
	}
	ScreenLocation = FVector2D(P.X, P.Y);
	return true;
}

void APlayerController::Possess(APawn* InPawn)
{
	AController::Possess(InPawn);
}

void APlayerController::UnPossess()
{
	AController::UnPossess();
}
