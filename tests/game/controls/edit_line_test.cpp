// The text entry control: editing through the scripted dialog, masking,
// placeholder events, loading and the dialog's failure.
#include "game/src/controls/edit_line.h"

#include <gtest/gtest.h>

#include "controls_support.h"
#include "game/src/properties.h"
#include "platform/win32/dialog_test_hooks.h"
#include "platform/win32/user_test_hooks.h"
#include "tests/support/scene_app.h"
#include "tests/support/scene_test_support.h"
#include "tests/support/temp_folder.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/text.h"

namespace {

namespace hooks = platform::win32_test;
using game::controls::EditLine;

constexpr int kEditId = 200;

// A field node with a text node, an edit line over them and a log of its
// control events and of the texts EditingFinished carries.
class EditScene {
public:
    EditScene()
    {
        // Done before a dialog can open, so that real keys and left-over messages do not mix with
        // those of the script.
        hooks::SetRealInputEnabled(false);
        hooks::FlushMessages();
        root = controls_test::MakeRoot("Root");
        field = controls_test::AddBox(root.get(), "Field");
        // Owned by the root, as the field is. The pointer serves for reading what is shown and
        // dangles once the root or the label is deleted.
        label = new vexo::lib3d::node::Text(vexo::Atom("Label"), root.get());
        control = std::make_shared<EditLine>(vexo::Atom("Nick"), field);
        control->GetPrivates().SetTextNode(label);
        // EditStart is in none of the expected logs; it is watched so that a broadcast of it would
        // make a comparison fail.
        log.Watch(field,
                  {"Click", "EditStart", "EditingBegin", "EditingFinished", "PlaceholderShow", "PlaceholderHide"});
        control->GetPrivates().EditingFinished.Connect([this](std::string text) { finished.push_back(text); });
    }
    ~EditScene()
    {
        // The script hook is not part of the scene and would otherwise stay set for the tests that
        // follow.
        hooks::SetDialogScript(nullptr);
        hooks::FlushMessages();
    }

    void SetProperty(const std::string& name, const std::wstring& value)
    {
        control->GetProperties().GetValue(vexo::Atom(name)) = value;
    }

    // A touch ends on the control while the script works the dialog; a
    // dialog the script leaves open is cancelled.
    void Edit(std::function<void(HWND)> script)
    {
        // The dialog is modal, so TouchEnd returns only once it has closed. PumpDialog tells
        // whether it is still open, and Escape then ends it. A script that stops early, as after a
        // failed ASSERT, therefore does not hang the test.
        hooks::SetDialogScript([script](HWND dialog) {
            script(dialog);
            if (hooks::PumpDialog(dialog))
                hooks::PressKey(dialog, VK_ESCAPE);
        });
        game::input::TouchEvent touch;
        control->TouchEnd(touch);
    }

    scenetest::SceneFiles service;
    std::unique_ptr<vexo::lib3d::node::Node> root;
    vexo::lib3d::node::Node* field = nullptr;
    vexo::lib3d::node::Text* label = nullptr;
    std::shared_ptr<EditLine> control;
    controls_test::EventLog log;
    std::vector<std::string> finished;
};

// Tab from the focus the dialog starts with (Cancel, after the posted Tab)
// onto the edit field, then type.
void TypeIntoField(HWND dialog, const std::string& utf8)
{
    hooks::PumpDialog(dialog);
    hooks::PressKey(dialog, VK_TAB);
    ASSERT_EQ(GetDlgCtrlID(GetFocus()), kEditId);
    // Tabbing into an edit field selects its text, and typing would then replace it. End drops the
    // selection and puts the caret last, so typing adds to what is there.
    hooks::PressKey(dialog, VK_END);
    hooks::TypeText(dialog, utf8);
}

TEST(EditLine, ConfirmingCancellingMaskingAndLimits)
{
    struct Case {
        const char* what;
        std::wstring before;
        std::wstring password;  // the "Password" property, empty: absent
        std::wstring maxLength; // the "MaxLength" property, empty: absent
        std::function<void(HWND)> script;
        const char* events;
        std::wstring text;
        std::wstring shown;
        std::string reported;
    };
    // Makes a script that types and then closes the dialog with key, Return for Ok or Escape for
    // Cancel. The captures are copies because the script runs after this call has returned.
    auto type = [](std::string utf8, int key) {
        return [utf8, key](HWND dialog) {
            TypeIntoField(dialog, utf8);
            hooks::PressKey(dialog, key);
        };
    };
    // Masking changes only what the label shows; the stored and the reported text stay plain.
    // "true" and "1" switch it on, while "true " with its trailing blank does not. The character
    // beyond the BMP takes two UTF-16 units in a Windows wstring, hence two stars. Cancel still
    // sends EditingFinished, carrying the old text. With MaxLength 5 the field takes "abcde" and
    // ignores "fgh".
    const Case cases[] = {
        {"Ok with abc", L"", L"", L"", type("abc", VK_RETURN),
         "Field:Click Field:EditingBegin Field:PlaceholderHide Field:EditingFinished", L"abc", L"abc", "abc"},
        {"Password", L"", L"true", L"", type("abc", VK_RETURN),
         "Field:Click Field:EditingBegin Field:PlaceholderHide Field:EditingFinished", L"abc", L"***", "abc"},
        {"Password in other case reads false", L"", L"true ", L"", type("abc", VK_RETURN),
         "Field:Click Field:EditingBegin Field:PlaceholderHide Field:EditingFinished", L"abc", L"abc", "abc"},
        {"beyond the BMP", L"", L"1", L"", type("\xF0\x9F\x98\x80", VK_RETURN),
         "Field:Click Field:EditingBegin Field:PlaceholderHide Field:EditingFinished", L"\U0001F600", L"**",
         "\xF0\x9F\x98\x80"},
        {"Cancel keeps the text", L"old", L"", L"", type("new", VK_ESCAPE),
         "Field:Click Field:EditingBegin Field:PlaceholderHide Field:EditingFinished", L"old", L"old", "old"},
        {"emptied field", L"xy", L"", L"", type("\b", VK_RETURN), "", L"", L"", ""},
        {"MaxLength 5", L"", L"", L"5", type("abcdefgh", VK_RETURN),
         "Field:Click Field:EditingBegin Field:PlaceholderHide Field:EditingFinished", L"abcde", L"abcde", "abcde"},
    };
    for (const Case& c : cases) {
        EditScene scene;
        if (!c.password.empty())
            scene.SetProperty("Password", c.password);
        if (!c.maxLength.empty())
            scene.SetProperty("MaxLength", c.maxLength);
        scene.control->SetText(c.before);
        // SetText signals the placeholder events itself. They are thrown away here so that the
        // comparison below covers the edit alone.
        scene.log.Take();
        // This row brings its own script and expected events, so those two columns of the table
        // are not used for it; text, shown and reported are still checked below.
        if (std::string(c.what) == "emptied field") {
            // Backspace twice, then Ok: the placeholder comes back.
            scene.Edit([](HWND dialog) {
                // Types nothing: the call is there to move the focus to the field and the caret
                // behind "xy", where two backspaces empty it.
                TypeIntoField(dialog, "");
                hooks::PressKey(dialog, VK_BACK);
                hooks::PressKey(dialog, VK_BACK);
                hooks::PressKey(dialog, VK_RETURN);
            });
            EXPECT_EQ(scene.log.Take(), "Field:Click Field:EditingBegin Field:PlaceholderHide Field:PlaceholderShow "
                                        "Field:EditingFinished");
        } else {
            scene.Edit(c.script);
            EXPECT_EQ(scene.log.Take(), c.events) << c.what;
        }
        EXPECT_EQ(scene.control->GetText(), c.text) << c.what;
        EXPECT_EQ(scene.label->get_text(), c.shown) << c.what;
        // An ASSERT, since the next line reads the first element. It also proves that one edit
        // reports exactly once.
        ASSERT_EQ(scene.finished.size(), 1u) << c.what;
        EXPECT_EQ(scene.finished[0], c.reported) << c.what;
    }
}

TEST(EditLine, TheDialogTemplateAndWhatIsOnScreen)
{
    EditScene scene;
    scene.control->SetText(L"h\u00E9");
    // The checks run inside the script because the dialog exists only while TouchEnd is running.
    scene.Edit([](HWND dialog) {
        char title[32];
        GetWindowTextA(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Input Dialog");
        EXPECT_TRUE(IsWindowVisible(dialog));
        const auto items = hooks::DescribeDialog(dialog);
        // Guards the indexing below. On failure the script returns at once and Edit cancels the
        // dialog.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].id, IDOK);
        EXPECT_EQ(items[0].text, "Ok");
        EXPECT_EQ(items[1].id, IDCANCEL);
        EXPECT_EQ(items[1].text, "Cancel");
        EXPECT_EQ(items[2].id, kEditId);
        EXPECT_EQ(items[2].kind, "edit");
        // The control holds wide text and the hook gives UTF-8: U+00E9 comes back as the two bytes
        // C3 A9.
        EXPECT_EQ(items[2].text, "h\xC3\xA9");
        // The default limit, since no MaxLength was given.
        EXPECT_EQ(SendDlgItemMessageA(dialog, kEditId, EM_GETLIMITTEXT, 0, 0), 32767);
        // Something is drawn: the dialog's face is not one colour.
        const hooks::DialogPixels pixels = hooks::ReadDialogPixels(dialog);
        // The template's width of 180 is in dialog units, which come out larger in pixels.
        // Stopping here also keeps the loop off an image that could not be read.
        ASSERT_GT(pixels.width, 250);
        bool varied = false;
        for (std::uint32_t p : pixels.argb)
            varied = varied || p != pixels.argb[0];
        EXPECT_TRUE(varied);
        TypeIntoField(dialog, "!");
        hooks::PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(scene.control->GetText(), L"h\u00E9!");

    // The template's own words: version, signature, style, item count, size.
    const std::vector<std::uint16_t> words = game::controls::BuildEditDialogTemplate(L"", true);
    // Words up to index 12 are read below, so a shorter template must stop the test first.
    ASSERT_GT(words.size(), 13u);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[1], 0xFFFF);
    // The style is a 32-bit value stored low word first: 0x00C0 in word 6 and 0x90CC in word 7
    // give 0x90CC00C0.
    EXPECT_EQ(words[6] | (words[7] << 16), 0x90CC00C0u);
    EXPECT_EQ(words[8], 3);
    EXPECT_EQ(words[11], 180);
    EXPECT_EQ(words[12], 50);
}

TEST(EditLine, FailureShowsTheErrorBoxAndNothingElse)
{
    // A dialog that cannot be made: the application's main window, its
    // owner, is gone.
    vexo_test::TempFolder folder;
    scene_app::SceneApp app(folder.path().string());
    std::string box;
    // Answers in place of a real message box, which would wait for a user, and keeps caption and
    // text for the check below.
    hooks::SetMessageBoxHandler([&](const std::string& text, const std::string& caption, UINT) {
        box = caption + ": " + text;
        return IDOK;
    });
    auto root = controls_test::MakeRoot("Root");
    auto* field = controls_test::AddBox(root.get(), "Field");
    auto control = std::make_shared<EditLine>(vexo::Atom("Nick"), field);
    // Set before the log starts watching, so its placeholder event is not among those expected
    // below.
    control->SetText(L"kept");
    controls_test::EventLog log;
    log.Watch(field, {"Click", "EditingBegin", "EditingFinished", "PlaceholderShow", "PlaceholderHide"});
    int finished = 0;
    control->GetPrivates().EditingFinished.Connect([&] { ++finished; });
    // The app object lives on, but its window handle is no longer valid as an owner, and that
    // makes the dialog call fail.
    DestroyWindow(app.Handle());
    hooks::SetDialogScript([](HWND) { ADD_FAILURE() << "a dialog came up"; });
    game::input::TouchEvent touch;
    control->TouchEnd(touch);
    hooks::SetDialogScript(nullptr);
    // The first handler refers to the local box, so it must not stay installed after this test.
    // Its replacement captures nothing.
    hooks::SetMessageBoxHandler([](const std::string&, const std::string&, UINT) { return IDNO; });
    EXPECT_EQ(box, "ERROR: DialogBoxIndirectParam failed");
    // The events before the dialog have already gone out when it fails. EditingFinished does not
    // follow, and the text stays as it was.
    EXPECT_EQ(log.Take(), "Field:Click Field:EditingBegin Field:PlaceholderHide");
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(control->GetText(), L"kept");
}

TEST(EditLine, TheTextNodeIsHeldWeakly)
{
    EditScene scene;
    // The scene's label pointer dangles from here on, so only the control is asked about its text
    // node.
    delete scene.label;
    scene.control->SetText(L"x");
    EXPECT_EQ(scene.control->GetPrivates().GetTextNode(), nullptr);
    // Losing the text node does not silence the control: the placeholder event goes out on the
    // field, which is still there.
    EXPECT_EQ(scene.log.Take(), "Field:PlaceholderHide");
    EXPECT_EQ(scene.control->GetText(), L"x");
}

TEST(EditLine, LoadingAndADestroyedNode)
{
    controls_test::ControlsFixture fixture;
    fixture.roots.push_back(controls_test::MakeRoot("Root"));
    controls_test::AddBox(fixture.roots[0].get(), "Field");
    new vexo::lib3d::node::Text(vexo::Atom("Label"), fixture.roots[0].get());
    // Both controls share one node. "TRUE" must switch the mask on, so case does not matter in
    // this property. A TextNode name that is not found leaves the control without a text node and
    // is no error.
    auto loaded = fixture.Load(R"(<Controls>
  <EditLine Name="A" Node="Field" TextNode="Label"><Properties><Property Name="Password" Value="TRUE"/></Properties></EditLine>
  <EditLine Name="B" Node="Field" TextNode="Nowhere" ModalLevel="2"/>
</Controls>)");
    ASSERT_NE(loaded, nullptr);
    auto a = std::dynamic_pointer_cast<EditLine>(loaded->FindControl(vexo::Atom("A")));
    ASSERT_NE(a, nullptr);
    a->SetText(L"pw");
    EXPECT_EQ(
        static_cast<vexo::lib3d::node::Text*>(fixture.roots[0]->find_child(vexo::Atom("Label"), false))->get_text(),
        L"**");
    auto b = std::dynamic_pointer_cast<EditLine>(loaded->FindControl(vexo::Atom("B")));
    EXPECT_EQ(b->GetPrivates().GetTextNode(), nullptr);
    EXPECT_EQ(b->GetModalLevel(), 2);

    // An EditLine with an Events element is refused with a null result, although a Button accepts
    // one.
    EXPECT_EQ(fixture.Load(R"(<Controls><EditLine Name="C" Node="Field"><Events/></EditLine></Controls>)"), nullptr);
    try {
        // The name is found this time, but Field is not a text node. That is thrown as an error,
        // unlike the missing name of control B.
        fixture.Load(R"(<Controls><EditLine Name="D" Node="Field" TextNode="Field"/></Controls>)");
        FAIL();
    } catch (const vexo::Gluck& error) {
        EXPECT_EQ(error.description, "textNode");
    }

    // The node goes: the text is stored, nothing is shown or signalled.
    controls_test::EventLog log;
    log.Watch(fixture.roots[0]->find_child(vexo::Atom("Field"), false), {"PlaceholderShow", "PlaceholderHide"});
    // Destroys Field and Label while the controls live on. The emptied slot stays in roots, so
    // nothing is loaded through the fixture after this.
    fixture.roots[0].reset();
    // On a living field these two calls would signal PlaceholderShow and then PlaceholderHide; the
    // empty log shows that neither is sent.
    a->SetText(L"");
    a->SetText(L"later");
    EXPECT_EQ(a->GetText(), L"later");
    EXPECT_EQ(log.Take(), "");
}

} // namespace
