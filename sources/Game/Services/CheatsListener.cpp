// The cheat words.
#include "sources/Game/Services/CheatsListener.h"

namespace {

// A copy with ASCII upper-case letters lowered (the words are ASCII).
std::string Lower(const std::string& text)
{
    std::string lower;
    lower.reserve(text.size());
    for (char c : text)
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return lower;
}

} // namespace

CheatsListener::Entry::Entry(const std::string& text) : word(Lower(text)) {}

CheatsListener::CheatsListener()
{
    for (const char* word : {"zapcloth", "quixfedar"})
        m_entries.push_back(std::make_unique<Entry>(word));
    m_first = m_entries[0].get();
    m_second = m_entries[1].get();
}

CheatsListener::~CheatsListener() = default;
