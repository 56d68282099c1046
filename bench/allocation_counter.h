// Counts every allocation of a benchmark program: replaces the global
// operator new and delete with malloc-based versions that count. The
// replacements are program-wide definitions, so exactly one source file of a
// program includes this header (each benchmark is one file).
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> g_allocations{0};

// Out of line, so that the compiler does not pair the replaced operators
// with the library's own and warn about free after new.
[[gnu::noinline]] inline void* Allocate(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] inline void Release(void* p) noexcept
{
    std::free(p);
}

// Allocations made so far by the whole program.
inline long long Allocations()
{
    return g_allocations.load();
}
} // namespace bench

void* operator new(std::size_t size)
{
    return bench::Allocate(size);
}
void* operator new[](std::size_t size)
{
    return bench::Allocate(size);
}
void operator delete(void* p) noexcept
{
    bench::Release(p);
}
void operator delete[](void* p) noexcept
{
    bench::Release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    bench::Release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    bench::Release(p);
}
