// A level on the game screen's scenes drawn in each environment (under Xvfb
// on Mesa's software renderer), with a fixed seed and fixed frame times: the
// background picture, particles, clouds and water of its decorations, and
// the heads-up display in the middle of a count-up, a score pop, a combo
// label, the time label's ramp and the monsters bar's change after a
// collect. Compared with golden pictures (tests/data/sources/hud_*.ppm).
// And what a player sees of the pops and labels: where they stand and that
// they stay whole within the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/GameField.h"
#include "sources/Game/Hud/GUIController.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Level/LevelServices.h"
#include "sources/Game/Level/LinksRenderer.h"
#include "sources/Game/Level/Shape.h"
#include "tests/support/data_package.h"
#include "tests/support/level_site.h"
#include "tests/support/scene_painter.h"
#include "tests/support/wait.h"
#include "vexo/animate/soul.h"
#include "vexo/animation/animation_manager.h"
#include "vexo/lib3d/hard/directx8/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/random.h"
#include "vexo/resource/provider.h"
#include "vexo/text/dictionary.h"
#include "vexo/time.h"
#include "vexo/wow_ptr.h"

namespace {

using Rect = vexo::math::Rect<float>;
using Vector2 = vexo::math::Vector2<float>;
using vexo::lib3d::node::Node;

constexpr float kStep = 1.0f / 30;

std::unique_ptr<vexo::resource::ResourceProvider> Package()
{
    return test_support::DataPackage();
}

// Twelve candies and a monster on the floor of a level of that environment,
// star time 10 s, three monsters to collect; with `top`, a second row of
// twelve candies under the field's top, so that the field camera shows the
// whole field.
std::string LevelText(const std::string& environment, bool top = false)
{
    std::string items;
    if (top)
        for (int i = 0; i < 12; ++i)
            items += "<Item Name=\"t" + std::to_string(i) + "\"><Position><X>" + std::to_string(120 + 60 * i) +
                     "</X><Y>40</Y></Position><asset_name>level/items/candy/Normal/" + std::to_string(i % 5) +
                     "</asset_name><CustomProperties/></Item>";
    for (int i = 0; i < 12; ++i)
        items += "<Item Name=\"c" + std::to_string(i) + "\"><Position><X>" + std::to_string(120 + 60 * i) +
                 "</X><Y>680</Y></Position><asset_name>level/items/candy/Normal/" + std::to_string(i % 5) +
                 "</asset_name><CustomProperties/></Item>";
    items += "<Item Name=\"m\"><Position><X>480</X><Y>600</Y></Position><asset_name>level/items/candy/Starred/1"
             "</asset_name><CustomProperties/></Item>";
    return "<Level><Layers><Layer Name=\"Boundaries\"><Items><Item Name=\"BoundariesRectangle\"><Position><X>0</X>"
           "<Y>0</Y></Position><Width>960</Width><Height>720</Height></Item></Items></Layer><Layer "
           "Name=\"Shapes\"><Items>" +
           items +
           "</Items></Layer></Layers><CustomProperties><Property Name=\"starTime\"><string>10</string></Property>"
           "<Property Name=\"starCountGoal\"><string>3</string></Property><Property Name=\"levelType\"><string>" +
           environment + "</string></Property></CustomProperties></Level>";
}

// The phrase the display asks for, as the game's strings give it.
class Phrases : public vexo::text::Dictionary {
public:
    const std::wstring& GetText(const vexo::Atom&, const vexo::Atom&, const vexo::Atom& phrase) override
    {
        return phrase == vexo::Atom("combo") ? m_combo : vexo::text::GetNotFoundText();
    }
    const std::wstring& GetTextOrEmpty(const vexo::Atom& chapter, const vexo::Atom& section,
                                       const vexo::Atom& phrase) override
    {
        return GetText(chapter, section, phrase);
    }
    const std::vector<std::string>& Keys() override { return m_keys; }

private:
    std::wstring m_combo = L"Combo";
    std::vector<std::string> m_keys{"combo"};
};

class Play {
public:
    explicit Play(const std::string& environment, bool top = false) : site(1024, 768)
    {
        // The game's renderers, as its start registers them once per
        // process: the links between the candies are drawn.
        LinksRenderer::Register();
        vexo::text::SetDictionary(&phrases);
        LevelServices::Install(&quiet);
        vexo::SeedRand(3);
        site.LoadGameScreen();
        const std::string text = LevelText(environment, top);
        level = leveltest::PlaceLevel(text, site);
        level->Start();
    }
    ~Play()
    {
        level.reset();
        LevelServices::Install(nullptr);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            vexo::animation::AnimationManager::Instance().Update(kStep);
            level->Update(kStep);
            vexo::animate::Soul::Creator::Update(kStep);
        }
    }
    // The three layers by their cameras, as the game screen draws them,
    // until every picture is loaded and one more frame has drawn with all
    // of them (a renderer that met a picture still loading in a frame draws
    // it from the next).
    render_support::Pixels Draw(render_support::Hardware& hardware)
    {
        bool loaded = false;
        const struct {
            const char* layer;
            const char* camera;
        } passes[] = {{"Background", "Default"}, {"GameField", "GameFieldCamera"}, {"Default", "Default"}};
        render_support::Pixels pixels;
        bool done = false;
        const ::testing::AssertionResult drawn = vexo_test::WaitFor(
            "a frame drawn with every picture loaded", [&done] { return done; }, [&] {
                vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
                const bool pending = vexo::lib3d::material::has_pending_precache();
                if (pending) // the background loader's turn
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (!hardware.start_frame())
                    return;
                vexo::lib3d::hard::RenderList lists[3];
                for (std::size_t i = 0; i < 3; ++i) {
                    lists[i].clear();
                    lists[i].clear_flag = i == 0;
                    lists[i].clear_color = vexo::Color(0, 0, 0, 1);
                    site.GetCamera(passes[i].camera)->render(&hardware, lists[i], site.Layer(passes[i].layer));
                }
                for (auto& list : lists)
                    hardware.render(list, &hardware);
                pixels = render_support::ReadBackBuffer(hardware);
                hardware.end_frame();
                done = !pending && loaded;
                loaded = !pending;
            });
        EXPECT_TRUE(drawn);
        return pixels;
    }

    Phrases phrases;
    leveltest::QuietServices quiet;
    leveltest::LevelSite site;
    std::unique_ptr<Level> level;
};

TEST(HudDraw, ALevelInEachEnvironmentWithTheDisplayAtWork)
{
    for (const char* environment : {"Day", "Night", "Underwater", "Air"}) {
        SCOPED_TRACE(environment);
        scene_painter::ScenePainter painter(256, 192, Package);
        ASSERT_EQ(painter.error(), "");
        Play play(environment);
        Level& level = *play.level;
        GUIController& hud = *HudOf(level);
        // 5.5 s into a 10 s star time: the label is yellow turning red.
        hud.StartTime();
        play.Frames(165);
        level.AddScore(1234);
        std::vector<Shape*> group;
        Monster* monster = nullptr;
        for (const auto& shape : level.GetShapes()) {
            if (auto* m = dynamic_cast<Monster*>(shape.get()))
                monster = m;
            else if (group.size() < 3)
                group.push_back(shape.get());
        }
        ASSERT_NE(monster, nullptr);
        hud.ShowScorePop(group, 150);
        // The action was a tap on the group's middle candy (a physics position).
        hud.ShowCombo(group[1]->GetPosition(), 3);
        level.FlyCollectedMonster(*monster);
        play.Frames(6);
        const render_support::Pixels pixels = play.Draw(*painter.hardware());
        ASSERT_EQ(pixels.width, 256);
        EXPECT_EQ(render_support::CompareGolden(pixels, std::string("../sources/hud_") + environment, 8), "");
    }
}

// The hue of a colour in degrees (0 .. 360), or -1 for a grey or dark one.
float HudHue(std::uint32_t rgb)
{
    const float r = ((rgb >> 16) & 0xFF) / 255.0f, g = ((rgb >> 8) & 0xFF) / 255.0f, b = (rgb & 0xFF) / 255.0f;
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    if (high < 0.3f || high - low < 0.35f * high)
        return -1;
    float h = high == r ? (g - b) / (high - low) : (high == g ? 2 + (b - r) / (high - low) : 4 + (r - g) / (high - low));
    h *= 60;
    return h < 0 ? h + 360 : h;
}

// The monsters bar's icon stands for the level's goal, which counts monsters
// of any colour: drawn, it shows the candies' colours, not one of them.
TEST(HudDraw, TheMonstersBarIconShowsTheCandiesColours)
{
    scene_painter::ScenePainter painter(1024, 768, Package);
    ASSERT_EQ(painter.error(), "");
    Play play("Day");
    play.Frames(30);
    Node* icon = play.level->GetDisplayNode()->find_child(vexo::Atom("Monster"), true);
    ASSERT_NE(icon, nullptr);
    // The icon's own pixels: those that change when it is hidden (the
    // design's pixels are the window's).
    const render_support::Pixels shown = play.Draw(*painter.hardware());
    icon->Visibility = false;
    const render_support::Pixels hidden = play.Draw(*painter.hardware());
    ASSERT_EQ(shown.width, 1024);
    // The candies' hues: red, orange, yellow, blue, purple.
    const struct {
        const char* name;
        float hue;
    } colours[] = {{"red", 357}, {"orange", 29}, {"yellow", 50}, {"blue", 208}, {"purple", 278}};
    std::map<std::string, int> seen;
    int own = 0;
    for (std::size_t i = 0; i < shown.values.size(); ++i) {
        if (render_support::Rgb(shown.values[i]) == render_support::Rgb(hidden.values[i]))
            continue;
        ++own;
        const float hue = HudHue(render_support::Rgb(shown.values[i]));
        if (hue < 0)
            continue;
        for (const auto& c : colours) {
            const float d = std::fabs(hue - c.hue);
            if (std::min(d, 360 - d) < 8)
                ++seen[c.name];
        }
    }
    ASSERT_GT(own, 200) << "the icon is drawn";
    int colourful = 0;
    std::string counts;
    for (const auto& c : colours) {
        counts += std::string(" ") + c.name + " " + std::to_string(seen[c.name]);
        colourful += seen[c.name] * 20 >= own;
    }
    EXPECT_GE(colourful, 4) << "of the icon's " << own << " pixels, each candy colour's:" << counts;
}

// Score pops and combo labels as a player sees them: every frame of their
// lives, their boxes on the display layer never meet while both show; the
// pop of an action, the several pops of a lightning strike, and the pop of
// the next action coming where a combo label still shows.
TEST(HudDraw, ComboLabelsAndScorePopsNeverCoverEachOther)
{
    // One step of a case: a pop over three candies of a row (from its
    // candy `first` on) or a combo label over a candy (plus an offset),
    // `frames` frames after the step before.
    struct Step {
        int frames;
        bool combo;
        int first;         // the row's candy the group or the touch starts at
        Vector2 offset;    // the touch point's, from that candy (field pixels)
        std::int32_t value; // points, or the combo count
    };
    struct Case {
        const char* what;
        bool top; // the row under the field's top, else on its floor
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"tapped at the group's middle", false, {{0, false, 0, {}, 450}, {0, true, 1, {}, 4}}},
        {"tapped below it", false, {{0, false, 0, {}, 450}, {0, true, 1, {10, -30}, 4}}},
        {"tapped above it", false, {{0, false, 0, {}, 150}, {0, true, 1, {-10, 30}, 2}}},
        {"a large score", false, {{0, false, 0, {}, 2200}, {0, true, 1, {}, 4}}},
        {"under the field's top", true, {{0, false, 0, {}, 450}, {0, true, 1, {}, 4}}},
        {"a large score under the field's top", true, {{0, false, 0, {}, 2200}, {0, true, 1, {20, -10}, 3}}},
        {"a lightning strike's pops", false,
         {{0, false, 0, {}, 25}, {0, false, 2, {}, 25}, {0, false, 4, {}, 450}, {0, true, 3, {}, 2}}},
        {"the next action's pop", false, {{0, false, 0, {}, 450}, {0, true, 1, {}, 4}, {15, false, 1, {}, 250}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_painter::ScenePainter painter(256, 192, Package);
        ASSERT_EQ(painter.error(), "");
        Play play("Day", true);
        Level& level = *play.level;
        GUIController& hud = *HudOf(level);
        play.Frames(30);
        // The candies of the row under the field's top (the level's first
        // shapes) or of the floor's, in order.
        std::vector<Shape*> row;
        for (const auto& shape : level.GetShapes())
            if (!dynamic_cast<Monster*>(shape.get()) && (shape->GetPosition().y > 360) == c.top)
                row.push_back(shape.get());
        ASSERT_GE(row.size(), 7u);
        Node* hudNode = level.GetDisplayNode()->find_child(vexo::Atom("HUD"), true);
        ASSERT_NE(hudNode, nullptr);
        std::vector<vexo::WowPtr<Node>> pops;
        std::vector<vexo::WowPtr<Node>> combos;
        int together = 0;
        const auto check = [&](int frame) {
            for (auto& pop : pops)
                for (auto& combo : combos) {
                    // The copies' own showing (the display's own fade-in is
                    // the game screen's).
                    if (!pop.get() || !combo.get() || !pop->Visibility.Get() || !combo->Visibility.Get() ||
                        pop->Opacity.Get() <= 0 || combo->Opacity.Get() <= 0)
                        continue;
                    ++together;
                    const Rect a = pop->get_global_bounds();
                    const Rect b = combo->get_global_bounds();
                    const float x = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
                    const float y = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
                    EXPECT_FALSE(x > 0 && y > 0) << "frame " << frame << ": a pop (" << a.x << ", " << a.y << ", "
                                                 << a.width << " x " << a.height << ") and a combo label (" << b.x
                                                 << ", " << b.y << ", " << b.width << " x " << b.height
                                                 << ") overlap";
                }
        };
        int frame = 0;
        for (const Step& step : c.steps) {
            for (int i = 0; i < step.frames; ++i, ++frame) {
                check(frame);
                play.Frames(1);
            }
            if (step.combo) {
                const Vector2 at = row[static_cast<std::size_t>(step.first)]->GetPosition();
                hud.ShowCombo({at.x + step.offset.x, at.y + step.offset.y}, step.value);
                combos.emplace_back(hudNode->get_children().back());
            } else {
                const std::vector<Shape*> group(row.begin() + step.first, row.begin() + step.first + 3);
                hud.ShowScorePop(group, step.value);
                pops.emplace_back(hudNode->get_children().back());
            }
        }
        for (int i = 0; i < 60; ++i, ++frame) {
            check(frame);
            play.Frames(1);
        }
        EXPECT_GT(together, 20);
    }
}

// A score pop stays whole within the field as a player sees it, however many
// points it shows and wherever its group lay: every frame of its life its
// box lies inside the field's part of the display (never over the heads-up
// display's band, past a wall or cut at the picture's edge), it grows to
// kPopMaxGrowScale at most, and the pixels it changes lie inside the field.
TEST(HudDraw, ScorePopsStayWholeWithinTheField)
{
    const struct {
        const char* what;
        Vector2 at; // the group's place in the field, as a fraction of its width and height
        std::int32_t points;
    } cases[] = {
        {"a combo's score at the right wall", {0.995f, 0.4f}, 4600},
        {"a combo's score at the left wall", {0.005f, 0.4f}, 4600},
        {"a large score under the field's top", {0.5f, 0.99f}, 2200},
        {"a large score on the floor", {0.5f, 0.01f}, 2200},
        {"a few hundred points mid-field", {0.5f, 0.5f}, 675},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_painter::ScenePainter painter(512, 384, Package);
        ASSERT_EQ(painter.error(), "");
        Play play("Day", true);
        Level& level = *play.level;
        GUIController& hud = *HudOf(level);
        play.Frames(30);
        // The field on the display layer, as the display's own copies see it:
        // its walls through the field camera, below the heads-up display's band.
        const Rect field = level.GetSettings().fieldRect;
        const Vector2 low = level.GetField()->FieldToScreen({field.x, field.y});
        const Vector2 high = level.GetField()->FieldToScreen({field.x + field.width, field.y + field.height});
        const float left = std::max(0.0f, low.x), right = std::min(1024.0f, high.x);
        const float bottom = std::max(0.0f, low.y), top = std::min(720.0f, high.y);
        ASSERT_LT(left, right);
        ASSERT_LT(bottom, top);

        Shape* candy = level.GetShapes().front().get();
        candy->SetPosition({field.x + field.width * c.at.x, field.y + field.height * c.at.y});
        Node* hudNode = level.GetDisplayNode()->find_child(vexo::Atom("HUD"), true);
        ASSERT_NE(hudNode, nullptr);
        hud.ShowScorePop({candy}, c.points);
        vexo::WowPtr<Node> pop(hudNode->get_children().back());
        ASSERT_EQ(pop->Name.Get(), vexo::Atom("added_score"));
        float largest = 0.0f;
        int frames = 0;
        for (; pop.get() && pop->Visibility.Get() && frames < 120; ++frames) {
            const Rect box = pop->get_global_bounds();
            EXPECT_TRUE(box.x >= left - 0.5f && box.x + box.width <= right + 0.5f && box.y >= bottom - 0.5f &&
                        box.y + box.height <= top + 0.5f)
                << "frame " << frames << ": the pop (" << box.x << ", " << box.y << ", " << box.width << " x "
                << box.height << ") leaves the field (" << left << ".." << right << ", " << bottom << ".." << top
                << ")";
            largest = std::max(largest, pop->Scale.Get().x);
            // Near the end of its growth, still showing: the pixels it
            // changes (drawn with it and without it) lie in the field.
            if (frames == 28) {
                const render_support::Pixels with = play.Draw(*painter.hardware());
                pop->Visibility = false;
                const render_support::Pixels without = play.Draw(*painter.hardware());
                pop->Visibility = true;
                ASSERT_EQ(with.width, 512);
                int changed = 0, outside = 0;
                for (int y = 0; y < with.height; ++y)
                    for (int x = 0; x < with.width; ++x) {
                        if (render_support::Rgb(with.At(x, y)) == render_support::Rgb(without.At(x, y)))
                            continue;
                        ++changed;
                        // The pixel's centre on the display layer (y up).
                        const float dx = (x + 0.5f) * 1024.0f / with.width;
                        const float dy = 768.0f - (y + 0.5f) * 768.0f / with.height;
                        const float margin = 1024.0f / with.width;
                        if (dx < left - margin || dx > right + margin || dy < bottom - margin || dy > top + margin ||
                            x == 0 || x == with.width - 1)
                            ++outside;
                    }
                EXPECT_GT(changed, 20) << "the pop is drawn";
                EXPECT_EQ(outside, 0) << "of the pop's " << changed << " pixels";
            }
            play.Frames(1);
        }
        EXPECT_GT(frames, 28) << "the pop showed";
        EXPECT_LE(largest, GUIController::kPopMaxGrowScale + 1e-4f);
        EXPECT_GT(largest, 1.5f) << "a large score still grows";
    }
}

// A combo label and the end's monster bonus stay whole within the field as a
// score pop does: at a wall, every frame of their "Combo" animation (its rise
// and its spring) their boxes lie between the field's walls, not cut by the
// picture's border.
TEST(HudDraw, CombosAndBonusesStayWithinTheFieldsWalls)
{
    const struct {
        const char* what;
        float across; // the touch point's place across the field, a fraction of its width
        std::int32_t combo;
    } cases[] = {
        {"a combo at the left wall", 0.0f, 2},
        {"a combo at the right wall", 1.0f, 2},
        {"a large combo at the left wall", 0.01f, 12},
        {"the end's bonus at the left wall", 0.0f, 0},
        {"the end's bonus at the right wall", 1.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        scene_painter::ScenePainter painter(256, 192, Package);
        ASSERT_EQ(painter.error(), "");
        Play play("Day", true);
        Level& level = *play.level;
        GUIController& hud = *HudOf(level);
        play.Frames(30);
        const Rect field = level.GetSettings().fieldRect;
        const Vector2 low = level.GetField()->FieldToScreen({field.x, field.y});
        const Vector2 high = level.GetField()->FieldToScreen({field.x + field.width, field.y + field.height});
        const float left = std::max(0.0f, low.x), right = std::min(1024.0f, high.x);
        ASSERT_LT(left, right);
        const Vector2 at{field.x + field.width * c.across, field.y + field.height * 0.5f};
        Node* hudNode = level.GetDisplayNode()->find_child(vexo::Atom("HUD"), true);
        ASSERT_NE(hudNode, nullptr);
        Node* label = nullptr;
        if (c.combo > 0) {
            hud.ShowCombo(at, c.combo);
            label = hudNode->get_children().back();
        } else {
            // As the end sequence shows a remaining monster's bonus.
            auto* bonus = dynamic_cast<vexo::lib3d::node::Text*>(hudNode->find_child(vexo::Atom("BonusLabel"), true));
            ASSERT_NE(bonus, nullptr);
            auto* copy = static_cast<vexo::lib3d::node::Text*>(bonus->duplicate_in_parent());
            copy->Visibility = true;
            const Vector2 shown = level.GetField()->FieldToScreen(at);
            copy->set_global_position3d({shown.x, shown.y, 1.0f});
            copy->set_text(copy->get_text() + L"200", false);
            hud.PlaceCaption(*copy);
            copy->get_broadcast().broadcast(vexo::Atom("Combo"), true);
            label = copy;
        }
        vexo::WowPtr<Node> shown(label);
        int frames = 0;
        for (; shown.get() && shown->Visibility.Get() && frames < 180; ++frames) {
            const Rect box = shown->get_global_bounds();
            EXPECT_TRUE(box.x >= left - 0.5f && box.x + box.width <= right + 0.5f)
                << "frame " << frames << ": the label (" << box.x << " .. " << box.x + box.width
                << ") leaves the field (" << left << " .. " << right << ")";
            play.Frames(1);
        }
        EXPECT_GT(frames, 10) << "the label showed";
    }
}

// The level time as a player reads it: however the label pulses as the star
// time comes near (its largest pulse), and as it flashes when the star time
// passes, the digits drawn stay inside their box ("TimeBack"): each pixel the
// label changes (drawn with it and without it) lies within the box's.
TEST(HudDraw, TheTimeDigitsStayInsideTheirBox)
{
    scene_painter::ScenePainter painter(1024, 768, Package);
    ASSERT_EQ(painter.error(), "");
    Play play("Day");
    Level& level = *play.level;
    GUIController& hud = *HudOf(level);
    Node* label = level.GetDisplayNode()->find_child(vexo::Atom("TimeLabel"), true);
    Node* back = level.GetDisplayNode()->find_child(vexo::Atom("TimeBack"), true);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(back, nullptr);
    const Rect box = back->get_global_bounds();
    hud.StartTime();
    // 8.5 s into the 10 s star time: the pulse nearly at its largest.
    play.Frames(255);
    int drawn = 0, checked = 0;
    float largest = 0.0f;
    // Every fourth frame up to 11 s: two pulses and the flash at 10 s.
    for (int frame = 0; frame <= 75; frame += 4) {
        SCOPED_TRACE("frame " + std::to_string(255 + frame));
        largest = std::max(largest, label->Scale.Get().x);
        const render_support::Pixels with = play.Draw(*painter.hardware());
        label->Visibility = false;
        const render_support::Pixels without = play.Draw(*painter.hardware());
        label->Visibility = true;
        ASSERT_EQ(with.width, 1024);
        int outside = 0, mine = 0;
        for (int y = 0; y < with.height; ++y)
            for (int x = 0; x < with.width; ++x) {
                if (render_support::Rgb(with.AtUp(x, y)) == render_support::Rgb(without.AtUp(x, y)))
                    continue;
                ++mine;
                outside += x + 0.5f < box.x || x + 0.5f > box.x + box.width || y + 0.5f < box.y ||
                           y + 0.5f > box.y + box.height;
            }
        drawn += mine > 0;
        ++checked;
        EXPECT_EQ(outside, 0) << "of the " << mine << " pixels of the time (scale " << label->Scale.Get().x
                              << "), outside its box " << box.width << " x " << box.height;
        play.Frames(4);
    }
    EXPECT_EQ(drawn, checked) << "the time is drawn";
    EXPECT_GT(largest, 1.3f) << "the pulse and the flash were seen";
}

} // namespace
