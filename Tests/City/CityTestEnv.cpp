/*
 * Gives a test its own project folder, an empty command line, a log capture and a world, and
 * clears up after it. Tile and text files go under the folder's Content directory and must be
 * written before the model loads them. The other methods then read back the meshes and log lines
 * that the load produced. The project path and the command line belong to the whole process, so
 * two environments must not overlap.
 */
#include "City/CityTestEnv.h"

#include "Engine/Core/CommandLine.h"
#include "Engine/Core/Log.h"
#include "Engine/Core/Paths.h"
#include "Engine/Framework/Material.h"
#include "Engine/Framework/World.h"
#include "Engine/Framework/Components/InstancedStaticMeshComponent.h"
#include "Engine/Framework/Components/ProceduralMeshComponent.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace CityTest
{
	struct FCityTestEnv::FImpl
	{
		std::filesystem::path Root;
		bool bTemporary = true;
		UWorld* World = nullptr;
		std::unique_ptr<FLogCapture> Capture;
		FString SavedCommandLine;
	};

	namespace
	{
		// The process id keeps parallel test runs apart, and the counter does so for environments
		// within one run. Ids can recur, so anything left under the same name is deleted first.
		std::filesystem::path NewTempRoot()
		{
			static std::atomic<int> Counter{0};
			const std::filesystem::path Base = std::filesystem::temp_directory_path() / "VelmoraCityTests";
			const std::filesystem::path Root =
				Base / (std::to_string(::getpid()) + "_" + std::to_string(Counter.fetch_add(1)));
			std::filesystem::remove_all(Root);
			std::filesystem::create_directories(Root / "Content" / "City");
			std::filesystem::create_directories(Root / "Content" / "Materials");
			return Root;
		}
	}

	FCityTestEnv::FCityTestEnv() : FCityTestEnv(std::string())
	{
	}

	FCityTestEnv::FCityTestEnv(const std::string& ProjectDir) : Impl(std::make_unique<FImpl>())
	{
		// A given project directory is used as it is and is kept afterwards; only a temporary one
		// is deleted.
		Impl->bTemporary = ProjectDir.empty();
		if (Impl->bTemporary)
		{
			Impl->Root = NewTempRoot();
			// Needs Root to be set, as ContentPath builds on it.
			WriteText("Materials/M_City.vmat", R"({"blend":"opaque","shading":"lit","base_color":"vertex"})");
		}
		else
		{
			Impl->Root = ProjectDir;
		}
		FPaths::SetProjectDirOverride(FString(Impl->Root.string() + "/"));
		// Assets loaded under the previous project path must not carry over into this test.
		ResetLoadedAssetsForTests();
		Impl->SavedCommandLine = FString(FCommandLine::Get());
		FCommandLine::Set(TEXT(""));
		Impl->Capture = std::make_unique<FLogCapture>(true);
		Impl->World = UWorld::CreateWorld();
	}

	FCityTestEnv::~FCityTestEnv()
	{
		// The world goes first, while the log capture and the project path are still in place.
		Impl->World->DestroyWorld();
		Impl->Capture.reset();
		FCommandLine::Set(*Impl->SavedCommandLine);
		FPaths::SetProjectDirOverride(FString());
		ResetLoadedAssetsForTests();
		if (Impl->bTemporary)
		{
			// The overload with an error code does not throw when a file cannot be removed, which
			// matters in a destructor.
			std::error_code Ignored;
			std::filesystem::remove_all(Impl->Root, Ignored);
		}
	}

	std::string FCityTestEnv::ContentPath(const std::string& Relative) const
	{
		return (Impl->Root / "Content" / Relative).string();
	}

	void FCityTestEnv::WriteTile(const std::string& Relative, const FTileFile& File) const
	{
		File.Write(ContentPath(Relative));
	}

	void FCityTestEnv::WriteText(const std::string& Relative, const std::string& Text) const
	{
		const std::filesystem::path Path = ContentPath(Relative);
		std::filesystem::create_directories(Path.parent_path());
		// Truncating lets a test replace a tile written earlier, for example with broken text.
		std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
		Out << Text;
	}

	void FCityTestEnv::RemoveMaterial() const
	{
		std::filesystem::remove(ContentPath("Materials/M_City.vmat"));
		// A material already loaded would otherwise still be found without its file.
		ResetLoadedAssetsForTests();
	}

	ACityModel* FCityTestEnv::SpawnModel()
	{
		return Impl->World->SpawnActor<ACityModel>();
	}

	// Keeps the order of the inner objects, which tests use to pick out the tile.
	std::vector<UProceduralMeshComponent*> FCityTestEnv::ProceduralMeshes(ACityModel* Model) const
	{
		std::vector<UProceduralMeshComponent*> Out;
		for (UObject* Inner : Model->GetInnerObjects())
		{
			if (UProceduralMeshComponent* Mesh = Cast<UProceduralMeshComponent>(Inner))
			{
				Out.push_back(Mesh);
			}
		}
		return Out;
	}

	std::vector<UInstancedStaticMeshComponent*> FCityTestEnv::InstancedMeshes(ACityModel* Model) const
	{
		std::vector<UInstancedStaticMeshComponent*> Out;
		for (UObject* Inner : Model->GetInnerObjects())
		{
			if (UInstancedStaticMeshComponent* Mesh = Cast<UInstancedStaticMeshComponent>(Inner))
			{
				Out.push_back(Mesh);
			}
		}
		return Out;
	}

	int FCityTestEnv::TileCount(ACityModel* Model) const
	{
		int Count = 0;
		for (UProceduralMeshComponent* Mesh : ProceduralMeshes(Model))
		{
			// Adds 1 for each mesh that is none of the three special ones. Where one of those is
			// null, it matches no mesh and the count still holds.
			Count += Mesh != Model->Car && Mesh != Model->Guide && Mesh != Model->GetLamps();
		}
		return Count;
	}

	// Returns only Display lines of LogTemp, in captured order, since construction or the last
	// ClearLog.
	std::vector<std::string> FCityTestEnv::DisplayLines() const
	{
		std::vector<std::string> Out;
		for (const FLogLine& Line : Impl->Capture->GetLines())
		{
			if (Line.Verbosity == ELogVerbosity::Display && Line.Category.Equals(TEXT("LogTemp")))
			{
				Out.push_back(Line.Message.ToUTF8());
			}
		}
		return Out;
	}

	void FCityTestEnv::ClearLog()
	{
		Impl->Capture->Clear();
	}

	void FCityTestEnv::SetCommandLine(const std::string& Line)
	{
		FCommandLine::Set(*FString(Line));
	}
}
