#pragma once

// TMap: key -> value map with the engine's interface. Elements are kept in a dense
// array in insertion order (iteration yields TPair<Key, Value>& with .Key and .Value);
// Remove() moves the last element into the hole, so order is only kept until a removal.
// Pointers from Find() stay valid until the next Add or Remove, as in the engine.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"

#include <unordered_map>
#include <utility>
#include <vector>

template <typename KeyType, typename ValueType>
struct TPair
{
	KeyType Key;
	ValueType Value;

	TPair() = default;
	TPair(const KeyType& InKey, const ValueType& InValue) : Key(InKey), Value(InValue) {}
	TPair(KeyType&& InKey, ValueType&& InValue) : Key(std::move(InKey)), Value(std::move(InValue)) {}
	template <typename K, typename V>
	TPair(K&& InKey, V&& InValue) : Key(std::forward<K>(InKey)), Value(std::forward<V>(InValue)) {}

	friend bool operator==(const TPair& A, const TPair& B) { return A.Key == B.Key && A.Value == B.Value; }
	friend bool operator!=(const TPair& A, const TPair& B) { return !(A == B); }
	friend bool operator<(const TPair& A, const TPair& B)
	{
		return A.Key < B.Key || (!(B.Key < A.Key) && A.Value < B.Value);
	}
	friend uint32 GetTypeHash(const TPair& P) { return HashCombine(GetTypeHash(P.Key), GetTypeHash(P.Value)); }
};

template <typename K, typename V>
TPair<std::decay_t<K>, std::decay_t<V>> MakeTuple(K&& Key, V&& Value)
{
	return TPair<std::decay_t<K>, std::decay_t<V>>(std::forward<K>(Key), std::forward<V>(Value));
}

template <typename KeyType, typename ValueType>
class TMap
{
public:
	using ElementType = TPair<KeyType, ValueType>;

	TMap() = default;
	TMap(std::initializer_list<ElementType> List) { for (const ElementType& E : List) { Add(E.Key, E.Value); } }

	int32 Num() const { return static_cast<int32>(Pairs.size()); }
	bool IsEmpty() const { return Pairs.empty(); }
	void Empty(int32 Slack = 0)
	{
		std::vector<ElementType>().swap(Pairs);
		Index = decltype(Index)();
		bIndexed = false;
		if (Slack > 0) { Reserve(Slack); }
	}
	void Reset() { Pairs.clear(); Index.clear(); bIndexed = false; }
	void Reserve(int32 Count)
	{
		if (Count > 0) { Pairs.reserve(static_cast<std::size_t>(Count)); }
	}

	// Sets Key's value (replacing an existing one) and returns a reference to it.
	ValueType& Add(const KeyType& Key, const ValueType& Value) { return Emplace(Key, Value); }
	ValueType& Add(const KeyType& Key, ValueType&& Value) { return Emplace(Key, std::move(Value)); }
	ValueType& Add(const KeyType& Key) { return Emplace(Key, ValueType()); }
	template <typename K, typename V>
	ValueType& Emplace(K&& Key, V&& Value)
	{
		const std::size_t Existing = Locate(Key);
		if (Existing != NotFound)
		{
			ValueType& Slot = Pairs[Existing].Value;
			Slot = ValueType(std::forward<V>(Value));
			return Slot;
		}
		Pairs.emplace_back(KeyType(std::forward<K>(Key)), ValueType(std::forward<V>(Value)));
		if (bIndexed) { Index.emplace(Pairs.back().Key, Pairs.size() - 1); }
		else if (Pairs.size() > LinearLimit) { BuildIndex(); }
		return Pairs.back().Value;
	}

	ValueType* Find(const KeyType& Key)
	{
		const std::size_t At = Locate(Key);
		return At == NotFound ? nullptr : &Pairs[At].Value;
	}
	const ValueType* Find(const KeyType& Key) const
	{
		const std::size_t At = Locate(Key);
		return At == NotFound ? nullptr : &Pairs[At].Value;
	}
	// The value, or a default-constructed one when absent.
	ValueType FindRef(const KeyType& Key) const
	{
		const ValueType* Found = Find(Key);
		return Found ? *Found : ValueType();
	}
	ValueType& FindOrAdd(const KeyType& Key)
	{
		if (ValueType* Found = Find(Key)) { return *Found; }
		return Emplace(Key, ValueType());
	}
	ValueType& FindChecked(const KeyType& Key)
	{
		ValueType* Found = Find(Key);
		checkf(Found, "TMap::FindChecked: key not in map");
		return *Found;
	}
	const ValueType& FindChecked(const KeyType& Key) const
	{
		const ValueType* Found = Find(Key);
		checkf(Found, "TMap::FindChecked: key not in map");
		return *Found;
	}
	// Like the engine, operator[] requires the key to be present (it never inserts).
	ValueType& operator[](const KeyType& Key) { return FindChecked(Key); }
	const ValueType& operator[](const KeyType& Key) const { return FindChecked(Key); }
	bool Contains(const KeyType& Key) const { return Locate(Key) != NotFound; }
	// The first key whose value equals Value, or null.
	const KeyType* FindKey(const ValueType& Value) const
	{
		for (const ElementType& P : Pairs) { if (P.Value == Value) { return &P.Key; } }
		return nullptr;
	}

	// Removes Key; returns how many elements were removed (0 or 1).
	int32 Remove(const KeyType& Key)
	{
		const std::size_t Hole = Locate(Key);
		if (Hole == NotFound) { return 0; }
		const std::size_t LastIndex = Pairs.size() - 1;
		if (bIndexed)
		{
			Index.erase(Pairs[Hole].Key);
			if (Hole != LastIndex)
			{
				Index.erase(Pairs[LastIndex].Key);
				Pairs[Hole] = std::move(Pairs[LastIndex]);
				Index.emplace(Pairs[Hole].Key, Hole);
			}
		}
		else if (Hole != LastIndex)
		{
			Pairs[Hole] = std::move(Pairs[LastIndex]);
		}
		Pairs.pop_back();
		return 1;
	}
	bool RemoveAndCopyValue(const KeyType& Key, ValueType& OutValue)
	{
		ValueType* Found = Find(Key);
		if (!Found) { return false; }
		OutValue = std::move(*Found);
		Remove(Key);
		return true;
	}

	int32 GetKeys(TArray<KeyType>& OutKeys) const
	{
		OutKeys.Reset(Num());
		for (const ElementType& P : Pairs) { OutKeys.Add(P.Key); }
		return OutKeys.Num();
	}
	void GenerateKeyArray(TArray<KeyType>& OutKeys) const { GetKeys(OutKeys); }
	void GenerateValueArray(TArray<ValueType>& OutValues) const
	{
		OutValues.Reset(Num());
		for (const ElementType& P : Pairs) { OutValues.Add(P.Value); }
	}

	// Iteration must not add or remove elements (values may be changed).
	ElementType* begin() { return Pairs.data(); }
	ElementType* end() { return Pairs.data() + Pairs.size(); }
	const ElementType* begin() const { return Pairs.data(); }
	const ElementType* end() const { return Pairs.data() + Pairs.size(); }

private:
	// Small maps (JSON objects, mostly) are searched linearly; the hash index is built
	// once the map grows past this many elements.
	static constexpr std::size_t LinearLimit = 8;
	static constexpr std::size_t NotFound = ~std::size_t(0);

	std::size_t Locate(const KeyType& Key) const
	{
		if (bIndexed)
		{
			auto It = Index.find(Key);
			return It == Index.end() ? NotFound : It->second;
		}
		for (std::size_t I = 0; I < Pairs.size(); ++I)
		{
			if (Pairs[I].Key == Key) { return I; }
		}
		return NotFound;
	}

	void BuildIndex()
	{
		Index.reserve(Pairs.size() * 2);
		for (std::size_t I = 0; I < Pairs.size(); ++I) { Index.emplace(Pairs[I].Key, I); }
		bIndexed = true;
	}

	std::vector<ElementType> Pairs;
	std::unordered_map<KeyType, std::size_t, TDefaultHasher<KeyType>> Index;
	bool bIndexed = false;
};
