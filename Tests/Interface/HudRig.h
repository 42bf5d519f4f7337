#pragma once

// The interface over the camera rig's hand-made city: a started rig, the map
// screen shown, and helpers that read what the last frame (or a direct call
// onto a canvas of the test's own) recorded.

#include "Game/CameraTestRig.h"

#include "Velmora/DemoCity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace InterfaceTest
{
	inline std::u16string Str(const FString& Text) { return std::u16string(*Text); }

	inline bool SameColour(const FLinearColor& A, const FLinearColor& B)
	{
		return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A;
	}

	// The recorded texts equal to Text (exactly, case included).
	inline std::vector<const FCanvasDrawItem*> TextsEqual(const FCanvasDrawList& List, const FString& Text)
	{
		std::vector<const FCanvasDrawItem*> Found;
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Text && Item.Text.Equals(Text, ESearchCase::CaseSensitive))
			{
				Found.push_back(&Item);
			}
		}
		return Found;
	}

	inline const FCanvasDrawItem* FirstText(const FCanvasDrawList& List, const FString& Text)
	{
		const std::vector<const FCanvasDrawItem*> Found = TextsEqual(List, Text);
		return Found.empty() ? nullptr : Found.front();
	}

	// The middle band of the rounded rectangle drawn at (X, ...) W wide in Colour,
	// whose height is H - 2r: the first rectangle with that left edge, width and colour.
	inline const FCanvasDrawItem* FindRect(const FCanvasDrawList& List, float X, float W, const FLinearColor& Colour)
	{
		for (const FCanvasDrawItem& Item : List)
		{
			if (Item.Type == ECanvasDrawType::Rect && std::abs(Item.X - X) < 1e-3f && std::abs(Item.W - W) < 1e-3f
				&& SameColour(Item.Color, Colour))
			{
				return &Item;
			}
		}
		return nullptr;
	}

	struct FHudRig
	{
		explicit FHudRig(const CameraTest::FRigOptions& Options = CameraTest::FRigOptions()) : Rig(Options)
		{
			EXPECT_TRUE(Rig.Start());
			Rig.LoadHandMadeCity(100000.0, 150000.0);
			Camera = Rig.Camera;
			Hud = Rig.World.GetHUD<ACityHUD>();
			EXPECT_NE(Hud, nullptr);
			Camera->bMenuShown = false;
		}
		~FHudRig()
		{
			if (OwnCanvas)
			{
				Hud->Canvas = nullptr;
				OwnCanvas->ConditionalBeginDestroy();
			}
		}
		FHudRig(const FHudRig&) = delete;
		FHudRig& operator=(const FHudRig&) = delete;

		int32 AddLandmark(const TCHAR* Id, const FVector& Anchor, float ViewWidth = 9000.f)
		{
			return Rig.AddLandmark(Id, Anchor, ViewWidth);
		}

		// The camera straight on its targets, no flight.
		void Hold(float Width, float Yaw = 0.f, float Pitch = 60.f)
		{
			Camera->FlightDuration = 0.f;
			Camera->TargetFocus = FVector(0.0, 0.0, 0.0);
			Camera->TargetWidth = Width;
			Camera->TargetYaw = Yaw;
			Camera->TargetPitch = Pitch;
			Camera->UpdateMapCamera(1.f, 0.f);
		}

		// One frame of the program: tick, then the interface draws.
		const FCanvasDrawList& Frame()
		{
			Rig.World.RunFrame();
			return Rig.World.GetCanvas();
		}

		// The map panels alone onto a canvas of the test's own, at scale S.
		const FCanvasDrawList& DrawPanels(float W, float H, float S)
		{
			if (!OwnCanvas)
			{
				OwnCanvas = NewObject<UCanvas>();
			}
			OwnCanvas->Init(static_cast<int32>(W), static_cast<int32>(H), nullptr);
			Hud->Canvas = OwnCanvas;
			Hud->UiScale = S;
			Hud->Language = Camera->bGreek ? 1 : 0;
			Hud->Buttons.Reset();
			Hud->DrawMapPanels(W, H);
			Hud->Canvas = nullptr;
			return OwnCanvas->GetDrawList();
		}

		CameraTest::FCameraRig Rig;
		ACityCamera* Camera = nullptr;
		ACityHUD* Hud = nullptr;
		UCanvas* OwnCanvas = nullptr;
	};
}
