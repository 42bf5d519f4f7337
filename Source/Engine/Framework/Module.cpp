/*
 * Keeps the list of registered modules and creates, starts, shuts down and releases them.
 * Registration stores only a name and a factory; LoadModule later calls the factory and then
 * StartupModule. The entries stay after UnloadAllModules, so a module can be loaded again and then
 * gets a new instance.
 */
#include "Engine/Framework/Module.h"

#include "Engine/Core/Log.h"

FModuleManager& FModuleManager::Get()
{
	// Created on first use, so registrars in other source files can call it during static
	// initialisation in whatever order they run.
	static auto* Manager = new FModuleManager();
	return *Manager;
}

void FModuleManager::RegisterModule(const FString& ModuleName, FModuleFactory Factory, bool bPrimaryGameModule,
	const FString& GameName)
{
	for (const std::shared_ptr<FEntry>& Entry : Modules)
	{
		if (Entry->Name == ModuleName)
		{
			return; // one registration per name; the first wins
		}
	}
	auto Entry = std::make_shared<FEntry>();
	Entry->Name = ModuleName;
	Entry->Factory = Factory;
	Modules.Add(Entry);
	if (bPrimaryGameModule && PrimaryModuleName.IsEmpty())
	{
		PrimaryModuleName = ModuleName;
		ProjectName = GameName.IsEmpty() ? ModuleName : GameName;
	}
}

bool FModuleManager::IsModuleRegistered(const FString& ModuleName) const
{
	for (const std::shared_ptr<FEntry>& Entry : Modules)
	{
		if (Entry->Name == ModuleName)
		{
			return true;
		}
	}
	return false;
}

bool FModuleManager::IsModuleLoaded(const FString& ModuleName) const
{
	return GetModule(ModuleName) != nullptr;
}

IModuleInterface* FModuleManager::LoadModule(const FString& ModuleName)
{
	for (const std::shared_ptr<FEntry>& Entry : Modules)
	{
		if (Entry->Name == ModuleName)
		{
			if (!Entry->Instance && Entry->Factory)
			{
				// The instance is stored before StartupModule runs, so a LoadModule call for the
				// same name from inside it returns this instance and does not start it twice.
				Entry->Instance = Entry->Factory();
				if (Entry->Instance)
				{
					Entry->Instance->StartupModule();
				}
			}
			return Entry->Instance.get();
		}
	}
	return nullptr;
}

IModuleInterface* FModuleManager::GetModule(const FString& ModuleName) const
{
	for (const std::shared_ptr<FEntry>& Entry : Modules)
	{
		if (Entry->Name == ModuleName)
		{
			return Entry->Instance.get();
		}
	}
	return nullptr;
}

void FModuleManager::LoadAllModules()
{
	for (const std::shared_ptr<FEntry>& Entry : Modules)
	{
		LoadModule(Entry->Name);
	}
}

void FModuleManager::UnloadAllModules()
{
	// Goes by registration order reversed, even if the modules were loaded in another order.
	for (int32 I = Modules.Num() - 1; I >= 0; --I)
	{
		if (Modules[I]->Instance)
		{
			Modules[I]->Instance->ShutdownModule();
			Modules[I]->Instance.reset();
		}
	}
}

TArray<FString> FModuleManager::GetRegisteredModuleNames() const
{
	TArray<FString> Names;
	for (const std::shared_ptr<FEntry>& Entry : Modules)
	{
		Names.Add(Entry->Name);
	}
	return Names;
}
