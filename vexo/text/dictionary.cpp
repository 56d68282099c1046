/*
 * Answers text lookups by splitting a slash-joined key and passing the three names to the
 * installed dictionary. The lookup needs a live Creator first and then SetDictionary; until both
 * have happened the not-found text is returned.
 */
#include "vexo/text/dictionary.h"

#include "vexo/service_trace.h"

namespace vexo::text {

namespace {

WowPtr<Dictionary>* g_holder = nullptr;

} // namespace

Creator::Creator()
{
    if (!g_holder)
        g_holder = new WowPtr<Dictionary>();
    TraceService("vexo::text::Creator", true);
}

Creator::~Creator()
{
    delete g_holder;
    g_holder = nullptr;
    TraceService("vexo::text::Creator", false);
}

void SetDictionary(Dictionary* dictionary)
{
    if (g_holder)
        *g_holder = dictionary;
}

const std::wstring& GetNotFoundText()
{
    // Allocated once and not deleted here, so returned references stay valid even during static
    // destruction.
    static const std::wstring* text = new std::wstring(L"--- Not Found ---");
    return *text;
}

void SplitKey(const std::string& key, std::string& chapter, std::string& section, std::string& phrase)
{
    const std::size_t last = key.rfind('/');
    if (last == std::string::npos) {
        chapter = "default";
        section = "default";
        phrase = key;
        return;
    }
    phrase = key.substr(last + 1);
    const std::string rest = key.substr(0, last);
    // For "a/b/c" the phrase is "c" and rest is "a/b", which this second search splits into
    // chapter "a" and section "b".
    const std::size_t previous = rest.rfind('/');
    if (previous == std::string::npos) {
        chapter = "default";
        section = rest;
    } else {
        chapter = rest.substr(0, previous);
        section = rest.substr(previous + 1);
    }
}

const std::wstring& GetText(const std::string& key)
{
    const std::wstring& notFound = GetNotFoundText();
    // The second test covers a dictionary that was never set or has since been destroyed.
    if (!g_holder || !*g_holder)
        return notFound;
    std::string chapter;
    std::string section;
    std::string phrase;
    SplitKey(key, chapter, section, phrase);
    return (*g_holder)->GetText(Atom(chapter), Atom(section), Atom(phrase));
}

} // namespace vexo::text
