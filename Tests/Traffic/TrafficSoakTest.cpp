// Soak runs on the demo city: 30 minutes of traffic at 60 frames per second
// around a focus that follows the driving loop and jumps now and then, with
// the soundness of the whole state checked after every frame.
//
// A soak takes minutes in a Debug build, so there it runs only when the
// environment sets VELMORA_SOAK=1; Release builds always run it.

#include "TrafficTestUtil.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace TrafficTest;

namespace
{
	// Runs the city traffic for simulated minutes on end and fails when its state breaks or the
	// cars gridlock. LoadLoop reads the driving loop, which Soak walks to place the focus before
	// each Traffic.Tick; after the tick it cross-checks cars, junction holders and walkers and
	// tallies events in FSoakCounts. Some tallies compare a frame with the one before, so the Last
	// arrays are updated only after an object's checks. Both tests share Soak and differ in radius
	// and ride-along car; Report prints the tallies before the limits are tested.
	struct FLoopPoint
	{
		FVector Position;
		float Speed = 0.f;  // cm/s
	};

	// An unreadable file, bad JSON or a missing points array gives an empty loop, which Soak
	// treats as a failed setup. Entries without exactly four values are dropped. Metres become
	// centimetres: a speed of 12.5 is stored as 1250.
	std::vector<FLoopPoint> LoadLoop(const std::string& Path)
	{
		std::vector<FLoopPoint> Loop;
		FString Text;
		if (!FFileHelper::LoadFileToString(Text, FString(Path)))
		{
			return Loop;
		}
		TSharedPtr<FJsonObject> Root;
		if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Root) || !Root.IsValid())
		{
			return Loop;
		}
		const TArray<TSharedPtr<FJsonValue>>* Points = nullptr;
		if (!Root->TryGetArrayField(TEXT("points"), Points))
		{
			return Loop;
		}
		for (const TSharedPtr<FJsonValue>& Point : *Points)
		{
			const TArray<TSharedPtr<FJsonValue>>& V = Point->AsArray();
			if (V.Num() == 4)
			{
				Loop.push_back({FVector(V[0]->AsNumber() * 100.0, V[1]->AsNumber() * 100.0, V[2]->AsNumber() * 100.0),
					float(V[3]->AsNumber() * 100.0)});
			}
		}
		return Loop;
	}

	bool SoakEnabled()
	{
#ifdef NDEBUG
		return true;
#else
		const char* Flag = std::getenv("VELMORA_SOAK");
		return Flag != nullptr && std::string(Flag) == "1";
#endif
	}

	bool IsFinite(const FVector& V)
	{
		return std::isfinite(V.X) && std::isfinite(V.Y) && std::isfinite(V.Z);
	}

	struct FSoakCounts
	{
		// Counts changes of the junction a car holds, not the frames of holding it.
		int64 Admissions = 0;
		int64 ForcedReleases = 0;
		int64 DeadlockBreaks = 0;
		int64 GivenUp = 0;       // stood 50 s
		int64 Crossings = 0;     // walkers starting to cross
		// Share, from 0 to 1, of active car-frames at 20 cm/s or more.
		double MovingShare = 0.0;
		int32 Frames = 0;
	};

	// Drives the traffic for Minutes of simulated time at 60 frames per second
	// and checks every frame. The focus follows the loop at its speed and jumps
	// to a random point of the loop every 97 s.
	FSoakCounts Soak(float Radius, bool bRideAlong, float Minutes)
	{
		FSoakCounts Counts;
		FCityStreets Streets;
		const std::string Content = VELMORA_TEST_CONTENT_DIR;
		EXPECT_TRUE(Streets.Load(FString(Content + "City/Streets.json"))) << "generate the demo city first";
		const std::vector<FLoopPoint> Loop = LoadLoop(Content + "City/Route.json");
		EXPECT_GE(Loop.size(), 9u);
		// EXPECT lets the function run on, and ASSERT cannot be used where a value is returned, so
		// the way out is explicit. An empty loop would also make the modulo below divide by zero.
		if (Streets.Stretches.Num() == 0 || Loop.size() < 9)
		{
			return Counts;
		}
		FTestCity City(9);
		// Declared after Streets and City, so it is destroyed before the objects it was
		// initialised with.
		FCityTraffic Traffic;
		Traffic.Init(&Streets, City.Model());
		EXPECT_NE(Traffic.Streets, nullptr);
		if (Traffic.Streets == nullptr)
		{
			return Counts;
		}

		std::srand(20261231);
		const float Dt = 1.f / 60.f;
		const int32 Frames = int32(Minutes * 60.f * 60.f);
		double Along = 0.0;  // point index along the loop, fractional
		const int32 JumpEvery = 97 * 60;

		TArray<int32> LastHeld;
		TArray<float> LastDeadlock;
		TArray<uint8> LastCrossing;
		int64 Moving = 0;
		int64 Active = 0;
		int32 Failures = 0;
		// ADD_FAILURE does not stop the run, so one broken rule could report on 108000 frames; the
		// cap of 20 keeps the log readable.
		auto Check = [&Failures](bool bOk, const char* What, int32 Frame, int32 Index)
		{
			if (!bOk && Failures < 20)
			{
				ADD_FAILURE() << What << " at frame " << Frame << ", object " << Index;
				++Failures;
			}
		};

		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			if (Frame > 0 && Frame % JumpEvery == 0)
			{
				Along = double(std::rand() % int32(Loop.size()));
			}
			// Along may grow past the end of the loop and is wrapped here. Next wraps as well, so
			// the last point leads back to the first.
			const int32 K = int32(Along) % int32(Loop.size());
			const int32 Next = (K + 1) % int32(Loop.size());
			const double F = Along - std::floor(Along);
			const FVector Focus = Loop[K].Position + (Loop[Next].Position - Loop[K].Position) * F;
			const FVector Dir = Loop[Next].Position - Loop[K].Position;
			const float Yaw = float(std::atan2(Dir.Y, Dir.X) * 180.0 / PI);
			const double Step = (Loop[Next].Position - Loop[K].Position).Size();
			// Speed times time over the segment's length gives a share of an index: 1200 cm/s for
			// 1/60 s on a 400 cm segment adds 0.05. A segment of 1 cm or less is stepped over
			// whole, which also avoids dividing by zero.
			Along += Step > 1.0 ? double(Loop[K].Speed) * Dt / Step : 1.0;

			FPlayerCarState Player;
			if (bRideAlong)
			{
				Player = PlayerAt(Focus, Yaw, Loop[K].Speed / 100.f, true);
			}
			Traffic.Tick(Dt, Focus, Radius, Player);

			const int32 CarCount = Traffic.Cars.Num();
			LastHeld.SetNum(CarCount);
			LastDeadlock.SetNum(CarCount);
			for (int32 I = 0; I < CarCount; ++I)
			{
				const FTrafficCar& Car = Traffic.Cars[I];
				Check(IsFinite(Car.Position), "car position not finite", Frame, I);
				Check(std::isfinite(Car.Speed) && Car.Speed >= 0.f, "car speed", Frame, I);
				if (Car.Stretch != -1)
				{
					++Active;
					Moving += Car.Speed >= 20.f ? 1 : 0;
					Check(Streets.Stretches.IsValidIndex(Car.Stretch), "car on an invalid stretch", Frame, I);
					const float Length = Streets.Stretches[Car.Stretch].Length;
					// No distance lies below a length of zero, so such a stretch is let off the
					// upper bound.
					Check(Car.Distance >= 0.f && (Car.Distance < Length || Length <= 0.f), "car off its stretch", Frame, I);
				}
				else if (Car.StuckTime > 50.f)
				{
					++Counts.GivenUp;  // it stays inactive for exactly this frame
				}
				if (Car.HeldJunction != -1)
				{
					// This check and the holder loop below cover both directions: a car and its
					// junction have to name each other.
					Check(Traffic.JunctionHolder[Car.HeldJunction] == I, "held junction does not name its car", Frame, I);
					Check(Streets.SignalGroup[Car.HeldJunction] == -1, "a light junction is held", Frame, I);
					if (Car.HeldJunction != LastHeld[I])
					{
						++Counts.Admissions;
					}
				}
				if (Car.Cooldown == 4.f)
				{
					++Counts.ForcedReleases;
				}
				// Counts the frame on which the time passes 3 s. Of two cars that block each other
				// only the lower index counts, so cars 4 and 9 give one break, not two.
				if (Car.DeadlockTime > 3.f && LastDeadlock[I] <= 3.f && I < Car.BlockingCar)
				{
					++Counts.DeadlockBreaks;
				}
				LastHeld[I] = Car.HeldJunction;
				LastDeadlock[I] = Car.DeadlockTime;
			}
			for (int32 Node = 0; Node < Traffic.JunctionHolder.Num(); ++Node)
			{
				const int32 Holder = Traffic.JunctionHolder[Node];
				if (Holder != -1)
				{
					Check(Traffic.Cars.IsValidIndex(Holder) && Traffic.Cars[Holder].HeldJunction == Node,
						"junction held by a car that does not hold it", Frame, Node);
				}
			}

			LastCrossing.SetNum(Traffic.People.Num());
			for (int32 I = 0; I < Traffic.People.Num(); ++I)
			{
				const FTrafficPerson& Person = Traffic.People[I];
				Check(IsFinite(Person.Position), "walker position not finite", Frame, I);
				if (Person.Chain != -1)
				{
					Check(Traffic.WalkChains.IsValidIndex(Person.Chain), "walker on an invalid chain", Frame, I);
					const FWalkChain& Chain = Traffic.WalkChains[Person.Chain];
					Check(Person.S >= 0.f && Person.S <= Chain.Length + 1.f, "walker beyond its chain", Frame, I);
					Check(Person.EndS <= Chain.Length + 1.f, "walker's end beyond its chain", Frame, I);
					Check(Horizontal(Person.Position, Person.Target) < 6000.0, "walker far from its sidewalk", Frame, I);
					// Counts the change from not crossing to crossing. An inactive walker is
					// stored as not crossing, so one that comes back in mid-crossing counts as a
					// new start.
					Counts.Crossings += (Person.bCrossing && !LastCrossing[I]) ? 1 : 0;
				}
				LastCrossing[I] = Person.Chain != -1 && Person.bCrossing;
			}
		}
		Counts.Frames = Frames;
		Counts.MovingShare = Active > 0 ? double(Moving) / double(Active) : 0.0;
		return Counts;
	}

	void Report(const char* Name, const FSoakCounts& C)
	{
		std::printf("[ soak %s ] frames %d: junction admissions %lld, forced releases %lld, deadlock breaks %lld, "
					"given-up cars %lld, crossings started %lld, moving share %.2f\n",
			Name, C.Frames, (long long)C.Admissions, (long long)C.ForcedReleases, (long long)C.DeadlockBreaks,
			(long long)C.GivenUp, (long long)C.Crossings, C.MovingShare);
		testing::Test::RecordProperty("admissions", std::to_string(C.Admissions));
		testing::Test::RecordProperty("forced_releases", std::to_string(C.ForcedReleases));
		testing::Test::RecordProperty("deadlock_breaks", std::to_string(C.DeadlockBreaks));
		testing::Test::RecordProperty("given_up", std::to_string(C.GivenUp));
	}
}

// The radius is in centimetres and there is no player car. A failed setup returns zero counts, so
// the admissions limit fails as well.
TEST(TrafficSoak, ThirtyMinutesAtTheMapRadius)
{
	if (!SoakEnabled())
	{
		GTEST_SKIP() << "set VELMORA_SOAK=1 to soak a Debug build";
	}
	const FSoakCounts C = Soak(160000.f, false, 30.f);
	Report("map radius 1600 m", C);
	EXPECT_GT(C.Admissions, 0);
	EXPECT_LE(C.GivenUp, 30) << "more than one car given up a minute";
	EXPECT_GT(C.MovingShare, 0.3) << "most cars stand: a gridlock";
}

// Puts a ride-along car at the focus, facing along the loop at the loop's speed. When the focus
// jumps, that car jumps with it, so the traffic also has to cope with a player appearing elsewhere
// from one frame to the next.
TEST(TrafficSoak, ThirtyMinutesAroundTheRideAlongCar)
{
	if (!SoakEnabled())
	{
		GTEST_SKIP() << "set VELMORA_SOAK=1 to soak a Debug build";
	}
	const FSoakCounts C = Soak(42000.f, true, 30.f);
	Report("vehicle radius 420 m, ride-along", C);
	EXPECT_GT(C.Admissions, 0);
	EXPECT_LE(C.GivenUp, 30) << "more than one car given up a minute";
	EXPECT_GT(C.MovingShare, 0.3) << "most cars stand: a gridlock";
}
