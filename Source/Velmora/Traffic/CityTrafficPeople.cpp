// The pedestrians: walking the chains, crossing at their ends, placing new
// walkers around the focus, and the walkers a car must wait for.
#include "Velmora/Traffic/CityTrafficPrivate.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>
#include <cstdlib>

// Keeps a crowd of walkers around the focus and moves them along the walk chains. S is the
// progress on a chain, Target the point that belongs to it, and Position follows Target. At EndS,
// ChooseNextChain picks the next chain or turns the walker round, and a crossing walker stays
// flagged until the new chain is reached. PersonAhead reports only those flagged walkers to a
// driver. A walker with Chain -1 is unplaced and must be skipped before WalkChains is indexed.
void FCityTraffic::TickPeople(float Dt, const FVector& Focus, float R, const FPlayerCarState& Player)
{
	const int32 Capacity = City->InstanceCapacity(false);
	if (Capacity < 1 || WalkChains.Num() == 0)
	{
		return;
	}
	const float Raw = R * R / 6300000.f + 0.5f;
	// An absurd (or NaN) radius must not reach the conversion; the capacity
	// bounds the count below anyway.
	const int32 Rounded = Raw < 1e9f ? int32(std::nearbyint(Raw)) : 1000000000;  // ties to even
	// Half the rounded value, at least 60, with the capacity having the last word. A radius of
	// 40000 gives 254 and so 127 walkers.
	const int32 Count = FMath::Min(FMath::Max(Rounded / 2, 60), Capacity);
	if (People.Num() > Count)
	{
		People.SetNum(Count);
	}
	while (People.Num() < Count)
	{
		People.AddDefaulted();
	}

	// Walkers are recycled 6000 beyond the radius, while SpawnPerson wants the chain's middle node
	// within it. The margin keeps those near the edge from being replaced at once.
	const double Reach = double(R) + 6000.0;
	for (FTrafficPerson& Person : People)
	{
		if (Person.Chain == -1 || HorizontalDistSquared(Person.Position, Focus) > Reach * Reach ||
			(Player.bPresent && Player.bRideAlong &&
				HorizontalDistSquared(Player.Position, Person.Position) < 320.0 * 320.0))
		{
			SpawnPerson(Person, Focus, R, Player, bRefill);
			if (Person.Chain == -1)
			{
				continue;
			}
		}

		if (Person.WaitTime > 0.f)
		{
			Person.WaitTime -= Dt;
		}
		else if (HorizontalDistSquared(Person.Position, Person.Target) <= 40.0 * 40.0)
		{
			Person.bCrossing = false;
			if (Person.S >= Person.EndS)
			{
				ChooseNextChain(Person, Player);
			}
			else
			{
				Person.S = FMath::Min(Person.S + Person.Speed * Dt, Person.EndS);
			}
		}

		FVector2D Direction = HeadingOf(Person.Yaw);
		Person.Target = PersonLocation(Person.Chain, Person.Side, Person.bForward, Person.S, Direction);

		const double DX = Person.Target.X - Person.Position.X;
		const double DY = Person.Target.Y - Person.Position.Y;
		const double Size = std::sqrt(DX * DX + DY * DY);
		if (Size > 1.0)
		{
			// Position follows at 1.6 times the walking speed to catch up with Target; the cap at
			// 1 prevents overshooting.
			const double F = FMath::Min(double(Dt * Person.Speed * 1.6f) / Size, 1.0);
			Person.Position.X += F * DX;
			Person.Position.Y += F * DY;
			const float Toward = float(std::atan2(DY, DX)) * RadToDeg;
			Person.Yaw += DeltaAngleDegrees(Person.Yaw, Toward) * FMath::Min(8.f * Dt, 1.f);
			Person.WalkPhase += Dt * Person.Speed * 0.055f;
		}
		Person.Position.Z = Person.Target.Z;
	}
}

void FCityTraffic::SpawnPerson(FTrafficPerson& Person, const FVector& Focus, float R, const FPlayerCarState& Player, bool bInRefill)
{
	// Starts from defaults, so no wait or crossing flag survives a respawn. If all 24 tries fail,
	// Chain stays -1 and TickPeople tries again on its next call.
	Person = FTrafficPerson();
	const int32 ChainCount = WalkChains.Num();
	for (int32 Try = 0; Try < 24; ++Try)
	{
		// The highest draw, 32767, would give ChainCount itself, hence the clamp to the last
		// chain.
		const int32 C = FMath::Min(int32((int64(std::rand() & 0x7fff) * ChainCount) / 32767), ChainCount - 1);
		const FWalkChain& Chain = WalkChains[C];
		if (Chain.Nodes.Num() < 2 || Chain.Length < 1500.f)
		{
			continue;
		}
		const double G = HorizontalDist(Streets->Nodes[Chain.Nodes[Chain.Nodes.Num() / 2]], Focus);
		// Outside a refill, walkers start only on chains whose middle node lies between half the
		// radius and the full radius.
		if (G > double(R) || (!bInRefill && G < 0.5 * double(R)))
		{
			continue;
		}
		Person.Side = (2 * (std::rand() & 0x7fff)) / 32767 == 0 ? -1 : 1;
		const bool bWalkForward = (2 * (std::rand() & 0x7fff)) / 32767 != 0;
		if (!HasSidewalk(C, bWalkForward, Person.Side))
		{
			continue;
		}
		Person.Speed = 105.f + float(std::rand() & 0x7fff) * 45.f / 32767.f;
		Person.WalkPhase = float(std::rand() & 0x7fff) * 6.f / 32767.f;
		PlacePersonOnChain(Person, C, bWalkForward);
		Person.S = Person.S + RandUnit() * (FMath::Max(Person.EndS, Person.S) - Person.S);

		FVector2D Direction(1.0, 0.0);
		Person.Position = PersonLocation(C, Person.Side, Person.bForward, Person.S, Direction);
		Person.Target = Person.Position;
		if (Player.bPresent && HorizontalDistSquared(Player.Position, Person.Position) < 1200.0 * 1200.0)
		{
			Person.Chain = -1;
			continue;
		}
		Person.Yaw = float(std::atan2(Direction.Y, Direction.X)) * RadToDeg;
		return;
	}
	Person.Chain = -1;
}

void FCityTraffic::PlacePersonOnChain(FTrafficPerson& Person, int32 ChainIndex, bool bInForward) const
{
	const FWalkChain& Chain = WalkChains[ChainIndex];
	Person.Chain = ChainIndex;
	Person.bForward = bInForward;
	const float L = Chain.Length;
	const int32 StartNode = bInForward ? Chain.Nodes[0] : Chain.Nodes.Last();
	const int32 EndNode = bInForward ? Chain.Nodes.Last() : Chain.Nodes[0];
	// Each setback is capped at 45% of the length, so S stays below EndS on short chains. With a
	// length of 1000, S is at most 450 and EndS at least 550.
	Person.S = FMath::Min(JunctionSetback(StartNode, ChainIndex), 0.45f * L);
	Person.EndS = L - FMath::Min(JunctionSetback(EndNode, ChainIndex), 0.45f * L);
}

void FCityTraffic::ChooseNextChain(FTrafficPerson& Person, const FPlayerCarState& Player)
{
	const FWalkChain& Own = WalkChains[Person.Chain];
	const int32 NodeCount = Own.Nodes.Num();
	const int32 E = Person.bForward ? Own.Nodes.Last() : Own.Nodes[0];
	// Needs two nodes in the current chain; SpawnPerson and the loop below both reject shorter
	// ones.
	const int32 Prev = Person.bForward ? Own.Nodes[NodeCount - 2] : Own.Nodes[1];
	const FVector& EPos = Streets->Nodes[E];
	const FVector2D In = HorizontalUnit(Streets->Nodes[Prev], EPos);

	int32 Best = -1;
	int32 Second = -1;
	float BestScore = -100.f;
	float SecondScore = -100.f;
	for (const int32 End : ChainEnds[E])
	{
		// An end packs chain and direction into one number: 6 is chain 3 left forward, 7 is chain
		// 3 left backward.
		const int32 K = End / 2;
		const FWalkChain& Chain = WalkChains[K];
		const bool bLeaveForward = (End % 2) == 0;
		if (K == Person.Chain || Chain.Nodes.Num() < 2 || Chain.Length < 300.f ||
			!HasSidewalk(K, bLeaveForward, Person.Side))
		{
			continue;
		}
		const int32 NextNode = bLeaveForward ? Chain.Nodes[1] : Chain.Nodes[Chain.Nodes.Num() - 2];
		const FVector2D Out = HorizontalUnit(EPos, Streets->Nodes[NextNode]);
		// The score is the turn angle in radians, mirrored by Side. For Side 1 heading along +X, a
		// turn to +Y scores 1.57, straight on 0 and a turn to -Y -1.57. Best then follows the
		// corner on foot, and Second means crossing a street.
		const float Score = float(std::atan2(In.X * Out.Y - In.Y * Out.X, In.X * Out.X + In.Y * Out.Y)) *
			float(Person.Side);
		if (Score > BestScore)
		{
			Second = Best;
			SecondScore = BestScore;
			Best = End;
			BestScore = Score;
		}
		else if (Score > SecondScore)
		{
			Second = End;
			SecondScore = Score;
		}
	}

	if (Best == -1)
	{
		// Dead end, or nothing walkable on this side: back along the same sidewalk.
		const int32 FirstLeft = Person.bForward ? Own.Nodes[0] : Own.Nodes.Last();
		// Flipping direction and Side together keeps the walker on the same sidewalk. S is
		// measured from the new start: with length 1000 and EndS 900 it becomes 100.
		Person.bForward = !Person.bForward;
		Person.Side = -Person.Side;
		Person.S = Own.Length - Person.EndS;
		Person.EndS = Own.Length - FMath::Min(JunctionSetback(FirstLeft, Person.Chain), 0.45f * Own.Length);
		return;
	}

	int32 Chosen = Best;
	bool bCross = false;
	// Crossing is drawn with a chance of 0.4. A walker already waiting skips the draw, and after
	// six blocked checks takes Best instead.
	if (Second != -1 && SecondScore > -0.6f && Person.WaitCount <= 5 &&
		(Person.WaitCount >= 1 || RandUnit() < 0.4f))
	{
		const float PlayerSpeed = std::fabs(Player.Speed);
		bool bBlocked = false;
		if (Player.bPresent && PlayerSpeed > 1.f)
		{
			// The distance needed grows with the player's speed: at 10 it is 3200.
			const double Clear = Player.bRideAlong ? 5000.0 : double(PlayerSpeed * 200.f + 1200.f);
			bBlocked = HorizontalDist(Player.Position, EPos) < Clear;
		}
		for (int32 J = 0; !bBlocked && J < Cars.Num(); ++J)
		{
			const FTrafficCar& Car = Cars[J];
			bBlocked = Car.Stretch != -1 && Car.Speed > 100.f &&
				HorizontalDistSquared(Car.Position, EPos) < 1500.0 * 1500.0;
		}
		if (bBlocked)
		{
			Person.WaitCount += 1;
			Person.WaitTime = 0.5f;
			return;
		}
		Chosen = Second;
		bCross = true;
	}

	Person.WaitCount = 0;
	// Only the chain data changes here. Position stays, so the walker crosses the gap on foot
	// towards the new Target.
	PlacePersonOnChain(Person, Chosen / 2, (Chosen % 2) == 0);
	Person.bCrossing = bCross;
}

float FCityTraffic::PersonAhead(const FVector& Location, float YawDegrees, float Speed) const
{
	if (Streets == nullptr || City == nullptr || std::fabs(Speed) < 0.05f)
	{
		return NoGap;
	}
	FVector2D H = HeadingOf(YawDegrees);
	if (Speed < 0.f)
	{
		// In reverse, ahead means behind the car, so the heading is flipped.
		H = FVector2D(-H.X, -H.Y);
	}
	// The reach grows with the square of the speed: 1020 at speed 10.
	const float Reach = 4.2f * Speed * Speed + 600.f;
	float Best = NoGap;
	for (const FTrafficPerson& Person : People)
	{
		if (Person.Chain == -1 || !Person.bCrossing)
		{
			continue;
		}
		const double DX = Person.Position.X - Location.X;
		const double DY = Person.Position.Y - Location.Y;
		const float Ahead = float(DX * H.X + DY * H.Y);
		const float Lateral = float(std::fabs(DY * H.X - DX * H.Y));
		if (Ahead > 0.f && Ahead < Reach && Lateral < 150.f)
		{
			Best = FMath::Min(Best, Ahead);
		}
	}
	return Best;
}
