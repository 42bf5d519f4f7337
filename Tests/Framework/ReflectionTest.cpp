// The registry of reflected types, native functions called by name, dynamic
// delegates, object ownership, and module registration.

#include "Support/TestWorld.h"

#include <gtest/gtest.h>

// Declares a small set of reflected types and registers them with macros, then checks what can be
// done with them through the registry alone. The camera is the centre: its functions are called by
// name, with typed arguments, a raw parameter block or a line of text, and FocusLandmark passes a
// place on to the bound listeners. The counters and last-value fields record what really ran, so a
// refused call can be told from a successful one. Modules register themselves before main and are
// started by the harness, which the last test counts. Tests that create a world by hand also
// destroy it, and that ends the objects inside it.
USTRUCT()
struct FReflectionTestPlace
{
	GENERATED_BODY()
	DECLARE_VELMORA_STRUCT(FReflectionTestPlace)

	UPROPERTY(BlueprintReadOnly)
	FString Label;
	// Has to stay directly behind Label: a test expects its offset to be exactly sizeof(FString).
	UPROPERTY(BlueprintReadOnly)
	float ViewWidth = 12000.0f;
};
// Package and name are joined with a dot to form the lookup path,
// /Script/FrameworkTests.ReflectionTestPlace. The registered name leaves out the F, and the class
// registrations below leave out their prefix letter too.
IMPLEMENT_VELMORA_STRUCT(FReflectionTestPlace, "/Script/FrameworkTests", "ReflectionTestPlace")
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FReflectionTestPlace, Label, CPF_BlueprintReadOnly)
IMPLEMENT_VELMORA_STRUCT_PROPERTY(FReflectionTestPlace, ViewWidth, CPF_BlueprintReadOnly)

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnReflectionTestPlace, const FReflectionTestPlace&, Place);
IMPLEMENT_VELMORA_DELEGATE_SIGNATURE(FOnReflectionTestPlace, "/Script/FrameworkTests",
	"OnReflectionTestPlace__DelegateSignature", TEXT("Place"))

UCLASS()
class AReflectionTestCamera : public APawn
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AReflectionTestCamera, APawn)
public:
	UFUNCTION(BlueprintCallable)
	void FocusLandmark(int32 Index)
	{
		// Stored before the broadcast, so a listener that looks at the camera already sees the new
		// index.
		Focused = Index;
		FReflectionTestPlace Place;
		Place.Label = FString::FromInt(Index);
		// Listeners run inside this call and get a reference to a local, so whatever they want to
		// keep must be copied, as HandlePlace does with the label.
		OnPlaceSelected.Broadcast(Place);
	}
	UFUNCTION(BlueprintCallable)
	void Overview() { ++Overviews; }
	// Takes three different types, so one text command exercises the reading of a quoted string, a
	// flag and a number. Its registration below is enough to make it callable by name.
	void Named(const FString& Text, bool bFlag, double Value)
	{
		LastText = Text;
		bLastFlag = bFlag;
		LastValue = Value;
	}
	// Has a return value, to show that a text command may call such a function; the caller learns
	// only that the call was made.
	int32 Twice(int32 Value) { return Value * 2; }

	UPROPERTY(BlueprintAssignable)
	FOnReflectionTestPlace OnPlaceSelected;
	int32 Focused = -1;
	int32 Overviews = 0;
	FString LastText;
	bool bLastFlag = false;
	double LastValue = 0.0;
};
// In the function registrations below, the parameter names are listed in declaration order and can
// be read back through GetParams.
IMPLEMENT_VELMORA_CLASS(AReflectionTestCamera, "/Script/FrameworkTests", "ReflectionTestCamera")
IMPLEMENT_VELMORA_FUNCTION(AReflectionTestCamera, FocusLandmark, TEXT("Index"))
IMPLEMENT_VELMORA_FUNCTION(AReflectionTestCamera, Overview)
IMPLEMENT_VELMORA_FUNCTION(AReflectionTestCamera, Named, TEXT("Text"), TEXT("bFlag"), TEXT("Value"))
IMPLEMENT_VELMORA_FUNCTION(AReflectionTestCamera, Twice, TEXT("Value"))
IMPLEMENT_VELMORA_PROPERTY(AReflectionTestCamera, OnPlaceSelected, CPF_BlueprintAssignable)

UCLASS()
class UReflectionTestListener : public UObject
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(UReflectionTestListener, UObject)
public:
	void HandlePlace(const FReflectionTestPlace& Place) { Seen.Add(Place.Label); }
	TArray<FString> Seen;
};
IMPLEMENT_VELMORA_CLASS(UReflectionTestListener, "/Script/FrameworkTests", "ReflectionTestListener")

UCLASS()
class AReflectionTestGameMode : public AGameModeBase
{
	GENERATED_BODY()
	DECLARE_VELMORA_CLASS(AReflectionTestGameMode, AGameModeBase)
};
IMPLEMENT_VELMORA_CLASS(AReflectionTestGameMode, "/Script/FrameworkTests", "ReflectionTestGameMode")

namespace
{
	// Lives outside the module, so the count carries on when the module is unloaded and started
	// again.
	int32 GModuleStartups = 0;
	class FReflectionTestModule : public FDefaultModuleImpl
	{
	public:
		void StartupModule() override { ++GModuleStartups; }
	};
}
// Registers the module under the second name while static objects are set up; StartupModule does
// not run until a harness starts.
IMPLEMENT_MODULE(FReflectionTestModule, FrameworkTestsModule);
IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, FrameworkTestGame, "FrameworkTestProject");

TEST(ReflectionTest, RegistryFindsRegisteredNames)
{
	struct FCase
	{
		const char16_t* Path;
		bool bFound;
	};
	// Classes, structures and delegate signatures share one set of paths. A lookup needs the full
	// package and name: the bare name, another package or a prefixed name finds nothing.
	const FCase Cases[] = {
		{u"/Script/FrameworkTests.ReflectionTestCamera", true},
		{u"/script/frameworktests.reflectiontestcamera", true}, // names ignore letter case
		{u"/Script/FrameworkTests.ReflectionTestPlace", true},
		{u"/Script/FrameworkTests.OnReflectionTestPlace__DelegateSignature", true},
		{u"/Script/Engine.Actor", true},
		{u"/Script/Engine.GameModeBase", true},
		{u"/Script/Engine.PlayerController", true},
		{u"/Script/FrameworkTests.AReflectionTestCamera", false}, // no prefix letter
		{u"ReflectionTestCamera", false},
		{u"/Script/Other.ReflectionTestCamera", false},
		{u"", false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FReflectionRegistry::Get().FindField(FString(Case.Path)) != nullptr, Case.bFound)
			<< FString(Case.Path).ToUTF8();
	}
	EXPECT_EQ(FindClassByPath(TEXT("/Script/FrameworkTests.ReflectionTestCamera")),
		AReflectionTestCamera::StaticClass());
	// The path is registered, but the class lookup also checks the kind of type.
	EXPECT_EQ(FindClassByPath(TEXT("/Script/FrameworkTests.ReflectionTestPlace")), nullptr) << "a structure";
	EXPECT_EQ(FindStructByPath(TEXT("/Script/FrameworkTests.ReflectionTestPlace")),
		FReflectionTestPlace::StaticStruct());
	UFunction* Signature =
		FindDelegateSignatureByPath(TEXT("/Script/FrameworkTests.OnReflectionTestPlace__DelegateSignature"));
	ASSERT_NE(Signature, nullptr);
	EXPECT_TRUE(Signature->HasAnyFunctionFlags(FUNC_MulticastDelegate));
	ASSERT_EQ(Signature->NumParms(), 1);
	EXPECT_TRUE(Signature->GetParams()[0].Name.Equals(TEXT("Place")));
	// The type name gives the general kind of the parameter, not the name of the structure.
	EXPECT_TRUE(Signature->GetParams()[0].TypeName.Equals(TEXT("Struct")));

	const TArray<UField*> Package = FReflectionRegistry::Get().GetPackageContents(TEXT("/Script/FrameworkTests"));
	EXPECT_TRUE(Package.Contains(AReflectionTestCamera::StaticClass()));
	EXPECT_FALSE(Package.Contains(AActor::StaticClass()));
}

TEST(ReflectionTest, ClassesChainsFlagsAndProperties)
{
	UClass* Camera = AReflectionTestCamera::StaticClass();
	EXPECT_EQ(Camera->GetName(), FString(TEXT("ReflectionTestCamera")));
	EXPECT_EQ(Camera->GetPathName(), FString(TEXT("/Script/FrameworkTests.ReflectionTestCamera")));
	EXPECT_EQ(Camera->GetSuperClass(), APawn::StaticClass());
	EXPECT_TRUE(Camera->IsChildOf(AActor::StaticClass()));
	EXPECT_FALSE(AActor::StaticClass()->IsChildOf(Camera));

	// Configuration names and inheritable flags pass down from the engine bases.
	EXPECT_TRUE(Camera->GetConfigName().Equals(TEXT("Game")));
	// The actor class says Engine while the camera, which derives from it through APawn, says
	// Game: the setting nearest to the class wins.
	EXPECT_TRUE(AActor::StaticClass()->GetConfigName().Equals(TEXT("Engine")));
	UClass* GameMode = AReflectionTestGameMode::StaticClass();
	EXPECT_TRUE(GameMode->GetConfigName().Equals(TEXT("Game")));
	EXPECT_TRUE(GameMode->HasAnyClassFlags(CLASS_Transient));
	EXPECT_TRUE(GameMode->HasAnyClassFlags(CLASS_NotPlaceable));
	// The flag comes in on the game mode's branch, so a pawn must not have it.
	EXPECT_FALSE(Camera->HasAnyClassFlags(CLASS_Transient));
	EXPECT_TRUE(AActor::StaticClass()->IsChildOf(UObject::StaticClass()));

	const FProperty* Assignable = Camera->FindPropertyByName(TEXT("OnPlaceSelected"));
	ASSERT_NE(Assignable, nullptr);
	EXPECT_TRUE(Assignable->HasAnyPropertyFlags(CPF_BlueprintAssignable));
	const FProperty* Label = FReflectionTestPlace::StaticStruct()->FindPropertyByName(TEXT("Label"));
	ASSERT_NE(Label, nullptr);
	EXPECT_TRUE(Label->HasAnyPropertyFlags(CPF_BlueprintReadOnly));
	const FProperty* Width = FReflectionTestPlace::StaticStruct()->FindPropertyByName(TEXT("ViewWidth"));
	ASSERT_NE(Width, nullptr);
	EXPECT_EQ(Width->Offset, static_cast<int32>(sizeof(FString)));
	EXPECT_TRUE(Width->TypeName.Equals(TEXT("float")));

	// Class objects carry factories.
	TSubclassOf<APawn> PawnClass = Camera;
	EXPECT_EQ(PawnClass.Get(), Camera);
	TSubclassOf<AHUD> NotAHUD = Camera;
	EXPECT_EQ(NotAHUD.Get(), nullptr) << "a class outside the restriction is refused";
	EXPECT_TRUE(UPrimitiveComponent::StaticClass()->IsAbstract() == false);
}

TEST(ReflectionTest, NativeFunctionsAreCalledByNameWithTheirArguments)
{
	UWorld* World = UWorld::CreateWorld();
	AReflectionTestCamera* Camera = World->SpawnActor<AReflectionTestCamera>();
	ASSERT_NE(Camera, nullptr);

	UFunction* Focus = Camera->FindFunction(TEXT("FocusLandmark"));
	ASSERT_NE(Focus, nullptr);
	ASSERT_EQ(Focus->NumParms(), 1);
	EXPECT_TRUE(Focus->GetParams()[0].Name.Equals(TEXT("Index")));
	EXPECT_TRUE(Focus->GetParams()[0].TypeName.Equals(TEXT("int32")));
	EXPECT_TRUE(Focus->HasAnyFunctionFlags(FUNC_Native));
	EXPECT_TRUE(Focus->HasAnyFunctionFlags(FUNC_Final));

	// The script entry reads its int32 from the parameter block.
	struct
	{
		// Must match the parameters of FocusLandmark in type and order, because ProcessEvent
		// receives a bare pointer and cannot check the layout.
		int32 Index;
	} Parms{7};
	Camera->ProcessEvent(Focus, &Parms);
	EXPECT_EQ(Camera->Focused, 7);

	// Argument types must match the parameters exactly and are not converted, which is why the
	// int32 is spelled out and the 3.5 below is refused.
	EXPECT_TRUE(CallFunctionByName(Camera, TEXT("FocusLandmark"), int32(3)));
	EXPECT_EQ(Camera->Focused, 3);
	EXPECT_TRUE(CallFunctionByName(Camera, TEXT("Overview")));
	EXPECT_EQ(Camera->Overviews, 1);
	EXPECT_FALSE(CallFunctionByName(Camera, TEXT("FocusLandmark"), 3.5)) << "a double is not an int32";
	EXPECT_FALSE(CallFunctionByName(Camera, TEXT("FocusLandmark"))) << "missing argument";
	EXPECT_FALSE(CallFunctionByName(Camera, TEXT("NoSuchFunction"), int32(1)));
	EXPECT_EQ(Camera->Focused, 3);

	struct FCommandCase
	{
		const char16_t* Command;
		bool bCalled;
	};
	// A command needs exactly as many arguments as the function has parameters, and each must be
	// readable in full as its type. So 1.5 is not cut to 1, 3000000000 is refused for exceeding
	// the int32 maximum of 2147483647, and quotes keep two words together as one argument.
	const FCommandCase Commands[] = {
		{u"FocusLandmark 11", true},
		{u"focuslandmark -1", true},
		{u"FocusLandmark", false},
		{u"FocusLandmark 2 3", false},
		{u"FocusLandmark two", false},
		{u"FocusLandmark 3000000000", false},
		{u"FocusLandmark 1.5", false},
		{u"Named \"two words\" yes 2.5", true},
		{u"Named text maybe 2.5", false},
		{u"Twice 4", true},
		{u"", false},
	};
	for (const FCommandCase& Case : Commands)
	{
		// The cast relies on TCHAR and char16_t both being 16-bit units.
		EXPECT_EQ(Camera->CallFunctionByNameWithArguments(reinterpret_cast<const TCHAR*>(Case.Command)),
			Case.bCalled)
			<< FString(Case.Command).ToUTF8();
	}
	// Left by the second command. The refused ones after it changed nothing; "FocusLandmark 2 3",
	// for example, did not run with the 2.
	EXPECT_EQ(Camera->Focused, -1);
	EXPECT_TRUE(Camera->LastText.Equals(TEXT("two words")));
	EXPECT_TRUE(Camera->bLastFlag);
	EXPECT_EQ(Camera->LastValue, 2.5);

	// A function of one class is not run on an object of another.
	UReflectionTestListener* Other = NewObject<UReflectionTestListener>();
	// Running it here would treat the listener's memory as a camera, so the call has to do
	// nothing.
	Other->ProcessEvent(Focus, &Parms);
	EXPECT_EQ(Camera->Focused, -1);
	World->DestroyWorld();
}

TEST(ReflectionTest, DynamicMulticastBroadcast)
{
	UWorld* World = UWorld::CreateWorld();
	AReflectionTestCamera* Camera = World->SpawnActor<AReflectionTestCamera>();
	Camera->FocusLandmark(1); // nothing bound: nothing happens

	// The world is the outer of both listeners, so they end with it.
	UReflectionTestListener* First = NewObject<UReflectionTestListener>(World);
	UReflectionTestListener* Second = NewObject<UReflectionTestListener>(World);
	Camera->OnPlaceSelected.AddDynamic(First, &UReflectionTestListener::HandlePlace);
	Camera->OnPlaceSelected.AddDynamic(First, &UReflectionTestListener::HandlePlace);
	Camera->OnPlaceSelected.AddDynamic(Second, &UReflectionTestListener::HandlePlace);
	// Three additions give two bindings, because object and function together identify one.
	EXPECT_EQ(Camera->OnPlaceSelected.NumBindings(), 2) << "the same object and function bind once";
	Camera->FocusLandmark(4);
	// One entry, although First was added twice, and nothing from the broadcast made before it was
	// bound.
	EXPECT_EQ(First->Seen, TArray<FString>({TEXT("4")}));
	EXPECT_EQ(Second->Seen, TArray<FString>({TEXT("4")}));

	// A destroyed listener is skipped.
	Second->ConditionalBeginDestroy();
	Camera->FocusLandmark(5);
	EXPECT_EQ(First->Seen.Num(), 2);
	// Down from 2 without any explicit removal of the destroyed listener.
	EXPECT_EQ(Camera->OnPlaceSelected.NumBindings(), 1);

	Camera->OnPlaceSelected.RemoveDynamic(First, &UReflectionTestListener::HandlePlace);
	EXPECT_FALSE(Camera->OnPlaceSelected.IsBound());

	// A binding added during a broadcast runs from the next one.
	int32 Calls = 0;
	// Captures locals by reference, which is sound because the last broadcast happens while they
	// are in scope.
	Camera->OnPlaceSelected.AddLambda([&](const FReflectionTestPlace&)
		{
			++Calls;
			Camera->OnPlaceSelected.AddLambda([&](const FReflectionTestPlace&) { Calls += 10; });
		});
	Camera->FocusLandmark(6);
	// A broadcast that walked the growing list would also run the new binding and give 11.
	EXPECT_EQ(Calls, 1);
	World->DestroyWorld();
}

TEST(ReflectionTest, ObjectsBelongToTheirOuters)
{
	UWorld* World = UWorld::CreateWorld();
	AReflectionTestCamera* Camera = World->SpawnActor<AReflectionTestCamera>();
	USceneComponent* Part = NewObject<USceneComponent>(Camera, FName(TEXT("Part")));
	UStaticMesh* Mesh = NewObject<UStaticMesh>(Camera, NAME_None, RF_Transient);
	EXPECT_EQ(Part->GetOuter(), Camera);
	EXPECT_EQ(Part->GetOwner(), Camera);
	EXPECT_EQ(Part->GetWorld(), World);
	EXPECT_TRUE(Mesh->HasAnyFlags(RF_Transient));
	// Naming the actor as outer was enough to list the component; no further call was made.
	EXPECT_TRUE(Camera->GetComponents().Contains(Part));
	EXPECT_TRUE(Part->GetPathName().EndsWith(TEXT(".Part")));
	// Taken while the objects exist: after DestroyWorld the raw pointers must not be used, but
	// weak ones can still be asked.
	TWeakObjectPtr<USceneComponent> WeakPart(Part);
	TWeakObjectPtr<UStaticMesh> WeakMesh(Mesh);
	TWeakObjectPtr<AReflectionTestCamera> WeakCamera(Camera);
	World->DestroyWorld();
	EXPECT_FALSE(WeakPart.IsValid());
	EXPECT_FALSE(WeakMesh.IsValid());
	// Destroying the world reached the actor and, through it, both the component and the mesh it
	// was outer of.
	EXPECT_FALSE(WeakCamera.IsValid());

	EXPECT_EQ(NewObject<UPrimitiveComponent>(nullptr, UObject::StaticClass()), nullptr) << "not a subclass";
	EXPECT_EQ(Cast<AActor>(static_cast<UObject*>(nullptr)), nullptr);
	// Held as a plain UObject pointer, so the casts below have to go by the object's actual class.
	UObject* AsObject = NewObject<UReflectionTestListener>();
	EXPECT_EQ(Cast<AActor>(AsObject), nullptr);
	EXPECT_NE(Cast<UReflectionTestListener>(AsObject), nullptr);
}

TEST(ReflectionTest, ModulesRegisterAtStartAndLoadWithTheLoop)
{
	EXPECT_TRUE(FModuleManager::Get().IsModuleRegistered(TEXT("FrameworkTestsModule")));
	// The primary game module was registered before main ran, with its project name.
	EXPECT_TRUE(FModuleManager::Get().GetPrimaryGameModuleName().Equals(TEXT("FrameworkTestGame")));
	EXPECT_TRUE(FModuleManager::Get().GetProjectName().Equals(TEXT("FrameworkTestProject")));
	EXPECT_TRUE(FModuleManager::Get().GetBuildTargetName().Equals(TEXT("FrameworkTestProject")));
	// Earlier tests in the same process may have started the module already, so the check compares
	// with this count and not with zero.
	const int32 Before = GModuleStartups;
	{
		FTestWorld Test;
		ASSERT_TRUE(Test.Start());
		EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(TEXT("FrameworkTestsModule")));
		EXPECT_EQ(GModuleStartups, Before + 1);
	}
	// The harness left its scope just above, which unloaded the module; it stays registered, so
	// the next harness can load it again.
	EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(TEXT("FrameworkTestsModule")));
	{
		FTestWorld Test;
		ASSERT_TRUE(Test.Start());
		IModuleInterface* Game = FModuleManager::Get().GetModule(TEXT("FrameworkTestGame"));
		ASSERT_NE(Game, nullptr);
		EXPECT_TRUE(Game->IsGameModule());
	}
	// A second registration of the same name is ignored.
	FModuleManager::Get().RegisterModule(TEXT("FrameworkTestsModule"), nullptr, true, TEXT("Other"));
	// The repeated registration names another project, so a changed project name would show that
	// it had been accepted.
	EXPECT_NE(FModuleManager::Get().GetProjectName(), FString(TEXT("Other")));
}
