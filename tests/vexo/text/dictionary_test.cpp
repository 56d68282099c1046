/*
 * Checks the lookup of texts by a slash-separated key. The key is cut into chapter, section and
 * phrase, and these are passed to the dictionary installed in the holder, which exists while a
 * text::Creator lives. Without a holder or a dictionary the lookup answers with a fixed not-found
 * text. A recording dictionary stands in for a real one and shows which parts were asked for.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vexo/text/dictionary.h"

using vexo::Atom;
namespace text = vexo::text;

namespace {

class RecordingDictionary : public text::Dictionary {
public:
    // Returns a reference to the member, so the text is valid only while this dictionary lives and
    // its answer is unchanged.
    const std::wstring& GetText(const Atom& chapter, const Atom& section, const Atom& phrase) override
    {
        asked.push_back(chapter.GetName() + "|" + section.GetName() + "|" + phrase.GetName());
        return answer;
    }
    const std::wstring& GetTextOrEmpty(const Atom& chapter, const Atom& section, const Atom& phrase) override
    {
        return GetText(chapter, section, phrase);
    }
    const std::vector<std::string>& Keys() override { return keys; }
    std::vector<std::string> asked;
    std::vector<std::string> keys;
    std::wstring answer = L"Spielen";
};

} // namespace

TEST(TextDictionary, WithoutHolderOrDictionaryEveryKeyIsNotFound)
{
    EXPECT_EQ(text::GetText("menu/Play"), L"--- Not Found ---");
    RecordingDictionary dictionary;
    text::SetDictionary(&dictionary); // no holder: does nothing
    {
        text::Creator holder;
        // The earlier SetDictionary call is not remembered: a holder starts empty, so a dictionary
        // has to be set after it.
        EXPECT_EQ(text::GetText("menu/Play"), L"--- Not Found ---");
    }
    EXPECT_TRUE(dictionary.asked.empty());
}

TEST(TextDictionary, KeysSplitFromTheEnd)
{
    text::Creator holder;
    RecordingDictionary dictionary;
    text::SetDictionary(&dictionary);
    // The last slash cuts off the phrase, the one before it the section, and the rest is the
    // chapter, slashes included: "a/b/c/d" asks for "a/b", "c" and "d". Parts without a slash to
    // mark them become "default", but a part that is present and empty stays empty, as "/" shows.
    const struct {
        const char* key;
        const char* asked;
    } cases[] = {
        {"Play", "default|default|Play"},
        {"menu/Play", "default|menu|Play"},
        {"ui/menu/Play", "ui|menu|Play"},
        {"a/b/c/d", "a/b|c|d"},
        {"menu/", "default|menu|"},
        {"/", "default||"},
        {"", "default|default|"},
    };
    for (const auto& c : cases) {
        dictionary.asked.clear();
        EXPECT_EQ(text::GetText(c.key), L"Spielen") << c.key;
        ASSERT_EQ(dictionary.asked.size(), 1u) << c.key;
        EXPECT_EQ(dictionary.asked[0], c.asked) << c.key;
    }
}

TEST(TextDictionary, TheHolderEmptiesItselfWhenTheDictionaryDies)
{
    text::Creator holder;
    {
        auto dictionary = std::make_unique<RecordingDictionary>();
        text::SetDictionary(dictionary.get());
        EXPECT_EQ(text::GetText("x"), L"Spielen");
    }
    // Nobody reset the holder; the dictionary's destruction alone must detach it, or this call
    // would use a dead object.
    EXPECT_EQ(text::GetText("x"), L"--- Not Found ---");
}
