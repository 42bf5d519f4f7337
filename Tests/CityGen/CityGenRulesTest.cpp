// The generator refuses to write a city that breaks a rule: each case spoils
// one fact of a freshly generated city and expects the rule it breaks to be named.

#include "CityGen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

namespace
{
	// Generated on first use and then shared by the tests, so a case must copy it before changing
	// anything.
	const CityGen::City& Fresh()
	{
		static const CityGen::City C = CityGen::Generate(CityGen::Options{});
		return C;
	}

	std::string Joined(const std::vector<std::string>& V)
	{
		std::string S;
		for (const auto& E : V)
		{
			S += E + "\n";
		}
		return S;
	}

	// A missing name throws instead of returning a default. Spoil runs outside the try block
	// below, so such a miss stops the whole test and is not mistaken for the validator's answer.
	CityGen::TileFile& File(CityGen::City& C, const char* Name)
	{
		for (auto& F : C.Files)
		{
			if (F.Name == Name)
			{
				return F;
			}
		}
		throw std::runtime_error(Name);
	}
}

TEST(CityGenRules, TheGeneratedDemoCityKeepsEveryRule)
{
	// Comparing the joined text with an empty string makes a failure print every broken rule.
	EXPECT_EQ(Joined(CityGen::Validate(Fresh())), "");
}

TEST(CityGenRules, EachBrokenRuleIsNamed)
{
	using CityGen::City;
	// Expected is a fragment of the message the change must cause. A change may break further
	// rules as well, since the loop only looks for this fragment in the joined report.
	const struct
	{
		const char* Name;
		std::function<void(City&)> Spoil;
		const char* Expected;
	} Cases[] = {
		{"mill id moved to landmark 5", [](City& C) { std::swap(C.Landmarks[5].Id, C.Landmarks[6].Id); }, "special identifiers"},
		{"duplicate id", [](City& C) { C.Landmarks[12].Id = C.Landmarks[13].Id; }, "is not unique"},
		{"empty id", [](City& C) { C.Landmarks[14].Id.clear(); }, "empty id"},
		{"special id in another case elsewhere", [](City& C) { C.Landmarks[15].Id = "WAY/1000008"; }, "special identifiers"},
		{"city hall view too narrow", [](City& C) { C.Landmarks[3].View = 10; }, "landmark 3"},
		{"too few landmarks", [](City& C) { C.Landmarks.resize(11); }, "at least 12"},
		{"untranslatable category", [](City& C) { C.Landmarks[12].Category = "Railway station / opened 1894"; }, "matches no label row"},
		{"parking detail in lower case", [](City& C) { C.ParkingPlaces[0].Detail = "underground, 420 places, paid"; }, "not translated"},
		{"tour with a query", [](City& C) { C.Landmarks[17].Tour += "?a=1"; }, "query string"},
		{"central misses landmark 5", [](City& C) { File(C, "Central.vlm").Landmarks.pop_back(); }, "landmarks 0-5"},
		{"empty tile", [](City& C) { File(C, "Greenery.vlm").Tiles.push_back({}); }, "at least one triangle"},
		{"detail file without tile triangles", [](City& C) { File(C, "People.vlm").Tiles.clear(); }, "\"triangles\" must be 1..4500000"},
		{"kind with no instances", [](City& C) { File(C, "Furniture.vlm").Kinds[0].Instances.clear(); }, "L must be 1..500000"},
		{"kind of degenerate triangles only", [](City& C)
			{
				for (auto& T : File(C, "Furniture.vlm").Kinds[1].Model.Tris)
				{
					// All three corners get the same X and Y, which leaves a vertical line without
					// area. Every triangle of the kind is treated this way, because the rule is
					// about a kind that has nothing else.
					T.V[3] = T.V[6] = T.V[0];
					T.V[4] = T.V[7] = T.V[1];
				}
			},
			"non-degenerate"},
		{"too many instance bytes", [](City& C)
			{
				// K is a copy and not a reference, because the push_back calls below may
				// reallocate the vector it comes from.
				CityGen::DetailKind K = File(C, "Greenery.vlm").Kinds[0];
				K.Instances.resize(500000, K.Instances[0]);
				for (int I = 0; I < 5; ++I)
				{
					File(C, "Greenery.vlm").Kinds.push_back(K); // 5 x 14 MB: over the 64 MB limit
				}
			},
			"at most 64000000"},
		{"missing detail file", [](City& C) { C.Details.push_back("Missing.vlm"); }, "not written"},
		{"eight person kinds", [](City& C) { File(C, "People.vlm").Kinds.pop_back(); }, "nine person kinds"},
		{"every street one-way", [](City& C)
			{
				for (auto& S : C.Streets.Stretches)
				{
					S.bTwoWay = false;
				}
			},
			"strongly connected"},
		{"light at a bend", [](City& C)
			{
				const auto At = C.Streets.NodeStretches();
				for (size_t V = 0; V < At.size(); ++V)
				{
					// A node where exactly two stretches meet is a bend and not a junction; the
					// first one found is enough.
					if (At[V].size() == 2)
					{
						C.Streets.Lights.push_back({int(V), 0});
						break;
					}
				}
			},
			"only at junctions"},
		{"light group gap", [](City& C) { C.Streets.Lights.back().second += 5; }, "densely"},
		{"stop sign facing no street", [](City& C) { C.Streets.StopSigns.push_back({C.Streets.StopSigns[0].first, 0}); }, "stop sign"},
		{"route point out of step", [](City& C) { C.Loop.Points[10].X += 3.0; }, "one step apart"},
		{"zero speed", [](City& C) { C.Loop.Points[20].Speed = 0; }, "greater than 0"},
		{"stops out of order", [](City& C) { std::swap(C.Loop.Stops[1], C.Loop.Stops[2]); }, "sorted"},
		{"stop at no landmark", [](City& C) { C.Loop.Stops[3].Id = "way/42"; }, "matches no landmark"},
		{"no lift", [](City& C)
			{
				for (auto& S : C.Loop.Stops)
				{
					S.bLift = false;
				}
			},
			"lift"},
		{"car without the key colour", [](City& C)
			{
				for (auto& T : C.Loop.Car.Tris)
				{
					// 190 is the blue part of the key colour 3, 38, 190, so moving it by one
					// leaves no triangle with an exact match.
					if (T.B == 190)
					{
						T.B = 191;
					}
				}
			},
			"key colour"},
		{"car without player parts", [](City& C)
			{
				for (auto& T : C.Loop.Car.Tris)
				{
					// Only the class changes here; the shape and colours of the car stay as
					// generated.
					T.A = T.A == CityGen::ClassPlayerOnly ? CityGen::ClassFlat : T.A;
				}
			},
			"class 254"},
		{"landmark outside the overview", [](City& C)
			{
				C.Landmarks[9].Z = 3000; // far above the top of the screen
				// The tile file holds its own landmark list, so both copies get the same height;
				// changing one alone would make them disagree.
				File(C, "Expanded.vlm").Landmarks[9].Z = 3000;
			},
			"lies outside the view"},
	};
	for (const auto& Case : Cases)
	{
		// Each case spoils its own copy, so no damage carries over to the next one.
		City C = Fresh();
		Case.Spoil(C);
		std::string Broken;
		try
		{
			Broken = Joined(CityGen::Validate(C));
		}
		catch (const std::exception& E)
		{
			// An exception counts as a failure of this case alone, and the remaining cases still
			// run.
			ADD_FAILURE() << Case.Name << ": the check threw " << E.what();
			continue;
		}
		EXPECT_NE(Broken.find(Case.Expected), std::string::npos) << Case.Name << " reported:\n" << Broken;
	}
}

TEST(CityGenRules, SerializedTileFilesNameTheirDetailFilesAndCarryNoTrailingZero)
{
	const auto Files = CityGen::Serialize(Fresh(), 1);
	ASSERT_FALSE(Files.empty());
	EXPECT_EQ(Files.front().Path, "City/Expanded.vlm");
	for (const auto& F : Files)
	{
		if (F.Path.size() > 4 && F.Path.compare(F.Path.size() - 4, 4, ".vlm") == 0)
		{
			uint32_t Len = 0;
			// Bytes 4 to 7 hold the header length; the JSON starts at byte 8 and the payload at 8
			// + Len.
			std::memcpy(&Len, F.Bytes.data() + 4, 4);
			ASSERT_LT(Len + 8u, F.Bytes.size()) << F.Path;
			EXPECT_EQ(F.Bytes[8], '{') << F.Path;
			// A brace as the last counted byte shows that Len includes no zero byte. The tests'
			// reader would accept one, so this has to be checked on the raw bytes.
			EXPECT_EQ(F.Bytes[8 + Len - 1], '}') << F.Path;
			// The payload is gzip: magic 1f 8b, deflate, no name or time stamp.
			EXPECT_EQ(uint8_t(F.Bytes[8 + Len]), 0x1f) << F.Path;
			EXPECT_EQ(uint8_t(F.Bytes[9 + Len]), 0x8b) << F.Path;
			// Bytes 4 to 7 of a gzip member are its modification time; zeros there keep the output
			// independent of when it was made.
			EXPECT_EQ(F.Bytes.substr(12 + Len, 4), std::string(4, '\0')) << F.Path << ": gzip time stamp set";
		}
	}
}
