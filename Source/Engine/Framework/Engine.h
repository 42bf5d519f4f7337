#pragma once

// GEngine: the engine object the game reaches for shared resources (the fonts).
// It always exists, also in tests without a frame loop.

#include "Engine/Framework/Canvas.h"

class UEngine
{
public:
	// The engine's fonts (created on first use): regular face at 10, 14 and 20 points.
	UFont* GetTinyFont() const;
	UFont* GetSmallFont() const;
	UFont* GetMediumFont() const;
	UFont* GetLargeFont() const;
};

extern UEngine* GEngine;
