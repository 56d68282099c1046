/*
 * Creates, feeds and rebuilds one adapter's Direct3D 9 device. initialize picks the settings and
 * makes the device, start_frame decides before a frame whether it can be drawn, and stop takes the
 * device down again. The saved back buffer in m_frame_sync doubles as the sign of being
 * operational: release_device_resources drops it, together with the dependents' device data, and
 * restore_device fetches it again. A lost device or a resized window costs at least one frame,
 * because start_frame answers false even after a successful reset.
 */
#include "vexo/lib3d/hard/directx8/hardware.h"

#include <algorithm>
#include <cctype>

#include "platform/d3d9/frame_check.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/buffers.h"
#include "vexo/lib3d/hard/directx8/dependent.h"
#include "vexo/lib3d/hard/directx8/shader.h"
#include "vexo/lib3d/hard/directx8/texture.h"
#include "vexo/window.h"

namespace vexo::lib3d::hard::directx8 {

std::int32_t GetCap(const CapsMap& caps, const std::string& key)
{
    auto it = caps.find(key);
    return it == caps.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------
// Dependents.

Dependent::Dependent(Hardware* hardware) : m_hardware(hardware)
{
    if (m_hardware)
        m_hardware->link_dependent(this);
}

Dependent::~Dependent()
{
    // Null when the hardware went first: its destructor clears this pointer, so a dependent that
    // outlives it does not reach into a destroyed list.
    if (m_hardware)
        m_hardware->unlink_dependent(this);
}

void Hardware::link_dependent(Dependent* dependent)
{
    // The dependent keeps its own list position, so unlinking needs no search. Positions in a
    // std::list stay valid while other entries come and go.
    dependent->m_entry = m_dependents.insert(m_dependents.end(), dependent);
}

void Hardware::unlink_dependent(Dependent* dependent)
{
    m_dependents.erase(dependent->m_entry);
    dependent->m_hardware = nullptr;
    // release_device_resources walks a copy of the list, so erasing the entry above is not enough:
    // without the null, that copy would still lead to the deleted object.
    if (m_walk)
        std::replace(m_walk->begin(), m_walk->end(), dependent, static_cast<Dependent*>(nullptr));
}

void Hardware::add_render_target(directx8::RenderTarget* target)
{
    m_render_targets.push_back(target);
}

void Hardware::remove_render_target(directx8::RenderTarget* target)
{
    std::erase(m_render_targets, target);
}

// ---------------------------------------------------------------------------
// The frame objects: the saved back buffer. How far the processor may run
// ahead of the renderer is the device's maximum frame latency, set to one
// frame when the device is restored: each present waits for the fence of
// the frame presented before it, so that a frame is built while the
// renderer draws the one before, never further ahead, and nothing drains
// the renderer's pipeline.

struct Hardware::FrameSync {
    // Holds no reference of its own, so the frame objects must be freed before m_device lets the
    // device go; stop keeps that order.
    IDirect3DDevice9* device = nullptr;
    ComHandle<IDirect3DSurface9> back_buffer;
};

void Hardware::free_frame_sync()
{
    if (!m_frame_sync)
        return;
    // Moving the pointer out makes is_operational answer false at once. Binding the saved surface
    // detaches any other render target, and the reference to the back buffer is dropped on return,
    // which a device reset requires.
    std::unique_ptr<FrameSync> sync = std::move(m_frame_sync);
    if (sync->device && sync->back_buffer)
        sync->device->SetRenderTarget(0, sync->back_buffer.Get());
}

void Hardware::set_back_buffer_target()
{
    if (m_frame_sync && m_frame_sync->back_buffer)
        m_device->SetRenderTarget(0, m_frame_sync->back_buffer.Get());
}

// ---------------------------------------------------------------------------
// Construction.

Hardware::Hardware(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type, const CapsMap& caps)
    : m_direct3d(direct3d), m_adapter(adapter), m_type(type), m_world(kWorldStackSize)
{
    D3DMATRIX identity{};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    m_world[0] = identity;
    m_viewport_matrix = identity;

    D3DADAPTER_IDENTIFIER9 identifier{};
    if (m_direct3d && SUCCEEDED(m_direct3d->GetAdapterIdentifier(adapter, 0, &identifier))) {
        // The description is a fixed-size array; ending it by hand keeps the string assignment
        // from reading past it.
        identifier.Description[sizeof identifier.Description - 1] = '\0';
        m_description = identifier.Description;
    }
    m_name = std::to_string(adapter + 1) + ": DirectX8 on " + m_description;

    // The low word holds the major version times 256 plus the minor one, so vertex shaders 1.1
    // (257) pass and 1.0 (256) do not. An absent capability reads 0 and fails too.
    m_vertex_shaders = (GetCap(caps, "device_caps.VertexShaderVersion") & 0xFFFF) > 256;
    m_hardware_vertex_processing = GetCap(caps, "device_caps.DevCaps.D3DDEVCAPS_HWTRANSFORMANDLIGHT") != 0;
    m_max_texture_size =
        std::min(GetCap(caps, "device_caps.MaxTextureHeight"), GetCap(caps, "device_caps.MaxTextureWidth"));

    const int pixelShader = GetCap(caps, "device_caps.PixelShaderVersion") & 0xFFFF;
    const int textures = GetCap(caps, "device_caps.MaxSimultaneousTextures");
    std::string lower = m_description;
    // The characters pass through unsigned char because std::tolower is undefined for negative
    // values, which letters outside ASCII may have.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const bool intel = lower.find("intel") != std::string::npos;
    int preferredWidth = 1024;
    int preferredHeight = 768;
    // Pixel shaders 1.3 (259) with four textures give full quality without the sixteen-bit
    // preference. Everything below prefers sixteen bits, and stays at full quality only with
    // hardware transform, or with multiply-add on an adapter not named Intel. An Intel adapter
    // with pixel shaders 1.1 and no hardware transform therefore ends at 800 x 600, even if it
    // offers multiply-add.
    if (pixelShader >= 259 && textures >= 4) {
        m_full_quality = true;
        m_sixteen_bit = false;
    } else {
        m_sixteen_bit = true;
        if (m_hardware_vertex_processing ||
            (GetCap(caps, "device_caps.TextureOpCaps.D3DTEXOPCAPS_MULTIPLYADD") != 0 && !intel)) {
            m_full_quality = true;
        } else {
            m_full_quality = false;
            preferredWidth = 800;
            preferredHeight = 600;
        }
    }
    set_attribute_names({"Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing"},
                        {kFullscreenYes, std::to_string(preferredWidth), std::to_string(preferredHeight),
                         kMultisampleNone});
    enum_display_modes(false);
    enum_display_modes(true);
}

Hardware::~Hardware()
{
    // The dependents must still be linked while stop runs, since that is how they are told to drop
    // their device data before the device goes. The links are cut only afterwards.
    clear_shader_cache();
    stop();
    clear_vertex_declarations();
    // The owners delete the remaining device objects; they must not reach back.
    for (Dependent* dependent : m_dependents)
        dependent->m_hardware = nullptr;
    m_dependents.clear();
    m_render_targets.clear();
}

// ---------------------------------------------------------------------------
// The device.

bool Hardware::initialize(HWND window, const AttributeRow& row)
{
    // A hardware that already has a device refuses a second start; stop has to come first.
    if (m_device || !m_direct3d)
        return false;
    // Null for an unknown column and for a row too short to hold it, so the callers handle both
    // the same way.
    auto value = [&](const char* column) -> const std::string* {
        const int index = find_column(column);
        return index >= 0 && static_cast<std::size_t>(index) < row.size() ? &row[index] : nullptr;
    };

    // The device always presents into the window; full screen is the window's business.
    m_mode.full_screen = false;
    const std::string* x = value("ResolutionX");
    const std::string* y = value("ResolutionY");
    int width = 0;
    int height = 0;
    // Both numbers must be present and parse, or nothing is created. They go into the mode only;
    // the size of the back buffer follows the window.
    if (!x || !y || !converter::ParseInt(*x, width) || !converter::ParseInt(*y, height))
        return false;
    m_mode.width = width;
    m_mode.height = height;

    m_multisample = D3DMULTISAMPLE_NONE;
    if (const std::string* antialiasing = value("Antialiasing")) {
        if (*antialiasing == kMultisample2)
            m_multisample = D3DMULTISAMPLE_2_SAMPLES;
        else if (*antialiasing == kMultisample4)
            m_multisample = D3DMULTISAMPLE_4_SAMPLES;
    }
    if (m_multisample != D3DMULTISAMPLE_NONE &&
        FAILED(m_direct3d->CheckDeviceMultiSampleType(m_adapter, D3DDEVTYPE_HAL, m_mode.back_buffer_format, TRUE,
                                                      m_multisample, nullptr)))
        m_multisample = D3DMULTISAMPLE_NONE;

    if (!choose_formats(false))
        return false;

    m_present = D3DPRESENT_PARAMETERS{};
    m_present.BackBufferFormat = m_mode.back_buffer_format;
    m_present.BackBufferCount = 1;
    m_present.MultiSampleType = m_multisample;
    m_present.MultiSampleQuality = 0;
    m_present.SwapEffect = D3DSWAPEFFECT_DISCARD;
    m_present.hDeviceWindow = window;
    m_present.Windowed = TRUE;
    // In windowed mode a zero size makes Direct3D take the client area of hDeviceWindow. The same
    // area is measured below into m_target_width and m_target_height, which start_frame compares
    // with later.
    m_present.BackBufferWidth = 0;
    m_present.BackBufferHeight = 0;
    m_present.EnableAutoDepthStencil = FALSE;
    m_present.Flags = 0;
    m_present.FullScreen_RefreshRateInHz = 0;
    m_present.PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    m_window = window;
    // Kept so that stop can give the window its style back.
    m_saved_style = GetWindowLongA(window, GWL_STYLE);
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    m_target_width = client.right - client.left;
    m_target_height = client.bottom - client.top;
    store_client_rect(
        FitPicture(m_target_width, m_target_height, get_picture_shape_width(), get_picture_shape_height()));

    IDirect3DDevice9* device = nullptr;
    if (m_hardware_vertex_processing) {
        const DWORD processing =
            m_vertex_shaders ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_MIXED_VERTEXPROCESSING;
        // CreateDevice may write the size it chose into the parameters. Each attempt gets its own
        // copy, so m_present keeps its zeros for later resets.
        D3DPRESENT_PARAMETERS parameters = m_present;
        if (FAILED(m_direct3d->CreateDevice(m_adapter, D3DDEVTYPE_HAL, window, processing | D3DCREATE_MULTITHREADED,
                                            &parameters, &device)))
            device = nullptr;
    }
    // Reached when the adapter has no hardware transform or when the first attempt failed. Both
    // flags are cleared after it, so that they describe the device actually made and not the
    // adapter's capabilities.
    if (!device) {
        D3DPRESENT_PARAMETERS parameters = m_present;
        if (FAILED(m_direct3d->CreateDevice(m_adapter, D3DDEVTYPE_HAL, window,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED,
                                            &parameters, &device)))
            device = nullptr;
        m_hardware_vertex_processing = false;
        m_vertex_shaders = false;
    }
    if (!device)
        return false;
    m_device.Reset(device);

    // Declarations and the preloaded shaders exist before the dependents
    // rebuild, so that they find them.
    create_device_tables();
    restore_device();
    return true;
}

void Hardware::create_device_tables()
{
    const RenderNames& names = GetRenderNames();
    struct Layout {
        const Atom* name;
        int user, position, textures, colour;
    };
    // The numbers go to the declaration unchanged, in the order user, position, textures, colour.
    // PosTexDecC (0, 1, 1, 1) thus differs from PosTexDec (0, 1, 1, 0) by its colour alone.
    const Layout layouts[] = {
        {&names.PosDecl, 0, 1, 0, 0},    {&names.PosTexDec, 0, 1, 1, 0},  {&names.PosTexDecC, 0, 1, 1, 1},
        {&names.PosTexDec2, 0, 1, 2, 0}, {&names.PosTexDec3, 0, 1, 3, 0}, {&names.PosTexDec4, 0, 1, 4, 0},
        {&names.PosTexUDDec4, 4, 1, 1, 0},
    };
    for (const Layout& layout : layouts)
        register_vertex_declaration(*layout.name, std::make_shared<VertexDeclaration>(this, layout.user, layout.position,
                                                                                     layout.textures, layout.colour));
    for (const Atom* name : {&names.texcol, &names.texcolalpha})
        insert_shader(*name, std::make_shared<Shader>(this, *name));
}

void Hardware::restore_device()
{
    // Must run while the device's own back buffer is still target 0, as it is after creation or a
    // reset, because whatever is bound now is saved as the back buffer.
    auto sync = std::make_unique<FrameSync>();
    sync->device = m_device.Get();
    m_device->GetRenderTarget(0, sync->back_buffer.Put());
    m_device->SetMaximumFrameLatency(1);
    free_frame_sync();
    m_frame_sync = std::move(sync);

    // A reset puts render states back to their defaults. These two are not among those
    // set_default_states sets for a scene, so they are set again here.
    m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);

    // Comes after m_frame_sync is filled, so that objects rebuilding their device data find the
    // hardware operational.
    Manager::remove_hardware(this);
    Manager::add_hardware(this);
}

void Hardware::release_device_resources()
{
    free_frame_sync();
    if (m_device) {
        // The device keeps references to whatever is bound. Unbinding first lets the dependents'
        // releases below really free their objects.
        for (DWORD stage = 0; stage < 8; ++stage)
            m_device->SetTexture(stage, nullptr);
        m_device->SetStreamSource(0, nullptr, 0, 0);
        m_device->SetStreamSource(1, nullptr, 0, 0);
        m_device->SetIndices(nullptr);
    }
    // A dependent may delete others while it releases (a render target its
    // texture); those are skipped.
    std::vector<Dependent*> walk(m_dependents.begin(), m_dependents.end());
    m_walk = &walk;
    for (Dependent* dependent : walk)
        if (dependent)
            dependent->on_device_lost();
    // It points to a local vector, so it must be null again before this function returns; a later
    // unlink would otherwise write into freed memory.
    m_walk = nullptr;
    // A release may change the list, so the loop runs over a copy and calls only the targets that
    // are still registered.
    const std::vector<directx8::RenderTarget*> targets = m_render_targets;
    for (directx8::RenderTarget* target : targets)
        if (std::find(m_render_targets.begin(), m_render_targets.end(), target) != m_render_targets.end())
            target->release();
}

bool Hardware::reset()
{
    // Direct3D refuses to reset while resources in the default pool exist. After a device loss
    // they are already gone and this step is skipped.
    if (is_operational())
        release_device_resources();
    m_present.BackBufferCount = 1;
    m_present.BackBufferWidth = 0;
    m_present.BackBufferHeight = 0;
    D3DPRESENT_PARAMETERS parameters = m_present;
    return SUCCEEDED(m_device->Reset(&parameters));
}

void Hardware::store_client_rect(const RECT& rect)
{
    m_client = rect;
    D3DMATRIX matrix{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    // Maps -1..1, with y upwards, to pixels with y downwards. For a picture 800 wide from 0 and
    // from 75 to 525 high, x = 1 gives 400 + 400 = 800, y = 1 gives -225 + 300 = 75 and y = -1
    // gives 225 + 300 = 525.
    matrix.m[0][0] = static_cast<float>(rect.right - rect.left) * 0.5f;
    matrix.m[3][0] = matrix.m[0][0] + static_cast<float>(rect.left);
    matrix.m[1][1] = static_cast<float>(rect.bottom - rect.top) * -0.5f;
    matrix.m[3][1] = -matrix.m[1][1] + static_cast<float>(rect.top);
    m_viewport_matrix = matrix;
}

bool Hardware::is_operational()
{
    return m_device && m_frame_sync != nullptr;
}

int Hardware::get_width()
{
    return m_client.right - m_client.left;
}

int Hardware::get_height()
{
    return m_client.bottom - m_client.top;
}

bool Hardware::start_frame()
{
    if (!m_device)
        return false;
    RECT client{0, 0, 0, 0};
    GetClientRect(m_window, &client);
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    // A minimised window has an empty client area; leaving here also avoids resetting to a size of
    // zero.
    if (width == 0 || height == 0)
        return false;

    const HRESULT level = m_device->TestCooperativeLevel();
    // The device cannot be reset yet. The resources are released once, and later calls just wait
    // for the state to change.
    if (level == D3DERR_DEVICELOST) {
        if (is_operational())
            release_device_resources();
        return false;
    }
    // The recorded target size is left alone here. If the window was resized meanwhile, the next
    // call sees the difference and resets again.
    if (level == D3DERR_DEVICENOTRESET) {
        if (reset())
            restore_device();
        return false;
    }
    const RECT picture = FitPicture(width, height, get_picture_shape_width(), get_picture_shape_height());
    if (width == m_target_width && height == m_target_height) {
        if (!is_operational())
            throw Gluck("vexo::lib3d::hard::directx8::Hardware::start_frame",
                        "DirectGraphics 9 reported the device is no more operational");
        // A new picture shape needs no new back buffer.
        if (picture.left != m_client.left || picture.top != m_client.top || picture.right != m_client.right ||
            picture.bottom != m_client.bottom)
            store_client_rect(picture);
        // Due when the picture falls short of the client area in either direction: a 1000 x 750
        // picture in a 1000 x 1000 window leaves bars, a 1000 x 1000 one does not.
        m_bars_due = get_width() != width || get_height() != height;
        return true;
    }
    // The new size is recorded only after a successful reset, so a failed one leaves the old size.
    // The picture rectangle is stored before restore_device, so that rebuilding objects read the
    // new size.
    if (reset()) {
        m_target_width = width;
        m_target_height = height;
        store_client_rect(picture);
        restore_device();
    }
    return false;
}

void Hardware::clear_bars()
{
    if (!m_bars_due)
        return;
    m_bars_due = false;
    // Above and below the picture, or left and right of it.
    const LONG width = m_target_width;
    const LONG height = m_target_height;
    D3DRECT bars[2];
    // In a 1000 x 1000 back buffer with the picture from 125 to 875, the bars are rows 0 to 125
    // and 875 to 1000 over the full width.
    if (m_client.top > 0 || m_client.bottom < height) {
        bars[0] = {0, 0, width, m_client.top};
        bars[1] = {0, m_client.bottom, width, height};
    } else {
        bars[0] = {0, 0, m_client.left, height};
        bars[1] = {m_client.right, 0, width, height};
    }
    // The clear reaches no further than the viewport: the whole back buffer.
    set_default_states(0, width, 0, height);
    // The viewport over the whole back buffer does not last: start_scene sets the scene's own
    // right after this.
    m_device->Clear(2, bars, D3DCLEAR_TARGET, D3DCOLOR_ARGB(255, 0, 0, 0), 1.0f, 0);
}

void Hardware::end_frame()
{
    // The result is not looked at, because a lost device shows up in the next start_frame.
    if (m_device)
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
}

bool Hardware::frame_check_due()
{
    return m_device && platform::d3d9::IsFrameCheckDue(m_device.Get());
}

void Hardware::begin_frame_check()
{
    if (m_device)
        platform::d3d9::BeginFrameCheck(m_device.Get());
}

bool Hardware::end_frame_check()
{
    // A frame drawn again after the check blackens its bars again.
    m_bars_due = get_width() != m_target_width || get_height() != m_target_height;
    return m_device && platform::d3d9::EndFrameCheck(m_device.Get());
}

void Hardware::stop()
{
    // Effects and declarations hold the device: they go with it, while its
    // window exists (a new start makes them again; the cache fills on demand).
    clear_shader_cache();
    // Needs the live device to rebind the back buffer and unbind resources, so it precedes the
    // release of m_device.
    release_device_resources();
    m_device.Reset();
    clear_vertex_declarations();
    if (m_window) {
        SetWindowLongA(m_window, GWL_STYLE, m_saved_style);
        m_window = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Device objects.

std::unique_ptr<hard::Shader> Hardware::create_shader(const Atom& name)
{
    return std::make_unique<Shader>(this, name);
}

std::unique_ptr<hard::Texture> Hardware::create_texture(int levelCount, pictureformat::Format format, int width,
                                                        int height)
{
    // The format indexes a table in the next step, so it is checked first.
    if (format < 0 || format >= pictureformat::kFormatCount)
        throw Gluck("vexo::lib3d::hard::directx8::Hardware::create_texture", "unknown picture format");
    const D3DFORMAT d3dFormat = m_mode.texture_formats[format];
    // The texture is told the picture format that the chosen Direct3D format stores, which can
    // differ from the one asked for.
    return std::make_unique<Texture>(this, levelCount, remap_pictureformat(d3dFormat), d3dFormat, width, height,
                                     m_max_texture_size, false);
}

std::unique_ptr<hard::VertexBuffer> Hardware::create_vertex_buffer(int)
{
    return std::make_unique<VertexBuffer>(this);
}

std::unique_ptr<hard::IndexBuffer> Hardware::create_index_buffer()
{
    return std::make_unique<IndexBuffer>(this);
}

std::unique_ptr<hard::PointBuffer> Hardware::create_point_buffer()
{
    return std::make_unique<PointBuffer>(this);
}

std::unique_ptr<hard::RenderTarget> Hardware::create_render_target(const Atom& name, int width, int height)
{
    auto target = std::make_unique<directx8::RenderTarget>(this, name, width, height);
    // The list holds a plain pointer while the caller owns the target, so the target must be taken
    // off the list before it is deleted.
    add_render_target(target.get());
    return target;
}

hard::TextureBase* Hardware::find_render_target(const Atom& name)
{
    // With duplicate names the target created first is found.
    for (directx8::RenderTarget* target : m_render_targets)
        if (target->get_name() == name)
            return target;
    return nullptr;
}

hard::TextureBase* Hardware::get_render_target_texture(hard::RenderTarget* target)
{
    auto* ours = dynamic_cast<directx8::RenderTarget*>(target);
    // A null target, meaning the back buffer, fails the cast and has no texture. A target of
    // another hardware is refused because its texture belongs to a different device.
    if (!ours || ours->get_hardware() != this)
        return nullptr;
    return ours;
}

} // namespace vexo::lib3d::hard::directx8
