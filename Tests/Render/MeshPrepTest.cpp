// Load-time mesh preparation without a GL context: shared corners must give
// back exactly the triangles they were made from.

#include "Engine/Render/MeshPrep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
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

namespace
{
	// A box whose faces are grids of Cells x Cells quads, the top in another
	// colour: plenty of triangles that simplify without changing the shape.
	FPreparedMesh GridBox(int Cells)
	{
		std::vector<FSceneVertex> V;
		std::vector<uint32_t> I;
		const float Min[3] = { -100, -50, 0 }, Max[3] = { 100, 50, 80 };
		const uint8_t Grey[4] = { 120, 120, 120, 3 }, Red[4] = { 200, 40, 30, 3 };
		std::vector<FSceneVertex> Box;
		std::vector<uint32_t> BoxIdx;
		AppendBox(Box, BoxIdx, Min, Max, Grey);
		// Each box face (two triangles over four corners) split into a grid.
		for (size_t t = 0; t < BoxIdx.size(); t += 6)
		{
			const FSceneVertex& A = Box[BoxIdx[t]];
			const FSceneVertex& B = Box[BoxIdx[t + 1]];
			const FSceneVertex& C = Box[BoxIdx[t + 2]];
			const bool bTop = A.Normal[2] > 30000;
			for (int y = 0; y < Cells; ++y)
			{
				for (int x = 0; x < Cells; ++x)
				{
					auto At = [&](int Cx, int Cy) {
						FSceneVertex P = A;
						for (int k = 0; k < 3; ++k)
						{
							P.Position[k] = A.Position[k] + (B.Position[k] - A.Position[k]) * float(Cx) / float(Cells) +
								(C.Position[k] - B.Position[k]) * float(Cy) / float(Cells);
						}
						std::memcpy(P.Color, bTop ? Red : Grey, 4);
						V.push_back(P);
						return uint32_t(V.size() - 1);
					};
					const uint32_t P00 = At(x, y), P10 = At(x + 1, y), P11 = At(x + 1, y + 1), P01 = At(x, y + 1);
					const uint32_t Tris[6] = { P00, P10, P11, P00, P11, P01 };
					I.insert(I.end(), Tris, Tris + 6);
				}
			}
		}
		FPreparedMesh M;
		WeldMesh(V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), M);
		return M;
	}
}

TEST(MeshPrep, LevelsSimplifyEachColourOnItsOwnAndKeepTheCornersNormals)
{
	FPreparedMesh M = GridBox(6);
	const size_t FullTriangles = M.Indices.size() / 3;
	ASSERT_EQ(FullTriangles, 6u * 36u * 2u);
	BuildLevels(M);
	ASSERT_GE(M.Levels.size(), 2u);
	// The full level holds every triangle; the bottom's faces come last.
	EXPECT_EQ(M.Levels[0].Count, FullTriangles * 3);
	EXPECT_EQ(M.Levels[0].Count - M.Levels[0].UpCount, 36u * 2u * 3u);
	for (size_t l = 0; l < M.Levels.size(); ++l)
	{
		SCOPED_TRACE(testing::Message() << "level " << l);
		const FMeshLevel& L = M.Levels[l];
		if (l > 0)
		{
			EXPECT_LT(L.MaxRadius, M.Levels[l - 1].MaxRadius);
			EXPECT_LT(L.Count, M.Levels[l - 1].Count);
			EXPECT_GE(L.Count, 12u * 3u); // a box needs its twelve triangles
		}
		ASSERT_LE(size_t(L.First) + L.Count, M.Indices.size());
		for (uint32_t t = L.First; t < L.First + L.Count; t += 3)
		{
			const FGpuVertex* C[3] = { &M.Vertices[M.Indices[t]], &M.Vertices[M.Indices[t + 1]], &M.Vertices[M.Indices[t + 2]] };
			// One colour, one normal per face: the box is flat-shaded.
			for (int k = 1; k < 3; ++k)
			{
				EXPECT_EQ(std::memcmp(C[k]->Color, C[0]->Color, 4), 0);
				EXPECT_EQ(std::memcmp(C[k]->Normal, C[0]->Normal, 6), 0);
			}
			EXPECT_EQ(C[0]->Normal[2] < -30000, t >= L.First + L.UpCount) << "down faces last";
		}
	}
	// Flat faces lose nothing: the coarsest level is the plain box, or close.
	EXPECT_LE(M.Levels.back().Count / 3, 32u);
}

TEST(MeshPrep, MeshesTooSmallToSimplifyKeepOnlyTheFullLevel)
{
	std::vector<FSceneVertex> V;
	std::vector<uint32_t> I;
	const float Min[3] = { 0, 0, 0 }, Max[3] = { 10, 10, 10 };
	const uint8_t Rgba[4] = { 10, 20, 30, 1 };
	AppendBox(V, I, Min, Max, Rgba);
	FPreparedMesh M;
	WeldMesh(V.data(), uint32_t(V.size()), I.data(), uint32_t(I.size()), M);
	BuildLevels(M);
	ASSERT_EQ(M.Levels.size(), 1u);
	EXPECT_EQ(M.Levels[0].Count, 36u);
	EXPECT_EQ(M.Levels[0].UpCount, 30u);
}

TEST(MeshPrep, FaceGroupsHoldEveryTriangleAndFaceAwayOnlyWhenAllTheirFacesDo)
{
	FPreparedMesh M = GridBox(3); // six faces of 18 triangles
	std::vector<uint32_t> Before = M.Indices;
	GroupByFacing(M);
	ASSERT_EQ(M.Groups.size(), 6u);
	std::vector<uint32_t> After = M.Indices;
	auto Triangles = [](const std::vector<uint32_t>& I) {
		std::vector<std::array<uint32_t, 3>> T;
		for (size_t t = 0; t < I.size(); t += 3)
		{
			T.push_back({ I[t], I[t + 1], I[t + 2] });
		}
		std::sort(T.begin(), T.end());
		return T;
	};
	EXPECT_EQ(Triangles(After), Triangles(Before));
	struct FCase
	{
		const char* Name;
		float Dir[3];
		int Away; // groups whose every face faces away
	} Cases[] = { { "straight down", { 0, 0, -1 }, 1 }, { "along +X", { 1, 0, 0 }, 1 }, { "down the diagonal", { 0.5f, 0.5f, -0.7071f }, 3 } };
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		int Away = 0;
		uint32_t Covered = 0;
		for (const FFaceGroup& G : M.Groups)
		{
			Covered += G.Count;
			if (G.FacesAway(C.Dir))
			{
				++Away;
				// Every face of it points along the view.
				for (uint32_t t = G.First; t < G.First + G.Count; t += 3)
				{
					const int16_t* N = M.Vertices[M.Indices[t]].Normal;
					EXPECT_GT(N[0] * C.Dir[0] + N[1] * C.Dir[1] + N[2] * C.Dir[2], 0.f);
				}
			}
		}
		EXPECT_EQ(Away, C.Away);
		EXPECT_EQ(Covered, M.Indices.size());
	}
}

TEST(MeshPrep, FaceGroupsFaceAwayFromAConeOfViewsOnlyWhenAllTheirFacesDoFromEach)
{
	// A perspective eye sees the mesh within a cone of directions: a group
	// is left out only when it faces away from every direction of it.
	FPreparedMesh M = GridBox(3);
	GroupByFacing(M);
	ASSERT_EQ(M.Groups.size(), 6u);
	struct FCase
	{
		const char* Name;
		float Dir[3];
		float SpreadDegrees;
		int Away;
	} Cases[] = {
		{"along +X, a point", {1, 0, 0}, 0.f, 1},
		{"along +X, 60 degrees around", {1, 0, 0}, 60.f, 1},
		{"along +X, all around", {1, 0, 0}, 90.f, 0},
		{"down the diagonal, a point", {0.5f, 0.5f, -0.7071f}, 0.f, 3},
		{"down the diagonal, 40 degrees around", {0.5f, 0.5f, -0.7071f}, 40.f, 1},
		{"down the diagonal, 50 degrees around", {0.5f, 0.5f, -0.7071f}, 50.f, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		const float Spread = C.SpreadDegrees * 3.14159265f / 180.f;
		int Away = 0;
		for (const FFaceGroup& G : M.Groups)
		{
			Away += G.FacesAwayWithin(C.Dir, std::sin(Spread)) ? 1 : 0;
		}
		EXPECT_EQ(Away, C.Away);
	}
}

TEST(MeshPrep, ClusterOrderGathersInstancesThatStandTogether)
{
	// Four blocks a kilometre apart, 128 instances each; the mesh's centre
	// sits 1 m above its origin.
	const float Centre[3] = {0, 0, 100};
	auto At = [](float X, float Y)
	{
		FInstanceTransform T{};
		T.Rows[0][0] = T.Rows[1][1] = T.Rows[2][2] = 1.f;
		T.Rows[0][3] = X;
		T.Rows[1][3] = Y;
		return T;
	};
	std::vector<FInstanceTransform> Scattered, Grouped;
	for (int i = 0; i < 512; ++i)
	{
		// Scattered: each instance in the next block; grouped: block by block.
		Scattered.push_back(At(float(i % 4) * 100000.f + float(i / 4 % 8) * 300.f, float(i / 32) * 300.f));
		Grouped.push_back(At(float(i / 128) * 100000.f + float(i % 8) * 300.f, float(i % 128 / 8) * 300.f));
	}
	const std::vector<uint32_t> Order = ClusterOrder(Scattered.data(), 512, 128, Centre);
	ASSERT_EQ(Order.size(), 512u);
	std::vector<uint32_t> Sorted = Order;
	std::sort(Sorted.begin(), Sorted.end());
	for (uint32_t i = 0; i < 512; ++i)
	{
		ASSERT_EQ(Sorted[i], i) << "every instance once";
	}
	for (uint32_t c = 0; c < 4; ++c)
	{
		for (uint32_t i = c * 128; i < c * 128 + 128; ++i)
		{
			EXPECT_EQ(Order[i] % 4, Order[c * 128] % 4) << "cluster " << c << " holds one block";
		}
	}
	// Already gathered, or one cluster at most: the caller's order stands.
	EXPECT_TRUE(ClusterOrder(Grouped.data(), 512, 128, Centre).empty());
	EXPECT_TRUE(ClusterOrder(Scattered.data(), 128, 128, Centre).empty());
}
