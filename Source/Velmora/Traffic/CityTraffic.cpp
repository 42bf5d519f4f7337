/*
 * Simulates city cars and pedestrians around a moving focus point and hands their poses and the
 * signal states to the city model. Init turns the street graph into a main network for cars,
 * sidewalk chains for people and signal heads, and has to succeed before Tick does anything. Tick
 * then runs cars, people and drawing in that order. Cars plan a link at the junction ahead, pick a
 * speed from gaps, lights and reservations, and then move; people walk along chains and change
 * chain at corners. Inactive cars and people stay in their arrays with an index of -1, so array
 * positions can serve as identities, for example in JunctionHolder.
 */
#include "Velmora/Traffic/CityTraffic.h"

#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/VelmoraMath.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtility.h"
#include "Engine/Core/Rotator.h"

#include <cmath>
#include <cstdlib>


namespace
{
// Means nothing is ahead. It is far above any real gap, so it drops out of the Min calls, and
// GapAhead treats values from 1e8 up as no car found.
constexpr float NoGap = 1e9f;
constexpr float RadToDeg = 57.2957795f;
constexpr float DegToRad = 0.0174532924f;

// Horizontal unit vector from A to B; zero when the two share x and y.
FVector2D HorizontalUnit(const FVector& From, const FVector& To)
{
	const double DX = To.X - From.X;
	const double DY = To.Y - From.Y;
	const double SizeSquared = DX * DX + DY * DY;
	// The limit applies to the squared length, so points closer than 0.0001 cm count as the same
	// and the division below cannot blow up.
	if (SizeSquared <= 1e-8)
	{
		return FVector2D(0.0, 0.0);
	}
	const double Inv = 1.0 / std::sqrt(SizeSquared);
	return FVector2D(DX * Inv, DY * Inv);
}

// A unit vector has at least one component of 0.707 or more, so this fails just for the zero
// vector that HorizontalUnit returns for coinciding points.
bool IsUsableDirection(const FVector2D& U)
{
	return std::fabs(U.X) > 1e-4 || std::fabs(U.Y) > 1e-4;
}

FVector2D HeadingOf(float YawDegrees)
{
	const float Radians = YawDegrees * DegToRad;
	return FVector2D(std::cos(Radians), std::sin(Radians));
}
}  // namespace

// ---------------------------------------------------------------------------
// Set-up

void FCityTraffic::Init(const FCityStreets* InStreets, ACityModel* InCity)
{
	// Everything is cleared before the arguments are checked, so a refused Init leaves Streets and
	// City null and Tick, PersonAhead and FindCarAt return early.
	Streets = nullptr;
	City = nullptr;
	Cars.Empty();
	People.Empty();
	WalkChains.Empty();
	ChainEnds.Empty();
	MainNetwork.Empty();
	FirstCarOnStretch.Empty();
	OccupiedStretches.Empty();
	JunctionHolder.Empty();
	JunctionHoldTime.Empty();
	GroupAxis.Empty();
	SignalHeads.Empty();
	LastSignalState.Empty();
	Clock = 0.f;
	LastRadius = 0.f;
	// Lets the first Tick place cars and people anywhere within the radius instead of just in its
	// outer ring.
	bRefill = true;

	if (InStreets == nullptr || InCity == nullptr || InStreets->Stretches.Num() == 0 ||
		InCity->InstanceCapacity(true) < 1)
	{
		return;
	}

	Streets = InStreets;
	City = InCity;
	FirstCarOnStretch.Init(-1, Streets->Stretches.Num());
	JunctionHolder.Init(-1, Streets->Nodes.Num());
	JunctionHoldTime.Init(0.f, Streets->Nodes.Num());

	// The order matters: FindSidewalks reads the chains, their mean widths and ChainEnds, which
	// BuildChains fills.
	FindMainNetwork();
	BuildChains();
	FindSidewalks();
	BuildSignalHeads();

	UE_LOG(LogTemp, Display, TEXT("Velmora traffic on %d stretches of street, with %d lights and stop signs"),
		WalkChains.Num(), SignalHeads.Num());
}

// Finds a set of nodes that can all reach one another despite one-way streets. For a seed node it
// intersects the nodes reachable from it with the nodes that can reach it, and keeps the largest
// such set. Cars spawn and choose links inside this set, so they do not drive into parts with no
// way out.
void FCityTraffic::FindMainNetwork()
{
	const int32 N = Streets->Nodes.Num();
	TArray<TArray<int32>> Reverse;
	Reverse.SetNum(N);
	for (int32 A = 0; A < N; ++A)
	{
		for (const FStreetLink& Link : Streets->Links[A])
		{
			Reverse[Link.To].Add(A);
		}
	}

	MainNetwork.Init(false, N);
	int32 Best = 0;
	TArray<bool> Forward;
	TArray<bool> Backward;
	TArray<int32> Stack;
	// Stops early once a set holds at least half of the nodes, since no other set could then be
	// larger. With no nodes the loop does not run at all.
	for (int32 Attempt = 0; Attempt < 12 && 2 * Best < N; ++Attempt)
	{
		// Spreads the twelve seeds evenly over the index range: with 2400 nodes they are 100, 300,
		// 500 and so on up to 2300. The product is formed in 64 bits so that it cannot overflow.
		const int32 Seed = int32((int64(2 * Attempt + 1) * int64(N)) / 24);

		Forward.Init(false, N);
		Forward[Seed] = true;
		Stack.Reset();
		Stack.Add(Seed);
		while (Stack.Num() > 0)
		{
			const int32 Node = Stack.Pop(false);
			for (const FStreetLink& Link : Streets->Links[Node])
			{
				if (!Forward[Link.To])
				{
					Forward[Link.To] = true;
					Stack.Add(Link.To);
				}
			}
		}

		// The same flood fill over the reversed links gives the nodes from which the seed can be
		// reached.
		Backward.Init(false, N);
		Backward[Seed] = true;
		Stack.Reset();
		Stack.Add(Seed);
		while (Stack.Num() > 0)
		{
			const int32 Node = Stack.Pop(false);
			for (const int32 From : Reverse[Node])
			{
				if (!Backward[From])
				{
					Backward[From] = true;
					Stack.Add(From);
				}
			}
		}

		int32 Size = 0;
		for (int32 Node = 0; Node < N; ++Node)
		{
			Size += (Forward[Node] && Backward[Node]) ? 1 : 0;
		}
		if (Size > Best)
		{
			Best = Size;
			for (int32 Node = 0; Node < N; ++Node)
			{
				MainNetwork[Node] = Forward[Node] && Backward[Node];
			}
		}
	}
}

// Joins stretches into chains that run from one junction or dead end to the next, passing through
// degree-2 bends. Used is shared by all BuildChain calls, so a stretch ends up in exactly one
// chain.
void FCityTraffic::BuildChains()
{
	const int32 StretchCount = Streets->Stretches.Num();
	TArray<bool> Used;
	Used.Init(false, StretchCount);
	ChainEnds.SetNum(Streets->Nodes.Num());

	for (int32 S = 0; S < StretchCount; ++S)
	{
		const FStreetStretch& Stretch = Streets->Stretches[S];
		// Starting at ends whose degree is not 2 comes first; starting in the middle of a street
		// would split it into two chains.
		if (!Used[S] && Streets->Degree(Stretch.A) != 2)
		{
			BuildChain(Stretch.A, S, Used);
		}
		if (!Used[S] && Streets->Degree(Stretch.B) != 2)
		{
			BuildChain(Stretch.B, S, Used);
		}
	}
	// What is left are closed rings of degree-2 nodes.
	for (int32 S = 0; S < StretchCount; ++S)
	{
		if (!Used[S])
		{
			BuildChain(Streets->Stretches[S].A, S, Used);
		}
	}
}

// Walks from StartNode over unused stretches until it meets a junction, a dead end or its own
// start, recording nodes and the running length. CumulativeLength[K] is the distance from the
// first node to node K, so both arrays have the same size.
void FCityTraffic::BuildChain(int32 StartNode, int32 Stretch, TArray<bool>& Used)
{
	const int32 ChainIndex = WalkChains.Num();
	FWalkChain& Chain = WalkChains.AddDefaulted_GetRef();
	Chain.Nodes.Add(StartNode);
	Chain.CumulativeLength.Add(0.f);
	float WidthSum = 0.f;

	int32 Current = StartNode;
	int32 Steps = 0;
	while (Stretch != -1)
	{
		if (Used[Stretch])
		{
			break;
		}
		Used[Stretch] = true;
		const FStreetStretch& S = Streets->Stretches[Stretch];
		const int32 Next = (S.A == Current) ? S.B : S.A;
		Chain.Length += S.Length;
		WidthSum += S.HalfWidth * S.Length;
		Chain.Nodes.Add(Next);
		Chain.CumulativeLength.Add(Chain.Length);
		Current = Next;

		// Coming back to StartNode closes a ring, whose first and last node are then the same.
		if (Streets->Degree(Next) != 2 || Next == StartNode)
		{
			break;
		}
		Stretch = -1;
		for (const int32 Candidate : Streets->StretchesAt(Next))
		{
			if (!Used[Candidate])
			{
				Stretch = Candidate;
				break;
			}
		}
		// Bounds the walk. Stretches left over here are still unused, so the loops in BuildChains
		// pick them up as a further chain.
		if (++Steps >= 4000)
		{
			break;
		}
	}

	// The mean is weighted by length: 100 cm at half-width 300 and 300 cm at 500 give (30000 +
	// 150000) / 400 = 450.
	Chain.MeanHalfWidth = Chain.Length > 0.f ? WidthSum / Chain.Length : 300.f;
	// An end is packed as twice the chain index, plus 1 for the chain's last node. Chain 7 has
	// ends 14 and 15; readers get the chain from End / 2 and leave it forward when End is even.
	ChainEnds[Chain.Nodes[0]].Add(2 * ChainIndex);
	ChainEnds[Chain.Nodes.Last()].Add(2 * ChainIndex + 1);
}

// Distance from a node to the point where the sidewalk of the widest other chain there passes. The
// 170 cm is the same offset from the street edge as in PersonLocation, so a walker turns level
// with the crossing sidewalk: a widest half-width of 400 gives 570. With no other chain, as at a
// dead end, it is 0.
float FCityTraffic::JunctionSetback(int32 Node, int32 Chain) const
{
	if (!ChainEnds.IsValidIndex(Node))
	{
		return 0.f;
	}
	float Widest = 0.f;
	for (const int32 End : ChainEnds[Node])
	{
		const int32 Other = End / 2;
		if (Other != Chain && WalkChains[Other].MeanHalfWidth > Widest)
		{
			Widest = WalkChains[Other].MeanHalfWidth;
		}
	}
	return Widest > 0.f ? Widest + 170.f : 0.f;
}

bool FCityTraffic::HasSidewalk(int32 Chain, bool bInForward, int32 Side) const
{
	if (!WalkChains.IsValidIndex(Chain))
	{
		return false;
	}
	// Side is relative to the walker, the flags to the chain's own direction. Someone walking
	// backward with Side 1 is therefore on the chain's left sidewalk.
	const int32 ChainSide = bInForward ? Side : -Side;
	return ChainSide == 1 ? WalkChains[Chain].bSidewalkRight : WalkChains[Chain].bSidewalkLeft;
}

// Turns a distance S, measured in walking direction, into a point on the sidewalk. Direction is
// both input and output: it keeps the caller's value when the segment is too short to have a
// direction, so callers must set it to something usable first.
FVector FCityTraffic::PersonLocation(int32 ChainIndex, int32 Side, bool bInForward, float S, FVector2D& Direction) const
{
	const FWalkChain& Chain = WalkChains[ChainIndex];
	const int32 NodeCount = Chain.Nodes.Num();
	if (NodeCount < 2)
	{
		return NodeCount == 1 ? Streets->Nodes[Chain.Nodes[0]] : FVector(0.0, 0.0, 0.0);
	}
	const float D = bInForward ? S : Chain.Length - S;

	int32 K = 0;
	// Stopping at K + 2 keeps K + 1 a valid node. A D beyond the end stays on the last segment,
	// where the clamp below pins it to the last node.
	while (K + 2 < NodeCount && D > Chain.CumulativeLength[K + 1])
	{
		++K;
	}
	const FVector& P0 = Streets->Nodes[Chain.Nodes[K]];
	const FVector& P1 = Streets->Nodes[Chain.Nodes[K + 1]];
	const float SegmentLength = Chain.CumulativeLength[K + 1] - Chain.CumulativeLength[K];
	float F = 0.f;
	if (SegmentLength > 0.f)
	{
		F = FMath::Clamp((D - Chain.CumulativeLength[K]) / SegmentLength, 0.f, 1.f);
	}

	FVector2D U = HorizontalUnit(P0, P1);
	if (!bInForward)
	{
		// Flipping the direction also flips the offset below, which keeps Side relative to the
		// walker.
		U = FVector2D(-U.X, -U.Y);
	}
	if (IsUsableDirection(U))
	{
		Direction = U;
	}

	// The chain's mean half-width is used throughout, so the path does not jump sideways where the
	// street changes width. With half-width 300, Side 1 and direction +X the point lies 470 cm
	// towards +Y, which is to the right.
	const double Offset = double(Chain.MeanHalfWidth + 170.f) * double(Side);
	return FVector(P0.X + (P1.X - P0.X) * F - Offset * Direction.Y,
		P0.Y + (P1.Y - P0.Y) * F + Offset * Direction.X,
		P0.Z + (P1.Z - P0.Z) * F);
}

// Tests both sides of each chain every 600 cm and marks a side walkable when few of its sample
// points fall on a carriageway, for example that of a parallel street close by.
void FCityTraffic::FindSidewalks()
{
	for (int32 C = 0; C < WalkChains.Num(); ++C)
	{
		FWalkChain& Chain = WalkChains[C];
		if (Chain.Nodes.Num() < 2)
		{
			continue;
		}
		const float L = Chain.Length;
		const float Ja = JunctionSetback(Chain.Nodes[0], C);
		const float Jb = JunctionSetback(Chain.Nodes.Last(), C);
		// The samples stay 300 cm clear of the corners. On short chains the margins overlap: with
		// length 1000 and setbacks of 570, Start is 450 + 300 = 750 and End is 250, so just the
		// midpoint is tested.
		const float Start = FMath::Min(Ja, 0.45f * L) + 300.f;
		const float End = L - FMath::Min(Jb, 0.45f * L) - 300.f;

		for (int32 Side = -1; Side <= 1; Side += 2)
		{
			int32 Samples = 0;
			int32 Hits = 0;
			auto TestSample = [&](float D)
			{
				FVector2D Direction(1.0, 0.0);
				const FVector Point = PersonLocation(C, Side, true, D, Direction);
				FStreetPos Pos;
				++Samples;
				// The point has to lie more than 30 cm inside the nearest stretch to count, so
				// brushing its edge is tolerated.
				if (Streets->FindNearestStretch(Point, Pos) &&
					Pos.Distance < Streets->Stretches[Pos.Stretch].HalfWidth - 30.f)
				{
					++Hits;
				}
			};
			if (Start > End)
			{
				TestSample(L / 2.f);
			}
			else
			{
				for (int32 K = 0;; ++K)
				{
					const float D = Start + 600.f * float(K);
					if (D > End)
					{
						break;
					}
					TestSample(D);
				}
			}
			// At most one sample in five may be a hit: of 10 samples 2 hits pass and 3 fail. With
			// fewer than five samples a single hit rules the side out.
			const bool bWalkable = Samples >= 5 * Hits;
			if (Side < 0)
			{
				Chain.bSidewalkLeft = bWalkable;
			}
			else
			{
				Chain.bSidewalkRight = bWalkable;
			}
		}
	}
}

// Creates a head for each approach that traffic can use at a light or stop sign, and finds for
// each light group the axis that SignalState uses to split traffic into two phases.
void FCityTraffic::BuildSignalHeads()
{
	const int32 N = Streets->Nodes.Num();
	int32 Largest = -1;
	for (int32 Node = 0; Node < N; ++Node)
	{
		Largest = FMath::Max(Largest, Streets->SignalGroup[Node]);
	}
	// Groups count from 0 and -1 means no light, so a city without lights gets a count of 0 and an
	// empty GroupAxis.
	const int32 GroupCount = Largest + 1;
	GroupAxis.Init(FVector2D(1.0, 0.0), GroupCount);
	TArray<float> GroupWidth;
	GroupWidth.Init(0.f, GroupCount);

	for (int32 Node = 0; Node < N; ++Node)
	{
		const int32 Group = Streets->SignalGroup[Node];
		for (const int32 S : Streets->StretchesAt(Node))
		{
			const FStreetStretch& Stretch = Streets->Stretches[S];
			const int32 Other = Stretch.A == Node ? Stretch.B : Stretch.A;
			if (Group == -1)
			{
				// Without a light an approach matters just when it is listed as a stop sign, keyed
				// by the junction first and the neighbour it is reached from second.
				if (!Streets->StopSigns.Contains(TPair<int32, int32>(Node, Other)))
				{
					continue;
				}
			}
			else if (Streets->SignalGroup[Other] == Group)
			{
				continue;  // a stretch inside one light junction
			}

			// Points in the travel direction of traffic arriving at Node. CanEnterJunction builds
			// its direction the same way, so drivers and heads see the same phase.
			const FVector2D Dir = HorizontalUnit(Streets->Nodes[Other], Streets->Nodes[Node]);
			if (!IsUsableDirection(Dir))
			{
				continue;
			}
			// The widest approach sets the axis of the group; among equal widths the first one
			// found stays.
			if (Group != -1 && Stretch.HalfWidth > GroupWidth[Group])
			{
				GroupWidth[Group] = Stretch.HalfWidth;
				GroupAxis[Group] = Dir;
			}
			// One-way stretches run from A to B, so traffic reaches Node on them just when Node is
			// B.
			if (Stretch.TwoWay || Stretch.B == Node)
			{
				FVector2D HeadDir = Dir;
				float HeadWidth = Stretch.HalfWidth;
				const FVector P = PointBeforeNode(Node, Other, 800.f, HeadDir, HeadWidth);
				FSignalHead& Head = SignalHeads.AddDefaulted_GetRef();
				// Keeps the direction at the junction itself. The direction 800 cm back, behind a
				// bend, could fall into the other phase and is used for the position alone.
				Head.Direction = Dir;
				Head.Group = Group;
				const double Out = double(HeadWidth) + 80.0;
				Head.Position = FVector(P.X - Out * HeadDir.Y, P.Y + Out * HeadDir.X, P.Z);
			}
		}
	}
	// 255 marks a state not yet computed, so the first UpdateInstances sees a change and builds
	// the signal meshes.
	LastSignalState.Init(255, SignalHeads.Num());
}

// Finds the point Distance cm before Node on the way from From, following bends. Direction and
// HalfWidth are updated to those of the stretch where the point ends up, but keep the caller's
// values if nothing better is found.
FVector FCityTraffic::PointBeforeNode(int32 Node, int32 From, float Distance, FVector2D& Direction, float& HalfWidth) const
{
	for (int32 Step = 0;; )
	{
		const FVector& P = Streets->Nodes[Node];
		const FVector& R = Streets->Nodes[From];
		const FVector2D U = HorizontalUnit(R, P);
		if (IsUsableDirection(U))
		{
			Direction = U;
		}
		const float Len = float(HorizontalDist(P, R));
		const int32 Degree = Streets->Degree(From);
		if (Len >= Distance || Degree != 2)
		{
			float F = Len > 0.f ? FMath::Min(Distance / Len, 1.f) : 0.f;
			if (Degree != 2)
			{
				// The far end is another junction or a dead end, so the point goes no farther than
				// halfway. For 800 cm on a 1000 cm stretch that gives 500 cm, which keeps it
				// nearer to its own junction.
				F = FMath::Min(F, 0.5f);
			}
			return P + (R - P) * double(F);
		}

		// Walk on through the bend at From.
		int32 Next = -1;
		for (const int32 S : Streets->StretchesAt(From))
		{
			const FStreetStretch& Stretch = Streets->Stretches[S];
			const int32 Far = Stretch.A == From ? Stretch.B : Stretch.A;
			if (Far != Node)
			{
				HalfWidth = Stretch.HalfWidth;
				Next = Far;
			}
		}
		// Both stretches at the bend lead back to Node, so there is nothing to walk on to.
		if (Next == -1)
		{
			return R;
		}
		// What remains is measured from the bend: 800 cm with a 300 cm stretch leaves 500 cm for
		// the next one.
		Distance -= Len;
		if (++Step >= 40)
		{
			return Streets->Nodes[Next];
		}
		Node = From;
		From = Next;
	}
}

// ---------------------------------------------------------------------------
// The frame and the cars

void FCityTraffic::Tick(float DeltaTime, const FVector& Focus, float Radius, const FPlayerCarState& Player)
{
	if (Streets == nullptr || City == nullptr)
	{
		return;
	}
	// Caps the step after a long frame. At the top speed of 1700 cm/s a car then moves at most 170
	// cm, which keeps it from jumping through what it should stop for.
	const float Dt = FMath::Min(DeltaTime, 0.1f);
	Clock += Dt;

	// LastFocus is renewed each frame, so this reacts to a jump of the focus within one frame, not
	// to steady driving. After such a jump the whole area has to be populated again, not just its
	// rim.
	if (HorizontalDist(LastFocus, Focus) > 0.5 * double(Radius) ||
		std::fabs(Radius - LastRadius) > 0.3f * Radius)
	{
		bRefill = true;
	}
	LastFocus = Focus;
	LastRadius = Radius;

	// People come second, so they judge the cars where they now are, while cars brake for walkers
	// where the previous frame left them. bRefill is cleared after both have spawned, and the
	// instances are updated last from the final poses.
	TickCars(Dt, Focus, Radius, Player);
	TickPeople(Dt, Focus, Radius, Player);
	bRefill = false;
	UpdateInstances(Focus);
}

// Works from the address inside Cars, so pass a reference to the array element; a local copy has
// no index.
int32 FCityTraffic::IndexOf(const FTrafficCar& Car) const
{
	const ptrdiff_t Index = &Car - Cars.GetData();
	return (Index >= 0 && Index < Cars.Num()) ? int32(Index) : -1;
}

void FCityTraffic::RefreshPlan(FTrafficCar& Car, const FVector& Focus, float Radius)
{
	LookAhead(Car);
	// The link is drawn at random once per junction and then kept. GapAhead, IsExitFree and
	// AdvanceCar all rely on the same choice, which a new draw each frame would break.
	if (Car.NextJunction != -1 && Car.NextJunction != Car.PlannedJunction)
	{
		Car.PlannedJunction = Car.NextJunction;
		Car.PlannedLink = ChooseLink(Car.NextJunction, Car.ApproachFrom, Focus, Radius);
	}
}

// Distance to a point along the car's heading if it lies in a strip 170 cm to either side and up
// to 4500 cm ahead, otherwise NoGap. A point 1000 cm ahead and 100 aside gives 1000; one 30 cm
// behind gives 0, since the strip starts 50 cm back.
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
	// Population from the radius, bounded by the car instances.
	const int32 Capacity = City->InstanceCapacity(true);
	// One car per 19600000 square cm: a radius of 40000 gives 81.6, rounded to 82. At least 40 are
	// wanted, but the instance capacity has the last word.
	const int32 Wanted = int32(std::floor(double(R) * double(R) / 19600000.0 + 0.5));
	const int32 Count = FMath::Min(FMath::Max(Wanted, 40), Capacity);

	// Clears just the list heads written last frame, which is cheaper than resetting an entry for
	// each stretch of the city.
	for (const int32 S : OccupiedStretches)
	{
		FirstCarOnStretch[S] = -1;
	}
	OccupiedStretches.Reset();

	while (Cars.Num() > Count)
	{
		// Must precede the removal, or the junction would stay reserved for an index that no
		// longer exists or is later given to a new car.
		ReleaseJunction(Cars.Last());
		Cars.Pop();
	}
	while (Cars.Num() < Count)
	{
		Cars.AddDefaulted();
	}

	// This frame's car lists, and plans for what lies ahead.
	for (int32 I = 0; I < Cars.Num(); ++I)
	{
		FTrafficCar& Car = Cars[I];
		if (Car.Stretch == -1)
		{
			continue;
		}
		// Pushes the car onto the front of a list linked by indices: FirstCarOnStretch holds the
		// head and NextOnStretch the rest. GapAhead reads these lists.
		Car.NextOnStretch = FirstCarOnStretch[Car.Stretch];
		if (Car.NextOnStretch == -1)
		{
			OccupiedStretches.Add(Car.Stretch);
		}
		FirstCarOnStretch[Car.Stretch] = I;
		RefreshPlan(Car, Focus, R);
	}

	// Speeds. Walkers do not move during the car step, so the crossing ones
	// are gathered once.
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
	// Cars spawn within R but are kept up to 8000 cm beyond it, so one near the rim is not removed
	// and placed again over and over.
	const double Reach = double(R) + 8000.0;
	for (int32 I = 0; I < Cars.Num(); ++I)
	{
		FTrafficCar& Car = Cars[I];
		if (Car.Stretch == -1 || HorizontalDistSquared(Focus, Car.Position) > Reach * Reach ||
			(Player.bPresent && Player.bRideAlong && HorizontalDistSquared(Player.Position, Car.Position) < 520.0 * 520.0))
		{
			// SpawnCar resets the car, including HeldJunction, so the reservation has to be given
			// back first.
			ReleaseJunction(Car);
			SpawnCar(Car, Focus, R, Player, bRefill);
			if (Car.Stretch == -1)
			{
				continue;
			}
			// The grid and stretch lists were built before this car got its new place;
			// FindBlockingCar goes through this list in addition.
			PlacedThisStep.Add(I);
			RefreshPlan(Car, Focus, R);
		}

		float V = (Car.HalfWidth < 300.f ? 600.f : 1000.f) * Car.SpeedFactor;

		// A car driving ahead of the player car may keep ahead of it.
		if (Player.bPresent)
		{
			const double DX = Car.Position.X - Player.Position.X;
			const double DY = Car.Position.Y - Player.Position.Y;
			const double F = DX * PlayerHeading.X + DY * PlayerHeading.Y;
			const double L = std::fabs(DY * PlayerHeading.X - DX * PlayerHeading.Y);
			if (F > 0.0 && F < 3000.0 && L < 220.0 &&
				Car.Heading.X * PlayerHeading.X + Car.Heading.Y * PlayerHeading.Y > 0.5)
			{
				// Player.Speed times 100 is in cm/s. At 12 the car may do 1350 cm/s, 150 more than
				// the player, and the cap of 1700 is reached at 15.5.
				V = FMath::Max(V, FMath::Min(Player.Speed * 100.f + 150.f, 1700.f));
			}
		}

		float Gap = GapAhead(I);

		// The nearest crossing car in this car's lane corridor.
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
				// The extra 200 cm offsets part of the 650 cm stopping distance below, so the car
				// halts about 450 cm short of the crossing car.
				Gap = FMath::Min(Gap, BlockingDistance + 200.f);
			}
		}
		else
		{
			Car.DeadlockTime = 0.f;
		}

		const float H = Player.bPresent ? CorridorDistance(Car, Player.Position) : NoGap;

		// Standing on an outside hold or behind the player's car does not count as stuck. A car
		// stuck for more than 50 s is removed when no player is within 9000 cm, and placed
		// elsewhere in the next frame.
		if (Car.Speed < 20.f && Car.HoldTime <= 0.f && H > 1500.f)
		{
			Car.StuckTime += Dt;
			if (Car.StuckTime > 50.f &&
				(!Player.bPresent || HorizontalDistSquared(Player.Position, Car.Position) > 9000.0 * 9000.0))
			{
				ReleaseJunction(Car);
				// The car stays linked in this frame's lists, but their readers check Stretch and
				// pass over it.
				Car.Stretch = -1;
				continue;
			}
		}
		else
		{
			Car.StuckTime = 0.f;
		}

		float Space = FMath::Min(H, Gap);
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

		Car.Cooldown = FMath::Max(Car.Cooldown - Dt, 0.f);

		// Stop 650 cm behind what is ahead, braking at 450 cm/s².
		float W = FMath::Min(std::sqrt(FMath::Max(Space - 650.f, 0.f) * 900.f), V);

		// Within 500 cm of the node a car no longer asks and drives on, so it does not brake in
		// the middle of the junction.
		if (Car.NextJunction != -1 && Car.DistanceToJunction > 500.f && Car.HeldJunction != Car.NextJunction)
		{
			bool bAdmitted = false;
			if (Streets->SignalGroup[Car.NextJunction] != -1)
			{
				bAdmitted = CanEnterJunction(I, Player);
			}
			else if (Car.DistanceToJunction <= 1800.f)
			{
				bAdmitted = CanEnterJunction(I, Player);
			}
			if (!bAdmitted)
			{
				const float Room = Car.DistanceToJunction - 650.f;
				W = Room > 20.f ? FMath::Min(std::sqrt(Room * 900.f), W) : 0.f;
				if (Car.DistanceToJunction <= 1800.f)
				{
					// Time spent refused near the junction. CanEnterJunction drops its courtesy
					// rule after 6 s and the check for a free exit after 25 s.
					Car.JunctionWait += Dt;
				}
			}
		}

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
			// Braking at 650 cm/s² is stronger than the 450 assumed for the target speeds, so the
			// car can keep to the falling curve.
			Car.Speed = FMath::Max(Car.Speed - 650.f * Dt, W);
		}

		// Feeds the stop sign rule, which asks for a full second at rest. A car halts about 650 cm
		// before the node, well inside the 1300 cm.
		if (Car.Speed < 30.f && Car.NextJunction != -1 && Car.DistanceToJunction < 1300.f)
		{
			Car.StoppedTime += Dt;
		}
	}

	// Moves.
	for (FTrafficCar& Car : Cars)
	{
		// Cars already driving move in this pass alone, so the speed pass above measured their
		// gaps between positions of the same moment.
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
			// The distance stays 0 until AdvanceCar sees the car cross the node, so this frees the
			// junction once the car is 480 cm past it.
			if (Car.DistancePastJunction > 480.f)
			{
				ReleaseJunction(Car);
			}
			else if (JunctionHoldTime[Car.HeldJunction] > 14.f)
			{
				ReleaseJunction(Car);
				// After 14 s the reservation is withdrawn, and for 4 s the car cannot take another
				// one without a light, which gives the others a turn.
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
	// Must stay a power of two, because NearbyBucket masks with this value minus 1.
	constexpr int32 NearbyBuckets = 1024;

	int32 NearbyCellOf(double V)
	{
		// Rounds down rather than towards zero, so -100 falls into cell -1 and the cells on both
		// sides of zero keep their full size.
		return int32(std::floor(V / NearbyCell));
	}
}

// Different cells may share a bucket. That costs a few extra tests but gives no wrong result,
// since FindBlockingCar checks the real distances. The unsigned casts make the products wrap in a
// defined way.
int32 FCityTraffic::NearbyBucket(int32 CellX, int32 CellY)
{
	const uint32 Hash = uint32(CellX) * 73856093u ^ uint32(CellY) * 19349663u;
	return int32(Hash & uint32(NearbyBuckets - 1));
}

// Sorts the active cars into hashed cells, with NearbyHead and NearbyNext forming index lists. It
// also empties PlacedThisStep, so it has to run before the speed loop starts adding to it.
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

// OutDistance goes in as the search limit and comes out as the distance found; it stays unchanged
// when the result is -1.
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
		// The dot product is tested without its sign, so oncoming cars are skipped as well as cars
		// driving the same way. The latter are GapAhead's concern.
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
	// Neighbouring cells can hash to one bucket, whose list would then be walked twice. Nine cells
	// give at most nine entries.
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
	// A respawned car may also turn up through its old bucket. Considering it twice changes
	// nothing, as an equal distance replaces the best just for a lower index.
	for (const int32 J : PlacedThisStep)
	{
		Consider(J);
	}
	return Best;
}

// Tries up to 24 random stretches and puts the car at the midpoint of the first that passes. If
// none does, Stretch remains -1 and TickCars tries again next frame.
void FCityTraffic::SpawnCar(FTrafficCar& Car, const FVector& Focus, float R, const FPlayerCarState& Player, bool bInRefill)
{
	// The car is still linked in this frame's list for its old stretch; losing the link would cut
	// off the cars after it.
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
		// Outside a refill new cars appear just in the outer ring, so with a radius of 40000
		// between 24000 and 40000 cm from the focus.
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
			// Gives 0 for random values up to 16383 and 1 above; 32767 would give 2, hence the
			// Min.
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
		// The reset cleared bPlaced, so this call sets the pose directly, without easing in from
		// elsewhere.
		UpdateCarPose(Car, 0.f);
		return;
	}
}

// ---------------------------------------------------------------------------
// Routes and poses

void FCityTraffic::LookAhead(FTrafficCar& Car) const
{
	// Follows the road through bends to the next node with three or more links and stores it with
	// its distance and the node before it. The walk goes past a bend just while the distance is
	// below 5000 cm. NextJunction becomes -1 when it ends at a bend or dead end. The car must be
	// on a stretch.
	const FStreetStretch& Stretch = Streets->Stretches[Car.Stretch];
	int32 Node = Car.bForward ? Stretch.B : Stretch.A;
	int32 Prev = Car.bForward ? Stretch.A : Stretch.B;
	float D = Stretch.Length - Car.Distance;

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
	Car.NextJunction = Streets->Degree(Node) >= 3 ? Node : -1;
	Car.ApproachFrom = Prev;
}

// Gap along the road to the next car travelling the same way, following bends and the planned link
// at the coming junction, so it also sees cars round a corner.
float FCityTraffic::GapAhead(int32 CarIndex) const
{
	const FTrafficCar& Car = Cars[CarIndex];
	int32 St = Car.Stretch;
	bool bFw = Car.bForward;
	// Base is the distance from the car to the start of the stretch being searched, negative on
	// its own. At 700 on a 2000 cm stretch, with another car 300 into the next one, Base becomes
	// 1300 and the gap 1600.
	float Base = -Car.Distance;

	for (int32 Count = 0; Count < 60; ++Count)
	{
		float Best = NoGap;
		const int32 First = FirstCarOnStretch[St];
		for (int32 J = First; J != -1; J = Cars[J].NextOnStretch)
		{
			const FTrafficCar& Other = Cars[J];
			if (J == CarIndex || Other.Stretch != St || Other.bForward != bFw)
			{
				continue;
			}
			const float G = Base + Other.Distance;
			// Of two cars at exactly the same distance the higher index sees the lower as ahead,
			// so one waits and they separate.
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
		// Without a plan, or at a dead end, the road beyond is unknown, so nothing counts as
		// ahead.
		if (Next == -1)
		{
			return NoGap;
		}
		St = Next;
		bFw = Streets->Stretches[St].A == Node;
	}
	return NoGap;
}

// Carries the car over stretch ends, taking the surplus along: Distance 1030 on a 1000 cm stretch
// becomes 30 on the next. It also keeps the junction bookkeeping up to date at the nodes it
// passes.
void FCityTraffic::AdvanceCar(FTrafficCar& Car, const FVector& Focus, float Radius)
{
	for (int32 Ends = 0;;)
	{
		const FStreetStretch& Stretch = Streets->Stretches[Car.Stretch];
		if (Car.Distance < Stretch.Length)
		{
			return;
		}
		Car.Distance -= Stretch.Length;
		const int32 Node = Car.bForward ? Stretch.B : Stretch.A;
		const int32 From = Car.bForward ? Stretch.A : Stretch.B;

		if (Node == Car.HeldJunction)
		{
			Car.bPastJunction = true;
			Car.DistancePastJunction = 0.f;
		}
		if (Streets->Degree(Node) >= 3)
		{
			Car.StoppedTime = 0.f;
			Car.JunctionWait = 0.f;
			// Lets CanEnterJunction recognise further nodes of the same light junction, so the car
			// is not stopped again inside it.
			Car.LastJunction = Node;
		}

		int32 Link;
		if (Node == Car.PlannedJunction && Streets->Links[Node].IsValidIndex(Car.PlannedLink))
		{
			Link = Car.PlannedLink;
		}
		else
		{
			Link = ChooseLink(Node, From, Focus, Radius);
		}
		// A used plan is dropped, so that coming back to this junction later leads to a new
		// choice.
		if (Node == Car.PlannedJunction)
		{
			Car.PlannedJunction = -1;
		}
		if (Link == -1)
		{
			// There is no way on. The car gives back its reservation and goes inactive, and the
			// next TickCars places it anew.
			ReleaseJunction(Car);
			Car.Stretch = -1;
			return;
		}

		const FStreetLink& Taken = Streets->Links[Node][Link];
		const FStreetStretch& Next = Streets->Stretches[Taken.Stretch];
		Car.Stretch = Taken.Stretch;
		Car.bForward = Next.A == Node;
		Car.HalfWidth = Next.HalfWidth;
		if (++Ends >= 8)
		{
			Car.Distance = 0.f;  // the rest of this frame's travel is dropped
			return;
		}
	}
}

// Weight for the random choice of a link, growing with the square of the half-width: 300 gives 9
// and 600 gives 36. Links leading outside the radius keep 15 percent and links with slow traffic
// at their start 20 percent. Zero rules a link out, as for going back or leaving the main network.
float FCityTraffic::LinkWeight(int32 Node, int32 From, int32 LinkIndex, const FVector& Focus, float Radius) const
{
	const FStreetLink& Link = Streets->Links[Node][LinkIndex];
	if (Link.To == From || !MainNetwork[Link.To])
	{
		return 0.f;
	}
	const float HalfWidth = Streets->Stretches[Link.Stretch].HalfWidth;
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
		// Picks in proportion to weight: with weights 9 and 36 and a draw of 0.5, Remaining starts
		// at 22.5, drops to 13.5 after the first link and below zero at the second.
		float Remaining = RandUnit() * Sum;
		int32 Candidate = -1;
		for (int32 K = 0; K < LinkCount; ++K)
		{
			const float W = K < KeptWeights ? Weights[K] : LinkWeight(Node, From, K, Focus, Radius);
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
		// Reached when rounding leaves a little of Remaining over; the last link with a positive
		// weight is then taken.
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

// Looks for a car slower than 200 cm/s within 550 cm of the point and heading roughly the given
// way, up to about 72 degrees off. Cars that cross or come towards the point do not count.
bool FCityTraffic::IsLaneBlocked(const FVector& Point, const FVector2D& Direction, int32 IgnoreCar) const
{
	for (int32 J = 0; J < Cars.Num(); ++J)
	{
		const FTrafficCar& Car = Cars[J];
		if (J == IgnoreCar || Car.Stretch == -1 || Car.Speed >= 200.f)
		{
			continue;
		}
		if (HorizontalDistSquared(Car.Position, Point) < 550.0 * 550.0 &&
			Car.Heading.X * Direction.X + Car.Heading.Y * Direction.Y > 0.3)
		{
			return true;
		}
	}
	return false;
}

// Places the car on its stretch. P0 is the end it came from, so U points in travel direction and
// opposing cars get opposite sides. On two-way streets the lane centre lies half the half-width to
// the right, at least 95 cm; on one-way streets it is the middle.
void FCityTraffic::UpdateCarPose(FTrafficCar& Car, float DeltaTime) const
{
	const FStreetStretch& Stretch = Streets->Stretches[Car.Stretch];
	const FVector& P0 = Streets->Nodes[Car.bForward ? Stretch.A : Stretch.B];
	const FVector& P1 = Streets->Nodes[Car.bForward ? Stretch.B : Stretch.A];
	const float T = Stretch.Length > 0.f ? FMath::Clamp(Car.Distance / Stretch.Length, 0.f, 1.f) : 0.f;
	const FVector2D U = HorizontalUnit(P0, P1);
	const double M = Stretch.TwoWay ? double(FMath::Max(0.5f * Stretch.HalfWidth, 95.f)) : 0.0;

	const FVector Target(P0.X + (P1.X - P0.X) * T - U.Y * M,
		P0.Y + (P1.Y - P0.Y) * T + U.X * M,
		P0.Z + (P1.Z - P0.Z) * T);
	const float TargetYaw = IsUsableDirection(U) ? float(std::atan2(U.Y, U.X)) * RadToDeg : Car.Yaw;

	if (!Car.bPlaced)
	{
		Car.Position = Target;
		Car.Yaw = TargetYaw;
		Car.bPlaced = true;
	}
	else
	{
		// Later poses ease towards the target, so cars round off corners instead of snapping to a
		// new heading. The Min prevents overshooting on long steps.
		const double K = FMath::Min(9.f * DeltaTime, 1.f);
		Car.Position = Car.Position + (Target - Car.Position) * K;
		Car.Yaw += DeltaAngleDegrees(Car.Yaw, TargetYaw) * FMath::Min(6.f * DeltaTime, 1.f);
	}
	// The corridor and lane tests read Heading, so it has to follow each change of Yaw.
	Car.Heading = HeadingOf(Car.Yaw);
}

// ---------------------------------------------------------------------------
// Junctions and signals

ESignalState FCityTraffic::SignalState(int32 Group, const FVector2D& Direction) const
{
	if (!GroupAxis.IsValidIndex(Group))
	{
		return ESignalState::Red;
	}
	const FVector2D& Axis = GroupAxis[Group];
	// Within 45 degrees of the axis, from either end, counts as the axis phase; the rest belongs
	// to the crossing phase.
	const bool bAligned = std::fabs(Axis.X * Direction.X + Axis.Y * Direction.Y) > 0.7071;
	// A 50 s cycle, shifted by 7.3 s per group so that neighbouring groups are out of step. The
	// axis has 21 s green, 3 s amber, then red; the crossing phase does the same 25 s later,
	// leaving 1 s of red for both. Group 2 at clock 20 is at 34.6: red along the axis, and 9.6,
	// green, across it.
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

// Asks whether the start of the planned exit is clear of slow cars, so a car does not stop on the
// junction. Without a valid plan the exit counts as free.
bool FCityTraffic::IsExitFree(int32 CarIndex) const
{
	const FTrafficCar& Car = Cars[CarIndex];
	const int32 J = Car.NextJunction;
	if (J == -1 || J != Car.PlannedJunction || !Streets->Links[J].IsValidIndex(Car.PlannedLink))
	{
		return true;
	}
	const FVector& NodePos = Streets->Nodes[J];
	const FVector2D U = HorizontalUnit(NodePos, Streets->Nodes[Streets->Links[J][Car.PlannedLink].To]);
	const FVector P(NodePos.X + 550.0 * U.X, NodePos.Y + 550.0 * U.Y, NodePos.Z);
	return !IsLaneBlocked(P, U, CarIndex);
}

// Decides whether the car may drive into the junction ahead. At lights it just answers; elsewhere
// a yes also reserves the junction for this car, so do not call it as a plain query.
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
		// After 25 s of waiting, red phases included, green alone is enough and the exit is no
		// longer checked.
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
		// While a moving player is near, the car goes just when the player is more than 100 cm
		// behind it and at most 400 cm to the side, that is, following it.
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
		// On the same approach the nearer car goes first; within 50 cm of each other the lower
		// index does, so two cars do not both wait.
		if (Other.ApproachFrom == Car.ApproachFrom)
		{
			if (Other.DistanceToJunction < Car.DistanceToJunction - 50.f)
			{
				return false;
			}
			if (Other.DistanceToJunction < Car.DistanceToJunction + 50.f && Index < CarIndex)
			{
				return false;
			}
		}
		// Gives way to moving traffic on a clearly wider street, but just for the first 6 s of
		// waiting, so a busy main road cannot hold the car for ever.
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

	// A car holds one junction at most; taking a second without releasing the first would leave
	// that one blocked.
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
	// The entry is cleared just when it names this car, so an outdated HeldJunction cannot free a
	// junction that another car has taken.
	if (JunctionHolder.IsValidIndex(Car.HeldJunction) && JunctionHolder[Car.HeldJunction] == IndexOf(Car) &&
		IndexOf(Car) != -1)
	{
		JunctionHolder[Car.HeldJunction] = -1;
	}
	Car.HeldJunction = -1;
	Car.bPastJunction = false;
	Car.DistancePastJunction = 0.f;
}

// ---------------------------------------------------------------------------
// Pedestrians

void FCityTraffic::TickPeople(float Dt, const FVector& Focus, float R, const FPlayerCarState& Player)
{
	const int32 Capacity = City->InstanceCapacity(false);
	if (Capacity < 1 || WalkChains.Num() == 0)
	{
		return;
	}
	// A radius of 40000 gives 254, halved to 127 people; at least 60 are wanted, within the
	// instance capacity.
	const float Raw = R * R / 6300000.f + 0.5f;
	const int32 Rounded = int32(std::nearbyint(Raw));  // ties to even
	const int32 Count = FMath::Min(FMath::Max(Rounded / 2, 60), Capacity);
	if (People.Num() > Count)
	{
		People.SetNum(Count);
	}
	while (People.Num() < Count)
	{
		People.AddDefaulted();
	}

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

		// S moves on just when the walker is within 40 cm of the target, so the target waits for
		// whoever has fallen behind, for instance while crossing. At EndS the next chain is
		// chosen.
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

		// The current facing is the fallback for segments too short to have a direction.
		FVector2D Direction = HeadingOf(Person.Yaw);
		Person.Target = PersonLocation(Person.Chain, Person.Side, Person.bForward, Person.S, Direction);

		const double DX = Person.Target.X - Person.Position.X;
		const double DY = Person.Target.Y - Person.Position.Y;
		const double Size = std::sqrt(DX * DX + DY * DY);
		if (Size > 1.0)
		{
			// Walking at 1.6 times the speed at which the target moves lets the walker catch up;
			// the limit of 1 stops it from overshooting.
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

// Tries up to 24 random chains and puts the person at a random point between the two corners of
// the first that fits. Chain is -1 afterwards if none did.
void FCityTraffic::SpawnPerson(FTrafficPerson& Person, const FVector& Focus, float R, const FPlayerCarState& Player, bool bInRefill)
{
	Person = FTrafficPerson();
	const int32 ChainCount = WalkChains.Num();
	for (int32 Try = 0; Try < 24; ++Try)
	{
		const int32 C = FMath::Min(int32((int64(std::rand() & 0x7fff) * ChainCount) / 32767), ChainCount - 1);
		const FWalkChain& Chain = WalkChains[C];
		if (Chain.Nodes.Num() < 2 || Chain.Length < 1500.f)
		{
			continue;
		}
		// The middle node represents the whole chain, so the person itself may end up nearer to or
		// farther from the focus.
		const double G = HorizontalDist(Streets->Nodes[Chain.Nodes[Chain.Nodes.Num() / 2]], Focus);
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
			// PlacePersonOnChain has already set the chain, so a rejected place has to be undone
			// here.
			Person.Chain = -1;
			continue;
		}
		Person.Yaw = float(std::atan2(Direction.Y, Direction.X)) * RadToDeg;
		return;
	}
	Person.Chain = -1;
}

// Sets the walk from corner to corner: a 10000 cm chain with setbacks 570 and 470 gives S = 570
// and EndS = 9530. Limiting each setback to 45 percent leaves at least a tenth of the length to
// walk.
void FCityTraffic::PlacePersonOnChain(FTrafficPerson& Person, int32 ChainIndex, bool bInForward) const
{
	const FWalkChain& Chain = WalkChains[ChainIndex];
	Person.Chain = ChainIndex;
	Person.bForward = bInForward;
	const float L = Chain.Length;
	const int32 StartNode = bInForward ? Chain.Nodes[0] : Chain.Nodes.Last();
	const int32 EndNode = bInForward ? Chain.Nodes.Last() : Chain.Nodes[0];
	Person.S = FMath::Min(JunctionSetback(StartNode, ChainIndex), 0.45f * L);
	Person.EndS = L - FMath::Min(JunctionSetback(EndNode, ChainIndex), 0.45f * L);
}

// Called at the end of a chain. It ranks the streets leaving the node by how far they turn towards
// the walker's own side: the best is reached round the corner without crossing, the second means
// crossing the street in between.
void FCityTraffic::ChooseNextChain(FTrafficPerson& Person, const FPlayerCarState& Player)
{
	const FWalkChain& Own = WalkChains[Person.Chain];
	const int32 NodeCount = Own.Nodes.Num();
	const int32 E = Person.bForward ? Own.Nodes.Last() : Own.Nodes[0];
	const int32 Prev = Person.bForward ? Own.Nodes[NodeCount - 2] : Own.Nodes[1];
	const FVector& EPos = Streets->Nodes[E];
	const FVector2D In = HorizontalUnit(Streets->Nodes[Prev], EPos);

	int32 Best = -1;
	int32 Second = -1;
	float BestScore = -100.f;
	float SecondScore = -100.f;
	for (const int32 End : ChainEnds[E])
	{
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
		// The signed turn angle times Side is largest for the sharpest turn to the own side.
		// Walking along +X with Side 1, a street towards +Y scores 1.57 and one straight ahead 0.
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
		Person.bForward = !Person.bForward;
		// The walking direction has turned round, so Side changes sign to stay on the same
		// sidewalk. The old EndS, measured from the other end, becomes the new S: 10000 - 9530 =
		// 470.
		Person.Side = -Person.Side;
		Person.S = Own.Length - Person.EndS;
		Person.EndS = Own.Length - FMath::Min(JunctionSetback(FirstLeft, Person.Chain), 0.45f * Own.Length);
		return;
	}

	int32 Chosen = Best;
	bool bCross = false;
	// Crossing is drawn with a chance of 0.4 and allowed just for streets turning away by less
	// than 0.6 radians. Someone already waiting keeps the intention without a new draw; after six
	// refusals of 0.5 s each the walker takes the best street instead.
	if (Second != -1 && SecondScore > -0.6f && Person.WaitCount <= 5 &&
		(Person.WaitCount >= 1 || RandUnit() < 0.4f))
	{
		const float PlayerSpeed = std::fabs(Player.Speed);
		bool bBlocked = false;
		if (Player.bPresent && PlayerSpeed > 1.f)
		{
			// The clearance grows with the player's speed by two seconds of travel: at 10 it is
			// 2000 + 1200 = 3200 cm.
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
	PlacePersonOnChain(Person, Chosen / 2, (Chosen % 2) == 0);
	// Marks the walker for cars and PersonAhead until TickPeople finds it within 40 cm of its
	// target on the far side.
	Person.bCrossing = bCross;
}

// Distance to the nearest crossing person in a 150 cm strip to either side of the path, or NoGap.
// The reach grows with the square of the speed: at 10 it is 420 + 600 = 1020 cm.
float FCityTraffic::PersonAhead(const FVector& Location, float YawDegrees, float Speed) const
{
	if (Streets == nullptr || City == nullptr || std::fabs(Speed) < 0.05f)
	{
		return NoGap;
	}
	FVector2D H = HeadingOf(YawDegrees);
	if (Speed < 0.f)
	{
		// In reverse the path lies behind the vehicle, so the strip is turned round.
		H = FVector2D(-H.X, -H.Y);
	}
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

// ---------------------------------------------------------------------------
// Drawing and queries

void FCityTraffic::UpdateInstances(const FVector& Focus)
{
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
			// One sine drives the gait: the body tilts by up to 2.5 degrees either way and rises
			// by up to 4 cm twice per cycle.
			const float W = std::sin(Person.WalkPhase);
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
	// The signal meshes are rebuilt just when at least one head changed state, not each frame.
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
		// The stored direction is that of arriving traffic; the head has to face the other way,
		// towards the drivers.
		Directions.Add(FVector2D(-SignalHeads[B].Direction.X, -SignalHeads[B].Direction.Y));
		States.Add(ESignalState(LastSignalState[B]));
	}
	City->BuildSignalMeshes(Positions, Directions, States);
}

// Returns the first car whose box overlaps that of a vehicle at the given pose, or -1. A limit of
// 450 cm between the centres sorts out most cars before the finer test.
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
		// The limits depend on the angle between the two: 400 cm along and 172 across when
		// parallel, 300 both ways at right angles.
		if (std::fabs(DX * H.X + DY * H.Y) < 300.0 + 100.0 * E && std::fabs(DY * H.X - DX * H.Y) < 300.0 - 128.0 * E)
		{
			return J;
		}
	}
	return -1;
}

FVector FCityTraffic::CarLocation(int32 Index) const
{
	// An invalid index gives the origin, so check the index first where that could pass for a real
	// place.
	return Cars.IsValidIndex(Index) ? Cars[Index].Position : FVector(0.0, 0.0, 0.0);
}

void FCityTraffic::SetCarHold(int32 Index, float Seconds)
{
	if (Cars.IsValidIndex(Index))
	{
		// Replaces a running hold instead of adding to it; zero ends it. TickCars counts it down
		// and brakes the car to a stop meanwhile.
		Cars[Index].HoldTime = Seconds;
	}
}
