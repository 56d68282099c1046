// The names the game's code looks up: where each is looked for, what it
// must be, and what is said when it lacks.
#include "sources/Game/Services/SceneNames.h"

#include <cstdio>
#include <set>
#include <vector>

#include "game/src/controls/area.h"
#include "game/src/controls/button.h"
#include "game/src/controls/check_button.h"
#include "game/src/controls/control.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/scroll.h"
#include "game/src/controls/slider.h"
#include "game/src/panel.h"
#include "game/src/screen_backend.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/fragment_sprite.h"
#include "vexo/lib3d/node/layout/group_panel.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/lib3d/node/void.h"

namespace scene_names {

using vexo::lib3d::node::Node;

namespace {

// Shared by the whole process: while it is set, Verify hands it what lacks instead of printing it.
// It has no lock, so it should be changed only while no Verify runs on another thread.
Observer g_observer = nullptr;

// The type's word for messages. Is::Any gives "", which Check takes as the sign to leave the type
// out of its text. Without a default label the compiler can warn when a new value of Is has no
// case.
const char* IsName(Is is)
{
    switch (is) {
    case Is::Text:
        return "Text";
    case Is::Sprite:
        return "Sprite";
    case Is::FragmentSprite:
        return "FragmentSprite";
    case Is::Void:
        return "Void";
    case Is::GroupPanel:
        return "GroupPanel";
    case Is::Button:
        return "Button";
    case Is::CheckButton:
        return "CheckButton";
    case Is::Slider:
        return "Slider";
    case Is::Scroll:
        return "Scroll";
    case Is::PageScroll:
        return "PageScroll";
    case Is::Area:
        return "Area";
    case Is::Any:
        break;
    }
    return "";
}

// Tests by dynamic_cast, so a node of a class derived from the wanted one matches too.
bool Matches(Is is, Node& node)
{
    switch (is) {
    case Is::Text:
        return dynamic_cast<vexo::lib3d::node::Text*>(&node) != nullptr;
    case Is::Sprite:
        return dynamic_cast<vexo::lib3d::node::Sprite*>(&node) != nullptr;
    case Is::FragmentSprite:
        return dynamic_cast<vexo::lib3d::node::FragmentSprite*>(&node) != nullptr;
    case Is::Void:
        return dynamic_cast<vexo::lib3d::node::Void*>(&node) != nullptr;
    case Is::GroupPanel:
        return dynamic_cast<vexo::lib3d::node::layout::GroupPanel*>(&node) != nullptr;
    // Is::Any accepts whatever node was found. So does a kind that only controls have, such as
    // Is::Button: a table entry that pairs it with a node gets no type check here.
    default:
        return true;
    }
}

// The same test for controls. Here the node kinds, such as Is::Text, are the ones that fall to the
// default and match whatever was found.
bool Matches(Is is, game::controls::Control& control)
{
    switch (is) {
    case Is::Button:
        return dynamic_cast<game::controls::Button*>(&control) != nullptr;
    case Is::CheckButton:
        return dynamic_cast<game::controls::CheckButton*>(&control) != nullptr;
    case Is::Slider:
        return dynamic_cast<game::controls::Slider*>(&control) != nullptr;
    case Is::Scroll:
        return dynamic_cast<game::controls::Scroll*>(&control) != nullptr;
    case Is::PageScroll:
        return dynamic_cast<game::controls::PageScroll*>(&control) != nullptr;
    case Is::Area:
        return dynamic_cast<game::controls::Area*>(&control) != nullptr;
    default:
        return true;
    }
}

// The control of that name whatever its kind, found as the code finds it:
// through the finds of its kind where the collection has them (they tell the
// collection's observer of one of another kind).
std::shared_ptr<game::controls::Control> AnyControl(game::controls::ControlCollection& controls, const Name& name)
{
    const vexo::Atom atom(name.name);
    switch (name.is) {
    case Is::Button:
        controls.FindButton(atom);
        break;
    case Is::CheckButton:
        controls.FindCheckButton(atom);
        break;
    case Is::Slider:
        controls.FindSlider(atom);
        break;
    default:
        break;
    }
    // The result comes from this untyped find, so a control of the wrong kind is still returned
    // and Check can tell "another kind" from "no control".
    return controls.FindControl(atom);
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// A file's name as the content names it (no leading "/").
std::string Plain(std::string path)
{
    if (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    return path;
}

// The file of a place ("FILE:LINE" or "FILE").
std::string FileOf(const std::string& where)
{
    // Only a last part made wholly of digits is cut: "menu.txt:12" gives "menu.txt", while
    // "menu.txt:" and "dir:menu.txt" come back unchanged. Of "menu.txt:12:5" just the ":5" goes.
    const std::size_t colon = where.rfind(':');
    if (colon == std::string::npos || colon + 1 >= where.size())
        return where;
    for (std::size_t i = colon + 1; i < where.size(); ++i)
        if (where[i] < '0' || where[i] > '9')
            return where;
    return where.substr(0, colon);
}

// A node as a fault names it: its place, its type and its name.
std::string NodeAt(Node& node, const std::string& fallback)
{
    // The fallback stands in for the place of a node that records none. A node with no type name
    // is called "node", and an empty name is left out, quotes and all.
    const std::string where = Plain(node.get_defined_at());
    const std::string type = node.get_type().GetName();
    const std::string name = node.Name.Get().GetName();
    return (where.empty() ? fallback : where) + ": " + (type.empty() ? std::string("node") : type) +
           (name.empty() ? std::string() : " " + Quoted(name));
}

std::string KindWord(Kind kind)
{
    switch (kind) {
    case Kind::Layer:
        return "layer";
    case Kind::Camera:
        return "camera";
    case Kind::Control:
        return "control";
    case Kind::Node:
        break;
    }
    return "node";
}

// What the code needs the name for, after the place and what is wrong.
std::string Why(const Name& name)
{
    // Completes a sentence begun by the caller. With owner "Menu" and lost "no score shows", a
    // required name gives ", which Menu needs: without it no score shows"; any other need says
    // "looks for".
    return std::string(", which ") + name.owner + (name.need == Need::Required ? " needs" : " looks for") +
           ": without it " + name.lost;
}

// Looks the name up; false, with what is wrong, when it lacks or is of
// another kind. A node below another that lacks (a layer, the node it is
// looked for below) is not looked for: that one is the fault.
bool Check(const Scope& scope, const Name& name, Missing& missing)
{
    // Set before any return, since Throw reads the owner through it. It points at the caller's
    // entry, which must outlive `missing`.
    missing.name = &name;
    const std::string type = IsName(name.is);
    // Picks the article from the type's first letter: Area gives " (an Area)", Slider " (a
    // Slider)", and Is::Any nothing at all.
    const bool vowel = !type.empty() && std::string("AEIOU").find(type[0]) != std::string::npos;
    const std::string a = type.empty() ? std::string() : (vowel ? " (an " : " (a ") + type + ")";
    switch (name.kind) {
    case Kind::Layer:
    case Kind::Camera: {
        // Presence is enough here: the type of a layer or camera is not compared, though FindNode
        // does compare it. Refuse has a text for that difference.
        Node* found = name.kind == Kind::Layer ? scope.Layer(name.name) : scope.Camera(name.name);
        if (found)
            return true;
        missing.file = Plain(scope.File());
        missing.text = (missing.file.empty() ? std::string("the screen") : missing.file) + ": no " +
                       KindWord(name.kind) + " " + Quoted(name.name) + Why(name);
        return false;
    }
    case Kind::Control: {
        game::controls::ControlCollection* controls = scope.Controls();
        // A scope without controls counts as lacking the control, so the name is reported rather
        // than passed over.
        std::shared_ptr<game::controls::Control> found = controls ? AnyControl(*controls, name) : nullptr;
        if (found && Matches(name.is, *found))
            return true;
        std::string where = controls ? Plain(controls->GetDefinedAt()) : std::string();
        if (where.empty())
            where = Plain(scope.File());
        missing.file = FileOf(where);
        // Tells an observer that the name exists with the wrong type. It is set for controls only;
        // a node of the wrong type is told by the text alone.
        missing.otherKind = found != nullptr;
        missing.text = (where.empty() ? std::string("the controls") : where) +
                       (found ? ": the control " + Quoted(name.name) + " is of another kind than " + type
                              : ": no control " + Quoted(name.name) + a) +
                       Why(name);
        return false;
    }
    case Kind::Node:
        break;
    }
    Node* base = scope.BaseOf(name);
    // True here means "nothing to report about this name", not that the node was found. Refuse
    // asks BaseOf again to tell the two apart.
    if (!base)
        return true;
    // FindNode passes find_child the same arguments, so what is verified here is what is found
    // later.
    Node* found = base->find_child(vexo::Atom(name.name), !name.childOnly);
    if (found && Matches(name.is, *found))
        return true;
    const std::string layer = *name.layer ? "the layer " + Quoted(name.layer) : std::string("the scene");
    if (found) {
        // The place given is that of the node found, not of the base, because that is the line of
        // content to correct.
        missing.text = NodeAt(*found, layer) + " is no " + type + Why(name);
        missing.file = FileOf(Plain(found->get_defined_at()));
        return false;
    }
    const std::string baseAt = Plain(base->get_defined_at());
    // With `below` given, the base is that inner node, so the message names it. Otherwise the base
    // is a layer or the root, and its place is enough, or the scope's file when it has none.
    if (*name.below) {
        missing.text = NodeAt(*base, layer) + " has no node " + Quoted(name.name) + a + " below it" + Why(name);
        missing.file = FileOf(baseAt);
    } else {
        missing.file = FileOf(baseAt.empty() ? Plain(scope.File()) : baseAt);
        missing.text = (baseAt.empty() ? layer : baseAt) + ": no node " + Quoted(name.name) + a + Why(name);
    }
    return false;
}

// Said once on the error stream, whoever says it again.
void Say(const std::string& text)
{
    // Keeps each distinct text for the life of the process, so a screen opened again does not
    // repeat its lines. The set has no lock of its own.
    static std::set<std::string> said;
    if (!said.insert(text).second)
        return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

[[noreturn]] void Throw(const char* place, const Missing& missing)
{
    // The exception's file argument falls back to the owner's name when no file is known, so it
    // still points somewhere. `missing.name` must be set by then.
    throw vexo::GluckBadResource(place, missing.text,
                                 vexo::filesystem::String(missing.file.empty() ? missing.name->owner : missing.file));
}

} // namespace

// A scope keeps the address of what it is made from and does not own it, so the site, panel or
// root must outlive it. Which of the three pointers is set decides how Layer, Camera and BaseOf
// look things up.
Scope::Scope(game::ScreenBackendSite& site) : m_site(&site), m_controls(site.GetControls()), m_file(site.GetDefinedAt())
{}

Scope::Scope(const game::Panel& panel)
    : m_panel(&panel), m_controls(panel.GetControlCollection()), m_file(panel.GetDefinedAt())
{}

Scope::Scope(Node& root, game::controls::ControlCollection* controls)
    : m_root(&root), m_controls(controls), m_file(root.get_defined_at())
{}

// A scope made from a bare root has no layers and gets null for each name.
Node* Scope::Layer(const std::string& name) const
{
    if (m_site)
        return m_site->FindNode(name);
    if (m_panel)
        return m_panel->FindNode(name);
    return nullptr;
}

// Only a site has cameras; for a panel or a root the answer is null, which Check reports as a
// missing camera.
Node* Scope::Camera(const std::string& name) const
{
    return m_site ? m_site->GetCamera(name) : nullptr;
}

Node* Scope::BaseOf(const Name& name) const
{
    // A named layer comes first, even in a root scope, where it gives null. With no layer named,
    // the search starts at the root if there is one, else at the layer "Default". `layer` and
    // `below` are dereferenced unchecked, so "not given" must be "" and not null.
    Node* base = *name.layer ? Layer(name.layer) : m_root ? m_root : Layer("Default");
    if (base && *name.below)
        base = base->find_child(vexo::Atom(name.below), true);
    return base;
}

// Returns the observer it replaces, so that a caller can put it back afterwards.
Observer SetObserver(Observer observer)
{
    const Observer previous = g_observer;
    g_observer = observer;
    return previous;
}

// Goes through all the lists before it throws, so one run tells everything that lacks. If required
// A and B and a merely looked-for C lack, in that order, then without an observer B and C are
// printed and A is thrown; with one, all three go to it and A is still thrown.
void Verify(const Scope& scope, std::span<const List> lists)
{
    std::vector<Missing> refused;
    for (const List& list : lists)
        for (const Name* name : list) {
            Missing missing;
            // Optional names are skipped before Check, so their absence is neither printed nor
            // given to the observer.
            if (name->need == Need::Optional || Check(scope, *name, missing))
                continue;
            // The first required name is not printed, since the exception carries its text.
            // `refused` therefore never holds more than one entry.
            if (name->need == Need::Required && refused.empty())
                refused.push_back(missing);
            else if (!g_observer)
                Say(missing.text);
            // The reference is to a local of this loop, so an observer that wants to keep it must
            // copy it.
            if (g_observer)
                g_observer(missing);
        }
    if (!refused.empty())
        Throw("scene_names::Verify", refused.front());
}

// Silent counterpart of Check: null stands alike for a missing base, a missing node, a wrong type
// and a name that is a control. A caller that cannot go on passes the same name to Refuse for the
// reason.
Node* FindNode(const Scope& scope, const Name& name)
{
    Node* found = nullptr;
    switch (name.kind) {
    case Kind::Layer:
        found = scope.Layer(name.name);
        break;
    case Kind::Camera:
        found = scope.Camera(name.name);
        break;
    case Kind::Node:
        if (Node* base = scope.BaseOf(name))
            found = base->find_child(vexo::Atom(name.name), !name.childOnly);
        break;
    case Kind::Control:
        break;
    }
    return found && Matches(name.is, *found) ? found : nullptr;
}

std::shared_ptr<game::controls::Control> FindControl(const Scope& scope, const Name& name)
{
    game::controls::ControlCollection* controls = scope.Controls();
    if (name.kind != Kind::Control || !controls)
        return nullptr;
    // Uses the untyped find alone, without the finds by kind that AnyControl makes first, and then
    // tests the type itself.
    std::shared_ptr<game::controls::Control> found = controls->FindControl(vexo::Atom(name.name));
    return found && Matches(name.is, *found) ? found : nullptr;
}

// Never returns normally. It runs Check again to get the text of the fault, and writes its own
// only when Check finds nothing to report.
void Refuse(const Scope& scope, const Name& name)
{
    Missing missing;
    if (Check(scope, name, missing)) {
        // What it is looked for below lacks (a layer, a node), or it is
        // there but not as the caller takes it: the table and the code
        // disagree.
        missing.name = &name;
        missing.file = FileOf(Plain(scope.File()));
        // Only a node has a base to be missing. A layer that is there but fails FindNode's type
        // test takes the other wording, "is not what ... takes it for".
        const bool below = name.kind == Kind::Node && !scope.BaseOf(name);
        missing.text = (missing.file.empty() ? std::string("the screen") : missing.file) + ": " + KindWord(name.kind) +
                       " " + Quoted(name.name) +
                       (below ? std::string(": what it is looked for below is missing")
                              : " is not what " + std::string(name.owner) + " takes it for") +
                       Why(name);
    }
    Throw("scene_names::Refuse", missing);
}

} // namespace scene_names
