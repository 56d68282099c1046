/*
 * Parses an animation file on the first request for its name and hands out the same set from then
 * on. Get looks in the map and calls Load on a miss; Load reads the file into a fresh set and
 * either returns it complete or throws.
 */
#include "vexo/animation/cached_animations.h"

#include <utility>

#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/xml/stream.h"

namespace vexo::animation {

namespace {

constexpr char kPlace[] = "vexo\\animation\\CachedAnimations";

} // namespace

CachedAnimations::CachedAnimations() = default;

CachedAnimations::~CachedAnimations() = default;

lib3d::node::NodeAnimations& CachedAnimations::Get(const std::string& name)
{
    auto found = m_sets.find(name);
    if (found != m_sets.end())
        return *found->second;
    // Parsed before the map is touched: if Load throws, no entry with a null set stays behind for
    // the next lookup to dereference.
    std::unique_ptr<lib3d::node::NodeAnimations> set = Load(name);
    return *m_sets.emplace(name, std::move(set)).first->second;
}

std::unique_ptr<lib3d::node::NodeAnimations> CachedAnimations::Load(const std::string& name)
{
    auto set = std::make_unique<lib3d::node::NodeAnimations>();
    const xml::DocumentName document(name);
    xml::Root root(*set, "Animations");
    xml::StreamResource stream(resource::Manager::CreateResource(filesystem::String(name)));
    if (!stream.Parse(root)) {
        // What the reader refused, with its line, when it says.
        xml::ClaimRefusal(name);
        throw Gluck(kPlace, xml::RefusalText(name, "Cannot parse \"" + name + "\" animation"));
    }
    return set;
}

} // namespace vexo::animation
