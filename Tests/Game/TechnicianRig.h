#pragma once

// Fixtures for the technician game's tests: the camera pawn in the headless
// harness with a hand-made street network, a short driving loop and, when a
// test needs them, traffic cars and walkers placed by hand. The traffic is
// marked running without its simulation, so the cars and walkers stay where
// the test put them while the driving frame is called directly.

#include "CameraTestRig.h"

#include "Velmora/Interface/CityTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace TechnicianTest
{
	// Street-file text: names, nodes in metres [x, y, z], streets [a, b, half-width m, name, two-way].
	inline std::string NetworkJson(const std::string& Names, const std::string& Nodes, const std::string& Streets)
	{
		return "{\"names\":[" + Names + "],\"nodes\":[" + Nodes + "],\"streets\":[" + Streets + "]}";
	}

	class FTechnicianRig
	{
	public:
		explicit FTechnicianRig(const CameraTest::FRigOptions& Options = CameraTest::FRigOptions()) : Rig(Options) {}

		// Starts the harness with a hand-made city of the given street network.
		// No traffic, no landmarks, no player car mesh.
		void Start(const std::string& StreetsJson)
		{
			ASSERT_TRUE(Rig.Start());
			Rig.LoadHandMadeCity(500000.0, 500000.0);
			Camera = Rig.Camera;
			City = Rig.City;
			ASSERT_TRUE(Camera->Streets.LoadFromString(FString(StreetsJson))) << StreetsJson;
			Controller = Rig.World.GetPlayerController();
			ASSERT_NE(Controller, nullptr);
		}

		// The game's state while driving, without a call: the car at Position
		// heading Yaw, plenty of time, no destination.
		void Drive(const FVector& Position, float Yaw, float Speed = 0.f)
		{
			Camera->bTechnicianActive = true;
			Camera->bGameOver = false;
			Camera->CarPosition = Position;
			Camera->CarYaw = Camera->ChaseYaw = Yaw;
			Camera->CarSpeed = Speed;
			Camera->DestinationNode = -1;
			Camera->RouteNodes.Reset();
			Camera->TimeLeft = Camera->TimeLimit = 1000.f;
		}

		// One driving frame with the given gamepad inputs (no key held).
		void Frame(float Dt, float Throttle = 0.f, float Brake = 0.f, float Steer = 0.f)
		{
			Camera->PadThrottle = Throttle;
			Camera->PadBrake = Brake;
			Camera->PadSteer = Steer;
			Camera->TickDrive(Controller, Dt);
		}

		// Traffic counts as running (both pointers set) with no simulated objects.
		void RunTraffic()
		{
			Camera->Traffic.Streets = &Camera->Streets;
			Camera->Traffic.City = City;
		}

		int32 AddTrafficCar(const FVector& Position, float Yaw)
		{
			FTrafficCar Car;
			Car.Stretch = 0;
			Car.Position = Position;
			Car.Yaw = Yaw;
			return Camera->Traffic.Cars.Add(Car);
		}

		int32 AddCrossingWalker(const FVector& Position)
		{
			FTrafficPerson Person;
			Person.Chain = 0;
			Person.bCrossing = true;
			Person.Position = Position;
			return Camera->Traffic.People.Add(Person);
		}

		FString Text(int32 Id) const { return UiText(Id, Camera->bGreek ? 1 : 0); }

		CameraTest::FCameraRig Rig;
		ACityCamera* Camera = nullptr;
		ACityModel* City = nullptr;
		APlayerController* Controller = nullptr;
	};
} // namespace TechnicianTest
