// Easing curves: their values at quarter points to single precision (as
// "%g" prints them), the split at t = 0.5, and the names animation files use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "vexo/animation/curves.h"
#include "vexo/animation/xml/curve_names.h"

namespace {

using vexo::animation::Curve;
using vexo::animation::EaseInElastic;
using vexo::animation::EaseInOutQuad;
using vexo::animation::EaseInOutQuart;
using vexo::animation::EaseInOutSine;
using vexo::animation::EaseInQuad;
using vexo::animation::EaseInQuart;
using vexo::animation::EaseInSine;
using vexo::animation::EaseLinear;
using vexo::animation::EaseOutElastic;
using vexo::animation::EaseOutInQuart;
using vexo::animation::EaseOutQuad;
using vexo::animation::EaseOutQuart;
using vexo::animation::EaseOutSine;
using vexo::animation::xml::FindCurve;

// "%g" keeps six significant digits, so two floats that differ only beyond the sixth digit print
// alike and compare equal.
std::string Printed(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// One row serves two tests: the curve's values are checked against the table, and its name is
// looked up with FindCurve.
struct CurveRow {
    const char* name;
    Curve curve;
    const char* values[5]; // at t = 0, 0.25, 0.5, 0.75, 1
};

// The names in animation files and the functions use "Quad" differently. "QuadInEase" is
// EaseInQuart, 0.5^4 = 0.0625 at one half, while "SquareInEase" is EaseInQuad, 0.5^2 = 0.25.
const CurveRow kRows[] = {
    {"InOutEase", EaseInOutSine, {"0", "0.146447", "0.5", "0.853553", "1"}},
    {"InEase", EaseInSine, {"0", "0.0761205", "0.292893", "0.617317", "1"}},
    {"OutEase", EaseOutSine, {"0", "0.382683", "0.707107", "0.92388", "1"}},
    {"SquareOutEase", EaseOutQuad, {"0", "0.4375", "0.75", "0.9375", "1"}},
    {"SquareInEase", EaseInQuad, {"0", "0.0625", "0.25", "0.5625", "1"}},
    {"SquareInOutEase", EaseInOutQuad, {"0", "0.125", "0.5", "0.875", "1"}},
    {"QuadInEase", EaseInQuart, {"0", "0.00390625", "0.0625", "0.316406", "1"}},
    {"QuadOutEase", EaseOutQuart, {"0", "0.683594", "0.9375", "0.996094", "1"}},
    {"QuadInOutEase", EaseInOutQuart, {"0", "0.03125", "0.5", "0.96875", "1"}},
    {"QuadOutInEase", EaseOutInQuart, {"0", "0.46875", "0.5", "0.53125", "1"}},
    {"ElasticOutEase", EaseOutElastic, {"0", "1.06765", "1.0221", "0.994896", "1"}},
    {"ElasticInEase", EaseInElastic, {"0.000976562", "-0.00211405", "-0.0220971", "0.16332", nullptr}},
    {"Linear", EaseLinear, {"0", "0.25", "0.5", "0.75", "1"}},
};

TEST(EasingCurves, ValuesAtQuarterPointsToSinglePrecision)
{
    // Quarters are exact in binary, so no rounding of t enters the compared values.
    const float ts[5] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};
    for (const CurveRow& row : kRows) {
        for (int i = 0; i < 5; ++i) {
            // A null value skips the text comparison. Only ElasticInEase at t = 1 has one, and the
            // check after the loops covers it with a tolerance.
            if (row.values[i]) {
                EXPECT_EQ(Printed(row.curve(ts[i])), row.values[i]) << row.name << " at " << ts[i];
            }
        }
    }
    // The elastic in-curve does not end at 1 but at about -1.7e-7.
    EXPECT_NEAR(EaseInElastic(1.0f), -1.7e-7f, 0.05e-7f);
}

TEST(EasingCurves, TheElasticOutCurveOvershootsNearAThird)
{
    // The value at 0.31 is above those at 0.25 (1.06765) and 0.5 (1.0221), so the quarter points
    // alone would miss this height.
    EXPECT_NEAR(EaseOutElastic(0.31f), 1.089f, 0.001f);
    EXPECT_NEAR(EaseInElastic(0.9f), 0.35f, 0.01f);
}

TEST(EasingCurves, SplitCurvesTakeTheirSecondFormulaFromOneHalf)
{
    const float below = 0.49999997f; // the float just below 0.5
    // 2t² stays just under one half here, while 0.5 itself must give exactly 0.5: the two halves
    // meet without a jump.
    EXPECT_LT(EaseInOutQuad(below), 0.5f);
    EXPECT_EQ(EaseInOutQuad(0.5f), 0.5f);
    EXPECT_EQ(EaseInOutQuart(0.5f), 0.5f);
    EXPECT_EQ(EaseOutInQuart(0.5f), 0.5f);
    EXPECT_GT(EaseOutInQuart(below), 0.49f);
}

TEST(CurveNames, EveryNameFindsItsCurveAndNothingElseMatches)
{
    for (const CurveRow& row : kRows)
        EXPECT_EQ(FindCurve(row.name), row.curve) << row.name;
    // Lookup takes the whole name exactly: a change of case, an outer space, an extra character or
    // a missing ending each gives null.
    for (const char* name : {"linear", "Linear ", " Linear", "", "OutEase2", "SquareInOut"})
        EXPECT_EQ(FindCurve(name), nullptr) << '"' << name << '"';
}

} // namespace
