// libFuzzer target for the street file reader: the input bytes are written to
// a file and read back through FCityStreets::Load, so the text decoding of the
// file reader runs too. After a load, every query runs once on the result.

#include "FuzzProject.h"

#include "Velmora/Traffic/CityStreets.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
	// One input file per process, removed when the fuzzer exits.
	char GInputPath[4096];

	const char* InputPath()
	{
		if (!GInputPath[0])
		{
			const char* Dir = std::getenv("TMPDIR");
			std::snprintf(GInputPath, sizeof(GInputPath), "%s/FuzzStreets-%ld.json", (Dir && *Dir) ? Dir : "/tmp",
				static_cast<long>(getpid()));
			std::atexit([] { std::remove(GInputPath); });
		}
		return GInputPath;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (!FuzzProject::WriteFile(InputPath(), Data, Size))
	{
		return 0;
	}
	FCityStreets Streets;
	Streets.Load(FString(InputPath()));

	// Invariants the rest of the program relies on.
	const int32 N = Streets.Nodes.Num();
	if (Streets.Links.Num() != N || Streets.SignalGroup.Num() != N || Streets.NodeStretches.Num() != N)
	{
		std::abort();
	}
	for (const FStreetStretch& S : Streets.Stretches)
	{
		if (S.A < 0 || S.A >= N || S.B < 0 || S.B >= N || S.A == S.B || S.Name < 0 || S.Name >= Streets.Names.Num())
		{
			std::abort();
		}
	}

	// Exercise the queries on what was loaded.
	for (int32 i = 0; i < N && i < 8; ++i)
	{
		FStreetPos Pos;
		Streets.FindNearestStretch(Streets.Nodes[i], Pos);
		Streets.NodeAhead(Pos, 37.f);
		Streets.StretchName(Pos);
		TArray<FString> Names;
		Streets.NamesAtNode(i, Names);
		Streets.StreetNameBetween(i, (i + 1) % N);
		Streets.Degree(i);
	}
	if (N > 0)
	{
		TArray<float> Distances;
		TArray<int32> Previous;
		Streets.ShortestPaths(0, Distances, Previous);
		FCityStreets::BuildPath(Previous, N - 1);
	}
	return 0;
}
