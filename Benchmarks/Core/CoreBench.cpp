// Core throughput: gzip inflation through FCompression against libdeflate itself, and JSON
// parsing of a number-array document into the FJsonObject tree.

#include "Engine/Core/Compression.h"
#include "Engine/Core/Json.h"
#include "Engine/Core/String.h"

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <cmath>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
	// 40-byte vertex-like records: position, normal, texture coordinates, colour, padding.
	struct FRecord
	{
		float Position[3];
		float Normal[3];
		float UV[2];
		uint8 Color[4];
		uint32 Pad;
	};
	static_assert(sizeof(FRecord) == 40);

	constexpr std::size_t GzipBytes = 100u * 1000u * 1000u;

	struct FGzipData
	{
		std::vector<uint8> Raw;
		std::vector<uint8> Packed;

		FGzipData()
		{
			const std::size_t Count = GzipBytes / sizeof(FRecord);
			Raw.resize(Count * sizeof(FRecord));
			uint32 Seed = 12345;
			for (std::size_t I = 0; I < Count; ++I)
			{
				Seed = Seed * 1664525u + 1013904223u;
				FRecord R{};
				const float X = static_cast<float>(I % 1000) * 25.0f;
				const float Y = static_cast<float>(I / 1000) * 25.0f;
				R.Position[0] = X;
				R.Position[1] = Y;
				R.Position[2] = 300.0f * std::sin(X * 0.001f) + static_cast<float>(Seed >> 24) * 0.1f;
				R.Normal[0] = 0.0f;
				R.Normal[1] = std::cos(Y * 0.002f);
				R.Normal[2] = 1.0f;
				R.UV[0] = X / 1000.0f;
				R.UV[1] = Y / 1000.0f;
				R.Color[0] = static_cast<uint8>(120 + (I & 15));
				R.Color[1] = 130;
				R.Color[2] = 140;
				R.Color[3] = static_cast<uint8>((Seed >> 28) == 0 ? 254 : 14);
				std::memcpy(Raw.data() + I * sizeof(FRecord), &R, sizeof(R));
			}
			libdeflate_compressor* C = libdeflate_alloc_compressor(6);
			Packed.resize(libdeflate_gzip_compress_bound(C, Raw.size()));
			Packed.resize(libdeflate_gzip_compress(C, Raw.data(), Raw.size(), Packed.data(), Packed.size()));
			libdeflate_free_compressor(C);
		}
	};

	const FGzipData& GzipData()
	{
		static const FGzipData Data;
		return Data;
	}

	void BM_GzipInflate_FCompression(benchmark::State& State)
	{
		const FGzipData& Data = GzipData();
		std::vector<uint8> Out(Data.Raw.size());
		for (auto _ : State)
		{
			const bool bOk = FCompression::UncompressMemory(NAME_Gzip, Out.data(), static_cast<int32>(Out.size()),
				Data.Packed.data(), static_cast<int32>(Data.Packed.size()));
			if (!bOk) { State.SkipWithError("inflation failed"); break; }
			benchmark::DoNotOptimize(Out.data());
		}
		State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Out.size()));
		State.counters["ratio"] = static_cast<double>(Data.Raw.size()) / static_cast<double>(Data.Packed.size());
	}
	BENCHMARK(BM_GzipInflate_FCompression)->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_GzipInflate_LibdeflateDirect(benchmark::State& State)
	{
		const FGzipData& Data = GzipData();
		std::vector<uint8> Out(Data.Raw.size());
		libdeflate_decompressor* D = libdeflate_alloc_decompressor();
		for (auto _ : State)
		{
			size_t Actual = 0;
			const libdeflate_result R = libdeflate_gzip_decompress(D, Data.Packed.data(), Data.Packed.size(), Out.data(), Out.size(), &Actual);
			if (R != LIBDEFLATE_SUCCESS || Actual != Out.size()) { State.SkipWithError("inflation failed"); break; }
			benchmark::DoNotOptimize(Out.data());
		}
		libdeflate_free_decompressor(D);
		State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Out.size()));
	}
	BENCHMARK(BM_GzipInflate_LibdeflateDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

	// {"points":[[x,y,z],[x,y,z,w],...]} of about 5 MB: coordinates with up to three decimals.
	const std::string& JsonDocument()
	{
		static const std::string Doc = []
		{
			std::string S = "{\"points\":[";
			S.reserve(5u * 1000u * 1000u + 64u);
			uint32 Seed = 99;
			bool bFirst = true;
			char Buffer[96];
			while (S.size() < 5u * 1000u * 1000u)
			{
				Seed = Seed * 1664525u + 1013904223u;
				const double X = static_cast<double>(Seed % 2000000) / 1000.0 - 1000.0;
				Seed = Seed * 1664525u + 1013904223u;
				const double Y = static_cast<double>(Seed % 2000000) / 1000.0 - 1000.0;
				Seed = Seed * 1664525u + 1013904223u;
				const int Z = static_cast<int>(Seed % 5000);
				const int N = std::snprintf(Buffer, sizeof(Buffer), "%s[%.3f,%.3f,%d]", bFirst ? "" : ",", X, Y, Z);
				S.append(Buffer, static_cast<std::size_t>(N));
				bFirst = false;
			}
			S += "]}";
			return S;
		}();
		return Doc;
	}

	// One parse of JsonDocument() an iteration, through the reader that MakeReader makes
	// each time; with bTimeFree false the tree is freed with the timer paused.
	template <typename FMakeReader>
	void TimeJsonParse(benchmark::State& State, FMakeReader&& MakeReader, bool bTimeFree)
	{
		for (auto _ : State)
		{
			TSharedPtr<FJsonObject> Root;
			const bool bOk = FJsonSerializer::Deserialize(MakeReader(), Root);
			if (!bOk) { State.SkipWithError("parse failed"); break; }
			benchmark::DoNotOptimize(Root.Get());
			if (!bTimeFree)
			{
				State.PauseTiming();
				Root.Reset();
				State.ResumeTiming();
			}
		}
		State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(JsonDocument().size()));
	}

	void BM_JsonParse_FromFString(benchmark::State& State)
	{
		const FString Text = FString::FromUTF8(JsonDocument());
		TimeJsonParse(State, [&Text] { return TJsonReaderFactory<>::Create(Text); }, true);
	}
	BENCHMARK(BM_JsonParse_FromFString)->Unit(benchmark::kMillisecond)->UseRealTime();

	// Building the tree only: freeing it is timed apart, in BM_JsonParse_FromFString.
	void BM_JsonParseOnly_FromFString(benchmark::State& State)
	{
		const FString Text = FString::FromUTF8(JsonDocument());
		TimeJsonParse(State, [&Text] { return TJsonReaderFactory<>::Create(Text); }, false);
	}
	BENCHMARK(BM_JsonParseOnly_FromFString)->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_JsonParse_FromUtf8(benchmark::State& State)
	{
		const std::string& Doc = JsonDocument();
		TimeJsonParse(State, [&Doc] { return TJsonReaderFactory<char>::Create(Doc); }, true);
	}
	BENCHMARK(BM_JsonParse_FromUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();

	// The floor: RapidJSON's SAX reader alone over the same text, with a handler that only
	// sums the numbers (no tree). Shows how much of the parse time is the library's own.
	struct FSumHandler : rapidjson::BaseReaderHandler<rapidjson::UTF16<char16_t>, FSumHandler>
	{
		double Sum = 0.0;
		bool Default() { return true; }
		bool Double(double D) { Sum += D; return true; }
		bool Int(int I) { Sum += I; return true; }
		bool Uint(unsigned U) { Sum += U; return true; }
	};

	void BM_JsonRapidJsonSaxOnly(benchmark::State& State)
	{
		const std::string& Doc = JsonDocument();
		const FString Text = FString::FromUTF8(Doc);
		for (auto _ : State)
		{
			FSumHandler Handler;
			rapidjson::GenericReader<rapidjson::UTF16<char16_t>, rapidjson::UTF16<char16_t>> Reader;
			rapidjson::GenericStringStream<rapidjson::UTF16<char16_t>> Stream(*Text);
			if (Reader.Parse(Stream, Handler).IsError()) { State.SkipWithError("parse failed"); break; }
			benchmark::DoNotOptimize(Handler.Sum);
		}
		State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Doc.size()));
	}
	BENCHMARK(BM_JsonRapidJsonSaxOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

	// What a reader of a file does: decode the UTF-8 bytes to text, then parse the text.
	void BM_JsonDecodeAndParse(benchmark::State& State)
	{
		const std::string& Doc = JsonDocument();
		TimeJsonParse(State, [&Doc] { return TJsonReaderFactory<>::Create(FString::FromUTF8(Doc)); }, true);
	}
	BENCHMARK(BM_JsonDecodeAndParse)->Unit(benchmark::kMillisecond)->UseRealTime();

	// The same as BM_JsonParseOnly_FromFString with freed memory kept in the process, so each
	// iteration reuses the previous tree's pages instead of faulting fresh ones in (on this
	// virtual machine a first-touch page fault costs several microseconds and swings with the
	// host's load). Registered last because the allocator setting stays for the process.
	void BM_JsonParseOnly_FromFString_WarmHeap(benchmark::State& State)
	{
		mallopt(M_TRIM_THRESHOLD, 1 << 30);
		mallopt(M_MMAP_THRESHOLD, 1 << 30);
		BM_JsonParseOnly_FromFString(State);
	}
	BENCHMARK(BM_JsonParseOnly_FromFString_WarmHeap)->Unit(benchmark::kMillisecond)->UseRealTime();

	void BM_JsonParse_FromFString_WarmHeap(benchmark::State& State) { BM_JsonParse_FromFString(State); }
	BENCHMARK(BM_JsonParse_FromFString_WarmHeap)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK_MAIN();
