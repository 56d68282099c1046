// The level file reader: values, layers, coordinate conversion and the
// making of the level.
#include "sources/Game/Level/LevelLoader.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <span>
#include <string_view>

#include "sources/Game/Level/IdleHandler.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelRules.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/GameDocument.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"

namespace {

// A Night level's groups never grow this large: no monster is born there.
constexpr int kNightBirthSize = 100;

using Node = vexo::xml::parser::Node;

// Coordinates and sizes of a level file stay within this many file units:
// far beyond any level, and small enough that the field mapping stays finite.
constexpr float kCoordinateBound = 1e6f;

// A value quoted in an error text is cut after this many characters.
constexpr std::size_t kQuotedLength = 40;

// The line of the element read last: an error raised while reading names
// it (the reading is sequential, so the last element marked is the one at
// fault).
thread_local int t_line = 0;

// An element without a line number leaves the last known line in place, so an error still points
// near the fault.
void Mark(const Node& node)
{
    if (const int line = node.GetLine(); line > 0)
        t_line = line;
}

std::string Quoted(const std::string& text)
{
    // A text of 40 characters is quoted whole; one of 41 shows its first 40 followed by dots.
    if (text.size() <= kQuotedLength)
        return "\"" + text + "\"";
    return "\"" + text.substr(0, kQuotedLength) + "...\"";
}

// The name of a value in error texts: the property or child name, and the
// item it belongs to when the element is an item.
std::string Label(const Node& element, const std::string& name)
{
    // A level property is labelled by its bare name, such as starScore, while the width of an item
    // called Cannon1 reads as Width of item "Cannon1".
    if (element.GetName() != "Item")
        return name;
    return name + " of item " + Quoted(element.GetAttribute("Name"));
}

// Builds the one form that number errors share: what is wrong, the label, the quoted text and, if
// given, the allowed range. Being noreturn, it lets the parsers go straight on after the call
// without a return value for the failed case.
[[noreturn]] void BadNumber(const char* what, const std::string& label, const std::string& text,
                            const std::string& allowed = std::string())
{
    throw vexo::Gluck("ValueReader::ReadNumber", std::string(what) + " in " + label + ": " + Quoted(text) +
                                                     (allowed.empty() ? "" : " (allowed: " + allowed + ")"));
}

// The text without the white space XML formatting leaves around it.
std::string_view Trimmed(const std::string& text)
{
    const char* const space = " \t\r\n";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // The view points into the caller's string, which must outlive it. For " 12 " the first kept
    // character is at 1 and the last at 2, giving a length of 2. A blank text gives an empty view,
    // which ParseWhole refuses as invalid.
    return std::string_view(text).substr(first, text.find_last_not_of(space) + 1 - first);
}

// The whole text (white space around it aside) as a number with an optional
// sign; anything after the number refuses it.
template <typename T>
std::from_chars_result ParseWhole(std::string_view text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars does not take a leading plus, so it is stepped over here. "+5" reads as 5,
    // while a lone "+" and "+-5" keep their plus and are refused.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    std::from_chars_result result = std::from_chars(first, last, value);
    // std::from_chars stops at the first character it cannot use and still reports success.
    // Comparing the end pointer turns "12px" into an error instead of 12.
    if (result.ec == std::errc() && result.ptr != last)
        result.ec = std::errc::invalid_argument;
    return result;
}

float ParseFloat(const std::string& text, const std::string& label)
{
    float value = 0.0f;
    const std::errc error = ParseWhole(Trimmed(text), value).ec;
    if (error == std::errc::result_out_of_range)
        BadNumber("Number out of range", label, text);
    // The finite check is needed because std::from_chars accepts the words inf and nan as floats.
    if (error != std::errc() || !std::isfinite(value))
        BadNumber("Bad number", label, text);
    return value;
}

// A decimal integer: no fraction, no exponent, within 32 bits.
int ParseInt(const std::string& text, const std::string& label)
{
    // Read into 64 bits so that a value just beyond 32 bits can be told from a malformed one:
    // 3000000000 is reported as out of range, while "1.5" stops at the point and is a bad number.
    std::int64_t value = 0;
    const std::errc error = ParseWhole(Trimmed(text), value).ec;
    if (error == std::errc::result_out_of_range || (error == std::errc() && (value < INT32_MIN || value > INT32_MAX)))
        BadNumber("Number out of range", label, text);
    if (error != std::errc())
        BadNumber("Bad number", label, text);
    return static_cast<int>(value);
}

float Bounded(float value, const std::string& label)
{
    // Written as a negated comparison so that NaN, for which every ordering comparison is false,
    // is refused too. The source text is not at hand here, so the message prints the parsed value.
    if (!(std::fabs(value) <= kCoordinateBound)) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        BadNumber("Number out of range", label, text);
    }
    return value;
}

// The item's point child ("Position"), each coordinate within the bound.
vexo::math::Vector2<float> ReadPoint(const Node& item, const std::string& child)
{
    // The bound is applied in file units, before the point goes through ConvertPoint, and each
    // axis has its own label so that the error says which one is wrong.
    const vexo::math::Vector2<float> point = ValueReader::ReadPosition(item, child);
    return {Bounded(point.x, Label(item, child + " X")), Bounded(point.y, Label(item, child + " Y"))};
}

// Runs the reading; an error it raises names the file, when there is a name.
template <typename Reading>
void ReadNamed(const vexo::filesystem::String& name, Reading reading)
{
    // The line is thread-local and outlives a reading, so without this reset an early error could
    // name a line of the file read before.
    t_line = 0;
    // Without a name there is nothing to prefix, and the plain error reaches the caller unchanged.
    if (name.empty()) {
        reading();
        return;
    }
    try {
        reading();
    } catch (const vexo::GluckBadResource&) {
        // Already an error about a resource, so it goes on as it is and does not get a second file
        // name and line in front.
        throw;
    } catch (const vexo::Gluck& error) {
        // The file and the line at fault come first, as the content check
        // names them.
        throw vexo::GluckBadResource(
            error.place, t_line > 0 ? name.str() + ":" + std::to_string(t_line) + ": " + error.description
                                    : error.description,
            name);
    }
}

// A missing CustomProperties element is an error, but a missing property is not: that answers an
// empty node, which the callers turn into a default. The first property with the name wins.
Node FindProperty(const Node& element, const std::string& name, const char* place)
{
    Mark(element);
    const Node properties = element.FindChild("CustomProperties");
    if (!properties || properties.GetName() != "CustomProperties")
        throw vexo::Gluck(place, "Unable to find CustomProperties");
    for (const Node& property : properties.GetChildren("Property"))
        if (property.GetAttribute("Name") == name) {
            // Callers rely on this mark. A bad value is then reported at the property's own line,
            // and Read takes the goal's line from it.
            Mark(property);
            return property;
        }
    return Node();
}

// The first item of the list with that Name, or none.
Node FindItem(const LevelLoader::Items& items, const std::string& name)
{
    // Taking the first match is enough, since RequireUniqueNames has refused repeated names before
    // the layers are read.
    for (const Node& item : items)
        if (item.GetAttribute("Name") == name)
            return item;
    return Node();
}

// The first item of any layer whose Name is used twice: a tutorial or a
// cannon finds items by Name, and would find the first only.
void RequireUniqueNames(const Node& layers)
{
    // One map serves all layers, so a shape and a cannon may not share a name either.
    std::map<std::string, int> lines;
    for (const Node& layer : layers.GetChildren("Layer"))
        for (const Node& items : layer.GetChildren("Items"))
            for (const Node& item : items.GetChildren("Item")) {
                const std::string name = item.GetAttribute("Name");
                const auto [first, fresh] = lines.emplace(name, item.GetLine());
                if (!fresh) {
                    Mark(item);
                    throw vexo::Gluck("LevelLoader::LevelLoader", "Item " + Quoted(name) +
                                                                      " is named twice (first at line " +
                                                                      std::to_string(first->second) +
                                                                      "): items are found by their Name");
                }
            }
}

// Every layer is one the reader knows, every item child one it reads, and
// every Property of the element's CustomProperties one of the rules.
void RequireKnownLayers(const Node& layers)
{
    // Walks the children without a name filter, because a filter would hide the misspelt elements
    // this check is there to find. Each element is marked before it is tested, so that the error
    // carries its line.
    for (const Node& layer : layers.GetChildren()) {
        Mark(layer);
        const std::string name = layer.GetAttribute("Name");
        if (layer.GetName() != "Layer" || !LevelRules::Contains(LevelRules::LayerNames(), name))
            throw vexo::Gluck("LevelLoader::LevelLoader",
                              "Unknown layer <" + layer.GetName() + " Name=" + Quoted(name) + "> (the layers are " +
                                  LevelRules::Names(LevelRules::LayerNames()) + ")");
        for (const Node& items : layer.GetChildren("Items"))
            for (const Node& item : items.GetChildren()) {
                Mark(item);
                if (item.GetName() != "Item")
                    throw vexo::Gluck("LevelLoader::LevelLoader", "Unknown element <" + item.GetName() +
                                                                      "> in Layer " + Quoted(name) +
                                                                      " (its items are <Item>)");
                for (const Node& child : item.GetChildren()) {
                    Mark(child);
                    if (!LevelRules::Contains(LevelRules::ItemChildren(), child.GetName()))
                        throw vexo::Gluck("LevelLoader::LevelLoader",
                                          "Unknown element <" + child.GetName() + "> of item " +
                                              Quoted(item.GetAttribute("Name")) + " (an item has " +
                                              LevelRules::Names(LevelRules::ItemChildren()) + ")");
                }
            }
    }
}

void RequireKnownProperties(const Node& element, std::span<const LevelRules::Rule> rules, const std::string& whose)
{
    const Node properties = element.FindChild("CustomProperties");
    // An element without the block has no unknown properties and passes. Where the block is
    // needed, FindProperty raises the error at the first lookup.
    if (!properties || properties.GetName() != "CustomProperties")
        return;
    for (const Node& property : properties.GetChildren()) {
        Mark(property);
        const std::string name = property.GetAttribute("Name");
        // With an empty rule list every property is refused, which is how the boundaries rectangle
        // and the decorations are checked.
        if (property.GetName() != "Property" || !LevelRules::Find(rules, name))
            throw vexo::Gluck("LevelLoader::LevelLoader",
                              "Unknown property " + Quoted(name) + " of " + whose + " (" +
                                  (rules.empty() ? std::string("it has none") : "it has " + LevelRules::Names(rules)) +
                                  ")");
    }
}

// A number read by the rule's kind, refused outside the rule's range.
template <typename T>
T Ranged(T value, const LevelRules::Rule& rule, const std::string& label, const std::string& text)
{
    // The plain message about the sign is for rules that allow nothing below 0. Under a rule with
    // a negative lower limit, a value that is too low gets the range message below instead.
    if (value < 0 && rule.low >= 0)
        BadNumber("Negative number", label, text);
    if (!LevelRules::InRange(rule, static_cast<double>(value)))
        BadNumber("Number out of range", label, text, LevelRules::Allowed(rule));
    return value;
}

// The point lies in the field of the file rectangle (edges included) or
// above it, from where it falls in (file y grows downward).
bool Holds(const vexo::math::Rect<float>& rect, const vexo::math::Vector2<float>& point)
{
    // The top edge is left untested on purpose of the rule above. For a rectangle with y 0 and
    // height 600, a point at y -50 passes and one at 601 does not.
    return point.x >= rect.x && point.x <= rect.x + rect.width && point.y <= rect.y + rect.height;
}

} // namespace

namespace ValueReader {

void CheckNodeForNull(const Element& element, const std::string& name)
{
    if (!element)
        throw vexo::Gluck("ValueReader::CheckNodeForNull", "Unable to find node " + name);
}

std::string ReadText(const Element& element, const std::string& child)
{
    // Marked twice in turn: if the child is missing, the error names the parent's line, and once
    // it is found, its own line counts for errors in its value.
    Mark(element);
    const Element node = element.FindChild(child);
    CheckNodeForNull(node, child);
    Mark(node);
    return node.GetValue();
}

float ReadElementFloat(const Element& element, const std::string& child)
{
    return ParseFloat(ReadText(element, child), Label(element, child));
}

vexo::math::Vector2<float> ReadPosition(const Element& element, const std::string& child)
{
    Mark(element);
    const Element node = element.FindChild(child);
    CheckNodeForNull(node, child);
    Mark(node);
    // A braced list is evaluated from left to right, so a fault in X is reported before one in Y.
    // No coordinate bound applies here; ReadPoint adds it, while a scale has its own rule.
    return {ParseFloat(ReadText(node, "X"), Label(element, child + " X")),
            ParseFloat(ReadText(node, "Y"), Label(element, child + " Y"))};
}

// The property's value text; false when the element has no such property.
bool PropertyText(const Element& element, const std::string& name, std::string& value)
{
    const Element property = FindProperty(element, name, "ValueReader::ReadCustomProperty");
    if (!property)
        return false;
    // An empty value is a value of its own, refused by the reading of its
    // kind with the property named.
    const Element text = property.FindChild("string");
    // The value may sit in a "string" child or directly in the property element, and both forms
    // are read alike.
    const Element holder = text ? text : property;
    // The value is asked for just when the holder has a text node. An element with nothing in it
    // thus yields an empty text, and the function still answers true.
    value = holder.GetHandle() && holder.FindChild("text") ? holder.GetValue() : std::string();
    return true;
}

// The default stands for an absent property. One that is present but empty gives its empty text.
std::string ReadCustomProperty(const Element& element, const std::string& name, const std::string& defaultValue)
{
    std::string value;
    return PropertyText(element, name, value) ? value : defaultValue;
}

bool IsCustomPropertyExist(const Element& element, const std::string& name)
{
    return static_cast<bool>(FindProperty(element, name, "ValueReader::IsCustomPropertyExist"));
}

// A property that is present but empty is refused as a bad number; it does not fall back to the
// default.
int ReadInt(const Element& element, const std::string& name, int defaultValue)
{
    std::string text;
    return PropertyText(element, name, text) ? ParseInt(text, Label(element, name)) : defaultValue;
}

float ReadFloat(const Element& element, const std::string& name, float defaultValue)
{
    std::string text;
    return PropertyText(element, name, text) ? ParseFloat(text, Label(element, name)) : defaultValue;
}

// Like ReadInt, but a given value below 0 is refused. The default is returned without that test.
int ReadCount(const Element& element, const std::string& name, int defaultValue)
{
    std::string text;
    if (!PropertyText(element, name, text))
        return defaultValue;
    const int value = ParseInt(text, Label(element, name));
    if (value < 0)
        BadNumber("Negative number", Label(element, name), text);
    return value;
}

// Lenient: an unknown word gives the default without an error. Read does not go through here,
// because it has to refuse such a word.
LevelType ReadLevelType(const Element& element, const std::string& name, LevelType defaultValue)
{
    return ParseLevelType(ReadCustomProperty(element, name, "")).value_or(defaultValue);
}

} // namespace ValueReader

// m_info must exist before the body runs, as Read fills it. What Parse returns lives until the end
// of the full expression, so the document stays valid for as long as Read walks its nodes. A
// failed reading throws out of the constructor, so no half-read loader is left behind.
LevelLoader::LevelLoader(const vexo::filesystem::String& path) : m_name(path), m_info(std::make_unique<LevelInfo>())
{
    ReadNamed(path, [&] { Read(*GameDocument::Parse(path)); });
}

// The name serves error messages here, since the content comes from the bytes. With an empty one,
// errors arrive without a file and line.
LevelLoader::LevelLoader(const char* bytes, int length, const vexo::filesystem::String& name)
    : m_name(name), m_info(std::make_unique<LevelInfo>())
{
    ReadNamed(name, [&] {
        const vexo::xml::parser::SimpleParser parser(bytes, length);
        Read(parser);
    });
}

LevelLoader::~LevelLoader() = default;

namespace {

const LevelRules::Rule& LevelRule(const char* name)
{
    // The result is dereferenced untested, so the name must be one of LevelProperties. A new
    // property needs its rule in that table before Read asks for it.
    return *LevelRules::Find(LevelRules::LevelProperties(), name);
}

// A level property by its rule: its default when absent, else its value of
// the rule's kind within the rule's range.
int RuledInt(const Node& root, const char* name, int defaultValue)
{
    std::string text;
    // The default bypasses the range check, so it may lie outside the rule: an absent
    // starCountGoal gives 0, which is left for CheckGoal to judge.
    if (!ValueReader::PropertyText(root, name, text))
        return defaultValue;
    return Ranged(ParseInt(text, name), LevelRule(name), name, text);
}

// `zeroUndefined`: a value of 0 counts as none given (a cannon's weight).
float RuledFloat(const Node& element, const LevelRules::Rule& rule, const std::string& label, float defaultValue,
                 bool zeroUndefined = false)
{
    std::string text;
    if (!ValueReader::PropertyText(element, rule.name, text))
        return defaultValue;
    const float value = ParseFloat(text, label);
    // Returned before the range check, so that ReadCannons can report a weight of 0 as not defined
    // rather than as out of range.
    if (zeroUndefined && value == 0.0f)
        return value;
    return Ranged(value, rule, label, text);
}

// A rectangle's width and height are above 0.
void RequireSize(const Node& item, const vexo::math::Rect<float>& rect)
{
    const LevelRules::Rule& rule = LevelRules::SizeRule();
    const auto check = [&](float value, const char* child) {
        if (!LevelRules::InRange(rule, value)) {
            // By now the last element read is the height, so the faulty child is marked again to
            // get the right line into the error.
            Mark(item.FindChild(child));
            char text[32];
            std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
            BadNumber("Number out of range", Label(item, child), text, LevelRules::Allowed(rule));
        }
    };
    check(rect.width, "Width");
    check(rect.height, "Height");
}

} // namespace

// Checks names first, then reads in dependency order: the boundaries, the layers that need them,
// and the level's own properties. The results gather in m_settings, m_info, m_shapes and
// m_cannons, from which CreateLevel builds the level.
void LevelLoader::Read(const vexo::xml::parser::SimpleParser& parser)
{
    const Node root = parser.GetRoot();
    if (!root)
        throw vexo::Gluck("LevelLoader::LevelLoader", "Unable to read level file");
    Mark(root);
    const Node layers = root.FindChild("Layers");
    if (!layers || layers.GetName() != "Layers")
        throw vexo::Gluck("LevelLoader::LevelLoader", "Layers not found");
    // What the reader does not read is refused, not skipped: a misspelt
    // layer, element or property would leave the level without what its
    // author meant.
    RequireKnownLayers(layers);
    // Has to come before the layers are read, because FindItem takes the first item of a name
    // without noticing a second.
    RequireUniqueNames(layers);
    RequireKnownProperties(root, LevelRules::LevelProperties(), "the level");
    const std::vector<Node> layerList = layers.GetChildren("Layer");
    // A pass of its own, because shapes, cannons and decorations are converted with the boundaries
    // and the field rectangle. The order of the layers in the file therefore does not matter.
    for (const Node& layer : layerList) {
        if (layer.GetAttribute("Name") != "Boundaries")
            continue;
        Mark(layer);
        const Node items = layer.FindChild("Items");
        if (!items || items.GetName() != "Items")
            throw vexo::Gluck("LevelLoader::ReadBoundaries", "Level hasn't the boundaries");
        ReadBoundaries(items.GetChildren("Item"));
    }
    for (const Node& layer : layerList) {
        // An empty layer is fine here, unlike the Boundaries layer above, which must have its
        // items.
        const Node items = layer.FindChild("Items");
        if (!items || items.GetName() != "Items")
            continue;
        const std::string name = layer.GetAttribute("Name");
        if (name == "Shapes")
            ReadShapes(items.GetChildren("Item"));
        else if (name == "Cannons")
            ReadCannons(items.GetChildren("Item"));
        else if (name == "LandDecorations" || name == "SkyDecorations")
            ReadItem(items.GetChildren("Item"));
    }
    using namespace ValueReader;
    m_settings.maxShapeCount = RuledInt(root, "maxShapeCount", 0);
    m_settings.linearDumping = RuledInt(root, "linearDumping", 0);
    m_settings.initialDropCount = RuledInt(root, "initialDropCount", 0);
    m_settings.starCountGoal = RuledInt(root, "starCountGoal", 0);
    // The lookup marks the property it finds, so t_line holds the goal's line at this moment; the
    // next lookup would move it. 0 records that the file gives no goal, and CheckGoal words its
    // message by that.
    m_goalLine = IsCustomPropertyExist(root, "starCountGoal") ? t_line : 0;
    // Gravity is written as a whole number in the file and becomes a float here, so a fraction
    // such as 9.8 is refused.
    m_settings.gravity = static_cast<float>(RuledInt(root, "gravity", 10));
    m_settings.disableLightning = RuledInt(root, "disableLightning", 0) != 0;
    m_settings.disableAchievements = RuledInt(root, "disableAchievements", 0) != 0;
    m_settings.starTime = RuledFloat(root, LevelRule("starTime"), "starTime", 10.0f);
    m_settings.starScore = RuledInt(root, "starScore", 1000);
    // Asking for existence first separates an absent word, which keeps the default type, from an
    // empty or misspelt one, which is an error.
    if (IsCustomPropertyExist(root, "levelType")) {
        const std::string word = ReadCustomProperty(root, "levelType", "");
        const std::optional<LevelType> type = ParseLevelType(word);
        if (!type)
            throw vexo::Gluck("ValueReader::ReadLevelType", "Unknown levelType: " + Quoted(word) + " (allowed: " +
                                                                LevelRules::Allowed(LevelRule("levelType")) + ")");
        m_settings.levelType = *type;
        if (m_settings.levelType == LevelType::Night)
            m_settings.birthSize = kNightBirthSize;
    }
    // Copied at the end, since the type has just been read and the field rectangle comes from the
    // boundaries pass. The decorations need both without access to the settings.
    m_info->levelType = m_settings.levelType;
    m_info->fieldRect = m_settings.fieldRect;
}

// The result is still in file units, with y growing downward. Sizes are bounded but may be 0 or
// negative until RequireSize has looked at them.
LevelLoader::Rect LevelLoader::ReadRect(const Node& item)
{
    const Vector2 position = ReadPoint(item, "Position");
    const Rect rect{position.x, position.y, Bounded(ValueReader::ReadElementFloat(item, "Width"), Label(item, "Width")),
                    Bounded(ValueReader::ReadElementFloat(item, "Height"), Label(item, "Height"))};
    return rect;
}

void LevelLoader::ReadBoundaries(const Items& items)
{
    const Node rectangle = FindItem(items, "BoundariesRectangle");
    if (!rectangle)
        throw vexo::Gluck("LevelLoader::ReadBoundaries", "Level hasn't the boundaries");
    RequireKnownProperties(rectangle, {}, "item \"BoundariesRectangle\"");
    m_boundaries = ReadRect(rectangle);
    // Guards the division by the width below. The negated form refuses NaN as well.
    if (!(m_boundaries.width > 0.0f))
        throw vexo::Gluck("LevelLoader::ReadBoundaries", "Boundaries width must be positive");
    RequireSize(rectangle, m_boundaries);
    const SizeManager& sizes = SizeManager::Instance();
    Rect& field = m_settings.fieldRect;
    field.width = sizes.fieldWidth;
    // Keeps the proportions of the file's rectangle. Boundaries of 400 by 600 on a field width of
    // 320 give a height of 480; with a camera width of 360 and a SizeManager field height of 500,
    // the field is centred at x 20 and y 10.
    field.height = m_boundaries.height / m_boundaries.width * field.width;
    field.x = (sizes.cameraWidth - field.width) / 2;
    field.y = (sizes.fieldHeight - field.height) / 2;
    // Must follow the field's four values, because ConvertPoint maps onto them.
    if (const Node gravity = FindItem(items, "GravityPoint")) {
        RequireKnownProperties(gravity, LevelRules::GravityPointProperties(), "item \"GravityPoint\"");
        m_settings.gravityPoint = ConvertPoint(ReadPoint(gravity, "Position"));
        // The rule is taken by its place in the table, so the gravity rule has to stay the first
        // of GravityPointProperties. Without the property the point pulls with 0.
        m_settings.pointGravity =
            RuledFloat(gravity, LevelRules::GravityPointProperties()[0], Label(gravity, "gravity"), 0.0f);
    }
}

void LevelLoader::RequireInside(const Node& item, const Rect& rect) const
{
    RequireBoundaries();
    // Two opposite corners are enough for an upright rectangle with sizes of 0 or more. The test
    // is made in file units, so callers pass the point as read, not the converted one.
    if (Holds(m_boundaries, {rect.x, rect.y}) && Holds(m_boundaries, {rect.x + rect.width, rect.y + rect.height}))
        return;
    // Other children have been read since the position, so its line is marked anew for the error.
    Mark(item.FindChild("Position"));
    char text[96];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(rect.x), static_cast<double>(rect.y));
    std::string where = text;
    // A bare point is printed as one pair, a rectangle as its two corners.
    if (rect.width != 0.0f || rect.height != 0.0f) {
        std::snprintf(text, sizeof text, " to (%g, %g)", static_cast<double>(rect.x + rect.width),
                      static_cast<double>(rect.y + rect.height));
        where += text;
    }
    const Rect& b = m_boundaries;
    // The buffer is free for reuse, since its earlier content was copied into the string above.
    std::snprintf(text, sizeof text, "(%g, %g) to (%g, %g)", static_cast<double>(b.x), static_cast<double>(b.y),
                  static_cast<double>(b.x + b.width), static_cast<double>(b.y + b.height));
    throw vexo::Gluck("LevelLoader::RequireInside", "Item " + Quoted(item.GetAttribute("Name")) + " at " + where +
                                                        " lies outside the field (allowed: inside the "
                                                        "BoundariesRectangle, " +
                                                        text + ", or above it)");
}

void LevelLoader::RequireBoundaries() const
{
    // Without a boundaries rectangle there is no mapping onto the field.
    if (!(m_boundaries.width > 0.0f))
        throw vexo::Gluck("LevelLoader::ReadBoundaries", "Level hasn't the boundaries");
}

LevelLoader::Vector2 LevelLoader::ConvertPoint(const Vector2& point) const
{
    RequireBoundaries();
    const Rect& b = m_boundaries;
    const Rect& f = m_settings.fieldRect;
    // File units per field unit. With boundaries 400 by 600 at the origin and a field of 320 by
    // 480 at (20, 10), s is 1.25. The point (100, 150) becomes x = 100 / 1.25 + 20 = 100 and y =
    // 450 / 1.25 + 10 = 370. The subtraction from the height turns the file's downward y into the
    // field's upward one.
    const float s = b.width / f.width;
    return {(point.x - b.x) / s + f.x, (b.height - (point.y - b.y)) / s + f.y};
}

LevelLoader::Rect LevelLoader::ConvertRect(const Rect& rect) const
{
    RequireBoundaries();
    const Rect& b = m_boundaries;
    const Rect& f = m_settings.fieldRect;
    const float s = b.width / f.width;
    // The flip makes the file's lower edge the field's smaller y, hence rect.y plus the height.
    // With s = 1.25 as in ConvertPoint's example, a file rectangle at (100, 150) of 50 by 100 gets
    // y = 350 / 1.25 + 10 = 290 and a size of 40 by 80, so its top is at 370, where the point
    // (100, 150) lands.
    return {(rect.x - b.x) / s + f.x, (b.height - (rect.y + rect.height - b.y)) / s + f.y, rect.width / s,
            rect.height / s};
}

void LevelLoader::ReadShapes(const Items& items)
{
    // Counted before anything is read: the items of every Shapes layer.
    const std::size_t count = m_shapes.size() + items.size();
    // Refused before the first record is made, so an oversized layer costs no reading. Shapes kept
    // from an earlier Shapes layer count too.
    if (count > kMaxShapes)
        throw vexo::Gluck("LevelLoader::ReadShapes", "Too many shapes: " + std::to_string(count) + " (at most " +
                                                         std::to_string(kMaxShapes) + ")");
    for (const Node& item : items) {
        ShapeRecord record;
        const Vector2 point = ReadPoint(item, "Position");
        record.position = ConvertPoint(point);
        record.assetName = ValueReader::ReadText(item, "asset_name");
        // The value is dropped, but the lookup still matters: it refuses an item without
        // CustomProperties, which the next check would let pass.
        ValueReader::ReadCustomProperty(item, "tag", "");
        RequireKnownProperties(item, LevelRules::ShapeProperties(), "item " + Quoted(item.GetAttribute("Name")));
        CheckAsset(item, record.assetName);
        // Takes the point in file units, not record.position, because the boundaries are kept in
        // file units.
        RequireInside(item, {point.x, point.y, 0, 0});
        record.name = vexo::Atom(item.GetAttribute("Name"));
        // File order is kept, and CreateLevel adds the shapes to the level in the same order.
        m_shapes.push_back(std::move(record));
    }
}

void LevelLoader::CheckAsset(const Node& item, const std::string& assetName)
{
    // An unknown kind or special word makes no shape and is skipped; a name
    // the factory cannot read, or a colour without a picture, is refused
    // here rather than becoming a shape no one could see.
    const ShapeAsset asset = ReadShapeAsset(assetName);
    // GetColorName needs somewhere to write the name; what counts here is whether it finds one.
    std::string colour;
    if (asset.kind == ShapeAsset::Kind::Unreadable)
        throw vexo::Gluck("LevelLoader::ReadShapes",
                          "Bad asset_name of item " + Quoted(item.GetAttribute("Name")) + ": " + Quoted(assetName));
    if (asset.kind == ShapeAsset::Kind::Coloured && !GetColorName(asset.number, colour))
        throw vexo::Gluck("LevelLoader::ReadShapes", "Unknown colour " + std::to_string(asset.number) +
                                                         " of item " + Quoted(item.GetAttribute("Name")) + ": " +
                                                         Quoted(assetName));
}

void LevelLoader::ReadCannons(const Items& items)
{
    // A rectangle of the layer, read and sized (a cannon may stand outside
    // the field: its candies fly in).
    const auto readPlaced = [&](const Node& item) {
        const Rect rect = ReadRect(item);
        // Sizes are tested before the conversion, so the error shows the number as the file has
        // it.
        RequireSize(item, rect);
        return ConvertRect(rect);
    };
    // Read ahead of the cannons, which fall back to it wherever it stands in the layer. Without
    // such an item the member keeps the value it had.
    if (const Node target = FindItem(items, "DefaultDestination"))
        m_defaultDestination = readPlaced(target);
    // Collects the names that cannons refer to, so that the last loop can tell a destination from
    // a stray item.
    std::set<std::string> destinations{"DefaultDestination"};
    for (const Node& item : items) {
        const std::string name = item.GetAttribute("Name");
        // The word may stand anywhere in the name, and the match is case-sensitive: "BigCannon2"
        // is a cannon, "cannon2" is not.
        if (name.find("Cannon") == std::string::npos)
            continue;
        RequireKnownProperties(item, LevelRules::CannonProperties(), "item " + Quoted(name));
        CannonDef cannon;
        const LevelRules::Rule& weight = LevelRules::CannonProperties()[0];
        std::string weightText;
        if (!ValueReader::PropertyText(item, weight.name, weightText))
            throw vexo::Gluck("LevelLoader::ReadCannons", "Weight is not defined for cannon " + name);
        // A missing weight was refused above, so a 0 here was written in the file. The last
        // argument lets it through to the next test, which gives it the same message as a missing
        // one.
        cannon.weight = RuledFloat(item, weight, Label(item, weight.name), 0.0f, true);
        if (cannon.weight == 0.0f)
            throw vexo::Gluck("LevelLoader::ReadCannons", "Weight is not defined for cannon " + name);
        cannon.rect = readPlaced(item);
        const std::string destination = ValueReader::ReadCustomProperty(item, "destination", "");
        destinations.insert(destination);
        // Destinations are looked up among the items of this layer. A name that matches none sends
        // the candies to the default destination without an error.
        const Node target = FindItem(items, destination);
        cannon.destination = target ? readPlaced(target) : m_defaultDestination;
        cannon.name = vexo::Atom(name);
        m_cannons.push_back(std::move(cannon));
    }
    // An item that is neither a cannon nor a cannon's destination serves
    // nothing: most likely a cannon whose Name lost its "Cannon".
    for (const Node& item : items) {
        const std::string name = item.GetAttribute("Name");
        if (name.find("Cannon") != std::string::npos || destinations.count(name))
            continue;
        Mark(item);
        throw vexo::Gluck("LevelLoader::ReadCannons", "Item " + Quoted(name) +
                                                          " of the Cannons layer is neither a cannon (a Name "
                                                          "holding \"Cannon\") nor a cannon's destination");
    }
}

// Serves both the land and the sky layer. Their items go into one list in file order, with nothing
// to tell the two layers apart.
void LevelLoader::ReadItem(const Items& items)
{
    for (const Node& item : items) {
        DecorationItem decoration;
        const Vector2 point = ReadPoint(item, "Position");
        decoration.position = ConvertPoint(point);
        // Optional, with 0 when absent. Turning y upside down reverses the sense of a rotation, so
        // the sign changes with it: 30 in the file is kept as -30.
        if (item.FindChild("Rotation").GetName() == "Rotation")
            decoration.rotation = -Bounded(ValueReader::ReadElementFloat(item, "Rotation"), Label(item, "Rotation"));
        if (item.FindChild("Scale").GetName() == "Scale") {
            decoration.scale = ValueReader::ReadPosition(item, "Scale");
            const LevelRules::Rule& scale = LevelRules::ScaleRule();
            // Checks the axes one after the other, each under its own label, so the error names
            // the first one out of range.
            for (const auto& [value, axis] : {std::pair{decoration.scale.x, "Scale X"}, {decoration.scale.y, "Scale Y"}})
                if (!LevelRules::InRange(scale, value)) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
                    BadNumber("Number out of range", Label(item, axis), text, LevelRules::Allowed(scale));
                }
        }
        decoration.assetName = ValueReader::ReadText(item, "asset_name");
        RequireKnownProperties(item, {}, "item " + Quoted(item.GetAttribute("Name")));
        RequireInside(item, {point.x, point.y, 0, 0});
        m_info->decorations.push_back(std::move(decoration));
    }
}

// Answers an upper bound for CheckGoal, or -1 when there is none. Both a cannon and a positive
// maxShapeCount are needed for new candies; with either lacking, the shapes in the file are all
// there is.
int LevelLoader::GetMostMonsters() const
{
    // Candies come while the cannons throw them: no bound then.
    if (!m_cannons.empty() && m_settings.maxShapeCount > 0)
        return -1;
    int candies[IdleHandler::kColourCount] = {};
    int monsters[IdleHandler::kColourCount] = {};
    for (const ShapeRecord& record : m_shapes) {
        const ShapeAsset asset = ReadShapeAsset(record.assetName);
        // Shapes without a colour add nothing to the count, and the range test keeps the number
        // usable as an index into both arrays.
        if (asset.kind != ShapeAsset::Kind::Coloured || asset.number < 0 || asset.number >= IdleHandler::kColourCount)
            continue;
        // Picks the array first and then the colour: number 2 with the word "Starred" raises
        // monsters[2], and with another word candies[2].
        ++(asset.word == "Starred" ? monsters : candies)[asset.number];
    }
    return IdleHandler::MostMonsters(candies, monsters, m_settings.birthSize, m_settings.minGroup);
}

// Not part of the constructor's reading, so a file with an unreachable goal still loads; whoever
// wants it refused calls this. A goal equal to the bound passes: with at most 3 monsters, 3 is
// accepted and 4 is an error.
void LevelLoader::CheckGoal() const
{
    const int most = GetMostMonsters();
    std::string description;
    if (m_settings.starCountGoal <= 0)
        // A level is won by collecting its goal's monsters: without a goal
        // it is never won.
        description = "starCountGoal " + std::to_string(m_settings.starCountGoal) +
                      (m_goalLine > 0 ? "" : " (none given)") +
                      ": the level can never be won (allowed: 1 to 100 monsters to collect)";
    else if (most < 0 || m_settings.starCountGoal <= most)
        return;
    else
        description = "starCountGoal " + std::to_string(m_settings.starCountGoal) +
                      " is more monsters than the level can give (" +
                      (m_cannons.empty() ? "no cannon" : "maxShapeCount 0") +
                      ": no candy comes, and its shapes give at most " + std::to_string(most) + ")";
    if (m_name.empty())
        throw vexo::Gluck("LevelLoader::CheckGoal", description);
    // Runs outside ReadNamed, so it puts the file and line in front itself, in the same form.
    // Without a goal in the file the line is left out.
    throw vexo::GluckBadResource("LevelLoader::CheckGoal",
                                 m_name.str() + (m_goalLine > 0 ? ":" + std::to_string(m_goalLine) : "") + ": " +
                                     description,
                                 m_name);
}

std::unique_ptr<Level> LevelLoader::CreateLevel()
{
    // The type decides the class, so it has to be known before the level exists; the settings are
    // copied in afterwards.
    std::unique_ptr<Level> level =
        m_settings.levelType == LevelType::Underwater ? std::make_unique<UnderwaterLevel>() : std::make_unique<Level>();
    level->GetDecorations().SetLevelInfo(std::move(m_info));
    // The look has moved to the level, and the new empty one keeps m_info from being null.
    m_info = std::make_unique<LevelInfo>();
    level->GetMutableSettings() = m_settings;
    // An asset of an unknown kind passes CheckAsset but yields no shape, so a null result is
    // skipped, not treated as an error.
    for (const ShapeRecord& record : m_shapes)
        if (std::unique_ptr<Shape> shape = CreateShape(record, level->GetWorld()))
            level->AddShape(std::move(shape));
    for (const CannonDef& cannon : m_cannons)
        level->AddCannon(cannon);
    // Comes last, when the settings, shapes and cannons are all in the level.
    level->ApplyGravity();
    return level;
}
