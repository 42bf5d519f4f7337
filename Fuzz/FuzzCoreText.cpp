// Outside text through the core readers: JSON (as decoded text and as UTF-8 bytes, which
// must agree), settings files and UTF-8 decoding. Nothing may crash, and the two JSON
// readers must accept the same documents and read the same numbers.

#include "Engine/Core/Config.h"
#include "Engine/Core/Json.h"
#include "Engine/Core/String.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
	// Walks a tree through every accessor, so a broken value shows up under the sanitizers.
	double Walk(const TSharedPtr<FJsonValue>& Value, int Depth)
	{
		if (!Value.IsValid() || Depth > 600) { return 0.0; }
		double Sum = Value->AsNumber() + static_cast<double>(Value->AsString().Len()) + (Value->AsBool() ? 1.0 : 0.0);
		int32 I = 0;
		Value->TryGetNumber(I);
		for (const TSharedPtr<FJsonValue>& Element : Value->AsArray()) { Sum += Walk(Element, Depth + 1); }
		if (const TSharedPtr<FJsonObject>& Object = Value->AsObject())
		{
			for (const auto& Pair : Object->Values) { Sum += Walk(Pair.Value, Depth + 1); }
		}
		return Sum;
	}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
	const FString Text = FString::FromUTF8(Bytes);

	TSharedPtr<FJsonValue> FromText, FromBytes;
	const bool bText = FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), FromText);
	const bool bBytes = FJsonSerializer::Deserialize(TJsonReaderFactory<char>::Create(Bytes), FromBytes);
	const double A = bText ? Walk(FromText, 0) : 0.0;
	const double B = bBytes ? Walk(FromBytes, 0) : 0.0;
	if (bText != bBytes || (A == A && B == B && A != B))
	{
		std::abort();
	}

	FConfigFile Ini;
	if (Ini.ParseText(Text))
	{
		// What was read writes back to text that reads the same way.
		FConfigFile Again;
		if (!Again.ParseText(Ini.ToText()) || Again.ToText().GetStdString() != Ini.ToText().GetStdString())
		{
			std::abort();
		}
	}

	if (Text.ToUTF8().size() > 3 * static_cast<std::size_t>(Text.Len()))
	{
		std::abort();
	}
	return 0;
}
