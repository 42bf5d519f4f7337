// The game module "Velmora": linked statically into the program, with the
// engine's default module implementation and no logic of its own, and the
// reflection records of the camera pawn, the game mode, the interface and the
// place-selected delegate in the script package "/Script/Velmora". (The city
// model and the landmark structure register themselves next to their code.)
#include "Engine/Framework/Module.h"
#include "Engine/Framework/Object.h"
#include "Engine/Framework/Delegate.h"
#include "Velmora/Camera/CityCamera.h"
#include "Velmora/Interface/CityHUD.h"

IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, Velmora, "Velmora");

IMPLEMENT_VELMORA_DELEGATE_SIGNATURE(FOnPlaceSelected, "/Script/Velmora", "OnPlaceSelected__DelegateSignature", TEXT("Place"))

// Flags and configuration names come from the engine base classes.
IMPLEMENT_VELMORA_CLASS(AVelmoraGameMode, "/Script/Velmora", "VelmoraGameMode")

IMPLEMENT_VELMORA_CLASS(ACityCamera, "/Script/Velmora", "CityCamera")
IMPLEMENT_VELMORA_PROPERTY(ACityCamera, OnPlaceSelected, CPF_BlueprintAssignable)
IMPLEMENT_VELMORA_PROPERTY(ACityCamera, City, CPF_Transient)
IMPLEMENT_VELMORA_PROPERTY(ACityCamera, Lens, CPF_VisibleAnywhere)
IMPLEMENT_VELMORA_FUNCTION(ACityCamera, FocusLandmark, TEXT("Index"))
IMPLEMENT_VELMORA_FUNCTION(ACityCamera, Overview)

IMPLEMENT_VELMORA_CLASS(ACityHUD, "/Script/Velmora", "CityHUD")
