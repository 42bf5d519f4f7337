/*
 * Keeps the per-instance transforms of one mesh in component space, with two counters that report
 * changes. Structural changes go through BumpRender, which raises both counters; a transform
 * update always raises the data counter but the render counter only when flagged. Updates also
 * leave a record in a fixed-size ring, which GetRecentInstanceUpdates unrolls into call order.
 */
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"

IMPLEMENT_VELMORA_CLASS(UInstancedStaticMeshComponent, "/Script/Engine", "InstancedStaticMeshComponent")

UInstancedStaticMeshComponent::UInstancedStaticMeshComponent(const FObjectInitializer& Initializer)
	: UStaticMeshComponent(Initializer)
{
}

FTransform UInstancedStaticMeshComponent::ToLocal(const FTransform& T, bool bWorldSpace) const
{
	// Inverse of the multiplication in GetInstanceTransform. With an unrotated, unscaled component
	// at X = 100, a world instance at X = 150 is stored as X = 50.
	return bWorldSpace ? T.GetRelativeTransform(GetComponentTransform()) : T;
}

void UInstancedStaticMeshComponent::BumpRender()
{
	++InstanceRenderRevision;
	++InstanceDataRevision;
	MarkRenderStateDirty();
}

int32 UInstancedStaticMeshComponent::AddInstance(const FTransform& InstanceTransform, bool bWorldSpace)
{
	const int32 Index = InstanceTransforms.Add(ToLocal(InstanceTransform, bWorldSpace));
	BumpRender();
	return Index;
}

TArray<int32> UInstancedStaticMeshComponent::AddInstances(const TArray<FTransform>& NewTransforms,
	bool bShouldReturnIndices, bool bWorldSpace, bool bUpdateNavigation)
{
	(void)bUpdateNavigation;
	++AddInstancesCalls;
	TArray<int32> Indices;
	if (bShouldReturnIndices)
	{
		Indices.Reserve(NewTransforms.Num());
	}
	InstanceTransforms.Reserve(InstanceTransforms.Num() + NewTransforms.Num());
	for (const FTransform& T : NewTransforms)
	{
		const int32 Index = InstanceTransforms.Add(ToLocal(T, bWorldSpace));
		if (bShouldReturnIndices)
		{
			Indices.Add(Index);
		}
	}
	// An empty batch counts as a call but raises no revision, so it causes no upload.
	if (!NewTransforms.IsEmpty())
	{
		BumpRender();
	}
	return Indices;
}

bool UInstancedStaticMeshComponent::UpdateInstanceTransform(int32 InstanceIndex, const FTransform& NewInstanceTransform,
	bool bWorldSpace, bool bMarkRenderStateDirty, bool bTeleport)
{
	if (!InstanceTransforms.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	InstanceTransforms[InstanceIndex] = ToLocal(NewInstanceTransform, bWorldSpace);
	++InstanceDataRevision;
	++NumUpdates;
	FInstanceUpdateRecord Record;
	Record.InstanceIndex = InstanceIndex;
	Record.bMarkRenderStateDirty = bMarkRenderStateDirty;
	Record.bWorldSpace = bWorldSpace;
	Record.bTeleport = bTeleport;
	// The ring grows by appending until it holds 4096 records, with RecordHead at 0. After that
	// RecordHead marks the oldest record, which is overwritten: update 4097 lands in slot 0 and
	// moves the head to 1.
	if (Records.Num() < MaxRecordedUpdates)
	{
		Records.Add(Record);
	}
	else
	{
		Records[RecordHead] = Record;
		RecordHead = (RecordHead + 1) % MaxRecordedUpdates;
	}
	if (bMarkRenderStateDirty)
	{
		++NumDirtyUpdates;
		++InstanceRenderRevision;
		MarkRenderStateDirty();
	}
	return true;
}

bool UInstancedStaticMeshComponent::BatchUpdateInstancesTransforms(int32 StartInstanceIndex,
	const TArray<FTransform>& NewInstancesTransforms, bool bWorldSpace, bool bMarkRenderStateDirty, bool bTeleport)
{
	// The whole range is checked first, so a refused batch changes nothing. With 10 instances, a
	// start of 8 and 3 transforms gives 11 and is refused.
	if (StartInstanceIndex < 0 || StartInstanceIndex + NewInstancesTransforms.Num() > InstanceTransforms.Num())
	{
		return false;
	}
	for (int32 I = 0; I < NewInstancesTransforms.Num(); ++I)
	{
		// Only the last update carries the dirty flag, so a flagged batch of 100 raises the render
		// revision once, after all its transforms are written.
		const bool bLast = I + 1 == NewInstancesTransforms.Num();
		UpdateInstanceTransform(StartInstanceIndex + I, NewInstancesTransforms[I], bWorldSpace,
			bMarkRenderStateDirty && bLast, bTeleport);
	}
	return true;
}

bool UInstancedStaticMeshComponent::RemoveInstance(int32 InstanceIndex)
{
	if (!InstanceTransforms.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	// Indices that callers hold for later instances may no longer name the same instance after
	// this.
	InstanceTransforms.RemoveAt(InstanceIndex);
	BumpRender();
	return true;
}

void UInstancedStaticMeshComponent::ClearInstances()
{
	InstanceTransforms.Empty();
	BumpRender();
}

bool UInstancedStaticMeshComponent::GetInstanceTransform(int32 InstanceIndex, FTransform& OutInstanceTransform,
	bool bWorldSpace) const
{
	if (!InstanceTransforms.IsValidIndex(InstanceIndex))
	{
		return false;
	}
	OutInstanceTransform = bWorldSpace ? InstanceTransforms[InstanceIndex] * GetComponentTransform()
									   : InstanceTransforms[InstanceIndex];
	return true;
}

bool UInstancedStaticMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	if (!UStaticMeshComponent::SetStaticMesh(NewMesh))
	{
		return false;
	}
	BumpRender();
	return true;
}

TArray<FInstanceUpdateRecord> UInstancedStaticMeshComponent::GetRecentInstanceUpdates() const
{
	TArray<FInstanceUpdateRecord> Ordered;
	Ordered.Reserve(Records.Num());
	for (int32 I = 0; I < Records.Num(); ++I)
	{
		// Starts at the oldest record. Before the ring is full the head is 0, so this is plain
		// storage order; with no records the loop never reaches the modulo.
		Ordered.Add(Records[(RecordHead + I) % Records.Num()]);
	}
	return Ordered;
}

void UInstancedStaticMeshComponent::ClearInstanceUpdateRecords()
{
	Records.Empty();
	// Must go back to 0 with the emptied list, because the appending phase relies on the oldest
	// record being in slot 0.
	RecordHead = 0;
	NumUpdates = 0;
	NumDirtyUpdates = 0;
}
