// Cutting text into fields at any of a set of separators.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexo/split.h"

namespace {

using Fields = std::vector<std::string>;

// An empty field at the very end is dropped even when empty ones are kept: "a/" gives only "a",
// while "a//" gives "a" and one empty field. With no separators the text stays whole.
TEST(SplitAnyOf, KeepsOrDropsEmptyFieldsButNeverAnEmptyLastOne)
{
    struct Case {
        const char* text;
        const char* separators;
        bool keepEmpty;
        Fields fields;
    } cases[] = {
        {"a/b-c\\d", "/-\\", true, {"a", "b", "c", "d"}},
        {"a//b", "/", true, {"a", "", "b"}},
        {"a//b", "/", false, {"a", "b"}},
        {"/a", "/", true, {"", "a"}},
        {"/a", "/", false, {"a"}},
        {"a/", "/", true, {"a"}},
        {"a//", "/", true, {"a", ""}},
        {"", "/", true, {}},
        {"/", "/", true, {""}},
        {"a/b", "", true, {"a/b"}},
        {"", "", true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vexo::SplitAnyOf(c.text, c.separators, c.keepEmpty), c.fields);
    }
    // This overload appends to the vector, so what the caller already had stays in front.
    Fields out{"kept"};
    vexo::SplitAnyOf(out, "x-y", "-", true);
    EXPECT_EQ(out, Fields({"kept", "x", "y"}));
}

} // namespace
