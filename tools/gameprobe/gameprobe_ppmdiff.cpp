// gameprobe_ppmdiff A B MAX: compares two binary PPM pictures of one size;
// status 0 when at most MAX pixels differ by more than 8 in a channel (the
// monster icon's idle animation may stand a frame apart between runs), else
// 1 with the count on stderr; 2 for pictures that do not read.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool Read(const char* path, int& width, int& height, std::vector<unsigned char>& rgb)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384)
        return false;
    in.get();
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size())));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    std::vector<unsigned char> a, b;
    if (!Read(argv[1], w1, h1, a) || !Read(argv[2], w2, h2, b) || w1 != w2 || h1 != h2) {
        std::fprintf(stderr, "gameprobe_ppmdiff: pictures do not read or differ in size\n");
        return 2;
    }
    long differing = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 8) {
                ++differing;
                break;
            }
    if (differing > std::atol(argv[3])) {
        std::fprintf(stderr, "gameprobe_ppmdiff: %ld pixels differ\n", differing);
        return 1;
    }
    return 0;
}
