// The credits screen on the game's content: the column's geometry, the roll
// and its timing, touches, the back key, the copyright notice and a screen
// destroyed while it rolls.
#include "sources/Game/Screens/CreditsScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screen_stage_support.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"

namespace {

using screentest::ScreenStage;
using vexo::input::TouchEvent;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Text;

constexpr float kH = 768.0f;
constexpr float kScrollStep = kH / 14.0f;
constexpr float kCreditsFrame = 1.0f / 60.0f;

// A text whose bounds are always 40 pixels high (copies too), so that the
// column's numbers do not depend on the font.
class TallText : public Text {
public:
    explicit TallText(const Text& source) : Text(source) {}
    Node* clone() const override { return new TallText(*this); }
    vexo::math::Rect<float> GetBounds() override { return {-100.0f, -40.0f, 200.0f, 40.0f}; }
};

class CreditsTest : public ::testing::Test {
protected:
    // Starts the flow on the credits with the notice given (empty: none).
    void Open(const std::wstring& notice = L"", bool tallTexts = true)
    {
        ASSERT_EQ(stage.Error(), "");
        SetNotice(notice);
        stage.Start(screentest::TestFlow("Credits"));
        ASSERT_EQ(stage.Entry(), "Credits");
        credits = stage.Backend<CreditsScreen>();
        ASSERT_NE(credits, nullptr);
        if (tallTexts) {
            auto* prototype = static_cast<Text*>(stage.Find("TextPrototype"));
            auto* tall = new TallText(*prototype);
            prototype->get_parent()->add_child(tall, true);
            delete prototype;
        }
        // The screen starts at its first update once its pictures are in:
        // frames of no time until then, so that the clock starts there.
        stage.WaitUntil([&] { return credits->GetContentHeight() > 0.0f; });
        ASSERT_GT(credits->GetContentHeight(), 0.0f);
        target = static_cast<vexo::lib3d::node::Void*>(stage.Find("ScrollTarget"));
        // Where the column is laid out (offsets count from there).
        start = kH - credits->GetContentHeight();
    }
    ~CreditsTest() override { SetNotice(L""); }

    static void SetNotice(const std::wstring& notice)
    {
        std::string utf8;
        for (wchar_t c : notice)
            utf8 += static_cast<char>(c); // the tests' notices are ASCII
        PlatformSpecific::Instance().LoadText("<Platform><CopyrightNotice String=\"" + utf8 + "\"/></Platform>");
    }
    float Offset() const { return target->Position.Get().y - start; }
    Node* Column() const { return target->get_children().back(); }

    ScreenStage stage;
    CreditsScreen* credits = nullptr;
    vexo::lib3d::node::Void* target = nullptr;
    float start = 0.0f;
};

TEST_F(CreditsTest, ColumnRollsThroughOnceThenLeavesForTheMenu)
{
    Open();
    const float content = kH + kScrollStep + 7 * (40.0f + kScrollStep);
    EXPECT_NEAR(content, 1486.86f, 0.01f);
    EXPECT_NEAR(credits->GetContentHeight(), content, 0.01f);
    // Seven texts "credits1" .. "credits7", stacked downwards from -(H + step).
    ASSERT_EQ(Column()->get_children().size(), 7u);
    for (int k = 0; k < 7; ++k) {
        auto* text = static_cast<Text*>(Column()->get_children()[k]);
        EXPECT_EQ(text->TextId.Get(), "credits" + std::to_string(k + 1));
        EXPECT_NEAR(text->Position.Get().y, -kH - kScrollStep - k * (40.0f + kScrollStep), 0.01f);
        EXPECT_TRUE(text->Visibility.Get());
    }
    EXPECT_EQ(static_cast<Text*>(Column()->get_children()[0])->get_text(), L"TibboLumo");
    EXPECT_NEAR(Column()->Position.Get().y, content, 0.01f);
    // The target: W x content, laid out at (W / 2, H - content) (and
    // raised by the roll's lead, below).
    EXPECT_NEAR(target->Position.Get().x, 512.0f, 0.01f);
    EXPECT_NEAR(target->get_width(), 1024.0f, 0.01f);

    // The roll goes to 718.86 pixels at the pace of 718.86 pixels in
    // 6 x content / H = 11.62 s, linear; it starts with the column raised
    // so that the first text stands a step above the bottom edge
    // (2 steps and its height), and takes the rest of the way at that pace.
    const float distance = content - kH;
    const float lead = 2 * kScrollStep + 40.0f;
    const float duration = 6.0f * content / kH * (distance - lead) / distance;
    EXPECT_NEAR(distance, 718.86f, 0.01f);
    EXPECT_NEAR(duration, 9.20f, 0.01f);
    EXPECT_NEAR(Offset(), lead, 0.01f);
    stage.Run(duration / 2, kCreditsFrame);
    EXPECT_NEAR(Offset(), (lead + distance) / 2, 2.0f);
    EXPECT_FALSE(credits->IsLocked());
    // The target shrinks from above as the column rises: its top stays at H.
    EXPECT_NEAR(target->get_height(), content - Offset(), 0.01f);
    stage.Run(duration / 2 + 0.05f, kCreditsFrame);
    EXPECT_NEAR(Offset(), distance, 0.01f);
    EXPECT_NEAR(credits->GetLargestOffset(), distance, 0.01f);

    // Then 2.0 s of rest, then the slide-out (0.2 s + 0.4 s), then "Menu".
    stage.Run(1.8f, kCreditsFrame);
    EXPECT_FALSE(credits->IsLocked());
    stage.Run(0.2f, kCreditsFrame);
    EXPECT_TRUE(credits->IsLocked());
    EXPECT_EQ(stage.Entry(), "Credits");
    stage.Run(0.5f, kCreditsFrame);
    EXPECT_EQ(stage.Entry(), "Credits") << "the slide-out still runs";
    stage.Run(0.2f, kCreditsFrame);
    EXPECT_EQ(stage.Entry(), "MainMenu");
}

// The credits show at once: the first frame drawn already holds the first
// text, near the bottom of the screen (the column was once laid out below the
// bottom edge and took a second or two to roll into sight).
TEST_F(CreditsTest, TheFirstFrameShowsTheFirstTextNearTheBottom)
{
    Open(L"", false);
    stage.Frame(kCreditsFrame);
    const render_support::Pixels picture = stage.Draw();
    ASSERT_GT(picture.height, 0);
    // The texts are near white on the dark panel: rows of such pixels.
    auto light = [](std::uint32_t argb) {
        return ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) > 200 && (argb & 0xFF) > 200;
    };
    int lowest = -1, highest = -1;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (light(picture.AtUp(x, y))) {
                lowest = lowest < 0 ? y : lowest;
                highest = y;
                break;
            }
    ASSERT_GE(lowest, 0) << "no text on the first frame";
    // One line of text, in the lower quarter, a step or so above the edge.
    EXPECT_GT(lowest, picture.height / 40);
    EXPECT_LT(highest, picture.height / 4);
}

TEST_F(CreditsTest, TouchStopsTheRollOnlyOnceTheBackButtonIsIn)
{
    Open();
    // The back button enters from beyond the left edge over 0.7 s.
    Node* button = stage.Find("ButtonBack");
    EXPECT_LT(button->Position.Get().x, 0.0f);
    stage.Run(0.3f, kCreditsFrame);
    stage.Touch(TouchEvent::Began);
    stage.Touch(TouchEvent::Ended);
    stage.Frame(kCreditsFrame);
    EXPECT_TRUE(credits->IsLocked());
    EXPECT_TRUE(credits->IsAutoScrolling()) << "a touch during the entrance";

    stage.Run(0.5f, kCreditsFrame);
    EXPECT_FALSE(credits->IsLocked());
    EXPECT_NEAR(button->Position.Get().x, 72.0f, 0.01f);
    stage.Touch(TouchEvent::Moved);
    stage.Frame(kCreditsFrame);
    EXPECT_TRUE(credits->IsAutoScrolling()) << "only a touch that begins stops it";
    stage.Touch(TouchEvent::Began);
    stage.Touch(TouchEvent::Ended);
    stage.Frame(kCreditsFrame);
    EXPECT_FALSE(credits->IsAutoScrolling());
    EXPECT_EQ(credits->GetAutoScrollToken(), nullptr);
    const float stopped = Offset();
    stage.Run(20.0f, 0.1f);
    EXPECT_EQ(Offset(), stopped);
    EXPECT_EQ(stage.Entry(), "Credits") << "without the roll nothing leaves by itself";
}

TEST_F(CreditsTest, BackKeyIsIgnoredDuringTheEntranceThenSlidesOut)
{
    Open();
    stage.Run(0.3f, kCreditsFrame);
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack()) << "the screen takes the key even while locked";
    stage.Run(0.5f, kCreditsFrame);
    EXPECT_FALSE(credits->IsLocked());
    EXPECT_TRUE(credits->IsAutoScrolling());

    Node* button = stage.Find("ButtonBack");
    const float width = button->GetBounds().width;
    EXPECT_TRUE(HotkeyManager::Instance().EmitBack());
    EXPECT_TRUE(credits->IsLocked());
    const float from = target->Position.Get().y;
    const float content = credits->GetContentHeight();
    stage.Run(0.58f, kCreditsFrame);
    // The button has left to the left (0.2 s + 0.3 s) and the column drops
    // towards content height (0.2 s + 0.4 s, eased in) over the roll, which
    // the back action leaves running.
    EXPECT_NEAR(button->Position.Get().x, -width, 0.01f);
    EXPECT_GT(target->Position.Get().y, from + 0.9f * (content - from));
    EXPECT_TRUE(credits->IsAutoScrolling());
    EXPECT_EQ(stage.Entry(), "Credits");
    stage.Run(0.05f, kCreditsFrame);
    EXPECT_EQ(stage.Entry(), "MainMenu");
}

TEST_F(CreditsTest, CopyrightNoticeIsAnEighthTextAtHalfSize)
{
    Open(L"(c) 2026 Test Makers");
    ASSERT_EQ(Column()->get_children().size(), 8u);
    auto* notice = static_cast<Text*>(Column()->get_children()[7]);
    EXPECT_EQ(notice->get_text(), L"(c) 2026 Test Makers");
    EXPECT_EQ(notice->Scale.Get(), (vexo::math::Vector2<float>(0.5f, 0.5f)));
    EXPECT_NEAR(notice->Position.Get().y, -kH - kScrollStep - 7 * (40.0f + kScrollStep), 0.01f);
    EXPECT_NEAR(credits->GetContentHeight(), kH + kScrollStep + 8 * (40.0f + kScrollStep), 0.01f);
}

TEST_F(CreditsTest, ScreenDestroyedWhileRollingLeavesNoAnimation)
{
    Open();
    stage.Run(3.0f, kCreditsFrame);
    std::shared_ptr<vexo::animation::AnimationToken> token = credits->GetAutoScrollToken();
    ASSERT_TRUE(token && token->IsLive());
    stage.root->GetSwitcher().Shutdown();
    EXPECT_FALSE(token->IsLive());
    EXPECT_EQ(vexo::animation::AnimationManager::Instance().GetCount(), 0u);
    stage.Run(1.0f, kCreditsFrame); // nothing runs through a deleted screen
}

TEST_F(CreditsTest, GoldenPictureMidScroll)
{
    Open(L"(c) 2026 The TibboLumo developers", false);
    stage.Run(7.0f, 0.05f);
    EXPECT_EQ(render_support::CompareGolden(stage.Draw(), "../sources/screens/credits", 6), "");
}

} // namespace
