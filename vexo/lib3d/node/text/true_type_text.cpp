// TrueType text: layout through the text library, one texture and one quad
// per rendering device.
#include "vexo/lib3d/node/text/true_type_text.h"

#include <cmath>
#include <cstring>

#include "Quillet/src/Bitmap.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Text.h"
#include "vexo/font/true_type.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::node::text {

// A bitmap 100 wide gets a side of 128, one of 128 keeps 128.
int TextureSide(int n)
{
    return n <= 0 ? 0 : hard::NextPowerOfTwo(n);
}

// The font is held by reference, so it must outlive this text and its clones.
TrueTypeTextImpl::TrueTypeTextImpl(font::TrueType& font) : m_font(font)
{
    RegisterDependent();
}

TrueTypeTextImpl::~TrueTypeTextImpl()
{
    // Done in this body, while the members and the on_add_hardware override still exist.
    UnregisterDependent();
}

// The new data starts with its own dirty flag set, so the first draw on this hardware goes through
// render_to_device, which replaces the vertex buffer made here.
void TrueTypeTextImpl::on_add_hardware(hard::Hardware* hardware)
{
    auto data = std::make_unique<TrueTypeTextData>();
    data->vertexBuffer = hardware->create_vertex_buffer(1);
    add_device_data(hardware, std::move(data));
    m_dirty = true;
}

// Lays the text out from m_params into a fresh library text. Without a font or params there is no
// m_text, and the callers take that as size 0 and nothing to draw. Device data is left alone.
void TrueTypeTextImpl::rebuild_text()
{
    Quillet::Font* font = m_font.getFont();
    if (!font || !m_params) {
        m_text.reset();
        m_dirty = false;
        return;
    }
    auto text = std::make_unique<Quillet::Text>(*font);
    if (m_params->layoutRules == LR_JAPANESE)
        text->setLayoutRules(&Quillet::JaLayoutRules::instance());
    text->setAlignment(m_params->alignment);
    // set_valignment raises m_dirty again, so the flag may only be cleared after this call, at the
    // end.
    set_valignment(m_params->valignment);
    text->setText(m_params->text);
    if (m_params->maxWidth != 0)
        text->setMaxWidth(m_params->maxWidth);
    m_text = std::move(text);
    m_dirty = false;
}

float TrueTypeTextImpl::get_width()
{
    if (m_dirty)
        rebuild_text();
    return m_text ? static_cast<float>(m_text->metrics().width) : 0.0f;
}

float TrueTypeTextImpl::get_height()
{
    if (m_dirty)
        rebuild_text();
    return m_text ? static_cast<float>(m_text->metrics().height) : 0.0f;
}

// Gives the y of the bitmap's bottom edge relative to the origin, with y running up: TOP with t =
// 28 gives -28, MIDDLE gives -14. LINE_MIDDLE with an ascender of 16 and a descent of 4 gives -4 -
// 4 = -8. Needs m_text, so callers lay out first and return early without one.
float TrueTypeTextImpl::offset_for(VAlignment valignment, float t) const
{
    const Quillet::TextMetrics& m = m_text->metrics();
    switch (valignment) {
    case TOP:
        return -t;
    case MIDDLE:
        return -0.5f * t;
    case LINE_MIDDLE:
        return -0.25f * m_font.getFont()->ascender() - static_cast<float>(m.descent);
    case BOTTOM_BASELINE:
        return -static_cast<float>(m.descent);
    default:
        return 0.0f;
    }
}

float TrueTypeTextImpl::get_vertical_offset()
{
    if (m_dirty)
        rebuild_text();
    if (!m_text)
        return 0.0f;
    const Quillet::TextMetrics& m = m_text->metrics();
    // Must stay the same formula as in render_to_device, or the reported offset and the drawn quad
    // drift apart. Size 20 and baseline 16 give g = 4, so a text 24 high counts as 28.
    const int g = static_cast<int>(std::trunc(m_font.getFont()->size() - static_cast<float>(m.baseline)));
    return offset_for(m_valignment, static_cast<float>(m.height + g));
}

// Raises both levels of dirtiness: m_dirty for the layout, and each device's flag for its texture
// and quad. invalidate() raises only the first.
void TrueTypeTextImpl::invalidate_all()
{
    m_dirty = true;
    for (const Entry& entry : get_device_data())
        entry.second->dirty = true;
}

void TrueTypeTextImpl::set_valignment(VAlignment valignment)
{
    m_valignment = valignment;
    m_dirty = true;
}

// Renders ahead of the first draw. The devices' dirty flags are not looked at, so each operational
// device gets a new texture even when its old one is current.
void TrueTypeTextImpl::update_devices()
{
    for (const Entry& entry : get_device_data())
        if (entry.first->is_operational())
            render_to_device(entry.first);
}

// Draws the text into a new texture and builds the quad for it. The device's dirty flag is cleared
// only at the end or for an empty bitmap, so a dirty device that fails on the way is tried again.
void TrueTypeTextImpl::render_to_device(hard::Hardware* hardware)
{
    TrueTypeTextData* data = find_device_data(hardware);
    if (!data)
        return;
    if (m_dirty)
        rebuild_text();
    if (!m_text)
        return;
    const Quillet::TextMetrics m = m_text->metrics();
    const int g = static_cast<int>(std::trunc(m_font.getFont()->size() - static_cast<float>(m.baseline)));
    const int width = m.width;
    const int height = m.height + g;
    if (width <= 0 || height <= 0) {
        // Nothing to show: no texture, nothing drawn until the text changes.
        data->texture.reset();
        data->dirty = false;
        return;
    }
    const int tw = TextureSide(width);
    const int th = TextureSide(height);
    std::shared_ptr<hard::Texture> texture = hardware->create_texture(0, pictureformat::Format(0), tw, th);
    if (!texture)
        return;
    ++m_render_count;
    int pitch = 0;
    if (auto* pixels = static_cast<std::uint8_t*>(texture->lock(0, pitch))) {
        // Cleared row by row because the pitch can be larger than the 4 bytes a pixel times tw.
        // The whole texture is cleared, including the part beyond the text that the power-of-two
        // sides add.
        for (int row = 0; row < th; ++row)
            std::memset(pixels + static_cast<std::size_t>(row) * pitch, 0, static_cast<std::size_t>(tw) * 4);
        Quillet::Bitmap bitmap;
        bitmap.pixels = pixels;
        bitmap.format = Quillet::PixelA8R8G8B8;
        bitmap.pitch = pitch;
        bitmap.width = width;
        bitmap.height = height;
        // The texture must not stay locked when drawing throws. It is still local here, so the
        // device keeps its earlier texture.
        try {
            m_text->draw(bitmap, 0, g);
        } catch (...) {
            texture->unlock(0);
            throw;
        }
        texture->unlock(0);
    }

    const float yo = offset_for(m_valignment, static_cast<float>(height));
    const float xo = m_params->alignment == CENTER  ? -0.5f * static_cast<float>(width)
                     : m_params->alignment == RIGHT ? -static_cast<float>(width)
                                                    : 0.0f;
    // Rounds to whole pixels: a centred text 101 wide has xo = -50.5, which becomes -50, and left
    // is then -50.5.
    const float x = std::floor(xo + 0.5f);
    const float y = std::floor(yo + 0.5f);

    // A new buffer rather than a rewrite of the old one, since clone() lets several texts share a
    // buffer.
    std::shared_ptr<hard::VertexBuffer> buffer = hardware->create_vertex_buffer(1);
    if (!buffer)
        return;
    data->vertexBuffer = buffer;
    buffer->set_declaration("PosTexDec");
    auto* v = static_cast<float*>(buffer->Lock(6));
    if (!v)
        return; // stays dirty: tried again at the next draw
    const float left = x - 0.5f, right = left + static_cast<float>(width);
    const float bottom = y + 0.5f, top = bottom + static_cast<float>(height);
    // Only the text's part of the texture is shown: 100 by 28 in a 128 by 32 texture gives umax
    // 0.78125 and vmax 0.875.
    const float umax = static_cast<float>(width) / static_cast<float>(tw);
    const float vmax = static_cast<float>(height) / static_cast<float>(th);
    // Two triangles without indices. The texture's first row is the top of the text, so v is 0 at
    // the top and vmax at the bottom.
    const float vertices[6][5] = {{left, bottom, 0, 0, vmax},     {left, top, 0, 0, 0}, {right, bottom, 0, umax, vmax},
                                  {right, bottom, 0, umax, vmax}, {left, top, 0, 0, 0}, {right, top, 0, umax, 0}};
    std::memcpy(v, vertices, sizeof(vertices));
    buffer->Unlock();
    data->texture = std::move(texture);
    data->dirty = false;
}

void TrueTypeTextImpl::render(hard::Hardware* hardware, const RenderContext& context, hard::RenderList& list)
{
    hard::RenderModel2D& model = *context.model;
    material::Material& material = *model.material;
    if (!(material.get_color() == context.colour))
        material.set_color(context.colour);
    material.set_opacity(1.0f - context.transparency);
    model.transform = context.transform;
    // Elements 2 and 5 hold the translation; a fraction left here would blur the text across
    // neighbouring pixels.
    model.transform.m[2] = std::floor(model.transform.m[2]);
    model.transform.m[5] = std::floor(model.transform.m[5]);
    model.transform.identity = false;
    model.depth = context.depth;

    TrueTypeTextData* data = find_device_data(hardware);
    if (!data)
        return;
    if (!data->vertexBuffer || !data->vertexBuffer->is_valid() || !data->texture || data->dirty)
        render_to_device(hardware);
    // Still dirty means that rendering failed, and no texture means an empty bitmap; neither adds
    // anything to the list.
    if (!data->texture || data->dirty)
        return;
    // The model gets plain pointers; the device data keeps the buffer and texture alive.
    model.vertex_buffer = data->vertexBuffer.get();
    model.index_buffer = nullptr;
    model.texture_filtering = true;
    model.first_primitive = 0;
    model.primitive_count = 2;
    model.base_vertex = 0;
    model.vertex_count = 6;
    if (model.textures.empty())
        model.textures.resize(1);
    model.textures[0].texture = data->texture.get();
    list.add(context.model);
}

// The copy shares this text's textures and buffers instead of drawing them again, so params should
// describe the same text: nothing here compares them. The caller owns the result.
TextImpl* TrueTypeTextImpl::clone(TextParams* params)
{
    auto* copy = new TrueTypeTextImpl(m_font);
    copy->set_params(params);
    if (!m_dirty) {
        for (const Entry& entry : get_device_data()) {
            if (!entry.first->is_operational())
                continue;
            if (TrueTypeTextData* data = copy->find_device_data(entry.first)) {
                data->vertexBuffer = entry.second->vertexBuffer;
                data->texture = entry.second->texture;
                // The flag goes along, so a stale texture is still redrawn by the copy.
                data->dirty = entry.second->dirty;
            }
        }
        // The layout itself is not shared. Without this the copy would stay dirty and take its
        // alignment from the params only at its first use.
        copy->rebuild_text();
    }
    return copy;
}

} // namespace vexo::lib3d::node::text
