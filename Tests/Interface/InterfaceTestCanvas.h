#pragma once

// An interface object drawing onto a canvas of its own, outside any world:
// the primitives need nothing else, and the test reads back what they recorded.

#include "Engine/Framework/Framework.h"
#include "Velmora/Interface/CityHUD.h"

#include <gtest/gtest.h>

namespace InterfaceTest
{
	class FHudCanvas
	{
	public:
		explicit FHudCanvas(int32 SizeX = 1440, int32 SizeY = 900)
		{
			Hud = NewObject<ACityHUD>();
			Canvas = NewObject<UCanvas>();
			Canvas->Init(SizeX, SizeY, nullptr);
			Hud->Canvas = Canvas;
		}
		~FHudCanvas()
		{
			Hud->Canvas = nullptr;
			Hud->ConditionalBeginDestroy();
			Canvas->ConditionalBeginDestroy();
		}
		FHudCanvas(const FHudCanvas&) = delete;
		FHudCanvas& operator=(const FHudCanvas&) = delete;

		const FCanvasDrawList& Drawn() const { return Canvas->GetDrawList(); }
		void Clear()
		{
			Canvas->Reset();
			Hud->Buttons.Reset();
		}

		ACityHUD* Hud = nullptr;
		UCanvas* Canvas = nullptr;
	};

	inline bool SameColor(const FLinearColor& A, const FLinearColor& B)
	{
		return A.R == B.R && A.G == B.G && A.B == B.B && A.A == B.A;
	}
}
