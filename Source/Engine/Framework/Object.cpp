/*
 * Implements the object system: type descriptions, a registry that finds them by path, and the
 * life of objects. ConstructObject puts an initializer on a per-thread stack and runs the class's
 * factory; the UObject constructor takes its class, outer, name and flags from that initializer,
 * enters itself in the table of live objects and joins its outer's list of inners. An outer owns
 * its inners and deletes them with itself. IsValid and weak pointers consult the live table, so
 * they can judge a pointer without reading freed memory. Functions are called by name through
 * ProcessEvent, with arguments in a raw parameter block.
 */
#include "Engine/Framework/Object.h"

#include "Engine/Core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace Velmora::Private
{
	void RegisterEngineClasses();
}

namespace
{
	// Objects alive now, with their serial numbers. Never destroyed, so objects that
	// outlive static destruction (the transient package's) can still unregister.
	std::unordered_map<const UObject*, uint32>& LiveObjects()
	{
		static auto* Map = new std::unordered_map<const UObject*, uint32>();
		return *Map;
	}

	// Initializers of the objects now being constructed on this thread, innermost last. It is a
	// stack because a constructor may create further objects before it returns.
	std::vector<FObjectInitializer*>& InitializerStack()
	{
		static thread_local std::vector<FObjectInitializer*> Stack;
		return Stack;
	}

	uint32 GObjectSerial = 0;

	std::unordered_map<const UClass*, int32>& NameCounters()
	{
		static auto* Map = new std::unordered_map<const UClass*, int32>();
		return *Map;
	}
}

// ---------------------------------------------------------------------------
// Reflection entries

FString UField::GetPathName() const
{
	// Package "/Script/Engine" and name "Material" give "/Script/Engine.Material", the key that
	// registry lookups compare.
	return Package + TEXT(".") + Name;
}

bool UStruct::IsChildOf(const UStruct* Other) const
{
	if (Other == nullptr)
	{
		return false;
	}
	// The walk starts at this type itself, so a type counts as a child of itself.
	for (const UStruct* S = this; S != nullptr; S = S->SuperStruct)
	{
		if (S == Other)
		{
			return true;
		}
	}
	return false;
}

const FProperty* UStruct::FindPropertyByName(FName PropertyName) const
{
	// The most derived type is searched first, so its property hides one of the same name in a
	// base. The result points into that type's own array, not to a copy.
	for (const UStruct* S = this; S != nullptr; S = S->SuperStruct)
	{
		for (const FProperty& P : S->Properties)
		{
			if (FName(P.Name) == PropertyName)
			{
				return &P;
			}
		}
	}
	return nullptr;
}

UFunction::UFunction(FString InPackage, FString InName, uint32 InFlags, FNativeFuncPtr InFunc,
	TArray<FProperty> InParams, int32 InParmsSize, int32 InParmsAlignment, UClass* InOwnerClass)
	: UStruct(std::move(InPackage), std::move(InName), nullptr, InParmsSize), FunctionFlags(InFlags),
	  ParmsSize(InParmsSize), ParmsAlignment(InParmsAlignment), Func(InFunc), OwnerClass(InOwnerClass)
{
	// Parameters are stored as the struct's properties, so FindPropertyByName also finds a
	// parameter.
	Properties = std::move(InParams);
}

void UFunction::Invoke(UObject* Object, void* Parms) const
{
	if (Func != nullptr && Object != nullptr)
	{
		Func(Object, Parms);
	}
}

UClass::UClass(FString InPackage, FString InName, UClass* InSuper, int32 InSize, FFactory InFactory,
	uint32 InOwnFlags, const TCHAR* InConfigName)
	: UStruct(std::move(InPackage), std::move(InName), InSuper, InSize), Factory(InFactory)
{
	ClassFlags = InOwnFlags | CLASS_Native;
	if (InSuper != nullptr)
	{
		// The parent's flags are copied once, here; a flag set on the parent afterwards does not
		// reach this class.
		ClassFlags |= (InSuper->ClassFlags & CLASS_Inheritable);
	}
	if (Factory == nullptr)
	{
		// Without a factory no instance can be made. UObject's own class is registered that way.
		ClassFlags |= CLASS_Abstract;
	}
	if (InConfigName != nullptr)
	{
		ConfigName = InConfigName;
	}
	else if (InSuper != nullptr)
	{
		ConfigName = InSuper->GetConfigName();
	}
	else
	{
		ConfigName = TEXT("Engine");
	}
}

UObject* UClass::CreateInstance(UObject* Outer, FName InName, EObjectFlags Flags) const
{
	return Velmora::Private::ConstructObject(this, Outer, std::move(InName), Flags);
}

void UClass::AddNativeFunction(UFunction* Function)
{
	if (Function == nullptr)
	{
		return;
	}
	for (UFunction*& Existing : Functions)
	{
		if (Existing->GetName().Equals(Function->GetName(), ESearchCase::IgnoreCase))
		{
			// A later function of the same name takes over the earlier one's place, so a class
			// holds one function per name. The replaced one is not deleted.
			Existing = Function;
			return;
		}
	}
	Functions.Add(Function);
}

UFunction* UClass::FindFunctionByName(FName FunctionName, bool bIncludeSuper) const
{
	// Starts at this class, so an override is found before the parent's function. With
	// bIncludeSuper false the loop ends after one round.
	for (const UClass* C = this; C != nullptr; C = bIncludeSuper ? C->GetSuperClass() : nullptr)
	{
		for (UFunction* F : C->Functions)
		{
			if (F->GetFName() == FunctionName)
			{
				return F;
			}
		}
	}
	return nullptr;
}

// ---------------------------------------------------------------------------
// Registry

FReflectionRegistry& FReflectionRegistry::Get()
{
	static auto* Registry = new FReflectionRegistry();
	return *Registry;
}

void FReflectionRegistry::Register(UField* Field)
{
	if (Field == nullptr)
	{
		return;
	}
	const FString Path = Field->GetPathName();
	for (UField* Existing : Fields)
	{
		// Registering the same field again is harmless and silent; only a different field with the
		// same path is reported.
		if (Existing == Field)
		{
			return;
		}
		if (Existing->GetPathName() == Path)
		{
			// Two types claim one name: the first keeps it, so lookups stay stable.
			UE_LOG(LogTemp, Error, TEXT("Reflection: %s is registered twice; the second registration is ignored"),
				*Path);
			return;
		}
	}
	Fields.Add(Field);
}

void FReflectionRegistry::EnsureEngineTypes() const
{
	static bool bDone = false;
	if (!bDone)
	{
		// Set before the call, so a lookup made while the engine classes register returns at once
		// and does not start the registration again.
		bDone = true;
		Velmora::Private::RegisterEngineClasses();
	}
}

UField* FReflectionRegistry::FindField(const FString& Path) const
{
	EnsureEngineTypes();
	for (UField* Field : Fields)
	{
		if (Field->GetPathName() == Path)
		{
			return Field;
		}
	}
	return nullptr;
}

UClass* FReflectionRegistry::FindClass(const FString& Path) const
{
	// The cast gives null both when the path is unknown and when it names another kind of field.
	return dynamic_cast<UClass*>(FindField(Path));
}

UScriptStruct* FReflectionRegistry::FindStruct(const FString& Path) const
{
	return dynamic_cast<UScriptStruct*>(FindField(Path));
}

UFunction* FReflectionRegistry::FindFunction(const FString& Path) const
{
	return dynamic_cast<UFunction*>(FindField(Path));
}

TArray<UField*> FReflectionRegistry::GetPackageContents(const FString& PackageName) const
{
	EnsureEngineTypes();
	TArray<UField*> Result;
	for (UField* Field : Fields)
	{
		if (Field->GetPackageName() == PackageName)
		{
			Result.Add(Field);
		}
	}
	return Result;
}

UClass* FindClassByPath(const TCHAR* Path)
{
	return Path ? FReflectionRegistry::Get().FindClass(FString(Path)) : nullptr;
}

UScriptStruct* FindStructByPath(const TCHAR* Path)
{
	return Path ? FReflectionRegistry::Get().FindStruct(FString(Path)) : nullptr;
}

UFunction* FindDelegateSignatureByPath(const TCHAR* Path)
{
	UFunction* F = Path ? FReflectionRegistry::Get().FindFunction(FString(Path)) : nullptr;
	return (F && F->HasAnyFunctionFlags(FUNC_Delegate)) ? F : nullptr;
}

namespace Velmora::Private
{
	UClass* CreateClass(const TCHAR* Package, const TCHAR* Name, UClass* Super, int32 Size, UClass::FFactory Factory,
		uint32 OwnFlags, const TCHAR* ConfigName)
	{
		UClass* Class = new UClass(FString(Package), FString(Name), Super, Size, Factory, OwnFlags, ConfigName);
		// If the path is already taken, the registry keeps the first class. The new one is still
		// returned to the caller, but path lookups do not find it.
		FReflectionRegistry::Get().Register(Class);
		return Class;
	}

	void AddClassProperty(UClass* Class, const TCHAR* Name, uint64 Flags)
	{
		FProperty P;
		P.Name = Name;
		P.Flags = Flags;
		Class->AddProperty(P);
	}

	uint32 NextObjectSerial()
	{
		// Incremented before use, so the first object gets serial 1.
		return ++GObjectSerial;
	}

	bool IsObjectAlive(const UObject* Object, uint32 Serial)
	{
		if (Object == nullptr)
		{
			return false;
		}
		// The pointer serves only as a key and is not followed, so it may refer to a deleted
		// object. The serial tells the old object from a new one at the same address.
		const auto It = LiveObjects().find(Object);
		return It != LiveObjects().end() && It->second == Serial;
	}

	UObject* ConstructObject(const UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags)
	{
		if (Class == nullptr || Class->IsAbstract())
		{
			return nullptr;
		}
		if (Outer == nullptr)
		{
			Outer = GetTransientPackage();
		}
		if (Name.IsNone())
		{
			// Each class counts for itself: the first two unnamed objects of class "Material"
			// become "Material_0" and "Material_1".
			const int32 N = NameCounters()[Class]++;
			Name = FName(Class->GetName() + TEXT("_") + FString::FromInt(N));
		}
		FObjectInitializer Initializer(const_cast<UClass*>(Class), Outer, std::move(Name), Flags);
		// Constructors that use the default argument FObjectInitializer::Get() read the top of
		// this stack, so the push must come before the factory runs and the pop right after it.
		InitializerStack().push_back(&Initializer);
		UObject* Object = Class->CreateInstanceRaw(Initializer);
		InitializerStack().pop_back();
		if (Object != nullptr)
		{
			// Called after the factory returns, when the whole object is built, so an override can
			// rely on the members of its own class.
			Object->PostInitProperties();
		}
		return Object;
	}
}

// ---------------------------------------------------------------------------
// UObject

FObjectInitializer* FObjectInitializer::GetCurrent()
{
	std::vector<FObjectInitializer*>& Stack = InitializerStack();
	return Stack.empty() ? nullptr : Stack.back();
}

FObjectInitializer& FObjectInitializer::Get()
{
	FObjectInitializer* Current = GetCurrent();
	checkf(Current != nullptr, "UObjects are created with NewObject, SpawnActor or CreateDefaultSubobject");
	return *Current;
}

UClass* UObject::StaticClass()
{
	static UClass* Class = Velmora::Private::CreateClass(TEXT("/Script/CoreUObject"), TEXT("Object"), nullptr,
		static_cast<int32>(sizeof(UObject)), nullptr, CLASS_None, TEXT("Engine"));
	return Class;
}

UObject::UObject(const FObjectInitializer& Initializer)
{
	InitFromInitializer(const_cast<FObjectInitializer*>(&Initializer));
}

void UObject::InitFromInitializer(FObjectInitializer* Initializer)
{
	// Catches an object made with plain new inside another object's constructor: it would pick up
	// the outer object's initializer, which is already used.
	checkf(Initializer->Object == nullptr, "one object initializer makes one object");
	Initializer->Object = this;
	ClassPrivate = Initializer->Class;
	OuterPrivate = Initializer->Outer;
	NamePrivate = Initializer->Name;
	Flags = Initializer->Flags;
	Serial = Velmora::Private::NextObjectSerial();
	LiveObjects()[this] = Serial;
	if (OuterPrivate != nullptr)
	{
		// From here on the outer owns this object and deletes it in DestroyInners.
		OuterPrivate->Inners.push_back(this);
	}
}

UObject::~UObject()
{
	// Set first, so that a ConditionalBeginDestroy call on this object from an inner's destructor
	// returns at once and does not delete it a second time.
	bDestroying = true;
	DestroyInners();
	// Done last, so the object still counts as live while its inners are being destroyed.
	LiveObjects().erase(this);
}

void UObject::DestroyInners()
{
	// Newest first, so later objects (which may refer to earlier ones) go first.
	while (!Inners.empty())
	{
		UObject* Inner = Inners.back();
		// The inner is unlinked on both sides before the delete, so its destructor finds neither
		// itself in this list nor a way back to an outer that is going away.
		Inners.pop_back();
		Inner->OuterPrivate = nullptr;
		delete Inner;
	}
}

FString UObject::GetPathName() const
{
	FString Path = GetName();
	// Names are put in front while climbing: an object "Wheel" in an object "Car" in the transient
	// package gives "Car.Wheel".
	for (const UObject* Outer = OuterPrivate; Outer != nullptr; Outer = Outer->OuterPrivate)
	{
		if (Outer->OuterPrivate == nullptr && Outer->IsA(UPackage::StaticClass()))
		{
			break; // the transient package is not part of the path
		}
		Path = Outer->GetName() + TEXT(".") + Path;
	}
	return Path;
}

bool UObject::IsA(const UClass* SomeBase) const
{
	return ClassPrivate != nullptr && ClassPrivate->IsChildOf(SomeBase);
}

UWorld* UObject::GetWorld() const
{
	// Passes the question up the chain of outers; an object without an outer gives null.
	return OuterPrivate ? OuterPrivate->GetWorld() : nullptr;
}

UFunction* UObject::FindFunction(FName FunctionName) const
{
	return ClassPrivate ? ClassPrivate->FindFunctionByName(FunctionName) : nullptr;
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
	if (Function == nullptr)
	{
		return;
	}
	// A function of an unrelated class would read this object as another type.
	if (Function->GetOwnerClass() != nullptr && !IsA(Function->GetOwnerClass()))
	{
		return;
	}
	// Parms must already have the layout that the function's parameter offsets describe; nothing
	// here checks it.
	Function->Invoke(this, Parms);
}

namespace
{
	// Splits at whitespace, with quotes keeping words together: SetName "Big Car" 3 gives SetName,
	// Big Car and 3. An empty pair of quotes gives an empty token, and an unclosed quote takes the
	// rest of the text. There is no escape for a quote inside quotes.
	void TokenizeCommand(const FString& Command, TArray<FString>& Out)
	{
		const std::u16string& S = Command.GetStdString();
		std::size_t I = 0;
		while (I < S.size())
		{
			while (I < S.size() && FChar::IsWhitespace(S[I]))
			{
				++I;
			}
			if (I >= S.size())
			{
				break;
			}
			std::u16string Token;
			if (S[I] == u'"')
			{
				++I;
				while (I < S.size() && S[I] != u'"')
				{
					Token += S[I++];
				}
				if (I < S.size())
				{
					++I;
				}
			}
			else
			{
				while (I < S.size() && !FChar::IsWhitespace(S[I]))
				{
					Token += S[I++];
				}
			}
			Out.Add(FString(Token));
		}
	}

	bool ParseInteger(const FString& Text, int64 Min, int64 Max, int64& Out)
	{
		const std::string Utf8 = Text.ToUTF8();
		if (Utf8.empty())
		{
			return false;
		}
		// strtoll reports overflow only through errno and does not clear it on success, so an old
		// error must be removed first.
		errno = 0;
		char* End = nullptr;
		const long long V = std::strtoll(Utf8.c_str(), &End, 10);
		// End must have reached the end of the text, so "12a" and "0x10" are refused rather than
		// read as 12 and 0.
		if (errno != 0 || End == nullptr || *End != '\0' || V < Min || V > Max)
		{
			return false;
		}
		Out = V;
		return true;
	}

	bool ParseReal(const FString& Text, double& Out)
	{
		const std::string Utf8 = Text.ToUTF8();
		if (Utf8.empty())
		{
			return false;
		}
		char* End = nullptr;
		// strtod also reads forms such as "1e3" and "inf", and a number too large for a double
		// comes back as infinity, not as a failure.
		const double V = std::strtod(Utf8.c_str(), &End);
		if (End == nullptr || *End != '\0')
		{
			return false;
		}
		Out = V;
		return true;
	}

	bool ParseBool(const FString& Text, bool& Out)
	{
		if (Text == TEXT("true") || Text == TEXT("yes") || Text == TEXT("on") || Text == TEXT("1"))
		{
			Out = true;
			return true;
		}
		if (Text == TEXT("false") || Text == TEXT("no") || Text == TEXT("off") || Text == TEXT("0"))
		{
			Out = false;
			return true;
		}
		return false;
	}
}

// Calls a function from text such as "Name arg1 arg2". The arguments are parsed into a parameter
// block by each property's type and offset, and the call happens only if every one of them parses.
// False means that no call was made.
bool UObject::CallFunctionByNameWithArguments(const TCHAR* Command)
{
	if (Command == nullptr)
	{
		return false;
	}
	TArray<FString> Tokens;
	TokenizeCommand(FString(Command), Tokens);
	if (Tokens.IsEmpty())
	{
		return false;
	}
	UFunction* Function = FindFunction(FName(Tokens[0]));
	if (Function == nullptr)
	{
		return false;
	}
	TArray<const FProperty*> Inputs;
	for (const FProperty& P : Function->GetParams())
	{
		// The return value has a slot in the block but no token in the command, so it is left out
		// of the count.
		if (!P.HasAnyPropertyFlags(CPF_ReturnParm))
		{
			Inputs.Add(&P);
		}
	}
	if (Inputs.Num() != Tokens.Num() - 1)
	{
		return false;
	}

	using namespace Velmora::Private;
	const std::size_t BlockSize = static_cast<std::size_t>(Function->ParmsSize) + sizeof(std::max_align_t);
	// Rounds up to whole max_align_t units, which align the block for ordinary types. With a
	// 16-byte unit and ParmsSize 20, BlockSize is 36 and (36 + 15) / 16 gives 3 units, or 48
	// bytes. The extra unit keeps the block non-empty for a function without parameters, and the
	// vector starts it zeroed.
	std::vector<std::max_align_t> Storage((BlockSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
	uint8* Block = reinterpret_cast<uint8*>(Storage.data());
	TArray<const FProperty*> Constructed;
	bool bOk = true;
	for (int32 I = 0; I < Inputs.Num() && bOk; ++I)
	{
		const FProperty& P = *Inputs[I];
		const FString& Arg = Tokens[I + 1];
		uint8* Slot = Block + P.Offset;
		int64 IntValue = 0;
		double RealValue = 0.0;
		bool BoolValue = false;
		// Parsing is part of each condition, so text that does not parse falls through to the last
		// else, as does a type not listed here.
		if (P.Type == TTypeId<int32>::Get() && ParseInteger(Arg, INT32_MIN, INT32_MAX, IntValue))
		{
			new (Slot) int32(static_cast<int32>(IntValue));
		}
		else if (P.Type == TTypeId<uint8>::Get() && ParseInteger(Arg, 0, 255, IntValue))
		{
			new (Slot) uint8(static_cast<uint8>(IntValue));
		}
		else if (P.Type == TTypeId<int64>::Get() && ParseInteger(Arg, INT64_MIN, INT64_MAX, IntValue))
		{
			new (Slot) int64(IntValue);
		}
		else if (P.Type == TTypeId<float>::Get() && ParseReal(Arg, RealValue))
		{
			new (Slot) float(static_cast<float>(RealValue));
		}
		else if (P.Type == TTypeId<double>::Get() && ParseReal(Arg, RealValue))
		{
			new (Slot) double(RealValue);
		}
		else if (P.Type == TTypeId<bool>::Get() && ParseBool(Arg, BoolValue))
		{
			new (Slot) bool(BoolValue);
		}
		else if (P.Type == TTypeId<FString>::Get())
		{
			new (Slot) FString(Arg);
			Constructed.Add(&P);
		}
		else if (P.Type == TTypeId<FName>::Get())
		{
			new (Slot) FName(Arg);
			Constructed.Add(&P);
		}
		else
		{
			bOk = false;
		}
	}
	if (bOk)
	{
		ProcessEvent(Function, Block);
	}
	// Only FString and FName slots need a destructor. The list holds just those that were built,
	// so if the third argument fails, the first two are still released.
	for (const FProperty* P : Constructed)
	{
		if (P->Type == TTypeId<FString>::Get())
		{
			reinterpret_cast<FString*>(Block + P->Offset)->~FString();
		}
		else
		{
			reinterpret_cast<FName*>(Block + P->Offset)->~FName();
		}
	}
	return bOk;
}

namespace
{
	void CallBeginDestroy(UObject* Object)
	{
		// A copy, because BeginDestroy may change the object's list of inners during the loop.
		// Inners are told before their outer, newest first.
		const std::vector<UObject*> Inners = Object->GetInnerObjects();
		for (auto It = Inners.rbegin(); It != Inners.rend(); ++It)
		{
			CallBeginDestroy(*It);
		}
		Object->BeginDestroy();
	}
}

void UObject::ConditionalBeginDestroy()
{
	if (bDestroying)
	{
		return;
	}
	bDestroying = true;
	// Set before BeginDestroy runs, so IsValid and weak pointers already treat the object as gone
	// during those calls.
	bGarbage = true;
	CallBeginDestroy(this);
	if (OuterPrivate != nullptr)
	{
		std::vector<UObject*>& Siblings = OuterPrivate->Inners;
		for (auto It = Siblings.begin(); It != Siblings.end(); ++It)
		{
			if (*It == this)
			{
				// Without this the outer would later delete the object again in DestroyInners.
				Siblings.erase(It);
				break;
			}
		}
		OuterPrivate = nullptr;
	}
	// The destructor now deletes the inners, which so far have only had BeginDestroy called. The
	// caller's pointer must not be used after this.
	delete this;
}

void UObject::MarkAsGarbage()
{
	// Only sets the flag: IsValid turns false and weak pointers give null, but the object stays in
	// memory until it is destroyed.
	bGarbage = true;
}

bool IsValid(const UObject* Object)
{
	if (Object == nullptr)
	{
		return false;
	}
	const auto It = LiveObjects().find(Object);
	// The table is asked first, so IsGarbage reads only an object that still exists.
	return It != LiveObjects().end() && !Object->IsGarbage();
}

UObject* FWeakObjectPtr::Get() const
{
	if (!Velmora::Private::IsObjectAlive(Ptr, Serial) || Ptr->IsGarbage())
	{
		return nullptr;
	}
	return Ptr;
}

IMPLEMENT_VELMORA_CLASS(UPackage, "/Script/CoreUObject", "Package")

UPackage* GetTransientPackage()
{
	// Lives until the process ends (never deleted, so objects in it stay reachable).
	static UPackage* Package = []
	{
		// Built by hand because ConstructObject replaces a null outer with this very package and
		// would call back into this function. With no outer, the package is the root at which
		// GetPathName stops.
		FObjectInitializer Initializer(UPackage::StaticClass(), nullptr, FName(TEXT("/Engine/Transient")), RF_Transient);
		InitializerStack().push_back(&Initializer);
		UPackage* P = new UPackage(Initializer);
		InitializerStack().pop_back();
		return P;
	}();
	return Package;
}
