// Traffic set-up: the part of the network cars may use, the walking chains and
// their sidewalks, the heads of the traffic lights and stop signs, and the
// places along a chain or before a node that walkers and signals stand at.
#include "Velmora/Traffic/CityTrafficPrivate.h"

#include "Engine/Core/Log.h"
#include "Engine/Core/MathUtility.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/VelmoraMath.h"

// Clears the state first, so a call that returns early leaves Streets and City null and the
// traffic empty. Of the passes after that, BuildChains must run before FindSidewalks, which reads
// the mean widths and ChainEnds that it fills.
void FCityTraffic::Init(const FCityStreets* InStreets, ACityModel* InCity)
{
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
	bRefill = true;

	if (InStreets == nullptr || InCity == nullptr || InStreets->Stretches.Num() == 0 ||
		InCity->InstanceCapacity(true) < 1)
	{
		return;
	}

	Streets = InStreets;
	City = InCity;
	// One entry per stretch and per node, where -1 means no car and no holder.
	FirstCarOnStretch.Init(-1, Streets->Stretches.Num());
	JunctionHolder.Init(-1, Streets->Nodes.Num());
	JunctionHoldTime.Init(0.f, Streets->Nodes.Num());

	FindMainNetwork();
	BuildChains();
	FindSidewalks();
	BuildSignalHeads();

	// The first number counts walking chains, each of which may join several stretches.
	UE_LOG(LogTemp, Display, TEXT("Velmora traffic on %d stretches of street, with %d lights and stop signs"),
		WalkChains.Num(), SignalHeads.Num());
}

// Cars need nodes that can all reach one another along the links' directions. For a seed, these
// are the nodes it can reach that can also reach it. The largest such set found from up to 12
// seeds becomes MainNetwork.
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
	// Once a set holds half of the nodes, no other can be larger, so the search stops. With no
	// nodes the loop never runs.
	for (int32 Attempt = 0; Attempt < 12 && 2 * Best < N; ++Attempt)
	{
		// Takes the middle of each of 12 equal bands of indices: 240 nodes give seeds 10, 30 and
		// so on up to 230. The 64-bit product cannot overflow, and 23/24 of N stays below N.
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

		// The same search over the reversed links finds the nodes that can reach the seed.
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

// Puts every stretch into exactly one chain. The first pass starts only at junctions and dead
// ends, because a start at a degree-2 node would cut a chain in the middle.
void FCityTraffic::BuildChains()
{
	const int32 StretchCount = Streets->Stretches.Num();
	TArray<bool> Used;
	Used.Init(false, StretchCount);
	ChainEnds.SetNum(Streets->Nodes.Num());

	for (int32 S = 0; S < StretchCount; ++S)
	{
		const FStreetStretch& Stretch = Streets->Stretches[S];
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

// Follows the street from StartNode through degree-2 nodes up to a junction, a dead end, a used
// stretch or its own start. Nodes and CumulativeLength grow together: stretches of 3000 and 2000
// give 0, 3000 and 5000.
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
		// Weighted by length: 1000 at half width 300 and 3000 at 500 average to 450.
		WidthSum += S.HalfWidth * S.Length;
		Chain.Nodes.Add(Next);
		Chain.CumulativeLength.Add(Chain.Length);
		Current = Next;

		// The second test closes a ring, whose nodes may all have degree 2.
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
		if (++Steps >= 4000)
		{
			break;
		}
	}

	Chain.MeanHalfWidth = Chain.Length > 0.f ? WidthSum / Chain.Length : 300.f;
	// An end is stored as twice the chain index, plus one for the last node, so chain 7 has ends
	// 14 and 15, and End / 2 gives the chain back. A ring lists both at one node.
	ChainEnds[Chain.Nodes[0]].Add(2 * ChainIndex);
	ChainEnds[Chain.Nodes.Last()].Add(2 * ChainIndex + 1);
}

// Distance to keep from Node so as to clear the widest other chain ending there: half widths of
// 400 and 650 give 820. It is 0 where no other chain ends, and a ring does not count itself.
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
	// Side is relative to the walker's heading, while the flags are relative to the chain's, so
	// walking backward swaps them.
	const int32 ChainSide = bInForward ? Side : -Side;
	return ChainSide == 1 ? WalkChains[Chain].bSidewalkRight : WalkChains[Chain].bSidewalkLeft;
}

// S is measured from the end the walker set out from. Direction is input as well as output: if the
// segment has no usable direction, the caller's value stays and is used for the offset, so it must
// be set beforehand.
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
	// Stops at the last segment at the latest, so K + 1 is valid for any D. With lengths 0, 3000
	// and 5000, D = 4000 gives K = 1 and F = 0.5.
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
		U = FVector2D(-U.X, -U.Y);
	}
	if (IsUsableDirection(U))
	{
		Direction = U;
	}

	// The offset is Direction turned by 90 degrees: heading (1, 0) on side 1 shifts towards +Y.
	// Walking backward therefore puts the same side across the street, as HasSidewalk expects.
	const double Offset = double(Chain.MeanHalfWidth + 170.f) * double(Side);
	return FVector(P0.X + (P1.X - P0.X) * F - Offset * Direction.Y,
		P0.Y + (P1.Y - P0.Y) * F + Offset * Direction.X,
		P0.Z + (P1.Z - P0.Z) * F);
}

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
		// Capping each setback at 45% keeps the margins of a short chain from growing with the
		// junction. A length of 2000 with setbacks of 820 gives Start 1120 and End 880, which
		// leaves only the middle to test.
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
				// A hit is a point on the roadway of the nearest stretch, at least 30 inside its
				// edge. A failed lookup is no hit.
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
			// At most a fifth of the samples may hit: 2 of 10 pass, 3 of 10 do not, and a single
			// sample must miss.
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

// Places a head on each approach from which traffic can reach a light junction or a stop sign.
// Each light group also takes the direction of its widest approach as its axis; the first one wins
// a tie.
void FCityTraffic::BuildSignalHeads()
{
	const int32 N = Streets->Nodes.Num();
	int32 Largest = -1;
	for (int32 Node = 0; Node < N; ++Node)
	{
		Largest = FMath::Max(Largest, Streets->SignalGroup[Node]);
	}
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
				if (!Streets->StopSigns.Contains(TPair<int32, int32>(Node, Other)))
				{
					continue;
				}
			}
			else if (Streets->SignalGroup[Other] == Group)
			{
				continue;  // a stretch inside one light junction
			}

			const FVector2D Dir = HorizontalUnit(Streets->Nodes[Other], Streets->Nodes[Node]);
			if (!IsUsableDirection(Dir))
			{
				continue;
			}
			if (Group != -1 && Stretch.HalfWidth > GroupWidth[Group])
			{
				GroupWidth[Group] = Stretch.HalfWidth;
				GroupAxis[Group] = Dir;
			}
			// A one-way stretch runs from A to B, so only its B end gets a head.
			if (Stretch.TwoWay || Stretch.B == Node)
			{
				FVector2D HeadDir = Dir;
				float HeadWidth = Stretch.HalfWidth;
				// HeadDir and HeadWidth may change on the way back through bends and then fit the
				// spot where the head stands, while Head.Direction keeps the heading at the node.
				const FVector P = PointBeforeNode(Node, Other, 800.f, HeadDir, HeadWidth);
				FSignalHead& Head = SignalHeads.AddDefaulted_GetRef();
				Head.Direction = Dir;
				Head.Group = Group;
				const double Out = double(HeadWidth) + 80.0;
				Head.Position = FVector(P.X - Out * HeadDir.Y, P.Y + Out * HeadDir.X, P.Z);
			}
		}
	}
	LastSignalState.Init(255, SignalHeads.Num());
}

// Goes back from Node towards From, and on through degree-2 nodes, until Distance is used up. With
// 800 asked and a first stretch of 300, the point lies 500 into the next one. Direction and
// HalfWidth end up as those of the stretch reached.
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
				// Before a junction or dead end, the point stays in the half of the stretch nearer
				// Node: 800 asked on a length of 1000 gives 500.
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
		// Both stretches at From lead back to Node, so there is nowhere further to go.
		if (Next == -1)
		{
			return R;
		}
		Distance -= Len;
		// Bounds the walk where short stretches form a ring.
		if (++Step >= 40)
		{
			return Streets->Nodes[Next];
		}
		Node = From;
		From = Next;
	}
}
