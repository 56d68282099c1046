/*
 * Returns the tree's paths from macros set at build time, without checking that the folders or the
 * package exist.
 */
#include "tests/support/tree_paths.h"

namespace test_support {

const char* TestDataFolder()
{
    return VEXO_TREE_TEST_DATA;
}

const char* FontsFolder()
{
    return VEXO_TREE_FONTS;
}

const char* FuzzFolder()
{
    return VEXO_TREE_FUZZ;
}

const char* BenchDataFolder()
{
    return VEXO_TREE_BENCH_DATA;
}

const char* DataPackagePath()
{
    return VEXO_TREE_DATA_PACKAGE;
}

} // namespace test_support
