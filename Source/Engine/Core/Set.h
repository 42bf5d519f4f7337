/*
 * Wraps std::unordered_set so that a value is stored at most once, whichever way it comes in.
 * Insertion never overwrites: the element already present stays and an equal newcomer is dropped.
 * Iteration and Find give const access only, since changing an element in place could leave it in
 * the wrong bucket.
 */
#pragma once

// TSet: a set of unique values (equality by operator==, hashing by GetTypeHash).
// Iteration order is unspecified.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

#include <initializer_list>
#include <unordered_set>

template <typename ElementType>
class TSet
{
public:
	TSet() = default;
	TSet(std::initializer_list<ElementType> List) : Elements(List.begin(), List.end()) {}
	explicit TSet(const TArray<ElementType>& Array) { Append(Array); }

	int32 Num() const { return static_cast<int32>(Elements.size()); }
	bool IsEmpty() const { return Elements.empty(); }
	// Replaces the table instead of clearing it, so the old buckets go as well; Reset only clears
	// the elements.
	void Empty(int32 Slack = 0) { Elements = decltype(Elements)(); if (Slack > 0) { Reserve(Slack); } }
	void Reset() { Elements.clear(); }
	void Reserve(int32 Count) { if (Count > 0) { Elements.reserve(static_cast<std::size_t>(Count)); } }

	// Adds Element unless an equal one is present; reports whether it was already there.
	void Add(const ElementType& Element, bool* bIsAlreadyInSet = nullptr)
	{
		// second is false when an equal element blocked the insertion, hence the negation for the
		// caller's flag.
		const bool bInserted = Elements.insert(Element).second;
		if (bIsAlreadyInSet) { *bIsAlreadyInSet = !bInserted; }
	}
	template <typename... ArgTypes>
	void Emplace(ArgTypes&&... Args) { Elements.emplace(std::forward<ArgTypes>(Args)...); }
	void Append(const TArray<ElementType>& Array) { for (const ElementType& E : Array) { Elements.insert(E); } }
	void Append(const TSet& Other) { Elements.insert(Other.Elements.begin(), Other.Elements.end()); }
	// Returns how many elements were removed (0 or 1).
	int32 Remove(const ElementType& Element) { return static_cast<int32>(Elements.erase(Element)); }
	bool Contains(const ElementType& Element) const { return Elements.find(Element) != Elements.end(); }
	// Points at the stored element, not at the argument. Rehashing keeps the pointer valid;
	// removing that element or emptying the set ends it.
	const ElementType* Find(const ElementType& Element) const
	{
		auto It = Elements.find(Element);
		return It == Elements.end() ? nullptr : &*It;
	}
	TArray<ElementType> Array() const
	{
		TArray<ElementType> Result;
		Result.Reserve(Num());
		for (const ElementType& E : Elements) { Result.Add(E); }
		return Result;
	}

	auto begin() const { return Elements.begin(); }
	auto end() const { return Elements.end(); }

private:
	std::unordered_set<ElementType, TDefaultHasher<ElementType>> Elements;
};
