/*
 * Turns a city into the bytes of its content files in memory, then puts such files on disk.
 * Serialize builds a binary tile file for each entry of the city, JSON for the driving loop and
 * the streets, and a small material; the manifest comes last because it lists the paths and sizes
 * of the others. Numbers in the JSON pass through Num or Int, which settle their text. WriteAll
 * gains from such repeatable output: it compares the new bytes with the file on disk and replaces
 * only what differs.
 */
#include "CityGen.h"

#include <libdeflate.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace CityGen
{
	namespace
	{
		using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

		// A number rounded to the given decimals, written without trailing zeros, so
		// that last-bit differences of the maths library never reach the files.
		void Num(JsonWriter& W, double V, int Decimals = 3)
		{
			const double Scale = std::pow(10.0, Decimals);
			V = std::round(V * Scale) / Scale;
			// True for negative zero as well: -0.0004 rounds to -0 at three decimals, and the
			// assignment drops the sign.
			if (V == 0)
			{
				V = 0; // no "-0"
			}
			char Buf[64];
			auto R = std::to_chars(Buf, Buf + sizeof(Buf), V, std::chars_format::fixed, Decimals);
			char* End = R.ptr;
			// Trimming is right only behind a decimal point; without this test 100 at zero
			// decimals would shrink to 1. At three decimals 12.5 goes from "12.500" to "12.5", and
			// 3 from "3.000" over "3." to "3".
			if (Decimals > 0)
			{
				while (End[-1] == '0')
				{
					--End;
				}
				if (End[-1] == '.')
				{
					--End;
				}
			}
			// RawValue copies the text as it stands, which keeps the writer from formatting the
			// number its own way.
			W.RawValue(Buf, size_t(End - Buf), rapidjson::kNumberType);
		}

		void Int(JsonWriter& W, int64_t V)
		{
			W.Int64(V);
		}

		void Str(JsonWriter& W, const std::string& S)
		{
			// Passing the length avoids a search for the terminating zero; the writer adds the
			// quotes and escapes.
			W.String(S.data(), rapidjson::SizeType(S.size()));
		}

		void Key(JsonWriter& W, const char* K)
		{
			W.Key(K);
		}

		std::string Gzip(const std::string& Raw, int Level)
		{
			libdeflate_compressor* C = libdeflate_alloc_compressor(Level);
			// The bound is the largest size the compressed data can take, so the call below has
			// enough room; the string is cut to the real size afterwards.
			std::string Out(libdeflate_gzip_compress_bound(C, Raw.size()), '\0');
			const size_t N = libdeflate_gzip_compress(C, Raw.data(), Raw.size(), Out.data(), Out.size());
			libdeflate_free_compressor(C);
			Out.resize(N);
			return Out;
		}

		void WriteLandmark(JsonWriter& W, const Landmark& L)
		{
			W.StartObject();
			Key(W, "id");
			Str(W, L.Id);
			Key(W, "label");
			Str(W, L.Label);
			Key(W, "name");
			Str(W, L.Name);
			Key(W, "category");
			Str(W, L.Category);
			// The key is left out altogether when there is no tour, so a reader must treat it as
			// optional.
			if (!L.Tour.empty())
			{
				Key(W, "tour");
				Str(W, L.Tour);
			}
			Key(W, "x");
			Num(W, L.X);
			Key(W, "y");
			Num(W, L.Y);
			Key(W, "z");
			Num(W, L.Z);
			Key(W, "lat");
			// Degrees need more decimals than metres: 1e-7 degree of latitude is about 1 cm on the
			// ground, whereas three decimals would be steps of about 111 m.
			Num(W, L.Lat, 7);
			Key(W, "lon");
			Num(W, L.Lon, 7);
			Key(W, "view");
			Num(W, L.View);
			W.EndObject();
		}

		std::string TileFileBytes(const City& C, const TileFile& F, int Level)
		{
			std::string Raw;
			// Reserving only saves reallocations while appending. The 40 bytes are one triangle:
			// nine 4-byte coordinates and four single bytes for R, G, B and A.
			Raw.reserve(size_t(F.TriangleCount() * 40 + F.InstanceBytes()));
			for (const auto& T : F.Tiles)
			{
				// Records are copied straight from memory, so their field order, padding and byte
				// order are the file format. A change to TriRecord or InstRecord changes what
				// readers must expect.
				Raw.append(reinterpret_cast<const char*>(T.data()), T.size() * sizeof(TriRecord));
			}
			// After the tiles, each kind adds its model triangles and then its instances. The
			// header lists the counts in this same order and holds no offsets, so a reader finds
			// each block by adding up sizes; both loops over Kinds must stay in step.
			for (const DetailKind& K : F.Kinds)
			{
				Raw.append(reinterpret_cast<const char*>(K.Model.Tris.data()), K.Model.Tris.size() * sizeof(TriRecord));
				Raw.append(reinterpret_cast<const char*>(K.Instances.data()), K.Instances.size() * sizeof(InstRecord));
			}
			rapidjson::StringBuffer Buf;
			JsonWriter W(Buf);
			W.StartObject();
			Key(W, "triangles");
			Int(W, int64_t(F.TriangleCount()));
			Key(W, "tiles");
			W.StartArray();
			for (const auto& T : F.Tiles)
			{
				Int(W, int64_t(T.size()));
			}
			W.EndArray();
			Key(W, "instance_bytes");
			Int(W, int64_t(F.InstanceBytes()));
			if (!F.Kinds.empty())
			{
				Key(W, "instances");
				W.StartArray();
				for (const DetailKind& K : F.Kinds)
				{
					W.StartArray();
					Str(W, K.Name);
					Int(W, int64_t(K.Model.Tris.size()));
					Int(W, int64_t(K.Instances.size()));
					W.EndArray();
				}
				W.EndArray();
			}
			if (F.bMain)
			{
				// Extents go into main files only, and Validate demands positive values there.
				Key(W, "north");
				Num(W, F.North);
				Key(W, "east");
				Num(W, F.East);
			}
			Key(W, "landmarks");
			W.StartArray();
			for (const Landmark& L : F.Landmarks)
			{
				WriteLandmark(W, L);
			}
			W.EndArray();
			if (F.bExpanded)
			{
				const Terrain& G = C.Grid;
				Key(W, "grid_z");
				W.StartObject();
				Key(W, "start");
				W.StartArray();
				Num(W, G.StartX);
				Num(W, G.StartY);
				W.EndArray();
				Key(W, "step");
				W.StartArray();
				Num(W, G.StepX);
				Num(W, G.StepY);
				W.EndArray();
				Key(W, "samples");
				W.StartArray();
				for (int I = 0; I < G.CountX; ++I)
				{
					W.StartArray();
					for (int J = 0; J < G.CountY; ++J)
					{
						Num(W, G.Sample(I, J), 2);
					}
					W.EndArray();
				}
				W.EndArray();
				W.EndObject();
				Key(W, "details");
				W.StartArray();
				for (const std::string& D : C.Details)
				{
					Str(W, D);
				}
				W.EndArray();
				Key(W, "parking");
				W.StartArray();
				for (const Parking& P : C.ParkingPlaces)
				{
					W.StartObject();
					Key(W, "name");
					Str(W, P.Name);
					Key(W, "detail");
					Str(W, P.Detail);
					Key(W, "x");
					Num(W, P.X);
					Key(W, "y");
					Num(W, P.Y);
					Key(W, "z");
					Num(W, P.Z);
					W.EndObject();
				}
				W.EndArray();
			}
			W.EndObject();
			// The length is taken from the finished header, so nothing may be added to Buf after
			// this.
			const std::string Header(Buf.GetString(), Buf.GetSize());
			std::string Out = "VLM1";
			const int32_t Len = int32_t(Header.size());
			char L4[4];
			for (int I = 0; I < 4; ++I)
			{
				// Shifting puts the lowest byte first whatever the machine's byte order. A header
				// of 300 bytes, 0x12C, gives 2C 01 00 00, and the gzip data then starts at byte 4
				// + 4 + 300 = 308.
				L4[I] = char((uint32_t(Len) >> (8 * I)) & 0xFF);
			}
			Out.append(L4, 4);
			Out += Header;
			// Only the triangle and instance data is compressed; the header stays readable without
			// unpacking.
			Out += Gzip(Raw, Level);
			return Out;
		}

		std::string RouteBytes(const City& C)
		{
			const Route& R = C.Loop;
			rapidjson::StringBuffer Buf;
			JsonWriter W(Buf);
			W.StartObject();
			Key(W, "step");
			// Six decimals, because the error grows with the number of points: over 1000 points an
			// error of 0.0005 m in the step would shift the loop's length by 0.5 m.
			Num(W, R.Step, 6);
			Key(W, "points");
			W.StartArray();
			for (const RoutePoint& P : R.Points)
			{
				W.StartArray();
				Num(W, P.X);
				Num(W, P.Y);
				Num(W, P.Z);
				Num(W, P.Speed, 2);
				W.EndArray();
			}
			W.EndArray();
			Key(W, "stops");
			W.StartArray();
			for (const RouteStop& S : R.Stops)
			{
				W.StartObject();
				Key(W, "id");
				Str(W, S.Id);
				Key(W, "s");
				Num(W, S.S, 2);
				Key(W, "resume");
				Num(W, S.Resume, 2);
				Key(W, "lift");
				W.Bool(S.bLift);
				W.EndObject();
			}
			W.EndArray();
			Key(W, "car");
			W.StartArray();
			// Each triangle becomes a flat array of 13 numbers: nine coordinates, then R, G, B and
			// the class in A.
			for (const TriRecord& T : R.Car.Tris)
			{
				W.StartArray();
				for (float V : T.V)
				{
					Num(W, V, 4);
				}
				Int(W, T.R);
				Int(W, T.G);
				Int(W, T.B);
				Int(W, T.A);
				W.EndArray();
			}
			W.EndArray();
			W.EndObject();
			return std::string(Buf.GetString(), Buf.GetSize());
		}

		std::string StreetsBytes(const City& C)
		{
			const StreetNetwork& S = C.Streets;
			rapidjson::StringBuffer Buf;
			JsonWriter W(Buf);
			W.StartObject();
			Key(W, "names");
			W.StartArray();
			for (const std::string& N : S.Names)
			{
				Str(W, N);
			}
			W.EndArray();
			Key(W, "nodes");
			W.StartArray();
			for (const StreetNode& N : S.Nodes)
			{
				// Nodes carry no id of their own: streets, lights and stop signs refer to them by
				// position in this array, so the order must be kept.
				W.StartArray();
				Num(W, N.X);
				Num(W, N.Y);
				Num(W, N.Z);
				W.EndArray();
			}
			W.EndArray();
			Key(W, "streets");
			W.StartArray();
			for (const Stretch& St : S.Stretches)
			{
				// The fields are known by place alone: from node, to node, half-width, index into
				// names, and 1 for two-way or 0 for one-way.
				W.StartArray();
				Int(W, St.A);
				Int(W, St.B);
				Num(W, St.HalfWidth, 2);
				Int(W, St.Name);
				Int(W, St.bTwoWay ? 1 : 0);
				W.EndArray();
			}
			W.EndArray();
			Key(W, "lights");
			W.StartArray();
			for (auto [N, G] : S.Lights)
			{
				W.StartArray();
				Int(W, N);
				Int(W, G);
				W.EndArray();
			}
			W.EndArray();
			Key(W, "stop_signs");
			W.StartArray();
			// N is the node where the sign stands and F the node the traffic comes from, as
			// CheckStreets reads the pair.
			for (auto [N, F] : S.StopSigns)
			{
				W.StartArray();
				Int(W, N);
				Int(W, F);
				W.EndArray();
			}
			W.EndArray();
			W.EndObject();
			return std::string(Buf.GetString(), Buf.GetSize());
		}

		std::string Lower(std::string N)
		{
			for (char& Ch : N)
			{
				// The cast matters because tolower is undefined for negative values, which a plain
				// char can hold for bytes above 127.
				Ch = char(std::tolower(static_cast<unsigned char>(Ch)));
			}
			return N;
		}
		bool FineName(const std::string& Name)
		{
			const std::string N = Lower(Name);
			// Hedges match by prefix, the others by their whole name: "Hedge_2" counts as fine,
			// "lamp_2" does not.
			return N == "grass" || N == "lamp" || N == "bench" || N == "vent" || N == "heater" || N == "planter" ||
				N.rfind("hedge_", 0) == 0;
		}
		bool PersonName(const std::string& Name)
		{
			const std::string N = Lower(Name);
			return N.rfind("visitor_", 0) == 0 || N.rfind("coat_", 0) == 0;
		}

		// What the program's loaders should report for this city, for the tests.
		std::string ManifestBytes(const City& C, const std::vector<OutputFile>& Files)
		{
			rapidjson::StringBuffer Buf;
			JsonWriter W(Buf);
			W.StartObject();
			Key(W, "preset");
			Str(W, C.Params.bStress ? "stress" : "demo");
			Key(W, "files");
			W.StartArray();
			// Files holds what Serialize has made so far, so the manifest does not list itself.
			// For tile files the size is that of the finished file, with its data compressed.
			for (const OutputFile& F : Files)
			{
				W.StartObject();
				Key(W, "path");
				Str(W, F.Path);
				Key(W, "bytes");
				Int(W, int64_t(F.Bytes.size()));
				W.EndObject();
			}
			W.EndArray();
			Key(W, "tile_files");
			W.StartArray();
			int Landmarks = 0, Templates = 0;
			for (const TileFile& F : C.Files)
			{
				// Central.vlm is reported in its own object further down and must not add to the
				// running totals here.
				if (F.Name == "Central.vlm")
				{
					continue;
				}
				// Running total over the files in their order, written as landmarks_so_far, so
				// reordering C.Files changes the expected values.
				Landmarks += int(F.Landmarks.size());
				int Fine = 0, Persons = 0;
				uint64_t Inst = 0;
				for (const DetailKind& K : F.Kinds)
				{
					Fine += FineName(K.Name);
					if (PersonName(K.Name))
					{
						++Persons;
						// Counts across files but stops at 9, unlike Persons, which starts anew
						// for each file. Files with 7 and 4 person kinds give 7 and 4 there, and 9
						// templates in the end.
						Templates = std::min(9, Templates + 1);
					}
					Inst += K.Instances.size();
				}
				W.StartObject();
				Key(W, "name");
				Str(W, F.Name);
				Key(W, "faces");
				Int(W, int64_t(F.TriangleCount()));
				Key(W, "tiles");
				Int(W, int64_t(F.Tiles.size()));
				Key(W, "landmarks_so_far");
				Int(W, Landmarks);
				Key(W, "instance_bytes");
				Int(W, int64_t(F.InstanceBytes()));
				Key(W, "batches");
				Int(W, int64_t(F.Kinds.size()));
				Key(W, "instances");
				Int(W, int64_t(Inst));
				Key(W, "fine_details");
				Int(W, Fine);
				Key(W, "person_kinds");
				Int(W, Persons);
				W.EndObject();
			}
			W.EndArray();
			const TileFile* Central = C.Find("Central.vlm");
			Key(W, "central");
			W.StartObject();
			Key(W, "faces");
			// Without a Central.vlm the object is still written, with zeros.
			Int(W, Central ? int64_t(Central->TriangleCount()) : 0);
			Key(W, "tiles");
			Int(W, Central ? int64_t(Central->Tiles.size()) : 0);
			Key(W, "landmarks");
			Int(W, Central ? int64_t(Central->Landmarks.size()) : 0);
			W.EndObject();
			Key(W, "landmarks");
			Int(W, int64_t(C.Landmarks.size()));
			Key(W, "parking");
			Int(W, int64_t(C.ParkingPlaces.size()));
			Key(W, "grid");
			W.StartArray();
			Int(W, C.Grid.CountX);
			Int(W, C.Grid.CountY);
			W.EndArray();
			Key(W, "person_templates");
			Int(W, Templates);
			int Template = 0;
			for (const TriRecord& T : C.Loop.Car.Tris)
			{
				// Adds 1 for each triangle that is not player-only, since a bool counts as 0 or 1.
				Template += T.A != ClassPlayerOnly;
			}
			Key(W, "route");
			W.StartObject();
			Key(W, "points");
			Int(W, int64_t(C.Loop.Points.size()));
			Key(W, "step");
			Num(W, C.Loop.Step, 6);
			Key(W, "length");
			// The stretch from the last point back to the first counts too, so the length is step
			// times points: 500 points at 2 m make 1000 m. CheckLoop uses the same product.
			Num(W, C.Loop.Step * C.Loop.Points.size(), 2);
			Key(W, "stops");
			Int(W, int64_t(C.Loop.Stops.size()));
			int Lifts = 0;
			for (const RouteStop& S : C.Loop.Stops)
			{
				Lifts += S.bLift;
			}
			Key(W, "lifts");
			Int(W, Lifts);
			Key(W, "car_triangles");
			Int(W, int64_t(C.Loop.Car.Tris.size()));
			Key(W, "car_template_triangles");
			Int(W, Template);
			Key(W, "car_kinds");
			Int(W, Template > 0 ? 6 : 0);
			W.EndObject();
			Key(W, "streets");
			W.StartObject();
			Key(W, "nodes");
			Int(W, int64_t(C.Streets.Nodes.size()));
			Key(W, "stretches");
			Int(W, int64_t(C.Streets.Stretches.size()));
			Key(W, "names");
			Int(W, int64_t(C.Streets.Names.size()));
			Key(W, "lights");
			Int(W, int64_t(C.Streets.Lights.size()));
			Key(W, "stop_signs");
			Int(W, int64_t(C.Streets.StopSigns.size()));
			W.EndObject();
			W.EndObject();
			return std::string(Buf.GetString(), Buf.GetSize());
		}
	}

	// Works in memory and leaves the disk alone. The paths are relative to the content folder that
	// WriteAll is given.
	std::vector<OutputFile> Serialize(const City& C, int Level)
	{
		std::vector<OutputFile> Out;
		for (const TileFile& F : C.Files)
		{
			Out.push_back({"City/" + F.Name, TileFileBytes(C, F, Level)});
		}
		Out.push_back({"City/Route.json", RouteBytes(C)});
		Out.push_back({"City/Streets.json", StreetsBytes(C)});
		Out.push_back({"Materials/M_City.vmat",
			"{\"name\":\"M_City\",\"shading\":\"vertex_color\",\"blend\":\"opaque\",\"lit\":true,"
			"\"roughness\":0.85,\"two_sided\":false,\"vertex_alpha\":\"unused\"}\n"});
		// Must come after the other entries are in Out, since their paths and sizes are read from
		// it.
		const std::string Manifest = ManifestBytes(C, Out);
		Out.push_back({"City/Manifest.json", Manifest});
		return Out;
	}

	// Stops at the first failure with the reason in Error; files handled before that stay in
	// place. On success Error is left as it was.
	bool WriteAll(const std::string& ContentDir, const std::vector<OutputFile>& Files, std::string& Error)
	{
		namespace fs = std::filesystem;
		for (const OutputFile& F : Files)
		{
			const fs::path Target = fs::path(ContentDir) / F.Path;
			std::error_code Ec;
			// A failure here is not tested on its own; without the folder, opening the temporary
			// file below fails and is reported.
			fs::create_directories(Target.parent_path(), Ec);
			// Unchanged files are only touched, so that builds sharing the folder never
			// replace a file another process is reading.
			if (fs::exists(Target, Ec) && fs::file_size(Target, Ec) == F.Bytes.size())
			{
				// Equal size alone proves nothing, so the old bytes are read and compared. If the
				// file cannot be opened or read in full, it is simply written anew.
				std::FILE* In = std::fopen(Target.c_str(), "rb");
				if (In)
				{
					std::string Old(F.Bytes.size(), '\0');
					const size_t Got = std::fread(Old.data(), 1, Old.size(), In);
					std::fclose(In);
					if (Got == Old.size() && Old == F.Bytes)
					{
						fs::last_write_time(Target, fs::file_time_type::clock::now(), Ec); // up to date for the build
						continue;
					}
				}
			}
			// The temporary file lies in the target's own folder because a rename works only
			// within one file system. The process id keeps parallel builds apart, as in
			// ".Route.json.tmp1234".
			const fs::path Temp = Target.parent_path() / ("." + Target.filename().string() + ".tmp" + std::to_string(::getpid()));
			std::FILE* Out = std::fopen(Temp.c_str(), "wb");
			if (!Out)
			{
				Error = "cannot write " + Temp.string();
				return false;
			}
			const bool bOk = std::fwrite(F.Bytes.data(), 1, F.Bytes.size(), Out) == F.Bytes.size();
			// fclose comes first in the condition so that the file is closed in either case. Its
			// result counts because buffered data may reach the disk only now, for instance when
			// the disk is full.
			if (std::fclose(Out) != 0 || !bOk)
			{
				fs::remove(Temp, Ec);
				Error = "cannot write " + Temp.string();
				return false;
			}
			// The rename swaps in the complete file in one step, so a reader sees the old content
			// or the new, not a half-written mix.
			fs::rename(Temp, Target, Ec);
			if (Ec)
			{
				fs::remove(Temp, Ec);
				Error = "cannot rename into " + Target.string();
				return false;
			}
		}
		return true;
	}
}
