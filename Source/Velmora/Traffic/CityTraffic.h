#pragma once

// The traffic of the city: cars and pedestrians moving on the street network
// around a focus point, junction admission, traffic lights and stop signs.
// Nothing here is an actor: cars and walkers are plain records, drawn each
// frame as instances of the city model's car and person kinds.
//
// Units: centimetres, seconds, degrees; x north, y east, z up. Speeds are cm/s
// except the player car's, which traffic receives in m/s.

#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Array.h"
#include "Engine/Core/Vector.h"
#include "Engine/Core/Transform.h"
#include "Velmora/City/CityModel.h"

struct FCityStreets;
class ACityModel;

// The player's own car as traffic sees it, built every frame by the camera.
struct FPlayerCarState
{
	FVector Position = FVector(0.0, 0.0, 0.0);  // cm
	float Yaw = 0.f;                            // degrees; heading (cos, sin)
	float Speed = 0.f;                          // m/s
	bool bPresent = false;                      // a player car is on the streets
	bool bRideAlong = false;                    // it follows its loop and ignores traffic
};

// One simulated car. Stretch -1 means inactive: not drawn, waiting to be placed.
struct FTrafficCar
{
	int32 Stretch = -1;
	int32 HeldJunction = -1;      // unsignalled junction this car has been admitted to
	int32 NextJunction = -1;      // next node of degree 3+ within the look-ahead
	int32 ApproachFrom = -1;      // node before NextJunction on the path
	int32 LastJunction = -1;      // last node of degree 3+ passed
	int32 PlannedLink = -1;       // index into Links[PlannedJunction]
	int32 PlannedJunction = -1;   // junction PlannedLink was chosen for; -1 = no plan
	int32 NextOnStretch = -1;     // next car in this frame's list of the same stretch
	int32 BlockingCar = -1;       // crossing car limiting this one this frame
	bool bForward = true;         // drives from the stretch's A to its B
	bool bPlaced = false;         // pose set since placement (else the next pose jumps)
	bool bPastJunction = false;   // has reached the node of HeldJunction
	float Distance = 0.f;         // cm along the stretch from the end it entered at
	float Speed = 0.f;            // cm/s, never negative
	float SpeedFactor = 1.f;      // own factor on the top speed
	float HoldTime = 0.f;         // s; stands still while above 0
	float StoppedTime = 0.f;      // s nearly stopped close before NextJunction
	float JunctionWait = 0.f;     // s refused within 18 m of NextJunction
	float DistancePastJunction = 0.f;
	float DistanceToJunction = 0.f;
	float HalfWidth = 0.f;        // of the current stretch
	float Yaw = 0.f;              // smoothed heading, not wrapped
	float StuckTime = 0.f;
	float Cooldown = 0.f;         // s; no unsignalled junction admission while above 0
	float DeadlockTime = 0.f;
	FVector Position = FVector(0.0, 0.0, 0.0);
	FVector2D Heading = FVector2D(1.0, 0.0);
};

// One pedestrian. Chain -1 means inactive.
struct FTrafficPerson
{
	int32 Chain = -1;
	int32 Side = 1;               // +1 right of the walking direction, -1 left
	int32 WaitCount = 0;          // consecutive waits at the current crossing
	bool bForward = true;         // walks from the chain's first node to its last
	bool bCrossing = false;
	float S = 0.f;                // cm from the node it left
	float EndS = 0.f;             // S at which it leaves the chain
	float Speed = 130.f;          // cm/s
	float WalkPhase = 0.f;
	float WaitTime = 0.f;         // s left to stand before trying to cross again
	float Yaw = 0.f;
	FVector Position = FVector(0.0, 0.0, 0.0);
	FVector Target = FVector(0.0, 0.0, 0.0);
};

// A run of stretches between two nodes whose degree is not 2, joined through
// the degree-2 nodes between them. Pedestrians walk along it.
struct FWalkChain
{
	TArray<int32> Nodes;
	TArray<float> CumulativeLength;  // one per node, from the first node
	float Length = 0.f;
	float MeanHalfWidth = 0.f;       // length-weighted; 300 when Length is 0
	bool bSidewalkLeft = true;       // side -1 of the chain's direction is walkable
	bool bSidewalkRight = true;      // side +1
};

// One traffic light or stop sign for one approach to a node.
struct FSignalHead
{
	FVector Position = FVector(0.0, 0.0, 0.0);   // foot of the pole
	FVector2D Direction = FVector2D(0.0, 0.0);   // travel direction of the controlled traffic
	int32 Group = -1;                            // light group; -1 = stop sign
};

struct FCityTraffic
{
	const FCityStreets* Streets = nullptr;
	ACityModel* City = nullptr;
	TArray<FTrafficCar> Cars;
	TArray<FTrafficPerson> People;
	TArray<FWalkChain> WalkChains;
	TArray<TArray<int32>> ChainEnds;      // per node: 2c = first node of chain c, 2c+1 its last
	TArray<bool> MainNetwork;             // per node
	TArray<int32> FirstCarOnStretch;      // per stretch, this frame
	TArray<int32> OccupiedStretches;      // stretches whose FirstCarOnStretch was set
	TArray<int32> JunctionHolder;         // per node, -1 = free
	TArray<float> JunctionHoldTime;       // per node
	TArray<FVector2D> GroupAxis;          // per signal group
	TArray<FSignalHead> SignalHeads;
	TArray<uint8> LastSignalState;        // per head; 255 = not drawn yet
	TArray<FTransform> InstanceTransforms;
	FVector LastFocus = FVector(0.0, 0.0, 0.0);
	float Clock = 0.f;
	float LastRadius = 0.f;
	bool bRefill = true;

	// ---- Set-up (CityTrafficSetup.cpp)
	// Leaves traffic idle unless both are given, the network has a stretch
	// and the model has room for at least one car.
	void Init(const FCityStreets* InStreets, ACityModel* InCity);
	bool IsRunning() const { return Streets != nullptr && City != nullptr; }

	FVector PersonLocation(int32 Chain, int32 Side, bool bForward, float S, FVector2D& Direction) const;
	float JunctionSetback(int32 Node, int32 Chain) const;
	bool HasSidewalk(int32 Chain, bool bForward, int32 Side) const;

	void FindMainNetwork();
	void BuildChains();
	void BuildChain(int32 StartNode, int32 Stretch, TArray<bool>& Used);
	void FindSidewalks();
	void BuildSignalHeads();
	FVector PointBeforeNode(int32 Node, int32 From, float Distance, FVector2D& Direction, float& HalfWidth) const;

	// ---- The frame and the cars (CityTrafficCars.cpp)
	void Tick(float DeltaTime, const FVector& Focus, float Radius, const FPlayerCarState& Player);
	void TickCars(float DeltaTime, const FVector& Focus, float Radius, const FPlayerCarState& Player);
	void SpawnCar(FTrafficCar& Car, const FVector& Focus, float Radius, const FPlayerCarState& Player, bool bInRefill);

	// ---- Routes and poses (CityTrafficRoutes.cpp)
	void LookAhead(FTrafficCar& Car) const;
	float GapAhead(int32 CarIndex) const;
	void AdvanceCar(FTrafficCar& Car, const FVector& Focus, float Radius);
	int32 ChooseLink(int32 Node, int32 From, const FVector& Focus, float Radius) const;
	bool IsLaneBlocked(const FVector& Point, const FVector2D& Direction, int32 IgnoreCar) const;
	void UpdateCarPose(FTrafficCar& Car, float DeltaTime) const;

	// ---- Junctions and signals (CityTrafficJunctions.cpp)
	bool CanEnterJunction(int32 CarIndex, const FPlayerCarState& Player);
	bool IsExitFree(int32 CarIndex) const;
	ESignalState SignalState(int32 Group, const FVector2D& Direction) const;
	void ReleaseJunction(FTrafficCar& Car);

	// ---- Pedestrians (CityTrafficPeople.cpp)
	void TickPeople(float DeltaTime, const FVector& Focus, float Radius, const FPlayerCarState& Player);
	void SpawnPerson(FTrafficPerson& Person, const FVector& Focus, float Radius, const FPlayerCarState& Player, bool bInRefill);
	void PlacePersonOnChain(FTrafficPerson& Person, int32 Chain, bool bInForward) const;
	void ChooseNextChain(FTrafficPerson& Person, const FPlayerCarState& Player);
	float PersonAhead(const FVector& Location, float YawDegrees, float Speed) const;

	// ---- Drawing and the driving game's queries (CityTrafficDrawing.cpp)
	void UpdateInstances(const FVector& Focus);
	int32 FindCarAt(const FVector& Location, float YawDegrees) const;
	FVector CarLocation(int32 Index) const;
	void SetCarHold(int32 Index, float Seconds);

private:
	// ---- The frame and the cars (CityTrafficCars.cpp)
	// Look-ahead, then a link choice for a junction newly in view.
	void RefreshPlan(FTrafficCar& Car, const FVector& Focus, float Radius);
	// How far ahead in car i's own lane a point lies; 1e9 outside the corridor.
	float CorridorDistance(const FTrafficCar& Car, const FVector& Point) const;
	int32 IndexOf(const FTrafficCar& Car) const;

	// The steps of TickCars, in order, and the parts of one car's speed.
	void FitCarCount(float Radius);
	void ListCarsAndPlan(const FVector& Focus, float Radius);
	void UpdateSpeeds(float DeltaTime, const FVector& Focus, float Radius, const FPlayerCarState& Player);
	void MoveCars(float DeltaTime, const FVector& Focus, float Radius);
	void UpdateCarSpeed(int32 CarIndex, float DeltaTime, const FPlayerCarState& Player, const FVector2D& PlayerHeading);
	float CruiseSpeed(const FTrafficCar& Car, const FPlayerCarState& Player, const FVector2D& PlayerHeading) const;
	float GapWithBlockingCar(int32 CarIndex, float DeltaTime);
	float SpaceBeforeWalkers(const FTrafficCar& Car, float Space) const;
	float JunctionLimitedSpeed(int32 CarIndex, float Speed, float DeltaTime, const FPlayerCarState& Player);

	// Scratch of the speed step, kept between frames so that a steady frame
	// allocates nothing. Only a car within about 12 m can block another, so
	// the crossing-car search looks at the cars in the neighbouring cells of a
	// coarse grid instead of at all cars; cars placed anew during the step are
	// kept in a short list that every search also looks at.
	void BuildNearbyCars();
	int32 FindBlockingCar(int32 CarIndex, float& OutDistance) const;
	static int32 NearbyBucket(int32 CellX, int32 CellY);
	TArray<int32> NearbyHead;      // per bucket: first car, -1 = none
	TArray<int32> NearbyNext;      // per car: next car in its bucket
	TArray<int32> PlacedThisStep;  // cars placed anew in this frame's speed step
	TArray<FVector> CrossingWalkers;  // positions of the walkers crossing a street

	// ---- Routes and poses (CityTrafficRoutes.cpp)
	float LinkWeight(int32 Node, int32 From, int32 LinkIndex, const FVector& Focus, float Radius) const;
};
