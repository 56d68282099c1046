#pragma once
// PNG pictures through libpng, decoded from memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vexo/pictureformat/decompressor.h"

namespace vexo::pictureformat {

// Decodes the whole picture when constructed: every colour type and bit depth
// becomes 8-bit RGB, or RGBA when the picture has an alpha channel or a
// transparency chunk (grey pictures are expanded to RGB). A picture that
// libpng cannot read in full is empty, and `error` says why in libpng's
// words (nothing is printed).
class DecompressorPng : public BufferedDecompressor {
public:
    // Whether the checksums of the chunks (CRC-32) and of the compressed
    // picture data (Adler-32) are checked. Pictures are always read with
    // Verify, so a damaged picture is refused at its first bad chunk; the
    // fuzz target reads with Ignore, so that mutated bytes reach the
    // decoder's own parsing instead of failing at the checksum.
    enum class Checksums { Verify, Ignore };

    DecompressorPng(const std::uint8_t* data, std::size_t size, Checksums checksums = Checksums::Verify);

    // Why the picture is empty ("" when it decoded).
    const std::string& error() const { return m_error; }

private:
    void decode(const std::uint8_t* data, std::size_t size, Checksums checksums);

    std::vector<std::uint8_t*> m_row_pointers;
    std::string m_error;
};

} // namespace vexo::pictureformat
