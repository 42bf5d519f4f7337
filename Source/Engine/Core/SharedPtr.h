#pragma once

// Reference-counted pointers with the engine's names, over std::shared_ptr.
// TSharedRef is never null; TSharedPtr may be. MakeShared returns a TSharedRef.

#include "Engine/Core/CoreTypes.h"

#include <memory>
#include <type_traits>
#include <utility>

template <typename T> class TSharedRef;
template <typename T> class TSharedPtr;
template <typename T> class TWeakPtr;

// What MakeShareable returns: converts to a TSharedPtr or a TSharedRef.
template <typename T>
struct TRawPtrProxy
{
	T* Object;
};

template <typename T>
class TSharedPtr
{
public:
	using ElementType = T;

	TSharedPtr() = default;
	TSharedPtr(std::nullptr_t) {}
	explicit TSharedPtr(T* Raw) : Ptr(Raw) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(TRawPtrProxy<U> Proxy) : Ptr(Proxy.Object) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedPtr<U>& Other) : Ptr(Other.GetStd()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedPtr(const TSharedRef<U>& Other) : Ptr(Other.GetStd()) {}
	explicit TSharedPtr(std::shared_ptr<T> In) : Ptr(std::move(In)) {}

	bool IsValid() const { return Ptr != nullptr; }
	explicit operator bool() const { return Ptr != nullptr; }
	T* Get() const { return Ptr.get(); }
	T* operator->() const { checkf(Ptr, "TSharedPtr: null dereference"); return Ptr.get(); }
	T& operator*() const { checkf(Ptr, "TSharedPtr: null dereference"); return *Ptr; }
	void Reset() { Ptr.reset(); }
	int32 GetSharedReferenceCount() const { return static_cast<int32>(Ptr.use_count()); }
	bool IsUnique() const { return Ptr.use_count() == 1; }
	// Stops the program when null.
	TSharedRef<T> ToSharedRef() const;

	const std::shared_ptr<T>& GetStd() const { return Ptr; }

	template <typename U>
	friend bool operator==(const TSharedPtr& A, const TSharedPtr<U>& B) { return A.Get() == B.Get(); }
	template <typename U>
	friend bool operator!=(const TSharedPtr& A, const TSharedPtr<U>& B) { return A.Get() != B.Get(); }
	friend bool operator==(const TSharedPtr& A, std::nullptr_t) { return !A.IsValid(); }
	friend bool operator!=(const TSharedPtr& A, std::nullptr_t) { return A.IsValid(); }
	friend uint32 GetTypeHash(const TSharedPtr& P) { return GetTypeHash(P.Get()); }

private:
	std::shared_ptr<T> Ptr;
};

template <typename T>
class TSharedRef
{
public:
	using ElementType = T;

	explicit TSharedRef(T* Raw) : Ptr(Raw) { checkf(Raw, "TSharedRef: null object"); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedRef(TRawPtrProxy<U> Proxy) : Ptr(Proxy.Object) { checkf(Proxy.Object, "TSharedRef: null object"); }
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TSharedRef(const TSharedRef<U>& Other) : Ptr(Other.GetStd()) {}
	explicit TSharedRef(std::shared_ptr<T> In) : Ptr(std::move(In)) { checkf(Ptr, "TSharedRef: null object"); }

	bool IsValid() const { return true; }
	T* Get() const { return Ptr.get(); }
	T* operator->() const { return Ptr.get(); }
	T& operator*() const { return *Ptr; }
	TSharedPtr<T> ToSharedPtr() const { return TSharedPtr<T>(*this); }
	int32 GetSharedReferenceCount() const { return static_cast<int32>(Ptr.use_count()); }

	const std::shared_ptr<T>& GetStd() const { return Ptr; }

	template <typename U>
	friend bool operator==(const TSharedRef& A, const TSharedRef<U>& B) { return A.Get() == B.Get(); }
	template <typename U>
	friend bool operator!=(const TSharedRef& A, const TSharedRef<U>& B) { return A.Get() != B.Get(); }
	friend uint32 GetTypeHash(const TSharedRef& P) { return GetTypeHash(P.Get()); }

private:
	std::shared_ptr<T> Ptr;
};

template <typename T>
TSharedRef<T> TSharedPtr<T>::ToSharedRef() const
{
	checkf(Ptr, "TSharedPtr::ToSharedRef on a null pointer");
	return TSharedRef<T>(Ptr);
}

template <typename T>
class TWeakPtr
{
public:
	TWeakPtr() = default;
	TWeakPtr(std::nullptr_t) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedPtr<U>& Shared) : Ptr(Shared.GetStd()) {}
	template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
	TWeakPtr(const TSharedRef<U>& Shared) : Ptr(Shared.GetStd()) {}

	TSharedPtr<T> Pin() const { return TSharedPtr<T>(Ptr.lock()); }
	bool IsValid() const { return !Ptr.expired(); }
	void Reset() { Ptr.reset(); }

private:
	std::weak_ptr<T> Ptr;
};

template <typename T, typename... ArgTypes>
TSharedRef<T> MakeShared(ArgTypes&&... Args)
{
	return TSharedRef<T>(std::make_shared<T>(std::forward<ArgTypes>(Args)...));
}

template <typename T>
TRawPtrProxy<T> MakeShareable(T* Object)
{
	return TRawPtrProxy<T>{Object};
}

template <typename To, typename From>
TSharedPtr<To> StaticCastSharedPtr(const TSharedPtr<From>& In)
{
	return TSharedPtr<To>(std::static_pointer_cast<To>(In.GetStd()));
}

template <typename To, typename From>
TSharedRef<To> StaticCastSharedRef(const TSharedRef<From>& In)
{
	return TSharedRef<To>(std::static_pointer_cast<To>(In.GetStd()));
}

template <typename To, typename From>
TSharedPtr<To> ConstCastSharedPtr(const TSharedPtr<From>& In)
{
	return TSharedPtr<To>(std::const_pointer_cast<To>(In.GetStd()));
}

// Lets an object owned by TSharedPtr/TSharedRef hand out references to itself.
template <typename T>
class TSharedFromThis : public std::enable_shared_from_this<T>
{
public:
	TSharedRef<T> AsShared() { return TSharedRef<T>(this->shared_from_this()); }
	TSharedRef<const T> AsShared() const { return TSharedRef<const T>(this->shared_from_this()); }
};
