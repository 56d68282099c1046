// Start-up video settings: the video-settings file, "starter.ini", the
// settings dialog and the application's choice of hardware.
#include "vexo/lib3d/video_settings.h"

#include <exception>
#include <memory>

#include "platform/d3d9/d3d9.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/application.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/shader.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/provider.h"
#include "vexo/xml/stream.h"

namespace vexo::lib3d {

namespace {

// The column that holds the window mode, and the columns of the size.
constexpr const char* kFullscreenColumn = "Fullscreen";
constexpr const char* kWidthColumn = "ResolutionX";
constexpr const char* kHeightColumn = "ResolutionY";

// The dialog's state while it runs: the hardware chosen in it, the column
// names of the shown rows, row 1 first, and the window's client size in
// window mode (0 x 0: not known).
struct DialogState {
    HWND dialog = nullptr;
    hard::Hardware* chosen = nullptr;
    std::vector<std::string> shown;
    int windowWidth = 0;
    int windowHeight = 0;
};
DialogState g_dialog;

const std::vector<hard::Hardware*>& Hardwares()
{
    return hard::Manager::get_hardwares();
}

// Reads the resource into the root loader; a missing resource, a refusal
// or a document the XML reader gives up on are all "not read".
bool ParseQuietly(std::unique_ptr<resource::Resource> resource, xml::Object& target, const char* rootName)
{
    if (!resource)
        return false;
    xml::Root root(target, rootName);
    xml::StreamResource stream(std::move(resource));
    try {
        return stream.Parse(root);
    } catch (const Gluck&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

// Stores every attribute of one "dictionary", "filter" or "hide" element.
class DicLoader : public xml::ObjectANSI {
public:
    explicit DicLoader(StarterXML::Dic& target) : m_target(target) {}
    bool OnAttribute(xml::Provider&, const std::string& name, const std::string& value) override
    {
        m_target[name] = value;
        return true;
    }

private:
    StarterXML::Dic& m_target;
};

// The index of the exact text among the texts, or -1.
int IndexOf(const std::vector<std::string>& texts, const std::string& text)
{
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return static_cast<int>(i);
    return -1;
}

// What a row's list shows for the choices of its column: the choices
// themselves, except that in window mode, whose table row holds the size
// 0 x 0 (the window keeps its own), the size rows show the size the window
// takes. The entries stay in the order of the choices.
std::vector<std::string> ShownChoices(const std::string& name, std::vector<std::string> choices)
{
    const bool width = name == kWidthColumn;
    if ((!width && name != kHeightColumn) || !g_dialog.chosen ||
        g_dialog.chosen->get_attribute(kFullscreenColumn) != hard::kWindowMode)
        return choices;
    const int size = width ? g_dialog.windowWidth : g_dialog.windowHeight;
    if (size <= 0)
        return choices;
    for (std::string& choice : choices)
        if (choice == "0")
            choice = std::to_string(size);
    return choices;
}

// Refills the row's list from the chosen hardware and selects the entry of
// the selected table row (none when it is not among them).
void RefillRow(int row)
{
    HWND list = GetDlgItem(g_dialog.dialog, kFirstRowListId + row);
    const std::string& name = g_dialog.shown[static_cast<std::size_t>(row)];
    const std::vector<std::string> choices = g_dialog.chosen->get_attribute_choices(name);
    fill_choice_list(list, ShownChoices(name, choices));
    SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(IndexOf(choices, g_dialog.chosen->get_attribute(name))), 0);
}

} // namespace

platform::win32::DialogResource VideoSettingsDialog()
{
    using platform::win32::DialogItem;
    using platform::win32::DialogItemKind;
    platform::win32::DialogResource r;
    r.title = "Video settings";
    // Wide enough for an adapter's whole name: the number, "DirectX8 on "
    // and a renderer's description of up to some 60 characters.
    constexpr int kListWidth = 280;
    constexpr int kListLeft = 82;
    constexpr int kRight = kListLeft + kListWidth;
    r.width = kRight + 8;
    r.height = 146;
    // Labels left, lists right; the attribute rows start hidden and are
    // shown as the chosen hardware's columns need them.
    r.items.push_back({DialogItemKind::Label, kAdapterLabelId, 8, 10, 70, 8, "Adapter"});
    r.items.push_back({DialogItemKind::DropDownList, kAdapterListId, kListLeft, 8, kListWidth, 80, ""});
    for (int row = 0; row < kSettingRows; ++row) {
        const int y = 24 + row * 16;
        r.items.push_back({DialogItemKind::Label, kFirstRowLabelId + row, 8, y + 2, 70, 8, "", 0});
        r.items.push_back({DialogItemKind::DropDownList, kFirstRowListId + row, kListLeft, y, kListWidth, 80, "", 0});
    }
    r.items.push_back({DialogItemKind::DefaultPushButton, IDOK, kRight - 104, 124, 50, 14, "OK"});
    r.items.push_back({DialogItemKind::PushButton, IDCANCEL, kRight - 50, 124, 50, 14, "Cancel"});
    return r;
}

namespace selector {

bool Loader::OnAttribute(xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Adapter") {
        const auto& hardwares = Hardwares();
        auto found = hard::find_hardware_by_name(hardwares.begin(), hardwares.end(), value);
        if (found == hardwares.end())
            return false;
        chosen = *found;
        return true;
    }
    if (!chosen || !chosen->set_attribute(name, value))
        return false;
    if (name == kFullscreenColumn)
        fullscreen = value;
    return true;
}

hard::Hardware* LoadVideoSettings(const filesystem::String& path, std::string* fullscreen)
{
    if (fullscreen)
        fullscreen->clear();
    if (path.empty())
        return nullptr;
    // The user's own file, at its path: not a resource name for the
    // application's layout to look up in its package or below its folders.
    resource::ProviderFile files;
    Loader loader;
    if (!ParseQuietly(files.Open(path), loader, "VideoSettings"))
        return nullptr;
    if (fullscreen)
        *fullscreen = loader.fullscreen;
    return loader.chosen;
}

hard::Hardware* start_first_hardware(HWND window)
{
    const std::vector<hard::Hardware*> hardwares = Hardwares();
    for (hard::Hardware* hardware : hardwares)
        if (hardware->start(window))
            return hardware;
    return nullptr;
}

} // namespace selector

StarterXML& StarterXML::instance()
{
    static StarterXML starter;
    return starter;
}

void StarterXML::clear()
{
    dictionary.clear();
    filter.clear();
    hide.clear();
}

bool StarterXML::read(const filesystem::String& name)
{
    clear();
    return ParseQuietly(resource::Manager::CreateResource(name), *this, "Starter");
}

bool StarterXML::OnNode(xml::Provider& provider, const std::string& name)
{
    Dic* target = name == "dictionary" ? &dictionary : name == "filter" ? &filter : name == "hide" ? &hide : nullptr;
    if (!target)
        return false;
    DicLoader loader(*target);
    return provider.ParseObject(loader);
}

std::vector<std::string> split_text(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string translate_dialog_text(const std::string& key)
{
    const StarterXML::Dic& dictionary = StarterXML::instance().dictionary;
    auto it = dictionary.find(key);
    return it == dictionary.end() ? key : it->second;
}

void fill_choice_list(HWND list, const std::vector<std::string>& texts)
{
    SendMessageA(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& text : texts)
        SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    EnableWindow(list, texts.size() > 1 ? TRUE : FALSE);
}

void Application::window_mode_size(int& width, int& height)
{
    RECT client{};
    GetClientRect(GetWindowCreator().GetHandle(), &client);
    width = client.right - client.left;
    height = client.bottom - client.top;
}

void Application::select_video_settings()
{
    HWND window = GetWindowCreator().GetHandle();
    const std::string& commandLine = GetParameters().commandLine;
    m_chosen_fullscreen.reset();
    if (commandLine.find("-nofullscreen") != std::string::npos) {
        for (hard::Hardware* hardware : Hardwares())
            hardware->set_attribute(kFullscreenColumn, hard::kWindowMode);
        m_chosen_fullscreen = false;
    }

    // No file where the machine names no folder for the user's data.
    const filesystem::String path =
        filesystem::GetMacroTable().Get("%local_appdata%").empty()
            ? filesystem::String()
            : filesystem::String("%local_appdata%/" + GetParameters().caption + "/videosettings.ini");
    // A mode that a file it accepts names is a choice too.
    std::string fileFullscreen;
    hard::Hardware* chosen = selector::LoadVideoSettings(path, &fileFullscreen);
    if (!fileFullscreen.empty())
        m_chosen_fullscreen = fileFullscreen != hard::kWindowMode;
    m_hardware = chosen;
    g_dialog.chosen = chosen;

    if (commandLine == "settings") {
        StarterXML& starter = StarterXML::instance();
        starter.read(filesystem::String("starter.ini"));
        if (!Hardwares().empty()) {
            hard::Hardware* first = Hardwares().front();
            for (const auto& [name, values] : starter.filter)
                first->filter_attribute_rows(name, split_text(values, '|'));
            for (const auto& [name, values] : starter.hide)
                first->filter_attribute_rows(name, split_text(values, '|'));
        }
        // The dialog opens on the mode the game would start in: the one
        // chosen so far, else the one the program remembers.
        if (const std::optional<bool> remembered = remembered_fullscreen(); remembered && !m_chosen_fullscreen)
            for (hard::Hardware* hardware : Hardwares())
                hardware->set_attribute(kFullscreenColumn, *remembered ? hard::kFullscreenYes : hard::kWindowMode);
        window_mode_size(g_dialog.windowWidth, g_dialog.windowHeight);
        const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kVideoSettingsDialogId),
                                               window, &Application::starter_dialog_proc, 0);
        g_dialog.dialog = nullptr;
        if (result == IDOK) {
            chosen = g_dialog.chosen;
            if (chosen && !chosen->get_attribute(kFullscreenColumn).empty())
                m_chosen_fullscreen = chosen->get_attribute(kFullscreenColumn) != hard::kWindowMode;
        } else {
            chosen = selector::LoadVideoSettings(path, &fileFullscreen);
        }
    }

    if (chosen && chosen->start(window))
        m_hardware = chosen;
    else
        m_hardware = selector::start_first_hardware(window);
    // Nothing could be drawn: better to say so at once (and why) than to run
    // a loop that draws through no hardware.
    if (!m_hardware) {
        const std::string reason = Direct3DFailureText();
        throw Gluck("vexo::lib3d::Application::select_video_settings",
                    "No rendering hardware could be started" + (reason.empty() ? std::string() : ": " + reason));
    }
}

INT_PTR Application::starter_dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_dialog.dialog = dialog;
        g_dialog.shown.clear();
        SetWindowTextA(dialog, translate_dialog_text("DialogCaption").c_str());
        SetDlgItemTextA(dialog, IDOK, translate_dialog_text("btnOK").c_str());
        SetDlgItemTextA(dialog, IDCANCEL, translate_dialog_text("btnCancel").c_str());
        {
            std::vector<std::string> names;
            for (hard::Hardware* hardware : Hardwares())
                names.push_back(hardware->get_name());
            HWND adapters = GetDlgItem(dialog, kAdapterListId);
            fill_choice_list(adapters, names);
            SendMessageA(adapters, CB_SETCURSEL, 0, 0);
            on_setting_changed(adapters);
        }
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE;
        }
        if (HIWORD(wParam) == CBN_SELCHANGE)
            on_setting_changed(reinterpret_cast<HWND>(lParam));
        return FALSE;
    }
    default:
        return FALSE;
    }
}

void Application::build_setting_rows(const std::vector<std::string>& names)
{
    HWND dialog = g_dialog.dialog;
    g_dialog.shown.clear();
    SetDlgItemTextA(dialog, kAdapterLabelId, translate_dialog_text("Adapter").c_str());
    const StarterXML::Dic& hide = StarterXML::instance().hide;
    int row = 0;
    for (const std::string& name : names) {
        auto hidden = hide.find(name);
        if (hidden != hide.end() && hidden->second != name)
            continue;
        if (row == kSettingRows)
            break; // the dialog has no seventh row
        ShowWindow(GetDlgItem(dialog, kFirstRowLabelId + row), SW_SHOW);
        ShowWindow(GetDlgItem(dialog, kFirstRowListId + row), SW_SHOW);
        SetDlgItemTextA(dialog, kFirstRowLabelId + row, translate_dialog_text(name).c_str());
        g_dialog.shown.push_back(name);
        ++row;
    }
    for (; row < kSettingRows; ++row) {
        ShowWindow(GetDlgItem(dialog, kFirstRowLabelId + row), SW_HIDE);
        ShowWindow(GetDlgItem(dialog, kFirstRowListId + row), SW_HIDE);
    }
}

void Application::on_setting_changed(HWND control)
{
    if (!control || !g_dialog.dialog)
        return;
    const int id = GetDlgCtrlID(control);
    const LRESULT selected = SendMessageA(control, CB_GETCURSEL, 0, 0);
    if (id == kAdapterListId) {
        const auto& hardwares = Hardwares();
        if (selected == CB_ERR || selected < 0 || static_cast<std::size_t>(selected) >= hardwares.size())
            return;
        g_dialog.chosen = hardwares[static_cast<std::size_t>(selected)];
        build_setting_rows(g_dialog.chosen->get_attribute_names());
        if (g_dialog.shown.empty())
            return;
        for (std::size_t row = 0; row < g_dialog.shown.size(); ++row)
            fill_choice_list(GetDlgItem(g_dialog.dialog, kFirstRowListId + static_cast<int>(row)),
                             ShownChoices(g_dialog.shown[row], g_dialog.chosen->get_attribute_choices(g_dialog.shown[row])));
        HWND first = GetDlgItem(g_dialog.dialog, kFirstRowListId);
        const std::vector<std::string> choices = g_dialog.chosen->get_attribute_choices(g_dialog.shown[0]);
        SendMessageA(first, CB_SETCURSEL,
                     static_cast<WPARAM>(IndexOf(choices, g_dialog.chosen->get_attribute(g_dialog.shown[0]))), 0);
        on_setting_changed(first);
        return;
    }
    const int row = id - kFirstRowListId;
    if (row < 0 || row >= kSettingRows || static_cast<std::size_t>(row) >= g_dialog.shown.size() || !g_dialog.chosen)
        return;
    const std::string& name = g_dialog.shown[static_cast<std::size_t>(row)];
    const std::vector<std::string> choices = g_dialog.chosen->get_attribute_choices(name);
    if (selected == CB_ERR || selected < 0 || static_cast<std::size_t>(selected) >= choices.size())
        return;
    g_dialog.chosen->set_attribute(name, choices[static_cast<std::size_t>(selected)]);
    if (static_cast<std::size_t>(row) + 1 >= g_dialog.shown.size())
        return;
    RefillRow(row + 1);
    on_setting_changed(GetDlgItem(g_dialog.dialog, kFirstRowListId + row + 1));
}

} // namespace vexo::lib3d
