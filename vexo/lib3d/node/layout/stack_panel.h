#pragma once
// StackPanel: children in a row (Direction 0, left to right) or a column
// (Direction 1, top to bottom: the last child sits at the bottom). A child
// with a Weight of 0 or more shares the room the others leave in proportion
// to its weight; a negative Weight (the default) sizes it by its content
// (MeasureChild). Neighbours are Spacing apart as a fraction of their sizes.
// The stack lays out in its available bounds, corner included.
//
// A content-sized child that measures 0 or less gets size 0, and weighted
// children get 0 when the weights sum to 0.
//
// Scene files: element "StackPanel" (Direction 0 until said otherwise),
// attributes "Direction" ("Horizontal" or "Vertical") and "Spacing" (a
// number); children take "StackPanel.Weight" (a number), "StackPanel.AutoSize"
// (bool: true sets Weight -1, false 1), "StackPanel.UseSize" (bool),
// "StackPanel.FillMode", "StackPanel.Alignment".
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/layout/properties.h"

namespace vexo::lib3d::node::layout {

class StackProperties : public Properties {
public:
    StackProperties() = default;
    explicit StackProperties(float weight) : Weight(weight) {}
    bool SetAttribute(const std::string& name, const std::string& value) override;
    std::unique_ptr<Properties> Clone() const override;

    // 0 or more: a share of the room; negative: sized by content.
    float Weight = -1.0f;
    // In the stack's desired size, the largest main size of the children
    // with UseSize set becomes the cross size.
    bool UseSize = false;
};

class StackPanel : public Layouter {
public:
    enum : int { Horizontal = 0, Vertical = 1 };

    StackPanel(const Atom& name, Node* parent, int direction = Horizontal);
    StackPanel(const StackPanel& source);

    // The registry and type name: "StackPanel".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    void Arrange() override;
    std::unique_ptr<Properties> CreateChildProperties(Node& child) override;
    // Every child at its measured size: (sum of the main sizes and the gaps
    // between them, the largest cross size), as (width, height).
    math::Vector2<float> GetDesiredSize() override;

    int Direction = Horizontal;
    float Spacing = 0.0f;

private:
    // The gap between neighbours of sizes a and b.
    float gap(float a, float b) const;
};

} // namespace vexo::lib3d::node::layout
