#pragma once
// Render lists: the render models of one camera pass, culled against the
// view volume and sorted far to near for drawing.
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vexo/color.h"
#include "vexo/lib3d/hard/render_model.h"
#include "vexo/lib3d/hard/renderer.h"
#include "vexo/math/frustum.h"
#include "vexo/math/matrix.h"

namespace vexo::lib3d::hard {

class Hardware;

// The bounding sphere transformed by a 4 x 4 matrix (column vectors): the
// centre with perspective division, the radius as the longest of the three
// transformed axis vectors of that length, translation taken out.
math::Sphere TransformSphere(const math::Sphere& sphere, const math::Matrix& matrix);

class RenderList {
public:
    // What the back end draws: entry `index` of the list.
    struct SortRecord {
        int index;
        float weight;
        // Equal-depth models are grouped by vertex buffer; the groups follow
        // each other in the order in which their buffers first occur in the
        // entries, so the same scene draws the same way every run.
        int buffer_key;
    };

    // Identity matrices, the default frustum, clear colour (0, 0, 0, 1), one
    // renderer of every registered kind; then clear().
    RenderList();
    ~RenderList();
    RenderList(const RenderList&) = delete;
    RenderList& operator=(const RenderList&) = delete;

    // Clear flag and culling on, identity matrices, all viewport values -1,
    // no entries or records, every renderer cleared. The clear colour, view
    // matrix and frustum stay.
    void clear();
    // Copies matrices, viewport, clear flag and colour, frustum and culling.
    void copy_settings(const RenderList& other);
    // Every renderer's flush, in ascending id order.
    void flush_renderers(Hardware* hardware);
    // Rebuilds the sort records: view matrix = inverse camera matrix; models
    // that cannot change a pixel are left out (alpha-weighted blending over
    // a material whose colour alpha x opacity is 0, under a built-in shader
    // that multiplies by the colour), and so are models whose bounds lie
    // outside the frustum (when culling is on); like a culled model, one
    // left out sets no blend state for a later model of a mode that keeps
    // the previous states. The rest ordered by ascending weight
    // 1 / (|depth - camera depth| + 1), equal weights grouped by vertex
    // buffer, each group in entry order.
    void sort();

    // The renderer of that kind, or null.
    RendererBase* find_renderer(int id) const;
    template <class T>
    T* get_renderer() const
    {
        return static_cast<T*>(find_renderer(T::kind_id()));
    }

    void add(std::shared_ptr<RenderModel> model) { entries.push_back(std::move(model)); }
    const std::vector<SortRecord>& get_sort_records() const { return m_records; }

    math::Matrix projection;
    // The camera's world transform (column vectors).
    math::Matrix camera;
    // Edges in normalised target coordinates: x -1 (left) .. 1, y 1 (top) .. -1.
    double viewport_left = -1.0;
    double viewport_right = -1.0;
    double viewport_top = -1.0;
    double viewport_bottom = -1.0;
    bool clear_flag = true;
    Color clear_color{0.0f, 0.0f, 0.0f, 1.0f};
    // Derived by sort.
    math::Matrix view;
    // In view space.
    math::Frustum frustum;
    bool culling = true;
    // In order of addition; producers append directly.
    std::vector<std::shared_ptr<RenderModel>> entries;

private:
    std::map<int, std::unique_ptr<RendererBase>> m_renderers;
    // The same renderers by kind id (ids are small and dense): drawing
    // nodes look their renderer up once per node and frame.
    std::vector<RendererBase*> m_by_id;
    std::vector<SortRecord> m_records;
    std::unordered_map<const VertexBuffer*, int> m_buffer_keys;
};

} // namespace vexo::lib3d::hard
