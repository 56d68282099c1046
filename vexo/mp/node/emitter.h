#pragma once
// The emitter node ("MPEmitter"): plays one emitter of a particle file. Each
// node owns its own duplicate of the named template emitter, follows its
// world transform, advances it every frame while the node is shown, draws it
// through its render list's particle renderer, and can delete itself once
// its emitter has finished.
//
// Scene element "MPEmitter", besides the plain node's attributes:
//   "Src" (path)            the particle file, loaded once per name
//   "Emitter" (text)        the emitter's name in it
//   "StartOnLoad" (bool)    start once loaded
//   "DeleteOnFinish" (bool) delete the node once its started emitter stopped
//   "Loop" (bool)           restart the run when it ends
//   "LinkToParent" (bool)   living particles move with the node
// At the end of the element the emitter is loaded (load) and the loop flag
// given to it.
//
// Property "Running" (bool, computed): reads whether the node has an
// emitter that is not stopped; true starts it (transform first), false
// stops it (it stays started for DeleteOnFinish).
//
// Transform, at load, when started and at every drawing: world position
// (x, y) and world depth as the library's (x, -y) with the depth kept by the
// emitter's wrapper; the world rotation in degrees as the direction; the
// mean of the world scale's x and y as the scale. With LinkToParent the
// position is set with the emitter's position mode switched on for the call.
//
// Lifecycle: made (no emitter) -> loaded (own emitter, stopped) -> started
// -> stopped (a run without loop ended, or "Running" set false) -> deleted
// at the end of the frame's pump when DeleteOnFinish is set and it had been
// started; otherwise it stays and can be started again. Copies keep Src,
// Emitter, StartOnLoad, DeleteOnFinish and Loop, not LinkToParent, and load
// their own emitter. A node whose emitter name the file lacks draws nothing.
//
// The node's children are not drawn by the camera walk's emitter step (its
// clip-children query answers true); the node is visited as an emitter by
// node visitors.
#include <string>

#include "platform/magic/magic.h"
#include "vexo/animate/soul.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/node.h"

class MP_Emitter;

namespace mp::node {

class Emitter : public vexo::lib3d::node::Node, public vexo::animate::Soul {
public:
    // A plain node under the parent, joined to the per-frame list; no emitter.
    Emitter(const vexo::Atom& name, vexo::lib3d::node::Node* parent);
    Emitter(const Emitter& source);
    // Stops the emitter and deletes the node's copy from the library.
    ~Emitter() override;

    // "MPEmitter".
    static const vexo::Atom& class_type_name();

    vexo::properties::VirtualDependencyPropertyByValue<bool> Running;

    // Stores the three values, loads the file into the particle system (once
    // per name; an empty source loads nothing), duplicates the template of
    // that name (none: the node has no emitter) and starts it when asked.
    // A node that had an emitter gives it back first; the node counts as
    // started again only once the new emitter starts.
    void load(const vexo::filesystem::String& source, const std::string& emitterName, bool startOnLoad);
    void set_delete_on_finish(bool value) { m_delete_on_finish = value; }
    void set_link_to_parent(bool value) { m_link_to_parent = value; }
    // The flag, and Magic_SetLoopMode on the emitter when there is one.
    void set_loop(bool value);

    const vexo::filesystem::String& get_source() const { return m_source; }
    const std::string& get_emitter_name() const { return m_emitter_name; }
    bool get_start_on_load() const { return m_start_on_load; }
    bool get_delete_on_finish() const { return m_delete_on_finish; }
    bool get_loop() const { return m_loop; }
    bool get_link_to_parent() const { return m_link_to_parent; }
    bool is_started() const { return m_started; }
    // The node's own emitter, or none.
    HM_EMITTER get_emitter_id() const { return m_emitter; }
    MP_Emitter* get_emitter() const;

    bool is_running() const;
    void set_running(bool running);
    // Sends the node's world placement to the emitter (see above).
    void update_transform();

    // The per-frame step: nothing while the node is hidden or has no
    // emitter; else the emitter advances by dt seconds, and a started
    // emitter that has stopped asks for the node's deletion when
    // DeleteOnFinish is set.
    void update(float dt) override;

    void render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list) override;
    bool get_clip_children() override;
    void accept(vexo::lib3d::node::NodeVisitor& visitor) override;
    Node* clone() const override;

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;
    // The six attributes (each removed at its default), then the node's.
    void save_attributes(vexo::xml::Writer& writer) override;

protected:
    vexo::properties::AbstractDependencyProperty* find_class_property(const vexo::Atom& name) const override;

private:
    void release_emitter();

    vexo::filesystem::String m_source;
    std::string m_emitter_name;
    bool m_start_on_load = false;
    bool m_delete_on_finish = false;
    bool m_loop = false;
    bool m_started = false;
    bool m_link_to_parent = false;
    HM_EMITTER m_emitter = 0;
};

} // namespace mp::node
