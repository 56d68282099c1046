#include "vexo/lib3d/node/layout/grid.h"

#include <algorithm>
#include <map>

#include "vexo/converter.h"
#include "vexo/lib3d/node/node_visitor.h"

namespace vexo::lib3d::node::layout {

namespace {

// Sizes of the columns (or rows) of one axis: content-sized ones from their
// largest measured entry, weighted ones from their share of what is left.
std::vector<float> AxisSizes(const std::vector<float>& definitions, const std::vector<float>& measured, float room)
{
    float weights = 0.0f;
    std::vector<float> sizes(definitions.size(), 0.0f);
    for (std::size_t i = 0; i < definitions.size(); ++i) {
        if (measured[i] > 0.0f) {
            sizes[i] = measured[i];
            room -= measured[i];
        } else if (definitions[i] >= 0.0f) {
            weights += definitions[i];
        }
        // A content-sized one with nothing of size in it stays 0 wide.
    }
    for (std::size_t i = 0; i < definitions.size(); ++i)
        if (!(measured[i] > 0.0f) && definitions[i] >= 0.0f)
            sizes[i] = weights > 0.0f ? definitions[i] / weights * room : 0.0f;
    return sizes;
}

} // namespace

bool parse_definitions(const std::string& text, std::vector<float>& definitions)
{
    std::vector<float> list;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t space = text.find(' ', start);
        const std::string piece = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
        float value = -1.0f;
        if (piece != "Auto" && !converter::ParseFloat(piece, value))
            return false; // also the empty piece of a leading or doubled space
        list.push_back(value);
        if (space == std::string::npos)
            break;
        start = space + 1; // a trailing space ends the loop here
    }
    definitions.swap(list);
    return true;
}

bool GridProperties::SetAttribute(const std::string& name, const std::string& value)
{
    if (name == "Cell") {
        math::Vector2<int> cell;
        if (!converter::ParseVector2i(value, cell))
            return false;
        Cell = cell;
        return true;
    }
    return Properties::SetAttribute(name, value);
}

std::unique_ptr<Properties> GridProperties::Clone() const
{
    auto copy = std::make_unique<GridProperties>(*this);
    copy->forget_initial_bounds();
    return copy;
}

Grid::Grid(const Atom& name, Node* parent) : Layouter(name, parent)
{
    m_type_name = class_type_name();
}

Grid::Grid(const Grid& source)
    : WowPointable(), xml::Object(), Layouter(source), Columns(source.Columns), Rows(source.Rows)
{
    m_type_name = class_type_name();
}

const Atom& Grid::class_type_name()
{
    static const Atom name("Grid");
    return name;
}

Node* Grid::clone() const
{
    return new Grid(*this);
}

void Grid::accept(NodeVisitor& visitor)
{
    visitor.visit(*this);
}

bool Grid::OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Columns")
        return parse_definitions(value, Columns);
    if (name == "Rows")
        return parse_definitions(value, Rows);
    return Layouter::OnAttribute(provider, name, value);
}

void Grid::Arrange()
{
    const std::size_t columns = Columns.size();
    const std::size_t rows = Rows.size();
    const unsigned long long cellCount = static_cast<unsigned long long>(columns) * rows;
    // The filled cells by row-major index (row 0 the top row). Only filled
    // cells are kept: a grid of many columns and rows costs no more than
    // its definitions and its children.
    std::map<unsigned long long, Node*> cells;
    const std::vector<Node*> children = get_children();

    for (Node* child : children) {
        auto* properties = dynamic_cast<GridProperties*>(child->get_layout_properties());
        if (!properties)
            continue;
        const math::Vector2<int> cell = properties->Cell;
        if (cell.x >= 0 && cell.y >= 0 && static_cast<std::size_t>(cell.x) < columns &&
            static_cast<std::size_t>(cell.y) < rows)
            cells[static_cast<unsigned long long>(cell.y) * columns + static_cast<unsigned long long>(cell.x)] = child;
    }
    unsigned long long next = 0;
    for (Node* child : children) {
        auto* properties = dynamic_cast<GridProperties*>(child->get_layout_properties());
        if (properties && !(properties->Cell == math::Vector2<int>(-1, -1)))
            continue; // placed above, or a cell outside the grid
        if (!properties)
            child->set_layout_properties(CreateChildProperties(*child));
        while (next < cellCount && cells.count(next))
            ++next;
        if (next < cellCount)
            cells[next] = child;
    }

    // Rows reversed: from here row r counts from the bottom, as the row
    // definitions do.
    struct Placed {
        Node* child;
        Layoutable* part;
        std::size_t column, row;
    };
    std::vector<Placed> placed;
    placed.reserve(cells.size());
    for (const auto& [index, child] : cells)
        placed.push_back(Placed{child, AsLayoutable(*child), static_cast<std::size_t>(index % columns),
                                rows - 1 - static_cast<std::size_t>(index / columns)});

    std::vector<float> widths(columns, -1.0f), heights(rows, -1.0f);
    for (const Placed& p : placed) {
        if (Columns[p.column] >= 0.0f && Rows[p.row] >= 0.0f)
            continue;
        const math::Vector2<float> size = MeasureChild(*p.child, p.part);
        if (Columns[p.column] < 0.0f)
            widths[p.column] = std::max(widths[p.column], size.x);
        if (Rows[p.row] < 0.0f)
            heights[p.row] = std::max(heights[p.row], size.y);
    }

    const math::Rect<float> avail = GetAvailableBounds();
    const std::vector<float> columnSizes = AxisSizes(Columns, widths, avail.width);
    const std::vector<float> rowSizes = AxisSizes(Rows, heights, avail.height);
    // Cells grow right and up from the origin.
    std::vector<float> xs(columns), ys(rows);
    float x = 0.0f, y = 0.0f;
    for (std::size_t c = 0; c < columns; ++c) {
        xs[c] = x;
        x += columnSizes[c];
    }
    for (std::size_t r = 0; r < rows; ++r) {
        ys[r] = y;
        y += rowSizes[r];
    }
    for (const Placed& p : placed)
        PlaceChild(*p.child, p.part,
                   math::Rect<float>(xs[p.column], ys[p.row], columnSizes[p.column], rowSizes[p.row]));
}

std::unique_ptr<Properties> Grid::CreateChildProperties(Node&)
{
    return std::make_unique<GridProperties>();
}

math::Vector2<float> Grid::GetDesiredSize()
{
    return math::Vector2<float>(0, 0);
}

} // namespace vexo::lib3d::node::layout
