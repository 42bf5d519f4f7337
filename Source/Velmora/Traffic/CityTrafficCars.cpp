// The traffic's frame and its cars: the speed step, the search for a car that
// blocks another, and placing cars around the focus.
#include "Velmora/Traffic/CityTrafficPrivate.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>
#include <cstdlib>

void FCityTraffic::Tick(float DeltaTime, const FVector& Focus, float Radius, const FPlayerCarState& Player)
{
	if (Streets == nullptr || City == nullptr)
	{
		return;
	}
	const float Dt = FMath::Min(DeltaTime, 0.1f);
	Clock += Dt;

	if (HorizontalDist(LastFocus, Focus) > 0.5 * double(Radius) ||
		std::fabs(Radius - LastRadius) > 0.3f * Radius)
	{
		bRefill = true;
	}
	LastFocus = Focus;
	LastRadius = Radius;

	TickCars(Dt, Focus, Radius, Player);
	TickPeople(Dt, Focus, Radius, Player);
	bRefill = false;
	UpdateInstances(Focus);
}

int32 FCityTraffic::IndexOf(const FTrafficCar& Car) const
{
	const ptrdiff_t Index = &Car - Cars.GetData();
	return (Index >= 0 && Index < Cars.Num()) ? int32(Index) : -1;
}

void FCityTraffic::RefreshPlan(FTrafficCar& Car, const FVector& Focus, float Radius)
{
	LookAhead(Car);
	if (Car.NextJunction != -1 && Car.NextJunction != Car.PlannedJunction)
	{
		Car.PlannedJunction = Car.NextJunction;
		Car.PlannedLink = ChooseLink(Car.NextJunction, Car.ApproachFrom, Focus, Radius);
	}
}

float FCityTraffic::CorridorDistance(const FTrafficCar& Car, const FVector& Point) const
{
	const double DX = Point.X - Car.Position.X;
	const double DY = Point.Y - Car.Position.Y;
	const float F = float(DX * Car.Heading.X + DY * Car.Heading.Y);
	const float L = float(std::fabs(DY * Car.Heading.X - DX * Car.Heading.Y));
	if (F <= -50.f || F > 4500.f || L > 170.f)
	{
		return NoGap;
	}
	return FMath::Max(F, 0.f);
}

void FCityTraffic::TickCars(float Dt, const FVector& Focus, float R, const FPlayerCarState& Player)
{
	FitCarCount(R);
	ListCarsAndPlan(Focus, R);
	UpdateSpeeds(Dt, Focus, R, Player);
	MoveCars(Dt, Focus, R);
}

// Population from the radius, bounded by the car instances.
void FCityTraffic::FitCarCount(float R)
{
	const int32 Capacity = City->InstanceCapacity(true);
	// The radius comes from the map view; a view of absurd size must not reach
	// the conversion either (the capacity bounds the count below anyway).
	const double WantedCars = std::floor(double(R) * double(R) / 19600000.0 + 0.5);
	const int32 Wanted = WantedCars < 1e9 ? int32(WantedCars) : 1000000000;
	const int32 Count = FMath::Min(FMath::Max(Wanted, 40), Capacity);

	while (Cars.Num() > Count)
	{
		ReleaseJunction(Cars.Last());
		Cars.Pop();
	}
	while (Cars.Num() < Count)
	{
		Cars.AddDefaulted();
	}
}

// This frame's car lists, and plans for what lies ahead.
void FCityTraffic::ListCarsAndPlan(const FVector& Focus, float R)
{
	for (const int32 S : OccupiedStretches)
	{
		FirstCarOnStretch[S] = -1;
	}
	OccupiedStretches.Reset();

	for (int32 I = 0; I < Cars.Num(); ++I)
	{
		FTrafficCar& Car = Cars[I];
		if (Car.Stretch == -1)
		{
			continue;
		}
		Car.NextOnStretch = FirstCarOnStretch[Car.Stretch];
		if (Car.NextOnStretch == -1)
		{
			OccupiedStretches.Add(Car.Stretch);
		}
		FirstCarOnStretch[Car.Stretch] = I;
		RefreshPlan(Car, Focus, R);
	}
}

// Speeds. Walkers do not move during the car step, so the crossing ones
// are gathered once. A car out of reach (or in the way of the ride-along car)
// is placed anew first.
void FCityTraffic::UpdateSpeeds(float Dt, const FVector& Focus, float R, const FPlayerCarState& Player)
{
	CrossingWalkers.Reset(People.Num());
	for (const FTrafficPerson& Person : People)
	{
		if (Person.Chain != -1 && Person.bCrossing)
		{
			CrossingWalkers.Add(Person.Position);
		}
	}
	BuildNearbyCars();
	const FVector2D PlayerHeading = HeadingOf(Player.Yaw);
	const double Reach = double(R) + 8000.0;
	for (int32 I = 0; I < Cars.Num(); ++I)
	{
		FTrafficCar& Car = Cars[I];
		if (Car.Stretch == -1 || HorizontalDistSquared(Focus, Car.Position) > Reach * Reach ||
			(Player.bPresent && Player.bRideAlong && HorizontalDistSquared(Player.Position, Car.Position) < 520.0 * 520.0))
		{
			ReleaseJunction(Car);
			SpawnCar(Car, Focus, R, Player, bRefill);
			if (Car.Stretch == -1)
			{
				continue;
			}
			PlacedThisStep.Add(I);
			RefreshPlan(Car, Focus, R);
		}
		UpdateCarSpeed(I, Dt, Player, PlayerHeading);
	}
}

// One car's speed for this frame: what it may drive, the room ahead of it, the
// junction it approaches; a car stuck far from the player is taken away.
void FCityTraffic::UpdateCarSpeed(int32 I, float Dt, const FPlayerCarState& Player, const FVector2D& PlayerHeading)
{
	FTrafficCar& Car = Cars[I];
	const float V = CruiseSpeed(Car, Player, PlayerHeading);
	const float Gap = GapWithBlockingCar(I, Dt);
	const float H = Player.bPresent ? CorridorDistance(Car, Player.Position) : NoGap;

	if (Car.Speed < 20.f && Car.HoldTime <= 0.f && H > 1500.f)
	{
		Car.StuckTime += Dt;
		if (Car.StuckTime > 50.f &&
			(!Player.bPresent || HorizontalDistSquared(Player.Position, Car.Position) > 9000.0 * 9000.0))
		{
			ReleaseJunction(Car);
			Car.Stretch = -1;
			return;
		}
	}
	else
	{
		Car.StuckTime = 0.f;
	}

	const float Space = SpaceBeforeWalkers(Car, FMath::Min(H, Gap));

	Car.Cooldown = FMath::Max(Car.Cooldown - Dt, 0.f);

	// Stop 650 cm behind what is ahead, braking at 450 cm/s².
	float W = FMath::Min(std::sqrt(FMath::Max(Space - 650.f, 0.f) * 900.f), V);
	W = JunctionLimitedSpeed(I, W, Dt, Player);

	if (Car.HoldTime > 0.f)
	{
		Car.HoldTime -= Dt;
		W = 0.f;
	}

	if (W > Car.Speed)
	{
		Car.Speed = FMath::Min(Car.Speed + 280.f * Dt, W);
	}
	else
	{
		Car.Speed = FMath::Max(Car.Speed - 650.f * Dt, W);
	}

	if (Car.Speed < 30.f && Car.NextJunction != -1 && Car.DistanceToJunction < 1300.f)
	{
		Car.StoppedTime += Dt;
	}
}

// The car's top speed on its street. A car driving ahead of the player car may
// keep ahead of it.
float FCityTraffic::CruiseSpeed(const FTrafficCar& Car, const FPlayerCarState& Player,
	const FVector2D& PlayerHeading) const
{
	float V = (Car.HalfWidth < 300.f ? 600.f : 1000.f) * Car.SpeedFactor;
	if (Player.bPresent)
	{
		const double DX = Car.Position.X - Player.Position.X;
		const double DY = Car.Position.Y - Player.Position.Y;
		const double F = DX * PlayerHeading.X + DY * PlayerHeading.Y;
		const double L = std::fabs(DY * PlayerHeading.X - DX * PlayerHeading.Y);
		if (F > 0.0 && F < 3000.0 && L < 220.0 &&
			Car.Heading.X * PlayerHeading.X + Car.Heading.Y * PlayerHeading.Y > 0.5)
		{
			V = FMath::Max(V, FMath::Min(Player.Speed * 100.f + 150.f, 1700.f));
		}
	}
	return V;
}

// The gap to the car ahead, shortened by the nearest crossing car in this car's
// lane corridor; counts the time of a mutual block.
float FCityTraffic::GapWithBlockingCar(int32 I, float Dt)
{
	FTrafficCar& Car = Cars[I];
	float Gap = GapAhead(I);

	float BlockingDistance = 1200.f;
	const int32 Blocking = FindBlockingCar(I, BlockingDistance);
	Car.BlockingCar = Blocking;
	if (Blocking != -1)
	{
		// A car that has begun to break a mutual block keeps counting while
		// it drives away; restarting the count as soon as it passes 20 cm/s
		// would stop it again after a few centimetres, for ever.
		if (Cars[Blocking].BlockingCar == I && (Car.Speed < 20.f || Car.DeadlockTime > 3.f))
		{
			Car.DeadlockTime += Dt;
		}
		else
		{
			Car.DeadlockTime = 0.f;
		}
		// In a mutual block of more than 3 s the lower index drives on.
		if (!(Car.DeadlockTime > 3.f && I < Blocking))
		{
			Gap = FMath::Min(Gap, BlockingDistance + 200.f);
		}
	}
	else
	{
		Car.DeadlockTime = 0.f;
	}
	return Gap;
}

// Space ahead, shortened by the walkers crossing in front of the car.
float FCityTraffic::SpaceBeforeWalkers(const FTrafficCar& Car, float Space) const
{
	for (const FVector& Walker : CrossingWalkers)
	{
		const double DX = Walker.X - Car.Position.X;
		const double DY = Walker.Y - Car.Position.Y;
		const float F = float(DX * Car.Heading.X + DY * Car.Heading.Y);
		const float L = float(std::fabs(DY * Car.Heading.X - DX * Car.Heading.Y));
		if (F > 0.f && F < 4500.f && L < 190.f)
		{
			Space = FMath::Min(Space, F + 200.f);
		}
	}
	return Space;
}

// Speed W, limited to stop before the next junction unless the car is admitted
// to it (lights at any distance, other junctions from 18 m).
float FCityTraffic::JunctionLimitedSpeed(int32 I, float W, float Dt, const FPlayerCarState& Player)
{
	FTrafficCar& Car = Cars[I];
	if (Car.NextJunction != -1 && Car.DistanceToJunction > 500.f && Car.HeldJunction != Car.NextJunction)
	{
		const bool bAsks = Streets->SignalGroup[Car.NextJunction] != -1 || Car.DistanceToJunction <= 1800.f;
		if (!(bAsks && CanEnterJunction(I, Player)))
		{
			const float Room = Car.DistanceToJunction - 650.f;
			W = Room > 20.f ? FMath::Min(std::sqrt(Room * 900.f), W) : 0.f;
			if (Car.DistanceToJunction <= 1800.f)
			{
				Car.JunctionWait += Dt;
			}
		}
	}
	return W;
}

// Moves.
void FCityTraffic::MoveCars(float Dt, const FVector& Focus, float R)
{
	for (FTrafficCar& Car : Cars)
	{
		if (Car.Stretch == -1)
		{
			continue;
		}
		if (Car.HeldJunction != -1)
		{
			JunctionHoldTime[Car.HeldJunction] += Dt;
			if (Car.bPastJunction)
			{
				Car.DistancePastJunction += Dt * Car.Speed;
			}
			if (Car.DistancePastJunction > 480.f)
			{
				ReleaseJunction(Car);
			}
			else if (JunctionHoldTime[Car.HeldJunction] > 14.f)
			{
				ReleaseJunction(Car);
				Car.Cooldown = 4.f;
			}
		}
		Car.Distance += Dt * Car.Speed;
		AdvanceCar(Car, Focus, R);
		if (Car.Stretch != -1)
		{
			UpdateCarPose(Car, Dt);
		}
	}
}

namespace
{
	// Only a car closer than 12.12 m (1200 cm ahead, 170 cm aside) can block,
	// so with cells this size the blocking car always lies in one of the nine
	// cells around the asking car.
	constexpr double NearbyCell = 1250.0;
	constexpr int32 NearbyBuckets = 1024;

	// Cells stay well inside int32 (the 3 x 3 search steps one past them): a
	// position from an absurd street (a half-width of 1e30 m puts the lanes
	// there) or a NaN must never reach the conversion. Such cars share the
	// outermost cells; the corridor test still measures their true distance.
	constexpr double MaxNearbyCell = 1073741824.0; // 2^30

	int32 NearbyCellOf(double V)
	{
		const double Cell = std::floor(V / NearbyCell);
		if (!(Cell == Cell))
		{
			return 0;
		}
		return int32(Cell < -MaxNearbyCell ? -MaxNearbyCell : (Cell > MaxNearbyCell ? MaxNearbyCell : Cell));
	}
}

int32 FCityTraffic::NearbyBucket(int32 CellX, int32 CellY)
{
	const uint32 Hash = uint32(CellX) * 73856093u ^ uint32(CellY) * 19349663u;
	return int32(Hash & uint32(NearbyBuckets - 1));
}

void FCityTraffic::BuildNearbyCars()
{
	if (NearbyHead.Num() != NearbyBuckets)
	{
		NearbyHead.Init(-1, NearbyBuckets);
	}
	else
	{
		for (int32& Head : NearbyHead)
		{
			Head = -1;
		}
	}
	NearbyNext.SetNum(Cars.Num(), false);
	PlacedThisStep.Reset(Cars.Num());
	for (int32 I = 0; I < Cars.Num(); ++I)
	{
		const FTrafficCar& Car = Cars[I];
		NearbyNext[I] = -1;
		if (Car.Stretch == -1)
		{
			continue;
		}
		const int32 Bucket = NearbyBucket(NearbyCellOf(Car.Position.X), NearbyCellOf(Car.Position.Y));
		NearbyNext[I] = NearbyHead[Bucket];
		NearbyHead[Bucket] = I;
	}
}

int32 FCityTraffic::FindBlockingCar(int32 CarIndex, float& OutDistance) const
{
	// Among the active cars whose heading differs by about 45 degrees or more,
	// the one with the smallest corridor distance below OutDistance; the lowest
	// index wins among equal distances, as in a scan in index order.
	const FTrafficCar& Car = Cars[CarIndex];
	int32 Best = -1;
	auto Consider = [&](int32 J)
	{
		const FTrafficCar& Other = Cars[J];
		if (J == CarIndex || Other.Stretch == -1 ||
			std::fabs(Car.Heading.X * Other.Heading.X + Car.Heading.Y * Other.Heading.Y) > 0.7)
		{
			return;
		}
		const float E = CorridorDistance(Car, Other.Position);
		if (E < OutDistance || (E == OutDistance && Best != -1 && J < Best))
		{
			OutDistance = E;
			Best = J;
		}
	};
	const int32 CX = NearbyCellOf(Car.Position.X);
	const int32 CY = NearbyCellOf(Car.Position.Y);
	int32 Seen[9];
	int32 SeenCount = 0;
	for (int32 X = CX - 1; X <= CX + 1; ++X)
	{
		for (int32 Y = CY - 1; Y <= CY + 1; ++Y)
		{
			const int32 Bucket = NearbyBucket(X, Y);
			bool bSeen = false;
			for (int32 K = 0; K < SeenCount; ++K)
			{
				bSeen = bSeen || Seen[K] == Bucket;
			}
			if (bSeen)
			{
				continue;
			}
			Seen[SeenCount++] = Bucket;
			for (int32 J = NearbyHead[Bucket]; J != -1; J = NearbyNext[J])
			{
				Consider(J);
			}
		}
	}
	for (const int32 J : PlacedThisStep)
	{
		Consider(J);
	}
	return Best;
}

void FCityTraffic::SpawnCar(FTrafficCar& Car, const FVector& Focus, float R, const FPlayerCarState& Player, bool bInRefill)
{
	const int32 KeepNext = Car.NextOnStretch;
	Car = FTrafficCar();
	Car.NextOnStretch = KeepNext;

	const int32 StretchCount = Streets->Stretches.Num();
	for (int32 Try = 0; Try < 24; ++Try)
	{
		const int32 K = FMath::Min(int32(RandUnit() * float(StretchCount)), StretchCount - 1);
		const FStreetStretch& Stretch = Streets->Stretches[K];
		if (Stretch.Length < 600.f || !MainNetwork[Stretch.A] || !MainNetwork[Stretch.B])
		{
			continue;
		}
		const FVector& PA = Streets->Nodes[Stretch.A];
		const FVector& PB = Streets->Nodes[Stretch.B];
		const FVector Mid((PA.X + PB.X) * 0.5, (PA.Y + PB.Y) * 0.5, 0.0);
		const double FromFocus = HorizontalDist(Focus, Mid);
		if (FromFocus > double(R) || (!bInRefill && FromFocus < 0.6 * double(R)))
		{
			continue;
		}
		if (Player.bPresent && HorizontalDist(Player.Position, Mid) < 6000.0)
		{
			continue;
		}
		bool bCrowded = false;
		for (const FTrafficCar& Other : Cars)
		{
			if (Other.Stretch != -1 && HorizontalDistSquared(Other.Position, Mid) <= 1400.0 * 1400.0)
			{
				bCrowded = true;
				break;
			}
		}
		if (bCrowded)
		{
			continue;
		}

		Car.Stretch = K;
		if (Stretch.TwoWay)
		{
			const int32 Coin = FMath::Min((2 * (std::rand() & 0x7fff)) / 32767, 1);
			Car.bForward = Coin == 1;
		}
		else
		{
			Car.bForward = true;
		}
		Car.Distance = Stretch.Length / 2.f;
		Car.HalfWidth = Stretch.HalfWidth;
		Car.Speed = 400.f;
		Car.SpeedFactor = 0.85f + 0.3f * float(std::rand() & 0x7fff) / 32767.f;
		UpdateCarPose(Car, 0.f);
		return;
	}
}
