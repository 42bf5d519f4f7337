#pragma once

// The object model: UObject with an outer and a name, class objects (UClass) that
// carry a factory so the framework can create objects by class, a registry of
// classes, structures and delegate signatures under their registered names in a
// script package ("/Script/Velmora.CityCamera"), native function tables reachable
// by name, and the declaration macros.
//
// There is no code generator. UCLASS(), USTRUCT(), UPROPERTY(...), UFUNCTION(...)
// and GENERATED_BODY() are markers that expand to nothing. What generated code would
// give a class is stated by the class in one visible line each:
//
//     UCLASS()
//     class ACityCamera : public APawn
//     {
//         GENERATED_BODY()
//         DECLARE_VELMORA_CLASS(ACityCamera, APawn)   // Super, ThisClass, StaticClass()
//     public:
//         ...
//     };
//
// and in one .cpp file of the module:
//
//     IMPLEMENT_VELMORA_CLASS(ACityCamera, "/Script/Velmora", "CityCamera")
//     IMPLEMENT_VELMORA_FUNCTION(ACityCamera, FocusLandmark, TEXT("Index"))
//     IMPLEMENT_VELMORA_FUNCTION(ACityCamera, Overview)
//     IMPLEMENT_VELMORA_PROPERTY(ACityCamera, Lens, CPF_VisibleAnywhere)
//
// Lifetime: there is no garbage collector. Every object is owned by its outer and is
// destroyed with it (inner objects first, newest first). Objects created with no
// outer belong to the transient package, which lives until the process ends. The
// world owns its actors, actors own their components.

#include "Engine/Core/Array.h"
#include "Engine/Core/CoreTypes.h"
#include "Engine/Core/Name.h"
#include "Engine/Core/String.h"

#include <cstring>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

class UObject;
class UClass;
class UStruct;
class UScriptStruct;
class UFunction;
class UPackage;
class UWorld;
class FObjectInitializer;

// ---------------------------------------------------------------------------
// Markers (metadata only).

#define UCLASS(...)
#define USTRUCT(...)
#define UENUM(...)
#define UPROPERTY(...)
#define UFUNCTION(...)
#define UPARAM(...)
#define UMETA(...)
#define GENERATED_BODY(...)
#define GENERATED_UCLASS_BODY(...)
#define GENERATED_USTRUCT_BODY(...)

#define VELMORA_CONCAT_INNER(A, B) A##B
#define VELMORA_CONCAT(A, B) VELMORA_CONCAT_INNER(A, B)

// ---------------------------------------------------------------------------
// Flags.

enum EObjectFlags : uint32
{
	RF_NoFlags = 0,
	RF_Public = 1u << 0,
	RF_Standalone = 1u << 1,
	RF_Transactional = 1u << 3,
	RF_ClassDefaultObject = 1u << 4,
	RF_Transient = 1u << 6,
	RF_DefaultSubObject = 1u << 18,
};
inline constexpr EObjectFlags operator|(EObjectFlags A, EObjectFlags B)
{
	return static_cast<EObjectFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}
inline constexpr EObjectFlags operator&(EObjectFlags A, EObjectFlags B)
{
	return static_cast<EObjectFlags>(static_cast<uint32>(A) & static_cast<uint32>(B));
}
inline constexpr EObjectFlags operator~(EObjectFlags A) { return static_cast<EObjectFlags>(~static_cast<uint32>(A)); }

// Class flags. Inheritable flags (Transient, NotPlaceable, Config) pass to subclasses.
enum EClassFlags : uint32
{
	CLASS_None = 0,
	CLASS_Abstract = 1u << 0,
	CLASS_Config = 1u << 2,
	CLASS_Transient = 1u << 3,
	CLASS_Native = 1u << 5,
	CLASS_NotPlaceable = 1u << 9,
	CLASS_Inheritable = CLASS_Transient | CLASS_NotPlaceable | CLASS_Config,
};
inline constexpr EClassFlags operator|(EClassFlags A, EClassFlags B)
{
	return static_cast<EClassFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}
inline constexpr EClassFlags operator&(EClassFlags A, EClassFlags B)
{
	return static_cast<EClassFlags>(static_cast<uint32>(A) & static_cast<uint32>(B));
}

// Property specifiers, recorded as metadata.
enum EPropertyFlags : uint64
{
	CPF_None = 0,
	CPF_Edit = 1ull << 0,
	CPF_ConstParm = 1ull << 1,
	CPF_BlueprintVisible = 1ull << 2,
	CPF_Parm = 1ull << 7,
	CPF_OutParm = 1ull << 8,
	CPF_ReturnParm = 1ull << 10,
	CPF_Transient = 1ull << 13,
	CPF_EditConst = 1ull << 17,
	CPF_BlueprintReadOnly = 1ull << 4,
	CPF_BlueprintAssignable = 1ull << 28,
	CPF_ReferenceParm = 1ull << 27,
	// VisibleAnywhere: shown on defaults and instances, not editable.
	CPF_VisibleAnywhere = CPF_Edit | CPF_EditConst,
};
inline constexpr EPropertyFlags operator|(EPropertyFlags A, EPropertyFlags B)
{
	return static_cast<EPropertyFlags>(static_cast<uint64>(A) | static_cast<uint64>(B));
}

enum EFunctionFlags : uint32
{
	FUNC_None = 0,
	FUNC_Final = 1u << 0,
	FUNC_Native = 1u << 10,
	FUNC_Public = 1u << 17,
	FUNC_Delegate = 1u << 20,
	FUNC_MulticastDelegate = 1u << 16,
	FUNC_BlueprintCallable = 1u << 26,
};
inline constexpr EFunctionFlags operator|(EFunctionFlags A, EFunctionFlags B)
{
	return static_cast<EFunctionFlags>(static_cast<uint32>(A) | static_cast<uint32>(B));
}

// ---------------------------------------------------------------------------
// Reflection entries. These are registration records, not objects of a world;
// they live for the whole process.

// Identifies a C++ type in parameter lists (exact type after decay).
using FTypeId = const void*;
template <typename T>
struct TTypeId
{
	static constexpr char Tag = 0;
	static FTypeId Get() { return &Tag; }
};

// A reflected member or parameter. For properties of classes the name and flags
// are metadata; for function parameters Offset and Size locate the value in the
// parameter block.
struct FProperty
{
	FString Name;
	uint64 Flags = CPF_None;
	FTypeId Type = nullptr;
	FString TypeName; // "int32", "float", "FString", "Object", "Struct"...
	int32 Offset = 0;
	int32 Size = 0;
	int32 Alignment = 1;

	bool HasAnyPropertyFlags(uint64 Mask) const { return (Flags & Mask) != 0; }
	bool HasAllPropertyFlags(uint64 Mask) const { return (Flags & Mask) == Mask; }
};

class UField
{
public:
	virtual ~UField() = default;
	UField(const UField&) = delete;
	UField& operator=(const UField&) = delete;

	// Registered name without package: "CityCamera".
	const FString& GetName() const { return Name; }
	FName GetFName() const { return FName(Name); }
	// Script package: "/Script/Velmora".
	const FString& GetPackageName() const { return Package; }
	// "/Script/Velmora.CityCamera".
	FString GetPathName() const;

protected:
	UField(FString InPackage, FString InName) : Name(std::move(InName)), Package(std::move(InPackage)) {}

	FString Name;
	FString Package;
};

class UStruct : public UField
{
public:
	UStruct* GetSuperStruct() const { return SuperStruct; }
	bool IsChildOf(const UStruct* Other) const;
	const TArray<FProperty>& GetProperties() const { return Properties; }
	const FProperty* FindPropertyByName(FName PropertyName) const;
	void AddProperty(const FProperty& Property) { Properties.Add(Property); }
	int32 GetStructureSize() const { return StructureSize; }

protected:
	UStruct(FString InPackage, FString InName, UStruct* InSuper, int32 InSize)
		: UField(std::move(InPackage), std::move(InName)), SuperStruct(InSuper), StructureSize(InSize)
	{
	}

	UStruct* SuperStruct = nullptr;
	TArray<FProperty> Properties;
	int32 StructureSize = 0;
};

// A native function's entry point: reads its arguments from the parameter block
// (laid out as a C++ struct of the decayed parameter types in order, then the
// return value) and calls the C++ function.
using FNativeFuncPtr = void (*)(UObject* Context, void* Parms);

class UFunction : public UStruct
{
public:
	UFunction(FString InPackage, FString InName, uint32 InFlags, FNativeFuncPtr InFunc, TArray<FProperty> InParams,
		int32 InParmsSize, int32 InParmsAlignment, UClass* InOwnerClass);

	uint32 FunctionFlags = FUNC_None;
	bool HasAnyFunctionFlags(uint32 Mask) const { return (FunctionFlags & Mask) != 0; }

	// Parameters in declaration order (the return value last, with CPF_ReturnParm).
	const TArray<FProperty>& GetParams() const { return Properties; }
	int32 NumParms() const { return Properties.Num(); }
	int32 ParmsSize = 0;
	int32 ParmsAlignment = 1;
	FNativeFuncPtr GetNativeFunc() const { return Func; }
	// Class the function is declared on (null for package-level delegate signatures).
	UClass* GetOwnerClass() const { return OwnerClass; }

	// Calls the function on Object with a prepared parameter block.
	void Invoke(UObject* Object, void* Parms) const;

private:
	FNativeFuncPtr Func = nullptr;
	UClass* OwnerClass = nullptr;
};

class UScriptStruct : public UStruct
{
public:
	using FConstructFn = void (*)(void* Memory);
	using FDestructFn = void (*)(void* Memory);
	using FCopyFn = void (*)(void* Dest, const void* Source);

	UScriptStruct(FString InPackage, FString InName, int32 InSize, int32 InAlignment, FConstructFn InConstruct,
		FDestructFn InDestruct, FCopyFn InCopy)
		: UStruct(std::move(InPackage), std::move(InName), nullptr, InSize), Alignment(InAlignment),
		  Construct(InConstruct), Destruct(InDestruct), Copy(InCopy)
	{
	}

	int32 GetMinAlignment() const { return Alignment; }
	void InitializeStruct(void* Memory) const { Construct(Memory); }
	void DestroyStruct(void* Memory) const { Destruct(Memory); }
	void CopyScriptStruct(void* Dest, const void* Source) const { Copy(Dest, Source); }

private:
	int32 Alignment = 1;
	FConstructFn Construct;
	FDestructFn Destruct;
	FCopyFn Copy;
};

class UClass : public UStruct
{
public:
	using FFactory = UObject* (*)(const FObjectInitializer& Initializer);

	UClass(FString InPackage, FString InName, UClass* InSuper, int32 InSize, FFactory InFactory,
		uint32 InOwnFlags, const TCHAR* InConfigName);

	UClass* GetSuperClass() const { return static_cast<UClass*>(SuperStruct); }
	bool IsChildOf(const UClass* Other) const { return UStruct::IsChildOf(Other); }
	template <typename T>
	bool IsChildOf() const { return IsChildOf(T::StaticClass()); }

	uint32 ClassFlags = CLASS_None;
	bool HasAnyClassFlags(uint32 Mask) const { return (ClassFlags & Mask) != 0; }
	// Configuration section name ("Engine", "Game"); inherited unless the class sets its own.
	const FString& GetConfigName() const { return ConfigName; }
	bool IsAbstract() const { return Factory == nullptr; }

	// Creates an object of this class (constructor with default subobjects).
	// Null for abstract classes.
	UObject* CreateInstance(UObject* Outer, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags) const;
	// Runs the factory with a prepared initializer (NewObject's last step).
	UObject* CreateInstanceRaw(const FObjectInitializer& Initializer) const
	{
		return Factory ? Factory(Initializer) : nullptr;
	}

	// Native functions of this class only / of this class and its bases.
	void AddNativeFunction(UFunction* Function);
	UFunction* FindFunctionByName(FName FunctionName, bool bIncludeSuper = true) const;
	const TArray<UFunction*>& GetNativeFunctions() const { return Functions; }

private:
	FFactory Factory = nullptr;
	FString ConfigName;
	TArray<UFunction*> Functions;
};

// ---------------------------------------------------------------------------
// The registry of reflected types by path ("/Script/Velmora.CityCamera").

class FReflectionRegistry
{
public:
	static FReflectionRegistry& Get();

	void Register(UField* Field);

	// Exact path "/Script/Package.Name" (letter case ignored, as the engine's names).
	UField* FindField(const FString& Path) const;
	UClass* FindClass(const FString& Path) const;
	UScriptStruct* FindStruct(const FString& Path) const;
	// Package-level functions (delegate signatures).
	UFunction* FindFunction(const FString& Path) const;

	// Everything registered in a package, in registration order.
	TArray<UField*> GetPackageContents(const FString& PackageName) const;
	const TArray<UField*>& GetAll() const { return Fields; }

private:
	void EnsureEngineTypes() const;
	TArray<UField*> Fields;
};

UClass* FindClassByPath(const TCHAR* Path);
UScriptStruct* FindStructByPath(const TCHAR* Path);
UFunction* FindDelegateSignatureByPath(const TCHAR* Path);

// ---------------------------------------------------------------------------
// Construction.

// Describes the object being constructed. NewObject sets one up before running the
// class's constructor; constructors may take it (the engine's object initializer
// form) or be default constructors.
class FObjectInitializer
{
public:
	FObjectInitializer(UClass* InClass, UObject* InOuter, FName InName, EObjectFlags InFlags)
		: Class(InClass), Outer(InOuter), Name(std::move(InName)), Flags(InFlags)
	{
	}

	UClass* GetClass() const { return Class; }
	UObject* GetOuter() const { return Outer; }
	const FName& GetName() const { return Name; }
	EObjectFlags GetFlags() const { return Flags; }
	UObject* GetObj() const { return Object; }

	// Same as UObject::CreateDefaultSubobject on the object being constructed.
	template <typename T>
	T* CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, bool bTransient = false) const;

	// The initializer of the innermost object under construction (null outside).
	static FObjectInitializer* GetCurrent();
	// Same, for constructors' default arguments; stops the program outside NewObject.
	static FObjectInitializer& Get();

private:
	friend class UObject;
	UClass* Class;
	UObject* Outer;
	FName Name;
	EObjectFlags Flags;
	UObject* Object = nullptr;
};

namespace Velmora::Private
{
	// Runs the factory with Initializer pushed as the current one.
	UObject* ConstructObject(const UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags);
	uint32 NextObjectSerial();
	bool IsObjectAlive(const UObject* Object, uint32 Serial);
}

UPackage* GetTransientPackage();

// ---------------------------------------------------------------------------
// UObject

#define DECLARE_VELMORA_CLASS(TClass, TSuperClass) \
public: \
	using Super = TSuperClass; \
	using ThisClass = TClass; \
	static UClass* StaticClass(); \
\
private:

class UObject
{
public:
	using ThisClass = UObject;
	static UClass* StaticClass();

	// Objects are made by NewObject (or SpawnActor / CreateDefaultSubobject), which
	// sets up the initializer these constructors read.
	explicit UObject(const FObjectInitializer& Initializer = FObjectInitializer::Get());
	virtual ~UObject();
	UObject(const UObject&) = delete;
	UObject& operator=(const UObject&) = delete;

	UClass* GetClass() const { return ClassPrivate; }
	UObject* GetOuter() const { return OuterPrivate; }
	FName GetFName() const { return NamePrivate; }
	FString GetName() const { return NamePrivate.ToString(); }
	// Outer names joined with '.', from the outermost object down: "World.CityModel_0.Origin".
	FString GetPathName() const;
	template <typename T>
	T* GetTypedOuter() const;

	bool IsA(const UClass* SomeBase) const;
	template <typename T>
	bool IsA() const { return IsA(T::StaticClass()); }

	// The world this object lives in (through its outers), or null.
	virtual UWorld* GetWorld() const;

	EObjectFlags GetFlags() const { return Flags; }
	bool HasAnyFlags(EObjectFlags Mask) const { return (Flags & Mask) != RF_NoFlags; }
	void SetFlags(EObjectFlags Mask) { Flags = Flags | Mask; }
	void ClearFlags(EObjectFlags Mask) { Flags = Flags & ~Mask; }
	uint32 GetUniqueID() const { return Serial; }

	// A named subobject owned by this object, created in a constructor.
	template <typename T>
	T* CreateDefaultSubobject(FName SubobjectName, bool bTransient = false);

	// Objects owned by this one, in creation order.
	const std::vector<UObject*>& GetInnerObjects() const { return Inners; }

	// Reflection: native functions of this object's class (and its bases).
	UFunction* FindFunction(FName FunctionName) const;
	// Calls a native function with a prepared parameter block.
	virtual void ProcessEvent(UFunction* Function, void* Parms);
	// "FocusLandmark 3": finds the function and parses its arguments (int, float,
	// bool, string and name parameters). False when the function is missing or an
	// argument is missing or malformed; then nothing is called.
	bool CallFunctionByNameWithArguments(const TCHAR* Command);

	// Called once after the constructor, before the object is handed out.
	virtual void PostInitProperties() {}
	// Called before the object is deleted (inners first).
	virtual void BeginDestroy() {}

	// Destroys the object now, with its inners, and removes it from its outer.
	void ConditionalBeginDestroy();
	// Marks the object as no longer valid (IsValid() false); it is deleted with its outer.
	void MarkAsGarbage();
	bool IsGarbage() const { return bGarbage; }

private:
	friend UObject* Velmora::Private::ConstructObject(const UClass*, UObject*, FName, EObjectFlags);
	void InitFromInitializer(FObjectInitializer* Initializer);
	void DestroyInners();

	UClass* ClassPrivate = nullptr;
	UObject* OuterPrivate = nullptr;
	FName NamePrivate;
	EObjectFlags Flags = RF_NoFlags;
	uint32 Serial = 0;
	bool bGarbage = false;
	bool bDestroying = false;
	std::vector<UObject*> Inners;
};

// The transient package: the outer of objects created without one.
class UPackage : public UObject
{
	DECLARE_VELMORA_CLASS(UPackage, UObject)
public:
	using UObject::UObject;
};

// Non-null, alive and not marked as garbage (a destroyed actor is not valid).
bool IsValid(const UObject* Object);

// ---------------------------------------------------------------------------
// Creating and casting.

template <typename T>
T* NewObject(UObject* Outer, const UClass* Class, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
	if (Class == nullptr || !Class->IsChildOf(T::StaticClass()))
	{
		return nullptr;
	}
	return static_cast<T*>(Velmora::Private::ConstructObject(Class, Outer, std::move(Name), Flags));
}

template <typename T>
T* NewObject(UObject* Outer = nullptr, FName Name = NAME_None, EObjectFlags Flags = RF_NoFlags)
{
	return NewObject<T>(Outer, T::StaticClass(), std::move(Name), Flags);
}

template <typename T>
T* UObject::CreateDefaultSubobject(FName SubobjectName, bool bTransient)
{
	EObjectFlags SubFlags = RF_DefaultSubObject;
	if (bTransient || HasAnyFlags(RF_Transient))
	{
		SubFlags = SubFlags | RF_Transient;
	}
	return NewObject<T>(this, T::StaticClass(), std::move(SubobjectName), SubFlags);
}

template <typename T>
T* FObjectInitializer::CreateDefaultSubobject(UObject* InOuter, FName SubobjectName, bool bTransient) const
{
	return InOuter ? InOuter->CreateDefaultSubobject<T>(std::move(SubobjectName), bTransient) : nullptr;
}

// Null-safe checked downcast.
template <typename To, typename From>
To* Cast(From* Object)
{
	return Object ? dynamic_cast<To*>(Object) : nullptr;
}
template <typename To, typename From>
const To* Cast(const From* Object)
{
	return Object ? dynamic_cast<const To*>(Object) : nullptr;
}
template <typename To, typename From>
To* CastChecked(From* Object)
{
	To* Result = Cast<To>(Object);
	check(Result != nullptr);
	return Result;
}
template <typename To, typename From>
To* ExactCast(From* Object)
{
	return (Object && Object->GetClass() == To::StaticClass()) ? static_cast<To*>(Object) : nullptr;
}

template <typename T>
T* UObject::GetTypedOuter() const
{
	for (UObject* Outer = OuterPrivate; Outer != nullptr; Outer = Outer->GetOuter())
	{
		if (Outer->IsA(T::StaticClass()))
		{
			return static_cast<T*>(Outer);
		}
	}
	return nullptr;
}

// ---------------------------------------------------------------------------
// TSubclassOf: a class pointer restricted to T and its subclasses.

template <typename T>
class TSubclassOf
{
public:
	TSubclassOf() = default;
	TSubclassOf(std::nullptr_t) {}
	TSubclassOf(UClass* InClass) : Class(Accept(InClass)) {}
	template <typename U, typename = std::enable_if_t<std::is_base_of_v<T, U>>>
	TSubclassOf(const TSubclassOf<U>& Other) : Class(Other.Get())
	{
	}

	TSubclassOf& operator=(UClass* InClass)
	{
		Class = Accept(InClass);
		return *this;
	}

	UClass* Get() const { return Class; }
	UClass* operator*() const { return Class; }
	UClass* operator->() const { return Class; }
	operator UClass*() const { return Class; }
	explicit operator bool() const { return Class != nullptr; }

private:
	static UClass* Accept(UClass* InClass)
	{
		return (InClass && InClass->IsChildOf(T::StaticClass())) ? InClass : nullptr;
	}
	UClass* Class = nullptr;
};

// ---------------------------------------------------------------------------
// Weak references: null once the object is destroyed or marked as garbage.

class FWeakObjectPtr
{
public:
	FWeakObjectPtr() = default;
	FWeakObjectPtr(const UObject* Object) { Reset(Object); }
	void Reset(const UObject* Object = nullptr)
	{
		Ptr = const_cast<UObject*>(Object);
		Serial = Object ? Object->GetUniqueID() : 0;
	}
	UObject* Get() const;
	bool IsValid() const { return Get() != nullptr; }
	bool IsStale() const { return Ptr != nullptr && Get() == nullptr; }
	friend bool operator==(const FWeakObjectPtr& A, const FWeakObjectPtr& B)
	{
		return A.Ptr == B.Ptr && A.Serial == B.Serial;
	}

private:
	UObject* Ptr = nullptr;
	uint32 Serial = 0;
};

template <typename T>
class TWeakObjectPtr
{
public:
	TWeakObjectPtr() = default;
	TWeakObjectPtr(const T* Object) : Weak(Object) {}
	TWeakObjectPtr& operator=(const T* Object)
	{
		Weak.Reset(Object);
		return *this;
	}
	T* Get() const { return static_cast<T*>(Weak.Get()); }
	T* operator->() const { return Get(); }
	T& operator*() const { return *Get(); }
	bool IsValid() const { return Weak.IsValid(); }
	explicit operator bool() const { return IsValid(); }
	void Reset() { Weak.Reset(); }
	friend bool operator==(const TWeakObjectPtr& A, const TWeakObjectPtr& B) { return A.Weak == B.Weak; }

private:
	FWeakObjectPtr Weak;
};

// ---------------------------------------------------------------------------
// Implementation details of the registration macros.

namespace Velmora::Private
{
	template <typename T>
	UObject* ConstructWith(const FObjectInitializer& Initializer)
	{
		if constexpr (std::is_constructible_v<T, const FObjectInitializer&>)
		{
			return new T(Initializer);
		}
		else
		{
			(void)Initializer;
			return new T();
		}
	}

	template <typename T>
	constexpr UClass::FFactory FactoryFor()
	{
		if constexpr (std::is_abstract_v<T>)
		{
			return nullptr;
		}
		else
		{
			return &ConstructWith<T>;
		}
	}

	UClass* CreateClass(const TCHAR* Package, const TCHAR* Name, UClass* Super, int32 Size, UClass::FFactory Factory,
		uint32 OwnFlags, const TCHAR* ConfigName);

	struct FAutoRegister
	{
		explicit FAutoRegister(UField* Field) { (void)Field; }
	};

	// Type names used in parameter descriptions and by CallFunctionByNameWithArguments.
	template <typename T>
	const TCHAR* TypeNameOf()
	{
		if constexpr (std::is_same_v<T, int32>) { return TEXT("int32"); }
		else if constexpr (std::is_same_v<T, uint8>) { return TEXT("uint8"); }
		else if constexpr (std::is_same_v<T, int64>) { return TEXT("int64"); }
		else if constexpr (std::is_same_v<T, bool>) { return TEXT("bool"); }
		else if constexpr (std::is_same_v<T, float>) { return TEXT("float"); }
		else if constexpr (std::is_same_v<T, double>) { return TEXT("double"); }
		else if constexpr (std::is_same_v<T, FString>) { return TEXT("FString"); }
		else if constexpr (std::is_same_v<T, FName>) { return TEXT("FName"); }
		else if constexpr (std::is_pointer_v<T>) { return TEXT("Object"); }
		else { return TEXT("Struct"); }
	}

	// Parameter block layout: the decayed parameter types in order (then the return
	// value), each at its natural alignment, like a C++ struct of those members.
	template <typename... Ts>
	struct TParmsLayout
	{
		static constexpr std::size_t Count = sizeof...(Ts);
		static constexpr std::size_t Sizes[Count + 1] = {sizeof(Ts)..., 0};
		static constexpr std::size_t Aligns[Count + 1] = {alignof(Ts)..., 1};
		static constexpr std::size_t OffsetOf(std::size_t I)
		{
			std::size_t Offset = 0;
			for (std::size_t K = 0; K <= I && K < Count; ++K)
			{
				Offset = (Offset + Aligns[K] - 1) / Aligns[K] * Aligns[K];
				if (K == I)
				{
					return Offset;
				}
				Offset += Sizes[K];
			}
			return Offset;
		}
		static constexpr std::size_t Alignment()
		{
			std::size_t A = 1;
			for (std::size_t K = 0; K < Count; ++K)
			{
				A = Aligns[K] > A ? Aligns[K] : A;
			}
			return A;
		}
		static constexpr std::size_t Size()
		{
			if constexpr (Count == 0)
			{
				return 0;
			}
			else
			{
				const std::size_t End = OffsetOf(Count - 1) + Sizes[Count - 1];
				return (End + Alignment() - 1) / Alignment() * Alignment();
			}
		}
	};

	template <typename T>
	struct TFunctionTraits;
	template <typename C, typename R, typename... A>
	struct TFunctionTraits<R (C::*)(A...)>
	{
		using Class = C;
		using Return = R;
		using Layout = std::conditional_t<std::is_void_v<R>, TParmsLayout<std::decay_t<A>...>,
			TParmsLayout<std::decay_t<A>..., std::decay_t<R>>>;
		static constexpr std::size_t NumArgs = sizeof...(A);
		using ArgTuple = std::tuple<std::decay_t<A>...>;
	};
	template <typename C, typename R, typename... A>
	struct TFunctionTraits<R (C::*)(A...) const> : TFunctionTraits<R (C::*)(A...)>
	{
	};
	template <typename R, typename... A>
	struct TFunctionTraits<R (*)(A...)>
	{
		using Class = void;
		using Return = R;
		using Layout = std::conditional_t<std::is_void_v<R>, TParmsLayout<std::decay_t<A>...>,
			TParmsLayout<std::decay_t<A>..., std::decay_t<R>>>;
		static constexpr std::size_t NumArgs = sizeof...(A);
		using ArgTuple = std::tuple<std::decay_t<A>...>;
	};

	template <auto Method, std::size_t... I>
	void CallWithParms(UObject* Context, uint8* Parms, std::index_sequence<I...>)
	{
		using Traits = TFunctionTraits<decltype(Method)>;
		using Layout = typename Traits::Layout;
		using ArgTuple = typename Traits::ArgTuple;
		auto* Self = static_cast<typename Traits::Class*>(Context);
		if constexpr (std::is_void_v<typename Traits::Return>)
		{
			(Self->*Method)(*reinterpret_cast<std::tuple_element_t<I, ArgTuple>*>(Parms + Layout::OffsetOf(I))...);
		}
		else
		{
			using R = std::decay_t<typename Traits::Return>;
			static_assert(std::is_trivially_copyable_v<R>, "reflected native functions return plain values");
			new (Parms + Layout::OffsetOf(Traits::NumArgs))
				R((Self->*Method)(*reinterpret_cast<std::tuple_element_t<I, ArgTuple>*>(Parms + Layout::OffsetOf(I))...));
		}
	}

	// The script entry of a native function: reads the arguments from the block and calls it.
	template <auto Method>
	void NativeThunk(UObject* Context, void* Parms)
	{
		using Traits = TFunctionTraits<decltype(Method)>;
		CallWithParms<Method>(Context, static_cast<uint8*>(Parms), std::make_index_sequence<Traits::NumArgs>());
	}

	template <typename Tuple, std::size_t... I>
	void DescribeArgs(TArray<FProperty>& Out, const TArray<FString>& Names, std::size_t (*OffsetOf)(std::size_t),
		std::index_sequence<I...>)
	{
		(void)Names;
		(void)OffsetOf;
		(
			[&]
			{
				using T = std::tuple_element_t<I, Tuple>;
				FProperty P;
				P.Name = static_cast<int32>(I) < Names.Num() ? Names[static_cast<int32>(I)]
															 : FString(TEXT("Param")) + FString::FromInt(static_cast<int32>(I));
				P.Flags = CPF_Parm;
				P.Type = TTypeId<T>::Get();
				P.TypeName = TypeNameOf<T>();
				P.Offset = static_cast<int32>(OffsetOf(I));
				P.Size = static_cast<int32>(sizeof(T));
				P.Alignment = static_cast<int32>(alignof(T));
				Out.Add(P);
			}(),
			...);
	}

	template <typename Layout>
	std::size_t LayoutOffset(std::size_t I)
	{
		return Layout::OffsetOf(I);
	}

	// Parameter list of a function type, with the given parameter names.
	template <typename FuncType>
	TArray<FProperty> DescribeParams(std::initializer_list<const TCHAR*> ParamNames)
	{
		using Traits = TFunctionTraits<FuncType>;
		using Layout = typename Traits::Layout;
		TArray<FString> Names;
		for (const TCHAR* N : ParamNames)
		{
			Names.Add(FString(N));
		}
		TArray<FProperty> Params;
		DescribeArgs<typename Traits::ArgTuple>(Params, Names, &LayoutOffset<Layout>,
			std::make_index_sequence<Traits::NumArgs>());
		if constexpr (!std::is_void_v<typename Traits::Return>)
		{
			using R = std::decay_t<typename Traits::Return>;
			FProperty P;
			P.Name = TEXT("ReturnValue");
			P.Flags = CPF_Parm | CPF_OutParm | CPF_ReturnParm;
			P.Type = TTypeId<R>::Get();
			P.TypeName = TypeNameOf<R>();
			P.Offset = static_cast<int32>(Layout::OffsetOf(Traits::NumArgs));
			P.Size = static_cast<int32>(sizeof(R));
			P.Alignment = static_cast<int32>(alignof(R));
			Params.Add(P);
		}
		return Params;
	}

	template <typename FuncType>
	UFunction* MakeNativeFunction(UClass* Class, const TCHAR* Name, FNativeFuncPtr Thunk,
		std::initializer_list<const TCHAR*> ParamNames)
	{
		using Layout = typename TFunctionTraits<FuncType>::Layout;
		UFunction* Function = new UFunction(Class->GetPackageName(), FString(Name),
			FUNC_Native | FUNC_Final | FUNC_Public | FUNC_BlueprintCallable, Thunk, DescribeParams<FuncType>(ParamNames),
			static_cast<int32>(Layout::Size()), static_cast<int32>(Layout::Alignment()), Class);
		Class->AddNativeFunction(Function);
		return Function;
	}

	void AddClassProperty(UClass* Class, const TCHAR* Name, uint64 Flags);

	template <typename T>
	UScriptStruct* MakeScriptStruct(const TCHAR* Package, const TCHAR* Name)
	{
		UScriptStruct* Struct = new UScriptStruct(FString(Package), FString(Name), static_cast<int32>(sizeof(T)),
			static_cast<int32>(alignof(T)), [](void* M) { new (M) T(); }, [](void* M) { static_cast<T*>(M)->~T(); },
			[](void* D, const void* S) { *static_cast<T*>(D) = *static_cast<const T*>(S); });
		FReflectionRegistry::Get().Register(Struct);
		return Struct;
	}

	// Packs arguments into a parameter block laid out for Function. False when the
	// count or a type differs from the function's parameters.
	template <typename... Args>
	bool CallNative(UObject* Object, UFunction* Function, Args&&... InArgs)
	{
		if (Object == nullptr || Function == nullptr)
		{
			return false;
		}
		using Layout = TParmsLayout<std::decay_t<Args>...>;
		const FTypeId Types[sizeof...(Args) + 1] = {TTypeId<std::decay_t<Args>>::Get()..., nullptr};
		int32 NumInputs = 0;
		for (const FProperty& P : Function->GetParams())
		{
			if (!P.HasAnyPropertyFlags(CPF_ReturnParm))
			{
				if (NumInputs >= static_cast<int32>(sizeof...(Args)) || P.Type != Types[NumInputs] ||
					P.Offset != static_cast<int32>(Layout::OffsetOf(static_cast<std::size_t>(NumInputs))))
				{
					return false;
				}
				++NumInputs;
			}
		}
		if (NumInputs != static_cast<int32>(sizeof...(Args)))
		{
			return false;
		}
		// Return values are trivially copyable (see NativeThunk); they land in the tail of the block.
		const std::size_t BlockSize = static_cast<std::size_t>(Function->ParmsSize) + sizeof(std::max_align_t);
		std::vector<std::max_align_t> Storage((BlockSize + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
		uint8* Block = reinterpret_cast<uint8*>(Storage.data());
		[[maybe_unused]] std::size_t Index = 0;
		(
			[&]
			{
				using T = std::decay_t<Args>;
				new (Block + Layout::OffsetOf(Index)) T(std::forward<Args>(InArgs));
				++Index;
			}(),
			...);
		Object->ProcessEvent(Function, Block);
		Index = 0;
		(
			[&]
			{
				using T = std::decay_t<Args>;
				reinterpret_cast<T*>(Block + Layout::OffsetOf(Index))->~T();
				++Index;
			}(),
			...);
		return true;
	}
}

// Calls a reflected native function by name with C++ arguments, for example
// CallFunctionByName(Camera, TEXT("FocusLandmark"), int32(3)). The argument types
// must be exactly the parameter types. False when the function is missing or the
// arguments do not fit; then nothing is called. A return value is dropped.
template <typename... Args>
bool CallFunctionByName(UObject* Object, FName FunctionName, Args&&... InArgs)
{
	if (Object == nullptr)
	{
		return false;
	}
	return Velmora::Private::CallNative(Object, Object->FindFunction(FunctionName), std::forward<Args>(InArgs)...);
}

// ---------------------------------------------------------------------------
// Registration macros (used once per type in a .cpp file).

#define IMPLEMENT_VELMORA_CLASS_EX(TClass, PackageName, RegisteredName, OwnClassFlags, ConfigName) \
	UClass* TClass::StaticClass() \
	{ \
		static UClass* Class = ::Velmora::Private::CreateClass(TEXT(PackageName), TEXT(RegisteredName), \
			TClass::Super::StaticClass(), static_cast<int32>(sizeof(TClass)), \
			::Velmora::Private::FactoryFor<TClass>(), OwnClassFlags, ConfigName); \
		return Class; \
	} \
	static ::Velmora::Private::FAutoRegister VELMORA_CONCAT(GVelmoraClassRegistrar_, TClass)(TClass::StaticClass());

// Registers TClass under "PackageName.RegisteredName"; flags and configuration name
// are inherited from the base class.
#define IMPLEMENT_VELMORA_CLASS(TClass, PackageName, RegisteredName) \
	IMPLEMENT_VELMORA_CLASS_EX(TClass, PackageName, RegisteredName, CLASS_None, nullptr)

// Registers a native function of TClass under its own name; the optional arguments
// are the parameter names (TEXT("Index")).
#define IMPLEMENT_VELMORA_FUNCTION(TClass, FunctionName, ...) \
	static UFunction* VELMORA_CONCAT(VELMORA_CONCAT(GVelmoraFunction_, TClass), VELMORA_CONCAT(_, FunctionName)) = \
		::Velmora::Private::MakeNativeFunction<decltype(&TClass::FunctionName)>(TClass::StaticClass(), \
			TEXT(#FunctionName), &::Velmora::Private::NativeThunk<&TClass::FunctionName>, {__VA_ARGS__});

// Records a reflected property's name and specifiers (metadata; no storage access).
#define IMPLEMENT_VELMORA_PROPERTY(TClass, PropertyName, PropertyFlags) \
	static const bool VELMORA_CONCAT(VELMORA_CONCAT(GVelmoraProperty_, TClass), VELMORA_CONCAT(_, PropertyName)) = \
		(::Velmora::Private::AddClassProperty(TClass::StaticClass(), TEXT(#PropertyName), PropertyFlags), true);

// Inside a reflected structure, after GENERATED_BODY().
#define DECLARE_VELMORA_STRUCT(TStruct) \
public: \
	static UScriptStruct* StaticStruct();

#define IMPLEMENT_VELMORA_STRUCT(TStruct, PackageName, RegisteredName) \
	UScriptStruct* TStruct::StaticStruct() \
	{ \
		static UScriptStruct* Struct = \
			::Velmora::Private::MakeScriptStruct<TStruct>(TEXT(PackageName), TEXT(RegisteredName)); \
		return Struct; \
	} \
	static ::Velmora::Private::FAutoRegister VELMORA_CONCAT(GVelmoraStructRegistrar_, TStruct)(TStruct::StaticStruct());

#define IMPLEMENT_VELMORA_STRUCT_PROPERTY(TStruct, PropertyName, PropertyFlags) \
	static const bool VELMORA_CONCAT(VELMORA_CONCAT(GVelmoraStructProperty_, TStruct), VELMORA_CONCAT(_, PropertyName)) = \
		(TStruct::StaticStruct()->AddProperty(::Velmora::Private::MakeMemberProperty<decltype(TStruct::PropertyName)>( \
			 TEXT(#PropertyName), PropertyFlags, \
			 [] { \
				 const TStruct Probe{}; \
				 return static_cast<std::size_t>(reinterpret_cast<const uint8*>(&Probe.PropertyName) - \
					 reinterpret_cast<const uint8*>(&Probe)); \
			 }())), \
			true);

namespace Velmora::Private
{
	template <typename T>
	FProperty MakeMemberProperty(const TCHAR* Name, uint64 Flags, std::size_t Offset)
	{
		FProperty P;
		P.Name = Name;
		P.Flags = Flags;
		P.Type = TTypeId<std::decay_t<T>>::Get();
		P.TypeName = TypeNameOf<std::decay_t<T>>();
		P.Offset = static_cast<int32>(Offset);
		P.Size = static_cast<int32>(sizeof(T));
		P.Alignment = static_cast<int32>(alignof(T));
		return P;
	}
}
