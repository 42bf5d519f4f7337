#pragma once

// A driver for the technician game that uses only what the player sees: the
// car where the chase camera shows it (position, heading, speed), the guide
// ribbon on the street (read back from the guide mesh the city model drew),
// the direction text and the traffic cars in front. It drives by holding and
// releasing the keyboard's W, S, A and D through a key sink, as a player's
// fingers would, so everything between the keys and the car is the game's own.
//
// Used by the technician tests (headless harness) and the driving benchmark
// (real window and renderer).

#include "Engine/Core/Array.h"
#include "Engine/Core/Vector.h"
#include "Engine/Framework/InputCore.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/City/CityModel.h"
#include "Velmora/Interface/CityTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

class FAutopilot
{
public:
	// Down true to press a key, false to release it.
	using FKeySink = std::function<void(const FKey& Key, bool bDown)>;

	explicit FAutopilot(FKeySink InSink) : Sink(std::move(InSink)) {}

	// Looks at the game as the frame left it and sets the keys for the next one.
	void Drive(const ACityCamera& Camera, float DeltaSeconds)
	{
		if (!Camera.bTechnicianActive || Camera.bGameOver)
		{
			SetKeys(false, false, 0);
			return;
		}
		ReadRibbon(Camera);
		if (Path.Num() < 2)
		{
			SetKeys(false, false, 0);
			return;
		}

		const FVector Car = Camera.CarPosition;
		const double Yaw = Camera.CarYaw * Pi / 180.0;
		const FVector Heading(std::cos(Yaw), std::sin(Yaw), 0.0);
		const float Speed = Camera.CarSpeed;

		// Where on the ribbon the car is: the nearest point of the next few segments.
		double BestDistance = 1e30;
		int32 BestSegment = Segment;
		double BestAlong = 0.0;
		for (int32 K = Segment; K < std::min(Segment + 4, Path.Num() - 1); ++K)
		{
			double Along = 0.0;
			const double D = DistanceToSegment(Car, Path[K], Path[K + 1], Along);
			if (D < BestDistance)
			{
				BestDistance = D;
				BestSegment = K;
				BestAlong = Along;
			}
		}
		Segment = BestSegment;

		// Aim at a point ahead along the ribbon; look further for the next bend.
		const double Reach = std::max(700.0, std::fabs(Speed) * 75.0);
		// Traffic keeps right: aim at the right half of the street, or the left
		// one while passing something that stands in the way.
		const double Lane = BypassTime > 0.f ? -220.0 : 170.0;
		const FVector Aim = PointAlong(Segment, BestAlong + Reach, Lane);
		const FVector Far = PointAlong(Segment, BestAlong + Reach + 2500.0, Lane);
		const double ToAim = Wrap(std::atan2(Aim.Y - Car.Y, Aim.X - Car.X) - Yaw);
		const double Bend =
		    std::fabs(Wrap(std::atan2(Far.Y - Aim.Y, Far.X - Aim.X) - std::atan2(Aim.Y - Car.Y, Aim.X - Car.X)));

		// Speed: quick on the straight, slow into bends, the turn ahead in the
		// direction text and the last stretch before the call.
		float Target = 15.f;
		Target = std::min(Target, static_cast<float>(15.0 - 11.0 * std::min(Bend / 1.2, 1.0)));
		if (std::fabs(ToAim) > 0.5)
		{
			Target = std::min(Target, 4.f);
		}
		const float TurnIn = MetresToTurn(Camera);
		if (TurnIn >= 0.f && TurnIn < 40.f)
		{
			Target = std::min(Target, 7.f);
		}
		const double ToCall = HorizontalDist(Car, Path.Last());
		if (ToCall < 3000.0)
		{
			Target = std::min(Target, 6.f);
		}
		// A traffic car close in front: stop behind it.
		const double Gap = GapAhead(Camera, Car, Heading);
		const double Keep = BypassTime > 0.f ? 450.0 : 900.0 + std::max(0.f, Speed) * 90.0;
		if (Gap < Keep)
		{
			Target = Gap < 650.0 ? 0.f : 2.f;
		}
		BypassTime = std::max(BypassTime - DeltaSeconds, 0.f);

		// Stuck behind something (a car that waits, a jam): back off a little,
		// then pass it on the left.
		if (ReverseTime > 0.f)
		{
			ReverseTime -= DeltaSeconds;
			SetKeys(false, true, 1);
			if (!(ReverseTime > 0.f))
			{
				BypassTime = 6.f;
			}
			return;
		}
		StuckTime = std::fabs(Speed) < 0.3f ? StuckTime + DeltaSeconds : 0.f;
		if (StuckTime > 5.f)
		{
			StuckTime = 0.f;
			ReverseTime = 1.0f;
		}

		const bool bThrottle = Speed < Target - 0.3f;
		const bool bBrake = Speed > Target + 1.0f && Speed > 0.5f;
		int32 Steer = 0;
		if (ToAim > 0.04)
		{
			Steer = 1;
		}
		else if (ToAim < -0.04)
		{
			Steer = -1;
		}
		SetKeys(bThrottle, bBrake, Steer);
	}

	// Lets every key go.
	void Release() { SetKeys(false, false, 0); }

	// The ribbon's centre line as last read: the car's start, then the route's nodes.
	const TArray<FVector>& GetPath() const { return Path; }

private:
	static constexpr double Pi = 3.14159265358979323846;

	static double Wrap(double A) { return std::atan2(std::sin(A), std::cos(A)); }

	static double DistanceToSegment(const FVector& P, const FVector& A, const FVector& B, double& OutAlong)
	{
		const double DX = B.X - A.X;
		const double DY = B.Y - A.Y;
		const double L2 = DX * DX + DY * DY;
		double T = L2 > 0.0 ? ((P.X - A.X) * DX + (P.Y - A.Y) * DY) / L2 : 0.0;
		T = std::clamp(T, 0.0, 1.0);
		OutAlong = T * std::sqrt(L2);
		return std::hypot(P.X - (A.X + T * DX), P.Y - (A.Y + T * DY));
	}

	// The point Along cm further on from the start of segment K, Side cm to the right of it.
	FVector PointAlong(int32 K, double Along, double Side) const
	{
		while (K < Path.Num() - 1)
		{
			const double L = HorizontalDist(Path[K], Path[K + 1]);
			if (Along <= L || K == Path.Num() - 2)
			{
				const double T = L > 0.0 ? std::min(Along / L, 1.0) : 1.0;
				const FVector D = L > 0.0 ? (Path[K + 1] - Path[K]) / L : FVector::ZeroVector;
				return Path[K] + (Path[K + 1] - Path[K]) * T + FVector(-D.Y, D.X, 0.0) * Side;
			}
			Along -= L;
			++K;
		}
		return Path.Last();
	}

	// The ribbon's quads, two triangles each (P+s, P-s, Q+s) and (Q+s, P-s, Q-s),
	// keep their first corner first; the middle of each pair of corners across
	// the ribbon is a point of its centre line.
	void ReadRibbon(const ACityCamera& Camera)
	{
		UProceduralMeshComponent* Guide = Camera.City ? Camera.City->Guide : nullptr;
		if (!Guide || !Guide->IsVisible())
		{
			Path.Reset();
			return;
		}
		const int32 Version = Guide->GetSetSectionCallCount();
		if (Version == GuideVersion)
		{
			return;
		}
		GuideVersion = Version;
		Segment = 0;
		Path.Reset();
		const FProcMeshSection* Section = Guide->GetProcMeshSection(0);
		if (!Section)
		{
			return;
		}
		const TArray<FProcMeshVertex>& V = Section->ProcVertexBuffer;
		const FColor Ribbon(9, 171, 232, 255);
		auto Same = [](const FVector& A, const FVector& B) { return (A - B).SizeSquared() < 1.0; };
		for (int32 I = 0; I + 5 < V.Num(); I += 6)
		{
			if (V[I].Color != Ribbon || V[I + 3].Color != Ribbon)
			{
				break;
			}
			const FVector PPlus = V[I].Position;
			const FVector QPlus = V[I + 3].Position;
			FVector PMinus = PPlus;
			FVector QMinus = QPlus;
			for (int32 J = I + 3; J < I + 6; ++J)
			{
				const FVector& W = V[J].Position;
				if (Same(W, QPlus))
				{
					continue;
				}
				const bool bInFirst = Same(W, V[I + 1].Position) || Same(W, V[I + 2].Position);
				(bInFirst ? PMinus : QMinus) = W;
			}
			const FVector P = (PPlus + PMinus) * 0.5;
			const FVector Q = (QPlus + QMinus) * 0.5;
			if (Path.Num() == 0)
			{
				Path.Add(P);
			}
			Path.Add(Q);
		}
	}

	// The distance in the direction text's "In ... m" instruction, -1 when it shows none.
	static float MetresToTurn(const ACityCamera& Camera)
	{
		const uint8 Language = Camera.bGreek ? 1 : 0;
		const FString In = UiText(36, Language);
		const FString& Text = Camera.DirectionText;
		if (Text.IsEmpty() || !Text.StartsWith(In) || Text.StartsWith(UiText(35, Language)) ||
		    Text == UiText(42, Language))
		{
			return -1.f;
		}
		const std::string Rest = Text.Mid(In.Len()).ToUTF8();
		return static_cast<float>(std::atof(Rest.c_str()));
	}

	// Distance to the nearest traffic car in the car's lane ahead, within 30 m.
	static double GapAhead(const ACityCamera& Camera, const FVector& Car, const FVector& Heading)
	{
		double Gap = 1e9;
		for (const FTrafficCar& Other : Camera.Traffic.Cars)
		{
			if (Other.Stretch < 0)
			{
				continue;
			}
			const double DX = Other.Position.X - Car.X;
			const double DY = Other.Position.Y - Car.Y;
			const double Ahead = DX * Heading.X + DY * Heading.Y;
			const double Side = std::fabs(DY * Heading.X - DX * Heading.Y);
			if (Ahead > 0.0 && Ahead < 3000.0 && Side < 260.0)
			{
				Gap = std::min(Gap, Ahead);
			}
		}
		return Gap;
	}

	void SetKey(const FKey& Key, bool bDown, bool& bHeld)
	{
		if (bDown != bHeld)
		{
			Sink(Key, bDown);
			bHeld = bDown;
		}
	}

	void SetKeys(bool bThrottle, bool bBrake, int32 Steer)
	{
		SetKey(EKeys::W, bThrottle, bW);
		SetKey(EKeys::S, bBrake, bS);
		SetKey(EKeys::D, Steer > 0, bD);
		SetKey(EKeys::A, Steer < 0, bA);
	}

	FKeySink Sink;
	TArray<FVector> Path;
	int32 GuideVersion = -1;
	int32 Segment = 0;
	float StuckTime = 0.f;
	float ReverseTime = 0.f;
	float BypassTime = 0.f;
	bool bW = false;
	bool bS = false;
	bool bA = false;
	bool bD = false;
};
