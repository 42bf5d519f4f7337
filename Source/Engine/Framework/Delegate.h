#pragma once

// Delegates: single-cast (TDelegate) and multicast (TMulticastDelegate), and the
// dynamic forms the declaration macros make (bindable by object and member name).
//
//     DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnPlaceSelected, const FCityLandmark&, Place);
//     FOnPlaceSelected OnPlaceSelected;
//     OnPlaceSelected.AddDynamic(this, &UMyListener::HandlePlace);
//     OnPlaceSelected.Broadcast(Landmark);   // no bindings: nothing happens
//
// Broadcast calls every binding in the order they were added, on a snapshot of the
// list, so bindings added or removed during a broadcast take effect from the next
// one. A binding to an object that has been destroyed is skipped and dropped.
//
// A dynamic delegate's signature is registered with its package by
// IMPLEMENT_VELMORA_DELEGATE_SIGNATURE(FOnPlaceSelected, "/Script/Velmora",
// "OnPlaceSelected__DelegateSignature", TEXT("Place")).

#include "Engine/Framework/Object.h"

#include <functional>
#include <memory>
#include <utility>

// Identifies one binding, for Remove.
class FDelegateHandle
{
public:
	FDelegateHandle() = default;
	bool IsValid() const { return Id != 0; }
	void Reset() { Id = 0; }
	friend bool operator==(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Id == B.Id; }
	friend bool operator!=(const FDelegateHandle& A, const FDelegateHandle& B) { return A.Id != B.Id; }

private:
	template <typename>
	friend class TMulticastDelegate;
	template <typename>
	friend class TDelegate;
	explicit FDelegateHandle(uint64 InId) : Id(InId) {}
	static FDelegateHandle New()
	{
		static uint64 Counter = 0;
		return FDelegateHandle(++Counter);
	}
	uint64 Id = 0;
};

template <typename Signature>
class TDelegate;

// Single-cast delegate.
template <typename R, typename... Args>
class TDelegate<R(Args...)>
{
public:
	using FFunction = std::function<R(Args...)>;

	TDelegate() = default;

	static TDelegate CreateLambda(FFunction Function)
	{
		TDelegate D;
		D.BindLambda(std::move(Function));
		return D;
	}
	template <typename UserClass>
	static TDelegate CreateUObject(UserClass* Object, R (UserClass::*Method)(Args...))
	{
		TDelegate D;
		D.BindUObject(Object, Method);
		return D;
	}

	void BindLambda(FFunction Function)
	{
		Bound = std::move(Function);
		Owner.Reset();
		bHasOwner = false;
	}
	template <typename UserClass>
	void BindUObject(UserClass* Object, R (UserClass::*Method)(Args...))
	{
		Bound = [Object, Method](Args... A) -> R { return (Object->*Method)(std::forward<Args>(A)...); };
		Owner.Reset(Object);
		bHasOwner = true;
	}
	template <typename UserClass>
	void BindUObject(UserClass* Object, R (UserClass::*Method)(Args...) const)
	{
		Bound = [Object, Method](Args... A) -> R { return (Object->*Method)(std::forward<Args>(A)...); };
		Owner.Reset(Object);
		bHasOwner = true;
	}
	void Unbind()
	{
		Bound = nullptr;
		Owner.Reset();
		bHasOwner = false;
	}

	bool IsBound() const { return Bound != nullptr && (!bHasOwner || Owner.IsValid()); }

	// Calls the binding; the delegate must be bound.
	R Execute(Args... A) const
	{
		check(IsBound());
		return Bound(std::forward<Args>(A)...);
	}
	// Calls the binding when there is one; true when it was called.
	template <typename Ret = R, typename = std::enable_if_t<std::is_void_v<Ret>>>
	bool ExecuteIfBound(Args... A) const
	{
		if (!IsBound())
		{
			return false;
		}
		Bound(std::forward<Args>(A)...);
		return true;
	}

private:
	FFunction Bound;
	FWeakObjectPtr Owner;
	bool bHasOwner = false;
};

template <typename Signature>
class TMulticastDelegate;

template <typename... Args>
class TMulticastDelegate<void(Args...)>
{
public:
	using FFunction = std::function<void(Args...)>;

	FDelegateHandle AddLambda(FFunction Function) { return AddBinding(std::move(Function), nullptr, nullptr); }

	template <typename UserClass>
	FDelegateHandle AddUObject(UserClass* Object, void (UserClass::*Method)(Args...))
	{
		return AddBinding([Object, Method](Args... A) { (Object->*Method)(std::forward<Args>(A)...); }, Object, nullptr);
	}

	// Dynamic binding: object plus member function, identified by the member's name.
	// Adding the same object and name twice keeps one binding (as the engine's AddUnique).
	template <typename UserClass>
	void AddDynamicBinding(UserClass* Object, void (UserClass::*Method)(Args...), const char* FunctionName)
	{
		if (IsAlreadyBound(Object, FunctionName))
		{
			return;
		}
		AddBinding([Object, Method](Args... A) { (Object->*Method)(std::forward<Args>(A)...); }, Object, FunctionName);
	}
	template <typename UserClass>
	void RemoveDynamicBinding(UserClass* Object, void (UserClass::*)(Args...), const char* FunctionName)
	{
		Bindings.RemoveAll([&](const std::shared_ptr<FBinding>& B)
			{ return B->bHasOwner && B->Owner.Get() == Object && B->FunctionName == FunctionName; });
	}
	template <typename UserClass>
	bool IsAlreadyBound(UserClass* Object, const char* FunctionName) const
	{
		for (const std::shared_ptr<FBinding>& B : Bindings)
		{
			if (B->bHasOwner && B->Owner.Get() == Object && B->FunctionName == FunctionName)
			{
				return true;
			}
		}
		return false;
	}

	bool Remove(FDelegateHandle Handle)
	{
		return Bindings.RemoveAll([&](const std::shared_ptr<FBinding>& B) { return B->Handle == Handle; }) > 0;
	}
	// Removes every binding of Object.
	int32 RemoveAll(const UObject* Object)
	{
		return Bindings.RemoveAll([&](const std::shared_ptr<FBinding>& B)
			{ return B->bHasOwner && (B->Owner.Get() == Object || B->Owner.IsStale()); });
	}
	void Clear() { Bindings.Empty(); }

	bool IsBound() const
	{
		for (const std::shared_ptr<FBinding>& B : Bindings)
		{
			if (!B->bHasOwner || B->Owner.IsValid())
			{
				return true;
			}
		}
		return false;
	}
	int32 NumBindings() const { return Bindings.Num(); }

	// Calls every live binding in order. With no binding nothing happens.
	void Broadcast(Args... A) const
	{
		if (Bindings.IsEmpty())
		{
			return;
		}
		const TArray<std::shared_ptr<FBinding>> Snapshot = Bindings;
		bool bAnyStale = false;
		for (const std::shared_ptr<FBinding>& B : Snapshot)
		{
			if (B->bHasOwner && !B->Owner.IsValid())
			{
				bAnyStale = true;
				continue;
			}
			B->Function(A...);
		}
		if (bAnyStale)
		{
			Bindings.RemoveAll([](const std::shared_ptr<FBinding>& B) { return B->bHasOwner && !B->Owner.IsValid(); });
		}
	}

private:
	struct FBinding
	{
		FFunction Function;
		FWeakObjectPtr Owner;
		bool bHasOwner = false;
		const char* FunctionName = nullptr;
		FDelegateHandle Handle;
	};

	FDelegateHandle AddBinding(FFunction Function, const UObject* Object, const char* FunctionName)
	{
		auto B = std::make_shared<FBinding>();
		B->Function = std::move(Function);
		B->Owner.Reset(Object);
		B->bHasOwner = Object != nullptr;
		B->FunctionName = FunctionName;
		B->Handle = FDelegateHandle::New();
		Bindings.Add(B);
		return B->Handle;
	}

	mutable TArray<std::shared_ptr<FBinding>> Bindings;
};

// FunctionName is compared by text, so the same member added twice is bound once.
#define AddDynamic(UserObject, FuncName) AddDynamicBinding(UserObject, FuncName, #FuncName)
#define AddUniqueDynamic(UserObject, FuncName) AddDynamicBinding(UserObject, FuncName, #FuncName)
#define RemoveDynamic(UserObject, FuncName) RemoveDynamicBinding(UserObject, FuncName, #FuncName)

// ---------------------------------------------------------------------------
// Declaration macros.

#define DECLARE_DELEGATE(Name) using Name = TDelegate<void()>;
#define DECLARE_DELEGATE_OneParam(Name, T1, P1) using Name = TDelegate<void(T1)>;
#define DECLARE_DELEGATE_TwoParams(Name, T1, P1, T2, P2) using Name = TDelegate<void(T1, T2)>;
#define DECLARE_DELEGATE_RetVal(R, Name) using Name = TDelegate<R()>;
#define DECLARE_DELEGATE_RetVal_OneParam(R, Name, T1, P1) using Name = TDelegate<R(T1)>;
#define DECLARE_MULTICAST_DELEGATE(Name) using Name = TMulticastDelegate<void()>;
#define DECLARE_MULTICAST_DELEGATE_OneParam(Name, T1, P1) using Name = TMulticastDelegate<void(T1)>;
#define DECLARE_MULTICAST_DELEGATE_TwoParams(Name, T1, P1, T2, P2) using Name = TMulticastDelegate<void(T1, T2)>;

// Dynamic multicast delegates are classes of their own so that their signature can
// be registered by name.
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE(Name) \
	class Name : public TMulticastDelegate<void()> \
	{ \
	public: \
		using FSignature = void(); \
	};
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(Name, T1, P1) \
	class Name : public TMulticastDelegate<void(T1)> \
	{ \
	public: \
		using FSignature = void(T1); \
	};
#define DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(Name, T1, P1, T2, P2) \
	class Name : public TMulticastDelegate<void(T1, T2)> \
	{ \
	public: \
		using FSignature = void(T1, T2); \
	};
#define DECLARE_DYNAMIC_DELEGATE(Name) \
	class Name : public TDelegate<void()> \
	{ \
	public: \
		using FSignature = void(); \
	};
#define DECLARE_DYNAMIC_DELEGATE_OneParam(Name, T1, P1) \
	class Name : public TDelegate<void(T1)> \
	{ \
	public: \
		using FSignature = void(T1); \
	};

namespace Velmora::Private
{
	UFunction* RegisterDelegateSignature(const TCHAR* Package, const TCHAR* Name, TArray<FProperty> Params,
		int32 ParmsSize, int32 ParmsAlignment, bool bMulticast);

	template <typename DelegateType>
	UFunction* MakeDelegateSignature(const TCHAR* Package, const TCHAR* Name,
		std::initializer_list<const TCHAR*> ParamNames, bool bMulticast)
	{
		using FuncPtr = typename DelegateType::FSignature*;
		using Layout = typename TFunctionTraits<FuncPtr>::Layout;
		return RegisterDelegateSignature(Package, Name, DescribeParams<FuncPtr>(ParamNames),
			static_cast<int32>(Layout::Size()), static_cast<int32>(Layout::Alignment()), bMulticast);
	}
}

// Registers a dynamic delegate's signature at package level, for example
// "/Script/Velmora.OnPlaceSelected__DelegateSignature".
#define IMPLEMENT_VELMORA_DELEGATE_SIGNATURE(TDelegateType, PackageName, RegisteredName, ...) \
	static UFunction* VELMORA_CONCAT(GVelmoraDelegateSignature_, TDelegateType) = \
		::Velmora::Private::MakeDelegateSignature<TDelegateType>(TEXT(PackageName), TEXT(RegisteredName), \
			{__VA_ARGS__}, std::is_base_of_v<TMulticastDelegate<typename TDelegateType::FSignature>, TDelegateType>);
