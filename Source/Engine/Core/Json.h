#pragma once

// JSON trees read with RapidJSON's SAX parser.
//
// Access rules:
//  - TryGet...Field / TryGet... return true only when the field is present and of that kind
//    (for int32: a number that rounds, half away from zero, into the int32 range); otherwise
//    the output is left untouched.
//  - Get...Field / As... give 0, "", false, an empty array or an invalid object when the field
//    is absent or of another kind, and never fail or log. A string is never read as a number
//    (and a number never as a string).
//  - All numbers are doubles.
//  - Keys compare without regard to ASCII case; a repeated key keeps the last value.
//  - Deserialize into an object fails on a syntax error and when the root is not an object.
//    Nesting deeper than FJsonSerializer::MaxDepth fails too.
//
// A tree is for the thread that read it: its shared pointers count without atomics, and its
// storage goes back to per-thread caches when freed (value blocks up to 32 MB a thread, short
// element arrays without limit), ready for the next document.

#include "Engine/Core/Array.h"
#include "Engine/Core/Map.h"
#include "Engine/Core/SharedPtr.h"
#include "Engine/Core/String.h"

#include <cstddef>
#include <new>
#include <string_view>

enum class EJson
{
	None,
	Null,
	String,
	Number,
	Boolean,
	Array,
	Object
};

class FJsonObject;
class FJsonValue;

namespace JsonDetail
{
	// Element blocks of up to MaxPooledElementBytes come from per-thread free lists carved
	// from large chunks and are kept for reuse when freed: a big document has hundreds of
	// thousands of short arrays, and the general allocator's work for each was a large part
	// of reading one. The chunks are never given back to the system.
	constexpr std::size_t MaxPooledElementBytes = 128;
	void* AllocateElements(std::size_t Bytes);
	void FreeElements(void* Block, std::size_t Bytes) noexcept;

	template <typename T>
	struct TElementAllocator
	{
		using value_type = T;
		TElementAllocator() = default;
		template <typename U>
		TElementAllocator(const TElementAllocator<U>&) noexcept {}
		T* allocate(std::size_t Count)
		{
			if (Count > std::size_t(-1) / sizeof(T)) { throw std::bad_array_new_length(); }
			return static_cast<T*>(AllocateElements(Count * sizeof(T)));
		}
		void deallocate(T* Block, std::size_t Count) noexcept { FreeElements(Block, Count * sizeof(T)); }
		friend bool operator==(const TElementAllocator&, const TElementAllocator&) { return true; }
		friend bool operator!=(const TElementAllocator&, const TElementAllocator&) { return false; }
	};
}

template <>
struct TArrayAllocatorFor<TSharedPtr<FJsonValue>>
{
	using Type = JsonDetail::TElementAllocator<TSharedPtr<FJsonValue>>;
};

class FJsonValue
{
public:
	EJson Type = EJson::None;

	virtual ~FJsonValue() = default;

	double AsNumber() const { double V = 0.0; TryGetNumber(V); return V; }
	FString AsString() const { FString V; TryGetString(V); return V; }
	bool AsBool() const { bool V = false; TryGetBool(V); return V; }
	const TArray<TSharedPtr<FJsonValue>>& AsArray() const;
	const TSharedPtr<FJsonObject>& AsObject() const;
	bool IsNull() const { return Type == EJson::Null || Type == EJson::None; }

	virtual bool TryGetNumber(double& Out) const { (void)Out; return false; }
	bool TryGetNumber(float& Out) const;
	bool TryGetNumber(int32& Out) const;
	bool TryGetNumber(int64& Out) const;
	bool TryGetNumber(uint32& Out) const;
	bool TryGetNumber(uint8& Out) const;
	virtual bool TryGetString(FString& Out) const { (void)Out; return false; }
	virtual bool TryGetBool(bool& Out) const { (void)Out; return false; }
	virtual bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& Out) const { (void)Out; return false; }
	virtual bool TryGetObject(const TSharedPtr<FJsonObject>*& Out) const { (void)Out; return false; }

protected:
	FJsonValue() = default;
};

class FJsonValueNumber final : public FJsonValue
{
public:
	explicit FJsonValueNumber(double InValue) : Value(InValue) { Type = EJson::Number; }
	bool TryGetNumber(double& Out) const override { Out = Value; return true; }

private:
	double Value;
};

class FJsonValueString final : public FJsonValue
{
public:
	explicit FJsonValueString(FString InValue) : Value(std::move(InValue)) { Type = EJson::String; }
	bool TryGetString(FString& Out) const override { Out = Value; return true; }
	const FString& GetValue() const { return Value; }

private:
	FString Value;
};

class FJsonValueBoolean final : public FJsonValue
{
public:
	explicit FJsonValueBoolean(bool InValue) : Value(InValue) { Type = EJson::Boolean; }
	bool TryGetBool(bool& Out) const override { Out = Value; return true; }

private:
	bool Value;
};

class FJsonValueNull final : public FJsonValue
{
public:
	FJsonValueNull() { Type = EJson::Null; }
};

class FJsonValueArray final : public FJsonValue
{
public:
	explicit FJsonValueArray(TArray<TSharedPtr<FJsonValue>> InValue) : Value(std::move(InValue)) { Type = EJson::Array; }
	bool TryGetArray(const TArray<TSharedPtr<FJsonValue>>*& Out) const override { Out = &Value; return true; }
	TArray<TSharedPtr<FJsonValue>>& GetMutable() { return Value; }

private:
	TArray<TSharedPtr<FJsonValue>> Value;
};

class FJsonValueObject final : public FJsonValue
{
public:
	explicit FJsonValueObject(TSharedPtr<FJsonObject> InValue) : Value(std::move(InValue)) { Type = EJson::Object; }
	bool TryGetObject(const TSharedPtr<FJsonObject>*& Out) const override { Out = &Value; return Value.IsValid(); }

private:
	TSharedPtr<FJsonObject> Value;
};

class FJsonObject
{
public:
	// Fields by name (ASCII case ignored).
	TMap<FString, TSharedPtr<FJsonValue>> Values;

	// The field's value, or an invalid pointer.
	TSharedPtr<FJsonValue> TryGetField(const FString& FieldName) const;
	bool HasField(const FString& FieldName) const { return Values.Contains(FieldName); }
	bool HasTypedField(EJson Type, const FString& FieldName) const;
	template <EJson Type>
	bool HasTypedField(const FString& FieldName) const { return HasTypedField(Type, FieldName); }

	double GetNumberField(const FString& FieldName) const;
	int32 GetIntegerField(const FString& FieldName) const;
	FString GetStringField(const FString& FieldName) const;
	bool GetBoolField(const FString& FieldName) const;
	const TArray<TSharedPtr<FJsonValue>>& GetArrayField(const FString& FieldName) const;
	const TSharedPtr<FJsonObject>& GetObjectField(const FString& FieldName) const;

	bool TryGetNumberField(const FString& FieldName, double& Out) const;
	bool TryGetNumberField(const FString& FieldName, float& Out) const;
	bool TryGetNumberField(const FString& FieldName, int32& Out) const;
	bool TryGetNumberField(const FString& FieldName, int64& Out) const;
	bool TryGetNumberField(const FString& FieldName, uint32& Out) const;
	bool TryGetStringField(const FString& FieldName, FString& Out) const;
	bool TryGetBoolField(const FString& FieldName, bool& Out) const;
	bool TryGetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>*& Out) const;
	bool TryGetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>*& Out) const;
	// Every element must be a string; otherwise false and Out untouched.
	bool TryGetStringArrayField(const FString& FieldName, TArray<FString>& Out) const;

	void SetField(const FString& FieldName, const TSharedPtr<FJsonValue>& Value) { Values.Add(FieldName, Value); }
	void SetNumberField(const FString& FieldName, double Value);
	void SetStringField(const FString& FieldName, const FString& Value);
	void SetBoolField(const FString& FieldName, bool Value);
	void SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Value);
	void SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& Value);
	void RemoveField(const FString& FieldName) { Values.Remove(FieldName); }
};

// A reader holds the text to parse. TJsonReader<TCHAR> parses UTF-16 text (an FString);
// TJsonReader<char> takes UTF-8 bytes and decodes them leniently first (invalid sequences
// become U+FFFD), so it reads exactly what the TCHAR reader reads from the decoded text.
template <typename CharType = TCHAR>
class TJsonReader;

template <>
class TJsonReader<TCHAR>
{
public:
	explicit TJsonReader(FString InText) : Text(std::move(InText)) {}
	const FString& GetText() const { return Text; }
	const FString& GetErrorMessage() const { return ErrorMessage; }
	void SetErrorMessage(FString Message) { ErrorMessage = std::move(Message); }

private:
	FString Text;
	FString ErrorMessage;
};

template <>
class TJsonReader<char>
{
public:
	explicit TJsonReader(std::string InText) : Text(std::move(InText)) {}
	const std::string& GetText() const { return Text; }
	const FString& GetErrorMessage() const { return ErrorMessage; }
	void SetErrorMessage(FString Message) { ErrorMessage = std::move(Message); }

private:
	std::string Text;
	FString ErrorMessage;
};

template <typename CharType = TCHAR>
struct TJsonReaderFactory;

template <>
struct TJsonReaderFactory<TCHAR>
{
	static TSharedRef<TJsonReader<TCHAR>> Create(const FString& Text) { return MakeShared<TJsonReader<TCHAR>>(Text); }
	static TSharedRef<TJsonReader<TCHAR>> Create(FString&& Text) { return MakeShared<TJsonReader<TCHAR>>(std::move(Text)); }
};

template <>
struct TJsonReaderFactory<char>
{
	static TSharedRef<TJsonReader<char>> Create(std::string_view Utf8)
	{
		return MakeShared<TJsonReader<char>>(std::string(Utf8));
	}
};

struct FJsonSerializer
{
	static constexpr int32 MaxDepth = 512;

	// The root must be an object. On failure OutObject is reset and the reader holds a message.
	static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonObject>& OutObject);
	static bool Deserialize(const TSharedRef<TJsonReader<char>>& Reader, TSharedPtr<FJsonObject>& OutObject);
	// Any root value.
	static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TSharedPtr<FJsonValue>& OutValue);
	static bool Deserialize(const TSharedRef<TJsonReader<char>>& Reader, TSharedPtr<FJsonValue>& OutValue);
	// The root must be an array.
	static bool Deserialize(const TSharedRef<TJsonReader<TCHAR>>& Reader, TArray<TSharedPtr<FJsonValue>>& OutArray);
};
