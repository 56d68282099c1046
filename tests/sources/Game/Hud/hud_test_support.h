#pragma once
// The heads-up display's nodes built in code under a root, so that tests
// can leave one out: the score label, the pop, combo and bonus templates,
// the time label with its "TargetScale" property and "Pulse" animation (a
// Combine that never ends), and the monsters bar with its icon and labels.
// Every event broadcast on the icon, the time label and the root's copies
// is recorded in order.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/src/controls/button.h"
#include "game/src/controls/control_collection.h"
#include "vexo/animation/composite.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/lib3d/node/text.h"
#include "vexo/math/vector.h"

namespace hudtest {

// An animation that runs until it is stopped.
class Forever : public vexo::animation::AbstractAnimation {
public:
    float Update(float) override { return 0.0f; }
    void Reset() override {}
};

class Hud {
public:
    // Names in skip are left out: node names, "TargetScale", "Pulse" and
    // "MonsterButton".
    explicit Hud(const std::set<std::string>& skip = {}) : root(vexo::Atom("Default"))
    {
        using namespace vexo::lib3d::node;
        const auto keep = [&skip](const char* name) { return skip.count(name) == 0; };
        if (keep("ScoreLabel"))
            new Text(vexo::Atom("ScoreLabel"), &root);
        if (keep("added_score"))
            (new Text(vexo::Atom("added_score"), &root))->Visibility = false;
        if (keep("BonusLabel"))
            (new Text(vexo::Atom("BonusLabel"), &root))->Visibility = false;
        if (keep("BonusLightning"))
            (new Sprite(vexo::Atom("BonusLightning"), &root))->Visibility = false;
        if (keep("TimeLabel")) {
            time = new Text(vexo::Atom("TimeLabel"), &root);
            if (keep("TargetScale"))
                time->AddUserProperty(vexo::Atom("TargetScale"), vexo::math::Vector2<float>{1.0f, 1.0f});
            if (keep("Pulse")) {
                auto pulse = std::make_unique<vexo::animation::Combine>();
                pulse->Add(std::make_unique<Forever>());
                auto definition = std::make_unique<AnimationDefinition>();
                definition->animation = std::move(pulse);
                definition->group = "Pulse";
                time->get_animations().add(vexo::Atom("Pulse"), std::move(definition));
                time->get_animations().start(vexo::Atom("Pulse"));
            }
            Record(time, {"Finish"});
        }
        if (keep("MonstersBar")) {
            bar = new Sprite(vexo::Atom("MonstersBar"), &root);
            if (keep("Monster")) {
                icon = new Sprite(vexo::Atom("Monster"), bar);
                icon->Z = 0.5f;
                Record(icon, {"Hey", "Wish", "TouchWish", "TouchHey", "TouchWin", "Win", "Loose", "Idle"});
            }
            if (keep("MonstersLabel")) {
                counter = new Text(vexo::Atom("MonstersLabel"), bar);
                counter->Position = vexo::math::Vector2<float>{20.0f, 0.0f};
            }
            if (keep("RequiredMonstersLabel"))
                new Text(vexo::Atom("RequiredMonstersLabel"), bar);
        }
        if (keep("MonsterButton")) {
            button = std::make_shared<game::controls::Button>(vexo::Atom("MonsterButton"), nullptr);
            controls.AddControl(button);
        }
    }

    void Record(vexo::lib3d::node::Node* node, const std::vector<std::string>& events)
    {
        for (const std::string& event : events)
            node->get_broadcast().subscribe(vexo::Atom(event), [this, event] { this->events.push_back(event); });
    }

    vexo::lib3d::node::Root root;
    vexo::lib3d::node::Text* time = nullptr;
    vexo::lib3d::node::Sprite* bar = nullptr;
    vexo::lib3d::node::Sprite* icon = nullptr;
    vexo::lib3d::node::Text* counter = nullptr;
    game::controls::DefaultControlCollection controls;
    std::shared_ptr<game::controls::Button> button;
    std::vector<std::string> events;
};

} // namespace hudtest
