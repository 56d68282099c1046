#pragma once
// The engine's one exception family. Thrown by value, caught by const reference.
// A std::exception, so that a caller may catch every error of the engine, of
// the text library and of the standard library at one root.
#include <exception>
#include <string>

#include "vexo/filesystem/string.h"

namespace vexo {

class Gluck : public std::exception {
public:
    Gluck(std::string place, std::string description);
    ~Gluck() override;

    // "<place>: <description>" (UTF-8), as the members read when the error
    // was made.
    const char* what() const noexcept override;

    // The throwing function's qualified name, or the place of a failed
    // assertion (see VEXO_ASSERT).
    std::string place;
    std::string description;

private:
    std::string m_what;
};

class GluckBadResource : public Gluck {
public:
    GluckBadResource(std::string place, std::string description, filesystem::String resource);

    // The resource name, an interned path kept alive while the exception lives.
    filesystem::String resource;
};

// Throws a Gluck with the place and the expression as description.
[[noreturn]] void AssertionFailed(const char* expression, const char* place);

} // namespace vexo

// Engine assertions are checked in every build. The place of a failed one is
// the source file's path relative to the repository root ("vexo/window.cpp"):
// the build maps the checkout's own folder out of __FILE__, so an error box
// reads the same on every machine.
#define VEXO_ASSERT(expr) VEXO_ASSERT_AT(expr, __FILE__)

// An assertion whose place is fixed by name, for the assertions whose error
// places callers and error reports already know ("vexo\\resource\\PrefixAdapter").
#define VEXO_ASSERT_AT(expr, place) ((expr) ? static_cast<void>(0) : ::vexo::AssertionFailed(#expr, place))
