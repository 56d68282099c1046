#pragma once
// The Direct3D 9 rendering hardware: one per display adapter.
//
// Life of a hardware: made with its video-mode table filled (not
// operational) -> initialize -> operational -> device lost (not operational,
// start_frame answers false) -> reset -> restore_device -> operational. Every
// restore removes the hardware from its manager and adds it again, so every
// hardware-dependent object rebuilds its device data; the hardware moves to
// the end of the manager's list.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "vexo/com_handle.h"
#include "vexo/lib3d/hard/hardware.h"

namespace vexo::lib3d::hard::directx8 {

class Dependent;
class RenderTarget;

// Capabilities of one adapter: "device_caps." keys to values; an absent key reads 0.
using CapsMap = std::map<std::string, std::int32_t>;
std::int32_t GetCap(const CapsMap& caps, const std::string& key);

// The format choice of one video mode.
struct VideoMode {
    bool full_screen = false;
    int width = 0;
    int height = 0;
    D3DFORMAT back_buffer_format = D3DFMT_UNKNOWN;
    D3DFORMAT display_format = D3DFMT_UNKNOWN;
    // D3DFMT_UNKNOWN when the adapter offers none.
    D3DFORMAT render_target_format = D3DFMT_UNKNOWN;
    // One per picture format 0 .. 10.
    D3DFORMAT texture_formats[pictureformat::kFormatCount] = {};
};

class Hardware : public hard::Hardware {
public:
    // Reads the adapter's name and description, its capability flags and
    // fills the video-mode table (window, then full-screen modes).
    Hardware(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, const CapsMap& caps);
    ~Hardware() override;

    // The back buffer as a render target: the part of the window's client
    // area that shows the picture (all of it unless a picture shape leaves
    // bars, set_picture_shape).
    int get_width() override;
    int get_height() override;
    bool start_scene(double left, double right, double top, double bottom) override;
    hard::Texture* get_texture() override { return nullptr; }

    bool initialize(HWND window, const AttributeRow& row) override;
    std::string get_description() override { return m_description; }
    // The adapter ordinal + 1, ": DirectX8 on " and the description.
    std::string get_name() override { return m_name; }
    std::unique_ptr<hard::Shader> create_shader(const Atom& name) override;
    void stop() override;
    bool is_operational() override;
    bool render(RenderList& list, hard::RenderTarget* target) override;
    std::unique_ptr<hard::Texture> create_texture(int levelCount, pictureformat::Format format, int width,
                                            int height) override;
    std::unique_ptr<hard::VertexBuffer> create_vertex_buffer(int flag) override;
    std::unique_ptr<hard::IndexBuffer> create_index_buffer() override;
    std::unique_ptr<hard::PointBuffer> create_point_buffer() override;
    std::unique_ptr<hard::RenderTarget> create_render_target(const Atom& name, int width, int height) override;
    hard::TextureBase* find_render_target(const Atom& name) override;
    hard::TextureBase* get_render_target_texture(hard::RenderTarget* target) override;
    bool start_frame() override;
    void end_frame() override;
    bool frame_check_due() override;
    void begin_frame_check() override;
    bool end_frame_check() override;

    // Viewport in pixels (x0..x1, y0..y1 from the top) and the default
    // states every target sets when it begins.
    void set_default_states(int x0, int x1, int y0, int y1);

    // The world-matrix stack (row-vector matrices; the identity at the bottom).
    void push_world(const D3DMATRIX& matrix);
    void push_world_multiply(const D3DMATRIX& matrix);
    const D3DMATRIX& get_world() const { return m_world[m_world_top]; }
    void pop_world();

    // Format choice for the current mode (m_mode, with its full-screen flag
    // set by the caller); false when no acceptable formats exist.
    bool choose_formats(bool fullScreen);
    // Adds the table rows of the window mode or of the full-screen modes.
    void enum_display_modes(bool fullScreen);
    // The picture format a Direct3D texture format stores; throws Gluck for others.
    static pictureformat::Format remap_pictureformat(D3DFORMAT format);

    IDirect3DDevice9* get_device() const { return m_device.Get(); }
    IDirect3D9* get_direct3d() const { return m_direct3d; }
    UINT get_adapter() const { return m_adapter; }
    bool has_vertex_shaders() const { return m_vertex_shaders; }
    bool has_hardware_vertex_processing() const { return m_hardware_vertex_processing; }
    bool is_full_quality() const { return m_full_quality; }
    bool prefers_sixteen_bit() const { return m_sixteen_bit; }
    int get_max_texture_size() const { return m_max_texture_size; }
    const VideoMode& get_video_mode() const { return m_mode; }
    D3DMULTISAMPLE_TYPE get_multisample_type() const { return m_multisample; }
    const D3DPRESENT_PARAMETERS& get_present_parameters() const { return m_present; }
    const RECT& get_client_rect() const { return m_client; }
    const D3DMATRIX& get_viewport_matrix() const { return m_viewport_matrix; }
    const D3DVIEWPORT9& get_viewport() const { return m_viewport; }

    // Device objects link and unlink themselves (in creation order).
    void link_dependent(Dependent* dependent);
    void unlink_dependent(Dependent* dependent);
    std::size_t get_dependent_count() const { return m_dependents.size(); }
    void add_render_target(directx8::RenderTarget* target);
    void remove_render_target(directx8::RenderTarget* target);

private:
    struct FrameSync;

    void restore_device();
    void release_device_resources();
    void free_frame_sync();
    // Makes the saved back buffer render target 0.
    void set_back_buffer_target();
    bool reset();
    void store_client_rect(const RECT& rect);
    // Blackens the bars around the picture, once a frame, before its first
    // scene.
    void clear_bars();
    void create_device_tables();

    IDirect3D9* m_direct3d;
    UINT m_adapter;
    D3DDEVTYPE m_type;
    std::string m_name;
    std::string m_description;

    bool m_hardware_vertex_processing = false;
    bool m_vertex_shaders = false;
    bool m_sixteen_bit = false;
    bool m_full_quality = false;
    int m_max_texture_size = 0;

    VideoMode m_mode;
    D3DMULTISAMPLE_TYPE m_multisample = D3DMULTISAMPLE_NONE;
    D3DPRESENT_PARAMETERS m_present{};
    ComHandle<IDirect3DDevice9> m_device;
    std::unique_ptr<FrameSync> m_frame_sync;

    HWND m_window = nullptr;
    LONG m_saved_style = 0;
    // The picture's part of the back buffer, and the whole back buffer's
    // size (the client area's when the device was last reset).
    RECT m_client{0, 0, 0, 0};
    int m_target_width = 0;
    int m_target_height = 0;
    // The frame begun has bars not blackened yet.
    bool m_bars_due = false;
    D3DVIEWPORT9 m_viewport{0, 0, 0, 0, 0.0f, 1.0f};
    D3DMATRIX m_viewport_matrix{};

    static constexpr int kWorldStackSize = 1024;
    std::vector<D3DMATRIX> m_world;
    int m_world_top = 0;
    int m_world_applied = 0;

    std::list<Dependent*> m_dependents;
    // The dependents being told of a lost device; unlinked ones become null.
    std::vector<Dependent*>* m_walk = nullptr;
    std::vector<directx8::RenderTarget*> m_render_targets;
};

} // namespace vexo::lib3d::hard::directx8
