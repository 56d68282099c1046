// Tutorials: the hints' order, the fades between them, the tap gates and the
// tutorial file reader.
#include "sources/Game/Tutorials/Tutorial.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>
#include <utility>

#include "sources/Game/Level/HintQueries.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelStatistics.h"
#include "sources/Game/Tutorials/TutorialAction.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "vexo/animation/composite.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/text/dictionary.h"
#include "vexo/xml/parser/simple_parser.h"

namespace {

using vexo::lib3d::node::Node;

// Every fade of a hint takes half a second.
constexpr float kFadeTime = 0.5f;

const vexo::Atom& FrameName()
{
    static const vexo::Atom name("Frame");
    return name;
}

void RunFade(Node& scene, bool fadeOut)
{
    scene.get_animations().run(std::make_unique<HintFade>(&scene, kFadeTime, fadeOut));
}

bool ReadSeconds(const std::string& text, float& out)
{
    float value = 0.0f;
    if (text.empty() || !vexo::converter::ParseFloat(text, value) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Only the value true is applied: anything else keeps the default false.
bool ReadTrue(const std::string& text)
{
    bool value = false;
    return !text.empty() && vexo::converter::ParseBool(text, value) && value;
}

std::unique_ptr<TutorialAction> ReadAction(const vexo::xml::parser::Node& hint, const char* element)
{
    const std::vector<vexo::xml::parser::Node> found = hint.GetChildren(element);
    if (found.empty())
        return nullptr;
    std::unique_ptr<TutorialAction> action = CreateTutorialAction(found.front());
    action->name = vexo::Atom(found.front().GetAttribute("Value"));
    return action;
}

// The bubble of a hint that leaves the screen stays as it is.
void FreezeFrame(TutorialHint& hint)
{
    if (TutorialNode* frame = hint.GetFrame())
        frame->Freeze();
}

// What a tutorial file may hold: its elements, a hint's attributes and
// child elements.
const char* const kHintAttributes[] = {"Scene",       "TextId",   "Highlight",  "TouchBoundsNode",
                                       "MinimumTime", "LifeTime", "FastAppear", "DisableGameActions"};
const char* const kHintSwitches[] = {"FastAppear", "DisableGameActions"};
const char* const kHintElements[] = {"ShowAction", "HideAction"};

template <std::size_t N>
bool Among(const std::string& word, const char* const (&words)[N])
{
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

template <std::size_t N>
std::string Listed(const char* const (&words)[N])
{
    std::string text;
    for (const char* word : words)
        text += (text.empty() ? "" : ", ") + std::string(word);
    return text;
}

// The Name of every element of a scene file, or false when it does not read.
bool SceneNodeNames(const std::string& scene, std::set<std::string>& names)
{
    std::unique_ptr<vexo::xml::parser::SimpleParser> parser = vexo::xml::parser::SimpleParser::Create(scene);
    if (!parser || !parser->GetRoot())
        return false;
    std::vector<vexo::xml::parser::Node> open{parser->GetRoot()};
    while (!open.empty()) {
        const vexo::xml::parser::Node node = open.back();
        open.pop_back();
        const std::string name = node.GetAttribute("Name");
        if (!name.empty())
            names.insert(name);
        for (const vexo::xml::parser::Node& child : node.GetChildren())
            open.push_back(child);
    }
    return true;
}

} // namespace

// ---- TutorialBase ----

TutorialBase::~TutorialBase() = default;

void TutorialBase::OnNamedEvent(const vexo::Atom&) {}

void TutorialBase::OnAction(const TutorialReport&) {}

void TutorialBase::Update(float dt)
{
    m_clock += dt;
}

float TutorialBase::ReadingTime(const std::wstring& text)
{
    return std::max(kLeastReading, static_cast<float>(text.size()) / kReadingRate);
}

void TutorialBase::ShowHint(TutorialHint& hint, bool animated)
{
    Node* scene = hint.GetScene();
    if (animated && scene) {
        scene->Opacity.Set(0.0f);
        RunFade(*scene, false);
    }
    hint.SetComing(m_clock, animated ? m_clock + kFadeTime : m_clock);
    hint.SetState(HintState::Coming);
    if (scene)
        scene->get_broadcast().broadcast(vexo::Atom("Run"), true);
}

void TutorialBase::HideHint(TutorialHint& hint, bool animated)
{
    FreezeFrame(hint);
    if (Node* scene = hint.GetScene()) {
        // Code's animations run in the unnamed group.
        scene->get_animations().stop_group(vexo::Atom());
        if (!animated)
            scene->Visibility.Set(false);
        else if (scene->Visibility.Get())
            RunFade(*scene, true);
    }
    hint.SetState(HintState::Gone);
}

void TutorialBase::SwitchHint(TutorialHint& next, TutorialHint& previous)
{
    Node* nextScene = next.GetScene();
    Node* previousScene = previous.GetScene();
    FreezeFrame(previous);
    const bool previousShows = previousScene && previousScene->Visibility.Get();
    // A previous hint passed over while it waited for the one before it to
    // fade out: the next comes when it would have, and its own fade-in,
    // still to come, never starts.
    const float waited = previous.GetState() == HintState::Coming ? previous.GetComesAt() : m_clock;
    if (previousScene && !previousShows)
        previousScene->get_animations().stop_group(vexo::Atom());
    previous.SetState(HintState::Gone);
    float comesAt = m_clock;
    // When its fade-in is over.
    float openAt = m_clock;
    const auto fadeInLater = [&](float delay) {
        comesAt = m_clock + delay;
        openAt = comesAt + kFadeTime;
        if (nextScene) {
            nextScene->Opacity.Set(0.0f);
            auto sequence = std::make_unique<vexo::animation::Sequence>();
            sequence->Add(std::make_unique<vexo::animation::Pause>(delay));
            sequence->Add(std::make_unique<HintFade>(nextScene, kFadeTime, false));
            nextScene->get_animations().run(std::move(sequence));
        }
    };
    if (next.IsFast()) {
        // A fade the previous hint still runs (its fade-in, when it came
        // moments ago) would show it again over the next one.
        if (previousScene) {
            previousScene->get_animations().stop_group(vexo::Atom());
            previousScene->Visibility.Set(false);
        }
        if (nextScene)
            nextScene->Visibility.Set(true);
    } else if (previousShows) {
        RunFade(*previousScene, true);
        fadeInLater(kFadeTime);
    } else if (waited > m_clock) {
        fadeInLater(waited - m_clock);
    } else if (nextScene) {
        // From its opacity: one at 1 already is there at once.
        if (nextScene->Opacity.Get() < 1.0f)
            openAt = m_clock + kFadeTime;
        RunFade(*nextScene, false);
    }
    ShowHint(next, false);
    next.SetComing(comesAt, openAt);
}

// ---- Tutorial ----

Tutorial::Tutorial() = default;

Tutorial::~Tutorial()
{
    // The hints go last to first.
    while (!m_hints.empty())
        m_hints.pop_back();
}

void Tutorial::AddHint(std::unique_ptr<TutorialHint> hint)
{
    m_hints.push_back(std::move(hint));
}

TutorialHint* Tutorial::GetCurrentHint() const
{
    return AtEnd() ? nullptr : m_hints[m_current].get();
}

TutorialHint* Tutorial::GetShownHint() const
{
    TutorialHint* hint = GetCurrentHint();
    if (!hint)
        return nullptr;
    const HintState state = hint->GetState();
    return state == HintState::Coming || state == HintState::BeingRead || state == HintState::Read ? hint : nullptr;
}

TutorialNode* Tutorial::GetFrame() const
{
    TutorialHint* hint = GetShownHint();
    return hint ? hint->GetFrame() : nullptr;
}

bool Tutorial::OnScreen(const TutorialHint& hint) const
{
    // Not before the hint before it has faded out; a bubble that waits for
    // its object (to be found, to hold still, for the level's title to go)
    // draws nothing.
    const TutorialNode* frame = hint.GetFrame();
    return m_clock >= hint.GetComesAt() && !(frame && frame->IsWaitingForTarget());
}

bool Tutorial::AboutToCome(const TutorialHint& hint) const
{
    TutorialNode* frame = hint.GetFrame();
    return !frame || frame->GetTarget().empty() || frame->HasTargetObject();
}

bool Tutorial::IsHintShown() const
{
    const TutorialHint* hint = GetShownHint();
    if (!hint)
        return false;
    return hint->GetState() != HintState::Coming || OnScreen(*hint);
}

bool Tutorial::IsBeingRead() const
{
    const TutorialHint* hint = GetCurrentHint();
    return hint && hint->GetState() == HintState::BeingRead && m_clock < hint->GetReadUntil();
}

bool Tutorial::HasBeenSeen() const
{
    return std::any_of(m_hints.begin(), m_hints.end(), [](const auto& hint) { return hint->WasSeen(); });
}

void Tutorial::Look()
{
    TutorialHint* hint = GetCurrentHint();
    if (!hint)
        return;
    // Seen: in front of the player. Its times (minimum and life) count from
    // here, and it is read from the moment it has sprung open for as long
    // as its text takes; a hint without a bubble has nothing to read.
    if (hint->GetState() == HintState::Coming && OnScreen(*hint)) {
        float readUntil = m_clock;
        if (const TutorialNode* frame = hint->GetFrame())
            readUntil = std::max(m_clock, hint->GetOpenAt()) +
                        ReadingTime(frame->GetText() ? frame->GetText()->get_text()
                                                     : vexo::text::GetText(frame->GetTextId()));
        hint->SetSeen(m_clock, readUntil);
        hint->RestartLife();
        hint->SetState(HintState::BeingRead);
    }
    // ReadOut.
    if (hint->GetState() == HintState::BeingRead && m_clock >= hint->GetReadUntil())
        hint->SetState(HintState::Read);
}

void Tutorial::OnAction(const TutorialReport& report)
{
    if (AtEnd()) {
        m_finished = true;
        return;
    }
    Look();
    TutorialHint& hint = *m_hints[m_current];
    // Evaluated at every report, so that a counting show action counts also
    // while its hint is shown.
    const bool show = hint.ShowMatches(report);
    switch (hint.GetState()) {
    case HintState::Waiting:
        if (show) {
            ShowHint(hint, true);
            return;
        }
        // Evaluated (it counts too), but a hint not shown closes on nothing.
        hint.HideConditionHolds(report, m_clock);
        return;
    case HintState::Coming:
        // PassOver: a hint that teaches what a tap does, done while the
        // hint was about to come (what it points at there), would come
        // after the fact. One that waits for its object (the goal for a
        // monster) is not about to come: an act then is not the one it
        // teaches.
        if (hint.WaitsForTap() && hint.IsAboutToCome() && hint.HideMatches(report))
            Advance(report);
        return;
    case HintState::BeingRead:
        // Nothing closes a hint before it has been read: the field is held
        // meanwhile, so no act of the player's answers it.
        return;
    case HintState::Read:
    case HintState::Gone:
        // Close (a hint hidden by a tap on its bubble is still current: its
        // hide condition decides when the tutorial goes on).
        if (hint.HideConditionHolds(report, m_clock))
            Advance(report);
        return;
    }
}

void Tutorial::OnAction(const LevelStatistics& statistics)
{
    OnAction(
        TutorialReport{&statistics.GetCurrent(), !statistics.GetHistory().empty(), statistics.GetLevel().IsFinished()});
}

TutorialTap Tutorial::OnTap(const Point& layerPoint, const Point&, const TutorialReport& report)
{
    Look();
    TutorialHint* hint = GetCurrentHint();
    const HintState state = hint ? hint->GetState() : HintState::Gone;
    // Being read: the field is held. The tap is answered at once and
    // dropped, never kept for later: what the lesson shows stays as it is
    // while it is read, and no tap lands on its own after it.
    if (state == HintState::BeingRead) {
        Answer(*hint);
        return TutorialTap::Held;
    }
    // Whether a coming hint was about to come is judged before the tap
    // plays: the act may take the very object it points at.
    if (state == HintState::Coming)
        hint->SetAboutToCome(AboutToCome(*hint));
    if (state == HintState::Read) {
        // A tap on its bubble hides it without moving on. On the bubble as
        // the player sees it: where the tap lies on the layer, as its
        // bubble does (the touch area's own point leaves the layer's once
        // the picture is scaled and moved between bars).
        if (TutorialNode* frame = hint->GetFrame(); frame && StrictlyInside(frame->get_global_bounds(), layerPoint)) {
            HideHint(*hint, true);
            return TutorialTap::Closed;
        }
        // Outside its touch area (a point on the border is outside): heard,
        // answered, withheld.
        if (Node* touchBounds = hint->GetTouchBounds();
            touchBounds && !StrictlyInside(touchBounds->get_global_bounds(), layerPoint)) {
            OnAction(report);
            Answer(*hint);
            return TutorialTap::Held;
        }
        // A lesson read and not acted on: the tap that ends it is spent
        // ending it (the player sees the lesson go, not the field change
        // under it); any other tap plays.
        if (hint->DisablesGameActions()) {
            OnAction(report);
            return hint->GetState() == HintState::Gone ? TutorialTap::Closed : TutorialTap::Plays;
        }
    }
    // Every other tap plays, reported before it goes on.
    OnAction(report);
    return TutorialTap::Plays;
}

bool Tutorial::BlocksTap(const Point& point) const
{
    if (IsBeingRead())
        return true;
    const TutorialHint* hint = GetCurrentHint();
    if (!hint || hint->GetState() != HintState::Read || !hint->GetTouchBounds())
        return false;
    return !StrictlyInside(hint->GetTouchBounds()->get_global_bounds(), point);
}

void Tutorial::Answer(TutorialHint& hint)
{
    // Not while its fade still springs it open: that moves it already.
    Node* scene = hint.GetScene();
    if (TutorialNode* frame = hint.GetFrame(); frame && scene && scene->Opacity.Get() >= 1.0f)
        frame->Nod();
}

void Tutorial::Advance(const TutorialReport& report)
{
    TutorialHint& old = *m_hints[m_current];
    ++m_current;
    if (!AtEnd() && m_hints[m_current]->ShowMatches(report))
        SwitchHint(*m_hints[m_current], old);
    else
        HideHint(old, true);
}

void Tutorial::MoveOnAtLifeEnd()
{
    TutorialHint& old = *m_hints[m_current];
    ++m_current;
    if (!AtEnd())
        SwitchHint(*m_hints[m_current], old);
    else
        HideHint(old, true);
}

void Tutorial::Update(float dt)
{
    if (AtEnd())
        return;
    TutorialHint& hint = *m_hints[m_current];
    TutorialNode* frame = hint.GetFrame();
    if (frame && hint.GetState() == HintState::Coming)
        frame->AddTime(dt);
    Look();
    switch (hint.GetState()) {
    case HintState::Waiting:
        // A hint not shown yet lives too: one whose show action never comes
        // is moved past when its life time runs out.
        hint.CountDownLife(dt);
        if (hint.IsLifeOver())
            MoveOnAtLifeEnd();
        break;
    case HintState::Coming: {
        hint.SetAboutToCome(AboutToCome(hint));
        // Its life time runs only while its bubble has no object (none
        // found yet, or the one it had went): a bubble about to be placed
        // holds it, and it starts again once the hint is seen.
        const bool noObject = frame && frame->IsWaitingForTarget() && !frame->IsSettling();
        if (noObject)
            hint.CountDownLife(dt);
        // An object that went (a tap took it before the bubble was placed),
        // or one there but out of a tap's reach for a hint that asks for a
        // tap: once no object to point at has come for kGoneLimit seconds,
        // or its life time has run out, the bubble shows without pointing;
        // the lesson is read all the same, never passed over unseen once
        // its object was there.
        const bool lost =
            frame && frame->IsWaitingForTarget() && (frame->HasLostTarget() || frame->IsTargetOutOfReach());
        hint.SetLostFor(lost ? hint.GetLostFor() + dt : 0.0f);
        if (lost && (hint.GetLostFor() >= kGoneLimit || hint.IsLifeOver()))
            ShowUnpointed(hint);
        // PassOver: an object that never came within its life time leaves
        // it nothing to show (a bubble never shows before its object).
        else if (noObject && hint.IsLifeOver())
            MoveOnAtLifeEnd();
        break;
    }
    case HintState::BeingRead:
        // It is read before it goes: its life time may run out meanwhile,
        // but closes it only once it has been read.
        hint.CountDownLife(dt);
        break;
    case HintState::Read:
    case HintState::Gone:
        hint.CountDownLife(dt);
        if (hint.IsLifeOver())
            MoveOnAtLifeEnd();
        break;
    }
    TutorialBase::Update(dt);
}

void Tutorial::ShowUnpointed(TutorialHint& hint)
{
    TutorialNode* frame = hint.GetFrame();
    if (!frame || !frame->IsWaitingForTarget())
        return;
    frame->PlaceUnpointed();
    // Open at once: seen at the next look, read from there.
    hint.SetComing(hint.GetComesAt(), m_clock);
}

void Tutorial::OnNamedEvent(const vexo::Atom& name)
{
    if (AtEnd()) {
        m_finished = true;
        return;
    }
    Look();
    TutorialHint& hint = *m_hints[m_current];
    TutorialAction* show = hint.GetShowAction();
    TutorialAction* hide = hint.GetHideAction();
    const HintState state = hint.GetState();
    if (state == HintState::Waiting && show && show->name == name)
        ShowHint(hint, true);
    // Close, once read (no minimum time applies).
    else if ((state == HintState::Read || state == HintState::Gone) && hide && hide->name == name)
        AdvanceNamed(name);
}

void Tutorial::AdvanceNamed(const vexo::Atom& name)
{
    TutorialHint& hint = *m_hints[m_current];
    ++m_current;
    TutorialAction* nextShow = AtEnd() ? nullptr : m_hints[m_current]->GetShowAction();
    if (nextShow && nextShow->name == name)
        SwitchHint(*m_hints[m_current], hint);
    else
        HideHint(hint, true);
}

void Tutorial::HideCurrentHint()
{
    // One still coming comes; one being read is not taken away unread.
    if (TutorialHint* hint = GetCurrentHint(); hint && hint->GetState() == HintState::Read)
        HideHint(*hint, true);
}

// ---- HintFade ----

HintFade::HintFade(Node* scene, float duration, bool fadeOut)
    : vexo::animation::Fade(scene, duration, fadeOut),
      m_scene(scene),
      m_frame(scene ? scene->find_child(FrameName(), true) : nullptr)
{}

float HintFade::ElasticOut(float opacity)
{
    // 2 pi as the float 6.2831855.
    const float twoPi = 6.2831855f;
    return std::sin((0.5f * opacity - 0.1f) * twoPi / 0.4f) * std::pow(2.0f, -10.0f * opacity) + 1.0f;
}

float HintFade::Update(float dt)
{
    if (m_scene && m_frame) {
        const float e = ElasticOut(m_scene->Opacity.Get());
        m_frame->Scale.Set({e, e});
        m_frame->set_ignores_parent_opacity(true);
    }
    return vexo::animation::Fade::Update(dt);
}

// ---- Loading ----

void LayoutHintScene(Node& node)
{
    if (auto* layouter = vexo::lib3d::node::layout::AsLayouter(node)) {
        layouter->Update(true);
        return;
    }
    for (Node* child : node.get_children())
        LayoutHintScene(*child);
}

void TutorialLoader::Install()
{
    LevelTutorial::SetLoader([](Level* level, Node* hintParent, const std::string& name,
                                bool layOut) -> std::unique_ptr<LevelTutorial> {
        return Load(level, hintParent, name, layOut);
    });
}

Tutorial* TutorialOf(const Level& level)
{
    return dynamic_cast<Tutorial*>(level.GetTutorial());
}

std::unique_ptr<Tutorial> TutorialLoader::Load(Level* level, Node* hintParent, const std::string& name, bool layOut)
{
    std::unique_ptr<vexo::xml::parser::SimpleParser> parser =
        vexo::xml::parser::SimpleParser::Create("data/tutorials/" + name + ".tutorial");
    if (!parser)
        return nullptr;
    // Its targets are the content check's (a tutorial is also shown over
    // other fields, by the tools that try its hints).
    CheckHints(parser->GetRoot(), "data/tutorials/" + name + ".tutorial", nullptr);
    return Load(level, hintParent, parser->GetRoot(), layOut);
}

void TutorialLoader::CheckHints(const vexo::xml::parser::Node& root, const std::string& file,
                                const std::set<std::string>* shapeNames)
{
    if (!root)
        return;
    const auto refuseAt = [&](const vexo::xml::parser::Node& at, const std::string& what) {
        throw vexo::GluckBadResource("TutorialLoader::CheckHints", file + ":" + std::to_string(at.GetLine()) + ": " + what,
                                     vexo::filesystem::String(file));
    };
    for (const vexo::xml::parser::Node& element : root.GetChildren("Hint")) {
        const auto refuse = [&](const std::string& what) { refuseAt(element, "<Hint>: " + what); };
        for (const char* name : kHintSwitches) {
            const std::string text = element.GetAttribute(name);
            bool value = false;
            if (!text.empty() && !vexo::converter::ParseBool(text, value))
                refuse(std::string(name) + " \"" + text + "\" is not taken (allowed: one of " +
                       vexo::converter::BoolWordsText() + ")");
        }
        // The node whose bounds take the hint's taps: one of its scene's.
        const std::string touchBounds = element.GetAttribute("TouchBoundsNode");
        std::set<std::string> nodes;
        const std::string scene = element.GetAttribute("Scene");
        if (!touchBounds.empty() && SceneNodeNames(scene, nodes) && !nodes.count(touchBounds)) {
            std::string allowed;
            for (const std::string& node : nodes)
                allowed += (allowed.empty() ? "" : ", ") + node;
            refuse("TouchBoundsNode \"" + touchBounds + "\" is no node of " + scene + " (allowed: " + allowed + ")");
        }
        for (const char* attribute : {"LifeTime", "MinimumTime"}) {
            const std::string text = element.GetAttribute(attribute);
            float seconds = 0.0f;
            if (!text.empty() && !(ReadSeconds(text, seconds) && seconds >= 0.0f))
                refuse(std::string(attribute) + " \"" + text + "\" is no number of seconds (allowed: a number from 0)");
        }
        const std::string highlight = element.GetAttribute("Highlight");
        if (highlight.empty())
            continue;
        std::string named;
        const std::string fault = HintQueryFault(highlight, named);
        if (!fault.empty())
            refuse("Highlight \"" + highlight + "\": " + fault);
        if (shapeNames && !named.empty() && !shapeNames->count(named))
            refuse("Highlight \"" + highlight + "\": Named \"" + named + "\" is no shape of the level");
    }
}

void TutorialLoader::CheckWords(const vexo::xml::parser::Node& root, const std::string& file)
{
    if (!root)
        return;
    const auto refuseAt = [&](const vexo::xml::parser::Node& at, const std::string& what) {
        throw vexo::GluckBadResource("TutorialLoader::CheckWords", file + ":" + std::to_string(at.GetLine()) + ": " + what,
                                     vexo::filesystem::String(file));
    };
    // Elements the game passes over: a hint misspelt is a hint lost.
    for (const vexo::xml::parser::Node& child : root.GetChildren())
        if (child.GetName() != "Hint")
            refuseAt(child, "<" + child.GetName() + "> is no element of a tutorial (allowed: Hint)");
    for (const vexo::xml::parser::Node& element : root.GetChildren("Hint")) {
        for (const std::string& name : element.GetAttributeNames())
            if (!Among(name, kHintAttributes))
                refuseAt(element, "<Hint>: attribute " + name + " is not read (allowed: " + Listed(kHintAttributes) + ")");
        // The actions that show and hide the hint: a name the game does not
        // raise is an action that never happens (only tools raise named
        // events of their own).
        for (const vexo::xml::parser::Node& child : element.GetChildren()) {
            if (!Among(child.GetName(), kHintElements))
                refuseAt(child, "<" + child.GetName() + "> is no element of a hint (allowed: " + Listed(kHintElements) +
                                    ")");
            const std::string action = child.GetAttribute("Value");
            if (!Among(action, kTutorialActionNames))
                refuseAt(child, "<" + child.GetName() + ">: Value \"" + action +
                                    "\" is no action the game raises (allowed: " + Listed(kTutorialActionNames) + ")");
        }
    }
}

std::unique_ptr<Tutorial> TutorialLoader::Load(Level* level, Node* hintParent, const vexo::xml::parser::Node& root,
                                               bool layOut)
{
    auto tutorial = std::make_unique<Tutorial>();
    if (!root)
        return tutorial;
    for (const vexo::xml::parser::Node& element : root.GetChildren("Hint")) {
        const vexo::filesystem::String resource(element.GetAttribute("Scene"));
        auto* scene = new vexo::lib3d::node::Void(vexo::Atom("Hint"), hintParent);
        bool read = false;
        try {
            read = vexo::lib3d::node::ReadScene(*scene, resource);
        } catch (...) {
            delete scene;
            throw;
        }
        if (!read) {
            delete scene;
            throw vexo::GluckBadResource("vexo::lib3d::node::CreateFromResource", "error parsing resource", resource);
        }
        // The scene's layouts see the whole layer.
        const vexo::math::Rect<float> layer = scene->get_top()->GetBounds();
        scene->set_size(layer.width, layer.height);
        for (Node* child : scene->get_children())
            if (auto* circle = dynamic_cast<TutorialCircle*>(child))
                circle->SetLevel(level);
        if (layOut)
            LayoutHintScene(*scene);

        auto hint = std::make_unique<TutorialHint>(scene);
        const std::string textId = element.GetAttribute("TextId");
        if (!textId.empty())
            if (auto* frame = dynamic_cast<TutorialNode*>(scene->find_child(FrameName(), true)))
                frame->SetTextId(textId);
        const std::string highlight = element.GetAttribute("Highlight");
        TutorialCircle* circle =
            highlight.empty() ? nullptr : dynamic_cast<TutorialCircle*>(scene->find_child(vexo::Atom("Highlight"), true));
        if (circle)
            circle->SetBoundsQuery(highlight);
        const std::string touchBounds = element.GetAttribute("TouchBoundsNode");
        if (!touchBounds.empty()) {
            Node* touchBoundsNode = scene->find_child(vexo::Atom(touchBounds), true);
            VEXO_ASSERT_AT(touchBoundsNode, "sources/Game/Tutorials/TutorialHint");
            hint->SetTouchBounds(touchBoundsNode);
        }
        float seconds = 0.0f;
        if (ReadSeconds(element.GetAttribute("MinimumTime"), seconds))
            hint->SetMinimumTime(seconds);
        if (ReadSeconds(element.GetAttribute("LifeTime"), seconds))
            hint->SetLifeTime(seconds);
        if (ReadTrue(element.GetAttribute("FastAppear")))
            hint->SetFast(true);
        if (ReadTrue(element.GetAttribute("DisableGameActions")))
            hint->SetDisableGameActions(true);
        hint->SetShowAction(ReadAction(element, "ShowAction"));
        hint->SetHideAction(ReadAction(element, "HideAction"));
        // What it points at: only what a tap takes when it asks for a tap.
        if (circle)
            circle->SetAim(AimOfHint(highlight, hint->WaitsForTap()));
        tutorial->AddHint(std::move(hint));
    }
    return tutorial;
}
