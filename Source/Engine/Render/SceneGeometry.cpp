#include "Engine/Render/SceneGeometry.h"

#include <algorithm>
#include <cmath>

bool FModelTransform::IsIdentity() const
{
	for (int r = 0; r < 3; ++r)
	{
		for (int c = 0; c < 4; ++c)
		{
			if (Rows[r][c] != (r == c ? 1.0 : 0.0))
			{
				return false;
			}
		}
	}
	return true;
}

int16_t PackSnorm(float V)
{
	if (!std::isfinite(V))
	{
		return 0;
	}
	return int16_t(std::lround(std::clamp(V, -1.f, 1.f) * 32767.f));
}

void AppendBox(std::vector<FSceneVertex>& Vertices, std::vector<uint32_t>& Indices, const float Min[3], const float Max[3],
	const uint8_t Rgba[4])
{
	const float C[3] = { (Min[0] + Max[0]) * 0.5f, (Min[1] + Max[1]) * 0.5f, (Min[2] + Max[2]) * 0.5f };
	const float H[3] = { (Max[0] - Min[0]) * 0.5f, (Max[1] - Min[1]) * 0.5f, (Max[2] - Min[2]) * 0.5f };
	// Each face: outward axis n, and u, v with u x v = n in raw coordinates.
	struct FFace
	{
		int N, U, V;
		float Sign;
	};
	const FFace Faces[6] = { { 0, 1, 2, 1 }, { 0, 2, 1, -1 }, { 1, 2, 0, 1 }, { 1, 0, 2, -1 }, { 2, 0, 1, 1 }, { 2, 1, 0, -1 } };
	for (const FFace& F : Faces)
	{
		const uint32_t Base = uint32_t(Vertices.size());
		const float Su[4] = { -1, 1, 1, -1 }, Sv[4] = { -1, -1, 1, 1 };
		for (int k = 0; k < 4; ++k)
		{
			FSceneVertex V{};
			V.Position[F.N] = C[F.N] + F.Sign * H[F.N];
			V.Position[F.U] = C[F.U] + Su[k] * H[F.U];
			V.Position[F.V] = C[F.V] + Sv[k] * H[F.V];
			V.Normal[F.N] = PackSnorm(F.Sign);
			V.Tangent[F.U] = PackSnorm(1.f);
			V.Tangent[3] = PackSnorm(1.f);
			for (int c = 0; c < 4; ++c)
			{
				V.Color[c] = Rgba[c];
			}
			Vertices.push_back(V);
		}
		// Corners 0..3 run counter-clockwise about n in raw coordinates; the
		// left-handed screen mapping mirrors them, so emit them reversed.
		const uint32_t Tri[6] = { Base, Base + 2, Base + 1, Base, Base + 3, Base + 2 };
		Indices.insert(Indices.end(), Tri, Tri + 6);
	}
}
