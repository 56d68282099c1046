// The tutorial's link picture that holds two scene nodes at its ends.
#include "sources/Game/Tutorials/TutorialLinkNode.h"

#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/Shape.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/void.h"

namespace {

using vexo::WowPointable;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Void;
using vexo::xml::Object;

// The constructor names the slot with this and FindSlots looks it up by it, so a copy can find its
// own slot again.
const vexo::Atom& LeftSlotName()
{
    static const vexo::Atom name("leftSlot");
    return name;
}

const vexo::Atom& RightSlotName()
{
    static const vexo::Atom name("rightSlot");
    return name;
}

// The link colour of a colour word; "None" and unknown words give white.
vexo::Color LinkColorOf(const std::string& word)
{
    int colour = -1;
    // Whatever a failed lookup left in colour is dropped, so every unknown word ends at the same
    // -1.
    if (!FindColor(word, colour))
        colour = -1;
    return GetCandyLinkColor(colour);
}

} // namespace

// Without a parent the node gets neither picture nor slots, and update then has nothing to move.
TutorialLinkNode::TutorialLinkNode(const vexo::Atom& name, Node* parent) : TutorialLinkBase(name, parent), Soul(true)
{
    m_type_name = class_type_name();
    if (!parent)
        return;
    set_atlas_frame(vexo::filesystem::String("data/monsters/normal.atlas"), vexo::Atom("link"));
    // The slots are measured from the picture's bounds, so the atlas frame is set first. With b.x
    // -50 and width 100 they land at x -60 and 60, a tenth of the width beyond each end, at half
    // the height.
    const vexo::math::Rect<float> b = GetBounds();
    m_ends.left.slot = new Void(LeftSlotName(), this);
    m_ends.left.slot->Position.Set({b.x - 0.1f * b.width, b.y + b.height / 2});
    m_ends.right.slot = new Void(RightSlotName(), this);
    m_ends.right.slot->Position.Set({b.x + 1.1f * b.width, b.y + b.height / 2});
    // Hands the ends' starting colour, opaque black, to the picture, so that both agree until a
    // colour attribute is read.
    SetColors(m_ends.left.colour, m_ends.right.colour);
}

TutorialLinkNode::TutorialLinkNode(const TutorialLinkNode& source)
    : WowPointable(), Object(), TutorialLinkBase(source), Soul(true)
{
    m_type_name = class_type_name();
    m_ends.left.linkedNode = source.m_ends.left.linkedNode.get();
    m_ends.right.linkedNode = source.m_ends.right.linkedNode.get();
    m_ends.left.colour = source.m_ends.left.colour;
    m_ends.right.colour = source.m_ends.right.colour;
    // The source's slot pointers are not copied, since they point at the source's children; the
    // copy looks for its own by name.
    FindSlots();
}

TutorialLinkNode::~TutorialLinkNode() = default;

const vexo::Atom& TutorialLinkNode::class_type_name()
{
    static const vexo::Atom name("TutorialLinkNode");
    return name;
}

Node* TutorialLinkNode::clone() const
{
    return new TutorialLinkNode(*this);
}

void TutorialLinkNode::FindSlots()
{
    for (Node* child : get_children()) {
        auto* slot = dynamic_cast<Void*>(child);
        if (!slot)
            continue;
        // The first child of each name wins, and a slot already set is kept.
        if (!m_ends.left.slot && slot->Name.Get() == LeftSlotName())
            m_ends.left.slot = slot;
        else if (!m_ends.right.slot && slot->Name.Get() == RightSlotName())
            m_ends.right.slot = slot;
    }
}

void TutorialLinkNode::SetColors(const vexo::Color& left, const vexo::Color& right)
{
    // Both colours are remembered because the link picture takes them as a pair: changing one end
    // needs the other's current value.
    m_ends.left.colour = left;
    m_ends.right.colour = right;
    LinkNode::SetColors(left, right);
}

bool TutorialLinkNode::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    Ends* pr = &m_ends;
    if (name == "LeftNode") {
        // The search runs at once, while the attribute is read, so the named node must already be
        // in the tree by then.
        pr->left.linkedNode = get_top()->find_child(vexo::Atom(value), true);
        VEXO_ASSERT_AT(pr->left.linkedNode, "sources/Game/Tutorials/TutorialLinkNode");
        return true;
    }
    if (name == "RightNode") {
        pr->right.linkedNode = get_top()->find_child(vexo::Atom(value), true);
        VEXO_ASSERT_AT(pr->right.linkedNode, "sources/Game/Tutorials/TutorialLinkNode");
        return true;
    }
    if (name == "LeftColor") {
        // The right end's stored colour is passed back unchanged, so LeftColor and RightColor may
        // come in either order.
        SetColors(LinkColorOf(value), pr->right.colour);
        return true;
    }
    if (name == "RightColor") {
        SetColors(pr->left.colour, LinkColorOf(value));
        return true;
    }
    return TutorialLinkBase::OnAttribute(provider, name, value);
}

void TutorialLinkNode::update(float)
{
    // An end without a slot or with no linked node is skipped. Only the position is set; the
    // linked node keeps its own rotation and scale. Should both ends name one node, it stays at
    // the right slot, which is handled last.
    for (End* end : {&m_ends.left, &m_ends.right})
        if (end->slot && end->linkedNode)
            end->linkedNode->set_global_position(end->slot->get_global_position());
}

void RegisterTutorialLinkNodeNode()
{
    // The creator passes the parent on, so the constructor's rule for a null parent holds for
    // nodes made this way too.
    vexo::lib3d::node::RegisterCreator(
        TutorialLinkNode::class_type_name(),
        [](const vexo::Atom& name, Node* parent) -> Node* { return new TutorialLinkNode(name, parent); });
}
