// The control base and the loader of the common control attributes.
#include "game/src/controls/control_base.h"

#include "game/src/controls/control.h"
#include "game/src/properties.h"
#include "vexo/converter.h"

namespace game::controls {

// Keeps the state common to controls in a private struct and fills it from XML. The getters read
// that struct directly, while SetEnabled also notifies derived classes through OnEnabledChanged.
// GetLoader hands out a DefaultControlLoader, which writes attributes straight into the same
// struct, so values read from XML bypass the setters. Child elements go through OnNode, where
// InputSharingLoader parses into a temporary and events go to the table of a node-bound control.
struct ControlBase::Privates {
    explicit Privates(const vexo::Atom& n) : name(n) {}

    vexo::Atom name;
    int modalLevel = 0;
    bool enabled = true;
    Properties properties;
    input::InputSharing inputSharing = input::INPUT_SHARE_CONTINUE;
    input::MultitouchMode multitouchMode = input::MULTITOUCH_SHARE;
    // Null until the first GetLoader call. It points back at the control that owns it, so the two
    // end together.
    std::unique_ptr<DefaultControlLoader> loader;
};

ControlBase::ControlBase(const vexo::Atom& name) : m_privates(std::make_unique<Privates>(name)) {}

// Defined here because destroying the unique_ptr needs Privates to be a complete type.
ControlBase::~ControlBase() = default;

const vexo::Atom& ControlBase::GetName() const
{
    return m_privates->name;
}

int ControlBase::GetModalLevel() const
{
    return m_privates->modalLevel;
}

bool ControlBase::IsEnabled() const
{
    return m_privates->enabled;
}

Properties& ControlBase::GetProperties()
{
    return m_privates->properties;
}

void ControlBase::SetProperties(const Properties& properties)
{
    m_privates->properties = properties;
}

input::InputSharing ControlBase::GetInputSharing() const
{
    return m_privates->inputSharing;
}

input::MultitouchMode ControlBase::GetMultitouchMode() const
{
    return m_privates->multitouchMode;
}

void ControlBase::SetEnabled(bool enabled)
{
    if (m_privates->enabled == enabled)
        return;
    m_privates->enabled = enabled;
    // The new value is stored first, so an override that calls IsEnabled sees it.
    OnEnabledChanged();
}

vexo::xml::ObjectANSI* ControlBase::GetLoader(SceneRoots)
{
    if (!m_privates->loader)
        m_privates->loader = std::make_unique<DefaultControlLoader>(*this);
    return m_privates->loader.get();
}

void ControlBase::Deactivate() {}

void ControlBase::OnEnabledChanged() {}

bool DefaultControlLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    ControlBase::Privates& p = *m_control->m_privates;
    if (name == "MultitouchMode")
        return input::FindWord(input::kMultitouchWords, value, p.multitouchMode);
    if (name == "InputSharing")
        return input::FindWord(input::kInputSharingWords, value, p.inputSharing);
    if (name == "Enabled")
        return vexo::converter::ParseBool(value, p.enabled);
    if (name == "ModalLevel")
        return vexo::converter::ParseInt(value, p.modalLevel);
    return false;
}

bool DefaultControlLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name == "InputSharing") {
        InputSharingLoader loader;
        // Starts from the current rule, so an element without Value leaves it as it was. A refused
        // element does not reach the store below.
        loader.value = m_control->GetInputSharing();
        if (!provider.ParseObject(loader))
            return false;
        m_control->m_privates->inputSharing = loader.value;
        return true;
    }
    if (name == "Events") {
        // Only controls bound to a node raise events.
        auto* control = dynamic_cast<Control*>(m_control);
        return control && provider.ParseObject(control->GetEvents());
    }
    return false;
}

bool InputSharingLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& text)
{
    // An attribute other than Value is refused before any word is looked up.
    return name == "Value" && input::FindWord(input::kInputSharingWords, text, value);
}

} // namespace game::controls
