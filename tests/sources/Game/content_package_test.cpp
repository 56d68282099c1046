// The game's data package as the build made it, walked member by member:
// every scene, animation, tutorial and level file loads through the loader
// the game reads it with; every phrase key the content and the code use
// resolves; every file, atlas frame, emitter and sound the content and the
// code name is in the package (the emitters start in the session test); every catalogue level has a level type with a
// decoration. The screens, windows and controls are loaded by the session
// test that plays through them (gameprobe.session).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "Screens/screen_stage_support.h"
#include "sources/Game/Level/DecorationConfig.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelDecorations.h"
#include "sources/Game/Level/LevelLoader.h"
#include "sources/Game/Screens/LevelButton.h"
#include "sources/Game/Tutorials/Tutorial.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "tests/support/data_package.h"
#include "tests/support/tree_paths.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/void.h"
#include "vexo/lib3d/video_settings.h"
#include "vexo/pictureformat/loader.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/text/dictionary.h"

namespace {

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// The member names of a ZIP file, from its central directory (empty when
// the file has none).
std::vector<std::string> PackageNames(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    if (bytes.size() < 22)
        return names;
    std::size_t end = bytes.size() - 22;
    while (end > 0 && Le(bytes, end, 4) != 0x06054b50u)
        --end;
    if (Le(bytes, end, 4) != 0x06054b50u)
        return names;
    const std::uint32_t count = Le(bytes, end + 10, 2);
    std::size_t at = Le(bytes, end + 16, 4);
    for (std::uint32_t i = 0; i < count && at + 46 <= bytes.size() && Le(bytes, at, 4) == 0x02014b50u; ++i) {
        const std::size_t nameLength = Le(bytes, at + 28, 2);
        const std::size_t skip = nameLength + Le(bytes, at + 30, 2) + Le(bytes, at + 32, 2);
        if (at + 46 + nameLength > bytes.size())
            break;
        names.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at + 46),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 46 + nameLength));
        at += 46 + skip;
    }
    return names;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

class ContentPackage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(stage.Error(), "");
        RegisterTutorialNodeTypes();
        // Resource names are the members' below the package's "common/".
        for (const std::string& name : PackageNames(test_support::DataPackagePath()))
            if (!name.ends_with("/") && name.starts_with("common/"))
                members.insert(name.substr(7));
        ASSERT_GT(members.size(), 100u) << "the package " << test_support::DataPackagePath() << " lists too few members";
    }
    void TearDown() override { UnregisterTutorialNodeTypes(); }

    // The member's bytes through the game's resource manager.
    std::string Read(const std::string& name)
    {
        std::unique_ptr<vexo::resource::Resource> resource =
            vexo::resource::Manager::CreateResource(vexo::filesystem::String(name));
        std::vector<std::uint8_t> bytes;
        if (!resource || !vexo::resource::ReadAll(*resource, bytes))
            return {};
        return std::string(bytes.begin(), bytes.end());
    }

    // A resource name as the content gives it: the member itself, or a
    // member of that name with an extension (pictures and sounds are named
    // without one). One leading "/" is dropped, as the game's providers do.
    bool Exists(std::string name) const
    {
        if (!name.empty() && name[0] == '/')
            name.erase(0, 1);
        if (members.count(name))
            return true;
        auto it = members.lower_bound(name + ".");
        return it != members.end() && it->compare(0, name.size() + 1, name + ".") == 0;
    }

    // Every member whose name ends so.
    std::vector<std::string> Members(const std::string& end) const
    {
        std::vector<std::string> found;
        for (const std::string& name : members)
            if (name.ends_with(end))
                found.push_back(name);
        return found;
    }

    // The members the content writes as text.
    std::vector<std::string> TextMembers() const
    {
        std::vector<std::string> found;
        for (const char* end : test_support::kPackageXmlEndings)
            for (const std::string& name : Members(end))
                found.push_back(name);
        return found;
    }

    screentest::ScreenStage stage{256, 192};
    std::set<std::string> members;
};

TEST_F(ContentPackage, EveryXmlMemberIsAmongTheTextMembersWalked)
{
    const std::vector<std::string> walked = TextMembers();
    for (const std::string& name : members) {
        const std::string text = Read(name);
        const std::size_t start = text.find_first_not_of(" \t\r\n");
        if (start != std::string::npos && text.compare(start, 1, "<") == 0) {
            EXPECT_NE(std::find(walked.begin(), walked.end(), name), walked.end())
                << name << " is XML, but its ending is not among the package's XML endings";
        }
    }
}

TEST_F(ContentPackage, EverySceneAnimationTutorialAndLevelLoads)
{
    int scenes = 0;
    for (const std::string& name : Members(".scene")) {
        try {
            // A level button's scene is read into the button's own node type.
            std::unique_ptr<vexo::lib3d::node::Node> node(
                name == "data/levelselect/level_button.scene"
                    ? LevelButton::Create(nullptr)
                    : vexo::lib3d::node::CreateFromResource(vexo::Atom("content"), nullptr,
                                                            vexo::filesystem::String(name)));
            EXPECT_TRUE(node) << name;
            ++scenes;
        } catch (const vexo::Gluck& error) {
            ADD_FAILURE() << name << ": " << error.place << ": " << error.description;
        }
    }
    EXPECT_GE(scenes, 20);

    for (const std::string& name : Members(".anim")) {
        try {
            EXPECT_TRUE(vexo::animation::CachedAnimations::Load(name)) << name;
        } catch (const vexo::Gluck& error) {
            ADD_FAILURE() << name << ": " << error.place << ": " << error.description;
        }
    }

    vexo::lib3d::node::Void hints(vexo::Atom("Hints"), nullptr);
    const std::vector<std::string> tutorials = Members(".tutorial");
    EXPECT_EQ(tutorials.size(), 8u);
    for (const std::string& name : tutorials) {
        const std::string stem = name.substr(name.rfind('/') + 1, name.size() - name.rfind('/') - 1 - 9);
        try {
            std::unique_ptr<Tutorial> tutorial = TutorialLoader::Load(nullptr, &hints, stem, false);
            ASSERT_TRUE(tutorial) << name;
            EXPECT_GE(tutorial->GetHints().size(), 1u) << name;
        } catch (const vexo::Gluck& error) {
            ADD_FAILURE() << name << ": " << error.place << ": " << error.description;
        }
    }

    // The catalogue's levels, each with a level type whose environment has
    // a decoration.
    const DecorationConfig decorations(vexo::filesystem::String("data/decorations/decorations.xml"));
    const std::string catalogue = Read("data/levels/levels.list");
    const std::regex entry("FileName=\"([^\"]+)\"");
    int levels = 0;
    for (auto it = std::sregex_iterator(catalogue.begin(), catalogue.end(), entry); it != std::sregex_iterator();
         ++it) {
        const std::string file = "data/levels/" + (*it)[1].str() + ".xml";
        ++levels;
        try {
            const LevelLoader loader{vexo::filesystem::String(file)};
            const std::optional<std::string> environment = FindEnvironmentIndex(static_cast<int>(loader.GetSettings().levelType));
            ASSERT_TRUE(environment) << file;
            EXPECT_NO_THROW(decorations.GetDecorationDef(vexo::Atom(*environment))) << file;
        } catch (const vexo::Gluck& error) {
            ADD_FAILURE() << file << ": " << error.place << ": " << error.description;
        }
    }
    EXPECT_GE(levels, 7);
}

// "Star1" is the time goal's star, "Star2" the completion's, "Star3" the
// score goal's. Wherever stars show, they read from the left in the order a
// win usually earns them: completion, score, time.
TEST_F(ContentPackage, TheStarsReadCompletionScoreTimeFromTheLeft)
{
    for (const char* name : {"data/levelselect/level_button.scene", "data/screens/finish_window.scene",
                             "data/screens/pause_window.scene"}) {
        std::unique_ptr<vexo::lib3d::node::Node> node(
            std::string(name) == "data/levelselect/level_button.scene"
                ? LevelButton::Create(nullptr)
                : vexo::lib3d::node::CreateFromResource(vexo::Atom("content"), nullptr,
                                                        vexo::filesystem::String(name)));
        ASSERT_TRUE(node) << name;
        float x[3] = {};
        for (int star = 0; star < 3; ++star) {
            vexo::lib3d::node::Node* found = node->find_child(vexo::Atom("Star" + std::to_string(star + 1)), true);
            ASSERT_NE(found, nullptr) << name << " Star" << star + 1;
            x[star] = found->get_global_position().x;
        }
        EXPECT_LT(x[1], x[2]) << name << ": the completion star stands left of the score star";
        EXPECT_LT(x[2], x[0]) << name << ": the score star stands left of the time star";
    }
}

// Every frame of the drawn game atlases stands in a gutter of two pixels
// that repeats its edge pixels: a frame drawn scaled, filtered, takes in
// nothing of its neighbours in the picture (a faint line at a candy's edge).
TEST_F(ContentPackage, TheGameAtlasesFramesHaveGuttersThatRepeatTheirEdges)
{
    for (const char* name : {"data/monsters/normal", "data/shapes/shapes", "data/monsters/monster_orange"}) {
        SCOPED_TRACE(name);
        std::vector<std::uint8_t> bytes;
        auto png = vexo::resource::Manager::CreateResource(vexo::filesystem::String(std::string(name) + ".png"));
        ASSERT_TRUE(png && vexo::resource::ReadAll(*png, bytes));
        auto picture = vexo::pictureformat::CreateDecompressorBySignature(bytes.data(), bytes.size());
        ASSERT_TRUE(picture && picture->frame_count() >= 1);
        const int width = picture->width(0), height = picture->height(0);
        std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
        picture->reset(vexo::pictureformat::RGBA, 0);
        for (int y = height - 1; y >= 0; --y) // bottom row first
            picture->unpack_row(rgba.data() + std::size_t(y) * width * 4);
        const auto at = [&](int x, int y) {
            const std::size_t i = (std::size_t(y) * width + x) * 4;
            return std::vector<std::uint8_t>(rgba.begin() + i, rgba.begin() + i + 4);
        };
        auto atlas = vexo::resource::Manager::CreateResource(vexo::filesystem::String(std::string(name) + ".atlas"));
        std::vector<std::uint8_t> text;
        ASSERT_TRUE(atlas && vexo::resource::ReadAll(*atlas, text));
        const std::string xml(text.begin(), text.end());
        const std::regex frame("Name=\"([^\"]+)\" Rect=\"(\\d+) (\\d+) (\\d+) (\\d+)\"");
        int frames = 0;
        for (std::sregex_iterator it(xml.begin(), xml.end(), frame), end; it != end; ++it, ++frames) {
            const std::string frameName = (*it)[1];
            const int x = std::stoi((*it)[2]), y = std::stoi((*it)[3]), w = std::stoi((*it)[4]), h = std::stoi((*it)[5]);
            ASSERT_TRUE(x >= 2 && y >= 2 && x + w + 2 <= width && y + h + 2 <= height) << frameName;
            for (int gutter = 1; gutter <= 2; ++gutter) {
                for (int i = 0; i < w; ++i) {
                    ASSERT_EQ(at(x + i, y - gutter), at(x + i, y)) << frameName << " above, column " << i;
                    ASSERT_EQ(at(x + i, y + h - 1 + gutter), at(x + i, y + h - 1)) << frameName << " below, column " << i;
                }
                for (int j = 0; j < h; ++j) {
                    ASSERT_EQ(at(x - gutter, y + j), at(x, y + j)) << frameName << " left, row " << j;
                    ASSERT_EQ(at(x + w - 1 + gutter, y + j), at(x + w - 1, y + j)) << frameName << " right, row " << j;
                }
            }
        }
        EXPECT_GT(frames, 0);
    }
}

TEST_F(ContentPackage, EveryPhraseKeyResolves)
{
    const std::wstring& notFound = vexo::text::GetText("no such phrase key");
    std::set<std::string> keys;
    const std::regex textId("TextId=\"([^\"]+)\"");
    for (const std::string& name : TextMembers()) {
        const std::string text = Read(name);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), textId); it != std::sregex_iterator(); ++it)
            keys.insert((*it)[1].str());
    }
    EXPECT_GE(keys.size(), 20u);
    // The keys the code builds: the combo label, the sharing texts, the
    // credits' lines (7), the win labels (4) and the loss labels.
    for (const char* key :
         {"combo", "store_email_description", "store_email_title", "store_facebook_description",
          "store_twitter_description", "lose_label_lose_candy", "lose_label_lose_turns", "lose_label_lose_goal",
          "lose_label_no_red", "lose_label_no_yellow", "lose_label_no_blue", "lose_label_no_purple",
          "lose_label_no_orange"})
        keys.insert(key);
    for (int k = 1; k <= 7; ++k)
        keys.insert("credits" + std::to_string(k));
    for (int k = 1; k <= 4; ++k)
        keys.insert("win_label" + std::to_string(k));
    for (const std::string& key : keys)
        EXPECT_NE(vexo::text::GetText(key), notFound) << key;
}

// Each reason of a loss has words of its own: the banner says why the level
// was lost, and a goal out of reach is no "No moves left!".
TEST_F(ContentPackage, EachLossReasonHasItsOwnWords)
{
    const std::wstring& candy = vexo::text::GetText("lose_label_lose_candy");
    const std::wstring& turns = vexo::text::GetText("lose_label_lose_turns");
    const std::wstring& goal = vexo::text::GetText("lose_label_lose_goal");
    EXPECT_EQ(turns, L"No moves left!");
    EXPECT_NE(goal, vexo::text::GetText("no such phrase key"));
    EXPECT_NE(goal, turns);
    EXPECT_NE(goal, candy);
    EXPECT_NE(candy, turns);
    EXPECT_EQ(goal, L"Too few candies left!");
    // A monster whose colour ran out is named by its colour, in the
    // colours' order.
    const char* const colours[] = {"red", "yellow", "blue", "purple", "orange"};
    for (const char* colour : colours) {
        const std::wstring wide(colour, colour + std::strlen(colour));
        EXPECT_EQ(vexo::text::GetText(std::string("lose_label_no_") + colour),
                  L"No " + wide + L" candies left for the " + wide + L" monster!");
    }
}

TEST_F(ContentPackage, EveryNamedFileFrameEmitterAndSoundExists)
{
    // Files the content names ("data/..." attribute values).
    const std::regex named("=\"(/?data/[^\"<>*\\s]+)\"");
    const std::regex framed("Atlas=\"(/?data/[^\"]+)\"[^>]*?Frame=\"([^\"]+)\"|Frame=\"([^\"]+)\"[^>]*?Atlas=\"(/?data/"
                            "[^\"]+)\"");
    int frames = 0;
    for (const std::string& name : TextMembers()) {
        const std::string text = Read(name);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(Exists((*it)[1].str())) << name << " names " << (*it)[1].str();
        for (auto it = std::sregex_iterator(text.begin(), text.end(), framed); it != std::sregex_iterator(); ++it) {
            std::string atlas = (*it)[1].matched ? (*it)[1].str() : (*it)[4].str();
            const std::string frame = (*it)[1].matched ? (*it)[2].str() : (*it)[3].str();
            if (atlas[0] == '/')
                atlas.erase(0, 1);
            const std::string frames_ = Read(atlas);
            EXPECT_NE(frames_.find("Name=\"" + frame + "\""), std::string::npos)
                << name << " names frame " << frame << " of " << atlas;
            ++frames;
        }
    }
    EXPECT_GE(frames, 30);

    // Files the code names: whole names, and the beginnings of names it
    // completes ("data/monsters/normal_" + colour).
    const std::regex literal("\"(/?data/[^\"%<>*\\s]+)\"(\\s*\\+)?");
    int literals = 0;
    {
        for (const auto& entry :
             std::filesystem::recursive_directory_iterator(std::string(test_support::TestDataFolder()) + "/../../sources/Game")) {
            if (entry.path().extension() != ".cpp")
                continue;
            const std::string text = ReadFile(entry.path().string());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator();
                 ++it) {
                std::string name = (*it)[1].str();
                if (name[0] == '/')
                    name.erase(0, 1);
                ++literals;
                if ((*it)[2].matched || name.ends_with("/")) {
                    auto found = members.lower_bound(name);
                    EXPECT_TRUE(found != members.end() && found->compare(0, name.size(), name) == 0)
                        << entry.path().filename().string() << " names " << name << "...";
                } else {
                    EXPECT_TRUE(Exists(name)) << entry.path().filename().string() << " names " << name;
                }
            }
        }
    }
    EXPECT_GE(literals, 40);

    // Emitters: the decorations' backgrounds and the game's effects.
    std::set<std::string> emitters = {"fx_game_birth", "fx_game_ice_cut", "fx_game_trail"};
    const DecorationConfig decorations(vexo::filesystem::String("data/decorations/decorations.xml"));
    for (const auto& [name, definition] : decorations.GetDefinitions()) {
        emitters.insert(definition.particles);
        EXPECT_TRUE(Exists(definition.background)) << name.GetName();
        EXPECT_NE(Read(definition.levelButtonAtlas).find("Name=\"" + definition.levelButtonFrame + "\""),
                  std::string::npos)
            << name.GetName();
        EXPECT_NE(
            Read(definition.disabledLevelButtonAtlas).find("Name=\"" + definition.disabledLevelButtonFrame + "\""),
            std::string::npos)
            << name.GetName();
    }
    EXPECT_EQ(decorations.GetDefinitions().size(), 4u);
    // The effects file names its emitters as plain text.
    const std::string effects = Read("data/game/fx.ptc");
    ASSERT_FALSE(effects.empty());
    for (const std::string& name : emitters)
        EXPECT_NE(effects.find(name), std::string::npos) << name;

    // Sounds: every entry of the sound list is a WAVE file of the package.
    const std::string list = Read("data/sounds/sounds.xml");
    const std::regex sound("<Sound Name=\"([^\"]+)\" Path=\"([^\"]+)\"");
    int sounds = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), sound); it != std::sregex_iterator(); ++it) {
        const std::string wave = Read((*it)[2].str() + ".wav");
        EXPECT_TRUE(wave.size() > 44 && wave.compare(0, 4, "RIFF") == 0 && wave.compare(8, 4, "WAVE") == 0)
            << (*it)[1].str();
        ++sounds;
    }
    EXPECT_EQ(sounds, 11);
}

} // namespace

namespace {

// "tibbolumo settings" shows the package's words: a title, "OK" and
// "Cancel", and a label for the adapter row and every column of the
// Direct3D hardware's video modes, none of them the bare key (which the
// dialog shows for a word it lacks); nothing is filtered or hidden.
TEST_F(ContentPackage, TheVideoSettingsDialogHasItsWords)
{
    ASSERT_TRUE(Exists("starter.ini"));
    vexo::lib3d::StarterXML& starter = vexo::lib3d::StarterXML::instance();
    ASSERT_TRUE(starter.read(vexo::filesystem::String("starter.ini")));
    EXPECT_EQ(vexo::lib3d::translate_dialog_text("btnOK"), "OK");
    EXPECT_EQ(vexo::lib3d::translate_dialog_text("btnCancel"), "Cancel");
    for (const char* key : {"DialogCaption", "Adapter", "Fullscreen", "ResolutionX", "ResolutionY", "Antialiasing"}) {
        const std::string text = vexo::lib3d::translate_dialog_text(key);
        EXPECT_NE(text, key) << "no word for " << key;
        EXPECT_FALSE(text.empty()) << key;
    }
    EXPECT_TRUE(starter.filter.empty());
    EXPECT_TRUE(starter.hide.empty());
    starter.clear();
}

} // namespace
