#pragma once

// FTransform: scale, then rotation, then translation (S * R + T applied to a point).
// A * B applies A first, then B (child * parent = child in the parent's space).

#include "Engine/Core/Rotator.h"
#include "Engine/Core/Vector.h"

// 4x4 matrix for points as row vectors: P' = P * M. Rows 0-2 are the images of the
// X, Y and Z axes (scaled), row 3 the translation; M[Row][Column].
struct FMatrix
{
	double M[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

	static const FMatrix Identity;

	FMatrix operator*(const FMatrix& Other) const;
	FVector TransformPosition(const FVector& P) const;
	FVector TransformVector(const FVector& V) const;
	FMatrix GetTransposed() const;
	// Full inverse of an affine matrix (the identity when singular).
	FMatrix Inverse() const;
	FVector GetOrigin() const { return {M[3][0], M[3][1], M[3][2]}; }
};

struct FTransform
{
	static const FTransform Identity;

	FTransform() = default;
	explicit FTransform(const FVector& InTranslation) : Translation(InTranslation) {}
	explicit FTransform(const FQuat& InRotation) : Rotation(InRotation) {}
	explicit FTransform(const FRotator& InRotation) : Rotation(InRotation.Quaternion()) {}
	FTransform(const FQuat& InRotation, const FVector& InTranslation, const FVector& InScale = FVector::OneVector)
		: Rotation(InRotation), Translation(InTranslation), Scale3D(InScale) {}
	FTransform(const FRotator& InRotation, const FVector& InTranslation, const FVector& InScale = FVector::OneVector)
		: Rotation(InRotation.Quaternion()), Translation(InTranslation), Scale3D(InScale) {}

	FQuat GetRotation() const { return Rotation; }
	FRotator Rotator() const { return Rotation.Rotator(); }
	FVector GetTranslation() const { return Translation; }
	FVector GetLocation() const { return Translation; }
	FVector GetScale3D() const { return Scale3D; }
	void SetRotation(const FQuat& Q) { Rotation = Q; }
	void SetTranslation(const FVector& T) { Translation = T; }
	void SetLocation(const FVector& T) { Translation = T; }
	void SetScale3D(const FVector& S) { Scale3D = S; }
	void SetComponents(const FQuat& Q, const FVector& T, const FVector& S) { Rotation = Q; Translation = T; Scale3D = S; }
	void SetIdentity() { *this = FTransform(); }
	void AddToTranslation(const FVector& Delta) { Translation += Delta; }

	FVector TransformPosition(const FVector& P) const { return Rotation.RotateVector(Scale3D * P) + Translation; }
	FVector TransformPositionNoScale(const FVector& P) const { return Rotation.RotateVector(P) + Translation; }
	FVector TransformVector(const FVector& V) const { return Rotation.RotateVector(Scale3D * V); }
	FVector TransformVectorNoScale(const FVector& V) const { return Rotation.RotateVector(V); }
	FQuat TransformRotation(const FQuat& Q) const { return Rotation * Q; }
	FVector InverseTransformPosition(const FVector& P) const;
	FVector InverseTransformPositionNoScale(const FVector& P) const { return Rotation.UnrotateVector(P - Translation); }
	FVector InverseTransformVector(const FVector& V) const;
	FVector InverseTransformVectorNoScale(const FVector& V) const { return Rotation.UnrotateVector(V); }
	FQuat InverseTransformRotation(const FQuat& Q) const { return Rotation.Inverse() * Q; }

	FTransform operator*(const FTransform& Other) const;
	FTransform Inverse() const;
	// This transform expressed relative to Other: (*this) == Result * Other.
	FTransform GetRelativeTransform(const FTransform& Other) const;
	FVector GetUnitAxis(int32 Axis) const;

	FMatrix ToMatrixWithScale() const;
	FMatrix ToMatrixNoScale() const;

	bool Equals(const FTransform& Other, double Tolerance = KINDA_SMALL_NUMBER) const
	{
		return Rotation.Equals(Other.Rotation, Tolerance) && Translation.Equals(Other.Translation, Tolerance)
			&& Scale3D.Equals(Other.Scale3D, Tolerance);
	}

	FString ToString() const;

private:
	FQuat Rotation = FQuat::Identity;
	FVector Translation = FVector::ZeroVector;
	FVector Scale3D = FVector::OneVector;
};
