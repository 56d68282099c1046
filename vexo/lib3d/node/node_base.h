#pragma once
// The part of every scene node that holds its name and its local placement:
// a 2D position with a separate depth Z, a rotation in radians and a 2D
// scale, all of them named dependency properties that scene files,
// animations and game code reach by name.
//
// Properties of a node (lookup by FindProperty):
//   "Name" (Atom), "Position" (Vector2), "Z", "Rotation" (radians),
//   "Scale" (Vector2): stored; every Set notifies, also an unchanged value.
//   "X", "Y", "ScaleX", "ScaleY" (float), "Position3D" (Vector3): computed
//   from the stored ones; their setters write Position or Scale only when
//   the value differs (exact comparison), and notify nobody themselves.
//
// The local transform (translation x rotation x scale) is rebuilt lazily:
// writing Position, Rotation or Scale only marks it out of date and calls
// invalidate_transform; get_local_transform rebuilds it once and caches it.
// A node that never moved reports the flagged identity without computing.
#include <memory>
#include <string>

#include "vexo/atom.h"
#include "vexo/math/matrix.h"
#include "vexo/math/vector.h"
#include "vexo/properties/property_container.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d::node {

class NodeBase : public properties::PropertyContainer, public xml::ObjectANSI {
public:
    using Vector2 = math::Vector2<float>;
    using Vector3 = math::Vector3<float>;

    explicit NodeBase(const Atom& name);
    // Copies Name, Position, Z, Rotation, Scale, the cached local transform
    // and the user properties; not the listeners.
    NodeBase(const NodeBase& source);
    NodeBase& operator=(const NodeBase&) = delete;
    ~NodeBase() override;

    properties::DependencyProperty<Atom> Name;
    properties::DependencyProperty<Vector2> Position;
    properties::DependencyProperty<float> Z;
    properties::DependencyProperty<float> Rotation;
    properties::DependencyProperty<Vector2> Scale;

    // The node's own properties by name first, then what was added to the
    // container (user properties among them). Final: node classes answer
    // their own names in find_class_property.
    properties::AbstractDependencyProperty* FindProperty(const Atom& name) const final;

    // Called whenever Position, Rotation or Scale was written; nothing here.
    virtual void invalidate_transform();

    // The local transform, rebuilt first when out of date.
    const math::Transform2D& get_local_transform();
    // Decomposes the matrix into Position, Rotation and Scale (three writes,
    // each notifying). A flagged identity resets the placement instead.
    void set_local_transform(const math::Transform2D& matrix);
    // Position (0, 0), Scale (1, 1), Rotation 0, each written; then the
    // cache holds the flagged identity again.
    void reset_local_transform();

    float get_x() const { return Position.Get().x; }
    void set_x(float x);
    float get_y() const { return Position.Get().y; }
    void set_y(float y);
    float get_scale_x() const { return Scale.Get().x; }
    void set_scale_x(float x);
    float get_scale_y() const { return Scale.Get().y; }
    void set_scale_y(float y);
    Vector3 get_position3d() const;
    // Position only when (x, y) differs from it, then Z always.
    void set_position3d(const Vector3& position);

    // Scene-file hooks. Attributes: "Position" (two numbers, or three that
    // also set Z), "Rotation" (one number, or the third of three), "Scale"
    // (two numbers, or the first two of three), else any property by name.
    // Element: "UserProperties". Text is refused.
    bool OnNode(xml::Provider& provider, const std::string& name) override;
    bool OnText(xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Writes "Position", "Z", "Scale", "Rotation" and "Name", each removed
    // when it equals its default.
    void save_attributes(xml::Writer& writer) override;

protected:
    // The property that this class (and its bases) define under the name,
    // or null. A node class with properties of its own asks its base first
    // and then answers its own names.
    virtual properties::AbstractDependencyProperty* find_class_property(const Atom& name) const;

    // The listener of Position, Rotation and Scale.
    void on_transform_property_changed();

private:
    struct Computed;

    void register_properties();

    // The computed properties exist from their first lookup on.
    mutable std::unique_ptr<Computed> m_computed;
    math::Transform2D m_local_transform;
    bool m_local_dirty = false;
};

// The angle of a matrix row (a, b) with the second row's first element c,
// as node transforms decompose it: acos(a / |row|) when c / |row| > 0, else
// the node full turn minus it, in (0, kNodeFullTurn]. A zero-length row
// gives 0.
float RowAngle(float a, float b, float c);

// The full turn of node decompositions: the float 6.2831778 (not 2 pi as a
// float, 6.2831855), so an unrotated matrix decomposes to this angle.
extern const float kNodeFullTurn;

} // namespace vexo::lib3d::node
