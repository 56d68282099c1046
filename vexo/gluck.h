#pragma once
// The engine's one exception family. Thrown by value, caught by const reference.
#include <string>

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
    GluckBadResource(std::string place, std::string description, std::string resource);

    std::string resource;
};

// Throws a Gluck with the source path as place and the expression as description.
[[noreturn]] void AssertionFailed(const char* expression, const char* file);

} // namespace vexo

// Engine assertions are checked in every build.
#define VEXO_ASSERT(expr) \
    ((expr) ? static_cast<void>(0) : ::vexo::AssertionFailed(#expr, __FILE__))
