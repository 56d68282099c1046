#pragma once
// TutorialLinkNode: a link picture in a hint scene that holds two named
// scene nodes at its ends, so that two candy pictures sit on the link
// wherever it moves.
//
// Scene files: "TutorialLinkNode" with "LeftNode" / "RightNode" (names of
// nodes searched from the top of the link's tree; a name that is not found
// fails an assertion) and "LeftColor" / "RightColor" (words of the level's
// colour table; "None" or an unknown word gives white). The picture is the
// frame "link" of "data/monsters/normal.atlas"; the slots "leftSlot" and
// "rightSlot" (Void children) lie just beyond its two ends. Every frame each
// linked node is moved to its slot's global position.
//
// Main thread only.
#include <string>

#include "vexo/animate/soul.h"
#include "vexo/color.h"
#include "sources/Game/Level/LinkNode.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Void;
}

using TutorialLinkBase = LinkNode;

class TutorialLinkNode : public TutorialLinkBase, public vexo::animate::Soul {
public:
    struct End {
        vexo::lib3d::node::Void* slot = nullptr;
        vexo::WowPtr<vexo::lib3d::node::Node> linkedNode;
        vexo::Color colour{0.0f, 0.0f, 0.0f, 1.0f};
    };
    struct Ends {
        End left;
        End right;
    };

    TutorialLinkNode(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    // The copy's slots are its own copied children; the linked nodes stay
    // those of the source.
    TutorialLinkNode(const TutorialLinkNode& source);
    ~TutorialLinkNode() override;

    // "TutorialLinkNode".
    static const vexo::Atom& class_type_name();
    vexo::lib3d::node::Node* clone() const override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Holds each linked node at its slot.
    void update(float dt) override;

    const Ends& GetEnds() const { return m_ends; }
    // The two end colours handed to the link picture.
    void SetColors(const vexo::Color& left, const vexo::Color& right);

private:
    void FindSlots();

    Ends m_ends;
};

// Registers the node type "TutorialLinkNode".
void RegisterTutorialLinkNodeNode();
