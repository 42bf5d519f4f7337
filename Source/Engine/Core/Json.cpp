#include "Engine/Core/Json.h"

#include <cmath>
#include <memory>
#include <vector>

#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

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
	Values.Add(FieldName, TSharedPtr<FJsonValue>(std::make_shared<FJsonValueNumber>(Value)));
}

void FJsonObject::SetStringField(const FString& FieldName, const FString& Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(std::make_shared<FJsonValueString>(Value)));
}

void FJsonObject::SetBoolField(const FString& FieldName, bool Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(std::make_shared<FJsonValueBoolean>(Value)));
}

void FJsonObject::SetArrayField(const FString& FieldName, const TArray<TSharedPtr<FJsonValue>>& Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(std::make_shared<FJsonValueArray>(Value)));
}

void FJsonObject::SetObjectField(const FString& FieldName, const TSharedPtr<FJsonObject>& Value)
{
	Values.Add(FieldName, TSharedPtr<FJsonValue>(std::make_shared<FJsonValueObject>(Value)));
}

// ---------------------------------------------------------------------------
// Parsing: RapidJSON's iterative SAX reader (constant stack, whatever the nesting) feeding a
// builder with an explicit stack of open containers.

namespace
{
	template <typename Ch>
	FString MakeString(const Ch* Text, rapidjson::SizeType Length);

	template <>
	FString MakeString<char16_t>(const char16_t* Text, rapidjson::SizeType Length)
	{
		return FString(std::u16string(Text, Length));
	}

	template <>
	FString MakeString<char>(const char* Text, rapidjson::SizeType Length)
	{
		return FString::FromUTF8(Text, static_cast<int32>(Length));
	}

	template <typename Ch>
	class TTreeBuilder
	{
	public:
		TSharedPtr<FJsonValue> Root;
		bool bTooDeep = false;

		bool Null() { return Attach(std::make_shared<FJsonValueNull>()); }
		bool Bool(bool B) { return Attach(std::make_shared<FJsonValueBoolean>(B)); }
		bool Int(int I) { return Number(static_cast<double>(I)); }
		bool Uint(unsigned U) { return Number(static_cast<double>(U)); }
		bool Int64(int64_t I) { return Number(static_cast<double>(I)); }
		bool Uint64(uint64_t U) { return Number(static_cast<double>(U)); }
		bool Double(double D) { return Number(D); }
		bool RawNumber(const Ch*, rapidjson::SizeType, bool) { return false; }
		bool String(const Ch* Text, rapidjson::SizeType Length, bool)
		{
			return Attach(std::make_shared<FJsonValueString>(MakeString<Ch>(Text, Length)));
		}
		bool StartObject()
		{
			if (!Push()) { return false; }
			Stack.back().Object = std::make_shared<FJsonObject>();
			return true;
		}
		bool Key(const Ch* Text, rapidjson::SizeType Length, bool)
		{
			Stack.back().PendingKey = MakeString<Ch>(Text, Length);
			return true;
		}
		bool EndObject(rapidjson::SizeType)
		{
			std::shared_ptr<FJsonObject> Object = std::move(Stack.back().Object);
			Stack.pop_back();
			return Attach(std::make_shared<FJsonValueObject>(TSharedPtr<FJsonObject>(std::move(Object))));
		}
		bool StartArray()
		{
			return Push();
		}
		bool EndArray(rapidjson::SizeType)
		{
			TArray<TSharedPtr<FJsonValue>> Elements = std::move(Stack.back().Elements);
			Stack.pop_back();
			return Attach(std::make_shared<FJsonValueArray>(std::move(Elements)));
		}

	private:
		struct FFrame
		{
			std::shared_ptr<FJsonObject> Object; // null for an array
			TArray<TSharedPtr<FJsonValue>> Elements;
			FString PendingKey;
		};
		std::vector<FFrame> Stack;

		bool Push()
		{
			if (static_cast<int32>(Stack.size()) >= FJsonSerializer::MaxDepth)
			{
				bTooDeep = true;
				return false;
			}
			Stack.emplace_back();
			return true;
		}

		bool Number(double D) { return Attach(std::make_shared<FJsonValueNumber>(D)); }

		template <typename T>
		bool Attach(std::shared_ptr<T>&& Value)
		{
			TSharedPtr<FJsonValue> V(std::shared_ptr<FJsonValue>(std::move(Value)));
			if (Stack.empty())
			{
				Root = std::move(V);
			}
			else if (Stack.back().Object)
			{
				// A repeated key (in any case) replaces the earlier value.
				Stack.back().Object->Values.Add(Stack.back().PendingKey, std::move(V));
			}
			else
			{
				Stack.back().Elements.Add(std::move(V));
			}
			return true;
		}
	};

	constexpr unsigned ParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

	template <typename Encoding, typename ReaderType>
	bool ParseValue(const typename Encoding::Ch* Text, std::size_t Length, ReaderType& Reader, TSharedPtr<FJsonValue>& Out)
	{
		using Ch = typename Encoding::Ch;
		rapidjson::GenericStringStream<Encoding> Stream(Text);
		TTreeBuilder<Ch> Builder;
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

	bool ParseAny(const TJsonReader<char>& ReaderIn, TSharedPtr<FJsonValue>& Out)
	{
		TJsonReader<char>& Reader = const_cast<TJsonReader<char>&>(ReaderIn);
		const std::string& Text = Reader.GetText();
		return ParseValue<rapidjson::UTF8<char>>(Text.c_str(), Text.size(), Reader, Out);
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
