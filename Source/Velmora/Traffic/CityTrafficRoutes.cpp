// Where the cars go and how they stand: the look-ahead along the path, the gap
// to the car ahead, moving on to the next stretch, the link choice at a
// junction and the pose on the road.
#include "Velmora/Traffic/CityTrafficPrivate.h"

#include "Engine/Core/MathUtility.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/VelmoraMath.h"

#include <cmath>

// Moves cars through the street graph and turns their distance along a stretch into a pose.
// LookAhead and GapAhead follow the road through nodes with fewer than three links; GapAhead also
// goes past a junction along the planned link. AdvanceCar carries a car over the end of its
// stretch, using that plan or else ChooseLink, and UpdateCarPose then eases it to its place on the
// road. These methods index Stretches with Car.Stretch unchecked, so cars with Stretch -1 must be
// skipped first.
void FCityTraffic::LookAhead(FTrafficCar& Car) const
{
	const FStreetStretch& Stretch = Streets->Stretches[Car.Stretch];
	int32 Node = Car.bForward ? Stretch.B : Stretch.A;
	int32 Prev = Car.bForward ? Stretch.A : Stretch.B;
	float D = Stretch.Length - Car.Distance;

	// The step limit ends the walk on a closed loop of streets that has no junction.
	for (int32 Step = 0; Step < 60; ++Step)
	{
		if (D >= 5000.f || Streets->Degree(Node) >= 3)
		{
			break;
		}
		const FStreetLink* Onward = nullptr;
		for (const FStreetLink& Link : Streets->Links[Node])
		{
			if (Link.To != Prev)
			{
				Onward = &Link;
				break;
			}
		}
		if (Onward == nullptr)
		{
			break;
		}
		D += Onward->Length;
		Prev = Node;
		Node = Onward->To;
	}
	Car.DistanceToJunction = D;
	// When the walk ends at a dead end or by distance, there is no next junction, but
	// DistanceToJunction still holds the length covered.
	Car.NextJunction = Streets->Degree(Node) >= 3 ? Node : -1;
	Car.ApproachFrom = Prev;
}

float FCityTraffic::GapAhead(int32 CarIndex) const
{
	const FTrafficCar& Car = Cars[CarIndex];
	int32 St = Car.Stretch;
	bool bFw = Car.bForward;
	// Base is the distance from the car to the start of the stretch being searched, negative on
	// its own. At 300 along a 1000 stretch, a car at 450 gives a gap of 150, and one at 100 on the
	// next stretch gives 800.
	float Base = -Car.Distance;

	for (int32 Count = 0; Count < 60; ++Count)
	{
		float Best = NoGap;
		const int32 First = FirstCarOnStretch[St];
		for (int32 J = First; J != -1; J = Cars[J].NextOnStretch)
		{
			const FTrafficCar& Other = Cars[J];
			// AdvanceCar changes Stretch without relinking the list, so each entry's stretch is
			// checked again here.
			if (J == CarIndex || Other.Stretch != St || Other.bForward != bFw)
			{
				continue;
			}
			const float G = Base + Other.Distance;
			// Of two cars at the same spot only the lower index counts as ahead, so they don't
			// both stop for each other.
			if (G > 0.f || (G == 0.f && J < CarIndex))
			{
				Best = FMath::Min(Best, G);
			}
		}
		if (First != -1 && Best < 1e8f)
		{
			return Best;
		}

		const FStreetStretch& Stretch = Streets->Stretches[St];
		Base += Stretch.Length;
		if (Base > 4500.f)
		{
			return NoGap;
		}
		const int32 Node = bFw ? Stretch.B : Stretch.A;
		const int32 Prev = bFw ? Stretch.A : Stretch.B;
		int32 Next = -1;
		if (Streets->Degree(Node) < 3)
		{
			for (const FStreetLink& Link : Streets->Links[Node])
			{
				if (Link.To != Prev)
				{
					Next = Link.Stretch;
					break;
				}
			}
		}
		else if (Node == Car.PlannedJunction && Streets->Links[Node].IsValidIndex(Car.PlannedLink))
		{
			Next = Streets->Links[Node][Car.PlannedLink].Stretch;
		}
		// The search ends at a dead end, or at a junction for which the car has no plan.
		if (Next == -1)
		{
			return NoGap;
		}
		St = Next;
		bFw = Streets->Stretches[St].A == Node;
	}
	return NoGap;
}

void FCityTraffic::AdvanceCar(FTrafficCar& Car, const FVector& Focus, float Radius)
{
	for (int32 Ends = 0;;)
	{
		const FStreetStretch& Stretch = Streets->Stretches[Car.Stretch];
		if (Car.Distance < Stretch.Length)
		{
			return;
		}
		// The surplus carries over: 1050 on a stretch of 1000 leaves 50 on the next.
		Car.Distance -= Stretch.Length;
		const int32 Node = Car.bForward ? Stretch.B : Stretch.A;
		const int32 From = Car.bForward ? Stretch.A : Stretch.B;

		// The junction stays held here; only the count of the distance travelled past it begins.
		if (Node == Car.HeldJunction)
		{
			Car.bPastJunction = true;
			Car.DistancePastJunction = 0.f;
		}
		if (Streets->Degree(Node) >= 3)
		{
			Car.StoppedTime = 0.f;
			Car.JunctionWait = 0.f;
			Car.LastJunction = Node;
		}

		int32 Link;
		// Keeping to the plan sends the car into the exit that IsExitFree and GapAhead looked at.
		if (Node == Car.PlannedJunction && Streets->Links[Node].IsValidIndex(Car.PlannedLink))
		{
			Link = Car.PlannedLink;
		}
		else
		{
			Link = ChooseLink(Node, From, Focus, Radius);
		}
		if (Node == Car.PlannedJunction)
		{
			Car.PlannedJunction = -1;
		}
		if (Link == -1)
		{
			// A car with nowhere to go gives up its junction before it is taken off the road, or
			// the junction would stay held.
			ReleaseJunction(Car);
			Car.Stretch = -1;
			return;
		}

		const FStreetLink& Taken = Streets->Links[Node][Link];
		const FStreetStretch& Next = Streets->Stretches[Taken.Stretch];
		Car.Stretch = Taken.Stretch;
		Car.bForward = Next.A == Node;
		Car.HalfWidth = Next.HalfWidth;
		// Bounds the loop when stretches are very short or have no length.
		if (++Ends >= 8)
		{
			Car.Distance = 0.f;  // the rest of this frame's travel is dropped
			return;
		}
	}
}

float FCityTraffic::LinkWeight(int32 Node, int32 From, int32 LinkIndex, const FVector& Focus, float Radius) const
{
	const FStreetLink& Link = Streets->Links[Node][LinkIndex];
	if (Link.To == From || !MainNetwork[Link.To])
	{
		return 0.f;
	}
	const float HalfWidth = Streets->Stretches[Link.Stretch].HalfWidth;
	// Weight grows with the square of the width: a half width of 400 gives 16, one of 200 gives 4.
	// Far and blocked links are reduced but stay possible, so 16 with both cuts becomes 0.48.
	float W = HalfWidth * HalfWidth * 0.0001f;
	const FVector& NodePos = Streets->Nodes[Node];
	const FVector& ToPos = Streets->Nodes[Link.To];
	if (HorizontalDist(Focus, ToPos) > double(Radius))
	{
		W *= 0.15f;
	}
	const FVector2D U = HorizontalUnit(NodePos, ToPos);
	const FVector P(NodePos.X + 550.0 * U.X, NodePos.Y + 550.0 * U.Y, NodePos.Z);
	if (IsLaneBlocked(P, U, -1))
	{
		W *= 0.2f;
	}
	return W;
}

int32 FCityTraffic::ChooseLink(int32 Node, int32 From, const FVector& Focus, float Radius) const
{
	const TArray<FStreetLink>& Links = Streets->Links[Node];
	const int32 LinkCount = Links.Num();

	// Weights are kept on the stack for ordinary junctions; a node with more
	// links than that has them worked out a second time instead.
	constexpr int32 KeptWeights = 32;
	float Weights[KeptWeights];
	float Sum = 0.f;
	for (int32 K = 0; K < LinkCount; ++K)
	{
		const float W = LinkWeight(Node, From, K, Focus, Radius);
		if (K < KeptWeights)
		{
			Weights[K] = W;
		}
		Sum += W;
	}

	if (Sum > 0.f)
	{
		// Picks in proportion to weight. With weights 4, 0 and 12 and a draw of 0.5, Remaining
		// starts at 8, drops to 4 and then below zero, so the third link wins. Candidate covers
		// rounding that leaves a little over at the end.
		float Remaining = RandUnit() * Sum;
		int32 Candidate = -1;
		for (int32 K = 0; K < LinkCount; ++K)
		{
			const float W = K < KeptWeights ? Weights[K] : LinkWeight(Node, From, K, Focus, Radius);
			// Without this skip, a draw of 0 could return a link of zero weight.
			if (W <= 0.f)
			{
				continue;
			}
			Candidate = K;
			Remaining -= W;
			if (Remaining <= 0.f)
			{
				return K;
			}
		}
		return Candidate;
	}

	// No way on into the main network: turn back if that is allowed.
	if (From < 0 || !MainNetwork.IsValidIndex(From) || !MainNetwork[From])
	{
		return -1;
	}
	int32 Back = -1;
	for (int32 K = 0; K < LinkCount; ++K)
	{
		if (Links[K].To == From)
		{
			Back = K;
		}
	}
	return Back;
}

bool FCityTraffic::IsLaneBlocked(const FVector& Point, const FVector2D& Direction, int32 IgnoreCar) const
{
	for (int32 J = 0; J < Cars.Num(); ++J)
	{
		const FTrafficCar& Car = Cars[J];
		if (J == IgnoreCar || Car.Stretch == -1 || Car.Speed >= 200.f)
		{
			continue;
		}
		// Only slow cars facing roughly the same way block the lane; oncoming ones are ignored.
		if (HorizontalDistSquared(Car.Position, Point) < 550.0 * 550.0 &&
			Car.Heading.X * Direction.X + Car.Heading.Y * Direction.Y > 0.3)
		{
			return true;
		}
	}
	return false;
}

void FCityTraffic::UpdateCarPose(FTrafficCar& Car, float DeltaTime) const
{
	const FStreetStretch& Stretch = Streets->Stretches[Car.Stretch];
	const FVector& P0 = Streets->Nodes[Car.bForward ? Stretch.A : Stretch.B];
	const FVector& P1 = Streets->Nodes[Car.bForward ? Stretch.B : Stretch.A];
	const float T = Stretch.Length > 0.f ? FMath::Clamp(Car.Distance / Stretch.Length, 0.f, 1.f) : 0.f;
	const FVector2D U = HorizontalUnit(P0, P1);
	// On two-way streets cars keep to one side of the centre line, by half the half width but at
	// least 95; on one-way streets they drive along the middle.
	const double M = Stretch.TwoWay ? double(FMath::Max(0.5f * Stretch.HalfWidth, 95.f)) : 0.0;

	const FVector Target(P0.X + (P1.X - P0.X) * T - U.Y * M,
		P0.Y + (P1.Y - P0.Y) * T + U.X * M,
		P0.Z + (P1.Z - P0.Z) * T);
	const float TargetYaw = IsUsableDirection(U) ? float(std::atan2(U.Y, U.X)) * RadToDeg : Car.Yaw;

	// The first pose is taken at once, so a new car doesn't glide in from its old position. Later
	// ones are eased: a step of 0.05 seconds closes 45% of the distance.
	if (!Car.bPlaced)
	{
		Car.Position = Target;
		Car.Yaw = TargetYaw;
		Car.bPlaced = true;
	}
	else
	{
		const double K = FMath::Min(9.f * DeltaTime, 1.f);
		Car.Position = Car.Position + (Target - Car.Position) * K;
		Car.Yaw += DeltaAngleDegrees(Car.Yaw, TargetYaw) * FMath::Min(6.f * DeltaTime, 1.f);
	}
	Car.Heading = HeadingOf(Car.Yaw);
}
