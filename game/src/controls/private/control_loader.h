#pragma once
// The XML objects behind ControlCollectionLoader: the "Controls" element and
// one control element.
#include <memory>
#include <string>

#include "game/src/controls/control_base.h"
#include <string>
#include <vector>

#include "game/src/controls/control_collection.h"
#include "vexo/math/vector.h"

namespace game::controls {

class Control;
class ControlFactory;
class Group;

class ControlCollectionLoaderPrivates : public vexo::xml::ObjectANSI {
public:
    ControlCollectionLoaderPrivates(SceneRoots roots, ControlFactory* factory, int depth = 0);
    ~ControlCollectionLoaderPrivates() override;

    // Attributes of "Controls" are accepted and ignored.
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    SceneRoots roots;
    ControlFactory* factory;
    std::unique_ptr<DefaultControlCollection> collection;
    // How many includes lead here.
    int depth;
    // The files included here, and whether controls are declared here too:
    // a "Controls" that only includes one file is that file's.
    std::vector<std::string> included;
    bool declares = false;
};

class ControlLoader : public vexo::xml::ObjectANSI {
public:
    ControlLoader(const std::string& type, SceneRoots roots, ControlFactory* factory, int depth);
    ~ControlLoader() override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // The control or group, created now when nothing created it yet.
    std::shared_ptr<Control> GetControl();
    std::shared_ptr<Group> GetGroup();
    // The group's children, read from its element.
    DefaultControlCollection& GetChildren() { return *m_children->collection; }

private:
    // Creates the control once; later calls do nothing.
    void createObject();

    std::string m_type;
    std::string m_name;
    std::string m_node;
    vexo::math::Vector2<float> m_minSize{0.0f, 0.0f};
    SceneRoots m_roots;
    ControlFactory* m_factory;
    int m_depth;
    bool m_isGroup;
    std::shared_ptr<ControlBase> m_object;
    std::shared_ptr<Control> m_control;
    std::shared_ptr<Group> m_group;
    std::shared_ptr<ControlCollectionLoaderPrivates> m_children;
};

} // namespace game::controls
