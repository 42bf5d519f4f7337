/*
 * Records rectangles, lines and text on the canvas that PostRender lends to DrawHUD for one call.
 * The drawing methods pass their arguments on to that canvas. Project also works without it, by
 * asking the owning player for a view.
 */
#include "Engine/Framework/HUD.h"

#include "Engine/Framework/Engine.h"
#include "Engine/Framework/Pawn.h"
#include "Engine/Framework/PlayerController.h"

IMPLEMENT_VELMORA_CLASS_EX(AHUD, "/Script/Engine", "HUD", CLASS_Transient | CLASS_NotPlaceable, TEXT("Game"))

AHUD::AHUD(const FObjectInitializer& Initializer) : AActor(Initializer)
{
}

void AHUD::DrawHUD()
{
}

void AHUD::PostRender(UCanvas* InCanvas)
{
	Canvas = InCanvas;
	if (bShowHUD && Canvas != nullptr)
	{
		DrawHUD();
	}
	// Cleared even when bShowHUD is false, so no canvas pointer is kept past the call.
	Canvas = nullptr;
}

APawn* AHUD::GetOwningPawn() const
{
	return PlayerOwner ? PlayerOwner->GetPawn() : nullptr;
}

void AHUD::DrawRect(FLinearColor RectColor, float ScreenX, float ScreenY, float ScreenW, float ScreenH)
{
	if (Canvas != nullptr)
	{
		Canvas->AddRect(RectColor, ScreenX, ScreenY, ScreenW, ScreenH);
	}
}

void AHUD::DrawLine(float StartScreenX, float StartScreenY, float EndScreenX, float EndScreenY, FLinearColor LineColor,
	float LineThickness)
{
	if (Canvas != nullptr)
	{
		Canvas->AddLine(StartScreenX, StartScreenY, EndScreenX, EndScreenY, LineColor, LineThickness);
	}
}

void AHUD::DrawText(const FString& Text, FLinearColor TextColor, float ScreenX, float ScreenY, UFont* Font,
	float Scale, bool bScalePosition)
{
	if (Canvas == nullptr)
	{
		return;
	}
	// With bScalePosition the position scales along with the text: x 100 at Scale 2 draws at 200,
	// otherwise at 100.
	const float X = bScalePosition ? ScreenX * Scale : ScreenX;
	const float Y = bScalePosition ? ScreenY * Scale : ScreenY;
	FCanvasTextItem Item(FVector2D(X, Y), FText::FromString(Text), Font ? Font : GEngine->GetLargeFont(), TextColor);
	Item.Scale = FVector2D(Scale, Scale);
	Canvas->DrawItem(Item);
}

FVector AHUD::Project(FVector Location, bool bClampToZeroPlane) const
{
	// The canvas view comes first so that points match the frame being drawn; with neither a view
	// nor an owner the result is the zero vector.
	if (Canvas != nullptr && Canvas->GetSceneView() != nullptr)
	{
		return Canvas->Project(Location, bClampToZeroPlane);
	}
	if (PlayerOwner != nullptr)
	{
		return PlayerOwner->GetCurrentSceneView().Project(Location, bClampToZeroPlane);
	}
	return FVector::ZeroVector;
}
