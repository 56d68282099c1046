// The credits screen.
#include "sources/Game/Screens/CreditsScreen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/scroll.h"
#include "game/src/screen_backend.h"
#include "sources/Game/Services/PlatformSpecific.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/animation/composite.h"
#include "vexo/animation/curves.h"
#include "vexo/animation/lerp_value.h"
#include "vexo/atom.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"

namespace {

using Vec2 = vexo::math::Vector2<float>;
namespace anim = vexo::animation;

// Builds a column of texts at run time and rolls it up the screen, while an elastic entrance
// brings in the back button and then unlocks the screen. Setup binds the controls and must run
// before OnStart, which lays out the column, derives the distance to roll and starts the roll.
// m_locked gates the rest: while it is set, touches, the back action and the bookkeeping of scroll
// moves do nothing. A touch ends the roll for good; OnBack, reached from the button or from the
// roll's end, plays the exit and raises "Menu".
std::unique_ptr<anim::LerpValue<Vec2>> MoveCreditsPosition(vexo::lib3d::node::Node* node, Vec2 from, Vec2 to, float time,
                                                     anim::Curve curve)
{
    auto move = std::make_unique<anim::LerpValue<Vec2>>([node](const Vec2& p) { node->Position.Set(p); });
    move->from = from;
    move->to = to;
    move->duration = time;
    move->curve = curve;
    return move;
}

} // namespace

CreditsScreen::CreditsScreen() = default;

// The roll's callbacks and the Position connection both hold this object's address, so both are
// cut before it goes. Either pointer is null when OnStart has not run, and m_autoScroll also after
// a touch has ended the roll.
CreditsScreen::~CreditsScreen()
{
    if (m_autoScroll)
        m_autoScroll->Stop();
    if (m_scrollTarget)
        m_scrollTarget->Position.DisconnectObject(this);
}

std::vector<scene_names::List> CreditsScreen::GetSceneNames() const
{
    return {scene_names::credits::kAll};
}

Vec2 CreditsScreen::ScreenSize()
{
    const vexo::math::Rect<float> bounds = GetDefaultRoot()->GetBounds();
    return {bounds.width, bounds.height};
}

void CreditsScreen::Setup()
{
    scene_names::Require<game::controls::Button>(Names(), scene_names::credits::kButtonBack)
        .clickSignal.Connect([this] { OnBack(); });
    // The cast gives null both for a missing control and for one of another type, so the check
    // below covers the two cases.
    m_scroll = std::dynamic_pointer_cast<game::controls::Scroll>(
        scene_names::FindControl(Names(), scene_names::credits::kScroll));
    if (!m_scroll)
        scene_names::Refuse(Names(), scene_names::credits::kScroll);
}

void CreditsScreen::OnStart()
{
    const Vec2 size = ScreenSize();
    const float W = size.x;
    const float H = size.y;
    const float step = H / kStepsPerScreen;

    // The back button enters from beyond the left edge; the screen unlocks
    // once it is in place.
    vexo::lib3d::node::Node* button = &scene_names::Require(Names(), scene_names::credits::kButtonBackNode);
    // The scene's position is the resting place, so it is read before the button is moved away.
    // The unlock comes 0.7 s after the start (0.2 s pause, 0.5 s slide).
    const Vec2 place = button->Position.Get();
    const Vec2 away(-button->GetBounds().width, place.y);
    button->Position.Set(away);
    auto entrance = std::make_unique<anim::Sequence>();
    entrance->Add(std::make_unique<anim::Pause>(kEntrancePause));
    entrance->Add(MoveCreditsPosition(button, away, place, kEntranceTime, anim::EaseOutElastic));
    entrance->Add(std::make_unique<anim::ExecuteAction>([this] { Unlock(); }));
    button->get_animations().run(std::move(entrance));

    // The column of texts.
    m_scrollTarget = &scene_names::Require<vexo::lib3d::node::Void>(Names(), scene_names::credits::kScrollTarget);
    auto* prototype = &scene_names::Require<vexo::lib3d::node::Text>(Names(), scene_names::credits::kTextPrototype);
    auto* column = new vexo::lib3d::node::Node(vexo::Atom(), m_scrollTarget);

    // Positions run downwards as negative y. With H = 1400 the step is 100 and the first text sits
    // at -1500; a height of 50 puts the next at -1650, and seven such texts without a notice leave
    // y at -2550, a content height of 2550.
    float y = -H - step;
    // Negative means that no text has been measured yet, so only the first one sets it.
    float firstHeight = -1.0f;
    auto place_text = [&](vexo::lib3d::node::Text* text) {
        text->Position.Set({0.0f, y});
        const float height = text->GetBounds().height;
        if (firstHeight < 0.0f)
            firstHeight = height;
        y -= height + step;
        text->Visibility.Set(true);
        text->load_resources();
    };
    for (int k = 1; k <= kCreditTexts; ++k) {
        auto* text = static_cast<vexo::lib3d::node::Text*>(prototype->duplicate());
        column->add_child(text, true);
        // The text is given before place_text, because the height measured there decides where the
        // next one goes.
        text->TextId.Set("credits" + std::to_string(k));
        place_text(text);
    }
    const std::wstring& notice = PlatformSpecific::Instance().GetCopyrightNotice();
    if (!notice.empty()) {
        auto* text = static_cast<vexo::lib3d::node::Text*>(prototype->duplicate());
        column->add_child(text, true);
        text->set_text(notice, false);
        text->Scale.Set({0.5f, 0.5f});
        place_text(text);
    }
    m_contentHeight = -y;
    column->Position.Set({0.0f, m_contentHeight});

    m_scrollTarget->Position.Set({W * 0.5f, H - m_contentHeight});
    m_scrollTarget->set_size(W, m_contentHeight);
    m_scroll->SetDirection({0.0f, 1.0f});
    m_scroll->UpdateLimits();

    // The automatic roll, then the way out. The column is laid out from
    // below the bottom edge, but the roll starts with its first text already
    // a step above that edge (RollLead): the screen never opens empty. The
    // pace and the roll's end are those of a roll through the whole column.
    const float distance = m_contentHeight - H;
    // The max around the distance keeps the clamp's upper bound from falling below its lower one.
    // In the example the lead is 100 + 50 + 100 = 250.
    const float lead = std::clamp(RollLead(step, std::max(firstHeight, 0.0f)), 0.0f, std::max(distance, 0.0f));
    const float wholeDuration = kSecondsPerScreen * m_contentHeight / H;
    auto roll = std::make_unique<anim::LerpValue<float>>([this](const float& offset) { SetScrollOffset(offset); });
    roll->from = lead;
    roll->to = distance;
    // The time shrinks with the part skipped, so the speed stays the same: the whole roll would
    // take 6 * 2550 / 1400 = 10.9 s, and the 900 of 1150 units left take 8.6 s. The test also
    // avoids a division by zero.
    roll->duration = distance > 0.0f ? wholeDuration * (distance - lead) / distance : wholeDuration;
    roll->curve = anim::EaseLinear;
    auto autoScroll = std::make_unique<anim::Sequence>();
    autoScroll->Add(std::move(roll));
    autoScroll->Add(std::make_unique<anim::Pause>(kPauseAfterRoll));
    autoScroll->Add(std::make_unique<anim::ExecuteAction>([this] { OnBack(); }));
    // SetScrollOffset adds to this start, so it must be recorded first; the roll and OnScrollMoved
    // both measure from it.
    m_scrollStart = m_scrollTarget->Position.Get();
    SetScrollOffset(lead);
    m_autoScroll = anim::AnimationManager::Instance().Add(std::move(autoScroll));

    m_scrollTarget->Position.ConnectPlain(this, &CreditsScreen::OnScrollMoved);
}

bool CreditsScreen::IsAutoScrolling() const
{
    return m_autoScroll && m_autoScroll->IsLive();
}

void CreditsScreen::OnEvent(vexo::input::TouchEvent& event)
{
    OnTouchEvent(event);
}

void CreditsScreen::OnTouchEvent(vexo::input::TouchEvent& event)
{
    // A touch during the entrance or the exit leaves the roll running. Stopping the roll also
    // drops its closing OnBack, so the screen then stays until the player leaves it.
    if (event.phase != vexo::input::TouchEvent::Began || m_locked || !m_autoScroll)
        return;
    m_autoScroll->Stop();
    m_autoScroll.reset();
}

void CreditsScreen::SetScrollOffset(float offset)
{
    m_scrollTarget->Position.Set({m_scrollStart.x, m_scrollStart.y + offset});
}

void CreditsScreen::OnScrollMoved()
{
    // Moves made before the unlock are not lost: the offset is measured from the start, so the
    // first move after it catches up.
    if (m_locked)
        return;
    const float d = m_scrollTarget->Position.Get().y - m_scrollStart.y;
    // A move back down, or one below the start, changes nothing, so the target never grows again.
    if (d < m_largestOffset)
        return;
    // An offset of 300 cuts a height of 2550 to 2250; with H = 1400 it stops shrinking at 1150.
    m_largestOffset = std::min(ScreenSize().y, d);
    m_scrollTarget->set_size(m_scrollTarget->GetBounds().width, m_contentHeight - m_largestOffset);
}

void CreditsScreen::OnBack()
{
    if (m_locked)
        return;
    // Set before the exit begins, so that a second press or the roll's own end cannot start
    // another one.
    m_locked = true;
    GetSite()->EnableInput(false);

    vexo::lib3d::node::Node* button = &scene_names::Require(Names(), scene_names::credits::kButtonBackNode);
    const Vec2 buttonAt = button->Position.Get();
    const Vec2 targetAt = m_scrollTarget->Position.Get();
    // Both slides run together, so "Menu" is raised after the longer one: 0.2 + 0.4 = 0.6 s.
    auto leave = std::make_unique<anim::Combine>();
    leave->Add(MoveCreditsPosition(button, buttonAt, {-button->GetBounds().width, buttonAt.y}, kButtonExitTime,
                            anim::EaseInSine));
    leave->Add(MoveCreditsPosition(m_scrollTarget, targetAt, {targetAt.x, m_contentHeight}, kColumnExitTime,
                            anim::EaseInSine));
    auto exit = std::make_unique<anim::Sequence>();
    exit->Add(std::make_unique<anim::Pause>(kExitPause));
    exit->Add(std::move(leave));
    exit->Add(std::make_unique<anim::ExecuteAction>([this] { RaiseExit("Menu"); }));
    button->get_animations().run(std::move(exit));
}
