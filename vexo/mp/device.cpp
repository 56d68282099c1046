/*
 * Draws the particle library's pictures into atlas render targets and passes its quads to the
 * current renderer. Targets are made in set_up when a hardware is added; LoadTexture then decodes
 * a picture on one hardware, and draw_picture renders it as a quad into that hardware's target.
 * The list m_cleared, shared by draw_picture and on_remove_hardware, records which targets must
 * not be cleared again. For particles, BeginDrawingEmitter gives the renderer a texture and a
 * depth, and Draw adds quads. Without a current renderer these drawing callbacks do nothing.
 */
#include "vexo/mp/device.h"

#include <algorithm>
#include <exception>

#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/render_target.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/texture.h"
#include "vexo/lib3d/node/projection.h"
#include "vexo/logs.h"
#include "vexo/mp/particle_system.h"
#include "vexo/mp/renderer.h"

namespace mp {

namespace {

using vexo::lib3d::hard::Hardware;
using vexo::lib3d::hard::RenderTarget;

// Built on the first call, so it does not depend on the order in which static objects of different
// source files are initialised.
const vexo::Atom& TargetName()
{
    static const vexo::Atom name("MPAtlasRenderTarget");
    return name;
}

// Depth of the picture quads drawn into atlases, inside the projection's
// 0..10 depth range.
constexpr float kPictureDepth = 2.0f;

// The atlas picture file's path: the base folder joined with the file name,
// its extension removed (the texture loader probes the picture formats).
vexo::filesystem::String PicturePath(const std::string& file)
{
    const ParticleSystem* system = ParticleSystem::instance();
    const std::string base = system ? system->get_base_folder() : std::string();
    return (vexo::filesystem::String(base) / file).WithoutExtension();
}

// The first hardware that has its device, else the first one; null without any.
Hardware* DrawingHardware()
{
    const auto& hardwares = vexo::lib3d::hard::Manager::get_hardwares();
    for (Hardware* hardware : hardwares)
        if (hardware->is_operational())
            return hardware;
    return hardwares.empty() ? nullptr : hardwares.front();
}

// Looked up anew in every callback, because the particle system holds which renderer is current;
// null without a system.
Renderer* CurrentRenderer()
{
    const ParticleSystem* system = ParticleSystem::instance();
    return system ? system->get_current_renderer() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// The atlas's render targets.

MP_Atlas_WRAP::HardwareDependent::HardwareDependent(MP_Atlas_WRAP& atlas) : m_atlas(atlas) {}

// Unregisters here rather than leaving it to the base class: once this destructor has ended,
// virtual calls no longer reach the overrides of this class.
MP_Atlas_WRAP::HardwareDependent::~HardwareDependent()
{
    UnregisterDependent();
}

void MP_Atlas_WRAP::HardwareDependent::on_add_hardware(Hardware* hardware)
{
    m_atlas.set_up(hardware);
}

void MP_Atlas_WRAP::HardwareDependent::on_remove_hardware(Hardware* hardware)
{
    // The pointer must leave m_cleared along with its target. A later target could be allocated at
    // the same address and would then pass for cleared, so its first picture would be drawn
    // without the clear.
    if (RenderTarget* target = find_device_data(hardware))
        std::erase(m_atlas.m_cleared, target);
    HardwareDependentObject::on_remove_hardware(hardware);
}

MP_Atlas_WRAP::MP_Atlas_WRAP(int width, int height, const char* file)
    : MP_Atlas(width, height, file), m_dependent(std::make_unique<HardwareDependent>(*this))
{
    // Registering waits until m_dependent is assigned, because set_up stores its targets through
    // that pointer. m_made is still false meanwhile, so targets made during this call do not count
    // as lost content.
    m_dependent->RegisterDependent();
    m_made = true;
}

MP_Atlas_WRAP::~MP_Atlas_WRAP()
{
    // Done explicitly because m_cleared is declared after m_dependent and would be destroyed
    // before it, while on_remove_hardware works on m_cleared.
    m_dependent.reset(); // drops the render targets
}

void MP_Atlas_WRAP::set_up(Hardware* hardware)
{
    if (!hardware || !hardware->is_operational())
        return;
    std::unique_ptr<RenderTarget> target;
    if (!GetFile().empty()) {
        // The atlas is one picture file: the target takes its size.
        std::unique_ptr<vexo::lib3d::hard::Texture> picture;
        // A failed load is logged and leaves picture null, so the atlas goes without a target on
        // this hardware and the exception does not reach the code that added the hardware.
        try {
            picture = vexo::lib3d::material::TextureLoader::CreateTextureFromFile(hardware, PicturePath(GetFile()));
        } catch (const vexo::Gluck& error) {
            vexo::logs::Write("mp::MP_Atlas_WRAP: atlas picture " + GetFile() + " not loaded: " + error.description);
        } catch (const std::exception& error) {
            vexo::logs::Write("mp::MP_Atlas_WRAP: atlas picture " + GetFile() + " not loaded: " + error.what());
        }
        if (!picture)
            return;
        const int width = picture->get_content_width();
        const int height = picture->get_content_height();
        target = hardware->create_render_target(TargetName(), width, height);
        if (!target)
            return;
        // Kept because the move empties target, while ownership passes to the dependent object
        // before the picture is drawn.
        RenderTarget* raw = target.get();
        m_dependent->add_device_data(hardware, std::move(target));
        draw_picture(*hardware, *raw, *picture, 0, 0, width, height);
    } else if (GetWidth() > 0 && GetHeight() > 0) {
        target = hardware->create_render_target(TargetName(), GetWidth(), GetHeight());
        if (!target)
            return;
        m_dependent->add_device_data(hardware, std::move(target));
    } else {
        return;
    }
    // A target made for a hardware added later is empty, whatever was drawn
    // into the atlas's other targets before.
    if (m_made)
        m_content_lost = true;
}

RenderTarget* MP_Atlas_WRAP::get_target(const Hardware* hardware) const
{
    return m_dependent->find_device_data(hardware);
}

RenderTarget* MP_Atlas_WRAP::get_first_target() const
{
    const auto& targets = m_dependent->get_device_data();
    return targets.empty() ? nullptr : targets.front().second.get();
}

void MP_Atlas_WRAP::draw_picture(Hardware& hardware, RenderTarget& target, vexo::lib3d::hard::TextureBase& picture,
                                 int x, int y, int width, int height)
{
    // The list and model for drawing belong to the particle system's device. Without one the
    // picture is dropped, and the target stays unrecorded in m_cleared.
    ParticleSystem* system = ParticleSystem::instance();
    MP_Device_WRAP* device = system ? system->get_device() : nullptr;
    if (!device)
        return;
    std::unique_ptr<vexo::lib3d::hard::VertexBuffer> buffer = hardware.create_vertex_buffer(0);
    // The declaration must yield 20 bytes per vertex, the five floats (x, y, z, u, v) of each row
    // in corners. With another size the 30 floats copied below would not line up with the
    // vertices.
    if (!buffer || buffer->set_declaration("PosTexDec") != 20)
        return;
    auto* v = static_cast<float*>(buffer->Lock(6));
    if (!v)
        return;
    // Half a pixel across, as everything drawn on pixel centres is, so that
    // every texel of the picture lands on one pixel of the target.
    const float x0 = static_cast<float>(x) - 0.5f;
    const float x1 = static_cast<float>(x + width) - 0.5f;
    const float y0 = static_cast<float>(y) + 0.5f;
    const float y1 = static_cast<float>(y + height) + 0.5f;
    const float corners[6][5] = {{x0, y0, 0, 0, 0}, {x0, y1, 0, 0, 1}, {x1, y1, 0, 1, 1},
                                 {x1, y1, 0, 1, 1}, {x1, y0, 0, 1, 0}, {x0, y0, 0, 0, 0}};
    std::copy(&corners[0][0], &corners[0][0] + 30, v);
    buffer->Unlock();

    const std::shared_ptr<vexo::lib3d::hard::RenderModel2D>& model = device->get_drawing_model();
    model->vertex_buffer = buffer.get();
    model->index_buffer = nullptr;
    model->base_vertex = 0;
    model->first_primitive = 0;
    model->primitive_count = 2;
    model->vertex_count = 6;
    model->blend_mode = vexo::lib3d::hard::BlendAdditive; // both at full weight over the cleared target
    model->depth = kPictureDepth;
    model->texture_filtering = true;
    model->textures.assign(1, vexo::lib3d::hard::TextureSlot{&picture, false, false});

    // Clearing covers the whole target, so it may happen only before the first picture; a later
    // clear would wipe the pictures packed beside this one.
    const bool clear = std::find(m_cleared.begin(), m_cleared.end(), &target) == m_cleared.end();
    vexo::lib3d::hard::RenderList& list = device->get_drawing_list();
    list.clear();
    list.culling = false;
    list.projection = vexo::lib3d::node::OrthoProjection(0, GetWidth(), 0, GetHeight(), 0, 10);
    list.viewport_left = -1;
    list.viewport_right = 1;
    list.viewport_top = 1;
    list.viewport_bottom = -1;
    list.clear_flag = clear;
    list.clear_color = vexo::Color(0, 0, 0, 0);
    list.add(model);
    // Recorded only when rendering succeeded, so after a failure the next picture still clears the
    // target first.
    if (hardware.render(list, &target) && clear)
        m_cleared.push_back(&target);
    // The list and model outlive this call, whereas the vertex buffer is freed on return and the
    // picture belongs to the caller. Their raw pointers are therefore taken out of the model
    // again.
    list.clear();
    model->vertex_buffer = nullptr;
    model->textures.clear();
}

// ---------------------------------------------------------------------------
// The library's callbacks.

void MP_Atlas_WRAP::LoadTexture(const MAGIC_CHANGE_ATLAS* change)
{
    // The bounds are compared by subtraction, so that a large x plus width cannot overflow. In an
    // atlas 256 wide, a picture 64 wide is accepted up to x = 192, where it ends exactly at the
    // edge.
    if (!change || change->width <= 0 || change->height <= 0 || change->x < 0 || change->y < 0 ||
        change->x > GetWidth() - change->width || change->y > GetHeight() - change->height)
        return;
    Hardware* hardware = DrawingHardware();
    if (!hardware)
        return;
    std::unique_ptr<vexo::lib3d::hard::Texture> picture;
    try {
        // Picture data in memory comes first; without any, the atlas's own file is used, and with
        // neither the picture stays null and nothing is drawn.
        if (change->data && change->length > 0)
            picture = vexo::lib3d::material::TextureLoader::CreateTextureFromMemory(
                hardware, change->data, static_cast<std::size_t>(change->length));
        else if (!GetFile().empty())
            picture = vexo::lib3d::material::TextureLoader::CreateTextureFromFile(hardware, PicturePath(GetFile()));
    } catch (const vexo::Gluck& error) {
        vexo::logs::Write("mp::MP_Atlas_WRAP::LoadTexture: a particle picture was not loaded: " + error.description);
    } catch (const std::exception& error) {
        vexo::logs::Write(std::string("mp::MP_Atlas_WRAP::LoadTexture: a particle picture was not loaded: ") +
                          error.what());
    }
    if (!picture)
        return;
    if (RenderTarget* target = get_target(hardware))
        draw_picture(*hardware, *target, *picture, change->x, change->y, change->width, change->height);
}

void MP_Atlas_WRAP::BeginDrawingEmitter(MP_Emitter* emitter)
{
    Renderer* renderer = CurrentRenderer();
    if (!renderer || !emitter)
        return;
    // The renderer's own hardware is preferred; failing that, the first target stands in. With no
    // target at all the texture is set to null, so the one from an earlier emitter does not
    // remain.
    RenderTarget* target = get_target(renderer->get_hardware());
    if (!target)
        target = get_first_target();
    renderer->set_texture(target ? target->get_texture() : nullptr);
    renderer->set_depth(emitter->GetPosition().z);
}

void MP_Atlas_WRAP::Draw(const MAGIC_PARTICLE_VERTEXES* quad)
{
    if (Renderer* renderer = CurrentRenderer(); renderer && quad)
        renderer->add_quad(*quad);
}

void MP_Atlas_WRAP::SetIntense(bool intense)
{
    if (Renderer* renderer = CurrentRenderer())
        renderer->set_intense(intense);
}

// ---------------------------------------------------------------------------
// The device.

MP_Device_WRAP::MP_Device_WRAP(int width, int height) : MP_Device(width, height) {}

// Defined here because the header only forward-declares RenderList, and deleting it through the
// unique_ptr needs the full type.
MP_Device_WRAP::~MP_Device_WRAP() = default;

bool MP_Device_WRAP::Create()
{
    return true;
}

// Nothing has to be opened or closed around a scene, as draw_picture submits its list by itself
// through the hardware.
void MP_Device_WRAP::BeginScene() {}

bool MP_Device_WRAP::IsLost()
{
    return false;
}

void MP_Device_WRAP::EndScene() {}

// The atlas is handed over as a raw pointer; the device neither keeps nor deletes it.
MP_Atlas* MP_Device_WRAP::NewAtlas(int width, int height, const char* file)
{
    return new MP_Atlas_WRAP(width, height, file);
}

// Since the list is reused, draw_picture sets the fields it relies on each time and empties the
// list before and after, so no model from an earlier picture is drawn again.
vexo::lib3d::hard::RenderList& MP_Device_WRAP::get_drawing_list()
{
    if (!m_list)
        m_list = std::make_unique<vexo::lib3d::hard::RenderList>();
    return *m_list;
}

const std::shared_ptr<vexo::lib3d::hard::RenderModel2D>& MP_Device_WRAP::get_drawing_model()
{
    if (!m_model)
        m_model = std::make_shared<vexo::lib3d::hard::RenderModel2D>(
            std::make_shared<vexo::lib3d::material::Material>("texcol"));
    return m_model;
}

} // namespace mp
