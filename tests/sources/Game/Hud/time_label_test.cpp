// The time label: what it shows, when it counts, its colour, target scale
// and pulse speed on the way to the star time, and the one "Finish".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hud_test_support.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "vexo/animation/composite.h"
#include "vexo/gluck.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;

TEST(TimeLabel, ShowsWholeSecondsAndTheFirstDecimalRoundedDown)
{
    // The second decimal is cut, not rounded: 9.96 gives 9.9 where rounding would give 10.0.
    // Negative times show as 0.0, and times over a minute stay in seconds, as 125.9 does.
    const struct {
        float seconds;
        const wchar_t* text;
    } cases[] = {{0.0f, L"0.0"},  {9.96f, L"9.9"}, {12.37f, L"12.3"},  {10.0f, L"10.0"},
                 {0.05f, L"0.0"}, {-1.0f, L"0.0"}, {125.99f, L"125.9"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatOneDecimal(c.seconds), c.text) << c.seconds;
}

TEST(TimeLabel, CountsOnlyAfterStartAndWhileEnabled)
{
    hudtest::Hud hud;
    // Set before the label is built, so the check below also proves that the constructor leaves
    // the text alone.
    hud.time->set_text(L"-", false);
    TimeLabel label(&hud.root, 10.0f);
    label.Update(1.0f);
    EXPECT_EQ(label.GetTime(), 0.0f);
    EXPECT_EQ(hud.time->get_text(), L"-"); // untouched before the first action
    label.Start();
    // A second Start must neither reset the clock nor make it run twice as fast: the next 1.25 s
    // still show as 1.2.
    label.Start();
    label.Update(1.25f);
    EXPECT_EQ(hud.time->get_text(), L"1.2");
    label.SetEnabled(false); // a hint shows
    // Time that passes while disabled is dropped, not caught up later: 1.25 + 0.5 gives 1.75
    // below, without these 3 seconds.
    label.Update(3.0f);
    EXPECT_FLOAT_EQ(label.GetTime(), 1.25f);
    label.SetEnabled(true);
    label.Update(0.5f);
    EXPECT_FLOAT_EQ(label.GetTime(), 1.75f);
    EXPECT_EQ(hud.time->get_text(), L"1.7");
}

TEST(TimeLabel, RampsColourTargetScaleAndPulseSpeedTowardsTheStarTime)
{
    hudtest::Hud hud;
    TimeLabel label(&hud.root, 10.0f);
    label.Start();
    // Looked up once and read again after each update, so the label has to change this property in
    // place.
    const auto* targetScale = hud.time->FindPropertyAs<Vector2>(vexo::Atom("TargetScale"));
    const auto pulse = [&] {
        return dynamic_cast<vexo::animation::Combine*>(hud.time->get_animations().find(vexo::Atom("Pulse")));
    };
    // With a star time of 10 s the rows stand at a quarter, half and three quarters of the way.
    // Blue falls from 1 to 0 over the first half, then green starts to fall. The target scale is 1
    // + 0.4 x the fraction and the speed 1 + the fraction: at 7.5 s that is 1.3 and 1.75.
    const struct {
        float at;
        vexo::Color colour;
        float target, speed;
    } cases[] = {
        {2.5f, {1, 1, 0.5f, 1}, 1.1f, 1.25f},
        {5.0f, {1, 1, 0, 1}, 1.2f, 1.5f},
        {7.5f, {1, 0.5f, 0, 1}, 1.3f, 1.75f},
    };
    float now = 0.0f;
    for (const auto& c : cases) {
        // Update takes the length of a frame and not a point in time, so the difference to the
        // previous row is passed, 2.5 s each time.
        label.Update(c.at - now);
        now = c.at;
        const vexo::Color& colour = hud.time->get_material_color();
        EXPECT_FLOAT_EQ(colour.r, c.colour.r) << c.at;
        EXPECT_FLOAT_EQ(colour.g, c.colour.g) << c.at;
        EXPECT_FLOAT_EQ(colour.b, c.colour.b) << c.at;
        EXPECT_FLOAT_EQ(colour.a, 1.0f);
        EXPECT_FLOAT_EQ(targetScale->Get().x, c.target) << c.at;
        EXPECT_FLOAT_EQ(targetScale->Get().y, c.target) << c.at;
        ASSERT_NE(pulse(), nullptr);
        EXPECT_FLOAT_EQ(pulse()->speed, c.speed) << c.at;
    }
    EXPECT_TRUE(hud.events.empty());
    // The frame that passes 10 s: the pulse stops and "Finish" comes once;
    // from then on only the text changes.
    label.Update(2.6f);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"Finish"}));
    EXPECT_FALSE(hud.time->get_animations().is_playing(vexo::Atom("Pulse")));
    EXPECT_EQ(hud.time->get_text(), L"10.1");
    // The finishing frame does not move the ramp to its end: scale and colour keep their values
    // from 7.5 s.
    EXPECT_FLOAT_EQ(targetScale->Get().x, 1.3f);
    EXPECT_FLOAT_EQ(hud.time->get_material_color().g, 0.5f);
    label.Update(5.0f);
    EXPECT_EQ(hud.events.size(), 1u);
    EXPECT_EQ(hud.time->get_text(), L"15.1");

    // The pulse has already stopped by itself, so this also covers a call with nothing left to
    // stop.
    label.StopPulse();
    EXPECT_EQ(hud.time->Scale.Get(), (Vector2{1, 1}));
}

// The limit itself counts as reached. Two steps of 0.5 add up to exactly 1.0 in floating point, so
// the result does not hang on rounding.
TEST(TimeLabel, ReachingTheStarTimeExactlyFinishes)
{
    hudtest::Hud hud;
    TimeLabel label(&hud.root, 1.0f);
    label.Start();
    label.Update(0.5f);
    label.Update(0.5f);
    EXPECT_EQ(hud.events, (std::vector<std::string>{"Finish"}));
}

} // namespace
