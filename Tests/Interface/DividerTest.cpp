// The divider lines across the title menu, the credits, the end-of-shift card
// and the landmark panel stay visible at every window size: a bar covers at
// least one pixel's centre, or the rasteriser draws none of it. One s high,
// they are thinner than a pixel below scale 1 (1280 x 720 gives 0.8, where the
// landmark panel's separator at y 81.6 to 82.4 missed every centre).

#include "HudRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace CityPalette;
using InterfaceTest::FHudRig;
using InterfaceTest::SameColour;

namespace
{
	// Whether a bar from Y to Y + H covers the centre (k + 0.5) of some pixel row k.
	bool CoversARowCentre(float Y, float H)
	{
		const float FirstCentre = std::ceil(Y - 0.5f) + 0.5f;
		return FirstCentre < Y + H;
	}

	struct FScreen
	{
		const char* Name;
		float Width; // the divider's width at scale 1
		std::function<void(FHudRig&, float, float)> Draw;
	};
} // namespace

TEST(Dividers, CoverAPixelRowAtEveryWindowSize)
{
	const std::vector<FScreen> Screens = {
		{"title menu", 480.f, [](FHudRig& H, float W, float Ht) { H.Hud->DrawMenu(W, Ht); }},
		{"credits", 580.f, [](FHudRig& H, float W, float Ht) { H.Hud->DrawCredits(W, Ht); }},
		{"end of shift", 520.f,
			[](FHudRig& H, float W, float Ht)
			{
				H.Camera->bGameOver = true;
				H.Hud->DrawDriveScreen(W, Ht);
			}},
		{"landmark panel", 270.f,
			[](FHudRig& H, float W, float Ht)
			{
				H.Camera->FocusedLandmark = 0;
				H.Hud->DrawMapPanels(W, Ht);
			}},
	};
	const FIntPoint Sizes[] = {{800, 600}, {1024, 768}, {1280, 720}, {1280, 800}, {1366, 768}, {1024, 1366},
		{1440, 900}, {1600, 900}, {1920, 1080}, {2560, 1440}};

	FHudRig H;
	H.AddLandmark(TEXT("way/1"), FVector(0.0, 0.0, 0.0));
	UCanvas* Canvas = NewObject<UCanvas>();
	for (const FScreen& Screen : Screens)
	{
		for (const FIntPoint& Size : Sizes)
		{
			SCOPED_TRACE(testing::Message() << Screen.Name << " at " << Size.X << " x " << Size.Y);
			const float W = static_cast<float>(Size.X);
			const float Ht = static_cast<float>(Size.Y);
			const float S = std::max(std::min(std::min(W / 1440.f, Ht / 900.f), 2.5f), 0.68f);
			Canvas->Init(Size.X, Size.Y, nullptr);
			H.Hud->Canvas = Canvas;
			H.Hud->UiScale = S;
			H.Hud->Buttons.Reset();
			Screen.Draw(H, W, Ht);
			H.Hud->Canvas = nullptr;

			int32 Found = 0;
			for (const FCanvasDrawItem& Item : Canvas->GetDrawList())
			{
				if (Item.Type == ECanvasDrawType::Rect && SameColour(Item.Color, Slate)
					&& std::abs(Item.W - Screen.Width * S) < 1e-3f && Item.H < 2.f * S)
				{
					++Found;
					EXPECT_TRUE(CoversARowCentre(Item.Y, Item.H))
						<< "the divider from y " << Item.Y << " to " << Item.Y + Item.H << " is drawn in no row";
					EXPECT_GE(Item.H, S - 1e-4f);
				}
			}
			EXPECT_EQ(Found, 1);
		}
	}
	Canvas->ConditionalBeginDestroy();
}
