// The "Frames" element of animation files.
#include "vexo/animation/xml/frame_animation_loader.h"

#include <utility>

#include "vexo/animation/frame_animation.h"
#include "vexo/converter.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/xml/stream.h"

namespace vexo::animation::xml {

namespace {

// The number of frames from .. to, 0 when from is greater than to.
long long RangeSize(int from, int to)
{
    // Both ends are widened before the subtraction, because a range across all of int holds
    // 4,294,967,296 values, more than a 32-bit int can count. 3 .. 5 gives 3, and the default 0 ..
    // -1 gives 0.
    return from > to ? 0 : static_cast<long long>(to) - static_cast<long long>(from) + 1;
}

} // namespace

FrameAnimationLoader::FrameAnimationLoader() = default;

FrameAnimationLoader::~FrameAnimationLoader() = default;

bool FrameAnimationLoader::AddItem(FrameItem item)
{
    // Checked before the push, so the item that makes 65,536 is still taken and the next one is
    // refused.
    if (static_cast<long long>(m_parameters.items.size()) >= kMaxFrames)
        return false;
    m_parameters.items.push_back(std::move(item));
    return true;
}

// Turns each child into entries of m_parameters.items. A child copies the element's Atlas, From
// and To as they stand at that moment, so the element's attributes must have been handled before
// its children arrive.
bool FrameAnimationLoader::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    NoteWhere(provider);
    if (name == "Frame") {
        FrameLoader frame;
        if (!provider.ParseObject(frame))
            return false;
        FrameItem item;
        if (!frame.src.empty()) {
            item.path = frame.src;
            item.picture = true;
        } else {
            item.path = frame.atlas.empty() ? m_parameters.atlas : frame.atlas;
            // Name and index are both copied; MakeFrameAnimation tests the name first, so the
            // index counts only when the name is empty.
            item.name = frame.name;
            item.index = frame.index;
        }
        return AddItem(std::move(item));
    }
    if (name == "Frames" || name == "FrameRange") {
        FrameRangeLoader range(m_parameters.atlas, m_parameters.from, m_parameters.to);
        if (!provider.ParseObject(range))
            return false;
        // The whole range is counted before any of it is added, so a refused range leaves the
        // items as they were. With 65,000 items present, 0 .. 535 just fits and 0 .. 536 does not.
        if (static_cast<long long>(m_parameters.items.size()) + RangeSize(range.from, range.to) > kMaxFrames)
            return false;
        // The counter is wider than int so that a range ending at the largest int can still step
        // past its end and stop.
        for (long long i = range.from; i <= range.to; ++i) {
            FrameItem item;
            item.path = range.atlas;
            item.index = static_cast<int>(i);
            m_parameters.items.push_back(std::move(item));
        }
        return true;
    }
    return false;
}

void FrameAnimationLoader::NoteWhere(vexo::xml::Provider& provider)
{
    // Each handler calls this first, so the place kept is that of the earliest event that had one.
    // While WhereNow gives nothing, the next call tries again.
    if (!m_parameters.where.empty())
        return;
    const std::string where = vexo::xml::WhereNow(provider);
    if (!where.empty())
        m_parameters.where = where + ": <Frames>";
}

bool FrameAnimationLoader::OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value)
{
    NoteWhere(provider);
    if (name == "Atlas") {
        m_parameters.atlas = filesystem::String(value);
        return true;
    }
    if (name == "From")
        return converter::ParseInt(value, m_parameters.from);
    if (name == "To")
        return converter::ParseInt(value, m_parameters.to);
    if (name == "Duration")
        return ReadDuration(provider, value, m_parameters.duration);
    if (name == "Preload")
        return converter::ParseBool(value, m_parameters.preload);
    return AbstractAnimationLoader::OnAttribute(provider, name, value);
}

bool FrameAnimationLoader::OnEndNode(vexo::xml::Provider& provider)
{
    // Covers an element that had neither attributes nor children, where no earlier handler has
    // noted the place.
    NoteWhere(provider);
    // Without children the element plays its own range.
    return !m_parameters.items.empty() || RangeSize(m_parameters.from, m_parameters.to) <= kMaxFrames;
}

AnimationFactory FrameAnimationLoader::MakeCreator()
{
    // The factory holds its own copy of the parameters, so it does not depend on this loader still
    // existing when an animation is made.
    return [parameters = m_parameters](lib3d::node::Node* target) { return MakeFrameAnimation(target, parameters); };
}

std::unique_ptr<AbstractAnimation> FrameAnimationLoader::MakeFrameAnimation(lib3d::node::Node* target,
                                                                            const Parameters& parameters)
{
    // A null target quietly gives no animation, while a node of the wrong type throws below.
    if (!target)
        return nullptr;
    auto* sprite = dynamic_cast<lib3d::node::Sprite*>(target);
    if (!sprite)
        throw Gluck("vexo\\animation\\xml\\FrameAnimationLoader",
                    "FrameAnimation cannot be in \"" + target->Name.Get().GetName() + "\", node should be a Sprite");
    auto animation = std::make_unique<FrameAnimation>(sprite);
    if (parameters.items.empty()) {
        animation->AddFrameRange(parameters.atlas, parameters.from, parameters.to);
    } else {
        // The picture flag is tested first: a picture item has an empty name and index 0, and
        // would otherwise be added as frame 0 of an atlas.
        for (const FrameItem& item : parameters.items) {
            if (item.picture)
                animation->AddPicture(item.path);
            else if (!item.name.empty())
                animation->AddFrame(item.path, Atom(item.name));
            else
                animation->AddFrame(item.path, item.index);
        }
    }
    animation->SetSource(parameters.where);
    if (parameters.duration != 0.0f)
        animation->SetFrameTime(parameters.duration);
    // Comes last, once the frames, the source and the frame time are set.
    if (parameters.preload)
        animation->Preload();
    return animation;
}

// ---- Children ----

bool FrameLoader::OnAttribute(vexo::xml::Provider&, const std::string& attribute, const std::string& value)
{
    if (attribute == "Src") {
        src = filesystem::String(value);
        return true;
    }
    if (attribute == "Atlas") {
        atlas = filesystem::String(value);
        return true;
    }
    if (attribute == "Name") {
        name = value;
        return true;
    }
    if (attribute == "Index") {
        if (!converter::ParseInt(value, index))
            return false;
        // Index 0 is both the default and a valid frame, so this flag is what tells Index="0" from
        // no Index at all.
        has_index = true;
        return true;
    }
    return false;
}

bool FrameLoader::OnEndNode(vexo::xml::Provider&)
{
    return !src.empty() || !name.empty() || has_index;
}

bool FrameRangeLoader::OnAttribute(vexo::xml::Provider&, const std::string& name, const std::string& value)
{
    if (name == "Atlas") {
        atlas = filesystem::String(value);
        return true;
    }
    // Overwrites only the end that is given: under an element with From="4", a child with just
    // To="7" covers 4 .. 7, four frames.
    if (name == "From")
        return converter::ParseInt(value, from);
    if (name == "To")
        return converter::ParseInt(value, to);
    return false;
}

bool FrameRangeLoader::OnEndNode(vexo::xml::Provider&)
{
    // Bounds this one range, so 0 .. 65535 passes and 0 .. 65536 fails; the sum over all children
    // is checked in FrameAnimationLoader::OnNode.
    return RangeSize(from, to) <= FrameAnimationLoader::kMaxFrames;
}

} // namespace vexo::animation::xml
