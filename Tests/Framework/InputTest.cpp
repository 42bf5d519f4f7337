// The input state machine through the frame loop: pressed / held / released per
// frame, wheel notches, keys injected during a tick, the mouse over and outside the
// viewport, analog values, and the player's cursor settings reaching the host.

#include "Support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

// Drives input through the frame loop and checks what the player controller reports. Host events
// such as key presses are queued on the harness, and running a frame turns them into state. The
// pawn stores in each tick what it sees of one key, and on request injects a press and a release
// of its own. Other tests ask the controller directly after a frame, or check that cursor settings
// reach the host.
UCLASS()
class AInputTestPawn : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AInputTestPawn, APawn)
public:
	AInputTestPawn() { PrimaryActorTick.bCanEverTick = true; }

	// The three flags are independent: a tap inside one frame is pressed and released without
	// being held.
	struct FSeen
	{
		bool bPressed;
		bool bHeld;
		bool bReleased;
	};

	void Tick(float DeltaSeconds) override
	{
		APawn::Tick(DeltaSeconds);
		++Ticks;
		APlayerController* Player = Cast<APlayerController>(GetController());
		// The state is stored before anything is injected below, so each entry shows what the tick
		// found on entry. Its index is the tick number less one.
		Seen.push_back({Player->WasInputKeyJustPressed(EKeys::Tab), Player->IsInputKeyDown(EKeys::Tab),
			Player->WasInputKeyJustReleased(EKeys::Tab)});
		// Injected like the smoke tests do: press on tick 1, release on tick 3.
		if (bInject && Ticks == 1)
		{
			Player->InputKey(FInputKeyEventArgs(nullptr, IPlatformInputDeviceMapper::Get().GetDefaultInputDevice(),
				EKeys::Tab, IE_Pressed, 1.0f));
		}
		if (bInject && Ticks == 3)
		{
			// The device id differs from the one used for the press; the release is still expected
			// to end the press.
			Player->InputKey(FInputKeyEventArgs(nullptr, FInputDeviceId(), EKeys::Tab, IE_Released, 0.0f));
		}
	}

	// Off by default, so that in the other tests the key changes by host events alone.
	bool bInject = false;
	int32 Ticks = 0;
	std::vector<FSeen> Seen;
};
IMPLEMENT_VELMORA_CLASS(AInputTestPawn, "/Script/FrameworkTests", "InputTestPawn")

UCLASS()
class AInputTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AInputTestGameMode, AGameModeBase)
public:
	AInputTestGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
	{
		DefaultPawnClass = AInputTestPawn::StaticClass();
	}
};
IMPLEMENT_VELMORA_CLASS(AInputTestGameMode, "/Script/FrameworkTests", "InputTestGameMode")

namespace
{
	FTestWorld::FOptions InputOptions()
	{
		FTestWorld::FOptions O;
		O.GameModeClass = AInputTestGameMode::StaticClass();
		O.ViewportSizeX = 800;
		O.ViewportSizeY = 600;
		return O;
	}

	enum class EStep
	{
		Press,
		Release,
	};

	struct FFrame
	{
		std::vector<EStep> Events; // host events delivered with this frame
		bool bPressed;
		bool bHeld;
		bool bReleased;
	};

	struct FInputCase
	{
		const char* Name;
		std::vector<FFrame> Frames;
	};
}

TEST(InputTest, PressedHeldAndReleasedPerFrame)
{
	// Held is the state after the frame's last event, while pressed and released say whether such
	// an event came at all. Press, release, press thus sets all three flags, and the next frame
	// keeps only held. A release with no press before it is still reported.
	const FInputCase Cases[] = {
		{"tap inside one frame", {{{EStep::Press, EStep::Release}, true, false, true}, {{}, false, false, false}}},
		{"hold across frames",
			{{{EStep::Press}, true, true, false}, {{}, false, true, false}, {{}, false, true, false},
				{{EStep::Release}, false, false, true}, {{}, false, false, false}}},
		{"two presses in one frame count once",
			{{{EStep::Press, EStep::Release, EStep::Press}, true, true, true}, {{}, false, true, false}}},
		{"release without a press", {{{EStep::Release}, false, false, true}}},
	};
	for (const FInputCase& Case : Cases)
	{
		// A new world for each case, so a key left down by one case does not show up in the next.
		FTestWorld Test(InputOptions());
		ASSERT_TRUE(Test.Start());
		for (std::size_t F = 0; F < Case.Frames.size(); ++F)
		{
			for (EStep Step : Case.Frames[F].Events)
			{
				Step == EStep::Press ? Test.PressKey(EKeys::Tab) : Test.ReleaseKey(EKeys::Tab);
			}
			Test.RunFrame();
			// One tick ran in this frame, so the last entry belongs to it.
			const AInputTestPawn::FSeen Seen = Test.GetPawn<AInputTestPawn>()->Seen.back();
			EXPECT_EQ(Seen.bPressed, Case.Frames[F].bPressed) << Case.Name << ", frame " << F;
			EXPECT_EQ(Seen.bHeld, Case.Frames[F].bHeld) << Case.Name << ", frame " << F;
			EXPECT_EQ(Seen.bReleased, Case.Frames[F].bReleased) << Case.Name << ", frame " << F;
		}
	}
}

TEST(InputTest, WheelNotchesInOneFrameAreOnePressAndNeverHeld)
{
	FTestWorld Test(InputOptions());
	ASSERT_TRUE(Test.Start());
	APlayerController* Player = Test.GetPlayerController();
	// Three notches up arrive together and show as a single press. The key is not down even in
	// that frame, as a wheel has no release to wait for.
	Test.ScrollWheel(3);
	Test.RunFrame();
	EXPECT_TRUE(Player->WasInputKeyJustPressed(EKeys::MouseScrollUp));
	EXPECT_FALSE(Player->IsInputKeyDown(EKeys::MouseScrollUp));
	EXPECT_FALSE(Player->WasInputKeyJustPressed(EKeys::MouseScrollDown));
	Test.RunFrame();
	// No new notch in this frame, so the press is gone.
	EXPECT_FALSE(Player->WasInputKeyJustPressed(EKeys::MouseScrollUp));
	// The sign gives the direction: a negative count presses the scroll-down key.
	Test.ScrollWheel(-1);
	Test.RunFrame();
	EXPECT_TRUE(Player->WasInputKeyJustPressed(EKeys::MouseScrollDown));
	EXPECT_FALSE(Player->WasInputKeyJustPressed(EKeys::MouseScrollUp));
}

TEST(InputTest, KeysInjectedDuringATickAreSeenFromTheNextFrame)
{
	FTestWorld Test(InputOptions());
	ASSERT_TRUE(Test.Start());
	// Must be set before the first frame, because the pawn injects its press when Ticks is exactly
	// 1.
	Test.GetPawn<AInputTestPawn>()->bInject = true;
	Test.RunFrames(5);
	const std::vector<AInputTestPawn::FSeen>& Seen = Test.GetPawn<AInputTestPawn>()->Seen;
	ASSERT_EQ(Seen.size(), 5u);
	// Tick 1 injects the press: not visible in that tick.
	EXPECT_FALSE(Seen[0].bPressed);
	EXPECT_FALSE(Seen[0].bHeld);
	// Tick 2: pressed and held.
	EXPECT_TRUE(Seen[1].bPressed);
	EXPECT_TRUE(Seen[1].bHeld);
	// Tick 3 injects the release: still held in that tick.
	EXPECT_FALSE(Seen[2].bPressed);
	EXPECT_TRUE(Seen[2].bHeld);
	// Tick 4: released.
	EXPECT_FALSE(Seen[3].bHeld);
	EXPECT_TRUE(Seen[3].bReleased);
	// The release also lasts for one frame only.
	EXPECT_FALSE(Seen[4].bReleased);
}

TEST(InputTest, MousePositionOnlyOverTheViewport)
{
	struct FCase
	{
		const char* Name;
		bool bMove;
		float X;
		float Y;
		bool bLeave;
		bool bExpected;
	};
	// The viewport covers 0 up to but not including 800 across and 600 down: 799.5 is inside, 800
	// is outside, and so is -1. Leaving the window makes the position unknown, though the last one
	// was inside.
	const FCase Cases[] = {
		{"inside", true, 100.0f, 50.0f, false, true},
		{"top-left pixel", true, 0.0f, 0.0f, false, true},
		{"last pixel", true, 799.5f, 599.5f, false, true},
		{"right of the viewport", true, 800.0f, 10.0f, false, false},
		{"above the viewport", true, 10.0f, -1.0f, false, false},
		{"left the window", true, 100.0f, 50.0f, true, false},
		{"never seen", false, 0.0f, 0.0f, false, false},
	};
	for (const FCase& Case : Cases)
	{
		FTestWorld Test(InputOptions());
		ASSERT_TRUE(Test.Start());
		if (Case.bMove)
		{
			Test.MoveMouse(Case.X, Case.Y);
		}
		if (Case.bLeave)
		{
			Test.MouseLeave();
		}
		// Mouse events are queued, so a frame has to run before the controller can report them.
		Test.RunFrame();
		// Start values that no case uses, so a write to the outputs on failure would be noticed.
		float X = -7.0f;
		float Y = -9.0f;
		const bool bKnown = Test.GetPlayerController()->GetMousePosition(X, Y);
		EXPECT_EQ(bKnown, Case.bExpected) << Case.Name;
		if (Case.bExpected)
		{
			EXPECT_EQ(X, Case.X) << Case.Name;
			EXPECT_EQ(Y, Case.Y) << Case.Name;
		}
		else
		{
			EXPECT_EQ(X, -7.0f) << Case.Name << ": outputs must stay untouched";
			EXPECT_EQ(Y, -9.0f) << Case.Name << ": outputs must stay untouched";
		}
	}
}

TEST(InputTest, AnalogValuesViewportSizeAndResize)
{
	FTestWorld Test(InputOptions());
	ASSERT_TRUE(Test.Start());
	APlayerController* Player = Test.GetPlayerController();
	Test.SetAxis(EKeys::Gamepad_LeftY, 0.5f);
	Test.SetAxis(EKeys::Gamepad_RightTriggerAxis, 0.25f);
	// A button has no axis value of its own; while it is down its analog state reads 1.
	Test.PressKey(EKeys::Gamepad_FaceButton_Bottom);
	Test.RunFrame();
	EXPECT_FLOAT_EQ(Player->GetInputAnalogKeyState(EKeys::Gamepad_LeftY), 0.5f);
	EXPECT_FLOAT_EQ(Player->GetInputAnalogKeyState(EKeys::Gamepad_RightTriggerAxis), 0.25f);
	EXPECT_FLOAT_EQ(Player->GetInputAnalogKeyState(EKeys::Gamepad_FaceButton_Bottom), 1.0f);
	// This axis was never set and reads 0, so a value on one stick axis does not leak into the
	// other.
	EXPECT_FLOAT_EQ(Player->GetInputAnalogKeyState(EKeys::Gamepad_LeftX), 0.0f);
	// No axis event comes with this frame, so the value read next can only be the one kept from
	// before.
	Test.RunFrame();
	EXPECT_FLOAT_EQ(Player->GetInputAnalogKeyState(EKeys::Gamepad_LeftY), 0.5f) << "axes keep their last value";

	int32 SizeX = 0;
	int32 SizeY = 0;
	Player->GetViewportSize(SizeX, SizeY);
	EXPECT_EQ(SizeX, 800);
	EXPECT_EQ(SizeY, 600);
	Test.GetHost().Resize(1024, 768);
	// The new size is checked after a frame has run, for the controller and for the canvas the
	// renderer received.
	Test.RunFrame();
	Player->GetViewportSize(SizeX, SizeY);
	EXPECT_EQ(SizeX, 1024);
	EXPECT_EQ(SizeY, 768);
	EXPECT_EQ(Test.GetRenderer().GetLastCanvasSize(), FIntPoint(1024, 768));
}

TEST(InputTest, NoViewportMeansZeroSizeAndNoMouse)
{
	UWorld* World = UWorld::CreateWorld();
	// Has to come before the controller is fetched, since it sets up the player without the frame
	// loop.
	ASSERT_TRUE(World->InitializeGame());
	World->BeginPlay();
	APlayerController* Player = World->GetFirstPlayerController();
	// No loop runs here, so the test queues the event and runs the input pass by hand. The mouse
	// has then moved to (5, 5), yet without a viewport there is nothing for it to be over.
	Player->GetPlayerInput().QueueEvent(FInputEvent::MakeMouseMove(5.0f, 5.0f));
	Player->GetPlayerInput().RunInputPass();
	// Started at -1 to show that GetViewportSize does write zeros, whereas GetMousePosition leaves
	// its outputs alone on failure.
	int32 SizeX = -1;
	int32 SizeY = -1;
	Player->GetViewportSize(SizeX, SizeY);
	EXPECT_EQ(SizeX, 0);
	EXPECT_EQ(SizeY, 0);
	float X = 0.0f;
	float Y = 0.0f;
	EXPECT_FALSE(Player->GetMousePosition(X, Y));
	World->DestroyWorld();
}

TEST(InputTest, CursorAndInputModeReachTheHost)
{
	FTestWorld Test(InputOptions());
	ASSERT_TRUE(Test.Start());
	// The first frame shows the default: the cursor stays hidden until the player asks for it.
	Test.RunFrame();
	EXPECT_FALSE(Test.GetHost().IsCursorVisible());
	APlayerController* Player = Test.GetPlayerController();
	Player->bShowMouseCursor = true;
	FInputModeGameAndUI Mode;
	Mode.SetLockMouseToViewportBehavior(EMouseLockMode::DoNotLock);
	Mode.SetHideCursorDuringCapture(false);
	Player->SetInputMode(Mode);
	// The settings are made on the player and the host is checked after this frame.
	Test.RunFrame();
	EXPECT_TRUE(Test.GetHost().IsCursorVisible());
	EXPECT_EQ(Test.GetHost().GetMouseLockMode(), EMouseLockMode::DoNotLock);
	EXPECT_FALSE(Test.GetHost().GetHideCursorDuringCapture());
}

TEST(InputTest, KeyNamesAndKinds)
{
	// Names are matched without regard to case, so "spacebar" gives the same key as SpaceBar.
	EXPECT_EQ(FKey(FName(TEXT("spacebar"))), EKeys::SpaceBar);
	EXPECT_EQ(FKey(TEXT("Gamepad_Special_Right")), EKeys::Gamepad_Special_Right);
	EXPECT_FALSE(FKey(TEXT("NoSuchKey")).IsValid());
	EXPECT_TRUE(EKeys::Equals.GetFName() == FName(TEXT("Equals")));
	// The trigger's axis is both an axis and a gamepad key, while the shoulder below is a plain
	// button.
	EXPECT_TRUE(EKeys::Gamepad_LeftTriggerAxis.IsAxis1D());
	EXPECT_TRUE(EKeys::Gamepad_LeftTriggerAxis.IsGamepadKey());
	EXPECT_FALSE(EKeys::Gamepad_LeftShoulder.IsAxis1D());
	// Wheel directions count as mouse buttons.
	EXPECT_TRUE(EKeys::MouseScrollUp.IsMouseButton());
	EXPECT_FALSE(EKeys::Hyphen.IsMouseButton());
	// Every key's name maps back to the key.
	for (int32 I = 0; I < EKeys::NumKeys(); ++I)
	{
		const FKey Key = EKeys::GetKeyByIndex(I);
		// Covers the whole key table, so a key added with a name already in use fails here.
		EXPECT_EQ(FKey(Key.GetFName()), Key) << Key.ToString().ToUTF8();
	}
}
