#pragma once

// Modules. The game module registers itself at process start with
//
//     IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, Velmora, "Velmora");
//
// which makes a static registrar in that file: the module "Velmora" becomes the
// primary game module, "Velmora" the project and build target name. The game
// module is linked whole into the program, so the registrar is never dropped.
// Nothing of the module's own logic runs at registration; StartupModule runs when
// the module manager loads the module (FEngineLoop does it at start-up).

#include "Engine/Core/Array.h"
#include "Engine/Core/String.h"

#include <memory>

class IModuleInterface
{
public:
	virtual ~IModuleInterface() = default;
	virtual void StartupModule() {}
	virtual void ShutdownModule() {}
	virtual bool IsGameModule() const { return false; }
};

// The engine's default module implementation: no start-up or shut-down logic.
class FDefaultModuleImpl : public IModuleInterface
{
};

class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};

class FModuleManager
{
public:
	using FModuleFactory = std::unique_ptr<IModuleInterface> (*)();

	static FModuleManager& Get();

	// Called by the registrars at static-initialisation time.
	void RegisterModule(const FString& ModuleName, FModuleFactory Factory, bool bPrimaryGameModule,
		const FString& GameName);

	bool IsModuleRegistered(const FString& ModuleName) const;
	bool IsModuleLoaded(const FString& ModuleName) const;
	// Creates the module (once) and runs StartupModule. Null when not registered.
	IModuleInterface* LoadModule(const FString& ModuleName);
	IModuleInterface* GetModule(const FString& ModuleName) const;
	// Loads every registered module in registration order.
	void LoadAllModules();
	// ShutdownModule on every loaded module, newest first, then releases them.
	void UnloadAllModules();

	TArray<FString> GetRegisteredModuleNames() const;
	// Empty when no primary game module was registered.
	const FString& GetPrimaryGameModuleName() const { return PrimaryModuleName; }
	// The project name handed over by the primary game module ("Velmora").
	const FString& GetProjectName() const { return ProjectName; }
	// The build target name (the program's own name; the same as the project here).
	const FString& GetBuildTargetName() const { return ProjectName; }

private:
	struct FEntry
	{
		FString Name;
		FModuleFactory Factory = nullptr;
		std::unique_ptr<IModuleInterface> Instance;
	};
	TArray<std::shared_ptr<FEntry>> Modules;
	FString PrimaryModuleName;
	FString ProjectName;
};

namespace Velmora::Private
{
	struct FModuleRegistrar
	{
		FModuleRegistrar(const TCHAR* ModuleName, FModuleManager::FModuleFactory Factory, bool bPrimary,
			const TCHAR* GameName)
		{
			FModuleManager::Get().RegisterModule(FString(ModuleName), Factory, bPrimary, FString(GameName));
		}
	};
}

#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	static ::Velmora::Private::FModuleRegistrar VELMORA_MODULE_REGISTRAR_##ModuleName(TEXT(#ModuleName), \
		[]() -> std::unique_ptr<IModuleInterface> { return std::make_unique<ModuleImplClass>(); }, false, TEXT(""))

#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)

#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName) \
	static ::Velmora::Private::FModuleRegistrar VELMORA_MODULE_REGISTRAR_##ModuleName(TEXT(#ModuleName), \
		[]() -> std::unique_ptr<IModuleInterface> { return std::make_unique<ModuleImplClass>(); }, true, TEXT(GameName))
