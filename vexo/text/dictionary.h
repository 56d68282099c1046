#pragma once
// Localised text lookup.
//
// A key is one to three names joined by "/": chapter/section/phrase,
// section/phrase, or the phrase alone; missing leading names are "default".
// With four or more names the chapter takes everything before the last two
// ("a/b/c/d": chapter "a/b", section "c", phrase "d").
#include <string>
#include <vector>

#include "vexo/atom.h"
#include "vexo/creator.h"
#include "vexo/wow_ptr.h"

namespace vexo::text {

// Implemented by the framework's text service.
class Dictionary : public virtual WowPointable {
public:
    ~Dictionary() override = default;
    // The phrase's text, or GetNotFoundText() when it is missing.
    virtual const std::wstring& GetText(const Atom& chapter, const Atom& section, const Atom& phrase) = 0;
    // The same with an empty text for a missing phrase.
    virtual const std::wstring& GetTextOrEmpty(const Atom& chapter, const Atom& section, const Atom& phrase) = 0;
    // Every key the dictionary knows, in the form GetText reads.
    virtual const std::vector<std::string>& Keys() = 0;
};

// The process-wide dictionary holder, from construction to destruction. An
// existing holder is kept; the destructor deletes it.
class Creator : public virtual ::vexo::Creator {
public:
    Creator();
    ~Creator() override;
};

// Points the holder at the dictionary (weakly: the holder empties itself when
// the dictionary dies). Does nothing when the holder does not exist.
void SetDictionary(Dictionary* dictionary);

// The installed dictionary's text for the key, or "--- Not Found ---" when
// there is no holder or no dictionary.
const std::wstring& GetText(const std::string& key);

// The text returned when nothing answers: "--- Not Found ---".
const std::wstring& GetNotFoundText();

// Splits a key into chapter, section and phrase (see above).
void SplitKey(const std::string& key, std::string& chapter, std::string& section, std::string& phrase);

} // namespace vexo::text
