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
    Node* scene = hint.GetScene();
    if (auto* frame = scene ? dynamic_cast<TutorialNode*>(scene->find_child(FrameName(), true)) : nullptr)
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

bool TutorialBase::IsHintShown() const
{
    // A bubble that waits for its target draws nothing, and a hint that
    // waits for the one before it to fade out is not on the screen yet: it
    // is not seen, so it is not showing yet.
    return m_showing && m_clock >= m_comesAt && !(m_frame && m_frame->IsWaitingForTarget());
}

bool TutorialBase::IsBeingRead() const
{
    // Seen at the last look (a report or a frame): from then it springs
    // open and is read for its reading time.
    return m_seen && m_frame && m_shownHint && m_clock < m_readFrom + m_readingTime;
}

float TutorialBase::ReadingTime(const std::wstring& text)
{
    return std::max(kLeastReading, static_cast<float>(text.size()) / kReadingRate);
}

bool TutorialBase::HideOnFrameTap(const Point& point)
{
    NoteSeen();
    if (!IsHintShown() || !m_shownHint || !m_frame)
        return false;
    if (!StrictlyInside(m_frame->get_global_bounds(), point))
        return false;
    if (IsBeingRead())
        m_heldFrameTap = true;
    else
        HideHint(*m_shownHint, true);
    return true;
}

void TutorialBase::ShowHint(TutorialHint& hint, bool animated)
{
    Node* scene = hint.GetScene();
    if (animated && scene) {
        scene->Opacity.Set(0.0f);
        RunFade(*scene, false);
    }
    hint.SetShown(m_clock);
    m_showing = true;
    m_comesAt = m_clock;
    m_openAt = animated ? m_clock + kFadeTime : m_clock;
    m_seen = false;
    m_heldFrameTap = false;
    m_goneFor = 0.0f;
    m_frame = scene ? dynamic_cast<TutorialNode*>(scene->find_child(FrameName(), true)) : nullptr;
    m_shownHint = &hint;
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
    m_shownHint = nullptr;
    m_frame = nullptr;
    m_showing = false;
    m_seen = false;
    m_heldFrameTap = false;
}

void TutorialBase::SwitchHint(TutorialHint& next, TutorialHint& previous)
{
    Node* nextScene = next.GetScene();
    Node* previousScene = previous.GetScene();
    FreezeFrame(previous);
    float comesAt = m_clock;
    // When its fade-in is over.
    float openAt = m_clock;
    if (next.IsFast()) {
        // A fade the previous hint still runs (its fade-in, when it came
        // moments ago) would show it again over the next one.
        if (previousScene) {
            previousScene->get_animations().stop_group(vexo::Atom());
            previousScene->Visibility.Set(false);
        }
        if (nextScene)
            nextScene->Visibility.Set(true);
    } else if (previousScene && previousScene->Visibility.Get()) {
        RunFade(*previousScene, true);
        comesAt = m_clock + kFadeTime;
        openAt = comesAt + kFadeTime;
        if (nextScene) {
            nextScene->Opacity.Set(0.0f);
            auto sequence = std::make_unique<vexo::animation::Sequence>();
            sequence->Add(std::make_unique<vexo::animation::Pause>(kFadeTime));
            sequence->Add(std::make_unique<HintFade>(nextScene, kFadeTime, false));
            nextScene->get_animations().run(std::move(sequence));
        }
    } else if (nextScene) {
        RunFade(*nextScene, false);
        openAt = m_clock + kFadeTime;
    }
    ShowHint(next, false);
    m_comesAt = comesAt;
    m_openAt = openAt;
}

bool TutorialBase::IsFrameSettling() const
{
    return m_showing && m_frame && m_frame->IsSettling();
}

bool TutorialBase::IsWaitingUnseen(const TutorialHint& hint) const
{
    return &hint == m_shownHint && m_showing && !IsHintShown();
}

void TutorialBase::NoteSeen()
{
    const bool seen = IsHintShown();
    // Its times count from the moment the player sees it; it is read from
    // the moment it has sprung open, for as long as its text takes.
    if (seen && !m_seen && m_shownHint) {
        m_shownHint->SetShown(m_clock);
        m_readFrom = std::max(m_clock, m_openAt);
        m_readingTime = 0.0f;
        if (m_frame)
            m_readingTime = ReadingTime(m_frame->GetText() ? m_frame->GetText()->get_text()
                                                           : vexo::text::GetText(m_frame->GetTextId()));
    }
    m_seen = seen;
    m_everSeen = m_everSeen || seen;
}

void TutorialBase::WatchFrame(float dt)
{
    if (m_frame)
        m_frame->AddTime(dt);
    NoteSeen();
}

// ---- Tutorial ----

Tutorial::Tutorial() = default;

Tutorial::~Tutorial()
{
    // The hints go first, last to first; nothing points at them then.
    m_shownHint = nullptr;
    m_frame = nullptr;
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

void Tutorial::OnAction(const TutorialReport& report)
{
    if (AtEnd()) {
        m_finished = true;
        return;
    }
    TutorialHint& hint = *m_hints[m_current];
    // A bubble placed since the last frame is seen now: its minimum time
    // counts from here.
    NoteSeen();
    // Evaluated at every report, so that a counting show action counts also
    // while its hint is shown.
    const bool show = hint.ShowMatches(report);
    if (show && hint.IsPending()) {
        ShowHint(hint, true);
        return;
    }
    // The hide action is evaluated before the pending test (it counts too).
    // A hint whose bubble still waits unseen is not closed: the player has
    // not read it (a tap in a level's first second, before the title has
    // gone and the pile has come to rest, would take every lesson unread).
    if (!hint.HideConditionHolds(report, m_clock) || hint.IsPending() || IsWaitingUnseen(hint))
        return;
    // Not before it has been read: the report closes it then.
    if (&hint == m_shownHint && IsBeingRead()) {
        if (!m_heldHide || m_heldFor != &hint) {
            HeldHide held;
            if (report.current)
                held.record = *report.current;
            held.actionFinished = report.actionFinished;
            held.levelEnded = report.levelEnded;
            m_heldHide = std::move(held);
            m_heldFor = &hint;
        }
        return;
    }
    Advance(report);
}

void Tutorial::OnAction(const LevelStatistics& statistics)
{
    OnAction(
        TutorialReport{&statistics.GetCurrent(), !statistics.GetHistory().empty(), statistics.GetLevel().IsFinished()});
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

void Tutorial::Update(float dt)
{
    if (AtEnd())
        return;
    WatchFrame(dt);
    TutorialHint& hint = *m_hints[m_current];
    // A bubble about to be placed holds its hint's life time.
    if (!(&hint == m_shownHint && IsFrameSettling()))
        hint.CountDownLife(dt);
    // A bubble whose object went shows without it once no other has come.
    const bool gone = !m_pointedOnly && &hint == m_shownHint && m_frame && m_frame->IsWaitingForTarget() &&
                      m_frame->HasLostTarget();
    m_goneFor = gone ? m_goneFor + dt : 0.0f;
    if (gone && m_goneFor >= kGoneLimit)
        ShowUnpointed(hint);
    // A hint nobody has seen is not passed over once its object was there:
    // it shows without pointing. One whose object never came has nothing
    // to show (a bubble waits for its object, never shows before it): its
    // life time passes it over. Only a bubble that looks for its object
    // (one that is drawn): where nothing draws the hints (the tools that
    // step a level) nothing is found, nor shown.
    if (!m_pointedOnly && hint.IsLifeOver() && IsWaitingUnseen(hint) && m_frame && m_frame->HasLooked() &&
        m_frame->IsWaitingForTarget() && m_frame->HasLostTarget() && ShowUnpointed(hint))
        hint.SetLifeTime(hint.GetLifeTime());
    // Read before it goes: its life time runs out, and what was held
    // closes it, once the reading time is over.
    const bool read = !(&hint == m_shownHint && IsBeingRead());
    if (hint.IsLifeOver() && read) {
        ++m_current;
        if (!AtEnd())
            SwitchHint(*m_hints[m_current], hint);
        else
            HideHint(hint, true);
    } else if (read) {
        ReleaseHeld();
    }
    TutorialBase::Update(dt);
}

void Tutorial::ReleaseHeld()
{
    std::optional<HeldHide> held = std::move(m_heldHide);
    const TutorialHint* heldFor = m_heldFor;
    m_heldHide.reset();
    m_heldFor = nullptr;
    // A hold whose hint went meanwhile (its life time, a resume) is void.
    if (held && heldFor == m_shownHint && !AtEnd() && m_hints[m_current].get() == heldFor) {
        if (held->named)
            AdvanceNamed(held->name);
        else
            Advance(TutorialReport{&held->record, held->actionFinished, held->levelEnded});
        return;
    }
    if (m_heldFrameTap && m_shownHint)
        HideHint(*m_shownHint, true);
}

bool Tutorial::ShowUnpointed(TutorialHint& hint)
{
    if (&hint != m_shownHint || !m_frame || !m_frame->IsWaitingForTarget())
        return false;
    m_frame->PlaceUnpointed();
    // Seen from the next look on: its times count from there, and it is
    // read from there, open at once.
    m_seen = false;
    m_openAt = m_clock;
    return true;
}

void Tutorial::OnNamedEvent(const vexo::Atom& name)
{
    if (AtEnd()) {
        m_finished = true;
        return;
    }
    TutorialHint& hint = *m_hints[m_current];
    TutorialAction* show = hint.GetShowAction();
    TutorialAction* hide = hint.GetHideAction();
    if (hint.IsPending() && show && show->name == name) {
        ShowHint(hint, true);
    } else if (hide && hide->name == name && !hint.IsPending() && !IsWaitingUnseen(hint)) {
        NoteSeen();
        // Not before it has been read: the event closes it then.
        if (&hint == m_shownHint && IsBeingRead()) {
            if (!m_heldHide || m_heldFor != &hint) {
                HeldHide held;
                held.named = true;
                held.name = name;
                m_heldHide = std::move(held);
                m_heldFor = &hint;
            }
            return;
        }
        AdvanceNamed(name);
    }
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

bool Tutorial::BlocksTap(const Point& point) const
{
    // A pending hint and one already hidden let every tap play.
    const TutorialHint* hint = GetCurrentHint();
    if (!hint || hint != m_shownHint || !m_showing)
        return false;
    // One that holds the field holds it from the moment it is set, also
    // while its bubble waits unseen to come: the field it talks about
    // waits for it. So on a screen that draws the hints (a hint has been
    // seen, or this one's bubble looks for its object): where nothing draws
    // them (the tools that step a level) a bubble never comes, and the
    // field is not held for it.
    if (hint->DisablesGameActions() && (IsHintShown() || m_everSeen || (m_frame && m_frame->HasLooked())))
        return true;
    if (!IsHintShown())
        return false;
    Node* touchBounds = hint->GetTouchBounds();
    if (!touchBounds)
        return false;
    return !StrictlyInside(touchBounds->get_global_bounds(), point);
}

void Tutorial::HideCurrentHint()
{
    // A bubble that waits unseen shows nothing to hide; it still comes.
    if (m_shownHint && !IsWaitingUnseen(*m_shownHint))
        HideHint(*m_shownHint, true);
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
        if (!highlight.empty())
            if (auto* circle = dynamic_cast<TutorialCircle*>(scene->find_child(vexo::Atom("Highlight"), true)))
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
        tutorial->AddHint(std::move(hint));
    }
    return tutorial;
}
