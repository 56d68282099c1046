// Hardware managers, hardware-dependent objects, the renderer factory and the
// video-mode table, over a hardware that has no device.
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/hardware.h"
#include "vexo/lib3d/hard/renderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace hard = vexo::lib3d::hard;

namespace {

// Has no device behind it: the create and find methods return null and the scene calls report
// failure. Tests steer it through operational and read back started_with.
class StubHardware : public hard::Hardware {
public:
    explicit StubHardware(std::string name = "stub") : m_name(std::move(name)) {}

    int get_width() override { return 0; }
    int get_height() override { return 0; }
    bool start_scene(double, double, double, double) override { return false; }
    hard::Texture* get_texture() override { return nullptr; }
    // Copies the row so that a test can compare what start() chose with the table. The window
    // handle is ignored, so tests may pass null.
    bool initialize(HWND, const hard::AttributeRow& row) override
    {
        started_with = row;
        return true;
    }
    std::string get_description() override { return "stub"; }
    std::string get_name() override { return m_name; }
    std::unique_ptr<hard::Shader> create_shader(const vexo::Atom&) override { return nullptr; }
    void stop() override {}
    bool is_operational() override { return operational; }
    bool render(hard::RenderList&, hard::RenderTarget*) override { return false; }
    std::unique_ptr<hard::Texture> create_texture(int, vexo::pictureformat::Format, int, int) override
    {
        return nullptr;
    }
    std::unique_ptr<hard::VertexBuffer> create_vertex_buffer(int) override { return nullptr; }
    std::unique_ptr<hard::IndexBuffer> create_index_buffer() override { return nullptr; }
    std::unique_ptr<hard::PointBuffer> create_point_buffer() override { return nullptr; }
    std::unique_ptr<hard::RenderTarget> create_render_target(const vexo::Atom&, int, int) override
    {
        return nullptr;
    }
    hard::TextureBase* find_render_target(const vexo::Atom&) override { return nullptr; }
    hard::TextureBase* get_render_target_texture(hard::RenderTarget*) override { return nullptr; }
    bool start_frame() override { return false; }
    void end_frame() override {}

    bool operational = false;
    hard::AttributeRow started_with;

private:
    std::string m_name;
};

// Device data with a serial number, so that fresh data can be told from old.
struct Data {
    int serial;
};
// Incremented before use, so serials only grow across the whole process; tests compare against a
// saved value, not fixed numbers.
int g_serial = 0;

class Dependent : public vexo::HardwareDependentObject<hard::Manager, Data> {
public:
    // Registration happens here and not in a base constructor because virtual calls reach this
    // class's overrides only once its own construction has begun. The destructor body unregisters
    // for the same reason, while removed and log are still alive.
    Dependent() { RegisterDependent(); }
    ~Dependent() { UnregisterDependent(); }

    void on_add_hardware(hard::Hardware* hardware) override
    {
        ++adds;
        if (hardware->is_operational())
            add_device_data(hardware, std::make_unique<Data>(Data{++g_serial}));
    }
    void on_remove_hardware(hard::Hardware* hardware) override
    {
        removed.push_back(hardware);
        // The member removed dies with the object, so calls made during destruction can be seen
        // only through a vector that the test owns.
        if (log)
            log->push_back(hardware);
        HardwareDependentObject::on_remove_hardware(hardware);
    }

    int adds = 0;
    std::vector<hard::Hardware*> removed;
    std::vector<hard::Hardware*>* log = nullptr;
};

class HardwareManagerTest : public ::testing::Test {
protected:
    // Held for the whole test, since the manager exists only while its Creator does. The fixture
    // outlives the locals of the test body, so dependents declared there unregister while the
    // manager still exists.
    hard::Manager::Creator manager;
};

} // namespace

// The fixture already holds a manager of this kind, so the local Creator has to throw from its
// constructor.
TEST_F(HardwareManagerTest, SecondManagerOfAKindIsRefused)
{
    try {
        hard::Manager::Creator second;
        FAIL() << "a second manager was made";
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::HardwareManager<class vexo::lib3d::hard::Hardware>::Creator::Creator");
        EXPECT_EQ(gluck.description, "hardwares already exist");
    }
    // Other kinds are separate.
    vexo::HardwareManager<vexo::input::hard::Hardware>::Creator input;
    EXPECT_TRUE(hard::Manager::exists());
}

// Takes one dependent made before the idle hardware and one made after it through the same events.
// The steps build on each other: the list is {idle}, then {idle, other}, then {other, idle} after
// the restore.
TEST_F(HardwareManagerTest, DependentsFollowTheHardwares)
{
    // Made while no hardware exists: nothing, until a working hardware is added.
    Dependent early;
    EXPECT_TRUE(early.get_device_data().empty());

    StubHardware idle("idle");
    hard::Manager::add_hardware(&idle);
    EXPECT_EQ(early.adds, 1);
    EXPECT_TRUE(early.get_device_data().empty());

    // Made while the only hardware does not work: registration asks nothing.
    Dependent late;
    EXPECT_EQ(late.adds, 0);

    StubHardware other("other");
    other.operational = true;
    hard::Manager::add_hardware(&other);
    ASSERT_EQ(late.get_device_data().size(), 1u);

    // The restore sequence: every dependent gets exactly one fresh entry and
    // the hardware moves to the end of the list.
    idle.operational = true;
    // Serials handed out so far belong to entries for other, so a larger one on idle's entry
    // proves that the re-add made it.
    const int before = g_serial;
    // Neither dependent has data for idle yet, so the removal must cope with a hardware that has
    // no entry. Setting the flag alone notifies nobody; the add makes dependents look again.
    hard::Manager::remove_hardware(&idle);
    hard::Manager::add_hardware(&idle);
    for (Dependent* dependent : {&early, &late}) {
        ASSERT_EQ(dependent->get_device_data().size(), 2u);
        Data* data = dependent->find_device_data(&idle);
        ASSERT_NE(data, nullptr);
        EXPECT_GT(data->serial, before);
        EXPECT_EQ(dependent->get_device_data().back().first, &idle);
    }
    EXPECT_EQ(hard::Manager::get_hardwares(), (std::vector<hard::Hardware*>{&other, &idle}));

    // A hardware that is not listed still notifies everyone; the list stays.
    StubHardware stranger;
    hard::Manager::remove_hardware(&stranger);
    EXPECT_EQ(early.removed.back(), &stranger);
    EXPECT_EQ(hard::Manager::get_hardwares().size(), 2u);

    // Destruction removes the data of every listed hardware, working or not.
    auto gone = std::make_unique<Dependent>();
    // Switched off only after gone has registered, so the expected log shows that unregistering
    // goes by the list and not by the flag.
    other.operational = false;
    std::vector<hard::Hardware*> log;
    gone->log = &log;
    Dependent* address = gone.get();
    gone.reset();
    EXPECT_EQ(log, (std::vector<hard::Hardware*>{&other, &idle}));
    EXPECT_FALSE(hard::Manager::is_registered(address));

    // Locals are destroyed in reverse order, so other goes before late and idle before early.
    // Unregistering a dependent visits each listed hardware, and one left in the list would by
    // then be a dangling pointer.
    hard::Manager::remove_hardware(&other);
    hard::Manager::remove_hardware(&idle);
    EXPECT_TRUE(early.get_device_data().empty());
}

TEST_F(HardwareManagerTest, RendererFactoryMakesOneRendererPerCreatorInOrder)
{
    struct Counted : hard::Renderer<Counted> {
        explicit Counted(std::vector<int>& log, int tag) : log(log), tag(tag) { log.push_back(tag); }
        ~Counted() override { log.push_back(-tag); }
        void clear() override {}
        void flush(hard::Hardware*, hard::RenderList&) override {}
        std::vector<int>& log;
        int tag;
    };
    std::vector<int> log;
    hard::RendererFactory factory;
    EXPECT_TRUE(factory.create_renderers()->empty());

    factory.add_creator([&log] { return new Counted(log, 1); });
    factory.add_creator([&log] { return new Counted(log, 2); });
    {
        auto renderers = factory.create_renderers();
        ASSERT_EQ(renderers->size(), 2u);
        EXPECT_EQ(static_cast<Counted&>(*(*renderers)[0]).tag, 1);
        // The id belongs to the renderer type, so two instances share it although their tags
        // differ.
        EXPECT_EQ((*renderers)[0]->id(), (*renderers)[1]->id());
    }
    log.clear();
    // A creator that makes nothing fails the call; the renderers made are deleted.
    factory.add_creator([]() -> hard::RendererBase* { return nullptr; });
    try {
        factory.create_renderers();
        FAIL() << "a null renderer was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Null pointer in 'push_back()'");
    }
    // The third creator stops the call after 1 and 2 were made, and both must be deleted by the
    // time the exception arrives. The matcher leaves open which goes first.
    EXPECT_THAT(log, ::testing::UnorderedElementsAre(1, 2, -1, -2));
}

// ---------------------------------------------------------------------------
// The video-mode table.

namespace {

// Rows are plain lists of strings matched to these names by position, so each row needs four
// cells. kFull and kFull4 differ only in the last one.
const std::vector<std::string> kColumns{"Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing"};
const hard::AttributeRow kWindowRow{"No (Window mode)", "0", "0", "None"};
const hard::AttributeRow kFull{"Yes", "1024", "768", "None"};
const hard::AttributeRow kFull4{"Yes", "1024", "768", "4xSamples (High)"};

} // namespace

TEST(VideoModeTable, SelectionFollowsTheDistanceToTheDefaultRow)
{
    StubHardware hardware;
    hardware.set_attribute_names(kColumns, kFull);
    EXPECT_EQ(hardware.get_attribute("Fullscreen"), "");
    EXPECT_FALSE(hardware.start(nullptr));

    hardware.add_attribute_table_row(kWindowRow);
    EXPECT_EQ(hardware.get_selected_row(), 0u);
    hardware.add_attribute_table_row(kFull);
    hardware.add_attribute_table_row(kFull4);
    // kFull equals the default row, so it replaces the window row that was selected while it stood
    // alone. kFull4 differs in one cell and does not win.
    EXPECT_EQ(hardware.get_selected_row(), 1u);

    EXPECT_TRUE(hardware.set_attribute("Fullscreen", "No (Window mode)"));
    EXPECT_EQ(hardware.get_selected_row(), 0u);
    // Choices are narrowed by the selection in earlier columns: with window mode selected, only
    // row 0 matches. The first column has nothing before it, so it lists both values, with the
    // repeated Yes given once.
    EXPECT_EQ(hardware.get_attribute_choices("Antialiasing"), (std::vector<std::string>{"None"}));
    EXPECT_EQ(hardware.get_attribute_choices("Fullscreen"), (std::vector<std::string>{"No (Window mode)", "Yes"}));

    // No qualifying row: false, selection kept.
    EXPECT_FALSE(hardware.set_attribute("Antialiasing", "4xSamples (High)"));
    EXPECT_FALSE(hardware.set_attribute("Refresh", "60"));
    EXPECT_EQ(hardware.get_selected_row(), 0u);

    // Later columns keep their value where they can, else prefer the default.
    EXPECT_TRUE(hardware.set_attribute("Fullscreen", "Yes"));
    EXPECT_EQ(hardware.get_attribute("Antialiasing"), "None");
    EXPECT_TRUE(hardware.set_attribute("Antialiasing", "4xSamples (High)"));
    EXPECT_EQ(hardware.get_attribute_choices("Antialiasing"),
              (std::vector<std::string>{"None", "4xSamples (High)"}));

    EXPECT_TRUE(hardware.start(nullptr));
    EXPECT_EQ(hardware.started_with, kFull4);
}

TEST(VideoModeTable, TiesKeepTheEarlierRowAndFiltersReselect)
{
    StubHardware hardware;
    hardware.set_attribute_names(kColumns, kFull);
    const hard::AttributeRow a{"Yes", "800", "600", "None"};
    const hard::AttributeRow b{"Yes", "640", "480", "None"};
    hardware.add_attribute_table_row(a);
    hardware.add_attribute_table_row(b); // same distance as a
    // Both rows differ from the default in the two resolution cells alone, so b is no nearer and
    // does not displace a.
    EXPECT_EQ(hardware.get_selected_row(), 0u);

    hardware.add_attribute_table_row(kWindowRow);
    hardware.add_attribute_table_row(kFull4);
    EXPECT_EQ(hardware.get_selected_row(), 3u);

    EXPECT_FALSE(hardware.filter_attribute_rows("Depth", {"32"}));
    EXPECT_EQ(hardware.get_attribute_rows().size(), 4u);
    EXPECT_TRUE(hardware.filter_attribute_rows("ResolutionX", {"640", "0"}));
    EXPECT_EQ(hardware.get_attribute_rows(), (std::vector<hard::AttributeRow>{b, kWindowRow}));
    // The selected kFull4 was filtered out, so a row is chosen anew: b differs from the default in
    // two cells, the window row in three.
    EXPECT_EQ(hardware.get_selected_row(), 0u);

    // False has two meanings: an unknown column such as Depth leaves the table alone, while here
    // no row matches the empty value list and the table ends up empty.
    EXPECT_FALSE(hardware.filter_attribute_rows("Antialiasing", {}));
    EXPECT_TRUE(hardware.get_attribute_rows().empty());
    EXPECT_FALSE(hardware.start(nullptr));
    EXPECT_TRUE(hardware.get_attribute_choices("Fullscreen").empty());
}

TEST(VideoModeTable, LengthMismatchesThrowAndChangeNothing)
{
    StubHardware hardware;
    try {
        hardware.set_attribute_names(kColumns, {"Yes"});
        FAIL();
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::lib3d::hard::Hardware::set_attribute_names");
        EXPECT_EQ(gluck.description, "names.size() != values.size()");
    }
    // The lengths are checked before anything is stored. Valid names are set next so that the
    // second throw can come only from the row's length.
    EXPECT_TRUE(hardware.get_attribute_names().empty());
    hardware.set_attribute_names(kColumns, kFull);
    try {
        hardware.add_attribute_table_row({"Yes"});
        FAIL();
    } catch (const vexo::Gluck& gluck) {
        EXPECT_EQ(gluck.place, "vexo::lib3d::hard::Hardware::add_attribute_table_row");
        EXPECT_EQ(gluck.description, "attribute_names.size() != values.size()");
    }
    EXPECT_TRUE(hardware.get_attribute_rows().empty());
}

TEST(VideoModeTable, FindHardwareByNameComparesWholeNames)
{
    StubHardware a("1: DirectX8 on A");
    StubHardware b("2: DirectX8 on B");
    std::vector<hard::Hardware*> list{&a, &b};
    EXPECT_EQ(hard::find_hardware_by_name(list.begin(), list.end(), "2: DirectX8 on B"), list.begin() + 1);
    // A prefix is no match, and no match gives the end of the range, as with std::find.
    EXPECT_EQ(hard::find_hardware_by_name(list.begin(), list.end(), "2: DirectX8"), list.end());
}
