#pragma once
// Alpha maps: which points of a picture count as transparent, for hit tests.
#include <cstdint>
#include <vector>

#include "vexo/nocopy.h"
#include "vexo/pictureformat/format.h"

namespace vexo::filesystem {
class String;
}

namespace vexo::lib3d::material {

class AlphaMap : public Nocopy {
public:
    virtual ~AlphaMap() = default;
    // Whether the point lies in a transparent part. y counts rows from the
    // last row the decoder delivers, which is the picture's top edge for the
    // usual bottom-row-first pictures.
    virtual bool is_transparent(unsigned x, unsigned y) const = 0;
};

// The alpha map of one whole picture: one bit per cell of 4 x 4 pixels (the
// last column and row narrower), set when more than half of the cell's pixels
// have an alpha below 127. Cell rows count from the last row delivered (or
// stored), so cell row 0 holds the last four rows.
class SimpleAlphaMap : public AlphaMap {
public:
    // Reads frame 0 of the picture (its colour picture, in its own format) and
    // waits for it; a picture whose format has no alpha maps nothing.
    explicit SimpleAlphaMap(const filesystem::String& picture);
    // From pixels in memory (a locked texture level): `height` rows of `width`
    // pixels of `format`, each row `step` bytes after the previous, in the
    // order the decoder delivers them.
    SimpleAlphaMap(pictureformat::Format format, const void* pixels, int width, int height, int step);

    bool is_transparent(unsigned x, unsigned y) const override;

    bool has_alpha() const { return m_has_alpha; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }

private:
    void build(pictureformat::Format format, const std::uint8_t* pixels, int width, int height, int step);

    bool m_has_alpha = false;
    int m_width = 0;
    int m_height = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<bool> m_cells;
};

} // namespace vexo::lib3d::material
