#pragma once
// The content check's reading of what is drawn: files that load and yet
// draw wrong. Atlases over pictures saved at another scale, grey where the
// frames are colours, of another colour's picture, or with a frame named
// twice; values out of the range the drawing takes (an opacity, a font's
// colours), a control outside its screen, a text wider than its panel, a
// number's symbol atlas without one of the digits.
#include <set>
#include <string>
#include <vector>

namespace contentcheck {

// Each atlas of the package against its picture, as the game loads both
// (the picture decoded by the game's loader). `atFault`: members already
// named (left alone). Adds one line a fault; counts the atlases read.
void CheckAtlasPictures(const std::set<std::string>& members, const std::set<std::string>& atFault,
                        std::vector<std::string>& faults, std::size_t& checked);

// The values the drawing takes and the places it draws at: every opacity of
// the scenes, screens and animations from 0 to 1, every colour of the font
// files from 0 to 1, every control's node inside its screen's camera, every
// text over a panel inside it (measured with its font, in every language),
// and every symbol atlas that holds a digit holding all ten. The scenes,
// screens, fonts and strings files must be the resource manager's.
void CheckDrawn(const std::set<std::string>& members, const std::set<std::string>& atFault,
                std::vector<std::string>& faults, std::size_t& checked);

} // namespace contentcheck
