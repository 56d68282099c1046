#pragma once
// A rendering hardware whose textures live in memory (levels the device
// "skips" included), a picture loader over made-up frames, and the services
// the texture code needs.
#include "tests/support/temp_folder.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/memory_hardware.h"
#include "tests/support/tree_paths.h"
#include "tests/support/wait.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/simple_texture.h"
#include "vexo/pictureformat/loader.h"
#include "vexo/resource/active.h"
#include "vexo/xml/stream.h"

namespace texture_test {

using Bytes = std::vector<std::uint8_t>;
namespace pf = vexo::pictureformat;

// Power-of-two storage; like the Direct3D texture, a picture larger than the
// size limit is stored from level `skipped` on and the earlier levels lock as null.
class MemTexture : public vexo::lib3d::hard::Texture {
public:
    MemTexture(int requestedLevels, pf::Format format, int width, int height, int skipped)
        : Texture(requestedLevels, format, width, height), requested(requestedLevels), skipped(skipped)
    {
        set_level_count(skipped + 1);
        for (int l = 0; l <= skipped; ++l) {
            Level level;
            if (l == skipped) {
                level.width = std::max(1, get_storage_width() >> l);
                level.height = std::max(1, get_storage_height() >> l);
                // A pitch wider than the row catches writers that ignore it.
                level.pitch = level.width * pf::BytesPerPixel(format) + 8;
                level.bytes.assign(std::size_t(level.pitch) * level.height, 0xCD);
            }
            levels.push_back(level);
        }
    }

    bool is_loaded() override { return loaded; }
    bool bind(vexo::lib3d::hard::Shader*, int, bool, bool) override { return true; }
    void* lock(int level, int& pitch) override
    {
        ++locks;
        if (level < skipped || level >= int(levels.size()))
            return nullptr;
        pitch = levels[level].pitch;
        return levels[level].bytes.data();
    }
    void unlock(int) override
    {
        loaded = true;
        vexo::lib3d::hard::bump_texture_generation();
    }
    void load(const void*, std::size_t, int) override {}
    void load_region(const void*, int, int, int, int, int) override {}
    void clear(int) override {}
    void clear_region(int, int, int, int, int) override {}

    // Pixel x of row y (rows as written: bottom row of the picture first).
    Bytes Pixel(int level, int x, int y) const
    {
        const int bpp = pf::BytesPerPixel(get_picture_format());
        const Level& l = levels[level];
        const auto* p = l.bytes.data() + std::size_t(y) * l.pitch + std::size_t(x) * bpp;
        return Bytes(p, p + bpp);
    }

    struct Level {
        int width = 0;
        int height = 0;
        int pitch = 0;
        Bytes bytes;
    };
    int requested;
    int skipped;
    bool loaded = false;
    int locks = 0;
    std::vector<Level> levels;
};

// Stores colour pictures as BGRA and alpha pictures as A8.
class TextureHardware : public memory_hardware::MemoryHardware {
public:
    std::unique_ptr<vexo::lib3d::hard::Texture> create_texture(int levels, pf::Format format, int width,
                                                                int height) override
    {
        ++created;
        const pf::Format stored = format == pf::A8 ? pf::A8 : pf::BGRA;
        auto texture = std::make_unique<MemTexture>(levels, stored, width, height, skip);
        last = texture.get();
        requested_levels.push_back(levels);
        return texture;
    }
    vexo::lib3d::hard::TextureBase* find_render_target(const vexo::Atom& name) override
    {
        return name == vexo::Atom("shown") ? &named_target : nullptr;
    }
    vexo::lib3d::hard::TextureBase* get_render_target_texture(vexo::lib3d::hard::RenderTarget* target) override
    {
        return target == given_target ? &given_target_texture : nullptr;
    }

    int skip = 0;
    int created = 0;
    MemTexture* last = nullptr;
    std::vector<int> requested_levels;
    memory_hardware::MemoryTexture named_target;
    memory_hardware::MemoryTexture given_target_texture;
    vexo::lib3d::hard::RenderTarget* given_target = reinterpret_cast<vexo::lib3d::hard::RenderTarget*>(0x10);
};

// Frames of given sizes; frame f's pixels are all (f * 40 + 10, f * 40 + 20,
// f * 40 + 30, 255) in BGRA, or `pixels` (BGRA, delivery order) for frame 0
// when given.
class FakeDecompressor : public pf::Decompressor {
public:
    std::vector<std::pair<int, int>> sizes;
    Bytes pixels;
    int width(int f) const override { return f < int(sizes.size()) ? sizes[f].first : 0; }
    int height(int f) const override { return f < int(sizes.size()) ? sizes[f].second : 0; }
    pf::Format format() const override { return pf::BGRA; }
    int frame_count() const override { return int(sizes.size()); }
    void reset(pf::Format format, int frame) override
    {
        target_ = format;
        frame_ = frame;
        row_ = 0;
    }
    void unpack_row(std::uint8_t* destination) override
    {
        const int w = width(frame_);
        Bytes row(std::size_t(w) * 4);
        for (int x = 0; x < w; ++x) {
            if (frame_ == 0 && !pixels.empty()) {
                std::memcpy(&row[std::size_t(x) * 4], &pixels[(std::size_t(row_) * w + x) * 4], 4);
            } else {
                const std::uint8_t v = std::uint8_t(frame_ * 40);
                row[std::size_t(x) * 4 + 0] = std::uint8_t(v + 10);
                row[std::size_t(x) * 4 + 1] = std::uint8_t(v + 20);
                row[std::size_t(x) * 4 + 2] = std::uint8_t(v + 30);
                row[std::size_t(x) * 4 + 3] = 255;
            }
        }
        pf::ConvertRow(pf::BGRA, target_, row.data(), destination, w);
        ++row_;
    }
    void skip_rows(int count) override { row_ += count; }

private:
    pf::Format target_ = pf::BGRA;
    int frame_ = 0;
    int row_ = 0;
};

class FakeLoader : public pf::Loader {
public:
    explicit FakeLoader(std::vector<std::pair<int, int>> sizes, Bytes pixels = {})
    {
        auto d = std::make_unique<FakeDecompressor>();
        d->sizes = std::move(sizes);
        d->pixels = std::move(pixels);
        m_colour = std::move(d);
    }
    bool is_ready() override { return true; }
    void wait() override {}
};

// Polls until the representation's candidate files are read.
inline void WaitFilesReady(vexo::lib3d::material::TextureSimpleRep& rep)
{
    ASSERT_TRUE(vexo_test::WaitFor("the picture's files to be read", [&rep] { return rep.files_ready(); }));
}

inline std::string AtlasData() { return std::string(test_support::TestDataFolder()) + "/atlas"; }

// Resources with the background loader, XML, the rendering manager with one
// operational memory hardware, and a fresh folder for files made by a test.
class TextureTest : public testing::Test {
protected:
    void SetUp() override
    {
        vexo::filesystem::GetMacroTable().Set("%atlas_data%", AtlasData());
        dir_ = vexo_test::UniqueTempPath("vexo_textures_" +
                                          std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        vexo::lib3d::hard::Manager::add_hardware(&hardware_);
    }
    void TearDown() override
    {
        vexo::lib3d::hard::Manager::remove_hardware(&hardware_);
        std::filesystem::remove_all(dir_);
    }

    // A path in the test folder (as text, and interned).
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    vexo::filesystem::String Name(const std::string& name) const { return vexo::filesystem::String(Path(name)); }
    void Write(const std::string& name, const std::string& text) const;
    void CopyPicture(const std::string& from, const std::string& as) const
    {
        std::filesystem::copy_file(from, dir_ / as);
    }

    vexo::resource::ActiveMultithreaded::Creator resources_;
    vexo::xml::Creator xml_;
    vexo::lib3d::hard::Manager::Creator manager_;
    TextureHardware hardware_;
    std::filesystem::path dir_;
};

} // namespace texture_test

#include <fstream>

inline void texture_test::TextureTest::Write(const std::string& name, const std::string& text) const
{
    std::ofstream out(dir_ / name, std::ios::binary);
    out << text;
}
