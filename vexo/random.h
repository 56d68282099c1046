#pragma once
// The engine-wide pseudo-random generator (values 0 to 32767), shared by
// everything that draws random numbers, seeded once at start-up.

namespace vexo {

constexpr int RandMax = 32767;

void SeedRand(unsigned seed);
// The next value, 0 to RandMax.
int Rand();

} // namespace vexo
