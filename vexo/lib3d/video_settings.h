#pragma once
// Start-up video settings: which rendering hardware to start, and in which
// row of its video-mode table. Three inputs decide it (see
// Application::select_video_settings): the command line ("-nofullscreen"
// anywhere switches fullscreen off; exactly "settings" opens the settings
// dialog), the user's video-settings file, and "starter.ini", which words
// and narrows the dialog. The program writes neither file. What the player
// chose of the window mode (fullscreen or window) through these is kept by
// the application for the program (Application::get_chosen_fullscreen).
//
// Video-settings file: "%local_appdata%/<caption>/videosettings.ini" (read
// as a plain file at that path, and not at all when the machine names no
// folder for the user's data), XML
// with the root "VideoSettings" and attributes only, handled in document
// order: "Adapter" (a hardware name, exactly as the hardware reports it)
// chooses the hardware; every other attribute selects, on the chosen
// hardware, the row with that value in the column of that name that is
// closest to the selected row. "Adapter" must come first; an unknown
// adapter, a column value no row has, anything else in the document, or a
// document the XML reader refuses rejects the file (no hardware chosen;
// rows selected before the rejection stay selected).
//
// "starter.ini": root "Starter" holding "dictionary", "filter" and "hide"
// elements whose attributes are stored, name to value, in that element's
// dictionary (later values replace earlier ones):
//   dictionary  the dialog's texts: "DialogCaption", "btnOK", "btnCancel",
//               "Adapter" and each column name; an absent key shows the key
//   filter      column name to "|"-separated allowed values: the first
//               hardware keeps only the rows whose value is one of them
//   hide        the same, applied after every "filter"; the column's row is
//               also left out of the dialog unless the stored text is the
//               column name itself
// Anything else fails the read; what was stored before the failure is used.
//
// The dialog is the program's dialog template 103 (VideoSettingsDialog):
// OK (1), Cancel (2), the adapter list 1001 with its label 1101, and six
// rows of a list (1002-1007) with a label (1102-1107). It opens centred on
// the screen, on the mode the game would start in; in window mode its size
// rows show the window's size (the table's window row holds 0 x 0).
#include <map>
#include <string>
#include <vector>

#include "platform/win32/dialog_resources.h"
#include "platform/win32/user.h"
#include "vexo/filesystem/string.h"
#include "vexo/xml/object.h"

namespace vexo::lib3d {

namespace hard {
class Hardware;
}

// The resource id of the video-settings dialog template.
inline constexpr int kVideoSettingsDialogId = 103;
// Control ids of the dialog.
inline constexpr int kAdapterListId = 1001;
inline constexpr int kAdapterLabelId = 1101;
inline constexpr int kFirstRowListId = 1002;
inline constexpr int kFirstRowLabelId = 1102;
inline constexpr int kSettingRows = 6;

// The template the program registers under kVideoSettingsDialogId.
platform::win32::DialogResource VideoSettingsDialog();

namespace selector {

// The root element's handler of a video-settings file.
class Loader : public xml::ObjectANSI {
public:
    bool OnAttribute(xml::Provider& provider, const std::string& name, const std::string& value) override;

    hard::Hardware* chosen = nullptr;
    // The "Fullscreen" value the file gave last (empty: none).
    std::string fullscreen;
};

// The hardware the file at the path chooses (its rows selected as the file
// says), or null for a missing or rejected file or an empty path. The file
// is opened at its path as it stands, not through the resource manager.
// With `fullscreen` given, the "Fullscreen" value of a file that was read
// goes there (empty: the file names none, or was not read).
hard::Hardware* LoadVideoSettings(const filesystem::String& path, std::string* fullscreen = nullptr);

// The first hardware of the manager's list that starts on the window, or null.
hard::Hardware* start_first_hardware(HWND window);

} // namespace selector

// The dictionaries of "starter.ini"; one object for the whole process.
class StarterXML : public xml::ObjectANSI {
public:
    using Dic = std::map<std::string, std::string>;

    static StarterXML& instance();

    // Empties the dictionaries, then reads the resource into them; false
    // when it is missing or refused (what was read before the refusal stays).
    bool read(const filesystem::String& name);
    void clear();

    bool OnNode(xml::Provider& provider, const std::string& name) override;

    Dic dictionary;
    Dic filter;
    Dic hide;
};

// The pieces between the separators, the piece after the last one included
// (an empty text is one empty piece).
std::vector<std::string> split_text(const std::string& text, char separator);
// The "dictionary" text of the key, or the key itself.
std::string translate_dialog_text(const std::string& key);
// The keys the dialog asks the dictionary for: its own texts, then the
// columns of the hardware's table (the Direct3D hardware's, which "filter"
// and "hide" name too).
inline constexpr const char* kDialogTextKeys[] = {"DialogCaption", "btnOK",       "btnCancel",   "Adapter",
                                                  "Fullscreen",    "ResolutionX", "ResolutionY", "Antialiasing"};
inline constexpr int kDialogOwnTexts = 4;
// Replaces the list's entries by the texts, in order; the list is enabled
// only when it holds more than one entry.
void fill_choice_list(HWND list, const std::vector<std::string>& texts);

} // namespace vexo::lib3d
