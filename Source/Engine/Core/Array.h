/*
 * Wraps a single std::vector and exposes it through int32 indices and plain T pointers. Two traits
 * chosen at compile time decide what the vector holds: one swaps the stored type for bool, the
 * other picks the allocator. Reads, searches and sorts go through GetData(), which views the
 * storage as T, while adding and removing act on the vector itself. Growth can move the storage,
 * so pointers, references and iterators taken earlier must not be used after an add, insert or
 * reserve. Searches that return an index give INDEX_NONE when nothing matches.
 */
#pragma once

// TArray: a contiguous array with int32 sizes, thin over std::vector.
//  - Reset() empties and keeps the storage; Empty() releases it.
//  - RemoveAtSwap() moves the last element into the hole (order not kept).
//  - Index checks are on in every build: an out-of-range index stops the program.

#include "Engine/Core/CoreTypes.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace ArrayDetail
{
	// std::vector<bool> packs bits and hands out proxies; TArray<bool> stores real bools.
	struct FBoolElement
	{
		// Must stay the only member: GetData() reads an array of these as an array of bool, so
		// size and layout have to match.
		bool Value;
		FBoolElement() : Value(false) {}
		// Left implicit so that Add, Init, Append and the list constructor can pass plain bools
		// straight to the vector.
		FBoolElement(bool In) : Value(In) {}
	};
	template <typename T> struct TStorage { using Type = T; };
	template <> struct TStorage<bool> { using Type = FBoolElement; };
}

// The allocator behind a TArray of T: the standard one unless T's own header picks another
// (the JSON element arrays do). That choice must be declared before any TArray of T is used.
template <typename T>
struct TArrayAllocatorFor
{
	using Type = std::allocator<T>;
};

// The allocator trait is asked about the stored type, so for TArray<bool> it sees FBoolElement and
// not bool.
template <typename T>
class TArray
{
	using StorageType = typename ArrayDetail::TStorage<T>::Type;
	using VectorType = std::vector<StorageType, typename TArrayAllocatorFor<StorageType>::Type>;

public:
	using ElementType = T;
	using SizeType = int32;
	using iterator = T*;
	using const_iterator = const T*;

	TArray() = default;
	TArray(std::initializer_list<T> List) : Data(List.begin(), List.end()) {}
	TArray(const T* Source, int32 Count) { Append(Source, Count); }
	TArray(const TArray&) = default;
	// Being noexcept lets a std::vector of arrays move them when it grows; otherwise it would copy
	// each one.
	TArray(TArray&& Other) noexcept : Data(std::move(Other.Data)) { Other.Data.clear(); }
	TArray& operator=(const TArray&) = default;
	TArray& operator=(TArray&& Other) noexcept
	{
		// Without the self test, moving an array onto itself would end in clear() and lose its
		// contents. The clear leaves the source empty whichever way the vector did the move.
		if (this != &Other) { Data = std::move(Other.Data); Other.Data.clear(); }
		return *this;
	}
	TArray& operator=(std::initializer_list<T> List) { Data.assign(List.begin(), List.end()); return *this; }

	// ---- size and storage ----
	int32 Num() const { return static_cast<int32>(Data.size()); }
	int32 Max() const { return static_cast<int32>(Data.capacity()); }
	bool IsEmpty() const { return Data.empty(); }
	bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	// Counts reserved room, not elements in use: 3 int32 in a capacity of 8 give 32 bytes.
	SIZE_T GetAllocatedSize() const { return Data.capacity() * sizeof(T); }
	SIZE_T GetTypeSize() const { return sizeof(T); }
	T* GetData() { return reinterpret_cast<T*>(Data.data()); }
	const T* GetData() const { return reinterpret_cast<const T*>(Data.data()); }

	// Zero and negative counts do nothing. A negative one cast to size_t would become a huge
	// request.
	void Reserve(int32 Count) { if (Count > 0) { Data.reserve(static_cast<std::size_t>(Count)); } }
	// Empties, keeping the storage (and growing it to at least NewSize).
	void Reset(int32 NewSize = 0) { Data.clear(); Reserve(NewSize); }
	// Empties and releases the storage (keeping Slack elements of room if asked).
	void Empty(int32 Slack = 0)
	{
		// The temporary takes over the old buffer and frees it at the end of the statement;
		// clear() alone would keep the capacity.
		VectorType().swap(Data);
		Reserve(Slack);
	}
	void Shrink() { Data.shrink_to_fit(); }
	// New elements are value-initialised (zero for numbers).
	void SetNum(int32 NewNum, bool bAllowShrinking = true)
	{
		check(NewNum >= 0);
		Data.resize(static_cast<std::size_t>(NewNum));
		// Storage is given back only when the new size is zero. Going from 100 elements to 10
		// keeps the capacity, whatever the flag says.
		if (bAllowShrinking && NewNum == 0) { Data.shrink_to_fit(); }
	}
	// Only elements added by the resize are zeroed; those already present keep their values.
	void SetNumZeroed(int32 NewNum) { SetNum(NewNum); }
	void SetNumUninitialized(int32 NewNum) { SetNum(NewNum); }
	// Replaces the whole contents, so nothing held before survives.
	void Init(const T& Value, int32 Count) { check(Count >= 0); Data.assign(static_cast<std::size_t>(Count), Value); }

	// ---- element access ----
	T& operator[](int32 Index) { check(IsValidIndex(Index)); return GetData()[Index]; }
	const T& operator[](int32 Index) const { check(IsValidIndex(Index)); return GetData()[Index]; }
	// Counts back from the end: with 5 elements, Last(1) is index 3. On an empty array the index
	// becomes -1 and the check in operator[] stops the program.
	T& Last(int32 IndexFromEnd = 0) { return (*this)[Num() - 1 - IndexFromEnd]; }
	const T& Last(int32 IndexFromEnd = 0) const { return (*this)[Num() - 1 - IndexFromEnd]; }
	T& Top() { return Last(); }
	const T& Top() const { return Last(); }

	T* begin() { return GetData(); }
	T* end() { return GetData() + Num(); }
	const T* begin() const { return GetData(); }
	const T* end() const { return GetData() + Num(); }

	// ---- adding ----
	int32 Add(const T& Item) { Data.push_back(Item); return Num() - 1; }
	int32 Add(T&& Item) { Data.push_back(std::move(Item)); return Num() - 1; }
	template <typename... ArgTypes>
	int32 Emplace(ArgTypes&&... Args) { Data.emplace_back(std::forward<ArgTypes>(Args)...); return Num() - 1; }
	template <typename... ArgTypes>
	T& Emplace_GetRef(ArgTypes&&... Args) { Data.emplace_back(std::forward<ArgTypes>(Args)...); return Last(); }
	T& Add_GetRef(const T& Item) { Data.push_back(Item); return Last(); }
	T& Add_GetRef(T&& Item) { Data.push_back(std::move(Item)); return Last(); }
	int32 AddUnique(const T& Item)
	{
		// A linear scan on each call. With {4, 7}, adding 7 returns 1 and changes nothing, while
		// adding 9 appends it and returns 2.
		const int32 Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(Item);
	}
	// Appends Count value-initialised elements; returns the index of the first.
	int32 AddDefaulted(int32 Count = 1)
	{
		check(Count >= 0);
		// Read before the resize, since the old size is the index of the first new element. With
		// Count 0 the result equals Num() and is not a valid index.
		const int32 First = Num();
		Data.resize(Data.size() + static_cast<std::size_t>(Count));
		return First;
	}
	T& AddDefaulted_GetRef() { AddDefaulted(1); return Last(); }
	int32 AddZeroed(int32 Count = 1) { return AddDefaulted(Count); }
	// Appends Count elements; they are value-initialised too (never garbage).
	int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }

	void Append(const TArray& Other) { Data.insert(Data.end(), Other.Data.begin(), Other.Data.end()); }
	void Append(TArray&& Other)
	{
		// Moves the elements one by one to the end and then empties Other, so no moved-from values
		// stay visible there.
		Data.insert(Data.end(), std::make_move_iterator(Other.Data.begin()), std::make_move_iterator(Other.Data.end()));
		Other.Data.clear();
	}
	void Append(const T* Source, int32 Count)
	{
		check(Count >= 0);
		if (Count > 0) { Data.insert(Data.end(), Source, Source + Count); }
	}
	void Append(std::initializer_list<T> List) { Data.insert(Data.end(), List.begin(), List.end()); }
	TArray& operator+=(const TArray& Other) { Append(Other); return *this; }

	int32 Insert(const T& Item, int32 Index)
	{
		// Index may equal Num(), which appends.
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, Item);
		return Index;
	}
	int32 Insert(T&& Item, int32 Index)
	{
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, std::move(Item));
		return Index;
	}
	int32 Insert(const TArray& Items, int32 Index)
	{
		check(Index >= 0 && Index <= Num());
		Data.insert(Data.begin() + Index, Items.Data.begin(), Items.Data.end());
		return Index;
	}
	void InsertDefaulted(int32 Index, int32 Count = 1)
	{
		check(Index >= 0 && Index <= Num() && Count >= 0);
		Data.insert(Data.begin() + Index, static_cast<std::size_t>(Count), StorageType());
	}

	// ---- removing ----
	// Removes Count elements at Index, keeping the order of the rest.
	void RemoveAt(int32 Index, int32 Count = 1, bool bAllowShrinking = true)
	{
		(void)bAllowShrinking;
		// Index may equal Num() only when Count is 0, and then nothing is erased.
		check(Count >= 0 && Index >= 0 && Index + Count <= Num());
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
	}
	// Removes the element at Index by moving the last element into its place.
	void RemoveAtSwap(int32 Index, int32 Count = 1, bool bAllowShrinking = true)
	{
		(void)bAllowShrinking;
		check(Count >= 0 && Index >= 0 && Index + Count <= Num());
		const int32 After = Num() - (Index + Count);
		// Only as many elements move as are left behind the hole. Removing 2 at index 1 from
		// {a,b,c,d,e} moves d and e, giving {a,d,e}; removing 2 at index 2 moves only e, giving
		// {a,b,e}.
		const int32 Moved = After < Count ? After : Count;
		for (int32 I = 0; I < Moved; ++I)
		{
			// Moved never exceeds After, so the source range starts at or behind the end of the
			// hole and no element is moved onto itself.
			Data[Index + I] = std::move(Data[Num() - Moved + I]);
		}
		Data.erase(Data.end() - Count, Data.end());
	}
	T Pop(bool bAllowShrinking = true)
	{
		(void)bAllowShrinking;
		check(Num() > 0);
		// The value has to be moved out first, because pop_back destroys the element.
		T Result = std::move(Last());
		Data.pop_back();
		return Result;
	}
	void Push(const T& Item) { Add(Item); }
	// Removes every element equal to Item; returns how many.
	int32 Remove(const T& Item)
	{
		const std::size_t Before = Data.size();
		// remove_if shifts the kept elements forward in their order, and erase then cuts off the
		// leftover tail.
		Data.erase(std::remove_if(Data.begin(), Data.end(), [&](const StorageType& E) { return AsT(E) == Item; }), Data.end());
		return static_cast<int32>(Before - Data.size());
	}
	int32 RemoveSingle(const T& Item)
	{
		// Takes out only the first match and keeps the order of the rest.
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE) { return 0; }
		RemoveAt(Index);
		return 1;
	}
	int32 RemoveSingleSwap(const T& Item)
	{
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE) { return 0; }
		RemoveAtSwap(Index);
		return 1;
	}
	template <typename Predicate>
	int32 RemoveAll(Predicate Pred)
	{
		const std::size_t Before = Data.size();
		Data.erase(std::remove_if(Data.begin(), Data.end(), [&](const StorageType& E) { return Pred(AsT(E)); }), Data.end());
		return static_cast<int32>(Before - Data.size());
	}

	// ---- searching ----
	int32 Find(const T& Item) const
	{
		for (int32 I = 0; I < Num(); ++I) { if (GetData()[I] == Item) { return I; } }
		return INDEX_NONE;
	}
	bool Find(const T& Item, int32& OutIndex) const { OutIndex = Find(Item); return OutIndex != INDEX_NONE; }
	int32 FindLast(const T& Item) const
	{
		for (int32 I = Num() - 1; I >= 0; --I) { if (GetData()[I] == Item) { return I; } }
		return INDEX_NONE;
	}
	template <typename KeyType>
	int32 IndexOfByKey(const KeyType& Key) const
	{
		// Key may be of another type, as long as T can be compared to it with ==.
		for (int32 I = 0; I < Num(); ++I) { if (GetData()[I] == Key) { return I; } }
		return INDEX_NONE;
	}
	template <typename Predicate>
	int32 IndexOfByPredicate(Predicate Pred) const
	{
		for (int32 I = 0; I < Num(); ++I) { if (Pred(GetData()[I])) { return I; } }
		return INDEX_NONE;
	}
	template <typename Predicate>
	T* FindByPredicate(Predicate Pred)
	{
		const int32 I = IndexOfByPredicate(Pred);
		// Points into the array's own storage, so the element can be changed in place until the
		// array grows or shrinks.
		return I == INDEX_NONE ? nullptr : GetData() + I;
	}
	template <typename Predicate>
	const T* FindByPredicate(Predicate Pred) const
	{
		const int32 I = IndexOfByPredicate(Pred);
		return I == INDEX_NONE ? nullptr : GetData() + I;
	}
	bool Contains(const T& Item) const { return Find(Item) != INDEX_NONE; }
	template <typename Predicate>
	bool ContainsByPredicate(Predicate Pred) const { return IndexOfByPredicate(Pred) != INDEX_NONE; }
	template <typename Predicate>
	TArray FilterByPredicate(Predicate Pred) const
	{
		TArray Result;
		for (const T& E : *this) { if (Pred(E)) { Result.Add(E); } }
		return Result;
	}

	// ---- ordering ----
	void Sort() { std::sort(begin(), end()); }
	// Pred(A, B) must say whether A goes strictly before B, and so return false for equal
	// elements. Equal elements may change order here; StableSort keeps it.
	template <typename Predicate>
	void Sort(Predicate Pred) { std::sort(begin(), end(), Pred); }
	void StableSort() { std::stable_sort(begin(), end()); }
	template <typename Predicate>
	void StableSort(Predicate Pred) { std::stable_sort(begin(), end(), Pred); }
	void Reverse() { std::reverse(begin(), end()); }
	void Swap(int32 A, int32 B) { check(IsValidIndex(A) && IsValidIndex(B)); std::swap(GetData()[A], GetData()[B]); }

	friend bool operator==(const TArray& A, const TArray& B)
	{
		// The sizes are compared first because this form of std::equal reads as many elements from
		// B as A holds.
		return A.Num() == B.Num() && std::equal(A.begin(), A.end(), B.begin());
	}
	friend bool operator!=(const TArray& A, const TArray& B) { return !(A == B); }

private:
	// Gives the removal predicates a T to look at, where the vector hands out its stored type.
	static const T& AsT(const StorageType& E) { return reinterpret_cast<const T&>(E); }
	VectorType Data;
};

// Free algorithms with the engine's names.
namespace Algo
{
	template <typename T> void Reverse(TArray<T>& Array) { Array.Reverse(); }
	template <typename T> void Sort(TArray<T>& Array) { Array.Sort(); }
	template <typename T, typename P> void Sort(TArray<T>& Array, P Pred) { Array.Sort(Pred); }
}
