// Value expressions by value type: precedence and grouping, operands
// (literals, bracketed literals, "$current", property paths), the arithmetic
// of each type, the assignment of properties from text, and every error.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vexo/animation/xml/value_expressions.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"

namespace {

using vexo::Atom;
using vexo::Color;
using vexo::animation::xml::AssignProperty;
using vexo::animation::xml::ValueExpressions;
using vexo::lib3d::node::Node;
using Vec2 = vexo::math::Vector2<float>;
using Vec3 = vexo::math::Vector3<float>;
using Rect = vexo::math::Rect<float>;

// A node with a property of every value type, and a child "Other" with a
// float and a Vector2 of its own.
class ValueExpressionsTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so the values below are the starting point
    // of each test and an assignment in one test is not seen by the next.
    ValueExpressionsTest() : node(new Node(Atom("Root"), nullptr))
    {
        // The C++ type of the literal picks the property's value type: 5.0f gives a float, 1.5 a
        // double, 1 an int. Prop<T> looks a property up by that type, so a changed suffix here
        // breaks the lookups below.
        node->AddUserProperty(Atom("F"), 5.0f);
        node->AddUserProperty(Atom("D"), 1.5);
        node->AddUserProperty(Atom("V2"), Vec2(1, 2));
        node->AddUserProperty(Atom("V3"), Vec3(1, 2, 3));
        node->AddUserProperty(Atom("C"), Color(0.5f, 0.5f, 0.5f, 0.5f));
        node->AddUserProperty(Atom("R"), Rect(0, 0, 10, 10));
        node->AddUserProperty(Atom("B"), true);
        node->AddUserProperty(Atom("I"), 1);
        other = new Node(Atom("Other"), node.get());
        // Same names as on the root but other values, so that an operand read from the wrong node
        // shows in the result: Other.F*2 is 6, where the root's F would give 10.
        other->AddUserProperty(Atom("F"), 3.0f);
        other->AddUserProperty(Atom("V2"), Vec2(10, 20));
    }

    template <class T>
    vexo::properties::BaseDependencyProperty<T, 1>* Prop(const char* name, Node* on = nullptr)
    {
        // Without a node given, the lookup is on the root. Eval and Assigned rely on that.
        return (on ? on : node.get())->FindPropertyAs<T>(Atom(name));
    }
    template <class T>
    T Eval(const char* property, const std::string& text)
    {
        // The property is passed to supply "$current". The result is only returned and not stored,
        // which is why a table can use "$current+10" twice and get 15 both times.
        return ValueExpressions<T>::GetExpressionResult(node.get(), Prop<T>(property), text);
    }
    template <class T>
    T Assigned(const char* property, const std::string& text)
    {
        // Unlike Eval this changes the node, so successive calls within one test build on each
        // other. When the text is passed over without an error, the old value comes back.
        AssignProperty(node.get(), Atom(property), text);
        return Prop<T>(property)->Get();
    }

    std::unique_ptr<Node> node;
    Node* other;
};

// The error's place and description, or "no error".
template <class F>
std::string Error(F run)
{
    // Only a Gluck is turned into text; any other exception leaves this function and fails the
    // test.
    try {
        run();
    } catch (const vexo::Gluck& gluck) {
        return gluck.place + ": " + gluck.description;
    }
    return "no error";
}

// Assignment ends in the same evaluation, so its errors carry this place too, not one of their
// own.
const std::string kResult = "vexo::animation::xml::ValueExpressions::GetExpressionResult: ";

TEST_F(ValueExpressionsTest, FloatPrecedenceGroupingAndOperands)
{
    // "$current" is 5 here. Equal operators group from the left: 10-4-3 is 3, where grouping from
    // the right would give 9, and 8/2/2 is 2, not 8. A negative literal needs brackets, as in
    // [-1], because a bare minus is read as an operator.
    const struct {
        const char* text;
        float expected;
    } cases[] = {
        {"2+3*4", 14},
        {"2*(3+4)", 14},
        {"(3+4)*2", 14},
        {"10-4-3", 3},
        {"2-3*4+5", -5},
        {"8/2/2", 2},
        {"$current+10", 15},
        {"$current + 10", 15},
        {"$current*[-1]", -5},
        {"[10]+$current", 15},
        {"Other.F*2", 6},
        {"$root.F-$current", 0},
        {"((1+2)*(3+4))", 21},
        // Two operands without an operator: the one on top is the result.
        {"[1]([2])", 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval<float>("F", c.text), c.expected) << c.text;
}

TEST_F(ValueExpressionsTest, OtherValueTypes)
{
    EXPECT_EQ(Eval<double>("D", "$current*[2]+[0.25]"), 3.25);
    EXPECT_EQ(Eval<Vec2>("V2", "$current+[10 0]"), Vec2(11, 2));
    EXPECT_EQ(Eval<Vec2>("V2", "[1 2]"), Vec2(1, 2)); // the blank inside brackets stays
    // Division comes first and works by component: (10, 20)/(10, 10) is (1, 2), and taking away
    // the current (1, 2) leaves zero.
    EXPECT_EQ(Eval<Vec2>("V2", "Other.V2/[10 10]-$current"), Vec2(0, 0));
    EXPECT_EQ(Eval<Vec3>("V3", "$current*[2 0 -1]"), Vec3(2, 0, -3));
    // The alpha is expected to be 1, not the plain sum of 1.5.
    EXPECT_EQ(Eval<Color>("C", "[1 0 0 1]+[0 1 0 0.5]"), Color(1, 1, 0, 1));
    EXPECT_EQ(Eval<Color>("C", "[1 1 1 0.5]*[0.5 0.5 0.5 0.5]"), Color(0.5f, 0.5f, 0.5f, 0.25f));
    // The colour channels subtract to 0.5 while the alpha stays 1. Multiplication and division do
    // include the alpha, as the lines around this one show.
    EXPECT_EQ(Eval<Color>("C", "[1 1 1 1]-$current"), Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(Eval<Color>("C", "$current/[0.5 0.5 0.5 0.5]"), Color(1, 1, 1, 1));
    // Adding rectangles gives the smallest one around both, with the numbers read as x, y, width
    // and height. The second spans 5 to 15 on each axis, so the result is 15 by 15.
    EXPECT_EQ(Eval<Rect>("R", "[0 0 10 10]+[5 5 10 10]"), Rect(0, 0, 15, 15));
    EXPECT_EQ(Eval<Rect>("R", "[0 0 10 10]+[2 2 3 3]"), Rect(0, 0, 10, 10));
    // Horizontally -5 to 10 makes a width of 15; vertically 0 to 21 makes a height of 21.
    EXPECT_EQ(Eval<Rect>("R", "$current+[-5 20 1 1]"), Rect(-5, 0, 15, 21));
}

TEST_F(ValueExpressionsTest, Bools)
{
    // In these cases plus acts as "or" and times as "and". The last one reads the same property
    // twice, as the target and by its path.
    const struct {
        const char* text;
        bool expected;
    } cases[] = {
        {"true+false", true},  {"false+false", false}, {"true-true", false},  {"true-false", true},
        {"true*false", false}, {"true*true", true},    {"false/true", false}, {"true/true", true},
        {"true/false", false}, // no defined result by the operator's rule: false
        {"$current*B", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Eval<bool>("B", c.text), c.expected) << c.text;
}

TEST_F(ValueExpressionsTest, APathOperandIsResolvedAtEveryEvaluation)
{
    EXPECT_EQ(Eval<float>("F", "Other.F+[1]"), 4);
    // The text stays the same and only the operand changes, so a value kept from the first
    // evaluation would give 4 again instead of 8.
    Prop<float>("F", other)->Set(7);
    EXPECT_EQ(Eval<float>("F", "Other.F+[1]"), 8);
}

TEST_F(ValueExpressionsTest, AssignmentTriesTheTextThenAPathThenAnExpression)
{
    // The order of these calls matters, since F carries over: 5+10 is 15, then 10 replaces it,
    // then 10+10 is 20.
    EXPECT_EQ(Assigned<float>("F", "$current+10"), 15);
    EXPECT_EQ(Assigned<float>("F", "10"), 10);
    // Not a number as a whole text: the expression.
    EXPECT_EQ(Assigned<float>("F", "10+$current"), 20);
    EXPECT_EQ(Assigned<float>("F", "[10]+$current"), 30); // 10 + the 20 set above
    EXPECT_EQ(Assigned<float>("F", "(3+4)*2"), 14);
    EXPECT_EQ(Assigned<float>("F", "Other.F"), 3);
    EXPECT_EQ(Assigned<Vec2>("V2", "$current+[1 1]"), Vec2(2, 3));
    EXPECT_EQ(Assigned<bool>("B", "false"), false);
    // B was set to false just above, so reading true shows that the expression was assigned.
    EXPECT_EQ(Assigned<bool>("B", "true+false"), true);
    EXPECT_EQ(Assigned<Rect>("R", "$current+[5 5 10 10]"), Rect(0, 0, 15, 15));
    // Three numbers are enough for a colour; the alpha becomes 1.
    EXPECT_EQ(Assigned<Color>("C", "[1 0 0]"), Color(1, 0, 0, 1));
    // A node property through the same path.
    AssignProperty(node.get(), Atom("Position"), "$current+[3 4]");
    EXPECT_EQ(node->Position.Get(), Vec2(3, 4));
}

TEST_F(ValueExpressionsTest, AssignmentToAPropertyWithoutExpressions)
{
    EXPECT_EQ(Assigned<int>("I", "7"), 7);
    // An int takes a plain text or a path but no expression. The 3 set here is what the next two
    // calls are expected to keep, without an error.
    EXPECT_EQ(Assigned<int>("I", "Other.F"), 3);    // the other's text form
    EXPECT_EQ(Assigned<int>("I", "Other.Name"), 3); // "Other" does not convert: kept
    EXPECT_EQ(Assigned<int>("I", "Missing"), 3);
    AssignProperty(node.get(), Atom("Name"), "Renamed");
    EXPECT_EQ(node->Name.Get(), Atom("Renamed"));
}

TEST_F(ValueExpressionsTest, AssignmentToNothingChangesNothing)
{
    // An exception would fail the test, so these three calls must also return quietly.
    AssignProperty(node.get(), Atom("Missing"), "1");
    AssignProperty(nullptr, Atom("F"), "1");
    ValueExpressions<float>::AssignProperty(node.get(), Atom("V2"), "1"); // another type
    EXPECT_EQ(Prop<Vec2>("V2")->Get(), Vec2(1, 2));
}

TEST_F(ValueExpressionsTest, AFailedEvaluationKeepsTheValueAndNamesTheParameter)
{
    const struct {
        const char* property;
        const char* text;
        const char* token;
    } cases[] = {
        {"F", "$current+Missing", "Missing"},
        {"F", "$current + Missing Node", "MissingNode"}, // the token without its blanks
        {"F", "$Current+1", "$Current"},
        {"F", "Other.V2", "Other.V2"}, // a property of another type
        {"V2", "$current*2", "2"},     // a number is not a Vector2
        {"F", "(1+2", "("},            // never closed
        {"F", "(", "("},
        {"F", "Other\t.F + 1", "Other\t.F"}, // only blanks are dropped
    };
    for (const auto& c : cases) {
        // An unclosed parenthesis is reported as a parameter because ToPostfix leaves it among the
        // operands, as the last test shows.
        const std::string expected = kResult + "Unknown parameter \"" + c.token + "\"";
        EXPECT_EQ(Error([&] { AssignProperty(node.get(), Atom(c.property), c.text); }), expected) << c.text;
    }
    EXPECT_EQ(Prop<float>("F")->Get(), 5);
    // Without a property "$current" has nothing to stand for and is reported like an unknown name.
    EXPECT_EQ(Error([&] { ValueExpressions<float>::GetExpressionResult(node.get(), nullptr, "$current"); }),
              kResult + "Unknown parameter \"$current\"");
}

TEST_F(ValueExpressionsTest, MalformedExpressionsAreRefused)
{
    for (const char* text : {"+5", "[1]+", "$current+*3", "$current*-1", "()", "", "   ", "(+[1])", "([1]-)", "[1])",
                             ")(", "[1]+()", "*", "[1]++[2]"}) {
        // The message quotes the whole text with its blanks, unlike the unknown parameter above,
        // which is quoted without them.
        const std::string expected = kResult + "Malformed expression \"" + text + "\"";
        EXPECT_EQ(Error([&] { Eval<float>("F", text); }), expected) << text;
        // A bare 3 is no Vector2, yet "$current+*3" must still be called malformed: the faulty
        // shape is reported ahead of the unreadable operand.
        EXPECT_EQ(Error([&] { Eval<Vec2>("V2", text); }), expected) << text;
    }
    EXPECT_EQ(Error([&] { AssignProperty(node.get(), Atom("F"), "$current+"); }),
              kResult + "Malformed expression \"$current+\"");
    EXPECT_EQ(Prop<float>("F")->Get(), 5);
}

TEST_F(ValueExpressionsTest, RectanglesOnlyAdd)
{
    // These errors come from the arithmetic of the type, so their place is the function for that
    // operator and not kResult.
    EXPECT_EQ(Error([&] { Eval<Rect>("R", "$current-[1 1 1 1]"); }),
              "vexo::animation::xml::SubtractValues: Cannot subtract two rects");
    EXPECT_EQ(Error([&] { Eval<Rect>("R", "$current*[1 1 1 1]"); }),
              "vexo::animation::xml::MultiplyValues: Cannot multiply two rects");
    EXPECT_EQ(Error([&] { AssignProperty(node.get(), Atom("R"), "$current/[1 1 1 1]"); }),
              "vexo::animation::xml::DivideValues: Cannot divide two rects");
    EXPECT_EQ(Prop<Rect>("R")->Get(), Rect(0, 0, 10, 10));
}

TEST(CalcExpression, AnyOtherOperatorIsUnknown)
{
    EXPECT_EQ(Error([] { ValueExpressions<float>::CalcExpression('%', 1, 2); }),
              "vexo::animation::xml::ValueExpressions::CalcExpression: Unknown operator \"%\"");
    // Division by zero follows floating-point rules and raises no error.
    EXPECT_EQ(ValueExpressions<float>::CalcExpression('/', 1, 0), std::numeric_limits<float>::infinity());
}

TEST(ExpressionSteps, BlanksTokensAndPostfix)
{
    using namespace vexo::animation::xml;
    EXPECT_EQ(RemoveSpaces(" a + [1 2] \t- b"), "a+[1 2]\t-b");
    // The minus inside the brackets does not split the token, which is what lets a bracketed
    // literal hold negative numbers.
    EXPECT_EQ(SplitExpression("a+[1-2]*(b)", "+-/*()"),
              std::vector<std::string>({"a", "+", "[1-2]", "*", "(", "b", ")"}));
    std::vector<std::string> postfix;
    ASSERT_TRUE(ToPostfix({"2", "-", "3", "*", "4", "+", "5"}, postfix));
    // Read from the left: 3*4 is 12, 2-12 is -10, and -10+5 is -5, the result expected of the same
    // text in the float table.
    EXPECT_EQ(postfix, std::vector<std::string>({"2", "3", "4", "*", "-", "5", "+"}));
    // The vector still holds the previous result; the call must replace it, not append to it.
    ASSERT_TRUE(ToPostfix({"(", "1", "+", "2"}, postfix));
    EXPECT_EQ(postfix, std::vector<std::string>({"1", "2", "+", "("}));
    // A closing parenthesis without its opening one is refused here, whereas an unclosed opening
    // one is let through to the evaluation.
    EXPECT_FALSE(ToPostfix({"1", ")"}, postfix));
}

} // namespace
