#pragma once
// Every name the game's code looks up in the content of its screens, its
// windows and its heads-up display, in one place: the layers, cameras,
// controls and nodes, each with the class that looks it up, what it must be
// (a text, a button ...), where it is looked for, what the player loses
// without it, and how much the code needs it:
//
//   Required  the screen or window cannot work without it (the code would
//             stop, or leave the player stuck): a file that lacks it is
//             refused, naming the file and the name (a vexo::GluckBadResource,
//             as for any bad resource);
//   Expected  the code goes on without it, but the player loses something (a
//             notice never shown, a star never lit, a bar never filled): the
//             game says once, on its error stream, which file lacks which
//             name;
//   Optional  a piece the content may leave out (background particles, a
//             publisher's logo, a node its show animation moves): looked for,
//             never reported.
//
// Each class checks all of its names when it is built (Verify, before it
// binds a control or fills a text): what lacks is said at once, not when the
// player first needs it. The code then takes each name through its entry:
// Require for a Required one, Find for the others, so that each lookup says
// where it is made how much it needs the name. The content check builds every
// screen and window and hears every name that lacks (SetObserver).
//
// Main thread only.
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

namespace vexo::lib3d::node {
class Node;
}
namespace game {
class Panel;
class ScreenBackendSite;
namespace controls {
class Control;
class ControlCollection;
} // namespace controls
} // namespace game

namespace scene_names {

enum class Kind { Layer, Camera, Control, Node };
enum class Need { Required, Expected, Optional };
// What the named object must be.
enum class Is {
    Any,
    Text,
    Sprite,
    FragmentSprite,
    Void,
    GroupPanel,
    Button,
    CheckButton,
    Slider,
    Scroll,
    PageScroll,
    Area
};

struct Name {
    const char* owner; // the class that looks it up
    Kind kind;
    const char* name;
    Is is;
    // What the player loses without it.
    const char* lost;
    // A node: the layer whose root it is looked for below ("" for the node
    // the owner is given, or a screen's or window's "Default" layer), the
    // node of that root it is looked for below ("" for the root itself), and
    // whether only the root and its children are searched (else the whole
    // tree, depth first).
    const char* layer;
    const char* below;
    bool childOnly;
    Need need;
};

template <Need N>
struct Entry : Name {
    constexpr Entry(const char* owner, Kind kind, const char* name, Is is, const char* lost, const char* layer = "",
                    const char* below = "", bool childOnly = false)
        : Name{owner, kind, name, is, lost, layer, below, childOnly, N}
    {}
};
using Required = Entry<Need::Required>;
using Expected = Entry<Need::Expected>;
using Optional = Entry<Need::Optional>;

// One owner's names, as Verify takes them.
using List = std::span<const Name* const>;

// A node that the show animation of its screen or window moves from and back
// to where the layout put it (MenuScreen::PrepareLayout): without it there
// is nothing to move.
constexpr Optional LaidOut(const char* owner, const char* name)
{
    return Optional{owner, Kind::Node, name, Is::Any, "its show animation has nothing to move", "Default"};
}

// Where an owner's names are looked up.
class Scope {
public:
    // A screen: its layers, cameras and controls.
    explicit Scope(game::ScreenBackendSite& site);
    // A window: its layers and controls.
    explicit Scope(const game::Panel& panel);
    // The tree below one node (the heads-up display, a level button), with
    // the controls of the screen it is on (null: none).
    explicit Scope(vexo::lib3d::node::Node& root, game::controls::ControlCollection* controls = nullptr);

    // The node a Node entry is looked for below; null when that is missing.
    vexo::lib3d::node::Node* BaseOf(const Name& name) const;
    vexo::lib3d::node::Node* Layer(const std::string& name) const;
    vexo::lib3d::node::Node* Camera(const std::string& name) const;
    game::controls::ControlCollection* Controls() const { return m_controls; }
    // The file the screen or window was read from ("" when not known).
    const std::string& File() const { return m_file; }

private:
    game::ScreenBackendSite* m_site = nullptr;
    const game::Panel* m_panel = nullptr;
    vexo::lib3d::node::Node* m_root = nullptr;
    game::controls::ControlCollection* m_controls = nullptr;
    std::string m_file;
};

// A name that lacks: the words that say so ("FILE: no node "AnimRoot", which
// GameCompleteScreen needs: without it ..."), the file at fault, and whether
// a control of that name is there but of another kind (a control collection
// tells of those itself, ControlCollection::SetKindMismatchObserver).
struct Missing {
    const Name* name = nullptr;
    std::string text;
    std::string file;
    bool otherKind = false;
};

// Told of every name that lacks when an owner is verified, Optional ones
// aside (the content check's); none by default. Answers the previous one.
using Observer = void (*)(const Missing& missing);
Observer SetObserver(Observer observer);

// Checks each name of the lists: a missing Expected name is said once on the
// error stream (to the observer instead, where one is installed); a missing
// Required one is told to the observer and refused: vexo::GluckBadResource
// with its words, naming its file (the first such name; any others are said
// as the Expected ones are).
void Verify(const Scope& scope, std::span<const List> lists);
inline void Verify(const Scope& scope, std::initializer_list<List> lists)
{
    Verify(scope, std::span<const List>(lists.begin(), lists.size()));
}

// The object of the name, or null when it is missing or of another kind.
vexo::lib3d::node::Node* FindNode(const Scope& scope, const Name& name);
std::shared_ptr<game::controls::Control> FindControl(const Scope& scope, const Name& name);
// The refusal of a Required name that lacks (Verify's).
[[noreturn]] void Refuse(const Scope& scope, const Name& name);

// A Required name's object as T (a node class, or a control class); refused
// when it lacks.
template <class T = vexo::lib3d::node::Node>
T& Require(const Scope& scope, const Required& name)
{
    T* found = nullptr;
    if constexpr (std::is_base_of_v<game::controls::Control, T>)
        found = dynamic_cast<T*>(FindControl(scope, name).get());
    else
        found = dynamic_cast<T*>(FindNode(scope, name));
    if (!found)
        Refuse(scope, name);
    return *found;
}

// An Expected or Optional name's object as T; null when it lacks (Verify
// has said so where the name is Expected).
template <class T = vexo::lib3d::node::Node, Need N>
T* Find(const Scope& scope, const Entry<N>& name)
{
    static_assert(N != Need::Required, "a Required name is taken with Require");
    if constexpr (std::is_base_of_v<game::controls::Control, T>)
        return dynamic_cast<T*>(FindControl(scope, name).get());
    else
        return dynamic_cast<T*>(FindNode(scope, name));
}

// ---- the names ----

// Of every screen the menu screen base serves (MenuScreen).
namespace menu {
inline constexpr Required kDefault{"MenuScreen", Kind::Layer, "Default", Is::Any,
                                   "the screen has no scene to show and no way out"};
inline constexpr Optional kBackgroundParticles{
    "MenuScreen", Kind::Node, "BackgroundParticles", Is::Any, "no particles behind the menu", "Default", "", true};
inline constexpr const Name* kAll[] = {&kDefault, &kBackgroundParticles};
} // namespace menu

// The volume controls of the main menu and the pause window (VolumeSlider,
// VolumePanels), below the Default layer's root they are given.
namespace volume {
inline constexpr Expected kSoundButton{"VolumeSlider", Kind::Control, "SoundButton", Is::CheckButton,
                                       "the sound panel never opens"};
inline constexpr Expected kMusicButton{"VolumeSlider", Kind::Control, "MusicButton", Is::CheckButton,
                                       "the music panel never opens"};
inline constexpr Expected kSoundSlider{"VolumeSlider", Kind::Control, "SoundSlider", Is::Slider,
                                       "the sound volume cannot be set"};
inline constexpr Expected kMusicSlider{"VolumeSlider", Kind::Control, "MusicSlider", Is::Slider,
                                       "the music volume cannot be set"};
inline constexpr Expected kSoundSliderHead{"VolumeSlider", Kind::Node, "SoundSliderHead", Is::Any,
                                           "the sound slider shows no knob where the volume is"};
inline constexpr Expected kMusicSliderHead{"VolumeSlider", Kind::Node, "MusicSliderHead", Is::Any,
                                           "the music slider shows no knob where the volume is"};
inline constexpr Expected kSoundMuted{"VolumeSlider", Kind::Node, "SoundMuted", Is::Any,
                                      "the sound button never shows that the sound is off"};
inline constexpr Expected kMusicMuted{"VolumeSlider", Kind::Node, "MusicMuted", Is::Any,
                                      "the music button never shows that the music is off"};
inline constexpr Expected kSoundVolume{"VolumeSlider", Kind::Node, "SoundVolume", Is::Any,
                                       "a touch on the open sound panel closes it"};
inline constexpr Expected kMusicVolume{"VolumeSlider", Kind::Node, "MusicVolume", Is::Any,
                                       "a touch on the open music panel closes it"};
inline constexpr const Name* kAll[] = {&kSoundButton,     &kMusicButton,     &kSoundSlider, &kMusicSlider,
                                       &kSoundSliderHead, &kMusicSliderHead, &kSoundMuted,  &kMusicMuted,
                                       &kSoundVolume,     &kMusicVolume};
} // namespace volume

// The main menu (MainMenuScreen).
namespace mainmenu {
inline constexpr const char* kOwner = "MainMenuScreen";
inline constexpr Required kPlayButton{kOwner, Kind::Control, "PlayButton", Is::Button, "no way into the game"};
inline constexpr Expected kInfoButton{kOwner, Kind::Control, "InfoButton", Is::Button, "no way to the credits"};
inline constexpr Expected kCloseButton{kOwner, Kind::Control, "CloseButton", Is::Button,
                                       "no way to end the game from the menu"};
inline constexpr Expected kMailButton{kOwner, Kind::Control, "MailButton", Is::Button, "no way to share by mail"};
inline constexpr Expected kTwitterButton{kOwner, Kind::Control, "TwitterButton", Is::Button,
                                         "no way to share on Twitter"};
inline constexpr Expected kFacebookButton{kOwner, Kind::Control, "FacebookButton", Is::Button,
                                          "no way to share on Facebook"};
inline constexpr Expected kFullscreenButton{kOwner, Kind::Control, "FullscreenButton", Is::Button,
                                            "no way to switch between window and full screen"};
inline constexpr Expected kLinkNotice{
    kOwner, Kind::Node, "LinkNotice", Is::Text, "a link or a share that does not open is never told", "Default"};
inline constexpr Optional kCopyright{
    kOwner, Kind::Node, "ZephCopyright", Is::Text, "the publisher's copyright notice is not shown", "Default"};
inline constexpr Optional kZephButton{
    kOwner, Kind::Node, "ZephButton", Is::Sprite, "the publisher's logo is not shown", "Default"};
inline constexpr Optional kZephButtonA{
    kOwner,    Kind::Node,  "ZephButtonA", Is::Sprite, "the publisher's logo does not light up under the pointer",
    "Default", "ZephButton"};
inline constexpr Optional kZephButtonNA{
    kOwner,    Kind::Node,  "ZephButtonNA", Is::Sprite, "the publisher's logo does not dim away from the pointer",
    "Default", "ZephButton"};
inline constexpr Optional kZephControl{kOwner, Kind::Control, "ZephButton", Is::Button,
                                       "the publisher's logo opens nothing"};
inline constexpr const Name* kAll[] = {
    &kPlayButton, &kInfoButton, &kCloseButton, &kMailButton,  &kTwitterButton, &kFacebookButton, &kFullscreenButton,
    &kLinkNotice, &kCopyright,  &kZephButton,  &kZephButtonA, &kZephButtonNA,  &kZephControl};
inline constexpr Optional kLaidOut[] = {
    LaidOut(kOwner, "InfoButton"),    LaidOut(kOwner, "SoundButton"),  LaidOut(kOwner, "MusicButton"),
    LaidOut(kOwner, "OptionsButton"), LaidOut(kOwner, "SocialButton"), LaidOut(kOwner, "PlayButton"),
    LaidOut(kOwner, "TibboTitle"),    LaidOut(kOwner, "LumoTitle"),    LaidOut(kOwner, "FacebookButton"),
    LaidOut(kOwner, "TwitterButton"), LaidOut(kOwner, "MailButton"),   LaidOut(kOwner, "TopLabel")};
// Laid out once the options are set up.
inline constexpr Optional kOptionsLaidOut[] = {LaidOut(kOwner, "SoundVolume"), LaidOut(kOwner, "MusicVolume"),
                                               LaidOut(kOwner, "FullscreenButton")};
} // namespace mainmenu

// The page dots and arrows of a paged scroll (AdditionalScrollGUI), on the
// level selection and the achievements.
namespace scrolldots {
inline constexpr const char* kOwner = "AdditionalScrollGUI";
inline constexpr Required kScroll{kOwner, Kind::Control, "scroll", Is::PageScroll, "the pages cannot be turned"};
inline constexpr Required kDotActive{kOwner,   Kind::Node, "DotActive", Is::Sprite, "no dot shows which page is shown",
                                     "Default"};
inline constexpr Required kDot{kOwner, Kind::Node, "Dot", Is::Any, "no dots to turn the pages with", "Default"};
inline constexpr Required kDotPlaces{kOwner,   Kind::Node, "DotPlaces", Is::Any, "the dots have no row to stand in",
                                     "Default"};
inline constexpr Expected kButtonLeft{kOwner, Kind::Control, "ButtonLeft", Is::Button,
                                      "no arrow turns to the page before"};
inline constexpr Expected kButtonRight{kOwner, Kind::Control, "ButtonRight", Is::Button,
                                       "no arrow turns to the next page"};
inline constexpr const Name* kAll[] = {&kScroll, &kDotActive, &kDot, &kDotPlaces, &kButtonLeft, &kButtonRight};
} // namespace scrolldots

// The level selection (LevelSelectScreen).
namespace levelselect {
inline constexpr const char* kOwner = "LevelSelectScreen";
inline constexpr Required kScrollArea{
    kOwner, Kind::Node, "ScrollArea", Is::Void, "the pages of level buttons have no place", "Default"};
inline constexpr Required kScrollTarget{
    kOwner, Kind::Node, "ScrollTarget", Is::Void, "the level buttons have no page to stand on", "Default"};
inline constexpr Required kWorld{kOwner,   Kind::Node, "World", Is::Any, "a chosen level never zooms in and starts",
                                 "Default"};
inline constexpr Expected kButtonBack{kOwner, Kind::Control, "ButtonBack", Is::Button, "no way back to the menu"};
inline constexpr Expected kButtonQRCode{kOwner, Kind::Control, "ButtonQRCode", Is::Button, "no way to the QR codes"};
inline constexpr Expected kLockedNotice{
    kOwner, Kind::Node, "LockedNotice", Is::Text, "a click on a locked level never says which win opens it", "Default"};
inline constexpr const Name* kAll[] = {&kScrollArea, &kScrollTarget, &kWorld,
                                       &kButtonBack, &kButtonQRCode, &kLockedNotice};
inline constexpr Optional kLaidOut[] = {LaidOut(kOwner, "ButtonBack"), LaidOut(kOwner, "DotsPanel"),
                                        LaidOut(kOwner, "ButtonQRCode")};
} // namespace levelselect

// A level button's own scene (LevelButton, data/levelselect/level_button.scene).
namespace levelbutton {
inline constexpr const char* kOwner = "LevelButton";
inline constexpr Required kNumber{kOwner, Kind::Node, "ButtonNumber", Is::Text, "the level buttons show no numbers"};
inline constexpr Expected kStar1{kOwner, Kind::Node, "Star1", Is::Any, "the first star a level earned never lights"};
inline constexpr Expected kStar2{kOwner, Kind::Node, "Star2", Is::Any, "the second star a level earned never lights"};
inline constexpr Expected kStar3{kOwner, Kind::Node, "Star3", Is::Any, "the third star a level earned never lights"};
inline constexpr const Name* kAll[] = {&kNumber, &kStar1, &kStar2, &kStar3};
} // namespace levelbutton

// The achievements (AchievementsScreen) and the cell each achievement is
// shown in (data/achievements/screen/cell.scene).
namespace achievements {
inline constexpr const char* kOwner = "AchievementsScreen";
inline constexpr Required kButtonBack{kOwner, Kind::Control, "ButtonBack", Is::Button, "no way back to the menu"};
inline constexpr Required kScrollArea{
    kOwner, Kind::Node, "ScrollArea", Is::Void, "the pages of achievements have no place", "Default"};
inline constexpr Required kScrollTarget{
    kOwner, Kind::Node, "ScrollTarget", Is::Void, "the achievements have no page to stand on", "Default"};
inline constexpr const Name* kAll[] = {&kButtonBack, &kScrollArea, &kScrollTarget};
inline constexpr const char* kCellOwner = "AchievementsScreen (a cell)";
inline constexpr Required kCell{kCellOwner, Kind::Node, "Achievement", Is::Any, "no achievement is shown"};
inline constexpr const Name* kCellAll[] = {&kCell};
// Below the cell's "Achievement" (and each copy of it).
inline constexpr Required kPicture{kCellOwner, Kind::Node, "Picture", Is::Sprite, "the achievements show no pictures"};
inline constexpr Required kTitle{kCellOwner, Kind::Node, "Title", Is::Text, "the achievements show no titles"};
inline constexpr Required kDescription{kCellOwner, Kind::Node, "Description", Is::Text,
                                       "the achievements are not described"};
inline constexpr const Name* kCellParts[] = {&kPicture, &kTitle, &kDescription};
} // namespace achievements

// The credits (CreditsScreen).
namespace credits {
inline constexpr const char* kOwner = "CreditsScreen";
inline constexpr Required kButtonBack{kOwner, Kind::Control, "ButtonBack", Is::Button, "no way back to the menu"};
inline constexpr Required kScroll{kOwner, Kind::Control, "scroll", Is::Scroll, "the credits do not roll"};
inline constexpr Required kButtonBackNode{
    kOwner,   Kind::Node, "ButtonBack", Is::Any, "the back button never comes in, and the screen never leaves",
    "Default"};
inline constexpr Required kScrollTarget{
    kOwner, Kind::Node, "ScrollTarget", Is::Void, "the credits have no column to roll", "Default"};
inline constexpr Required kTextPrototype{
    kOwner, Kind::Node, "TextPrototype", Is::Text, "the credits have no text to show", "Default"};
inline constexpr const Name* kAll[] = {&kButtonBack, &kScroll, &kButtonBackNode, &kScrollTarget, &kTextPrototype};
} // namespace credits

// The completion screen (GameCompleteScreen).
namespace complete {
inline constexpr const char* kOwner = "GameCompleteScreen";
inline constexpr Required kFullscreenButton{kOwner, Kind::Control, "FullscreenButton", Is::Button,
                                            "a tap never leaves the screen"};
inline constexpr Required kAnimRoot{kOwner,   Kind::Node, "AnimRoot", Is::Any, "the screen never shows what it holds",
                                    "Default"};
inline constexpr const Name* kAll[] = {&kFullscreenButton, &kAnimRoot};
} // namespace complete

// The splash screen (SplashScreen) and the loading screen (LoadingScreen).
namespace splash {
inline constexpr Required kDefault{"SplashScreen", Kind::Layer, "Default", Is::Any,
                                   "the splash screen has nothing to fade in, and never leads on"};
inline constexpr Expected kRootLayouter{
    "SplashScreen", Kind::Node, "RootLayouter", Is::GroupPanel, "the logos are never shown", "Default"};
inline constexpr const Name* kAll[] = {&kDefault, &kRootLayouter};
} // namespace splash
namespace loading {
inline constexpr Expected kDefault{"LoadingScreen", Kind::Layer, "Default", Is::Any,
                                   "the loading screen shows no progress"};
inline constexpr Expected kLoadingFill{
    "LoadingScreen", Kind::Node, "LoadingFill", Is::FragmentSprite, "the loading screen shows no progress", "Default"};
inline constexpr const Name* kAll[] = {&kDefault, &kLoadingFill};
} // namespace loading

// The game screen (GameScreen): its layers, its camera and its controls.
namespace gamescreen {
inline constexpr const char* kOwner = "GameScreen";
inline constexpr Required kGameField{kOwner, Kind::Layer, "GameField", Is::Any,
                                     "the level's shapes have no layer to be drawn in"};
inline constexpr Required kTutorial{kOwner, Kind::Layer, "Tutorial", Is::Any,
                                    "the lessons have no layer to be shown in"};
inline constexpr Expected kBackground{kOwner, Kind::Layer, "Background", Is::Any,
                                      "the level is played without its background"};
inline constexpr Required kFieldCamera{kOwner, Kind::Camera, "GameFieldCamera", Is::Any,
                                       "the field is not fitted to the window"};
inline constexpr Required kPauseButton{kOwner, Kind::Control, "PauseButton", Is::Button, "no way to pause"};
inline constexpr Required kRestartButton{kOwner, Kind::Control, "RestartButton", Is::Button,
                                         "no way to start the level again"};
inline constexpr Required kTouchArea{kOwner, Kind::Control, "TouchArea", Is::Area, "no tap reaches the field"};
inline constexpr Required kHud{
    kOwner, Kind::Node, "HUD", Is::Any, "the display never shows, and a restart never comes", "Default"};
inline constexpr const Name* kAll[] = {&kGameField,   &kTutorial,      &kBackground, &kFieldCamera,
                                       &kPauseButton, &kRestartButton, &kTouchArea,  &kHud};
inline constexpr Optional kLaidOut[] = {LaidOut(kOwner, "MonstersBar"), LaidOut(kOwner, "MonsterTable"),
                                        LaidOut(kOwner, "ScoreBar"),    LaidOut(kOwner, "TimeBar"),
                                        LaidOut(kOwner, "PauseButton"), LaidOut(kOwner, "RestartButton")};
} // namespace gamescreen

// The heads-up display over the field (GUIController, MonstersBar,
// TimeLabel, and the level's labels), below the game screen's Default layer.
namespace hud {
inline constexpr const char* kOwner = "GUIController";
inline constexpr Required kScoreLabel{kOwner, Kind::Node, "ScoreLabel", Is::Text, "the score is never shown"};
inline constexpr Required kAddedScore{kOwner, Kind::Node, "added_score", Is::Text,
                                      "no points rise from a removed group"};
inline constexpr Required kBonusLabel{kOwner, Kind::Node, "BonusLabel", Is::Text, "combos and bonuses are never told"};
inline constexpr Required kBonusLightning{kOwner, Kind::Node, "BonusLightning", Is::Any,
                                          "an earned lightning is never shown"};
inline constexpr Required kTimeLabel{kOwner, Kind::Node, "TimeLabel", Is::Text, "the level's time is never shown"};
inline constexpr Required kMonstersBar{kOwner, Kind::Node, "MonstersBar", Is::Any, "the monster goal is never shown"};
inline constexpr Required kMonsterButton{kOwner, Kind::Control, "MonsterButton", Is::Button,
                                         "the monster on the bar never answers a tap"};
inline constexpr Required kMonster{kOwner, Kind::Node, "Monster", Is::Sprite, "no monster on the bar"};
inline constexpr Required kMonstersLabel{kOwner, Kind::Node, "MonstersLabel", Is::Text,
                                         "the collected monsters are never counted"};
inline constexpr Required kRequiredMonstersLabel{kOwner, Kind::Node, "RequiredMonstersLabel", Is::Text,
                                                 "the monster goal is never told"};
inline constexpr Expected kStartLabel{kOwner, Kind::Node, "StartLabel", Is::Text, "no label tells which level starts"};
inline constexpr Expected kLabels{kOwner, Kind::Node, "Labels", Is::Any,
                                  "the level's labels stay when the player leaves it"};
inline constexpr Expected kWinLabel{kOwner, Kind::Node, "WinLabel", Is::Text, "a win is never told over the field"};
inline constexpr Expected kLoseLabel{kOwner, Kind::Node, "LoseLabel", Is::Text, "a loss is never told over the field"};
inline constexpr Optional kLoseBand{kOwner, Kind::Node, "LoseBand", Is::Any, "no band behind the loss's words",
                                    "",     "LoseLabel"};
inline constexpr const Name* kAll[] = {&kScoreLabel, &kAddedScore,  &kBonusLabel, &kBonusLightning,
                                       &kTimeLabel,  &kMonstersBar, &kStartLabel, &kLabels,
                                       &kWinLabel,   &kLoseLabel,   &kLoseBand};
// The monsters bar's parts, which a level with a monster goal needs
// (MonstersBar).
inline constexpr const Name* kBar[] = {&kMonsterButton, &kMonster, &kMonstersLabel, &kRequiredMonstersLabel};
} // namespace hud

// The windows over the game screen and the level selection (FinishWindow,
// LooseWindow, PauseWindow, QRCodeWindow), below their Default layers.
namespace window {
inline constexpr Required kDefault{"BaseWindow", Kind::Layer, "Default", Is::Any,
                                   "the window has nothing to show and never closes"};
inline constexpr const Name* kAll[] = {&kDefault};
} // namespace window
namespace finish {
inline constexpr const char* kOwner = "FinishWindow";
inline constexpr Required kBackButton{kOwner, Kind::Control, "BackButton", Is::Button, "no way back to the menu"};
inline constexpr Expected kContinueButton{kOwner, Kind::Control, "ContinueButton", Is::Button,
                                          "no way on to the next level"};
inline constexpr Required kRestartButton{kOwner, Kind::Control, "RestartButton", Is::Button,
                                         "no way to play the level again"};
inline constexpr Expected kStarScore{
    kOwner, Kind::Node, "StarScore", Is::Text, "the score a star asks for is not told", "Default"};
inline constexpr Expected kStarTime{kOwner,   Kind::Node, "StarTime", Is::Text, "the time a star asks for is not told",
                                    "Default"};
inline constexpr Expected kTime{kOwner, Kind::Node, "Time", Is::Text, "the level's time is not told", "Default"};
inline constexpr Expected kScore{kOwner, Kind::Node, "Score", Is::Text, "the level's score is not told", "Default"};
inline constexpr Expected kStar1{kOwner,   Kind::Node, "Star1", Is::Any, "the first star is never earned in sight",
                                 "Default"};
inline constexpr Expected kStar2{kOwner,   Kind::Node, "Star2", Is::Any, "the second star is never earned in sight",
                                 "Default"};
inline constexpr Expected kStar3{kOwner,   Kind::Node, "Star3", Is::Any, "the third star is never earned in sight",
                                 "Default"};
inline constexpr const Name* kAll[] = {&kBackButton, &kContinueButton, &kRestartButton, &kStarScore, &kStarTime,
                                       &kTime,       &kScore,          &kStar1,         &kStar2,     &kStar3};
inline constexpr Optional kLaidOut[] = {
    LaidOut(kOwner, "Time"),           LaidOut(kOwner, "Score"),         LaidOut(kOwner, "Star1"),
    LaidOut(kOwner, "Star2"),          LaidOut(kOwner, "Star3"),         LaidOut(kOwner, "BackButton"),
    LaidOut(kOwner, "ContinueButton"), LaidOut(kOwner, "RestartButton"), LaidOut(kOwner, "Fade")};
} // namespace finish
namespace loose {
inline constexpr const char* kOwner = "LooseWindow";
inline constexpr Required kBackButton{kOwner, Kind::Control, "BackButton", Is::Button, "no way back to the menu"};
inline constexpr Required kRestartButton{kOwner, Kind::Control, "RestartButton", Is::Button,
                                         "no way to play the level again"};
inline constexpr const Name* kAll[] = {&kBackButton, &kRestartButton};
inline constexpr Optional kLaidOut[] = {LaidOut(kOwner, "RestartButton"), LaidOut(kOwner, "BackButton"),
                                        LaidOut(kOwner, "Fade")};
} // namespace loose
namespace pause {
inline constexpr const char* kOwner = "PauseWindow";
inline constexpr Required kBack{kOwner, Kind::Control, "Back", Is::Button, "no way back into the level"};
inline constexpr Required kExit{kOwner, Kind::Control, "Exit", Is::Button, "no way back to the menu"};
inline constexpr Required kRestart{kOwner, Kind::Control, "Restart", Is::Button, "no way to start the level again"};
inline constexpr Expected kStarScore{
    kOwner, Kind::Node, "StarScore", Is::Text, "the score a star asks for is not told", "Default"};
inline constexpr Expected kStarTime{kOwner,   Kind::Node, "StarTime", Is::Text, "the time a star asks for is not told",
                                    "Default"};
inline constexpr Expected kTime{kOwner, Kind::Node, "Time", Is::Text, "the level's time is not told", "Default"};
inline constexpr Expected kScore{kOwner, Kind::Node, "Score", Is::Text, "the level's score is not told", "Default"};
inline constexpr Expected kStar1{kOwner,   Kind::Node, "Star1", Is::Any, "a first star held before never shows lit",
                                 "Default"};
inline constexpr Expected kStar2{kOwner,   Kind::Node, "Star2", Is::Any, "a second star held before never shows lit",
                                 "Default"};
inline constexpr Expected kStar3{kOwner,   Kind::Node, "Star3", Is::Any, "a third star held before never shows lit",
                                 "Default"};
inline constexpr const Name* kAll[] = {&kBack, &kExit,  &kRestart, &kStarScore, &kStarTime,
                                       &kTime, &kScore, &kStar1,   &kStar2,     &kStar3};
inline constexpr Optional kLaidOut[] = {LaidOut(kOwner, "Time"),  LaidOut(kOwner, "Score"),   LaidOut(kOwner, "Star1"),
                                        LaidOut(kOwner, "Star2"), LaidOut(kOwner, "Star3"),   LaidOut(kOwner, "Back"),
                                        LaidOut(kOwner, "Exit"),  LaidOut(kOwner, "Restart"), LaidOut(kOwner, "Music"),
                                        LaidOut(kOwner, "Sound")};
// Laid out once the volume controls are set up.
inline constexpr Optional kVolumeLaidOut[] = {LaidOut(kOwner, "SoundVolume"), LaidOut(kOwner, "MusicVolume")};
} // namespace pause
namespace qrcode {
inline constexpr const char* kOwner = "QRCodeWindow";
inline constexpr Required kBackButton{kOwner, Kind::Control, "BackButton", Is::Button, "no way to close the window"};
inline constexpr Expected kIOSButton{kOwner, Kind::Control, "iOSButton", Is::Button, "no code for iOS is shown"};
inline constexpr Expected kAndroidButton{kOwner, Kind::Control, "AndroidButton", Is::Button,
                                         "no code for Android is shown"};
inline constexpr Expected kWin8Button{kOwner, Kind::Control, "Win8Button", Is::Button,
                                      "no code for Windows 8 is shown"};
inline constexpr Expected kWP8Button{kOwner, Kind::Control, "WP8Button", Is::Button,
                                     "no code for Windows Phone is shown"};
inline constexpr const Name* kAll[] = {&kBackButton, &kIOSButton, &kAndroidButton, &kWin8Button, &kWP8Button};
inline constexpr Optional kLaidOut[] = {LaidOut(kOwner, "BackButton"),    LaidOut(kOwner, "iOSButton"),
                                        LaidOut(kOwner, "AndroidButton"), LaidOut(kOwner, "Win8Button"),
                                        LaidOut(kOwner, "WP8Button"),     LaidOut(kOwner, "QRCodePanel"),
                                        LaidOut(kOwner, "Title")};
} // namespace qrcode

} // namespace scene_names
