/*
 * Assembles a city tile file in memory and writes it to disk: eight bytes of magic and header
 * length, a JSON header, then the gzipped geometry. Tests first add tiles and kinds, override keys
 * or turn knobs; nothing is encoded until Bytes() joins HeaderText() with the compressed
 * Payload(). Both read the same vectors, so the generated counts match the geometry until a test
 * overrides a key or sets a knob. Records are copied as raw memory, which makes their struct
 * layout part of the file format.
 */
#include "City/TileFileWriter.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace CityTest
{
	FCityTriangleRecord Triangle(float X0, float Y0, float Z0, float X1, float Y1, float Z1, float X2, float Y2,
		float Z2, uint8 R, uint8 G, uint8 B, uint8 A)
	{
		FCityTriangleRecord Record;
		const float Corners[9] = {X0, Y0, Z0, X1, Y1, Z1, X2, Y2, Z2};
		std::memcpy(Record.Corners, Corners, sizeof(Corners));
		Record.R = R;
		Record.G = G;
		Record.B = B;
		Record.A = A;
		return Record;
	}

	FCityTriangleRecord FlatTriangle(float X, float Y, uint8 A)
	{
		// The legs are 1 long and run along +X and +Y, so the corners go counter-clockwise seen
		// from above and the area is 0.5.
		return Triangle(X, Y, 0.0f, X + 1.0f, Y, 0.0f, X, Y + 1.0f, 0.0f, 200, 200, 200, A);
	}

	FCityInstanceRecord Instance(float X, float Y, float Z, float Yaw, float Sx, float Sy, float Sz)
	{
		return FCityInstanceRecord{X, Y, Z, Yaw, Sx, Sy, Sz};
	}

	std::vector<uint8_t> Gzip(const std::vector<uint8_t>& Bytes)
	{
		libdeflate_compressor* Compressor = libdeflate_alloc_compressor(1);
		// The bound covers the worst case for this input size, so the output fits even when the
		// data does not compress.
		std::vector<uint8_t> Out(libdeflate_gzip_compress_bound(Compressor, Bytes.size()));
		const size_t Size = libdeflate_gzip_compress(Compressor, Bytes.data(), Bytes.size(), Out.data(), Out.size());
		// Freed before the check below, so the throw does not leak it.
		libdeflate_free_compressor(Compressor);
		if (Size == 0)
		{
			throw std::runtime_error("gzip failed");
		}
		Out.resize(Size);
		return Out;
	}

	FTileFile::FTileFile()
	{
		// Every file starts with this tile, so AddTile(2) on a new file gives the tile list [1,2]
		// and three triangles.
		AddTile(1);
	}

	FTileFile& FTileFile::AddTile(int Count)
	{
		for (int Index = 0; Index < Count; ++Index)
		{
			// X is the running total over all tiles, so each triangle has a place of its own: the
			// second tile goes on where the first one ended.
			TileTriangles.push_back(FlatTriangle(static_cast<float>(TileTriangles.size()), 0.0f));
		}
		Tiles.push_back(Count);
		return *this;
	}

	FTileFile& FTileFile::AddKind(const FDetailKind& Kind)
	{
		Kinds.push_back(Kind);
		return *this;
	}

	FTileFile& FTileFile::AddKind(const std::string& Name, int Triangles, int Instances, uint8 Class)
	{
		FDetailKind Kind;
		Kind.Name = Name;
		for (int Index = 0; Index < Triangles; ++Index)
		{
			Kind.Triangles.push_back(FlatTriangle(static_cast<float>(Index), 0.0f, Class));
		}
		for (int Index = 0; Index < Instances; ++Index)
		{
			Kind.Instances.push_back(Instance(static_cast<float>(Index), 0.0f, 0.0f));
		}
		return AddKind(Kind);
	}

	FTileFile& FTileFile::Set(const std::string& Key, const std::string& RawJson)
	{
		// Setting a key undoes an earlier Remove; whichever of the two was called last decides.
		Removed.erase(std::remove(Removed.begin(), Removed.end(), Key), Removed.end());
		for (auto& Entry : Keys)
		{
			if (Entry.first == Key)
			{
				// An existing entry is changed in place, so the key keeps its position in the
				// header.
				Entry.second = RawJson;
				return *this;
			}
		}
		Keys.emplace_back(Key, RawJson);
		return *this;
	}

	FTileFile& FTileFile::Remove(const std::string& Key)
	{
		Keys.erase(std::remove_if(Keys.begin(), Keys.end(), [&](const auto& Entry) { return Entry.first == Key; }),
			Keys.end());
		// Dropping the override alone would bring the generated value back, so the key is also
		// remembered as removed.
		Removed.push_back(Key);
		return *this;
	}

	FTileFile& FTileFile::MakeExpanded()
	{
		Set("grid_z", R"({"start":[-10,-10],"step":[10,10],"samples":[[1,2],[3,4]]})");
		Set("details", "[]");
		return *this;
	}

	bool FTileFile::Has(const std::string& Key) const
	{
		return std::any_of(Keys.begin(), Keys.end(), [&](const auto& Entry) { return Entry.first == Key; });
	}

	bool FTileFile::IsRemoved(const std::string& Key) const
	{
		return std::find(Removed.begin(), Removed.end(), Key) != Removed.end();
	}

	std::string FTileFile::HeaderText() const
	{
		std::vector<std::pair<std::string, std::string>> Generated;
		Generated.emplace_back("triangles", std::to_string(TileTriangles.size()));
		std::string TileList = "[";
		for (size_t Index = 0; Index < Tiles.size(); ++Index)
		{
			TileList += (Index ? "," : "") + std::to_string(Tiles[Index]);
		}
		Generated.emplace_back("tiles", TileList + "]");
		Generated.emplace_back("landmarks", "[]");
		if (!Kinds.empty())
		{
			size_t Bytes = 0;
			std::string Entries = "[";
			for (size_t Index = 0; Index < Kinds.size(); ++Index)
			{
				const FDetailKind& Kind = Kinds[Index];
				// A triangle record takes 40 bytes and an instance 28, so one of each adds 68. The
				// sum follows the vectors even when EntryOverride states other counts.
				Bytes += Kind.Triangles.size() * 40 + Kind.Instances.size() * 28;
				Entries += Index ? "," : "";
				Entries += Kind.EntryOverride.empty()
					? "[\"" + Kind.Name + "\"," + std::to_string(Kind.Triangles.size()) + ","
						+ std::to_string(Kind.Instances.size()) + "]"
					: Kind.EntryOverride;
			}
			Generated.emplace_back("instance_bytes", std::to_string(Bytes));
			Generated.emplace_back("instances", Entries + "]");
		}
		Generated.emplace_back("north", "1000");
		Generated.emplace_back("east", "900");

		std::string Text = "{";
		bool bFirst = true;
		auto Emit = [&](const std::string& Key, const std::string& Value) {
			// Key and value are pasted in unescaped, so a test can also put malformed JSON into
			// the header.
			Text += (bFirst ? "\"" : ",\"") + Key + "\":" + Value;
			bFirst = false;
		};
		for (const auto& [Key, Value] : Generated)
		{
			// Generated keys come first. An overridden one is skipped here and written by the loop
			// below, so no key appears twice.
			if (!Has(Key) && !IsRemoved(Key))
			{
				Emit(Key, Value);
			}
		}
		for (const auto& [Key, Value] : Keys)
		{
			Emit(Key, Value);
		}
		return Text + "}";
	}

	std::vector<uint8_t> FTileFile::Payload() const
	{
		std::vector<uint8_t> Bytes;
		auto Append = [&Bytes](const void* Data, size_t Size) {
			const uint8_t* Begin = static_cast<const uint8_t*>(Data);
			Bytes.insert(Bytes.end(), Begin, Begin + Size);
		};
		// The order must follow the header: all tile triangles, then for each kind its triangles
		// and right after them its instances.
		Append(TileTriangles.data(), TileTriangles.size() * sizeof(FCityTriangleRecord));
		for (const FDetailKind& Kind : Kinds)
		{
			Append(Kind.Triangles.data(), Kind.Triangles.size() * sizeof(FCityTriangleRecord));
			Append(Kind.Instances.data(), Kind.Instances.size() * sizeof(FCityInstanceRecord));
		}
		if (PayloadDelta > 0)
		{
			Bytes.insert(Bytes.end(), static_cast<size_t>(PayloadDelta), 0);
		}
		else if (PayloadDelta < 0)
		{
			// Capped at the current size, so removing more bytes than there are gives an empty
			// payload instead of wrapping around.
			Bytes.resize(Bytes.size() - std::min(Bytes.size(), static_cast<size_t>(-PayloadDelta)));
		}
		return Bytes;
	}

	std::vector<uint8_t> FTileFile::Bytes() const
	{
		if (bOverrideFile)
		{
			return FileOverride;
		}
		std::string Header = HeaderText();
		if (bTrailingNul)
		{
			// Added before the length is taken, so the NUL counts as part of the header.
			Header.push_back('\0');
		}
		const std::vector<uint8_t> Compressed = Gzip(Payload());
		std::vector<uint8_t> File(8);
		// The delta changes only the length field, not the header itself, so a reader that trusts
		// the field looks for the gzip stream in the wrong place.
		const int32_t HeaderLen = static_cast<int32_t>(Header.size()) + HeaderLenDelta;
		std::memcpy(File.data(), &Magic, 4);
		std::memcpy(File.data() + 4, &HeaderLen, 4);
		File.insert(File.end(), Header.begin(), Header.end());
		File.insert(File.end(), Compressed.begin(), Compressed.end());
		File.insert(File.end(), AfterPayload.begin(), AfterPayload.end());
		return File;
	}

	void FTileFile::Write(const std::string& Path) const
	{
		std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
		const std::vector<uint8_t> Data = Bytes();
		// Binary mode keeps line-feed bytes in the compressed data from being translated on
		// Windows.
		std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
		Out.write(reinterpret_cast<const char*>(Data.data()), static_cast<std::streamsize>(Data.size()));
	}
}
