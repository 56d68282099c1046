/*
 * Evaluates the texts that animations use as values and assigns the results to properties.
 * GetExpressionResult strips blanks, splits the text into tokens, checks their neighbours,
 * reorders them into postfix and runs that over a stack of values, resolving literals and property
 * paths as it meets them. AssignProperty picks the value type from the property's type code and
 * turns to an expression only when the text is neither a value nor a path. Nothing is kept between
 * evaluations, so each one sees the current property values.
 */
#include "vexo/animation/xml/value_expressions.h"

#include <algorithm>
#include <string_view>

#include "vexo/animation/xml/paths.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/properties/dependency_property.h"

namespace vexo::animation::xml {

namespace {

using lib3d::node::Node;
using Rect = math::Rect<float>;
using Vector2 = math::Vector2<float>;
using Vector3 = math::Vector3<float>;

constexpr char kResultPlace[] = "vexo::animation::xml::ValueExpressions::GetExpressionResult";
// Each of these characters becomes a token of its own and needs its case in Classify; one added
// only here would be treated as an operand.
constexpr std::string_view kDelimiters = "+-/*()";

enum class Kind { Operator, Open, Close, Operand };

Kind Classify(std::string_view token)
{
    // Only a token of one character can be an operator or parenthesis, so "[-5]" is an operand
    // although it contains a minus.
    if (token.size() == 1) {
        switch (token[0]) {
        case '+':
        case '-':
        case '*':
        case '/':
            return Kind::Operator;
        case '(':
            return Kind::Open;
        case ')':
            return Kind::Close;
        default:
            break;
        }
    }
    return Kind::Operand;
}

// "*" and "/" bind tighter than "+" and "-"; "(" on the operator stack is
// level 0, so no operator moves past it.
int Level(std::string_view token)
{
    // Reading the first character is valid because the callers pass only operators and entries of
    // the operator stack, which are never empty.
    const char c = token[0];
    return c == '*' || c == '/' ? 2 : c == '+' || c == '-' ? 1 : 0;
}

[[noreturn]] void ThrowMalformed(const std::string& text)
{
    throw Gluck(kResultPlace, "Malformed expression \"" + text + "\"");
}

// The steps work on views into the cleaned text, so that an evaluation
// allocates only its few vectors.

void RemoveSpacesInto(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    // Brackets do not nest: the first "]" ends the literal. "[1 2] * [3 4]" becomes "[1 2]*[3 4]",
    // keeping the blanks that separate the components.
    bool bracket = false;
    for (const char c : text) {
        if (bracket) {
            out.push_back(c);
            if (c == ']')
                bracket = false;
        } else if (c != ' ') {
            out.push_back(c);
            if (c == '[')
                bracket = true;
        }
    }
}

// Appends views into the text, which must therefore outlive them and stay unchanged. "$current*[-5
// 2]" gives "$current", "*" and "[-5 2]"; the minus does not split because the bracket is open.
// After a "[" that is never closed, the rest of the text is one token.
void SplitInto(std::string_view text, std::string_view delimiters, std::vector<std::string_view>& out)
{
    bool bracket = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!bracket && delimiters.find(c) != std::string_view::npos) {
            if (i > start)
                out.push_back(text.substr(start, i - start));
            out.push_back(text.substr(i, 1));
            start = i + 1;
            continue;
        }
        if (c == '[')
            bracket = true;
        else if (c == ']')
            bracket = false;
    }
    if (start < text.size())
        out.push_back(text.substr(start));
}

// Operands go straight to the output while operators wait on a stack until one that binds no
// tighter, a ")" or the end releases them. "2*(3+4)" becomes 2 3 4 + *.
bool ToPostfixInto(const std::vector<std::string_view>& tokens, std::vector<std::string_view>& out)
{
    std::vector<std::string_view> stack;
    stack.reserve(tokens.size());
    for (const std::string_view token : tokens) {
        switch (Classify(token)) {
        case Kind::Operator:
            // Popping on equal levels makes them group from the left: "10-4-3" becomes 10 4 - 3 -,
            // which is 3. With a plain "greater than" it would be 10-(4-3), which is 9.
            while (!stack.empty() && Level(stack.back()) >= Level(token)) {
                out.push_back(stack.back());
                stack.pop_back();
            }
            stack.push_back(token);
            break;
        case Kind::Open:
            stack.push_back(token);
            break;
        case Kind::Close:
            while (!stack.empty() && Classify(stack.back()) != Kind::Open) {
                out.push_back(stack.back());
                stack.pop_back();
            }
            if (stack.empty())
                return false; // a ")" without its "("
            // Drops the "(" itself, so that a matched pair leaves no trace in the output.
            stack.pop_back();
            break;
        case Kind::Operand:
            out.push_back(token);
            break;
        }
    }
    // An unclosed "(" goes out with the rest and is refused as an operand.
    while (!stack.empty()) {
        out.push_back(stack.back());
        stack.pop_back();
    }
    return true;
}

// The shapes an operator cannot stand in: first, last, after another
// operator or "(", before ")"; "()" has no operand. Two operands in a row
// are let through: the value on top is the result.
bool WellFormed(const std::vector<std::string_view>& tokens)
{
    // Looks at neighbouring tokens only and does not count parentheses. "2+(" passes here, and its
    // "(" is refused later, when it is looked up as an operand.
    if (tokens.empty())
        return false;
    Kind previous = Kind::Open; // the start behaves like an opening "("
    for (const std::string_view token : tokens) {
        const Kind kind = Classify(token);
        if (kind == Kind::Operator && (previous == Kind::Operator || previous == Kind::Open))
            return false;
        if (kind == Kind::Close && (previous == Kind::Operator || previous == Kind::Open))
            return false;
        previous = kind;
    }
    return previous != Kind::Operator;
}

// Tries the readings of an operand from literal to path. A reading that fails falls through to the
// next, so a bracketed text that is no literal of T is still tried as a path before the error is
// thrown.
template <class T>
T Operand(Node* node, properties::BaseDependencyProperty<T, 1>* current, std::string_view view)
{
    const std::string token(view);
    T value{};
    if (properties::TextForm<T>::Parse(token, value))
        return value;
    if (token[0] == '[') {
        T inner{};
        // Cuts off the first and last characters: "[1 2]" has five, so three are taken from index
        // 1, giving "1 2". The size test keeps the unsigned subtraction from wrapping around for a
        // lone "[".
        const std::string text = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
        if (properties::TextForm<T>::Parse(text, inner))
            return inner;
    }
    if (token == "$current" && current)
        return current->Get();
    // The cast gives null both for a path that leads nowhere and for a property of another type,
    // so both end in the same error.
    if (auto* property = dynamic_cast<properties::BaseDependencyProperty<T, 1>*>(ResolvePropertyPath(node, token)))
        return property->Get();
    throw Gluck(kResultPlace, "Unknown parameter \"" + token + "\"");
}

// ---- Sums (the other three operators have public names) ----

float AddValues(float left, float right)
{
    return left + right;
}
double AddValues(double left, double right)
{
    return left + right;
}
Vector2 AddValues(const Vector2& left, const Vector2& right)
{
    return {left.x + right.x, left.y + right.y};
}
Vector3 AddValues(const Vector3& left, const Vector3& right)
{
    return {left.x + right.x, left.y + right.y, left.z + right.z};
}
Color AddValues(const Color& left, const Color& right)
{
    // Alpha is not added: a left alpha of 1 stays 1 whatever the right one is.
    return {left.r + right.r, left.g + right.g, left.b + right.b, left.a};
}
// The bounding rectangle of both.
Rect AddValues(const Rect& left, const Rect& right)
{
    const float x = std::min(left.x, right.x);
    const float y = std::min(left.y, right.y);
    // Widths cannot be compared directly, so the far edges are compared and the size is derived
    // from them. (0, 0, 10, 10) and (5, 5, 10, 10) have far edges 10 and 15, giving (0, 0, 15,
    // 15). A rect of zero size still counts with its position.
    const float rightEdge = std::max(left.x + left.width, right.x + right.width);
    const float bottomEdge = std::max(left.y + left.height, right.y + right.height);
    return {x, y, rightEdge - x, bottomEdge - y};
}
bool AddValues(bool left, bool right)
{
    return left || right;
}

} // namespace

// ---- The shared steps ----

std::string RemoveSpaces(const std::string& text)
{
    std::string out;
    RemoveSpacesInto(text, out);
    return out;
}

std::vector<std::string> SplitExpression(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string_view> views;
    SplitInto(text, delimiters, views);
    // The views point into the argument, so the tokens are copied into strings before returning.
    return std::vector<std::string>(views.begin(), views.end());
}

bool ToPostfix(const std::vector<std::string>& tokens, std::vector<std::string>& postfix)
{
    const std::vector<std::string_view> views(tokens.begin(), tokens.end());
    std::vector<std::string_view> out;
    if (!ToPostfixInto(views, out))
        return false;
    // The views still point into the strings of tokens, so postfix must be a different vector. It
    // is written only on success; a false result leaves it as it was.
    postfix.assign(out.begin(), out.end());
    return true;
}

// ---- Arithmetic ----

float SubtractValues(float left, float right)
{
    return left - right;
}
double SubtractValues(double left, double right)
{
    return left - right;
}
Vector2 SubtractValues(const Vector2& left, const Vector2& right)
{
    return {left.x - right.x, left.y - right.y};
}
Vector3 SubtractValues(const Vector3& left, const Vector3& right)
{
    return {left.x - right.x, left.y - right.y, left.z - right.z};
}
Color SubtractValues(const Color& left, const Color& right)
{
    // Keeping the left alpha matters here: the difference of two equal alphas would be 0.
    return {left.r - right.r, left.g - right.g, left.b - right.b, left.a};
}
Rect SubtractValues(const Rect&, const Rect&)
{
    // CalcExpression names all four operations for every value type, so Rect needs this overload
    // to compile even though it has no result to give.
    throw Gluck("vexo::animation::xml::SubtractValues", "Cannot subtract two rects");
}
bool SubtractValues(bool left, bool right)
{
    return left != right;
}

float MultiplyValues(float left, float right)
{
    return left * right;
}
double MultiplyValues(double left, double right)
{
    return left * right;
}
Vector2 MultiplyValues(const Vector2& left, const Vector2& right)
{
    return {left.x * right.x, left.y * right.y};
}
Vector3 MultiplyValues(const Vector3& left, const Vector3& right)
{
    return {left.x * right.x, left.y * right.y, left.z * right.z};
}
Color MultiplyValues(const Color& left, const Color& right)
{
    // Alpha takes part, unlike in sums and differences, so a factor meant for r, g and b alone
    // needs an alpha of 1.
    return {left.r * right.r, left.g * right.g, left.b * right.b, left.a * right.a};
}
Rect MultiplyValues(const Rect&, const Rect&)
{
    throw Gluck("vexo::animation::xml::MultiplyValues", "Cannot multiply two rects");
}
bool MultiplyValues(bool left, bool right)
{
    return left && right;
}

float DivideValues(float left, float right)
{
    return left / right;
}
double DivideValues(double left, double right)
{
    return left / right;
}
Vector2 DivideValues(const Vector2& left, const Vector2& right)
{
    // Each component divides on its own: [4 6] by [2 0] gives 2 for x and infinity for y.
    return {left.x / right.x, left.y / right.y};
}
Vector3 DivideValues(const Vector3& left, const Vector3& right)
{
    return {left.x / right.x, left.y / right.y, left.z / right.z};
}
Color DivideValues(const Color& left, const Color& right)
{
    // As with products, a divisor needs an alpha of 1 to leave the left alpha unchanged.
    return {left.r / right.r, left.g / right.g, left.b / right.b, left.a / right.a};
}
Rect DivideValues(const Rect&, const Rect&)
{
    throw Gluck("vexo::animation::xml::DivideValues", "Cannot divide two rects");
}
// The left operand when the right one is true; false when it is false.
bool DivideValues(bool left, bool right)
{
    return left && right;
}

// ---- ValueExpressions<T> ----

template <class T>
T ValueExpressions<T>::GetExpressionResult(Node* node, Property* current, const std::string& text)
{
    // The tokens and the postfix list are views into this string, so it must not change until the
    // last operand has been read.
    std::string clean;
    RemoveSpacesInto(text, clean);
    std::vector<std::string_view> tokens;
    tokens.reserve(8);
    SplitInto(clean, kDelimiters, tokens);
    // This has to come before the reordering, which loses the positions of the operators.
    // "(2)(3)+" would otherwise turn into 2 3 + and pass as 5.
    if (!WellFormed(tokens))
        ThrowMalformed(text);
    std::vector<std::string_view> postfix;
    postfix.reserve(tokens.size());
    if (!ToPostfixInto(tokens, postfix))
        ThrowMalformed(text);

    // For 2 3 4 + * the stack grows to 2, 3, 4; "+" leaves 2, 7 and "*" leaves 14.
    std::vector<T> values;
    values.reserve(postfix.size());
    for (const std::string_view token : postfix) {
        if (Classify(token) != Kind::Operator) {
            values.push_back(Operand<T>(node, current, token));
            continue;
        }
        // Without two values, the back and pop_back calls below would reach into an empty vector.
        if (values.size() < 2)
            ThrowMalformed(text);
        // The right operand was pushed last and so comes off first; swapping the two would turn
        // 10-4 into 4-10. Both are copied as T because back() of a std::vector<bool> returns a
        // proxy for the slot, not a bool, and the slot is about to be removed or overwritten.
        const T right = values.back();
        values.pop_back();
        const T left = values.back();
        values.back() = CalcExpression(token[0], left, right);
    }
    if (values.empty())
        ThrowMalformed(text);
    // Values beneath the top (two operands without an operator between
    // them) are ignored.
    return values.back();
}

template <class T>
T ValueExpressions<T>::CalcExpression(char op, const T& left, const T& right)
{
    // The overloads are chosen by T, so a new value type needs all four operations.
    switch (op) {
    case '+':
        return AddValues(left, right);
    case '-':
        return SubtractValues(left, right);
    case '*':
        return MultiplyValues(left, right);
    case '/':
        return DivideValues(left, right);
    default:
        throw Gluck("vexo::animation::xml::ValueExpressions::CalcExpression",
                    "Unknown operator \"" + std::string(1, op) + "\"");
    }
}

template <class T>
void ValueExpressions<T>::AssignProperty(Node* node, const Atom& name, const std::string& text)
{
    if (!node)
        return;
    // A property of another type gives null and is treated like a missing one.
    auto* property = dynamic_cast<Property*>(node->FindProperty(name));
    if (!property)
        return;
    if (property->SetFromString(text))
        return;
    // The whole text is tried as a path before it is split. A path containing a delimiter
    // character can thus be found here, while within a larger expression it would be cut at that
    // character.
    if (auto* other = dynamic_cast<Property*>(ResolvePropertyPath(node, text))) {
        const T value = other->Get();
        property->Set(value);
        return;
    }
    // The result is complete before Set is called, so an error thrown by the evaluation skips the
    // assignment.
    const T value = GetExpressionResult(node, property, text);
    property->Set(value);
}

// The template bodies exist only in this file, so each value type must be instantiated here. A new
// one also needs its extern declaration in the header and its case in AssignProperty below.
template class ValueExpressions<float>;
template class ValueExpressions<double>;
template class ValueExpressions<Vector2>;
template class ValueExpressions<Vector3>;
template class ValueExpressions<Color>;
template class ValueExpressions<Rect>;
template class ValueExpressions<bool>;

void AssignProperty(Node* node, const Atom& name, const std::string& text)
{
    if (!node)
        return;
    properties::AbstractDependencyProperty* property = node->FindProperty(name);
    if (!property)
        return;
    // The type code selects the template, which looks the property up again by name and confirms
    // the type with its cast.
    switch (property->GetType()) {
    case properties::kTypeFloat:
        return ValueExpressions<float>::AssignProperty(node, name, text);
    case properties::kTypeDouble:
        return ValueExpressions<double>::AssignProperty(node, name, text);
    case properties::kTypeVector2:
        return ValueExpressions<Vector2>::AssignProperty(node, name, text);
    case properties::kTypeVector3:
        return ValueExpressions<Vector3>::AssignProperty(node, name, text);
    case properties::kTypeColor:
        return ValueExpressions<Color>::AssignProperty(node, name, text);
    case properties::kTypeRect:
        return ValueExpressions<Rect>::AssignProperty(node, name, text);
    case properties::kTypeBool:
        return ValueExpressions<bool>::AssignProperty(node, name, text);
    default:
        break;
    }
    // Operators have no meaning for the remaining types: the text is a value or a path as a whole.
    if (property->SetFromString(text))
        return;
    // The value travels as text, so the two properties need not have the same type.
    if (properties::AbstractDependencyProperty* other = ResolvePropertyPath(node, text))
        property->SetFromString(other->GetAsString());
}

} // namespace vexo::animation::xml
