#pragma once
// Loaders of world files: bodies with their fixture, value elements and the
// category bits of collision filters.
//
// A body element ("Node", "Circle", "Box") is read by its node's loader
// (Node::GetLoader): attributes name the node and size its shape, value
// elements fill a Box2D body definition, "Fixture" a fixture definition. At
// the end of the element the loader checks every number against the bounds
// of limits.h, builds the body with its one fixture (a plain "Node" has no
// shape and gets no fixture) and binds it to the node. Leaf values are value
// elements: one attribute "Value" and nothing inside; a value element
// without "Value" gives zero, false, (0, 0) or an empty name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/math/vector.h"
#include "vexo/xml/object.h"

class b2Shape;
struct b2BodyDef;
struct b2FixtureDef;

namespace physics {

class Node;
class Circle;
class Box;

using Vector2 = vexo::math::Vector2<float>;

// Body types by their world-file names, numbered as Box2D numbers them.
enum class BodyType { Static = 0, Kinematic = 1, Dynamic = 2 };

// Text forms of value elements. Numbers that are not finite are refused.
bool ParseValue(const std::string& text, float& out);        // the engine's float text
bool ParseValue(const std::string& text, std::int16_t& out); // decimal, optional sign
bool ParseValue(const std::string& text, bool& out);         // the engine's boolean words
bool ParseValue(const std::string& text, Vector2& out);      // two floats
bool ParseValue(const std::string& text, vexo::Atom& out);   // any text, as a name
bool ParseValue(const std::string& text, std::string& out);  // any text
bool ParseValue(const std::string& text, BodyType& out);     // "StaticBody", "KinematicBody", "DynamicBody"

// A value element: accepts the attribute "Value" only, no element, no text.
template <class T>
class ValueLoader : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value) override
    {
        return name == "Value" && ParseValue(value, m_value);
    }
    const T& GetValue() const { return m_value; }

private:
    T m_value{};
};

// Reads the value element at the reader's position into out; false when it
// is refused (out is then untouched).
template <class T>
bool ReadValue(vexo::xml::Provider& provider, T& out)
{
    ValueLoader<T> loader;
    if (!provider.ParseObject(loader))
        return false;
    out = loader.GetValue();
    return true;
}

// Process-wide bits of named collision categories: the first name gets
// 0x0002, the next 0x0004 and so on up to 0x8000 for the fifteenth; every
// later new name gets 0. A name keeps its bit for the rest of the run, in
// every world. 0x0001 is the category of fixtures that name none.
class CategoryBit {
public:
    static std::uint16_t Get(const std::string& name);
    // Forgets every name, so the next name gets 0x0002 again (tests).
    static void Reset();
};

// The loader of a "Node" element and the base of the shape loaders.
class NodeLoader : public vexo::xml::ObjectANSI {
public:
    explicit NodeLoader(Node& node);
    ~NodeLoader() override;

    // Value elements of the body definition, "Mass" and "Fixture".
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    // "Name" and "SceneNode".
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Checks and builds the body (see the file comment).
    bool OnEndNode(vexo::xml::Provider& provider) override;

    // Density 1, friction 0, restitution 0, no sensor, category 0x0001, mask
    // 0xFFFF, group 0.
    virtual std::unique_ptr<b2FixtureDef> GetDefaultFixtureDef();
    // The kind's shape in metres, or null (a plain node has none). Null also
    // when the shape's numbers are refused; then CheckShape says why.
    virtual std::unique_ptr<b2Shape> GetDefaultShape();

protected:
    // Whether the kind's own numbers lie within the bounds.
    virtual bool CheckShape() const;
    float PixelsInMeter() const;

    std::unique_ptr<b2BodyDef> m_def;
    float m_mass = 0.0f;
    Node* m_node;
};

// "Circle": adds the attributes "Radius" and "Center" (pixels).
class CircleLoader : public NodeLoader {
public:
    explicit CircleLoader(Circle& circle);

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    std::unique_ptr<b2Shape> GetDefaultShape() override;

protected:
    bool CheckShape() const override;

private:
    Circle& m_circle;
    float m_radius = 0.0f;
    Vector2 m_center;
};

// "Box": adds "Width", "Height", "Size" (the node's) and "Center" (pixels).
class BoxLoader : public NodeLoader {
public:
    explicit BoxLoader(Box& box);

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    std::unique_ptr<b2Shape> GetDefaultShape() override;

protected:
    bool CheckShape() const override;

private:
    Box& m_box;
    Vector2 m_center;
};

// "Fixture": starts from Box2D's default fixture definition (friction 0.2,
// density 0); at its end the named categories are cleared from the mask and
// the definition replaces the node's pending one.
class FixtureDefLoader : public vexo::xml::ObjectANSI {
public:
    explicit FixtureDefLoader(Node& node);
    ~FixtureDefLoader() override;

    // "Density", "Friction", "Restitution", "IsSensor", "Group", "Category",
    // "Masks".
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;

private:
    Node& m_node;
    std::unique_ptr<b2FixtureDef> m_def;
    std::vector<std::uint16_t> m_clear;
};

// "Masks": "Del" value elements, each a category name whose bit the fixture
// clears from its mask.
class MaskLoader : public vexo::xml::ObjectANSI {
public:
    explicit MaskLoader(std::vector<std::uint16_t>& clear) : m_clear(clear) {}

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnText(vexo::xml::Provider& provider, const std::string& text) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;

private:
    std::vector<std::uint16_t>& m_clear;
};

} // namespace physics
