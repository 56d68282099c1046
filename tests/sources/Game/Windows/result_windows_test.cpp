// The finish, loss and pause windows on the game's own content: the first
// win and its star sequence, stars held before, the profile saved before the
// count-up, the last level, the first choice standing, the next level chosen
// by Continue, the loss window's back key and icon, the pause window's stars,
// sliders and choices, and the rules for the time star and the rate page.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/slider.h"
#include "game/src/layer.h"
#include "game/src/screen.h"
#include "../Screens/game_screen_test_support.h"
#include "sources/Game/Screens/GameCompleteScreen.h"
#include "sources/Game/Screens/MainMenuScreen.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Windows/FinishWindow.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Services/HotkeyManager.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Services/LevelProfile.h"
#include "sources/Game/Windows/LooseWindow.h"
#include "sources/Game/Hud/MonstersBar.h"
#include "sources/Game/Windows/PauseWindow.h"
#include "sources/Game/Services/Profile.h"
#include "sources/Game/Services/SoundManager.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "tests/support/temp_folder.h"

namespace {

using gamescreentest::Exits;
using ResultWindowsTest = gamescreentest::Stage;

void Click(game::controls::Button* button)
{
    ASSERT_NE(button, nullptr);
    button->clickSignal.Emit(button, nullptr);
}

std::string TextOf(BaseWindow& window, const char* name)
{
    auto* text = dynamic_cast<vexo::lib3d::node::Text*>(&window.GetNode(name));
    if (!text)
        return "?";
    std::string narrow;
    for (wchar_t c : text->get_text())
        narrow += static_cast<char>(c);
    return narrow;
}

// The global y (up) of a label's baseline: where its letters stand,
// whatever their descenders (its block's bottom plus the text's descent,
// which the baseline alignment shows).
float BaselineOf(vexo::lib3d::node::Text& label)
{
    const vexo::lib3d::node::text::VAlignment alignment = label.VAlignmentProperty.Get();
    label.set_valignment(vexo::lib3d::node::text::BOTTOM_BASELINE);
    const float descent = -label.get_impl()->get_vertical_offset();
    label.set_valignment(alignment);
    const float offset = label.get_impl()->get_vertical_offset();
    return label.get_global_position().y + (offset + descent) * label.get_global_scale().y;
}

// Every label of the window's buttons stands at the same height in its
// button: its baseline the same distance from the button's middle.
void ExpectLabelsOnOneLine(BaseWindow& window, const std::vector<std::pair<const char*, const char*>>& buttons)
{
    float first = 0;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const auto& [buttonName, labelName] = buttons[i];
        SCOPED_TRACE(labelName);
        auto* label = dynamic_cast<vexo::lib3d::node::Text*>(&window.GetNode(labelName));
        ASSERT_NE(label, nullptr);
        const vexo::math::Rect<float> button = window.GetNode(buttonName).get_global_bounds();
        const float fromMiddle = BaselineOf(*label) - (button.y + button.height / 2);
        if (i == 0)
            first = fromMiddle;
        EXPECT_NEAR(fromMiddle, first, 0.5f) << "\"" << labelName << "\" stands " << fromMiddle - first
                                             << " px above \"" << buttons[0].second << "\"";
    }
}

// A score as a window writes it ("3,761"), read back.
std::int32_t ScoreOf(const std::string& text)
{
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits += c;
    return digits.empty() ? -1 : std::stoi(digits);
}

// The level's record as the profile file holds it now.
std::int32_t SavedFlags(int level)
{
    Profile saved(Profile::GetFilePath(), LevelManager(LevelManager::Instance()));
    saved.SetSaveOnDestroy(false);
    return saved.levels.GetLevelProfile(level).flags;
}

TEST(FinishWindowRules, TheTimeStarCountsWhatShowsAsTheGoal)
{
    struct Case {
        float goal, time;
        bool earned;
    } const cases[] = {
        {10.0f, 9.0f, true},   {10.0f, 10.0f, true}, {10.0f, 10.04f, true}, {10.0f, 10.09f, true},
        {10.0f, 10.1f, false}, {60.0f, 75.0f, false}, {10.0f, std::nanf(""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinishWindow::EarnsTimeStar(c.goal, c.time), c.earned) << c.goal << " " << c.time;
}

TEST(FinishWindowRules, TheRatePageComesAtTheFirstLevelThenEveryInterval)
{
    EXPECT_FALSE(FinishWindow::IsRatePromptDue(9, -1, 10, 10));
    EXPECT_TRUE(FinishWindow::IsRatePromptDue(10, -1, 10, 10));
    EXPECT_FALSE(FinishWindow::IsRatePromptDue(19, 10, 10, 10));
    EXPECT_TRUE(FinishWindow::IsRatePromptDue(20, 10, 10, 10));
}

TEST_F(ResultWindowsTest, AFirstWinRecordsSavesThenLightsTheStarsInTurn)
{
    Start(1);
    Level& level = *Screen()->GetLevel();
    LevelProfile& record = *level.GetLevelProfile();
    record.flags = 1 << LevelProfile::FlagPlayed;
    level.AddScore(level.GetSettings().starScore);
    level.Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(record.HasFlag(LevelProfile::FlagCompleted));
    EXPECT_TRUE(record.HasFlag(LevelProfile::FlagScoreStar));
    EXPECT_TRUE(record.HasFlag(LevelProfile::FlagTimeStar));
    // Saved at the first update, before anything counts.
    EXPECT_EQ(SavedFlags(1) & 7, 7);
    EXPECT_EQ(TextOf(*window, "Score"), "0");
    EXPECT_EQ(TextOf(*window, "Time"), "0.0");
    EXPECT_EQ(TextOf(*window, "StarScore"), FormatScore(level.GetSettings().starScore));

    std::vector<std::string> earned;
    std::string scoreWhenItsStarLit;
    for (const char* star : {"Star1", "Star2", "Star3"})
        window->GetNode(star).get_broadcast().subscribe(vexo::Atom("Earn"), [&, star] {
            earned.push_back(star);
            if (std::string(star) == "Star3")
                scoreWhenItsStarLit = TextOf(*window, "Score");
        });
    // The sequence plays on the window's updates, which wait while pictures
    // still load.
    FramesUntil("three stars earned and the score counted up", [&] {
        return earned.size() >= 3 && TextOf(*window, "Score") == FormatScore(level.GetScore());
    });
    EXPECT_EQ(earned, (std::vector<std::string>{"Star2", "Star1", "Star3"}));
    // The score star lights when the counter under it reaches the goal, not
    // while it still counts below.
    ASSERT_FALSE(scoreWhenItsStarLit.empty());
    EXPECT_GE(ScoreOf(scoreWhenItsStarLit), level.GetSettings().starScore)
        << "the score star lit while the counter read " << scoreWhenItsStarLit;
    EXPECT_EQ(TextOf(*window, "Score"), FormatScore(level.GetScore()));
    EXPECT_TRUE(Exits().empty());
}

TEST_F(ResultWindowsTest, AWinIsRecordedAndSavedWhenTheGoalIsReached)
{
    Start(1);
    Level& level = *Screen()->GetLevel();
    LevelProfile& record = *level.GetLevelProfile();
    record.flags = 1 << LevelProfile::FlagPlayed;
    LevelManager::Instance().GetLevelProfile(2).locked = 1;
    level.Win();
    // The end sequence has only begun: no window yet, the win saved.
    ASSERT_EQ(Window("FinishWindow"), nullptr);
    EXPECT_TRUE(record.HasFlag(LevelProfile::FlagCompleted));
    EXPECT_TRUE(SavedFlags(1) & (1 << LevelProfile::FlagCompleted));
    Profile saved(Profile::GetFilePath(), LevelManager(LevelManager::Instance()));
    saved.SetSaveOnDestroy(false);
    EXPECT_EQ(saved.levels.GetLevelProfile(2).locked, 0);
    // The finish window still tells the stars of this win as newly earned.
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->OwnedStar(LevelProfile::FlagCompleted));
    EXPECT_FALSE(window->OwnedStar(LevelProfile::FlagTimeStar));
}

// Saves made since the counter was last cleared (the save hook's count).
std::atomic<int> g_resultWindowsSaves{0};

void CountResultWindowsSave(Profile&)
{
    ++g_resultWindowsSaves;
}

// A win saves at its goal and again as its window opens with the result,
// never a third time in between: each save is a write of the whole file.
TEST_F(ResultWindowsTest, AWinIsSavedAtItsGoalAndAsItsWindowOpens)
{
    Start(1);
    Level& level = *Screen()->GetLevel();
    g_resultWindowsSaves = 0;
    Profile::SetSaveHook(&CountResultWindowsSave);
    level.Win();
    EXPECT_EQ(g_resultWindowsSaves.load(), 1) << "saved when the goal was reached";
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    Profile::SetSaveHook(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_resultWindowsSaves.load(), 2);
}

TEST_F(ResultWindowsTest, AllStarsHeldShowTheRunAtOnceWithoutASequence)
{
    Start(1);
    Level& level = *Screen()->GetLevel();
    LevelProfile& record = *level.GetLevelProfile();
    record.flags = 0x17;
    level.AddScore(1234);
    const std::int32_t prompted = Profile::Instance().GetLastRatePromptProgress();
    level.Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    // The run's score (the end sequence's bonuses included) shows at once.
    const std::string score = FormatScore(level.GetScore());
    EXPECT_EQ(TextOf(*window, "Score"), score);
    std::vector<std::string> earned;
    for (const char* star : {"Star1", "Star2", "Star3"})
        window->GetNode(star).get_broadcast().subscribe(vexo::Atom("Earn"),
                                                        [&earned, star] { earned.push_back(star); });
    Frames(180);
    EXPECT_TRUE(earned.empty());
    EXPECT_EQ(TextOf(*window, "Score"), score);
    EXPECT_EQ(Profile::Instance().GetLastRatePromptProgress(), prompted);
}

// The colour of a window's text node.
vexo::Color FigureColour(BaseWindow& window, const char* name)
{
    auto* colour = window.GetNode(name).FindPropertyAs<vexo::Color>(vexo::Atom("Color"));
    return colour ? colour->Get() : vexo::Color(0, 0, 0, 0);
}

bool SameColour(const vexo::Color& a, const vexo::Color& b)
{
    return std::fabs(a.r - b.r) < 0.02f && std::fabs(a.g - b.g) < 0.02f && std::fabs(a.b - b.b) < 0.02f;
}

std::string ColourText(const vexo::Color& c)
{
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

// Under the score's and the time's star, this game's figure says whether its
// goal was met in this game: gold when its star is earned now, red when
// the goal was missed, white beside a star held from an earlier game (this
// game's figure then says nothing of the goal either way).
TEST_F(ResultWindowsTest, EachFigureSaysWhetherThisGameMetItsGoal)
{
    const vexo::Color gold(1, 0.85f, 0.4f, 1), red(1, 0.32f, 0.4f, 1), white(0.95f, 0.95f, 1, 1);
    struct Case {
        const char* what;
        std::int32_t flags; // the record's bits before the win
        bool scoreGoal;     // the game reaches the score goal
        vexo::Color score, time;
    } const cases[] = {
        {"a first win within the time, short of the score", 1 << LevelProfile::FlagPlayed, false, red, gold},
        {"a first win that meets both goals", 1 << LevelProfile::FlagPlayed, true, gold, gold},
        {"every star held before", 0x17, false, white, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(1);
        Level& level = *Screen()->GetLevel();
        LevelProfile& record = *level.GetLevelProfile();
        record.flags = c.flags;
        if (c.scoreGoal)
            level.AddScore(level.GetSettings().starScore);
        level.Win();
        FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(record.HasFlag(LevelProfile::FlagScoreStar), c.scoreGoal || (c.flags & 4) != 0);
        // The star sequence has played out (a first win's stars light, then
        // each figure counts up) once the score shows whole, and the figures
        // of held stars come at once.
        FramesUntil("the score shown whole and the figures in their colours", [&] {
            return TextOf(*window, "Score") == FormatScore(level.GetScore()) &&
                   SameColour(FigureColour(*window, "Time"), c.time) &&
                   SameColour(FigureColour(*window, "Score"), c.score);
        });
        EXPECT_TRUE(SameColour(FigureColour(*window, "Score"), c.score)) << ColourText(FigureColour(*window, "Score"));
        EXPECT_TRUE(SameColour(FigureColour(*window, "Time"), c.time)) << ColourText(FigureColour(*window, "Time"));
        game.reset();
        GameScreen::ResetModuleState();
        Exits().clear();
    }
}

TEST_F(ResultWindowsTest, TheLastLevelHasNoContinueAndItsTwoButtonsSitInTheMiddle)
{
    // (The catalogue reads through the game's resources.)
    Start(0, [] {
        LevelManager& levels = LevelManager::Instance();
        GameScreen::currentLevel = &levels.GetLevelProfile(static_cast<std::int32_t>(levels.GetLevels().size()));
    });
    ASSERT_NE(GameScreen::currentLevel, nullptr);
    Screen()->GetLevel()->Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->GetNode("ContinueButton").Visibility.Get());
    // Once they have risen to their places, "Menu" and "Again" stand side
    // by side in the middle of the panel, with no gap where "Next" was.
    vexo::lib3d::node::Node& back = window->GetNode("BackButton");
    vexo::lib3d::node::Node& restart = window->GetNode("RestartButton");
    const float middle = window->GetNode("Panel").get_global_bounds().x + window->GetNode("Panel").get_global_bounds().width / 2;
    FramesUntil("the buttons risen", [&] { return back.get_global_position().y > 200 && restart.get_global_position().y > 200; });
    Frames(60);
    const vexo::math::Rect<float> a = back.get_global_bounds();
    const vexo::math::Rect<float> b = restart.get_global_bounds();
    EXPECT_NEAR((a.x + b.x + b.width) / 2, middle, 0.5f);
    EXPECT_NEAR(a.y, b.y, 0.5f);
    EXPECT_GT(b.x, a.x + a.width);
}

TEST_F(ResultWindowsTest, ThePauseWindowsLabelsStandOnOneLineWhateverTheirLetters)
{
    Start(1);
    Screen()->OnPauseButton();
    PauseWindow* window = WaitForWindow<PauseWindow>("PauseWindow");
    ASSERT_NE(window, nullptr);
    // "Menu", "Again" (a descender) and "Play" (one too).
    ExpectLabelsOnOneLine(*window, {{"Exit", "ExitLabel"}, {"Restart", "RestartLabel"}, {"Back", "BackLabel"}});
}

TEST_F(ResultWindowsTest, TheFinishWindowsLabelsStandOnOneLine)
{
    Start(1);
    Screen()->GetLevel()->Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    // "Menu", "Again" and "Next".
    ExpectLabelsOnOneLine(*window, {{"BackButton", "BackLabel"},
                                    {"RestartButton", "RestartLabel"},
                                    {"ContinueButton", "ContinueLabel"}});
}

TEST_F(ResultWindowsTest, TheLossWindowsLabelsStandOnOneLine)
{
    Start(1);
    Screen()->GetLevel()->Lose(LossReason::NoMoveLeft);
    LooseWindow* window = WaitForWindow<LooseWindow>("LooseWindow");
    ASSERT_NE(window, nullptr);
    ExpectLabelsOnOneLine(*window, {{"BackButton", "BackLabel"}, {"RestartButton", "RestartLabel"}});
}

// Each star of the finish and pause windows has its caption under it, and
// the score's and the time's star their figure and goal: what a dark star
// stands for can be read. The goals' row has its heading.
void ExpectEachStarCaptioned(BaseWindow& window)
{
    const std::pair<const char*, std::vector<const char*>> columns[] = {
        {"Star2", {"WonCaption", "GoalLabel"}},
        {"Star3", {"ScoreLabel", "Score", "StarScore"}},
        {"Star1", {"TimeLabel", "Time", "StarTime"}},
    };
    for (const auto& [star, under] : columns) {
        const vexo::math::Rect<float> s = window.GetNode(star).get_global_bounds();
        float above = s.y;
        for (const char* name : under) {
            SCOPED_TRACE(std::string(star) + " " + name);
            auto* text = dynamic_cast<vexo::lib3d::node::Text*>(&window.GetNode(name));
            ASSERT_NE(text, nullptr);
            const vexo::math::Vector2<float> at = text->get_global_position();
            EXPECT_NEAR(at.x, s.x + s.width * 0.5f, 1.0f) << "stands under its star";
            EXPECT_LT(at.y, above) << "below the star and the row above it";
            above = at.y;
        }
    }
    EXPECT_EQ(TextOf(window, "GoalLabel"), "Goal");
    EXPECT_EQ(TextOf(window, "WonCaption"), "Won");
}

TEST_F(ResultWindowsTest, TheFinishAndPauseWindowsSayWhichStarIsWhich)
{
    Start(1);
    Screen()->OnPauseButton();
    PauseWindow* pause = WaitForWindow<PauseWindow>("PauseWindow");
    ASSERT_NE(pause, nullptr);
    ExpectEachStarCaptioned(*pause);
    pause->Resume();
    FramesUntil("the pause window to close", [this] { return !Window<PauseWindow>("PauseWindow"); });
    Screen()->GetLevel()->Win();
    FinishWindow* finish = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(finish, nullptr);
    ExpectEachStarCaptioned(*finish);
}

// The monsters bar that the finish window takes from the heads-up display
// fades out as the window comes, as the loss window's monster icon does,
// rather than stay bright above the veil.
TEST_F(ResultWindowsTest, TheFinishWindowFadesOutTheMonstersBarItTakes)
{
    Start(1); // a level with a monster goal
    Level& level = *Screen()->GetLevel();
    ASSERT_TRUE(level.IsMonstersBarEnabled());
    level.Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    vexo::lib3d::node::Node* bar = window->GetDefaultRoot()->find_child(vexo::Atom("MonstersBar"), false);
    ASSERT_NE(bar, nullptr) << "the bar is the window's";
    FramesUntil("the monsters bar to fade out", [bar] { return bar->Opacity.Get() <= 0.0f; });
}

// The win that leaves every level won for the first time completes the
// game: the profile records it with the win, and the way back to the menus
// goes by the completion screen, whichever way the player takes it (the
// finish window's menu button, its Next after the last level, or, having
// played on with "Again", the pause window's menu); only once. A later win,
// or a win with a level still unwon, goes back as ever.
class GameCompletionTest : public gamescreentest::Stage {
protected:
    // The process-wide profile is left as a new one has it.
    void TearDown() override
    {
        if (game)
            Profile::Instance().gameCompleted = 0;
        gamescreentest::Stage::TearDown();
    }

    // The visible words of the completion screen once its second frame has
    // shown them; none while another screen is current.
    std::vector<std::wstring> CompletionWords() const
    {
        std::vector<std::wstring> texts;
        game::BaseScreen* screen = BaseScreen();
        if (!screen || !dynamic_cast<GameCompleteScreen*>(screen->GetBackend()) || !screen->GetLayers())
            return texts;
        std::vector<vexo::lib3d::node::Node*> pending;
        for (const auto& layer : screen->GetLayers()->GetLayers())
            pending.push_back(layer->GetRoot());
        while (!pending.empty()) {
            vexo::lib3d::node::Node* node = pending.back();
            pending.pop_back();
            if (!node)
                continue;
            if (auto* text = dynamic_cast<vexo::lib3d::node::Text*>(node); text && text->is_visible())
                texts.push_back(text->get_text());
            for (vexo::lib3d::node::Node* child : node->get_children())
                pending.push_back(child);
        }
        return texts;
    }
    void ExpectCompletionWords()
    {
        std::vector<std::wstring> texts;
        FramesUntil("the completion screen's words", [this, &texts] {
            texts = CompletionWords();
            return !texts.empty();
        });
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"You did it!"), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"Every level is cleared. Every candy is home."),
                  texts.end());
    }

    // Every level open, levels 1 .. won won, and the last one to play; its
    // number (7).
    static std::int32_t OpenEveryLevel(int won)
    {
        LevelManager& levels = LevelManager::Instance();
        const std::int32_t last = levels.Count();
        for (std::int32_t n = 1; n <= last; ++n) {
            LevelProfile& record = levels.GetLevelProfile(n);
            record.locked = 0;
            record.flags = n <= won ? 0b111 : 0;
        }
        GameScreen::currentLevel = &levels.GetLevelProfile(last);
        return last;
    }

    // A start of the game on its main menu, with the profile as the last
    // start saved it (the process keeps one profile for every start: its
    // byte of the game completed is taken from the file), run until the main
    // menu or the completion screen is current.
    void StartOnTheMainMenu()
    {
        GameScreen::ResetModuleState();
        Exits().clear();
        game = std::make_unique<gamescreentest::Game>("TibboLumo", "TibboLumo", 1024, 768, &test_support::GameResources,
                                                       "MainMenu");
        {
            Profile saved(Profile::GetFilePath(), LevelManager(LevelManager::Instance()));
            saved.SetSaveOnDestroy(false);
            Profile::Instance().gameCompleted = saved.gameCompleted;
        }
        ShowWindow(game->Handle(), SW_SHOWNORMAL);
        game->Initialize();
        FramesUntil("the main menu's start", [this] { return MainMenuStarted(); });
    }
    // The main menu is current and has started: it has chosen its way.
    bool MainMenuStarted() const
    {
        auto* screen = dynamic_cast<game::Screen*>(BaseScreen());
        return screen && screen->IsStarted() && dynamic_cast<MainMenuScreen*>(screen->GetBackend());
    }

    enum class Way { MenuButton, Next, AgainThenPauseMenu };
    struct Case {
        const char* what;
        int wonBefore; // levels 1 .. wonBefore won before this win of the last level
        bool completedBefore;
        Way way;
        std::vector<std::string> exits;
    };

    // Wins the last level as the case has it, takes its way back, and
    // checks where it leads; a game left as it was found.
    void Play(const Case& c)
    {
        SCOPED_TRACE(c.what);
        std::int32_t last = 0;
        Start(0, [&c, &last] {
            Profile::Instance().gameCompleted = c.completedBefore ? 1 : 0;
            last = OpenEveryLevel(c.wonBefore);
        });
        ASSERT_EQ(last, 7);
        Screen()->GetLevel()->Win();
        FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
        ASSERT_NE(window, nullptr);
        // Recorded with the win, and saved.
        const bool completes = c.exits.back() == "GameComplete";
        EXPECT_EQ(Profile::Instance().IsGameCompleted(), completes || c.completedBefore);
        {
            Profile saved(Profile::GetFilePath(), LevelManager(LevelManager::Instance()));
            saved.SetSaveOnDestroy(false);
            EXPECT_EQ(saved.IsGameCompleted(), completes || c.completedBefore);
        }
        if (c.way == Way::MenuButton) {
            Click(window->FindControl("BackButton"));
        } else if (c.way == Way::Next) {
            window->Continue();
        } else {
            Click(window->FindControl("RestartButton"));
            GameScreen* before = Screen();
            FramesUntil("the level played again",
                        [this, before] { return Screen() && Screen() != before && Screen()->IsStarted(); });
            Screen()->OnPauseButton();
            PauseWindow* pause = WaitForWindow<PauseWindow>("PauseWindow");
            ASSERT_NE(pause, nullptr);
            Click(pause->FindControl("Exit"));
        }
        FramesUntil("the way back", [&c] { return Exits().size() == c.exits.size(); });
        EXPECT_EQ(Exits(), c.exits);
        if (completes) {
            // The completion screen, with its words once its second frame
            // has shown them.
            ExpectCompletionWords();
        }
        if (c.way == Way::MenuButton && completes) {
            // Once: the next win of the last level in this run goes back as
            // ever.
            game.reset();
            Exits().clear();
            Start(0, [] { OpenEveryLevel(7); });
            Screen()->GetLevel()->Win();
            FinishWindow* again = WaitForWindow<FinishWindow>("FinishWindow");
            ASSERT_NE(again, nullptr);
            Click(again->FindControl("BackButton"));
            FramesUntil("the way back after the second win", [] { return !Exits().empty(); });
            Frames(2);
            EXPECT_EQ(Exits(), std::vector<std::string>{"Menu"});
        }
        Profile::Instance().gameCompleted = 0;
        game.reset();
        GameScreen::ResetModuleState();
        Exits().clear();
    }
};

// Each way back after the completing win, a case of its own (each plays
// the game once or twice: a case's time stays well within its limit on a
// busy machine).
TEST_F(GameCompletionTest, ItsMenuButtonGoesByTheCompletionScreenOnce)
{
    Play({"its menu button", 6, false, Way::MenuButton, {"GameComplete"}});
}

TEST_F(GameCompletionTest, NextAfterTheLastLevelGoesTheWayOfTheMenuButton)
{
    Play({"Next after the last level", 6, false, Way::Next, {"GameComplete"}});
}

TEST_F(GameCompletionTest, AfterAgainThePauseWindowsMenuGoesByTheCompletionScreen)
{
    Play({"Again, then the pause window's menu", 6, false, Way::AgainThenPauseMenu, {"Restart", "GameComplete"}});
}

// A quit at the finish window of the completing win (the close button,
// Alt+F4, TERM: the application's end, which saves the profile) leaves the
// ending for the next start, whose main menu goes by the completion screen;
// once: back from it, the menu stays, and so does a later start's.
TEST_F(GameCompletionTest, AQuitAtTheFinishWindowLeavesTheEndingToTheNextStartOnce)
{
    Start(0, [] { OpenEveryLevel(6); });
    Screen()->GetLevel()->Win();
    ASSERT_NE(WaitForWindow<FinishWindow>("FinishWindow"), nullptr);
    game.reset();

    StartOnTheMainMenu();
    ASSERT_EQ(Exits(), std::vector<std::string>{"GameComplete"});
    ExpectCompletionWords();
    dynamic_cast<GameCompleteScreen*>(BaseScreen()->GetBackend())->OnBack();
    FramesUntil("the main menu's start again", [this] { return MainMenuStarted(); });
    EXPECT_EQ(Exits(), (std::vector<std::string>{"GameComplete", "Exit"}));
    game.reset();

    StartOnTheMainMenu();
    EXPECT_TRUE(Exits().empty()) << Exits().front();
    EXPECT_TRUE(Profile::Instance().IsGameCompleted());
}

TEST_F(GameCompletionTest, AWinThatDoesNotCompleteTheGameGoesBackAsEver)
{
    const Case cases[] = {
        {"a later win of the last level", 7, true, Way::MenuButton, {"Menu"}},
        {"a win with a level still unwon", 5, false, Way::MenuButton, {"Menu"}},
    };
    for (const Case& c : cases)
        Play(c);
}

TEST_F(ResultWindowsTest, RestartThenBackRaisesOnlyRestart)
{
    Start(2);
    Screen()->GetLevel()->Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    Click(window->FindControl("RestartButton"));
    Click(window->FindControl("BackButton"));
    HotkeyManager::Instance().EmitBack();
    FramesUntil("an exit", [] { return !Exits().empty(); });
    Frames(2);
    EXPECT_EQ(Exits(), std::vector<std::string>{"Restart"});
}

TEST_F(ResultWindowsTest, ContinuePlaysTheNextLevel)
{
    Start(2);
    Screen()->GetLevel()->Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    Click(window->FindControl("ContinueButton"));
    FramesUntil("an exit", [] { return !Exits().empty(); });
    EXPECT_EQ(Exits(), std::vector<std::string>{"Restart"});
    ASSERT_NE(GameScreen::currentLevel, nullptr);
    EXPECT_EQ(GameScreen::currentLevel->number, 3);
}

TEST_F(ResultWindowsTest, ANextLevelWithoutEnvironmentShowsTheDefaultBackground)
{
    Start(2);
    Screen()->GetLevel()->Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    LevelProfile unreadable;
    unreadable.levelType = -1;
    EXPECT_EQ(window->GetNextBackground(unreadable), DecorationDef().background);
    LevelProfile night;
    night.levelType = 1;
    EXPECT_EQ(window->GetNextBackground(night),
              DecorationConfig::Instance().GetDecorationDef(vexo::Atom("Night")).background);
}

TEST_F(ResultWindowsTest, TheLossWindowTakesOneBackKeyAndTheMonsterIcon)
{
    Start(1); // a level with a monster goal
    Level& level = *Screen()->GetLevel();
    ASSERT_TRUE(level.IsMonstersBarEnabled());
    vexo::lib3d::node::Sprite* icon = HudOf(level)->GetMonstersBar().GetMonsterIcon();
    level.Lose(LossReason::NoMoveLeft);
    LooseWindow* window = WaitForWindow<LooseWindow>("LooseWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(icon->get_parent(), window->GetDefaultRoot());

    HotkeyEvent first;
    HotkeyEvent second;
    HotkeyManager::Instance().backSignal.Emit(&first);
    HotkeyManager::Instance().backSignal.Emit(&second);
    EXPECT_TRUE(first.handled);
    EXPECT_TRUE(second.handled);
    FramesUntil("an exit", [] { return !Exits().empty(); });
    Frames(30);
    EXPECT_EQ(Exits(), std::vector<std::string>{"Menu"});
}

TEST_F(ResultWindowsTest, TheMonsterIconInTheLossWindowSurvivesEitherTeardownOrder)
{
    Start(1);
    GameScreen* screen = Screen();
    screen->GetLevel()->Lose(LossReason::NoMoveLeft);
    ASSERT_NE(WaitForWindow<LooseWindow>("LooseWindow"), nullptr);
    // The windows (and the icon with them) go first, then the level.
    BaseScreen()->GetWindowManager()->Remove(Window("LooseWindow"));
    Frames(2);
    game.reset(); // the level after its icon
    Start(1);
    Screen()->GetLevel()->Lose(LossReason::NoMoveLeft);
    ASSERT_NE(WaitForWindow<LooseWindow>("LooseWindow"), nullptr);
    game.reset(); // the game's own order
}

// Every way out of the finish and the loss window raises its exit once the
// hide is over and leaves no free-running animation behind for the next
// screen: the finish window's count-ups and stars, still running when the
// player chose, are cleared with the exit.
TEST_F(ResultWindowsTest, EachWayOutRaisesItsExitAndLeavesNoAnimationRunning)
{
    struct Case {
        bool won;
        const char* way; // a button, or the back key
        const char* exit;
    };
    const Case cases[] = {
        {true, "BackButton", "Menu"},   {true, "back key", "Menu"},   {true, "RestartButton", "Restart"},
        {false, "BackButton", "Menu"},  {false, "back key", "Menu"},  {false, "RestartButton", "Restart"},
    };
    // The free-running animations (the manager goes with each game).
    const auto running = [] { return vexo::animation::AnimationManager::Instance().GetCount(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "won, " : "lost, ") + c.way);
        Start(2);
        Level& level = *Screen()->GetLevel();
        BaseWindow* window = nullptr;
        if (c.won) {
            level.Win();
            window = WaitForWindow<FinishWindow>("FinishWindow");
            FramesUntil("the count-ups to run", [&running] { return running() > 0; });
        } else {
            level.Lose(LossReason::NoMoveLeft);
            window = WaitForWindow<LooseWindow>("LooseWindow");
        }
        ASSERT_NE(window, nullptr);
        Exits().clear();
        if (std::string(c.way) == "back key")
            HotkeyManager::Instance().EmitBack();
        else
            Click(window->FindControl(c.way));
        FramesUntil("an exit", [] { return !Exits().empty(); });
        EXPECT_EQ(Exits(), std::vector<std::string>{c.exit});
        EXPECT_EQ(running(), 0u);
        game.reset();
    }
}

// The score's figure counts up in the colour of what it shows: from the
// frame it reaches the goal it is gold, never red while at or past the goal;
// it ends on the heads-up display's own writing of the score.
TEST_F(ResultWindowsTest, TheCountUpIsNeverRedAtOrPastItsGoalAndEndsAsTheHudWritesIt)
{
    const vexo::Color red(1, 0.32f, 0.4f, 1), gold(1, 0.85f, 0.4f, 1);
    Start(1);
    Level& level = *Screen()->GetLevel();
    LevelProfile& record = *level.GetLevelProfile();
    record.flags = 1 << LevelProfile::FlagPlayed;
    const std::int32_t goal = level.GetSettings().starScore;
    level.AddScore(goal + goal / 10);
    GUIController& hud = *HudOf(level);
    level.Win();
    FinishWindow* window = WaitForWindow<FinishWindow>("FinishWindow");
    ASSERT_NE(window, nullptr);
    int atOrPast = 0;
    FramesUntil("the score counted up", [&] {
        const std::string shown = TextOf(*window, "Score");
        const vexo::Color colour = FigureColour(*window, "Score");
        if (ScoreOf(shown) >= goal) {
            ++atOrPast;
            EXPECT_TRUE(SameColour(colour, gold)) << shown << " against a goal of " << goal << " shows in "
                                                  << ColourText(colour);
        } else {
            EXPECT_TRUE(SameColour(colour, red)) << shown << " shows in " << ColourText(colour);
        }
        return shown == FormatScore(level.GetScore());
    });
    EXPECT_GT(atOrPast, 0);
    // The heads-up display's count-up, run to its end, writes the same.
    FramesUntil("the HUD's count-up at the score", [&] { return hud.GetDisplayedScore() == level.GetScore(); });
    auto* hudScore = hud.GetScoreLabel();
    ASSERT_NE(hudScore, nullptr);
    std::string written;
    for (wchar_t c : hudScore->get_text())
        written += static_cast<char>(c);
    EXPECT_EQ(TextOf(*window, "Score"), written);
    EXPECT_EQ(written.find(','), written.size() - 4) << written;
}

TEST_F(ResultWindowsTest, ThePauseWindowShowsTheHeldStarsAndTheGoals)
{
    Start(1);
    LevelProfile& record = *Screen()->GetLevel()->GetLevelProfile();
    record.flags = (1 << LevelProfile::FlagCompleted) | (1 << LevelProfile::FlagPlayed);
    Screen()->GetLevel()->AddScore(3761);
    Screen()->OnPauseButton();
    PauseWindow* window = WaitForWindow<PauseWindow>("PauseWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(*window, "StarScore"), FormatScore(Screen()->GetLevel()->GetSettings().starScore));
    EXPECT_EQ(TextOf(*window, "StarTime"), "10.0"); // level 1: 10 s, one decimal
    // The score as the heads-up display writes it.
    EXPECT_EQ(TextOf(*window, "Score"), "3,761");
    // Only the completed bit: Star2 alone turned on (the scene lights it).
    auto lit = [window](const char* star) {
        auto* colour = window->GetNode(star).FindPropertyAs<vexo::Color>(vexo::Atom("Color"));
        return colour && colour->Get().r > 0.9f;
    };
    FramesUntil("Star2 lit", [&] { return lit("Star2"); });
    Frames(30);
    EXPECT_FALSE(lit("Star1"));
    EXPECT_TRUE(lit("Star2"));
    EXPECT_FALSE(lit("Star3"));
    EXPECT_TRUE(Screen()->IsPaused());
    // They are the level's best, and say so: "Best" shows beside them, on
    // their row, left of the first.
    EXPECT_EQ(TextOf(*window, "BestLabel"), "Best");
    vexo::lib3d::node::Node& best = window->GetNode("BestLabel");
    EXPECT_TRUE(best.is_visible());
    const vexo::math::Rect<float> label = best.get_global_bounds();
    const vexo::math::Rect<float> star = window->GetNode("Star2").get_global_bounds();
    EXPECT_LE(label.x + label.width, star.x);
    EXPECT_GT(label.y + label.height, star.y);
    EXPECT_LT(label.y, star.y + star.height);
    // The figures below are this game's, not the best: the one heading on
    // their row, left of them, says "Now".
    std::vector<std::string> headings;
    const float row = window->GetNode("Score").get_global_position().y;
    const float left = window->GetNode("Score").get_global_bounds().x;
    std::vector<vexo::lib3d::node::Node*> pending{window->GetDefaultRoot()};
    while (!pending.empty()) {
        vexo::lib3d::node::Node* node = pending.back();
        pending.pop_back();
        for (vexo::lib3d::node::Node* child : node->get_children())
            pending.push_back(child);
        auto* text = dynamic_cast<vexo::lib3d::node::Text*>(node);
        if (text && text->is_visible() && std::fabs(text->get_global_position().y - row) < 4 &&
            text->get_global_bounds().x + text->get_global_bounds().width <= left)
            headings.push_back(TextOf(*window, text->Name.Get().GetName().c_str()));
    }
    EXPECT_EQ(headings, std::vector<std::string>{"Now"});
}

TEST_F(ResultWindowsTest, APausedWindowsSecondChoiceIsIgnored)
{
    Start(2);
    Screen()->OnPauseButton();
    PauseWindow* window = WaitForWindow<PauseWindow>("PauseWindow");
    ASSERT_NE(window, nullptr);
    int hides = 0;
    Screen()->GetHud()->get_broadcast().subscribe(vexo::Atom("Hide"), [&hides] { ++hides; });
    Click(window->FindControl("Exit"));
    Click(window->FindControl("Restart"));
    Click(window->FindControl("Back"));
    EXPECT_EQ(hides, 1); // the level was left once
    EXPECT_EQ(window->GetPendingExit(), "Menu");
    EXPECT_FALSE(Screen()->IsLeaving());
    FramesUntil("an exit", [] { return !Exits().empty(); });
    Frames(2);
    EXPECT_EQ(Exits(), std::vector<std::string>{"Menu"});
}

TEST_F(ResultWindowsTest, SlidersStoreTheirSnappedValueAndOpeningKeepsTheStoredBytes)
{
    Start(2, [] {
        Profile::Instance().musicVolume = 12;
        Profile::Instance().soundVolume = 243;
    });
    Screen()->OnPauseButton();
    PauseWindow* window = WaitForWindow<PauseWindow>("PauseWindow");
    ASSERT_NE(window, nullptr);
    SoundManager& sound = SoundManager::Instance();
    EXPECT_EQ(Profile::Instance().musicVolume, 12);
    EXPECT_EQ(Profile::Instance().soundVolume, 243);
    EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.0f);
    EXPECT_FLOAT_EQ(sound.GetSoundVolume(), 1.0f);

    game::controls::ControlCollection& controls = *window->GetControlCollection();
    game::controls::Slider* music = controls.FindSlider(vexo::Atom("MusicSlider")).get();
    game::controls::Slider* effects = controls.FindSlider(vexo::Atom("SoundSlider")).get();
    ASSERT_NE(music, nullptr);
    ASSERT_NE(effects, nullptr);
    window->OnMusicSlider(music, 0.04f);
    EXPECT_EQ(Profile::Instance().musicVolume, 0);
    EXPECT_FLOAT_EQ(window->GetNode("MusicSliderHead").Position.Get().x, 0.0f);
    window->OnSoundSlider(effects, 0.96f);
    EXPECT_EQ(Profile::Instance().soundVolume, 255);
    EXPECT_FLOAT_EQ(sound.GetSoundVolume(), 1.0f);
    EXPECT_FLOAT_EQ(window->GetNode("SoundSliderHead").Position.Get().x, effects->GetNode()->GetBounds().width);

    // Moved while paused, the music keeps its volume but stays silent.
    window->OnMusicSlider(music, 0.8f);
    EXPECT_FLOAT_EQ(sound.GetMusicVolume(), 0.8f);
    EXPECT_FLOAT_EQ(sound.GetAudibleMusicVolume(), 0.0f);
}

// The win and loss banners as a player reads them once the result window
// has come: drawn, the banner's white letters stand in front of the window's
// veil, not grey under it.
class EndBannerTest : public gamescreentest::Stage {
protected:
    // The level ended (won, or lost for want of a move), its window shown
    // whole, one frame drawn with every picture loaded: how many pixels in
    // the banner's box read white.
    int WhiteBannerPixels(bool won)
    {
        Start(1);
        if (won)
            Screen()->GetLevel()->Win();
        else
            Screen()->GetLevel()->Lose(LossReason::NoMoveLeft);
        BaseWindow* window = won ? static_cast<BaseWindow*>(WaitForWindow<FinishWindow>("FinishWindow"))
                                 : static_cast<BaseWindow*>(WaitForWindow<LooseWindow>("LooseWindow"));
        if (!window)
            return -1;
        if (!FramesUntil("the window's show to end", [&] { return window->GetDefaultRoot()->Opacity.Get() >= 1.0f; }))
            return -1;
        vexo::lib3d::node::Node* label =
            Screen()->GetLevel()->GetDisplayNode()->find_child(vexo::Atom(won ? "WinLabel" : "LoseLabel"), true);
        if (!label || !label->Visibility.Get()) {
            ADD_FAILURE() << "the banner shows";
            return -1;
        }
        const vexo::math::Rect<float> box = label->get_global_bounds();
        const std::string path = (m_pictures.path() / "frame.ppm").string();
        bool drawn = false;
        if (!FramesUntil("a frame drawn with every picture loaded", [&] {
                if (game::IsPrecachePending())
                    return false;
                game->shot.presented = false;
                game->shot.path = path;
                game->DrawFrame();
                drawn = game->shot.presented && game->shot.error.empty() && game->shot.path.empty();
                return drawn;
            }))
            return -1;
        // The picture: a binary PPM of the 1024 x 768 client, top row first,
        // one design pixel each.
        std::ifstream in(path, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, depth = 0;
        in >> magic >> width >> height >> depth;
        in.get();
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (magic != "P6" || width != 1024 || height != 768 || bytes.size() < 1024u * 768u * 3u) {
            ADD_FAILURE() << "the frame's picture: " << magic << " " << width << " x " << height;
            return -1;
        }
        int white = 0;
        for (int y = static_cast<int>(box.y); y < static_cast<int>(box.y + box.height); ++y)
            for (int x = static_cast<int>(box.x); x < static_cast<int>(box.x + box.width); ++x) {
                if (x < 0 || x >= width || y < 0 || y >= height)
                    continue;
                const std::size_t at = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
                const auto channel = [&](int k) { return static_cast<unsigned char>(bytes[at + k]); };
                white += channel(0) >= 0xD8 && channel(1) >= 0xD8 && channel(2) >= 0xD8;
            }
        return white;
    }

private:
    vexo_test::TempFolder m_pictures;
};

TEST_F(EndBannerTest, TheWinBannerStandsInFrontOfTheFinishWindowsVeil)
{
    EXPECT_GT(WhiteBannerPixels(true), 150) << "white letters of the win banner";
}

TEST_F(EndBannerTest, TheLossBannerStandsInFrontOfTheLossWindowsVeil)
{
    EXPECT_GT(WhiteBannerPixels(false), 150) << "white letters of the loss banner";
}

} // namespace
