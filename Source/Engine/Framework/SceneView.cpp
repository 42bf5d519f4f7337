/*
 * Turns a camera pose and a viewport size into pixel positions and matrices. The three axis
 * methods rotate the camera's local axes into the world, and Project and both view matrices are
 * built on them. Project and GetProjectionMatrix take their scale from the same two helpers, so a
 * point projected for the HUD lands where the matrices draw it. Nothing is cached: each call works
 * from the current ViewInfo, SizeX and SizeY.
 */
#include "Engine/Framework/SceneView.h"

#include <cmath>

FVector FSceneView::GetViewForward() const
{
	return ViewInfo.Rotation.Vector();
}

FVector FSceneView::GetViewRight() const
{
	return ViewInfo.Rotation.RotateVector(FVector::YAxisVector);
}

FVector FSceneView::GetViewUp() const
{
	return ViewInfo.Rotation.RotateVector(FVector::ZAxisVector);
}

namespace
{
	// Pixels per unit of (lateral / forward) distance for a perspective view.
	double PerspectiveFocal(const FSceneView& View)
	{
		// With FOV 90 and a view 1920 pixels wide the tangent is 1 and the focal is 960, so a
		// point 100 right and 200 ahead lands 480 pixels right of the centre.
		const double HalfAngle = static_cast<double>(View.ViewInfo.FOV) * 0.5 * DOUBLE_PI / 180.0;
		const double T = std::tan(HalfAngle);
		// An FOV of 0 would make the divisor zero; the floor keeps the focal finite and positive.
		const double SafeT = T > 1e-9 ? T : 1e-9;
		double HalfExtent = View.SizeX * 0.5;
		if (View.ViewInfo.AspectRatioAxisConstraint == AspectRatio_MaintainYFOV)
		{
			HalfExtent = View.SizeY * 0.5;
		}
		else if (View.ViewInfo.AspectRatioAxisConstraint == AspectRatio_MajorAxisFOV)
		{
			HalfExtent = (View.SizeX > View.SizeY ? View.SizeX : View.SizeY) * 0.5;
		}
		return HalfExtent / SafeT;
	}

	double SafeOrthoWidth(const FSceneView& View)
	{
		return View.ViewInfo.OrthoWidth > 1e-6f ? static_cast<double>(View.ViewInfo.OrthoWidth) : 1e-6;
	}
}

FVector FSceneView::Project(const FVector& WorldPosition, bool bClampToZeroPlane) const
{
	if (!HasViewport())
	{
		return FVector::ZeroVector;
	}
	const double W = SizeX;
	const double H = SizeY;
	const FVector D = WorldPosition - ViewInfo.Location;
	const double Right = D | GetViewRight();
	const double Up = D | GetViewUp();
	const double Forward = D | GetViewForward();

	if (ViewInfo.ProjectionMode == ECameraProjectionMode::Orthographic)
	{
		const double Scale = W / SafeOrthoWidth(*this);
		const double Near = ViewInfo.OrthoNearClipPlane;
		const double Far = ViewInfo.OrthoFarClipPlane;
		// Equal clip planes leave no range to divide by, so the depth is then a constant 1.
		const double Depth = (Far != Near) ? (Far - Forward) / (Far - Near) : 1.0;
		return FVector(W * 0.5 + Right * Scale, H * 0.5 - Up * Scale, Depth);
	}

	const double Focal = PerspectiveFocal(*this);
	// A point in the camera's plane would divide by zero: keep the result finite.
	double Den = Forward;
	if (std::fabs(Den) < 1e-8)
	{
		Den = Den < 0.0 ? -1e-8 : 1e-8;
	}
	const double X = W * 0.5 + Focal * Right / Den;
	const double Y = H * 0.5 - Focal * Up / Den;
	double Depth = static_cast<double>(ViewInfo.GetFinalPerspectiveNearClipPlane()) / Den;
	// Tests the raw Forward: for a point exactly in the plane Den is already +1e-8 and would pass
	// as in front.
	if (bClampToZeroPlane && Forward <= 0.0)
	{
		Depth = 0.0;
	}
	return FVector(X, Y, Depth);
}

FMatrix FSceneView::GetViewRotationMatrix() const
{
	const FVector R = GetViewRight();
	const FVector U = GetViewUp();
	const FVector F = GetViewForward();
	FMatrix M;
	M.M[0][0] = R.X; M.M[0][1] = U.X; M.M[0][2] = -F.X; M.M[0][3] = 0.0;
	M.M[1][0] = R.Y; M.M[1][1] = U.Y; M.M[1][2] = -F.Y; M.M[1][3] = 0.0;
	M.M[2][0] = R.Z; M.M[2][1] = U.Z; M.M[2][2] = -F.Z; M.M[2][3] = 0.0;
	M.M[3][0] = 0.0; M.M[3][1] = 0.0; M.M[3][2] = 0.0; M.M[3][3] = 1.0;
	return M;
}

FMatrix FSceneView::GetViewMatrix() const
{
	FMatrix M = GetViewRotationMatrix();
	const FVector L = ViewInfo.Location;
	// The last row moves the camera's own location to the eye origin. The z term is positive
	// because that column already holds the negated forward axis.
	M.M[3][0] = -(L | GetViewRight());
	M.M[3][1] = -(L | GetViewUp());
	M.M[3][2] = (L | GetViewForward());
	return M;
}

FMatrix FSceneView::GetProjectionMatrix(bool bReversedZ, double PerspectiveFarPlane) const
{
	FMatrix P;
	for (auto& Row : P.M)
	{
		for (double& V : Row)
		{
			V = 0.0;
		}
	}
	const double W = SizeX > 0 ? SizeX : 1;
	const double H = SizeY > 0 ? SizeY : 1;
	if (ViewInfo.ProjectionMode == ECameraProjectionMode::Orthographic)
	{
		const double Width = SafeOrthoWidth(*this);
		P.M[0][0] = 2.0 / Width;
		// The visible height follows the viewport's shape: 512 wide at 1920 x 1080 shows 288 high.
		P.M[1][1] = 2.0 / (Width * H / W);
		const double Near = ViewInfo.OrthoNearClipPlane;
		const double Far = ViewInfo.OrthoFarClipPlane;
		const double Range = (Far != Near) ? Far - Near : 1.0;
		if (bReversedZ)
		{
			P.M[2][2] = 1.0 / Range;
			P.M[3][2] = Far / Range;
		}
		else
		{
			P.M[2][2] = -2.0 / Range;
			P.M[3][2] = -(Far + Near) / Range;
		}
		P.M[3][3] = 1.0;
		return P;
	}
	const double Focal = PerspectiveFocal(*this);
	P.M[0][0] = Focal / (W * 0.5);
	P.M[1][1] = Focal / (H * 0.5);
	// Makes clip w the forward distance, since eye z is its negative.
	P.M[2][3] = -1.0;
	const double Near = ViewInfo.GetFinalPerspectiveNearClipPlane();
	if (bReversedZ)
	{
		P.M[2][2] = 0.0;
		// Clip z is Near for each point, so dividing by w gives Near / forward: with Near 10,
		// depth 1 at 10 cm and 0.1 at 100 cm.
		P.M[3][2] = Near;
	}
	else
	{
		// A far plane not beyond the near one would make Near - Far zero or flip its sign.
		const double Far = PerspectiveFarPlane > Near ? PerspectiveFarPlane : Near * 2.0;
		P.M[2][2] = (Far + Near) / (Near - Far);
		P.M[3][2] = 2.0 * Far * Near / (Near - Far);
	}
	return P;
}
