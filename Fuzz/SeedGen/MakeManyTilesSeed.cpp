// Writes a tile file of many one-triangle tiles (100,000 unless given): a seed
// that keeps the tile reader's fuzzer honest about the cost of each tile. The
// file loads both as the expanded city (a 2 x 2 terrain grid, no details) and
// as a detail file.
//
//   MakeManyTilesSeed <output.vlm> [tiles]

#include <libdeflate.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
	if (argc < 2)
	{
		std::fprintf(stderr, "usage: %s <output.vlm> [tiles]\n", argv[0]);
		return 2;
	}
	const long Tiles = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 100000;
	if (Tiles < 1 || Tiles > 4500000)
	{
		std::fprintf(stderr, "%s: tiles from 1 to 4500000\n", argv[0]);
		return 2;
	}

	std::string Header = "{\"triangles\":" + std::to_string(Tiles) + ",\"tiles\":[";
	for (long Index = 0; Index < Tiles; ++Index)
	{
		Header += Index == 0 ? "1" : ",1";
	}
	Header += "],\"landmarks\":[],\"north\":1000,\"east\":1000,"
			  "\"grid_z\":{\"start\":[-1000,-1000],\"step\":[2000,2000],\"samples\":[[0,0],[0,0]]},\"details\":[]}";

	// One small upward triangle per tile, on a 1,000-wide lattice of 1 m steps.
	std::vector<uint8_t> Payload(static_cast<size_t>(Tiles) * 40);
	for (long Index = 0; Index < Tiles; ++Index)
	{
		const float X = static_cast<float>(Index % 1000) - 500.0f;
		const float Y = static_cast<float>(Index / 1000) - 500.0f;
		const float Corners[9] = {X, Y, 0.0f, X + 0.5f, Y, 0.0f, X, Y + 0.5f, 0.0f};
		uint8_t* Record = Payload.data() + static_cast<size_t>(Index) * 40;
		std::memcpy(Record, Corners, sizeof(Corners));
		Record[36] = 200;
		Record[37] = 200;
		Record[38] = 200;
		Record[39] = 255;
	}

	libdeflate_compressor* Compressor = libdeflate_alloc_compressor(9);
	std::vector<uint8_t> Packed(libdeflate_gzip_compress_bound(Compressor, Payload.size()));
	const size_t PackedSize =
		libdeflate_gzip_compress(Compressor, Payload.data(), Payload.size(), Packed.data(), Packed.size());
	libdeflate_free_compressor(Compressor);
	if (PackedSize == 0)
	{
		std::fprintf(stderr, "%s: gzip failed\n", argv[0]);
		return 1;
	}

	std::FILE* File = std::fopen(argv[1], "wb");
	if (File == nullptr)
	{
		std::perror(argv[1]);
		return 1;
	}
	const uint32_t Magic = 0x314D4C56u; // "VLM1"
	const int32_t HeaderLen = static_cast<int32_t>(Header.size());
	bool bOk = std::fwrite(&Magic, 4, 1, File) == 1 && std::fwrite(&HeaderLen, 4, 1, File) == 1
		&& std::fwrite(Header.data(), 1, Header.size(), File) == Header.size()
		&& std::fwrite(Packed.data(), 1, PackedSize, File) == PackedSize;
	bOk = std::fclose(File) == 0 && bOk;
	if (!bOk)
	{
		std::perror(argv[1]);
		return 1;
	}
	return 0;
}
