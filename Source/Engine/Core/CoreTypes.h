#pragma once

// Fixed-size integer names, the text character type and the small helpers every
// other Core header builds on (hash functions, checks, INDEX_NONE).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;
using SIZE_T = std::size_t;
using ANSICHAR = char;
using UTF8CHAR = char;

// Text is UTF-16 throughout: one TCHAR is one UTF-16 code unit.
using TCHAR = char16_t;
#define TEXT(x) u"" x

inline constexpr int32 INDEX_NONE = -1;

// Initialisation tags for the value types (FBox(ForceInit), FRotator(ForceInitToZero)...).
enum EForceInit { ForceInit, ForceInitToZero };
enum ENoInit { NoInit };

// ---------------------------------------------------------------------------
// Hashing for TMap/TSet keys. Types opt in by providing GetTypeHash(const T&)
// found by argument-dependent lookup.

inline constexpr uint32 HashCombine(uint32 A, uint32 B)
{
	// Mix B into A; order matters, so (1, 2) and (2, 1) differ.
	return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2));
}

inline constexpr uint32 MurmurFinalize32(uint32 H)
{
	H ^= H >> 16;
	H *= 0x85ebca6bu;
	H ^= H >> 13;
	H *= 0xc2b2ae35u;
	H ^= H >> 16;
	return H;
}

inline constexpr uint32 MurmurFinalize64(uint64 H)
{
	H ^= H >> 33;
	H *= 0xff51afd7ed558ccdull;
	H ^= H >> 33;
	H *= 0xc4ceb9fe1a85ec53ull;
	H ^= H >> 33;
	return static_cast<uint32>(H);
}

template <typename T>
constexpr std::enable_if_t<std::is_integral_v<T>, uint32> GetTypeHash(T Value)
{
	if constexpr (sizeof(T) <= 4)
	{
		return MurmurFinalize32(static_cast<uint32>(Value));
	}
	else
	{
		return MurmurFinalize64(static_cast<uint64>(Value));
	}
}

template <typename T>
constexpr std::enable_if_t<std::is_enum_v<T>, uint32> GetTypeHash(T Value)
{
	return GetTypeHash(static_cast<std::underlying_type_t<T>>(Value));
}

inline uint32 GetTypeHash(float Value)
{
	if (Value == 0.0f)
	{
		Value = 0.0f; // +0 and -0 compare equal, so they must hash equal
	}
	uint32 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return MurmurFinalize32(Bits);
}

inline uint32 GetTypeHash(double Value)
{
	if (Value == 0.0)
	{
		Value = 0.0;
	}
	uint64 Bits;
	std::memcpy(&Bits, &Value, sizeof(Bits));
	return MurmurFinalize64(Bits);
}

template <typename T>
inline uint32 GetTypeHash(T* Pointer)
{
	return MurmurFinalize64(static_cast<uint64>(reinterpret_cast<std::uintptr_t>(Pointer)));
}

// Hash functor used by TMap and TSet: calls GetTypeHash through ADL.
template <typename T>
struct TDefaultHasher
{
	std::size_t operator()(const T& Value) const { return static_cast<std::size_t>(GetTypeHash(Value)); }
};

// ---------------------------------------------------------------------------
// Checks. check() and checkf() stop the program with a message (in every build:
// they guard invariants whose violation would corrupt data). ensure() reports
// once per call site and lets the program go on.

[[noreturn]] void VelmoraCheckFailed(const char* Expression, const char* File, int Line, const char* Message);
bool VelmoraEnsureFailed(const char* Expression, const char* File, int Line);

#define check(Expr) \
	do { if (!(Expr)) { ::VelmoraCheckFailed(#Expr, __FILE__, __LINE__, nullptr); } } while (0)
#define checkf(Expr, Message) \
	do { if (!(Expr)) { ::VelmoraCheckFailed(#Expr, __FILE__, __LINE__, Message); } } while (0)
#define checkNoEntry() ::VelmoraCheckFailed("unreachable code", __FILE__, __LINE__, nullptr)
#define verify(Expr) check(Expr)
#define ensure(Expr) \
	((Expr) || [](const char* E, const char* F, int L) { static bool bReported = false; \
		if (!bReported) { bReported = true; ::VelmoraEnsureFailed(E, F, L); } return false; }(#Expr, __FILE__, __LINE__))
#define ensureMsgf(Expr, ...) ensure(Expr)
