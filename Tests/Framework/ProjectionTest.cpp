// World-to-screen projection in both projections, and the renderer's matrices
// agreeing with it.

#include "Support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr double Deg = 3.14159265358979323846 / 180.0;

	// Fills the settings of both projections; Mode decides which are used. With the near plane at
	// 0 and the far plane at 10000, orthographic depth is 1 minus distance / 10000, so a point 100
	// ahead gets 0.99 and one 100 behind gets 1.01.
	FSceneView MakeView(ECameraProjectionMode::Type Mode, int32 W, int32 H, const FRotator& Rotation,
		const FVector& Location = FVector::ZeroVector)
	{
		FMinimalViewInfo Info;
		Info.Location = Location;
		Info.Rotation = Rotation;
		Info.ProjectionMode = Mode;
		Info.FOV = 74.0f;
		Info.OrthoWidth = 2000.0f;
		Info.OrthoNearClipPlane = 0.0f;
		Info.OrthoFarClipPlane = 10000.0f;
		return FSceneView(Info, W, H);
	}

	struct FProjectCase
	{
		const char* Name;
		ECameraProjectionMode::Type Mode;
		int32 W;
		int32 H;
		FRotator Rotation;
		FVector Location;
		FVector Point;
		bool bClamp;
		FVector Expected; // x, y, depth
	};

	// About 955.5 px: a point 37 degrees to the side lands 720 px from the centre, which is half
	// the width.
	const double F74 = 720.0 / std::tan(37.0 * Deg); // perspective focal length at 1440 wide
}

TEST(ProjectionTest, ProjectTable)
{
	const double T37 = std::tan(37.0 * Deg);
	const FRotator Ahead(0.0, 0.0, 0.0);
	// Looking straight down, world +X points up the screen and +Y to the right. At 0.5 px per cm
	// the point (100, 200, 0) lands at 500 + 100 = 600 across and 500 - 50 = 450 down; it is 1000
	// below the camera, hence depth 0.9.
	const FRotator Down(-90.0, 0.0, 0.0);
	// Perspective depth in these cases is 10 / distance: 0.01 at 1000 and 2.0 at 5, so values
	// above 1 are still in front. Behind the camera the divisor is negative, which mirrors the
	// point: 100 to the right at -1000 lands about 95.5 px left of the centre. Clamping changes
	// the depth alone, from -0.01 to 0.
	const FProjectCase Cases[] = {
		// Orthographic, 2000 cm across 1000 px: 0.5 px per cm, width kept horizontal.
		{"ortho centre", ECameraProjectionMode::Orthographic, 1000, 500, Ahead, FVector::ZeroVector,
			FVector(100, 0, 0), true, FVector(500, 250, 0.99)},
		{"ortho right edge", ECameraProjectionMode::Orthographic, 1000, 500, Ahead, FVector::ZeroVector,
			FVector(100, 1000, 0), true, FVector(1000, 250, 0.99)},
		{"ortho top edge", ECameraProjectionMode::Orthographic, 1000, 500, Ahead, FVector::ZeroVector,
			FVector(100, 0, 500), true, FVector(500, 0, 0.99)},
		{"ortho square viewport keeps the width", ECameraProjectionMode::Orthographic, 1000, 1000, Ahead,
			FVector::ZeroVector, FVector(100, -1000, 500), true, FVector(0, 250, 0.99)},
		{"ortho behind is not clamped", ECameraProjectionMode::Orthographic, 1000, 500, Ahead, FVector::ZeroVector,
			FVector(-100, 0, 0), true, FVector(500, 250, 1.01)},
		{"ortho from above: north up, east right", ECameraProjectionMode::Orthographic, 1000, 1000, Down,
			FVector(0, 0, 1000), FVector(100, 200, 0), true, FVector(600, 450, 0.9)},
		// Perspective, 74 degrees horizontal.
		{"persp centre", ECameraProjectionMode::Perspective, 1440, 900, Ahead, FVector::ZeroVector,
			FVector(1000, 0, 0), true, FVector(720, 450, 0.01)},
		{"persp 37 degrees right is the edge", ECameraProjectionMode::Perspective, 1440, 900, Ahead,
			FVector::ZeroVector, FVector(1000, 1000 * T37, 0), true, FVector(1440, 450, 0.01)},
		{"persp same focal length vertically", ECameraProjectionMode::Perspective, 1440, 900, Ahead,
			FVector::ZeroVector, FVector(1000, 0, 1000 * T37 * 900.0 / 1440.0), true, FVector(720, 0, 0.01)},
		{"persp behind, clamped: depth 0, mirrored", ECameraProjectionMode::Perspective, 1440, 900, Ahead,
			FVector::ZeroVector, FVector(-1000, 100, 0), true, FVector(720 - F74 * 0.1, 450, 0.0)},
		{"persp behind, not clamped", ECameraProjectionMode::Perspective, 1440, 900, Ahead, FVector::ZeroVector,
			FVector(-1000, 100, 0), false, FVector(720 - F74 * 0.1, 450, -0.01)},
		{"persp inside the near plane is still in front", ECameraProjectionMode::Perspective, 1440, 900, Ahead,
			FVector::ZeroVector, FVector(5, 0, 0), true, FVector(720, 450, 2.0)},
		{"persp from a moved, turned camera", ECameraProjectionMode::Perspective, 1440, 900, FRotator(0, 90, 0),
			FVector(50, 50, 0), FVector(50, 1050, 0), true, FVector(720, 450, 0.01)},
	};
	for (const FProjectCase& Case : Cases)
	{
		const FSceneView View = MakeView(Case.Mode, Case.W, Case.H, Case.Rotation, Case.Location);
		const FVector P = View.Project(Case.Point, Case.bClamp);
		EXPECT_NEAR(P.X, Case.Expected.X, 1e-6) << Case.Name;
		EXPECT_NEAR(P.Y, Case.Expected.Y, 1e-6) << Case.Name;
		// Tighter than the pixel tolerance, because perspective depths are as small as 0.01.
		EXPECT_NEAR(P.Z, Case.Expected.Z, 1e-9) << Case.Name;
	}
}

TEST(ProjectionTest, EdgeCasesStayFinite)
{
	const FSceneView View = MakeView(ECameraProjectionMode::Perspective, 1440, 900, FRotator(0, 0, 0));
	// The point lies in the camera's own plane, at distance 0, where a plain perspective divide
	// would give infinity.
	const FVector InPlane = View.Project(FVector(0, 100, 0), true);
	EXPECT_TRUE(std::isfinite(InPlane.X));
	EXPECT_TRUE(std::isfinite(InPlane.Y));
	EXPECT_EQ(InPlane.Z, 0.0);
	EXPECT_EQ(View.Project(FVector(0, 0, 0), true).Z, 0.0) << "the camera's own position is not in front";

	// A viewport of no size has no aspect ratio to work with, so the result is the zero vector.
	const FSceneView NoViewport = MakeView(ECameraProjectionMode::Perspective, 0, 0, FRotator(0, 0, 0));
	EXPECT_EQ(NoViewport.Project(FVector(1000, 0, 0)), FVector::ZeroVector);

	FSceneView VerticalFov = MakeView(ECameraProjectionMode::Perspective, 1440, 900, FRotator(0, 0, 0));
	// Changed after the view was built, so Project has to read it at the time of the call. The
	// focal length then comes from the half height, 450 / tan 37, and the point lands on the top
	// edge; with the width kept it would land at -270.
	VerticalFov.ViewInfo.AspectRatioAxisConstraint = AspectRatio_MaintainYFOV;
	const double T37 = std::tan(37.0 * Deg);
	EXPECT_NEAR(VerticalFov.Project(FVector(1000, 0, 1000 * T37)).Y, 0.0, 1e-6) << "field of view kept vertically";
}

TEST(ProjectionTest, MatricesAgreeWithProject)
{
	// Both cameras are moved, pitched and turned, so swapped axes or a wrong multiplication order
	// cannot cancel out.
	const FSceneView Views[] = {
		MakeView(ECameraProjectionMode::Orthographic, 1000, 500, FRotator(-30, 40, 0), FVector(300, -200, 800)),
		MakeView(ECameraProjectionMode::Perspective, 1440, 900, FRotator(-20, 130, 0), FVector(-500, 250, 300)),
	};
	const FVector Points[] = {FVector(0, 0, 0), FVector(-900, 1200, 40), FVector(-1200, 900, -300)};
	for (const FSceneView& View : Views)
	{
		for (const bool bReversed : {true, false})
		{
			// Points are row vectors here, so the view matrix stands on the left and is applied
			// first.
			const FMatrix M = View.GetViewMatrix() * View.GetProjectionMatrix(bReversed);
			for (const FVector& Point : Points)
			{
				// No clamping, since the matrices do none: the world origin lies about 379 behind
				// the perspective camera and needs its negative depth.
				const FVector Expected = View.Project(Point, false);
				double Clip[4];
				for (int32 C = 0; C < 4; ++C)
				{
					// The point has an implied fourth component of 1, which brings in row 3, the
					// translation.
					Clip[C] = Point.X * M.M[0][C] + Point.Y * M.M[1][C] + Point.Z * M.M[2][C] + M.M[3][C];
				}
				const double X = View.SizeX * 0.5 + Clip[0] / Clip[3] * View.SizeX * 0.5;
				// Clip space runs from -1 to 1 with Y up while pixel rows count downwards, hence
				// the minus sign: 1 maps to row 0.
				const double Y = View.SizeY * 0.5 - Clip[1] / Clip[3] * View.SizeY * 0.5;
				EXPECT_NEAR(X, Expected.X, 1e-6);
				EXPECT_NEAR(Y, Expected.Y, 1e-6);
				// With the depth not reversed only X and Y are expected to match Project.
				if (bReversed)
				{
					EXPECT_NEAR(Clip[2] / Clip[3], Expected.Z, 1e-9) << "reversed depth is the projected depth";
				}
			}
		}
	}
	// The rotation-only matrix with the camera-relative position gives the same eye point.
	const FSceneView& View = Views[1];
	const FVector Point = Points[1];
	const FMatrix Full = View.GetViewMatrix();
	const FMatrix Rot = View.GetViewRotationMatrix();
	const FVector A = Full.TransformPosition(Point);
	// The rotation matrix carries no translation, so the camera position is subtracted first.
	const FVector B = Rot.TransformPosition(Point - View.GetViewLocation());
	EXPECT_NEAR(A.X, B.X, 1e-9);
	EXPECT_NEAR(A.Y, B.Y, 1e-9);
	EXPECT_NEAR(A.Z, B.Z, 1e-9);
}

TEST(ProjectionTest, HudProjectOutsideDrawingUsesThePlayersView)
{
	FTestWorld::FOptions Options;
	// The options are handed to the constructor, so they have to be set before the harness is
	// made.
	Options.ViewportSizeX = 1000;
	Options.ViewportSizeY = 1000;
	FTestWorld Test(Options);
	ASSERT_TRUE(Test.Start());
	// The default pawn has no camera: its own pose with a 90-degree view.
	Test.GetPawn()->SetRootComponent(nullptr);
	USceneComponent* Root = NewObject<USceneComponent>(Test.GetPawn(), FName(TEXT("Root")));
	Test.GetPawn()->SetRootComponent(Root);
	// Done after the new root is in place, because an actor's position is that of its root
	// component.
	Test.GetPawn()->SetActorLocationAndRotation(FVector(0, 0, 0), FRotator(0, 0, 0));
	const FVector P = Test.GetHUD()->Project(FVector(500, 500, 0));
	EXPECT_NEAR(P.X, 1000.0, 1e-6) << "45 degrees right is the edge of a 90-degree view";
	EXPECT_NEAR(P.Y, 500.0, 1e-6);
}
