/*
 * Turns the name of an easing curve into the curve itself by walking a fixed table from the top,
 * and answers null for a name the table lacks.
 */
#include "vexo/animation/xml/curve_names.h"

namespace vexo::animation::xml {

namespace {

struct NamedCurve {
    const char* name;
    Curve curve;
};

// In the order names are tested.
constexpr NamedCurve kCurves[] = {
    {"Linear", EaseLinear},
    {"InOutEase", EaseInOutSine},
    {"InEase", EaseInSine},
    {"OutEase", EaseOutSine},
    {"SquareOutEase", EaseOutQuad},
    {"SquareInEase", EaseInQuad},
    {"SquareInOutEase", EaseInOutQuad},
    {"QuadInEase", EaseInQuart},
    {"QuadOutEase", EaseOutQuart},
    {"QuadInOutEase", EaseInOutQuart},
    {"QuadOutInEase", EaseOutInQuart},
    {"ElasticOutEase", EaseOutElastic},
    {"ElasticInEase", EaseInElastic},
};

} // namespace

Curve FindCurve(const std::string& name)
{
    // The operands are a std::string and a C string, so the text is compared, not the pointer.
    // "linear" matches none of the entries and gives null, which the caller must test for.
    for (const NamedCurve& entry : kCurves)
        if (name == entry.name)
            return entry.curve;
    return nullptr;
}

} // namespace vexo::animation::xml
