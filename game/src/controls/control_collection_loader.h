#pragma once
// Loading a "Controls" element, from a screen or window definition or from a
// controls file of its own:
//
//   <Controls>
//     <Button Name="Play" Node="PlayButton" MinSize="80 80">
//       <Regular Node="PlayUp"/> <Down Node="PlayDown"/>
//     </Button>
//     <Resource Path="common.controls"/>   (included here, in order)
//     <RadioGroup Name="Speed">
//       <RadioButton Name="Slow" Node="Slow"/> <RadioButton Name="Fast" Node="Fast"/>
//     </RadioGroup>
//   </Controls>
//
// Each child names a registered type (control_factory.h). "Name", "Node" and
// "MinSize" count only before the first other attribute or child element,
// which creates the control: its node is the first match under the scene
// roots, in order, and its minimum size MinSize (0 x 0 when not given).
// Errors (vexo::Gluck unless said otherwise):
//   "game::controls::ControlLoader::ControlLoader": "Root node undefined while creating control loader"
//   "game::controls::ControlLoader::createObject": "Node is not set for control"
//   "game::controls::ControlLoader::createObject": "Failed to find node "N" for control "C""
//   "game::controls::ControlCollectionLoaderPrivates::OnNode": "load() failed"
//     (vexo::GluckBadResource with the path: an included file is missing or
//     does not parse, or includes nest deeper than kMaxIncludeDepth)
// An unknown element name, or anything a control's loader refuses, fails the
// parse. The collection belongs to the loader until ReleaseCollection, so a
// failed load leaves nothing behind.
#include <memory>

#include "game/src/controls/control_base.h"

namespace vexo::filesystem {
class String;
}

namespace game::controls {

class ControlCollectionLoaderPrivates;
class ControlFactory;
class DefaultControlCollection;

// Includes nested deeper than this fail the load (a file that includes
// itself would never end).
inline constexpr int kMaxIncludeDepth = 16;

class ControlCollectionLoader : private vexo::Nocopy {
public:
    ControlCollectionLoader();
    ~ControlCollectionLoader();

    void SetRoots(SceneRoots roots);
    void SetControlFactory(ControlFactory* factory);
    // What the reader parses the "Controls" element into.
    vexo::xml::ObjectANSI& GetLoader();
    // The loaded collection, now the caller's; where its controls were
    // declared is the one file included when that is all the element did.
    std::unique_ptr<DefaultControlCollection> ReleaseCollection();

private:
    std::unique_ptr<ControlCollectionLoaderPrivates> m_privates;
};

// A controls file (root element "Controls") read with the roots and the
// factory; null when the file is missing or does not parse. Errors of the
// controls themselves are thrown as above.
std::unique_ptr<DefaultControlCollection> LoadControlsFile(const vexo::filesystem::String& path, SceneRoots roots,
                                                           ControlFactory& factory);

} // namespace game::controls
