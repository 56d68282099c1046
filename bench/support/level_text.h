#pragma once
// The benchmarks' own small levels, written as level files in memory: the
// design field's boundaries (960 x 720 at the origin), candies in a "Shapes"
// layer and the level's properties, as LevelLoader reads them.
// Header only, like night_level.h.
#include <string>

namespace bench_support {

// One property of the level: <Property Name="NAME"><string>VALUE</string>.
inline std::string LevelProperty(const std::string& name, const std::string& value)
{
    return "<Property Name=\"" + name + "\"><string>" + value + "</string></Property>";
}

// The candy item "c<INDEX>" of that kind ("Normal", "LightningPowerup", ...)
// and colour (0 to 4) at the file point (x, y) (y up from the field's
// bottom).
inline std::string CandyItem(int index, float x, float y, int colour, const std::string& kind = "Normal")
{
    return "<Item Name=\"c" + std::to_string(index) + "\"><Position><X>" + std::to_string(x) + "</X><Y>" +
           std::to_string(y) + "</Y></Position><asset_name>level/items/candy/" + kind + "/" + std::to_string(colour) +
           "</asset_name><CustomProperties/></Item>";
}

// Candies of five colours in rows of twelve on the floor of the field, every
// other row shifted by 20 pixels.
inline std::string FloorRows(int candies)
{
    std::string items;
    for (int i = 0; i < candies; ++i) {
        const int column = i % 12;
        const int row = i / 12;
        const float x = 60.0f + static_cast<float>(column) * 76.0f + static_cast<float>(row % 2) * 20.0f;
        const float y = 720.0f - 36.0f - static_cast<float>(row) * 70.0f;
        items += CandyItem(i, x, y, (i * 7) % 5);
    }
    return items;
}

// The level file of the design field holding these items in its "Shapes"
// layer (no such layer without items) and these properties.
inline std::string FieldLevelText(const std::string& items, const std::string& properties = "")
{
    std::string text = "<Level><Layers><Layer Name=\"Boundaries\"><Items><Item Name=\"BoundariesRectangle\">"
                       "<Position><X>0</X><Y>0</Y></Position><Width>960</Width><Height>720</Height></Item></Items>"
                       "</Layer>";
    if (!items.empty())
        text += "<Layer Name=\"Shapes\"><Items>" + items + "</Items></Layer>";
    text += "</Layers>";
    text += properties.empty() ? "<CustomProperties/>" : "<CustomProperties>" + properties + "</CustomProperties>";
    return text + "</Level>";
}

} // namespace bench_support
