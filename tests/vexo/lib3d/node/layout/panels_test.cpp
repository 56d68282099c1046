// The panels laid out from small scene files read into a Root of a fixed
// size, as a screen reads its scene: each fixture with the rectangles its
// named nodes end up covering (global bounds), and the files that fail to
// load.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "fit_box_support.h"
#include "tests/support/scene_test_support.h"
#include "vexo/lib3d/node/layout/grid.h"
#include "vexo/lib3d/node/layout/properties.h"
#include "vexo/lib3d/node/layout/stack_panel.h"
#include "vexo/lib3d/node/registry.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"

namespace {

using layout_test::FitBox;
using vexo::Atom;
using vexo::lib3d::node::Node;
using vexo::lib3d::node::Root;
using Rect = vexo::math::Rect<float>;
using Vec2 = vexo::math::Vector2<float>;

// One case of the table: a scene is laid out in a root of the given size and each listed node is
// then looked up and measured. The strings are plain pointers to literals, which live as long as
// the program, so entries can be copied freely.
struct Fixture {
    const char* name;
    Vec2 size; // of the root
    const char* scene;
    // Rectangles are x, y, width, height from the lower left corner with y upwards, so a node in
    // the top half of a 200 high root has y 100. A bare Node has no area; its entry ends in 0, 0
    // and checks its position alone.
    std::vector<std::pair<const char*, Rect>> expected; // node name, global bounds
};

// gtest builds a new object for each TEST_F, so the files and the creator start fresh per test,
// though not per entry of a table looped over inside one test.
class PanelLayout : public ::testing::Test {
protected:
    // The scene read into a root of that size and laid out once.
    std::unique_ptr<Root> Layout(const std::string& scene, Vec2 size)
    {
        // The same file name serves every call, so a test that lays out several scenes in turn
        // relies on the later text taking the place of the earlier one.
        files.Add("layout.scene", scene);
        auto root = std::make_unique<Root>(Atom("root"));
        // The size must be there before layout() runs, because the panels divide it among their
        // children. The scenes themselves never state it.
        root->set_size(size);
        // A failed read is recorded with ADD_FAILURE rather than an ASSERT macro, since those
        // return without a value and this method returns a pointer. The test therefore goes on
        // with whatever was read, and missing nodes are reported again by ExpectRect.
        if (!vexo::lib3d::node::ReadScene(*root, vexo::filesystem::String("layout.scene")))
            ADD_FAILURE() << "the scene did not load";
        root->layout();
        // The caller owns the tree and has to keep this pointer for as long as it uses nodes found
        // in it.
        return root;
    }

    // Compares each of the four numbers by itself, so a failure names the node and shows which
    // coordinate is off. The tolerance of 1e-3 absorbs float rounding in positions that come from
    // divisions and scales.
    static void ExpectRect(Root& root, const char* name, const Rect& want)
    {
        // The named nodes mostly sit inside a panel or deeper, so the search has to go below the
        // root's direct children.
        Node* node = root.find_child(Atom(name), true);
        // A missing node ends this helper only, before the null pointer is used. The calling test
        // continues with its next rectangle.
        ASSERT_NE(node, nullptr) << name;
        const Rect got = node->get_global_bounds();
        EXPECT_NEAR(got.x, want.x, 1e-3) << name;
        EXPECT_NEAR(got.y, want.y, 1e-3) << name;
        EXPECT_NEAR(got.width, want.width, 1e-3) << name;
        EXPECT_NEAR(got.height, want.height, 1e-3) << name;
    }

    scenetest::SceneFiles files;
    // Scenes here use a FitBox element, a type of the tests, so its creator is kept as a member
    // and lives through the whole test body, including the reads that are meant to fail.
    vexo::lib3d::node::Creator<FitBox> fitBoxes;
};

// Worked cases: "Auto 1 2" in 340 gives the Auto column its 40 and splits the other 300 into 100
// and 200. A stack gap is Spacing times the mean of the two neighbours: 0.1 * (100 + 50) / 2 =
// 7.5, so b starts at 107.5 and c at 157.5 + 7.5 = 165. In the 2048 wide panel designed for 1024,
// x doubles: 100 becomes 200, and the centred 10 wide box starts at 195. Add new entries at the
// end, because ScalesOfTheFillModes picks the fill mode entry by its index.
const Fixture kFixtures[] = {
    {"grid columns Auto 1 2 in 340",
     {340, 100},
     R"(<Scene><Grid Columns="Auto 1 2 " Rows="1">
          <Rectangle Name="auto" Size="40 10" Grid.Cell="0 0"/>
          <Rectangle Name="one"/><Rectangle Name="two"/>
        </Grid></Scene>)",
     {{"auto", {0, 0, 40, 100}}, {"one", {40, 0, 100, 100}}, {"two", {140, 0, 200, 100}}}},
    {"grid rows 1 3: the first value is the bottom row, Cell row 0 the top; free children row-major",
     {200, 400},
     R"(<Scene><Grid Columns="1 1" Rows="1 3">
          <Rectangle Name="a"/><Rectangle Name="b"/><Rectangle Name="c"/>
        </Grid></Scene>)",
     {{"a", {0, 100, 100, 300}}, {"b", {100, 100, 100, 300}}, {"c", {0, 0, 100, 100}}}},
    {"grid: explicit cells first, free children around them, a bad cell and surplus children stay",
     {200, 200},
     R"(<Scene><Grid Columns="1 1" Rows="1 1">
          <Node Name="free1" Position="-5 -5"/>
          <Rectangle Name="topRight" Grid.Cell="1 0"/>
          <Node Name="outside" Position="7 7" Grid.Cell="2 0"/>
          <Rectangle Name="loser" Size="3 3" Grid.Cell="0 1"/><Rectangle Name="winner" Grid.Cell="0 1"/>
          <Node Name="free2"/><Node Name="surplus" Position="9 9"/>
        </Grid></Scene>)",
     {{"free1", {0, 100, 0, 0}},
      {"topRight", {100, 100, 100, 100}},
      {"outside", {7, 7, 0, 0}},
      {"loser", {-1.5f, -1.5f, 3, 3}},
      {"winner", {0, 0, 100, 100}},
      {"free2", {100, 0, 0, 0}},
      {"surplus", {9, 9, 0, 0}}}},
    {"grid: an Auto column with nothing of size is 0 wide; weights summing to 0 give 0",
     {100, 100},
     R"(<Scene><Grid Columns="Auto 0" Rows="1">
          <Rectangle Name="empty"/><Rectangle Name="zero"/>
        </Grid></Scene>)",
     {{"empty", {0, 0, 0, 100}}, {"zero", {0, 0, 0, 100}}}},
    {"horizontal stack, Spacing 0.1, content widths 100 50 100",
     {400, 50},
     R"(<Scene><StackPanel Spacing="0.1">
          <Rectangle Name="a" Size="100 20"/><Rectangle Name="b" Size="50 20"/><Rectangle Name="c" Size="100 20"/>
        </StackPanel></Scene>)",
     {{"a", {0, 0, 100, 50}}, {"b", {107.5f, 0, 50, 50}}, {"c", {165, 0, 100, 50}}}},
    {"horizontal stack, weights 1 and 3: no gap whatever the Spacing",
     {400, 50},
     R"(<Scene><StackPanel Spacing="0.5">
          <Rectangle Name="a" StackPanel.Weight="1"/><Rectangle Name="b" StackPanel.AutoSize="false" StackPanel.Weight="3"/>
        </StackPanel></Scene>)",
     {{"a", {0, 0, 100, 50}}, {"b", {100, 0, 300, 50}}}},
    {"vertical stack: the last child at the bottom",
     {100, 150},
     R"(<Scene><StackPanel Direction="Vertical">
          <Rectangle Name="first" Size="10 50"/><Rectangle Name="second" Size="10 50"/>
          <Rectangle Name="last" Size="10 50"/>
        </StackPanel></Scene>)",
     {{"first", {0, 100, 100, 50}}, {"second", {0, 50, 100, 50}}, {"last", {0, 0, 100, 50}}}},
    {"stack: a content child measuring 0 gets 0 and no gap; zero weights give 0",
     {100, 10},
     R"(<Scene><StackPanel Spacing="1">
          <Rectangle Name="nothing"/><Rectangle Name="weightless" StackPanel.Weight="0"/>
          <Rectangle Name="sized" Size="30 5"/>
        </StackPanel></Scene>)",
     {{"nothing", {0, 0, 0, 10}}, {"weightless", {0, 0, 0, 10}}, {"sized", {30, 0, 30, 10}}}},
    {"margins 0.1 0.2 0.1 0.2, Both, in 200 x 100",
     {200, 100},
     R"(<Scene><Margins Margins="0.1 0.2 0.1 0.2" Relation="Both"><Rectangle Name="child"/></Margins></Scene>)",
     {{"child", {20, 20, 160, 60}}}},
    {"margins 10, None, in (5, 5, 100, 100): the corner is not added",
     {500, 500},
     R"(<Scene><Rectangle Size="100 100" AnchorPoint="-0.05 -0.05">
          <Margins Margins="10" Relation="None"><Rectangle Name="child"/></Margins>
        </Rectangle></Scene>)",
     {{"child", {10, 10, 80, 80}}}},
    {"margins Horizontal and Vertical: all four fractions of one side, corner added",
     {200, 50},
     R"(<Scene><Grid Columns="1 1" Rows="1">
          <Margins Margins="0.1 0.1 0.1 0.1" Relation="Horizontal"><Rectangle Name="h"/></Margins>
          <Margins Margins="0.1 0.1 0.1 0.1" Relation="Vertical"><Rectangle Name="v"/></Margins>
        </Grid></Scene>)",
     {{"h", {10, 10, 80, 30}}, {"v", {105, 5, 90, 40}}}},
    {"a grid cell holding Margins holding a rectangle: nested layouters in the size just assigned",
     {300, 200},
     R"(<Scene><Grid Columns="1 2" Rows="1">
          <Rectangle Name="left"/>
          <Margins Name="cell" Margins="10"><Rectangle Name="inner"/></Margins>
        </Grid></Scene>)",
     {{"left", {0, 0, 100, 200}}, {"cell", {100, 0, 200, 200}}, {"inner", {110, 10, 180, 180}}}},
    {"panel 1024 x 768 in 2048 x 768: positions scale, the corner is not added",
     {2048, 768},
     R"(<Scene><Panel DefaultSize="1024 768" Margins="1 2 3 4" MarginRelation="None">
          <Node Name="centre" Position="512 384"/>
          <FitBox Name="fixed" BoxSize="10 10" Position="100 100" Panel.FillMode="ScaleFixed"/>
        </Panel></Scene>)",
     {{"centre", {1024, 384, 0, 0}}, {"fixed", {195, 95, 10, 10}}}},
    {"panel at its design size: nothing moves",
     {1024, 768},
     R"(<Scene><Panel DefaultSize="1024 768"><Node Name="centre" Position="512 384"/></Panel></Scene>)",
     {{"centre", {512, 384, 0, 0}}}},
    {"panel child ScaleAspectFit: SetBounds (50, 100, 100, 100), Scale 0.5, aligned in the square",
     {500, 1000},
     R"(<Scene><Panel DefaultSize="1000 1000">
          <FitBox Name="box" BoxSize="200 100" Anchor="0 0" Position="100 100" Panel.FillMode="ScaleAspectFit"/>
        </Panel></Scene>)",
     {{"box", {50, 125, 100, 50}}}},
    {"fill modes of a 40 x 20 leaf in 80 x 80",
     {80, 80},
     R"(<Scene><GroupPanel>
          <FitBox Name="fixed" BoxSize="40 20"/>
          <FitBox Name="fixedCorner" BoxSize="40 20" GroupPanel.Alignment="0 1"/>
          <FitBox Name="toFill" BoxSize="40 20" GroupPanel.FillMode="ScaleToFill"/>
          <FitBox Name="aspectFit" BoxSize="40 20" GroupPanel.FillMode="ScaleAspectFit"/>
          <FitBox Name="aspectFill" BoxSize="40 20" GroupPanel.FillMode="ScaleAspectFill"/>
          <FitBox Name="shrink" BoxSize="40 20" GroupPanel.FillMode="ShrinkAspectFit"/>
          <FitBox Name="empty" GroupPanel.FillMode="ScaleToFill"/>
        </GroupPanel></Scene>)",
     {{"fixed", {20, 30, 40, 20}},
      {"fixedCorner", {0, 60, 40, 20}},
      {"toFill", {0, 0, 80, 80}},
      {"aspectFit", {0, 20, 80, 40}},
      {"aspectFill", {-40, 0, 160, 80}},
      {"shrink", {20, 30, 40, 20}},
      {"empty", {40, 40, 0, 0}}}},
    {"a vertical stack sized by content inside a stack; UseSize gives its cross size",
     {300, 100},
     R"(<Scene><StackPanel>
          <StackPanel Name="inner" Direction="Vertical" Spacing="1">
            <Rectangle Name="top" Size="60 10"/><Rectangle Name="bottom" Size="40 20" StackPanel.UseSize="true"/>
          </StackPanel>
          <Rectangle Name="rest" StackPanel.Weight="1"/>
        </StackPanel></Scene>)",
     {{"inner", {0, 0, 20, 100}}, {"top", {0, 35, 20, 10}}, {"bottom", {0, 0, 20, 20}}, {"rest", {20, 0, 280, 100}}}},
};

// Runs the whole table. Nodes that get no place are checked too: "loser" gives up its cell to the
// later child naming the same one and keeps its 3 x 3 size centred on the origin, hence -1.5.
TEST_F(PanelLayout, FixturesPlaceTheirNodes)
{
    for (const Fixture& fixture : kFixtures) {
        // The rectangle checks print only the node name, and names such as "a" recur across
        // entries, so the trace is what tells which fixture failed.
        SCOPED_TRACE(fixture.name);
        // Each entry gets its own root, so nothing placed by one scene carries over to the next.
        std::unique_ptr<Root> root = Layout(fixture.scene, fixture.size);
        for (const auto& [name, rect] : fixture.expected)
            ExpectRect(*root, name, rect);
    }
}

// Bounds alone don't show how a size came about, so this looks at the Scale values behind the
// rectangles of the fill mode fixture.
TEST_F(PanelLayout, ScalesOfTheFillModes)
{
    // Index 15 is the entry "fill modes of a 40 x 20 leaf in 80 x 80". Inserting or removing an
    // entry before it makes this test read another scene, where these names are not found and the
    // lookups below would use a null pointer.
    std::unique_ptr<Root> root = Layout(kFixtures[15].scene, kFixtures[15].size);
    // The ratios are 80 / 40 = 2 across and 80 / 20 = 4 up. ScaleToFill takes both, ScaleAspectFit
    // the smaller and ScaleAspectFill the larger, which makes the leaf 160 wide and lets it stick
    // out by 40 on each side. ShrinkAspectFit stays at 1 because the leaf already fits, and a leaf
    // without size keeps 1 instead of dividing by zero.
    const std::pair<const char*, Vec2> scales[] = {{"fixed", {1, 1}},      {"toFill", {2, 4}}, {"aspectFit", {2, 2}},
                                                   {"aspectFill", {4, 4}}, {"shrink", {1, 1}}, {"empty", {1, 1}}};
    // Exact comparison works because 1, 2 and 4 have exact float values.
    for (const auto& [name, scale] : scales)
        EXPECT_EQ(root->find_child(Atom(name), true)->Scale.Get(), scale) << name;
    // Laid out again, the fits stay: they are relative to the captured bounds.
    root->layout();
    // Had the second pass measured the fitted 80 x 80 instead of the captured 40 x 20, the ratios
    // would have come out as 1 and 1.
    EXPECT_EQ(root->find_child(Atom("toFill"), true)->Scale.Get(), Vec2(2, 4));
    ExpectRect(*root, "aspectFit", Rect(0, 20, 80, 40));
}

// Attribute order in a scene matters: the first attached attribute creates the properties object,
// and what follows is set on that same object. The table's FitBox entries with a Position
// therefore write it ahead of Panel.FillMode, while "late" here does the reverse.
TEST_F(PanelLayout, ChildPropertiesTakeTheKindOfTheirFirstAttachedAttribute)
{
    std::unique_ptr<Root> root = Layout(R"(<Scene>
        <Grid Columns="1" Rows="1"><Rectangle Name="celled" Grid.Cell="0 0" Grid.FillMode="ScaleToFill"/></Grid>
        <StackPanel><Node Name="weighted" StackPanel.AutoSize="false" StackPanel.UseSize="1"/></StackPanel>
        <Panel DefaultSize="100 100"><Node Name="late" Panel.Alignment="0 1" Position="50 50"/></Panel>
      </Scene>)",
                                        Vec2(100, 100));
    // The cast yields null for any other kind of properties, so the check below it tests the kind
    // and also guards the access to FillMode.
    auto* grid = dynamic_cast<vexo::lib3d::node::layout::GridProperties*>(
        root->find_child(Atom("celled"), true)->get_layout_properties());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->FillMode, vexo::lib3d::node::layout::ScaleToFill);
    auto* stack = dynamic_cast<vexo::lib3d::node::layout::StackProperties*>(
        root->find_child(Atom("weighted"), true)->get_layout_properties());
    ASSERT_NE(stack, nullptr);
    // The scene gives no weight: with AutoSize "false" and no StackPanel.Weight the child has
    // weight 1. UseSize="1" also shows that a number is accepted as true.
    EXPECT_EQ(stack->Weight, 1.0f);
    EXPECT_TRUE(stack->UseSize);
    // Its properties were made before its Position was read: the relative
    // position is that of the origin, which the panel keeps.
    ExpectRect(*root, "late", Rect(0, 0, 0, 0));
}

// Follows one child from Margins to a grid, to see that a layouter replaces properties of a kind
// it can't use.
TEST_F(PanelLayout, GridGivesFreeChildrenPropertiesOfItsOwnKind)
{
    std::unique_ptr<Root> root = Layout(R"(<Scene><Grid Columns="1 1" Rows="1">
        <Margins Margins="1"><Rectangle Name="fromMargins" Margins.FillMode="ScaleToFill"/></Margins>
      </Grid></Scene>)",
                                        Vec2(100, 100));
    // The pointer is taken once and used again after the move, so the node must survive the change
    // of parent.
    Node* child = root->find_child(Atom("fromMargins"), true);
    // The rectangle's plain properties stay with it under Margins.
    EXPECT_EQ(typeid(*child->get_layout_properties()), typeid(vexo::lib3d::node::layout::Properties));
    // Moved under the grid, a second pass replaces them with grid properties.
    root->get_children().front()->add_child(child, true);
    // Nothing is replaced until the grid lays out its children. The Margins is now without a
    // child, which a file may not contain but this pass has to accept.
    root->layout();
    EXPECT_NE(dynamic_cast<vexo::lib3d::node::layout::GridProperties*>(child->get_layout_properties()), nullptr);
    // The emptied Margins still takes the first of the two 50 wide cells, so the moved rectangle
    // lands in the second, at x 50.
    ExpectRect(*root, "fromMargins", Rect(50, 0, 50, 100));
}

// Sets a panel attribute and attached ones, then checks that saving leaves no trace of them.
TEST_F(PanelLayout, NothingOfThePanelsIsSaved)
{
    std::unique_ptr<Root> root = Layout(R"(<Scene><Grid Columns="1" Rows="1" FixedBounds="false">
        <Rectangle Name="r" Grid.Cell="0 0" Grid.FillMode="ScaleToFill"/></Grid></Scene>)",
                                        Vec2(10, 10));
    // The grid itself is handed over as the top of what is saved, so only its child appears. The
    // child's Size of 10 10 is the single cell it was given, and its AnchorPoint was also set by
    // the layout, as the scene states neither.
    EXPECT_EQ(scenetest::SaveScene(*root->get_children().front()),
              R"(<Scene><Rectangle AnchorPoint="0 0" Size="10 10" Name="r"/></Scene>)");
}

TEST_F(PanelLayout, FilesThatFailToLoad)
{
    // Each line breaks one rule. Names of modes and "Auto" are case sensitive. A leading or
    // doubled space leaves an empty entry in a grid list, which fails, while one trailing space is
    // accepted. A Panel with children needs a DefaultSize without zeros, and Margins takes exactly
    // one child. An attached attribute has to carry the parent's type name and be one that this
    // parent offers, so Panel.Weight fails, as does StackPanel.Weight under a Grid.
    const char* const bad[] = {
        R"(<Panel DefaultSize="10 10"><FitBox Panel.FillMode="Stretch"/></Panel>)",
        R"(<Panel DefaultSize="10 10"><FitBox Panel.FillMode="scaleToFill"/></Panel>)",
        R"(<Panel DefaultSize="10 10"><FitBox Panel.Alignment="1"/></Panel>)",
        R"(<Panel DefaultSize="10 10"><FitBox Panel.Weight="1"/></Panel>)",
        R"(<Panel><Node/></Panel>)",
        R"(<Panel DefaultSize="0 10"><Node/></Panel>)",
        R"(<Panel DefaultSize="10"/>)",
        R"(<Panel Margins="x"/>)",
        R"(<Panel MarginRelation="Left"/>)",
        R"(<Margins/>)",
        R"(<Margins><Node/><Node/></Margins>)",
        R"(<Margins Relation="Some"><Node/></Margins>)",
        R"(<Grid Columns=" 1"/>)",
        R"(<Grid Columns="1  2"/>)",
        R"(<Grid Rows="1 auto"/>)",
        R"(<Grid Rows="1 x"/>)",
        R"(<Grid><Node Grid.Cell="a b"/></Grid>)",
        R"(<Grid><Node StackPanel.Weight="1"/></Grid>)",
        R"(<StackPanel Direction="Diagonal"/>)",
        R"(<StackPanel Spacing="wide"/>)",
        R"(<StackPanel><Node StackPanel.Weight="heavy"/></StackPanel>)",
        R"(<StackPanel><Node StackPanel.AutoSize="yes"/></StackPanel>)",
        R"(<StackPanel><Node StackPanel.UseSize="maybe"/></StackPanel>)",
        R"(<GroupPanel FixedBounds="maybe"/>)",
        R"(<GroupPanel><Node GroupPanel.Cell="0 0"/></GroupPanel>)",
        R"(<Node><Node Node.FillMode="ScaleToFill"/></Node>)",
    };
    for (const char* scene : bad) {
        SCOPED_TRACE(scene);
        try {
            // Load reports a bad file by throwing, so the line after it is reached only when the
            // scene was wrongly accepted.
            files.Load(std::string("<Scene>") + scene + "</Scene>");
            ADD_FAILURE() << "loaded";
        } catch (const vexo::GluckBadResource& error) {
            // The text is the same for every bad scene and doesn't tell the cause; only the trace
            // shows which one was being read.
            EXPECT_EQ(error.description, "error parsing resource");
        }
    }
    // What the checks pass: a childless Panel, one Margins child, an empty list.
    for (const char* scene : {R"(<Panel/>)", R"(<Margins><Node/></Margins>)", R"(<Grid Columns="" Rows="Auto 1 "/>)",
                              R"(<GroupPanel FixedBounds="False"/>)"})
        EXPECT_NO_THROW(files.Load(std::string("<Scene>") + scene + "</Scene>")) << scene;
}

} // namespace
