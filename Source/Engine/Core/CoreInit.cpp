/*
 * Brings the core services up and takes them down again. A failed folder or log step lowers Init's
 * result without stopping the steps after it.
 */
#include "Engine/Core/CoreInit.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Config.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"

bool FCoreInit::Init(int argc, const char* const* argv, const FOptions& Options)
{
	FCommandLine::Set(*FCommandLine::BuildFromArgv(argc, argv));
	bool bOk = true;
	// The call stands left of &&, so it runs even when bOk is already false.
	bOk = FPaths::MakeDirectoryTree(FPaths::UserConfigDir()) && bOk;
	bOk = FPaths::MakeDirectoryTree(FPaths::UserLogDir()) && bOk;
	if (Options.bOpenLogFile)
	{
		bOk = FLog::OpenFile(FPaths::LogFilePath()) && bOk;
	}
	GGameUserSettingsIni = FPaths::GameUserSettingsIniPath();
	if (Options.bLoadConfig && !GConfig)
	{
		GConfig = new FConfigCacheIni();
		GConfig->LoadFile(GGameUserSettingsIni);
	}
	return bOk;
}

void FCoreInit::Shutdown()
{
	if (GConfig)
	{
		GConfig->Flush(false);
		delete GConfig;
		GConfig = nullptr;
	}
	FLog::CloseFile();
}
