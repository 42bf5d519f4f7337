// Reads screen grabs (binary PPM, as xwdtopnm writes them) for the real-window
// smoke test and prints one number about a region of them:
//   RealWindowCheck diff A.ppm B.ppm X Y W H        share of pixels that changed (0..1)
//   RealWindowCheck near A.ppm X Y W H R G B TOL    share of pixels within TOL of a colour
//   RealWindowCheck mean A.ppm X Y W H              mean brightness (0..255)
// A region is clipped to the picture; a region left empty prints 0.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace
{
	struct FPicture
	{
		int Width = 0;
		int Height = 0;
		std::vector<unsigned char> Rgb;
		const unsigned char* At(int X, int Y) const { return &Rgb[(static_cast<size_t>(Y) * Width + X) * 3]; }
	};

	// Skips blanks and comments between the header's fields.
	bool ReadField(std::istream& In, int& Value)
	{
		for (;;)
		{
			const int C = In.peek();
			if (C == '#')
			{
				std::string Line;
				std::getline(In, Line);
			}
			else if (std::isspace(C))
			{
				In.get();
			}
			else
			{
				break;
			}
		}
		return static_cast<bool>(In >> Value);
	}

	bool Load(const char* Path, FPicture& Out)
	{
		std::ifstream In(Path, std::ios::binary);
		std::string Magic;
		int MaxValue = 0;
		if (!(In >> Magic) || Magic != "P6" || !ReadField(In, Out.Width) || !ReadField(In, Out.Height)
			|| !ReadField(In, MaxValue) || MaxValue != 255 || Out.Width <= 0 || Out.Height <= 0)
		{
			std::cerr << Path << ": not a binary PPM with 8-bit channels\n";
			return false;
		}
		In.get(); // the one blank after the header
		Out.Rgb.resize(static_cast<size_t>(Out.Width) * Out.Height * 3);
		if (!In.read(reinterpret_cast<char*>(Out.Rgb.data()), static_cast<std::streamsize>(Out.Rgb.size())))
		{
			std::cerr << Path << ": the picture is cut short\n";
			return false;
		}
		return true;
	}

	struct FRegion
	{
		int X0, Y0, X1, Y1;
	};
	FRegion Clip(const FPicture& P, char** Args)
	{
		const int X = std::atoi(Args[0]);
		const int Y = std::atoi(Args[1]);
		const int W = std::atoi(Args[2]);
		const int H = std::atoi(Args[3]);
		FRegion R{std::max(X, 0), std::max(Y, 0), std::min(X + W, P.Width), std::min(Y + H, P.Height)};
		return R;
	}
} // namespace

int main(int Argc, char** Argv)
{
	const std::string Command = Argc > 1 ? Argv[1] : "";
	FPicture A, B;
	if (Command == "diff" && Argc == 8 && Load(Argv[2], A) && Load(Argv[3], B))
	{
		if (A.Width != B.Width || A.Height != B.Height)
		{
			std::cerr << "the pictures differ in size\n";
			return 2;
		}
		const FRegion R = Clip(A, Argv + 4);
		long Changed = 0, Count = 0;
		for (int Y = R.Y0; Y < R.Y1; ++Y)
		{
			for (int X = R.X0; X < R.X1; ++X, ++Count)
			{
				const unsigned char* P = A.At(X, Y);
				const unsigned char* Q = B.At(X, Y);
				int D = 0;
				for (int C = 0; C < 3; ++C)
				{
					D = std::max(D, std::abs(int(P[C]) - int(Q[C])));
				}
				Changed += D > 24 ? 1 : 0;
			}
		}
		std::printf("%.4f\n", Count ? double(Changed) / double(Count) : 0.0);
		return 0;
	}
	if (Command == "near" && Argc == 11 && Load(Argv[2], A))
	{
		const FRegion R = Clip(A, Argv + 3);
		const int Want[3] = {std::atoi(Argv[7]), std::atoi(Argv[8]), std::atoi(Argv[9])};
		const int Tolerance = std::atoi(Argv[10]);
		long Near = 0, Count = 0;
		for (int Y = R.Y0; Y < R.Y1; ++Y)
		{
			for (int X = R.X0; X < R.X1; ++X, ++Count)
			{
				const unsigned char* P = A.At(X, Y);
				bool bNear = true;
				for (int C = 0; C < 3; ++C)
				{
					bNear = bNear && std::abs(int(P[C]) - Want[C]) <= Tolerance;
				}
				Near += bNear ? 1 : 0;
			}
		}
		std::printf("%.4f\n", Count ? double(Near) / double(Count) : 0.0);
		return 0;
	}
	if (Command == "mean" && Argc == 7 && Load(Argv[2], A))
	{
		const FRegion R = Clip(A, Argv + 3);
		double Sum = 0.0;
		long Count = 0;
		for (int Y = R.Y0; Y < R.Y1; ++Y)
		{
			for (int X = R.X0; X < R.X1; ++X, ++Count)
			{
				const unsigned char* P = A.At(X, Y);
				Sum += (int(P[0]) + int(P[1]) + int(P[2])) / 3.0;
			}
		}
		std::printf("%.2f\n", Count ? Sum / double(Count) : 0.0);
		return 0;
	}
	std::cerr
		<< "usage: RealWindowCheck diff A.ppm B.ppm X Y W H | near A.ppm X Y W H R G B TOL | mean A.ppm X Y W H\n";
	return 2;
}
