// Drawing the traffic as instances of the city model's kinds, and the queries
// the driving game asks of it.
#include "Velmora/Traffic/CityTrafficPrivate.h"

#include "Engine/Core/Rotator.h"

#include <cmath>

// Turns the simulated cars and walkers into instance transforms and lets callers find, locate and
// hold a car. Both passes fill the same InstanceTransforms buffer, so the cars are handed to the
// city before it is reset for the people. Signal meshes are rebuilt only when some head's state
// differs from LastSignalState. FindCarAt yields an index into Cars, which CarLocation and
// SetCarHold range-check.
void FCityTraffic::UpdateInstances(const FVector& Focus)
{
	// Unused entries still get a transform, tiny and 3000 below the focus, so instance numbers
	// keep matching the array indices.
	const FTransform Parked(FQuat::Identity, FVector(Focus.X, Focus.Y, Focus.Z - 3000.0), FVector(0.001, 0.001, 0.001));

	InstanceTransforms.Reset();
	InstanceTransforms.Reserve(Cars.Num());
	for (const FTrafficCar& Car : Cars)
	{
		if (Car.Stretch == -1)
		{
			InstanceTransforms.Add(Parked);
		}
		else
		{
			InstanceTransforms.Add(FTransform(FRotator(0.0, Car.Yaw, 0.0).Quaternion(), Car.Position, FVector(1.0, 1.0, 1.0)));
		}
	}
	City->SetKindInstances(true, InstanceTransforms);

	InstanceTransforms.Reset();
	InstanceTransforms.Reserve(People.Num());
	for (const FTrafficPerson& Person : People)
	{
		if (Person.Chain == -1)
		{
			InstanceTransforms.Add(Parked);
		}
		else
		{
			const float W = std::sin(Person.WalkPhase);
			// The absolute sine lifts the body twice per full phase cycle, by at most 4 units.
			const FVector Where(Person.Position.X, Person.Position.Y, Person.Position.Z + 4.0 * std::fabs(W));
			InstanceTransforms.Add(FTransform(FRotator(2.5 * W, Person.Yaw + 90.0, 0.0).Quaternion(), Where,
				FVector(0.92, 0.92, 0.92)));
		}
	}
	City->SetKindInstances(false, InstanceTransforms);

	if (SignalHeads.Num() == 0)
	{
		return;
	}
	bool bChanged = false;
	for (int32 B = 0; B < SignalHeads.Num(); ++B)
	{
		const FSignalHead& Head = SignalHeads[B];
		const ESignalState State = Head.Group == -1 ? ESignalState::StopSign : SignalState(Head.Group, Head.Direction);
		if (uint8(State) != LastSignalState[B])
		{
			bChanged = true;
		}
		LastSignalState[B] = uint8(State);
	}
	if (!bChanged)
	{
		return;
	}
	TArray<FVector> Positions;
	TArray<FVector2D> Directions;
	TArray<ESignalState> States;
	Positions.Reserve(SignalHeads.Num());
	Directions.Reserve(SignalHeads.Num());
	States.Reserve(SignalHeads.Num());
	for (int32 B = 0; B < SignalHeads.Num(); ++B)
	{
		Positions.Add(SignalHeads[B].Position);
		Directions.Add(FVector2D(-SignalHeads[B].Direction.X, -SignalHeads[B].Direction.Y));
		States.Add(ESignalState(LastSignalState[B]));
	}
	City->BuildSignalMeshes(Positions, Directions, States);
}

int32 FCityTraffic::FindCarAt(const FVector& Location, float YawDegrees) const
{
	if (Streets == nullptr || City == nullptr)
	{
		return -1;
	}
	const FVector2D H = HeadingOf(YawDegrees);
	for (int32 J = 0; J < Cars.Num(); ++J)
	{
		const FTrafficCar& Car = Cars[J];
		if (Car.Stretch == -1)
		{
			continue;
		}
		const double DX = Car.Position.X - Location.X;
		const double DY = Car.Position.Y - Location.Y;
		if (DX * DX + DY * DY > 202500.0)
		{
			continue;
		}
		const FVector2D Other = HeadingOf(Car.Yaw);
		const double E = std::fabs(Other.X * H.X + Other.Y * H.Y);
		// E is 1 for parallel cars and 0 for perpendicular ones. Parallel cars overlap within 400
		// along and 172 across the heading, perpendicular ones within 300 both ways. The farthest
		// corner is about 435 away, so the 450 radius test above drops no hit. Height is ignored.
		if (std::fabs(DX * H.X + DY * H.Y) < 300.0 + 100.0 * E && std::fabs(DY * H.X - DX * H.Y) < 300.0 - 128.0 * E)
		{
			return J;
		}
	}
	return -1;
}

FVector FCityTraffic::CarLocation(int32 Index) const
{
	return Cars.IsValidIndex(Index) ? Cars[Index].Position : FVector(0.0, 0.0, 0.0);
}

void FCityTraffic::SetCarHold(int32 Index, float Seconds)
{
	if (Cars.IsValidIndex(Index))
	{
		Cars[Index].HoldTime = Seconds;
	}
}
