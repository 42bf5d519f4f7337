#pragma once

// Reference-counted pointers with the engine's names.
// TSharedRef is never null; TSharedPtr may be. MakeShared returns a TSharedRef.
//
// NOT THREAD-SAFE. The counts are plain integers: the program runs all of its game code on
// one thread and starts no others, and a locked increment and decrement on every copy was a
// large part of building big JSON trees. A pointer (and every copy of it, weak ones included)
// must only be used on the thread that made it. Should the program ever share objects between
// threads, this needs an atomic mode like the engine's thread-safe pointers.
//
// Every pointer is two words: the object and its reference controller. The controller keeps
// the shared and weak counts and knows how to destroy the object and how to free itself, so
// one controller may also look after many objects stored together (see the JSON slabs).

#include "Engine/Core/CoreTypes.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

template <typename T> class TSharedRef;
template <typename T> class TSharedPtr;
template <typename T> class TWeakPtr;
template <typename T> class TSharedFromThis;

namespace SharedPointerInternals
{
	// SharedCount counts the shared pointers. WeakCount counts the weak pointers plus one for
	// all shared pointers together, so the controller outlives the object while weak pointers
	// remain and never outlives the last pointer of either kind.
	class FReferenceController
	{
	public:
		FReferenceController() = default;
		FReferenceController(const FReferenceController&) = delete;
		FReferenceController& operator=(const FReferenceController&) = delete;

		int32 GetSharedCount() const { return SharedCount; }
		void AddShared() { ++SharedCount; }
		void ReleaseShared()
		{
			if (--SharedCount == 0)
			{
				DestroyObject();
				ReleaseWeak();
			}
		}
		void AddWeak() { ++WeakCount; }
		void ReleaseWeak()
		{
			if (--WeakCount == 0) { DestroySelf(); }
		}

	protected:
		virtual ~FReferenceController() = default;
		// Ends the object(s) looked after; the controller itself stays until the last weak pointer.
		virtual void DestroyObject() = 0;
		virtual void DestroySelf() { delete this; }

	private:
		int32 SharedCount = 1;
		int32 WeakCount = 1;
	};

	// An object made elsewhere (MakeShareable, the raw-pointer constructors), deleted as the
	// type it was made as.
	template <typename T>
	class TDefaultController final : public FReferenceController
	{
	public:
		explicit TDefaultController(T* InObject) : Object(InObject) {}

	private:
		void DestroyObject() override { delete Object; }
		T* Object;
	};

	// MakeShared: the object lives inside its controller, one allocation for both.
	template <typename T>
	class TInlineController final : public FReferenceController
	{
	public:
		template <typename... ArgTypes>
		explicit TInlineController(ArgTypes&&... Args) : Object(std::forward<ArgTypes>(Args)...) {}
		~TInlineController() override {}
		T* Get() { return &Object; }

	private:
		void DestroyObject() override { Object.~T(); }
		union { T Object; };
	};

	// Constructor tags. FAdopt takes over the controller's initial count (a fresh controller);
	// FAddReference adds one.
	struct FAdopt {};
	struct FAddReference {};

	// Gives an object deriving from TSharedFromThis its weak pointer to itself, once.
	template <typename ObjectType, typename U>
	void EnableSharedFromThis(FReferenceController* Controller, ObjectType* Object, const TSharedFromThis<U>* Base);
	inline void EnableSharedFromThis(FReferenceController*, const volatile void*, const volatile void*) {}
}

// What MakeShareable returns: converts to a TSharedPtr or a TSharedRef.
template <typename T>
struct TRawPtrProxy
{
	T* Object;
};

template <typename T>
class TSharedPtr
{
	using FController = SharedPointerInternals::FReferenceController;

public:
	using ElementType = T;

	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	explicit TSharedPtr(U* Raw) { AdoptRaw(Raw); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(TRawPtrProxy<U> Proxy) { AdoptRaw(Proxy.Object); }
	TSharedPtr(const TSharedPtr& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }
	TSharedPtr(TSharedPtr&& Other) noexcept : Object(Other.Object), Controller(Other.Controller)
	{
		Other.Object = nullptr;
		Other.Controller = nullptr;
	}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedPtr<U>& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(TSharedPtr<U>&& Other) noexcept : Object(Other.Object), Controller(Other.Controller)
	{
		Other.Object = nullptr;
		Other.Controller = nullptr;
	}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedRef<U>& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }
	// Aliasing: shares Owner's count but points at InObject (a member of it, say).
	template <typename U>
	TSharedPtr(const TSharedPtr<U>& Owner, T* InObject) : Object(InObject), Controller(Owner.Controller) { AddRef(); }
	// Low level: a pointer to an object looked after by Controller.
	TSharedPtr(SharedPointerInternals::FAdopt, T* InObject, FController* InController) : Object(InObject), Controller(InController) {}
	TSharedPtr(SharedPointerInternals::FAddReference, T* InObject, FController* InController) : Object(InObject), Controller(InController) { AddRef(); }
	~TSharedPtr() { Release(); }

	TSharedPtr& operator=(const TSharedPtr& Other)
	{
		TSharedPtr(Other).Swap(*this);
		return *this;
	}
	TSharedPtr& operator=(TSharedPtr&& Other) noexcept
	{
		TSharedPtr(std::move(Other)).Swap(*this);
		return *this;
	}

	bool IsValid() const { return Object != nullptr; }
	explicit operator bool() const { return Object != nullptr; }
	T* Get() const { return Object; }
	T* operator->() const { checkf(Object, "TSharedPtr: null dereference"); return Object; }
	T& operator*() const { checkf(Object, "TSharedPtr: null dereference"); return *Object; }
	void Reset() { TSharedPtr().Swap(*this); }
	int32 GetSharedReferenceCount() const { return Controller ? Controller->GetSharedCount() : 0; }
	bool IsUnique() const { return GetSharedReferenceCount() == 1; }
	// Stops the program when null.
	TSharedRef<T> ToSharedRef() const;

	void Swap(TSharedPtr& Other) noexcept
	{
		std::swap(Object, Other.Object);
		std::swap(Controller, Other.Controller);
	}

	template <typename U>
	friend bool operator==(const TSharedPtr& A, const TSharedPtr<U>& B) { return A.Get() == B.Get(); }
	template <typename U>
	friend bool operator!=(const TSharedPtr& A, const TSharedPtr<U>& B) { return A.Get() != B.Get(); }
	friend bool operator==(const TSharedPtr& A, std::nullptr_t) { return !A.IsValid(); }
	friend bool operator!=(const TSharedPtr& A, std::nullptr_t) { return A.IsValid(); }
	friend uint32 GetTypeHash(const TSharedPtr& P) { return GetTypeHash(P.Get()); }

private:
	template <typename U> friend class TSharedPtr;
	template <typename U> friend class TSharedRef;
	template <typename U> friend class TWeakPtr;

	void AddRef() const
	{
		if (Controller) { Controller->AddShared(); }
	}
	void Release()
	{
		if (Controller) { Controller->ReleaseShared(); }
	}
	template <typename U>
	void AdoptRaw(U* Raw)
	{
		if (!Raw) { return; }
		Object = Raw;
		Controller = new SharedPointerInternals::TDefaultController<U>(Raw);
		SharedPointerInternals::EnableSharedFromThis(Controller, Raw, Raw);
	}

	T* Object = nullptr;
	FController* Controller = nullptr;
};

template <typename T>
class TSharedRef
{
	using FController = SharedPointerInternals::FReferenceController;

public:
	using ElementType = T;

	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	explicit TSharedRef(U* Raw) { AdoptRaw(Raw); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedRef(TRawPtrProxy<U> Proxy) { AdoptRaw(Proxy.Object); }
	// Copies add a reference; there is no move, so a TSharedRef is never left null.
	TSharedRef(const TSharedRef& Other) : Object(Other.Object), Controller(Other.Controller) { Controller->AddShared(); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedRef(const TSharedRef<U>& Other) : Object(Other.Object), Controller(Other.Controller) { Controller->AddShared(); }
	TSharedRef(SharedPointerInternals::FAdopt, T* InObject, FController* InController) : Object(InObject), Controller(InController)
	{
		checkf(Object && Controller, "TSharedRef: null object");
	}
	TSharedRef(SharedPointerInternals::FAddReference, T* InObject, FController* InController) : Object(InObject), Controller(InController)
	{
		checkf(Object && Controller, "TSharedRef: null object");
		Controller->AddShared();
	}
	~TSharedRef() { Controller->ReleaseShared(); }

	TSharedRef& operator=(const TSharedRef& Other)
	{
		Other.Controller->AddShared();
		FController* Old = Controller;
		Object = Other.Object;
		Controller = Other.Controller;
		Old->ReleaseShared();
		return *this;
	}

	bool IsValid() const { return true; }
	T* Get() const { return Object; }
	T* operator->() const { return Object; }
	T& operator*() const { return *Object; }
	TSharedPtr<T> ToSharedPtr() const { return TSharedPtr<T>(*this); }
	int32 GetSharedReferenceCount() const { return Controller->GetSharedCount(); }
	bool IsUnique() const { return GetSharedReferenceCount() == 1; }

	template <typename U>
	friend bool operator==(const TSharedRef& A, const TSharedRef<U>& B) { return A.Get() == B.Get(); }
	template <typename U>
	friend bool operator!=(const TSharedRef& A, const TSharedRef<U>& B) { return A.Get() != B.Get(); }
	friend uint32 GetTypeHash(const TSharedRef& P) { return GetTypeHash(P.Get()); }

private:
	template <typename U> friend class TSharedPtr;
	template <typename U> friend class TSharedRef;
	template <typename U> friend class TWeakPtr;

	template <typename U>
	void AdoptRaw(U* Raw)
	{
		checkf(Raw, "TSharedRef: null object");
		Object = Raw;
		Controller = new SharedPointerInternals::TDefaultController<U>(Raw);
		SharedPointerInternals::EnableSharedFromThis(Controller, Raw, Raw);
	}

	T* Object = nullptr;
	FController* Controller = nullptr;
};

template <typename T>
TSharedRef<T> TSharedPtr<T>::ToSharedRef() const
{
	checkf(Object, "TSharedPtr::ToSharedRef on a null pointer");
	return TSharedRef<T>(SharedPointerInternals::FAddReference{}, Object, Controller);
}

template <typename T>
class TWeakPtr
{
	using FController = SharedPointerInternals::FReferenceController;

public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}
	TWeakPtr(const TWeakPtr& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }
	TWeakPtr(TWeakPtr&& Other) noexcept : Object(Other.Object), Controller(Other.Controller)
	{
		Other.Object = nullptr;
		Other.Controller = nullptr;
	}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TWeakPtr<U>& Other) : Object(Other.Object), Controller(Other.Controller) { AddRef(); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedPtr<U>& Shared) : Object(Shared.Object), Controller(Shared.Controller) { AddRef(); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedRef<U>& Shared) : Object(Shared.Object), Controller(Shared.Controller) { AddRef(); }
	TWeakPtr(T* InObject, FController* InController) : Object(InObject), Controller(InController) { AddRef(); }
	~TWeakPtr() { Release(); }

	TWeakPtr& operator=(const TWeakPtr& Other)
	{
		TWeakPtr(Other).Swap(*this);
		return *this;
	}
	TWeakPtr& operator=(TWeakPtr&& Other) noexcept
	{
		TWeakPtr(std::move(Other)).Swap(*this);
		return *this;
	}

	TSharedPtr<T> Pin() const
	{
		return IsValid() ? TSharedPtr<T>(SharedPointerInternals::FAddReference{}, Object, Controller) : TSharedPtr<T>();
	}
	bool IsValid() const { return Controller && Controller->GetSharedCount() > 0; }
	void Reset() { TWeakPtr().Swap(*this); }

	void Swap(TWeakPtr& Other) noexcept
	{
		std::swap(Object, Other.Object);
		std::swap(Controller, Other.Controller);
	}

private:
	template <typename U> friend class TWeakPtr;

	void AddRef() const
	{
		if (Controller) { Controller->AddWeak(); }
	}
	void Release()
	{
		if (Controller) { Controller->ReleaseWeak(); }
	}

	T* Object = nullptr;
	FController* Controller = nullptr;
};

template <typename T, typename... ArgTypes>
TSharedRef<T> MakeShared(ArgTypes&&... Args)
{
	auto* Controller = new SharedPointerInternals::TInlineController<T>(std::forward<ArgTypes>(Args)...);
	T* Object = Controller->Get();
	SharedPointerInternals::EnableSharedFromThis(Controller, Object, Object);
	return TSharedRef<T>(SharedPointerInternals::FAdopt{}, Object, Controller);
}

template <typename T>
TRawPtrProxy<T> MakeShareable(T* Object)
{
	return TRawPtrProxy<T>{Object};
}

template <typename To, typename From>
TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& In)
{
	return TSharedPtr<To>(In, static_cast<To*>(In.Get()));
}

template <typename To, typename From>
TSharedRef<To> StaticCastSharedRef(const TSharedRef<From>& In)
{
	return TSharedPtr<To>(TSharedPtr<From>(In), static_cast<To*>(In.Get())).ToSharedRef();
}

template <typename To, typename From>
TSharedPtr<To> ConstCastSharedPtr(const TSharedPtr<From>& In)
{
	return TSharedPtr<To>(In, const_cast<To*>(In.Get()));
}

// Lets an object owned by TSharedPtr/TSharedRef hand out references to itself. Asking before
// any shared pointer owns the object stops the program.
template <typename T>
class TSharedFromThis
{
public:
	TSharedRef<T> AsShared()
	{
		TSharedPtr<T> Self = WeakThis.Pin();
		checkf(Self.IsValid(), "AsShared: the object is not owned by a shared pointer");
		return Self.ToSharedRef();
	}
	TSharedRef<const T> AsShared() const
	{
		TSharedPtr<T> Self = WeakThis.Pin();
		checkf(Self.IsValid(), "AsShared: the object is not owned by a shared pointer");
		return TSharedRef<const T>(Self.ToSharedRef());
	}

protected:
	TSharedFromThis() = default;
	// A copy belongs to whoever owns it, not to the original's owner.
	TSharedFromThis(const TSharedFromThis&) {}
	TSharedFromThis& operator=(const TSharedFromThis&) { return *this; }
	~TSharedFromThis() = default;

private:
	template <typename ObjectType, typename U>
	friend void SharedPointerInternals::EnableSharedFromThis(SharedPointerInternals::FReferenceController*, ObjectType*, const TSharedFromThis<U>*);
	mutable TWeakPtr<T> WeakThis;
};

template <typename ObjectType, typename U>
void SharedPointerInternals::EnableSharedFromThis(FReferenceController* Controller, ObjectType* Object, const TSharedFromThis<U>* Base)
{
	if (Base && !Base->WeakThis.IsValid())
	{
		Base->WeakThis = TWeakPtr<U>(const_cast<U*>(static_cast<const U*>(Object)), Controller);
	}
}
