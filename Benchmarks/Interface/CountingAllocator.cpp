// The benchmark program's operator new and delete: malloc and free with a count
// of allocations, so a benchmark can tell whether a steady frame allocates. In a
// file of its own so that no caller inlines them.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace
{
	std::atomic<int64_t> GAllocations{0};
}

int64_t CountedAllocations()
{
	return GAllocations.load(std::memory_order_relaxed);
}

void* operator new(size_t Size)
{
	GAllocations.fetch_add(1, std::memory_order_relaxed);
	if (void* P = std::malloc(Size ? Size : 1))
	{
		return P;
	}
	throw std::bad_alloc();
}
void operator delete(void* P) noexcept
{
	std::free(P);
}
void operator delete(void* P, size_t) noexcept
{
	std::free(P);
}
