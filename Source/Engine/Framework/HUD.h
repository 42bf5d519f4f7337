#pragma once

// AHUD: the player's heads-up display. Each frame, after every actor has ticked and
// the view has been taken, the frame loop sets Canvas, calls DrawHUD() and then
// clears Canvas again, so Canvas is null outside drawing. Drawing calls record on
// the canvas; outside drawing they do nothing.

#include "Engine/Core/Color.h"
#include "Engine/Framework/Actor.h"
#include "Engine/Framework/Canvas.h"

class APawn;
class APlayerController;

class AHUD : public AActor
{
	DECLARE_VELMORA_CLASS(AHUD, AActor)
public:
	explicit AHUD(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// The per-frame drawing call (the base does nothing).
	virtual void DrawHUD();
	// What the frame loop calls: sets Canvas to InCanvas, runs DrawHUD when bShowHUD,
	// then sets Canvas back to null.
	void PostRender(UCanvas* InCanvas);

	APlayerController* GetOwningPlayerController() const { return PlayerOwner; }
	// The owning controller's pawn (null without one).
	APawn* GetOwningPawn() const;

	// Filled rectangle in canvas pixels, translucent with the colour's alpha.
	void DrawRect(FLinearColor RectColor, float ScreenX, float ScreenY, float ScreenW, float ScreenH);
	// A line of the given thickness in pixels (0: one pixel).
	void DrawLine(float StartScreenX, float StartScreenY, float EndScreenX, float EndScreenY,
		FLinearColor LineColor, float LineThickness = 0.0f);
	// Text with a font object (the engine's large font when null), left/top aligned.
	void DrawText(const FString& Text, FLinearColor TextColor, float ScreenX, float ScreenY, UFont* Font = nullptr,
		float Scale = 1.0f, bool bScalePosition = false);

	// World point to (x, y, depth) in canvas pixels with this frame's view (see
	// FSceneView::Project for the formulas and the clamping). Outside drawing it uses
	// the owning player's current view and viewport.
	FVector Project(FVector Location, bool bClampToZeroPlane = true) const;

	APlayerController* PlayerOwner = nullptr;
	UCanvas* Canvas = nullptr;
	bool bShowHUD = true;
};
