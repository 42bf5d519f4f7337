// VelmoraCityGen: writes the demo city (or the stress city) into a content folder.
//   VelmoraCityGen --out <Content dir> [--preset demo|stress] [--level 0..12] [--seed N]
// Exit status 0 on success, 1 on bad arguments or a write failure, 2 when the
// generated city breaks a rule of the content formats (nothing is written then).

#include "CityGen.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int Argc, char** Argv)
{
	CityGen::Options Opt;
	std::string Out;
	for (int I = 1; I < Argc; ++I)
	{
		const std::string A = Argv[I];
		auto Value = [&]() -> std::string
		{
			if (I + 1 >= Argc)
			{
				std::fprintf(stderr, "VelmoraCityGen: %s needs a value\n", A.c_str());
				std::exit(1);
			}
			return Argv[++I];
		};
		if (A == "--out")
		{
			Out = Value();
		}
		else if (A == "--preset")
		{
			Opt.Preset = Value();
		}
		else if (A == "--level")
		{
			Opt.Level = std::atoi(Value().c_str());
		}
		else if (A == "--seed")
		{
			Opt.Seed = std::strtoull(Value().c_str(), nullptr, 0);
		}
		else
		{
			std::fprintf(stderr, "usage: VelmoraCityGen --out <Content dir> [--preset demo|stress] [--level 0..12] [--seed N]\n");
			return 1;
		}
	}
	if (Out.empty() || (Opt.Preset != "demo" && Opt.Preset != "stress") || Opt.Level > 12)
	{
		std::fprintf(stderr, "usage: VelmoraCityGen --out <Content dir> [--preset demo|stress] [--level 0..12] [--seed N]\n");
		return 1;
	}
	const auto T0 = std::chrono::steady_clock::now();
	const CityGen::City City = CityGen::Generate(Opt);
	const std::vector<std::string> Broken = CityGen::Validate(City);
	if (!Broken.empty())
	{
		for (const std::string& B : Broken)
		{
			std::fprintf(stderr, "VelmoraCityGen: rule broken: %s\n", B.c_str());
		}
		std::fprintf(stderr, "VelmoraCityGen: %zu rules broken, nothing written\n", Broken.size());
		return 2;
	}
	const auto Files = CityGen::Serialize(City, City.Params.Level);
	std::string Error;
	if (!CityGen::WriteAll(Out, Files, Error))
	{
		std::fprintf(stderr, "VelmoraCityGen: %s\n", Error.c_str());
		return 1;
	}
	const double Secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
	size_t Bytes = 0;
	for (const auto& F : Files)
	{
		Bytes += F.Bytes.size();
	}
	std::printf("VelmoraCityGen: %s city, %zu files, %zu bytes, %llu tile triangles in Expanded.vlm, %zu street nodes, "
				"%.0f m loop, %.2f s\n",
		Opt.Preset.c_str(), Files.size(), Bytes, (unsigned long long)City.Files.front().TriangleCount(),
		City.Streets.Nodes.size(), City.Loop.Step * City.Loop.Points.size(), Secs);
	return 0;
}
