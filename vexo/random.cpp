/*
 * Steps one shared 32-bit state linearly and returns its bits 16 to 30.
 */
#include "vexo/random.h"

#include <cstdint>

namespace vexo {
namespace {
std::uint32_t g_state = 1;
}

void SeedRand(unsigned seed)
{
    g_state = seed;
}

int Rand()
{
    g_state = g_state * 214013u + 2531011u;
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

} // namespace vexo
