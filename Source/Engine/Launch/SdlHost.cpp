/*
 * Translates SDL's event queue into the engine's host events and looks after the window, cursor
 * and open game controllers. PumpEvents drains the queue; key-like input gets a name from
 * VelmoraKeys, and AddKey turns that name into an engine key event. What is held down (scan codes,
 * pad buttons, triggers) is remembered between calls, so that a release matches its press and an
 * unplugged pad lets go of everything. Create must succeed before events are pumped.
 */
#include "Engine/Launch/SdlHost.h"

#include "Engine/Core/Log.h"
#include "Engine/Launch/KeyMapping.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace
{
	// The engine key of a name from the key tables.
	FKey KeyFromName(const char* Name)
	{
		if (!Name)
		{
			return EKeys::Invalid;
		}
		// Built once, on the first lookup, from the engine's own key list; later calls only search
		// it. The key list must therefore be complete before the first input arrives.
		static std::unordered_map<std::string, FKey> Keys = [] {
			std::unordered_map<std::string, FKey> Map;
			for (int32 i = 0; i < EKeys::NumKeys(); ++i)
			{
				const FKey K = EKeys::GetKeyByIndex(i);
				Map.emplace(StringConv::ToUtf8(*K.ToString()), K);
			}
			return Map;
		}();
		const auto It = Keys.find(Name);
		return It != Keys.end() ? It->second : EKeys::Invalid;
	}

	// Names that are null or unknown to the engine are dropped here, so callers can pass on a
	// mapping's result unchecked.
	void AddKey(TArray<FHostEvent>& Out, const char* Name, bool bDown)
	{
		const FKey Key = KeyFromName(Name);
		if (Key.IsValid())
		{
			Out.Add(FHostEvent::MakeInput(FInputEvent::MakeKey(Key, bDown ? IE_Pressed : IE_Released, bDown ? 1.0f : 0.0f)));
		}
	}
}

FSdlHostWindow::FSdlHostWindow() = default;

FSdlHostWindow::~FSdlHostWindow()
{
	TArray<FHostEvent> Ignored;
	// CloseController erases the entry it is given, which is what ends this loop. The release
	// events have no receiver any more and are thrown away. Pads are closed while their SDL
	// subsystem is still running.
	while (!Controllers.empty())
	{
		CloseController(Controllers.back().InstanceId, Ignored);
	}
	Window.Destroy();
	// Only set when Create started the subsystems, so SDL's start and quit counts stay balanced.
	if (bOwnsSubsystems)
	{
		SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
	}
}

bool FSdlHostWindow::Create(const FWindowSettings& Settings, std::string& OutError)
{
	if (!Window.Create(Settings, OutError))
	{
		return false;
	}
	// Controllers are optional: without the subsystem the program still runs.
	if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0)
	{
		bOwnsSubsystems = true;
		// Existing controllers arrive as SDL_CONTROLLERDEVICEADDED events.
	}
	else
	{
		UE_LOG(LogTemp, Warning, TEXT("%s"), *FString(std::string("Game controllers unavailable: ") + SDL_GetError()));
	}
	return true;
}

FIntPoint FSdlHostWindow::GetDrawableSize() const
{
	int32 W = 0, H = 0;
	Window.GetDrawableSize(W, H);
	return FIntPoint(W, H);
}

void FSdlHostWindow::Present()
{
	Window.Swap();
}

void FSdlHostWindow::SetMouseCursorVisible(bool bVisible)
{
	// Calls SDL only on a change; bCursorVisible starts as true because SDL shows the cursor by
	// default.
	if (bVisible != bCursorVisible)
	{
		SDL_ShowCursor(bVisible ? SDL_ENABLE : SDL_DISABLE);
		bCursorVisible = bVisible;
	}
}

void FSdlHostWindow::SetMouseLockMode(EMouseLockMode Mode, bool bHideCursorDuringCapture)
{
	(void)bHideCursorDuringCapture;
	if (Window.Get())
	{
		// LockInFullscreen is judged by the window's state at the time of this call. Any mode
		// other than these two releases the mouse.
		const bool bLock = Mode == EMouseLockMode::LockAlways || (Mode == EMouseLockMode::LockInFullscreen && Window.IsFullscreen());
		SDL_SetWindowGrab(Window.Get(), bLock ? SDL_TRUE : SDL_FALSE);
	}
}

// The pointer goes into the Controllers vector, so it is valid only until a pad is added or
// removed.
FSdlHostWindow::FController* FSdlHostWindow::FindController(int32 InstanceId)
{
	for (FController& C : Controllers)
	{
		if (C.InstanceId == InstanceId)
		{
			return &C;
		}
	}
	return nullptr;
}

void FSdlHostWindow::OpenController(int32 DeviceIndex)
{
	if (!SDL_IsGameController(DeviceIndex))
	{
		return;
	}
	SDL_GameController* Pad = SDL_GameControllerOpen(DeviceIndex);
	if (!Pad)
	{
		return;
	}
	// A device index is only a position in SDL's current list and can shift as pads come and go.
	// The instance id stays with the pad while it is connected, and the later events carry it.
	const int32 Id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(Pad));
	if (FindController(Id))
	{
		SDL_GameControllerClose(Pad); // opened twice: keep the first handle
		return;
	}
	FController C;
	C.Handle = Pad;
	C.InstanceId = Id;
	Controllers.push_back(C);
	const char* Name = SDL_GameControllerName(Pad);
	UE_LOG(LogTemp, Display, TEXT("%s"), *FString(std::string("Game controller connected: ") + (Name ? Name : "unnamed")));
}

// Sends the releases before closing the handle; an id that is not open does nothing.
void FSdlHostWindow::CloseController(int32 InstanceId, TArray<FHostEvent>& OutEvents)
{
	for (size_t i = 0; i < Controllers.size(); ++i)
	{
		FController& C = Controllers[i];
		if (C.InstanceId != InstanceId)
		{
			continue;
		}
		// A pad pulled out mid-press must not leave buttons held or sticks deflected.
		for (int32 Button : C.HeldButtons)
		{
			AddKey(OutEvents, VelmoraKeys::FromControllerButton(Button), false);
		}
		for (int a = 0; a < 2; ++a)
		{
			if (C.bTriggerDown[a])
			{
				AddKey(OutEvents, VelmoraKeys::TriggerButtonFromAxis(a == 0 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT), false);
			}
		}
		// Centres the sticks and zeroes the analog triggers; axes without an engine key are
		// skipped.
		for (int32 Axis = 0; Axis < SDL_CONTROLLER_AXIS_MAX; ++Axis)
		{
			const FKey Key = KeyFromName(VelmoraKeys::FromControllerAxis(Axis));
			if (Key.IsValid())
			{
				OutEvents.Add(FHostEvent::MakeInput(FInputEvent::MakeAxis(Key, 0.0f)));
			}
		}
		SDL_GameControllerClose(static_cast<SDL_GameController*>(C.Handle));
		// C refers to the erased element, so nothing may use it after this line.
		Controllers.erase(Controllers.begin() + std::ptrdiff_t(i));
		return;
	}
}

void FSdlHostWindow::PumpEvents(TArray<FHostEvent>& OutEvents)
{
	// Read once per call for scaling mouse positions, and read again below when the window changes
	// size.
	int32 WinW = 0, WinH = 0, DrawW = 0, DrawH = 0;
	Window.GetWindowSize(WinW, WinH);
	Window.GetDrawableSize(DrawW, DrawH);
	SDL_Event E;
	while (SDL_PollEvent(&E))
	{
		switch (E.type)
		{
		case SDL_QUIT:
			OutEvents.Add(FHostEvent::MakeQuit());
			break;
		case SDL_WINDOWEVENT:
			switch (E.window.event)
			{
			case SDL_WINDOWEVENT_SIZE_CHANGED:
			case SDL_WINDOWEVENT_RESIZED:
				// Mouse events later in the same queue must be scaled with the new sizes.
				Window.GetWindowSize(WinW, WinH);
				Window.GetDrawableSize(DrawW, DrawH);
				OutEvents.Add(FHostEvent::MakeResize(DrawW, DrawH));
				break;
			case SDL_WINDOWEVENT_LEAVE:
				OutEvents.Add(FHostEvent::MakeInput(FInputEvent::MakeMouseLeave()));
				break;
			case SDL_WINDOWEVENT_CLOSE:
				OutEvents.Add(FHostEvent::MakeQuit());
				break;
			default:
				break;
			}
			break;
		case SDL_KEYDOWN:
		case SDL_KEYUP:
		{
			// Auto-repeat is dropped; a held key gives one press.
			if (E.key.repeat)
			{
				break;
			}
			const bool bDown = E.type == SDL_KEYDOWN;
			const SDL_Keycode Sym = E.key.keysym.sym;
			if (bDown && (Sym == SDLK_RETURN || Sym == SDLK_KP_ENTER) && (E.key.keysym.mod & KMOD_ALT))
			{
				// Alt+Enter switches fullscreen and is not passed on as Enter.
				Window.SetFullscreen(!Window.IsFullscreen());
				break;
			}
			// A key is released as the key it was pressed as, even when the
			// layout changed while it was held.
			const int32 Scancode = E.key.keysym.scancode;
			const char* Name = VelmoraKeys::FromKeyEvent(Sym, Scancode);
			// Guards the index into PressedAs, which has one entry for each SDL scan code.
			if (Scancode >= 0 && Scancode < SDL_NUM_SCANCODES)
			{
				if (bDown)
				{
					// Stored even when Name is null; the release then falls back to the name
					// looked up at that moment.
					PressedAs[Scancode] = Name;
				}
				else if (PressedAs[Scancode])
				{
					Name = PressedAs[Scancode];
					PressedAs[Scancode] = nullptr;
				}
			}
			AddKey(OutEvents, Name, bDown);
			break;
		}
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			// The position goes first so that the click lands where the button was used. In a 1440
			// unit wide window with 2880 pixels, x 100 becomes 200.
			OutEvents.Add(FHostEvent::MakeInput(FInputEvent::MakeMouseMove(ToDrawable(float(E.button.x), WinW, DrawW),
				ToDrawable(float(E.button.y), WinH, DrawH))));
			AddKey(OutEvents, VelmoraKeys::FromMouseButton(E.button.button), E.type == SDL_MOUSEBUTTONDOWN);
			break;
		case SDL_MOUSEMOTION:
			OutEvents.Add(FHostEvent::MakeInput(FInputEvent::MakeMouseMove(ToDrawable(float(E.motion.x), WinW, DrawW),
				ToDrawable(float(E.motion.y), WinH, DrawH))));
			break;
		case SDL_MOUSEWHEEL:
		{
			// SDL reports a flipped ("natural") wheel with the sign reversed; negating it restores
			// the physical direction.
			int32 Notches = E.wheel.y;
			if (E.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
			{
				Notches = -Notches;
			}
			// Each notch is a press and a release of the wheel key.
			const char* Name = VelmoraKeys::FromWheel(Notches);
			// At most 16 notches are passed on per event. A y of -3 gives three press and release
			// pairs; a purely sideways scroll has y 0 and gives none.
			for (int32 n = 0; n < std::min(std::abs(Notches), 16); ++n)
			{
				AddKey(OutEvents, Name, true);
				AddKey(OutEvents, Name, false);
			}
			break;
		}
		case SDL_CONTROLLERDEVICEADDED:
			// For this event "which" is a device index; for the other controller events it is an
			// instance id.
			OpenController(E.cdevice.which);
			break;
		case SDL_CONTROLLERDEVICEREMOVED:
			CloseController(E.cdevice.which, OutEvents);
			break;
		case SDL_CONTROLLERBUTTONDOWN:
		case SDL_CONTROLLERBUTTONUP:
		{
			FController* C = FindController(E.cbutton.which);
			const bool bDown = E.type == SDL_CONTROLLERBUTTONDOWN;
			if (C)
			{
				// Each button is listed at most once, so CloseController sends one release for it.
				auto It = std::find(C->HeldButtons.begin(), C->HeldButtons.end(), int32(E.cbutton.button));
				if (bDown && It == C->HeldButtons.end())
				{
					C->HeldButtons.push_back(E.cbutton.button);
				}
				else if (!bDown && It != C->HeldButtons.end())
				{
					C->HeldButtons.erase(It);
				}
			}
			AddKey(OutEvents, VelmoraKeys::FromControllerButton(E.cbutton.button), bDown);
			break;
		}
		case SDL_CONTROLLERAXISMOTION:
		{
			const int32 Axis = E.caxis.axis;
			const float Value = VelmoraKeys::NormalizeAxis(Axis, E.caxis.value);
			const FKey Key = KeyFromName(VelmoraKeys::FromControllerAxis(Axis));
			if (Key.IsValid())
			{
				OutEvents.Add(FHostEvent::MakeInput(FInputEvent::MakeAxis(Key, Value)));
			}
			// Null for the stick axes, which have no digital key.
			if (const char* Trigger = VelmoraKeys::TriggerButtonFromAxis(Axis))
			{
				if (FController* C = FindController(E.caxis.which))
				{
					bool& bHeld = C->bTriggerDown[Axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1];
					// Only a crossing of the threshold sends a key. With the threshold at 0.3, the
					// values 0.2, 0.5, 0.6, 0.1 give a press at 0.5 and a release at 0.1.
					const bool bNow = Value > VelmoraKeys::TriggerThreshold;
					if (bNow != bHeld)
					{
						bHeld = bNow;
						AddKey(OutEvents, Trigger, bNow);
					}
				}
			}
			break;
		}
		default:
			break;
		}
	}
}
