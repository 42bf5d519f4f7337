/*
 * Loads materials from JSON files and keeps one object per file. StaticLoadObject turns an object
 * path into a file name, looks that up in the table of loaded assets, and on a miss reads the
 * file, fills a new UMaterial and stores it. The table holds plain pointers that can outlast their
 * objects, so an entry is checked with IsValid before it is used.
 */
#include "Engine/Framework/Material.h"

#include "Engine/Core/FileHelper.h"
#include "Engine/Core/Json.h"
#include "Engine/Core/Paths.h"

#include <unordered_map>

IMPLEMENT_VELMORA_CLASS(UMaterialInterface, "/Script/Engine", "MaterialInterface")
IMPLEMENT_VELMORA_CLASS(UMaterial, "/Script/Engine", "Material")

namespace
{
	// Loaded assets by file path.
	std::unordered_map<std::u16string, UMaterial*>& LoadedAssets()
	{
		static auto* Map = new std::unordered_map<std::u16string, UMaterial*>();
		return *Map;
	}

	bool IsSafeSegment(const FString& Segment)
	{
		// A dot is refused anywhere, so "M.City" fails just as ".." does. The caller has already
		// split on '/', so no slash arrives here.
		if (Segment.IsEmpty() || Segment == TEXT(".") || Segment == TEXT(".."))
		{
			return false;
		}
		for (TCHAR C : Segment)
		{
			if (C < 0x20 || C == u'\\' || C == u':' || C == u'.')
			{
				return false;
			}
		}
		return true;
	}
}

UMaterialInterface::UMaterialInterface(const FObjectInitializer& Initializer) : UObject(Initializer)
{
}

UMaterial::UMaterial(const FObjectInitializer& Initializer) : UMaterialInterface(Initializer)
{
}

// Only keys that are present change a field, so a second load on one object keeps what the new
// text leaves out. A blend string not known here gives opaque.
bool UMaterial::LoadFromText(const FString& Text)
{
	TSharedPtr<FJsonObject> Root;
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Text), Root) || !Root.IsValid())
	{
		return false;
	}
	FString Blend;
	if (Root->TryGetStringField(TEXT("blend"), Blend))
	{
		if (Blend == TEXT("masked"))
		{
			BlendMode = BLEND_Masked;
		}
		else if (Blend == TEXT("translucent"))
		{
			BlendMode = BLEND_Translucent;
		}
		else
		{
			BlendMode = BLEND_Opaque;
		}
	}
	FString Shading;
	if (Root->TryGetStringField(TEXT("shading"), Shading))
	{
		ShadingModel = Shading == TEXT("unlit") ? MSM_Unlit : MSM_DefaultLit;
	}
	Root->TryGetBoolField(TEXT("two_sided"), TwoSided);
	double RoughnessValue = 0.0;
	if (Root->TryGetNumberField(TEXT("roughness"), RoughnessValue))
	{
		Roughness = static_cast<float>(RoughnessValue);
	}
	const TArray<TSharedPtr<FJsonValue>>* Colour = nullptr;
	FString ColourSource;
	// Any string but "vertex" turns vertex colour off and leaves BaseColor alone. An array needs
	// three entries; a shorter one changes nothing, and entries after the third are ignored.
	if (Root->TryGetStringField(TEXT("base_color"), ColourSource))
	{
		bUseVertexColor = ColourSource == TEXT("vertex");
	}
	else if (Root->TryGetArrayField(TEXT("base_color"), Colour) && Colour->Num() >= 3)
	{
		bUseVertexColor = false;
		BaseColor = FLinearColor(static_cast<float>((*Colour)[0]->AsNumber()),
			static_cast<float>((*Colour)[1]->AsNumber()), static_cast<float>((*Colour)[2]->AsNumber()), 1.0f);
	}
	return true;
}

UMaterial* UMaterial::GetDefaultMaterial()
{
	static UMaterial* Material = NewObject<UMaterial>(nullptr, FName(TEXT("DefaultMaterial")));
	return Material;
}

FString GetAssetFileForObjectPath(const FString& ObjectPath)
{
	static const FString Prefix(TEXT("/Game/"));
	if (!ObjectPath.StartsWith(Prefix, ESearchCase::CaseSensitive))
	{
		return FString();
	}
	FString Rest = ObjectPath.RightChop(Prefix.Len());
	FString PackagePart = Rest;
	FString ObjectName;
	int32 Dot = INDEX_NONE;
	// "Materials/M_City.M_City" splits at the last dot into "Materials/M_City" and "M_City". A
	// path without a dot skips the object name check below.
	if (Rest.FindLastChar(u'.', Dot))
	{
		PackagePart = Rest.Left(Dot);
		ObjectName = Rest.RightChop(Dot + 1);
	}
	TArray<FString> Segments;
	// Split by '/' keeping empty segments, so "a//b" is refused.
	{
		FString Current;
		for (TCHAR C : PackagePart)
		{
			if (C == u'/')
			{
				Segments.Add(Current);
				Current.Reset();
			}
			else
			{
				Current += C;
			}
		}
		// Adds the part after the last slash, so Segments has at least one entry and Last() below
		// is valid.
		Segments.Add(Current);
	}
	for (const FString& Segment : Segments)
	{
		if (!IsSafeSegment(Segment))
		{
			return FString();
		}
	}
	const FString& AssetName = Segments.Last();
	if (Dot != INDEX_NONE && !ObjectName.Equals(AssetName, ESearchCase::CaseSensitive))
	{
		return FString();
	}
	return FPaths::ProjectContentDir() + PackagePart + TEXT(".vmat");
}

UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename, uint32 LoadFlags,
	void* Sandbox, bool bAllowObjectReconciliation, const void* InstancingContext)
{
	(void)InOuter;
	(void)LoadFlags;
	(void)Sandbox;
	(void)bAllowObjectReconciliation;
	(void)InstancingContext;
	if (Class == nullptr || Name == nullptr)
	{
		return nullptr;
	}
	// Only material assets exist in this program's content.
	if (!UMaterial::StaticClass()->IsChildOf(Class) && !Class->IsChildOf(UMaterial::StaticClass()))
	{
		return nullptr;
	}
	const FString ObjectPath(Name);
	// A given Filename is used as it stands; the object path is then only recorded on the
	// material.
	const FString File = Filename ? FString(Filename) : GetAssetFileForObjectPath(ObjectPath);
	if (File.IsEmpty())
	{
		return nullptr;
	}
	auto& Assets = LoadedAssets();
	const auto Found = Assets.find(File.GetStdString());
	if (Found != Assets.end() && IsValid(Found->second))
	{
		return Found->second->IsA(Class) ? Found->second : nullptr;
	}
	FString Text;
	if (!FFileHelper::LoadFileToString(Text, *File))
	{
		return nullptr;
	}
	UMaterial* Material = NewObject<UMaterial>(nullptr, FName(FPaths::GetBaseFilename(File)));
	if (!Material->LoadFromText(Text))
	{
		// Nothing was stored yet, so a later call reads the file again.
		Material->ConditionalBeginDestroy();
		return nullptr;
	}
	Material->SetAssetPathInternal(ObjectPath);
	Assets[File.GetStdString()] = Material;
	// A request for a subclass of UMaterial gets this far but gives null, as the object is a plain
	// UMaterial; it stays stored for other requests.
	return Material->IsA(Class) ? Material : nullptr;
}

void ResetLoadedAssetsForTests()
{
	LoadedAssets().clear();
}
