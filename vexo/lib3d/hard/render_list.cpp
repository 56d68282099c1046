#include "vexo/lib3d/hard/render_list.h"

#include <algorithm>
#include <cmath>

#include "vexo/lib3d/material/material.h"

namespace vexo::lib3d::hard {

namespace {

// The built-in shaders whose every output, alpha included, is a product
// with "Col", the material's vector 0 ("texcolalphavertex" has no "Col": its
// alpha is the companion texture's times the vertex colour's).
bool ScalesByColour(const Atom& shaderName)
{
    static const Atom names[] = {Atom("col"), Atom("texcol"), Atom("texcolspecular"), Atom("texcolalpha"),
                                 Atom("texcolvertex")};
    return std::find(std::begin(names), std::end(names), shaderName) != std::end(names);
}

// Drawing the model cannot change a pixel: its blending weighs the source
// by the source's alpha and keeps the destination where that alpha is 0
// (BlendAlpha, BlendAlphaAdditive), and everything its material draws has
// alpha 0 (a shader that multiplies by the colour, whose alpha times the
// opacity is 0). Additive blending, inverse alpha and a mode that keeps the
// previous states can change pixels at alpha 0, and so can another shader.
bool ChangesNoPixel(const RenderModel& model)
{
    if (model.blend_mode != BlendAlpha && model.blend_mode != BlendAlphaAdditive)
        return false;
    const material::Material* material = model.material.get();
    if (!material || !material->get_shader())
        return false;
    const std::vector<material::ShaderVector>& vectors = material->get_shader_vectors();
    return !vectors.empty() && vectors[0][3] == 0.0f && ScalesByColour(material->get_shader_name());
}

void Transform(const math::Matrix& m, const float (&v)[4], float (&out)[4])
{
    for (int r = 0; r < 4; ++r)
        out[r] = m(r, 0) * v[0] + m(r, 1) * v[1] + m(r, 2) * v[2] + m(r, 3) * v[3];
}

} // namespace

math::Sphere TransformSphere(const math::Sphere& sphere, const math::Matrix& m)
{
    math::Sphere result;
    float centre[4];
    Transform(m, {sphere.x, sphere.y, sphere.z, 1.0f}, centre);
    result.x = centre[0] / centre[3];
    result.y = centre[1] / centre[3];
    result.z = centre[2] / centre[3];

    math::Matrix t;
    t(0, 3) = -m(0, 3);
    t(1, 3) = -m(1, 3);
    t(2, 3) = -m(2, 3);
    const math::Matrix r = t * m;
    const float radius = sphere.radius;
    const float axes[3][4] = {{radius, 0, 0, 1}, {0, radius, 0, 1}, {0, 0, radius, 1}};
    float longest = 0.0f;
    for (const auto& axis : axes) {
        float p[4];
        Transform(r, axis, p);
        const float x = p[0] / p[3], y = p[1] / p[3], z = p[2] / p[3];
        longest = std::max(longest, std::sqrt(x * x + y * y + z * z));
    }
    result.radius = longest;
    return result;
}

RenderList::RenderList()
{
    std::unique_ptr<RendererList> renderers = RendererFactory::Instance().create_renderers();
    for (std::unique_ptr<RendererBase>& renderer : *renderers) {
        const int id = renderer->id();
        if (id >= 0) {
            if (static_cast<std::size_t>(id) >= m_by_id.size())
                m_by_id.resize(static_cast<std::size_t>(id) + 1, nullptr);
            if (!m_by_id[static_cast<std::size_t>(id)])
                m_by_id[static_cast<std::size_t>(id)] = renderer.get();
        }
        m_renderers.emplace(id, std::move(renderer));
    }
    clear();
    entries.reserve(1000);
}

RenderList::~RenderList()
{
    // The renderers' pooled models may still be referenced by the entries.
    entries.clear();
    m_records.clear();
    m_renderers.clear();
}

void RenderList::clear()
{
    clear_flag = true;
    projection.Identity();
    camera.Identity();
    viewport_left = viewport_right = viewport_top = viewport_bottom = -1.0;
    culling = true;
    entries.clear();
    m_records.clear();
    for (auto& [id, renderer] : m_renderers)
        renderer->clear();
}

void RenderList::copy_settings(const RenderList& other)
{
    projection = other.projection;
    camera = other.camera;
    viewport_left = other.viewport_left;
    viewport_right = other.viewport_right;
    viewport_top = other.viewport_top;
    viewport_bottom = other.viewport_bottom;
    clear_flag = other.clear_flag;
    clear_color = other.clear_color;
    view = other.view;
    frustum = other.frustum;
    culling = other.culling;
}

void RenderList::flush_renderers(Hardware* hardware)
{
    for (auto& [id, renderer] : m_renderers)
        renderer->flush(hardware, *this);
}

RendererBase* RenderList::find_renderer(int id) const
{
    if (id >= 0 && static_cast<std::size_t>(id) < m_by_id.size())
        return m_by_id[static_cast<std::size_t>(id)];
    const auto it = m_renderers.find(id);
    return it == m_renderers.end() ? nullptr : it->second.get();
}

void RenderList::sort()
{
    view = math::Matrix::Invert(camera);
    const double reference = camera(2, 3);
    m_records.clear();
    m_buffer_keys.clear();
    math::Matrix world;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        RenderModel& m = *entries[i];
        if (ChangesNoPixel(m))
            continue; // an invisible plane over the screen would cost a full pass
        if (culling && m.bounds.radius != 0.0f) {
            m.get_world_matrix(world);
            const math::Sphere sphere = TransformSphere(m.bounds, view * world);
            if (frustum.Classify(sphere) == math::Frustum::Outside)
                continue;
        }
        double weight = 1.0 / (std::fabs(static_cast<double>(m.depth) - reference) + 1.0);
        if (std::isnan(weight))
            weight = 0.0; // a model without a usable depth is drawn first rather than breaking the order
        m.sort_weight = weight;
        const int key = m_buffer_keys.try_emplace(m.vertex_buffer, static_cast<int>(m_buffer_keys.size())).first->second;
        m_records.push_back({static_cast<int>(i), static_cast<float>(weight), key});
    }
    std::stable_sort(m_records.begin(), m_records.end(), [](const SortRecord& a, const SortRecord& b) {
        if (a.weight != b.weight)
            return a.weight < b.weight;
        return a.buffer_key < b.buffer_key;
    });
}

} // namespace vexo::lib3d::hard
