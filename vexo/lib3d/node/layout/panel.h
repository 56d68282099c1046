#pragma once
// Panel: children placed in proportion to a design size. A child keeps the
// fraction of DefaultSize its Position had when its layout properties were
// made (its first attached attribute, or its first arrangement), so a panel
// larger or smaller than its design size spreads or packs its children;
// Layoutable children with a FillMode other than ScaleFixed are fitted into
// their initial bounds scaled with the panel instead. Positions stay
// relative to the panel's origin (the corner of its rectangle is not added).
//
// Scene files: element "Panel", attributes "DefaultSize" (two numbers),
// "Margins" (four numbers, or one for all four) and "MarginRelation"
// ("None", "Both", "Horizontal", "Vertical"), both kept but not used by the
// arrangement; children take "Panel.FillMode" and "Panel.Alignment". A panel
// with children fails the load unless both components of DefaultSize are
// greater than 0. Nothing of the panel is saved but the node's attributes.
#include "vexo/lib3d/node/layout/layouter.h"
#include "vexo/lib3d/node/layout/properties.h"

namespace vexo::lib3d::node::layout {

// The relation words of Margins and of a Panel's MarginRelation.
enum Relation : int {
    RelationNone = 0,
    RelationBoth = 1,
    RelationHorizontal = 2,
    RelationVertical = 3,
};
// True, with the value stored, for "None", "Both", "Horizontal" or
// "Vertical" exactly; false, value untouched, otherwise.
bool parse_relation(const std::string& text, int& value);
// Margins as scene files write them: four numbers (left, bottom, right,
// top, the engine's rectangle form) or, when the text is not that, one
// number for all four. False when neither reads.
bool parse_margins(const std::string& text, math::Rect<float>& margins);

class PanelProperties : public Properties {
public:
    PanelProperties() = default;
    explicit PanelProperties(const math::Vector2<float>& relative) : RelativePosition(relative) {}
    std::unique_ptr<Properties> Clone() const override;

    // The child's Position as a fraction of the panel's DefaultSize.
    math::Vector2<float> RelativePosition{-1.0f, -1.0f};
};

class Panel : public Layouter {
public:
    Panel(const Atom& name, Node* parent);
    // Copies DefaultSize; margins and margin relation start at their defaults.
    Panel(const Panel& source);

    // The registry and type name: "Panel".
    static const Atom& class_type_name();

    Node* clone() const override;
    void accept(NodeVisitor& visitor) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Fails (false) when the panel has children and DefaultSize is not
    // positive on both axes; otherwise the node's end of element.
    bool OnEndNode(xml::Provider& provider) override;

    // Nothing while DefaultSize is not positive on both axes.
    void Arrange() override;
    // PanelProperties with the child's Position divided by DefaultSize (0 on
    // an axis where DefaultSize is not positive).
    std::unique_ptr<Properties> CreateChildProperties(Node& child) override;
    // (0, 0).
    math::Vector2<float> GetDesiredSize() override;

    // The size the children's positions were designed for; (-1, -1) none.
    math::Vector2<float> DefaultSize{-1.0f, -1.0f};
    // Left, bottom, right, top as x, y, width, height.
    math::Rect<float> Margins{0, 0, 0, 0};
    int MarginRelation = RelationBoth;
};

} // namespace vexo::lib3d::node::layout
