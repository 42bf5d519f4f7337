// Load-time mesh preparation without a GL context: shared corners must give
// back exactly the triangles they were made from.

#include "Engine/Render/MeshPrep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
	FSceneVertex Corner(float X, float Y, float Z, int16_t Nz, uint8_t Red, int16_t Tangent = 0)
	{
		FSceneVertex V{};
		V.Position[0] = X;
		V.Position[1] = Y;
		V.Position[2] = Z;
		V.Normal[2] = Nz;
		V.Normal[3] = 123; // unused: must not keep corners apart
		V.Tangent[0] = Tangent;
		V.Color[0] = Red;
		V.Color[3] = 255;
		return V;
	}

	// The triangles' corners as the GPU reads them, in order.
	std::vector<FGpuVertex> Expand(const FPreparedMesh& M)
	{
		std::vector<FGpuVertex> Out;
		for (uint32_t I : M.Indices)
		{
			Out.push_back(M.Vertices.at(I));
		}
		return Out;
	}
	bool SameCorner(const FGpuVertex& G, const FSceneVertex& S)
	{
		return std::memcmp(G.Position, S.Position, sizeof(G.Position)) == 0 && std::memcmp(G.Normal, S.Normal, 6) == 0 &&
			std::memcmp(G.Color, S.Color, 4) == 0;
	}
}

TEST(MeshPrep, SharesOnlyCornersThatAreTheSameToTheShadersAndKeepsEveryTriangle)
{
	// A quad as two triangles of unshared corners, a third triangle on the
	// same edge in another colour, and corners that differ only in their tangent.
	std::vector<FSceneVertex> V = { Corner(0, 0, 0, 32767, 200), Corner(1, 0, 0, 32767, 200, 5),
		Corner(1, 1, 0, 32767, 200), Corner(0, 0, 0, 32767, 200, -7), Corner(1, 1, 0, 32767, 200),
		Corner(0, 1, 0, 32767, 200), Corner(0, 0, 0, 32767, 90), Corner(1, 0, 0, 32767, 90), Corner(0, 0, -1, 32767, 90) };
	const std::vector<uint32_t> I = { 0, 1, 2, 3, 4, 5, 6, 7, 8 };
	FPreparedMesh M;
	WeldMesh(V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), M);
	EXPECT_EQ(M.Vertices.size(), 7u); // the quad's 4, the other colour's 3
	const std::vector<FGpuVertex> Corners = Expand(M);
	ASSERT_EQ(Corners.size(), I.size());
	for (size_t k = 0; k < I.size(); ++k)
	{
		EXPECT_TRUE(SameCorner(Corners[k], V[I[k]])) << "corner " << k;
		EXPECT_EQ(Corners[k].Normal[3], 0);
	}
}

TEST(MeshPrep, DropsTrianglesThatPointPastTheVerticesAndATrailingPart)
{
	const std::vector<FSceneVertex> V = { Corner(0, 0, 0, 32767, 1), Corner(1, 0, 0, 32767, 1), Corner(0, 1, 0, 32767, 1) };
	const std::vector<uint32_t> I = { 0, 1, 7, 0, 1, 2, 2, 1 };
	FPreparedMesh M;
	WeldMesh(V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), M);
	ASSERT_EQ(M.Indices.size(), 3u);
	EXPECT_EQ(M.Vertices.size(), 3u);
	const std::vector<uint32_t> Bad = { 5, 6, 7 };
	WeldMesh(V.data(), uint32_t(V.size()), Bad.data(), uint32_t(Bad.size()), M);
	EXPECT_TRUE(M.Indices.empty());
	EXPECT_TRUE(M.Vertices.empty());
}
