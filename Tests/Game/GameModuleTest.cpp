// The game module as the engine and scripts find it: the primary module, the
// registered names in "/Script/Velmora", the game mode's classes, and the two
// script-callable camera functions.

#include "CameraTestRig.h"

#include "Engine/Framework/Module.h"

#include <gtest/gtest.h>

using CameraTest::FCameraRig;

// A module can be registered without being the primary one, so both are checked. EXPECT rather
// than ASSERT lets each wrong name show in the same run.
TEST(GameModule, IsThePrimaryGameModuleNamedVelmora)
{
	FModuleManager& Modules = FModuleManager::Get();
	EXPECT_TRUE(Modules.IsModuleRegistered(FString(TEXT("Velmora"))));
	EXPECT_EQ(Modules.GetPrimaryGameModuleName(), FString(TEXT("Velmora")));
	EXPECT_EQ(Modules.GetProjectName(), FString(TEXT("Velmora")));
	EXPECT_EQ(Modules.GetBuildTargetName(), FString(TEXT("Velmora")));
}

// Compares each path lookup with the pointer from the C++ type, so a different object registered
// under the right name fails too. The paths drop the C++ prefix letter: FCityLandmark is found as
// CityLandmark.
TEST(GameModule, RegistersEveryReflectedTypeUnderItsName)
{
	EXPECT_EQ(FindClassByPath(TEXT("/Script/Velmora.VelmoraGameMode")), AVelmoraGameMode::StaticClass());
	EXPECT_EQ(FindClassByPath(TEXT("/Script/Velmora.CityCamera")), ACityCamera::StaticClass());
	EXPECT_EQ(FindClassByPath(TEXT("/Script/Velmora.CityHUD")), ACityHUD::StaticClass());
	EXPECT_EQ(FindClassByPath(TEXT("/Script/Velmora.CityModel")), ACityModel::StaticClass());
	EXPECT_EQ(FindStructByPath(TEXT("/Script/Velmora.CityLandmark")), FCityLandmark::StaticStruct());

	// The signature is found under the delegate's name plus the suffix __DelegateSignature. The
	// null and count checks are ASSERTs because the lines after them dereference the pointer and
	// read parameter 0.
	UFunction* Signature = FindDelegateSignatureByPath(TEXT("/Script/Velmora.OnPlaceSelected__DelegateSignature"));
	ASSERT_NE(Signature, nullptr);
	ASSERT_EQ(Signature->NumParms(), 1);
	EXPECT_EQ(Signature->GetParams()[0].Name, FString(TEXT("Place")));

	// Inherited flags: the game mode and the interface are transient and not placeable.
	EXPECT_TRUE(AVelmoraGameMode::StaticClass()->HasAnyClassFlags(CLASS_Transient));
	EXPECT_TRUE(AVelmoraGameMode::StaticClass()->HasAnyClassFlags(CLASS_NotPlaceable));
	EXPECT_TRUE(ACityHUD::StaticClass()->HasAnyClassFlags(CLASS_NotPlaceable));
	EXPECT_EQ(ACityCamera::StaticClass()->GetConfigName(), FString(TEXT("Game")));

	const UClass* Camera = ACityCamera::StaticClass();
	const FProperty* Place = Camera->FindPropertyByName(FName(TEXT("OnPlaceSelected")));
	const FProperty* City = Camera->FindPropertyByName(FName(TEXT("City")));
	const FProperty* Lens = Camera->FindPropertyByName(FName(TEXT("Lens")));
	// Stops here when a lookup fails, since the flag checks below dereference all three pointers.
	ASSERT_TRUE(Place && City && Lens);
	EXPECT_TRUE(Place->HasAnyPropertyFlags(CPF_BlueprintAssignable));
	EXPECT_TRUE(City->HasAnyPropertyFlags(CPF_Transient));
	// HasAll wants every bit of the mask set, where HasAny would accept a single one.
	EXPECT_TRUE(Lens->HasAllPropertyFlags(CPF_VisibleAnywhere));

	for (const TCHAR* Name : {TEXT("FocusLandmark"), TEXT("Overview")})
	{
		const UFunction* Function = Camera->FindFunctionByName(FName(Name));
		ASSERT_NE(Function, nullptr) << FString(Name).ToUTF8();
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_Native));
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_Final));
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable));
	}
}

// The game mode is given only as a path string, so the pawn and HUD classes have to come from the
// mode that the name resolves to.
TEST(GameModule, GameModeByNameSpawnsTheCameraAndTheInterface)
{
	FTestWorld::FOptions Options;
	Options.GameModeName = TEXT("/Script/Velmora.VelmoraGameMode");
	FTestWorld World(Options);
	ASSERT_TRUE(World.Start());
	EXPECT_NE(World.GetPawn<ACityCamera>(), nullptr);
	EXPECT_NE(World.GetHUD<ACityHUD>(), nullptr);
	// The camera is the pawn's root, so the view follows the pawn.
	ACityCamera* Camera = World.GetPawn<ACityCamera>();
	// Asserted although the pawn was checked above: that EXPECT lets the test go on after a
	// failure, and the next lines dereference the camera.
	ASSERT_NE(Camera, nullptr);
	EXPECT_EQ(Camera->GetRootComponent(), Camera->GetLens());
	EXPECT_EQ(Camera->GetLens()->GetFName(), FName(TEXT("MapCamera")));
}

TEST(GameModule, ScriptCallsReachFocusLandmarkAndOverview)
{
	FCameraRig Rig;
	ASSERT_TRUE(Rig.Start());
	Rig.LoadHandMadeCity(100000.0, 150000.0);
	Rig.AddLandmark(TEXT("way/1"), FVector(1000.0, 2000.0, 0.0));
	Rig.AddLandmark(TEXT("way/2"), FVector(-3000.0, 4000.0, 0.0));
	int32 Broadcasts = 0;
	Rig.Camera->OnPlaceSelected.AddLambda([&Broadcasts](const FCityLandmark&) { ++Broadcasts; });

	// Indices follow the order of adding, so 1 is way/2. The first call passes a typed int32, the
	// second a text line whose argument has to be parsed; going from 1 to 0 shows that each call
	// took effect.
	EXPECT_TRUE(CallFunctionByName(Rig.Camera, FName(TEXT("FocusLandmark")), int32(1)));
	EXPECT_EQ(Rig.Camera->FocusedLandmark, 1);
	EXPECT_TRUE(Rig.Camera->CallFunctionByNameWithArguments(TEXT("FocusLandmark 0")));
	EXPECT_EQ(Rig.Camera->FocusedLandmark, 0);
	EXPECT_EQ(Broadcasts, 2);

	EXPECT_TRUE(CallFunctionByName(Rig.Camera, FName(TEXT("Overview"))));
	EXPECT_EQ(Rig.Camera->FocusedLandmark, -1);
}
