#pragma once
// Direct3D 9 textures and render-target textures.
#include <memory>

#include "platform/d3d9/d3d9.h"
#include "vexo/atom.h"
#include "vexo/com_handle.h"
#include "vexo/lib3d/hard/render_target.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/hard/directx8/dependent.h"

namespace vexo::lib3d::hard::directx8 {

class Hardware;

// Power-of-two storage of the content size. When the larger storage side
// exceeds the size limit, the device stores the picture from level
// log2(side / limit) on; lock answers null for the levels before it. Only the
// first stored level is filled by loaders; the smaller ones are filtered.
class Texture : public hard::Texture, public Dependent {
public:
    // Throws Gluck ("create_internal_texture() failed") when the device gives no texture.
    Texture(Hardware* hardware, int levelCount, pictureformat::Format format, D3DFORMAT d3dFormat, int width,
            int height, int sizeLimit, bool renderTarget);
    ~Texture() override;

    bool is_loaded() override { return m_loaded; }
    bool bind(hard::Shader* shader, int stage, bool filter, bool wrap) override;

    void* lock(int level, int& pitch) override;
    void unlock(int level) override;
    void load(const void* data, std::size_t size, int level) override;
    void load_region(const void* data, int level, int x, int y, int width, int height) override;
    void clear(int level) override;
    void clear_region(int level, int x, int y, int width, int height) override;

    void on_device_lost() override { release(); }
    void release() override;

    IDirect3DTexture9* get_d3d_texture() const { return m_texture.Get(); }
    int get_skipped_levels() const { return m_skipped; }

private:
    // The stored level's size; false for a level the device does not hold.
    bool level_size(int level, int& width, int& height) const;
    // Copies or zeroes (data null) a rectangle of a stored level.
    void write_region(const void* data, int level, int x, int y, int width, int height, const char* place);

    ComHandle<IDirect3DTexture9> m_texture;
    D3DFORMAT m_d3d_format;
    bool m_loaded = false;
    int m_skipped = 0;
};

// A named texture that scenes are drawn into. It answers its storage size;
// its texture side is the content size asked for. After a lost device it
// makes its texture anew at the next start_scene, at the storage size, so
// from then on it covers the whole texture.
class RenderTarget : public hard::RenderTarget, public Dependent, public TextureBase {
public:
    RenderTarget(Hardware* hardware, const Atom& name, int width, int height);
    ~RenderTarget() override;

    int get_width() override { return get_storage_width(); }
    int get_height() override { return get_storage_height(); }
    bool start_scene(double left, double right, double top, double bottom) override;
    hard::Texture* get_texture() override { return m_inner.get(); }

    bool is_loaded() override { return m_inner && m_inner->is_loaded(); }
    bool bind(hard::Shader* shader, int stage, bool filter, bool wrap) override;

    void on_device_lost() override { release(); }
    void release() override;

    const Atom& get_name() const { return m_name; }
    bool is_valid() const { return m_valid; }
    Texture* get_inner() const { return m_inner.get(); }

private:
    Atom m_name;
    std::unique_ptr<Texture> m_inner;
    bool m_valid = false;
};

} // namespace vexo::lib3d::hard::directx8
