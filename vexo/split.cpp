// Cutting text into fields.
#include "vexo/split.h"

namespace vexo {

void SplitAnyOf(std::vector<std::string>& out, const std::string& text, const std::string& separators, bool keepEmpty)
{
    std::size_t start = 0;
    if (!separators.empty())
        for (;;) {
            const std::size_t at = text.find_first_of(separators, start);
            if (at == std::string::npos)
                break;
            // With "a,,b" and ",", the first match at 1 appends "a". The second, at 2, equals
            // start, so its empty piece is appended only under keepEmpty. "b" has no separator
            // after it and comes from the tail step below.
            if (at > start || keepEmpty)
                out.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    if (start < text.size())
        out.push_back(text.substr(start));
}

std::vector<std::string> SplitAnyOf(const std::string& text, const std::string& separators, bool keepEmpty)
{
    std::vector<std::string> out;
    SplitAnyOf(out, text, separators, keepEmpty);
    return out;
}

} // namespace vexo
