// The frame loop run headless: spawn and possession order, BeginPlay, tick before
// DrawHUD with this frame's view, delta time, screenshots and exit.

#include "Support/TestWorld.h"

#include "Engine/Core/PlatformMisc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Runs a headless world through FTestWorld and checks the order of events by letting test
	// actors append lines to one shared journal. The game mode supplies the controller, HUD and
	// pawn classes; the pawn spawns one more actor in BeginPlay and moves its camera in Tick, and
	// the HUD projects a point from the pawn's tick count, so a stale view would show. The loop
	// tests start the world, often clear the journal, run frames and compare the journal as a
	// whole. The last tests leave out the loop and call UWorld::Tick directly with an actor that
	// records its delta times.
	std::vector<std::string>& Journal()
	{
		// Built on first use and kept until the process ends, so it outlives each test world.
		// Lines left by one test would reach the next if the fixture did not clear them.
		static std::vector<std::string> Lines;
		return Lines;
	}
}

UCLASS()
class ALoopTestSpawned : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ALoopTestSpawned, AActor)
public:
	ALoopTestSpawned()
	{
		Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
		SetRootComponent(Root);
	}
	void BeginPlay() override
	{
		AActor::BeginPlay();
		Journal().push_back("SpawnedBeginPlay");
	}
	void EndPlay(EEndPlayReason Reason) override
	{
		// The reason goes into the line so that a test can tell an explicit Destroy from another
		// end of play.
		Journal().push_back(Reason == EEndPlayReason::Destroyed ? "SpawnedEndPlay destroyed" : "SpawnedEndPlay");
		AActor::EndPlay(Reason);
	}
	USceneComponent* Root = nullptr;
};
IMPLEMENT_VELMORA_CLASS(ALoopTestSpawned, "/Script/FrameworkTests", "LoopTestSpawned")

UCLASS()
class ALoopTestPawn : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ALoopTestPawn, APawn)
public:
	ALoopTestPawn()
	{
		// Without this flag the world skips the pawn's Tick, and the frame tests would see no
		// "Tick" lines and no deltas.
		PrimaryActorTick.bCanEverTick = true;
		Lens = CreateDefaultSubobject<UCameraComponent>(TEXT("MapCamera"));
		// With the camera as root component, moving the actor in Tick moves the view itself.
		SetRootComponent(Lens);
		Lens->SetProjectionMode(ECameraProjectionMode::Orthographic);
		Lens->SetOrthoWidth(1000.0f);
	}
	void BeginPlay() override
	{
		APawn::BeginPlay();
		APlayerController* Player = GetWorld()->GetFirstPlayerController();
		// The null test matters: with no player and no controller, null would equal null and the
		// pawn would count as possessed.
		const bool bPossessed = GetController() == Player && Player != nullptr;
		const bool bHUD = Player != nullptr && Player->GetHUD() != nullptr;
		Journal().push_back(std::string("PawnBeginPlay possessed=") + (bPossessed ? "1" : "0") + " hud=" +
			(bHUD ? "1" : "0"));
		// Spawning from inside BeginPlay nests one start in another: "SpawnedBeginPlay" has to
		// land between this method's two journal lines.
		Spawned = GetWorld()->SpawnActor<ALoopTestSpawned>();
		Journal().push_back(std::string("AfterSpawn begun=") + (Spawned && Spawned->HasActorBegunPlay() ? "1" : "0"));
	}
	void EndPlay(EEndPlayReason Reason) override
	{
		Journal().push_back("PawnEndPlay");
		APawn::EndPlay(Reason);
	}
	void Tick(float DeltaSeconds) override
	{
		APawn::Tick(DeltaSeconds);
		// Counted before the move, so the first tick puts the camera at X = 100 and the third at X
		// = 300. DrawHUD computes its point from the same counter.
		++Ticks;
		Deltas.push_back(DeltaSeconds);
		// Each tick moves the camera 100 cm further north, looking straight down.
		SetActorLocationAndRotation(FVector(100.0 * Ticks, 0.0, 5000.0), FRotator(-90.0, 0.0, 0.0));
		Journal().push_back("Tick");
		APlayerController* Player = Cast<APlayerController>(GetController());
		// A press is reported for one frame, so one tap leads to one request.
		if (Player && Player->WasInputKeyJustPressed(EKeys::E))
		{
			FScreenshotRequest::RequestScreenshot(TEXT("Shot.png"), true, false);
			Journal().push_back("RequestedShot");
		}
		// Read after the possible request above, so the tick that asks for a shot records true for
		// itself. Moving this line up would make that tick record false.
		ScreenshotPendingAtTick.push_back(FScreenshotRequest::IsScreenshotRequested());
		// The request is made in the middle of a frame; the rest of that frame, drawing included,
		// still runs.
		if (Player && Player->WasInputKeyJustPressed(EKeys::Escape))
		{
			FPlatformMisc::RequestExit(false);
		}
	}
	UCameraComponent* Lens = nullptr;
	// Null until BeginPlay has run.
	ALoopTestSpawned* Spawned = nullptr;
	int32 Ticks = 0;
	std::vector<float> Deltas;
	// One entry per tick, so index 1 belongs to the second tick.
	std::vector<bool> ScreenshotPendingAtTick;
};
IMPLEMENT_VELMORA_CLASS(ALoopTestPawn, "/Script/FrameworkTests", "LoopTestPawn")

UCLASS()
class ALoopTestHUD : public AHUD
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ALoopTestHUD, AHUD)
public:
	void BeginPlay() override
	{
		AHUD::BeginPlay();
		Journal().push_back("HUDBeginPlay");
	}
	void EndPlay(EEndPlayReason Reason) override
	{
		Journal().push_back("HUDEndPlay");
		AHUD::EndPlay(Reason);
	}
	void DrawHUD() override
	{
		AHUD::DrawHUD();
		Journal().push_back("DrawHUD");
		ALoopTestPawn* Pawn = Cast<ALoopTestPawn>(GetOwningPawn());
		// A fatal assertion in a void method returns from this method only. The test that runs the
		// frame goes on, with the failure recorded and the drawing below skipped.
		ASSERT_NE(Pawn, nullptr);
		ASSERT_NE(Canvas, nullptr);
		// Copied now because Canvas is null again once drawing is over, when the test looks at the
		// size.
		CanvasSize = FIntPoint(Canvas->SizeX, Canvas->SizeY);
		// The point under the camera as this frame's tick placed it.
		Projected = Project(FVector(100.0 * Pawn->Ticks, 0.0, 0.0));
		// One rectangle, one line and one text, in this order: the test finds them in the draw
		// list at index 0, 1 and 2.
		DrawRect(FLinearColor(1, 0, 0, 1), 10, 20, 30, 40);
		DrawLine(1, 2, 3, 4, FLinearColor(0, 1, 0, 1), 2.0f);
		FCanvasTextItem Item(FVector2D(50, 60), FText::FromString(TEXT("Hello")), GEngine->GetLargeFont(),
			FLinearColor(0, 0, 1, 1));
		// Replaces the large font given to the constructor; the draw list is expected to report
		// Bold at size 12.
		Item.SlateFontInfo = FCoreStyle::GetDefaultFontStyle(TEXT("Bold"), 12);
		Item.bCentreX = true;
		Item.bCentreY = true;
		Canvas->DrawItem(Item);
	}
	FVector Projected;
	FIntPoint CanvasSize;
};
IMPLEMENT_VELMORA_CLASS(ALoopTestHUD, "/Script/FrameworkTests", "LoopTestHUD")

UCLASS()
class ALoopTestController : public APlayerController
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ALoopTestController, APlayerController)
public:
	void Tick(float DeltaSeconds) override
	{
		// The journal line follows the base tick. It shows that the controller ticks ahead of its
		// pawn in each frame.
		APlayerController::Tick(DeltaSeconds);
		Journal().push_back("ControllerTick");
	}
};
IMPLEMENT_VELMORA_CLASS(ALoopTestController, "/Script/FrameworkTests", "LoopTestController")

UCLASS()
class ALoopTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ALoopTestGameMode, AGameModeBase)
public:
	ALoopTestGameMode(const FObjectInitializer& Initializer) : Super(Initializer)
	{
		// The three classes the world spawns for a player. Each writes its own journal lines, so
		// the default classes would leave the journal without them.
		DefaultPawnClass = ALoopTestPawn::StaticClass();
		HUDClass = ALoopTestHUD::StaticClass();
		PlayerControllerClass = ALoopTestController::StaticClass();
	}
};
IMPLEMENT_VELMORA_CLASS(ALoopTestGameMode, "/Script/FrameworkTests", "LoopTestGameMode")

class FrameLoopTest : public ::testing::Test
{
protected:
	// Runs before each test of this fixture, so a test may compare the journal with a full list of
	// lines without regard to earlier tests.
	void SetUp() override { Journal().clear(); }

	static FTestWorld::FOptions Options()
	{
		FTestWorld::FOptions O;
		// The package and the class name given to IMPLEMENT_VELMORA_CLASS, joined by a dot.
		// Changing either there breaks this lookup, and Start then fails.
		O.GameModeName = TEXT("/Script/FrameworkTests.LoopTestGameMode");
		// The projection test relies on this size: its expected centre (400, 300) is half of 800
		// by 600.
		O.ViewportSizeX = 800;
		O.ViewportSizeY = 600;
		return O;
	}
};

TEST_F(FrameLoopTest, StartSpawnsControllerHUDAndPossessedPawnBeforeBeginPlay)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());

	const TArray<AActor*>& Actors = Test.GetWorld()->GetActors();
	// Game mode, controller, HUD, pawn and the actor the pawn spawned. The assertion stops the
	// test before the index accesses below could run past the end.
	ASSERT_EQ(Actors.Num(), 5);
	EXPECT_TRUE(Actors[0]->IsA<ALoopTestGameMode>());
	EXPECT_TRUE(Actors[1]->IsA<ALoopTestController>());
	EXPECT_TRUE(Actors[2]->IsA<ALoopTestHUD>());
	EXPECT_TRUE(Actors[3]->IsA<ALoopTestPawn>());
	EXPECT_TRUE(Actors[4]->IsA<ALoopTestSpawned>());

	APlayerController* Player = Test.GetPlayerController();
	ASSERT_NE(Player, nullptr);
	// The links are checked in both directions: the player knows its HUD and pawn, and the HUD
	// finds its owner and that same pawn.
	EXPECT_EQ(Player->GetHUD(), Actors[2]);
	EXPECT_EQ(Player->GetHUD()->GetOwner(), Player);
	EXPECT_EQ(Player->GetPawn(), Actors[3]);
	EXPECT_EQ(Test.GetHUD()->GetOwningPawn(), Actors[3]);

	// BeginPlay in spawn order; the actor spawned during the pawn's BeginPlay begins
	// play before SpawnActor returns.
	const std::vector<std::string> Expected = {"HUDBeginPlay", "PawnBeginPlay possessed=1 hud=1", "SpawnedBeginPlay",
		"AfterSpawn begun=1"};
	// Comparing the whole list also shows that Start runs no tick and draws nothing, since either
	// would add a line.
	EXPECT_EQ(Journal(), Expected);
}

TEST_F(FrameLoopTest, EachFrameTicksThenDrawsTheHUDWithThisFramesView)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());
	// Drops the BeginPlay lines written by Start, so that the list below holds frame events alone.
	Journal().clear();
	// The return value is the number of frames run, so a loop that stopped early fails here.
	ASSERT_EQ(Test.RunFrames(3), 3);

	const std::vector<std::string> Expected = {"ControllerTick", "Tick", "DrawHUD", "ControllerTick", "Tick",
		"DrawHUD", "ControllerTick", "Tick", "DrawHUD"};
	EXPECT_EQ(Journal(), Expected);

	// After three ticks the camera is at X = 300 and the HUD projected (300, 0, 0), the point
	// right below it. A view taken from the frame before would still look down at X = 200 and put
	// the point 100 cm off the centre.
	ALoopTestHUD* HUD = Test.GetHUD<ALoopTestHUD>();
	ASSERT_NE(HUD, nullptr);
	// The camera moved in the tick just before: the point under it is the centre.
	EXPECT_NEAR(HUD->Projected.X, 400.0, 1e-6);
	EXPECT_NEAR(HUD->Projected.Y, 300.0, 1e-6);
	EXPECT_EQ(HUD->CanvasSize, FIntPoint(800, 600));
	EXPECT_EQ(HUD->Canvas, nullptr) << "the canvas exists only while the HUD draws";

	// The renderer got the HUD's calls in call order.
	const FCanvasDrawList& Drawn = Test.GetCanvas();
	// Three entries after three frames with three calls each: the list holds the calls of one
	// frame and does not grow to nine.
	ASSERT_EQ(Drawn.Num(), 3);
	EXPECT_EQ(Drawn[0].Type, ECanvasDrawType::Rect);
	// DrawRect was called with 10, 20, 30, 40 as left, top, width and height, so X is 10 and H is
	// 40.
	EXPECT_EQ(Drawn[0].X, 10.0f);
	EXPECT_EQ(Drawn[0].H, 40.0f);
	EXPECT_EQ(Drawn[1].Type, ECanvasDrawType::Line);
	EXPECT_EQ(Drawn[1].Thickness, 2.0f);
	EXPECT_EQ(Drawn[2].Type, ECanvasDrawType::Text);
	EXPECT_TRUE(Drawn[2].Text.Equals(TEXT("Hello")));
	EXPECT_EQ(Drawn[2].Typeface, FName(TEXT("Bold")));
	EXPECT_EQ(Drawn[2].FontSize, 12);
	EXPECT_TRUE(Drawn[2].bCentreX);
	EXPECT_TRUE(Drawn[2].bCentreY);
	EXPECT_EQ(Test.GetRenderer().GetLastCanvasSize(), FIntPoint(800, 600));
	// One present for each frame run.
	EXPECT_EQ(Test.GetHost().GetPresentCount(), 3);
}

TEST_F(FrameLoopTest, FixedDeltaIsClampedLikeMeasuredTime)
{
	struct FCase
	{
		float Fixed;
		float Expected;
	};
	// With limits 0.0005 and 0.4, 1/60 passes unchanged, 0.0001 is raised to 0.0005, 2.0 is cut to
	// 0.4, and 0.4 sits on the upper limit and stays.
	const FCase Cases[] = {{1.0f / 60.0f, 1.0f / 60.0f}, {0.0001f, 0.0005f}, {2.0f, 0.4f}, {0.4f, 0.4f}};
	for (const FCase& Case : Cases)
	{
		FTestWorld::FOptions O = Options();
		O.FixedDeltaSeconds = Case.Fixed;
		// A new world for each case, so that Deltas starts empty and holds this case's two frames
		// only.
		FTestWorld Test(O);
		ASSERT_TRUE(Test.Start());
		Test.RunFrames(2);
		const ALoopTestPawn* Pawn = Test.GetPawn<ALoopTestPawn>();
		ASSERT_EQ(Pawn->Deltas.size(), 2u);
		// The first frame is checked as well as the second: it gets the fixed step like any other
		// and no special start value.
		EXPECT_FLOAT_EQ(Pawn->Deltas[0], Case.Expected) << "fixed " << Case.Fixed;
		EXPECT_FLOAT_EQ(Pawn->Deltas[1], Case.Expected) << "fixed " << Case.Fixed;
	}
	// Comparisons with NaN are false, so a clamp built from plain comparisons could let it through
	// to the actors. The lower limit is the required result.
	EXPECT_FLOAT_EQ(FEngineLoop::ClampDeltaSeconds(std::nan(""), 0.0005f, 0.4f), 0.0005f);
}

TEST_F(FrameLoopTest, ScreenshotIsPendingForTheRequestingTickOnlyAndCapturedThatFrame)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());
	// A frame without a key press first, to get a tick that records false before the request.
	Test.RunFrame();
	Test.TapKey(EKeys::E); // seen by the next frame's tick, which requests the shot
	Test.RunFrames(2);

	const ALoopTestPawn* Pawn = Test.GetPawn<ALoopTestPawn>();
	// Frame 1 sees no key. Frame 2 sees E and records its own request. By frame 3 the request has
	// been handled, so the flag is down again without anyone resetting it here.
	ASSERT_EQ(Pawn->ScreenshotPendingAtTick.size(), 3u);
	EXPECT_FALSE(Pawn->ScreenshotPendingAtTick[0]);
	EXPECT_TRUE(Pawn->ScreenshotPendingAtTick[1]);
	EXPECT_FALSE(Pawn->ScreenshotPendingAtTick[2]);
	ASSERT_EQ(Test.GetRenderer().GetScreenshotRequests().Num(), 1);
	// Just the end is compared, because the folder in front depends on the machine and the run.
	EXPECT_TRUE(Test.GetRenderer().GetScreenshotRequests()[0].EndsWith(TEXT("/Shot.png")));
	EXPECT_FALSE(FScreenshotRequest::IsScreenshotRequested());
}

// A renderer without pixels completes a request quietly; one whose capture fails
// logs an error with the path and the reason, and the outcome says not written.
TEST_F(FrameLoopTest, AFailedScreenshotIsAnErrorWithPathAndReason)
{
	using EOutcome = FScreenshotRequest::EOutcome;
	for (const bool bFailing : {false, true})
	{
		FTestWorld Test(Options());
		if (bFailing)
		{
			// Set before the loop starts, so the failure is in place for the first capture.
			Test.GetRenderer().SetCaptureFailure(TEXT("No space left on device"));
		}
		ASSERT_TRUE(Test.Start());
		Test.TapKey(EKeys::E);
		// The first frame sees the key and asks for the shot. The second would show a request that
		// was taken twice, as the count below would then be 2.
		Test.RunFrames(2);
		ASSERT_EQ(Test.GetRenderer().GetScreenshotRequests().Num(), 1);
		// Taken from the renderer, so the expected log line carries the exact path of this run.
		const FString Path = Test.GetRenderer().GetScreenshotRequests()[0];
		const FString Expected =
			FString::Printf(TEXT("LogTemp: Error: Screenshot: cannot write %s: No space left on device"), *Path);
		// Compared with bFailing and not just with true, so the run without a failure also proves
		// that the error line is absent.
		EXPECT_EQ(Test.GetLog().HasLine(Expected), bFailing) << Expected.ToUTF8();
		EXPECT_EQ(Test.GetLog().Count(TEXT("Screenshot: cannot write")), bFailing ? 1 : 0);
		// Both runs leave no picture, but the outcome keeps them apart: NoPixels is not an error,
		// NotWritten is.
		EXPECT_EQ(FScreenshotRequest::GetLastOutcome(), bFailing ? EOutcome::NotWritten : EOutcome::NoPixels);
	}
}

TEST_F(FrameLoopTest, ExitRequestEndsTheLoopAfterTheCurrentFrame)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());
	Test.TapKey(EKeys::Escape);
	// Cleared after Start, so the list below covers the exit frame alone.
	Journal().clear();
	EXPECT_FALSE(Test.RunFrame()) << "the frame that asked to exit reports the stop";
	// That frame still drew its HUD and presented.
	const std::vector<std::string> Expected = {"ControllerTick", "Tick", "DrawHUD"};
	EXPECT_EQ(Journal(), Expected);
	EXPECT_EQ(Test.GetHost().GetPresentCount(), 1);
	// The request is still standing after the frame that made it, so the count is 1 and not 10.
	EXPECT_EQ(Test.RunFrames(10), 1) << "Run stops at once when the request stands";
}

TEST_F(FrameLoopTest, HostQuitEndsTheLoopAfterTheFrame)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());
	EXPECT_TRUE(Test.RunFrame());
	// The quit arrives between two frames. The next frame still ticks, which brings Ticks to 2,
	// and then reports the stop by returning false.
	Test.GetHost().RequestQuit();
	EXPECT_FALSE(Test.RunFrame());
	EXPECT_EQ(Test.GetPawn<ALoopTestPawn>()->Ticks, 2);
}

TEST_F(FrameLoopTest, GameModeLookup)
{
	{
		FTestWorld::FOptions O = Options();
		O.GameModeName = TEXT("/Script/FrameworkTests.NoSuchGameMode");
		FTestWorld Test(O);
		// An unknown name makes Start fail with a log line and no world; it does not fall back to
		// the default game mode.
		EXPECT_FALSE(Test.Start());
		EXPECT_TRUE(Test.GetLog().Contains(TEXT("unknown game mode /Script/FrameworkTests.NoSuchGameMode")));
		EXPECT_EQ(Test.GetWorld(), nullptr);
	}
	{
		// A registered class that is not a game mode.
		FTestWorld::FOptions O = Options();
		// The name resolves to a class, but the class derives from APawn, so Start has to refuse
		// it.
		O.GameModeName = TEXT("/Script/FrameworkTests.LoopTestPawn");
		FTestWorld Test(O);
		EXPECT_FALSE(Test.Start());
	}
	{
		// No game mode named: the engine's default pawn and HUD.
		FTestWorld::FOptions O = Options();
		O.GameModeName = FString();
		FTestWorld Test(O);
		ASSERT_TRUE(Test.Start());
		// The classes are compared for equality, not with IsA, so a derived pawn or HUD would fail
		// here.
		EXPECT_EQ(Test.GetPawn()->GetClass(), APawn::StaticClass());
		EXPECT_EQ(Test.GetHUD()->GetClass(), AHUD::StaticClass());
		EXPECT_EQ(Test.RunFrames(2), 2);
	}
}

TEST_F(FrameLoopTest, DestroyedActorsLeaveTheWorldAndTeardownEndsPlayNewestFirst)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());
	ALoopTestPawn* Pawn = Test.GetPawn<ALoopTestPawn>();
	// Taken while the actor is alive; it lets the test ask afterwards whether the actor is gone
	// without touching the actor.
	TWeakObjectPtr<ALoopTestSpawned> Spawned(Pawn->Spawned);
	ASSERT_TRUE(Spawned.IsValid());
	EXPECT_TRUE(Spawned->Destroy());
	// The weak pointer goes invalid as soon as Destroy returns, not at the end of the next frame.
	EXPECT_FALSE(Spawned.IsValid());
	EXPECT_FALSE(Test.GetWorld()->GetActors().Contains(Pawn->Spawned));
	Test.RunFrame();
	EXPECT_FALSE(Spawned.IsValid());
	// Five actors at the start less the destroyed one. Running a frame neither brings it back nor
	// removes another.
	EXPECT_EQ(Test.GetWorld()->GetActors().Num(), 4);

	Journal().clear();
	// The pawn was spawned after the HUD, so it ends play first. The controller and the game mode
	// write no line of their own, and the actor destroyed above does not end play a second time.
	Test.GetLoop().Exit();
	const std::vector<std::string> Expected = {"PawnEndPlay", "HUDEndPlay"};
	EXPECT_EQ(Journal(), Expected);
}

TEST_F(FrameLoopTest, DestroyCallsEndPlayOnce)
{
	FTestWorld Test(Options());
	ASSERT_TRUE(Test.Start());
	ALoopTestSpawned* Spawned = Test.GetPawn<ALoopTestPawn>()->Spawned;
	Journal().clear();
	EXPECT_TRUE(Spawned->Destroy());
	// The second call on the same actor returns false and adds no journal line, so EndPlay ran
	// once.
	EXPECT_FALSE(Spawned->Destroy());
	const std::vector<std::string> Expected = {"SpawnedEndPlay destroyed"};
	EXPECT_EQ(Journal(), Expected);
}

// Records the delta of each tick it gets. It sets no tick options itself; the tests set them on
// the spawned actor.
UCLASS()
class ATickCounter : public AActor
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(ATickCounter, AActor)
public:
	void Tick(float DeltaSeconds) override
	{
		AActor::Tick(DeltaSeconds);
		Deltas.push_back(DeltaSeconds);
	}
	std::vector<float> Deltas;
};
IMPLEMENT_VELMORA_CLASS(ATickCounter, "/Script/FrameworkTests", "TickCounter")

TEST(WorldTickTest, WhichActorsTickAndWithWhatDelta)
{
	struct FCase
	{
		const char* Name;
		bool bCanEverTick;
		bool bStartEnabled;
		float Interval;
		std::vector<float> Expected; // over five ticks of 0.1 s
	};
	// In the last case time gathers as 0.1, 0.2, 0.3. The third tick passes 0.25, so the actor
	// gets 0.3, the gathered time and not the interval. The remaining two ticks gather 0.2, too
	// little for a second call.
	const FCase Cases[] = {
		{"ticks every frame", true, true, 0.0f, {0.1f, 0.1f, 0.1f, 0.1f, 0.1f}},
		{"cannot tick", false, true, 0.0f, {}},
		{"starts disabled", true, false, 0.0f, {}},
		{"every 0.25 s with the gathered time", true, true, 0.25f, {0.3f}},
	};
	for (const FCase& Case : Cases)
	{
		UWorld* World = UWorld::CreateWorld();
		World->BeginPlay();
		ATickCounter* Actor = World->SpawnActor<ATickCounter>();
		// These options are set after the spawn, when the actor has already begun play, and still
		// count: the world must look at them when it ticks.
		Actor->PrimaryActorTick.bCanEverTick = Case.bCanEverTick;
		Actor->PrimaryActorTick.bStartWithTickEnabled = Case.bStartEnabled;
		Actor->PrimaryActorTick.TickInterval = Case.Interval;
		for (int32 I = 0; I < 5; ++I)
		{
			World->Tick(0.1f);
		}
		// Checked first, since the loop below indexes Deltas by the expected size.
		ASSERT_EQ(Actor->Deltas.size(), Case.Expected.size()) << Case.Name;
		for (std::size_t I = 0; I < Case.Expected.size(); ++I)
		{
			// A tolerance is needed because three float additions of 0.1 need not give exactly
			// 0.3.
			EXPECT_NEAR(Actor->Deltas[I], Case.Expected[I], 1e-6) << Case.Name;
		}
		World->DestroyWorld();
	}
}

TEST(WorldTickTest, ActorsSpawnedDuringATickStartTickingNextFrame)
{
	UWorld* World = UWorld::CreateWorld();
	World->BeginPlay();
	ATickCounter* First = World->SpawnActor<ATickCounter>();
	First->PrimaryActorTick.bCanEverTick = true;
	World->Tick(0.1f);
	// Spawned between the two ticks, so it receives the second one only: First ends with two
	// deltas, Second with one.
	ATickCounter* Second = World->SpawnActor<ATickCounter>();
	Second->PrimaryActorTick.bCanEverTick = true;
	EXPECT_TRUE(Second->HasActorBegunPlay()) << "spawned into a playing world: BeginPlay at once";
	World->Tick(0.1f);
	EXPECT_EQ(First->Deltas.size(), 2u);
	EXPECT_EQ(Second->Deltas.size(), 1u);
	// Before BeginPlay nothing ticks.
	UWorld* Idle = UWorld::CreateWorld();
	ATickCounter* Waiting = Idle->SpawnActor<ATickCounter>();
	// Ticking is allowed here, so the missing BeginPlay of the world is the one thing that holds
	// this actor back.
	Waiting->PrimaryActorTick.bCanEverTick = true;
	Idle->Tick(0.1f);
	EXPECT_TRUE(Waiting->Deltas.empty());
	EXPECT_FALSE(Waiting->HasActorBegunPlay());
	Idle->DestroyWorld();
	World->DestroyWorld();
}
