// Junctions and signals: the light phases, and which car may enter a junction
// without lights and when it lets go of it.
#include "Velmora/Traffic/CityTrafficPrivate.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

// Times the lights and decides whether a car may enter its next junction. With lights, SignalState
// and IsExitFree decide; without them one car at a time holds the junction. JunctionHolder and the
// car's HeldJunction record that hold from both sides, so CanEnterJunction and ReleaseJunction
// change them together.
ESignalState FCityTraffic::SignalState(int32 Group, const FVector2D& Direction) const
{
	if (!GroupAxis.IsValidIndex(Group))
	{
		return ESignalState::Red;
	}
	const FVector2D& Axis = GroupAxis[Group];
	const bool bAligned = std::fabs(Axis.X * Direction.X + Axis.Y * Direction.Y) > 0.7071;
	// Groups share a 50 second cycle, shifted by 7.3 seconds per group. For group 0 at clock 30
	// the aligned direction has T = 30 and is red, while the crossing one has T = 5 and is green.
	// Both are red for a second at each changeover.
	float T = FMath::Fmod(7.3f * float(Group) + Clock, 50.f);
	if (!bAligned)
	{
		T -= 25.f;
	}
	if (T < 0.f)
	{
		return ESignalState::Red;
	}
	if (T < 21.f)
	{
		return ESignalState::Green;
	}
	if (T < 24.f)
	{
		return ESignalState::Amber;
	}
	return ESignalState::Red;
}

bool FCityTraffic::IsExitFree(int32 CarIndex) const
{
	const FTrafficCar& Car = Cars[CarIndex];
	const int32 J = Car.NextJunction;
	// Without a valid plan for this junction there is no exit to test, so it counts as free.
	if (J == -1 || J != Car.PlannedJunction || !Streets->Links[J].IsValidIndex(Car.PlannedLink))
	{
		return true;
	}
	const FVector& NodePos = Streets->Nodes[J];
	const FVector2D U = HorizontalUnit(NodePos, Streets->Nodes[Streets->Links[J][Car.PlannedLink].To]);
	const FVector P(NodePos.X + 550.0 * U.X, NodePos.Y + 550.0 * U.Y, NodePos.Z);
	return !IsLaneBlocked(P, U, CarIndex);
}

bool FCityTraffic::CanEnterJunction(int32 CarIndex, const FPlayerCarState& Player)
{
	FTrafficCar& Car = Cars[CarIndex];
	const int32 J = Car.NextJunction;
	const int32 Group = Streets->SignalGroup[J];

	if (Group != -1)
	{
		// Another node of the same light junction was just passed.
		if (Car.LastJunction != -1 && Streets->SignalGroup[Car.LastJunction] == Group)
		{
			return true;
		}
		const FVector2D D = HorizontalUnit(Streets->Nodes[Car.ApproachFrom], Streets->Nodes[J]);
		if (SignalState(Group, D) != ESignalState::Green)
		{
			return false;
		}
		// After 25 seconds of waiting a green light is enough, even with a blocked exit.
		if (Car.JunctionWait > 25.f)
		{
			return true;
		}
		return IsExitFree(CarIndex);
	}

	if (JunctionHolder[J] == CarIndex)
	{
		return true;
	}
	if (JunctionHolder[J] != -1)
	{
		return false;
	}
	if (Car.Cooldown > 0.f)
	{
		return false;
	}
	if (Car.StoppedTime < 1.f && Streets->StopSigns.Contains(TPair<int32, int32>(J, Car.ApproachFrom)))
	{
		return false;
	}

	if (Player.bPresent && Player.Speed > 1.f &&
		HorizontalDist(Streets->Nodes[J], Player.Position) < (Player.bRideAlong ? 3000.0 : 1500.0))
	{
		const double QX = Player.Position.X - Car.Position.X;
		const double QY = Player.Position.Y - Car.Position.Y;
		// A moving player ahead, or less than 100 behind, keeps the car waiting. Farther back,
		// only one more than 400 to the side does, so a player following directly behind does not.
		if (QX * Car.Heading.X + QY * Car.Heading.Y > -100.0)
		{
			return false;
		}
		if (std::fabs(QY * Car.Heading.X - QX * Car.Heading.Y) > 400.0)
		{
			return false;
		}
	}

	for (int32 Index = 0; Index < Cars.Num(); ++Index)
	{
		const FTrafficCar& Other = Cars[Index];
		if (Index == CarIndex || Other.Stretch == -1 || Other.NextJunction != J)
		{
			continue;
		}
		if (Other.ApproachFrom == Car.ApproachFrom)
		{
			if (Other.DistanceToJunction < Car.DistanceToJunction - 50.f)
			{
				return false;
			}
			// Cars within 50 of each other are ranked by index, so they don't both yield. With car
			// 3 at 400 and car 7 at 380, car 7 waits and car 3 passes this test.
			if (Other.DistanceToJunction < Car.DistanceToJunction + 50.f && Index < CarIndex)
			{
				return false;
			}
		}
		if (Car.JunctionWait < 6.f && Other.Speed > 100.f && Other.DistanceToJunction < 2500.f &&
			Car.HalfWidth + 20.f < Other.HalfWidth)
		{
			return false;
		}
	}

	if (Car.JunctionWait < 25.f && !IsExitFree(CarIndex))
	{
		return false;
	}

	// A car holds one junction at most; overwriting HeldJunction without this would leave the old
	// junction taken.
	if (Car.HeldJunction != -1)
	{
		ReleaseJunction(Car);
	}
	JunctionHolder[J] = CarIndex;
	JunctionHoldTime[J] = 0.f;
	Car.HeldJunction = J;
	return true;
}

void FCityTraffic::ReleaseJunction(FTrafficCar& Car)
{
	// The junction is freed only if this car is still its holder; the car's own fields are cleared
	// either way.
	if (JunctionHolder.IsValidIndex(Car.HeldJunction) && JunctionHolder[Car.HeldJunction] == IndexOf(Car) &&
		IndexOf(Car) != -1)
	{
		JunctionHolder[Car.HeldJunction] = -1;
	}
	Car.HeldJunction = -1;
	Car.bPastJunction = false;
	Car.DistancePastJunction = 0.f;
}
