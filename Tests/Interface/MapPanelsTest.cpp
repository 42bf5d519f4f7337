// The map panels drawn onto a canvas of the test's own over the camera rig:
// panel heights with and without a virtual tour, the parts of the landmark
// panel, Greek swaps of the name lines, the title panel, the compass at
// several headings, the scale bar around 1, 2, 5 and 10 and at exact powers
// of ten, the hint and tour bar and the corner buttons.

#include "HudRig.h"

#include "Engine/Framework/RenderInterface.h"
#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace CityPalette;
using InterfaceTest::FHudRig;
using InterfaceTest::FindRect;
using InterfaceTest::FirstText;
using InterfaceTest::SameColour;
using InterfaceTest::Str;
using InterfaceTest::TextsEqual;

namespace
{
	// A hand-made city: a plain landmark (0), the fortress (1), the clock tower
	// (2), the mill (3), each with names of their own.
	struct FPanelRig : FHudRig
	{
		FPanelRig()
		{
			Plain = AddLandmark(TEXT("way/42"), FVector(1000.0, 1000.0, 0.0));
			Fortress = AddLandmark(TEXT(VELMORA_ID_FORTRESS), FVector(-3000.0, 2000.0, 0.0));
			Clock = AddLandmark(TEXT(VELMORA_ID_CLOCK_TOWER), FVector(-2000.0, -3500.0, 0.0));
			Mill = AddLandmark(TEXT(VELMORA_ID_MILL), FVector(2000.0, -3000.0, 0.0));
			for (int32 I = 0; I < Rig.City->Landmarks.Num(); ++I)
			{
				FCityLandmark& L = Rig.City->Landmarks[I];
				L.Label = FString::Printf(TEXT("Label %d"), I);
				L.LocalName = FString::Printf(TEXT("Όνομα %d"), I);
				L.Category = TEXT("Civic building");
			}
			Camera->MapWidth = 100000.f;
		}
		FCityLandmark& Landmark(int32 Index) { return Rig.City->Landmarks[Index]; }

		// The height of the panel body at (20s, 20s), at least W wide (a line
		// measured wider than its room widens it): its middle band is H - 24s high.
		float PanelHeight(const FCanvasDrawList& List, float S, float W)
		{
			for (const FCanvasDrawItem& Item : List)
			{
				if (Item.Type == ECanvasDrawType::Rect && std::abs(Item.X - 20.f * S) < 1e-3f && Item.W > W * S - 1e-3f
					&& SameColour(Item.Color, PanelColor))
				{
					return (Item.H + 24.f * S) / S;
				}
			}
			return -1.f;
		}

		int32 Plain = -1, Fortress = -1, Clock = -1, Mill = -1;
	};

	std::vector<int32> Actions(const ACityHUD* Hud)
	{
		std::vector<int32> Result;
		for (const FHudButton& Button : Hud->Buttons)
		{
			Result.push_back(Button.Action);
		}
		return Result;
	}
}

TEST(MapPanels, HeightsButtonsAndLinkWithAndWithoutATour)
{
	struct FCase
	{
		const char* Name;
		bool bSpecial;
		bool bTour;
		float Height;
	};
	const FCase Cases[] = {
		{"plain", false, false, 138.f},
		{"plain with a tour", false, true, 200.f},
		{"special", true, false, 179.f},
		{"special with a tour", true, true, 241.f},
	};
	for (const float S : {1.f, 2.f})
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << Case.Name << " at " << S);
			FPanelRig R;
			const int32 Index = Case.bSpecial ? R.Mill : R.Plain;
			if (Case.bTour)
			{
				R.Landmark(Index).Tour = TEXT("https://example.org/tour");
			}
			R.Camera->FocusedLandmark = Index;
			R.Camera->LandmarkPart = Case.bSpecial ? 0 : -1;
			const FCanvasDrawList& List = R.DrawPanels(1440.f * S, 900.f * S, S);
			EXPECT_NEAR(R.PanelHeight(List, S, 302.f), Case.Height, 1e-3);
			EXPECT_EQ(R.Hud->PartButtons.Num(), Case.bSpecial ? 3 : 0);
			EXPECT_TRUE(R.Hud->ReturnButton.bIsValid);
			EXPECT_EQ(R.Hud->ReturnButton.Min, FVector2D(153.0 * S, 114.0 * S));
			EXPECT_EQ(R.Hud->ReturnButton.Max, FVector2D(306.0 * S, 145.0 * S));
			EXPECT_NE(FirstText(List, UiText(Case.bSpecial ? 59 : 60, 0)), nullptr);
			EXPECT_FALSE(R.Hud->CompanionButton.bIsValid);
			if (Case.bTour)
			{
				EXPECT_EQ(Actions(R.Hud), (std::vector<int32>{EMenuAction::OpenLink, EMenuAction::BackToMenu,
											  EMenuAction::ToggleTour, EMenuAction::Credits}));
				const float Base = Case.bSpecial ? 179.f : 138.f;
				EXPECT_NEAR(R.Hud->Buttons[0].Box.Min.Y, (20.f + Base - 2.f) * S, 1e-3);
				EXPECT_NEAR(R.Hud->Buttons[0].Box.Max.Y - R.Hud->Buttons[0].Box.Min.Y, 30.f * S, 1e-3);
				const FCanvasDrawItem* Note = FirstText(List, UiText(64, 0));
				ASSERT_NE(Note, nullptr);
				EXPECT_NEAR(Note->Y, (20.f + Base + 43.f) * S, 1e-3);
				EXPECT_EQ(Str(R.Hud->LinkURL), u"https://example.org/tour?language=en");
			}
			else
			{
				EXPECT_EQ(Actions(R.Hud),
					(std::vector<int32>{EMenuAction::BackToMenu, EMenuAction::ToggleTour, EMenuAction::Credits}));
			}
		}
	}
	// A special landmark with a tour at scale 1: the link at 197, its note at 242.
	FPanelRig R;
	R.Landmark(R.Fortress).Tour = TEXT("https://example.org/castle");
	R.Camera->FocusedLandmark = R.Fortress;
	R.Camera->bGreek = true;
	R.DrawPanels(1440.f, 900.f, 1.f);
	EXPECT_EQ(R.Hud->Buttons[0].Box.Min, FVector2D(36, 197));
	EXPECT_EQ(Str(R.Hud->LinkURL), u"https://example.org/castle?language=el");
	// Without a tour the last link stays, but no button opens it.
	R.Landmark(R.Fortress).Tour = FString();
	R.DrawPanels(1440.f, 900.f, 1.f);
	EXPECT_EQ(Str(R.Hud->LinkURL), u"https://example.org/castle?language=el");
	EXPECT_EQ(R.Hud->Buttons[0].Action, EMenuAction::BackToMenu);
}

TEST(MapPanels, SubViewButtonsInTheirLanguage)
{
	FPanelRig R;
	R.Camera->FocusedLandmark = R.Fortress;
	R.Camera->LandmarkPart = 1;
	R.Camera->bGreek = true;
	R.Hud->MousePosition = FVector2D(36 + 86 / 2, 157 + 14); // over the first button
	R.Hud->SelectedButton = 2;                                // ignored by the sub-view buttons
	const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
	const char16_t* Names[3] = {u"Φρούριο", u"Ακρόπολη", u"Πύλη"};
	const FLinearColor* Fills[3] = {&Mint, &Orange, &Slate};
	const FLinearColor* TextColours[3] = {&PanelColor, &PanelColor, &Cream};
	for (int32 I = 0; I < 3; ++I)
	{
		SCOPED_TRACE(I);
		const float X = 36.f + 92.f * I;
		EXPECT_EQ(R.Hud->PartButtons[I].Min, FVector2D(X, 157));
		EXPECT_EQ(R.Hud->PartButtons[I].Max, FVector2D(X + 86, 185));
		const FCanvasDrawItem* Fill = FindRect(List, X, 86.f, *Fills[I]);
		ASSERT_NE(Fill, nullptr);
		EXPECT_FLOAT_EQ(Fill->Y, 157.f + 7.f);
		const FCanvasDrawItem* Label = FirstText(List, FString(Names[I]));
		ASSERT_NE(Label, nullptr);
		EXPECT_FLOAT_EQ(Label->X, X + 43.f);
		EXPECT_FLOAT_EQ(Label->Y, 171.f);
		EXPECT_TRUE(SameColour(Label->Color, *TextColours[I]));
	}
}

TEST(MapPanels, NameLinesSwapInGreek)
{
	for (const bool bGreek : {false, true})
	{
		SCOPED_TRACE(bGreek ? "Greek" : "English");
		FPanelRig R;
		R.Camera->bGreek = bGreek;
		R.Camera->FocusedLandmark = R.Plain;
		R.Landmark(R.Plain).LatLon = FVector2D(-12.5, 3.25);
		const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
		const FCanvasDrawItem* First = FirstText(List, bGreek ? TEXT("Όνομα 0") : TEXT("Label 0"));
		const FCanvasDrawItem* Second = FirstText(List, bGreek ? TEXT("Label 0") : TEXT("Όνομα 0"));
		ASSERT_TRUE(First && Second);
		EXPECT_FLOAT_EQ(First->Y, 41.f);
		EXPECT_FLOAT_EQ(First->X, 36.f);
		EXPECT_EQ(First->FontSize, bGreek ? 11 : 14);
		EXPECT_EQ(First->Typeface, FName(bGreek ? TEXT("Regular") : TEXT("Bold")));
		EXPECT_TRUE(SameColour(First->Color, Cream));
		EXPECT_FLOAT_EQ(Second->Y, 64.f);
		EXPECT_EQ(Second->FontSize, 10);
		EXPECT_TRUE(SameColour(Second->Color, Mint));
		const FCanvasDrawItem* Category = FirstText(List, bGreek ? TEXT("Δημόσιο κτίριο") : TEXT("Civic building"));
		ASSERT_NE(Category, nullptr);
		EXPECT_FLOAT_EQ(Category->Y, 86.f);
		EXPECT_TRUE(SameColour(Category->Color, GreyTeal));
		// The coordinates: five decimals with their sign, fixed letters.
		const FCanvasDrawItem* Lat = FirstText(List, TEXT("-12.50000 N"));
		const FCanvasDrawItem* Lon = FirstText(List, TEXT("3.25000 E"));
		ASSERT_TRUE(Lat && Lon);
		EXPECT_FLOAT_EQ(Lat->Y, 121.f);
		EXPECT_FLOAT_EQ(Lon->Y, 138.f);
		// The badge: number 1 on an orange disc at (296, 43).
		const FCanvasDrawItem* Badge = FirstText(List, TEXT("1"));
		ASSERT_NE(Badge, nullptr);
		EXPECT_FLOAT_EQ(Badge->X, 296.f);
		EXPECT_TRUE(SameColour(Badge->Color, PanelColor));
	}
}

TEST(MapPanels, CompanionButtonJoinsTheFortressAndTheClockTower)
{
	{
		FPanelRig R;
		R.Camera->FocusedLandmark = R.Fortress;
		const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
		EXPECT_EQ(R.Hud->CompanionLandmark, R.Clock);
		EXPECT_TRUE(R.Hud->CompanionButton.bIsValid);
		EXPECT_EQ(R.Hud->CompanionButton.Min, FVector2D(224, 74));
		EXPECT_EQ(R.Hud->CompanionButton.Max, FVector2D(306, 97));
		EXPECT_NE(FirstText(List, TEXT("9   Clock")), nullptr);
	}
	{
		FPanelRig R;
		R.Camera->FocusedLandmark = R.Clock;
		R.Hud->MousePosition = FVector2D(265, 85);
		const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
		EXPECT_EQ(R.Hud->CompanionLandmark, R.Fortress);
		EXPECT_NE(FirstText(List, TEXT("8   Castle")), nullptr);
		EXPECT_NE(FindRect(List, 224.f, 82.f, Cream), nullptr); // hovered
	}
	{
		// The clock tower missing: no companion, nothing to click.
		FPanelRig R;
		R.Landmark(R.Clock).OSMId = TEXT("way/7");
		R.Camera->FocusedLandmark = R.Fortress;
		R.Hud->CompanionLandmark = 5;
		const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
		EXPECT_EQ(R.Hud->CompanionLandmark, -1);
		EXPECT_FALSE(R.Hud->CompanionButton.bIsValid);
		EXPECT_EQ(FirstText(List, TEXT("9   Clock")), nullptr);
	}
	{
		// A plain landmark keeps the last companion, with no button.
		FPanelRig R;
		R.Camera->FocusedLandmark = R.Plain;
		R.Hud->CompanionLandmark = 2;
		R.DrawPanels(1440.f, 900.f, 1.f);
		EXPECT_EQ(R.Hud->CompanionLandmark, 2);
		EXPECT_FALSE(R.Hud->CompanionButton.bIsValid);
	}
}

TEST(MapPanels, TitlePanelWhenNothingIsFocused)
{
	for (const int32 Focused : {-1, 4, 99})
	{
		FPanelRig R;
		R.Camera->FocusedLandmark = Focused;
		R.Camera->bGreek = true;
		const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
		EXPECT_NEAR(R.PanelHeight(List, 1.f, 192.f), 60.f, 1e-4) << Focused;
		const FCanvasDrawItem* Title = FirstText(List, TEXT("Velmora 3D"));
		const FCanvasDrawItem* Centre = FirstText(List, TEXT("ΚΕΝΤΡΟ ΠΟΛΗΣ"));
		ASSERT_TRUE(Title && Centre);
		EXPECT_FLOAT_EQ(Title->X, 82.f);
		EXPECT_EQ(Title->Typeface, FName(TEXT("Bold")));
		EXPECT_FLOAT_EQ(Centre->Y, 63.f);
		int32 WaveLines = 0;
		for (const FCanvasDrawItem& Item : List)
		{
			WaveLines += (Item.Type == ECanvasDrawType::Line && SameColour(Item.Color, Mint)) ? 1 : 0;
		}
		EXPECT_EQ(WaveLines, 20);
		EXPECT_FALSE(R.Hud->ReturnButton.bIsValid);
		EXPECT_EQ(R.Hud->PartButtons.Num(), 0);
	}
}

TEST(MapPanels, CompassPointsNorthAtEveryHeading)
{
	struct FCase
	{
		float Yaw;
		double NX, NY; // north on the screen
	};
	const FCase Cases[] = {
		{0.f, 0.0, -1.0}, {90.f, -1.0, 0.0}, {180.f, 0.0, 1.0}, {-90.f, 1.0, 0.0}, {30.f, -0.5, -0.8660254},
		{405.f, -0.70710678, -0.70710678},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Yaw);
		FPanelRig R;
		R.Camera->MapYaw = Case.Yaw;
		const FCanvasDrawList& List = R.DrawPanels(2880.f, 1800.f, 2.f);
		const double CX = 2880.0 - 94.0;
		const double CY = 94.0;
		const FCanvasDrawItem* Needle = nullptr;
		const FCanvasDrawItem* Tail = nullptr;
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Line && SameColour(Item.Color, Orange))
			{
				Needle = &Item;
			}
			if (Item.Type == ECanvasDrawType::Line && SameColour(Item.Color, GreyTeal))
			{
				Tail = &Item;
			}
		}
		ASSERT_TRUE(Needle && Tail);
		EXPECT_NEAR(Needle->X, CX, 1e-3);
		EXPECT_NEAR(Needle->Y, CY, 1e-3);
		EXPECT_NEAR(Needle->X1, CX + 18.0 * Case.NX, 1e-3);
		EXPECT_NEAR(Needle->Y1, CY + 18.0 * Case.NY, 1e-3);
		EXPECT_FLOAT_EQ(Needle->Thickness, 6.f);
		EXPECT_NEAR(Tail->X, CX - 26.0 * Case.NX, 1e-3);
		EXPECT_NEAR(Tail->Y, CY - 26.0 * Case.NY, 1e-3);
		const FCanvasDrawItem* Letter = FirstText(List, TEXT("N"));
		ASSERT_NE(Letter, nullptr);
		EXPECT_NEAR(Letter->X, CX + 34.0 * Case.NX, 1e-3);
		EXPECT_NEAR(Letter->Y, CY + 34.0 * Case.NY, 1e-3);
	}
}

namespace
{
	// The bar's value by counting powers of ten (no logarithms): the largest of
	// 1, 2, 5 times a power of ten that is at most Q.
	double ReferenceBar(double Q)
	{
		double P = 1e-6;
		while (P * 10.0 <= Q)
		{
			P *= 10.0;
		}
		while (P > Q)
		{
			P /= 10.0;
		}
		return Q >= 5.0 * P ? 5.0 * P : (Q >= 2.0 * P ? 2.0 * P : P);
	}

	// The scale label and bar length drawn for MapWidth on a canvas W wide at scale S.
	bool ReadScaleBar(FPanelRig& R, float MapWidth, float W, float S, FString& Label, float& Length)
	{
		R.Camera->MapWidth = MapWidth;
		const FCanvasDrawList& List = R.DrawPanels(W, 900.f * S, S);
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Text && Item.Text.EndsWith(UiText(41, 0), ESearchCase::CaseSensitive))
			{
				Label = Item.Text;
				Length = Item.X - 47.f * S;
				return true;
			}
		}
		return false;
	}
}

TEST(MapPanels, ScaleBarAroundOneTwoFiveAndTen)
{
	FPanelRig R;
	struct FCase
	{
		double Q; // the target length in metres
		const char16_t* Label;
	};
	const FCase Cases[] = {
		{0.99, u"0.5 m"}, {1.01, u"1 m"}, {1.99, u"1 m"}, {2.01, u"2 m"}, {4.99, u"2 m"}, {5.01, u"5 m"},
		{9.99, u"5 m"}, {10.01, u"10 m"}, {19.9, u"10 m"}, {86.67, u"50 m"}, {150.0, u"100 m"}, {9990.0, u"5000 m"},
	};
	for (const FCase& Case : Cases)
	{
		// At scale 1 on 1440 pixels q = 104 x 0.01 x MapWidth / 1440.
		const float MapWidth = static_cast<float>(Case.Q * 1440.0 / 1.04);
		FString Label;
		float Length = 0.f;
		ASSERT_TRUE(ReadScaleBar(R, MapWidth, 1440.f, 1.f, Label, Length)) << Case.Q;
		EXPECT_EQ(Str(Label), std::u16string(Case.Label)) << Case.Q;
		const double Metres = ReferenceBar(Case.Q);
		EXPECT_NEAR(Length, Metres / (0.01 * MapWidth / 1440.0), 1e-2) << Case.Q;
	}
	// The worked example: 1200 m across 1440 pixels, a 50 m bar 60 pixels long; in Greek "50 μ.".
	FString Label;
	float Length = 0.f;
	ASSERT_TRUE(ReadScaleBar(R, 120000.f, 1440.f, 1.f, Label, Length));
	EXPECT_EQ(Str(Label), u"50 m");
	EXPECT_NEAR(Length, 60.f, 1e-3);
	R.Camera->bGreek = true;
	R.Camera->MapWidth = 120000.f;
	EXPECT_NE(FirstText(R.DrawPanels(1440.f, 900.f, 1.f), TEXT("50 μ.")), nullptr);
}

TEST(MapPanels, ScaleBarAtExactPowersOfTen)
{
	// Widths on either side of the one whose target is exactly 1, 10, ... 10^5 m:
	// every target at or past a power of ten shows that power, never the 500
	// below it; every target short of it shows five times the power below.
	FPanelRig R;
	const float S = 1.25f;
	const float W = 2080.f;
	int32 Exact = 0;
	for (double Power = 1.0; Power <= 1e5; Power *= 10.0)
	{
		const float Centre = static_cast<float>(Power * W / (104.0 * S * 0.01));
		float MapWidth = Centre;
		for (int32 Step = 0; Step < 32; ++Step)
		{
			MapWidth = std::nextafter(MapWidth, 0.f);
		}
		for (int32 Step = 0; Step < 64; ++Step, MapWidth = std::nextafter(MapWidth, 1e30f))
		{
			const double Q = 104.0 * S * (0.01 * static_cast<double>(MapWidth) / static_cast<double>(W));
			Exact += Q == Power ? 1 : 0;
			FString Label;
			float Length = 0.f;
			ASSERT_TRUE(ReadScaleBar(R, MapWidth, W, S, Label, Length));
			char Expected[32];
			std::snprintf(Expected, sizeof(Expected), "%g m", ReferenceBar(Q));
			EXPECT_EQ(Label.ToUTF8(), std::string(Expected)) << "q " << Q << " near " << Power;
		}
	}
	EXPECT_GT(Exact, 0) << "no width gave a target of exactly a power of ten";
}

namespace
{
	// Every line a fixed width: the canvas's own estimate grows with the
	// characters and would leave a long key line out at widths the case probes.
	class FFixedWidthText : public FNullRenderer
	{
	public:
		explicit FFixedWidthText(double InWidth) : Width(InWidth) {}
		FVector2D MeasureText(const FString&, const FName&, int32 FontSize) const override
		{
			return FVector2D(Width, 1.2 * FontSize);
		}

	private:
		double Width;
	};
} // namespace

TEST(MapPanels, NarrowCanvasesDropTheHintBarThenTheScaleBar)
{
	struct FCase
	{
		float W;
		float S;
		bool bScale;
		bool bHint;
		double LineWidth = 200.0;
	};
	const FCase Cases[] = {
		{800.f, 0.68f, true, false},
		{816.f, 0.68f, true, false},
		{817.f, 0.68f, true, true},
		{782.f, 0.68f, false, false},
		{783.f, 0.68f, true, false},
		{1440.f, 1.f, true, true},
		{1150.f, 1.f, false, false},
		// A key line wider than the room between the scale bar and the corner
		// buttons is left out rather than run into them.
		{817.f, 0.68f, true, false, 500.0},
		{1440.f, 1.f, true, true, 850.0},
		{1440.f, 1.f, true, false, 950.0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(testing::Message() << Case.W << " with lines " << Case.LineWidth << " px");
		FPanelRig R;
		const FFixedWidthText Measure(Case.LineWidth);
		R.DrawPanels(1.f, 1.f, 1.f);
		R.OwnCanvas->SetTextMeasurer(&Measure);
		const FCanvasDrawList& List = R.DrawPanels(Case.W, 600.f, Case.S);
		R.OwnCanvas->SetTextMeasurer(nullptr);
		bool bScale = false;
		for (const FCanvasDrawItem& Item : List)
		{
			bScale |= Item.Type == ECanvasDrawType::Text && Item.Text.EndsWith(TEXT(" m"), ESearchCase::CaseSensitive);
		}
		EXPECT_EQ(bScale, Case.bScale);
		EXPECT_EQ(FirstText(List, UiText(56, 0)) != nullptr, Case.bHint);
		// The corner buttons are always there.
		EXPECT_EQ(R.Hud->Buttons.Num(), 3);
	}
}

TEST(MapPanels, HintLineFollowsTheSelectionAndTheLandmark)
{
	struct FCase
	{
		bool bSelection;
		bool bSpecial;
		int32 Id;
	};
	const FCase Cases[] = {{false, false, 56}, {false, true, 57}, {true, false, 58}, {true, true, 58}};
	for (const FCase& Case : Cases)
	{
		FPanelRig R;
		R.Camera->bSelectionShown = Case.bSelection;
		R.Camera->FocusedLandmark = Case.bSpecial ? R.Mill : -1;
		const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
		const FCanvasDrawItem* Hint = FirstText(List, UiText(Case.Id, 0));
		ASSERT_NE(Hint, nullptr) << Case.Id;
		EXPECT_FLOAT_EQ(Hint->X, 720.f - 17.f);
		EXPECT_FLOAT_EQ(Hint->Y, 900.f - 35.f);
	}
}

TEST(MapPanels, TourLineProgressAndButton)
{
	for (const bool bGreek : {false, true})
	{
		FPanelRig R;
		R.Camera->bGreek = bGreek;
		R.Camera->bTourActive = true;
		R.Camera->TourStops.SetNum(4);
		R.Camera->TourIndex = -1;
		R.Camera->FocusedLandmark = -1;
		const uint8 L = bGreek ? 1 : 0;
		const FCanvasDrawList& Before = R.DrawPanels(1440.f, 900.f, 1.f);
		const FString First = UiText(53, L) + TEXT("   0 / 4      ") + UiText(0, L) + TEXT("      ") + UiText(55, L);
		const FCanvasDrawItem* Line = FirstText(Before, First);
		ASSERT_NE(Line, nullptr) << First.ToUTF8();
		EXPECT_FLOAT_EQ(Line->Y, 865.f - 2.f);
		const FCanvasDrawItem* Track = FindRect(Before, 720.f - 296.f, 558.f, Slate);
		ASSERT_NE(Track, nullptr);
		for (const FCanvasDrawItem& Item : Before)
		{
			if (Item.Type == ECanvasDrawType::Rect && SameColour(Item.Color, Orange) && Item.Y == 876.f
				&& Item.X == 720.f - 296.f)
			{
				EXPECT_FLOAT_EQ(Item.W, 0.f); // before the first stop: no orange part
			}
		}
		// The tour button: "Stop tour" in orange with dark text.
		const FCanvasDrawItem* Stop = FirstText(Before, UiText(54, L));
		ASSERT_NE(Stop, nullptr);
		EXPECT_TRUE(SameColour(Stop->Color, PanelColor));
		EXPECT_NE(FindRect(Before, 1440.f - 320.f + 70.f, 118.f, Orange), nullptr);

		R.Camera->TourIndex = 2;
		R.Camera->FocusedLandmark = R.Clock;
		const FCanvasDrawList& During = R.DrawPanels(1440.f, 900.f, 1.f);
		const FString Name = bGreek ? R.Landmark(R.Clock).LocalName : R.Landmark(R.Clock).Label;
		const FString Second = UiText(53, L) + TEXT("   3 / 4      ") + Name + TEXT("      ") + UiText(55, L);
		EXPECT_NE(FirstText(During, Second), nullptr) << Second.ToUTF8();
		const FCanvasDrawItem* Done = FindRect(During, 720.f - 296.f, 279.f, Orange);
		ASSERT_NE(Done, nullptr);
		EXPECT_FLOAT_EQ(Done->Y, 876.f);
	}
}

TEST(MapPanels, CornerButtonsAndTheSelection)
{
	FPanelRig R;
	R.Hud->SelectedButton = 2;
	R.Hud->MousePosition = FVector2D(1440 - 320 + 4 + 31, 865); // over Menu, ignored with a selection
	const FCanvasDrawList& List = R.DrawPanels(1440.f, 900.f, 1.f);
	ASSERT_EQ(R.Hud->Buttons.Num(), 3);
	const float X0 = 1440.f - 320.f;
	EXPECT_EQ(R.Hud->Buttons[0].Box.Min, FVector2D(X0 + 4, 865 - 11));
	EXPECT_EQ(R.Hud->Buttons[0].Box.Max, FVector2D(X0 + 66, 865 + 12));
	EXPECT_EQ(R.Hud->Buttons[1].Box.Min.X, X0 + 70);
	EXPECT_EQ(R.Hud->Buttons[2].Box.Max.X, X0 + 296);
	EXPECT_TRUE(SameColour(FirstText(List, TEXT("Menu"))->Color, Cream));
	EXPECT_TRUE(SameColour(FirstText(List, TEXT("Tour"))->Color, Cream));
	EXPECT_TRUE(SameColour(FirstText(List, TEXT("Credits"))->Color, PanelColor));
	EXPECT_NE(FindRect(List, X0 + 192.f, 104.f, Mint), nullptr);
}
