#pragma once
// The game's phrase tables, read from strings files, served both as the
// framework's text service and as the engine's text dictionary (which text
// nodes read their keys through). Made, it is the engine's dictionary;
// deleted, engine lookups answer "--- Not Found ---" again.
//
// A strings file holds one chapter:
//
//   <Chapter Name="Game">
//     <Section Name="Hud">
//       <Phrase Name="Score" Value="Punkte"/>
//     </Section>
//   </Chapter>
//
// A chapter or section read again (from a later file) is extended. A phrase
// repeated in a section, a "Value" before the phrase's "Name", a "Section"
// or "Phrase" before its parent's "Name", anything not listed and CDATA
// fail the file; the phrases read before the failure stay. A phrase without
// "Value" has an empty text. The chapter and section "default" are left out
// of keys: the phrase Ok in default/default is the key "Ok".
//
// The game file's "Strings" element ("Resource" children naming strings
// files) fills one text service. Its errors:
//   "game::StringsDefinition::OnNode": "Text service couldn't parse resource" (the file)
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/src/services/text.h"
#include "vexo/atom.h"
#include "vexo/text/dictionary.h"
#include "vexo/xml/object.h"

namespace vexo::filesystem {
class String;
}

namespace game {

class TextServiceImpl : public services::Text, public vexo::text::Dictionary {
public:
    using Phrases = std::map<vexo::Atom, std::wstring>;
    using Sections = std::map<vexo::Atom, Phrases>;
    using Chapters = std::map<vexo::Atom, Sections>;

    // Installs itself as the engine's text dictionary.
    TextServiceImpl();
    ~TextServiceImpl() override;

    // Reads one strings file into the table; false when it is missing or
    // does not parse.
    bool Parse(const vexo::filesystem::String& path);

    const std::wstring& Lookup(const vexo::Atom& chapter, const vexo::Atom& section, const vexo::Atom& phrase) override;
    const std::wstring& LookupOrEmpty(const vexo::Atom& chapter, const vexo::Atom& section,
                                      const vexo::Atom& phrase) override;

    // vexo::text::Dictionary.
    const std::wstring& GetText(const vexo::Atom& chapter, const vexo::Atom& section,
                                const vexo::Atom& phrase) override;
    const std::wstring& GetTextOrEmpty(const vexo::Atom& chapter, const vexo::Atom& section,
                                       const vexo::Atom& phrase) override;
    // Built once, at the first call, in table order; not rebuilt later.
    const std::vector<std::string>& Keys() override;

    Chapters& GetTable() { return m_table; }

private:
    const std::wstring* Find(const vexo::Atom& chapter, const vexo::Atom& section, const vexo::Atom& phrase) const;

    Chapters m_table;
    std::vector<std::string> m_keys;
};

// The game file's "Strings" element. Each "Resource" is parsed into the one
// text service, made with the element's loader (or handed in).
class StringsDefinition : public vexo::xml::ObjectANSI {
public:
    // A null service makes a new one.
    explicit StringsDefinition(TextServiceImpl* service = nullptr);
    ~StringsDefinition() override;

    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

    // The service made here (null when one was handed in).
    std::unique_ptr<TextServiceImpl> TakeService() { return std::move(m_owned); }

private:
    std::unique_ptr<TextServiceImpl> m_owned;
    TextServiceImpl* m_service;
};

} // namespace game
