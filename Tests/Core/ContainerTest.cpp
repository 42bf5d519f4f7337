/*
 * Exercises the engine's containers and smart pointers with short scripted edits, comparing the
 * results with contents or counts worked out by hand. The tests build their objects locally, so
 * one leaves nothing behind for the next; the one running total used, the slot list's step
 * counter, is read as a difference. Where misuse must stop the program, a death test runs the
 * statement in a child process and matches its message, so the parent's objects stay as they were.
 * The slot list tests rest on two small types that keep an element's position inside the element
 * itself.
 */
#include "Engine/Core/Array.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/OrderedSlotList.h"
#include "Engine/Core/Set.h"
#include "Engine/Core/SharedPtr.h"
#include "Engine/Core/String.h"
#include "Engine/Core/Vector.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	TEST(Array, ResetKeepsStorageEmptyReleasesIt)
	{
		TArray<int32> A;
		A.Reserve(1000);
		// Fills 500 elements, fewer than the 1000 reserved, so a Max() of at least 1000 after
		// Reset shows that the reserved storage was kept and not cut down to what was used.
		A.Init(7, 500);
		A.Reset();
		EXPECT_EQ(A.Num(), 0);
		EXPECT_GE(A.Max(), 1000);
		// Gives Empty a live element to drop, so both the count and the storage have to go back to
		// 0.
		A.Add(1);
		A.Empty();
		EXPECT_EQ(A.Num(), 0);
		EXPECT_EQ(A.Max(), 0);
	}

	TEST(Array, RemoveAtSwapMovesTheLastIntoTheHole)
	{
		struct FCase
		{
			int32 Index, Count;
			TArray<int32> Expected;
		};
		// Only as many elements move as lie behind the removed range. {0, 2} leaves two holes and
		// the last two, 4 and 5, fill them in order; {2, 3} leaves three holes but only 5 lies
		// behind them, giving 0, 1, 5; {3, 3} reaches the end, so nothing moves.
		const FCase Cases[] = {
			{1, 1, {0, 5, 2, 3, 4}},
			{5, 1, {0, 1, 2, 3, 4}},
			{0, 2, {4, 5, 2, 3}},
			{3, 3, {0, 1, 2}},
			{2, 3, {0, 1, 5}},
		};
		for (const FCase& C : Cases)
		{
			TArray<int32> A{0, 1, 2, 3, 4, 5};
			A.RemoveAtSwap(C.Index, C.Count);
			EXPECT_EQ(A, C.Expected) << "index " << C.Index << " count " << C.Count;
		}
		TArray<int32> B{0, 1, 2, 3};
		B.RemoveAt(1, 2);
		EXPECT_EQ(B, (TArray<int32>{0, 3}));
	}

	TEST(Array, EditingAndSearching)
	{
		TArray<int32> A;
		// The return value is the index of the first new element, 0 here because the array was
		// empty.
		EXPECT_EQ(A.AddDefaulted(3), 0);
		EXPECT_EQ(A, (TArray<int32>{0, 0, 0})); // value-initialised, never garbage
		A.SetNum(5);
		A[4] = 9;
		EXPECT_EQ(A.Last(), 9);
		EXPECT_EQ(A.Pop(), 9);
		EXPECT_EQ(A.Num(), 4);
		// The array is now {5, 0, 0, 0, 0}: index 4 is the last valid one, and Remove(0) below
		// takes out every match, four of them, not just the first.
		A.Insert(5, 0);
		EXPECT_EQ(A.Find(5), 0);
		EXPECT_EQ(A.Find(42), INDEX_NONE);
		EXPECT_TRUE(A.IsValidIndex(4));
		EXPECT_FALSE(A.IsValidIndex(5));
		EXPECT_FALSE(A.IsValidIndex(-1));
		EXPECT_EQ(A.Remove(0), 4);
		A.Append({3, 1, 2});
		A.Sort();
		EXPECT_EQ(A, (TArray<int32>{1, 2, 3, 5}));
		A.Sort([](int32 X, int32 Y) { return X > Y; });
		EXPECT_EQ(A, (TArray<int32>{5, 3, 2, 1}));
		// Turns {5, 3, 2, 1} into {1, 2, 3, 5}, so 5 is last again and the sum stays 11.
		Algo::Reverse(A);
		EXPECT_EQ(A.Last(), 5);
		int32 Sum = 0;
		for (int32 V : A) { Sum += V; }
		EXPECT_EQ(Sum, 11);
	}

	TEST(Array, BoolElementsAreRealBools)
	{
		TArray<bool> Flags;
		Flags.Init(false, 3);
		// A bool& can bind only to a real bool object, so packed bits in the manner of
		// std::vector<bool> would not even compile here; the write must then show through
		// GetData() too.
		bool& Second = Flags[1];
		Second = true;
		EXPECT_TRUE(Flags.GetData()[1]);
		EXPECT_EQ(Flags.Find(true), 1);
	}

	TEST(ArrayDeathTest, OutOfRangeIndexStops)
	{
		TArray<int32> A{1};
		// With one element, 1 is the first index out of range. The second argument is a pattern
		// looked for in what the dying child writes to standard error.
		EXPECT_DEATH(A[1] = 0, "IsValidIndex");
	}

	TEST(Map, AddFindRemoveAndIterate)
	{
		TMap<FIntPoint, TArray<int32>> Grid;
		// FindOrAdd creates an empty array for a new key and returns a reference to the stored
		// value, so the second call with (1, 2) appends to the same array and the map ends up with
		// three keys, not four.
		Grid.FindOrAdd(FIntPoint(1, 2)).Add(10);
		Grid.FindOrAdd(FIntPoint(1, 2)).Add(11);
		Grid.FindOrAdd(FIntPoint(-1, 0)).Add(12);
		Grid.Add(FIntPoint(3, 3), {13});
		EXPECT_EQ(Grid.Num(), 3);
		EXPECT_EQ(Grid[FIntPoint(1, 2)].Num(), 2);
		// Remove returns how many entries went: 1 the first time, 0 once the key is absent.
		EXPECT_EQ(Grid.Remove(FIntPoint(1, 2)), 1);
		EXPECT_EQ(Grid.Remove(FIntPoint(1, 2)), 0);
		// After a removal the rest are still found through the index.
		ASSERT_NE(Grid.Find(FIntPoint(3, 3)), nullptr);
		EXPECT_EQ((*Grid.Find(FIntPoint(3, 3)))[0], 13);
		EXPECT_EQ(Grid.FindRef(FIntPoint(-1, 0)).Num(), 1);
		// An absent key yields an empty value here instead of stopping. The two keys counted by
		// GetKeys below show that the lookup did not insert (9, 9); the sum of the array sizes
		// could not, since an empty array adds 0.
		EXPECT_EQ(Grid.FindRef(FIntPoint(9, 9)).Num(), 0);
		int32 Count = 0;
		for (const auto& Pair : Grid) { Count += Pair.Value.Num(); }
		EXPECT_EQ(Count, 2);
		TArray<FIntPoint> Keys;
		EXPECT_EQ(Grid.GetKeys(Keys), 2);
	}

	// Small maps search linearly and large ones through the hash index: the same answers on
	// both sides of the switch, through additions, replacements and removals.
	TEST(Map, SameAnswersSmallAndLarge)
	{
		for (int32 Size : {3, 8, 9, 40})
		{
			TMap<FString, int32> Map;
			for (int32 I = 0; I < Size; ++I) { Map.Add(FString::Printf(TEXT("Key%d"), I), I); }
			Map.Add(TEXT("KEY0"), 100); // same key in another case: replaced
			EXPECT_EQ(Map.Num(), Size);
			// Takes out the even keys, spelled in lower case, so removal has to ignore case as
			// well. With Size 3, Key0 and Key2 go and Key1 stays.
			for (int32 I = 0; I < Size; I += 2) { EXPECT_EQ(Map.Remove(FString::Printf(TEXT("key%d"), I)), 1); }
			for (int32 I = 0; I < Size; ++I)
			{
				const int32* Found = Map.Find(FString::Printf(TEXT("Key%d"), I));
				if (I % 2 == 0) { EXPECT_EQ(Found, nullptr) << Size << " " << I; }
				else { ASSERT_NE(Found, nullptr) << Size << " " << I; EXPECT_EQ(*Found, I); }
			}
			// Even keys come back from a fresh 0 and end at 1000, while odd ones add to the value
			// they kept, so Key1 ends at 1001. Key0 at 1000 also shows that its earlier 100 did
			// not survive the removal.
			for (int32 I = 0; I < Size; ++I) { Map.FindOrAdd(FString::Printf(TEXT("Key%d"), I)) += 1000; }
			EXPECT_EQ(Map.Num(), Size);
			EXPECT_EQ(Map[FString(TEXT("Key1"))], 1001);
			EXPECT_EQ(Map[FString(TEXT("Key0"))], 1000);
			Map.Reset();
			EXPECT_FALSE(Map.Contains(TEXT("Key1")));
		}
	}

	TEST(MapDeathTest, BracketNeedsThePresentKey)
	{
		TMap<int32, int32> M;
		// Reading or writing through brackets never inserts: the key must already be there, and
		// FindOrAdd is the call that creates it.
		EXPECT_DEATH(M[3] = 1, "FindChecked");
	}

	TEST(Set, PairsAreMembersOnce)
	{
		TSet<TPair<int32, int32>> StopSigns;
		// Starts as the opposite of the expected answer, so the check fails if Add leaves the flag
		// unwritten.
		bool bAlready = true;
		StopSigns.Add(MakeTuple(4, 7), &bAlready);
		EXPECT_FALSE(bAlready);
		StopSigns.Add(TPair<int32, int32>(4, 7), &bAlready);
		EXPECT_TRUE(bAlready);
		EXPECT_TRUE(StopSigns.Contains(TPair<int32, int32>(4, 7)));
		EXPECT_FALSE(StopSigns.Contains(TPair<int32, int32>(7, 4)));
		EXPECT_EQ(StopSigns.Num(), 1);
	}

	TEST(SharedPtr, OwnershipAndConversions)
	{
		struct FBase
		{
			virtual ~FBase() = default;
			int32 V = 1;
		};
		struct FDerived : FBase
		{
		};
		TSharedPtr<FBase> Empty;
		EXPECT_FALSE(Empty.IsValid());
		EXPECT_EQ(Empty.Get(), nullptr);
		TSharedRef<FDerived> Ref = MakeShared<FDerived>();
		// Converting to the base type joins the same count, so Ref and Base make two owners.
		TSharedPtr<FBase> Base = Ref;
		EXPECT_TRUE(Base.IsValid());
		EXPECT_EQ(Base.GetSharedReferenceCount(), 2);
		TSharedRef<FBase> Back = Base.ToSharedRef();
		EXPECT_EQ(Back->V, 1);
		TSharedPtr<FBase> Raw = MakeShareable(new FDerived());
		TWeakPtr<FBase> Weak = Raw;
		EXPECT_TRUE(Weak.Pin().IsValid());
		// Raw is the only owner, as Weak does not count, so this ends the object and Pin() can
		// only return an empty pointer.
		Raw.Reset();
		EXPECT_FALSE(Weak.Pin().IsValid());
		EXPECT_DEATH(Empty.ToSharedRef(), "null");
	}

	// The object ends exactly when its last shared pointer goes, whichever kind of pointer
	// that is; weak pointers may outlive it and then see it gone.
	TEST(SharedPtr, ObjectEndsWithTheLastSharedPointer)
	{
		// Counts destructor runs in an integer outside the object, so the total can still be read
		// once the object is gone.
		struct FCounted
		{
			int32* Ends;
			explicit FCounted(int32* InEnds) : Ends(InEnds) {}
			~FCounted() { ++*Ends; }
		};
		// One proper end adds one to each counter. Deleting through FCounted* would not run this
		// destructor, so the pointer has to remember the type it was created with.
		struct FDerivedCounted : FCounted
		{
			int32* DerivedEnds;
			FDerivedCounted(int32* InEnds, int32* InDerivedEnds) : FCounted(InEnds), DerivedEnds(InDerivedEnds) {}
			~FDerivedCounted() { ++*DerivedEnds; }
		};
		struct FCase
		{
			const char* Name;
			bool bMakeShared;
		};
		for (const FCase& C : {FCase{"MakeShared", true}, FCase{"MakeShareable", false}})
		{
			int32 Ends = 0, DerivedEnds = 0;
			TWeakPtr<FCounted> Weak;
			{
				// Owned through the base type (no virtual destructor): still ends as the derived type.
				TSharedPtr<FCounted> A = C.bMakeShared ? TSharedPtr<FCounted>(MakeShared<FDerivedCounted>(&Ends, &DerivedEnds))
													   : TSharedPtr<FCounted>(MakeShareable(new FDerivedCounted(&Ends, &DerivedEnds)));
				Weak = A;
				TSharedPtr<FCounted> B = A;
				TSharedRef<FCounted> R = B.ToSharedRef();
				// A, B and R are the three owners; Weak adds nothing.
				EXPECT_EQ(A.GetSharedReferenceCount(), 3) << C.Name;
				// Self-assignment (through an alias) keeps the count.
				TSharedPtr<FCounted>& AliasA = A;
				TSharedPtr<FCounted>& AliasB = B;
				A = AliasA;
				// A self-move that released first and took over afterwards would lose this owner;
				// the count of 3 below rules that out.
				B = std::move(AliasB);
				EXPECT_EQ(R.GetSharedReferenceCount(), 3) << C.Name;
				TSharedPtr<FCounted> Moved = std::move(A);
				EXPECT_FALSE(A.IsValid()) << C.Name;
				A.Reset(); // on an empty pointer: nothing happens
				// After Moved and B let go, R alone owns the object, which therefore lives until
				// the end of the block. This is the case where the last owner is a TSharedRef.
				Moved.Reset();
				B = nullptr;
				EXPECT_EQ(Ends, 0) << C.Name;
				EXPECT_TRUE(Weak.IsValid()) << C.Name;
			}
			EXPECT_EQ(Ends, 1) << C.Name;
			EXPECT_EQ(DerivedEnds, 1) << C.Name;
			EXPECT_FALSE(Weak.IsValid()) << C.Name;
			EXPECT_FALSE(Weak.Pin().IsValid()) << C.Name;
			// Copying an expired weak pointer is allowed, and the copy must stay usable after the
			// original is reset.
			TWeakPtr<FCounted> CopyOfExpired = Weak;
			Weak.Reset();
			EXPECT_FALSE(CopyOfExpired.Pin().IsValid()) << C.Name;
		}
	}

	TEST(SharedPtr, CastsAndSharedFromThisShareOneCount)
	{
		struct FNode : TSharedFromThis<FNode>
		{
			int32 V = 4;
			virtual ~FNode() = default;
		};
		struct FLeaf : FNode
		{
			int32 W = 9;
		};
		TWeakPtr<FNode> Weak;
		{
			TSharedPtr<FNode> Node = MakeShared<FLeaf>();
			Weak = Node;
			// The object hands out a further owner of itself on the existing count, giving 2. A
			// separate count would end the object twice.
			const TSharedRef<FNode> Self = Node->AsShared();
			EXPECT_EQ(Self.Get(), Node.Get());
			EXPECT_EQ(Node.GetSharedReferenceCount(), 2);
			const TSharedPtr<FLeaf> Leaf = StaticCastSharedPtr<FLeaf>(Node);
			EXPECT_EQ(Leaf->W, 9);
			const TSharedPtr<const FNode> ConstNode = Node;
			const TSharedPtr<FNode> Mutable = ConstCastSharedPtr<FNode>(ConstNode);
			// Node, Self, Leaf, ConstNode and Mutable make five; the casts and the const
			// conversion join the one count.
			EXPECT_EQ(Mutable.GetSharedReferenceCount(), 5);
			Node.Reset();
			EXPECT_EQ(Leaf->AsShared()->V, 4) << "the casts keep the object";
			// A copy of the object is not owned by the original's pointers.
			FLeaf Copy = *Leaf;
			EXPECT_DEATH(Copy.AsShared(), "not owned");
		}
		EXPECT_FALSE(Weak.IsValid());
	}

	// An element carries its own place in the list, INDEX_NONE while it is in none. With a single
	// Slot it can be in one such list at a time.
	struct FSlotted
	{
		int32 Slot = INDEX_NONE;
	};
	struct FSlottedSlot
	{
		// Returns a reference because the list writes the slot as well as reading it.
		static int32& Get(FSlotted* Item) { return Item->Slot; }
	};
	using FSlottedList = TOrderedSlotList<FSlotted, FSlottedSlot>;

	TArray<FSlotted*> Pointers(std::initializer_list<FSlotted*> List) { return TArray<FSlotted*>(List); }

	TEST(OrderedSlotList, KeepsOrderThroughRemovalsAndRefusesDuplicates)
	{
		FSlotted A, B, C, D, E;
		FSlottedList List;
		for (FSlotted* Each : {&A, &B, &C, &D})
		{
			EXPECT_TRUE(List.Add(Each));
		}
		EXPECT_FALSE(List.Add(&C)) << "already in";
		EXPECT_FALSE(List.Add(nullptr));
		EXPECT_TRUE(List.Remove(&B));
		EXPECT_FALSE(List.Remove(&B));
		EXPECT_FALSE(List.Remove(&E)) << "never in";
		EXPECT_FALSE(List.Contains(&B));
		EXPECT_EQ(List.Num(), 3);
		EXPECT_TRUE(List.Add(&E));
		EXPECT_TRUE(List.Add(&B)) << "back at the end";
		// Removing B left A, C, D; E and then B were appended, so B does not get its old place
		// back.
		EXPECT_EQ(List.Get(), Pointers({&A, &C, &D, &E, &B}));
		// Slots were renumbered by the read: later removals still find the right entry.
		EXPECT_TRUE(List.Remove(&D));
		EXPECT_TRUE(List.Remove(&A));
		EXPECT_EQ(List.Get(), Pointers({&C, &E, &B}));
		TArray<FSlotted*> Walked;
		for (FSlotted* Each : List)
		{
			Walked.Add(Each);
		}
		EXPECT_EQ(Walked, Pointers({&C, &E, &B}));

		// An element taken out of one list can join another of the same kind.
		FSlottedList Other;
		EXPECT_TRUE(List.Remove(&E));
		EXPECT_TRUE(Other.Add(&E));
		EXPECT_FALSE(List.Contains(&E));
		EXPECT_TRUE(Other.Contains(&E));

		// Reset gives the remaining elements their slot back.
		List.Reset();
		EXPECT_TRUE(List.IsEmpty());
		EXPECT_EQ(C.Slot, INDEX_NONE);
		EXPECT_EQ(B.Slot, INDEX_NONE);
		EXPECT_TRUE(List.Add(&B));
		EXPECT_EQ(List.Get(), Pointers({&B}));
	}

	TEST(OrderedSlotList, RemovingNewestFirstNeverCompacts)
	{
		// Sized once before the list takes addresses, since a growing vector would move its
		// elements and leave the list with dangling pointers.
		std::vector<FSlotted> Items(1000);
		FSlottedList List;
		for (FSlotted& Item : Items)
		{
			List.Add(&Item);
		}
		// The counter keeps running across lists and tests, so only the difference from here on
		// says anything.
		const uint64 Before = Velmora::OrderedSlotListSteps();
		// Removing index 999 leaves 999 elements, and so on down to 500: 500 removals, with items
		// 0 to 499 left. The list is read after each one, so a read that walked the survivors
		// would push the step count far beyond 500.
		for (int32 Index = 999; Index >= 500; --Index)
		{
			List.Remove(&Items[static_cast<std::size_t>(Index)]);
			EXPECT_EQ(List.Get().Num(), Index);
		}
		EXPECT_EQ(Velmora::OrderedSlotListSteps() - Before, 500u) << "one step per removal, no compaction";
		EXPECT_EQ(List.Get().Last(), &Items[499]);
	}
}
