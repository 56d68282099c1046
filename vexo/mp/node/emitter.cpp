/*
 * Ties a scene node to one emitter of the particle library through the handle m_emitter: load
 * duplicates a template, update advances the duplicate, and render places and draws it. Methods
 * resolve the handle through get_emitter when they need the object instead of keeping a pointer,
 * so without a particle system they get null and leave the library alone. Attributes read from the
 * scene only fill members, and OnEndNode then turns them into a loaded emitter. m_started is kept
 * apart from the library's state so that update can tell a finished emitter from one that never
 * ran.
 */
#include "vexo/mp/node/emitter.h"

#include "platform/magic/mp.h"
#include "vexo/converter.h"
#include "vexo/lib3d/hard/render_list.h"
#include "vexo/lib3d/node/node_visitor.h"
#include "vexo/mp/particle_system.h"
#include "vexo/mp/renderer.h"
#include "vexo/xml/object.h"

namespace mp::node {

namespace {

// Node rotations are in radians and the library's directions in degrees: a quarter turn, 1.5708,
// becomes 90.
constexpr float kDegreesPerRadian = 180.0f / 3.14159265358979f;

const vexo::Atom& RunningName()
{
    static const vexo::Atom name("Running");
    return name;
}

// The manager while a particle system exists: emitters only live then.
MP_Manager* Manager()
{
    return ParticleSystem::instance() ? &MP_Manager::GetInstance() : nullptr;
}

} // namespace

Emitter::Emitter(const vexo::Atom& name, vexo::lib3d::node::Node* parent) : Node(name, parent), Soul(true)
{
    m_type_name = class_type_name();
    Running.Bind([this] { return is_running(); }, [this](const bool& value) { set_running(value); });
}

// The two vexo bases named first are virtual, so this constructor initialises them, by default
// rather than from the source. m_emitter and m_started also keep their defaults: a copied handle
// would make two nodes delete the same emitter.
Emitter::Emitter(const Emitter& source)
    : vexo::WowPointable(),
      vexo::xml::Object(),
      Node(source),
      Soul(true),
      m_source(source.m_source),
      m_emitter_name(source.m_emitter_name),
      m_start_on_load(source.m_start_on_load),
      m_delete_on_finish(source.m_delete_on_finish),
      m_loop(source.m_loop)
{
    // The lambdas capture this, so every node binds its own; the source's binding would read and
    // drive the source's emitter.
    Running.Bind([this] { return is_running(); }, [this](const bool& value) { set_running(value); });
    load(m_source, m_emitter_name, m_start_on_load);
    // The loop mode is set on the handle, so it has to follow load, which makes a new one.
    if (m_emitter)
        Magic_SetLoopMode(m_emitter, m_loop ? 1 : 0);
}

Emitter::~Emitter()
{
    release_emitter();
}

const vexo::Atom& Emitter::class_type_name()
{
    static const vexo::Atom name("MPEmitter");
    return name;
}

// The handle is zeroed even without a manager, because destroying the particle system has already
// taken the library's emitters. A second call then returns at once.
void Emitter::release_emitter()
{
    if (!m_emitter)
        return;
    if (MP_Manager* manager = Manager()) {
        if (MP_Emitter* emitter = manager->GetEmitter(m_emitter))
            emitter->SetState(MAGIC_STATE_STOP);
        manager->DeleteEmitter(m_emitter);
    }
    m_emitter = 0;
}

// Null for a zero handle, for a missing particle system and for a handle the manager does not
// find, so callers test the result.
MP_Emitter* Emitter::get_emitter() const
{
    MP_Manager* manager = m_emitter ? Manager() : nullptr;
    return manager ? manager->GetEmitter(m_emitter) : nullptr;
}

void Emitter::load(const vexo::filesystem::String& source, const std::string& emitterName, bool startOnLoad)
{
    m_source = source;
    m_emitter_name = emitterName;
    m_start_on_load = startOnLoad;
    // Released before anything can fail: a load that finds no template leaves the node without an
    // emitter, not with the old one.
    release_emitter();
    m_started = false; // a new emitter: DeleteOnFinish waits for its own start
    ParticleSystem* system = ParticleSystem::instance();
    if (!system)
        return;
    if (!source.empty())
        system->load_file(source.str());
    MP_Manager& manager = MP_Manager::GetInstance();
    // The lookup takes the emitter's name alone, not the file, so with an empty source a template
    // from a file loaded earlier can still serve.
    const MP_Emitter* templ = manager.GetEmitterByName(emitterName.c_str());
    if (!templ)
        return;
    m_emitter = manager.DuplicateEmitter(templ->GetEmitter());
    if (!m_emitter)
        return;
    update_transform();
    if (startOnLoad) {
        update_transform();
        if (MP_Emitter* emitter = get_emitter())
            emitter->SetState(MAGIC_STATE_UPDATE);
        m_started = true;
    }
}

void Emitter::set_loop(bool value)
{
    m_loop = value;
    // Magic_SetLoopMode takes the bare handle, which can outlast the particle system; get_emitter
    // confirms that the emitter is still there.
    if (m_emitter && get_emitter())
        Magic_SetLoopMode(m_emitter, value ? 1 : 0);
}

bool Emitter::is_running() const
{
    const MP_Emitter* emitter = get_emitter();
    return emitter && emitter->GetState() != MAGIC_STATE_STOP;
}

void Emitter::set_running(bool running)
{
    MP_Emitter* emitter = get_emitter();
    if (!emitter)
        return;
    if (running) {
        // Placed before it runs, so that the first particles appear at the node's present
        // position.
        update_transform();
        emitter->SetState(MAGIC_STATE_UPDATE);
        m_started = true;
    } else {
        // m_started is not cleared, so with DeleteOnFinish set, stopping an emitter that had been
        // started makes the next update of the visible node request deletion.
        emitter->SetState(MAGIC_STATE_STOP);
    }
}

void Emitter::update_transform()
{
    MP_Emitter* emitter = get_emitter();
    if (!emitter)
        return;
    const Vector2 position = get_global_position();
    // The library's y axis points down: a node at (100, 40) with depth 2 is placed at (100, -40,
    // 2).
    const MP_POSITION placed{position.x, -position.y, get_global_z()};
    if (m_link_to_parent) {
        // The old mode is noted so that an emitter which already had it on keeps it.
        const bool was = Magic_GetEmitterPositionMode(m_emitter);
        Magic_SetEmitterPositionMode(m_emitter, true);
        emitter->SetPosition(placed);
        if (!was)
            Magic_SetEmitterPositionMode(m_emitter, false);
    } else {
        emitter->SetPosition(placed);
    }
    emitter->SetDirection(get_global_rotation() * kDegreesPerRadian);
    const Vector2 scale = get_global_scale();
    // The emitter takes a single factor, so a node scaled by 2 and 1 gives 1.5.
    emitter->SetScale((scale.x + scale.y) * 0.5f);
}

void Emitter::update(float dt)
{
    // Hiding the node freezes the effect where it is, and also holds back DeleteOnFinish.
    if (!is_visible())
        return;
    MP_Emitter* emitter = get_emitter();
    if (!emitter)
        return;
    emitter->Update(static_cast<double>(dt) * 1000.0);
    // A freshly loaded emitter is stopped too; without the m_started test its node would be
    // deleted before it ever played.
    if (m_delete_on_finish && m_started && emitter->GetState() == MAGIC_STATE_STOP)
        DeleteLater();
}

void Emitter::render(vexo::lib3d::hard::Hardware* hardware, vexo::lib3d::hard::RenderList& list)
{
    MP_Emitter* emitter = get_emitter();
    if (!emitter)
        return;
    // Sent again here so that movement since the last update shows in this drawing.
    update_transform();
    if (Renderer* renderer = list.get_renderer<Renderer>())
        renderer->begin_emitter(emitter, hardware, &list, vexo::Color(1.0f, 1.0f, 1.0f, get_global_opacity()));
}

bool Emitter::get_clip_children()
{
    return true;
}

void Emitter::accept(vexo::lib3d::node::NodeVisitor& visitor)
{
    visitor.visit(*this);
}

vexo::lib3d::node::Node* Emitter::clone() const
{
    return new Emitter(*this);
}

// Node's own properties win over Running. The const_cast is needed because a const lookup hands
// out a property that callers may change.
vexo::properties::AbstractDependencyProperty* Emitter::find_class_property(const vexo::Atom& name) const
{
    if (vexo::properties::AbstractDependencyProperty* base = Node::find_class_property(name))
        return base;
    if (name == RunningName())
        return &const_cast<Emitter*>(this)->Running;
    return nullptr;
}

bool Emitter::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    if (name == "Src")
        return vexo::converter::ParsePathString(value, m_source);
    if (name == "Emitter") {
        m_emitter_name = value;
        return true;
    }
    // The flags share one parse: the chain picks the member to write, and a name it does not know
    // falls through to Node.
    bool* flag = name == "StartOnLoad"      ? &m_start_on_load
                 : name == "DeleteOnFinish" ? &m_delete_on_finish
                 : name == "Loop"           ? &m_loop
                 : name == "LinkToParent"   ? &m_link_to_parent
                                            : nullptr;
    if (flag)
        return vexo::converter::ParseBool(value, *flag);
    return Node::OnAttribute(provider, name, value);
}

bool Emitter::OnEndNode(vexo::xml::Provider& provider)
{
    // Loading waits for the end of the element because attributes may come in any order, and load
    // needs the source, the name, the start flag and, for placing, LinkToParent together.
    load(m_source, m_emitter_name, m_start_on_load);
    if (m_emitter)
        Magic_SetLoopMode(m_emitter, m_loop ? 1 : 0);
    return Node::OnEndNode(provider);
}

void Emitter::save_attributes(vexo::xml::Writer& writer)
{
    // Empty texts and false flags are removed rather than skipped, so a value left in the writer's
    // element cannot survive a change back to the default.
    auto text = [&writer](const char* name, const std::string& value) {
        if (value.empty())
            writer.RemoveAttribute(name);
        else
            writer.SetAttribute(name, value);
    };
    auto flag = [&writer](const char* name, bool value) {
        if (value)
            writer.SetAttribute(name, vexo::converter::ToString(true));
        else
            writer.RemoveAttribute(name);
    };
    text("Src", m_source.str());
    text("Emitter", m_emitter_name);
    flag("StartOnLoad", m_start_on_load);
    flag("DeleteOnFinish", m_delete_on_finish);
    flag("Loop", m_loop);
    flag("LinkToParent", m_link_to_parent);
    Node::save_attributes(writer);
}

} // namespace mp::node
