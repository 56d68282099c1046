/*
 * Checks how typed properties change, notify listeners and convert to and from text. The plain
 * kind stores its value, the virtual kinds hand reads and writes to bound functions, and the
 * vector kinds work per element, with semicolons between elements in text. Text is parsed first
 * and only a converted value goes on to the ordinary set path, so a failed conversion reaches
 * neither listeners nor setters. Type codes are compared as literal numbers, so renumbering a type
 * breaks these tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexo/filesystem/string.h"
#include "vexo/properties/dependency_property.h"
#include "vexo/properties/vector_property.h"

using vexo::Atom;
using vexo::Color;
using vexo::properties::DependencyProperty;
using vexo::properties::VectorDependencyProperty;
using vexo::properties::VirtualDependencyProperty;
using vexo::properties::VirtualDependencyPropertyByValue;
using vexo::properties::VirtualVectorDependencyProperty;
namespace filesystem = vexo::filesystem;
namespace math = vexo::math;
namespace text = vexo::text;

namespace {

// Appends its id to a log shared by several recorders, so one vector shows both who was called and
// in which order. The log is not owned and has to outlive the calls.
struct Recorder {
    std::vector<int>* log;
    int id;
    void Changed() { log->push_back(id); }
};

} // namespace

TEST(DependencyProperty, NotifiesEveryListenerInConnectionOrderAlsoForAnEqualValue)
{
    std::vector<int> log;
    Recorder r[5] = {{&log, 1}, {&log, 2}, {&log, 3}, {&log, 4}, {&log, 5}};
    // Declared after the log and the recorders, so it is destroyed first and does not outlive
    // listeners it was given by address.
    DependencyProperty<float> speed(2.5f);
    for (auto& recorder : r)
        speed.ConnectPlain(&recorder, &Recorder::Changed);

    speed.Set(2.5f); // the value does not change
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));

    log.clear();
    // Text takes the same route as Set: it parses to the 2.5 already stored, and the listeners
    // still run.
    ASSERT_TRUE(speed.SetFromString("2.5"));
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4, 5}));

    // A failed text set changes nothing and notifies nobody.
    log.clear();
    EXPECT_FALSE(speed.SetFromString("fast"));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(speed.Get(), 2.5f);
}

TEST(DependencyProperty, ListenerRemovalKeepsTheOrderOfTheOthers)
{
    std::vector<int> log;
    Recorder r[4] = {{&log, 1}, {&log, 2}, {&log, 3}, {&log, 4}};
    DependencyProperty<int> count;
    yacsi::SlotId ids[4];
    for (int i = 0; i < 4; ++i)
        ids[i] = count.ConnectPlain(&r[i], &Recorder::Changed);

    EXPECT_TRUE(count.Disconnect(ids[0])); // an inline one: the overflow moves up
    count.Set(7);
    EXPECT_EQ(log, (std::vector<int>{2, 3, 4}));

    log.clear();
    // Removal by object address needs no id. It drops id 4, and 2 and 3 keep their relative order.
    count.DisconnectObject(&r[3]);
    count.Set(8);
    EXPECT_EQ(log, (std::vector<int>{2, 3}));
    EXPECT_EQ(count.GetListenerCount(), 2u);
}

TEST(DependencyProperty, CopyTakesTheValueButNotTheListeners)
{
    std::vector<int> log;
    Recorder r{&log, 1};
    DependencyProperty<float> a(1.0f);
    a.ConnectPlain(&r, &Recorder::Changed);
    DependencyProperty<float> b(a);
    EXPECT_EQ(b.Get(), 1.0f);
    b.Set(3.0f);
    EXPECT_TRUE(log.empty());
    a = b; // assignment is a set
    EXPECT_EQ(a.Get(), 3.0f);
    // The assignment left a's own connection in place, so the single entry comes from a being set
    // to 3.
    EXPECT_EQ(log, std::vector<int>{1});
}

namespace {

// One row per value type: a text that converts, its written form, a text that
// does not, and the type code.
template <class T>
void CheckTextForm(const std::string& good, const std::string& written, const std::string& bad, int typeCode)
{
    SCOPED_TRACE(good);
    DependencyProperty<T> property;
    EXPECT_EQ(property.GetType(), typeCode);
    // A failed ASSERT leaves only this helper; the caller still goes on to its next row.
    ASSERT_TRUE(property.SetFromString(good));
    EXPECT_EQ(property.GetAsString(), written);
    // Held by value, so the comparison below is with the state before the failed set.
    const T after = property.Get();
    EXPECT_FALSE(property.SetFromString(bad)) << bad;
    EXPECT_TRUE(property.Get() == after);
}

} // namespace

TEST(DependencyProperty, SetFromStringPerTypeCode)
{
    CheckTextForm<float>("1.5e2", "150", "abc", 1);
    // A missing leading zero is accepted and written back, but a space between sign and digits is
    // refused.
    CheckTextForm<double>("-.5", "-0.5", "- 5", 2);
    CheckTextForm<math::Vector2<float>>("10,20", "10 20", "10", 3);
    CheckTextForm<math::Vector3<float>>("1 2 3", "1 2 3", "1 2", 4);
    // Three components are enough and the fourth becomes 1; for the Rect below it becomes 0. Two
    // are too few for either.
    CheckTextForm<Color>("1 0 0", "1 0 0 1", "1 0", 5);
    CheckTextForm<math::Rect<float>>("0 0 100", "0 0 100 0", "0 0", 6);
    CheckTextForm<bool>("TRUE", "true", " true", 7);
    CheckTextForm<int>("-12", "-12", "x", 0);
    // A negative number is refused instead of wrapping to a large unsigned one. Code 0 is shared
    // by several types, so it cannot tell them apart.
    CheckTextForm<unsigned>("+12", "12", "-1", 0);
    CheckTextForm<math::Vector2<int>>("3 4", "3 4", "3", 0);

    DependencyProperty<std::string> text;
    EXPECT_EQ(text.GetType(), 8);
    EXPECT_TRUE(text.SetFromString("any text at all"));
    EXPECT_EQ(text.Get(), "any text at all");
    EXPECT_EQ(text.GetAsString(), "any text at all");

    DependencyProperty<Atom> name;
    EXPECT_EQ(name.GetType(), 0);
    EXPECT_TRUE(name.SetFromString("Hero"));
    EXPECT_EQ(name.Get(), Atom("Hero"));
    EXPECT_EQ(name.GetAsString(), "Hero");

    DependencyProperty<filesystem::String> path;
    EXPECT_EQ(path.GetType(), 0);
    // After C++ escaping the text holds two backslashes in a row, which collapse into one forward
    // slash.
    EXPECT_TRUE(path.SetFromString("data\\\\a.png"));
    EXPECT_EQ(path.Get(), filesystem::String("data/a.png"));
    EXPECT_EQ(path.GetAsString(), "data/a.png");

    DependencyProperty<std::wstring> wide;
    EXPECT_EQ(wide.GetType(), 0);
    // Narrow text is UTF-8: the bytes C3 A9 become the single character U+00E9, and writing turns
    // it back into the same two bytes.
    EXPECT_TRUE(wide.SetFromString("\xc3\xa9t\xc3\xa9"));
    EXPECT_EQ(wide.Get(), L"\u00e9t\u00e9");
    EXPECT_EQ(wide.GetAsString(), "\xc3\xa9t\xc3\xa9");
}

TEST(DependencyProperty, WithoutTextFormRefusesEveryTextAndWritesNothing)
{
    // The second template argument 0 switches the text form off, even for int, which would
    // otherwise convert.
    DependencyProperty<int, 0> count(5);
    EXPECT_EQ(count.GetAsString(), "");
    EXPECT_FALSE(count.SetFromString("7"));
    EXPECT_FALSE(count.SetFromString(""));
    EXPECT_EQ(count.Get(), 5);
    EXPECT_EQ(count.GetType(), 0);

    enum class Mode { A, B };
    DependencyProperty<Mode> mode(Mode::B); // no text form: B defaults to 0
    EXPECT_FALSE(mode.SetFromString("A"));
    EXPECT_EQ(mode.Get(), Mode::B);
    EXPECT_EQ(mode.GetAsString(), "");
}

TEST(VirtualDependencyProperty, SetFromTextGoesThroughTheSetter)
{
    float stored = 1.0f;
    int setterCalls = 0;
    // The explicit return type is needed: without it the lambda would return a copy, and a
    // reference to that copy would dangle.
    VirtualDependencyProperty<float> view([&]() -> const float& { return stored; },
                                          [&](const float& v) {
                                              ++setterCalls;
                                              stored = v * 2; // the setter decides
                                          });
    EXPECT_EQ(view.GetType(), 1);
    // The text parses to 4, the setter stores 8, and Get then reads 8 through the getter.
    EXPECT_TRUE(view.SetFromString("4"));
    EXPECT_EQ(setterCalls, 1);
    EXPECT_EQ(view.Get(), 8.0f);
    EXPECT_EQ(view.GetAsString(), "8");
    EXPECT_FALSE(view.SetFromString("x"));
    EXPECT_EQ(setterCalls, 1);

    VirtualDependencyProperty<float> unbound;
    EXPECT_THROW(unbound.Set(1.0f), std::bad_function_call);
}

TEST(VirtualDependencyPropertyByValue, GetReadsTheGetterIntoACache)
{
    math::Vector2<float> position{1, 2};
    int getterCalls = 0;
    VirtualDependencyPropertyByValue<math::Vector2<float>> view(
        [&] {
            ++getterCalls;
            return position;
        },
        [&](const math::Vector2<float>& v) { position = v; });
    // Checked before the next call that runs the getter, because the reference points into the
    // cache and not at position.
    const auto& first = view.Get();
    EXPECT_EQ(first, (math::Vector2<float>{1, 2}));
    EXPECT_TRUE(view.SetFromString("5 6"));
    EXPECT_EQ(position, (math::Vector2<float>{5, 6}));
    EXPECT_EQ(view.GetAsString(), "5 6");
    EXPECT_EQ(view.GetType(), 3);
    // A lower bound only: Get and GetAsString each have to read afresh, but extra reads are
    // allowed.
    EXPECT_GE(getterCalls, 2);
    // A failed parse leaves the value and does not call the setter.
    EXPECT_FALSE(view.SetFromString("5"));
    EXPECT_EQ(position, (math::Vector2<float>{5, 6}));
}

TEST(VectorDependencyProperty, TextFormJoinsElementsAndStopsAtTheFirstBadPart)
{
    VectorDependencyProperty<math::Vector2<float>> tiles;
    std::vector<std::size_t> changed;
    struct Listener {
        std::vector<std::size_t>* changed;
        void On(std::size_t index) { changed->push_back(index); }
    } listener{&changed};
    tiles.GetChangedSignal().ConnectPlain(&listener, &Listener::On);

    EXPECT_EQ(tiles.GetCount(), 1u);
    EXPECT_EQ(tiles.GetType(), 3);
    // A new property already has one element, so the second part grows it to two. Each element set
    // reports its own index.
    ASSERT_TRUE(tiles.SetFromString("1 1;2 2"));
    EXPECT_EQ(tiles.GetCount(), 2u);
    EXPECT_EQ(tiles.GetAsString(), "1 1;2 2");
    EXPECT_EQ(changed, (std::vector<std::size_t>{0, 1}));

    // Not all or nothing: 3 3 is stored before the bad part ends the work, and 4 4 is never
    // reached.
    EXPECT_FALSE(tiles.SetFromString("3 3;bad;4 4"));
    EXPECT_EQ(tiles.GetElement(0), (math::Vector2<float>{3, 3})); // before the bad part: set
    EXPECT_EQ(tiles.GetElement(1), (math::Vector2<float>{2, 2})); // from the bad part on: unchanged
    EXPECT_EQ(tiles.GetCount(), 2u);

    // Plain Get and Set address element 0; reading past the end grows it.
    tiles.Set({9, 9});
    EXPECT_EQ(tiles.Get(), (math::Vector2<float>{9, 9}));
    EXPECT_EQ(tiles.GetElement(4), (math::Vector2<float>{}));
    EXPECT_EQ(tiles.GetCount(), 5u);

    VectorDependencyProperty<int> frames;
    EXPECT_EQ(frames.GetType(), 0);
    VectorDependencyProperty<int, 0> opaque;
    EXPECT_FALSE(opaque.SetFromString("1"));
    EXPECT_EQ(opaque.GetAsString(), "");
}

TEST(VirtualVectorDependencyProperty, ElementsGoToTheBoundFunctions)
{
    std::vector<std::string> layers{"a.png", "b.png"};
    VirtualVectorDependencyProperty<std::string> src(
        [&] { return layers.size(); }, [&](std::size_t i) { return layers.at(i); },
        [&](std::size_t i, const std::string& v) {
            // The property does not resize the bound storage, so the setter must. Here e.png
            // arrives at index 2 while only two layers exist.
            if (i >= layers.size())
                layers.resize(i + 1);
            layers[i] = v;
        });
    EXPECT_EQ(src.GetType(), 0); // "other", although the element type is text
    EXPECT_EQ(src.GetAsString(), "a.png;b.png");
    EXPECT_TRUE(src.SetFromString("c.png;d.png;e.png"));
    EXPECT_EQ(layers, (std::vector<std::string>{"c.png", "d.png", "e.png"}));
    EXPECT_EQ(src.Get(), "c.png");

    VirtualVectorDependencyProperty<int> unbound;
    EXPECT_THROW(unbound.GetCount(), std::bad_function_call);
}
