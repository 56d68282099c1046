// World-file loaders of bodies, fixtures and values; category bits.
#include "vexo/physics/loader.h"

#include <map>

#include "vexo/converter.h"
#include "vexo/physics/node.h"
#include "vexo/physics/private/box2d_support.h"
#include "vexo/physics/world.h"

namespace physics {

using namespace detail;

// ---- Values ----

bool ParseValue(const std::string& text, float& out)
{
    // A parse that succeeds with an infinity or NaN still leaves that number in out, so a caller
    // must drop out whenever this returns false.
    return vexo::converter::ParseFloat(text, out) && std::isfinite(out);
}

bool ParseValue(const std::string& text, std::int16_t& out)
{
    return vexo::converter::ParseShort(text, out);
}

bool ParseValue(const std::string& text, bool& out)
{
    return vexo::converter::ParseBool(text, out);
}

bool ParseValue(const std::string& text, Vector2& out)
{
    return vexo::converter::ParseVector2(text, out) && Finite(out);
}

// Names are taken as they come, so this never fails, not even on empty text.
bool ParseValue(const std::string& text, vexo::Atom& out)
{
    out = vexo::Atom(text);
    return true;
}

bool ParseValue(const std::string& text, std::string& out)
{
    out = text;
    return true;
}

// The match is exact, including case. On an unknown name out keeps the value the caller gave it.
bool ParseValue(const std::string& text, BodyType& out)
{
    static const struct {
        const char* name;
        BodyType type;
    } kTypes[] = {
        {"StaticBody", BodyType::Static},
        {"KinematicBody", BodyType::Kinematic},
        {"DynamicBody", BodyType::Dynamic},
    };
    for (const auto& t : kTypes) {
        if (text == t.name) {
            out = t.type;
            return true;
        }
    }
    return false;
}

// ---- Category bits ----

namespace {

// Names seen so far with their bits. named is also the shift for the next new bit, so it must grow
// by one with each entry.
struct Categories {
    std::map<std::string, std::uint16_t> bits;
    int named = 0;
};

// Made on first use and never deleted, so lookups during program exit still find a live map.
Categories& TheCategories()
{
    static Categories* categories = new Categories;
    return *categories;
}

// Bits 0x0002 .. 0x8000: fifteen names; 0x0001 is the unnamed category.
constexpr int kNamedCategories = 15;

} // namespace

// The same name gives the same bit until Reset, whether it is asked for by a fixture's category or
// by a mask, which is what makes the two meet.
std::uint16_t CategoryBit::Get(const std::string& name)
{
    Categories& categories = TheCategories();
    const auto it = categories.bits.find(name);
    if (it != categories.bits.end())
        return it->second;
    if (categories.named >= kNamedCategories)
        return 0; // every later name gets none; not kept, so names cannot pile up
    // The first name gets 0x0002 << 0 = 0x0002 and the fifteenth 0x0002 << 14 = 0x8000. One more
    // shift would leave the 16 bits, hence the limit above.
    const auto bit = static_cast<std::uint16_t>(0x0002u << categories.named++);
    categories.bits.emplace(name, bit);
    return bit;
}

// Fixtures already made keep their old bits. The next new name starts again at 0x0002, so it can
// share a bit with an older, different name.
void CategoryBit::Reset()
{
    TheCategories() = Categories();
}

// ---- Bodies ----

NodeLoader::NodeLoader(Node& node) : m_def(std::make_unique<b2BodyDef>()), m_node(&node) {}

NodeLoader::~NodeLoader() = default;

float NodeLoader::PixelsInMeter() const
{
    return m_node->GetPixelsInMeter();
}

// Values go into the body definition as the file gives them, lengths still in pixels. OnEndNode
// converts and checks them once the whole element has been read, so the order of the child
// elements does not matter.
bool NodeLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (!m_def)
        return false; // the body is built already
    b2BodyDef& def = *m_def;
    if (name == "BodyType") {
        BodyType type = BodyType::Static;
        if (!ReadValue(provider, type))
            return false;
        // The number is carried over unchanged, so BodyType must number its values as b2BodyType
        // does.
        def.type = static_cast<b2BodyType>(type);
        return true;
    }
    Vector2 v;
    if (name == "Position") {
        if (!ReadValue(provider, v))
            return false;
        def.position = ToB2(v);
        return true;
    }
    if (name == "LinearVelocity") {
        if (!ReadValue(provider, v))
            return false;
        def.linearVelocity = ToB2(v);
        return true;
    }
    // These go to Box2D without a pixel conversion. A field added here also needs its bound
    // checked in OnEndNode, since parsing only refuses numbers that are not finite.
    static const struct {
        const char* name;
        float b2BodyDef::*field;
    } kFloats[] = {
        {"Rotation", &b2BodyDef::angle},
        {"AngularVelocity", &b2BodyDef::angularVelocity},
        {"LinearDamping", &b2BodyDef::linearDamping},
        {"AngularDamping", &b2BodyDef::angularDamping},
        {"GravityScale", &b2BodyDef::gravityScale},
    };
    for (const auto& f : kFloats)
        if (name == f.name)
            return ReadValue(provider, def.*f.field);
    static const struct {
        const char* name;
        bool b2BodyDef::*field;
    } kFlags[] = {
        {"AllowSleep", &b2BodyDef::allowSleep},
        {"Awake", &b2BodyDef::awake},
        {"FixedRotation", &b2BodyDef::fixedRotation},
        {"Bullet", &b2BodyDef::bullet},
        {"Active", &b2BodyDef::enabled},
    };
    for (const auto& f : kFlags)
        if (name == f.name)
            return ReadValue(provider, def.*f.field);
    // Kept aside because a body definition has no mass. It is applied after the fixture exists.
    if (name == "Mass")
        return ReadValue(provider, m_mass);
    // The fixture's loader leaves its finished definition in the node, where OnEndNode picks it
    // up. A second Fixture element replaces the first.
    if (name == "Fixture") {
        FixtureDefLoader loader(*m_node);
        return provider.ParseObject(loader);
    }
    return false;
}

bool NodeLoader::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool NodeLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Name") {
        m_node->SetName(vexo::Atom(value));
        return true;
    }
    if (name == "SceneNode") {
        m_node->SetSceneNodeName(vexo::Atom(value));
        return true;
    }
    return false;
}

// Used only when the element has no Fixture child. A Fixture child starts from Box2D's own
// defaults instead, with density 0 and friction 0.2, so leaving out its Density is not the same as
// leaving out the Fixture.
std::unique_ptr<b2FixtureDef> NodeLoader::GetDefaultFixtureDef()
{
    auto def = std::make_unique<b2FixtureDef>();
    def->density = 1.0f;
    def->friction = 0.0f;
    def->restitution = 0.0f;
    def->isSensor = false;
    def->filter = b2Filter(); // category 0x0001, mask 0xFFFF, group 0
    return def;
}

// Null means the body gets no fixture unless the node already holds a pending shape. Circles and
// boxes override this.
std::unique_ptr<b2Shape> NodeLoader::GetDefaultShape()
{
    return nullptr;
}

bool NodeLoader::CheckShape() const
{
    return true;
}

// Builds the body from everything read before. All checks come before CreateBody, so a refused
// element leaves no body in the world.
bool NodeLoader::OnEndNode(vexo::xml::Provider&)
{
    if (!m_def || m_node->GetBody())
        return false;
    b2BodyDef& def = *m_def;
    const float ppm = PixelsInMeter();
    // Pixels become metres here, before the bounds are tested, because those are in metres: 320
    // pixels at 32 pixels per metre give 10.
    def.position = b2Vec2(def.position.x / ppm, def.position.y / ppm);
    def.linearVelocity = b2Vec2(def.linearVelocity.x / ppm, def.linearVelocity.y / ppm);

    // Every number within the bounds, dampings not negative: Box2D asserts
    // them or its solver turns them into NaN.
    if (!InRange(def.position) || !InRange(def.linearVelocity) || !InRange(def.angle) ||
        !InRange(def.angularVelocity) || !NonNegative(def.linearDamping) || !NonNegative(def.angularDamping) ||
        !InRange(def.gravityScale))
        return false;
    // A mass of zero or less counts as not given: it passes here and skips SetMass below. A given
    // mass of 1e-9 is refused, being under kMinMass.
    if (m_mass > 0.0f && !(m_mass >= kMinMass && m_mass <= kMaxValue))
        return false;
    if (def.type == b2_staticBody) {
        // Box2D keeps a static body's velocity from its definition and moves
        // the body by it whenever a joint puts it into an island.
        def.linearVelocity.SetZero();
        def.angularVelocity = 0.0f;
    }
    // Must come before GetDefaultShape, which hands the sizes to Box2D unchecked.
    if (!CheckShape())
        return false;
    // Moved out of the node, so the pending fixture is used up even if a later check refuses the
    // body.
    std::unique_ptr<b2FixtureDef> fixture = std::move(m_node->m_pending_fixture);
    if (!fixture)
        fixture = GetDefaultFixtureDef();
    if (!NonNegative(fixture->density) || !NonNegative(fixture->friction) || !InRange(fixture->restitution))
        return false;
    // A shape already pending in the node wins over the one the loader would make.
    std::unique_ptr<b2Shape> shape = std::move(m_node->m_pending_shape);
    if (!shape)
        shape = GetDefaultShape();
    if (shape) {
        // Weighed as a dynamic body that may rotate, whatever its type now:
        // code may make it dynamic or free its rotation later.
        MassForecast forecast;
        if (!forecast.Add(*shape, fixture->density) || !forecast.Feasible(false))
            return false;
    }

    // Leads from the Box2D body back to its node. CreateBody copies it, so it has to be set first.
    def.userData.pointer = reinterpret_cast<uintptr_t>(m_node);
    b2Body* body = m_node->GetWorld().GetBox2DWorld().CreateBody(&def);
    // Dropped even when no body was made (Box2D returns null while the world is locked), so this
    // loader cannot build twice and OnNode refuses further elements.
    m_def.reset();
    if (!body)
        return false;
    m_node->m_body = body;
    if (shape) {
        // CreateFixture clones the shape, so the local one may die at the end of this function.
        fixture->shape = shape.get();
        body->CreateFixture(fixture.get());
    }
    GiveMassIfNone(*body);
    // Last, because creating the fixture computes the mass from its density and would overwrite
    // the file's value.
    if (m_mass > 0.0f)
        m_node->SetMass(m_mass);
    return true;
}

// ---- Circles and boxes ----

CircleLoader::CircleLoader(Circle& circle) : NodeLoader(circle), m_circle(circle) {}

bool CircleLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // The radius is kept in the node as well as here, while the centre stays in the loader and
    // ends up only in the shape.
    if (name == "Radius") {
        if (!ParseValue(value, m_radius))
            return false;
        m_circle.SetRadius(m_radius);
        return true;
    }
    if (name == "Center")
        return ParseValue(value, m_center);
    return NodeLoader::OnAttribute(provider, name, value);
}

bool CircleLoader::CheckShape() const
{
    const float ppm = PixelsInMeter();
    return NonNegative(m_radius / ppm) && InRange(m_center.x / ppm) && InRange(m_center.y / ppm);
}

std::unique_ptr<b2Shape> CircleLoader::GetDefaultShape()
{
    const float ppm = PixelsInMeter();
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = m_radius / ppm;
    circle->m_p.Set(m_center.x / ppm, m_center.y / ppm);
    return circle;
}

BoxLoader::BoxLoader(Box& box) : NodeLoader(box), m_box(box) {}

// Size writes the same two values as Width and Height, so the attribute read last wins. Zero or
// negative sizes are accepted here and refused in CheckShape.
bool BoxLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    float f = 0.0f;
    if (name == "Width") {
        if (!ParseValue(value, f))
            return false;
        m_box.SetWidth(f);
        return true;
    }
    if (name == "Height") {
        if (!ParseValue(value, f))
            return false;
        m_box.SetHeight(f);
        return true;
    }
    if (name == "Center")
        return ParseValue(value, m_center);
    if (name == "Size") {
        Vector2 size;
        if (!ParseValue(value, size))
            return false;
        m_box.SetWidth(size.x);
        m_box.SetHeight(size.y);
        return true;
    }
    return NodeLoader::OnAttribute(provider, name, value);
}

// Both sides must be above zero, since Box2D cannot compute the mass of a polygon without area.
bool BoxLoader::CheckShape() const
{
    const float ppm = PixelsInMeter();
    const float w = m_box.GetWidth() / ppm;
    const float h = m_box.GetHeight() / ppm;
    return w > 0.0f && h > 0.0f && InRange(w) && InRange(h) && InRange(m_center.x / ppm) && InRange(m_center.y / ppm);
}

std::unique_ptr<b2Shape> BoxLoader::GetDefaultShape()
{
    const float ppm = PixelsInMeter();
    auto box = std::make_unique<b2PolygonShape>();
    // SetAsBox takes half extents: a width of 64 pixels at 32 pixels per metre gives 1, for a box
    // 2 metres wide.
    box->SetAsBox(m_box.GetWidth() / 2.0f / ppm, m_box.GetHeight() / 2.0f / ppm,
                  b2Vec2(m_center.x / ppm, m_center.y / ppm), 0.0f);
    return box;
}

// ---- Fixtures ----

FixtureDefLoader::FixtureDefLoader(Node& node) : m_node(node), m_def(std::make_unique<b2FixtureDef>()) {}

FixtureDefLoader::~FixtureDefLoader() = default;

bool FixtureDefLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    b2FixtureDef& def = *m_def;
    if (name == "Density")
        return ReadValue(provider, def.density);
    if (name == "Friction")
        return ReadValue(provider, def.friction);
    if (name == "Restitution")
        return ReadValue(provider, def.restitution);
    if (name == "IsSensor")
        return ReadValue(provider, def.isSensor);
    // In Box2D two fixtures sharing a non-zero group ignore categories and masks: a positive group
    // always collides, a negative one never.
    if (name == "Group")
        return ReadValue(provider, def.filter.groupIndex);
    if (name == "Category") {
        std::string category;
        if (!ReadValue(provider, category))
            return false;
        // Past the fifteenth name this is 0, which no mask matches, so such a fixture collides
        // only through a shared positive group.
        def.filter.categoryBits = CategoryBit::Get(category);
        return true;
    }
    if (name == "Masks") {
        // The bits are only collected here and are taken out of the mask in OnEndNode.
        MaskLoader masks(m_clear);
        return provider.ParseObject(masks);
    }
    return false;
}

bool FixtureDefLoader::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool FixtureDefLoader::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

bool FixtureDefLoader::OnEndNode(vexo::xml::Provider&)
{
    // The mask starts full, so deleting the category 0x0002 leaves 0xFFFF & ~0x0002 = 0xFFFD. A
    // bit of 0 changes nothing, and 0x0001 stays set because no name maps to it.
    for (const std::uint16_t bit : m_clear)
        m_def->filter.maskBits = static_cast<std::uint16_t>(m_def->filter.maskBits & ~bit);
    // Hands the definition to the node and leaves this loader empty, so it serves one Fixture
    // element.
    m_node.m_pending_fixture = std::move(m_def);
    return true;
}

bool MaskLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Del")
        return false;
    std::string category;
    if (!ReadValue(provider, category))
        return false;
    // Naming a category here also registers it, so a mask may mention one before any fixture uses
    // it, at the cost of one of the fifteen bits.
    m_clear.push_back(CategoryBit::Get(category));
    return true;
}

bool MaskLoader::OnText(vexo::xml::Provider&, const std::string&)
{
    return false;
}

bool MaskLoader::OnAttribute(vexo::xml::Provider&, const std::string&, const std::string&)
{
    return false;
}

} // namespace physics
