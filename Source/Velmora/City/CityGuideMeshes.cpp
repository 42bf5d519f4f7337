// The two procedural meshes rebuilt at run time: the route guide of the
// technician game and the traffic lights and stop signs of the traffic.

#include "Velmora/City/CityModel.h"
#include "Velmora/City/CityMeshBuilders.h"

#include "Engine/Core/MathUtility.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <cmath>
#include <cstring>

namespace
{
	const FColor RibbonColour(9, 171, 232, 255);
	const FColor MarkerColour(255, 65, 12, 255);

	const FColor PoleColour(9, 10, 11, 255);
	const FColor HeadColour(4, 4, 5, 255);
	const FColor SignFaceColour(150, 6, 6, 255);
	const FColor SignBackColour(215, 215, 205, 255);
	const FColor LitColours[3] = {FColor(255, 12, 6, 255), FColor(255, 120, 4, 255), FColor(8, 235, 40, 255)};
	const FColor DimColours[3] = {FColor(38, 4, 3, 255), FColor(38, 20, 2, 255), FColor(3, 32, 8, 255)};

	const FVector Up(0.0, 0.0, 1.0);

	// One tenth of a turn, in single precision.
	constexpr float MarkerSector = 0.62831855f;

	FVector Ring(const FVector& D, float Angle, double Radius, double Height)
	{
		float S = 0.0f;
		float C = 0.0f;
		FMath::SinCos(&S, &C, Angle);
		return FVector(D.X + Radius * C, D.Y + Radius * S, D.Z + Height);
	}

	// A box given by its centre and half-extents along forward, side and up.
	template <typename TSection>
	void AddOrientedBox(TSection& Section, const FVector& Centre, const FVector& F, const FVector& S,
		double HalfF, double HalfS, double HalfU, const FColor& Colour)
	{
		AddBox(Section, Centre, F * HalfF, S * HalfS, Up * HalfU, Colour);
	}
}

void ACityModel::ShowGuide(const TArray<FVector>& Path, const FVector& Destination)
{
	if (Guide == nullptr)
	{
		return;
	}
	FProcMeshSection Section;
	const FVector Lift(0.0, 0.0, 30.0);
	for (int32 K = 0; K + 1 < Path.Num(); ++K)
	{
		const FVector& P = Path[K];
		const FVector& Q = Path[K + 1];
		const FVector Side = CitySafeNormal(FVector(-(Q.Y - P.Y), Q.X - P.X, 0.0)) * 90.0;
		if (Side.IsNearlyZero(1e-4f))
		{
			continue;
		}
		AddTriangleFacing(Section, P + Side + Lift, P - Side + Lift, Q + Side + Lift, Up, RibbonColour);
		AddTriangleFacing(Section, Q + Side + Lift, P - Side + Lift, Q - Side + Lift, Up, RibbonColour);
	}

	const FVector& D = Destination;
	for (int32 K = 0; K < 10; ++K)
	{
		const float A0 = static_cast<float>(K) * MarkerSector;
		const float A1 = static_cast<float>(K + 1) * MarkerSector;
		float S0 = 0.0f, C0 = 0.0f, S1 = 0.0f, C1 = 0.0f;
		FMath::SinCos(&S0, &C0, A0);
		FMath::SinCos(&S1, &C1, A1);
		const FVector Middle = CitySafeNormal(FVector(C0 + C1, S0 + S1, 0.0));
		AddTriangleFacing(Section, D + FVector(0.0, 0.0, 450.0), Ring(D, A0, 300.0, 1500.0), Ring(D, A1, 300.0, 1500.0),
			Middle - Up * 0.4, MarkerColour);
		AddTriangleFacing(Section, D + FVector(0.0, 0.0, 1500.0), Ring(D, A0, 300.0, 1500.0),
			Ring(D, A1, 300.0, 1500.0), Up, MarkerColour);
		AddTriangleFacing(Section, Ring(D, A0, 35.0, 1500.0), Ring(D, A1, 35.0, 1500.0), Ring(D, A0, 35.0, 4600.0),
			Middle, MarkerColour);
		AddTriangleFacing(Section, Ring(D, A0, 35.0, 4600.0), Ring(D, A1, 35.0, 1500.0), Ring(D, A1, 35.0, 4600.0),
			Middle, MarkerColour);
	}

	Guide->SetProcMeshSection(0, Section);
	Guide->SetVisibility(true, true);
}

void ACityModel::HideGuide()
{
	if (Guide != nullptr)
	{
		Guide->SetVisibility(false, true);
	}
}

namespace
{
	bool IsLight(uint8 State)
	{
		return State < static_cast<uint8>(ESignalState::StopSign);
	}

	// Appends head P, F in State. For a light, Bounds[k] is where box k starts
	// (pole, head, the three lamps, the top plate); Bounds[6] is where the head ends.
	void AddSignalHead(FCityPackedSection& Section, const FVector& P, const FVector& F, uint8 State, int32 Bounds[7])
	{
		const FVector S(-F.Y, F.X, 0.0);
		for (int32 K = 0; K < 7; ++K)
		{
			Bounds[K] = Section.Vertices.Num();
		}
		if (IsLight(State))
		{
			AddOrientedBox(Section, P + Up * 150.0, F, S, 6.0, 6.0, 150.0, PoleColour);
			Bounds[1] = Section.Vertices.Num();
			const FVector H = P + Up * 355.0;
			AddOrientedBox(Section, H, F, S, 16.0, 19.0, 55.0, HeadColour);
			for (int32 J = 0; J < 3; ++J)
			{
				Bounds[2 + J] = Section.Vertices.Num();
				AddOrientedBox(Section, H + F * 16.5 + Up * (34.0 - 34.0 * J), F, S, 1.5, 13.0, 13.0,
					State == J ? LitColours[J] : DimColours[J]);
			}
			Bounds[5] = Section.Vertices.Num();
			AddOrientedBox(Section, H + Up * 61.0, F, S, 13.0, 13.0, 6.0, LitColours[State]);
		}
		else
		{
			AddOrientedBox(Section, P + Up * 110.0, F, S, 4.0, 4.0, 110.0, PoleColour);
			const FVector C = P + Up * 255.0;
			auto Corner = [&C, &S](double A) { return C + S * (46.0 * std::cos(A)) + Up * (46.0 * std::sin(A)); };
			for (int32 K = 0; K < 8; ++K)
			{
				const double A0 = K * PI / 4.0 + PI / 8.0;
				const double A1 = K * PI / 4.0 + 3.0 * PI / 8.0;
				AddTriangleFacing(Section, C + F * 5.0, Corner(A0) + F * 5.0, Corner(A1) + F * 5.0, F, SignFaceColour);
				AddTriangleFacing(Section, C + F * 3.0, Corner(A0) + F * 3.0, Corner(A1) + F * 3.0, -F, SignBackColour);
			}
			AddOrientedBox(Section, C + F * 5.5, F, S, 0.5, 29.0, 7.0, SignBackColour);
		}
		Bounds[6] = Section.Vertices.Num();
	}

	// True when the section's bounds can be put together head by head: with no
	// NaN and no negative zero among the corners, the smallest and largest
	// coordinates do not depend on the order the corners come in. (Checked on
	// the stored floats, which keep both; a tiny negative value turning into a
	// negative zero only makes the check stricter.)
	bool HasOrderFreeBounds(const FProcMeshRenderVertex* Vertices, int32 Count)
	{
		for (int32 I = 0; I < Count; ++I)
		{
			const FVector3f& P = Vertices[I].Position;
			for (const float C : {P.X, P.Y, P.Z})
			{
				if (C != C || (C == 0.0f && std::signbit(C)))
				{
					return false;
				}
			}
		}
		return true;
	}
}

void ACityModel::BuildSignalMeshes(const TArray<FVector>& Positions, const TArray<FVector2D>& Directions,
	const TArray<ESignalState>& States)
{
	if (Lamps == nullptr)
	{
		return;
	}
	// Every head is rebuilt on every call, but a head whose foot point, facing
	// and kind (light or stop sign) are those of the last call has the same
	// vertices as then, all but its lamp colours: those are copied from the last
	// build and the lamps recoloured. The result is exactly what building every
	// head afresh gives.
	FCityPackedSection& Section = SignalSection;
	Section.Reset();
	const int32 Heads = FMath::Min(Positions.Num(), FMath::Min(Directions.Num(), States.Num()));
	bool bAnyNew = false;
	bool bOrderFree = true;
	for (int32 I = 0; I < Heads; ++I)
	{
		const FVector& P = Positions[I];
		const FVector2D& D = Directions[I];
		const uint8 State = static_cast<uint8>(States[I]);
		const int32 Start = Section.Vertices.Num();
		if (I < SignalHeads.Num() && SignalHeads[I].bLight == IsLight(State)
			&& std::memcmp(&SignalHeads[I].Position, &P, sizeof(FVector)) == 0
			&& std::memcmp(&SignalHeads[I].Direction, &D, sizeof(FVector2D)) == 0)
		{
			FSignalHeadCache& Cached = SignalHeads[I];
			Section.Vertices.Append(SignalGeometry.GetData() + Cached.First, Cached.Bounds[6]);
			if (Cached.bLight)
			{
				FProcMeshRenderVertex* Head = Section.Vertices.GetData() + Start;
				for (int32 J = 0; J < 4; ++J)
				{
					const FColor Colour = J == 3 ? LitColours[State] : (State == J ? LitColours[J] : DimColours[J]);
					for (int32 V = Cached.Bounds[2 + J]; V < Cached.Bounds[3 + J]; ++V)
					{
						Head[V].Color = Colour;
					}
				}
			}
			Section.LocalBox += Cached.Bounds3D;
			Cached.First = Start;
			bOrderFree = bOrderFree && Cached.bOrderFreeBounds;
			continue;
		}
		// A new head: built into bounds of its own, then added to the section's.
		const FBox Before = Section.LocalBox;
		Section.LocalBox = FBox(ForceInit);
		int32 Bounds[7];
		AddSignalHead(Section, P, FVector(D.X, D.Y, 0.0), State, Bounds);
		if (I >= SignalHeads.Num())
		{
			SignalHeads.AddDefaulted();
		}
		FSignalHeadCache& Entry = SignalHeads[I];
		Entry.Position = P;
		Entry.Direction = D;
		Entry.bLight = IsLight(State);
		Entry.First = Start;
		for (int32 K = 0; K < 7; ++K)
		{
			Entry.Bounds[K] = Bounds[K] - Start;
		}
		Entry.Bounds3D = Section.LocalBox;
		Entry.bOrderFreeBounds = HasOrderFreeBounds(Section.Vertices.GetData() + Start, Bounds[6] - Start);
		bOrderFree = bOrderFree && Entry.bOrderFreeBounds;
		Section.LocalBox = Before + Entry.Bounds3D;
		bAnyNew = true;
	}
	if (SignalHeads.Num() > Heads)
	{
		SignalHeads.RemoveAt(Heads, SignalHeads.Num() - Heads);
	}
	if (bAnyNew)
	{
		SignalGeometry = Section.Vertices;
	}
	if (!bOrderFree)
	{
		// Rare corners (NaN or negative zero): the bounds as the plain build grows
		// them, corner by corner in order.
		Section.Reset();
		int32 Bounds[7];
		for (int32 I = 0; I < Heads; ++I)
		{
			AddSignalHead(Section, Positions[I], FVector(Directions[I].X, Directions[I].Y, 0.0),
				static_cast<uint8>(States[I]), Bounds);
		}
	}
	if (Section.Vertices.Num() > 0)
	{
		// Hands the filled storage over and gets the previous one back to refill.
		Lamps->SetPackedMeshSection(0, Section.Vertices, Section.LocalBox);
		Lamps->SetVisibility(true, true);
	}
	else
	{
		Lamps->SetVisibility(false, true);
	}
}
