#pragma once
// Shared pieces of the text library's tests: a fixture that runs the library
// for each test, faces from the checked-in fonts, drawing into memory and
// golden-image comparison.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quillet/src/Bitmap.h"
#include "Quillet/src/Face.h"
#include "Quillet/src/Quillet.h"
#include "tests/support/pam.h"

namespace Quillet {
class Text;
}

namespace quillet_test {

// content/fonts/NAME
std::string FontPath(const std::string& name);
std::shared_ptr<const std::vector<char>> FontBytes(const std::string& name);

// A face registered under the font's file name, opened from a fresh copy of
// its bytes each time; *opened counts the openings when given.
Quillet::Face MakeFace(const std::string& name, int* opened = nullptr);
Quillet::Face MakeFaceAs(const std::string& registered, const std::string& file, int* opened = nullptr);

// The wide message of a Quillet::Error thrown by f, or "" when none was.
template <typename F>
std::wstring ErrorOf(F&& f);

// A cleared RGBA picture with a bitmap over it (bytes R, G, B, A).
struct Canvas {
    Canvas(int width, int height);
    Picture picture;
    Quillet::Bitmap bitmap;
};

// The text drawn at (0, 0) into a canvas of its metrics.
Canvas DrawText(Quillet::Text& text);

// Compares with tests/data/quillet/NAME.pam; VEXO_UPDATE_GOLDEN=1 writes
// the file instead.
void ExpectGolden(const std::string& name, const Picture& picture);

class LibraryTest : public ::testing::Test {
protected:
    explicit LibraryTest(Quillet::CacheLimits limits = Quillet::CacheLimits()) : m_limits(limits) {}
    void SetUp() override { Quillet::initialize(m_limits); }
    void TearDown() override { Quillet::shutdown(); }

private:
    Quillet::CacheLimits m_limits;
};

} // namespace quillet_test

#include "Quillet/src/Error.h"

template <typename F>
std::wstring quillet_test::ErrorOf(F&& f)
{
    try {
        f();
    } catch (const Quillet::Error& error) {
        return error.message();
    }
    return L"";
}
