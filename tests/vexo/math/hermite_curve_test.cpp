// The Hermite curve of splines: tangents, evaluation, segment lengths and
// the length-to-parameter map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "vexo/math/hermite_curve.h"

namespace {

using vexo::math::HermiteCurve;
using Vec2 = vexo::math::Vector2<float>;

float Distance(const Vec2& a, const Vec2& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

HermiteCurve CurveThrough(const std::vector<Vec2>& points)
{
    HermiteCurve curve;
    for (const Vec2& p : points)
        curve.add_point(p, 0, 0, 0);
    return curve;
}

TEST(HermiteCurve, TwoPointsAreAStraightLine)
{
    const HermiteCurve curve = CurveThrough({{0, 0}, {10, 0}});
    EXPECT_EQ(curve.get_controls()[0].outgoing, Vec2(10, 0));
    EXPECT_EQ(curve.get_controls()[1].incoming, Vec2(10, 0));
    EXPECT_EQ(curve.evaluate(0.25f), Vec2(2.5f, 0));
    EXPECT_FLOAT_EQ(curve.get_length(), 10.0f);
    EXPECT_FLOAT_EQ(curve.get_segments()[0].start_slope, 1.0f);
    EXPECT_FLOAT_EQ(curve.get_segments()[0].end_slope, 1.0f);
    EXPECT_NEAR(curve.parameter_at_length(2.5f), 0.25f, 1e-5);
    EXPECT_EQ(curve.get_segments()[1].length, 0.0f); // the last record stays zero
}

TEST(HermiteCurve, InteriorTangentsFollowTheNeighboursScaledToTheirChords)
{
    const HermiteCurve curve = CurveThrough({{0, 0}, {10, 10}, {20, 0}, {20, 30}});
    const auto& c = curve.get_controls();
    EXPECT_EQ(c[0].outgoing, Vec2(10, 10));
    EXPECT_EQ(c[3].incoming, Vec2(0, 30));
    // Point 1: along p2 - p0, outgoing as long as the next chord, incoming as the previous.
    EXPECT_NEAR(c[1].outgoing.x, std::sqrt(200.0f), 1e-4);
    EXPECT_NEAR(c[1].outgoing.y, 0, 1e-4);
    EXPECT_NEAR(c[1].incoming.x, std::sqrt(200.0f), 1e-4);
    // Point 2: along p3 - p1 = (10, 20); outgoing |D2| = 30, incoming |D1| = sqrt(200).
    EXPECT_NEAR(Distance(c[2].outgoing, Vec2()), 30.0f, 1e-4);
    EXPECT_NEAR(c[2].outgoing.y / c[2].outgoing.x, 2.0f, 1e-5);
    EXPECT_NEAR(Distance(c[2].incoming, Vec2()), std::sqrt(200.0f), 1e-4);
    // Tension 1 flattens a point's tangents to nothing.
    HermiteCurve tense;
    tense.add_point({0, 0}, 0, 0, 0);
    tense.add_point({5, 5}, 1, 0, 0);
    tense.add_point({10, 0}, 0, 0, 0);
    EXPECT_EQ(tense.get_controls()[1].outgoing, Vec2(0, 0));
}

TEST(HermiteCurve, EvaluatesThroughItsControlPointsAndStaysInRange)
{
    const HermiteCurve curve = CurveThrough({{0, 0}, {10, 10}, {20, 0}});
    EXPECT_EQ(curve.evaluate(0), Vec2(0, 0));
    EXPECT_EQ(curve.evaluate(1), Vec2(10, 10));
    EXPECT_EQ(curve.evaluate(2), Vec2(20, 0));
    EXPECT_EQ(curve.evaluate(7), Vec2(20, 0));
    EXPECT_EQ(curve.evaluate(-3), Vec2(0, 0));
    EXPECT_EQ(curve.evaluate(std::nanf("")), Vec2(0, 0));
    const Vec2 middle = curve.evaluate(0.5f);
    EXPECT_GT(middle.y, 5.0f); // bulges above the chord towards the peak
    EXPECT_EQ(HermiteCurve().evaluate(1), Vec2(0, 0));
}

TEST(HermiteCurve, LengthsAndTheEvenSpreadAlongThem)
{
    HermiteCurve curve = CurveThrough({{0, 0}, {10, 10}, {20, 0}, {60, 0}});
    float sum = 0;
    for (const auto& s : curve.get_segments())
        sum += s.length;
    EXPECT_EQ(curve.get_length(), sum);
    EXPECT_GT(curve.get_segments()[0].length, std::sqrt(200.0f)); // a curve is longer than its chord
    // Samples at equal lengths are nearly equally far apart; samples at equal
    // parameters are not (the last segment is far longer than the others);
    // the fitted slopes spread them more evenly than a map linear in length.
    const int n = 60;
    const float total = curve.get_length();
    std::vector<float> even, plain, linear;
    Vec2 lastEven = curve.evaluate(0), lastPlain = lastEven, lastLinear = lastEven;
    for (int i = 1; i < n; ++i) {
        const float s = i * total / (n - 1);
        const Vec2 e = curve.evaluate(curve.parameter_at_length(s));
        const Vec2 p = curve.evaluate(3.0f * i / (n - 1));
        float start = 0, u = 3;
        for (int k = 0; k < 3; ++k) {
            const float length = curve.get_segments()[k].length;
            if (start + length >= s) {
                u = k + (s - start) / length;
                break;
            }
            start += length;
        }
        const Vec2 l = curve.evaluate(u);
        even.push_back(Distance(e, lastEven));
        plain.push_back(Distance(p, lastPlain));
        linear.push_back(Distance(l, lastLinear));
        lastEven = e;
        lastPlain = p;
        lastLinear = l;
    }
    const auto spread = [](const std::vector<float>& d) {
        return *std::max_element(d.begin(), d.end()) / *std::min_element(d.begin(), d.end());
    };
    EXPECT_LT(spread(even), 1.2f);
    EXPECT_LT(spread(even), spread(linear));
    EXPECT_GT(spread(plain), 2.0f);
    EXPECT_EQ(curve.parameter_at_length(total * 2), 3.0f);
    EXPECT_EQ(curve.parameter_at_length(0), 0.0f);

    curve.clear();
    EXPECT_EQ(curve.size(), 0u);
    EXPECT_EQ(curve.get_length(), total); // kept until the next point
    curve.add_point({1, 1}, 0, 0, 0);
    EXPECT_EQ(curve.get_length(), 0.0f);
}

TEST(HermiteCurve, RepeatedPointsGiveNoNaN)
{
    const HermiteCurve curve = CurveThrough({{1, 1}, {1, 1}, {5, 5}, {5, 5}, {5, 5}, {9, 1}});
    for (const auto& s : curve.get_segments()) {
        EXPECT_TRUE(std::isfinite(s.length));
        EXPECT_TRUE(std::isfinite(s.start_slope));
        EXPECT_TRUE(std::isfinite(s.end_slope));
    }
    for (int i = 0; i <= 100; ++i) {
        const float u = curve.parameter_at_length(curve.get_length() * i / 100);
        ASSERT_TRUE(std::isfinite(u)) << i;
        const Vec2 p = curve.evaluate(u);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    }
    const HermiteCurve point = CurveThrough({{3, 3}, {3, 3}});
    EXPECT_EQ(point.parameter_at_length(0), 0.0f);
    EXPECT_EQ(point.evaluate(point.parameter_at_length(0)), Vec2(3, 3));
}

} // namespace
