// text2pam [--max-width N] [--align left|center|right] [--rules default|japanese]
//          [--outline W] [--shadow DX DY] FONT SIZE TEXT OUTPUT
// Lays out the UTF-8 TEXT in the font file FONT at SIZE points and draws it in
// white (an outline in black, a shadow in the default half-transparent black)
// at (0, 0) into a cleared bitmap of the text's measured size, written as a
// PAM (TUPLTYPE RGB_ALPHA, top row first). Prints
// "width height baseline descent lines".
// Exit status: 0 written, 1 unreadable font, text or output, 2 usage.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <utf8.h>

#include "Quillet/src/Bitmap.h"
#include "Quillet/src/Error.h"
#include "Quillet/src/Face.h"
#include "Quillet/src/Font.h"
#include "Quillet/src/Layout.h"
#include "Quillet/src/Quillet.h"
#include "Quillet/src/Text.h"
#include "tests/support/pam.h"

namespace {

// Returns the exit status, so main can end with the call itself; Fail works the same way for
// status 1.
int Usage()
{
    std::fprintf(stderr, "usage: text2pam [--max-width N] [--align left|center|right] [--rules default|japanese] "
                         "[--outline W] [--shadow DX DY] FONT SIZE TEXT OUTPUT\n");
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "text2pam: %s\n", message.c_str());
    return 1;
}

// The whole of text must be a decimal number: "12x" stops the conversion at "x" and is refused,
// and so is an empty string. A number too big for long comes back from strtol as the nearest
// limit, which the range test then refuses. On failure value keeps what it had.
bool ParseInt(const char* text, int& value)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < -1000000 || v > 1000000)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Unlike ParseInt, writes value even when it returns false. NaN is refused because it does not
// equal itself, but "inf" passes, so callers need an upper bound of their own.
bool ParseFloat(const char* text, float& value)
{
    char* end = nullptr;
    value = std::strtof(text, &end);
    return *text && !*end && value == value;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        utf8::append(static_cast<char32_t>(c), std::back_inserter(out));
    return out;
}

// Ties shutdown to scope, so early returns and exceptions reach it too. Must be declared before
// any other Quillet object in the block: locals are destroyed in reverse order, so the face, font
// and text go first.
struct Library {
    Library() { Quillet::initialize(Quillet::CacheLimits()); }
    ~Library() { Quillet::shutdown(); }
};

} // namespace

int main(int argc, char** argv)
{
    int maxWidth = -1;
    int alignment = Quillet::AlignLeft;
    const Quillet::LayoutRules* rules = &Quillet::DefLayoutRules::instance();
    bool outline = false, shadow = false;
    float outlineWidth = 0;
    int shadowX = 0, shadowY = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option whose value is missing fails the i + 1 < argc test, falls through to the "--"
        // branch below and ends in the usage.
        if (arg == "--max-width" && i + 1 < argc) {
            if (!ParseInt(argv[++i], maxWidth))
                return Usage();
        } else if (arg == "--align" && i + 1 < argc) {
            const std::string a = argv[++i];
            if (a == "left")
                alignment = Quillet::AlignLeft;
            else if (a == "center")
                alignment = Quillet::AlignCenter;
            else if (a == "right")
                alignment = Quillet::AlignRight;
            else
                return Usage();
        } else if (arg == "--rules" && i + 1 < argc) {
            const std::string r = argv[++i];
            if (r == "default")
                rules = &Quillet::DefLayoutRules::instance();
            else if (r == "japanese")
                rules = &Quillet::JaLayoutRules::instance();
            else
                return Usage();
        } else if (arg == "--outline" && i + 1 < argc) {
            if (!ParseFloat(argv[++i], outlineWidth) || outlineWidth < 0 || outlineWidth > 1000)
                return Usage();
            outline = true;
        } else if (arg == "--shadow" && i + 2 < argc) {
            if (!ParseInt(argv[i + 1], shadowX) || !ParseInt(argv[i + 2], shadowY))
                return Usage();
            // Both offsets were read relative to i, so it moves only now: with --shadow at 1, DX
            // is 2 and DY is 3, and the loop goes on at 4. Negative offsets work because they
            // never reach the option tests.
            i += 2;
            shadow = true;
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            // A bare "--" or a single dash, as in "-3", does not come here and counts as
            // positional.
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 4)
        return Usage();
    const std::string& fontPath = positional[0];
    float size = 0;
    if (!ParseFloat(positional[1].c_str(), size) || size <= 0 || size > 1000)
        return Usage();
    const std::string& utf8Text = positional[2];
    const std::string& output = positional[3];

    std::wstring text;
    // Has to come before utf8to32, which throws on malformed input, outside the try block below.
    if (!utf8::is_valid(utf8Text.begin(), utf8Text.end()))
        return Fail("TEXT is not valid UTF-8");
    for (const char32_t c : utf8::utf8to32(utf8Text))
        text += static_cast<wchar_t>(c);

    std::ifstream in(fontPath, std::ios::binary);
    if (!in)
        return Fail("cannot open " + fontPath);
    const auto bytes = std::make_shared<std::vector<char>>(std::istreambuf_iterator<char>(in),
                                                           std::istreambuf_iterator<char>());
    try {
        Library library;
        // The factory makes a new stream over the same bytes at each call; its copy of the shared
        // pointer keeps the buffer alive for as long as the factory exists.
        Quillet::Face face(fontPath, [bytes] {
            return std::make_shared<Quillet::CachingMemoryStream>(bytes->data(), bytes->size());
        });
        Quillet::Font font(face);
        font.setSize(size);
        font.setColor(Quillet::Color{255, 255, 255, 255});
        if (outline) {
            font.outline().setEnabled(true);
            // Alpha comes first in Color, so this is opaque black.
            font.outline().set(outlineWidth, Quillet::Color{255, 0, 0, 0});
        }
        if (shadow) {
            font.shadow().setEnabled(true);
            // The colour can only be passed along with the offset here, so the current one is read
            // back to keep the default.
            font.shadow().set(shadowX, shadowY, font.shadow().color());
        }
        Quillet::Text t(font);
        t.setMaxWidth(maxWidth);
        t.setAlignment(alignment);
        t.setLayoutRules(rules);
        t.setText(text);
        const Quillet::TextMetrics metrics = t.metrics();
        // The limit is 67,108,864 pixels, or 256 MiB at four bytes each: 8192 x 8192 still passes.
        // Widening before the multiplication keeps the product from overflowing int, and refusing
        // sizes of zero or less first makes the cast to size_t below sound.
        if (metrics.width <= 0 || metrics.height <= 0 ||
            static_cast<long long>(metrics.width) * metrics.height > 64LL * 1024 * 1024)
            return Fail("text too large to draw");
        quillet_test::Picture picture;
        picture.width = metrics.width;
        picture.height = metrics.height;
        picture.rgba.assign(static_cast<std::size_t>(metrics.width) * metrics.height * 4, 0);
        Quillet::Bitmap bitmap;
        // The bitmap borrows the picture's buffer and draw writes straight into it, so rgba must
        // not be resized from here on.
        bitmap.pixels = picture.rgba.data();
        bitmap.format = Quillet::PixelA8B8G8R8; // bytes R, G, B, A, as PAM stores them
        bitmap.pitch = metrics.width * 4;
        bitmap.width = metrics.width;
        bitmap.height = metrics.height;
        t.draw(bitmap, 0, 0);
        // The metrics are printed only after the file is written, so a failed run leaves standard
        // output empty.
        if (!quillet_test::WritePam(output, picture))
            return Fail("cannot write " + output);
        std::printf("%d %d %d %d %zu\n", metrics.width, metrics.height, metrics.baseline, metrics.descent,
                    t.layout()->lines.size());
    } catch (const Quillet::Error& error) {
        return Fail(Narrow(error.message()));
    }
    return 0;
}
