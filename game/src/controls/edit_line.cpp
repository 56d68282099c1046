// The text entry control: text, masking, placeholder state, loading.
#include "game/src/controls/edit_line.h"

#include "game/src/controls/button.h"
#include "game/src/controls/control_loader.h"
#include "game/src/properties.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/text.h"

namespace game::controls {

namespace {

// Code points beyond the BMP take two UTF-16 units.
std::size_t Utf16Length(const std::wstring& text)
{
    // For example "a" followed by U+1F600 counts 1 + 2 = 3.
    std::size_t length = 0;
    for (wchar_t c : text)
        length += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    return length;
}

} // namespace

bool EditLineLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    // Other attributes go to the common loader, which is given the same roots so that it searches
    // the same scenes.
    if (name != "TextNode")
        return m_control->GetBaseLoader(m_roots)->OnAttribute(provider, name, value);
    vexo::lib3d::node::Node* found = FindInRoots(m_roots, value);
    // The attribute is accepted and the text node set earlier, if any, stays.
    if (!found)
        return true;
    auto* textNode = dynamic_cast<vexo::lib3d::node::Text*>(found);
    VEXO_ASSERT(textNode);
    m_control->GetPrivates().SetTextNode(textNode);
    return true;
}

bool EditLineLoader::OnNode(vexo::xml::Provider&, const std::string&)
{
    return false;
}

// Runs while EditLine is still being constructed: its Control base is ready, but GetPrivates is
// not yet usable, so only base members may be reached from here. Each signal is tied to the
// control event of its name, and AddEvent makes the entries without which Raise does nothing.
EditLinePrivates::EditLinePrivates(EditLine& control) : m_control(&control)
{
    Click.Connect([this] { m_control->RaiseEvent("Click"); });
    EditStart.Connect([this] { m_control->RaiseEvent("EditStart"); });
    EditingBegin.Connect([this] { m_control->RaiseEvent("EditingBegin"); });
    EditingFinished.Connect([this] { m_control->RaiseEvent("EditingFinished"); });
    PlaceholderShow.Connect([this] { m_control->RaiseEvent("PlaceholderShow"); });
    PlaceholderHide.Connect([this] { m_control->RaiseEvent("PlaceholderHide"); });
    for (const char* event :
         {"Click", "EditStart", "EditingBegin", "EditingFinished", "PlaceholderShow", "PlaceholderHide"})
        m_control->AddEvent(event);
    // Editing hides the placeholder whatever the text is. If the text is still empty afterwards,
    // the cleared flag makes the next SetText with an empty text emit PlaceholderShow again.
    EditingBegin.Connect([this] {
        PlaceholderHide.Emit();
        m_placeholderShown = false;
    });
    if (!m_control->IsNodeDestroyed())
        UpdatePlaceholder();
}

EditLinePrivates::~EditLinePrivates() = default;

void EditLinePrivates::OnTouchEnd(input::TouchEvent* event)
{
    Click.Emit(m_control, event);
}

vexo::xml::ObjectANSI* EditLinePrivates::GetLoader(SceneRoots roots)
{
    return PrepareLoader(m_loader, *m_control, std::move(roots));
}

void EditLinePrivates::SetTextNode(vexo::lib3d::node::Text* node)
{
    m_textNode = node;
}

vexo::lib3d::node::Text* EditLinePrivates::GetTextNode() const
{
    // The static_cast holds because SetTextNode, which takes only Text nodes, is what fills the
    // pointer.
    return static_cast<vexo::lib3d::node::Text*>(m_textNode.get());
}

void EditLinePrivates::SetText(const std::wstring& text)
{
    // Stored before the node check, so GetText still answers with the new text after the node is
    // gone.
    m_text = text;
    if (m_control->IsNodeDestroyed())
        return;
    if (vexo::lib3d::node::Text* node = GetTextNode()) {
        // The mask affects only what is shown; m_text keeps the real text.
        if (m_control->IsPassword())
            node->set_text(std::wstring(Utf16Length(m_text), L'*'), false);
        else
            node->set_text(m_text, false);
    }
    UpdatePlaceholder();
}

void EditLinePrivates::UpdatePlaceholder()
{
    // Signals go out only on a change: replacing "a" by "b" emits nothing, replacing it by an
    // empty text emits PlaceholderShow. The flag changes after the signal, so a listener asking
    // IsPlaceholderShown still reads the old state.
    if (!m_text.empty() && m_placeholderShown) {
        PlaceholderHide.Emit();
        m_placeholderShown = false;
    } else if (m_text.empty() && !m_placeholderShown) {
        PlaceholderShow.Emit();
        m_placeholderShown = true;
    }
}

EditLine::EditLine(const vexo::Atom& name, vexo::lib3d::node::Node* node)
    : Control(name, node), m_privates(std::make_unique<EditLinePrivatesWin32>(*this))
{
    // The handler captures this and reaches m_privates, so the connection must not outlive either.
    m_destroyedConnection = GetNodeDestroyedSignal().Connect([this] { Deactivate(); });
}

EditLine::~EditLine()
{
    // Disconnected first: a node destroyed after the reset would otherwise call Deactivate on a
    // null m_privates. The reset then destroys the editor while the control it points to still
    // exists.
    m_destroyedConnection.Disconnect();
    m_privates.reset();
}

vexo::xml::ObjectANSI* EditLine::GetLoader(SceneRoots roots)
{
    return m_privates->GetLoader(std::move(roots));
}

void EditLine::Accept(ControlVisitor& visitor)
{
    visitor.Visit(*this);
}

void EditLine::Deactivate()
{
    m_privates->EndEditing();
}

void EditLine::OnEnabledChanged()
{
    // Only disabling acts; enabling the control again does not reopen the editor.
    if (!IsEnabled())
        Deactivate();
}

void EditLine::TouchBegin(input::TouchEvent&) {}

void EditLine::TouchMove(input::TouchEvent&) {}

void EditLine::TouchEnd(input::TouchEvent& event)
{
    m_privates->OnTouchEnd(&event);
}

void EditLine::TouchCancel(int) {}

void EditLine::SetText(const std::wstring& text)
{
    m_privates->SetText(text);
}

std::wstring EditLine::GetText() const
{
    return m_privates->GetText();
}

bool EditLine::IsPassword()
{
    // Read from the properties on each call, so a changed "Password" shows at the next SetText;
    // the text already on screen stays as it is.
    return GetProperties().GetBool(vexo::Atom("Password"), false);
}

} // namespace game::controls
