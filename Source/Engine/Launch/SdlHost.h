#pragma once

// The host window on SDL2: the window and its GL context, keyboard, mouse and
// game controllers (SDL's controller database, plugged in and out at any
// time) turned into the engine's key events in drawable pixels, Alt+Enter for
// fullscreen, and presentation.

#include "Engine/Framework/HostInterface.h"
#include "Engine/Launch/SdlWindow.h"

#include <string>
#include <vector>

class FSdlHostWindow : public IHostWindow
{
public:
	FSdlHostWindow();
	~FSdlHostWindow() override;

	bool Create(const FWindowSettings& Settings, std::string& OutError);
	FSdlWindow& GetWindow() { return Window; }

	const TCHAR* GetName() const override { return TEXT("SDL"); }
	void PumpEvents(TArray<FHostEvent>& OutEvents) override;
	FIntPoint GetDrawableSize() const override;
	void Present() override;
	void SetMouseCursorVisible(bool bVisible) override;
	void SetMouseLockMode(EMouseLockMode Mode, bool bHideCursorDuringCapture) override;

	int32 GetControllerCount() const { return int32(Controllers.size()); }

	// Window coordinates to drawable pixels (high-DPI screens have more pixels
	// than window units).
	static float ToDrawable(float WindowCoordinate, int32 WindowSize, int32 DrawableSize)
	{
		return WindowSize > 0 ? WindowCoordinate * float(DrawableSize) / float(WindowSize) : WindowCoordinate;
	}

private:
	struct FController
	{
		void* Handle = nullptr; // SDL_GameController*
		int32 InstanceId = -1;
		bool bTriggerDown[2] = { false, false };
		std::vector<int32> HeldButtons;
	};
	void OpenController(int32 DeviceIndex);
	void CloseController(int32 InstanceId, TArray<FHostEvent>& OutEvents);
	FController* FindController(int32 InstanceId);

	FSdlWindow Window;
	std::vector<FController> Controllers;
	// The key each held scan code was pressed as (SDL_NUM_SCANCODES entries).
	std::vector<const char*> PressedAs = std::vector<const char*>(512, nullptr);
	bool bCursorVisible = true;
	bool bOwnsSubsystems = false;
};
