#pragma once
// Grid: cells in columns and rows. A definition of 0 or more is a weight
// (its share of the room the content-sized ones leave); a negative one
// ("Auto", stored as -1) sizes the column or row by its content
// (MeasureChild). Cells grow right and up from the grid's origin (the corner
// of its rectangle is not added).
//
// Children name their cell with "Grid.Cell" (column, then row; row 0 is the
// top row on screen); children without a cell fill the empty cells in
// row-major order from the top left, going on from the last cell filled.
// The first value of "Rows" belongs to the bottom row.
//
// Children that cannot be placed stay where they are: a Cell outside the
// grid (other than the unset (-1, -1)), the earlier of two children naming
// one cell, children beyond the last empty cell, and every child of a grid
// without columns or rows. A content-sized column or row whose content
// measures 0 or less gets size 0, and weighted ones get 0 when their weights
// sum to 0.
//
// Scene files: element "Grid", attributes "Columns" and "Rows": definitions
// cut at every single space, each "Auto" or a number; a leading space, two
// spaces in a row or a piece that is no number rejects the attribute; a
// trailing space adds nothing; an empty text gives no definitions. Children
// take "Grid.Cell", "Grid.FillMode", "Grid.Alignment".
#include <vector>

#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/layout/properties.h"

namespace vexo::lib3d::node::layout {

// A definition list as scene files write it; false (list untouched) when a
// piece is rejected.
bool parse_definitions(const std::string& text, std::vector<float>& definitions);

class GridProperties : public Properties {
public:
    GridProperties() = default;
    bool SetAttribute(const std::string& name, const std::string& value) override;
    std::unique_ptr<Properties> Clone() const override;

    // Column and row; (-1, -1): no cell.
    math::Vector2<int> Cell{-1, -1};
};

class Grid : public Layouter {
public:
    Grid(const Atom& name, Node* parent);
    Grid(const Grid& source);

    // The registry and type name: "Grid".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    void Arrange() override;
    std::unique_ptr<Properties> CreateChildProperties(Node& child) override;
    // (0, 0).
    math::Vector2<float> GetDesiredSize() override;

    std::vector<float> Columns;
    std::vector<float> Rows;
};

} // namespace vexo::lib3d::node::layout
