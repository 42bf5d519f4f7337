#pragma once

// UInstancedStaticMeshComponent: one static mesh drawn at many transforms.
//
// Instance transforms are kept exactly as given (local to the component). The
// renderer reads them when GetInstanceRenderRevision() has changed since its last
// upload: adding, removing or clearing instances, changing the mesh, and every
// update that marks the render state dirty raise it. An update without that flag
// changes the transform at once on the CPU (GetInstanceTransform sees it), and
// reaches the screen with the next change that does raise the revision.
//
// For tests, each UpdateInstanceTransform call is recorded (instance and flag) in a
// bounded list of the most recent calls, with running totals.

#include "Engine/Core/Transform.h"
#include "Engine/Framework/Components/StaticMeshComponent.h"

struct FInstanceUpdateRecord
{
	int32 InstanceIndex = INDEX_NONE;
	bool bMarkRenderStateDirty = false;
	bool bWorldSpace = false;
	bool bTeleport = false;
};

class UInstancedStaticMeshComponent : public UStaticMeshComponent
{
	DECLARE_VELMORA_CLASS(UInstancedStaticMeshComponent, UStaticMeshComponent)
public:
	explicit UInstancedStaticMeshComponent(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	static constexpr int32 MaxRecordedUpdates = 4096;

	// Returns the new instance's index.
	int32 AddInstance(const FTransform& InstanceTransform, bool bWorldSpace = false);
	// Adds all transforms in one batch; the new indices when asked for, else empty.
	TArray<int32> AddInstances(const TArray<FTransform>& InstanceTransforms, bool bShouldReturnIndices,
		bool bWorldSpace = false, bool bUpdateNavigation = true);
	// False (nothing changes, nothing recorded) for an index that is not an instance.
	bool UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform, bool bWorldSpace = false,
		bool bMarkRenderStateDirty = false, bool bTeleport = false);
	bool BatchUpdateInstancesTransforms(int32 StartInstanceIndex, const TArray<FTransform>& NewInstancesTransforms,
		bool bWorldSpace = false, bool bMarkRenderStateDirty = false, bool bTeleport = false);
	bool RemoveInstance(int32 InstanceIndex);
	void ClearInstances();

	int32 GetInstanceCount() const { return InstanceTransforms.Num(); }
	bool IsValidInstance(int32 InstanceIndex) const { return InstanceTransforms.IsValidIndex(InstanceIndex); }
	bool GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform, bool bWorldSpace = false) const;

	bool SetStaticMesh(UStaticMesh* NewMesh) override;

	// For the renderer: local transforms, and the revision to compare.
	const TArray<FTransform>& GetInstanceTransforms() const { return InstanceTransforms; }
	uint64 GetInstanceRenderRevision() const { return InstanceRenderRevision; }
	// Goes up with every change of the CPU data, flagged or not.
	uint64 GetInstanceDataRevision() const { return InstanceDataRevision; }

	// Test records.
	TArray<FInstanceUpdateRecord> GetRecentInstanceUpdates() const;
	int64 GetNumInstanceUpdates() const { return NumUpdates; }
	int64 GetNumRenderDirtyInstanceUpdates() const { return NumDirtyUpdates; }
	int32 GetAddInstancesCallCount() const { return AddInstancesCalls; }
	void ClearInstanceUpdateRecords();

private:
	FTransform ToLocal(const FTransform& T, bool bWorldSpace) const;
	void BumpRender();

	TArray<FTransform> InstanceTransforms;
	uint64 InstanceRenderRevision = 1;
	uint64 InstanceDataRevision = 1;
	TArray<FInstanceUpdateRecord> Records; // ring of MaxRecordedUpdates
	int32 RecordHead = 0;
	int64 NumUpdates = 0;
	int64 NumDirtyUpdates = 0;
	int32 AddInstancesCalls = 0;
};
