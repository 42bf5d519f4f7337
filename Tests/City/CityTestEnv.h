// A throw-away project folder for one test: Content/ with the city material and
// an empty City/ folder, the program's content folder pointed at it, a headless
// world to spawn the city model in, and the log lines written meanwhile.
#pragma once

#include "City/TileFileWriter.h"
#include "Velmora/City/CityModel.h"

#include <memory>
#include <string>
#include <vector>

class UProceduralMeshComponent;
class UInstancedStaticMeshComponent;

namespace CityTest
{
	class FCityTestEnv
	{
	public:
		FCityTestEnv();
		// Uses an existing project folder (holding Content/) instead of a temporary one.
		explicit FCityTestEnv(const std::string& ProjectDir);
		~FCityTestEnv();
		FCityTestEnv(const FCityTestEnv&) = delete;
		FCityTestEnv& operator=(const FCityTestEnv&) = delete;

		// Absolute path of a file below the temporary Content/ folder.
		std::string ContentPath(const std::string& Relative) const;
		void WriteTile(const std::string& Relative, const FTileFile& File) const;
		void WriteText(const std::string& Relative, const std::string& Text) const;
		void RemoveMaterial() const;

		// A new city model actor in the test world.
		ACityModel* SpawnModel();

		// The model's components of one class, in creation order (Car, Guide and
		// Lamps included for procedural meshes).
		std::vector<UProceduralMeshComponent*> ProceduralMeshes(ACityModel* Model) const;
		std::vector<UInstancedStaticMeshComponent*> InstancedMeshes(ACityModel* Model) const;
		// The procedural meshes that are tiles (not Car, Guide or Lamps).
		int TileCount(ACityModel* Model) const;

		// "LogTemp" Display lines written since the environment started (or since ClearLog).
		std::vector<std::string> DisplayLines() const;
		void ClearLog();

		// Replaces the process command line for the rest of the test.
		void SetCommandLine(const std::string& Line);

	private:
		struct FImpl;
		std::unique_ptr<FImpl> Impl;
	};
}
