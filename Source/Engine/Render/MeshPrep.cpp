#include "Engine/Render/MeshPrep.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

void WeldMesh(const FSceneVertex* Vertices, uint32_t VertexCount, const uint32_t* Indices, uint32_t IndexCount,
	FPreparedMesh& Out)
{
	Out.Vertices.clear();
	Out.Indices.clear();
	const uint32_t Whole = IndexCount - IndexCount % 3;
	Out.Indices.reserve(Whole);
	for (uint32_t t = 0; t < Whole; t += 3)
	{
		if (Indices[t] < VertexCount && Indices[t + 1] < VertexCount && Indices[t + 2] < VertexCount)
		{
			Out.Indices.insert(Out.Indices.end(), Indices + t, Indices + t + 3);
		}
	}
	if (Out.Indices.empty())
	{
		return;
	}
	std::vector<FGpuVertex> Gpu(VertexCount);
	for (uint32_t v = 0; v < VertexCount; ++v)
	{
		const FSceneVertex& S = Vertices[v];
		FGpuVertex& G = Gpu[v];
		for (int k = 0; k < 3; ++k)
		{
			G.Position[k] = S.Position[k];
			G.Normal[k] = S.Normal[k];
		}
		G.Normal[3] = 0;
		for (int k = 0; k < 4; ++k)
		{
			G.Color[k] = S.Color[k];
		}
	}
	// Unreferenced corners are left out by the remap.
	std::vector<unsigned int> Remap(VertexCount);
	const size_t Unique = meshopt_generateVertexRemap(Remap.data(), Out.Indices.data(), Out.Indices.size(), Gpu.data(),
		Gpu.size(), sizeof(FGpuVertex));
	Out.Vertices.resize(Unique);
	meshopt_remapVertexBuffer(Out.Vertices.data(), Gpu.data(), Gpu.size(), sizeof(FGpuVertex), Remap.data());
	meshopt_remapIndexBuffer(Out.Indices.data(), Out.Indices.data(), Out.Indices.size(), Remap.data());
}

namespace
{
	float FaceNormalZ(const FPreparedMesh& M, const uint32_t* Tri)
	{
		float Z = 0.f;
		for (int k = 0; k < 3; ++k)
		{
			Z += float(M.Vertices[Tri[k]].Normal[2]) / 32767.f;
		}
		return Z / 3.f;
	}

	// Appends Tris (index triples) to the mesh as one level: the faces that
	// do not point down, then those that do.
	FMeshLevel AppendLevel(FPreparedMesh& M, const std::vector<uint32_t>& Tris, float MaxRadius)
	{
		FMeshLevel L;
		L.First = uint32_t(M.Indices.size());
		L.MaxRadius = MaxRadius;
		std::vector<uint32_t> Down;
		for (size_t t = 0; t + 2 < Tris.size(); t += 3)
		{
			std::vector<uint32_t>& To = FaceNormalZ(M, &Tris[t]) < DownFaceNormalZ ? Down : M.Indices;
			To.insert(To.end(), Tris.begin() + std::ptrdiff_t(t), Tris.begin() + std::ptrdiff_t(t) + 3);
		}
		L.UpCount = uint32_t(M.Indices.size()) - L.First;
		M.Indices.insert(M.Indices.end(), Down.begin(), Down.end());
		L.Count = uint32_t(M.Indices.size()) - L.First;
		return L;
	}

	void Subtract(const float A[3], const float B[3], float Out[3])
	{
		for (int k = 0; k < 3; ++k)
		{
			Out[k] = A[k] - B[k];
		}
	}
}

void BuildLevels(FPreparedMesh& M, float ErrorPixels)
{
	M.Levels.clear();
	const std::vector<uint32_t> Full = M.Indices;
	M.Indices.clear();
	M.Levels.push_back(AppendLevel(M, Full, 3.0e38f));
	const size_t NumVertices = M.Vertices.size();
	if (Full.size() < 3 * 8 || NumVertices == 0)
	{
		return;
	}
	const float* Positions = M.Vertices[0].Position;
	// Corners welded by position: each index names the first corner at its point.
	std::vector<uint32_t> ByPosition(Full.size());
	meshopt_generateShadowIndexBuffer(ByPosition.data(), Full.data(), Full.size(), Positions, NumVertices, sizeof(float) * 3,
		sizeof(FGpuVertex));
	// Regions: the triangles of each colour and surface class.
	std::vector<std::pair<uint32_t, std::vector<uint32_t>>> Regions; // colour key, triangle starts
	for (size_t t = 0; t < Full.size(); t += 3)
	{
		uint32_t Key;
		std::memcpy(&Key, M.Vertices[Full[t]].Color, 4);
		auto It = std::find_if(Regions.begin(), Regions.end(), [Key](const auto& R) { return R.first == Key; });
		if (It == Regions.end())
		{
			Regions.push_back({ Key, {} });
			It = Regions.end() - 1;
		}
		It->second.push_back(uint32_t(t));
	}
	// Every region's corners by the point they stand on.
	std::vector<std::vector<std::pair<uint32_t, uint32_t>>> CornersAt(Regions.size()); // (position corner, corner)
	for (size_t r = 0; r < Regions.size(); ++r)
	{
		for (uint32_t t : Regions[r].second)
		{
			for (int k = 0; k < 3; ++k)
			{
				CornersAt[r].push_back({ ByPosition[t + k], Full[t + k] });
			}
		}
		std::sort(CornersAt[r].begin(), CornersAt[r].end());
		CornersAt[r].erase(std::unique(CornersAt[r].begin(), CornersAt[r].end()), CornersAt[r].end());
	}
	// The bounding sphere the renderer projects, and the extent meshoptimizer's
	// relative error is measured against.
	float Min[3] = { 3.0e38f, 3.0e38f, 3.0e38f }, Max[3] = { -3.0e38f, -3.0e38f, -3.0e38f };
	for (const FGpuVertex& V : M.Vertices)
	{
		for (int k = 0; k < 3; ++k)
		{
			Min[k] = std::min(Min[k], V.Position[k]);
			Max[k] = std::max(Max[k], V.Position[k]);
		}
	}
	float Half2 = 0.f;
	for (int k = 0; k < 3; ++k)
	{
		Half2 += (Max[k] - Min[k]) * (Max[k] - Min[k]) * 0.25f;
	}
	const float Radius = std::sqrt(Half2);
	const float Extent = meshopt_simplifyScale(Positions, NumVertices, sizeof(FGpuVertex));
	if (!(Radius > 0.f) || !(Extent > 0.f))
	{
		return;
	}
	size_t Previous = Full.size();
	std::vector<uint32_t> RegionIndices, Simplified, Sloppy, Level;
	for (float MaxRadius = 64.f; MaxRadius >= 1.f; MaxRadius *= 0.5f)
	{
		// ErrorPixels on screen when the sphere's radius covers MaxRadius pixels.
		const float Error = ErrorPixels * Radius / MaxRadius / Extent;
		Level.clear();
		for (size_t r = 0; r < Regions.size(); ++r)
		{
			RegionIndices.clear();
			for (uint32_t t : Regions[r].second)
			{
				RegionIndices.insert(RegionIndices.end(), ByPosition.begin() + t, ByPosition.begin() + t + 3);
			}
			Simplified.resize(RegionIndices.size());
			float Reached = 0.f;
			Simplified.resize(meshopt_simplify(Simplified.data(), RegionIndices.data(), RegionIndices.size(), Positions,
				NumVertices, sizeof(FGpuVertex), 0, Error, 0, &Reached));
			// Small parts (wheels, window frames) are closed or bordered
			// pieces that edge collapses cannot take apart; clustering their
			// corners on a grid (cells half the error across) can.
			Sloppy.resize(RegionIndices.size());
			Sloppy.resize(meshopt_simplifySloppy(Sloppy.data(), RegionIndices.data(), RegionIndices.size(), Positions,
				NumVertices, sizeof(FGpuVertex), 0, Error * 0.5f, &Reached));
			if (Sloppy.size() < Simplified.size())
			{
				Simplified.swap(Sloppy);
			}
			const auto& Corners = CornersAt[r];
			for (size_t t = 0; t + 2 < Simplified.size(); t += 3)
			{
				// Back to the region's own corners: at each point, the one
				// whose normal is closest to the new face's.
				const float* P[3] = { M.Vertices[Simplified[t]].Position, M.Vertices[Simplified[t + 1]].Position,
					M.Vertices[Simplified[t + 2]].Position };
				float E1[3], E2[3];
				Subtract(P[1], P[0], E1);
				Subtract(P[2], P[0], E2);
				const float N[3] = { E1[1] * E2[2] - E1[2] * E2[1], E1[2] * E2[0] - E1[0] * E2[2], E1[0] * E2[1] - E1[1] * E2[0] };
				const float Len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
				if (!(Len > 0.f))
				{
					continue;
				}
				uint32_t Tri[3];
				for (int k = 0; k < 3; ++k)
				{
					auto It = std::lower_bound(Corners.begin(), Corners.end(), std::make_pair(Simplified[t + k], 0u));
					float Best = -3.0e38f;
					Tri[k] = Simplified[t + k];
					for (; It != Corners.end() && It->first == Simplified[t + k]; ++It)
					{
						const int16_t* Cn = M.Vertices[It->second].Normal;
						// The engine's winding makes the face normal the negated cross product.
						const float Fit = -(N[0] * Cn[0] + N[1] * Cn[1] + N[2] * Cn[2]);
						if (Fit > Best)
						{
							Best = Fit;
							Tri[k] = It->second;
						}
					}
				}
				Level.insert(Level.end(), Tri, Tri + 3);
			}
		}
		// A level must save a sixth of the triangles of the one before; one
		// that keeps nothing would make small things vanish.
		if (Level.empty())
		{
			break;
		}
		if (Level.size() * 6 > Previous * 5)
		{
			continue;
		}
		M.Levels.push_back(AppendLevel(M, Level, MaxRadius));
		Previous = Level.size();
	}
}

void GroupByFacing(FPreparedMesh& M)
{
	M.Groups.clear();
	const size_t NumTriangles = M.Indices.size() / 3;
	constexpr int Sectors = 8, NumBins = Sectors + 3; // walls, up, down, without a normal
	if (NumTriangles < 64)
	{
		return;
	}
	std::vector<uint8_t> Bin(NumTriangles);
	std::vector<std::array<float, 3>> Normal(NumTriangles);
	for (size_t t = 0; t < NumTriangles; ++t)
	{
		float N[3] = { 0, 0, 0 };
		for (int k = 0; k < 3; ++k)
		{
			for (int a = 0; a < 3; ++a)
			{
				N[a] += float(M.Vertices[M.Indices[t * 3 + size_t(k)]].Normal[a]);
			}
		}
		const float Len = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
		if (!(Len > 0.f))
		{
			Bin[t] = Sectors + 2;
			continue;
		}
		for (float& V : N)
		{
			V /= Len;
		}
		Normal[t] = { N[0], N[1], N[2] };
		if (N[2] >= 0.35f)
		{
			Bin[t] = Sectors;
		}
		else if (N[2] <= -0.35f)
		{
			Bin[t] = Sectors + 1;
		}
		else
		{
			const float Turn = std::atan2(N[1], N[0]) / (2.f * 3.14159265f) + 0.5f; // 0..1
			Bin[t] = uint8_t(std::min(int(Turn * Sectors), Sectors - 1));
		}
	}
	std::vector<uint32_t> Sorted;
	Sorted.reserve(M.Indices.size());
	for (int b = 0; b < NumBins; ++b)
	{
		FFaceGroup G;
		G.First = uint32_t(Sorted.size());
		double Sum[3] = { 0, 0, 0 };
		for (size_t t = 0; t < NumTriangles; ++t)
		{
			if (Bin[t] == b)
			{
				Sorted.insert(Sorted.end(), M.Indices.begin() + std::ptrdiff_t(t * 3), M.Indices.begin() + std::ptrdiff_t(t * 3 + 3));
				for (int a = 0; a < 3; ++a)
				{
					Sum[a] += Normal[t][a];
				}
			}
		}
		G.Count = uint32_t(Sorted.size()) - G.First;
		if (G.Count == 0)
		{
			continue;
		}
		const double Len = std::sqrt(Sum[0] * Sum[0] + Sum[1] * Sum[1] + Sum[2] * Sum[2]);
		if (b < Sectors + 2 && Len > 0.0)
		{
			for (int a = 0; a < 3; ++a)
			{
				G.Axis[a] = float(Sum[a] / Len);
			}
			// The widest normal from the axis bounds the cone.
			float MinCos = 1.f;
			for (size_t t = 0; t < NumTriangles; ++t)
			{
				if (Bin[t] == b)
				{
					MinCos = std::min(MinCos, G.Axis[0] * Normal[t][0] + G.Axis[1] * Normal[t][1] + G.Axis[2] * Normal[t][2]);
				}
			}
			// sin of the half angle; a cone past a right angle is never left out.
			G.SinHalfAngle = MinCos > 0.f ? std::sqrt(std::max(0.f, 1.f - MinCos * MinCos)) : 2.f;
		}
		M.Groups.push_back(G);
	}
	M.Indices.swap(Sorted);
}

namespace
{
	using FPoint = std::array<float, 3>;

	// The box of the points Order[Begin, End) (at least one) name in At.
	void PointsBox(const std::vector<uint32_t>& Order, size_t Begin, size_t End, const std::vector<FPoint>& At, FPoint& Min,
		FPoint& Max)
	{
		Min = Max = At[Order[Begin]];
		for (size_t i = Begin + 1; i < End; ++i)
		{
			for (size_t k = 0; k < 3; ++k)
			{
				Min[k] = std::min(Min[k], At[Order[i]][k]);
				Max[k] = std::max(Max[k], At[Order[i]][k]);
			}
		}
	}

	// Splits Order[Begin, End) in two along the longest side of its points'
	// box, the first part a whole number of clusters, down to single clusters.
	void SplitIntoClusters(
		std::vector<uint32_t>& Order, size_t Begin, size_t End, const std::vector<FPoint>& At, uint32_t ClusterSize)
	{
		while (End - Begin > ClusterSize)
		{
			FPoint Min, Max;
			PointsBox(Order, Begin, End, At, Min, Max);
			size_t Axis = 0;
			for (size_t k = 1; k < 3; ++k)
			{
				Axis = Max[k] - Min[k] > Max[Axis] - Min[Axis] ? k : Axis;
			}
			const size_t Count = End - Begin;
			size_t Left = (Count / 2 + ClusterSize / 2) / ClusterSize * ClusterSize;
			Left = std::clamp<size_t>(Left, ClusterSize, (Count - 1) / ClusterSize * ClusterSize);
			const auto First = Order.begin() + std::ptrdiff_t(Begin);
			std::nth_element(First, First + std::ptrdiff_t(Left), Order.begin() + std::ptrdiff_t(End),
				[&At, Axis](uint32_t A, uint32_t B) { return At[A][Axis] < At[B][Axis]; });
			SplitIntoClusters(Order, Begin, Begin + Left, At, ClusterSize);
			Begin += Left;
		}
	}

	// The diagonals of the clusters' boxes (of their points), added up.
	double ClusterSpread(const std::vector<uint32_t>& Order, const std::vector<FPoint>& At, uint32_t ClusterSize)
	{
		double Sum = 0.0;
		for (size_t Begin = 0; Begin < Order.size(); Begin += ClusterSize)
		{
			const size_t End = std::min(Order.size(), Begin + ClusterSize);
			FPoint Min, Max;
			PointsBox(Order, Begin, End, At, Min, Max);
			double D2 = 0.0;
			for (size_t k = 0; k < 3; ++k)
			{
				D2 += double(Max[k] - Min[k]) * double(Max[k] - Min[k]);
			}
			Sum += std::sqrt(D2);
		}
		return Sum;
	}
} // namespace

std::vector<uint32_t> ClusterOrder(
	const FInstanceTransform* Transforms, uint32_t Count, uint32_t ClusterSize, const float Centre[3])
{
	std::vector<uint32_t> Order;
	if (ClusterSize == 0 || Count <= ClusterSize)
	{
		return Order;
	}
	std::vector<FPoint> At(Count);
	for (uint32_t i = 0; i < Count; ++i)
	{
		const auto& R = Transforms[i].Rows;
		for (size_t k = 0; k < 3; ++k)
		{
			const float V = R[k][0] * Centre[0] + R[k][1] * Centre[1] + R[k][2] * Centre[2] + R[k][3];
			At[i][k] = std::isfinite(V) ? V : 0.f; // NaNs have no order
		}
	}
	Order.resize(Count);
	for (uint32_t i = 0; i < Count; ++i)
	{
		Order[i] = i;
	}
	const double Given = ClusterSpread(Order, At, ClusterSize);
	SplitIntoClusters(Order, 0, Count, At, ClusterSize);
	if (Given <= ClusterSpread(Order, At, ClusterSize) * 1.5)
	{
		Order.clear();
	}
	return Order;
}
