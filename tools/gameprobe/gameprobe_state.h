#pragma once
// The gameprobe tool's view of the running level as the player sees it: the
// "state" step's lines and the "taps:K" step's random taps.
//
// "state" prints, for the level of the current game screen (nothing without
// one), in client pixels (y down, one decimal):
//   field X Y W H                 the field's rectangle (the level's field
//                                 rectangle through the field camera)
//   ground Y                      the top of the drawn floor ("floor" of the
//                                 field layer), when the field shows one
//   gravity X Y                   the gravity point that pulls every shape
//                                 towards it, on a level that has one
//   shape ID KIND COLOUR X Y R VISIBLE [bubbled [2] | frozen]
//                                 each live shape in the level's order: ID
//                                 stable for the shape's life (1 the first
//                                 seen), KIND candy, monster, stone, rock,
//                                 indestructible or lightning, COLOUR the
//                                 colour's name or "-", X Y its sprite's
//                                 centre through the camera of the layer that
//                                 draws it (its body's without a sprite), R
//                                 the body's radius as drawn there, VISIBLE 1
//                                 when its sprite is drawn; a monster that
//                                 died or was collected stays listed (as
//                                 drawn) while its sprite is drawn, after
//                                 the "bar" lines; a candy in a soap bubble
//                                 ends with "bubbled" ("bubbled 2" in two
//                                 bubbles), a candy in an ice cube with
//                                 "frozen"
//   bar NAME X Y W H              each piece of the heads-up display over
//                                 the top of the field that is shown (the
//                                 bars "ScoreBack", "TimeBack" and
//                                 "MonstersBar", the buttons "RestartButton"
//                                 and "PauseButton", the monster icon
//                                 "Monster"): top-left corner and size;
//                                 also once a result window has taken the
//                                 piece into its own scene (the finish
//                                 window the monsters bar, the loss window
//                                 the icon); printed after the live shapes
//   link ID_A ID_B X1 Y1 X2 Y2    each link sprite drawn this frame: the
//                                 shapes of its link ("-" for one no longer
//                                 alive; both "-" for the sprite a broken
//                                 link left to its dying animation), the end
//                                 at A, then the end at B
//   highlight X Y W H             the shown tutorial hint's highlighted
//                                 objects (the rectangle its circle
//                                 "Highlight" follows: top-left corner
//                                 and size), once the circle has found them
//   glow X Y R                    after "highlight": each ring of light
//                                 the highlight draws round one of its
//                                 objects' shapes (centre, radius)
//   hint X Y TX TY                the shown tutorial hint's bubble, when
//                                 its arrow is drawn: the bubble's centre
//                                 and the arrow's tip
//   bubble X Y W H                the shown tutorial hint's bubble as
//                                 drawn (with or without an arrow, once
//                                 built; not while it waits unseen for
//                                 its target): top-left corner and size
//   hold                          the tutorial takes every tap on the
//                                 field: a lesson is being read (the
//                                 field is held)
//   named X Y W H                 with --named (SetNamedLines), after
//                                 "bubble": each shape of every object
//                                 the shown hint's lesson names (all that
//                                 its highlight's query matches, not only
//                                 the object the arrow points at; a node
//                                 it names by name: its rectangle),
//                                 top-left corner and size
//   time SECONDS                  the heads-up display's level time
//                                 (two decimals): it counts from the
//                                 first finished action, not while a
//                                 hint shows, and stays fixed once the
//                                 level has ended
//   collected N                   monsters collected so far
// "taps:K" taps K live candies picked by the probe's own generator (seeded
// by --seed, apart from the game's), one every 20 frames, while the level
// runs; it ends early when the level ends.
// "mash:K" is an eager player: K taps, one every 15 frames (a quarter of a
// second) from the level's first running frame, each on a removable group
// (any shape a tap takes, in a group of the level's smallest size or more)
// picked by the same generator, whatever the tutorial shows: a tap the
// tutorial withholds is taken by its hint, as a player's is. It ends early
// when the level ends.
//
// With --lessons, after each frame's walk, for the hints of the level's
// tutorial (ID a hint's TextId, "-" without one):
//   lesson set ID        the tutorial has set the hint (shown it, whether
//                        or not its bubble can be seen yet)
//   lesson drawn ID TEXT its bubble is drawn for the first time (built,
//                        placed, on the screen; TEXT its text): the frame
//                        at which a player first sees the lesson
//   lesson dropped ID    the tutorial moved past the set hint, or went, and
//                        its bubble was never drawn: a lesson nobody saw
//   lesson object ID     the first frame, since the hint was set, at which
//                        the level has the object its highlight names (its
//                        query answered by Level::FindObjectBounds); never
//                        for a hint that highlights nothing
//   lesson whole ID TEXT the first frame of a stretch in which its bubble is
//                        on the screen whole: drawn (built, placed, visible
//                        with its text), finished showing (the hint's fade
//                        over, the bubble sprung open to its size, opaque),
//                        inside the client area and under no picture of an
//                        open window; TEXT its text. After a line
//   lesson unpointed ID  when the bubble shows without pointing (no arrow,
//                        no highlight: its object went)
//   lesson hidden ID N   the first frame after that stretch (the bubble
//                        begins to fade out or spring shut, a window covers
//                        it, the hint or its tutorial went): N the frames
//                        (sixtieths of a second) it was whole
//   clock still          the first frame at which the level's clock stands
//                        still while it could run: the first action has
//                        started it, the level has not ended, the game is
//                        not paused
//   clock runs N         the first frame it moves again after N still frames
//   level over won|lost  the frame the level ends, won or lost (its
//                        tutorial closes then)
#include <functional>
#include <string>
#include <vector>

class Level;
namespace game {
class BaseScreen;
}

namespace gameprobe {

using PrintLine = std::function<void(const std::string&)>;

// Whether "state" prints the "named" lines (--named).
void SetNamedLines(bool named);
// Forgets the shapes and monsters seen, for a new game (ids start at 1).
void ForgetShapes();
// Called once every frame after the update: remembers the monsters'
// sprites, which outlive their monsters.
void TrackMonsters(game::BaseScreen* screen);
// The "state" lines (see above).
void PrintState(game::BaseScreen* screen, const PrintLine& print);
// The --stranded lines, printed once at the frame a level is lost, before
// its end sequence clears the field: for each live monster that no candy of
// its colour is linked to (none can be, when the level is lost),
//   stranded ID COLOUR N
// with N the live candies (lightning bombs included) of its colour on the
// field: 0 when its colour ran out, more when they lie out of its reach.
void PrintStranded(game::BaseScreen* screen, const PrintLine& print);

class RandomTapper {
public:
    enum Result { Wait, Tap, Done };

    explicit RandomTapper(unsigned seed) : m_state(seed) {}
    // Starts a step of K taps: random live candies ("taps:K"), or removable
    // groups every 15 frames ("mash:K", groups true).
    void Begin(int taps, bool groups = false);
    // Called once a frame before the frame's input: Tap with the client
    // pixel to touch, Wait, or Done once K taps were made or the level has
    // ended (or there is none).
    Result Frame(game::BaseScreen* screen, int& x, int& y);

private:
    int Next();
    // The eager player's frame.
    Result MashFrame(game::BaseScreen* screen, int& x, int& y);

    unsigned m_state;
    int m_left = 0;
    int m_frames = 0;
    bool m_groups = false;
};

// The --lessons lines.
class LessonWatch {
public:
    // Called once a frame after its walk.
    void Frame(game::BaseScreen* screen, const PrintLine& print);

private:
    struct Seen {
        const void* hint;
        std::string id;
        bool drawn;
        // Its highlight's query ("" for none), and whether the level has had
        // the object it names since the hint was set.
        std::string query;
        bool objectFound;
        // The frames of the stretch its bubble is whole now (0: not whole).
        int wholeFrames;
    };
    // The "clock" lines.
    void WatchClock(game::BaseScreen* screen, Level* level, const PrintLine& print);
    // The set hints of the tutorial seen last, in order, and its clock
    // then: a tutorial whose clock is lower is another one.
    std::vector<Seen> m_set;
    const void* m_tutorial = nullptr;
    float m_clock = 0.0f;
    // The level whose clock was read in the frame before, its time then and
    // the frames it has stood still since it last moved.
    const Level* m_clockLevel = nullptr;
    float m_time = 0.0f;
    int m_stillFrames = 0;
    bool m_over = false;
};

} // namespace gameprobe
