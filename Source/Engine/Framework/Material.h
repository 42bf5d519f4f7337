#pragma once

// Materials and asset loading.
//
// StaticLoadObject(UMaterialInterface::StaticClass(), nullptr,
//     TEXT("/Game/Materials/M_City.M_City")) maps the object path to the file
// <content dir>/Materials/M_City.vmat and loads it. The path must be
// "/Game/<folders>/<Asset>.<Asset>" (the object name equal to the asset name); the
// result is null when the path has another form, names a folder outside the
// content folder ("..", "." or empty segments, backslashes), the file is missing or
// is not a material file, or the object is not of the requested class. A loaded
// asset is kept, so loading the same file again gives the same object.
//
// A material file is a JSON object; keys it may hold (all optional):
//   "blend": "opaque" | "masked" | "translucent"   (default "opaque")
//   "shading": "lit" | "unlit"                        (default "lit")
//   "two_sided": bool                                 (default false)
//   "roughness": number                               (default 0.8)
//   "base_color": "vertex" | [r, g, b]                (default "vertex": vertex colour RGB)
// Unknown keys are ignored; text that is not a JSON object is not a material.

#include "Engine/Core/Color.h"
#include "Engine/Core/String.h"
#include "Engine/Framework/Object.h"

enum EBlendMode : uint8
{
	BLEND_Opaque,
	BLEND_Masked,
	BLEND_Translucent,
};

enum EMaterialShadingModel : uint8
{
	MSM_Unlit,
	MSM_DefaultLit,
};

enum ELoadFlags : uint32
{
	LOAD_None = 0,
	LOAD_NoWarn = 1u << 5,
	LOAD_Quiet = 1u << 13,
};

class UMaterialInterface : public UObject
{
	DECLARE_VELMORA_CLASS(UMaterialInterface, UObject)
public:
	explicit UMaterialInterface(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	virtual EBlendMode GetBlendMode() const { return BLEND_Opaque; }
	virtual bool IsTwoSided() const { return false; }
	virtual EMaterialShadingModel GetShadingModel() const { return MSM_DefaultLit; }
	// The asset path it was loaded from ("/Game/Materials/M_City.M_City"), or empty.
	const FString& GetAssetPath() const { return AssetPath; }
	void SetAssetPathInternal(const FString& InPath) { AssetPath = InPath; }

private:
	FString AssetPath;
};

class UMaterial : public UMaterialInterface
{
	DECLARE_VELMORA_CLASS(UMaterial, UMaterialInterface)
public:
	explicit UMaterial(const FObjectInitializer& Initializer = FObjectInitializer::Get());

	EBlendMode GetBlendMode() const override { return BlendMode; }
	bool IsTwoSided() const override { return TwoSided; }
	EMaterialShadingModel GetShadingModel() const override { return ShadingModel; }

	// Reads the settings from material file text; false when it is not a JSON object.
	bool LoadFromText(const FString& Text);

	EBlendMode BlendMode = BLEND_Opaque;
	EMaterialShadingModel ShadingModel = MSM_DefaultLit;
	bool TwoSided = false;
	float Roughness = 0.8f;
	bool bUseVertexColor = true;
	FLinearColor BaseColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

	// A plain lit, opaque, vertex-coloured material for primitives without one.
	static UMaterial* GetDefaultMaterial();
};

// The content file an object path names ("/Game/X/Y.Y" -> <content dir>X/Y.vmat);
// empty when the path is not of that form or would leave the content folder.
FString GetAssetFileForObjectPath(const FString& ObjectPath);

UObject* StaticLoadObject(UClass* Class, UObject* InOuter, const TCHAR* Name, const TCHAR* Filename = nullptr,
	uint32 LoadFlags = LOAD_None, void* Sandbox = nullptr, bool bAllowObjectReconciliation = true,
	const void* InstancingContext = nullptr);

template <typename T>
T* LoadObject(UObject* Outer, const TCHAR* Name, const TCHAR* Filename = nullptr, uint32 LoadFlags = LOAD_None)
{
	return Cast<T>(StaticLoadObject(T::StaticClass(), Outer, Name, Filename, LoadFlags));
}

// Forgets every loaded asset (tests that change the content folder).
void ResetLoadedAssetsForTests();
