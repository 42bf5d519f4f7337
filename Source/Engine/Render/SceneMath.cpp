/*
 * Builds the camera's matrices, draws culling planes from them, and measures boxes and radii as a
 * view sees them. A view-projection matrix is Multiply(projection, rotation), and FromMatrix must
 * get the same depth mode as MakeProjection, or its near and far planes are wrong. Positions are
 * eye-relative: TransformBoxD and MakeModelMatrices subtract the eye in double before narrowing,
 * and the camera matrices carry no eye translation. The functions share no state, so each result
 * depends on its arguments alone.
 */
#include "Engine/Render/SceneMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

// With column vectors B acts first and A second, so the order of the arguments matters.
FMat4f FMat4f::Multiply(const FMat4f& A, const FMat4f& B)
{
	FMat4f R;
	for (int Col = 0; Col < 4; ++Col)
	{
		for (int Row = 0; Row < 4; ++Row)
		{
			float S = 0.f;
			for (int K = 0; K < 4; ++K)
			{
				S += A.At(Row, K) * B.At(K, Col);
			}
			R.At(Row, Col) = S;
		}
	}
	return R;
}

// The source is copied into A before Out is written, so Out may be this same matrix.
bool FMat4f::Invert(FMat4f& Out) const
{
	// Gauss-Jordan with partial pivoting on [M | I].
	double A[4][8];
	for (int r = 0; r < 4; ++r)
	{
		for (int k = 0; k < 4; ++k)
		{
			A[r][k] = At(r, k);
			A[r][k + 4] = r == k ? 1.0 : 0.0;
		}
	}
	for (int c = 0; c < 4; ++c)
	{
		int Pivot = c;
		for (int r = c + 1; r < 4; ++r)
		{
			if (std::fabs(A[r][c]) > std::fabs(A[Pivot][c]))
			{
				Pivot = r;
			}
		}
		// Written as a negation so that a NaN pivot also counts as singular.
		if (!(std::fabs(A[Pivot][c]) > 1e-300))
		{
			Out = FMat4f();
			return false;
		}
		for (int k = 0; k < 8; ++k)
		{
			std::swap(A[c][k], A[Pivot][k]);
		}
		const double Inv = 1.0 / A[c][c];
		for (int k = 0; k < 8; ++k)
		{
			A[c][k] *= Inv;
		}
		// Clears the column above and below the pivot. The left half ends as the identity and the
		// right half as the inverse, with no back substitution.
		for (int r = 0; r < 4; ++r)
		{
			if (r != c && A[r][c] != 0.0)
			{
				const double F = A[r][c];
				for (int k = 0; k < 8; ++k)
				{
					A[r][k] -= F * A[c][k];
				}
			}
		}
	}
	for (int r = 0; r < 4; ++r)
	{
		for (int k = 0; k < 4; ++k)
		{
			Out.At(r, k) = float(A[r][k + 4]);
		}
	}
	return true;
}

void FMat4f::Transform(const float In[4], float Out[4]) const
{
	// Out is written row by row while In is still being read, so the two arrays must not overlap.
	// The result is not divided by w.
	for (int Row = 0; Row < 4; ++Row)
	{
		Out[Row] = At(Row, 0) * In[0] + At(Row, 1) * In[1] + At(Row, 2) * In[2] + At(Row, 3) * In[3];
	}
}

FMat4f MakeViewRotation(const FViewSetup& View)
{
	FMat4f R;
	const FVec3f* Rows[3] = { &View.Right, &View.Up, &View.Forward };
	for (int Row = 0; Row < 3; ++Row)
	{
		// View space looks down -z, so a point 100 ahead of the eye gets z = -100.
		const float Sign = Row == 2 ? -1.f : 1.f;
		R.At(Row, 0) = Sign * Rows[Row]->X;
		R.At(Row, 1) = Sign * Rows[Row]->Y;
		R.At(Row, 2) = Sign * Rows[Row]->Z;
		R.At(Row, 3) = 0.f;
	}
	return R;
}

FMat4f MakeProjection(const FViewSetup& View, EDepthMode Mode)
{
	// A zero or negative viewport side counts as 1, which keeps the division defined.
	const float Aspect = float(View.ViewportWidth > 0 ? View.ViewportWidth : 1) /
		float(View.ViewportHeight > 0 ? View.ViewportHeight : 1);
	const float N = View.NearPlane > 0.f ? View.NearPlane : 1.f;
	FMat4f P;
	for (float& V : P.M)
	{
		V = 0.f;
	}
	if (View.bOrthographic)
	{
		const float Width = View.OrthoWidth > 0.f ? View.OrthoWidth : 1.f;
		const float F = View.FarPlane > N ? View.FarPlane : N + 1.f;
		P.At(0, 0) = 2.f / Width;
		// OrthoWidth is horizontal, so the height follows from the aspect: width 1000 at aspect 2
		// shows 500 vertically, and 2 * 2 / 1000 equals 2 / 500.
		P.At(1, 1) = 2.f * Aspect / Width;
		if (Mode == EDepthMode::Reversed)
		{
			// For distance d, where view z is -d, this gives (F - d) / (F - N): 1 at the near
			// plane and 0 at the far plane.
			P.At(2, 2) = 1.f / (F - N);
			P.At(2, 3) = F / (F - N);
		}
		else
		{
			// Here distance d gives (2d - F - N) / (F - N), which runs from -1 at the near plane
			// to 1 at the far plane.
			P.At(2, 2) = -2.f / (F - N);
			P.At(2, 3) = -(F + N) / (F - N);
		}
		P.At(3, 3) = 1.f;
		return P;
	}
	const double HalfFov = double(View.FieldOfViewDegrees) * 0.5 * 3.14159265358979323846 / 180.0;
	// A field of 90 degrees gives a factor of 1. The lower limit on the half angle keeps a zero
	// field of view from dividing by zero.
	const float Fx = float(1.0 / std::tan(HalfFov > 1e-4 ? HalfFov : 1e-4));
	P.At(0, 0) = Fx;
	P.At(1, 1) = Fx * Aspect; // the horizontal field of view is kept
	// Makes clip w the distance ahead of the eye, so the later division by w produces the
	// perspective.
	P.At(3, 2) = -1.f;
	if (Mode == EDepthMode::Reversed)
	{
		// Infinite far plane: depth = near / distance.
		P.At(2, 3) = N;
	}
	else
	{
		const float F = View.FarPlane > N ? View.FarPlane : N + 1.f;
		P.At(2, 2) = -(F + N) / (F - N);
		P.At(2, 3) = -2.f * F * N / (F - N);
	}
	return P;
}

// A clip position is inside when -w <= x <= w, and likewise for y. Adding a matrix row to the w
// row, or taking it away, turns each inequality into a plane. The planes are not normalised, so a
// plane's value gives the side of a point but not its distance.
FFrustum FFrustum::FromMatrix(const FMat4f& M, EDepthMode Mode)
{
	FFrustum F;
	auto Row = [&M](int R, float Out[4]) {
		for (int C = 0; C < 4; ++C)
		{
			Out[C] = M.At(R, C);
		}
	};
	float R0[4], R1[4], R2[4], R3[4];
	Row(0, R0);
	Row(1, R1);
	Row(2, R2);
	Row(3, R3);
	for (int C = 0; C < 4; ++C)
	{
		F.Planes[0][C] = R3[C] + R0[C];
		F.Planes[1][C] = R3[C] - R0[C];
		F.Planes[2][C] = R3[C] + R1[C];
		F.Planes[3][C] = R3[C] - R1[C];
		if (Mode == EDepthMode::Reversed)
		{
			// With the infinite reversed projection this row is (0, 0, 0, near), a positive
			// constant, so the far plane rejects nothing.
			F.Planes[4][C] = R2[C];         // z >= 0: the far side
			F.Planes[5][C] = R3[C] - R2[C]; // z <= w: the near side
		}
		else
		{
			F.Planes[4][C] = R3[C] + R2[C];
			F.Planes[5][C] = R3[C] - R2[C];
		}
	}
	return F;
}

bool FFrustum::IntersectsBox(const float Min[3], const float Max[3]) const
{
	for (const auto& P : Planes)
	{
		// The box corner farthest along the plane normal.
		const float X = P[0] >= 0.f ? Max[0] : Min[0];
		const float Y = P[1] >= 0.f ? Max[1] : Min[1];
		const float Z = P[2] >= 0.f ? Max[2] : Min[2];
		// If even this corner lies outside one plane, the whole box does. A box outside near a
		// frustum edge, yet not fully behind any single plane, still returns true.
		if (P[0] * X + P[1] * Y + P[2] * Z + P[3] < 0.f)
		{
			return false;
		}
	}
	return true;
}

// Writes the four near corners first, then the four far ones. Within each group right changes
// fastest and down comes before up.
void ViewVolumeCorners(const FViewSetup& View, float NearDistance, float FarDistance, FVec3f OutCorners[8])
{
	// Height over width, the inverse of the ratio in MakeProjection, since here it turns a half
	// width into a half height.
	const float Aspect = float(View.ViewportHeight > 0 ? View.ViewportHeight : 1) /
		float(View.ViewportWidth > 0 ? View.ViewportWidth : 1);
	const float TanHalf = float(std::tan(double(View.FieldOfViewDegrees) * 0.5 * 3.14159265358979323846 / 180.0));
	const float Distances[2] = { NearDistance, FarDistance };
	int K = 0;
	for (float D : Distances)
	{
		const float HalfW = View.bOrthographic ? View.OrthoWidth * 0.5f : D * TanHalf;
		const float HalfH = HalfW * Aspect;
		for (int Sy = -1; Sy <= 1; Sy += 2)
		{
			for (int Sx = -1; Sx <= 1; Sx += 2)
			{
				FVec3f& C = OutCorners[K++];
				C.X = View.Forward.X * D + View.Right.X * HalfW * float(Sx) + View.Up.X * HalfH * float(Sy);
				C.Y = View.Forward.Y * D + View.Right.Y * HalfW * float(Sx) + View.Up.Y * HalfH * float(Sy);
				C.Z = View.Forward.Z * D + View.Right.Z * HalfW * float(Sx) + View.Up.Z * HalfH * float(Sy);
			}
		}
	}
}

// Moves the centre through the transform and sums the half sizes times the absolute coefficients,
// which avoids visiting eight corners. A box of half size 1 turned 45 degrees about Z gets half
// sizes of about 1.414 in X and Y.
void TransformBox(const float (*Rows)[4], const float Min[3], const float Max[3], float OutMin[3], float OutMax[3])
{
	for (int r = 0; r < 3; ++r)
	{
		float C = Rows[r][3], E = 0.f;
		for (int k = 0; k < 3; ++k)
		{
			const float Centre = (Min[k] + Max[k]) * 0.5f, Half = (Max[k] - Min[k]) * 0.5f;
			C += Rows[r][k] * Centre;
			E += std::fabs(Rows[r][k]) * Half;
		}
		OutMin[r] = C - E;
		OutMax[r] = C + E;
	}
}

void TransformBoxD(const double (*Rows)[4], const double* Eye, const float Min[3], const float Max[3], float OutMin[3],
	float OutMax[3])
{
	for (int r = 0; r < 3; ++r)
	{
		// Subtracting first keeps small offsets: 100000003 minus an eye at 100000000 leaves
		// exactly 3, whereas floats of that size are 8 apart.
		double C = Rows[r][3] - Eye[r], E = 0.0;
		for (int k = 0; k < 3; ++k)
		{
			const double Centre = (double(Min[k]) + double(Max[k])) * 0.5, Half = (double(Max[k]) - double(Min[k])) * 0.5;
			C += Rows[r][k] * Centre;
			E += std::fabs(Rows[r][k]) * Half;
		}
		OutMin[r] = float(C - E);
		OutMax[r] = float(C + E);
	}
}

FVec3f Normalized(FVec3f V)
{
	const float L = std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z);
	// A zero vector comes back unchanged instead of turning into NaN.
	if (L > 0.f)
	{
		V.X /= L;
		V.Y /= L;
		V.Z /= L;
	}
	return V;
}

float MaxAxisScale(const float (*Rows)[4])
{
	float Best = 0.f;
	for (int c = 0; c < 3; ++c)
	{
		// Compares squared lengths and leaves one square root for the end. A rotation with scales
		// 1, 3 and 2 returns 3.
		Best = std::max(Best, Rows[0][c] * Rows[0][c] + Rows[1][c] * Rows[1][c] + Rows[2][c] * Rows[2][c]);
	}
	return std::sqrt(Best);
}
float MaxAxisScale(const double (*Rows)[4])
{
	double Best = 0.0;
	for (int c = 0; c < 3; ++c)
	{
		Best = std::max(Best, Rows[0][c] * Rows[0][c] + Rows[1][c] * Rows[1][c] + Rows[2][c] * Rows[2][c]);
	}
	return float(std::sqrt(Best));
}

float NearestDepth(const FVec3f& Forward, const float Min[3], const float Max[3])
{
	const float F[3] = { Forward.X, Forward.Y, Forward.Z };
	float D = 0.f;
	for (int k = 0; k < 3; ++k)
	{
		// Takes the centre's depth less the box's half extent along Forward: looking along X at a
		// box from 100 to 300 gives 200 - 100 = 100. The result is negative when the box reaches
		// behind the eye, which Project raises to Near in perspective.
		D += F[k] * (Min[k] + Max[k]) * 0.5f - std::fabs(F[k]) * (Max[k] - Min[k]) * 0.5f;
	}
	return D;
}

FFootprint MakeViewFootprint(const FViewSetup& View, int32_t Width)
{
	FFootprint Foot;
	Foot.bPerspective = !View.bOrthographic;
	Foot.Forward = View.Forward;
	Foot.Near = View.NearPlane > 0.f ? View.NearPlane : 1.f;
	// At 1920 pixels and 90 degrees the scale is 960, so a radius of 10 at depth 1000 projects to
	// 9.6 pixels. The lower limits keep a zero width or angle from dividing by zero.
	Foot.Scale = View.bOrthographic
		? float(Width) / std::max(View.OrthoWidth, 1e-3f)
		: float(Width) * 0.5f / float(std::max(std::tan(double(View.FieldOfViewDegrees) * 0.5 * 3.14159265358979 / 180.0), 1e-6));
	return Foot;
}

void MakeModelMatrices(const FModelTransform& Model, const double Eye[3], float OutModel[16], float OutNormal[9])
{
	// Column-major, with the translation made relative to the eye in double.
	for (int c = 0; c < 3; ++c)
	{
		for (int r = 0; r < 3; ++r)
		{
			OutModel[c * 4 + r] = float(Model.Rows[r][c]);
		}
		OutModel[c * 4 + 3] = 0.f;
	}
	for (int r = 0; r < 3; ++r)
	{
		OutModel[12 + r] = float(Model.Rows[r][3] - Eye[r]);
	}
	OutModel[15] = 1.f;
	// Inverse transpose of the 3x3 part, column-major.
	const double(*A)[4] = Model.Rows;
	const double C00 = A[1][1] * A[2][2] - A[1][2] * A[2][1];
	const double C01 = A[1][2] * A[2][0] - A[1][0] * A[2][2];
	const double C02 = A[1][0] * A[2][1] - A[1][1] * A[2][0];
	const double C10 = A[0][2] * A[2][1] - A[0][1] * A[2][2];
	const double C11 = A[0][0] * A[2][2] - A[0][2] * A[2][0];
	const double C12 = A[0][1] * A[2][0] - A[0][0] * A[2][1];
	const double C20 = A[0][1] * A[1][2] - A[0][2] * A[1][1];
	const double C21 = A[0][2] * A[1][0] - A[0][0] * A[1][2];
	const double C22 = A[0][0] * A[1][1] - A[0][1] * A[1][0];
	const double Det = A[0][0] * C00 + A[0][1] * C01 + A[0][2] * C02;
	// A flattened transform has no inverse. Inv becomes 0, and the normal matrix then comes out as
	// all zeros rather than infinities.
	const double Inv = std::fabs(Det) > 1e-30 ? 1.0 / Det : 0.0;
	// The cofactor matrix over the determinant is the inverse transpose.
	const double Cof[3][3] = { { C00, C01, C02 }, { C10, C11, C12 }, { C20, C21, C22 } };
	// Scaled so that rotation times a uniform scale maps unit normals to unit
	// normals, and the shader need not normalise them.
	double Len = 0.0;
	for (int c = 0; c < 3; ++c)
	{
		Len += std::sqrt(Cof[0][c] * Cof[0][c] + Cof[1][c] * Cof[1][c] + Cof[2][c] * Cof[2][c]) * std::fabs(Inv);
	}
	// Divides by the mean column length. A uniform scale of 2 gives columns of length 0.5, so Len
	// is 1.5 and Norm is 2, which leaves the pure rotation. Under uneven scales only the mean is
	// 1, so normals can change length.
	const double Norm = Len > 1e-30 ? 3.0 / Len : 1.0;
	for (int c = 0; c < 3; ++c)
	{
		for (int r = 0; r < 3; ++r)
		{
			OutNormal[c * 3 + r] = float(Cof[r][c] * Inv * Norm);
		}
	}
}
