// Shared pieces of the text library's tests (see quillet_support.h).
#include "tests/support/quillet_support.h"

#include "tests/support/golden.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "Quillet/src/Text.h"
#include "tests/support/tree_paths.h"

namespace quillet_test {

std::string FontPath(const std::string& name)
{
    return std::string(test_support::FontsFolder()) + "/" + name;
}

std::shared_ptr<const std::vector<char>> FontBytes(const std::string& name)
{
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(FontPath(name), std::ios::binary);
    return std::make_shared<const std::vector<char>>(std::istreambuf_iterator<char>(in),
                                                     std::istreambuf_iterator<char>());
}

// The file is read once, here; each opening makes a new stream over the shared bytes, which the
// lambda keeps alive. opened is held as a bare pointer, so the counter must outlive every opening
// of the face.
Quillet::Face MakeFaceAs(const std::string& registered, const std::string& file, int* opened)
{
    auto bytes = FontBytes(file);
    return Quillet::Face(registered, [bytes, opened] {
        if (opened)
            ++*opened;
        return std::make_shared<Quillet::CachingMemoryStream>(bytes->data(), bytes->size());
    });
}

Quillet::Face MakeFace(const std::string& name, int* opened)
{
    return MakeFaceAs(name, name, opened);
}

Canvas::Canvas(int width, int height)
{
    picture.width = width;
    picture.height = height;
    picture.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    // The bitmap draws straight into picture.rgba, so that vector must not be resized afterwards.
    // Moving the vector keeps its buffer and this pointer.
    bitmap.pixels = picture.rgba.data();
    bitmap.format = Quillet::PixelA8B8G8R8;
    bitmap.pitch = width * 4;
    bitmap.width = width;
    bitmap.height = height;
}

Canvas DrawText(Quillet::Text& text)
{
    const Quillet::TextMetrics metrics = text.metrics();
    Canvas canvas(metrics.width, metrics.height);
    text.draw(canvas.bitmap, 0, 0);
    return canvas;
}

void ExpectGolden(const std::string& name, const Picture& picture)
{
    const std::string path = std::string(test_support::TestDataFolder()) + "/quillet/" + name + ".pam";
    // In update mode the picture is written and nothing is compared. A failed ASSERT leaves only
    // this function; the calling test goes on.
    if (test_support::UpdatingGoldens()) {
        ASSERT_TRUE(WritePam(path, picture)) << path;
        return;
    }
    Picture golden;
    ASSERT_TRUE(ReadPam(path, golden)) << "no golden picture " << path;
    EXPECT_EQ(golden.width, picture.width) << name;
    EXPECT_EQ(golden.height, picture.height) << name;
    // Exact byte equality, with no tolerance; comparing inside EXPECT_TRUE keeps a mismatch from
    // printing both pixel arrays.
    EXPECT_TRUE(golden.rgba == picture.rgba) << name << " differs from its golden picture";
}

} // namespace quillet_test
