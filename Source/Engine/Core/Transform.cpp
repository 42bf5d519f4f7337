/*
 * Implements affine 4x4 matrix algebra, the chaining and inversion of scale-rotation-translation
 * transforms, and the bounds of a transformed box. Points are row vectors, so in a product the
 * left operand acts first, for matrices and transforms alike. Inverse operations go through a
 * guarded reciprocal of the scale, which keeps a zero scale from producing infinities. The
 * conversion to a matrix writes the scaled axes as rows, the layout that the matrix methods read.
 */
#include "Engine/Core/Transform.h"

#include "Engine/Core/Box.h"

namespace
{
	// Gives 0 for a collapsed axis instead of dividing: 4 becomes 0.25, 0 becomes 0. A flattened
	// axis therefore comes back as 0 from the inverse operations.
	double SafeReciprocal(double V) { return std::fabs(V) <= SMALL_NUMBER ? 0.0 : 1.0 / V; }
	FVector SafeReciprocal(const FVector& V) { return FVector(SafeReciprocal(V.X), SafeReciprocal(V.Y), SafeReciprocal(V.Z)); }
}

const FMatrix FMatrix::Identity{};
const FTransform FTransform::Identity{};

FMatrix FMatrix::operator*(const FMatrix& Other) const
{
	FMatrix R;
	for (int I = 0; I < 4; ++I)
	{
		for (int J = 0; J < 4; ++J)
		{
			double Sum = 0.0;
			for (int K = 0; K < 4; ++K) { Sum += M[I][K] * Other.M[K][J]; }
			R.M[I][J] = Sum;
		}
	}
	return R;
}

FVector FMatrix::TransformPosition(const FVector& P) const
{
	return FVector(P.X * M[0][0] + P.Y * M[1][0] + P.Z * M[2][0] + M[3][0],
		P.X * M[0][1] + P.Y * M[1][1] + P.Z * M[2][1] + M[3][1],
		P.X * M[0][2] + P.Y * M[1][2] + P.Z * M[2][2] + M[3][2]);
}

// Leaves out row 3, so directions and offsets ignore the translation; Inverse() depends on this.
FVector FMatrix::TransformVector(const FVector& V) const
{
	return FVector(V.X * M[0][0] + V.Y * M[1][0] + V.Z * M[2][0],
		V.X * M[0][1] + V.Y * M[1][1] + V.Z * M[2][1],
		V.X * M[0][2] + V.Y * M[1][2] + V.Z * M[2][2]);
}

FMatrix FMatrix::GetTransposed() const
{
	FMatrix R;
	for (int I = 0; I < 4; ++I) { for (int J = 0; J < 4; ++J) { R.M[I][J] = M[J][I]; } }
	return R;
}

FMatrix FMatrix::Inverse() const
{
	// Affine inverse: invert the 3x3 part by cofactors, then the translation.
	const double A = M[0][0], B = M[0][1], C = M[0][2];
	// Column 3 is never read: the input is taken to be affine, with 0, 0, 0, 1 there.
	const double D = M[1][0], E = M[1][1], F = M[1][2];
	const double G = M[2][0], H = M[2][1], I = M[2][2];
	const double Co00 = E * I - F * H, Co01 = -(D * I - F * G), Co02 = D * H - E * G;
	const double Det = A * Co00 + B * Co01 + C * Co02;
	if (std::fabs(Det) < 1e-300)
	{
		return Identity;
	}
	const double InvDet = 1.0 / Det;
	FMatrix R;
	R.M[0][0] = Co00 * InvDet;
	R.M[0][1] = -(B * I - C * H) * InvDet;
	R.M[0][2] = (B * F - C * E) * InvDet;
	R.M[1][0] = Co01 * InvDet;
	R.M[1][1] = (A * I - C * G) * InvDet;
	R.M[1][2] = -(A * F - C * D) * InvDet;
	R.M[2][0] = Co02 * InvDet;
	R.M[2][1] = -(A * H - B * G) * InvDet;
	R.M[2][2] = (A * E - B * D) * InvDet;
	R.M[0][3] = R.M[1][3] = R.M[2][3] = 0.0;
	// The 3x3 part of R must be complete by now, since it carries the old translation into the
	// inverse space. With scale 2 and translation (10, 0, 0), T is (5, 0, 0) and row 3 becomes
	// (-5, 0, 0).
	const FVector T = R.TransformVector(FVector(M[3][0], M[3][1], M[3][2]));
	R.M[3][0] = -T.X;
	R.M[3][1] = -T.Y;
	R.M[3][2] = -T.Z;
	R.M[3][3] = 1.0;
	return R;
}

FVector FTransform::InverseTransformPosition(const FVector& P) const
{
	return Rotation.UnrotateVector(P - Translation) * SafeReciprocal(Scale3D);
}

FVector FTransform::InverseTransformVector(const FVector& V) const
{
	return Rotation.UnrotateVector(V) * SafeReciprocal(Scale3D);
}

FTransform FTransform::operator*(const FTransform& Other) const
{
	FTransform R;
	// Quaternion products apply the right operand first, hence the swapped order compared with the
	// transform product.
	R.Rotation = Other.Rotation * Rotation;
	R.Scale3D = Scale3D * Other.Scale3D;
	R.Translation = Other.Rotation.RotateVector(Other.Scale3D * Translation) + Other.Translation;
	return R;
}

FTransform FTransform::Inverse() const
{
	FTransform R;
	R.Rotation = Rotation.Inverse();
	R.Scale3D = SafeReciprocal(Scale3D);
	// Scales before rotating because TransformPosition does the same, so the two terms cancel at
	// the old translation. With scale 2, no rotation and translation (10, 0, 0), this is (-5, 0,
	// 0), and the point (10, 0, 0) maps to 5 - 5 = 0.
	R.Translation = R.Rotation.RotateVector(R.Scale3D * -Translation);
	return R;
}

FTransform FTransform::GetRelativeTransform(const FTransform& Other) const
{
	FTransform R;
	const FVector InvScale = SafeReciprocal(Other.Scale3D);
	R.Rotation = Other.Rotation.Inverse() * Rotation;
	R.Scale3D = Scale3D * InvScale;
	R.Translation = Other.Rotation.UnrotateVector(Translation - Other.Translation) * InvScale;
	return R;
}

FVector FTransform::GetUnitAxis(int32 Axis) const
{
	check(Axis >= 0 && Axis < 3);
	return Rotation.RotateVector(Axis == 0 ? FVector::XAxisVector : (Axis == 1 ? FVector::YAxisVector : FVector::ZAxisVector));
}

FMatrix FTransform::ToMatrixWithScale() const
{
	FMatrix R;
	const FVector Axes[3] = {Rotation.GetAxisX() * Scale3D.X, Rotation.GetAxisY() * Scale3D.Y, Rotation.GetAxisZ() * Scale3D.Z};
	for (int I = 0; I < 3; ++I)
	{
		R.M[I][0] = Axes[I].X;
		R.M[I][1] = Axes[I].Y;
		R.M[I][2] = Axes[I].Z;
		R.M[I][3] = 0.0;
	}
	R.M[3][0] = Translation.X;
	R.M[3][1] = Translation.Y;
	R.M[3][2] = Translation.Z;
	R.M[3][3] = 1.0;
	return R;
}

FMatrix FTransform::ToMatrixNoScale() const
{
	FTransform Unscaled(*this);
	Unscaled.Scale3D = FVector::OneVector;
	return Unscaled.ToMatrixWithScale();
}

FString FTransform::ToString() const
{
	const FRotator R = Rotator();
	return FString::Printf(TEXT("%f,%f,%f|%f,%f,%f|%f,%f,%f"), Translation.X, Translation.Y, Translation.Z, R.Pitch, R.Yaw,
		R.Roll, Scale3D.X, Scale3D.Y, Scale3D.Z);
}

FBox FBox::TransformBy(const FTransform& T) const
{
	if (!IsValid)
	{
		return FBox();
	}
	FBox R;
	for (int Corner = 0; Corner < 8; ++Corner)
	{
		// Each bit of Corner picks Max or Min on one axis: 5 (binary 101) gives Max.X, Min.Y,
		// Max.Z. All eight are needed, as rotation can make any corner the extreme one.
		const FVector P((Corner & 1) ? Max.X : Min.X, (Corner & 2) ? Max.Y : Min.Y, (Corner & 4) ? Max.Z : Min.Z);
		R += T.TransformPosition(P);
	}
	return R;
}
