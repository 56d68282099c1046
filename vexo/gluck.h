#pragma once
// The engine's one exception family. Thrown by value, caught by const reference.
#include <string>

#include "vexo/filesystem/string.h"

namespace vexo {

class Gluck {
public:
    Gluck(std::string place, std::string description);
    virtual ~Gluck();

    // The throwing function's qualified name, or the source path of a failed assertion.
    std::string place;
    std::string description;
};

class GluckBadResource : public Gluck {
public:
    GluckBadResource(std::string place, std::string description, filesystem::String resource);

    // The resource name, an interned path kept alive while the exception lives.
    filesystem::String resource;
};

// Throws a Gluck with the source path as place and the expression as description.
[[noreturn]] void AssertionFailed(const char* expression, const char* file);

} // namespace vexo

// Engine assertions are checked in every build.
#define VEXO_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::vexo::AssertionFailed(#expr, __FILE__))
