// Frame animation: texture frames shown one after another on a sprite.
#include "vexo/animation/frame_animation.h"

#include <cmath>
#include <utility>

#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/material/texture_frame.h"
#include "vexo/lib3d/node/sprite.h"

namespace vexo::animation {

FrameAnimation::FrameAnimation(lib3d::node::Sprite* sprite)
{
    // A null met later in m_sprite can thus only mean that the sprite was destroyed.
    if (!sprite)
        throw Gluck("vexo\\animation\\FrameAnimation", "sprite");
    m_sprite = sprite;
}

// Defined here, where TextureFrame is a complete type: the header only declares it, and the
// unique_ptr elements of m_holds need its destructor.
FrameAnimation::~FrameAnimation() = default;

void FrameAnimation::Append(Frame frame)
{
    m_frames.push_back(std::move(frame));
    m_holds_taken = false;
    if (m_current == kEnd)
        m_current = 0;
}

void FrameAnimation::AddPicture(const filesystem::String& picture)
{
    Frame frame;
    frame.picture = picture;
    Append(std::move(frame));
}

void FrameAnimation::AddFrame(const filesystem::String& atlas, const Atom& name)
{
    Frame frame;
    // An empty path is resolved once, now; a later change of the sprite's atlas does not alter the
    // stored entry. An empty name leaves index at 0, so that entry is shown as frame 0.
    frame.atlas = atlas.empty() && m_sprite ? m_sprite->get_atlas(0) : atlas;
    frame.name = name;
    Append(std::move(frame));
}

void FrameAnimation::AddFrame(const filesystem::String& atlas, int index)
{
    Frame frame;
    frame.atlas = atlas.empty() && m_sprite ? m_sprite->get_atlas(0) : atlas;
    frame.index = index;
    Append(std::move(frame));
}

void FrameAnimation::AddFrameRange(const filesystem::String& atlas, int from, int to)
{
    if (from > to)
        return;
    // Counted in 64 bits so that a range ending at the largest int ends.
    for (long long i = from; i <= to; ++i)
        AddFrame(atlas, static_cast<int>(i));
}

void FrameAnimation::SetFrameTime(float seconds)
{
    // The negated comparison refuses NaN too, which compares false with everything. Update divides
    // by this value.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        return;
    m_frame_time = seconds;
    m_time_left = seconds;
}

void FrameAnimation::Preload()
{
    if (!m_holds_taken)
        TakeHolds();
}

void FrameAnimation::TakeHolds()
{
    std::vector<filesystem::String> atlases, pictures;
    const auto addDistinct = [](std::vector<filesystem::String>& list, const filesystem::String& path) {
        if (path.empty())
            return;
        for (const filesystem::String& known : list)
            if (known == path)
                return;
        list.push_back(path);
    };
    for (const Frame& frame : m_frames) {
        addDistinct(atlases, frame.atlas);
        addDistinct(pictures, frame.picture);
    }
    // Built in a local list: if making a texture frame throws, m_holds and m_holds_taken are
    // unchanged and the next call tries again. After the swap this list releases the old holds on
    // return.
    std::vector<std::unique_ptr<lib3d::material::TextureFrame>> holds;
    holds.reserve(atlases.size() + pictures.size());
    for (const filesystem::String& atlas : atlases)
        holds.push_back(std::make_unique<lib3d::material::TextureFrame>(atlas, 0));
    for (const filesystem::String& picture : pictures)
        holds.push_back(std::make_unique<lib3d::material::TextureFrame>(picture, false));
    // The new holds exist before the old ones go: media in both stay in use.
    m_holds.swap(holds);
    m_holds_taken = true;
}

std::size_t FrameAnimation::Next(std::size_t position) const
{
    // kEnd is tested first because kEnd + 1 wraps to 0, which would pass the size test and start
    // the list over.
    if (position == kEnd || position + 1 >= m_frames.size())
        return kEnd;
    return position + 1;
}

// Sets the whole texture without consulting m_last_shown, so the result does not depend on what
// this animation showed before.
void FrameAnimation::ShowCurrentFrame()
{
    if (m_current == kEnd)
        return;
    const Frame& frame = m_frames[m_current];
    lib3d::node::Sprite& sprite = *m_sprite;
    if (!frame.picture.empty())
        sprite.set_image(frame.picture, false, 0);
    else if (!(frame.name == Atom()))
        sprite.set_atlas_frame(frame.atlas, frame.name, 0);
    else
        sprite.set_atlas_frame_index(frame.atlas, frame.index, 0);
    ++m_texture_sets;
    m_last_shown = m_current;
}

void FrameAnimation::ShowFrame(std::size_t position)
{
    try {
        ShowFrameOnSprite(position);
    } catch (lib3d::material::TextureAtlasFrameException& error) {
        // The same error, told where the frame was asked for.
        if (error.source.empty())
            error.source = m_source;
        throw;
    }
}

void FrameAnimation::ShowFrameOnSprite(std::size_t position)
{
    if (position == kEnd)
        return;
    // Entries are only ever appended, so the position in m_last_shown stays valid. It moves after
    // the setter returns: if that throws, the next comparison still uses the frame set before. For
    // entries A 0, A 1, B 0 the step to A 1 sets only a frame, the step to B 0 a whole texture.
    const Frame& frame = m_frames[position];
    lib3d::node::Sprite& sprite = *m_sprite;
    const bool named = !(frame.name == Atom());
    if (!frame.picture.empty()) {
        sprite.set_image(frame.picture, false, 0);
    } else if (m_last_shown != kEnd && m_frames[m_last_shown].picture.empty() &&
               m_frames[m_last_shown].atlas == frame.atlas) {
        if (named)
            sprite.set_frame(frame.name, 0);
        else
            sprite.set_frame_index(frame.index, 0);
        ++m_frame_sets;
        m_last_shown = position;
        return;
    } else if (named) {
        sprite.set_atlas_frame(frame.atlas, frame.name, 0);
    } else {
        sprite.set_atlas_frame_index(frame.atlas, frame.index, 0);
    }
    ++m_texture_sets;
    m_last_shown = position;
}

float FrameAnimation::Update(float dt)
{
    // A NaN or infinity must stop here, or it would stay in m_time_left for later updates.
    if (!m_sprite || !std::isfinite(dt))
        return dt;
    if (!m_holds_taken)
        TakeHolds();
    if (m_current == kEnd)
        return dt;
    if (!m_started) {
        ShowCurrentFrame();
        // Set only after the frame was shown, so a setter that throws is tried again at the next
        // update.
        m_started = true;
    }
    const float quotient = dt / m_frame_time;
    const float steps = std::floor(quotient);
    const float rem = static_cast<float>(std::fmod(static_cast<double>(dt), static_cast<double>(m_frame_time)));

    // Each pass moves current, so the loop ends by the end of the list at
    // the latest, however large the step count.
    for (long long i = 0; i < steps; ++i) {
        m_current = Next(m_current);
        if (m_current == kEnd) {
            if (!m_frames.empty())
                ShowFrame(m_frames.size() - 1);
            // With 3 frames of 0.5 s and dt 2.25 on the first frame, steps is 4 and rem 0.25. Pass
            // i = 2 leaves the list and answers (4 - 2 - 1) x 0.5 + 0.25 = 0.75, what remains
            // after 1.5 s of frames.
            return static_cast<float>(static_cast<double>(steps) - static_cast<double>(i) - 1.0) * m_frame_time + rem;
        }
        m_time_left = m_frame_time;
    }

    m_time_left -= rem;
    // After a whole step the time left is a full frame and rem is smaller, so this branch needs
    // steps to be 0. With 0.125 s left of a 0.5 s frame and dt 0.25, the overshoot is 0.125 and
    // the next frame keeps 0.375 s.
    if (m_time_left <= 0.0f) {
        m_current = Next(m_current);
        const float over = -m_time_left;
        m_time_left = m_frame_time - over;
        if (m_current == kEnd)
            return over;
        ShowFrame(m_current);
        return 0.0f;
    }
    if (steps >= 1.0f)
        ShowFrame(m_current);
    return 0.0f;
}

void FrameAnimation::Reset()
{
    m_current = m_frames.empty() ? kEnd : 0;
    m_time_left = m_frame_time;
    if (m_current != kEnd && m_sprite)
        ShowCurrentFrame();
}

} // namespace vexo::animation
