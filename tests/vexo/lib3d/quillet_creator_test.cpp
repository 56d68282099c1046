// The text-library service mix-in.
#include <gtest/gtest.h>

#include "Quillet/src/Quillet.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/quillet_creator.h"

namespace {

using vexo::lib3d::QuilletCreator;

// As an application mixes it in: a virtual base built by the most derived
// class.
struct App : virtual QuilletCreator {
    App() : QuilletCreator(Quillet::CacheLimits().maxFaces(10000).maxSizes(10000).maxBytes(100000000)) {}
};

TEST(QuilletCreatorTest, RunsTheLibraryForItsLifetime)
{
    ASSERT_FALSE(Quillet::isInitialized());
    {
        QuilletCreator creator; // all limits 0: the font cache's defaults
        EXPECT_TRUE(Quillet::isInitialized());
    }
    EXPECT_FALSE(Quillet::isInitialized());
    {
        App app;
        EXPECT_TRUE(Quillet::isInitialized());
    }
    EXPECT_FALSE(Quillet::isInitialized());
}

TEST(QuilletCreatorTest, RefusesToExistTwice)
{
    QuilletCreator first;
    try {
        QuilletCreator second;
        FAIL() << "a second text-library service was made";
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::lib3d::QuilletCreator::QuilletCreator");
        EXPECT_EQ(gluck.description, "Text library already started");
    }
    // The refused one did not stop the running library.
    EXPECT_TRUE(Quillet::isInitialized());
}

} // namespace
