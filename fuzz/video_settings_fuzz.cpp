// Arbitrary bytes as the user's video-settings file and as "starter.ini":
// the video-settings reader over two hardwares with video-mode tables, then
// the starter reader with its "filter" and "hide" lists applied to the first
// hardware's table, as the settings dialog's start-up does. Either file may
// be refused; nothing may escape, crash or hang, and a chosen hardware is
// one of the two.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/video_settings.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace {

// A copy of the fuzz input, replaced in each run before the first read. InputProvider serves it
// under whatever name is asked for, so the video-settings reader and the starter reader parse the
// same bytes. Each run registers two table-only hardwares, lets the settings reader choose between
// them, narrows the first one's table by the starter lists, checks that the table still answers,
// and unregisters both.
std::vector<std::uint8_t> g_input;

// Every name opens the fuzz input.
class InputProvider : public vexo::resource::ResourceProvider {
public:
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String&) override
    {
        return std::make_unique<vexo::resource::Memory>(g_input);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String&) override { return {}; }
};

// A hardware that is only a video-mode table.
class TableHardware : public vexo::lib3d::hard::Hardware {
public:
    // The overrides below refuse or return nothing: what the readers can work with is this name
    // and the attribute table kept by the base class.
    explicit TableHardware(std::string name) : m_name(std::move(name)) {}
    int get_width() override { return 0; }
    int get_height() override { return 0; }
    bool start_scene(double, double, double, double) override { return false; }
    vexo::lib3d::hard::Texture* get_texture() override { return nullptr; }
    bool initialize(HWND, const vexo::lib3d::hard::AttributeRow&) override { return false; }
    std::string get_description() override { return m_name; }
    std::string get_name() override { return m_name; }
    std::unique_ptr<vexo::lib3d::hard::Shader> create_shader(const vexo::Atom&) override { return nullptr; }
    void stop() override {}
    bool is_operational() override { return false; }
    bool render(vexo::lib3d::hard::RenderList&, vexo::lib3d::hard::RenderTarget*) override { return false; }
    std::unique_ptr<vexo::lib3d::hard::Texture> create_texture(int, vexo::pictureformat::Format, int, int) override
    {
        return nullptr;
    }
    std::unique_ptr<vexo::lib3d::hard::VertexBuffer> create_vertex_buffer(int) override { return nullptr; }
    std::unique_ptr<vexo::lib3d::hard::IndexBuffer> create_index_buffer() override { return nullptr; }
    std::unique_ptr<vexo::lib3d::hard::PointBuffer> create_point_buffer() override { return nullptr; }
    std::unique_ptr<vexo::lib3d::hard::RenderTarget> create_render_target(const vexo::Atom&, int, int) override
    {
        return nullptr;
    }
    vexo::lib3d::hard::TextureBase* find_render_target(const vexo::Atom&) override { return nullptr; }
    vexo::lib3d::hard::TextureBase* get_render_target_texture(vexo::lib3d::hard::RenderTarget*) override
    {
        return nullptr;
    }
    bool start_frame() override { return false; }
    void end_frame() override {}

    // The Direct3D hardware's columns over a few modes.
    void fill()
    {
        // The second list has one value for each column, in the same order, and together they
        // match a row added below.
        set_attribute_names({"Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing"},
                            {"Yes", "800", "600", "None"});
        // Width and height vary as a pair, so there are 2 x 3 x 2 = 12 rows and none such as 640 x
        // 600. Antialiasing changes fastest: the row with "Yes", 800, 600 and "None" comes ninth,
        // after six window rows and two of 640 x 480.
        for (const char* fullscreen : {"No (Window mode)", "Yes"})
            for (const auto& size : {std::pair{"640", "480"}, std::pair{"800", "600"}, std::pair{"1024", "768"}})
                for (const char* antialiasing : {"None", "2x"})
                    add_attribute_table_row({fullscreen, size.first, size.second, antialiasing});
    }

private:
    std::string m_name;
};

struct Services : public virtual vexo::resource::Manager::Creator,
                  public virtual vexo::xml::Creator,
                  public virtual vexo::HardwareManager<vexo::lib3d::hard::Hardware>::Creator {
    // The resource manager's creator is a virtual base, so this most derived class has to pass it
    // the provider factory itself.
    Services() : vexo::resource::Manager::Creator([] { return std::make_unique<InputProvider>(); }) {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Services services;
    using Manager = vexo::HardwareManager<vexo::lib3d::hard::Hardware>;
    // These live on the stack for one run, while the manager they are added to is shared by all
    // runs, hence the removal at the end.
    TableHardware first("1: DirectX8 on first"), second("2: DirectX8 on second");
    first.fill();
    second.fill();
    Manager::add_hardware(&first);
    Manager::add_hardware(&second);
    // Must come before the first reader below, which would otherwise see the input of the run
    // before.
    g_input.assign(data, data + size);

    vexo::lib3d::hard::Hardware* chosen =
        vexo::lib3d::selector::LoadVideoSettings(vexo::filesystem::String("videosettings.ini"));
    // Null is a valid answer, meaning that no hardware was chosen. Any other pointer has to be one
    // of the two added above.
    if (chosen && chosen != &first && chosen != &second)
        __builtin_trap();

    vexo::lib3d::StarterXML& starter = vexo::lib3d::StarterXML::instance();
    // The result is not looked at: the loops below work on whatever the lists hold after the read,
    // which may be nothing.
    starter.read(vexo::filesystem::String("starter.ini"));
    // Both lists go through the same call, "filter" before "hide", and each entry's text is split
    // at '|' into the values for the named column. Only the first hardware is narrowed, the second
    // keeps its 12 rows.
    for (const auto* list : {&starter.filter, &starter.hide})
        for (const auto& [name, values] : *list)
            first.filter_attribute_rows(name, vexo::lib3d::split_text(values, '|'));
    // What was read must be what the dialog shows: looking up a key of the dictionary has to give
    // back that key's own text.
    for (const auto& [key, text] : starter.dictionary)
        if (vexo::lib3d::translate_dialog_text(key) != text)
            __builtin_trap();
    // The table stays usable: every column answers, whatever was filtered away.
    for (const std::string& name : first.get_attribute_names())
        (void)first.get_attribute_choices(name);
    // The filters may remove all rows, and then there is no index to check. Otherwise the selected
    // row must lie inside what is left: with 3 rows remaining, 0 to 2.
    if (!first.get_attribute_rows().empty() && first.get_selected_row() >= first.get_attribute_rows().size())
        __builtin_trap();

    // Both must be unregistered before they go out of scope, or the manager would hold pointers to
    // dead objects when the next run asks it for a hardware.
    Manager::remove_hardware(&second);
    Manager::remove_hardware(&first);
    return 0;
}
