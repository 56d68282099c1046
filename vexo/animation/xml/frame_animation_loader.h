#pragma once
// The loader of the "Frames" element of animation files: a frame animation
// (vexo/animation/frame_animation.h) on the target, which must be a sprite.
//
// Attributes (besides the common ones), compared exactly:
//   "Atlas"     path: the atlas of the element's own range and the default
//               atlas of its children
//   "From"      integer, 0 when not given: first index of the range
//   "To"        integer, -1 when not given: last index (inclusive), so an
//               element that names no range has none
//   "Duration"  seconds a frame; 0 (the default) keeps 0.1
//   "Preload"   boolean: take the animation's holds when it is made
// Child elements, appended in document order:
//   "Frame"     "Src" (picture path), "Atlas" (path; the element's when
//               empty), "Name" (frame name), "Index" (integer): a picture
//               when Src is given (Name is then ignored), else the named
//               frame, else the frame at Index; a Frame with none of Src,
//               Name and Index is refused
//   "Frames", "FrameRange"
//               "Atlas", "From", "To", each starting with the element's
//               value: the frames From .. To of that atlas (none when From
//               is greater than To)
// An empty atlas path means the atlas the sprite shows when the animation is
// made. Without child elements the element plays its own range.
//
// Bounds: a range of more than 65,536 frames (counted in 64 bits) refuses
// its element, and so does an element whose frames would number more than
// 65,536 in all. Unknown attributes, values that do not convert and other
// child elements are refused, failing the file.
//
// Making the animation for a node that is not a sprite throws vexo::Gluck
// ("vexo\animation\xml\FrameAnimationLoader", "FrameAnimation cannot be in
// \"<Name>\", node should be a Sprite").
#include <string>
#include <vector>

#include "vexo/animation/xml/abstract_animation_loader.h"
#include "vexo/filesystem/string.h"

namespace vexo::animation::xml {

class FrameAnimationLoader : public AbstractAnimationLoader {
public:
    // The most frames one element may name.
    static constexpr long long kMaxFrames = 65536;

    // One frame named by the element: a picture (path is the picture), an
    // atlas frame by name (name not empty) or by index.
    struct FrameItem {
        filesystem::String path;
        std::string name;
        int index = 0;
        bool picture = false;
    };

    struct Parameters {
        // Where the element was read ("FILE:LINE: <Frames>"), for the
        // animation's errors.
        std::string where;
        filesystem::String atlas;
        int from = 0;
        int to = -1;
        std::vector<FrameItem> items;
        float duration = 0.0f; // 0: the frame time stays 0.1
        bool preload = false;
    };

    FrameAnimationLoader();
    ~FrameAnimationLoader() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnEndNode(vexo::xml::Provider& provider) override;
    AnimationFactory MakeCreator() override;

    // The frame animation the parameters describe, on the target.
    static std::unique_ptr<AbstractAnimation> MakeFrameAnimation(lib3d::node::Node* target,
                                                                 const Parameters& parameters);

    const Parameters& GetParameters() const { return m_parameters; }

private:
    bool AddItem(FrameItem item);
    // Notes where the element is read, once.
    void NoteWhere(vexo::xml::Provider& provider);

    Parameters m_parameters;
};

// One "Frame" child.
class FrameLoader : public vexo::xml::ObjectANSI {
public:
    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Refuses a Frame that names nothing.
    bool OnEndNode(vexo::xml::Provider& provider) override;

    filesystem::String src;
    filesystem::String atlas;
    std::string name;
    int index = 0;
    bool has_index = false;
};

// One "Frames" or "FrameRange" child; starts with the element's values.
class FrameRangeLoader : public vexo::xml::ObjectANSI {
public:
    FrameRangeLoader(const filesystem::String& atlas_, int from_, int to_) : atlas(atlas_), from(from_), to(to_) {}

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    // Refuses a range of more than kMaxFrames frames.
    bool OnEndNode(vexo::xml::Provider& provider) override;

    filesystem::String atlas;
    int from;
    int to;
};

} // namespace vexo::animation::xml
