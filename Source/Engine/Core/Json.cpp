#include "Engine/Core/Json.h"

#include "Engine/Core/MathUtility.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>
#include <cstddef>
#include <new>
#include <memory>
#include <vector>
#include <cstring>
#include <mutex>
#include <array>

// RapidJSON 1.1's internal stack starts as a null pointer and its first growth check adds
// an offset to it. That is harmless on every compiler we use, but clang's pointer-overflow
// sanitizer stops on it, so that one check is off for the library's own functions.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif

namespace
{
	const TArray<TSharedPtr<FJsonValue>>& EmptyArray()
	{
		static const TArray<TSharedPtr<FJsonValue>> Empty;
		return Empty;
	}

	const TSharedPtr<FJsonObject>& NullObject()
	{
		static const TSharedPtr<FJsonObject> Null;
		return Null;
	}

	// Rounds half away from zero; false when the result falls outside [Lo, Hi].
	bool RoundInto(double Value, double Lo, double Hi, double& Out)
	{
		const double Rounded = std::round(Value);
		if (!(Rounded >= Lo && Rounded <= Hi)) { return false; }
		Out = Rounded;
		return true;
	}
}

// ---------------------------------------------------------------------------
// Element blocks

namespace
{
	constexpr std::size_t ElementClassBytes = 16;
	constexpr std::size_t ElementClassCount = JsonDetail::MaxPooledElementBytes / ElementClassBytes;
	constexpr std::size_t ElementChunkBytes = 256 * 1024;

	struct FElementBlocks
	{
		void* FreeHeads[ElementClassCount]; // each free block starts with the next one's address
		unsigned char* Next;
		unsigned char* End;
	};
	// Zero-initialised and trivially destroyed, so usable at any point of a thread's life.
	thread_local FElementBlocks ElementBlocks;

	// Every chunk stays reachable here (never freed), whichever thread carved it.
	void KeepElementChunk(void* Chunk)
	{
		static std::mutex* Mutex = new std::mutex;
		static std::vector<void*>* Chunks = new std::vector<void*>;
		const std::lock_guard<std::mutex> Lock(*Mutex);
		Chunks->push_back(Chunk);
	}
}

void* JsonDetail::AllocateElements(std::size_t Bytes)
{
	if (Bytes == 0 || Bytes > MaxPooledElementBytes) { return ::operator new(Bytes); }
	const std::size_t Class = (Bytes - 1) / ElementClassBytes;
	FElementBlocks& Blocks = ElementBlocks;
	if (void* Free = Blocks.FreeHeads[Class])
	{
		std::memcpy(&Blocks.FreeHeads[Class], Free, sizeof(void*));
		return Free;
	}
	const std::size_t Size = (Class + 1) * ElementClassBytes;
	if (static_cast<std::size_t>(Blocks.End - Blocks.Next) < Size)
	{
		// The rest of the old chunk (less than one block) is left unused.
		unsigned char* Chunk = static_cast<unsigned char*>(::operator new(ElementChunkBytes));
		KeepElementChunk(Chunk);
		Blocks.Next = Chunk;
		Blocks.End = Chunk + ElementChunkBytes;
	}
	void* Block = Blocks.Next;
	Blocks.Next += Size;
	return Block;
}

void JsonDetail::FreeElements(void* Block, std::size_t Bytes) noexcept
{
	if (Bytes == 0 || Bytes > MaxPooledElementBytes)
	{
		::operator delete(Block);
		return;
	}
	const std::size_t Class = (Bytes - 1) / ElementClassBytes;
	FElementBlocks& Blocks = ElementBlocks;
	std::memcpy(Block, &Blocks.FreeHeads[Class], sizeof(void*));
	Blocks.FreeHeads[Class] = Block;
}

// ---------------------------------------------------------------------------
// FJsonValue

const TArray<TSharedPtr<FJsonValue>>& FJsonValue::AsArray() const
{
	const TArray<TSharedPtr<FJsonValue>>* Out = nullptr;
	return TryGetArray(Out) ? *Out : EmptyArray();
}

const TSharedPtr<FJsonObject>& FJsonValue::AsObject() const
{
	const TSharedPtr<FJsonObject>* Out = nullptr;
	return TryGetObject(Out) ? *Out : NullObject();
}

bool FJsonValue::TryGetNumber(float& Out) const
{
	double V = 0.0;
	if (!TryGetNumber(V)) { return false; }
	Out = static_cast<float>(V);
	return true;
}

bool FJsonValue::TryGetNumber(int32& Out) const
{
	double V = 0.0, R = 0.0;
	if (!TryGetNumber(V) || !RoundInto(V, -2147483648.0, 2147483647.0, R)) { return false; }
	Out = static_cast<int32>(R);
	return true;
}

bool FJsonValue::TryGetNumber(int64& Out) const
{
	double V = 0.0, R = 0.0;
	// 2^63 itself is out of range; the largest double below it is fine.
	if (!TryGetNumber(V) || !RoundInto(V, -9223372036854775808.0, 9223372036854774784.0, R)) { return false; }
	Out = static_cast<int64>(R);
	return true;
}

bool FJsonValue::TryGetNumber(uint32& Out) const
{
	double V = 0.0, R = 0.0;
	if (!TryGetNumber(V) || !RoundInto(V, 0.0, 4294967295.0, R)) { return false; }
	Out = static_cast<uint32>(R);
	return true;
}

bool FJsonValue::TryGetNumber(uint8& Out) const
{
	double V = 0.0, R = 0.0;
	if (!TryGetNumber(V) || !RoundInto(V, 0.0, 255.0, R)) { return false; }
	Out = static_cast<uint8>(R);
	return true;
}

// ---------------------------------------------------------------------------
// FJsonObject

TSharedPtr<FJsonValue> FJsonObject::TryGetField(const FString& FieldName) const
{
	const TSharedPtr<FJsonValue>* Found = Values.Find(FieldName);
	return Found ? *Found : TSharedPtr<FJsonValue>();
}

bool FJsonObject::HasTypedField(EJson Type, const FString& FieldName) const
{
	const TSharedPtr<FJsonValue>* Found = Values.Find(FieldName);
	return Found && Found->IsValid() && (*Found)->Type == Type;
}

namespace
{
	const FJsonValue* FieldOf(const FJsonObject& Object, const FString& FieldName)
	{
		const TSharedPtr<FJsonValue>* Found = Object.Values.Find(FieldName);
		return Found ? Found->Get() : nullptr;
	}
}

double FJsonObject::GetNumberField(const FString& FieldName) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V ? V->AsNumber() : 0.0;
}

int32 FJsonObject::GetIntegerField(const FString& FieldName) const
{
	int32 Out = 0;
	TryGetNumberField(FieldName, Out);
	return Out;
}

FString FJsonObject::GetStringField(const FString& FieldName) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V ? V->AsString() : FString();
}

bool FJsonObject::GetBoolField(const FString& FieldName) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V ? V->AsBool() : false;
}

const TArray<TSharedPtr<FJsonValue>>& FJsonObject::GetArrayField(const FString& FieldName) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V ? V->AsArray() : EmptyArray();
}

const TSharedPtr<FJsonObject>& FJsonObject::GetObjectField(const FString& FieldName) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V ? V->AsObject() : NullObject();
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, double& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetNumber(Out);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, float& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetNumber(Out);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int32& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetNumber(Out);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, int64& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetNumber(Out);
}

bool FJsonObject::TryGetNumberField(const FString& FieldName, uint32& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetNumber(Out);
}

bool FJsonObject::TryGetStringField(const FString& FieldName, FString& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetString(Out);
}

bool FJsonObject::TryGetBoolField(const FString& FieldName, bool& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetBool(Out);
}

bool FJsonObject::TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetArray(Out);
}

bool FJsonObject::TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& Out) const
{
	const FJsonValue* V = FieldOf(*this, FieldName);
	return V && V->TryGetObject(Out);
}

bool FJsonObject::TryGetStringArrayField(const FString& FieldName, TArray<FString>& Out) const
{
	const TArray<TSharedPtr<FJsonValue>>* Array = nullptr;
	if (!TryGetArrayField(FieldName, Array)) { return false; }
	TArray<FString> Strings;
	Strings.Reserve(Array->Num());
	for (const TSharedPtr<FJsonValue>& Element : *Array)
	{
		FString S;
		if (!Element.IsValid() || !Element->TryGetString(S)) { return false; }
		Strings.Add(std::move(S));
	}
	Out = std::move(Strings);
	return true;
}

void FJsonObject::SetNumberField(const FString& FieldName, double Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(MakeShared<FJsonValueNumber>(Value)));
}

void FJsonObject::SetStringField(const FString& FieldName, const FString& Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(MakeShared<FJsonValueString>(Value)));
}

void FJsonObject::SetBoolField(const FString& FieldName, bool Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(MakeShared<FJsonValueBoolean>(Value)));
}

void FJsonObject::SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(MakeShared<FJsonValueArray>(Value)));
}

void FJsonObject::SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(MakeShared<FJsonValueObject>(Value)));
}

// ---------------------------------------------------------------------------
// Parsing: RapidJSON's SAX reader feeding a builder with an explicit stack of open containers.
// The builder refuses to open a container deeper than FJsonSerializer::MaxDepth, which also
// bounds RapidJSON's own recursion (and the depth of the tree's destruction).

namespace
{
	template <typename Ch>
	FString MakeString(const Ch* Text, rapidjson::SizeType Length);

	template <>
	FString MakeString<char16_t>(const char16_t* Text, rapidjson::SizeType Length)
	{
		return FString(std::u16string(Text, Length));
	}

	// Values are placed side by side in shared slabs instead of one heap block each; a slab is
	// the reference controller of all its values, so it lives as long as any of them.
	// A slab holds values of one nesting height only (leaves 0, a container one more than its
	// highest element), so a slab only ever refers to slabs of lower heights: no cycles.
	//
	// Every slab is one fixed-size block, and blocks of freed slabs are kept for the next
	// document (up to MaxKeptBlocks per thread). A large tree is tens of megabytes: handing
	// its blocks back to the system and faulting fresh zeroed pages in for the next document
	// cost more than building the tree. The blocks are kept per thread, so a tree must be
	// freed on the thread that built it (as every shared pointer must; see SharedPtr.h).
	constexpr std::size_t SlabBlockBytes = 64 * 1024;
	constexpr std::size_t MaxKeptBlocks = 512; // 32 MB

	struct FSlabBlockCache
	{
		std::vector<void*> Blocks;
		~FSlabBlockCache();
	};
	thread_local FSlabBlockCache SlabBlocks;
	// Set once the thread's cache is gone (trees freed later, at exit, free their blocks).
	thread_local bool bSlabBlocksGone = false;

	FSlabBlockCache::~FSlabBlockCache()
	{
		for (void* Block : Blocks) { ::operator delete(Block); }
		Blocks.clear();
		bSlabBlocksGone = true;
	}

	void* TakeSlabBlock()
	{
		if (!bSlabBlocksGone && !SlabBlocks.Blocks.empty())
		{
			void* Block = SlabBlocks.Blocks.back();
			SlabBlocks.Blocks.pop_back();
			return Block;
		}
		return ::operator new(SlabBlockBytes);
	}

	void GiveSlabBlock(void* Block)
	{
		if (!bSlabBlocksGone && SlabBlocks.Blocks.size() < MaxKeptBlocks)
		{
			SlabBlocks.Blocks.push_back(Block);
			return;
		}
		::operator delete(Block);
	}

	class FValueSlab final : public SharedPointerInternals::FReferenceController
	{
	public:
		static FValueSlab* Create(std::size_t SlotSize, bool bTrivialValues) { return new (TakeSlabBlock()) FValueSlab(SlotSize, bTrivialValues); }

		// Room for one more value, or null when full. The value counts once it is built
		// (Commit), so a constructor that throws leaves nothing to destroy.
		void* Slot() const { return Next + SlotSize <= End ? Next : nullptr; }
		void Commit() { Next += SlotSize; }

	private:
		static constexpr std::size_t HeaderBytes = 64;

		FValueSlab(std::size_t InSlotSize, bool bInTrivialValues)
			: Next(reinterpret_cast<unsigned char*>(this) + HeaderBytes)
			, End(reinterpret_cast<unsigned char*>(this) + SlabBlockBytes)
			, SlotSize(InSlotSize)
			, bTrivialValues(bInTrivialValues)
		{
			static_assert(sizeof(FValueSlab) <= HeaderBytes);
		}
		~FValueSlab() override = default;

		void DestroyObject() override
		{
			// Numbers, booleans and nulls hold nothing: their storage is simply reused.
			if (bTrivialValues) { return; }
			for (unsigned char* P = reinterpret_cast<unsigned char*>(this) + HeaderBytes; P < Next; P += SlotSize)
			{
				std::launder(reinterpret_cast<FJsonValue*>(P))->~FJsonValue();
			}
		}
		void DestroySelf() override
		{
			this->~FValueSlab();
			GiveSlabBlock(this);
		}

		unsigned char* Next;
		unsigned char* End;
		std::size_t SlotSize;
		bool bTrivialValues;
	};

	constexpr std::size_t RoundUp8(std::size_t N) { return (N + 7) & ~std::size_t(7); }
	// Slot sizes: numbers, booleans and nulls; arrays; strings and objects.
	enum ESlotClass : std::size_t { SlotSmall, SlotArray, SlotLarge, SlotClassCount };
	constexpr std::size_t SlotSizes[SlotClassCount] = {
		RoundUp8(FMath::Max(FMath::Max(sizeof(FJsonValueNumber), sizeof(FJsonValueBoolean)), sizeof(FJsonValueNull))),
		RoundUp8(sizeof(FJsonValueArray)),
		RoundUp8(FMath::Max(sizeof(FJsonValueString), sizeof(FJsonValueObject))),
	};
	static_assert(alignof(FJsonValueNumber) <= 8 && alignof(FJsonValueString) <= 8 && alignof(FJsonValueArray) <= 8);
	// What the small slot holds ends without any work (see FValueSlab::DestroyObject).
	static_assert(std::is_trivially_destructible_v<double> && std::is_trivially_destructible_v<bool>);
	template <typename T> constexpr ESlotClass SlotClassOf =
		std::is_same_v<T, FJsonValueArray> ? SlotArray
		: (std::is_same_v<T, FJsonValueString> || std::is_same_v<T, FJsonValueObject>) ? SlotLarge : SlotSmall;

	// 1: digit, sign or point; 2: exponent mark; 0: anything else.
	constexpr unsigned char NumberCharClass(char32_t C)
	{
		return ((C >= '0' && C <= '9') || C == '.' || C == '-' || C == '+') ? 1 : ((C == 'e' || C == 'E') ? 2 : 0);
	}

	struct FNumberCharTable
	{
		unsigned char Class[128] = {};
		constexpr FNumberCharTable()
		{
			for (int C = 0; C < 128; ++C) { Class[C] = NumberCharClass(static_cast<char32_t>(C)); }
		}
	};
	constexpr FNumberCharTable NumberChars;

	template <typename Ch>
	unsigned char ClassOf(Ch C)
	{
		const auto U = static_cast<std::make_unsigned_t<Ch>>(C);
		return U < 128 ? NumberChars.Class[U] : 0;
	}

	// RapidJSON's normal-precision conversion is exact when the significand has at most 15
	// digits and there is no exponent part (an exact integer divided by an exact power of ten).
	// Any other number is converted again here with correct rounding.
	//
	// Position is next to the number: RapidJSON works on a local copy of the stream while it
	// reads a number, so the shared position may still be at its first character or already
	// past its last. Either way the number is the run of number characters touching it.
	template <typename Ch>
	double ExactNumber(const Ch* Begin, const Ch* Position, double Fast)
	{
		const Ch* Start = Position;
		if (ClassOf(*Position) == 0)
		{
			while (Start > Begin && ClassOf(Start[-1]) != 0) { --Start; }
		}
		// A run of at most 16 characters without an exponent holds at most 15 digits: integers
		// of up to 19 digits arrive through Int and Uint, so a short one here has a point.
		const Ch* End = Start;
		while (ClassOf(*End) == 1) { ++End; }
		if (ClassOf(*End) == 0 && End - Start <= 16)
		{
			return Fast; // the common case, settled without looking for an exponent
		}
		bool bExponent = false;
		for (unsigned char Class; (Class = ClassOf(*End)) != 0; ++End) { bExponent = bExponent || Class == 2; }
		if (Start == End || (!bExponent && End - Start <= 16))
		{
			return Fast;
		}
		char Stack[64];
		std::string Heap;
		char* Text = Stack;
		const std::size_t Length = static_cast<std::size_t>(End - Start);
		if (Length > sizeof(Stack))
		{
			Heap.resize(Length);
			Text = Heap.data();
		}
		for (std::size_t I = 0; I < Length; ++I) { Text[I] = static_cast<char>(Start[I]); }
		double Exact = Fast;
		const std::from_chars_result R = std::from_chars(Text, Text + Length, Exact);
		return R.ec == std::errc() ? Exact : Fast;
	}

	// A counted reference not yet in a pointer: the elements of the open arrays wait as these
	// and become pointers once, in their array. Kept per thread between documents so a long
	// array does not grow a fresh buffer each time.
	struct FPendingValue
	{
		FJsonValue* Value;
		SharedPointerInternals::FReferenceController* Controller;
	};
	constexpr std::size_t MaxKeptScratch = 512 * 1024;
	thread_local std::vector<FPendingValue> KeptScratch;

	template <typename Ch>
	class TTreeBuilder
	{
	public:
		TSharedPtr<FJsonValue> Root;
		bool bTooDeep = false;
		// The text and the stream's read position, to find a number's characters.
		const Ch* TextBegin = nullptr;
		const Ch* const* ReadPosition = nullptr;

		TTreeBuilder() : Scratch(std::move(KeptScratch)) { Scratch.clear(); }
		TTreeBuilder(const TTreeBuilder&) = delete;
		TTreeBuilder& operator=(const TTreeBuilder&) = delete;
		~TTreeBuilder()
		{
			for (FSlabRow& Row : Slabs)
			{
				for (FValueSlab* Slab : Row)
				{
					if (Slab) { Slab->ReleaseShared(); }
				}
			}
			// Elements of arrays left open by an error.
			for (const FPendingValue& Pending : Scratch) { Pending.Controller->ReleaseShared(); }
			Scratch.clear();
			if (Scratch.capacity() <= MaxKeptScratch) { KeptScratch = std::move(Scratch); }
		}

		bool Null() { return Attach<FJsonValueNull>(0); }
		bool Bool(bool B) { return Attach<FJsonValueBoolean>(0, B); }
		bool Int(int I) { return Attach<FJsonValueNumber>(0, static_cast<double>(I)); }
		bool Uint(unsigned U) { return Attach<FJsonValueNumber>(0, static_cast<double>(U)); }
		bool Int64(int64_t I) { return Attach<FJsonValueNumber>(0, static_cast<double>(I)); }
		bool Uint64(uint64_t U) { return Attach<FJsonValueNumber>(0, static_cast<double>(U)); }
		bool Double(double D) { return Attach<FJsonValueNumber>(0, ExactNumber(TextBegin, *ReadPosition, D)); }
		bool RawNumber(const Ch*, rapidjson::SizeType, bool) { return false; }
		bool String(const Ch* Text, rapidjson::SizeType Length, bool)
		{
			return Attach<FJsonValueString>(0, MakeString<Ch>(Text, Length));
		}
		bool StartObject()
		{
			if (!Push()) { return false; }
			Stack.back().Object = MakeShared<FJsonObject>();
			return true;
		}
		bool Key(const Ch* Text, rapidjson::SizeType Length, bool)
		{
			Stack.back().PendingKey = MakeString<Ch>(Text, Length);
			return true;
		}
		bool EndObject(rapidjson::SizeType)
		{
			TSharedPtr<FJsonObject> Object = std::move(Stack.back().Object);
			const std::size_t Height = Stack.back().Height;
			Stack.pop_back();
			return Attach<FJsonValueObject>(Height, std::move(Object));
		}
		bool StartArray() { return Push(); }
		bool EndArray(rapidjson::SizeType)
		{
			// The elements were gathered on the shared scratch stack; the array gets them in
			// one block of exactly the right size.
			const std::size_t First = Stack.back().ScratchStart;
			const std::size_t Height = Stack.back().Height;
			Stack.pop_back();
			TArray<TSharedPtr<FJsonValue>> Elements;
			Elements.Reserve(static_cast<int32>(Scratch.size() - First));
			for (std::size_t I = First; I < Scratch.size(); ++I)
			{
				Elements.Emplace(SharedPointerInternals::FAdopt{}, Scratch[I].Value, Scratch[I].Controller);
			}
			Scratch.resize(First);
			return Attach<FJsonValueArray>(Height, std::move(Elements));
		}

	private:
		struct FFrame
		{
			TSharedPtr<FJsonObject> Object; // null for an array
			std::size_t ScratchStart = 0;
			std::size_t Height = 1; // one more than the highest element so far
			FString PendingKey;
		};
		using FSlabRow = std::array<FValueSlab*, SlotClassCount>;
		std::vector<FFrame> Stack;
		std::vector<FPendingValue> Scratch;
		std::vector<FSlabRow> Slabs; // by height; the builder holds one reference to each

		bool Push()
		{
			if (static_cast<int32>(Stack.size()) >= FJsonSerializer::MaxDepth)
			{
				bTooDeep = true;
				return false;
			}
			Stack.emplace_back();
			Stack.back().ScratchStart = Scratch.size();
			return true;
		}

		template <typename T, typename... ArgTypes>
		bool Attach(std::size_t Height, ArgTypes&&... Args)
		{
			constexpr ESlotClass Class = SlotClassOf<T>;
			static_assert(sizeof(T) <= SlotSizes[Class]);
			if (Slabs.size() <= Height) { Slabs.resize(Height + 1, FSlabRow{}); }
			FValueSlab*& Slab = Slabs[Height][Class];
			void* Slot = Slab ? Slab->Slot() : nullptr;
			if (!Slot)
			{
				FValueSlab* Fresh = FValueSlab::Create(SlotSizes[Class], Class == SlotSmall);
				if (Slab) { Slab->ReleaseShared(); }
				Slab = Fresh;
				Slot = Slab->Slot();
			}
			T* Value = new (Slot) T(std::forward<ArgTypes>(Args)...);
			Slab->Commit();

			if (Stack.empty())
			{
				Root = TSharedPtr<FJsonValue>(SharedPointerInternals::FAddReference{}, Value, Slab);
				return true;
			}
			FFrame& Top = Stack.back();
			if (Top.Height < Height + 1) { Top.Height = Height + 1; }
			if (Top.Object)
			{
				// A repeated key (in any case) replaces the earlier value.
				Top.Object->Values.Add(Top.PendingKey, TSharedPtr<FJsonValue>(SharedPointerInternals::FAddReference{}, Value, Slab));
			}
			else
			{
				Scratch.push_back(FPendingValue{Value, Slab});
				Slab->AddShared();
			}
			return true;
		}
	};

	constexpr unsigned ParseFlags = rapidjson::kParseDefaultFlags;

	template <typename Encoding, typename ReaderType>
	bool ParseValue(const typename Encoding::Ch* Text, std::size_t Length, ReaderType& Reader, TSharedPtr<FJsonValue>& Out)
	{
		using Ch = typename Encoding::Ch;
		rapidjson::GenericStringStream<Encoding> Stream(Text);
		TTreeBuilder<Ch> Builder;
		Builder.TextBegin = Text;
		Builder.ReadPosition = &Stream.src_;
		rapidjson::GenericReader<Encoding, Encoding> Parser;
		const rapidjson::ParseResult Result = Parser.template Parse<ParseFlags>(Stream, Builder);
		if (Result.IsError())
		{
			FString Message = Builder.bTooDeep ? FString(TEXT("Nesting too deep"))
												: FString(rapidjson::GetParseError_En(Result.Code()));
			Reader.SetErrorMessage(Message + FString::Printf(TEXT(" at offset %d"), static_cast<int32>(Result.Offset())));
			return false;
		}
		// The stream stops at the first NUL; text after one is not JSON.
		if (Stream.Tell() != Length)
		{
			Reader.SetErrorMessage(FString::Printf(TEXT("Unexpected NUL character at offset %d"), static_cast<int32>(Stream.Tell())));
			return false;
		}
		Out = std::move(Builder.Root);
		return Out.IsValid();
	}

	bool ParseAny(const TJsonReader<TCHAR>& ReaderIn, TSharedPtr<FJsonValue>& Out)
	{
		TJsonReader<TCHAR>& Reader = const_cast<TJsonReader<TCHAR>&>(ReaderIn);
		const FString& Text = Reader.GetText();
		return ParseValue<rapidjson::UTF16<char16_t>>(*Text, static_cast<std::size_t>(Text.Len()), Reader, Out);
	}

	// UTF-8 text is decoded first (leniently, like every text file), so both readers give the
	// same strings for the same document, escapes of lone surrogates included.
	bool ParseAny(const TJsonReader<char>& ReaderIn, TSharedPtr<FJsonValue>& Out)
	{
		TJsonReader<char>& Reader = const_cast<TJsonReader<char>&>(ReaderIn);
		const FString Text = FString::FromUTF8(Reader.GetText());
		return ParseValue<rapidjson::UTF16<char16_t>>(*Text, static_cast<std::size_t>(Text.Len()), Reader, Out);
	}

	template <typename ReaderType>
	bool ParseObject(const ReaderType& Reader, TSharedPtr<FJsonObject>& OutObject)
	{
		TSharedPtr<FJsonValue> Value;
		OutObject.Reset();
		if (!ParseAny(Reader, Value)) { return false; }
		if (Value->Type != EJson::Object)
		{
			const_cast<ReaderType&>(Reader).SetErrorMessage(TEXT("The root is not an object"));
			return false;
		}
		OutObject = Value->AsObject();
		return OutObject.IsValid();
	}
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonObject>& OutObject)
{
	return ParseObject(*Reader, OutObject);
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<char>>& Reader, TSharedPtr<FJsonObject>& OutObject)
{
	return ParseObject(*Reader, OutObject);
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonValue>& OutValue)
{
	OutValue.Reset();
	return ParseAny(*Reader, OutValue);
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<char>>& Reader, TSharedPtr<FJsonValue>& OutValue)
{
	OutValue.Reset();
	return ParseAny(*Reader, OutValue);
}

bool FJsonSerializer::Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray)
{
	TSharedPtr<FJsonValue> Value;
	if (!ParseAny(*Reader, Value)) { return false; }
	if (Value->Type != EJson::Array)
	{
		Reader->SetErrorMessage(TEXT("The root is not an array"));
		return false;
	}
	OutArray = Value->AsArray();
	return true;
}
