// Every text converter over arbitrary attribute text, narrow and wide.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vexo/converter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace cv = vexo::converter;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Bounds of the range for the pointer-based parsers. Empty input gives b == e, so the loop
    // below never runs, while the single parses still get an empty range.
    const char* b = text.data();
    const char* e = b + text.size();

    float f;
    double d;
    int i;
    std::int16_t s;
    unsigned u;
    // Read numbers one after another, as the multi-number parsers do.
    for (const char* p = b; p && p != e;)
        p = cv::ParseFloat(p, e, f);
    cv::ParseDouble(b, e, d);
    cv::ParseInt(b, e, i);
    cv::ParseShort(b, e, s);
    cv::ParseUnsigned(b, e, u);

    vexo::math::Vector2<float> v2;
    vexo::math::Vector2<int> v2i;
    vexo::math::Vector3<float> v3;
    vexo::math::Rect<float> r;
    vexo::Color c;
    bool flag;
    cv::ParseVector2(text, v2);
    cv::ParseVector2i(text, v2i);
    cv::ParseVector3(text, v3);
    cv::ParseRect(text, r);
    cv::ParseColor(text, c);
    cv::ParseBool(text, flag);

    std::wstring wide;
    cv::Convert(text, wide);
    std::string back;
    cv::Convert(wide, back);
    // Only text accepted here as UTF-8 has its round trip compared; the Convert pair above takes
    // any bytes and its result goes unchecked.
    if (cv::Utf8ToWide(text, wide)) {
        cv::WideToUtf8(wide, back);
        if (back != text)
            __builtin_trap(); // valid UTF-8 must survive the round trip
    }
    // Copies byte by byte without decoding UTF-8. Where char is signed, a byte such as 0xFF
    // becomes wchar_t(-1), so the wide parsers also meet values far outside ASCII.
    const std::wstring widened(text.begin(), text.end());
    for (const wchar_t* p = widened.data(); p && p != widened.data() + widened.size();)
        p = cv::ParseFloat(p, widened.data() + widened.size(), f);
    cv::ParseInt(widened.data(), widened.data() + widened.size(), i);
    cv::ParseWideBool(widened, flag);
    cv::Convert(widened, d);
    vexo::Atom atom;
    cv::Convert(widened, atom);
    return 0;
}
