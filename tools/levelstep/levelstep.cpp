// levelstep [--seed N] [--dt S] [--pak FILE] [--number N] [--states F,F...]
// LEVEL FRAMES [STEP...]: a level file run without a display on the game's
// data package.
// levelstep [--seed N] [--pak FILE] [--number N] --play LEVEL: the level
// played in a window with the mouse (levelstep_play.h), numbered (without
// --number) by the digits that end its file name ("level2.xml": 2; none: 1).
// A stand-in
// site holds the game screen's layer scenes (data/screens/game_*.scene) and the
// cameras "Default" and "GameFieldCamera" of the design camera
// (data/default.camera). The level is read from the file LEVEL, attached,
// started and run FRAMES frames of S seconds (default 1/60): the
// animations, the level, then the main-thread pump.
//
// Steps "N:KIND:ARG" act at the end of frame N (0: before the first), in
// the order given: "N:shot:FILE" draws the level's layers at 1024 x 768 into
// FILE as binary PPM (this needs an X display: the run opens a window).
//
// Prints the level's settings and cannons, then "N started", "N lose R" and
// "N sound NAME" as they happen (N: the frame, 0 before the first), and at
// the end the field camera, every shape, then "hud SCORE TIME MONSTERS
// REQUIRED" (the texts of the display's labels "ScoreLabel", "TimeLabel",
// "MonstersLabel" and "RequiredMonstersLabel"; "-" when empty or when the
// monsters bar is disabled) and "decor CLOUDS WATER" (how many clouds and
// water layers the decorations move), and, last, every link in creation
// order ("link I J COLOUR0 COLOUR1": the indices of its first and second
// shape in the shape list, -1 for a shape no longer listed, and its
// sprite's two end colours as hex ARGB, "-" once the sprite is gone).
// Steps "N:tap:X,Y" tap the field before frame N and print actions, scores
// and grants (levelstep_taps.h).
// Spawning and the end of play add "N spawn CANNON X Y VX VY" (a new candy's
// position and velocity, field pixels), "N wish" (the idle timer's wish),
// "N win" and "N finished SCORE TIME WON" (the end sequence told the screen;
// WON 1 or 0). Numbers are printed with %.9g.
// With --states F,F... (frames from 0 to FRAMES) the state (the field
// camera, the shapes, "hud", "decor" and the links) is also printed after
// each frame listed, and every state, the last one's too, follows a line
// "state N" naming its frame: one run shows the level at many frames, each
// state as a run ending at that frame prints it.
// Errors go to stderr with exit status 1; bad arguments give the usage and
// status 2. The same input gives the same bytes.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "levelstep_play.h"
#include "levelstep_shot.h"
#include "levelstep_taps.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Level/CannonController.h"
#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/CreateShape.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelScreen.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/Link.h"
#include "sources/Game/Level/LinkNode.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Obstacles.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Services/SizeManager.h"
#include "sources/Game/Tutorials/TutorialCircle.h"
#include "sources/Game/Tutorials/TutorialLinkNode.h"
#include "sources/Game/Tutorials/TutorialNode.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/tree_paths.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/random.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"

namespace {

int g_frame = 0;

class PrintedServices : public LevelServices {
public:
    void PlaySound(const vexo::Atom& name) override { std::printf("%d sound %s\n", g_frame, name.GetName().c_str()); }
    void OnLevelStart(int) override {}
    void OnLevelFailed(int) override {}
    void CacheAds() override {}
};

// The screen the level ends on: it prints the end of play.
class PrintedScreen : public LevelScreen {
public:
    bool IsPaused() const override { return false; }
    void OnLevelFinished(int score, float time, bool won) override;
};

// The number that ends the file name's stem ("levels/level12.xml": 12), or
// 1 when it ends in no digit.
long NumberInName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    stem = stem.substr(0, stem.find('.'));
    std::size_t digits = stem.size();
    while (digits > 0 && stem[digits - 1] >= '0' && stem[digits - 1] <= '9')
        --digits;
    const std::string number = stem.substr(digits);
    if (number.empty() || number.size() > 9)
        return 1;
    return std::strtol(number.c_str(), nullptr, 10);
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: levelstep [--seed N] [--dt S] [--pak FILE] [--number N] [--states F,F...] LEVEL FRAMES "
                 "[STEP...]\n"
                 "       levelstep [--seed N] [--pak FILE] [--number N] --play LEVEL\n");
    return 2;
}

bool ParseCount(const char* text, long& value)
{
    if (!text || !*text || text[0] == '-' || text[0] == '+')
        return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return *end == '\0' && errno == 0 && value >= 0 && value <= 1000000000L;
}

// "F,F,...": frame numbers, each a count; none empty.
bool ParseFrames(const std::string& text, std::set<long>& frames)
{
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = text.find(',', begin);
        const std::string item = text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin);
        long frame = 0;
        if (!ParseCount(item.c_str(), frame))
            return false;
        frames.insert(frame);
        if (comma == std::string::npos)
            return true;
        begin = comma + 1;
    }
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string Join(std::initializer_list<float> values)
{
    std::string text;
    for (const float value : values)
        text += (text.empty() ? "" : ",") + Number(value);
    return text;
}

int ColourOf(const Shape& shape)
{
    if (const auto* stone = dynamic_cast<const Stone*>(&shape))
        return stone->GetFrameIndex();
    return shape.GetColor();
}

void PrintSettings(const LevelSettings& s)
{
    std::printf(
        "settings maxShapeCount=%d linearDumping=%d initialDropCount=%d starCountGoal=%d starTime=%s "
        "starScore=%d disableLightning=%d disableAchievements=%d gravityPoint=%s pointGravity=%s "
        "levelType=%d gravity=%s fieldRect=%s minGroup=%d birthSize=%d\n",
        s.maxShapeCount, s.linearDumping, s.initialDropCount, s.starCountGoal, Number(s.starTime).c_str(), s.starScore,
        s.disableLightning ? 1 : 0, s.disableAchievements ? 1 : 0, Join({s.gravityPoint.x, s.gravityPoint.y}).c_str(),
        Number(s.pointGravity).c_str(), static_cast<int>(s.levelType), Number(s.gravity).c_str(),
        Join({s.fieldRect.x, s.fieldRect.y, s.fieldRect.width, s.fieldRect.height}).c_str(), s.minGroup, s.birthSize);
}

int IndexOf(const Level& level, const Shape* shape)
{
    const auto& shapes = level.GetShapes();
    for (std::size_t i = 0; i < shapes.size(); ++i)
        if (shapes[i].get() == shape)
            return static_cast<int>(i);
    return -1;
}

void PrintLinks(const Level& level)
{
    for (const auto& link : level.GetLinks().GetLinks()) {
        std::printf("link %d %d", IndexOf(level, link->GetFirst()), IndexOf(level, link->GetSecond()));
        if (const LinkNode* node = link->GetNode())
            std::printf(" %08X %08X\n", node->GetColor(0), node->GetColor(1));
        else
            std::printf(" - -\n");
    }
}

// One step of the command line: "N:KIND:ARG".
struct Step {
    long frame = 0;
    std::string kind;
    std::string arg;
};

bool ParseStep(const std::string& text, Step& step)
{
    const std::size_t first = text.find(':');
    if (first == std::string::npos)
        return false;
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string::npos)
        return false;
    const std::string frame = text.substr(0, first);
    step.kind = text.substr(first + 1, second - first - 1);
    step.arg = text.substr(second + 1);
    if (!ParseCount(frame.c_str(), step.frame))
        return false;
    if (step.kind == "tap") {
        float x = 0.0f;
        float y = 0.0f;
        return levelstep_taps::ParsePoint(step.arg, x, y);
    }
    return step.kind == "shot" && !step.arg.empty();
}

// A label's text for the "hud" line: "-" for none or an empty text; other
// characters than printable ASCII (and blanks) as "?".
std::string LabelText(const vexo::lib3d::node::Text* label)
{
    if (!label || label->get_text().empty())
        return "-";
    std::string text;
    for (const wchar_t c : label->get_text())
        text += c > L' ' && c < 127 ? static_cast<char>(c) : '?';
    return text;
}

void PrintDisplay(Level& level)
{
    GUIController* hud = HudOf(level);
    if (!hud)
        return;
    MonstersBar& bar = hud->GetMonstersBar();
    std::printf("hud %s %s %s %s\n", LabelText(hud->GetScoreLabel()).c_str(),
                LabelText(hud->GetTimeLabel().GetLabel()).c_str(),
                LabelText(bar.IsEnabled() ? bar.GetCounterLabel() : nullptr).c_str(),
                LabelText(bar.IsEnabled() ? bar.GetRequiredLabel() : nullptr).c_str());
    const LevelDecorations& decor = level.GetDecorations();
    std::printf("decor %zu %zu\n", decor.GetClouds() ? decor.GetClouds()->GetClouds().size() : 0,
                decor.GetWater() ? decor.GetWater()->GetLayers().size() : 0);
}

// The state: the field camera, every shape, the display and the links.
void PrintState(Level& level)
{
    const GameField& field = *level.GetField();
    std::printf("field %s %s %s\n", Number(field.GetZoom()).c_str(), Number(field.GetPosition().x).c_str(),
                Number(field.GetPosition().y).c_str());
    int index = 0;
    for (const auto& shape : level.GetShapes()) {
        const auto position = shape->GetPosition();
        std::printf("shape %d %s %d %s %s\n", index++, GetShapeClassName(*shape), ColourOf(*shape),
                    Number(position.x).c_str(), Number(position.y).c_str());
    }
    PrintDisplay(level);
    PrintLinks(level);
}

void PrintedScreen::OnLevelFinished(int score, float time, bool won)
{
    std::printf("%d finished %d %s %d\n", g_frame, score, Number(time).c_str(), won ? 1 : 0);
}

// The frame's spawn and wish, after the level's update.
struct SpawnReport {
    int spawned = 0;
    int wishes = 0;

    void Print(const Level& level)
    {
        const CannonController* cannons = level.GetCannonController();
        if (cannons && cannons->GetSpawnCount() != spawned && !level.GetShapes().empty()) {
            spawned = cannons->GetSpawnCount();
            // A spawn appends its candy last, and nothing follows it within
            // the update.
            const Shape& candy = *level.GetShapes().back();
            const auto p = candy.GetPosition();
            const auto v = candy.GetLinearVelocity();
            std::printf("%d spawn %s %s %s %s %s\n", g_frame, cannons->GetLastCannon()->GetName().GetName().c_str(),
                        Number(p.x).c_str(), Number(p.y).c_str(), Number(v.x).c_str(), Number(v.y).c_str());
        }
        if (level.GetWishCount() != wishes) {
            wishes = level.GetWishCount();
            std::printf("%d wish\n", g_frame);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    long seed = 1;
    long number = 1;
    bool numbered = false;
    double dt = 1.0 / 60.0;
    std::string pak = test_support::DataPackagePath();
    const char* levelFile = nullptr;
    const char* framesText = nullptr;
    std::vector<Step> steps;
    std::set<long> states;
    bool play = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--play" && !play && !levelFile) {
            play = true;
            continue;
        }
        if (arg == "--seed" && i + 1 < argc) {
            if (!ParseCount(argv[++i], seed) || seed > 4294967295L)
                return Usage();
        } else if (arg == "--number" && i + 1 < argc) {
            if (!ParseCount(argv[++i], number))
                return Usage();
            numbered = true;
        } else if (arg == "--dt" && i + 1 < argc) {
            char* end = nullptr;
            const char* text = argv[++i];
            dt = std::strtod(text, &end);
            if (!*text || *end || !std::isfinite(dt) || dt < 0 || dt > 1)
                return Usage();
        } else if (arg == "--pak" && i + 1 < argc) {
            pak = argv[++i];
        } else if (arg == "--states" && i + 1 < argc) {
            if (!ParseFrames(argv[++i], states))
                return Usage();
        } else if (!arg.empty() && arg[0] != '-' && !levelFile) {
            levelFile = argv[i];
        } else if (!arg.empty() && arg[0] != '-' && !framesText) {
            framesText = argv[i];
        } else if (!arg.empty() && arg[0] != '-') {
            Step step;
            if (!ParseStep(arg, step))
                return Usage();
            steps.push_back(step);
        } else {
            return Usage();
        }
    }
    long frames = 0;
    if (play ? !levelFile || framesText || !states.empty()
             : !levelFile || !framesText || !ParseCount(framesText, frames) || frames > 1000000)
        return Usage();
    if (!states.empty() && *states.rbegin() > frames)
        return Usage();
    bool shots = false;
    for (const Step& step : steps) {
        if (step.frame > frames)
            return Usage();
        shots = shots || step.kind == "shot";
    }

    std::ifstream in(levelFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "levelstep: Cannot open %s\n", levelFile);
        return 1;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (play && !numbered)
        number = NumberInName(levelFile);
    if (play)
        return levelstep_play::Play(bytes, pak, static_cast<unsigned>(seed), static_cast<int>(number));

    try {
        const vexo::resource::Manager::Factory package = [&pak] {
            return test_support::DataPackageAt(pak);
        };
        // As the game does at start: render lists draw links.
        LinksRenderer::Register();
        // Pictures need a window and a rendering hardware; plain runs do not.
        std::unique_ptr<levelstep::Shooter> shooter;
        std::unique_ptr<vexo::lib3d::Creator> scene;
        std::unique_ptr<vexo::resource::Manager::Creator> resources;
        if (shots) {
            shooter = std::make_unique<levelstep::Shooter>(package);
            if (!shooter->error().empty())
                throw vexo::Gluck("levelstep", "Cannot draw: " + shooter->error());
        } else {
            scene = std::make_unique<vexo::lib3d::Creator>();
            resources = std::make_unique<vexo::resource::Manager::Creator>(package);
        }
        PrintedServices services;
        LevelServices::Install(&services);
        vexo::SeedRand(static_cast<unsigned>(seed));
        // The level's tutorial reads hint scenes with the game's node types.
        RegisterTutorialNodeTypes();

        const SizeManager& sizes = SizeManager::Instance();
        leveltest::LevelSite site(sizes.cameraWidth, sizes.cameraHeight);
        site.LoadGameScreen();

        LevelProfile profile;
        profile.number = static_cast<std::int32_t>(number);
        std::unique_ptr<Level> level;
        {
            LevelLoader loader(bytes.data(), static_cast<int>(bytes.size()));
            level = loader.CreateLevel();
        }
        level->SetLevelProfile(&profile);
        PrintSettings(level->GetSettings());
        for (const Cannon& cannon : level->GetCannons()) {
            const auto& r = cannon.GetRect();
            const auto& d = cannon.GetDestination();
            std::printf("cannon %s %s %s %s %s %s %s %s %s %s\n", cannon.GetName().GetName().c_str(),
                        Number(cannon.GetWeight()).c_str(), Number(r.x).c_str(), Number(r.y).c_str(),
                        Number(r.width).c_str(), Number(r.height).c_str(), Number(d.x).c_str(), Number(d.y).c_str(),
                        Number(d.width).c_str(), Number(d.height).c_str());
        }
        PrintedScreen screen;
        level->SetScreen(&screen, &site);
        level->Attach(site.Layer("Default"), site.Layer("Tutorial"));
        level->Start();
        bool started = false;
        bool lost = false;
        bool won = false;
        SpawnReport spawns;
        auto report = [&] {
            if (!started && level->IsStarted()) {
                started = true;
                std::printf("%d started\n", g_frame);
            }
            if (!lost && level->IsLost()) {
                lost = true;
                std::printf("%d lose %d\n", g_frame, static_cast<int>(level->GetLoseReason()));
            }
            if (!won && level->IsFinished() && !level->IsLost()) {
                won = true;
                std::printf("%d win\n", g_frame);
            }
        };
        levelstep_taps::ActionReport actions;
        auto tapsBefore = [&](long frame) {
            float x = 0.0f;
            float y = 0.0f;
            for (const Step& step : steps)
                if (step.frame == frame && step.kind == "tap" && levelstep_taps::ParsePoint(step.arg, x, y))
                    levelstep_taps::Tap(*level, x, y);
            report();
            actions.Print(*level, g_frame);
        };
        report();
        auto act = [&](long frame) {
            for (const Step& step : steps)
                if (step.frame == frame && step.kind == "shot")
                    shooter->Shoot(site, step.arg);
        };
        // The state after frame N, unless it is the last: that one comes at
        // the end.
        auto state = [&](long frame) {
            if (frame < frames && states.count(frame)) {
                std::printf("state %ld\n", frame);
                PrintState(*level);
            }
        };
        tapsBefore(0);
        act(0);
        state(0);
        for (long k = 1; k <= frames; ++k) {
            g_frame = static_cast<int>(k);
            tapsBefore(k);
            vexo::animation::AnimationManager::Instance().Update(static_cast<float>(dt));
            report();
            level->Update(static_cast<float>(dt));
            spawns.Print(*level);
            vexo::animate::Soul::Creator::Update(static_cast<float>(dt));
            report();
            actions.Print(*level, g_frame);
            act(k);
            state(k);
        }
        if (!states.empty())
            std::printf("state %ld\n", frames);
        PrintState(*level);
        level.reset();
        LevelServices::Install(nullptr);
        std::fflush(stdout);
        return 0;
    } catch (const vexo::Gluck& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "levelstep: %s: %s\n", error.place.c_str(), error.description.c_str());
        LevelServices::Install(nullptr);
        return 1;
    }
}
