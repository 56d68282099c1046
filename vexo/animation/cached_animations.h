#pragma once
// The cache of animation files: each file is parsed once per process into a
// set without a node, a template from which node sets copy their definitions
// and triggers (NodeAnimations::load and merge).
//
// Animation files have the root element "Animations", which takes no
// attribute and no text, and holds only "XmlAnimation" elements (see
// vexo/animation/xml/xml_animation_loader.h). Keys are the names exactly as
// the callers spell them: "a/b.anim" and "a\b.anim" are parsed and kept
// apart. Entries are never removed or refreshed.
//
// Main thread only.
#include <map>
#include <memory>
#include <string>

#include "vexo/singleton.h"

namespace vexo::lib3d::node {
class NodeAnimations;
}

namespace vexo::animation {

class CachedAnimations : public Singleton<CachedAnimations> {
public:
    CachedAnimations();
    ~CachedAnimations() override;

    // The cached set of the file (valid until the process ends), parsed on
    // the first request for that name. A file that does not parse (missing,
    // another root element, any refusal inside) throws vexo::Gluck with the
    // place "vexo\animation\CachedAnimations" and the description
    // "Cannot parse \"<name>\" animation", and nothing is kept, so a later
    // request reads the file again. Errors of the XML reader itself (a
    // document that is not well-formed) pass unchanged.
    lib3d::node::NodeAnimations& Get(const std::string& name);

    // The parse behind Get: a new set without a node read from the file.
    static std::unique_ptr<lib3d::node::NodeAnimations> Load(const std::string& name);

    bool Contains(const std::string& name) const { return m_sets.count(name) != 0; }

private:
    std::map<std::string, std::unique_ptr<lib3d::node::NodeAnimations>> m_sets;
};

} // namespace vexo::animation
