// Drawing and the driving game's queries: instance poses, parked instances,
// signal heads handed over only on change, FindCarAt, CarLocation, SetCarHold.

#include "TrafficTestUtil.h"

#include <cmath>
#include <string>

using namespace TrafficTest;

namespace
{
	constexpr float QuietRadius = 5000.f;

	struct FScene
	{
		FCityStreets Streets;
		FTestCity City;
		FCityTraffic Traffic;

		explicit FScene(const std::string& Json = CrossJson(), int32 PersonKinds = 2) : City(PersonKinds)
		{
			LoadStreets(Streets, Json);
			Traffic.Init(&Streets, City.Model());
			EXPECT_NE(Traffic.Streets, nullptr);
		}
	};

	void ExpectTransform(const FTransform& T, const FRotator& Rotation, const FVector& Translation, double Scale,
		const char* What)
	{
		const FVector Got = T.GetTranslation();
		EXPECT_NEAR(Got.X, Translation.X, 1e-3) << What;
		EXPECT_NEAR(Got.Y, Translation.Y, 1e-3) << What;
		EXPECT_NEAR(Got.Z, Translation.Z, 1e-3) << What;
		const FVector S = T.GetScale3D();
		EXPECT_NEAR(S.X, Scale, 1e-9) << What;
		EXPECT_NEAR(S.Y, Scale, 1e-9) << What;
		EXPECT_NEAR(S.Z, Scale, 1e-9) << What;
		const FQuat Want = Rotation.Quaternion();
		const FQuat Have = T.GetRotation();
		const double Dot = std::fabs(Want.X * Have.X + Want.Y * Have.Y + Want.Z * Have.Z + Want.W * Have.W);
		EXPECT_NEAR(Dot, 1.0, 1e-6) << What;
	}
}

TEST(TrafficDrawing, InstancePosesOfCarsAndPeople)
{
	FScene S;
	const FVector Focus(300.0, -200.0, 50.0);
	S.Traffic.Tick(0.f, Focus, QuietRadius, NoPlayer());
	S.Traffic.bRefill = false;
	for (FTrafficCar& Car : S.Traffic.Cars)
	{
		Car = FTrafficCar();
	}
	for (FTrafficPerson& Person : S.Traffic.People)
	{
		Person = FTrafficPerson();
	}
	// Car 7 active; person 3 active.
	FTrafficCar& Car = PlaceCar(S.Traffic, 7, 0, true, 1000.f);
	Car.HoldTime = 10.f;
	FTrafficPerson& Person = S.Traffic.People[3];
	S.Traffic.PlacePersonOnChain(Person, 1, true);
	Person.S = 1000.f;
	Person.WalkPhase = 1.f;
	Person.WaitTime = 10.f;
	FVector2D Direction(1.0, 0.0);
	Person.Position = S.Traffic.PersonLocation(1, 1, true, 1000.f, Direction);
	Person.Target = Person.Position;
	Person.Yaw = 90.f;

	S.Traffic.UpdateInstances(Focus);

	const FVector Parked(Focus.X, Focus.Y, Focus.Z - 3000.0);
	ExpectTransform(S.City.InstanceOf(true, 0), FRotator(0.0, 0.0, 0.0), Parked, 0.001, "inactive car");
	ExpectTransform(S.City.InstanceOf(true, 7), FRotator(0.0, Car.Yaw, 0.0), Car.Position, 1.0, "active car");
	ExpectTransform(S.City.InstanceOf(false, 0), FRotator(0.0, 0.0, 0.0), Parked, 0.001, "inactive person");
	const double W = std::sin(1.0);
	ExpectTransform(S.City.InstanceOf(false, 3), FRotator(2.5 * W, 180.0, 0.0),
		FVector(Person.Position.X, Person.Position.Y, Person.Position.Z + 4.0 * std::fabs(W)), 0.92, "walker");

	// Parked instances follow the focus.
	const FVector Moved(-4000.0, 100.0, 0.0);
	S.Traffic.UpdateInstances(Moved);
	ExpectTransform(S.City.InstanceOf(true, 0), FRotator(0.0, 0.0, 0.0), FVector(-4000.0, 100.0, -3000.0), 0.001,
		"parked car after the focus moved");
	EXPECT_EQ(S.City.Model()->KindInstancesUsed[0], 40);
	EXPECT_EQ(S.City.Model()->KindInstancesUsed[1], S.Traffic.People.Num());
}

TEST(TrafficDrawing, SignalMeshRebuiltOnlyWhenAStateChanges)
{
	FScene S(CrossJson(200, "\"lights\":[[0,0]]"));
	ASSERT_EQ(S.Traffic.SignalHeads.Num(), 4);
	// The first frame always hands the heads over.
	S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	EXPECT_EQ(S.City.SignalRebuilds(), 1);
	EXPECT_TRUE(S.City.LampsVisible());
	// Along the axis green, across red.
	EXPECT_EQ(S.Traffic.LastSignalState[0], uint8(ESignalState::Green));
	EXPECT_EQ(S.Traffic.LastSignalState[1], uint8(ESignalState::Red));

	// Frames up to 21 s change nothing.
	while (S.Traffic.Clock + 0.1f < 20.95f)
	{
		S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	}
	EXPECT_EQ(S.City.SignalRebuilds(), 1);
	// The frame that crosses 21 s turns the axis amber: one rebuild with every head.
	S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	EXPECT_EQ(S.City.SignalRebuilds(), 2);
	EXPECT_EQ(S.Traffic.LastSignalState[0], uint8(ESignalState::Amber));
	EXPECT_EQ(S.Traffic.LastSignalState[2], uint8(ESignalState::Amber));
	EXPECT_EQ(S.Traffic.LastSignalState[3], uint8(ESignalState::Red));

	// A whole cycle: amber->red (24), cross green (25), cross amber (46), red (49), axis green (50).
	while (S.Traffic.Clock < 70.5f)
	{
		S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	}
	EXPECT_EQ(S.City.SignalRebuilds(), 2 + 5);
}

TEST(TrafficDrawing, LightsFaceTheTrafficTheyControl)
{
	// The head for the approach from the south controls northbound traffic,
	// so its lamps face south: the lit green lamp lies on the south side of
	// the pole (smaller x), not on the north side.
	FScene S(CrossJson(200, "\"lights\":[[0,0]]"));
	S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	const FSignalHead& South = S.Traffic.SignalHeads[2];
	ASSERT_NEAR(South.Direction.X, 1.0, 1e-9);
	ASSERT_EQ(S.Traffic.LastSignalState[2], uint8(ESignalState::Green));
	int32 Near = 0;
	for (const FVector& V : S.City.LampVertices(8, 235, 40))
	{
		// Vertices of this head's green lamp (below the top plate).
		if (std::fabs(V.Y - South.Position.Y) < 40.0 && std::fabs(V.X - South.Position.X) < 40.0 && V.Z < 380.0)
		{
			++Near;
			EXPECT_LT(V.X, South.Position.X - 10.0);
		}
	}
	EXPECT_GT(Near, 0);
}

TEST(TrafficDrawing, StopSignsAreHandedOverOnce)
{
	FScene S(CrossJson(200, "\"stop_signs\":[[0,3],[0,1]]"));
	ASSERT_EQ(S.Traffic.SignalHeads.Num(), 2);
	for (int32 Frame = 0; Frame < 100; ++Frame)
	{
		S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	}
	EXPECT_EQ(S.City.SignalRebuilds(), 1);
	EXPECT_EQ(S.Traffic.LastSignalState[0], uint8(ESignalState::StopSign));
	EXPECT_EQ(S.Traffic.LastSignalState[1], uint8(ESignalState::StopSign));
}

TEST(TrafficDrawing, NoHeadsNoSignalMesh)
{
	FScene S;
	S.Traffic.Tick(0.1f, FVector(0.0, 0.0, 0.0), QuietRadius, NoPlayer());
	EXPECT_EQ(S.City.SignalRebuilds(), 0);
	EXPECT_FALSE(S.City.LampsVisible());
}

TEST(TrafficDrawing, FindCarAtUsesABoxThatDependsOnTheHeadings)
{
	// The query car at the origin heading north; one other car.
	struct FCase
	{
		const char* Name;
		FVector Where;
		float Yaw;
		bool bFound;
	};
	const FCase Cases[] = {
		{"same heading 350 cm ahead", FVector(350.0, 0.0, 0.0), 0.f, true},
		{"same heading 400 cm ahead", FVector(400.0, 0.0, 0.0), 0.f, false},
		{"oncoming 350 cm ahead", FVector(350.0, 0.0, 0.0), 180.f, true},
		{"same heading 170 cm to the side", FVector(0.0, 170.0, 0.0), 0.f, true},
		{"same heading 180 cm to the side", FVector(0.0, 180.0, 0.0), 0.f, false},
		{"crossing 290 cm ahead", FVector(290.0, 0.0, 0.0), 90.f, true},
		{"crossing 310 cm ahead", FVector(310.0, 0.0, 0.0), 90.f, false},
		{"crossing 290 cm to the side", FVector(0.0, -290.0, 0.0), 90.f, true},
		{"45 degrees, 330 cm ahead (limit 370.7)", FVector(330.0, 0.0, 0.0), 45.f, true},
		{"45 degrees, 380 cm ahead", FVector(380.0, 0.0, 0.0), 45.f, false},
	};
	for (const FCase& Case : Cases)
	{
		FScene S;
		FTrafficCar& Car = S.Traffic.Cars.AddDefaulted_GetRef();
		Car.Stretch = 0;
		Car.Position = Case.Where;
		Car.Yaw = Case.Yaw;
		EXPECT_EQ(S.Traffic.FindCarAt(FVector(0.0, 0.0, 0.0), 0.f), Case.bFound ? 0 : -1) << Case.Name;
		Car.Stretch = -1;
		EXPECT_EQ(S.Traffic.FindCarAt(FVector(0.0, 0.0, 0.0), 0.f), -1) << Case.Name << " (inactive)";
	}

	// The query frame turns with the query yaw; the first car in index order wins.
	FScene S;
	for (int32 I = 0; I < 3; ++I)
	{
		FTrafficCar& Car = S.Traffic.Cars.AddDefaulted_GetRef();
		Car.Stretch = I == 0 ? -1 : 0;
		Car.Position = FVector(0.0, 100.0 + 100.0 * I, 0.0);
		Car.Yaw = 90.f;
	}
	EXPECT_EQ(S.Traffic.FindCarAt(FVector(0.0, 0.0, 0.0), 90.f), 1);
	EXPECT_EQ(S.Traffic.FindCarAt(FVector(0.0, 0.0, 0.0), 0.f), 1);  // crossing box 300 x 300 still holds it
	EXPECT_EQ(S.Traffic.FindCarAt(FVector(0.0, -250.0, 0.0), 0.f), -1);
}

TEST(TrafficDrawing, CarLocationAndHold)
{
	FScene S;
	S.Traffic.Cars.AddDefaulted(2);
	S.Traffic.Cars[1].Position = FVector(1.0, 2.0, 3.0);  // inactive: its last position
	const FVector Zero(0.0, 0.0, 0.0);
	EXPECT_EQ(S.Traffic.CarLocation(-1), Zero);
	EXPECT_EQ(S.Traffic.CarLocation(2), Zero);
	EXPECT_EQ(S.Traffic.CarLocation(1), FVector(1.0, 2.0, 3.0));

	S.Traffic.SetCarHold(1, 2.5f);
	S.Traffic.SetCarHold(1, 1.f);
	EXPECT_EQ(S.Traffic.Cars[1].HoldTime, 1.f);
	S.Traffic.SetCarHold(2, 9.f);
	S.Traffic.SetCarHold(-1, 9.f);
	EXPECT_EQ(S.Traffic.Cars[0].HoldTime, 0.f);
}
