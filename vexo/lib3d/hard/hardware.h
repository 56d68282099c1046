#pragma once
// The engine's view of a rendering device: the default render target (the
// window's back buffer), the factory of every device object, and the
// video-mode table from which the device is started.
//
// The table has named columns and one row per supported video mode; one row
// is selected. The back end fills it when it makes the hardware; start-up code
// then moves the selection (set_attribute, filter_attribute_rows) and starts
// the device with the selected row.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/user.h"
#include "vexo/atom.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/buffers.h"
#include "vexo/lib3d/hard/render_target.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/lib3d/hard/texture.h"
#include "vexo/nocopy.h"
#include "vexo/pictureformat/format.h"

namespace vexo::lib3d::hard {

class Hardware;
class RenderList;

// The manager of the rendering hardwares; the first argument of every
// rendering dependent.
using Manager = HardwareManager<Hardware>;

using AttributeRow = std::vector<std::string>;

class Hardware : public RenderTarget, private Nocopy {
public:
    Hardware();
    ~Hardware() override;

    // Creates the device for the window with the given table row.
    virtual bool initialize(HWND window, const AttributeRow& row) = 0;
    virtual std::string get_description() = 0;
    // Unique per adapter.
    virtual std::string get_name() = 0;
    // A new shader for the name; the shader cache (get_shader) is the usual way.
    virtual std::unique_ptr<Shader> create_shader(const Atom& name) = 0;
    // Releases the device and its objects and gives the window its style back.
    virtual void stop() = 0;
    // True while the device and its frame objects exist (made and not lost).
    virtual bool is_operational() = 0;
    // Draws a render list into a target; only between a successful
    // start_frame and end_frame.
    virtual bool render(RenderList& list, RenderTarget* target) = 0;
    virtual std::unique_ptr<Texture> create_texture(int levelCount, pictureformat::Format format, int width,
                                                    int height) = 0;
    virtual std::unique_ptr<VertexBuffer> create_vertex_buffer(int flag) = 0;
    virtual std::unique_ptr<IndexBuffer> create_index_buffer() = 0;
    virtual std::unique_ptr<PointBuffer> create_point_buffer() = 0;
    // A named render-target texture, also listed by this hardware.
    virtual std::unique_ptr<RenderTarget> create_render_target(const Atom& name, int width, int height) = 0;
    // The texture side of the first listed render target of that name, or null.
    virtual TextureBase* find_render_target(const Atom& name) = 0;
    // The texture side of a render target made by this hardware, or null.
    virtual TextureBase* get_render_target_texture(RenderTarget* target) = 0;
    // Prepares a frame; false: draw nothing this frame.
    virtual bool start_frame() = 0;
    // Shows the frame.
    virtual void end_frame() = 0;

    // Frames that change nothing. After start_frame, while a check is due
    // (the last frames shown were alike: a still screen), a frame may be
    // drawn between begin_frame_check and end_frame_check: nothing of it
    // reaches the target, and end_frame_check answers whether it shows
    // exactly what the window shows already. If so, the frame needs neither
    // drawing nor showing; if not, it is drawn again as usual. A hardware
    // that cannot tell never has a check due.
    virtual bool frame_check_due() { return false; }
    virtual void begin_frame_check() {}
    virtual bool end_frame_check() { return false; }

    // The video-mode table. Throws Gluck when the two lists differ in length;
    // replaces the columns and the default row, keeps rows and selection.
    void set_attribute_names(const std::vector<std::string>& names, const std::vector<std::string>& defaults);
    // Throws Gluck unless the row has one value per column. Appends the row
    // and selects it when it is strictly closer to the default row.
    void add_attribute_table_row(const AttributeRow& values);
    // The selected row's value in the column; empty when unknown or no rows.
    std::string get_attribute(const std::string& name) const;
    // The values the column can take without changing an earlier column.
    std::vector<std::string> get_attribute_choices(const std::string& name) const;
    // Selects the best row with the value that keeps every earlier column.
    bool set_attribute(const std::string& name, const std::string& value);
    // Keeps the rows whose value in the column is allowed and selects the one
    // closest to the default row; false when the name is unknown or no row remains.
    bool filter_attribute_rows(const std::string& name, const std::vector<std::string>& allowed);
    // initialize with the selected row; false when the table is empty.
    bool start(HWND window);

    const std::vector<std::string>& get_attribute_names() const { return m_attribute_names; }
    const std::vector<AttributeRow>& get_attribute_rows() const { return m_rows; }
    const AttributeRow& get_default_row() const { return m_default_row; }
    std::size_t get_selected_row() const { return m_selected; }

    // The shader cache: the shader of the name, made on first request while
    // the device works; none for the empty name, and none (nothing cached)
    // while the hardware is not operational. The cache owns the shaders.
    Shader* get_shader(const Atom& name);
    // Stores the shader under its name, replacing an earlier one.
    void insert_shader(const Atom& name, std::shared_ptr<Shader> shader);
    // The vertex declaration registered under the name, or null.
    VertexDeclaration* get_vertex_declaration(const Atom& name) const;
    void register_vertex_declaration(const Atom& name, std::shared_ptr<VertexDeclaration> declaration);

    const Atom& get_render_target_name() const { return m_render_target_name; }

    // The shape of the picture drawn into the window (the main window's
    // picture shape): from the next start_frame the window's render target
    // is the part of the client area that shows it (FitPicture), and the
    // bars around it are black in every frame shown. 0 x 0 (the default):
    // the whole client area, whatever its shape.
    void set_picture_shape(int width, int height)
    {
        m_picture_width = width;
        m_picture_height = height;
    }
    int get_picture_shape_width() const { return m_picture_width; }
    int get_picture_shape_height() const { return m_picture_height; }

protected:
    void clear_shader_cache() { m_shaders.clear(); }
    void clear_vertex_declarations() { m_declarations.clear(); }
    int find_column(const std::string& name) const;

private:
    Atom m_render_target_name;
    int m_picture_width = 0;
    int m_picture_height = 0;
    std::vector<std::string> m_attribute_names;
    std::vector<AttributeRow> m_rows;
    std::size_t m_selected = 0;
    AttributeRow m_default_row;
    std::map<Atom, std::shared_ptr<Shader>> m_shaders;
    std::map<Atom, std::shared_ptr<VertexDeclaration>> m_declarations;
};

// The first hardware in [first, last) whose name equals `name` exactly, or last.
template <class Iterator>
Iterator find_hardware_by_name(Iterator first, Iterator last, const std::string& name)
{
    for (; first != last; ++first)
        if ((*first)->get_name() == name)
            return first;
    return last;
}

} // namespace vexo::lib3d::hard
