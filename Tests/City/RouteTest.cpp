// The driving loop: what a route file yields, and the position and speed queries.

#include "City/CityTestEnv.h"

#include "Engine/Framework/Material.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace CityTest;

namespace
{
	// Gives null if the asset cannot be loaded or is no material; ModelWithRoute reports that as a
	// test failure.
	UMaterialInterface* CityMaterial()
	{
		return Cast<UMaterialInterface>(
			StaticLoadObject(UMaterialInterface::StaticClass(), nullptr, TEXT("/Game/Materials/M_City.M_City")));
	}

	// A model with three landmarks (ids "a", "B", "a"); the route file is Json.
	ACityModel* ModelWithRoute(FCityTestEnv& Env, const std::string& Json, bool bMaterial = true)
	{
		// The file and the landmarks must both be in place before LoadRoute runs, because stops
		// are matched to landmarks while the route is loaded.
		Env.WriteText("City/Route.json", Json);
		ACityModel* Model = Env.SpawnModel();
		// The ids differ in case from those in GoodStops, and "a" occurs twice, so a test can tell
		// which of two equal ids wins.
		for (const char* Id : {"a", "B", "a"})
		{
			Model->Landmarks.AddDefaulted_GetRef().OSMId = FString(Id);
		}
		UMaterialInterface* Material = CityMaterial();
		EXPECT_NE(Material, nullptr);
		Model->LoadRoute(bMaterial ? Material : nullptr);
		return Model;
	}

	// Each point is x, y, z and speed in metres; loading multiplies all four by 100, so the last
	// point becomes (1000, 1000, 100) with speed 700.
	const char* const GoodPoints = R"("points":[[0,0,0,5],[10,0,0,6],[10,10,1,7]])";
	const char* const GoodStops = R"("stops":[{"id":"A","s":12.5,"resume":40,"lift":true},{"id":"b","s":3}])";
	// Each entry holds nine corner values, then red, green, blue and the class code. The codes are
	// 14, 254 and 255: the entry with 254 is drawn on the car but kept out of the template. The
	// last entry has colours out of range and with a fraction to exercise the conversion.
	const char* const GoodCar =
		R"("car":[[0,0,0,1,0,0,0,1,0,3,38,190,14],[0,0,1,1,0,1,0,1,1,250,160,0,254],[0,0,2,2,0,2,0,2,2,300,-5,12.9,255]])";

	// Each argument is a whole "key":value text. An empty one is left out together with its comma,
	// which is how a case drops a key.
	std::string RouteJson(const std::string& Step, const std::string& Points, const std::string& Stops,
		const std::string& Car)
	{
		std::string Json = "{";
		bool bFirst = true;
		for (const std::string& Part : {Step, Points, Stops, Car})
		{
			if (!Part.empty())
			{
				Json += (bFirst ? "" : ",") + Part;
				bFirst = false;
			}
		}
		return Json + "}";
	}

	// One route file and what the model must hold after loading it. Step is in centimetres, and
	// TemplateRecords counts records, not bytes.
	struct FRouteCase
	{
		// Also becomes the last part of the test's name, so it must be unique within the table and
		// consist of letters and digits.
		const char* Name;
		std::string Json;
		bool bMaterial;
		int Points;
		float Step;
		int Stops;
		bool bCar;
		int TemplateRecords;
	};

	// Lets the test framework print a failing case by name instead of dumping its bytes.
	std::ostream& operator<<(std::ostream& Out, const FRouteCase& Case) { return Out << Case.Name; }

	class RouteFiles : public ::testing::TestWithParam<FRouteCase>
	{
	};

	TEST_P(RouteFiles, KeepWhatTheOrderOfReadingAllows)
	{
		const FRouteCase& Case = GetParam();
		FCityTestEnv Env;
		ACityModel* Model = ModelWithRoute(Env, Case.Json, Case.bMaterial);
		EXPECT_EQ(Model->RoutePoints.Num(), Case.Points);
		// Speeds run parallel to the points, one for each, so both arrays must always have the
		// same length.
		EXPECT_EQ(Model->RouteSpeeds.Num(), Case.Points);
		EXPECT_FLOAT_EQ(Model->RouteStep, Case.Step);
		EXPECT_EQ(Model->RouteStops.Num(), Case.Stops);
		EXPECT_EQ(Model->Car != nullptr, Case.bCar);
		EXPECT_EQ(Model->Guide != nullptr, Case.bCar);
		// The template is a plain byte array with 40 bytes to a record.
		EXPECT_EQ(Model->CarTemplate.Num(), Case.TemplateRecords * 40);
		bool bLogged = false;
		for (const std::string& Line : Env.DisplayLines())
		{
			// Searching backwards from position 0 can only match at the start of the line, so this
			// tests for a prefix. The line is expected exactly when a car was built.
			bLogged |= Line.rfind("Velmora driving loop", 0) == 0;
		}
		EXPECT_EQ(bLogged, Case.bCar);
	}

	const std::string Step10 = R"("step":10)";

	// A bad step, a missing list or a single malformed point leaves the whole route empty, step
	// included, while an empty list of points is accepted. Without a material or a car the points
	// and stops stay. In CarEntriesOfWrongLength the entries have 12, 14 and 13 numbers and one is
	// a string; only the one with 13 counts, so the template holds 1 record.
	INSTANTIATE_TEST_SUITE_P(Files, RouteFiles,
		::testing::Values(
			FRouteCase{"Complete", RouteJson(Step10, GoodPoints, GoodStops, GoodCar), true, 3, 1000.0f, 2, true, 2},
			FRouteCase{"StepZero", RouteJson(R"("step":0)", GoodPoints, GoodStops, GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"StepNegative", RouteJson(R"("step":-2)", GoodPoints, GoodStops, GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"StepAsString", RouteJson(R"("step":"10")", GoodPoints, GoodStops, GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"StopsMissing", RouteJson(Step10, GoodPoints, "", GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"PointsMissing", RouteJson(Step10, "", GoodStops, GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"NotJson", "{\"step\":10,", true, 0, 0.0f, 0, false, 0},
			FRouteCase{"RootArray", "[1,2]", true, 0, 0.0f, 0, false, 0},
			FRouteCase{"PointOfThree", RouteJson(Step10, R"("points":[[0,0,0,5],[1,1,1],[2,2,2,2]])", GoodStops, GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"PointNotArray", RouteJson(Step10, R"("points":[[0,0,0,5],7])", GoodStops, GoodCar), true, 0, 0.0f, 0, false, 0},
			FRouteCase{"NoMaterial", RouteJson(Step10, GoodPoints, GoodStops, GoodCar), false, 3, 1000.0f, 2, false, 0},
			FRouteCase{"CarMissing", RouteJson(Step10, GoodPoints, GoodStops, ""), true, 3, 1000.0f, 2, false, 0},
			FRouteCase{"CarEntriesOfWrongLength", RouteJson(Step10, GoodPoints, GoodStops,
				R"("car":[[0,0,0,1,0,0,0,1,0,3,38,190],[0,0,0,1,0,0,0,1,0,3,38,190,14,1],[0,0,0,1,0,0,0,1,0,1,2,3,4],"x"])"),
				true, 3, 1000.0f, 2, true, 1},
			FRouteCase{"CarAllPlayerOnly", RouteJson(Step10, GoodPoints, GoodStops, R"("car":[[0,0,0,1,0,0,0,1,0,3,38,190,254]])"), true, 3, 1000.0f, 2, true, 0},
			// A degenerate car triangle draws nothing but still shapes traffic.
			FRouteCase{"CarOnlyDegenerate", RouteJson(Step10, GoodPoints, GoodStops, R"("car":[[0,0,0,0,0,0,0,0,0,3,38,190,14]])"), true, 3, 1000.0f, 2, false, 1},
			FRouteCase{"EmptyPoints", RouteJson(Step10, R"("points":[])", GoodStops, GoodCar), true, 0, 1000.0f, 2, true, 2}),
		[](const ::testing::TestParamInfo<FRouteCase>& Info) { return std::string(Info.param.Name); });

	TEST(Route, StopsMatchTheFirstLandmarkIgnoringCase)
	{
		FCityTestEnv Env;
		// Five entries go in and two survive: the plain string, the unknown id "zzz" and the entry
		// without an id are skipped without spoiling the others.
		ACityModel* Model = ModelWithRoute(Env,
			RouteJson(Step10, GoodPoints,
				R"("stops":[{"id":"A","s":12.5,"resume":40,"lift":true},"skip",{"id":"zzz","s":1},{"id":"b","s":3},{"s":4}])",
				""));
		ASSERT_EQ(Model->RouteStops.Num(), 2);
		// "A" matches landmarks 0 and 2, both with id "a"; the lower index wins.
		EXPECT_EQ(Model->RouteStops[0].Landmark, 0);
		EXPECT_FLOAT_EQ(Model->RouteStops[0].S, 1250.0f);
		EXPECT_FLOAT_EQ(Model->RouteStops[0].Resume, 4000.0f);
		EXPECT_TRUE(Model->RouteStops[0].bLift);
		EXPECT_EQ(Model->RouteStops[1].Landmark, 1);
		EXPECT_FLOAT_EQ(Model->RouteStops[1].S, 300.0f);
		// The entry for "b" gives neither "resume" nor "lift", so these are the defaults.
		EXPECT_FLOAT_EQ(Model->RouteStops[1].Resume, 0.0f);
		EXPECT_FALSE(Model->RouteStops[1].bLift);
	}

	TEST(Route, PointsSpeedsAndCarRecordsAreConverted)
	{
		FCityTestEnv Env;
		ACityModel* Model = ModelWithRoute(Env, RouteJson(Step10, GoodPoints, GoodStops, GoodCar));
		EXPECT_EQ(Model->RoutePoints[2], FVector(1000, 1000, 100));
		EXPECT_FLOAT_EQ(Model->RouteSpeeds[1], 600.0f);
		// The length is points times step, 3 * 10 m, which includes the closing segment. It is not
		// measured from the coordinates, which would give about 34 m.
		EXPECT_EQ(Env.DisplayLines().back(), "Velmora driving loop 30 m, 2 stops");

		// Template: the two records not marked 254, colours clamped and truncated.
		ASSERT_EQ(Model->CarTemplate.Num(), 80);
		FCityTriangleRecord Second;
		// Skips one record of 40 bytes. The record at index 1 is the third car entry, since the
		// second is marked 254 and left out.
		std::memcpy(&Second, Model->CarTemplate.GetData() + 40, 40);
		// The file has 300, -5 and 12.9, which become 255, 0 and 12.
		EXPECT_EQ(Second.R, 255);
		EXPECT_EQ(Second.G, 0);
		EXPECT_EQ(Second.B, 12);
		EXPECT_EQ(Second.A, 255);
		// Template corners keep the value from the file, unlike the route points, which are scaled
		// by 100.
		EXPECT_FLOAT_EQ(Second.Corners[8], 2.0f);

		// The car holds all three triangles, hidden; the guide is empty and hidden.
		ASSERT_NE(Model->Car, nullptr);
		const FProcMeshSection* Body = Model->Car->GetProcMeshSection(0);
		ASSERT_NE(Body, nullptr);
		EXPECT_EQ(Body->ProcVertexBuffer.Num(), 9);
		// Vertex 3 is the first one of the second triangle, which shows that the entry marked 254
		// is part of the visible body and keeps its code in alpha.
		EXPECT_EQ(Body->ProcVertexBuffer[3].Color, FColor(250, 160, 0, 254));
		EXPECT_FALSE(Model->Car->IsVisible());
		ASSERT_NE(Model->Guide, nullptr);
		EXPECT_EQ(Model->Guide->GetNumSections(), 0);
		EXPECT_FALSE(Model->Guide->IsVisible());
	}

	// 100 points 10 m apart along X, speed = index.
	ACityModel* HundredPointLoop(FCityTestEnv& Env)
	{
		// The points lie on one straight line, so the closing segment jumps from X = 99000 back to
		// 0 within a single step of 1000. That makes wrapping errors large and easy to see.
		std::string Points = "\"points\":[";
		for (int I = 0; I < 100; ++I)
		{
			Points += (I ? ",[" : "[") + std::to_string(I * 10) + ",0,0," + std::to_string(I) + "]";
		}
		return ModelWithRoute(Env, RouteJson(Step10, Points + "]", R"("stops":[])", ""));
	}

	TEST(Route, LocationAndSpeedWrapAroundTheLoop)
	{
		FCityTestEnv Env;
		ACityModel* Model = HundredPointLoop(Env);
		ASSERT_EQ(Model->RoutePoints.Num(), 100);
		struct FCase
		{
			float Distance;
			double X;
			float Speed;
		};
		// A lap is 100 * 1000 = 100000. Distance 99500 is halfway along the closing segment, so X
		// is 99000 / 2 = 49500 and the speed 9900 / 2 = 4950. Distance -100 wraps to 99900, nine
		// tenths along it, so a tenth of 99000 and of 9900 remains.
		const FCase Cases[] = {
			{0.0f, 0.0, 0.0f},
			{1500.0f, 1500.0, 150.0f},   // halfway between points 1 and 2
			{99000.0f, 99000.0, 9900.0f}, // the last point
			// 100 cm before the first point: on the closing segment from the last point back.
			{-100.0f, 99000.0 - 0.9 * 99000.0, 9900.0f * 0.1f},
			{99500.0f, 49500.0, 4950.0f},
			{100000.0f, 0.0, 0.0f},       // a whole lap
		};
		for (const FCase& Case : Cases)
		{
			// The loop is walked in single precision: fractions are good to about 1e-6.
			EXPECT_NEAR(Model->RouteLocation(Case.Distance).X, Case.X, 0.5) << Case.Distance;
			EXPECT_NEAR(Model->RouteLocation(Case.Distance).Y, 0.0, 1e-9) << Case.Distance;
			EXPECT_NEAR(Model->RouteSpeed(Case.Distance), Case.Speed, 0.05f) << Case.Distance;
		}
		// 250000 is two laps and a half, and -350000 plus four laps is also 50000. These values
		// are exact in single precision, so the results can be compared without a tolerance.
		EXPECT_EQ(Model->RouteLocation(250000.0f), Model->RouteLocation(50000.0f));
		EXPECT_EQ(Model->RouteLocation(-350000.0f), Model->RouteLocation(50000.0f));
	}

	TEST(Route, QueriesOnAnEmptyLoopDoNotReadOutside)
	{
		FCityTestEnv Env;
		// No route is loaded into this model, so both queries must answer zero without touching
		// the empty arrays.
		ACityModel* Model = Env.SpawnModel();
		EXPECT_EQ(Model->RouteLocation(123.0f), FVector(0, 0, 0));
		EXPECT_EQ(Model->RouteSpeed(123.0f), 0.0f);
		ACityModel* Loop = HundredPointLoop(Env);
		// A remainder of NaN or infinity is NaN, which has no valid index, and 3e38 is close to
		// the largest float. The results are discarded; the calls only have to return.
		const float Odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
			-std::numeric_limits<float>::infinity(), 3e38f};
		for (const float D : Odd)
		{
			(void)Loop->RouteLocation(D);
			(void)Loop->RouteSpeed(D);
		}
	}
}
