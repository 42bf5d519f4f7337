/*
 * Records drawing as a list of commands and draws nothing itself. An item passed to DrawItem gets
 * its position and then calls back into AddText, AddRect or AddLine, which append to DrawList; the
 * K2 methods append lines directly. Init sets the size and view and clears the list. Reset saves
 * the strings of old text entries in SpareTexts, from which AddText takes them again.
 */
#include "Engine/Framework/Canvas.h"

#include "Engine/Framework/RenderInterface.h"

IMPLEMENT_VELMORA_CLASS(UFont, "/Script/Engine", "Font")
IMPLEMENT_VELMORA_CLASS(UCanvas, "/Script/Engine", "Canvas")

UFont::UFont(const FObjectInitializer& Initializer) : UObject(Initializer)
{
}

FSlateFontInfo FCoreStyle::GetDefaultFontStyle(FName TypefaceName, int32 Size)
{
	return FSlateFontInfo(nullptr, Size, std::move(TypefaceName));
}

void FCanvasTextItem::Draw(UCanvas* Canvas)
{
	if (Canvas != nullptr)
	{
		Canvas->AddText(*this);
	}
}

void FCanvasTileItem::Draw(UCanvas* Canvas)
{
	if (Canvas != nullptr)
	{
		Canvas->AddRect(Color, static_cast<float>(Position.X), static_cast<float>(Position.Y),
			static_cast<float>(Size.X), static_cast<float>(Size.Y));
	}
}

void FCanvasLineItem::Draw(UCanvas* Canvas)
{
	if (Canvas != nullptr)
	{
		Canvas->AddLine(static_cast<float>(Position.X), static_cast<float>(Position.Y), static_cast<float>(EndPos.X),
			static_cast<float>(EndPos.Y), Color, LineThickness);
	}
}

UCanvas::UCanvas(const FObjectInitializer& Initializer) : UObject(Initializer)
{
}

void UCanvas::Init(int32 InSizeX, int32 InSizeY, const FSceneView* InSceneView)
{
	// Negative sizes become 0: Init(-5, 720) gives SizeX 0 and ClipX 0, with SizeY and ClipY at
	// 720.
	SizeX = InSizeX > 0 ? InSizeX : 0;
	SizeY = InSizeY > 0 ? InSizeY : 0;
	ClipX = static_cast<float>(SizeX);
	ClipY = static_cast<float>(SizeY);
	Reset();
	bHasView = InSceneView != nullptr;
	// The view is copied, so the caller's object need not outlive this call; without one, a
	// default view replaces any earlier view.
	SceneView = InSceneView ? *InSceneView : FSceneView();
}

void UCanvas::TextSize(const FSlateFontInfo& Font, const FString& Text, float& OutWidth, float& OutHeight) const
{
	FVector2D Size;
	if (TextMeasurer)
	{
		Size = TextMeasurer->MeasureText(Text, Font.TypefaceFontName, Font.Size);
	}
	else
	{
		// Without a measurer, a temporary null renderer supplies the size, so callers get a result
		// either way.
		FNullRenderer Approximation;
		Size = Approximation.MeasureText(Text, Font.TypefaceFontName, Font.Size);
	}
	OutWidth = static_cast<float>(Size.X);
	OutHeight = static_cast<float>(Size.Y);
}

void UCanvas::Reset()
{
	for (FCanvasDrawItem& Item : DrawList)
	{
		if (Item.Type == ECanvasDrawType::Text)
		{
			// Strings must be moved out before the list is emptied, or their storage could not be
			// reused.
			SpareTexts.Add(std::move(Item.Text));
		}
	}
	DrawList.Reset();
}

void UCanvas::DrawItem(FCanvasItem& Item, const FVector2D& InPosition)
{
	// Overwrites whatever position the item had, and the change stays in the caller's item.
	Item.Position = InPosition;
	Item.Draw(this);
}

void UCanvas::K2_DrawLine(FVector2D ScreenPositionA, FVector2D ScreenPositionB, float Thickness,
	FLinearColor RenderColor)
{
	AddLine(static_cast<float>(ScreenPositionA.X), static_cast<float>(ScreenPositionA.Y),
		static_cast<float>(ScreenPositionB.X), static_cast<float>(ScreenPositionB.Y), RenderColor, Thickness);
}

void UCanvas::K2_DrawBox(FVector2D ScreenPosition, FVector2D ScreenSize, float Thickness, FLinearColor RenderColor)
{
	// Corners run A, B, C, D around the box. Position (10, 20) with size (100, 50) gives (10, 20),
	// (110, 20), (110, 70) and (10, 70); the last line closes the outline, so one box adds four
	// entries.
	const FVector2D A = ScreenPosition;
	const FVector2D B(ScreenPosition.X + ScreenSize.X, ScreenPosition.Y);
	const FVector2D C(ScreenPosition.X + ScreenSize.X, ScreenPosition.Y + ScreenSize.Y);
	const FVector2D D(ScreenPosition.X, ScreenPosition.Y + ScreenSize.Y);
	K2_DrawLine(A, B, Thickness, RenderColor);
	K2_DrawLine(B, C, Thickness, RenderColor);
	K2_DrawLine(C, D, Thickness, RenderColor);
	K2_DrawLine(D, A, Thickness, RenderColor);
}

void UCanvas::AddRect(const FLinearColor& Color, float X, float Y, float W, float H)
{
	FCanvasDrawItem Item;
	Item.Type = ECanvasDrawType::Rect;
	Item.Color = Color;
	Item.X = X;
	Item.Y = Y;
	Item.W = W;
	Item.H = H;
	DrawList.Add(Item);
}

void UCanvas::AddLine(float X0, float Y0, float X1, float Y1, const FLinearColor& Color, float Thickness)
{
	FCanvasDrawItem Item;
	Item.Type = ECanvasDrawType::Line;
	Item.Color = Color;
	// A line keeps its start in X and Y, the fields a rectangle uses for its corner, and its end
	// in X1 and Y1.
	Item.X = X0;
	Item.Y = Y0;
	Item.X1 = X1;
	Item.Y1 = Y1;
	Item.Thickness = Thickness;
	DrawList.Add(Item);
}

void UCanvas::AddText(const FCanvasTextItem& TextItem)
{
	AddText(TextItem, TextItem.Text.ToString());
}

// Draws the given Text with the style and position of TextItem; TextItem.Text is not read here, so
// a caller holding a string can pass it directly.
void UCanvas::AddText(const FCanvasTextItem& TextItem, const FString& Text)
{
	FCanvasDrawItem Item;
	Item.Type = ECanvasDrawType::Text;
	Item.Color = TextItem.Color;
	Item.X = static_cast<float>(TextItem.Position.X);
	Item.Y = static_cast<float>(TextItem.Position.Y);
	if (SpareTexts.Num() > 0)
	{
		Item.Text = SpareTexts.Pop();
	}
	Item.Text = Text; // into the reused storage when it is large enough
	// Font choice by priority: an explicit SlateFontInfo, then a Font object that is a UFont, then
	// Regular at size 20.
	if (TextItem.SlateFontInfo.IsSet())
	{
		Item.Typeface = TextItem.SlateFontInfo->TypefaceFontName;
		Item.FontSize = TextItem.SlateFontInfo->Size;
	}
	else if (const UFont* Font = Cast<UFont>(TextItem.Font))
	{
		Item.Typeface = Font->DefaultTypeface;
		Item.FontSize = Font->LegacyFontSize;
	}
	else
	{
		static const FName Regular(TEXT("Regular"));
		Item.Typeface = Regular;
		Item.FontSize = 20;
	}
	Item.bCentreX = TextItem.bCentreX;
	Item.bCentreY = TextItem.bCentreY;
	Item.bOutlined = TextItem.bOutlined;
	Item.bShadow = TextItem.bShadow;
	Item.Scale = TextItem.Scale;
	// Moved rather than copied, so the string's storage passes into the list and can return to
	// SpareTexts on the next Reset.
	DrawList.Add(std::move(Item));
}

FVector UCanvas::Project(const FVector& Location, bool bClampToNearPlane) const
{
	// Without a view the result is the zero vector, which a caller cannot tell apart from a real
	// projection to zero.
	return bHasView ? SceneView.Project(Location, bClampToNearPlane) : FVector::ZeroVector;
}
