/*
 * Checks the two ways a property gets into a container: registered by address while its owner
 * keeps it, or added as a user property that the container owns. Both share one name table in
 * which the first registration of a name stays. Lookup, typed lookup and setting from text go
 * through that table, while copying user properties walks the owned list, so it also carries those
 * whose name was taken.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "vexo/properties/property_container.h"

using vexo::Atom;
using vexo::properties::AbstractDependencyProperty;
using vexo::properties::DependencyProperty;
using vexo::properties::PropertyContainer;
namespace math = vexo::math;

namespace {

// Registers its own members by address. The constructor body runs after the members are
// initialised, so the container receives pointers to finished properties.
class Thing : public PropertyContainer {
public:
    Thing()
    {
        AddProperty(Atom("Speed"), &speed);
        AddProperty(Atom("Speed"), &other); // taken: ignored
        AddProperty(Atom("Name"), &name);
    }
    DependencyProperty<float> speed{1.0f};
    DependencyProperty<float> other{2.0f};
    DependencyProperty<std::string> name;
};

// A user property whose clone fails.
class Broken : public PropertyContainer::BaseUserProperty {
public:
    // Lets a valid object enter a container and fail only later, when that container is copied.
    std::unique_ptr<BaseUserProperty> Clone() const override { return nullptr; }
    AbstractDependencyProperty& GetProperty() override { return property; }
    DependencyProperty<int> property;
};

} // namespace

TEST(PropertyContainer, FirstRegistrationWinsAndSetByNameReachesIt)
{
    Thing thing;
    EXPECT_EQ(thing.FindProperty(Atom("Speed")), &thing.speed);
    EXPECT_EQ(thing.FindProperty(Atom("Nothing")), nullptr);
    EXPECT_EQ(thing.FindPropertyAs<float>(Atom("Speed")), &thing.speed);
    // The name exists but holds a float, so a typed lookup gives null instead of a wrongly cast
    // pointer.
    EXPECT_EQ(thing.FindPropertyAs<int>(Atom("Speed")), nullptr);

    EXPECT_TRUE(thing.SetPropertyFromString("Speed", "4.5"));
    EXPECT_EQ(thing.speed.Get(), 4.5f);
    EXPECT_EQ(thing.other.Get(), 2.0f);
    EXPECT_FALSE(thing.SetPropertyFromString("Speed", "quick"));
    EXPECT_EQ(thing.speed.Get(), 4.5f);
    // An unknown name and a text that does not convert both give false, so the result alone does
    // not tell them apart.
    EXPECT_FALSE(thing.SetPropertyFromString("Missing", "1"));
    EXPECT_TRUE(thing.SetPropertyFromString("Name", "Bob"));
    EXPECT_EQ(thing.name.Get(), "Bob");
}

TEST(PropertyContainer, ACopyStartsWithoutTheSourcesRegistrations)
{
    Thing a;
    // Registrations are pointers to members of a. Had the copy taken them over, setting a property
    // by name on it would change a.
    PropertyContainer copy(static_cast<const PropertyContainer&>(a));
    EXPECT_TRUE(copy.GetProperties().empty());
}

TEST(PropertyContainer, UserPropertiesAreOwnedAndReachableByName)
{
    PropertyContainer c;
    c.AddUserProperty<float>(Atom("Gravity"), 9.5f);
    c.AddUserProperty<math::Vector2<float>>(Atom("Offset"), {1, 2});
    c.AddUserProperty<int>(Atom("Gravity"), 3); // name taken: owned, not reachable

    ASSERT_EQ(c.GetUserProperties().size(), 3u);
    AbstractDependencyProperty* gravity = c.FindProperty(Atom("Gravity"));
    ASSERT_NE(gravity, nullptr);
    // Code 1 is float, so the int added later under the same name has not replaced it.
    EXPECT_EQ(gravity->GetType(), 1);
    EXPECT_EQ(gravity->GetAsString(), "9.5");
    EXPECT_TRUE(c.SetPropertyFromString("Offset", "3 4"));
    EXPECT_EQ(c.FindPropertyAs<math::Vector2<float>>(Atom("Offset"))->Get(), (math::Vector2<float>{3, 4}));
    EXPECT_EQ(&c.GetUserProperties()[2]->GetProperty() == gravity, false);
}

TEST(PropertyContainer, CopyUserPropertiesClonesValuesAndNames)
{
    PropertyContainer source;
    source.AddUserProperty<float>(Atom("Speed"), 2.0f);
    source.AddUserProperty<std::string>(Atom("Label"), "hi");
    source.AddUserProperty<bool>(Atom("Speed"), true); // never registered by name

    PropertyContainer target;
    target.CopyUserProperties(source);
    ASSERT_EQ(target.GetUserProperties().size(), 3u);
    // Three properties are owned but only two names are registered, since the second Speed found
    // its name taken.
    EXPECT_EQ(target.GetProperties().size(), 2u);
    EXPECT_EQ(target.FindProperty(Atom("Speed"))->GetAsString(), "2");
    EXPECT_EQ(target.FindProperty(Atom("Label"))->GetAsString(), "hi");
    EXPECT_EQ(target.GetUserProperties()[2]->GetProperty().GetAsString(), "true");

    // The clones hold their own values, bound to their own boxes.
    target.SetPropertyFromString("Speed", "7");
    EXPECT_EQ(source.FindProperty(Atom("Speed"))->GetAsString(), "2");
    EXPECT_EQ(target.FindProperty(Atom("Speed"))->GetAsString(), "7");
    EXPECT_NE(target.FindProperty(Atom("Label")), source.FindProperty(Atom("Label")));

    // Copying a container into itself doubles its list once and ends.
    target.CopyUserProperties(target);
    // The three properties present at the start are cloned once, giving 3 + 3 = 6. The clones
    // appended on the way must not be visited, or the loop would never finish.
    EXPECT_EQ(target.GetUserProperties().size(), 6u);
}

TEST(PropertyContainer, ANullUserPropertyIsRefused)
{
    PropertyContainer c;
    // Caught by hand because the message is checked as well as the type.
    try {
        c.AddUserProperty(Atom("X"), std::unique_ptr<PropertyContainer::BaseUserProperty>());
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Null pointer in 'push_back()'");
    }
    // The refusal leaves no trace: neither the owned list nor the name table has an entry.
    EXPECT_TRUE(c.GetUserProperties().empty());
    EXPECT_EQ(c.FindProperty(Atom("X")), nullptr);

    PropertyContainer source;
    source.AddUserProperty(Atom("B"), std::make_unique<Broken>());
    PropertyContainer target;
    // Broken itself is not null, so the source took it. Its Clone returns null, and the target
    // refuses that just as it refuses a null passed in directly.
    EXPECT_THROW(target.CopyUserProperties(source), std::invalid_argument);
}
