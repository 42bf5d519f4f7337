#pragma once

// The street network of the city: nodes, the stretches of street between them,
// the directed links that traffic and route planning follow, traffic-light
// groups, stop signs and a 60 m grid for nearest-stretch look-ups. Loaded once
// from "City/Streets.json" and only read afterwards.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/Set.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Vector.h"

// One stretch of street between two nodes.
struct FStreetStretch
{
	int32 A = 0;            // first node; a one-way stretch is driven from A to B
	int32 B = 0;            // second node; never equal to A
	int32 Name = 0;         // index into FCityStreets::Names
	float HalfWidth = 0.f;  // centre line to kerb, cm
	float Length = 0.f;     // horizontal distance between the nodes, cm
	bool TwoWay = false;    // may be driven in both directions
};

// One directed link leaving a node.
struct FStreetLink
{
	int32 To = 0;        // the node the link leads to
	int32 Stretch = 0;   // the stretch it runs along
	float Length = 0.f;  // that stretch's Length, cm
};

// The answer of a nearest-stretch query. Callers start from the defaults; a
// query that finds nothing leaves the record as it was.
struct FStreetPos
{
	int32 Stretch = -1;       // index into Stretches
	float T = 0.f;            // 0 at node A, 1 at node B
	float Distance = 0.f;     // horizontal distance to the centre line, cm
	FVector Location = FVector(0.0, 0.0, 0.0);  // nearest point of the centre line, cm
};

struct FCityStreets
{
	// Side of the square grid cells of Grid, in cm.
	static constexpr double CellSize = 6000.0;
	// Largest number of (cell, stretch) entries the whole grid may hold. Every
	// valid stretch is kept, however long; but the entries are counted before any
	// is made, and a file that would need more than this (a few hundred MB of
	// grid) is refused whole rather than filling memory. The demo city needs a
	// few thousand.
	static constexpr int64 MaxGridEntries = 4000000;

	TArray<FVector> Nodes;                      // node positions, cm
	TArray<FStreetStretch> Stretches;           // valid "streets" entries in file order
	TArray<FString> Names;                      // street names; index 0 always exists after a load past the nodes
	TArray<TArray<FStreetLink>> Links;          // per node: leaving links, in ascending stretch order
	TArray<int32> SignalGroup;                  // per node: light group 0..4095, -1 = no light
	TSet<TPair<int32, int32>> StopSigns;        // (Key = node, Value = from-node): stop sign at node for traffic from from-node
	TMap<FIntPoint, TArray<int32>> Grid;        // 60 m cell -> stretches touching it, ascending
	TArray<TArray<int32>> NodeStretches;        // per node: stretches ending there, ascending

	// Empties the network and reads the street file. True when at least one
	// stretch was loaded. Nothing is logged; on false, OutWhy (when given) says
	// which step refused the file. A file whose grid would pass MaxGridEntries,
	// or whose stretches reach cells outside the int32 range, is refused whole.
	bool Load(const FString& FilePath, FString* OutWhy = nullptr);
	// The same from the file's text (what Load does once the file is read).
	bool LoadFromString(const FString& Text, FString* OutWhy = nullptr);

	// Number of stretches ending at the node (one-way ones included); 0 for an
	// invalid node.
	int32 Degree(int32 Node) const;
	// The stretches ending at the node. Node must be a valid index.
	const TArray<int32>& StretchesAt(int32 Node) const;

	// The stretch whose kerb line lies nearest the point, looking at the nine
	// grid cells around it. False with OutPos untouched when none is there.
	bool FindNearestStretch(const FVector& Point, FStreetPos& OutPos) const;
	// The end of Pos's stretch that lies ahead of the heading (B when across);
	// -1 when Pos holds no valid stretch.
	int32 NodeAhead(const FStreetPos& Pos, float YawDegrees) const;
	// Street name of Pos's stretch; empty for an invalid stretch. Both name
	// queries give the network's own string: the driving frame asks every frame.
	const FString& StretchName(const FStreetPos& Pos) const;
	// Name of a stretch joining the two nodes in either direction; empty if none.
	const FString& StreetNameBetween(int32 NodeA, int32 NodeB) const;
	// The distinct non-empty street names at the node (ASCII case ignored,
	// the first spelling met is kept).
	void NamesAtNode(int32 Node, TArray<FString>& OutNames) const;

	// The distance ShortestPaths gives an unreached node (the largest float).
	static constexpr float Unreached = 3.4028235e38f;
	// Dijkstra over Links from Start. Distances: cm, Unreached when
	// unreached; Previous: -1 for the start and unreached nodes.
	void ShortestPaths(int32 Start, TArray<float>& Distances, TArray<int32>& Previous) const;
	// Node list from the root of the shortest-path tree to End, both included.
	static TArray<int32> BuildPath(const TArray<int32>& Previous, int32 End);
};
