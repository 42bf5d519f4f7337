/*
 * Reads generated city files back into plain structs and answers height queries on them.
 * ReadTileFile loads a whole file, checks it stage by stage, inflates its payload and copies the
 * triangles and instance kinds out; the first broken rule ends the read and leaves its reason in
 * Error. Grid interpolates heights from terrain samples and needs a successful Read before Height
 * is called. Surface finds heights from triangles instead: its constructor sorts them into square
 * cells, and Top then tests just the cell under the point.
 */
#include "CityFileReader.h"

#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace CityFiles
{
	std::string ReadFile(const std::string& Path)
	{
		std::string Out;
		std::FILE* F = std::fopen(Path.c_str(), "rb");
		if (!F)
		{
			// A file that cannot be opened gives the same empty string as an empty file; the size
			// check in ReadTileFile or the parse in ParseJson then rejects it.
			return Out;
		}
		char Buf[1 << 16];
		size_t N;
		while ((N = std::fread(Buf, 1, sizeof(Buf), F)) > 0)
		{
			Out.append(Buf, N);
		}
		std::fclose(F);
		return Out;
	}

	bool ParseJson(const std::string& Text, rapidjson::Document& Out)
	{
		Out.Parse(Text.data(), Text.size());
		return !Out.HasParseError() && Out.IsObject();
	}

	void ReadTileFile(const std::string& Path, TileFile& Out)
	{
		const std::string F = ReadFile(Path);
		Out.FileSize = int64_t(F.size());
		auto Fail = [&](const std::string& Why) { Out.Error = Why; };
		if (F.size() < 9 || std::memcmp(F.data(), "VLM1", 4) != 0)
		{
			return Fail("no VLM1 envelope");
		}
		int32_t Len;
		std::memcpy(&Len, F.data() + 4, 4);
		Out.HeaderLen = Len;
		// The header must leave at least one payload byte after the 8-byte prefix: in a 100-byte
		// file Len may be 2 to 91. Comparing in 64 bits keeps a negative Len from wrapping.
		if (Len < 2 || int64_t(Len) >= int64_t(F.size()) - 8)
		{
			return Fail("HeaderLen out of range");
		}
		std::string Text = F.substr(8, size_t(Len));
		// One zero byte at the end of the header is tolerated and dropped before parsing.
		if (!Text.empty() && Text.back() == '\0')
		{
			Text.pop_back();
		}
		if (!ParseJson(Text, Out.Header))
		{
			return Fail("header is not a JSON object");
		}
		const auto& H = Out.Header;
		if (!H.HasMember("triangles") || !H["triangles"].IsInt64())
		{
			return Fail("\"triangles\" is not an integer");
		}
		const int64_t T = H["triangles"].GetInt64();
		if (T < 1 || T > 4500000)
		{
			return Fail("\"triangles\" out of range");
		}
		if (!H.HasMember("tiles") || !H["tiles"].IsArray() || !H.HasMember("landmarks") || !H["landmarks"].IsArray())
		{
			return Fail("\"tiles\" or \"landmarks\" is not an array");
		}
		int64_t Used = 0;
		for (const auto& N : H["tiles"].GetArray())
		{
			// Comparing with what is left, instead of adding first, keeps Used from passing T or
			// overflowing. With T = 10 and tiles of 6 and 5, the second fails because 5 > 4.
			if (!N.IsInt64() || N.GetInt64() < 1 || N.GetInt64() > T - Used)
			{
				return Fail("a tile count is not an integer within the triangles left");
			}
			Used += N.GetInt64();
		}
		if (Used != T)
		{
			return Fail("tiles do not add up to triangles");
		}
		const int64_t B = H.HasMember("instance_bytes") ? H["instance_bytes"].GetInt64() : 0;
		if (B < 0 || B > 64000000)
		{
			return Fail("\"instance_bytes\" out of range");
		}
		std::vector<char> Payload(size_t(T * 40 + B));
		size_t In = 0, Got = 0;
		libdeflate_decompressor* D = libdeflate_alloc_decompressor();
		const auto R = libdeflate_gzip_decompress_ex(D, F.data() + 8 + Len, F.size() - 8 - size_t(Len), Payload.data(),
			Payload.size(), &In, &Got);
		libdeflate_free_decompressor(D);
		// Because Got is passed, libdeflate reports success even when the output is shorter than
		// the buffer, so the size needs its own test.
		if (R != LIBDEFLATE_SUCCESS || Got != Payload.size())
		{
			return Fail("payload does not inflate to exactly triangles*40 + instance_bytes bytes");
		}
		// Decompression stops after the first gzip member, so unused input means that something
		// follows it.
		if (In != F.size() - 8 - size_t(Len))
		{
			return Fail("the payload is more than one gzip member");
		}
		Out.Tris.resize(size_t(T));
		// Triangles and instances are copied as raw bytes, so Tri must stay 40 bytes and Inst 28,
		// with their fields in file order.
		std::memcpy(Out.Tris.data(), Payload.data(), size_t(T) * 40);
		if (B > 0)
		{
			if (!H.HasMember("instances") || !H["instances"].IsArray())
			{
				return Fail("\"instances\" missing");
			}
			size_t O = size_t(T) * 40;
			for (const auto& E : H["instances"].GetArray())
			{
				if (!E.IsArray() || E.Size() != 3 || !E[0].IsString() || !E[1].IsInt64() || !E[2].IsInt64())
				{
					return Fail("an instances entry is not [name, K, L]");
				}
				const int64_t K = E[1].GetInt64(), L = E[2].GetInt64();
				if (K < 1 || K > 100000 || L < 1 || L > 500000 || size_t(K * 40 + L * 28) > Payload.size() - O)
				{
					return Fail("a kind's K or L is out of range");
				}
				Kind Kd;
				Kd.Name = E[0].GetString();
				Kd.Tris.resize(size_t(K));
				std::memcpy(Kd.Tris.data(), Payload.data() + O, size_t(K) * 40);
				Kd.Instances.resize(size_t(L));
				std::memcpy(Kd.Instances.data(), Payload.data() + O + size_t(K) * 40, size_t(L) * 28);
				// A kind is its K triangles followed directly by its L instances: K = 2 and L = 3
				// move O on by 80 + 84 = 164 bytes.
				O += size_t(K * 40 + L * 28);
				Out.Kinds.push_back(std::move(Kd));
			}
			if (O != Payload.size())
			{
				return Fail("the kinds do not use the instance bytes exactly");
			}
		}
	}

	bool Grid::Read(const rapidjson::Value& G)
	{
		if (!G.IsObject() || !G.HasMember("start") || !G.HasMember("step") || !G.HasMember("samples"))
		{
			return false;
		}
		const auto& S = G["start"];
		const auto& D = G["step"];
		if (!S.IsArray() || S.Size() != 2 || !D.IsArray() || D.Size() != 2)
		{
			return false;
		}
		X0 = S[0].GetDouble();
		Y0 = S[1].GetDouble();
		DX = D[0].GetDouble();
		DY = D[1].GetDouble();
		CountX = CountY = 0;
		Samples.clear();
		for (const auto& Row : G["samples"].GetArray())
		{
			// The outer array runs along X and each row along Y. The first row sets the length the
			// others must match, because Height finds a sample at A * CountY + B.
			if (CountX == 0)
			{
				CountY = int(Row.Size());
			}
			if (int(Row.Size()) != CountY)
			{
				return false;
			}
			for (const auto& V : Row.GetArray())
			{
				Samples.push_back(V.GetDouble());
			}
			++CountX;
		}
		return CountX >= 2 && CountY >= 2 && std::min(DX, DY) > 0;
	}

	double Grid::Height(double X, double Y) const
	{
		const double U = std::max(std::min((X - X0) / DX, double(CountX - 1)), 0.0);
		const double V = std::max(std::min((Y - Y0) / DY, double(CountY - 1)), 0.0);
		// On the far border U equals CountX - 1. Holding the cell index one lower makes FX 1 there
		// and keeps I + 1 a valid sample.
		const int I = std::min(int(std::floor(U)), CountX - 2), J = std::min(int(std::floor(V)), CountY - 2);
		const double FX = U - I, FY = V - J;
		auto S = [&](int A, int B) { return Samples[size_t(A) * CountY + B]; };
		// A cell is two flat triangles that meet on the diagonal from (I + 1, J) to (I, J + 1).
		// For FX = 0.75 and FY = 0.5 the weights are 0.25, 0.5 and 0.25.
		if (FX + FY > 1)
		{
			return S(I + 1, J + 1) * (FX + FY - 1) + S(I + 1, J) * (1 - FY) + S(I, J + 1) * (1 - FX);
		}
		return S(I, J) * (1 - FX - FY) + S(I + 1, J) * FX + S(I, J + 1) * FY;
	}

	// Lists each triangle in every 5 m cell its bounding box touches. Only pointers are kept, so
	// the triangles must outlive this object and must not move.
	Surface::Surface(const std::vector<const Tri*>& Tris) : All(Tris)
	{
		double MaxX = -1e18, MaxY = -1e18;
		MinX = MinY = 1e18;
		for (const Tri* T : All)
		{
			for (int K = 0; K < 3; ++K)
			{
				MinX = std::min(MinX, double(T->V[K * 3]));
				MaxX = std::max(MaxX, double(T->V[K * 3]));
				MinY = std::min(MinY, double(T->V[K * 3 + 1]));
				MaxY = std::max(MaxY, double(T->V[K * 3 + 1]));
			}
		}
		NX = std::max(1, int((MaxX - MinX) / 5.0) + 1);
		NY = std::max(1, int((MaxY - MinY) / 5.0) + 1);
		Cells.resize(size_t(NX) * NY);
		for (size_t I = 0; I < All.size(); ++I)
		{
			const Tri* T = All[I];
			const double X0 = std::min({T->V[0], T->V[3], T->V[6]}), X1 = std::max({T->V[0], T->V[3], T->V[6]});
			const double Y0 = std::min({T->V[1], T->V[4], T->V[7]}), Y1 = std::max({T->V[1], T->V[4], T->V[7]});
			for (int A = int((X0 - MinX) / 5.0); A <= std::min(NX - 1, int((X1 - MinX) / 5.0)); ++A)
			{
				for (int B = int((Y0 - MinY) / 5.0); B <= std::min(NY - 1, int((Y1 - MinY) / 5.0)); ++B)
				{
					Cells[size_t(A) * NY + B].push_back(int(I));
				}
			}
		}
	}

	bool Surface::Top(double X, double Y, double& Z) const
	{
		const int A = int((X - MinX) / 5.0), B = int((Y - MinY) / 5.0);
		// Conversion to int rounds toward zero, so a point just below MinX would land in column 0;
		// the comparisons with the minima catch it.
		if (X < MinX || Y < MinY || A >= NX || B >= NY)
		{
			return false;
		}
		bool bFound = false;
		for (int I : Cells[size_t(A) * NY + B])
		{
			const Tri* T = All[I];
			const double X0 = T->V[0], Y0 = T->V[1], X1 = T->V[3], Y1 = T->V[4], X2 = T->V[6], Y2 = T->V[7];
			const double D = (X1 - X0) * (Y2 - Y0) - (X2 - X0) * (Y1 - Y0);
			// A triangle with no area in plan, such as a vertical wall, has no single height at a
			// point.
			if (std::fabs(D) < 1e-12)
			{
				continue;
			}
			const double W1 = ((X - X0) * (Y2 - Y0) - (X2 - X0) * (Y - Y0)) / D;
			const double W2 = ((X1 - X0) * (Y - Y0) - (X - X0) * (Y1 - Y0)) / D;
			const double W0 = 1 - W1 - W2;
			// The small negative limit keeps rounding from losing a point on an edge shared by two
			// triangles.
			const double E = -1e-6;
			if (W0 < E || W1 < E || W2 < E)
			{
				continue;
			}
			const double H = W0 * T->V[2] + W1 * T->V[5] + W2 * T->V[8];
			if (!bFound || H > Z)
			{
				Z = H;
				bFound = true;
			}
		}
		return bFound;
	}
}
