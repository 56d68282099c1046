// gameprobe [--seed N] [--level N] [--level-file PATH] [--start ENTRY] [--size WxH] [--realtime]
//           [--clock] [--drawn] [--stranded] [--lessons] [--stdin] STEP...
//
// Runs the game's application over the build's data package in a 1024 x 768
// window (--size WxH: that client size; windowed, only injected input), frames of exactly 1/60 s (with
// --realtime: the measured time since the previous frame, limited as the
// framework limits it, so the run takes as long as a player's), the
// game's random generator seeded with N (default 1) where the game seeds it;
// --level N plays level N first (the game screen's currentLevel); --start
// ENTRY starts the screen flow on that entry (default "Game", the game
// screen; "Splash" starts the game as a player meets it); --level-file PATH
// reads the file PATH wherever the game reads the file of level N (the
// --level number, default 1), so that a test's level plays in its place. The steps
// (gameprobe_steps.h) run in order; after the last one the window closes and
// the game ends, with status 0.
//
// Players (gameprobe_play.h): "play" (a removable group every 30 frames,
// monsters first), "play:greedy" (the largest group every 30 frames),
// "play:random" (a random candy every 30 frames) and "play:person" (a
// person's pace: the first tap 1.5 to 4 s after it sees the level running,
// then one every 1.0 to 2.5 s; the largest group, in one tap of five
// another; a random point within half a candy's radius; a tutorial hint read
// for 1 to 2 s, then what it highlights tapped, found by the hint's own
// query). The random and person players draw from generators of their own,
// seeded with N, apart from the game's.
//
// Drawing: only the frames that a "shot" step reads are drawn and presented.
// Every other frame is walked as for drawing (the scene's own work of a
// drawn frame happens: hints follow what they highlight, pictures load) but
// nothing is drawn: what the probe prints comes from the scene, not the
// picture. --drawn draws every frame.
//
// Loading: a frame starts with every picture that was asked for before it
// loaded (unless --realtime), its files read on the probe's thread where the
// background loader has not read them yet. A screen that waits for its
// pictures waits one frame, so a frame count means the same drawn or
// undrawn and on any machine, however long the loader would take. With
// --realtime the pictures load in the background as in the game.
//
// --stdin: once the steps of the command line are done (it may give none),
// the probe reads further steps from standard input, a line at a time (the
// words of a line are steps as on the command line; "next" is not taken
// there), and runs them in the same game, its frames going on as if they had
// been on the command line from the start: the lines it prints are those of
// that command line, up to the last step read, and a line "F ready" each
// time it has done every step it has (F the last frame run; no event line
// has that kind), flushed, before it waits for the next line; at the end of
// standard input it ends as after the last step. A line not read
// within three minutes, or a bad step word on a line, fails the run (status
// 1). A driver reads the lines of a step, picks the next step from them and
// sends it, without replaying the earlier ones in a new probe.
//
// "next" ends a game as the last step does and starts another in the same
// process, for the steps after it: a new application on the same user
// folders, its profile as the first game's was when it seeded its generator,
// the seed one higher. With "next", each game's lines begin with
// "0 seed N", and its frames count from 0 again.
//
// Output, one line per event, F the frame (0: start-up):
//   F activate CLASS          a screen's back end became current
//   F deleted CLASS           the current screen was replaced (or shut down)
//   F exit NAME               a screen or window raised the exit
//   F window NAME open|close  a window over the current screen
//   F level N start           the game screen started its level
//   F finished won|lost SCORE STARS TIME
//                             the level ended (its end sequence has run and
//                             the result window opens): its score, the stars this
//                             play earned (0 for a loss) and the level's
//                             time in seconds with one decimal, as the
//                             clock and the finish window show it
//   F text NODE TEXT          a text node a player can read (the "texts"
//                             step): visible, and at least a quarter of
//                             its colour reaching the screen through its
//                             own opacity and the pictures of the windows
//                             opened over it (a window's veil leaves it
//                             readable, its panel hides it)
//   F field|ground|gravity|shape|bar|link|highlight|glow|hint|bubble|time|collected ...
//                             the running level as drawn (the "state"
//                             step, gameprobe_state.h); among them
//   F hint X Y TX TY          the shown tutorial hint's bubble when its
//                             arrow is drawn: the bubble's centre (X, Y)
//                             and the arrow's tip (TX, TY), client pixels,
//                             after "F highlight X Y W H", the rectangle of
//                             the objects the hint highlights
//   F bubble X Y W H          the shown hint's bubble as drawn, client
//                             pixels (its top-left corner and size)
//   F stranded ID COLOUR N    with --stranded, at the frame the level is
//                             lost: each monster left on the field with
//                             N live candies of its colour (0: its colour
//                             ran out; gameprobe_state.h)
//   F lesson TEXT             with --lessons, at each frame in which a
//                             tutorial hint's bubble begins to be drawn:
//                             its text (gameprobe_state.h); and, frame by
//                             frame, when each bubble begins and ends a
//                             stretch on the screen whole ("lesson whole",
//                             "lesson hidden" with the frames it lasted),
//                             when a hint's object first exists, and when
//                             the level's clock stands still and moves
//                             again ("clock still", "clock runs")
//   F named X Y W H           with --named, in a "state" after the shown
//                             hint's "bubble": the rectangle of each shape
//                             of every object its lesson names (all that
//                             its query matches, not only the one the
//                             arrow points at; gameprobe_state.h)
// With --clock every line ends with " @MS", the wall milliseconds since the
// probe started.
//
// Errors: an engine error ("place: description"), a step that cannot act or
// is not done within 36,000 frames (and three minutes): the message on
// stderr, status 1; bad arguments, or no step at all: usage, status 2 (no
// game is started).
#include <cxxabi.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "game/src/layer.h"
#include "game/src/root.h"
#include "game/src/screen.h"
#include "game/src/services/screen_switcher.h"
#include "game/src/window_manager.h"
#include "game/src/windows/window_base.h"
#include "gameprobe_play.h"
#include "gameprobe_state.h"
#include "gameprobe_steps.h"
#include "platform/win32/user.h"
#include "platform/win32/user_test_hooks.h"
#include "sources/Game/GameEntry.h"
#include "sources/Game/Hud/TimeLabel.h"
#include "sources/Game/Windows/BaseWindow.h"
#include "sources/Game/Windows/FinishWindow.h"
#include "sources/Game/Screens/GameScreen.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/LevelManager.h"
#include "sources/Game/Screens/MenuScreen.h"
#include "sources/Game/TibboLumoApplication.h"
#include "sources/Game/TibboLumoEnvironment.h"
#include "sources/Game/Services/Profile.h"
#include "tests/support/data_package.h"
#include "tests/support/game_app.h"
#include "tests/support/probe_support.h"
#include "vexo/converter.h"
#include "vexo/environment.h"
#include "vexo/filesystem/binary_stream.h"
#include "vexo/gluck.h"
#include "vexo/input/hard/windows/devices.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/random.h"
#include "vexo/resource/provider.h"

namespace {

namespace hooks = platform::win32_test;

constexpr float kFrameTime = 1.0f / 60.0f;
// A step not done within this many frames fails the run, once it has also
// run for this long: with --realtime, frames pass quickly while a screen
// waits for pictures that background threads load, and a busy machine loads
// slowly.
constexpr int kStepFrameLimit = 36000;
constexpr std::chrono::seconds kStepTimeLimit{180};

int g_frame = 0;
unsigned g_seed = 1;
bool g_clock = false;
bool g_realtime = false;
// --drawn: every frame is drawn, not only those a shot reads.
bool g_drawn = false;
// --stranded: the "stranded" lines at the frame a level is lost.
bool g_stranded = false;
// --lessons: the "lesson" lines, the frame a hint's bubble is first drawn.
bool g_lessons = false;
// --stdin: further steps from standard input once the given ones are done.
bool g_stdin = false;
const std::chrono::steady_clock::time_point g_started = std::chrono::steady_clock::now();
// Every line printed (frame number left out).
std::vector<std::string> g_lines;
// --level-file: the file read in place of the level's own ("" for none).
std::string g_levelFile;
int g_levelFileNumber = 1;
// The resource name it answers, set once the catalogue is read.
std::string g_levelResource;

void Print(const std::string& line)
{
    if (g_clock) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_started).count();
        std::printf("%d %s @%lld\n", g_frame, line.c_str(), static_cast<long long>(ms));
    } else {
        std::printf("%d %s\n", g_frame, line.c_str());
    }
    std::fflush(stdout);
    g_lines.push_back(line);
}

void OnExit(const std::string& name)
{
    Print("exit " + name);
}

// The profile's stored fields as the first game had them when it seeded its
// generator (empty before): every later game starts from them.
std::vector<std::uint8_t> g_profileAtStart;

void OnStartupStep(const char* step)
{
    // The game seeds its generator from the clock; the probe's seed replaces it.
    if (std::string(step) == "RandomSeeded") {
        vexo::SeedRand(g_seed);
        if (g_profileAtStart.empty()) {
            vexo::serialization::MemoryBinaryStream bytes;
            Profile::Instance().Write(bytes);
            g_profileAtStart = bytes.GetBytes();
        }
    }
}

// A later game starts from the first game's profile, as a new process on
// the same user folders would have.
void RestoreProfile()
{
    if (g_profileAtStart.empty())
        return;
    vexo::serialization::MemoryBinaryStream bytes(g_profileAtStart);
    Profile::Instance().Read(bytes);
}

std::string ClassName(const void* object, const std::type_info& type)
{
    (void)object;
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// The resource name of the catalogue level's file ("data/levels/NAME.xml"),
// or "" when the catalogue has no such level.
std::string LevelResourceName(int number)
{
    LevelManager& levels = LevelManager::Instance();
    return levels.Exists(number) ? "data/levels/" + levels.GetLevelProfile(number).fileName + ".xml" : std::string();
}

// --level-file: answers the level's resource name with the file; every
// other name goes to the game's own layout.
class LevelFileProvider : public vexo::resource::ResourceProvider {
public:
    LevelFileProvider(std::unique_ptr<vexo::resource::ResourceProvider> layout, std::string file)
        : m_layout(std::move(layout)), m_file(std::move(file)), m_plain(vexo::resource::ProviderFile::Create())
    {}

    bool List(vexo::resource::ListVisitor& lister, const vexo::filesystem::String& folder) override
    {
        return m_layout->List(lister, folder);
    }
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String& name) override
    {
        return IsLevel(name) ? m_plain->Open(vexo::filesystem::String(m_file)) : m_layout->Open(name);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override
    {
        return IsLevel(name) ? m_plain->Resolve(vexo::filesystem::String(m_file)) : m_layout->Resolve(name);
    }

private:
    static bool IsLevel(const vexo::filesystem::String& name)
    {
        const std::string& text = name.str();
        return !g_levelResource.empty() && (text == g_levelResource || text == "/" + g_levelResource);
    }

    std::unique_ptr<vexo::resource::ResourceProvider> m_layout;
    std::string m_file;
    std::unique_ptr<vexo::resource::ResourceProvider> m_plain;
};

// The game's resources, with the --level-file in place of its level's own.
std::unique_ptr<vexo::resource::ResourceProvider> ProbeResources()
{
    auto layout = test_support::GameResources();
    if (g_levelFile.empty())
        return layout;
    return std::make_unique<LevelFileProvider>(std::move(layout), g_levelFile);
}

using ProbeApp = test_support::GameApp;

// "finished won|lost SCORE STARS TIME": the stars a win earns are the
// completion's, the score goal's and the time goal's, as the finish window
// records them; the time as the finish window and the clock show it (whole
// tenths, the rest dropped).
void PrintFinished(const Level& level)
{
    const float time = level.GetElapsedTime();
    int stars = 0;
    if (!level.IsLost()) {
        const LevelSettings& settings = level.GetSettings();
        stars = 1 + int(level.GetScore() >= settings.starScore) + int(FinishWindow::EarnsTimeStar(settings.starTime, time));
    }
    Print(std::string("finished ") + (level.IsLost() ? "lost " : "won ") + std::to_string(level.GetScore()) + " " +
          std::to_string(stars) + " " + vexo::converter::WideToUtf8(FormatOneDecimal(time)));
}

// The player of a play step: "play", "play:greedy", "play:random" or
// "play:person".
gameprobe::Player MakePlayer(const gameprobe::Step& step)
{
    if (step.argument == "greedy")
        return gameprobe::Player(gameprobe::Player::Greedy, g_seed);
    if (step.argument == "random")
        return gameprobe::Player(gameprobe::Player::Random, g_seed);
    if (step.argument == "person")
        return gameprobe::Player(gameprobe::Player::Person, g_seed);
    return gameprobe::Player();
}

// How a frame is drawn: in full; walked, as for drawing, with nothing drawn
// or presented; or not at all.
enum class FrameDrawing { Full, Walked, Skipped };

// Whether a frame of a play step can go without its walk: the game screen is
// current with its level running, no window over it, and no tutorial left
// in the level. The walk feeds the game only through what it shows: a
// tutorial's bubble is built, placed on its target and noted as seen while
// it is walked (the tutorial's clock and the person player read that), and
// a window's pictures load as it is walked. None of them is there then, and
// the players read the field, not the picture: a frame left unwalked plays
// as a walked one does. Once the level ends (its end sequence, the result)
// every frame is walked again.
bool PlayWalkIdle(game::BaseScreen* screen)
{
    auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    const Level* level = game ? game->GetLevel() : nullptr;
    if (!level || !game->IsStarted() || level->IsFinished() || level->IsLost() || level->GetTutorial())
        return false;
    game::WindowManager* windows = screen->GetWindowManager();
    return !windows || windows->GetOpenWindows().empty();
}

// Only the frames a shot reads are drawn (every frame with --drawn); the
// others are walked: the scene's work of a drawn frame happens every frame as
// on screen, while drawing, which fills most of a frame's time under a
// software renderer, is left out (the balance checks play many levels for a
// long while and nobody looks at those frames; what the probe prints is read
// from the scene). While taps:K runs only every eighth frame is walked; while
// a player plays, only the frames that feed the game something
// (PlayWalkIdle).
FrameDrawing DrawingOf(const std::vector<gameprobe::Step>& steps, std::size_t current, game::BaseScreen* screen)
{
    if (g_drawn || (current < steps.size() && steps[current].kind == "shot"))
        return FrameDrawing::Full;
    if (current < steps.size() && steps[current].kind == "taps" && g_frame % 8 != 0 && !g_lessons)
        return FrameDrawing::Skipped;
    if (current < steps.size() && steps[current].kind == "play" && PlayWalkIdle(screen))
        return FrameDrawing::Skipped;
    return FrameDrawing::Walked;
}

// What the probe has seen of the game, compared frame by frame.
class Watcher {
public:
    explicit Watcher(ProbeApp& app) : m_app(app) {}

    void Poll()
    {
        game::Root* root = m_app.GetRoot();
        game::services::ScreenSwitcher* switcher = root ? &root->GetSwitcher() : nullptr;
        game::BaseScreen* screen = switcher ? switcher->GetCurrentScreen() : nullptr;
        if (screen != m_screen) {
            CloseAllWindows();
            // A screen pushed onto the stack is kept, not deleted.
            const std::size_t stack = switcher ? switcher->GetStackSize() : 0;
            if (m_screen && stack <= m_stack)
                Print("deleted " + m_class);
            m_stack = stack;
            m_screen = screen;
            m_class = screen && screen->GetBackend() ? ClassName(screen->GetBackend(), typeid(*screen->GetBackend()))
                                                     : std::string("?");
            m_started = false;
            m_finished = false;
            m_lost = false;
            if (screen)
                Print("activate " + m_class);
        }
        PollWindows();
        PollLevel();
    }

    // The game is shutting down: its current screen goes.
    void Shutdown()
    {
        CloseAllWindows();
        if (m_screen)
            Print("deleted " + m_class);
        m_screen = nullptr;
    }

    game::BaseScreen* GetScreen() const { return m_screen; }
    // Whether the running level's "finished" line has been printed.
    bool HasResult() const { return m_finished; }

private:
    struct Open {
        std::weak_ptr<game::windows::WindowBase> window;
        game::windows::WindowBase* raw;
        std::string name;
    };

    void PollWindows()
    {
        std::vector<std::shared_ptr<game::windows::WindowBase>> now;
        if (m_screen && m_screen->GetWindowManager())
            now = m_screen->GetWindowManager()->GetOpenWindows();
        for (auto it = m_open.begin(); it != m_open.end();) {
            bool still = false;
            for (const auto& window : now)
                still = still || window.get() == it->raw;
            if (!still || it->window.expired()) {
                Print("window " + it->name + " close");
                it = m_open.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& window : now) {
            bool known = false;
            for (const Open& open : m_open)
                known = known || open.raw == window.get();
            if (!known) {
                const std::string name = window->GetName().GetName();
                if (name == "FinishWindow" || name == "LooseWindow")
                    PrintResult();
                m_open.push_back({window, window.get(), name});
                Print("window " + name + " open");
            }
        }
    }

    void CloseAllWindows()
    {
        for (const Open& open : m_open)
            Print("window " + open.name + " close");
        m_open.clear();
    }

    void PollLevel()
    {
        auto* game = m_screen ? dynamic_cast<GameScreen*>(m_screen->GetBackend()) : nullptr;
        Level* level = game ? game->GetLevel() : nullptr;
        if (!level)
            return;
        if (!m_started && game->IsStarted()) {
            m_started = true;
            Print("level " + std::to_string(level->GetNumber()) + " start");
        }
        if (g_stranded && !m_lost && level->IsLost()) {
            m_lost = true;
            gameprobe::PrintStranded(m_screen, Print);
        }
    }

    // The level's result, once its end sequence is over and the game screen
    // shows it: the score then holds what the sequence's clearing added, as
    // the result window does.
    void PrintResult()
    {
        auto* game = m_screen ? dynamic_cast<GameScreen*>(m_screen->GetBackend()) : nullptr;
        Level* level = game ? game->GetLevel() : nullptr;
        if (m_finished || !level || !level->IsFinished())
            return;
        m_finished = true;
        PrintFinished(*level);
    }

    ProbeApp& m_app;
    game::BaseScreen* m_screen = nullptr;
    std::string m_class;
    std::size_t m_stack = 0;
    std::vector<Open> m_open;
    bool m_started = false;
    bool m_finished = false;
    bool m_lost = false;
};

// Counts the nodes of the step's name depth first from the node; the one
// whose count reaches the step's index is answered.
vexo::lib3d::node::Node* FindNth(vexo::lib3d::node::Node& node, const vexo::Atom& name, int& left)
{
    if (node.Name.Get() == name && --left == 0)
        return &node;
    for (vexo::lib3d::node::Node* child : node.get_children())
        if (vexo::lib3d::node::Node* found = FindNth(*child, name, left))
            return found;
    return nullptr;
}

// The K-th node of the name in the layer set (top layer first), depth
// first; `left` counts down across layer sets.
bool FindInLayers(game::LayerSet* set, const gameprobe::Step& step, int& left, int& x, int& y)
{
    if (!set)
        return false;
    const auto& layers = set->GetLayers();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        vexo::lib3d::node::Root* root = (*it)->GetRoot();
        if (!root || !(*it)->GetCamera())
            continue;
        vexo::lib3d::node::Node* node = FindNth(*root, vexo::Atom(step.node), left);
        if (!node)
            continue;
        const vexo::math::Rect<float> bounds = node->get_global_bounds();
        const vexo::math::Vector2<float> point(bounds.x + bounds.width * step.fx, bounds.y + bounds.height * step.fy);
        return gameprobe::LayerPointToClient(*(*it)->GetCamera(), point.x, point.y, x, y);
    }
    return false;
}

// The node's client pixel: the open windows, last opened first, then the screen.
bool FindNodePoint(game::BaseScreen* screen, const gameprobe::Step& step, int& x, int& y)
{
    if (!screen)
        return false;
    int left = step.index;
    if (game::WindowManager* windows = screen->GetWindowManager()) {
        const auto& open = windows->GetOpenWindows();
        for (auto it = open.rbegin(); it != open.rend(); ++it)
            if (FindInLayers((*it)->GetLayers(), step, left, x, y))
                return true;
    }
    return FindInLayers(screen->GetLayers(), step, left, x, y);
}

// What the texts of a layer set are drawn under: the pictures (sprites and
// planes) of the windows opened over it, each with its client rectangle and
// how opaque it is drawn.
struct Cover {
    float left, top, right, bottom, opacity;
};

// A node's bounds in client pixels through its layer's camera.
bool ClientRectOf(vexo::lib3d::node::Node& node, vexo::lib3d::node::Camera& camera, Cover& rect)
{
    const vexo::math::Rect<float> bounds = node.get_global_bounds();
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!gameprobe::LayerPointToClient(camera, bounds.x, bounds.y, x1, y1) ||
        !gameprobe::LayerPointToClient(camera, bounds.x + bounds.width, bounds.y + bounds.height, x2, y2))
        return false;
    rect.left = static_cast<float>(std::min(x1, x2));
    rect.right = static_cast<float>(std::max(x1, x2));
    rect.top = static_cast<float>(std::min(y1, y2));
    rect.bottom = static_cast<float>(std::max(y1, y2));
    return true;
}

void CollectCovers(vexo::lib3d::node::Node& node, vexo::lib3d::node::Camera& camera, std::vector<Cover>& covers)
{
    if (!node.is_visible())
        return;
    if (dynamic_cast<vexo::lib3d::node::Sprite*>(&node) || dynamic_cast<vexo::lib3d::node::Plane*>(&node)) {
        Cover cover{};
        cover.opacity = std::clamp(node.get_global_opacity(), 0.0f, 1.0f);
        if (cover.opacity > 0.0f && ClientRectOf(node, camera, cover))
            covers.push_back(cover);
    }
    for (vexo::lib3d::node::Node* child : node.get_children())
        CollectCovers(*child, camera, covers);
}

void CollectLayerCovers(game::LayerSet* set, std::vector<Cover>& covers)
{
    if (!set)
        return;
    for (const auto& layer : set->GetLayers())
        if (layer->GetRoot() && layer->GetCamera())
            CollectCovers(*layer->GetRoot(), *layer->GetCamera(), covers);
}

// A text counts as shown while at least this share of its colour reaches
// the screen: its own opacity times what each picture of a window over it
// lets through. A window's translucent veil leaves it readable; the window's
// panel, or the text's own fade, hides it.
constexpr float kShownShare = 0.25f;

// Prints every text node under the node that is drawn and can be seen,
// depth first: visible, not faded out, and not hidden under the pictures of
// the windows over it.
void PrintTexts(vexo::lib3d::node::Node& node, vexo::lib3d::node::Camera* camera, const std::vector<Cover>& covers)
{
    if (!node.is_visible())
        return;
    if (auto* text = dynamic_cast<vexo::lib3d::node::Text*>(&node)) {
        float share = std::clamp(node.get_global_opacity(), 0.0f, 1.0f);
        Cover rect{};
        if (camera && !covers.empty() && ClientRectOf(node, *camera, rect))
            for (const Cover& cover : covers)
                if (cover.left <= rect.left && cover.top <= rect.top && cover.right >= rect.right &&
                    cover.bottom >= rect.bottom)
                    share *= 1.0f - cover.opacity;
        if (share >= kShownShare)
            Print("text " + node.Name.Get().GetName() + " " + vexo::converter::WideToUtf8(text->get_text()));
    }
    for (vexo::lib3d::node::Node* child : node.get_children())
        PrintTexts(*child, camera, covers);
}

void PrintLayerTexts(game::LayerSet* set, const std::vector<Cover>& covers)
{
    if (!set)
        return;
    for (const auto& layer : set->GetLayers())
        if (vexo::lib3d::node::Root* root = layer->GetRoot())
            PrintTexts(*root, layer->GetCamera(), covers);
}

// The screen's texts, then those of its open windows in opening order, each
// under the windows opened after it.
void PrintScreenTexts(game::BaseScreen* screen)
{
    if (!screen)
        return;
    std::vector<game::LayerSet*> sets{screen->GetLayers()};
    if (game::WindowManager* windows = screen->GetWindowManager())
        for (const auto& window : windows->GetOpenWindows())
            sets.push_back(window->GetLayers());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        std::vector<Cover> covers;
        for (std::size_t j = i + 1; j < sets.size(); ++j)
            CollectLayerCovers(sets[j], covers);
        PrintLayerTexts(sets[i], covers);
    }
}

// Every window over the screen has appeared (true without a screen).
bool AllWindowsShown(game::BaseScreen* screen)
{
    game::WindowManager* windows = screen ? screen->GetWindowManager() : nullptr;
    if (!windows)
        return true;
    for (const auto& window : windows->GetOpenWindows())
        if (!window->HasAppeared())
            return false;
    return true;
}

// The node plays no "Show" animation (a null node: none).
bool ShowEnded(vexo::lib3d::node::Node* node)
{
    return !node || !node->has_animations() || !node->get_animations().find(vexo::Atom("Show"));
}

// Every window over the screen has appeared, and the windows' Default roots
// and the game screen's heads-up display have ended their "Show" animations:
// what they show as they come has come.
bool AllShown(game::BaseScreen* screen)
{
    if (!AllWindowsShown(screen))
        return false;
    auto* game = screen ? dynamic_cast<GameScreen*>(screen->GetBackend()) : nullptr;
    if (game && !ShowEnded(game->GetHud()))
        return false;
    game::WindowManager* windows = screen ? screen->GetWindowManager() : nullptr;
    if (!windows)
        return true;
    for (const auto& window : windows->GetOpenWindows()) {
        auto* base = dynamic_cast<BaseWindow*>(window.get());
        if (base && !ShowEnded(base->GetDefaultRoot()))
            return false;
    }
    return true;
}

class StepFailure : public std::exception {
public:
    explicit StepFailure(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// The virtual-key code of a key name of the engine's key table ("Key#0"
// names no key a person can press).
int KeyCode(const std::string& name)
{
    auto* keyboard = vexo::input::hard::windows::Keyboard::Get();
    const unsigned code = keyboard && keyboard->HasKey(name) ? keyboard->GetKeyCode(name) : 0;
    if (code == 0)
        throw StepFailure("no key " + name);
    return static_cast<int>(code);
}

// --stdin: the steps of the next line of standard input that gives any,
// appended to `steps`; false at the end of the input. "F ready" first, on
// standard output after the lines of the steps so far: they are done.
bool ReadMoreSteps(std::vector<gameprobe::Step>& steps)
{
    static std::string pending;
    static bool ended = false;
    std::printf("%d ready\n", g_frame - 1);
    std::fflush(stdout);
    const auto deadline = std::chrono::steady_clock::now() + kStepTimeLimit;
    for (;;) {
        const std::size_t newline = pending.find('\n');
        if (newline == std::string::npos && ended) {
            if (pending.empty())
                return false;
            pending += '\n'; // a last line without its newline
            continue;
        }
        if (newline != std::string::npos) {
            const std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            std::vector<std::string> words;
            std::size_t at = 0;
            while (at < line.size()) {
                const std::size_t start = line.find_first_not_of(" \t\r", at);
                if (start == std::string::npos)
                    break;
                const std::size_t end = std::min(line.find_first_of(" \t\r", start), line.size());
                words.push_back(line.substr(start, end - start));
                at = end;
            }
            std::vector<gameprobe::Step> more;
            std::string error;
            if (!gameprobe::ParseSteps(words, more, error))
                throw StepFailure(error + " on standard input");
            for (const gameprobe::Step& step : more)
                if (step.kind == "next")
                    throw StepFailure("next is not taken on standard input");
            if (more.empty())
                continue;
            steps.insert(steps.end(), more.begin(), more.end());
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0)
            throw StepFailure("no step on standard input within " + std::to_string(kStepTimeLimit.count()) + " s");
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            throw StepFailure(std::string("standard input: ") + std::strerror(errno));
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno != EINTR && errno != EAGAIN)
            throw StepFailure(std::string("standard input: ") + std::strerror(errno));
        if (got == 0)
            ended = true;
        else if (got > 0)
            pending.append(buffer, static_cast<std::size_t>(got));
    }
}

// One game: the steps over a new application. `announce` prints the seed
// first; with `readMore` (--stdin, the last game) further steps come from
// standard input once these are done.
int Run(std::vector<gameprobe::Step> steps, int levelNumber, const std::string& startEntry, bool announce,
        bool readMore)
{
    g_frame = 0;
    if (announce)
        Print("seed " + std::to_string(g_seed));
    test_support::UseInjectedInputOnly();
    EnvironmentImpl::SetInstance(new TibboLumoEnvironment());
    TibboLumoApplication::SetStepHook(&OnStartupStep);
    SetExitObserver(&OnExit);
    // The game's own data folder, so that the profile lies where the game keeps it.
    ProbeApp app("gameprobe", game_entry::kApplicationName, gameprobe::clientWidth, gameprobe::clientHeight,
                 &ProbeResources, startEntry);
    if (!g_levelFile.empty()) {
        g_levelResource = LevelResourceName(g_levelFileNumber);
        if (g_levelResource.empty())
            throw StepFailure("no level " + std::to_string(g_levelFileNumber) + " for " + g_levelFile);
    }
    if (levelNumber > 0)
        GameScreen::currentLevel = &LevelManager::Instance().GetLevelProfile(levelNumber);
    test_support::ShowAtClientSize(app.Handle(), gameprobe::clientWidth, gameprobe::clientHeight);
    Watcher watcher(app);
    g_frame = 0;
    app.Initialize();
    watcher.Poll();

    gameprobe::Player player;
    gameprobe::RandomTapper tapper(g_seed);
    gameprobe::LessonWatch lessons;
    std::size_t current = 0;
    int stepFrames = 0;     // frames the current step has run
    auto stepStarted = std::chrono::steady_clock::now();
    bool pressed = false;   // a touch is held, released at the next frame
    int heldKey = 0;        // a key is held (its code), released at the next frame
    bool acted = false;     // the current step did its one-time act
    bool released = false;  // its touch was released
    bool running = true;
    // The lines a wait step looks at start at waitFrom: those printed since
    // the previous step began (for the first step, since start-up).
    std::size_t waitFrom = 0;
    std::size_t stepFrom = 0;
    auto previous = std::chrono::steady_clock::now();
    // The game time the previous frame ran (what the players count).
    float ranFor = 0.0f;
    for (g_frame = 1; running; ++g_frame) {
        // Every step done: with --stdin the next ones come before this
        // frame, as if they had been given from the start.
        if (readMore && current >= steps.size()) {
            readMore = ReadMoreSteps(steps);
            // The wait is no game time, with --realtime either.
            stepStarted = std::chrono::steady_clock::now();
            previous = stepStarted;
        }
        // ---- Before the frame's messages ----
        if (!g_realtime)
            vexo::lib3d::material::precache_all();
        if (pressed) {
            hooks::InjectMouseButton(app.Handle(), 0, false);
            pressed = false;
            released = true;
        }
        if (heldKey != 0) {
            hooks::InjectKey(app.Handle(), heldKey, false);
            heldKey = 0;
            released = true;
        }
        bool done = false;
        if (current < steps.size()) {
            const gameprobe::Step& step = steps[current];
            if (!acted && (step.kind == "tap" || step.kind == "press")) {
                int x = step.x;
                int y = step.y;
                if (step.kind == "press" && !FindNodePoint(watcher.GetScreen(), step, x, y))
                    throw StepFailure("no node " + step.node + " on screen");
                hooks::InjectMouseMove(app.Handle(), x, y);
                hooks::InjectMouseButton(app.Handle(), 0, true);
                pressed = true;
                released = false;
                acted = true;
            } else if (!acted && step.kind == "back") {
                HotkeyManager::Instance().EmitBack();
                acted = true;
            } else if (!acted && step.kind == "key") {
                heldKey = KeyCode(step.argument);
                hooks::InjectKey(app.Handle(), heldKey, true);
                acted = true;
            } else if (!acted && step.kind == "exit") {
                // Raised on the switcher as the current screen raises its
                // exits (and printed as theirs are).
                OnExit(step.argument);
                if (game::Root* root = app.GetRoot())
                    root->GetSwitcher().Exit(step.argument);
                acted = true;
            } else if (!acted && step.kind == "texts") {
                PrintScreenTexts(watcher.GetScreen());
                acted = true;
            } else if (!acted && step.kind == "state") {
                gameprobe::PrintState(watcher.GetScreen(), &Print);
                acted = true;
            } else if (step.kind == "taps" || step.kind == "mash") {
                if (!acted)
                    tapper.Begin(step.count, step.kind == "mash");
                acted = true;
                int x = 0;
                int y = 0;
                switch (tapper.Frame(watcher.GetScreen(), x, y)) {
                case gameprobe::RandomTapper::Wait:
                    break;
                case gameprobe::RandomTapper::Tap:
                    hooks::InjectMouseMove(app.Handle(), x, y);
                    hooks::InjectMouseButton(app.Handle(), 0, true);
                    pressed = true;
                    break;
                case gameprobe::RandomTapper::Done:
                    done = true;
                    break;
                }
            } else if (!acted && step.kind == "shot") {
                app.shot.path = step.argument;
                acted = true;
            } else if (step.kind == "play") {
                if (!acted) {
                    player = MakePlayer(step);
                    acted = true;
                }
                int x = 0;
                int y = 0;
                switch (player.Frame(watcher.GetScreen(), ranFor, x, y)) {
                case gameprobe::Player::Wait:
                    break;
                case gameprobe::Player::Tap:
                    hooks::InjectMouseMove(app.Handle(), x, y);
                    hooks::InjectMouseButton(app.Handle(), 0, true);
                    pressed = true;
                    break;
                case gameprobe::Player::Ended:
                    // The level is over once its end sequence has run and
                    // the game screen shows the result.
                    done = watcher.HasResult();
                    break;
                case gameprobe::Player::Stuck:
                    throw StepFailure("no level to play");
                }
            }
        }
        test_support::DispatchMessages();
        float dt = kFrameTime;
        if (g_realtime) {
            // Measured as the main loop measures it; the framework limits it.
            const auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<float>(now - previous).count();
            previous = now;
        }
        ranFor = ProbeApp::ClampFrameTime(dt);
        running = app.Update(dt);
        watcher.Poll();
        gameprobe::TrackMonsters(watcher.GetScreen());
        app.shot.presented = false;
        switch (DrawingOf(steps, current, watcher.GetScreen())) {
        case FrameDrawing::Full:
            app.DrawFrame();
            break;
        case FrameDrawing::Walked:
            app.WalkFrame();
            break;
        case FrameDrawing::Skipped:
            break;
        }
        if (!app.shot.error.empty())
            throw vexo::Gluck("gameprobe", app.shot.error);
        // The frames after the last step close the game: its screen is no
        // longer played, and its clock no longer runs.
        if (g_lessons && running && current < steps.size())
            lessons.Frame(watcher.GetScreen(), &Print);
        if (!running || current >= steps.size()) {
            if (current >= steps.size() && running) {
                // Every step is done: the window closes and the game ends.
                app.RequestExit();
            }
            continue;
        }

        // ---- Is the current step done? ----
        const gameprobe::Step& step = steps[current];
        ++stepFrames;
        if (step.kind == "wait") {
            for (std::size_t i = waitFrom; i < g_lines.size(); ++i)
                done = done || g_lines[i].compare(0, step.argument.size(), step.argument) == 0;
        } else if (step.kind == "frames") {
            done = stepFrames >= step.count;
        } else if (step.kind == "tap" || step.kind == "press" || step.kind == "key") {
            done = released;
        } else if (step.kind == "back" || step.kind == "exit" || step.kind == "texts" || step.kind == "state") {
            done = acted;
        } else if (step.kind == "shot") {
            done = app.shot.path.empty() && app.shot.presented;
        } else if (step.kind == "settle") {
            done = !vexo::lib3d::material::has_pending_precache() && AllWindowsShown(watcher.GetScreen());
        } else if (step.kind == "shown") {
            done = !vexo::lib3d::material::has_pending_precache() && AllShown(watcher.GetScreen());
        }
        if (step.kind == "frames" && step.count == 0)
            done = true;
        if (done) {
            ++current;
            stepFrames = 0;
            stepStarted = std::chrono::steady_clock::now();
            acted = false;
            released = false;
            // What the finished step set off, from its first frame on,
            // counts for the next wait.
            waitFrom = stepFrom;
            stepFrom = g_lines.size();
        } else if (stepFrames >= kStepFrameLimit &&
                   std::chrono::steady_clock::now() - stepStarted >= kStepTimeLimit) {
            throw StepFailure("step " + step.text + " not done within " + std::to_string(kStepFrameLimit) + " frames");
        }
    }
    --g_frame;
    watcher.Shutdown();
    return 0;
}

// "WxH", each a whole number from 64 to 8192.
bool ParseSize(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    int w = 0;
    int h = 0;
    if (x == std::string::npos || !vexo::converter::ParseInt(text.substr(0, x), w) ||
        !vexo::converter::ParseInt(text.substr(x + 1), h) || w < 64 || h < 64 || w > 8192 || h > 8192)
        return false;
    width = w;
    height = h;
    return true;
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: gameprobe [--seed N] [--level N] [--level-file PATH] [--start ENTRY] [--size WxH] "
                 "[--realtime] [--clock] [--drawn] [--stranded] [--lessons] [--stdin] STEP...\n"
                 "  steps: wait:TEXT frames:K tap:X,Y press:NODE[#K][@FX,FY] settle play[:greedy|:random|:person]\n"
                 "         back key:NAME exit:NAME shot:FILE texts state taps:K mash:K next\n"
                 "  players: play, play:greedy, play:random, play:person (a person's pace: first tap 1.5-4 s,\n"
                 "  then every 1.0-2.5 s)\n"
                 "  state prints, among its lines, \"F hint X Y TX TY\": the shown hint's bubble centre and\n"
                 "  arrow tip in client pixels, after \"F highlight X Y W H\", what the hint highlights\n"
                 "  shown waits as settle does, and until the heads-up display and every open window have\n"
                 "  ended their \"Show\" animations\n"
                 "  --stdin: once the given steps are done, \"F ready\" and further steps read from standard\n"
                 "  input, a line at a time, in the same game (the end of the input ends it)\n"
                 "  --named: state also prints \"F named X Y W H\" after the shown hint's bubble, each shape\n"
                 "  of every object its lesson names\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int level = 0;
    std::string start = "Game";
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int value = 0;
        if (arg == "--realtime") {
            g_realtime = true;
        } else if (arg == "--clock") {
            g_clock = true;
        } else if (arg == "--drawn") {
            g_drawn = true;
        } else if (arg == "--stranded") {
            g_stranded = true;
        } else if (arg == "--lessons") {
            g_lessons = true;
        } else if (arg == "--named") {
            gameprobe::SetNamedLines(true);
        } else if (arg == "--stdin") {
            g_stdin = true;
        } else if (arg == "--level-file" && i + 1 < argc) {
            g_levelFile = argv[++i];
            if (g_levelFile.empty())
                return Usage();
        } else if (arg == "--start" && i + 1 < argc) {
            start = argv[++i];
            if (start.empty())
                return Usage();
        } else if (arg == "--size" && i + 1 < argc) {
            if (!ParseSize(argv[++i], gameprobe::clientWidth, gameprobe::clientHeight))
                return Usage();
        } else if ((arg == "--seed" || arg == "--level") && i + 1 < argc) {
            if (!vexo::converter::ParseInt(argv[++i], value) || value < 0 || (arg == "--level" && value == 0))
                return Usage();
            if (arg == "--seed")
                g_seed = static_cast<unsigned>(value);
            else
                level = value;
        } else {
            words.push_back(arg);
        }
    }
    std::vector<gameprobe::Step> steps;
    std::string error;
    if (!gameprobe::ParseSteps(words, steps, error)) {
        std::fprintf(stderr, "gameprobe: %s\n", error.c_str());
        return Usage();
    }
    // Without a step there is nothing to run: no game starts and no profile
    // is written (with --stdin the steps may all come from standard input).
    if (steps.empty() && !g_stdin)
        return Usage();
    if (level > 0)
        g_levelFileNumber = level;
    // The games, split at "next".
    std::vector<std::vector<gameprobe::Step>> games(1);
    for (const gameprobe::Step& step : steps) {
        if (step.kind == "next")
            games.emplace_back();
        else
            games.back().push_back(step);
    }
    try {
        const unsigned firstSeed = g_seed;
        int status = 0;
        for (std::size_t game = 0; game < games.size() && status == 0; ++game) {
            if (game > 0) {
                g_lines.clear();
                GameScreen::ResetModuleState();
                gameprobe::ForgetShapes();
                RestoreProfile();
            }
            g_seed = firstSeed + static_cast<unsigned>(game);
            status = Run(games[game], level, start, games.size() > 1, g_stdin && game + 1 == games.size());
        }
        return status;
    } catch (...) {
        return test_support::ReportFailure("gameprobe");
    }
}
