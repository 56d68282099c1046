#pragma once
// The one-line text field: a control whose text is shown in a text node
// (masked with one "*" per UTF-16 unit when its property "Password" reads
// true) and edited in a modal dialog that opens when a touch on it ends.
//
//   <EditLine Name="Nick" Node="NickField" TextNode="NickText">
//     <Properties><Property Name="MaxLength" Value="12"/></Properties>
//   </EditLine>
//
// Control events (each broadcast under its own name on the node): "Click"
// (a touch ended), "EditStart", "EditingBegin", "EditingFinished",
// "PlaceholderShow" (the text became empty), "PlaceholderHide" (it stopped
// being empty, or editing began). EditingFinished also carries the text as
// UTF-8 to game code. "TextNode" naming a node that is not a text node fails
// the assertion "textNode"; naming none that exists is no error. Child
// elements other than "Properties" fail the load.
//
// Texts are wide strings of code points; lengths that Windows counts (the
// mask, MaxLength) are counted in UTF-16 units.
#include <memory>
#include <string>
#include <vector>

#include "game/src/controls/control.h"
#include "vexo/wow_ptr.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::node {
class Text;
}

namespace game::controls {

class EditLine;

class EditLineLoader : public vexo::xml::ObjectANSI {
public:
    explicit EditLineLoader(EditLine& control) : m_control(&control) {}

    void SetRoots(SceneRoots roots) { m_roots = std::move(roots); }

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    EditLine* m_control;
    SceneRoots m_roots;
};

// The platform-neutral part of the editor.
class EditLinePrivates {
public:
    explicit EditLinePrivates(EditLine& control);
    EditLinePrivates(const EditLinePrivates&) = delete;
    EditLinePrivates& operator=(const EditLinePrivates&) = delete;
    virtual ~EditLinePrivates();

    // Emits Click.
    virtual void OnTouchEnd(input::TouchEvent* event);
    virtual void BeginEditing() = 0;
    virtual void EndEditing() = 0;
    // Made on the first call; the roots replace those it keeps.
    virtual vexo::xml::ObjectANSI* GetLoader(SceneRoots roots);
    virtual void SetTextNode(vexo::lib3d::node::Text* node);
    // Stores the text, shows it (masked for passwords) and brings the
    // placeholder state in line, while the control's node lives.
    virtual void SetText(const std::wstring& text);
    virtual std::wstring GetText() const { return m_text; }

    EditLine& GetControl() const { return *m_control; }
    vexo::lib3d::node::Text* GetTextNode() const;
    bool IsPlaceholderShown() const { return m_placeholderShown; }

    yacsi::Signal<Control*, input::TouchEvent*> Click;
    yacsi::Signal<> EditStart;
    yacsi::Signal<> EditingBegin;
    yacsi::Signal<std::string> EditingFinished;
    yacsi::Signal<> PlaceholderShow;
    yacsi::Signal<> PlaceholderHide;

protected:
    void UpdatePlaceholder();

    EditLine* m_control;
    vexo::WowPtr<vexo::lib3d::node::Node> m_textNode;
    std::unique_ptr<EditLineLoader> m_loader;
    std::wstring m_text;
    bool m_placeholderShown = true;
};

// Editing in a modal dialog "Input Dialog": an edit field with the text,
// "Ok" (id 1, also Enter) and "Cancel" (id 2, also Escape and the close
// button). Ok sets the field's text and reports it; Cancel reports the
// unchanged text. No frame is updated or drawn while the dialog is open.
class EditLinePrivatesWin32 : public EditLinePrivates {
public:
    explicit EditLinePrivatesWin32(EditLine& control);
    ~EditLinePrivatesWin32() override;

    void BeginEditing() override;
    void EndEditing() override {}
};

// The dialog's in-memory extended template: three items (Ok, Cancel, the
// edit field 200 with the text); the field masks what is typed when
// `password` is set.
std::vector<std::uint16_t> BuildEditDialogTemplate(const std::wstring& text, bool password);

class EditLine : public Control {
public:
    EditLine(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~EditLine() override;

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    // Ends editing.
    void Deactivate() override;
    void OnEnabledChanged() override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    // Click, then the editor.
    void TouchEnd(input::TouchEvent& event) override;
    void TouchCancel(int touchId) override;

    void SetText(const std::wstring& text);
    std::wstring GetText() const;
    // The "Password" property read as a boolean (default false).
    bool IsPassword();

    EditLinePrivates& GetPrivates() { return *m_privates; }
    void RaiseEvent(const std::string& name) { m_events.Raise(name); }
    // The common attributes' loader.
    vexo::xml::ObjectANSI* GetBaseLoader(SceneRoots roots) { return Control::GetLoader(std::move(roots)); }

private:
    std::unique_ptr<EditLinePrivates> m_privates;
    yacsi::ScopedConnection m_destroyedConnection;
};

} // namespace game::controls
