// Phrase tables from strings files, as the text service and the engine's
// text dictionary.
#include "game/src/text_service.h"

#include "game/src/private/xml_file.h"
#include "game/src/resource_reference.h"
#include "vexo/converter.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/xml/stream.h"

namespace game {

namespace services {
Text::~Text() = default;
}

namespace {

// The loaders receive wide strings while the table is keyed by atoms, so each name passes through
// here before it is stored.
vexo::Atom ToAtom(const std::wstring& name)
{
    vexo::Atom atom;
    vexo::converter::Convert(name, atom);
    return atom;
}

// Each level refuses what is not listed (the defaults of the protocol) and
// so also any CDATA section.
class PhraseLoader : public vexo::xml::ObjectUnicode {
public:
    explicit PhraseLoader(TextServiceImpl::Phrases& phrases) : m_phrases(phrases) {}

    // Attributes are taken in the order they arrive: "Name" creates the entry and "Value" fills
    // it.
    bool OnAttribute(vexo::xml::Provider& provider, const std::wstring& name, const std::wstring& value) override
    {
        if (name == L"Name") {
            // The entry exists from here on with an empty text, which is what a phrase without
            // "Value" keeps. On a duplicate nothing is inserted and the first text stays.
            auto [place, added] = m_phrases.try_emplace(ToAtom(value));
            if (!added) {
                vexo::xml::Refuse(provider, "<Phrase> \"" + place->first.GetName() + "\" is named twice in its section");
                return false;
            }
            // The pointer stays good while other phrases are added, because std::map does not move
            // its elements.
            m_text = &place->second;
            return true;
        }
        // m_text is null until "Name" has been read, so an earlier "Value" falls through to the
        // refusal below.
        if (name == L"Value" && m_text) {
            *m_text = value;
            return true;
        }
        return false;
    }

private:
    TextServiceImpl::Phrases& m_phrases;
    std::wstring* m_text = nullptr;
};

// Writes straight into the chapter's map. There is no separate commit step, so phrases read before
// a failure remain.
class SectionLoader : public vexo::xml::ObjectUnicode {
public:
    explicit SectionLoader(TextServiceImpl::Sections& sections) : m_sections(sections) {}

    bool OnAttribute(vexo::xml::Provider&, const std::wstring& name, const std::wstring& value) override
    {
        if (name != L"Name")
            return false;
        // operator[] reopens a section that already exists. The duplicate check in PhraseLoader
        // therefore spans files: a second file giving Game/Hud/Score again is refused.
        m_phrases = &m_sections[ToAtom(value)];
        return true;
    }
    bool OnNode(vexo::xml::Provider& provider, const std::wstring& name) override
    {
        // Without a "Name" there is no map to put the phrase into.
        if (name != L"Phrase" || !m_phrases)
            return false;
        PhraseLoader phrase(*m_phrases);
        return provider.ParseObject(phrase);
    }

private:
    TextServiceImpl::Sections& m_sections;
    TextServiceImpl::Phrases* m_phrases = nullptr;
};

// Works like SectionLoader one level up: "Name" selects or creates the chapter's map, and each
// "Section" is then parsed into it by a loader that lives only for that element.
class ChapterLoader : public vexo::xml::ObjectUnicode {
public:
    explicit ChapterLoader(TextServiceImpl::Chapters& chapters) : m_chapters(chapters) {}

    bool OnAttribute(vexo::xml::Provider&, const std::wstring& name, const std::wstring& value) override
    {
        if (name != L"Name")
            return false;
        m_sections = &m_chapters[ToAtom(value)];
        return true;
    }
    bool OnNode(vexo::xml::Provider& provider, const std::wstring& name) override
    {
        if (name != L"Section" || !m_sections)
            return false;
        SectionLoader section(*m_sections);
        return provider.ParseObject(section);
    }

private:
    TextServiceImpl::Chapters& m_chapters;
    TextServiceImpl::Sections* m_sections = nullptr;
};

// The string is never deleted, so references to it stay valid even while static objects are
// destroyed at exit.
const std::wstring& EmptyText()
{
    static const std::wstring* text = new std::wstring();
    return *text;
}

} // namespace

TextServiceImpl::TextServiceImpl()
{
    // The engine is given this object's address, so the service must stay where it was made; it is
    // held by pointer, not moved.
    vexo::text::SetDictionary(this);
}

TextServiceImpl::~TextServiceImpl() = default;

// Adds to the table and never clears it, so one service can gather several files. A false result
// does not mean the table is unchanged.
bool TextServiceImpl::Parse(const vexo::filesystem::String& path)
{
    ChapterLoader chapter(m_table);
    return detail::ParseFile(path, chapter, "Chapter");
}

// Uses find at each level instead of operator[], so asking for an unknown name adds nothing to the
// table. Null means no such phrase; a phrase with an empty text gives a pointer to that empty
// string.
const std::wstring* TextServiceImpl::Find(const vexo::Atom& chapter, const vexo::Atom& section,
                                          const vexo::Atom& phrase) const
{
    auto sections = m_table.find(chapter);
    if (sections == m_table.end())
        return nullptr;
    auto phrases = sections->second.find(section);
    if (phrases == sections->second.end())
        return nullptr;
    auto text = phrases->second.find(phrase);
    return text == phrases->second.end() ? nullptr : &text->second;
}

const std::wstring& TextServiceImpl::Lookup(const vexo::Atom& chapter, const vexo::Atom& section,
                                            const vexo::Atom& phrase)
{
    const std::wstring* text = Find(chapter, section, phrase);
    // A phrase that exists without a value returns its empty text, not the not-found text.
    return text ? *text : vexo::text::GetNotFoundText();
}

const std::wstring& TextServiceImpl::LookupOrEmpty(const vexo::Atom& chapter, const vexo::Atom& section,
                                                   const vexo::Atom& phrase)
{
    const std::wstring* text = Find(chapter, section, phrase);
    // Callers cannot tell a missing phrase from an empty one here; Find can.
    return text ? *text : EmptyText();
}

const std::wstring& TextServiceImpl::GetText(const vexo::Atom& chapter, const vexo::Atom& section,
                                             const vexo::Atom& phrase)
{
    return Lookup(chapter, section, phrase);
}

const std::wstring& TextServiceImpl::GetTextOrEmpty(const vexo::Atom& chapter, const vexo::Atom& section,
                                                    const vexo::Atom& phrase)
{
    return LookupOrEmpty(chapter, section, phrase);
}

const std::vector<std::string>& TextServiceImpl::Keys()
{
    // An empty list counts as not built, so calls made before any phrase is loaded do not fix the
    // result. Once there are keys, later files add none, so all files should be parsed first.
    if (!m_keys.empty())
        return m_keys;
    const vexo::Atom defaultName("default");
    for (const auto& [chapter, sections] : m_table) {
        for (const auto& [section, phrases] : sections) {
            // Each part named "default" is dropped by itself: Game/Hud/Score stays whole,
            // default/Hud/Score gives "Hud/Score" and Game/default/Ok gives "Game/Ok". A section
            // without phrases gives no key.
            std::string prefix;
            if (chapter != defaultName)
                prefix = chapter.GetName() + "/";
            if (section != defaultName)
                prefix += section.GetName() + "/";
            for (const auto& [phrase, text] : phrases)
                m_keys.push_back(prefix + phrase.GetName());
        }
    }
    return m_keys;
}

// m_service is set in both cases, while m_owned is filled only for a service made here. After
// TakeService m_service still points to the same object, so whoever took it must keep it alive
// while further elements are read.
StringsDefinition::StringsDefinition(TextServiceImpl* service)
{
    if (!service) {
        m_owned = std::make_unique<TextServiceImpl>();
        service = m_owned.get();
    }
    m_service = service;
}

StringsDefinition::~StringsDefinition() = default;

// Fails in two ways: a wrong element or a bad reference returns false to the reader, while a
// strings file that does not parse throws with its path. Files parsed earlier stay in the service.
bool StringsDefinition::OnNode(vexo::xml::Provider& provider, const std::string& name)
{
    if (name != "Resource")
        return false;
    ResourceReferenceDefinition reference;
    if (!provider.ParseObject(reference))
        return false;
    if (!m_service->Parse(reference.path)) {
        // What the reader refused, at its line, after the service's words.
        const std::string refused = vexo::xml::RefusalText(reference.path.str(), "");
        // The reader's reason is added after a colon only when there is one, so the message never
        // ends in a bare ": ".
        throw vexo::GluckBadResource("game::StringsDefinition::OnNode",
                                     "Text service couldn't parse resource" + (refused.empty() ? "" : ": " + refused),
                                     reference.path);
    }
    return true;
}

} // namespace game
