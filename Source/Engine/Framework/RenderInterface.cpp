/*
 * Covers rendering work that needs no drawing: component lists for a scene, a text size estimate,
 * a renderer that counts instead of drawing, and a matrix conversion. In FNullRenderer, BeginFrame
 * clears the running counts, RenderScene and RenderCanvas fill them, and EndFrame copies them to
 * LastStats and LastDrawn, which then hold until the next EndFrame.
 */
#include "Engine/Framework/RenderInterface.h"

#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Engine/Framework/Components/StaticMesh.h"
#include "Engine/Framework/World.h"

namespace
{
	// The getters return references, so a scene without a world needs empty lists that outlive the
	// call.
	const TArray<UPrimitiveComponent*> NoPrimitives;
	const TArray<USceneComponent*> NoSceneComponents;
}

const TArray<UPrimitiveComponent*>& FRenderScene::GetPrimitives() const
{
	return World ? World->GetRegisteredPrimitives() : NoPrimitives;
}

const TArray<USceneComponent*>& FRenderScene::GetSceneComponents() const
{
	return World ? World->GetRegisteredSceneComponents() : NoSceneComponents;
}

FVector2D IRenderer::MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const
{
	(void)Typeface;
	// Size 12 gives an Em of 16, so ten characters measure 88 by 19.2. Only the length counts, and
	// the height is that of one line.
	const double Em = FontSize * 4.0 / 3.0;
	return FVector2D(Text.Len() * 0.55 * Em, 1.2 * Em);
}

void FNullRenderer::BeginFrame(int32 ViewportSizeX, int32 ViewportSizeY)
{
	(void)ViewportSizeX;
	(void)ViewportSizeY;
	Stats = FRenderStats();
	Drawn.Reset();
}

void FNullRenderer::RenderScene(const FRenderScene& Scene)
{
	LastView = Scene.View;
	for (UPrimitiveComponent* Primitive : Scene.GetPrimitives())
	{
		if (!Primitive->ShouldRender())
		{
			continue;
		}
		bool bDrewSomething = false;
		if (const UProceduralMeshComponent* Proc = Cast<UProceduralMeshComponent>(Primitive))
		{
			for (int32 I = 0; I < Proc->GetNumSections(); ++I)
			{
				const FProcMeshRenderSection* Section = Proc->GetRenderSection(I);
				if (Section && Section->bSectionVisible && Section->GetNumTriangles() > 0)
				{
					++Stats.NumSections;
					Stats.NumTriangles += Section->GetNumTriangles();
					bDrewSomething = true;
				}
			}
		}
		else if (const UInstancedStaticMeshComponent* Instanced = Cast<UInstancedStaticMeshComponent>(Primitive))
		{
			// This cast is tried before the plain static mesh one, so a component that passes both
			// is counted by its instances.
			const UStaticMesh* Mesh = Instanced->GetStaticMesh();
			const FStaticMeshRenderData* Data = Mesh ? Mesh->GetRenderData() : nullptr;
			if (Data && Instanced->GetInstanceCount() > 0)
			{
				Stats.NumInstances += Instanced->GetInstanceCount();
				// Widened before multiplying: 100,000 triangles times 50,000 instances is 5
				// billion, beyond 32 bits.
				Stats.NumTriangles += static_cast<int64>(Data->GetNumTriangles()) * Instanced->GetInstanceCount();
				bDrewSomething = true;
			}
		}
		else if (const UStaticMeshComponent* Static = Cast<UStaticMeshComponent>(Primitive))
		{
			const UStaticMesh* Mesh = Static->GetStaticMesh();
			const FStaticMeshRenderData* Data = Mesh ? Mesh->GetRenderData() : nullptr;
			if (Data)
			{
				Stats.NumTriangles += Data->GetNumTriangles();
				bDrewSomething = true;
			}
		}
		if (bDrewSomething)
		{
			// Counts a component once, however many sections or instances it contributed.
			++Stats.NumPrimitives;
			Drawn.Add(Primitive);
		}
	}
}

void FNullRenderer::RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY)
{
	LastCanvas = DrawList;
	LastCanvasSize = FIntPoint(SizeX, SizeY);
	// Assigned, not added: a second canvas in the same frame replaces the first, whereas repeated
	// RenderScene calls add up.
	Stats.NumCanvasItems = DrawList.Num();
}

bool FNullRenderer::CaptureScreenshot(const FString& Path, FString& OutError)
{
	// The request is recorded although the capture always fails; a non-empty CaptureFailure
	// replaces the default message.
	Screenshots.Add(Path);
	OutError = CaptureFailure.IsEmpty() ? FString(TEXT("the null renderer draws no pixels")) : CaptureFailure;
	return false;
}

void FNullRenderer::EndFrame()
{
	++FrameCount;
	LastStats = Stats;
	LastDrawn = Drawn;
}

void ToColumnMajor(const FMatrix& Matrix, float Out[16])
{
	// Row-vector M stored row by row is the column-vector M^T stored column by column.
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Col = 0; Col < 4; ++Col)
		{
			// Elements keep their memory order: M[3][0] lands in Out[12], which a column-major
			// reader takes as row 0 of column 3.
			Out[Row * 4 + Col] = static_cast<float>(Matrix.M[Row][Col]);
		}
	}
}
