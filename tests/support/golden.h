#pragma once
// Golden files (pictures, sounds) are refreshed, never compared, when the
// environment holds VEXO_UPDATE_GOLDEN=1: a test that finds its golden
// missing or different writes what it made in its place and passes. The same
// switch refreshes the command-line tools' goldens (tests/support/golden.cmake).
#include <cstdlib>
#include <string_view>

namespace test_support {

inline bool UpdatingGoldens()
{
    const char* value = std::getenv("VEXO_UPDATE_GOLDEN");
    return value && std::string_view(value) == "1";
}

} // namespace test_support
