// The route guide ribbon and marker, and the traffic light and stop sign meshes.

#include "City/CityTestEnv.h"
#include "City/TileFileWriter.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace CityTest;

namespace
{
	// The material is found through the program's content folder, so an FCityTestEnv must exist
	// before this is called.
	UMaterialInterface* CityMaterial()
	{
		return Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	}

	// A model whose driving loop built the car and the empty guide.
	ACityModel* ModelWithGuide(FCityTestEnv& Env)
	{
		// The smallest route that serves here: one point, no stops and a single car triangle. It
		// has to be on disk before LoadRoute runs. LoadRoute is called directly, so no tiles are
		// needed.
		Env.WriteText("City/Route.json",
			R"({"step":1,"points":[[0,0,0,1]],"stops":[],"car":[[0,0,0,1,0,0,0,1,0,3,38,190,255]]})");
		ACityModel* Model = Env.SpawnModel();
		Model->LoadRoute(CityMaterial());
		EXPECT_NE(Model->Guide, nullptr);
		return Model;
	}

	// A model with the traffic kinds and the empty, hidden signal mesh.
	ACityModel* ModelWithLamps(FCityTestEnv& Env)
	{
		ACityModel* Model = Env.SpawnModel();
		// This call is what creates the lamps component; a model that was merely spawned has none,
		// as the last test in this file checks.
		Model->BuildTrafficKinds(CityMaterial());
		EXPECT_NE(Model->GetLamps(), nullptr);
		return Model;
	}

	// Counts vertices, not triangles, so one triangle adds 3 to its colour. The four bytes are
	// packed as RGBA into one integer to serve as an ordered map key. Red is widened to uint32
	// before the shift because a byte of 128 or more moved up by 24 bits does not fit a signed
	// int.
	std::map<uint32, int> CountColours(const FProcMeshSection& Section)
	{
		std::map<uint32, int> Counts;
		for (const FProcMeshVertex& V : Section.ProcVertexBuffer)
		{
			++Counts[(uint32(V.Color.R) << 24) | (uint32(V.Color.G) << 16) | (uint32(V.Color.B) << 8) | V.Color.A];
		}
		return Counts;
	}

	// Must pack exactly as CountColours does, with alpha fixed at 255. Key(9, 171, 232) gives
	// 0x09ABE8FF.
	uint32 Key(uint8 R, uint8 G, uint8 B) { return (uint32(R) << 24) | (uint32(G) << 16) | (uint32(B) << 8) | 255u; }

	const uint32 Ribbon = Key(9, 171, 232);
	const uint32 Marker = Key(255, 65, 12);
	// The marker: 10 sectors of cone side, cap and two pole triangles.
	constexpr int MarkerVertices = 10 * 4 * 3;

	TEST(Guide, ShowGuideWithoutGuideDoesNothing)
	{
		FCityTestEnv Env;
		// LoadRoute is not called, so Guide stays null and both calls below have to cope with
		// that.
		ACityModel* Model = Env.SpawnModel();
		TArray<FVector> Path;
		Path.Add(FVector(0, 0, 0));
		Path.Add(FVector(100, 0, 0));
		Model->ShowGuide(Path, FVector(0, 0, 0));
		Model->HideGuide();
		EXPECT_EQ(Model->Guide, nullptr);
	}

	TEST(Guide, ShortPathsDrawOnlyTheMarker)
	{
		// Zero points, then one: neither makes a segment, so no ribbon can be drawn. Each round
		// gets its own environment and model, so the second cannot pass on geometry left by the
		// first.
		for (int Points = 0; Points < 2; ++Points)
		{
			FCityTestEnv Env;
			ACityModel* Model = ModelWithGuide(Env);
			TArray<FVector> Path;
			for (int I = 0; I < Points; ++I)
			{
				Path.Add(FVector(5, 5, 5));
			}
			// The marker stands at the second argument, not at the end of the path. The path point
			// (5, 5, 5) lies far away, so the bounds below would expose a mix-up.
			Model->ShowGuide(Path, FVector(1000, -2000, 300));
			EXPECT_TRUE(Model->Guide->IsVisible());
			const FProcMeshSection* Section = Model->Guide->GetProcMeshSection(0);
			ASSERT_NE(Section, nullptr);
			EXPECT_EQ(Section->ProcVertexBuffer.Num(), MarkerVertices) << Points;
			EXPECT_EQ(CountColours(*Section)[Marker], MarkerVertices);
			// An upside-down cone from 4.5 m to 15 m, 3 m wide at the top, and a pole to 46 m.
			EXPECT_NEAR(Section->SectionLocalBox.Min.Z, 300 + 450, 1e-6);
			EXPECT_NEAR(Section->SectionLocalBox.Max.Z, 300 + 4600, 1e-6);
			// Ten sectors place rim corners at both 0 and 180 degrees, so the 300 cm radius is
			// reached in full at either end of X. The tolerance is wider than for Z, whose values
			// involve no sine or cosine.
			EXPECT_NEAR(Section->SectionLocalBox.Max.X, 1000 + 300, 1e-3);
			EXPECT_NEAR(Section->SectionLocalBox.Min.X, 1000 - 300, 1e-3);
		}
	}

	TEST(Guide, RibbonFollowsThePathAndSkipsVerticalSegments)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithGuide(Env);
		// Four points make three segments. The middle one changes Z alone, so it has no horizontal
		// direction from which to take the ribbon's width.
		TArray<FVector> Path;
		Path.Add(FVector(0, 0, 100));
		Path.Add(FVector(1000, 0, 200));
		Path.Add(FVector(1000, 0, 900)); // straight up: no ribbon
		Path.Add(FVector(1000, 500, 900));
		Model->ShowGuide(Path, FVector(0, 0, 0));
		const FProcMeshSection* Section = Model->Guide->GetProcMeshSection(0);
		ASSERT_NE(Section, nullptr);
		// Two drawn segments of two triangles give 12 vertices, plus 120 for the marker: 132. The
		// ribbon comes first in the buffer, which is why the loops below can index 0 to 11.
		ASSERT_EQ(Section->ProcVertexBuffer.Num(), 4 * 3 + MarkerVertices);
		// The first segment: 180 cm wide across its direction, 30 cm above its own points, facing up.
		for (int V = 0; V < 6; ++V)
		{
			const FProcMeshVertex& Vertex = Section->ProcVertexBuffer[V];
			EXPECT_EQ(Vertex.Color, FColor(9, 171, 232, 255));
			EXPECT_GT(Vertex.Normal.Z, 0.0);
			EXPECT_NEAR(std::fabs(Vertex.Position.Y), 90.0, 1e-9);
			// Each end takes the height of its own path point, so the ribbon slopes from 100 + 30
			// to 200 + 30 instead of staying level.
			EXPECT_NEAR(Vertex.Position.Z, Vertex.Position.X == 0 ? 130.0 : 230.0, 1e-9);
		}
		// The second drawn segment runs along Y at 9 m, 30 cm above.
		for (int V = 6; V < 12; ++V)
		{
			const FProcMeshVertex& Vertex = Section->ProcVertexBuffer[V];
			// The segment runs along Y, so its width lies across X: the edges are at 910 and 1090.
			EXPECT_NEAR(std::fabs(Vertex.Position.X - 1000.0), 90.0, 1e-9);
			EXPECT_NEAR(Vertex.Position.Z, 930.0, 1e-9);
		}
		EXPECT_EQ(CountColours(*Section)[Ribbon], 12);
	}

	TEST(Guide, HideGuideKeepsTheSection)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithGuide(Env);
		Model->HideGuide(); // already hidden: no effect
		EXPECT_FALSE(Model->Guide->IsVisible());
		TArray<FVector> Path;
		Model->ShowGuide(Path, FVector(0, 0, 0));
		// Taken after ShowGuide, so any later increase could come from HideGuide alone. Hiding is
		// meant to switch visibility and leave the section's geometry in place.
		const int32 Sets = Model->Guide->GetSetSectionCallCount();
		Model->HideGuide();
		EXPECT_FALSE(Model->Guide->IsVisible());
		EXPECT_EQ(Model->Guide->GetSetSectionCallCount(), Sets);
		ASSERT_NE(Model->Guide->GetProcMeshSection(0), nullptr);
		EXPECT_EQ(Model->Guide->GetProcMeshSection(0)->ProcVertexBuffer.Num(), MarkerVertices);
	}

	// ---- Signal heads ----

	const uint32 Pole = Key(9, 10, 11);
	const uint32 Head = Key(4, 4, 5);
	const uint32 Face = Key(150, 6, 6);
	const uint32 Back = Key(215, 215, 205);
	// Lit and Dim are indexed by signal state: 0 red, 1 amber, 2 green.
	const uint32 Lit[3] = {Key(255, 12, 6), Key(255, 120, 4), Key(8, 235, 40)};
	const uint32 Dim[3] = {Key(38, 4, 3), Key(38, 20, 2), Key(3, 32, 8)};
	// Six faces of two triangles, each with three vertices of its own.
	constexpr int BoxVertices = 36;

	// State is a raw byte rather than an ESignalState, so a case can also pass a number beyond the
	// named states. Colours holds the complete expected vertex count for each colour.
	struct FSignalCase
	{
		const char* Name;
		uint8 State;
		std::map<uint32, int> Colours;
	};

	class SignalHeads : public ::testing::TestWithParam<FSignalCase>
	{
	};

	TEST_P(SignalHeads, DrawEachStateInItsColours)
	{
		const FSignalCase& Case = GetParam();
		FCityTestEnv Env;
		ACityModel* Model = ModelWithLamps(Env);
		TArray<FVector> Positions;
		Positions.Add(FVector(500, 600, 70));
		TArray<FVector2D> Directions;
		Directions.Add(FVector2D(0, 1));
		TArray<ESignalState> States;
		States.Add(static_cast<ESignalState>(Case.State));
		Model->BuildSignalMeshes(Positions, Directions, States);

		UProceduralMeshComponent* Lamps = Model->GetLamps();
		EXPECT_TRUE(Lamps->IsVisible());
		const FProcMeshSection* Section = Lamps->GetProcMeshSection(0);
		ASSERT_NE(Section, nullptr);
		// Comparing the whole map means an unexpected extra colour fails as well as a wrong count.
		EXPECT_EQ(CountColours(*Section), Case.Colours);
	}

	// A light is six boxes, 216 vertices: pole, head, three lamps and a top plate. The plate takes
	// the lit lamp's colour, hence 2 * BoxVertices for that entry. A stop sign totals 36 + 24 + 24
	// + 36 = 120 vertices, and state 200 is drawn just like state 3.
	INSTANTIATE_TEST_SUITE_P(States, SignalHeads,
		::testing::Values(
			FSignalCase{"Red", 0, {{Pole, BoxVertices}, {Head, BoxVertices}, {Lit[0], 2 * BoxVertices}, {Dim[1], BoxVertices}, {Dim[2], BoxVertices}}},
			FSignalCase{"Amber", 1, {{Pole, BoxVertices}, {Head, BoxVertices}, {Dim[0], BoxVertices}, {Lit[1], 2 * BoxVertices}, {Dim[2], BoxVertices}}},
			FSignalCase{"Green", 2, {{Pole, BoxVertices}, {Head, BoxVertices}, {Dim[0], BoxVertices}, {Dim[1], BoxVertices}, {Lit[2], 2 * BoxVertices}}},
			// Pole box, 8 front and 8 back triangles, the bar box.
			FSignalCase{"StopSign", 3, {{Pole, BoxVertices}, {Face, 8 * 3}, {Back, 8 * 3 + BoxVertices}}},
			FSignalCase{"AnyLargerValue", 200, {{Pole, BoxVertices}, {Face, 8 * 3}, {Back, 8 * 3 + BoxVertices}}}),
		[](const ::testing::TestParamInfo<FSignalCase>& Info) { return std::string(Info.param.Name); });

	TEST(Signals, LightIsPlacedAlongItsFacing)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithLamps(Env);
		const FVector P(500, 600, 70);
		Model->BuildSignalMeshes({P}, {FVector2D(0, 1)}, {ESignalState::Red});
		const FProcMeshSection* Section = Model->GetLamps()->GetProcMeshSection(0);
		ASSERT_NE(Section, nullptr);
		// ForceInit makes the boxes empty, so the first vertex added sets both corners and the
		// origin does not widen the bounds.
		FBox RedLamp(ForceInit);
		FBox Plate(ForceInit);
		FBox PoleBox(ForceInit);
		int LitSeen = 0;
		for (const FProcMeshVertex& V : Section->ProcVertexBuffer)
		{
			if (V.Color == FColor(255, 12, 6, 255))
			{
				// The red lamp and the top plate share the lit colour; the plate is the higher one.
				(V.Position.Z > P.Z + 405 ? Plate : RedLamp) += V.Position;
				++LitSeen;
			}
			if (V.Color == FColor(9, 10, 11, 255))
			{
				PoleBox += V.Position;
			}
		}
		// Two boxes of 36, the lamp and the plate. The lamp ends at 389 + 13 = 402 above P and the
		// plate starts at 410, so the split at 405 falls in the gap between them.
		EXPECT_EQ(LitSeen, 72);
		// Lamp: centre H + 16.5 f + 34 u with H = P + 355 u; half-extents 1.5 (f), 13 (s), 13 (u).
		// Facing +Y, so the side axis is -X.
		EXPECT_NEAR(RedLamp.Min.Y, P.Y + 15, 1e-9);
		// Along the facing the lamp is centred at 16.5 with half-depth 1.5, which gives 15 to 18
		// in front of P.
		EXPECT_NEAR(RedLamp.Max.Y, P.Y + 18, 1e-9);
		EXPECT_NEAR(RedLamp.Min.X, P.X - 13, 1e-9);
		EXPECT_NEAR(RedLamp.Min.Z, P.Z + 389 - 13, 1e-9);
		EXPECT_NEAR(RedLamp.Max.Z, P.Z + 389 + 13, 1e-9);
		EXPECT_NEAR(Plate.Min.Z, P.Z + 410, 1e-9);
		EXPECT_NEAR(Plate.Max.Z, P.Z + 422, 1e-9);
		EXPECT_EQ(PoleBox.Min, P - FVector(6, 6, 0));
		EXPECT_EQ(PoleBox.Max, P + FVector(6, 6, 300));
	}

	TEST(Signals, StopSignFrontFacesForwardAndBackFacesBackward)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithLamps(Env);
		const FVector P(0, 0, 0);
		Model->BuildSignalMeshes({P}, {FVector2D(1, 0)}, {ESignalState::StopSign});
		const FProcMeshSection* Section = Model->GetLamps()->GetProcMeshSection(0);
		ASSERT_NE(Section, nullptr);
		for (const FProcMeshVertex& V : Section->ProcVertexBuffer)
		{
			if (V.Color == FColor(150, 6, 6, 255))
			{
				EXPECT_NEAR(V.Normal.X, 1.0, 1e-12);
				EXPECT_NEAR(V.Normal.Y, 0.0, 1e-12);
				EXPECT_NEAR(V.Normal.Z, 0.0, 1e-12);
				// Positions come back from the component's single-precision copy.
				EXPECT_NEAR(V.Position.X, 5.0, 1e-4);
				// The sign's centre is 255 cm above P, and with the facing along X the plate lies
				// in the YZ plane. Its corners may be at most 46 cm from that centre.
				EXPECT_LE(std::hypot(V.Position.Y, V.Position.Z - 255.0), 46.0 + 1e-4);
			}
		}
	}

	TEST(Signals, ShortestArrayDecidesTheHeads)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithLamps(Env);
		TArray<FVector> Positions;
		TArray<FVector2D> Directions;
		for (int I = 0; I < 5; ++I)
		{
			Positions.Add(FVector(1000.0 * I, 0, 0));
			Directions.Add(FVector2D(1, 0));
		}
		// Five positions and directions but three states, so heads are expected at X = 0, 1000 and
		// 2000 alone.
		Model->BuildSignalMeshes(Positions, Directions, {ESignalState::Green, ESignalState::StopSign, ESignalState::Red});
		const FProcMeshSection* Section = Model->GetLamps()->GetProcMeshSection(0);
		ASSERT_NE(Section, nullptr);
		// Light, stop sign, light: 216 + 120 + 216 = 552 vertices. The X bound below would be
		// broken by a fourth head at 3000.
		EXPECT_EQ(Section->ProcVertexBuffer.Num(), 6 * BoxVertices + (2 * BoxVertices + 16 * 3) + 6 * BoxVertices);
		EXPECT_LT(Section->SectionLocalBox.Max.X, 2100.0);
	}

	TEST(Signals, NoHeadsHidesTheLamps)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithLamps(Env);
		Model->BuildSignalMeshes({FVector(0, 0, 0)}, {FVector2D(1, 0)}, {ESignalState::Amber});
		// Fatal, because the hiding checked below would prove nothing if the lamps had not been
		// shown first.
		ASSERT_TRUE(Model->GetLamps()->IsVisible());
		const int32 Sets = Model->GetLamps()->GetSetSectionCallCount();
		// Empty input hides the component without another section upload; the old geometry stays
		// but is not shown.
		Model->BuildSignalMeshes({}, {}, {});
		EXPECT_FALSE(Model->GetLamps()->IsVisible());
		EXPECT_EQ(Model->GetLamps()->GetSetSectionCallCount(), Sets);
	}

	TEST(Signals, WithoutLampsNothingHappens)
	{
		FCityTestEnv Env;
		ACityModel* Model = Env.SpawnModel();
		Model->BuildSignalMeshes({FVector(0, 0, 0)}, {FVector2D(1, 0)}, {ESignalState::Amber});
		EXPECT_EQ(Model->GetLamps(), nullptr);
	}
}
