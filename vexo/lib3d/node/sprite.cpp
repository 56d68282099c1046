/*
 * Draws a textured quad of one or more picture layers through the shared sprite batch. Layer edits
 * go through a LayerHandle or an in-place frame switch; the layer list's signal then flags the
 * geometry dirty, and build_quad recomputes corners and texture coordinates into m_sprite_model.
 * update_material_opacity looks up textures and material for the same model, and fill_render_model
 * hands it to the batch. A plain sprite whose textures were ready keeps those lookups, and render
 * reuses them until the hardware, texture generation, geometry, material or specular changes.
 * m_base points at layer 0, which alone decides the quad's size and place.
 */
#include "vexo/lib3d/node/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <typeinfo>
#include <utility>

#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/sprite_batch.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/hard/texture_generation.h"
#include "vexo/lib3d/material/material.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/layout/fill.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node {

namespace {

struct SpriteNames {
    Atom frame_index{"FrameIndex"};
    Atom src{"Src"};
    Atom frame{"Frame"};
    Atom specular{"Specular"};
    Atom size{"Size"};
    Atom anchor{"Anchor"};
    Atom tile{"Tile"};
    Atom tile_offset{"TileOffset"};
    Atom horizontal_flip{"HorizontalFlip"};
    Atom vertical_flip{"VerticalFlip"};
};

const SpriteNames& SpriteN()
{
    static const SpriteNames names;
    return names;
}

// AutoFiltration leaves a sprite unfiltered while its linear part is this
// close to the identity: pixels then map one to one.
constexpr float kIdentityTolerance = 0.01f;

} // namespace

int TruncateToInt(float value)
{
    if (!(value == value))
        return 0;
    // As a float this constant is 2147483648, the first value that no longer fits, so equality has
    // to clamp too.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// ---- LayerHandle ----

Sprite::LayerHandle::LayerHandle(LayerList& layers, std::size_t index)
    : m_layers(layers), m_index(index), m_exceptions(std::uncaught_exceptions())
{
    m_layers.GetElement(m_index); // reading grows the list
}

// Writes the edited copy back to the list. The exception count is compared with the one at
// construction, so a handle used while an earlier exception is already unwinding still writes its
// edit.
Sprite::LayerHandle::~LayerHandle()
{
    // An edit that threw part-way is not written back.
    if (m_copy && std::uncaught_exceptions() == m_exceptions)
        m_layers.SetElement(m_index, *m_copy);
}

// The layer is copied at the first call and the same copy is returned afterwards, so several edits
// through one handle are written back once. The reference ends with the handle.
material::SpriteTexture& Sprite::LayerHandle::edit()
{
    if (!m_copy)
        m_copy = std::make_unique<material::SpriteTexture>(m_layers.GetElement(m_index));
    return *m_copy;
}

// ---- Construction ----

Sprite::Sprite(const Atom& name, Node* parent)
    : Renderable(name, parent),
      Size(math::Vector2<int>(0, 0)),
      Anchor(Vector2(0.5f, 0.5f)),
      Specular(0.0f),
      HorizontalFlip(false),
      VerticalFlip(false)
{
    // Derived classes set the name again after this constructor, as SimpleSprite does.
    m_type_name = class_type_name();
    register_properties();
}

Sprite::Sprite(const Sprite& source)
    : WowPointable(),
      xml::Object(),
      Renderable(source),
      Layoutable(source),
      Size(source.Size),
      Anchor(source.Anchor),
      Specular(source.Specular),
      HorizontalFlip(source.HorizontalFlip),
      VerticalFlip(source.VerticalFlip),
      m_auto_filtration(source.m_auto_filtration),
      m_filter_texture(source.m_filter_texture),
      m_store_alpha(source.m_store_alpha)
{
    m_type_name = class_type_name();
    // The layers are filled before register_properties connects the list's signal. The kept
    // drawing state is not copied, so the new sprite looks up its own textures.
    const std::size_t count = source.Layers.GetCount();
    for (std::size_t i = 0; i < count; ++i) {
        // A copy makes its own texture frame; assigning it shares that one.
        const material::SpriteTexture copy(source.Layers.GetElement(i));
        Layers.GetMutableElement(i) = copy;
    }
    register_properties();
}

Sprite::~Sprite() = default;

const Atom& Sprite::class_type_name()
{
    static const Atom name("Sprite");
    return name;
}

// Both constructors call this last, because the bindings and connections hold this object's
// address and cannot be taken over from a source sprite.
void Sprite::register_properties()
{
    // Reading element 0 makes sure that the sprite has one layer. The pointer is used from here on
    // without a further lookup, so the list must not move its elements when it grows.
    m_base = &Layers.GetElement(0);
    const auto count = [this] { return Layers.GetCount(); };
    // The per-layer properties are views: reading one calls the getter for that layer and writing
    // one the setter, so a write by property takes the same path as a direct call.
    Src.BindElements(
        count, [this](std::size_t i) { return get_image(i); },
        [this](std::size_t i, const filesystem::String& v) { set_image(v, false, i); });
    Atlas.BindElements(
        count, [this](std::size_t i) { return get_atlas(i); },
        [this](std::size_t i, const filesystem::String& v) { set_atlas(v, i); });
    Frame.BindElements(
        count, [this](std::size_t i) { return get_frame(i); },
        [this](std::size_t i, const Atom& v) { set_frame(v, i); });
    FrameIndex.BindElements(
        count, [this](std::size_t i) { return get_frame_index(i); },
        [this](std::size_t i, const int& v) { set_frame_index(v, i); });
    Tile.BindElements(
        count, [this](std::size_t i) { return get_tile(i); },
        [this](std::size_t i, const Vector2& v) { set_tile(v, i); });
    TileOffset.BindElements(
        count, [this](std::size_t i) { return get_tile_offset(i); },
        [this](std::size_t i, const Vector2& v) { set_tile_offset(v, i); });

    auto* self = static_cast<Renderable*>(this);
    // Specular is not connected, since it does not affect the quad; it is read again at each draw.
    Layers.GetChangedSignal().ConnectPlain(self, &Renderable::invalidate_geometry);
    Size.ConnectPlain(self, &Renderable::invalidate_geometry);
    Anchor.ConnectPlain(self, &Renderable::invalidate_geometry);
    HorizontalFlip.ConnectPlain(self, &Renderable::invalidate_geometry);
    VerticalFlip.ConnectPlain(self, &Renderable::invalidate_geometry);
}

properties::AbstractDependencyProperty* Sprite::find_class_property(const Atom& name) const
{
    // The base class is asked first, so its property wins if a name occurs in both.
    if (properties::AbstractDependencyProperty* base = Renderable::find_class_property(name))
        return base;
    auto* self = const_cast<Sprite*>(this);
    const SpriteNames& n = SpriteN();
    if (name == n.frame_index)
        return &self->FrameIndex;
    if (name == n.src)
        return &self->Src;
    if (name == n.frame)
        return &self->Frame;
    if (name == n.specular)
        return &self->Specular;
    if (name == n.size)
        return &self->Size;
    if (name == n.anchor)
        return &self->Anchor;
    if (name == n.tile)
        return &self->Tile;
    if (name == n.tile_offset)
        return &self->TileOffset;
    if (name == n.horizontal_flip)
        return &self->HorizontalFlip;
    if (name == n.vertical_flip)
        return &self->VerticalFlip;
    return nullptr;
}

Node* Sprite::clone() const
{
    return new Sprite(*this);
}

void Sprite::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

// ---- Layers ----

bool Sprite::switch_frame_in_place(std::size_t i, const std::function<void(material::TextureFrame&)>& choose)
{
    // A frame that no other layer or holder shares switches where it is
    // and the layer list tells its listeners, as a written layer does: a
    // frame animation steps without copying the layer. A frame the atlas
    // lacks throws before anything changed and before the signal.
    const std::shared_ptr<material::TextureFrame>& frame = Layers.GetMutableElement(i).get_texture_frame();
    // The frame is held by reference on purpose: a copied pointer would raise the count to 2 and
    // this path would never be taken.
    if (!frame || frame.use_count() != 1)
        return false;
    // The switch comes before the signal, so listeners already see the new frame.
    choose(*frame);
    Layers.GetChangedSignal().Emit(i);
    return true;
}

// Tries the cheap in-place switch first. A shared frame goes through a layer copy, which has a
// frame of its own, so the other holders keep showing theirs. A layer without a frame is left
// unchanged.
void Sprite::set_frame(const Atom& name, std::size_t i)
{
    if (switch_frame_in_place(i, [&name](material::TextureFrame& frame) { frame.set_frame(name); }))
        return;
    LayerHandle handle = layer(i);
    if (handle.get().get_texture_frame())
        handle.edit().set_frame(name);
}

void Sprite::set_frame_index(int index, std::size_t i)
{
    if (switch_frame_in_place(i, [index](material::TextureFrame& frame) { frame.set_frame_index(index); }))
        return;
    LayerHandle handle = layer(i);
    if (handle.get().get_texture_frame())
        handle.edit().set_frame_index(index);
}

void Sprite::set_atlas_frame(const filesystem::String& atlas, const Atom& frame, std::size_t i)
{
    // The handle is a temporary that ends with this statement, so the layer is written back before
    // the method returns; if the setter throws, the stored layer is unchanged. The setters below
    // work the same way.
    layer(i).edit().set_atlas_frame(atlas, frame, true);
}

void Sprite::set_atlas_frame_index(const filesystem::String& atlas, int index, std::size_t i)
{
    layer(i).edit().set_atlas_index(atlas, index, true);
}

void Sprite::set_atlas(const filesystem::String& atlas, std::size_t i)
{
    layer(i).edit().set_atlas(atlas, true);
}

void Sprite::set_image(const filesystem::String& picture, bool wrap, std::size_t i)
{
    layer(i).edit().set_source(picture, wrap, true);
}

void Sprite::set_tile(const Vector2& tile, std::size_t i)
{
    layer(i).edit().set_tile(tile);
}

void Sprite::set_tile_offset(const Vector2& offset, std::size_t i)
{
    layer(i).edit().set_tile_offset(offset);
}

filesystem::String Sprite::get_image(std::size_t i)
{
    return Layers.GetElement(i).get_source();
}

filesystem::String Sprite::get_atlas(std::size_t i)
{
    return Layers.GetElement(i).get_atlas();
}

Atom Sprite::get_frame(std::size_t i)
{
    return Atom(Layers.GetElement(i).get_frame());
}

int Sprite::get_frame_index(std::size_t i)
{
    return Layers.GetElement(i).get_frame_index();
}

Sprite::Vector2 Sprite::get_tile(std::size_t i)
{
    return Layers.GetElement(i).get_tile();
}

Sprite::Vector2 Sprite::get_tile_offset(std::size_t i)
{
    return Layers.GetElement(i).get_tile_offset();
}

const std::shared_ptr<material::TextureFrame>& Sprite::get_texture_frame(std::size_t i)
{
    return Layers.GetElement(i).get_texture_frame();
}

// An explicit choice switches the automatic one off. The geometry stays clean, because
// compute_filtering reads both flags at draw time.
void Sprite::set_texture_filter(bool filter)
{
    m_filter_texture = filter;
    m_auto_filtration = false;
}

// ---- Size and bounds ----

int Sprite::get_width()
{
    // Each axis falls back on its own: Size (0, 50) over a loaded frame of 128.7 x 64 gives 128 x
    // 50. A frame that is not loaded yet counts as 0.
    if (const int x = Size.Get().x)
        return x;
    material::TextureFrame* frame = m_base->get_texture_frame().get();
    return frame && frame->is_loaded() ? TruncateToInt(frame->get_width()) : 0;
}

int Sprite::get_height()
{
    if (const int y = Size.Get().y)
        return y;
    material::TextureFrame* frame = m_base->get_texture_frame().get();
    return frame && frame->is_loaded() ? TruncateToInt(frame->get_height()) : 0;
}

Sprite::Vector2 Sprite::get_anchor_offset()
{
    const Vector2 anchor = Anchor.Get();
    return Vector2(-static_cast<float>(get_width()) * anchor.x, -static_cast<float>(get_height()) * anchor.y);
}

math::Rect<float> Sprite::GetBounds()
{
    // A 64 x 32 sprite with the anchor (0.5, 0.5) has the bounds (-32, -16, 64, 32).
    const float w = static_cast<float>(get_width());
    const float h = static_cast<float>(get_height());
    const Vector2 anchor = Anchor.Get();
    return math::Rect<float>(-w * anchor.x, -h * anchor.y, w, h);
}

void Sprite::load_resources()
{
    const std::size_t count = Layers.GetCount();
    for (std::size_t i = 0; i < count; ++i)
        Layers.GetMutableElement(i).load();
    invalidate_geometry(); // the frames' sizes may be known only now
}

// ---- Drawing ----

bool Sprite::has_content()
{
    // Asks layer 0 alone; the other layers are checked by textures_ready before the sprite is
    // handed on.
    return m_base->is_loaded();
}

// The quad goes into the sprite model and not into a buffer, so the hardware does not matter here.
void Sprite::rebuild_geometry(hard::Hardware*)
{
    build_quad();
}

void Sprite::build_quad()
{
    // The old quad stays in the model, but textures_ready refuses to draw without this frame.
    if (!m_base->get_texture_frame())
        return;
    // Corner order: HorizontalFlip reverses it, VerticalFlip then swaps the
    // first two and the last two entries (both flips: 2, 3, 0, 1).
    int order[4] = {0, 1, 2, 3};
    // Corners 0 and 1 lie on the x0 side, 3 and 2 opposite them. HorizontalFlip alone gives 3, 2,
    // 1, 0, which trades the sides; VerticalFlip alone gives 1, 0, 3, 2, which trades the two ends
    // of each side.
    if (HorizontalFlip.Get())
        std::reverse(order, order + 4);
    if (VerticalFlip.Get()) {
        std::swap(order[0], order[1]);
        std::swap(order[2], order[3]);
    }
    const std::size_t count = Layers.GetCount();
    material::MultiUV& uvs = m_sprite_model.uvs;
    for (std::size_t i = 0; i < count; ++i) {
        // Four coordinates per layer: layer 0 needs 4, layer 1 needs 8. The cap keeps the product
        // well inside an int for a very long list.
        const int newUvSize = 4 * static_cast<int>(std::min<std::size_t>(i + 1, 1024));
        const material::SpriteTexture& texture = Layers.GetElement(i);
        material::TextureFrame* frame = texture.get_texture_frame().get();
        if (!frame) {
            // A layer without a frame keeps the sprite from drawing; a
            // third one still fails as every third layer does.
            if (newUvSize > material::KORVO3D_MAX_MULTI_UVS)
                uvs.raise_count(newUvSize);
            continue;
        }
        // The rectangle is where the picture's content sits inside its frame. Content at x = 10
        // and 30 wide in a frame 100 wide moves to 100 - 10 - 30 = 60 under HorizontalFlip.
        material::QuadUV r = frame->get_uv(texture.get_rect());
        // The placement is mirrored inside the frame, so a trimmed frame's
        // content keeps its mirrored place.
        if (HorizontalFlip.Get())
            r.rect.x = frame->get_width() - r.rect.x - r.rect.width;
        if (VerticalFlip.Get())
            r.rect.y = frame->get_height() - r.rect.y - r.rect.height;
        // The layers share one quad, so the first sets the corners and later ones add texture
        // coordinates only. With no Size, a frame 100 wide, the anchor 0.5 and content at 10 and
        // 30 wide, the quad runs from x = -40 to -10.
        if (i == 0) {
            const math::Vector2<int> size = Size.Get();
            const Vector2 anchor = Anchor.Get();
            const float x0 = r.rect.x - static_cast<float>(get_width()) * anchor.x;
            const float y0 = r.rect.y - static_cast<float>(get_height()) * anchor.y;
            const float w = size.x != 0 ? static_cast<float>(size.x) : r.rect.width;
            const float h = size.y != 0 ? static_cast<float>(size.y) : r.rect.height;
            m_sprite_model.corners[0] = Vector2(x0, y0);
            m_sprite_model.corners[1] = Vector2(x0, y0 + h);
            m_sprite_model.corners[2] = Vector2(x0 + w, y0 + h);
            m_sprite_model.corners[3] = Vector2(x0 + w, y0);
        }
        // Has to come before the writes, so a layer beyond the limit fails here and not by writing
        // past the coordinates.
        uvs.raise_count(newUvSize);
        for (int j = 0; j < 4; ++j)
            uvs.uv[4 * i + static_cast<std::size_t>(order[j])] = r.uv[j];
    }
}

void Sprite::update_material_opacity(hard::Hardware* hardware)
{
    // Read before the lookups: a change during them leaves the kept
    // generation behind, so the next frame looks again.
    m_kept_generation = hard::texture_generation();
    // Cleared before the lookups; fill_render_model sets it again once the textures are there, so
    // a frame that stops half-way leaves nothing marked as kept.
    m_slots_kept = false;
    Renderable::update_material_opacity(hardware);
    std::vector<hard::TextureSlot>& slots = m_sprite_model.textures;
    const std::size_t count = Layers.GetCount();
    material::TextureFrame* base = m_base->get_texture_frame().get();
    if (count == 1 && base && base->has_separate_alpha()) {
        static const Atom kAlphaShader("texcolalpha");
        auto alpha = std::make_shared<material::Material>(kAlphaShader);
        // The Renderable's update above ran on the previous material, so the new one needs the
        // opacity set here.
        alpha->set_opacity(get_global_opacity());
        set_material(alpha);
        // Slot 0 takes the colour picture and slot 1 its alpha companion; textures_ready waits for
        // both.
        slots.assign(2, hard::TextureSlot{});
        base->get_texture(hardware, slots[0]);
        slots[0].wrap = false;
        slots[1].texture = base->get_alpha_texture(hardware);
    } else {
        // The search by name runs once per material. Its result is kept even when null, which
        // marks a material without a float Specular property.
        if (m_specular_material != get_material()) {
            m_specular_material = get_material();
            m_specular_property =
                dynamic_cast<properties::BaseDependencyProperty<float>*>(m_specular_material->FindProperty(SpriteN().specular));
        }
        // A material that has the property takes the value, zero included. One without it is
        // replaced by a SpecularMaterial made from it, but just for a value above 0; the next
        // update then finds a different material and searches again.
        if (m_specular_property) {
            m_specular_property->Set(Specular.Get());
        } else if (Specular.Get() > 0.0f) {
            auto switched = std::make_shared<material::SpecularMaterial>(*get_material());
            switched->set_specular(Specular.Get());
            set_material(std::move(switched));
        }
        if (slots.size() != count)
            slots.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            hard::TextureSlot& slot = slots[i];
            // Emptied first, so a layer without a frame leaves a null texture behind instead of
            // last frame's, and textures_ready sees it.
            slot = hard::TextureSlot{};
            if (material::TextureFrame* frame = (i == 0 ? m_base : &Layers.GetElement(i))->get_texture_frame().get())
                frame->get_texture(hardware, slot);
            slot.wrap = false;
        }
    }
    // Comes after both branches, since either may have replaced the node's material.
    if (m_sprite_model.material != get_material())
        m_sprite_model.material = get_material();
    m_sprite_model.filtering = compute_filtering();
}

// With auto filtration a scale of 1.005 stays unfiltered, while 1.5 or a quarter turn is filtered.
// A matrix entry that is not a number fails the comparison and so filters too.
bool Sprite::compute_filtering()
{
    if (!m_auto_filtration)
        return m_filter_texture;
    const math::Transform2D& world = get_world_transform();
    const bool identity = std::fabs(world.m[0] - 1.0f) < kIdentityTolerance &&
                          std::fabs(world.m[4] - 1.0f) < kIdentityTolerance &&
                          std::fabs(world.m[1]) < kIdentityTolerance && std::fabs(world.m[3]) < kIdentityTolerance;
    return !identity;
}

bool Sprite::layers_have_frames() const
{
    const std::size_t count = Layers.GetCount();
    for (std::size_t i = 0; i < count; ++i)
        if (!Layers.GetElement(i).get_texture_frame())
            return false;
    return true;
}

bool Sprite::textures_ready() const
{
    // No slots means that no lookup has been made yet. With one layer the kept base pointer
    // answers without walking the list.
    if (m_sprite_model.textures.empty() || !(Layers.GetCount() == 1 ? m_base->get_texture_frame() != nullptr
                                                                     : layers_have_frames()))
        return false;
    for (const hard::TextureSlot& slot : m_sprite_model.textures)
        if (!slot.texture)
            return false;
    return true;
}

void Sprite::fill_render_model(hard::Hardware* hardware, hard::RenderList& list)
{
    m_sprite_model.depth = get_global_z();
    m_sprite_model.transform = get_world_transform();
    if (!textures_ready())
        return; // a picture still loading: tried again next frame
    material::TextureFrame* base = m_base->get_texture_frame().get();
    // The exact type is compared, so a class derived from Sprite goes through the full path at
    // each draw.
    if (typeid(*this) == typeid(Sprite) && !(Layers.GetCount() == 1 && base->has_separate_alpha())) {
        // Derived sprites have bounds and models of their own, and a
        // picture with an alpha companion gets a new material each frame:
        // never kept.
        const float specular = Specular.Get();
        m_kept_specular = specular;
        m_kept_hardware = hardware;
        m_slots_kept = true;
    }
    if (auto* batch = list.get_renderer<hard::SpriteBatchRenderer>())
        batch->add_sprite(m_sprite_model);
}

// Has a short path for a sprite whose lookups still hold and a full one through Renderable. A new
// input to the lookups in update_material_opacity must also be compared here, or the short path
// would draw with old values.
void Sprite::render(hard::Hardware* hardware, hard::RenderList& list)
{
    if (m_slots_kept) {
        const float specular = Specular.Get();
        // Specular is compared by its bits: a value that is not a number equals itself and does
        // not block the short path, while 0 and -0 differ and merely cost one full update.
        if (hardware == m_kept_hardware && m_kept_generation == hard::texture_generation() && !is_geometry_dirty() &&
            m_sprite_model.material == get_material() && std::memcmp(&specular, &m_kept_specular, sizeof specular) == 0) {
            // has_content is not asked again: a picture or atlas changing its
            // loaded state moves the generation on, and a layer's frame is
            // replaced only through an edit, which makes the geometry dirty.
            // A sprite that moved maps its bounds again; its slots and
            // material stay what they were.
            if (has_valid_view_bounds() ? are_kept_bounds_in_view(list) : is_in_view(list)) {
                // The qualified call refreshes the opacity and skips Sprite's own version, which
                // would look the textures up again.
                Renderable::update_material_opacity(hardware);
                m_sprite_model.filtering = compute_filtering();
                m_sprite_model.depth = get_global_z();
                m_sprite_model.transform = get_world_transform();
                if (auto* batch = list.get_renderer<hard::SpriteBatchRenderer>())
                    batch->add_sprite(m_sprite_model);
            }
            // Runs whether or not the sprite itself was in view.
            Node::render(hardware, list);
            return;
        }
        // Something changed, so the full path below repeats the lookups and may mark them as kept
        // again.
        m_slots_kept = false;
    }
    Renderable::render(hardware, list);
}

// ---- Layout ----

void Sprite::SetBounds(const math::Rect<float>& rect)
{
    layout::FitLeaf(*this, rect, Anchor.Get());
}

// Puts the node at the point of the rectangle where the anchor falls: (10, 20, 100, 50) with the
// anchor (0.5, 0.5) gives the position (60, 45) and Size (100, 50).
void Sprite::arrange_by_size(const math::Rect<float>& rect)
{
    const Vector2 anchor = Anchor.Get();
    const Vector2 position(rect.x + rect.width * anchor.x, rect.y + rect.height * anchor.y);
    // A position that is not finite is ignored, and an equal one is not set again.
    if (std::isfinite(position.x) && std::isfinite(position.y) && !(Position.Get() == position))
        Position.Set(position);
    Size.Set(math::Vector2<int>(TruncateToInt(rect.width), TruncateToInt(rect.height)));
}

math::Vector2<float> Sprite::GetDesiredSize()
{
    // Size is in local units and the wish is in global ones: a sprite 64 wide under a global scale
    // of 2 asks for 128.
    const Vector2 scale = get_global_scale();
    return math::Vector2<float>(static_cast<float>(get_width()) * scale.x, static_cast<float>(get_height()) * scale.y);
}

} // namespace vexo::lib3d::node
