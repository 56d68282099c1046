#pragma once
// The layout settings of one child node, made and read by its parent's
// layouter and owned by the child (Node::set_layout_properties). The layout
// core adds the settings; node copies copy them with Clone.
#include <memory>

namespace vexo::lib3d::node::layout {

class Properties {
public:
    Properties() = default;
    Properties(const Properties&) = default;
    Properties& operator=(const Properties&) = delete;
    virtual ~Properties() = default;

    // A copy of the same kind.
    virtual std::unique_ptr<Properties> Clone() const { return std::make_unique<Properties>(*this); }
};

} // namespace vexo::lib3d::node::layout
