/*
 * Holds what does not depend on a particular graphics interface: the table of video modes with its
 * selected row, and the caches of shaders and vertex declarations by name. Columns and default row
 * come first, then the rows; after that the selection can be moved or the table narrowed, and
 * start passes the selected row to initialize. All choices rest on column order, since a
 * difference in an earlier column outweighs everything after it. Shaders are created on demand,
 * while declarations must be registered beforehand.
 */
#include "vexo/lib3d/hard/hardware.h"

#include <algorithm>

#include "vexo/gluck.h"
#include "vexo/lib3d/hard/shader.h"

namespace vexo::lib3d::hard {

const RenderNames& GetRenderNames()
{
    // Values are matched to the fields of RenderNames by position, so both orders must change
    // together.
    static const RenderNames names{
        Atom("col"),          Atom("texcol"),          Atom("texcolspecular"),
        Atom("texcolalpha"),  Atom("texcolalphavertex"), Atom("texcolvertex"),
        Atom("vertex_shader"), Atom("vertex_shader_color"), Atom("vertex_shader_color_only"),
        Atom("PosDecl"),      Atom("PosTexDec2"),      Atom("PosTexDec3"),
        Atom("PosTexDec4"),   Atom("PosTexDec"),       Atom("PosTexDecC"),
        Atom("PosTexUDDec4"),
    };
    return names;
}

namespace {

// The names are interned during start-up, in their order.
[[maybe_unused]] const RenderNames& g_names = GetRenderNames();

// Earlier columns weigh more than all later ones together.
int Distance(const AttributeRow& row, const AttributeRow& reference)
{
    // With three columns, a difference in the first alone gives 27, while differences in both
    // others give 9 + 3 = 12. A column the reference lacks counts as different.
    int d = 0;
    for (std::size_t k = 0; k < row.size(); ++k) {
        const bool differs = k >= reference.size() || row[k] != reference[k];
        d = (d + (differs ? 1 : 0)) * 3;
    }
    return d;
}

} // namespace

Hardware::Hardware()
    : m_render_target_name((static_cast<void>(GetRenderNames()), Atom("#DefaultRenderTarget#")))
{
}

Hardware::~Hardware() = default;

int Hardware::find_column(const std::string& name) const
{
    for (std::size_t i = 0; i < m_attribute_names.size(); ++i)
        if (m_attribute_names[i] == name)
            return static_cast<int>(i);
    return -1;
}

void Hardware::set_attribute_names(const std::vector<std::string>& names, const std::vector<std::string>& defaults)
{
    if (names.size() != defaults.size())
        throw Gluck("vexo::lib3d::hard::Hardware::set_attribute_names", "names.size() != values.size()");
    // Rows already present are not checked against the new columns, so this belongs before the
    // first add_attribute_table_row.
    m_attribute_names = names;
    m_default_row = defaults;
}

void Hardware::add_attribute_table_row(const AttributeRow& values)
{
    if (values.size() != m_attribute_names.size())
        throw Gluck("vexo::lib3d::hard::Hardware::add_attribute_table_row",
                    "attribute_names.size() != values.size()");
    m_rows.push_back(values);
    // The first row is selected however far it is from the default; later ones must be strictly
    // closer, so the earlier row wins a tie.
    if (m_rows.size() == 1) {
        m_selected = 0;
        return;
    }
    if (Distance(values, m_default_row) < Distance(m_rows[m_selected], m_default_row))
        m_selected = m_rows.size() - 1;
}

std::string Hardware::get_attribute(const std::string& name) const
{
    const int column = find_column(name);
    if (column < 0 || m_rows.empty())
        return std::string();
    return m_rows[m_selected][column];
}

std::vector<std::string> Hardware::get_attribute_choices(const std::string& name) const
{
    std::vector<std::string> choices;
    const int column = find_column(name);
    if (column < 0 || m_rows.empty())
        return choices;
    const AttributeRow& selected = m_rows[m_selected];
    for (const AttributeRow& row : m_rows) {
        // Keeps to rows that agree with the selected one in all columns before this one. For the
        // first column that is every row.
        if (!std::equal(row.begin(), row.begin() + column, selected.begin()))
            continue;
        if (std::find(choices.begin(), choices.end(), row[column]) == choices.end())
            choices.push_back(row[column]);
    }
    return choices;
}

bool Hardware::set_attribute(const std::string& name, const std::string& value)
{
    const int column = find_column(name);
    if (column < 0 || m_rows.empty())
        return false;
    const AttributeRow& selected = m_rows[m_selected];
    // Above the worst score for up to seven compared columns, which is 6558.
    int best = 10000;
    std::size_t chosen = m_rows.size();
    for (std::size_t r = 0; r < m_rows.size(); ++r) {
        const AttributeRow& row = m_rows[r];
        if (!std::equal(row.begin(), row.begin() + column, selected.begin()) || row[column] != value)
            continue;
        int score = 0;
        for (std::size_t k = static_cast<std::size_t>(column); k < row.size(); ++k) {
            // A kept value costs 0, a change to the default 1, any other change 2. If the set
            // column costs 2, keeping the second and changing the third gives 60, while taking the
            // default in the second and keeping the third gives 63, so the first row wins.
            int w = 2;
            if (row[k] == selected[k])
                w = 0;
            else if (k < m_default_row.size() && row[k] == m_default_row[k])
                w = 1;
            score = (score + w) * 3;
        }
        if (score < best) {
            best = score;
            chosen = r;
        }
    }
    if (chosen == m_rows.size())
        return false;
    m_selected = chosen;
    return true;
}

bool Hardware::filter_attribute_rows(const std::string& name, const std::vector<std::string>& allowed)
{
    const int column = find_column(name);
    if (column < 0)
        return false;
    std::erase_if(m_rows, [&](const AttributeRow& row) {
        return std::find(allowed.begin(), allowed.end(), row[column]) == allowed.end();
    });
    // Erasing shifts the rows, so the old index means nothing now; an earlier choice by
    // set_attribute is lost.
    m_selected = 0;
    if (m_rows.empty())
        return false;
    int best = Distance(m_rows[0], m_default_row);
    for (std::size_t r = 1; r < m_rows.size(); ++r) {
        const int d = Distance(m_rows[r], m_default_row);
        if (d < best) {
            best = d;
            m_selected = r;
        }
    }
    return true;
}

bool Hardware::start(HWND window)
{
    if (m_rows.empty())
        return false;
    // A copy, so that initialize may change the table without losing the row it was given.
    const AttributeRow row = m_rows[m_selected];
    return initialize(window, row);
}

Shader* Hardware::get_shader(const Atom& name)
{
    if (name.IsEmpty())
        return nullptr;
    auto it = m_shaders.find(name);
    if (it != m_shaders.end())
        return it->second.get();
    // A shader made without a device would stay without its effect for good.
    if (!is_operational())
        return nullptr;
    std::shared_ptr<Shader> shader = create_shader(name);
    Shader* result = shader.get();
    // Whatever create_shader returned is cached, so a shader without an effect is not tried again.
    // The pointer handed out is valid until the entry is replaced or the cache cleared.
    m_shaders[name] = std::move(shader);
    return result;
}

void Hardware::insert_shader(const Atom& name, std::shared_ptr<Shader> shader)
{
    // If the cache held the last reference, the replaced shader is destroyed here and pointers
    // from get_shader to it dangle.
    m_shaders[name] = std::move(shader);
}

VertexDeclaration* Hardware::get_vertex_declaration(const Atom& name) const
{
    auto it = m_declarations.find(name);
    return it == m_declarations.end() ? nullptr : it->second.get();
}

void Hardware::register_vertex_declaration(const Atom& name, std::shared_ptr<VertexDeclaration> declaration)
{
    m_declarations[name] = std::move(declaration);
}

} // namespace vexo::lib3d::hard
