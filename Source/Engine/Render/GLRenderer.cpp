/*
 * Turns the engine's scene and canvas lists into calls on the GL device, and keeps one cache entry
 * per primitive so that only changed geometry is uploaded. A frame runs BeginFrame, RenderScene,
 * RenderCanvas, EndFrame. RenderScene first prepares changed meshes on worker threads, then takes
 * the GL context, sets up view and lights, and walks the primitives, uploading and adding each
 * one. Revision numbers decide what is uploaded again, and the frame number stamped on each entry
 * decides what is freed. A warm-up thread may hold the context at the start, so methods that need
 * GL call WaitForWarmUp or FinishWarmUp first.
 */
#include "Engine/Render/GLRenderer.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Components/DirectionalLightComponent.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"
#include "Engine/Framework/Components/SkyAtmosphereComponent.h"
#include "Engine/Framework/Components/SkyLightComponent.h"
#include "Engine/Framework/Components/StaticMesh.h"
#include "Engine/Render/PngImage.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

namespace
{
	// The upload code casts engine vertex arrays straight to FSceneVertex pointers, with no
	// conversion. A change to any of these structs has to keep size and offsets equal, or the
	// build stops here.
	static_assert(sizeof(FProcMeshRenderVertex) == sizeof(FSceneVertex), "procedural vertices upload as they are");
	static_assert(sizeof(FStaticMeshRenderVertex) == sizeof(FSceneVertex), "static mesh vertices upload as they are");
	static_assert(offsetof(FProcMeshRenderVertex, Normal) == offsetof(FSceneVertex, Normal), "normal offset");
	static_assert(offsetof(FProcMeshRenderVertex, Color) == offsetof(FSceneVertex, Color), "colour offset");
	static_assert(offsetof(FStaticMeshRenderVertex, Color) == offsetof(FSceneVertex, Color), "colour offset");

	// Used for directions, where float precision is enough. The eye position is assigned to
	// View.Eye without passing through here.
	FVec3f ToVec3f(const FVector& V)
	{
		return { float(V.X), float(V.Y), float(V.Z) };
	}

	// Rotation times scale, then translation: the rows of T's matrix.
	void ToRows(const FTransform& T, double Rows[3][4])
	{
		const FQuat Q = T.GetRotation();
		const FVector S = T.GetScale3D();
		// Each entry is the image of one scaled unit axis, so it forms a column of the matrix.
		// With scale (2, 1, 1) and a quarter turn that takes X to Y, Axes[0] is (0, 2, 0), and the
		// loop below puts that 2 in Rows[1][0].
		const FVector Axes[3] = { Q.RotateVector(FVector(S.X, 0.0, 0.0)), Q.RotateVector(FVector(0.0, S.Y, 0.0)),
			Q.RotateVector(FVector(0.0, 0.0, S.Z)) };
		const FVector Tr = T.GetTranslation();
		const double Trans[3] = { Tr.X, Tr.Y, Tr.Z };
		for (int r = 0; r < 3; ++r)
		{
			for (int c = 0; c < 3; ++c)
			{
				const FVector& A = Axes[c];
				Rows[r][c] = r == 0 ? A.X : r == 1 ? A.Y : A.Z;
			}
			Rows[r][3] = Trans[r];
		}
	}

	// Upload preparation goes wide only for a batch worth the threads (the
	// city's first frame), and leaves cores to the rasteriser's own threads
	// on a shared machine.
	constexpr size_t ParallelPrepareIndices = 20000;
	// The calling thread is included in this number, so at most seven helpers are started.
	constexpr size_t MaxPrepareThreads = 8;

	// Runs Work(0) .. Work(Count - 1), each once, on up to MaxThreads threads
	// counting the caller's; returns when all are done, with the threads used.
	template <typename TWork> size_t ParallelFor(size_t Count, size_t MaxThreads, const TWork& Work)
	{
		// Shared by all threads: fetch_add hands out each index once, and a thread stops when it
		// draws one at or past Count. Threads that get small items simply come back for more, so
		// no split has to be worked out beforehand.
		std::atomic<size_t> Next{0};
		auto Run = [&Next, &Work, Count]()
		{
			for (size_t i = Next.fetch_add(1); i < Count; i = Next.fetch_add(1))
			{
				Work(i);
			}
		};
		const size_t Cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
		// One is taken off because the caller works too: a limit of 8, 4 cores and 10 items give 3
		// helpers. With Count 0 the minimum is already 0, and subtracting would wrap the unsigned
		// value. MaxThreads must be at least 1.
		const size_t Helpers = std::min({MaxThreads, Cores, Count}) - (Count > 0 ? 1 : 0);
		std::vector<std::thread> Threads;
		Threads.reserve(Helpers);
		for (size_t t = 0; t < Helpers; ++t)
		{
			Threads.emplace_back(Run);
		}
		Run();
		// The helpers hold references to Next and Work, so they must end before this function
		// returns.
		for (std::thread& T : Threads)
		{
			T.join();
		}
		return Threads.size() + 1;
	}

	FCanvasColor ToCanvas(const FLinearColor& C)
	{
		return { C.R, C.G, C.B, C.A };
	}

	EFontFace FaceOf(const FName& Typeface)
	{
		// Built once, on the first call. A typeface with any other name is drawn and measured as
		// Regular.
		static const FName Bold(TEXT("Bold"));
		return Typeface == Bold ? EFontFace::Bold : EFontFace::Regular;
	}
}

FGLRenderer::FGLRenderer() = default;

FGLRenderer::~FGLRenderer()
{
	// Must come first: the worker uses Device, destroying a std::thread that is still joinable
	// ends the program, and the releases below need the context back on this thread.
	FinishWarmUp();
	if (bReady)
	{
		for (auto& Entry : Cache)
		{
			ReleaseCache(Entry.second);
		}
		Cache.clear();
		Device.Release();
	}
}

bool FGLRenderer::Init(std::string& OutError, bool bAllowReversedZ)
{
	// The drawing and reading methods test bReady before they touch the device, so a failed Init
	// leaves a renderer whose frame calls do nothing on the GPU.
	bReady = Device.Init(OutError, bAllowReversedZ);
	// -FullDetail: every triangle of every listed mesh each frame, no cached
	// layer (the reference the reductions are compared with).
	if (bReady && FCommandLine::Get() && FParse::Param(FCommandLine::Get(), TEXT("FullDetail")))
	{
		Device.GetScene().SetReduction(FSceneReduction::None());
	}
	return bReady;
}

void FGLRenderer::StartWarmUp(IGLContextBinding& Binding, int32 ViewportSizeX, int32 ViewportSizeY)
{
	// Joins an earlier warm-up, since assigning to a std::thread that is still joinable ends the
	// program.
	FinishWarmUp();
	if (!bReady)
	{
		return;
	}
	// Kept for FinishWarmUp, and the worker holds a reference as well, so the binding must live
	// until the warm-up has been finished.
	WarmUpBinding = &Binding;
	// Has to happen before the worker starts, because the context cannot be current on two threads
	// at once.
	Binding.ReleaseContext();
	const int32 W = std::max(ViewportSizeX, 1), H = std::max(ViewportSizeY, 1);
	WarmUpThread = std::thread(
		[this, &Binding, W, H]()
		{
			// When the worker cannot take the context, the warm-up is skipped and the thread ends.
			// The next FinishWarmUp joins it and takes the context back in the same way.
			if (Binding.MakeContextCurrent())
			{
				Device.WarmUp(W, H);
				Binding.ReleaseContext();
			}
		});
}

void FGLRenderer::FinishWarmUp() const
{
	// A joinable thread is the only mark of a warm-up under way, and it stays set after the worker
	// is done until someone joins it. Later calls return here and leave the measured wait as it
	// was.
	if (!WarmUpThread.joinable())
	{
		return;
	}
	const auto Begin = std::chrono::steady_clock::now();
	WarmUpThread.join();
	WarmUpWaitSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
	// The context becomes current on whichever thread made this call, so it must be the thread
	// that goes on to use GL. The join before it guarantees that the worker has let go.
	WarmUpBinding->MakeContextCurrent();
	WarmUpBinding = nullptr;
}

void FGLRenderer::WaitForWarmUp()
{
	FinishWarmUp();
	// The flag is cleared as it is used, so the device begins its frame once for each BeginFrame
	// however many methods call this. FinishWarmUp alone leaves the flag set, which lets a mere
	// query end the warm-up without starting the device's frame.
	if (bDeviceFramePending)
	{
		bDeviceFramePending = false;
		Device.BeginFrame(ViewportX, ViewportY);
	}
}

void FGLRenderer::BeginFrame(int32 ViewportSizeX, int32 ViewportSizeY)
{
	// Kept because the device's frame may begin later, from WaitForWarmUp, and EndFrame needs the
	// size again. A minimised window of 0 by 0 becomes 1 by 1.
	ViewportX = std::max(ViewportSizeX, 1);
	ViewportY = std::max(ViewportSizeY, 1);
	// Cache entries are stamped with this number. RenderScene frees those that still carry an
	// older one.
	++Frame;
	Stats = FRenderStats();
	if (bReady)
	{
		// While the warm-up holds the context, the device's frame starts
		// when the scene first needs GL, after the uploads are prepared.
		bDeviceFramePending = true;
		if (!WarmUpThread.joinable())
		{
			WaitForWarmUp();
		}
	}
}

// Frees the GPU objects but leaves the entry in the map, so the caller erases or clears it. The
// ids go back to -1, the value that makes the draw methods create new ones.
void FGLRenderer::ReleaseCache(FPrimitiveCache& Entry)
{
	FGLScenePass& Scene = Device.GetScene();
	for (FSectionCache& S : Entry.Sections)
	{
		Scene.DestroyMesh(S.Mesh);
	}
	Entry.Sections.clear();
	Scene.DestroyInstanceSet(Entry.InstanceSet);
	Scene.DestroyMesh(Entry.InstanceMesh);
	Entry.InstanceSet = Entry.InstanceMesh = -1;
}

const uint32_t* FGLRenderer::SectionIndices(const FProcMeshRenderSection& Section)
{
	// The section's own list is used only when it is long enough for NumIndices. Otherwise the
	// shared counting list stands in.
	if (!Section.bSequentialIndices && Section.Indices.Num() >= Section.NumIndices)
	{
		return Section.Indices.GetData();
	}
	const size_t NumIndices = size_t(Section.NumIndices);
	// The list only grows, and only the new tail is filled: going from 300 to 900 writes 300 to
	// 899. Growing may move the storage, so a pointer returned earlier can be left dangling by a
	// later call with a larger section.
	if (SequentialIndices.size() < NumIndices)
	{
		const size_t Old = SequentialIndices.size();
		SequentialIndices.resize(NumIndices);
		for (size_t k = Old; k < NumIndices; ++k)
		{
			SequentialIndices[k] = uint32_t(k);
		}
	}
	return SequentialIndices.data();
}

// Works in two passes: the first lists the changed meshes and grows the shared index list to its
// final size, the second takes index pointers and sorts the work. It reads the cache but never
// changes it, and must make no GL call, since the warm-up may still hold the context.
void FGLRenderer::PrepareUploads(const FRenderScene& RenderScene)
{
	// The same tests as the draw loop's: what it will upload this frame.
	PendingUploads.clear();
	NextPendingUpload = 0;
	LastPrepareThreads = 0;
	for (UPrimitiveComponent* Primitive : RenderScene.GetPrimitives())
	{
		if (!Primitive || !Primitive->ShouldRender())
		{
			continue;
		}
		// A lookup that does not insert. A primitive seen for the first time has no entry, so all
		// its usable sections are listed.
		const auto It = Cache.find(Primitive);
		const FPrimitiveCache* Entry = It == Cache.end() ? nullptr : &It->second;
		if (const UProceduralMeshComponent* Proc = Cast<UProceduralMeshComponent>(Primitive))
		{
			for (int32 i = 0; i < Proc->GetNumSections(); ++i)
			{
				const FProcMeshRenderSection* Section = Proc->GetRenderSection(i);
				if (!Section || Section->NumIndices < 3 || Section->Vertices.Num() == 0)
				{
					continue;
				}
				const FSectionCache* S =
					Entry && size_t(i) < Entry->Sections.size() ? &Entry->Sections[size_t(i)] : nullptr;
				// The opposite of the upload test in DrawProcedural. The two must change together:
				// a section missed here is still uploaded, but prepared on the calling thread
				// inside the draw loop.
				if (S && S->Mesh >= 0 && S->Revision == Section->Revision)
				{
					continue;
				}
				FPendingUpload& U = PendingUploads.emplace_back();
				U.Source = Section;
				U.Vertices = reinterpret_cast<const FSceneVertex*>(Section->Vertices.GetData());
				U.VertexCount = uint32(Section->Vertices.Num());
				U.IndexCount = uint32(Section->NumIndices);
				SectionIndices(*Section); // sized now: the pointers are taken below, once it no longer grows
			}
		}
		else if (const UInstancedStaticMeshComponent* Ism = Cast<UInstancedStaticMeshComponent>(Primitive))
		{
			const UStaticMesh* Mesh = Ism->GetStaticMesh();
			const FStaticMeshRenderData* Data = Mesh ? Mesh->GetRenderData() : nullptr;
			if (!Data || Data->Indices.Num() < 3 || Data->Vertices.Num() == 0 || Ism->GetInstanceCount() == 0)
			{
				continue;
			}
			// Mirrors bNewMesh in DrawInstanced. Changed instance transforms alone do not list the
			// mesh, as its geometry is still good.
			if (Entry && Entry->InstanceMesh >= 0 && Entry->StaticMesh == Mesh && Entry->MeshRevision == Data->Revision)
			{
				continue;
			}
			FPendingUpload& U = PendingUploads.emplace_back();
			U.Source = Data;
			U.Vertices = reinterpret_cast<const FSceneVertex*>(Data->Vertices.GetData());
			U.VertexCount = uint32(Data->Vertices.Num());
			U.Indices = Data->Indices.GetData();
			U.IndexCount = uint32(Data->Indices.Num());
			U.bInstancedKind = true;
		}
	}
	if (PendingUploads.empty())
	{
		return;
	}
	size_t Work = 0;
	PendingOrder.clear();
	for (size_t i = 0; i < PendingUploads.size(); ++i)
	{
		FPendingUpload& U = PendingUploads[i];
		if (!U.bInstancedKind)
		{
			// Safe to keep now, because the first pass already asked for the largest size and no
			// later call in this function makes the list grow.
			U.Indices = SectionIndices(*static_cast<const FProcMeshRenderSection*>(U.Source));
		}
		Work += U.IndexCount;
		PendingOrder.push_back(i);
	}
	// Levels of detail cost far more per corner than welding alone.
	auto Cost = [this](size_t i)
	{
		const FPendingUpload& U = PendingUploads[i];
		// The weight affects only the order: 3000 instanced indices count as 24000 and go ahead of
		// a procedural section of 20000.
		return size_t(U.IndexCount) * (U.bInstancedKind ? 8 : 1);
	};
	// Largest first, so that a heavy mesh does not start last and keep one thread busy while the
	// others are idle. Only the index list is sorted: UploadPrepared relies on PendingUploads
	// staying in scene order.
	std::stable_sort(
		PendingOrder.begin(), PendingOrder.end(), [&Cost](size_t A, size_t B) { return Cost(A) > Cost(B); });
	// Each upload's preparation reads only its own input and writes only its
	// own result, so the result is the same whichever thread makes it.
	const size_t Threads = Work < ParallelPrepareIndices ? 1 : MaxPrepareThreads;
	LastPrepareThreads = int32(ParallelFor(PendingOrder.size(), Threads,
		[this](size_t k)
		{
			FPendingUpload& U = PendingUploads[PendingOrder[k]];
			FGLScenePass::PrepareMesh(U.Vertices, U.VertexCount, U.Indices, U.IndexCount, U.bInstancedKind, U.Prepared);
		}));
}

bool FGLRenderer::UploadPrepared(int32 Mesh, const void* Source, const FSceneVertex* Vertices, uint32 VertexCount)
{
	// Taken in the order they were listed; one the loop skips is passed over.
	for (size_t i = NextPendingUpload; i < PendingUploads.size(); ++i)
	{
		FPendingUpload& U = PendingUploads[i];
		if (U.Source == Source && U.Vertices == Vertices && U.VertexCount == VertexCount)
		{
			Device.GetScene().UploadPreparedMesh(Mesh, Vertices, VertexCount, U.Prepared);
			// Drops the prepared copy right after its upload instead of holding all of them until
			// the loop ends.
			U.Prepared = FPreparedMesh();
			NextPendingUpload = i + 1;
			return true;
		}
	}
	return false;
}

void FGLRenderer::DrawProcedural(const UProceduralMeshComponent& Component, FPrimitiveCache& Entry,
	const FModelTransform& Model, bool bCastShadow)
{
	FGLScenePass& Scene = Device.GetScene();
	const int32 NumSections = Component.GetNumSections();
	if (int32(Entry.Sections.size()) > NumSections)
	{
		// Sections that no longer exist give back their meshes before the resize, because the
		// cache entry holds the only copy of the id.
		for (size_t i = size_t(NumSections); i < Entry.Sections.size(); ++i)
		{
			Scene.DestroyMesh(Entry.Sections[i].Mesh);
		}
		Entry.Sections.resize(size_t(NumSections));
	}
	if (int32(Entry.Sections.size()) < NumSections)
	{
		Entry.Sections.resize(size_t(NumSections));
	}
	bool bDrewAny = false;
	for (int32 i = 0; i < NumSections; ++i)
	{
		const FProcMeshRenderSection* Section = Component.GetRenderSection(i);
		FSectionCache& S = Entry.Sections[size_t(i)];
		// Nothing to draw, but a mesh created earlier keeps its id in the cache and can be filled
		// again.
		if (!Section || Section->NumIndices < 3 || Section->Vertices.Num() == 0)
		{
			S.Triangles = 0;
			S.Revision = Section ? Section->Revision : 0;
			continue;
		}
		// Comes before the visibility test, so a hidden section is uploaded too and can be shown
		// later without new work. An existing mesh id is reused when only the revision changed.
		if (S.Mesh < 0 || S.Revision != Section->Revision)
		{
			if (S.Mesh < 0)
			{
				S.Mesh = Scene.CreateMesh();
			}
			const FSceneVertex* Vertices = reinterpret_cast<const FSceneVertex*>(Section->Vertices.GetData());
			const uint32 NumVertices = uint32(Section->Vertices.Num());
			if (!UploadPrepared(S.Mesh, Section, Vertices, NumVertices))
			{
				Scene.UploadMesh(S.Mesh, Vertices, NumVertices, SectionIndices(*Section), uint32(Section->NumIndices));
			}
			S.Revision = Section->Revision;
			S.Triangles = Scene.GetMeshTriangles(S.Mesh);
		}
		// The count comes from the scene pass after the upload, not from the index count, so a
		// mesh left with no triangles is skipped here.
		if (!Section->bSectionVisible || S.Triangles == 0)
		{
			continue;
		}
		Scene.AddMesh(S.Mesh, Model, bCastShadow);
		++Stats.NumSections;
		Stats.NumTriangles += S.Triangles;
		bDrewAny = true;
	}
	// A component counts as one primitive however many of its sections were drawn, and as none if
	// all were skipped.
	if (bDrewAny)
	{
		++Stats.NumPrimitives;
	}
}

void FGLRenderer::DrawInstanced(const UInstancedStaticMeshComponent& Component, FPrimitiveCache& Entry,
	const FModelTransform& Model, bool bCastShadow)
{
	FGLScenePass& Scene = Device.GetScene();
	const UStaticMesh* Mesh = Component.GetStaticMesh();
	const FStaticMeshRenderData* Data = Mesh ? Mesh->GetRenderData() : nullptr;
	// Returns without touching the cache, so GPU copies made earlier remain for when the component
	// has instances again.
	if (!Data || Data->Indices.Num() < 3 || Data->Vertices.Num() == 0 || Component.GetInstanceCount() == 0)
	{
		return;
	}
	// Geometry and transforms have separate revisions. Moving instances uploads only the
	// transforms, while a new mesh uploads both.
	const bool bNewMesh = Entry.InstanceMesh < 0 || Entry.StaticMesh != Mesh || Entry.MeshRevision != Data->Revision;
	if (bNewMesh)
	{
		if (Entry.InstanceMesh < 0)
		{
			Entry.InstanceMesh = Scene.CreateMesh();
		}
		const FSceneVertex* Vertices = reinterpret_cast<const FSceneVertex*>(Data->Vertices.GetData());
		if (!UploadPrepared(Entry.InstanceMesh, Data, Vertices, uint32(Data->Vertices.Num())))
		{
			Scene.UploadMesh(Entry.InstanceMesh, Vertices, uint32(Data->Vertices.Num()), Data->Indices.GetData(),
				uint32(Data->Indices.Num()), true);
		}
		Entry.StaticMesh = Mesh;
		Entry.MeshRevision = Data->Revision;
		// The set is tied to InstanceMesh when it is created. That id survives later uploads, so
		// one set serves the entry until ReleaseCache.
		if (Entry.InstanceSet < 0)
		{
			Entry.InstanceSet = Scene.CreateInstanceSet(Entry.InstanceMesh);
		}
	}
	if (bNewMesh || Entry.InstanceRevision != Component.GetInstanceRenderRevision())
	{
		const TArray<FTransform>& Transforms = Component.GetInstanceTransforms();
		const int32 Count = Transforms.Num();
		// A member, so its storage is reused between components and frames.
		InstanceStaging.resize(size_t(Count));
		for (int32 i = 0; i < Count; ++i)
		{
			double Rows[3][4];
			ToRows(Transforms[i], Rows);
			FInstanceTransform& T = InstanceStaging[size_t(i)];
			for (int r = 0; r < 3; ++r)
			{
				for (int c = 0; c < 4; ++c)
				{
					// Worked out in double and narrowed only here. The component's own transform
					// is passed separately as Model.
					T.Rows[r][c] = float(Rows[r][c]);
				}
			}
		}
		Scene.UploadInstances(Entry.InstanceSet, InstanceStaging.data(), uint32(Count));
		Entry.InstanceRevision = Component.GetInstanceRenderRevision();
		Entry.InstanceCount = uint32(Count);
	}
	if (Entry.InstanceCount == 0)
	{
		return;
	}
	// Movable sets are the traffic, which starts to move after the first frame.
	Scene.AddInstances(Entry.InstanceSet, Model, bCastShadow, Component.IsMovable());
	++Stats.NumPrimitives;
	Stats.NumInstances += Entry.InstanceCount;
	// Widened before the multiplication: 50000 triangles times 100000 instances is 5 billion, too
	// much for 32 bits. It counts every instance submitted, whereas GetLastDrawnTriangles tells
	// what was left after culling.
	Stats.NumTriangles += int64(Scene.GetMeshTriangles(Entry.InstanceMesh)) * Entry.InstanceCount;
}

void FGLRenderer::RenderScene(const FRenderScene& RenderScene)
{
	if (!bReady)
	{
		return;
	}
	// Needs no GL: runs beside a warm-up still under way.
	PrepareUploads(RenderScene);
	// From here on the context is needed. If BeginFrame was deferred, the device's frame also
	// starts now.
	WaitForWarmUp();
	FGLScenePass& Scene = Device.GetScene();
	const FSceneView& SceneView = RenderScene.View;
	const FMinimalViewInfo& Info = SceneView.ViewInfo;

	FViewSetup View;
	const FVector Eye = SceneView.GetViewLocation();
	View.Eye[0] = Eye.X;
	View.Eye[1] = Eye.Y;
	View.Eye[2] = Eye.Z;
	View.Forward = ToVec3f(SceneView.GetViewForward());
	View.Right = ToVec3f(SceneView.GetViewRight());
	View.Up = ToVec3f(SceneView.GetViewUp());
	View.bOrthographic = Info.ProjectionMode == ECameraProjectionMode::Orthographic;
	View.OrthoWidth = Info.OrthoWidth;
	View.FieldOfViewDegrees = Info.FOV;
	// An orthographic near plane of zero or below is raised to 0.01.
	View.NearPlane = View.bOrthographic ? std::max(Info.OrthoNearClipPlane, 0.01f) : Info.GetFinalPerspectiveNearClipPlane();
	View.FarPlane = View.bOrthographic ? Info.OrthoFarClipPlane : 2.0e7f;
	View.ViewportWidth = ViewportX;
	View.ViewportHeight = ViewportY;

	// The sun, the sky light and the sky from the world's components.
	FSceneLighting Lighting;
	// Stays off unless a visible sky atmosphere component turns up in the loop below.
	Lighting.bSky = false;
	bool bSun = false, bSkyLight = false;
	for (USceneComponent* Component : RenderScene.GetSceneComponents())
	{
		if (!Component || !Component->IsVisible())
		{
			continue;
		}
		// The first visible directional light that affects the world becomes the sun and later
		// ones are ignored. One that does not affect the world is passed over and the search goes
		// on. The sky light is chosen the same way.
		if (!bSun)
		{
			if (const UDirectionalLightComponent* Sun = Cast<UDirectionalLightComponent>(Component))
			{
				if (Sun->bAffectsWorld)
				{
					bSun = true;
					Lighting.SunDirection = ToVec3f(Sun->GetLightDirection());
					const FLinearColor C = Sun->GetLightColor();
					Lighting.SunColor[0] = C.R;
					Lighting.SunColor[1] = C.G;
					Lighting.SunColor[2] = C.B;
					Lighting.SunIntensity = std::max(Sun->Intensity, 0.f);
					Lighting.bShadows = Sun->CastShadows;
					// One map covers what the engine spreads over its cascades;
					// a shorter reach keeps its texels small enough for cars.
					Lighting.ShadowDistance = std::min(Sun->DynamicShadowDistanceMovableLight, 60000.f);
				}
				continue;
			}
		}
		if (!bSkyLight)
		{
			if (const USkyLightComponent* Sky = Cast<USkyLightComponent>(Component))
			{
				if (Sky->bAffectsWorld)
				{
					bSkyLight = true;
					Lighting.SkyIntensity = std::max(Sky->Intensity, 0.f);
					// When the lower hemisphere is set to black, the default of FSceneLighting is
					// left in place.
					if (!Sky->bLowerHemisphereIsBlack)
					{
						Lighting.LowerHemisphere[0] = Sky->LowerHemisphereColor.R;
						Lighting.LowerHemisphere[1] = Sky->LowerHemisphereColor.G;
						Lighting.LowerHemisphere[2] = Sky->LowerHemisphereColor.B;
					}
				}
				continue;
			}
		}
		if (Cast<USkyAtmosphereComponent>(Component))
		{
			Lighting.bSky = true;
		}
	}

	FScenePost Post;
	const FPostProcessSettings& PP = Info.PostProcessSettings;
	// Settings count only when their override flag is set. The fallback of 0.4 equals the vignette
	// that WarmUp draws with.
	Post.VignetteIntensity = PP.bOverride_VignetteIntensity ? PP.VignetteIntensity : 0.4f;
	Post.ExposureBias = PP.bOverride_AutoExposureBias ? PP.AutoExposureBias : 0.f;

	Scene.BeginFrame(View, Lighting, Post);
	for (UPrimitiveComponent* Primitive : RenderScene.GetPrimitives())
	{
		if (!Primitive)
		{
			continue;
		}
		if (!Primitive->ShouldRender())
		{
			// Hidden components keep their GPU copy: the fine details are
			// hidden and shown again as the map zooms.
			auto It = Cache.find(Primitive);
			// Looks up without inserting, so a component that has never been shown gets no entry.
			// The stamp keeps an existing one from being freed below.
			if (It != Cache.end())
			{
				It->second.SeenFrame = Frame;
			}
			continue;
		}
		// Creates the entry on first sight. Adding others later does not move it, since references
		// into an unordered_map survive a rehash.
		FPrimitiveCache& Entry = Cache[Primitive];
		Entry.SeenFrame = Frame;
		FModelTransform Model;
		ToRows(Primitive->GetComponentTransform(), Model.Rows);
		const bool bCastShadow = Primitive->GetCastShadow();
		if (const UProceduralMeshComponent* Proc = Cast<UProceduralMeshComponent>(Primitive))
		{
			DrawProcedural(*Proc, Entry, Model, bCastShadow);
		}
		else if (const UInstancedStaticMeshComponent* Ism = Cast<UInstancedStaticMeshComponent>(Primitive))
		{
			DrawInstanced(*Ism, Entry, Model, bCastShadow);
		}
	}
	// Prepared copies the loop did not take (a component listed twice) go.
	PendingUploads.clear();
	// GPU copies of components that are gone (destroyed or unregistered) are freed.
	for (auto It = Cache.begin(); It != Cache.end();)
	{
		// The key is an address that may belong to a destroyed component, so it must not be
		// dereferenced here. An entry with an old stamp was not added to the scene in this frame,
		// so its meshes can go before DrawScene.
		if (It->second.SeenFrame != Frame)
		{
			ReleaseCache(It->second);
			It = Cache.erase(It);
		}
		else
		{
			++It;
		}
	}
	Device.DrawScene();
}

int64 FGLRenderer::GetLastDrawnTriangles(const UPrimitiveComponent* Component) const
{
	// Reading counts needs only the end of the warm-up, so the deferred device frame is not
	// started from this const method.
	FinishWarmUp();
	const auto It = Cache.find(Component);
	if (It == Cache.end())
	{
		return 0;
	}
	const FGLScenePass& Scene = Device.GetScene();
	int64 Triangles = Scene.GetDrawnSetTriangles(It->second.InstanceSet);
	for (const FSectionCache& S : It->second.Sections)
	{
		Triangles += Scene.GetDrawnMeshTriangles(S.Mesh);
	}
	return Triangles;
}

void FGLRenderer::RenderCanvas(const FCanvasDrawList& DrawList, int32 SizeX, int32 SizeY)
{
	WaitForWarmUp();
	(void)SizeX;
	(void)SizeY;
	if (!bReady)
	{
		return;
	}
	FCanvasBatch& Batch = Device.GetCanvas();
	FGlyphAtlas& Atlas = Device.GetAtlas();
	for (const FCanvasDrawItem& Item : DrawList)
	{
		// Items go into the batch in list order. A type without a case adds nothing to the batch,
		// yet is still counted in the statistics.
		switch (Item.Type)
		{
		case ECanvasDrawType::Rect:
			Batch.AddRect(ToCanvas(Item.Color), Item.X, Item.Y, Item.W, Item.H);
			break;
		case ECanvasDrawType::Line:
			Batch.AddLine(Item.X, Item.Y, Item.X1, Item.Y1, ToCanvas(Item.Color), Item.Thickness);
			break;
		case ECanvasDrawType::Text:
			Batch.AddText(Atlas, std::u16string_view(*Item.Text, size_t(Item.Text.Len())), FaceOf(Item.Typeface),
				Item.FontSize, Item.X, Item.Y, ToCanvas(Item.Color), Item.bCentreX, Item.bCentreY);
			break;
		}
	}
	// Added rather than assigned, so several canvas lists in one frame sum up. BeginFrame resets
	// the count.
	Stats.NumCanvasItems += DrawList.Num();
	Device.DrawCanvas();
}

bool FGLRenderer::ReadFrame(std::vector<uint8_t>& OutRgba, int32& OutWidth, int32& OutHeight)
{
	WaitForWarmUp();
	// When the renderer is not ready, the device is not asked and the output arguments keep their
	// values.
	return bReady && Device.ReadFrame(OutRgba, OutWidth, OutHeight);
}

bool FGLRenderer::CaptureScreenshot(const FString& Path, FString& OutError)
{
	int32 W = 0, H = 0;
	if (!ReadFrame(ScreenshotPixels, W, H))
	{
		OutError = TEXT("the frame could not be read back");
		return false;
	}
	const FString Folder = FPaths::GetPath(Path);
	// A bare file name has no folder part and goes straight to the writer.
	if (!Folder.IsEmpty() && !FPaths::MakeDirectoryTree(Folder))
	{
		OutError = FString::Printf(TEXT("cannot make the folder %s"), *Folder);
		return false;
	}
	std::string Error;
	// Rows are tightly packed at four bytes a pixel: a width of 1920 gives a stride of 7680.
	if (!WritePng(StringConv::ToUtf8(*Path), W, H, ScreenshotPixels.data(), size_t(W) * 4, true, &Error))
	{
		OutError = FString(Error.c_str());
		return false;
	}
	return true;
}

void FGLRenderer::EndFrame()
{
	// Even a frame with neither scene nor canvas must begin on the device before it is presented.
	WaitForWarmUp();
	if (bReady)
	{
		Device.Present(ViewportX, ViewportY);
	}
	// Published only at the end, so GetLastFrameStats gives a finished frame's numbers while the
	// next one is being counted.
	LastStats = Stats;
}

FVector2D FGLRenderer::MeasureText(const FString& Text, const FName& Typeface, int32 FontSize) const
{
	// Does not wait for the warm-up, so text can be laid out while the worker draws. That works
	// because WarmUp uses an atlas of its own, and it holds only as long as nothing here needs GL.
	// Before a successful Init the base class's measure is used.
	if (!bReady)
	{
		return IRenderer::MeasureText(Text, Typeface, FontSize);
	}
	const FTextExtent E =
		Device.GetAtlas().MeasureText(FaceOf(Typeface), FontSize, std::u16string_view(*Text, size_t(Text.Len())));
	return FVector2D(E.Width, E.Height);
}
