#pragma once
// Value expressions: attribute texts of animations that name a value of a
// property, evaluated when the animation runs (never while a file loads),
// against the node the animation acts on at that moment.
//
// An expression is operands joined by "+", "-", "*" and "/" ("*" and "/"
// bind tighter; equal levels group from the left) with "(" and ")" for
// grouping. Every operand and every result has the value type T of the
// property the expression is for; types never mix, so a number meant for a
// vector is written as a vector ("[2 2]"). Operands, first match wins:
//   a literal of T written plainly ("10", "true": T's converter reads it
//   from the start of the operand);
//   a literal in square brackets ("[1 2]", "[-5]"), inside which blanks and
//   operator characters belong to the literal;
//   "$current" (exactly): the current value of the property;
//   a property path (vexo/animation/xml/paths.h) to a property of type T.
// Blanks (the space character only) outside brackets are ignored; other
// white space stays part of an operand. The text is parsed anew at every
// evaluation and property paths are resolved again.
//
// The seven value types, by the type code of their properties: float (1),
// double (2), Vector2 (3), Vector3 (4), Color (5), Rect (6), bool (7).
//
//   operator  float/double  vectors        Color                Rect      bool
//   "+"       sum           per component  r g b, left's alpha  bounding  either
//   "-"       difference    per component  r g b, left's alpha  error     differ
//   "*"       product       per component  all four             error     both
//   "/"       quotient      per component  all four             error     left if right
// Division makes no check (a float division by zero gives an infinity or
// NaN); a bool divided by false is false.
//
// Errors (vexo::Gluck, raised while the animation runs):
//   "vexo::animation::xml::ValueExpressions::GetExpressionResult"
//     "Unknown parameter \"<token>\"": an operand that is none of the above
//       (a misspelt name, a path to a property of another type, a number
//       given for a vector, a "(" that was never closed);
//     "Malformed expression \"<text>\"": a leading or trailing operator, two
//       operators in a row, an operator right after "(" or right before ")",
//       no operand at all, a ")" without its "(";
//   "vexo::animation::xml::SubtractValues" "Cannot subtract two rects",
//   "vexo::animation::xml::MultiplyValues" "Cannot multiply two rects",
//   "vexo::animation::xml::DivideValues" "Cannot divide two rects";
//   "vexo::animation::xml::ValueExpressions::CalcExpression"
//     "Unknown operator \"<c>\"".
// A property being assigned keeps its value when the evaluation fails.
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/color.h"
#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
}
namespace vexo::properties {
template <class T, int B>
class BaseDependencyProperty;
}

namespace vexo::animation::xml {

template <class T>
class ValueExpressions {
public:
    using Property = properties::BaseDependencyProperty<T, 1>;

    // The value of the expression; paths are resolved from the node and
    // "$current" is the current value of the property (an unknown parameter
    // when the property is null).
    static T GetExpressionResult(lib3d::node::Node* node, Property* current, const std::string& text);

    // One operator applied (table above); any character other than the four
    // operators throws the unknown-operator error.
    static T CalcExpression(char op, const T& left, const T& right);

    // Sets the node's property of that name and type T from the text: the
    // property's own text conversion when it accepts the text (so a text
    // that begins with a plain literal is that literal: "10+$current" sets
    // 10), else the value of the property the text names as a path, else
    // the expression's result ("$current" being the value before the
    // assignment). Nothing when the node has no such property of type T.
    static void AssignProperty(lib3d::node::Node* node, const Atom& name, const std::string& text);
};

extern template class ValueExpressions<float>;
extern template class ValueExpressions<double>;
extern template class ValueExpressions<math::Vector2<float>>;
extern template class ValueExpressions<math::Vector3<float>>;
extern template class ValueExpressions<Color>;
extern template class ValueExpressions<math::Rect<float>>;
extern template class ValueExpressions<bool>;

// Sets the node's property of that name from the text (the SetValue action's
// assignment): properties of the seven value types through
// ValueExpressions<T>::AssignProperty; any other property from the text by
// its own conversion, else from the text form of the property the text names
// as a path (of any type; a failed conversion keeps the value), else not at
// all. Nothing when the node has no property of that name.
void AssignProperty(lib3d::node::Node* node, const Atom& name, const std::string& text);

// ---- The steps every value type shares ----

// The text without the blanks outside square brackets.
std::string RemoveSpaces(const std::string& text);
// Tokens: a delimiter character outside brackets is a token of its own and
// ends the token before it; everything else, brackets included, joins the
// current token. Empty tokens are dropped.
std::vector<std::string> SplitExpression(const std::string& text, const std::string& delimiters);
// The tokens reordered into postfix (operators after their operands), without
// parentheses; an unclosed "(" stays in the output as an operand. False when
// a ")" has no "(".
bool ToPostfix(const std::vector<std::string>& tokens, std::vector<std::string>& postfix);

// ---- Arithmetic of the value types ----

float SubtractValues(float left, float right);
double SubtractValues(double left, double right);
math::Vector2<float> SubtractValues(const math::Vector2<float>& left, const math::Vector2<float>& right);
math::Vector3<float> SubtractValues(const math::Vector3<float>& left, const math::Vector3<float>& right);
Color SubtractValues(const Color& left, const Color& right);
math::Rect<float> SubtractValues(const math::Rect<float>& left, const math::Rect<float>& right); // throws
bool SubtractValues(bool left, bool right);

float MultiplyValues(float left, float right);
double MultiplyValues(double left, double right);
math::Vector2<float> MultiplyValues(const math::Vector2<float>& left, const math::Vector2<float>& right);
math::Vector3<float> MultiplyValues(const math::Vector3<float>& left, const math::Vector3<float>& right);
Color MultiplyValues(const Color& left, const Color& right);
math::Rect<float> MultiplyValues(const math::Rect<float>& left, const math::Rect<float>& right); // throws
bool MultiplyValues(bool left, bool right);

float DivideValues(float left, float right);
double DivideValues(double left, double right);
math::Vector2<float> DivideValues(const math::Vector2<float>& left, const math::Vector2<float>& right);
math::Vector3<float> DivideValues(const math::Vector3<float>& left, const math::Vector3<float>& right);
Color DivideValues(const Color& left, const Color& right);
math::Rect<float> DivideValues(const math::Rect<float>& left, const math::Rect<float>& right); // throws
bool DivideValues(bool left, bool right);

} // namespace vexo::animation::xml
