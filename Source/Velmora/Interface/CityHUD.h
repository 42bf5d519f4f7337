// The interface object: one per player controller, drawn after the camera
// pawn's tick in every frame. It reads the pawn; only its click handling
// (CityHUDClicks.cpp) calls pawn operations.
#pragma once

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Color.h"
#include "Engine/Core/Vector.h"
#include "Engine/Core/Box.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/HUD.h"

// The camera pawn; this header never includes its header.
class ACityCamera;

// What a button does when clicked. The ids are stored in FHudButton::Action.
namespace EMenuAction
{
	enum Type : int32
	{
		StartTechnician = 0,
		StartRide = 1,
		ToggleTour = 2,
		StartFlyOver = 3,
		Explore = 4,
		Greek = 5,
		English = 6,
		Credits = 7,
		Exit = 8,
		BackToMenu = 9,
		ToggleView = 10,
		OpenLink = 11,
	};
}

// One drawn button: its box in canvas pixels (edges outside) and its action.
struct FHudButton
{
	FBox2D Box = FBox2D(ForceInit);
	int32 Action = 0;
};

// The interface palette (linear colours).
namespace CityPalette
{
	inline const FLinearColor Cream(0.988f, 0.975f, 0.907f, 1.f);
	inline const FLinearColor Mint(0.41f, 0.89f, 0.748f, 1.f);
	inline const FLinearColor Orange(1.f, 0.474f, 0.155f, 1.f);
	inline const FLinearColor PanelColor(0.009f, 0.029f, 0.042f, 0.955f);
	// The body of what lies over other panels and markers (the credits, the tooltips):
	// through PanelColor the text under it would read.
	inline const FLinearColor OpaquePanelColor(0.009f, 0.029f, 0.042f, 1.f);
	inline const FLinearColor GreyTeal(0.59f, 0.747f, 0.756f, 1.f);
	inline const FLinearColor Slate(0.13f, 0.2f, 0.22f, 1.f);
	inline const FLinearColor ShadowColor(0.f, 0.008f, 0.013f, 0.18f);
	inline const FLinearColor SignBlue(0.014f, 0.114f, 0.521f, 1.f);
	inline const FLinearColor Veil(0.f, 0.012f, 0.02f, 0.5f);
	inline const FLinearColor AlertRed(0.93f, 0.09f, 0.06f, 1.f);
}

class ACityHUD;

// ---- Drawing primitives (CityHUDDrawing.cpp)
// They only draw through the interface object they are given.
void DrawRoundedRect(ACityHUD* Hud, float X, float Y, float W, float H, float Radius, const FLinearColor& Color);
void DrawDisc(ACityHUD* Hud, const FVector2D& Centre, float Radius, const FLinearColor& Color);

UCLASS()
class ACityHUD : public AHUD
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ACityHUD, AHUD)
public:
	ACityHUD(const FObjectInitializer& ObjectInitializer);

	// ---- Frame, pins and parking signs (CityHUD.cpp)
	virtual void DrawHUD() override;
	// The landmark whose pin lies under a screen point, or -1.
	int32 PinAt(const FVector2D& Point) const;
	// The head of pin Index, or (-100, -100).
	FVector2D PinLocation(int32 Index) const;
	// The centre of sub-view button Index, or (-1, -1).
	FVector2D PartButtonCenter(int32 Index) const;
	// The map screen's markers: every pin head placed apart from the others,
	// the parking signs (which give the hovered place, or -1), the pins over
	// them and their anchors, and last the hovered pin's or place's tooltip.
	void PlacePinHeads(const ACityCamera& Pawn, float W, float H);
	int32 DrawParkingSigns(const ACityCamera& Pawn, float W, float H);
	void DrawPins(const ACityCamera& Pawn, float W, float H);
	void DrawMarkerTooltip(const ACityCamera& Pawn, float W, float H, int32 HoveredPlace);

	// ---- Drawing primitives (CityHUDDrawing.cpp)
	void DrawPanel(float X, float Y, float W, float H);
	// A divider line across a panel, W wide, in Slate.
	void DrawDivider(float X, float Y, float W);
	// One line of text scaled with the interface: Size is the nominal size
	// before UiScale; Y is the middle of the line, X its middle or left edge.
	void DrawLabel(const FString& Text, float X, float Y, float Size, const FLinearColor& Color, bool bCentreX);
	// The width in canvas pixels of the line DrawLabel draws for Text at Size,
	// measured in the font the renderer draws it with (0 without a canvas).
	float MeasureLabel(const FString& Text, float Size) const;
	void DrawButton(int32 Action, float X, float Y, float W, float H, const FString& Text, const FLinearColor& Normal,
		const FLinearColor& Hover, const FLinearColor& TextColor, float TextSize);
	void DrawMenuButton(int32 Action, int32 TextId, bool bPrimary);
	void DrawTextLines(const FString& Heading, const TArray<int32>& TextIds);
	void DrawNameList(float AreaWidth, float Y, const FString& Text);

	// ---- Click handling (CityHUDClicks.cpp)
	bool HandleClick(const FVector2D& Point);
	bool IsOverButton(const FVector2D& Point) const;

	// ---- Menu and credits (CityHUDMenu.cpp)
	void DrawMenu(float W, float H);
	void DrawCredits(float W, float H);

	// ---- Activity screens (CityHUDScreens.cpp)
	void DrawDriveScreen(float W, float H);
	void DrawRideScreen(float W, float H);
	void DrawFlyOverScreen(float W, float H);

	// ---- Map panels (CityHUDMapPanels.cpp)
	void DrawMapPanels(float W, float H);
	void DrawLandmarkPanel(const ACityCamera& Pawn);
	void DrawTitlePanel();
	void DrawCompass(const ACityCamera& Pawn, float W);
	// Returns the right edge of the bar's panel, or 0 when there is no scale to show.
	float DrawScaleBar(const ACityCamera& Pawn, float W, float B);
	// Within Left .. Right, the room between the scale bar and the corner buttons.
	void DrawHintBar(const ACityCamera& Pawn, bool bSpecialFocused, float W, float B, float Left, float Right);

	// Fields, in declaration order (canvas pixels, origin top left, y down).
	TArray<FHudButton> Buttons;
	int32 SelectedButton = -1;
	uint8 Language = 0;
	FBox2D CompanionButton = FBox2D(ForceInit);
	int32 CompanionLandmark = -1;
	FString LinkURL;
	TArray<FBox2D> PartButtons;
	TArray<FVector2D> PinHeads;
	TArray<FVector2D> PinAnchors;
	float UiScale = 1.f;
	FBox2D ReturnButton = FBox2D(ForceInit);
	FVector2D MousePosition = FVector2D(-100.0, -100.0);

	// Layout cursors of the menu and credits screens.
	float MenuLeft = 0.f;
	float MenuWidth = 0.f;
	float MenuCursorY = 0.f;
	float CreditsX = 0.f;
	float CreditsY = 0.f;

	// Text storage the screens fill every frame (translated labels, the
	// coordinate, scale and tour lines, the drive and ride screens' numbers),
	// kept so a steady frame allocates nothing.
	FString LabelScratch;
	FString LineScratch;
	FString CategoryScratch;
};
