// The interface object: one per player controller, drawn after the camera
// pawn's tick in every frame.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Color.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/HUD.h"

UCLASS()
class ACityHUD : public AHUD
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ACityHUD, AHUD)
public:
	ACityHUD(const FObjectInitializer& ObjectInitializer);

	virtual void DrawHUD() override;

	// One line of text scaled with the interface: Size is the nominal size
	// before UiScale; Y is the middle of the line, X its middle or left edge.
	void DrawLabel(const FString& Text, float X, float Y, float Size, const FLinearColor& Color, bool bCentreX);

	// Interface scale of the frame.
	float UiScale = 1.f;
};
