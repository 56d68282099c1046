// tutorialprobe ROOT NAME STEP...: a tutorial file driven step by step. The
// resources come from the folder ROOT first, then from the game's data
// package. A level without shapes on levelstep's stand-in site (the game
// screen's layer scenes, the design camera) loads
// "data/tutorials/NAME.tutorial" as its attach does (hint scenes under the
// layer "Tutorial", no lay-out) and keeps it to the end (a finished tutorial
// is not deleted).
//
// Steps:
//   start          the level starts and reports to the tutorial
//   wait:S         64 x S frames of 1/64 s: the tutorial's update, then the
//                  animation pumps
//   tap:X,Y        a tap at (X, Y), both touch points; the tap's outcome is
//                  "blocked" (withheld: held while a hint is read, or spent
//                  closing a hint read and not acted on), "frame" (it hid
//                  the shown hint by its bubble) or "passed" (reported,
//                  then on to the game)
//   act:N,M,C,B,L  an action removing N candies, then collecting M monsters,
//                  all of colour C, with B births and L strikes, reported
//                  after it finished, before it joins the history
//   win            the level ends won, then reports
//   event:NAME     the named event
//   resume         the current hint fades out without moving on
//
// After every step one line: the step, the current hint (index from 0, or
// "end"), the shown hint (index, or "-"), the current hint scene's
// Visibility (0/1) and Opacity (%.2f; "0 0.00" at the end), finished (0/1),
// and for a tap its outcome, separated by single spaces. Without the file:
// "no tutorial", status 0. Errors: "tutorialprobe: PLACE: DESCRIPTION" on
// stderr, status 1; a step that does not read: the usage, status 2.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "sources/Game/Services/ActionRecord.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialHint.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

constexpr float kFrame = 1.0f / 64.0f;
// Frames of one wait step at most (an hour of game time).
constexpr double kMaxWaitSeconds = 3600.0;

int Usage()
{
    std::fprintf(stderr, "usage: tutorialprobe ROOT NAME STEP...\n"
                         "steps: start wait:S tap:X,Y act:N,M,C,B,L win event:NAME resume\n");
    return 2;
}

bool ReadFloat(const std::string& text, float& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text.c_str(), &end);
    if (*end || errno != 0 || !std::isfinite(value))
        return false;
    out = static_cast<float>(value);
    return true;
}

bool ReadInt(const std::string& text, int& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end || errno != 0 || value < -1000000 || value > 1000000)
        return false;
    out = static_cast<int>(value);
    return true;
}

// The comma-separated fields after "word:".
std::vector<std::string> Fields(const std::string& text)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return fields;
        start = comma + 1;
    }
}

struct Step {
    enum Kind { Start, Wait, Tap, Act, Win, Event, Resume } kind = Start;
    std::string text;
    float seconds = 0;
    float x = 0, y = 0;
    int removed = 0, monsters = 0, colour = 0, births = 0, strikes = 0;
    std::string event;
};

bool ParseStep(const std::string& text, Step& step)
{
    step.text = text;
    const std::size_t colon = text.find(':');
    const std::string word = text.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
    const bool hasRest = colon != std::string::npos;
    if (word == "start" || word == "win" || word == "resume") {
        step.kind = word == "start" ? Step::Start : word == "win" ? Step::Win : Step::Resume;
        return !hasRest;
    }
    if (word == "wait") {
        step.kind = Step::Wait;
        return ReadFloat(rest, step.seconds) && step.seconds >= 0 && step.seconds <= kMaxWaitSeconds;
    }
    if (word == "tap") {
        step.kind = Step::Tap;
        const std::vector<std::string> f = Fields(rest);
        return f.size() == 2 && ReadFloat(f[0], step.x) && ReadFloat(f[1], step.y);
    }
    if (word == "act") {
        step.kind = Step::Act;
        const std::vector<std::string> f = Fields(rest);
        return f.size() == 5 && ReadInt(f[0], step.removed) && ReadInt(f[1], step.monsters) &&
               ReadInt(f[2], step.colour) && ReadInt(f[3], step.births) && ReadInt(f[4], step.strikes) &&
               step.removed >= 0 && step.monsters >= 0 && step.removed + step.monsters <= 100000;
    }
    if (word == "event") {
        step.kind = Step::Event;
        step.event = rest;
        return hasRest && !rest.empty();
    }
    return false;
}

std::unique_ptr<vexo::lib3d::node::Root> ReadLayer(const char* name, const char* scene)
{
    auto root = std::make_unique<vexo::lib3d::node::Root>(vexo::Atom(name));
    if (!vexo::lib3d::node::ReadScene(*root, vexo::filesystem::String(scene)))
        throw vexo::Gluck("tutorialprobe", std::string("Cannot read ") + scene);
    return root;
}

class Probe {
public:
    Probe(Level& level, std::unique_ptr<Tutorial> tutorial) : m_level(level), m_tutorial(std::move(tutorial)) {}

    void Run(const Step& step)
    {
        const char* outcome = nullptr;
        switch (step.kind) {
        case Step::Start:
            m_level.Start();
            Report(nullptr);
            break;
        case Step::Wait: {
            const long frames = std::lround(64.0 * step.seconds);
            for (long i = 0; i < frames; ++i) {
                m_tutorial->Update(kFrame);
                vexo::animation::AnimationManager::Instance().Update(kFrame);
                vexo::animate::Soul::Creator::Update(kFrame);
            }
            break;
        }
        case Step::Tap: {
            // The level's tap road: the tutorial may block the tap or take it
            // for its bubble; a tap it lets through is reported first.
            const vexo::math::Vector2<float> p(step.x, step.y);
            TutorialNode* frame = m_tutorial->IsHintShown() ? m_tutorial->GetFrame() : nullptr;
            const bool onBubble = frame && StrictlyInside(frame->get_global_bounds(), p);
            switch (m_tutorial->OnTap(p, p, TutorialReport{nullptr, m_history > 0, m_level.IsFinished()})) {
            case TutorialTap::Plays:
                outcome = "passed";
                break;
            case TutorialTap::Held:
                outcome = "blocked";
                break;
            case TutorialTap::Closed:
                outcome = onBubble ? "frame" : "blocked";
                break;
            }
            break;
        }
        case Step::Act: {
            ActionRecord record;
            RemovedShapeRecord removed;
            removed.colour = step.colour;
            record.removed.assign(static_cast<std::size_t>(step.removed), removed);
            removed.type = 1;
            record.removed.insert(record.removed.end(), static_cast<std::size_t>(step.monsters), removed);
            record.monstersCollected = step.monsters;
            record.monstersBorn = step.births;
            record.strikes = step.strikes;
            Report(&record);
            ++m_history;
            break;
        }
        case Step::Win:
            m_level.Win();
            Report(nullptr);
            break;
        case Step::Event:
            m_tutorial->OnNamedEvent(vexo::Atom(step.event));
            break;
        case Step::Resume:
            m_tutorial->HideCurrentHint();
            break;
        }
        Print(step.text, outcome);
    }

private:
    void Report(const ActionRecord* current)
    {
        m_tutorial->OnAction(TutorialReport{current, m_history > 0, m_level.IsFinished()});
    }

    long IndexOf(const TutorialHint* hint) const
    {
        const auto& hints = m_tutorial->GetHints();
        for (std::size_t i = 0; i < hints.size(); ++i)
            if (hints[i].get() == hint)
                return static_cast<long>(i);
        return -1;
    }

    void Print(const std::string& step, const char* outcome) const
    {
        std::string current = "end";
        int visible = 0;
        float opacity = 0.0f;
        if (const TutorialHint* hint = m_tutorial->GetCurrentHint()) {
            current = std::to_string(m_tutorial->GetCurrentIndex());
            if (const vexo::lib3d::node::Node* scene = hint->GetScene()) {
                visible = scene->Visibility.Get() ? 1 : 0;
                opacity = scene->Opacity.Get();
            }
        }
        const long shown = IndexOf(m_tutorial->GetShownHint());
        std::printf("%s %s %s %d %.2f %d%s%s\n", step.c_str(), current.c_str(),
                    shown < 0 ? "-" : std::to_string(shown).c_str(), visible, static_cast<double>(opacity),
                    m_tutorial->IsFinished() ? 1 : 0, outcome ? " " : "", outcome ? outcome : "");
    }

    Level& m_level;
    std::unique_ptr<Tutorial> m_tutorial;
    long m_history = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string root = argv[1];
    const std::string name = argv[2];
    std::vector<Step> steps;
    for (int i = 3; i < argc; ++i) {
        Step step;
        if (!ParseStep(argv[i], step))
            return Usage();
        steps.push_back(step);
    }

    leveltest::QuietServices services;
    LevelServices::Install(&services);
    try {
        vexo::lib3d::Creator scene;
        vexo::resource::Manager::Creator resources([&root] {
            auto package = test_support::DataPackage();
            auto folder = vexo::resource::StrictPrefixAdapter::Create(vexo::filesystem::String(root + "/"),
                                                                      vexo::resource::ProviderFile::Create());
            return std::unique_ptr<vexo::resource::ResourceProvider>(
                vexo::resource::PriorityProvider::Create(std::move(folder), std::move(package)));
        });
        RegisterTutorialNodeTypes();

        const SizeManager& sizes = SizeManager::Instance();
        leveltest::LevelSite site(sizes.cameraWidth, sizes.cameraHeight);
        site.SetLayer("GameField", ReadLayer("GameField", "data/screens/game_field.scene"));
        site.SetLayer("Default", ReadLayer("Default", "data/screens/game_default.scene"));
        site.SetLayer("Background", ReadLayer("Background", "data/screens/game_background.scene"));
        site.SetLayer("Tutorial", ReadLayer("Tutorial", "data/screens/game_tutorial.scene"));

        // Number 0: the level's own attach finds no tutorial of its own.
        LevelProfile profile;
        const std::string empty = "<Level><Layers/><CustomProperties/></Level>";
        std::unique_ptr<Level> level = LevelLoader(empty.data(), static_cast<int>(empty.size())).CreateLevel();
        level->SetLevelProfile(&profile);
        level->SetScreen(nullptr, &site);
        level->Attach(site.Layer("Default"), site.Layer("Tutorial"));
        std::unique_ptr<Tutorial> tutorial = TutorialLoader::Load(level.get(), site.Layer("Tutorial"), name, false);
        if (!tutorial) {
            std::printf("no tutorial\n");
        } else {
            Probe probe(*level, std::move(tutorial));
            for (const Step& step : steps)
                probe.Run(step);
        }
        std::fflush(stdout);
        level.reset();
        LevelServices::Install(nullptr);
        return 0;
    } catch (const vexo::Gluck& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tutorialprobe: %s: %s\n", error.place.c_str(), error.description.c_str());
        LevelServices::Install(nullptr);
        return 1;
    }
}
