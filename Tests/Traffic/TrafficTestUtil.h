#pragma once

// Helpers for the traffic tests: small street networks written as street-file
// text, a city model with traffic kinds but no city files, and hand placement
// of cars and walkers.

#include "Velmora/Traffic/CityTraffic.h"
#include "Velmora/Traffic/CityStreets.h"
#include "Velmora/City/CityModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace TrafficTest
{
	// A city model with six car kinds (240 cars) and PersonKinds person kinds
	// (40 people each), built from one-triangle templates with no city files.
	// Owns whatever the model needs to live.
	class FTestCity
	{
	public:
		explicit FTestCity(int32 PersonKinds = 0, bool bCarKinds = true);
		~FTestCity();
		FTestCity(const FTestCity&) = delete;
		FTestCity& operator=(const FTestCity&) = delete;

		ACityModel* Model() const { return City; }

		// How often the signal mesh was rebuilt with at least one head, and
		// whether it is shown.
		int32 SignalRebuilds() const;
		bool LampsVisible() const;
		// Positions of the signal mesh's vertices in the given colour.
		TArray<FVector> LampVertices(uint8 R, uint8 G, uint8 B) const;
		// The pose that the model holds for car or person instance Object.
		FTransform InstanceOf(bool bCars, int32 Object) const;

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
		ACityModel* City = nullptr;
	};

	// Loads a street network from its JSON text; fails the test when it does not load.
	inline void LoadStreets(FCityStreets& Streets, const std::string& Json)
	{
		ASSERT_TRUE(Streets.LoadFromString(FString(Json))) << Json;
	}

	// A four-way junction: centre node 0, two-way arms of ArmMetres to dead ends
	// at 1 north, 2 east, 3 south, 4 west. Stretch k joins node 0 to node k + 1
	// (A = 0). Half-widths in metres: north-south NS, east-west EW. Extra JSON
	// keys ("lights", "stop_signs") are appended.
	inline std::string CrossJson(int ArmMetres = 200, const std::string& Extra = "", const std::string& NS = "4",
		const std::string& EW = "3")
	{
		const std::string A = std::to_string(ArmMetres);
		return "{\"names\":[\"\",\"North Road\",\"East Road\"],"
			   "\"nodes\":[[0,0,0],[" + A + ",0,0],[0," + A + ",0],[-" + A + ",0,0],[0,-" + A + ",0]],"
			   "\"streets\":[[0,1," + NS + ",1,1],[0,2," + EW + ",2,1],[0,3," + NS + ",1,1],[0,4," + EW + ",2,1]]" +
			(Extra.empty() ? "" : "," + Extra) + "}";
	}

	inline FPlayerCarState NoPlayer()
	{
		return FPlayerCarState();
	}

	inline FPlayerCarState PlayerAt(const FVector& Position, float Yaw, float SpeedMetres, bool bRideAlong = false)
	{
		FPlayerCarState Player;
		Player.Position = Position;
		Player.Yaw = Yaw;
		Player.Speed = SpeedMetres;
		Player.bPresent = true;
		Player.bRideAlong = bRideAlong;
		return Player;
	}

	// Puts car Index (the array grows as needed) on a stretch at a distance
	// from the end it entered at, jumps it to its lane pose and looks ahead.
	inline FTrafficCar& PlaceCar(FCityTraffic& Traffic, int32 Index, int32 Stretch, bool bForward, float Distance,
		float Speed = 0.f)
	{
		while (Traffic.Cars.Num() <= Index)
		{
			Traffic.Cars.AddDefaulted();
		}
		FTrafficCar& Car = Traffic.Cars[Index];
		Car = FTrafficCar();
		Car.Stretch = Stretch;
		Car.bForward = bForward;
		Car.Distance = Distance;
		Car.HalfWidth = Traffic.Streets->Stretches[Stretch].HalfWidth;
		Car.Speed = Speed;
		Car.SpeedFactor = 1.f;
		Traffic.UpdateCarPose(Car, 0.f);
		Traffic.LookAhead(Car);
		return Car;
	}

	inline double Horizontal(const FVector& A, const FVector& B)
	{
		const double DX = A.X - B.X;
		const double DY = A.Y - B.Y;
		return std::sqrt(DX * DX + DY * DY);
	}
}
