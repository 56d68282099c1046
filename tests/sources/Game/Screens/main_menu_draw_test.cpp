// The main menu's pictures as a player reads them (drawn under Xvfb on
// Mesa's software renderer through the design camera): a picture that looks
// like a button, a disc filled edge to edge, stands for a control of the
// menu, and a picture without a control does not look like one; and no
// picture without a control shows at all, as a player clicks whatever
// stands by the buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/data_package.h"
#include "tests/support/scene_painter.h"
#include "tests/support/tree_paths.h"
#include "vexo/lib3d/node/plane.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/resource/provider.h"

namespace {

std::unique_ptr<vexo::resource::ResourceProvider> MenuLookResources()
{
    return vexo::resource::PriorityProvider::Create(
        scene_painter::FolderResources(std::string(test_support::TestDataFolder()) + "/scenes/draw"),
        test_support::DataPackage());
}

// The nodes that the menu's controls file binds controls to.
std::set<std::string> MenuControlNodes()
{
    const std::string path = std::string(test_support::TestDataFolder()) + "/../../content/data/mainmenu/mainmenu.controls";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::set<std::string> nodes;
    const std::string all = text.str();
    const std::regex node("Node=\"([A-Za-z0-9_]+)\"");
    for (auto it = std::sregex_iterator(all.begin(), all.end(), node); it != std::sregex_iterator(); ++it)
        nodes.insert((*it)[1].str());
    return nodes;
}

TEST(MainMenuDraw, OnlyTheMenusControlsLookLikeButtons)
{
    const std::set<std::string> controls = MenuControlNodes();
    ASSERT_TRUE(controls.count("PlayButton")) << "the controls file read";
    scene_painter::ScenePainter painter(1024, 768, [] { return MenuLookResources(); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("window_backdrop.scene");
    vexo::lib3d::node::Node* menu = vexo::lib3d::node::CreateFromResource(
        vexo::Atom("Menu"), root.get(), vexo::filesystem::String("data/mainmenu/mainmenu.scene"));
    ASSERT_NE(menu, nullptr);
    // The menu's round pictures alone (its sky, texts and hidden parts
    // aside), drawn over white and over black: a pixel that a picture
    // covers shows the same over both.
    std::vector<vexo::lib3d::node::Sprite*> pictures;
    for (vexo::lib3d::node::Node* child : menu->get_children()) {
        auto* sprite = dynamic_cast<vexo::lib3d::node::Sprite*>(child);
        const bool round = sprite && sprite->Visibility.Get() && sprite->Name.Get().GetName() != "Background";
        if (round)
            pictures.push_back(sprite);
        else
            child->Visibility = false;
    }
    ASSERT_GE(pictures.size(), 9u);
    auto* backdrop = dynamic_cast<vexo::lib3d::node::Plane*>(root->find_child(vexo::Atom("Backdrop"), true));
    ASSERT_NE(backdrop, nullptr);
    const render_support::Pixels overWhite = painter.draw(*root);
    backdrop->set_material_color(vexo::Color(0, 0, 0, 1));
    const render_support::Pixels overBlack = painter.draw(*root);
    ASSERT_EQ(overWhite.width, 1024);

    for (vexo::lib3d::node::Sprite* picture : pictures) {
        const std::string name = picture->Name.Get().GetName();
        SCOPED_TRACE(name);
        // The share of the disc inside the picture's square (nine tenths of
        // its radius) that the picture covers: a button's disc is filled.
        const vexo::math::Rect<float> box = picture->get_global_bounds();
        const float cx = box.x + box.width / 2, cy = box.y + box.height / 2;
        const float radius = 0.9f * std::min(box.width, box.height) / 2;
        int covered = 0, all = 0;
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y)
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius)
                    continue;
                ++all;
                const std::uint32_t a = render_support::Rgb(overWhite.AtUp(x, y));
                const std::uint32_t b = render_support::Rgb(overBlack.AtUp(x, y));
                int most = 0;
                for (int shift : {16, 8, 0})
                    most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                                   static_cast<int>((b >> shift) & 0xFF)));
                covered += most < 24;
            }
        ASSERT_GT(all, 0);
        const double share = static_cast<double>(covered) / all;
        if (controls.count(name))
            EXPECT_GE(share, 0.85) << "a control that does not look like a button";
        else
            EXPECT_LT(share, 0.7) << "looks like a button, a disc " << share * 100
                                  << " % filled, but the menu has no control on it";
    }
}

// A picture by the buttons that answers no click is not shown: hiding each
// picture of the menu that no control stands on (the sky aside) changes no
// pixel of the menu as drawn.
TEST(MainMenuDraw, NoPictureWithoutAControlShows)
{
    const std::set<std::string> controls = MenuControlNodes();
    ASSERT_TRUE(controls.count("PlayButton")) << "the controls file read";
    scene_painter::ScenePainter painter(512, 384, [] { return MenuLookResources(); });
    ASSERT_EQ(painter.error(), "");
    std::unique_ptr<vexo::lib3d::node::Root> root = painter.read("window_backdrop.scene");
    vexo::lib3d::node::Node* menu = vexo::lib3d::node::CreateFromResource(
        vexo::Atom("Menu"), root.get(), vexo::filesystem::String("data/mainmenu/mainmenu.scene"));
    ASSERT_NE(menu, nullptr);
    std::vector<vexo::lib3d::node::Sprite*> others;
    for (vexo::lib3d::node::Node* child : menu->get_children()) {
        auto* sprite = dynamic_cast<vexo::lib3d::node::Sprite*>(child);
        const std::string name = child->Name.Get().GetName();
        if (sprite && name != "Background" && !controls.count(name))
            others.push_back(sprite);
    }
    ASSERT_GE(others.size(), 2u) << "the rows' emblems are in the scene";
    const render_support::Pixels asLaid = painter.draw(*root);
    for (vexo::lib3d::node::Sprite* sprite : others)
        sprite->Visibility = false;
    const render_support::Pixels without = painter.draw(*root);
    ASSERT_EQ(asLaid.width, without.width);
    for (vexo::lib3d::node::Sprite* sprite : others) {
        const std::string name = sprite->Name.Get().GetName();
        // Where it would stand, in the picture's pixels (y up).
        const vexo::math::Rect<float> box = sprite->get_global_bounds();
        const float sx = asLaid.width / 1024.0f, sy = asLaid.height / 768.0f;
        int changed = 0;
        for (int y = std::max(0, static_cast<int>(box.y * sy));
             y < std::min(asLaid.height, static_cast<int>((box.y + box.height) * sy) + 1); ++y)
            for (int x = std::max(0, static_cast<int>(box.x * sx));
                 x < std::min(asLaid.width, static_cast<int>((box.x + box.width) * sx) + 1); ++x)
                changed += render_support::Rgb(asLaid.AtUp(x, y)) != render_support::Rgb(without.AtUp(x, y));
        EXPECT_EQ(changed, 0) << "\"" << name << "\" shows (" << changed
                              << " pixels) but the menu has no control on it";
    }
}

} // namespace
