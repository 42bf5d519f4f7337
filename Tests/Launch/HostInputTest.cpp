// The SDL host's input as the program sees it: key events of a Greek (and a
// French) layout fed to the window layer, and SDL's virtual game controller
// plugged in, pressed, moved and pulled out mid-press, first at the host and
// then through the whole frame loop with the camera pawn, the menu selection
// and the map. Runs on SDL's offscreen video driver (no display server).

#include "Engine/Core/Paths.h"
#include "Engine/Framework/Framework.h"
#include "Engine/Launch/SdlHost.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/Interface/CityHUD.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
	std::string KeyName(FKey Key)
	{
		return Key.ToString().ToUTF8();
	}

	// One key event as the host turned it into the engine's input.
	struct FKeyEvent
	{
		std::string Key;
		bool bDown;
		bool operator==(const FKeyEvent& Other) const { return Key == Other.Key && bDown == Other.bDown; }
	};
	std::ostream& operator<<(std::ostream& Out, const FKeyEvent& E)
	{
		return Out << E.Key << (E.bDown ? " down" : " up");
	}

	std::vector<FKeyEvent> KeyEvents(const TArray<FHostEvent>& Events)
	{
		std::vector<FKeyEvent> Out;
		for (const FHostEvent& E : Events)
		{
			if (E.Type == EHostEventType::Input && E.Input.Kind == FInputEvent::Key)
			{
				Out.push_back({KeyName(E.Input.InputKey), E.Input.Event == IE_Pressed});
			}
		}
		return Out;
	}

	// A hidden window on the offscreen driver with its host.
	struct FHostFixture
	{
		FHostFixture()
		{
			setenv("SDL_VIDEODRIVER", "offscreen", 0);
			// The hidden window never has the focus, without which SDL holds back pad events.
			SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
			FWindowSettings Settings;
			Settings.Width = 640;
			Settings.Height = 400;
			Settings.bHidden = true;
			Settings.bVSync = false;
			std::string Error;
			bOpen = Host.Create(Settings, Error);
			EXPECT_TRUE(bOpen) << Error;
			TArray<FHostEvent> Ignored;
			Host.PumpEvents(Ignored); // the window's own start-up events
		}

		TArray<FHostEvent> Pump()
		{
			TArray<FHostEvent> Events;
			Host.PumpEvents(Events);
			return Events;
		}

		FSdlHostWindow Host;
		bool bOpen = false;
	};

	void PushKey(bool bDown, int32_t Keycode, int32_t Scancode)
	{
		SDL_Event E;
		SDL_zero(E);
		E.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
		E.key.state = bDown ? SDL_PRESSED : SDL_RELEASED;
		E.key.keysym.sym = Keycode;
		E.key.keysym.scancode = static_cast<SDL_Scancode>(Scancode);
		ASSERT_EQ(SDL_PushEvent(&E), 1) << SDL_GetError();
	}

	// SDL's virtual game controller: every button and axis of the standard pad.
	class FVirtualPad
	{
	public:
		FVirtualPad()
		{
			SDL_VirtualJoystickDesc Desc;
			SDL_zero(Desc);
			Desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
			Desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
			Desc.naxes = SDL_CONTROLLER_AXIS_MAX;
			Desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
			Desc.name = "Velmora test pad";
			DeviceIndex = SDL_JoystickAttachVirtualEx(&Desc);
			EXPECT_GE(DeviceIndex, 0) << SDL_GetError();
			Joystick = DeviceIndex >= 0 ? SDL_JoystickOpen(DeviceIndex) : nullptr;
			EXPECT_NE(Joystick, nullptr) << SDL_GetError();
		}
		~FVirtualPad() { Unplug(); }

		void Button(SDL_GameControllerButton Button, bool bDown)
		{
			ASSERT_EQ(SDL_JoystickSetVirtualButton(Joystick, Button, bDown ? 1 : 0), 0) << SDL_GetError();
		}
		void Axis(SDL_GameControllerAxis Axis, int16_t Value)
		{
			ASSERT_EQ(SDL_JoystickSetVirtualAxis(Joystick, Axis, Value), 0) << SDL_GetError();
		}
		void Unplug()
		{
			if (Joystick)
			{
				const SDL_JoystickID Id = SDL_JoystickInstanceID(Joystick);
				// The device index may have moved since it was plugged in.
				for (int32 Index = 0; Index < SDL_NumJoysticks(); ++Index)
				{
					if (SDL_JoystickGetDeviceInstanceID(Index) == Id)
					{
						SDL_JoystickDetachVirtual(Index);
						break;
					}
				}
				SDL_JoystickClose(Joystick);
				Joystick = nullptr;
			}
		}

	private:
		int32 DeviceIndex = -1;
		SDL_Joystick* Joystick = nullptr;
	};
} // namespace

// ---------------------------------------------------------------------------
// Keyboard layouts.

TEST(HostKeyboard, AGreekLayoutDrivesTheSameKeysAsALatinOne)
{
	FHostFixture F;
	ASSERT_TRUE(F.bOpen);
	struct FCase
	{
		int32_t Keycode;
		int32_t Scancode;
		const char* Key;
	};
	// What X11 and SDL report for these keys with the Greek layout active.
	const FCase Cases[] = {
		{0x03C2, SDL_SCANCODE_W, "W"},
		{0x03B1, SDL_SCANCODE_A, "A"},
		{0x03C3, SDL_SCANCODE_S, "S"},
		{0x03B4, SDL_SCANCODE_D, "D"},
		{SDLK_SEMICOLON, SDL_SCANCODE_Q, "Q"},
		{0x03B5, SDL_SCANCODE_E, "E"},
		{0x03C4, SDL_SCANCODE_T, "T"},
		{0x03C0, SDL_SCANCODE_P, "P"},
		{SDLK_1, SDL_SCANCODE_1, "One"},
		{SDLK_0, SDL_SCANCODE_0, "Zero"},
		{SDLK_MINUS, SDL_SCANCODE_MINUS, "Hyphen"},
	};
	for (const FCase& Case : Cases)
	{
		PushKey(true, Case.Keycode, Case.Scancode);
		PushKey(false, Case.Keycode, Case.Scancode);
		EXPECT_EQ(KeyEvents(F.Pump()), (std::vector<FKeyEvent>{{Case.Key, true}, {Case.Key, false}})) << Case.Key;
	}
}

TEST(HostKeyboard, AKeyIsReleasedAsTheKeyItWasPressedAs)
{
	FHostFixture F;
	ASSERT_TRUE(F.bOpen);
	// French layout: A on the Q key; the layout switches to US while it is held.
	PushKey(true, SDLK_a, SDL_SCANCODE_Q);
	PushKey(false, SDLK_q, SDL_SCANCODE_Q);
	// Greek while held, Latin when let go.
	PushKey(true, 0x03C2, SDL_SCANCODE_W);
	PushKey(false, SDLK_z, SDL_SCANCODE_W);
	EXPECT_EQ(KeyEvents(F.Pump()), (std::vector<FKeyEvent>{{"A", true}, {"A", false}, {"W", true}, {"W", false}}));
}

TEST(HostKeyboard, GreekKeysMoveTheMapThroughThePlayersInput)
{
	FHostFixture F;
	ASSERT_TRUE(F.bOpen);
	FPlayerInput Input;
	PushKey(true, 0x03C2, SDL_SCANCODE_W); // held
	PushKey(true, SDLK_SEMICOLON, SDL_SCANCODE_Q);
	for (const FHostEvent& E : F.Pump())
	{
		Input.QueueEvent(E.Input);
	}
	Input.RunInputPass();
	EXPECT_TRUE(Input.IsDown(EKeys::W));
	EXPECT_TRUE(Input.IsDown(EKeys::Q));
	EXPECT_FALSE(Input.IsDown(EKeys::Semicolon));
}

// ---------------------------------------------------------------------------
// The virtual game controller at the host.

TEST(HostGamepad, ButtonsAndSticksArriveAndAPullOutReleasesEverything)
{
	FHostFixture F;
	ASSERT_TRUE(F.bOpen);
	FPlayerInput Input;
	Input.SetViewportSize(640, 400);
	const auto Feed = [&]
	{
		TArray<FHostEvent> Events = F.Pump();
		for (const FHostEvent& E : Events)
		{
			if (E.Type == EHostEventType::Input)
			{
				Input.QueueEvent(E.Input);
			}
		}
		Input.RunInputPass();
		return Events;
	};

	FVirtualPad Pad;
	Feed();
	ASSERT_EQ(F.Host.GetControllerCount(), 1);

	Pad.Button(SDL_CONTROLLER_BUTTON_A, true);
	Pad.Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
	Pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed away: up
	Pad.Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
	Feed();
	EXPECT_TRUE(Input.WasJustPressed(EKeys::Gamepad_FaceButton_Bottom));
	EXPECT_TRUE(Input.IsDown(EKeys::Gamepad_RightShoulder));
	EXPECT_FLOAT_EQ(Input.GetAnalogValue(EKeys::Gamepad_LeftY), 1.f);
	EXPECT_FLOAT_EQ(Input.GetAnalogValue(EKeys::Gamepad_RightTriggerAxis), 1.f);
	EXPECT_TRUE(Input.IsDown(EKeys::Gamepad_RightTrigger));

	// Pulled out with the buttons held and the stick pushed.
	Pad.Unplug();
	Feed();
	EXPECT_EQ(F.Host.GetControllerCount(), 0);
	EXPECT_FALSE(Input.IsDown(EKeys::Gamepad_FaceButton_Bottom));
	EXPECT_FALSE(Input.IsDown(EKeys::Gamepad_RightShoulder));
	EXPECT_FALSE(Input.IsDown(EKeys::Gamepad_RightTrigger));
	EXPECT_FLOAT_EQ(Input.GetAnalogValue(EKeys::Gamepad_LeftY), 0.f);
	EXPECT_FLOAT_EQ(Input.GetAnalogValue(EKeys::Gamepad_RightTriggerAxis), 0.f);

	// And plugged in again, it works as before.
	FVirtualPad Again;
	Feed();
	EXPECT_EQ(F.Host.GetControllerCount(), 1);
	Again.Button(SDL_CONTROLLER_BUTTON_B, true);
	Feed();
	EXPECT_TRUE(Input.WasJustPressed(EKeys::Gamepad_FaceButton_Right));
}

// ---------------------------------------------------------------------------
// The virtual game controller through the frame loop: the menu selection and the map.

namespace
{
	// The program's frame loop on the SDL host (null renderer) with the game
	// mode, over an empty project folder; the test then gives the camera pawn
	// a hand-made city and the menu, as the camera rig does.
	class FPadLoop
	{
	public:
		FPadLoop()
		{
			Dir = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "LaunchTests" / "Project";
			std::filesystem::remove_all(Dir);
			std::filesystem::create_directories(Dir / "Content");
			FPaths::SetProjectDirOverride(FString((Dir.string() + "/").c_str()));
			FEngineLoopSettings Settings;
			Settings.Host = &Fixture.Host;
			Settings.GameModeClass = AVelmoraGameMode::StaticClass();
			Settings.FixedDeltaSeconds = 1.f / 60.f;
			bStarted = Fixture.bOpen && Loop.Init(Settings);
			EXPECT_TRUE(bStarted);
			if (!bStarted)
			{
				return;
			}
			Controller = Loop.GetWorld()->GetFirstPlayerController();
			Camera = Controller ? Cast<ACityCamera>(Controller->GetPawn()) : nullptr;
			Hud = Controller ? Controller->GetHUD<ACityHUD>() : nullptr;
			EXPECT_NE(Camera, nullptr);
			EXPECT_NE(Hud, nullptr);
			if (!Camera || !Camera->City)
			{
				bStarted = false;
				return;
			}
			Camera->City->NorthExtent = 100000.0;
			Camera->City->EastExtent = 150000.0;
			for (int32 I = 0; I < 3; ++I)
			{
				FCityLandmark Landmark;
				Landmark.OSMId = FString::Printf(TEXT("way/%d"), 50 + I);
				Landmark.Label = Landmark.OSMId;
				Landmark.Anchor = FVector(-20000.0 + 20000.0 * I, 10000.0, 0.0);
				Landmark.ViewWidth = 9000.f;
				Camera->City->Landmarks.Add(Landmark);
			}
			Camera->bCityLoaded = true;
			Camera->Overview();
			Camera->UpdateMapCamera(1.f, 0.f);
			Camera->bMenuShown = true;
		}
		~FPadLoop()
		{
			Loop.Exit();
			FPaths::SetProjectDirOverride(FString());
		}

		void Frames(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				Loop.Tick();
			}
		}

		FHostFixture Fixture;
		FEngineLoop Loop;
		std::filesystem::path Dir;
		bool bStarted = false;
		APlayerController* Controller = nullptr;
		ACityCamera* Camera = nullptr;
		ACityHUD* Hud = nullptr;
	};
} // namespace

TEST(HostGamepad, StepsTheMenuSelectionAndPansTheMapThroughTheFrameLoop)
{
	FPadLoop L;
	ASSERT_TRUE(L.bStarted);
	FVirtualPad Pad;
	L.Frames(2); // plugged in; the menu drawn once
	ASSERT_EQ(L.Fixture.Host.GetControllerCount(), 1);
	ASSERT_GT(L.Hud->Buttons.Num(), 3) << "the menu's buttons are recorded";
	EXPECT_EQ(L.Camera->MenuSelection, 0);

	// The d-pad steps one button per press, and brings the highlight up.
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
	L.Frames(1);
	EXPECT_EQ(L.Camera->MenuSelection, 1);
	EXPECT_TRUE(L.Camera->bSelectionShown);
	EXPECT_EQ(L.Hud->SelectedButton, 1) << "drawn highlighted";
	L.Frames(5);
	EXPECT_EQ(L.Camera->MenuSelection, 1) << "held, not pressed again";
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
	L.Frames(1);

	// The stick repeats: at once, then every 0.26 s.
	Pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 30000); // pulled toward the player: the next button
	L.Frames(1);
	EXPECT_EQ(L.Camera->MenuSelection, 2);
	L.Frames(16);
	EXPECT_EQ(L.Camera->MenuSelection, 3);
	Pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
	L.Frames(1);

	// Back up to "Explore the map" and press A on it.
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
	L.Frames(1);
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
	L.Frames(1);
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
	L.Frames(1);
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
	L.Frames(1);
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
	L.Frames(1);
	Pad.Button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);
	L.Frames(1);
	ASSERT_EQ(L.Camera->MenuSelection, 0);
	ASSERT_EQ(L.Hud->Buttons[0].Action, EMenuAction::Explore);
	Pad.Button(SDL_CONTROLLER_BUTTON_A, true);
	L.Frames(1);
	Pad.Button(SDL_CONTROLLER_BUTTON_A, false);
	L.Frames(1);
	EXPECT_FALSE(L.Camera->bMenuShown) << "A pressed the selected Explore button";

	// On the map the left stick pans along the view's heading.
	const FVector Start = L.Camera->MapFocus;
	const float Yaw = L.Camera->MapYaw;
	Pad.Axis(SDL_CONTROLLER_AXIS_LEFTY, -32768); // pushed away: forward
	L.Frames(30);
	const FVector Moved = L.Camera->MapFocus - Start;
	const double Heading = FMath::RadiansToDegrees(std::atan2(Moved.Y, Moved.X));
	EXPECT_GT(Moved.Size2D(), 1000.0) << "the map moved";
	EXPECT_NEAR(DeltaAngleDegrees(static_cast<float>(Heading), Yaw), 0.f, 1.f) << "forward";
	EXPECT_EQ(L.Camera->MenuSelection, 0) << "the stick does not step the selection on the map";

	// Pulled out with the stick pushed and X held: the map settles and stays.
	Pad.Button(SDL_CONTROLLER_BUTTON_X, true);
	L.Frames(1);
	EXPECT_FLOAT_EQ(L.Camera->PadBrake, 1.f);
	Pad.Unplug();
	L.Frames(1);
	EXPECT_EQ(L.Fixture.Host.GetControllerCount(), 0);
	EXPECT_FLOAT_EQ(L.Camera->PadForward, 0.f);
	EXPECT_FLOAT_EQ(L.Camera->PadBrake, 0.f) << "X no longer held";
	const FVector Target = L.Camera->TargetFocus;
	L.Frames(60);
	EXPECT_NEAR((L.Camera->TargetFocus - Target).Size(), 0.0, 1e-6) << "nothing drives the map any more";
	EXPECT_FALSE(L.Camera->bMenuShown);
}
