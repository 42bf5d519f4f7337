#pragma once

// TOrderedSlotList: distinct pointers kept in the order they were added, where
// adding at the end, removing any one and asking whether one is in the list take
// constant time however long the list is.
//
// Each element keeps its own slot number for the list: an int32 member that the
// SlotOf policy hands out by reference (INDEX_NONE while the element is in no
// list of that kind). An element is in at most one list of a kind at a time.
// A removal leaves a hole; the next read of the list closes every hole in one
// pass that keeps the order and renumbers the slots, so reading after k removals
// costs the length of the list once, not once per removal. Holes at the end are
// dropped at once (removing newest first never compacts).
//
//     struct FChildSlot { static int32& Get(FChild* Child) { return Child->SiblingSlot; } };
//     TOrderedSlotList<FChild, FChildSlot> Children;
//     Children.Add(Child);               // false when already in
//     for (FChild* Each : Children) {}   // no holes, in the order added
//
// The list never touches its elements when destroyed (they may be gone by then);
// Reset() does, to give each remaining element its slot back.
//
// The elements a list looks at (one per add or remove, one per element a
// compaction walks) are counted per thread in OrderedSlotListSteps(), so that a
// test can check what an operation costs without timing it.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

namespace Velmora
{
	// Elements looked at by every ordered slot list on this thread so far.
	inline uint64& OrderedSlotListSteps()
	{
		thread_local uint64 Steps = 0;
		return Steps;
	}
}

template <typename T, typename SlotOf>
class TOrderedSlotList
{
public:
	TOrderedSlotList() = default;
	// Copies would share the elements' slots with the original.
	TOrderedSlotList(const TOrderedSlotList&) = delete;
	TOrderedSlotList& operator=(const TOrderedSlotList&) = delete;

	// Adds Item at the end; false (and nothing changes) when it is in the list already.
	bool Add(T* Item)
	{
		++Velmora::OrderedSlotListSteps();
		if (Item == nullptr || Contains(Item))
		{
			return false;
		}
		int32& Slot = SlotOf::Get(Item);
		checkf(Slot == INDEX_NONE, "an element is in one list of a kind at a time");
		Slot = Items.Add(Item);
		return true;
	}

	// Removes Item; false when it is not in the list.
	bool Remove(T* Item)
	{
		++Velmora::OrderedSlotListSteps();
		if (Item == nullptr || !Contains(Item))
		{
			return false;
		}
		int32& Slot = SlotOf::Get(Item);
		Items[Slot] = nullptr;
		Slot = INDEX_NONE;
		++Holes;
		while (Items.Num() > 0 && Items.Last() == nullptr)
		{
			Items.Pop(false);
			--Holes;
		}
		return true;
	}

	bool Contains(const T* Item) const
	{
		if (Item == nullptr)
		{
			return false;
		}
		const int32 Slot = SlotOf::Get(const_cast<T*>(Item));
		return Slot >= 0 && Slot < Items.Num() && Items.GetData()[Slot] == Item;
	}

	int32 Num() const { return Items.Num() - Holes; }
	bool IsEmpty() const { return Num() == 0; }

	// The elements in the order they were added, without holes.
	const TArray<T*>& Get() const
	{
		if (Holes > 0)
		{
			Compact();
		}
		return Items;
	}
	operator const TArray<T*>&() const { return Get(); }
	T* const* begin() const { return Get().begin(); }
	T* const* end() const { return Get().end(); }

	// Empties the list, giving every element still in it its slot back.
	void Reset()
	{
		for (T* Item : Items)
		{
			if (Item != nullptr)
			{
				SlotOf::Get(Item) = INDEX_NONE;
			}
		}
		Velmora::OrderedSlotListSteps() += static_cast<uint64>(Items.Num());
		Items.Empty();
		Holes = 0;
	}

private:
	void Compact() const
	{
		int32 Kept = 0;
		for (int32 Index = 0; Index < Items.Num(); ++Index)
		{
			T* Item = Items.GetData()[Index];
			if (Item != nullptr)
			{
				SlotOf::Get(Item) = Kept;
				Items.GetData()[Kept++] = Item;
			}
		}
		Velmora::OrderedSlotListSteps() += static_cast<uint64>(Items.Num());
		Items.SetNum(Kept, false);
		Holes = 0;
	}

	// Reading closes holes, so the storage changes under const reads.
	mutable TArray<T*> Items;
	mutable int32 Holes = 0;
};
