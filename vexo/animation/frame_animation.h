#pragma once
// FrameAnimation: shows a list of texture frames on texture layer 0 of a
// sprite, one after another, each for the same frame time: frames of texture
// atlases (by name or by index) and whole pictures. It plays its list once
// and stays on the last frame; a loop around it repeats it through Reset.
//
// Update (dt):
//  1. takes the holds when they are not taken (below);
//  2. with no frame left (an empty list, or played to its end) answers all
//     of dt;
//  3. the first update shows the first frame in full before it counts;
//  4. steps = floor(dt / frame time) (the quotient in float), rem =
//     fmod(dt, frame time) (in double, stored as float);
//  5. each step moves to the next frame and gives it a full frame time (the
//     time already spent in the frame shown when the update began is
//     dropped); a step past the last frame shows the last frame and answers
//     (steps - i - 1) x frame time + rem for step i;
//  6. rem is taken from the time left; when that reaches 0 or less the next
//     frame comes with the overshoot carried into it (past the end: the
//     overshoot is answered and nothing is shown);
//  7. only the frame reached last is applied to the sprite, so however many
//     frames one update passes, the sprite changes once.
// A frame of the atlas shown last changes by the sprite's set_frame /
// set_frame_index only; another atlas sets atlas and frame together. A dt
// that is not a finite number changes nothing and is answered whole.
//
// Holds: one texture frame made from each distinct atlas and each distinct
// picture the frames name, kept while the animation lives so that switching
// back to a medium never loads it again. They are taken by Preload or by the
// first update, and again after frames are appended; the new holds are
// taken before the old ones are released, so shared media stay in use.
//
// The sprite is watched, not owned: once it is destroyed the animation sets
// nothing and every update answers all of dt.
//
// A frame name or index that the loaded atlas lacks throws
// material::TextureAtlasFrameException from the sprite's setter, with the
// animation already on that frame, and the animation's source (below) in
// the exception's `source`.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "vexo/animation/abstract_animation.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::node {
class Sprite;
}
namespace vexo::lib3d::material {
class TextureFrame;
}

namespace vexo::animation {

class FrameAnimation : public AbstractAnimation {
public:
    // One entry of the list: a picture (picture path set), or an atlas frame
    // chosen by name (name not empty) or else by index.
    struct Frame {
        filesystem::String picture;
        filesystem::String atlas;
        Atom name;
        int index = 0;
    };

    // The position of no frame (the end of the list).
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

    // A null sprite throws vexo::Gluck ("vexo\animation\FrameAnimation",
    // "sprite"). Frame time 0.1 s, no frames.
    explicit FrameAnimation(lib3d::node::Sprite* sprite);
    ~FrameAnimation() override;

    // Appends a picture frame.
    void AddPicture(const filesystem::String& picture);
    // Appends an atlas frame; an empty atlas path takes the atlas that layer
    // 0 of the sprite shows now.
    void AddFrame(const filesystem::String& atlas, const Atom& name);
    void AddFrame(const filesystem::String& atlas, int index);
    // AddFrame (atlas, i) for i = from .. to; nothing when from > to.
    void AddFrameRange(const filesystem::String& atlas, int from, int to);

    // Sets the frame time and the time left of the current frame. A value
    // that is not a positive finite number is ignored (it would make the
    // step count infinite or negative).
    void SetFrameTime(float seconds);
    // Takes the holds now when they are not taken.
    void Preload();
    // Where the animation was read ("FILE:LINE: <Frames>"; "" for one made
    // in code), said with a frame its atlas lacks.
    void SetSource(std::string source) { m_source = std::move(source); }
    const std::string& GetSource() const { return m_source; }

    float Update(float dt) override;
    // Back to the first frame with a full frame time; the first frame is
    // shown at once when there is one.
    void Reset() override;

    const std::vector<Frame>& GetFrames() const { return m_frames; }
    std::size_t GetCurrent() const { return m_current; }
    float GetFrameTime() const { return m_frame_time; }
    float GetTimeLeft() const { return m_time_left; }
    bool HoldsTaken() const { return m_holds_taken; }
    std::size_t GetHoldCount() const { return m_holds.size(); }
    // How often the animation set a whole texture (a picture, or an atlas
    // with its frame) and how often only a frame of the atlas shown.
    int GetTextureSets() const { return m_texture_sets; }
    int GetFrameSets() const { return m_frame_sets; }

private:
    void Append(Frame frame);
    void TakeHolds();
    // The next position after current, or kEnd.
    std::size_t Next(std::size_t position) const;
    void ShowCurrentFrame();
    void ShowFrame(std::size_t position);
    void ShowFrameOnSprite(std::size_t position);

    WowPtr<lib3d::node::Sprite> m_sprite;
    std::vector<Frame> m_frames;
    std::vector<std::unique_ptr<lib3d::material::TextureFrame>> m_holds;
    bool m_holds_taken = false;
    std::size_t m_current = kEnd;
    std::size_t m_last_shown = kEnd;
    float m_frame_time = 0.1f;
    float m_time_left = 0.1f;
    bool m_started = false;
    int m_texture_sets = 0;
    int m_frame_sets = 0;
    std::string m_source;
};

} // namespace vexo::animation
