// Default and aggregate control collections.
#include "game/src/controls/control_collection.h"

#include <algorithm>

#include "game/src/controls/check_button.h"
#include "game/src/controls/group.h"
#include "game/src/controls/slider.h"
#include "vexo/gluck.h"

namespace game::controls {

// Holds controls and groups in insertion order and answers lookups, walks and removals over them,
// for one collection or for several seen as one. The typed finds sit on the virtual FindControl,
// so they work the same for both kinds, and report a control of the wrong type to one process-wide
// observer. Removal deactivates the object while it is still listed and then hands it back. The
// aggregate walks its members in the order they were added, and sends additions to the last one.
ControlCollection::~ControlCollection() = default;

namespace {

ControlCollection::KindMismatchObserver& KindObserver()
{
    // A local static is built on first use, so the observer can be set or read at any point of
    // start-up. It is empty until SetKindMismatchObserver fills it, and an empty one silences the
    // reports.
    static ControlCollection::KindMismatchObserver observer;
    return observer;
}

template <class T>
std::shared_ptr<T> FindOfKind(ControlCollection& collection, const vexo::Atom& name, const char* kind)
{
    std::shared_ptr<Control> found = collection.FindControl(name);
    std::shared_ptr<T> cast = std::dynamic_pointer_cast<T>(found);
    // A missing name is not reported, a control of another kind is: asking for "Slider" under a
    // name held by a Button gives a non-null found and a null cast.
    if (found && !cast && KindObserver())
        KindObserver()(name, kind, found);
    return cast;
}

} // namespace

void ControlCollection::SetKindMismatchObserver(KindMismatchObserver observer)
{
    KindObserver() = std::move(observer);
}

std::shared_ptr<Button> ControlCollection::FindButton(const vexo::Atom& name)
{
    return FindOfKind<Button>(*this, name, "Button");
}

std::shared_ptr<CheckButton> ControlCollection::FindCheckButton(const vexo::Atom& name)
{
    return FindOfKind<CheckButton>(*this, name, "CheckButton");
}

std::shared_ptr<Slider> ControlCollection::FindSlider(const vexo::Atom& name)
{
    return FindOfKind<Slider>(*this, name, "Slider");
}

namespace {

template <class T, class Object>
std::shared_ptr<T> RemoveFirst(std::vector<std::shared_ptr<T>>& list, Object* object)
{
    // Identity, not name, picks the entry, so controls with equal names stay apart.
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& held) { return held.get() == object; });
    if (found == list.end())
        return {};
    // This copy keeps the object alive after the list lets go of it, even if Deactivate itself
    // drops it from the list.
    std::shared_ptr<T> removed = *found;
    removed->Deactivate();
    // Deactivate may have changed the list: erase by identity again.
    if (auto still = std::find(list.begin(), list.end(), removed); still != list.end())
        list.erase(still);
    return removed;
}

} // namespace

DefaultControlCollection::DefaultControlCollection() = default;
DefaultControlCollection::~DefaultControlCollection() = default;

std::shared_ptr<Group> DefaultControlCollection::FindGroup(const vexo::Atom& name)
{
    for (const auto& group : m_groups)
        if (group->GetName() == name)
            return group;
    return {};
}

std::shared_ptr<Control> DefaultControlCollection::FindControl(const vexo::Atom& name)
{
    // With duplicate names the control added first wins.
    for (const auto& control : m_controls)
        if (control->GetName() == name)
            return control;
    return {};
}

void DefaultControlCollection::ForEach(const Callback& callback)
{
    for (const auto& control : m_controls)
        callback(control);
    for (const auto& group : m_groups)
        group->GetControls().ForEach(callback);
}

void DefaultControlCollection::AddGroup(std::shared_ptr<Group> group)
{
    m_groups.push_back(std::move(group));
}

void DefaultControlCollection::AddControl(std::shared_ptr<Control> control)
{
    m_controls.push_back(std::move(control));
}

std::shared_ptr<Group> DefaultControlCollection::RemoveGroup(Group* group)
{
    return RemoveFirst(m_groups, group);
}

std::shared_ptr<Control> DefaultControlCollection::RemoveControl(Control* control)
{
    return RemoveFirst(m_controls, control);
}

void DefaultControlCollection::DeactivateAll()
{
    // ForEach also reaches the controls inside groups; the groups' own Deactivate is not called
    // here.
    ForEach([](const std::shared_ptr<Control>& control) { control->Deactivate(); });
}

void DefaultControlCollection::Merge(DefaultControlCollection& other)
{
    // Inserting a vector's own range into itself is undefined, and the clears below would empty
    // the list.
    if (&other == this)
        return;
    // The pointers are copied before the clears, so the objects stay owned throughout. Lists [a,
    // b] and [c] become [a, b, c] and an empty one.
    m_controls.insert(m_controls.end(), other.m_controls.begin(), other.m_controls.end());
    m_groups.insert(m_groups.end(), other.m_groups.begin(), other.m_groups.end());
    other.m_controls.clear();
    other.m_groups.clear();
}

AggregateControlCollection::AggregateControlCollection() = default;
AggregateControlCollection::~AggregateControlCollection() = default;

void AggregateControlCollection::AddCollection(ControlCollection* collection)
{
    m_collections.push_back(collection);
    primaryCollection = collection;
}

std::shared_ptr<Group> AggregateControlCollection::FindGroup(const vexo::Atom&)
{
    return {};
}

std::shared_ptr<Control> AggregateControlCollection::FindControl(const vexo::Atom& name)
{
    // The earliest member holding the name answers, whereas additions go to the latest.
    for (ControlCollection* collection : m_collections)
        if (auto found = collection->FindControl(name))
            return found;
    return {};
}

void AggregateControlCollection::ForEach(const Callback& callback)
{
    for (ControlCollection* collection : m_collections)
        collection->ForEach(callback);
}

void AggregateControlCollection::AddGroup(std::shared_ptr<Group> group)
{
    VEXO_ASSERT(primaryCollection);
    primaryCollection->AddGroup(std::move(group));
}

void AggregateControlCollection::AddControl(std::shared_ptr<Control> control)
{
    VEXO_ASSERT(primaryCollection);
    primaryCollection->AddControl(std::move(control));
}

std::shared_ptr<Group> AggregateControlCollection::RemoveGroup(Group* group)
{
    for (ControlCollection* collection : m_collections)
        if (auto removed = collection->RemoveGroup(group)) {
            removed->Deactivate();
            return removed;
        }
    return {};
}

std::shared_ptr<Control> AggregateControlCollection::RemoveControl(Control* control)
{
    for (ControlCollection* collection : m_collections)
        if (auto removed = collection->RemoveControl(control)) {
            // For a default member RemoveFirst has already called Deactivate, so overrides must
            // bear a second call.
            removed->Deactivate();
            return removed;
        }
    return {};
}

void AggregateControlCollection::DeactivateAll()
{
    ForEach([](const std::shared_ptr<Control>& control) { control->Deactivate(); });
}

} // namespace game::controls
