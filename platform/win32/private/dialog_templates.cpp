// Dialog templates: the program's registered resources, and in-memory
// templates (DLGTEMPLATEEX and DLGTEMPLATE) read into one description.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/win32/dialog_resources.h"
#include "platform/win32/private/dialog.h"
#include "unicode/utf8.h"

namespace platform::win32 {

namespace {

// Turns dialog descriptions from two sources into one DialogLayout. Resources the program
// registers are converted item by item and kept by id in a shared map, guarded by its lock and
// handed out as copies. Templates in memory are read front to back by a Reader, which holds just
// an offset, so each field must be consumed in its exact order and size or everything after it is
// misread. Both ways end in KindOf, which picks the control kind from the class name and style.
struct Registry {
    std::mutex lock;
    std::map<int, dialog::DialogLayout> templates;
};

// Built on the first call, which C++ runs once even when threads arrive together, and not
// destroyed at exit.
Registry& Resources()
{
    static Registry* registry = new Registry; // kept for the whole run, like the window records
    return *registry;
}

dialog::ItemLayout ItemOf(const DialogItem& item)
{
    dialog::ItemLayout layout;
    layout.id = item.id;
    layout.x = item.x;
    layout.y = item.y;
    layout.cx = item.width;
    layout.cy = item.height;
    layout.text = item.text;
    layout.style = item.style | WS_CHILD;
    // Each case adds the styles its kind needs to those the item already asks for.
    switch (item.kind) {
    case DialogItemKind::Label:
        layout.className = "static";
        break;
    case DialogItemKind::DropDownList:
        layout.className = "combobox";
        layout.style |= CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
        break;
    case DialogItemKind::CheckBox:
        layout.className = "button";
        layout.style |= BS_AUTOCHECKBOX | WS_TABSTOP;
        break;
    case DialogItemKind::PushButton:
        layout.className = "button";
        layout.style |= BS_PUSHBUTTON | WS_TABSTOP;
        break;
    case DialogItemKind::DefaultPushButton:
        layout.className = "button";
        layout.style |= BS_DEFPUSHBUTTON | WS_TABSTOP;
        break;
    case DialogItemKind::Edit:
        layout.className = "edit";
        layout.style |= ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
        layout.exStyle = WS_EX_CLIENTEDGE;
        break;
    }
    // Must follow the switch: KindOf needs both the class name and the button type bits set there,
    // and an empty name would give Kind::Other.
    layout.kind = dialog::KindOf(layout.className, layout.style);
    return layout;
}

} // namespace

void RegisterDialogResource(int id, const DialogResource& resource)
{
    dialog::DialogLayout layout;
    layout.style = resource.style;
    layout.cx = resource.width;
    layout.cy = resource.height;
    layout.title = resource.title;
    layout.pointSize = resource.pointSize;
    for (const DialogItem& item : resource.items)
        layout.items.push_back(ItemOf(item));
    // The layout is finished before the lock is taken, so the lock covers just the map.
    // Registering an id again replaces its earlier layout.
    auto& registry = Resources();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.templates[id] = std::move(layout);
}

bool UnregisterDialogResource(int id)
{
    auto& registry = Resources();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.templates.erase(id) != 0;
}

} // namespace platform::win32

namespace platform::win32::dialog {

// Copies the layout out under the lock, so the caller's stays valid if the id is replaced or
// unregistered later. On false the caller's layout is untouched.
bool FindRegistered(int id, DialogLayout& layout)
{
    auto& registry = Resources();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.templates.find(id);
    if (it == registry.templates.end())
        return false;
    layout = it->second;
    return true;
}

// Names are compared exactly and in lower case, which is why ClassName lowers what it reads.
Kind KindOf(const std::string& className, DWORD style)
{
    if (className == "static")
        return Kind::Static;
    if (className == "edit")
        return Kind::Edit;
    if (className == "combobox")
        return Kind::ComboBox;
    if (className == "button") {
        // The button type is a number in the low bits, not a set of flags, so it is masked and
        // compared whole.
        switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        case BS_DEFPUSHBUTTON:
            return Kind::Button;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
            return Kind::CheckBox;
        default:
            return Kind::Other; // radio buttons, group boxes: not drawn
        }
    }
    return Kind::Other;
}

namespace {

// Reads a template word by word. The template has no stated size: like
// Windows, we trust the program's own memory, but bound every string.
class Reader {
public:
    explicit Reader(const void* memory) : base_(static_cast<const unsigned char*>(memory)) {}

    WORD Word()
    {
        WORD value;
        // Copied bytewise, because the offset need not suit the alignment of a WORD pointer.
        std::memcpy(&value, base_ + at_, sizeof value);
        at_ += sizeof value;
        return value;
    }
    DWORD Dword()
    {
        // The low word is read in its own statement: two calls in one expression could run in
        // either order and swap the halves.
        const DWORD low = Word();
        return low | (static_cast<DWORD>(Word()) << 16);
    }
    // Positions and sizes are signed, so 0xFFFF reads as -1.
    int Short() { return static_cast<std::int16_t>(Word()); }
    void Skip(std::size_t bytes) { at_ += bytes; }
    // Rounds the offset from the template's start, not the address: 18 becomes 20, and 20 stays.
    void AlignDword() { at_ = (at_ + 3) & ~std::size_t(3); }

    // A zero-terminated UTF-16 string.
    std::string String()
    {
        std::u32string text;
        // Counts characters, so a surrogate pair counts once. At the limit reading stops where it
        // is, without looking for the terminator.
        for (int n = 0; n < kMaxString; ++n) {
            const WORD unit = Word();
            if (unit == 0)
                break;
            char32_t c = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const WORD low = Word();
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    // Joins a pair into one code point: 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600.
                    c = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
                } else {
                    // The unit read ahead may be the terminator, so it has to be given back or the
                    // string would run on into the next field.
                    c = 0xFFFD;
                    at_ -= sizeof low; // a lone high surrogate: the next unit stands alone
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                c = 0xFFFD;
            }
            text += c;
        }
        return unicode::CodePointsToUtf8(text);
    }

    // A string, or an ordinal (0xFFFF and a word), or nothing (a zero word).
    std::string StringOrOrdinal(int* ordinal)
    {
        *ordinal = 0;
        // Peeks without moving on, so that String still finds the first character, or the zero
        // word that stands for nothing.
        WORD first;
        std::memcpy(&first, base_ + at_, sizeof first);
        if (first == 0xFFFF) {
            Word();
            *ordinal = Word();
            return std::string();
        }
        return String();
    }

private:
    static constexpr int kMaxString = 0x10000;
    const unsigned char* base_;
    std::size_t at_ = 0;
};

std::string ClassName(Reader& reader)
{
    int ordinal;
    std::string name = reader.StringOrOrdinal(&ordinal);
    // These are the predefined numbers for the standard window classes. An ordinal of 0 means a
    // name was given; an unknown one leaves the name empty, which KindOf answers with Kind::Other.
    switch (ordinal) {
    case 0x0080:
        return "button";
    case 0x0081:
        return "edit";
    case 0x0082:
        return "static";
    case 0x0083:
        return "listbox";
    case 0x0084:
        return "scrollbar";
    case 0x0085:
        return "combobox";
    default:
        break;
    }
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // a UTF-8 name can be.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return name;
}

} // namespace

DialogLayout ParseTemplate(const void* memory)
{
    Reader reader(memory);
    DialogLayout layout;
    // Read beside the Reader, which stays at offset 0, because a classic template has its style in
    // these same bytes.
    WORD words[2];
    std::memcpy(words, memory, sizeof words);
    const bool extended = words[0] == 1 && words[1] == 0xFFFF;
    int count;
    if (extended) {
        reader.Skip(4 + 4); // version, signature, help id
        layout.exStyle = reader.Dword();
        layout.style = reader.Dword();
    } else {
        // The two formats hold the style and extended style in opposite order, here and in each
        // item.
        layout.style = reader.Dword();
        layout.exStyle = reader.Dword();
    }
    count = reader.Word();
    layout.x = reader.Short();
    layout.y = reader.Short();
    layout.cx = reader.Short();
    layout.cy = reader.Short();
    int ordinal;
    // The results are dropped, but both fields vary in length and must be read to reach the title.
    reader.StringOrOrdinal(&ordinal); // menu: dialogs here have none
    reader.StringOrOrdinal(&ordinal); // window class: always the dialog class
    layout.title = reader.String();
    // The font fields exist only with this style bit; reading them without it would eat the start
    // of the first item.
    if (layout.style & DS_SETFONT) {
        layout.pointSize = std::clamp<int>(reader.Word(), 1, 72);
        if (extended)
            reader.Skip(2 + 1 + 1); // weight, italic, character set
        reader.String();            // the typeface: ours draws every dialog
    }
    for (int i = 0; i < count; ++i) {
        // Each item starts on a four-byte boundary, while the strings and creation data before it
        // can end on any offset.
        reader.AlignDword();
        ItemLayout item;
        if (extended) {
            reader.Skip(4); // help id
            item.exStyle = reader.Dword();
            item.style = reader.Dword();
        } else {
            item.style = reader.Dword();
            item.exStyle = reader.Dword();
        }
        item.x = reader.Short();
        item.y = reader.Short();
        item.cx = reader.Short();
        item.cy = reader.Short();
        // The id takes four bytes in an extended item and two in a classic one.
        item.id = extended ? static_cast<int>(reader.Dword()) : reader.Word();
        item.className = ClassName(reader);
        item.text = reader.StringOrOrdinal(&ordinal); // an ordinal names an icon: no text
        const WORD extra = reader.Word();
        // Creation data: extended items count the bytes after the count,
        // classic ones include the count word itself.
        reader.Skip(extended ? extra : (extra >= 2 ? extra - 2 : 0));
        item.kind = KindOf(item.className, item.style);
        layout.items.push_back(std::move(item));
    }
    return layout;
}

} // namespace platform::win32::dialog
