#pragma once

// The HUD canvas. While the HUD draws, UCanvas records every call in order (filled
// rectangles, lines, text items); the frame loop then hands the recorded list to
// the renderer, and tests read it to check what a screen drew.
//
// Text: a canvas text item carries the text, its position, colour, the typeface
// ("Regular" or "Bold") and size in points, and its centring flags. Sizes are points
// at 96 DPI, so a renderer draws a size-S face with an em of S * 4/3 pixels;
// centring uses the measured advance width and the line height.

#include "Engine/Core/Color.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/Text.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/SceneView.h"

class UCanvas;
class IRenderer;

// A font object. The engine's large font uses the regular face at size 20.
class UFont : public UObject
{
	DECLARE_VELMORA_CLASS(UFont, UObject)
public:
	explicit UFont(const FObjectInitializer& Initializer = FObjectInitializer::Get());
	FName DefaultTypeface = FName(TEXT("Regular"));
	int32 LegacyFontSize = 20;
};

struct FSlateFontInfo
{
	const UObject* FontObject = nullptr;
	FName TypefaceFontName = FName(TEXT("Regular"));
	int32 Size = 24;

	FSlateFontInfo() = default;
	FSlateFontInfo(const UObject* InFontObject, int32 InSize, FName InTypefaceFontName = FName(TEXT("Regular")))
		: FontObject(InFontObject), TypefaceFontName(std::move(InTypefaceFontName)), Size(InSize)
	{
	}
	bool operator==(const FSlateFontInfo& Other) const
	{
		return FontObject == Other.FontObject && TypefaceFontName == Other.TypefaceFontName && Size == Other.Size;
	}
};

struct FCoreStyle
{
	// The default UI font of a typeface ("Regular", "Bold") and size in points.
	static FSlateFontInfo GetDefaultFontStyle(FName TypefaceName, int32 Size);
};

// An optional font setting of a text item: assigning a value sets it.
class FOptionalSlateFontInfo
{
public:
	FOptionalSlateFontInfo& operator=(const FSlateFontInfo& InValue)
	{
		Value = InValue;
		bSet = true;
		return *this;
	}
	bool IsSet() const { return bSet; }
	const FSlateFontInfo& GetValue() const { return Value; }
	const FSlateFontInfo* operator->() const { return &Value; }
	void Reset() { bSet = false; }

private:
	FSlateFontInfo Value;
	bool bSet = false;
};

class FCanvasItem
{
public:
	explicit FCanvasItem(const FVector2D& InPosition) : Position(InPosition) {}
	virtual ~FCanvasItem() = default;
	virtual void Draw(UCanvas* Canvas) = 0;
	void SetColor(const FLinearColor& InColor) { SetColorInternal(InColor); }

	FVector2D Position;
	FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

protected:
	virtual void SetColorInternal(const FLinearColor& InColor) { Color = InColor; }
};

class FCanvasTextItem : public FCanvasItem
{
public:
	// By value: a temporary text is moved in, not copied.
	FCanvasTextItem(const FVector2D& InPosition, FText InText, const UFont* InFont, const FLinearColor& InColor)
		: FCanvasItem(InPosition), Text(std::move(InText)), Font(InFont)
	{
		Color = InColor;
	}
	void Draw(UCanvas* Canvas) override;

	void EnableShadow(const FLinearColor& InColor, const FVector2D& InOffset = FVector2D(1.0, 1.0))
	{
		bShadow = true;
		ShadowColor = InColor;
		ShadowOffset = InOffset;
	}
	void DisableShadow() { bShadow = false; }

	FText Text;
	const UFont* Font = nullptr;
	// When set, used in place of the font object's own face and size.
	FOptionalSlateFontInfo SlateFontInfo;
	bool bCentreX = false;
	bool bCentreY = false;
	bool bOutlined = false;
	FLinearColor OutlineColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	bool bShadow = false;
	FLinearColor ShadowColor = FLinearColor(0.0f, 0.0f, 0.0f, 1.0f);
	FVector2D ShadowOffset = FVector2D(1.0, 1.0);
	FVector2D Scale = FVector2D(1.0, 1.0);
};

// A filled rectangle.
class FCanvasTileItem : public FCanvasItem
{
public:
	FCanvasTileItem(const FVector2D& InPosition, const FVector2D& InSize, const FLinearColor& InColor)
		: FCanvasItem(InPosition), Size(InSize)
	{
		Color = InColor;
	}
	void Draw(UCanvas* Canvas) override;
	FVector2D Size;
};

class FCanvasLineItem : public FCanvasItem
{
public:
	FCanvasLineItem(const FVector2D& InPosition, const FVector2D& InEndPos) : FCanvasItem(InPosition), EndPos(InEndPos) {}
	void Draw(UCanvas* Canvas) override;
	FVector2D EndPos;
	float LineThickness = 0.0f;
};

enum class ECanvasDrawType : uint8
{
	Rect,
	Line,
	Text,
};

// One recorded canvas call. Rect: X, Y, W, H. Line: X, Y to X1, Y1 with Thickness.
// Text: Text at X, Y with Typeface, FontSize (points) and the centring flags.
struct FCanvasDrawItem
{
	ECanvasDrawType Type = ECanvasDrawType::Rect;
	FLinearColor Color;
	float X = 0.0f;
	float Y = 0.0f;
	float W = 0.0f;
	float H = 0.0f;
	float X1 = 0.0f;
	float Y1 = 0.0f;
	float Thickness = 0.0f;
	FString Text;
	FName Typeface;
	int32 FontSize = 0;
	bool bCentreX = false;
	bool bCentreY = false;
	bool bOutlined = false;
	bool bShadow = false;
	FVector2D Scale = FVector2D(1.0, 1.0);
};

using FCanvasDrawList = TArray<FCanvasDrawItem>;

class UCanvas : public UObject
{
	DECLARE_VELMORA_CLASS(UCanvas, UObject)
public:
	explicit UCanvas(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	// Sets the size (pixels) and the view used by Project, and empties the list.
	void Init(int32 InSizeX, int32 InSizeY, const FSceneView* InSceneView);
	// Empties the recorded list.
	void Reset();

	void DrawItem(FCanvasItem& Item) { Item.Draw(this); }
	void DrawItem(FCanvasItem& Item, const FVector2D& InPosition);
	void DrawItem(FCanvasItem& Item, float X, float Y) { DrawItem(Item, FVector2D(X, Y)); }
	void K2_DrawLine(FVector2D ScreenPositionA, FVector2D ScreenPositionB, float Thickness,
		FLinearColor RenderColor);
	void K2_DrawBox(FVector2D ScreenPosition, FVector2D ScreenSize, float Thickness, FLinearColor RenderColor);

	// Recording (what the items and the HUD call).
	void AddRect(const FLinearColor& Color, float X, float Y, float W, float H);
	void AddLine(float X0, float Y0, float X1, float Y1, const FLinearColor& Color, float Thickness);
	void AddText(const FCanvasTextItem& Item);
	// The same item with Text in place of its own: a caller that keeps its
	// texts elsewhere records them without building a copy first.
	void AddText(const FCanvasTextItem& Item, const FString& Text);

	// World point to canvas pixels with the frame's view (see FSceneView::Project);
	// (0, 0, 0) without a view.
	FVector Project(const FVector& Location, bool bClampToNearPlane = true) const;

	// Size in canvas pixels of one line of text in a font (advance width, line
	// height), measured as the renderer will draw it; without a renderer, the
	// renderer interface's approximation.
	void TextSize(const FSlateFontInfo& Font, const FString& Text, float& OutWidth, float& OutHeight) const;
	// The renderer that measures text for TextSize (the engine loop sets it); null for none.
	void SetTextMeasurer(const IRenderer* InMeasurer) { TextMeasurer = InMeasurer; }

	const FCanvasDrawList& GetDrawList() const { return DrawList; }
	const FSceneView* GetSceneView() const { return bHasView ? &SceneView : nullptr; }

	int32 SizeX = 0;
	int32 SizeY = 0;
	float ClipX = 0.0f;
	float ClipY = 0.0f;

private:
	const IRenderer* TextMeasurer = nullptr;
	FCanvasDrawList DrawList;
	// The text storage of emptied items, reused by the next ones so that a
	// steady frame's canvas allocates nothing.
	TArray<FString> SpareTexts;
	FSceneView SceneView;
	bool bHasView = false;
};
