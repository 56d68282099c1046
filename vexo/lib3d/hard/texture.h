#pragma once
// Device textures as the engine sees them. Content of any size is stored in
// power-of-two storage; code outside the device layer addresses the content
// with coordinates 0..1, and the texture matrix set from the content
// fractions maps them into the storage.
#include <cstddef>

#include "vexo/pictureformat/format.h"

namespace vexo::lib3d::hard {

class Shader;

// The smallest power of two at or above n (1 for n <= 1).
int NextPowerOfTwo(int n);

class TextureBase {
public:
    TextureBase(int levelCount, pictureformat::Format format, int contentWidth, int contentHeight);
    virtual ~TextureBase();

    virtual bool is_loaded() = 0;
    // Binds the texture to texture stage `stage` of the shader's effect.
    virtual bool bind(Shader* shader, int stage, bool filter, bool wrap) = 0;

    // Levels a loader walks: 0 .. get_level_count() - 1.
    int get_level_count() const { return m_level_count; }
    // The format the texture really stores.
    pictureformat::Format get_picture_format() const { return m_format; }
    int get_storage_width() const { return m_storage_width; }
    int get_storage_height() const { return m_storage_height; }
    int get_content_width() const { return m_content_width; }
    int get_content_height() const { return m_content_height; }
    // Content size / storage size.
    float get_u_fraction() const { return m_u_fraction; }
    float get_v_fraction() const { return m_v_fraction; }

protected:
    // Recomputes storage and fractions for a new content size.
    void set_content_size(int width, int height);
    void set_level_count(int count) { m_level_count = count; }
    void set_picture_format(pictureformat::Format format) { m_format = format; }

private:
    int m_level_count;
    pictureformat::Format m_format;
    int m_storage_width = 1;
    int m_storage_height = 1;
    float m_u_fraction = 1.0f;
    float m_v_fraction = 1.0f;
    int m_content_width = 0;
    int m_content_height = 0;
};

// A texture that loaders fill level by level. Level numbers count from the
// full-size level 0 of the picture.
class Texture : public TextureBase {
public:
    using TextureBase::TextureBase;

    // The level's pixels and row pitch in bytes; null (pitch untouched) for a
    // level the device does not store.
    virtual void* lock(int level, int& pitch) = 0;
    // Unlocks, derives the smaller levels and marks the texture loaded.
    virtual void unlock(int level) = 0;
    // Copies `size` bytes into the level (at most the level's bytes).
    virtual void load(const void* data, std::size_t size, int level) = 0;
    // Copies a rectangle; the source rows are spaced by the level's pitch.
    virtual void load_region(const void* data, int level, int x, int y, int width, int height) = 0;
    // Zeroes the level's rows up to the content height.
    virtual void clear(int level) = 0;
    virtual void clear_region(int level, int x, int y, int width, int height) = 0;
};

} // namespace vexo::lib3d::hard
