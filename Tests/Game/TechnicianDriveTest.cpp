// Driving the technician's car: speed and steering, walkers and traffic cars
// in the way, the street's edge, arrivals and points, missed calls, the end of
// the shift with the best score, the collisions switch, and the demo city's start.

#include "TechnicianRig.h"
#include "Smoke/Autopilot.h"

#include "Engine/Core/Config.h"
#include "Engine/Core/Log.h"
#include "Engine/Framework/InputCore.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using CameraTest::FScopedSettings;
using TechnicianTest::FTechnicianRig;
using TechnicianTest::NetworkJson;

namespace
{
	// A wide street due north, 2 km long, 40 m from the centre line to the kerb.
	std::string WideStreet()
	{
		// The 40 m half width keeps the street's edge out of these tests: a car on the centre line
		// can turn or brake for a frame without being pulled back.
		return NetworkJson("\"\",\"Long Road\"", "[0,0,0],[2000,0,0]", "[0,1,40,1,1]");
	}

	// In centimetres: 1000 m along the 2000 m street, so a frame's move of at most a few metres
	// stays far from either end.
	const FVector Middle(100000.0, 0.0, 0.0);

	// Throttle (forward) or brake (backward) that holds a speed against drag and rolling resistance.
	void HoldSpeed(float V, float& Throttle, float& Brake)
	{
		// At full throttle the car gains 9.5 m/s each second, and it loses 0.32 times its speed
		// plus 0.6, so this share cancels the loss. At 3 m/s it is (0.96 + 0.6) / 9.5, about
		// 0.164. A speed of 0 gives no throttle and no brake, since a car at rest has nothing to
		// overcome.
		Throttle = V > 0.f ? (0.32f * V + 0.6f) / 9.5f : 0.f;
		// Backward drive comes from the brake pedal at 6 m/s per second, hence the other divisor:
		// at -3 m/s the pedal is (0.96 + 0.6) / 6 = 0.26.
		Brake = V < 0.f ? (-0.32f * V + 0.6f) / 6.f : 0.f;
	}
} // namespace

// ---------------------------------------------------------------------------
// Speed and steering.

struct FSpeedCase
{
	const char* Label;
	float Start;
	float Throttle;
	float Brake;
	// Length of the frame in seconds. The car's motion counts at most 0.1 s of it, which is why
	// the position check below applies the same cap.
	float Dt;
	float Expected;
};

class TechnicianSpeed : public testing::TestWithParam<FSpeedCase>
{
};

TEST_P(TechnicianSpeed, FollowsThrottleBrakeDragAndLimits)
{
	const FSpeedCase& Case = GetParam();
	FTechnicianRig Rig;
	Rig.Start(WideStreet());
	Rig.Drive(Middle, 0.f, Case.Start);
	Rig.Frame(Case.Dt, Case.Throttle, Case.Brake);
	EXPECT_NEAR(Rig.Camera->CarSpeed, Case.Expected, 1e-4f);
	// The car moves along its heading by the new speed.
	EXPECT_NEAR(Rig.Camera->CarPosition.X - Middle.X, Case.Expected * 100.f * FMath::Min(Case.Dt, 0.1f), 1e-2);
}

// Worked cases: coasting at 0.5 m/s loses (0.16 + 0.6) * 0.1 = 0.076. Braking while still rolling
// forward at 0.2 m/s takes 17 m/s per second plus 0.664 of resistance, so 1.7664 in 0.1 s, and the
// car passes straight through zero into reverse; from rest the same pedal gives just 0.6. At 27
// m/s full throttle would still add 0.026, and at -7 m/s full brake would reach -7.316, so those
// two cases exercise the clamps.
INSTANTIATE_TEST_SUITE_P(Cases, TechnicianSpeed,
    testing::Values(FSpeedCase{"StandingStart", 0.f, 1.f, 0.f, 0.1f, 0.95f},
        FSpeedCase{"BrakeFromRestReverses", 0.f, 0.f, 1.f, 0.1f, -0.6f},
        FSpeedCase{"BrakeAt0Point2Reverses", 0.2f, 0.f, 1.f, 0.1f, 0.2f - 1.7664f},
        FSpeedCase{"TopSpeedHolds", 27.f, 1.f, 0.f, 0.1f, 27.f}, FSpeedCase{"ReverseLimit", -7.f, 0.f, 1.f, 0.1f, -7.f},
        FSpeedCase{"CoastingBelow0Point4Stops", 0.39f, 0.f, 0.f, 0.1f, 0.f},
        FSpeedCase{"CoastingAbove0Point4Rolls", 0.5f, 0.f, 0.f, 0.1f, 0.5f - 0.076f},
        FSpeedCase{"HalfSecondFrameCountsAsATenth", 0.f, 1.f, 0.f, 0.5f, 0.95f}),
    [](const testing::TestParamInfo<FSpeedCase>& Info) { return std::string(Info.param.Label); });

struct FSteerCase
{
	const char* Label;
	float Speed;
	float Steer;
	// Expected yaw rate, positive for a growing CarYaw.
	float RadiansPerSecond;
};

class TechnicianSteering : public testing::TestWithParam<FSteerCase>
{
};

TEST_P(TechnicianSteering, TurnsWithSpeed)
{
	const FSteerCase& Case = GetParam();
	FTechnicianRig Rig;
	Rig.Start(WideStreet());
	Rig.Drive(Middle, 10.f, Case.Speed);
	float Throttle = 0.f;
	float Brake = 0.f;
	// The turn rate depends on speed, so the pedals must cancel the resistance. Coasting from 22
	// m/s would lose 0.76 m/s in this frame and shift the expected rate.
	HoldSpeed(Case.Speed, Throttle, Brake);
	Rig.Frame(0.1f, Throttle, Brake, Case.Steer);
	EXPECT_NEAR(Rig.Camera->CarSpeed, Case.Speed, 1e-3f);
	// CarYaw is in degrees, so the change from the initial 10 is converted to radians and divided
	// by the 0.1 s of the frame.
	EXPECT_NEAR((Rig.Camera->CarYaw - 10.f) * (3.14159265 / 180.0) / 0.1, Case.RadiansPerSecond, 2e-3);
}

// From the 5 m/s case on, the rate is 2.1 / (1 + speed / 24): 2.1 / 1.2083 = 1.7379 at 5 m/s and
// 2.1 / 1.9167 = 1.0957 at 22 m/s. At 2.5 m/s half of that formula's value applies, and at rest
// the wheel does nothing. Reversing uses the size of the speed and flips the sign.
INSTANTIATE_TEST_SUITE_P(Cases, TechnicianSteering,
    testing::Values(FSteerCase{"AtRest", 0.f, 1.f, 0.f},
        FSteerCase{"At2Point5Half", 2.5f, 1.f, 0.5f * 2.1f / (1.f + 2.5f / 24.f)},
        FSteerCase{"At5Full", 5.f, 1.f, 1.7379f}, FSteerCase{"At22", 22.f, -1.f, -1.0957f},
        FSteerCase{"ReversingTurnsTheOtherWay", -5.f, 1.f, -1.7379f}),
    [](const testing::TestParamInfo<FSteerCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// Walkers and traffic cars.

struct FWalkerCase
{
	const char* Label;
	double Ahead; // cm in front of the car after its move
	float Expected;
	// True when the car must end the frame where it began, not merely slower.
	bool bMoveUndone;
};

class TechnicianWalkerCap : public testing::TestWithParam<FWalkerCase>
{
};

TEST_P(TechnicianWalkerCap, SlowsForACrossingWalker)
{
	const FWalkerCase& Case = GetParam();
	FTechnicianRig Rig;
	Rig.Start(WideStreet());
	Rig.RunTraffic();
	Rig.Drive(Middle, 0.f, 20.f);
	// 20 m/s coasting for 0.1 s: 19.3 m/s, 193 cm.
	Rig.AddCrossingWalker(Middle + FVector(193.0 + Case.Ahead, 30.0, 0.0));
	// The gap is measured after the move, so the walker was placed 193 cm further on than the
	// case's distance. Changing the drag or the starting speed means recomputing that offset.
	Rig.Frame(0.1f);
	EXPECT_NEAR(Rig.Camera->CarSpeed, Case.Expected, 1e-3f);
	EXPECT_NEAR(Rig.Camera->CarPosition.X, Case.bMoveUndone ? Middle.X : Middle.X + 193.0, 1e-2);
	EXPECT_EQ(Rig.Camera->ToastText, Rig.Text(24));
	// The toast still has its full 1.2 s at the end of this frame: the frame that raises it takes
	// nothing off its time.
	EXPECT_FLOAT_EQ(Rig.Camera->ToastTime, 1.2f);
}

// With 10 m of room the 19.3 m/s left after drag is cut to 12.4097 and the 193 cm move stands.
// With 4 m the speed drops to 0 and the move is taken back as well.
INSTANTIATE_TEST_SUITE_P(Cases, TechnicianWalkerCap,
    testing::Values(FWalkerCase{"TenMetres", 1000.0, 12.4097f, false}, FWalkerCase{"FourMetres", 400.0, 0.f, true}),
    [](const testing::TestParamInfo<FWalkerCase>& Info) { return std::string(Info.param.Label); });

struct FCrashCase
{
	const char* Label;
	float Speed;
	float Cooldown;
	int32 Score;
	// Whether the hit is punished. An uncounted hit still stops the car and undoes its move, but
	// costs no points or time and leaves the clean drive intact.
	bool bCounted;
	int32 ScoreAfter;
};

class TechnicianCrash : public testing::TestWithParam<FCrashCase>
{
};

TEST_P(TechnicianCrash, StopsTheCarAndCountsFastHits)
{
	const FCrashCase& Case = GetParam();
	FTechnicianRig Rig;
	Rig.Start(WideStreet());
	Rig.RunTraffic();
	Rig.Drive(Middle, 0.f, Case.Speed);
	ACityCamera& Camera = *Rig.Camera;
	Camera.Score = Case.Score;
	Camera.CrashCooldown = Case.Cooldown;
	Camera.bCleanDrive = true;
	// Placed 350 cm ahead: a move of 30 cm at 3 m/s, or 24 cm at 2.4 m/s, is enough to bring the
	// cars into contact.
	const int32 Other = Rig.AddTrafficCar(Middle + FVector(350.0, 0.0, 0.0), 0.f);
	float Throttle = 0.f;
	float Brake = 0.f;
	// Without this the car would slow before the contact, from 3 to 2.844 m/s, and the case's
	// speed would no longer be the speed of the hit.
	HoldSpeed(Case.Speed, Throttle, Brake);
	Rig.Frame(0.1f, Throttle, Brake);

	EXPECT_EQ(Camera.CarPosition.X, Middle.X) << "the move toward the other car is undone";
	EXPECT_EQ(Camera.CarSpeed, 0.f);
	EXPECT_EQ(Camera.Score, Case.ScoreAfter);
	EXPECT_EQ(Camera.bCleanDrive, !Case.bCounted);
	// A counted hit holds the other car for 2.5 s; a mild one, or one within the cooldown, leaves
	// it free.
	EXPECT_FLOAT_EQ(Camera.Traffic.Cars[Other].HoldTime, Case.bCounted ? 2.5f : 0.f);
	// The clock starts at the rig's 1000 s. A counted hit takes 5 s in addition to the 0.1 s of
	// the frame itself.
	EXPECT_FLOAT_EQ(Camera.TimeLeft, Case.bCounted ? 1000.f - 5.f - 0.1f : 1000.f - 0.1f);
	// A counted hit restarts the cooldown at 2 s. Otherwise it runs down with the frame and stops
	// at 0, so the case that starts at 1 ends at 0.9: a bump during the cooldown does not extend
	// it.
	EXPECT_FLOAT_EQ(Camera.CrashCooldown, Case.bCounted ? 2.f : FMath::Max(Case.Cooldown - 0.1f, 0.f));
	EXPECT_EQ(Camera.ToastText, Case.bCounted ? Rig.Text(23) : FString());
}

// The speed that counts lies above 2.4 and no higher than 3 m/s. A counted hit costs 25 points,
// 100 to 75, but a score of 10 goes to 0, not to -15.
INSTANTIATE_TEST_SUITE_P(Cases, TechnicianCrash,
    testing::Values(FCrashCase{"At3MetresPerSecond", 3.f, 0.f, 100, true, 75},
        FCrashCase{"WithinTheCooldown", 3.f, 1.f, 100, false, 100},
        FCrashCase{"MildBumpAt2Point4", 2.4f, 0.f, 100, false, 100},
        FCrashCase{"ScoreNeverBelowZero", 3.f, 0.f, 10, true, 0}),
    [](const testing::TestParamInfo<FCrashCase>& Info) { return std::string(Info.param.Label); });

TEST(TechnicianCrash, BackingAwayFromAnOverlappingCarIsAllowed)
{
	FTechnicianRig Rig;
	Rig.Start(WideStreet());
	Rig.RunTraffic();
	Rig.Drive(Middle, 0.f, -3.f);
	// At 300 cm the cars overlap from the start, since the cases above already collide at about
	// 320 cm. If every overlap undid the move, a car in this position could never get free; a move
	// that leads away must go through.
	Rig.AddTrafficCar(Middle + FVector(300.0, 0.0, 0.0), 0.f);
	float Throttle = 0.f;
	float Brake = 0.f;
	HoldSpeed(-3.f, Throttle, Brake);
	Rig.Frame(0.1f, Throttle, Brake);
	EXPECT_NEAR(Rig.Camera->CarPosition.X, Middle.X - 30.0, 0.1);
	EXPECT_NEAR(Rig.Camera->CarSpeed, -3.f, 1e-3f);
	EXPECT_TRUE(Rig.Camera->bCleanDrive);
}

// ---------------------------------------------------------------------------
// The street's edge.

TEST(TechnicianStreet, ACarBeyondTheMarginIsPulledBackAndSlowed)
{
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Narrow Lane\"", "[0,0,2],[2000,0,2]", "[0,1,3,1,1]"));
	// 1 m beyond the margin of 3.5 m, heading along the street at 10 m/s (9.62 after the frame's drag).
	Rig.Drive(FVector(100000.0, 450.0, 0.0), 0.f, 10.f);
	Rig.Frame(0.1f);
	// The sideways pull is complete within one frame: from 450 cm back to the margin, which is the
	// 3 m half width plus 0.5 m.
	EXPECT_NEAR(Rig.Camera->CarPosition.Y, 350.0, 1e-3);
	// The slowdown is a factor of 0.2 per second, raised to the frame time so that it does not
	// depend on the frame rate. For 0.1 s it is about 0.851, giving about 8.19 m/s.
	EXPECT_NEAR(Rig.Camera->CarSpeed, 9.62f * std::pow(0.2f, 0.1f), 1e-4f);
	EXPECT_NEAR(Rig.Camera->CarPosition.Z, 200.0 * 0.8, 1e-3) << "the height follows 0.8 of the way in 0.1 s";
	EXPECT_EQ(Rig.Camera->CurrentStreet, TEXT("Narrow Lane"));

	// Within the margin nothing pulls.
	Rig.Drive(FVector(100000.0, 340.0, 0.0), 0.f, 10.f);
	Rig.Frame(0.1f);
	EXPECT_NEAR(Rig.Camera->CarPosition.Y, 340.0, 1e-9);
	EXPECT_NEAR(Rig.Camera->CarSpeed, 9.62f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Arrival, missed calls, the end of the shift.

struct FArrivalCase
{
	const char* Label;
	bool bTraffic;
	bool bSolid;
	bool bClean;
	// 100 for the call plus ten per second left, rounded: 12.34 s gives 123, so 223. The
	// clean-drive bonus adds 50, making 273.
	int32 Points;
};

class TechnicianArrival : public testing::TestWithParam<FArrivalCase>
{
};

TEST_P(TechnicianArrival, ScoresTheTimeLeftAndTheCleanDrive)
{
	const FArrivalCase& Case = GetParam();
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[700,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	if (Case.bTraffic)
	{
		Rig.RunTraffic();
	}
	ACityCamera& Camera = *Rig.Camera;
	// Standing 1299 cm short of node 1, just within the arrival distance; the next test shows that
	// 1300 cm is already too far.
	Rig.Drive(FVector(10000.0 - 1299.0, 0.0, 0.0), 0.f);
	Camera.bSolidTraffic = Case.bSolid;
	Camera.bCleanDrive = Case.bClean;
	Camera.DestinationNode = 1;
	// The frame's 0.1 s comes off before the points are counted, so 12.44 becomes 12.34.
	Camera.TimeLeft = 12.44f;
	Camera.Score = 7;
	Rig.Frame(0.1f);
	// 12.34 s were left.
	EXPECT_EQ(Camera.Score, 7 + Case.Points);
	const bool bBonus = Case.Points == 273;
	EXPECT_EQ(Camera.ToastText,
	    Rig.Text(21) + FString::Printf(TEXT("%d"), Case.Points) + (bBonus ? TEXT("   ") + Rig.Text(25) : FString()));
	EXPECT_FLOAT_EQ(Camera.ToastTime, bBonus ? 2.2f : 1.6f);
	// Node 2 is the sole candidate for the next call: it is 600 m by road from node 1, on a named
	// street.
	EXPECT_EQ(Camera.DestinationNode, 2) << "the next call";
	// The flag starts afresh with each call, so it is true here even in the case that arrived
	// after a crash.
	EXPECT_TRUE(Camera.bCleanDrive);
}

// The bonus needs all three at once: running traffic, solid traffic and a clean drive. Each of the
// last three cases drops one of them.
INSTANTIATE_TEST_SUITE_P(Cases, TechnicianArrival,
    testing::Values(FArrivalCase{"CleanWithSolidTraffic", true, true, true, 273},
        FArrivalCase{"AfterACrash", true, true, false, 223}, FArrivalCase{"GhostTraffic", true, false, true, 223},
        FArrivalCase{"NoTraffic", false, true, true, 223}),
    [](const testing::TestParamInfo<FArrivalCase>& Info) { return std::string(Info.param.Label); });

TEST(TechnicianArrival, JustOutOfReachIsNotThere)
{
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[700,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	Rig.Drive(FVector(10000.0 - 1300.0, 0.0, 0.0), 0.f);
	Rig.Camera->DestinationNode = 1;
	Rig.Frame(0.1f);
	EXPECT_EQ(Rig.Camera->Score, 0);
	EXPECT_EQ(Rig.Camera->DestinationNode, 1);
}

struct FMissCase
{
	const char* Label;
	int32 Lives;
	int32 Score;
	int32 Best;
	// Whether the best score must reach the settings file. That takes both the end of the shift
	// and a score strictly above the old best; an equal score writes nothing.
	bool bWritten;
};

class TechnicianMiss : public testing::TestWithParam<FMissCase>
{
};

TEST_P(TechnicianMiss, CostsALifeAndTheLastEndsTheShift)
{
	const FMissCase& Case = GetParam();
	// The settings start out empty, so a "Best" found in the file later can only have been written
	// during this test.
	FScopedSettings Settings("");
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[700,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	ACityCamera& Camera = *Rig.Camera;
	Rig.Drive(FVector(5000.0, 0.0, 0.0), 0.f, 4.f);
	Camera.DestinationNode = 2;
	Camera.RouteNodes = {1, 2};
	// Like the speed of 4 and the menu selection of 1, this is a value the end of the shift must
	// clear. Starting from the cleared state would prove nothing.
	Camera.DirectionText = TEXT("go");
	// Less than one frame, so the next frame misses the call.
	Camera.TimeLeft = 0.05f;
	Camera.Lives = Case.Lives;
	Camera.Score = Case.Score;
	Camera.BestScore = Case.Best;
	Camera.MenuSelection = 1;
	Rig.Frame(0.1f);
	EXPECT_EQ(Camera.Lives, Case.Lives - 1);
	EXPECT_EQ(Camera.ToastText, Rig.Text(22));
	const bool bOver = Case.Lives == 1;
	EXPECT_EQ(Camera.bGameOver, bOver);
	// With a life left the best stays at 480 although the score is already 500: it is settled when
	// the shift ends.
	EXPECT_EQ(Camera.BestScore, bOver ? FMath::Max(Case.Score, Case.Best) : Case.Best);
	const std::string File = Settings.FileText();
	if (Case.bWritten)
	{
		EXPECT_NE(File.find("Best=" + std::to_string(Case.Score)), std::string::npos) << File;
	}
	else
	{
		EXPECT_EQ(File.find("Best"), std::string::npos) << File;
	}
	if (bOver)
	{
		EXPECT_EQ(Camera.CarSpeed, 0.f);
		EXPECT_EQ(Camera.MenuSelection, 0);
		EXPECT_TRUE(Camera.DirectionText.IsEmpty());
		// The shift is over: the car stands and the camera circles it at 8 degrees a second.
		const FVector Stand = Camera.CarPosition;
		const float Chase = Camera.ChaseYaw;
		// Full throttle on purpose: the pedals must have no effect once the shift is over.
		Rig.Frame(0.1f, 1.f);
		EXPECT_EQ(Camera.CarPosition, Stand);
		EXPECT_NEAR(Camera.ChaseYaw - Chase, 0.8f, 1e-4f);
	}
	else
	{
		EXPECT_TRUE(Rig.Camera->Streets.Nodes.IsValidIndex(Camera.DestinationNode)) << "the next call";
		EXPECT_GT(Camera.TimeLeft, 20.f);
	}
}

INSTANTIATE_TEST_SUITE_P(Cases, TechnicianMiss,
    testing::Values(FMissCase{"SecondMissGoesOn", 2, 500, 480, false},
        FMissCase{"ThirdMissBeatsTheBest", 1, 500, 480, true}, FMissCase{"ThirdMissEqualsTheBest", 1, 500, 500, false},
        FMissCase{"ThirdMissBelowTheBest", 1, 20, 500, false}),
    [](const testing::TestParamInfo<FMissCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// The demo city: the start, the collisions switch.

namespace
{
	// Frames with the demo city until Predicate holds (at most MaxFrames).
	bool StartDemoShift(CameraTest::FCameraRig& Rig)
	{
		// The order matters: the demo city has to be in place before the rig starts, and the game
		// is started on a loaded city. Any failing step returns false, which the tests turn into a
		// stop through ASSERT_TRUE.
		if (!Rig.CopyDemoCity() || !Rig.Start() || !Rig.Camera->bCityLoaded)
		{
			return false;
		}
		Rig.Camera->StartTechnicianGame();
		return Rig.Camera->bTechnicianActive;
	}
} // namespace

TEST(TechnicianDemoCity, TheShiftStartsOnAStreetWithACall)
{
	CameraTest::FCameraRig Rig;
	ASSERT_TRUE(StartDemoShift(Rig));
	ACityCamera& Camera = *Rig.Camera;
	FStreetPos Pos;
	ASSERT_TRUE(Camera.Streets.FindNearestStretch(Camera.CarPosition, Pos));
	// HalfWidth is in centimetres here, so the car may stand at most 0.5 m beyond the kerb.
	EXPECT_LE(Pos.Distance, Camera.Streets.Stretches[Pos.Stretch].HalfWidth + 50.f);
	ASSERT_TRUE(Camera.Streets.Nodes.IsValidIndex(Camera.DestinationNode));
	// A single node would mean the call fell back to the node ahead for want of candidates.
	EXPECT_GE(Camera.RouteNodes.Num(), 2);
	// With traffic a call allows 26 s plus 0.125 s per metre. Candidates lie more than 350 m away
	// by road, so the limit exceeds 69.75 s; the check leaves 1 s of slack.
	EXPECT_GT(Camera.TimeLimit, 26.f + 350.f * 0.125f - 1.f);
	Rig.World.RunFrames(120);
	EXPECT_EQ(Camera.Lives, 3);
	EXPECT_FALSE(Camera.DirectionText.IsEmpty());
	EXPECT_FALSE(Camera.CurrentStreet.IsEmpty());
	ASSERT_NE(Rig.Camera->City->Car, nullptr);
	EXPECT_TRUE(Rig.Camera->City->Car->IsVisible());
	EXPECT_TRUE(Rig.Camera->City->Guide->IsVisible());
	Rig.Camera->BackToMenu();
	EXPECT_FALSE(Rig.Camera->City->Car->IsVisible());
	EXPECT_FALSE(Rig.Camera->City->Guide->IsVisible());
}

TEST(TechnicianDemoCity, EnterStartsANewShiftAfterTheEndAndEscapeLeaves)
{
	CameraTest::FCameraRig Rig;
	ASSERT_TRUE(StartDemoShift(Rig));
	ACityCamera& Camera = *Rig.Camera;
	Camera.bGameOver = true;
	Camera.Lives = 0;
	Camera.Score = 50;
	// A frame without any key must not start a new shift on its own.
	Rig.World.RunFrame();
	EXPECT_TRUE(Camera.bGameOver) << "the end-of-shift card waits";
	Rig.World.TapKey(EKeys::Enter);
	Rig.World.RunFrame();
	EXPECT_FALSE(Camera.bGameOver);
	EXPECT_EQ(Camera.Lives, 3);
	EXPECT_EQ(Camera.Score, 0);
	EXPECT_TRUE(Camera.Streets.Nodes.IsValidIndex(Camera.DestinationNode));
	Rig.World.TapKey(EKeys::Escape);
	Rig.World.RunFrame();
	EXPECT_FALSE(Camera.bTechnicianActive);
	EXPECT_TRUE(Camera.bMenuShown);
}

// Its own name: a parameter type shares its name with no other test file of this
// program (two shapes under one name break the parameter tables at link time).
struct FCollisionsSwitchCase
{
	const char* Label;
	const char* CommandLine;
	// True for -NoTraffic too: the setting describes how traffic would behave and stays on when
	// there is none.
	bool bSolidBefore;
	bool bSolidAfter;
	bool bWritten;
};

class TechnicianCollisionsSwitch : public testing::TestWithParam<FCollisionsSwitchCase>
{
};

TEST_P(TechnicianCollisionsSwitch, KeyCSwitchesOnlyWhileTrafficRuns)
{
	const FCollisionsSwitchCase& Case = GetParam();
	FScopedSettings Settings("[Velmora]\nBest=7\n");
	CameraTest::FRigOptions Options;
	Options.CommandLine = FString(Case.CommandLine);
	CameraTest::FCameraRig Rig(Options);
	ASSERT_TRUE(StartDemoShift(Rig));
	ACityCamera& Camera = *Rig.Camera;
	EXPECT_EQ(Camera.bSolidTraffic, Case.bSolidBefore);

	// An arrival before the switch: no clean-drive bonus while the traffic is ghostly or off.
	Camera.CarPosition = Camera.DestinationLocation();
	Camera.CarYaw = 0.f;
	// The arrival is scored after the frame has been taken off the clock, so the expected points
	// must use the time left one frame later.
	const float Left = Camera.TimeLeft - Options.FixedDeltaSeconds;
	Rig.World.RunFrame();
	// The same sum as in the arrival cases, without the 50 bonus points. Adding 0.5 before floor
	// rounds to the nearest point.
	EXPECT_EQ(Camera.Score, 100 + static_cast<int32>(std::floor(10.f * Left + 0.5f)))
	    << "about " << Left << " s were left";

	Rig.World.TapKey(EKeys::C);
	Rig.World.RunFrame();
	EXPECT_EQ(Camera.bSolidTraffic, Case.bSolidAfter);
	const std::string File = Settings.FileText();
	EXPECT_EQ(File.find("Solid=True") != std::string::npos, Case.bWritten) << File;
	if (Case.bWritten)
	{
		EXPECT_EQ(Camera.ToastText, UiText(26, Camera.bGreek ? 1 : 0));
	}
}

// Under -NoTraffic the key changes nothing and writes nothing. Under -GhostTraffic it turns solid
// traffic on, saves Solid=True and shows its toast in place of the arrival's.
INSTANTIATE_TEST_SUITE_P(Cases, TechnicianCollisionsSwitch,
    testing::Values(FCollisionsSwitchCase{"GhostTraffic", "-GhostTraffic", false, true, true},
        FCollisionsSwitchCase{"NoTraffic", "-NoTraffic", true, true, false}),
    [](const testing::TestParamInfo<FCollisionsSwitchCase>& Info) { return std::string(Info.param.Label); });

// ---------------------------------------------------------------------------
// Playable: a driver that sees only the screen reaches the first three calls
// through solid traffic, holding keys as a player would.

TEST(TechnicianAutopilot, ReachesTheFirstThreeCallsThroughSolidTraffic)
{
	FScopedSettings Settings("");
	CameraTest::FCameraRig Rig;
	ASSERT_TRUE(StartDemoShift(Rig));
	ACityCamera& Camera = *Rig.Camera;
	ASSERT_TRUE(Camera.Traffic.IsRunning());
	ASSERT_TRUE(Camera.bSolidTraffic);

	FAutopilot Pilot(
	    [&Rig](const FKey& Key, bool bDown) { bDown ? Rig.World.PressKey(Key) : Rig.World.ReleaseKey(Key); });
	const float Dt = CameraTest::FRigOptions().FixedDeltaSeconds;
	int32 Calls = 0;
	int32 Collisions = 0;
	int32 CallCollisions = 0;
	float CallTime = 0.f;
	std::string Figures;
	// The cap of 36000 frames ends the test if the pilot gets stuck without missing a call.
	for (int32 Frame = 0; Frame < 60 * 600 && Calls < 3; ++Frame)
	{
		const int32 ScoreBefore = Camera.Score;
		// Must be read before the frame: the frame that arrives also places the next call and
		// overwrites TimeLimit.
		const float LimitBefore = Camera.TimeLimit;
		Pilot.Drive(Camera, Dt);
		ASSERT_TRUE(Rig.World.RunFrame());
		CallTime += Dt;
		// A counted hit leaves the cooldown at exactly 2 at the end of its frame and the next
		// frame lowers it, so the exact comparison counts each hit once.
		if (Camera.CrashCooldown == 2.f)
		{
			++Collisions;
			++CallCollisions;
		}
		ASSERT_EQ(Camera.Lives, 3) << "call " << Calls + 1 << " was missed after " << CallTime << " s of "
		                           << LimitBefore << " (" << Camera.DirectionText.ToUTF8() << ")";
		// An arrival is worth at least 100 points and nothing else in the drive raises the score,
		// so a jump of this size marks a reached call.
		if (Camera.Score >= ScoreBefore + 100)
		{
			++Calls;
			char Line[160];
			std::snprintf(Line, sizeof(Line), "call %d: %.1f s of %.1f s, %d collisions, %d points; ", Calls, CallTime,
			    LimitBefore, CallCollisions, Camera.Score - ScoreBefore);
			Figures += Line;
			CallTime = 0.f;
			CallCollisions = 0;
		}
	}
	Pilot.Release();
	EXPECT_EQ(Calls, 3) << Figures;
	RecordProperty("Figures", Figures);
	RecordProperty("Collisions", Collisions);
	std::printf("Autopilot: %s%d collisions in all\n", Figures.c_str(), Collisions);
}

// ---------------------------------------------------------------------------
// The best score survives a kill at any moment: a child keeps ending shifts
// with a new best (each one written and flushed), and is killed at a random
// moment; the settings file then still parses and holds a best at least as
// high as the one before the child started.

namespace
{
	// Returns -1 when the key is missing, which is below every earlier best, so a lost entry fails
	// the caller's comparison as a lowered one would.
	int32 BestInFile(const std::string& Text, bool& bParsed)
	{
		FConfigFile File;
		bParsed = File.ParseText(FString(Text));
		const FString* Value = File.FindValue(TEXT("Velmora"), TEXT("Best"));
		return Value ? std::atoi(Value->ToUTF8().c_str()) : -1;
	}
} // namespace

TEST(TechnicianBest, AKillAtAnyMomentKeepsTheEarlierBest)
{
	FScopedSettings Settings("[Velmora]\nGreek=False\nBest=10\n");
	FTechnicianRig Rig;
	Rig.Start(NetworkJson("\"\",\"Main\"", "[0,0,0],[100,0,0],[700,0,0]", "[0,1,4,1,1],[1,2,4,1,1]"));
	ACityCamera& Camera = *Rig.Camera;
	// A fixed seed repeats the same sequence of delays in each run of the test; where a kill lands
	// in the child's work still depends on the scheduler.
	std::mt19937 Random(20261231);
	int32 Best = 10;
	int32 Raised = 0;
	for (int32 Run = 0; Run < 150; ++Run)
	{
		// The child gets its own copy of the rig and camera, while the settings file on disk is
		// common to both. The parent therefore learns of new bests through the file alone.
		const pid_t Child = fork();
		ASSERT_GE(Child, 0);
		if (Child == 0)
		{
			FLog::SetEchoToStderr(false);
			// Endless by design: the child must never leave this loop, or it would carry on with
			// the parent's part of the test.
			for (int32 Shift = 1;; ++Shift)
			{
				Rig.Drive(FVector(5000.0, 0.0, 0.0), 0.f);
				Camera.Lives = 1;
				Camera.TimeLeft = 0.01f;
				// One below the score set next, so every shift is a new best and causes a write.
				// With Best at 10 the first shift scores 11 against 10, the second 12 against 11.
				Camera.BestScore = Best + Shift - 1;
				Camera.Score = Best + Shift;
				Rig.Frame(0.1f);
			}
		}
		// Between 0 and 3 ms, so some children die before their first write and others during or
		// after one.
		usleep(std::uniform_int_distribution<int>(0, 3000)(Random));
		kill(Child, SIGKILL);
		int Status = 0;
		// Waiting here ensures the child is gone before the file is read, so nothing can still be
		// writing to it, and no zombie processes pile up over the 150 runs.
		waitpid(Child, &Status, 0);
		bool bParsed = false;
		const std::string Text = Settings.FileText();
		const int32 Now = BestInFile(Text, bParsed);
		ASSERT_TRUE(bParsed) << "run " << Run << ": " << Text;
		ASSERT_GE(Now, Best) << "run " << Run << ": " << Text;
		EXPECT_NE(Text.find("Greek=False"), std::string::npos) << "the other settings stay";
		Raised += Now > Best ? 1 : 0;
		// The next child carries on from what the file really holds, so the best may never fall
		// from one run to the next.
		Best = Now;
	}
	// Guards against an empty success: if no child ever got as far as writing, all the checks
	// above would pass on the untouched file.
	EXPECT_GT(Raised, 0) << "the children wrote new bests";
	RecordProperty("FinalBest", Best);
}
