/*
 * Carries an RGBA picture to disk and back: a text header gives the size, and the raw pixel bytes
 * follow it unchanged.
 */
#pragma once
// PAM pictures (TUPLTYPE RGB_ALPHA, top row first) for the text library's
// tool and golden-image tests.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quillet_test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // width x height x 4, top row first
};

// The header takes its size from `width` and `height` but the byte count comes from `rgba`, so the
// caller keeps them in step.
inline bool WritePam(const std::string& path, const Picture& picture)
{
    std::ofstream out(path, std::ios::binary);
    out << "P7\nWIDTH " << picture.width << "\nHEIGHT " << picture.height
        << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    out.write(reinterpret_cast<const char*>(picture.rgba.data()), static_cast<std::streamsize>(picture.rgba.size()));
    return static_cast<bool>(out);
}

inline bool ReadPam(const std::string& path, Picture& picture)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    int depth = 0;
    if (!std::getline(in, line) || line != "P7")
        return false;
    // Header lines may come in any order, and other keys are passed over. Taking the ENDHDR line
    // also takes its newline, which leaves the stream at the first pixel byte.
    while (std::getline(in, line) && line != "ENDHDR") {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "WIDTH")
            fields >> picture.width;
        else if (key == "HEIGHT")
            fields >> picture.height;
        else if (key == "DEPTH")
            fields >> depth;
    }
    if (depth != 4 || picture.width < 0 || picture.height < 0)
        return false;
    picture.rgba.assign(static_cast<std::size_t>(picture.width) * picture.height * 4, 0);
    in.read(reinterpret_cast<char*>(picture.rgba.data()), static_cast<std::streamsize>(picture.rgba.size()));
    // A short file fails the read: a 2 x 3 picture needs 24 bytes.
    return static_cast<bool>(in);
}

} // namespace quillet_test
