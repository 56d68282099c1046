#pragma once
// The scene service over the sprite fixtures (tests/data/scenes/draw, whose
// sprites/ folder holds the pictures, atlases and nine-patch definitions),
// with files a test adds in memory tried first, and one operational memory
// hardware that keeps textures: for the tests of sprite nodes that look at
// buffers, models and materials instead of pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/scene_painter.h"
#include "tests/support/texture_test_support.h"
#include "tests/support/tree_paths.h"
#include "tests/support/wait.h"
#include "tests/support/xml_test_support.h"
#include "vexo/lib3d/creator.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/material/precache.h"
#include "vexo/lib3d/node/render_walk.h"
#include "vexo/time.h"

namespace sprite_test {

inline std::string SpriteData()
{
    return std::string(test_support::TestDataFolder()) + "/scenes/draw";
}

class SpriteTest : public testing::Test {
protected:
    struct Services : public virtual vexo::lib3d::Creator {
        explicit Services(vexo::resource::ResourceProvider& memory)
            : vexo::resource::Manager::Creator([&memory] {
                  auto resources = std::make_unique<vexo::resource::PriorityProvider>();
                  resources->AddUnowned(memory);
                  resources->Add(scene_painter::FolderResources(SpriteData()));
                  return resources;
              })
        {}
    };

    void SetUp() override { vexo::lib3d::hard::Manager::add_hardware(&hardware); }
    void TearDown() override { vexo::lib3d::hard::Manager::remove_hardware(&hardware); }

    // One frame's render walk from the node into a fresh list (not flushed).
    vexo::lib3d::hard::RenderList& walk(vexo::lib3d::node::Node& node)
    {
        list = std::make_unique<vexo::lib3d::hard::RenderList>();
        list->clear();
        vexo::lib3d::node::render_subtree(&hardware, *list, node);
        return *list;
    }

    // Precache steps until nothing waits to be loaded.
    void precache_all()
    {
        ASSERT_TRUE(vexo_test::WaitFor(
            "the pictures to precache", [] { return !vexo::lib3d::material::has_pending_precache(); }, [] {
                vexo::lib3d::material::precache_step(vexo::GetTicks(), 0.05);
                if (vexo::lib3d::material::has_pending_precache())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }));
    }

    // Scene text and other files by exact name, before the fixture folder.
    xmltest::MemoryProvider memory;
    Services services{memory};
    texture_test::TextureHardware hardware;
    std::unique_ptr<vexo::lib3d::hard::RenderList> list;
};

} // namespace sprite_test
