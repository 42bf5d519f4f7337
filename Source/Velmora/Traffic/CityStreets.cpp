/*
 * Builds an indexed street network from JSON and answers position, name and route queries on it.
 * Loading checks the street entries and counts their grid cells first, and only then fills the
 * stretches, links, per-node lists and grid, which all refer to each other by index. A position
 * found by FindNearestStretch is what NodeAhead and StretchName take, and the Previous array from
 * ShortestPaths is what BuildPath walks. The queries are const and write only to the caller's
 * outputs, so they rely on a load that has finished and succeeded.
 */
#include "Velmora/Traffic/CityStreets.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"

#include <cmath>
#include <limits>

namespace
{
	using FJsonArray = TArray<TSharedPtr<FJsonValue>>;

	// An index number of the file: the double truncated toward zero, or -1 when
	// the truncated value does not fit an int32 (every caller rejects -1).
	int32 ToIndex(double Value)
	{
		// The lower bound is one below the int32 minimum because truncation still brings
		// -2147483648.9 into range. Written as a negated test so that NaN also gives -1.
		if (!(Value > -2147483649.0 && Value < 2147483648.0))
		{
			return -1;
		}
		return static_cast<int32>(Value);  // conversion truncates toward zero
	}

	// The array held by a JSON value when it is an array of exactly Count values.
	const FJsonArray* ArrayOf(const TSharedPtr<FJsonValue>& Value, int32 Count)
	{
		if (!Value.IsValid() || Value->Type != EJson::Array)
		{
			return nullptr;
		}
		const FJsonArray& Items = Value->AsArray();
		// The pointer refers into the JSON value, so it is usable only while the parsed document
		// lives.
		return Items.Num() == Count ? &Items : nullptr;
	}

	// Index is not checked; callers pass arrays whose exact length ArrayOf has confirmed. A
	// missing item counts as 0.
	double NumberAt(const FJsonArray& Items, int32 Index)
	{
		const TSharedPtr<FJsonValue>& Item = Items[Index];
		return Item.IsValid() ? Item->AsNumber() : 0.0;
	}

	// Cell coordinate along one axis, or false when it lies outside int32.
	bool CellCoord(double Cm, int64& Out)
	{
		// Floor, not truncation, keeps cells equally wide across zero: 5999 cm is cell 0, 6000 is
		// cell 1 and -1 is cell -1.
		const double C = std::floor(Cm / FCityStreets::CellSize);
		if (!(C >= -2147483648.0 && C <= 2147483647.0))
		{
			return false;
		}
		Out = static_cast<int64>(C);
		return true;
	}

	// A node may be in the open list several times with different costs; ShortestPaths skips the
	// outdated entries when they come up.
	struct FOpenEntry
	{
		float Cost;
		int32 Node;
	};
}

bool FCityStreets::Load(const FString& FilePath, FString* OutWhy)
{
	*this = FCityStreets();
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *FilePath))
	{
		if (OutWhy != nullptr)
		{
			*OutWhy = TEXT("missing or unreadable");
		}
		return false;
	}
	return LoadFromString(Text, OutWhy);
}

bool FCityStreets::LoadFromString(const FString& Text, FString* OutWhy)
{
	*this = FCityStreets();
	// Silent: the caller may tell the user why.
	const auto Fail = [OutWhy](const FString& Why) {
		if (OutWhy != nullptr)
		{
			*OutWhy = Why;
		}
		// Returns false so that a refusal can be written as one return statement.
		return false;
	};

	TSharedPtr<FJsonObject> Root;
	const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Text);
	if (!FJsonSerializer::Deserialize(Reader, Root) || !Root.IsValid())
	{
		return Fail(TEXT("not a JSON object"));
	}

	const FJsonArray* NodeItems = nullptr;
	const FJsonArray* StreetItems = nullptr;
	const FJsonArray* NameItems = nullptr;
	// These three arrays are required; "lights" and "stop_signs" are optional and read later.
	if (!Root->TryGetArrayField(TEXT("nodes"), NodeItems) || !Root->TryGetArrayField(TEXT("streets"), StreetItems) ||
		!Root->TryGetArrayField(TEXT("names"), NameItems))
	{
		return Fail(TEXT("needs the arrays \"nodes\", \"streets\" and \"names\""));
	}

	Nodes.Reserve(NodeItems->Num());
	for (const TSharedPtr<FJsonValue>& Item : *NodeItems)
	{
		const FJsonArray* XYZ = ArrayOf(Item, 3);
		if (!XYZ)
		{
			// Every earlier item added one node, so the count is the bad item's index; it must be
			// read before the array is emptied. A bad node refuses the file, since skipping it
			// would shift the indices that streets use.
			const int32 Bad = Nodes.Num();
			Nodes.Empty();
			return Fail(FString::Printf(TEXT("node %d is not [x, y, z]"), Bad));
		}
		Nodes.Add(FVector(NumberAt(*XYZ, 0) * 100.0, NumberAt(*XYZ, 1) * 100.0, NumberAt(*XYZ, 2) * 100.0));
	}
	const int32 N = Nodes.Num();

	for (const TSharedPtr<FJsonValue>& Item : *NameItems)
	{
		// An invalid item still takes a place, so the later name indices stay right.
		Names.Add(Item.IsValid() ? Item->AsString() : FString());
	}
	// Index 0 is the fallback for streets with a bad name index, so it has to exist.
	if (Names.Num() == 0)
	{
		Names.Add(FString());
	}

	Links.SetNum(N);
	NodeStretches.SetNum(N);

	// The valid entries and the cells of their end nodes' bounding boxes. The
	// grid's entries are counted before any is made: a file that would need more
	// than the budget, or cells beyond int32, is refused whole rather than
	// dropping streets (which would shift every later stretch's index).
	struct FPending
	{
		FStreetStretch Stretch;
		int64 X0, X1, Y0, Y1;
	};
	TArray<FPending> Pending;
	int64 GridEntries = 0;
	int32 Entry = -1;
	for (const TSharedPtr<FJsonValue>& Item : *StreetItems)
	{
		// Counts skipped entries too, so a message gives the position in the file, not the index
		// of a stretch.
		++Entry;
		const FJsonArray* Fields = ArrayOf(Item, 5);
		if (!Fields)
		{
			continue;
		}
		const int32 A = ToIndex(NumberAt(*Fields, 0));
		const int32 B = ToIndex(NumberAt(*Fields, 1));
		if (A < 0 || A >= N || B < 0 || B >= N || A == B)
		{
			continue;
		}
		const FVector& PA = Nodes[A];
		const FVector& PB = Nodes[B];

		FPending& Added = Pending.AddDefaulted_GetRef();
		if (!CellCoord(std::fmin(PA.X, PB.X), Added.X0) || !CellCoord(std::fmax(PA.X, PB.X), Added.X1) ||
			!CellCoord(std::fmin(PA.Y, PB.Y), Added.Y0) || !CellCoord(std::fmax(PA.Y, PB.Y), Added.Y1))
		{
			*this = FCityStreets();
			return Fail(FString::Printf(TEXT("street entry %d reaches grid cells outside the integer range"), Entry));
		}
		// Either side alone may pass the budget (and the product overflow), so
		// the sides are checked before they are multiplied.
		const int64 Columns = Added.X1 - Added.X0 + 1;
		// Both end cells count, hence the + 1. Nodes at (1000, 1000) and (13000, 5000) span
		// columns 0 to 2 and row 0, which makes 3 entries.
		const int64 Rows = Added.Y1 - Added.Y0 + 1;
		// The running total grows inside the condition, and only when both sides have passed their
		// own test.
		if (Columns > MaxGridEntries || Rows > MaxGridEntries ||
			(GridEntries += Columns * Rows) > MaxGridEntries)
		{
			*this = FCityStreets();
			return Fail(FString::Printf(
				TEXT("the street grid would need more than %lld cell entries (street entry %d passes the budget)"),
				static_cast<long long>(MaxGridEntries), Entry));
		}

		FStreetStretch& Stretch = Added.Stretch;
		Stretch.A = A;
		Stretch.B = B;
		Stretch.HalfWidth = static_cast<float>(NumberAt(*Fields, 2) * 100.0);
		const int32 Name = ToIndex(NumberAt(*Fields, 3));
		Stretch.Name = (Name < 0 || Name >= Names.Num()) ? 0 : Name;
		Stretch.TwoWay = NumberAt(*Fields, 4) != 0.0;
		const double DX = PB.X - PA.X;
		const double DY = PB.Y - PA.Y;
		// Height is left out. Two nodes at the same spot give length 0, which FindNearestStretch
		// has to allow for.
		Stretch.Length = static_cast<float>(std::sqrt(DX * DX + DY * DY));
	}

	Stretches.Reserve(Pending.Num());
	for (const FPending& Each : Pending)
	{
		const FStreetStretch& Stretch = Each.Stretch;
		// Taken before the Add, so it is the new stretch's own index, shared by links, node lists
		// and grid.
		const int32 S = Stretches.Num();
		Stretches.Add(Stretch);

		Links[Stretch.A].Add(FStreetLink{Stretch.B, S, Stretch.Length});
		if (Stretch.TwoWay)
		{
			Links[Stretch.B].Add(FStreetLink{Stretch.A, S, Stretch.Length});
		}
		// Listed at both ends even when one-way, unlike Links, so Degree and the name queries see
		// every street at a node.
		NodeStretches[Stretch.A].Add(S);
		NodeStretches[Stretch.B].Add(S);

		// Fills the whole bounding box, so a diagonal stretch is also listed in cells it does not
		// cross. That adds candidates but misses none.
		for (int64 X = Each.X0; X <= Each.X1; ++X)
		{
			for (int64 Y = Each.Y0; Y <= Each.Y1; ++Y)
			{
				Grid.FindOrAdd(FIntPoint(static_cast<int32>(X), static_cast<int32>(Y))).Add(S);
			}
		}
	}

	SignalGroup.Init(-1, N);

	const FJsonArray* LightItems = nullptr;
	if (Root->TryGetArrayField(TEXT("lights"), LightItems))
	{
		for (const TSharedPtr<FJsonValue>& Item : *LightItems)
		{
			const FJsonArray* Pair = ArrayOf(Item, 2);
			if (!Pair)
			{
				continue;
			}
			const int32 Node = ToIndex(NumberAt(*Pair, 0));
			const int32 Group = ToIndex(NumberAt(*Pair, 1));
			if (Node < 0 || Node >= N || Group < 0 || Group > 4095)
			{
				continue;
			}
			// If a node is listed twice, the later group replaces the earlier one.
			SignalGroup[Node] = Group;
		}
	}

	const FJsonArray* StopItems = nullptr;
	if (Root->TryGetArrayField(TEXT("stop_signs"), StopItems))
	{
		for (const TSharedPtr<FJsonValue>& Item : *StopItems)
		{
			const FJsonArray* Pair = ArrayOf(Item, 2);
			if (!Pair)
			{
				continue;
			}
			const int32 Node = ToIndex(NumberAt(*Pair, 0));
			const int32 From = ToIndex(NumberAt(*Pair, 1));
			if (Node < 0 || Node >= N || From < 0 || From >= N)
			{
				continue;
			}
			StopSigns.Add(TPair<int32, int32>(Node, From));
		}
	}

	// Lights and stop signs alone do not make a network: without a single valid stretch the load
	// reports failure.
	return Stretches.Num() > 0 || Fail(TEXT("no valid street entry"));
}

int32 FCityStreets::Degree(int32 Node) const
{
	return (Node >= 0 && Node < NodeStretches.Num()) ? NodeStretches[Node].Num() : 0;
}

const TArray<int32>& FCityStreets::StretchesAt(int32 Node) const
{
	return NodeStretches[Node];
}

bool FCityStreets::FindNearestStretch(const FVector& Point, FStreetPos& OutPos) const
{
	// The point's cell may lie outside int32 when the point is far away; no
	// stretch cell does, so only the int32 part of the 3 x 3 block matters.
	const double FX = std::floor(Point.X / CellSize);
	const double FY = std::floor(Point.Y / CellSize);
	// One cell wider than int32 on each side, because a point just outside still has neighbours
	// inside. NaN fails the test too.
	if (!(FX >= -2147483649.0 && FX <= 2147483648.0 && FY >= -2147483649.0 && FY <= 2147483648.0))
	{
		return false;
	}
	const int64 CX = static_cast<int64>(FX);
	const int64 CY = static_cast<int64>(FY);
	constexpr int64 MinCell = std::numeric_limits<int32>::min();
	constexpr int64 MaxCell = std::numeric_limits<int32>::max();

	bool bTaken = false;
	double BestRank = 0.0;
	for (int64 X = CX - 1; X <= CX + 1; ++X)
	{
		if (X < MinCell || X > MaxCell)
		{
			continue;
		}
		for (int64 Y = CY - 1; Y <= CY + 1; ++Y)
		{
			if (Y < MinCell || Y > MaxCell)
			{
				continue;
			}
			const TArray<int32>* Cell = Grid.Find(FIntPoint(static_cast<int32>(X), static_cast<int32>(Y)));
			if (!Cell)
			{
				continue;
			}
			// A stretch can turn up in several of the nine cells; measuring it again gives the
			// same rank and changes nothing.
			for (const int32 S : *Cell)
			{
				const FStreetStretch& Stretch = Stretches[S];
				const FVector& PA = Nodes[Stretch.A];
				const FVector& PB = Nodes[Stretch.B];
				const double L = Stretch.Length;
				double T = 0.0;
				if (L > 0.0)
				{
					// Projects the point onto the line and clamps to the ends. With A at (0, 0), B
					// at (1000, 0) and the point at (250, 300), T is 250000 / 1000000 = 0.25 and
					// the distance is 300.
					T = ((Point.X - PA.X) * (PB.X - PA.X) + (Point.Y - PA.Y) * (PB.Y - PA.Y)) / (L * L);
					T = T < 0.0 ? 0.0 : (T > 1.0 ? 1.0 : T);
				}
				const double QX = PA.X + T * (PB.X - PA.X);
				const double QY = PA.Y + T * (PB.Y - PA.Y);
				const double D = std::sqrt((Point.X - QX) * (Point.X - QX) + (Point.Y - QY) * (Point.Y - QY));
				// Measured from the kerb and negative inside the street, so a wide street 900 away
				// with half width 800 (rank 100) beats a narrow one 500 away with half width 300
				// (rank 200).
				const double Rank = D - Stretch.HalfWidth;
				if (!bTaken || Rank < BestRank)
				{
					bTaken = true;
					BestRank = Rank;
					OutPos.Stretch = S;
					OutPos.T = static_cast<float>(T);
					OutPos.Distance = static_cast<float>(D);
					OutPos.Location = FVector(QX, QY, PA.Z + T * (PB.Z - PA.Z));
				}
			}
		}
	}
	return bTaken;
}

int32 FCityStreets::NodeAhead(const FStreetPos& Pos, float YawDegrees) const
{
	if (Pos.Stretch < 0 || Pos.Stretch >= Stretches.Num())
	{
		return -1;
	}
	const FStreetStretch& Stretch = Stretches[Pos.Stretch];
	const double Yaw = static_cast<double>(YawDegrees) * 3.14159265358979323846 / 180.0;
	const FVector& PA = Nodes[Stretch.A];
	const FVector& PB = Nodes[Stretch.B];
	const double Dot = std::cos(Yaw) * (PB.X - PA.X) + std::sin(Yaw) * (PB.Y - PA.Y);
	// Only the heading decides. TwoWay is not consulted, so node A can be returned for a one-way
	// stretch as well.
	return Dot >= 0.0 ? Stretch.B : Stretch.A;
}

namespace
{
	// Gives the name queries a lasting empty string to return by reference.
	const FString NoName;
}

const FString& FCityStreets::StretchName(const FStreetPos& Pos) const
{
	if (!Stretches.IsValidIndex(Pos.Stretch) || !Names.IsValidIndex(Stretches[Pos.Stretch].Name))
	{
		return NoName;
	}
	return Names[Stretches[Pos.Stretch].Name];
}

const FString& FCityStreets::StreetNameBetween(int32 NodeA, int32 NodeB) const
{
	if (NodeA < 0 || NodeA >= NodeStretches.Num())
	{
		return NoName;
	}
	// Searching one end is enough, as each stretch is listed at both. If several join the two
	// nodes, the lowest index gives the name; an invalid NodeB simply matches nothing.
	for (const int32 S : NodeStretches[NodeA])
	{
		const FStreetStretch& Stretch = Stretches[S];
		if ((Stretch.A == NodeA && Stretch.B == NodeB) || (Stretch.B == NodeA && Stretch.A == NodeB))
		{
			return Names[Stretch.Name];
		}
	}
	return NoName;
}

void FCityStreets::NamesAtNode(int32 Node, TArray<FString>& OutNames) const
{
	// Cleared before the node is checked, so an invalid node leaves an empty list and not old
	// names.
	OutNames.Reset();
	if (Node < 0 || Node >= NodeStretches.Num())
	{
		return;
	}
	for (const int32 S : NodeStretches[Node])
	{
		const FString& Name = Names[Stretches[S].Name];
		if (Name.IsEmpty())
		{
			continue;
		}
		bool bSeen = false;
		for (const FString& Listed : OutNames)
		{
			// Letter case is ignored for A-Z only; Greek and accented letters compare exactly.
			if (Listed.Equals(Name, ESearchCase::IgnoreCase))
			{
				bSeen = true;
				break;
			}
		}
		if (!bSeen)
		{
			OutNames.Add(Name);
		}
	}
}

void FCityStreets::ShortestPaths(int32 Start, TArray<float>& Distances, TArray<int32>& Previous) const
{
	const int32 N = Nodes.Num();
	// Both outputs are sized and filled before Start is checked, so a bad start reads as "nothing
	// reached".
	Distances.Init(FCityStreets::Unreached, N);
	Previous.Init(-1, N);
	if (Start < 0 || Start >= N)
	{
		return;
	}

	TArray<FOpenEntry> Open;
	Open.Add(FOpenEntry{0.f, Start});
	Distances[Start] = 0.f;
	float* Dist = Distances.GetData();
	int32* Prev = Previous.GetData();
	while (Open.Num() > 0)
	{
		// The scan runs over raw entries: it is the whole cost of a search.
		const FOpenEntry* Entries = Open.GetData();
		// Count and pointer are fetched anew each round, because adding entries below may move the
		// storage.
		const int32 Count = Open.Num();
		int32 Best = 0;
		float BestCost = Entries[0].Cost;
		for (int32 i = 1; i < Count; ++i)
		{
			if (Entries[i].Cost < BestCost)
			{
				Best = i;
				BestCost = Entries[i].Cost;
			}
		}
		const FOpenEntry Entry = Entries[Best];
		// Filling the gap with the last entry is cheap, and order does not matter since each round
		// scans the whole list.
		Open.RemoveAtSwap(Best, 1, false);

		// Skips an outdated entry: if a node was queued at 500 and then at 300, the 300 is handled
		// first and the 500 is dropped here.
		if (Entry.Cost > Dist[Entry.Node])
		{
			continue;
		}
		for (const FStreetLink& Link : Links[Entry.Node])
		{
			const float Cost = Entry.Cost + Link.Length;
			if (Cost < Dist[Link.To])
			{
				Dist[Link.To] = Cost;
				Prev[Link.To] = Entry.Node;
				Open.Add(FOpenEntry{Cost, Link.To});
			}
		}
	}
}

// With Previous {-1, 0, 1} and End 2 the walk collects 2, 1, 0 and returns 0, 1, 2. An unreached
// End gives a path of just itself, so check its distance first; an invalid End gives an empty
// path.
TArray<int32> FCityStreets::BuildPath(const TArray<int32>& Previous, int32 End)
{
	TArray<int32> Path;
	const int32 Count = Previous.Num();
	int32 Node = End;
	int32 Steps = 0;
	// The step limit ends the walk even if Previous contains a loop.
	while (Node >= 0 && Node < Count && Steps <= Count)
	{
		Path.Add(Node);
		Node = Previous[Node];
		++Steps;
	}
	// The walk ran from End back to the start.
	Path.Reverse();
	return Path;
}
