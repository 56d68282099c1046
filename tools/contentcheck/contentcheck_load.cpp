// The content check's "load": the package's files through the game's own
// loaders and decoders, each fault named with its file and what is wrong.
#include "contentcheck_load.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <cstdio>
#include <tuple>

#include "contentcheck_drawn.h"
#include "contentcheck_members.h"
#include "contentcheck_names.h"
#include "game/src/controls/control_collection.h"
#include "game/src/controls/control_collection_loader.h"
#include "game/src/controls/control_factory.h"
#include "game/src/screen_backend.h"
#include "game/src/screen_definition.h"
#include "game/src/windows/window_definition.h"
#include "game/src/text_service.h"
#include "platform/magic/magic.h"
#include "platform/magic/ptc.h"
#include "sources/Game/Tutorials/TutorialNodeTypes.h"
#include "vexo/animation/cached_animations.h"
#include "vexo/atom.h"
#include "vexo/filesystem/string.h"
#include "vexo/font/generic_font.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/material/texture_atlas.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/root.h"
#include "vexo/lib3d/node/scene_file.h"
#include "vexo/lib3d/node/sprite.h"
#include "vexo/noise/data_source.h"
#include "vexo/noise/data_source_xm.h"
#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"
#include "vexo/physics/world.h"
#include "vexo/pictureformat/format.h"
#include "vexo/pictureformat/resource_loader.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"
#include "vexo/text/dictionary.h"
#include "unicode/utf8.h"
#include "vexo/xml/stream.h"

namespace contentcheck {

namespace {

using vexo::filesystem::String;

std::string WithoutEnding(const std::string& name)
{
    return name.substr(0, name.rfind('.'));
}

// An engine error in our words: its text, then where the engine met it.
std::string Said(const vexo::Gluck& error)
{
    std::string text = error.description;
    if (const auto* bad = dynamic_cast<const vexo::GluckBadResource*>(&error))
        if (!bad->resource.empty() && text.find(bad->resource.str()) == std::string::npos)
            text += " (" + bad->resource.str() + ")";
    return text + " [" + error.place + "]";
}

// A file the game's reader refused without an error of its own: the
// reader's own words with their line, as the game says them, where it
// recorded why.
std::string Refused(const std::string& member, const std::string& what)
{
    return vexo::xml::RefusalText(
        member, member + ": the game refuses " + what +
                    " (an element or attribute it does not read, a value it cannot take, or a file it names that "
                    "does not load)");
}

// ---- sounds ----

// At most this much of a sound is decoded: ten minutes at 48 kHz, a bound
// for a source that never ends.
constexpr long kMaxCheckedFrames = 10L * 60 * 48000;

// A module's song that stops at an order entry naming a pattern the module
// lacks: the game plays it that far and starts again, without a word.
std::optional<std::string> SongStopped(const std::string& member, const vexo::noise::DataSourceXM& source)
{
    const int entry = source.player().missing_pattern_entry();
    if (entry < 0)
        return std::nullopt;
    const vexo::noise::xm::Module& module = source.module();
    return member + ": order entry " + std::to_string(entry) + " names pattern " +
           std::to_string(module.orders[static_cast<std::size_t>(entry)]) + ", which the module lacks (it has " +
           std::to_string(module.patterns.size()) + "): the song stops there and starts again at order entry " +
           std::to_string(module.restart_position);
}

void CheckSound(const std::string& member, std::vector<std::string>& faults, std::size_t& checked)
{
    int count = 0;
    const vexo::noise::DataSourceKind* kinds = vexo::noise::data_source_kinds(count);
    const vexo::noise::DataSourceKind* kind = nullptr;
    for (int i = 0; i < count; ++i)
        if (kinds[i].open && member.ends_with(kinds[i].extension))
            kind = &kinds[i];
    if (!kind)
        return;
    ++checked;
    const String name(WithoutEnding(member));
    std::unique_ptr<vexo::noise::DataSource> source = kind->open(name);
    if (!source) {
        std::string why = vexo::noise::why_no_source(name);
        // The reason names this member first when it is the one refused.
        if (why.rfind(member + ": ", 0) != 0)
            why = member + ": the game's decoder refuses it";
        faults.push_back(why);
        return;
    }
    if (source->frequency() <= 0) {
        faults.push_back(member + ": a sample rate of " + std::to_string(source->frequency()));
        return;
    }
    // A sound is decoded to its end; a module plays on for ever, so its song
    // is played through once: every order entry it reaches, up to the point
    // where it ends or comes back to an entry it played.
    const auto* module = dynamic_cast<const vexo::noise::DataSourceXM*>(source.get());
    long frames = 0;
    for (;;) {
        const int got = source->read(4096);
        if (got <= 0 || frames > kMaxCheckedFrames)
            break;
        frames += got;
        if (module && module->played_through())
            break;
    }
    if (const std::optional<std::string> stopped = module ? SongStopped(member, *module) : std::nullopt)
        faults.push_back(*stopped);
    else if (frames == 0)
        faults.push_back(member + ": no samples: the game's decoder gives nothing to play");
}

// ---- pictures and atlases ----

const char* const kPictureEndings[] = {".png", ".jpg", ".gif", ".bmp", ".ppm", ".pvr"};

bool IsPicture(const std::string& member)
{
    for (const char* end : kPictureEndings)
        if (member.ends_with(end))
            return !member.ends_with(std::string("_a") + end);
    return false;
}

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The picture's size as the game's loader decodes it; none when it does
// not decode (named as a fault).
std::optional<PictureSize> CheckPicture(const std::string& member, std::vector<std::string>& faults)
{
    const std::optional<DecodedPicture>& decoded = PictureDecoded(WithoutEnding(member));
    if (!decoded) {
        // Why, read again from its file: the first of its endings there.
        const std::string why = vexo::pictureformat::WhyNoPicture(String(WithoutEnding(member)));
        faults.push_back(why.empty() ? member + ": the game's picture loader gives no picture" : why);
        return std::nullopt;
    }
    return PictureSize{decoded->width, decoded->height};
}

// Each frame of the atlas lies inside its picture.
void CheckAtlas(const std::string& member, const std::map<std::string, std::optional<PictureSize>>& pictures,
                std::vector<std::string>& faults)
{
    vexo::lib3d::material::AtlasDefinition definition;
    try {
        if (!vexo::lib3d::material::ParseAtlasDefinition(vexo::resource::Manager::CreateResource(String(member)),
                                                          definition)) {
            faults.push_back(Refused(member, "the atlas"));
            return;
        }
    } catch (const vexo::Gluck& error) {
        faults.push_back(member + ": the game refuses the atlas: " + Said(error));
        return;
    }
    std::string texture = definition.texture_path.str();
    if (!texture.empty() && texture[0] == '/')
        texture.erase(0, 1);
    // The picture the game takes for the atlas: the first ending there.
    const std::optional<PictureSize>* size = nullptr;
    std::string picture;
    for (const char* end : kPictureEndings) {
        const auto found = pictures.find(texture + end);
        if (found != pictures.end() && !size) {
            size = &found->second;
            picture = found->first;
        }
    }
    if (!size || !*size)
        return; // no picture (the pictures check names it) or one that does not decode (named above)
    // The lines of the frames, by name, for the fault lines.
    std::map<std::string, int> lines;
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& attribute) {
            if (attribute.element == "Frame" && attribute.name == "Name")
                lines.emplace(attribute.value, attribute.line);
        },
        error);
    const PictureSize& pixels = **size;
    int needWidth = 0;
    int needHeight = 0;
    std::vector<std::string> outside;
    for (const vexo::lib3d::material::AtlasFrame& frame : definition.frames) {
        const float scale = frame.scale > 0.0f ? frame.scale : 1.0f;
        const double right = (static_cast<double>(frame.x) + frame.width) * scale;
        const double bottom = (static_cast<double>(frame.y) + frame.height) * scale;
        const std::string name = frame.name.GetName();
        const auto line = lines.find(name);
        const std::string at = member + ":" + (line != lines.end() ? std::to_string(line->second) : std::string("1")) +
                               ": Frame " + Quoted(name) + ": ";
        if (!std::isfinite(right) || !std::isfinite(bottom) || frame.x < 0.0f || frame.y < 0.0f ||
            frame.width <= 0.0f || frame.height <= 0.0f) {
            faults.push_back(at + "the rectangle " + std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
                             std::to_string(frame.width) + " " + std::to_string(frame.height) +
                             " is no rectangle of a picture (no negative corner, a width and height above 0)");
            continue;
        }
        needWidth = std::max(needWidth, static_cast<int>(std::ceil(right)));
        needHeight = std::max(needHeight, static_cast<int>(std::ceil(bottom)));
        if (right > pixels.width || bottom > pixels.height)
            outside.push_back(at);
    }
    if (needWidth > pixels.width || needHeight > pixels.height) {
        // A picture too small for many frames is one fault of the picture;
        // a frame or two outside a picture of the right size, each its own.
        if (outside.size() > 2 && outside.size() * 2 > definition.frames.size()) {
            faults.push_back(picture + ": " + std::to_string(pixels.width) + " x " + std::to_string(pixels.height) +
                             " pixels, smaller than " + member + " needs (" + std::to_string(needWidth) + " x " +
                             std::to_string(needHeight) + "): " + std::to_string(outside.size()) + " of its " +
                             std::to_string(definition.frames.size()) + " frames lie outside it");
            return;
        }
    }
    for (const std::string& at : outside)
        faults.push_back(at + "lies outside " + picture + " (" + std::to_string(pixels.width) + " x " +
                         std::to_string(pixels.height) + " pixels)");
}

// ---- fonts ----

// A font face file opens as a face FreeType reads, as the text library
// opens it.
void CheckFace(const std::string& member, std::vector<std::string>& faults)
{
    const std::string bytes = ReadMember(member);
    if (bytes.empty()) {
        faults.push_back(member + ": an empty font file");
        return;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        faults.push_back(member + ": FreeType does not start");
        return;
    }
    FT_Face face = nullptr;
    const FT_Error error = FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                              static_cast<FT_Long>(bytes.size()), 0, &face);
    if (error != 0) {
        const char* text = FT_Error_String(error);
        std::string said = text ? std::string(text) : "error " + std::to_string(error);
        if (!text && error == FT_Err_Unknown_File_Format)
            said = "an unknown file format";
        else if (!text && error == FT_Err_Invalid_File_Format)
            said = "a damaged font file";
        else if (!text && error >= FT_Err_Invalid_Table && error <= FT_Err_Invalid_Offset)
            said = "a damaged table";
        faults.push_back(member + ": no font face the game reads (FreeType: " + said + ")");
    } else {
        if (face->num_glyphs <= 1)
            faults.push_back(member + ": a font face without glyphs");
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

// A font file (".font", ".symdict") loads as the game loads it; a face it
// names that is itself at fault is named by the face's own line.
// A failure that another file at fault explains (a font whose face is
// damaged, a scene whose font is) is that file's fault, named once there.
bool ExplainedBy(const vexo::Gluck& failure, const std::set<std::string>& atFault)
{
    // The file the reader refused, where it recorded one (a camera a screen
    // reads), else the file the error names.
    const auto named = [&atFault](std::string resource) {
        if (!resource.empty() && resource[0] == '/')
            resource.erase(0, 1);
        return atFault.count(resource) != 0;
    };
    if (named(vexo::xml::LastRefusal().file))
        return true;
    const auto* bad = dynamic_cast<const vexo::GluckBadResource*>(&failure);
    return bad && named(bad->resource.str());
}

void CheckFont(const std::string& member, std::set<std::string>& atFault, std::vector<std::string>& faults)
{
    std::string face;
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& attribute) {
            if (attribute.name == "Face")
                face = attribute.value;
        },
        error);
    if (!face.empty() && face[0] == '/')
        face.erase(0, 1);
    try {
        vexo::font::GenericFont font{vexo::font::GenericFontName(String(member))};
        if (!font.getFont())
            faults.push_back(member + ": the game makes no font of it");
    } catch (const vexo::Gluck& failure) {
        // A face the package lacks is named once, where the font names it
        // (the pictures check), and every file that fails for it is quiet.
        const bool missing = !face.empty() && ReadMember(face).empty();
        const bool explained = missing || atFault.count(face) || ExplainedBy(failure, atFault);
        atFault.insert(member);
        if (missing)
            atFault.insert(face);
        // else the face file, or the font a symbol atlas names, is named;
        // the game's words lead where they name the font's own line.
        const std::string said = Said(failure);
        if (!explained)
            faults.push_back(said.starts_with(member + ":") ? said + ": the game refuses the font"
                                                            : member + ": the game refuses the font: " + said);
    }
}

// ---- particles ----

// Every emitter's particles show: drawn with some alpha, and living long
// enough to be drawn. The game draws a frame each 1/60 s; a particle that
// dies sooner is drawn on one frame at most (one born with a burst, as an
// update begins, never), and alpha below one step of 8 bits draws nothing.
constexpr float kFrameMs = 1000.0f / 60.0f;
constexpr float kClearAlpha = 1.0f / 255.0f;

void CheckParticlesShow(const std::string& member, const std::string& bytes, std::vector<std::string>& faults)
{
    platform::magic::PtcFile file;
    std::string error;
    if (!platform::magic::ReadPtc(bytes.data(), bytes.size(), file, error))
        return; // named above, as the library refuses it
    for (const platform::magic::PtcEmitter& emitter : file.emitters) {
        const std::string at = member + ": emitter \"" + emitter.name + "\": ";
        float alpha = 0.0f;
        for (const platform::magic::PtcColourKey& key : emitter.colours)
            alpha = std::max(alpha, key.a);
        if (alpha < kClearAlpha) {
            char most[32];
            std::snprintf(most, sizeof most, "%.3g", static_cast<double>(alpha));
            faults.push_back(at + "every particle is drawn wholly transparent (the alpha of its colour keys is " +
                             most + " at most): it shows nothing");
        }
        const float longest = emitter.life_ms + emitter.life_variation_ms;
        if (longest < kFrameMs) {
            char lives[32];
            std::snprintf(lives, sizeof lives, "%.3g", static_cast<double>(longest));
            faults.push_back(at + "a particle lives " + lives +
                             " ms at most, less than a frame of the game (16.7 ms at 60 frames a second): it is "
                             "drawn on one frame at most, if at all, and the effect shows nothing a player sees");
        }
    }
}

void CheckParticles(const std::string& member, std::vector<std::string>& faults)
{
    const std::string bytes = ReadMember(member);
    const HM_FILE file = bytes.empty() ? 0 : Magic_OpenFileInMemory(bytes.data(), bytes.size());
    if (file == 0) {
        faults.push_back(member + ": no particle file the game reads: " +
                         (bytes.empty() ? std::string("an empty file") : std::string(Magic_GetLastError())));
        return;
    }
    if (Magic_GetEmitterCountInFile(file) <= 0)
        faults.push_back(member + ": a particle file without emitters");
    Magic_CloseFile(file);
    CheckParticlesShow(member, bytes, faults);
}

// ---- scenes and animations ----

// A scene is read into a plain node (its layers, windows and hints), or,
// when its root element takes a picture, into a sprite (the level buttons).
void CheckScene(const std::string& member, const std::set<std::string>& atFault, std::vector<std::string>& faults)
{
    try {
        std::unique_ptr<vexo::lib3d::node::Node> node(
            vexo::lib3d::node::CreateFromResource(vexo::Atom("contentcheck"), nullptr, String(member)));
    } catch (const vexo::Gluck& failure) {
        // What the reader refused, at its line, before the second reading.
        const std::string refused = vexo::xml::RefusalText(member, "");
        try {
            vexo::lib3d::node::Sprite sprite(vexo::Atom("contentcheck"), nullptr);
            if (vexo::lib3d::node::ReadScene(sprite, String(member)))
                return;
        } catch (const vexo::Gluck& inner) {
            if (ExplainedBy(inner, atFault))
                return;
        }
        if (!ExplainedBy(failure, atFault))
            faults.push_back(member + ": the game refuses the scene: " + (refused.empty() ? Said(failure) : refused));
    }
}

void CheckAnimations(const std::string& member, std::vector<std::string>& faults)
{
    try {
        vexo::animation::CachedAnimations::Load(member);
    } catch (const vexo::Gluck& failure) {
        faults.push_back(member + ": the game refuses the animations: " + Said(failure));
    }
}

// ---- strings of the language folders ----

// The strings files the game reads in some language: the plain ones and
// those of the language folders ("de/data/strings/en.strings").
bool IsLanguageMember(const std::string& member)
{
    return member.size() > 3 && member[2] == '/' && std::islower(static_cast<unsigned char>(member[0])) &&
           std::islower(static_cast<unsigned char>(member[1]));
}

// A language folder ("de/") holds the strings files the game reads in that
// language in place of the plain ones: each holds every phrase the plain one
// holds.
void CheckLanguages(const std::set<std::string>& members, std::vector<std::string>& faults, std::size_t& checked)
{
    for (const std::string& member : members) {
        if (!member.ends_with(".strings") || !IsLanguageMember(member))
            continue;
        const std::string plain = member.substr(3);
        ++checked;
        PhraseTexts language;
        std::string notXml;
        if (!WalkXml(ReadMember(member), [](const Attribute&) {}, notXml))
            continue; // no XML document: named with its line where the members are walked
        if (!ReadPhrases(member, language)) {
            faults.push_back(member + ": the game does not read it (no strings file: an element or attribute it "
                                      "does not read, or no XML)");
            continue;
        }
        PhraseTexts base;
        if (!members.count(plain) || !ReadPhrases(plain, base))
            continue; // a language's own file: nothing to hold it against
        for (const auto& [key, phrase] : base)
            if (!language.count(key))
                faults.push_back(member + ": the phrase " + Quoted(key) + " of " + plain + ":" +
                                 std::to_string(phrase.line) +
                                 " is missing: the game shows \"--- Not Found ---\" in the language " +
                                 member.substr(0, 2));
    }
}

// ---- glyphs ----

// What a font file draws with: a face file (".font"), or a symbol atlas's
// characters in the font it names (".symdict").
struct FontFace {
    std::string face;       // the face file
    std::wstring symbols;   // a symbol atlas's characters; empty: every glyph of the face
    std::string symbolFile; // the symbol atlas, when there is one
};

std::optional<FontFace> FaceOf(const std::string& font, int depth = 0)
{
    FontFace found;
    std::string named;
    std::string error;
    WalkXml(
        ReadMember(font),
        [&](const Attribute& attribute) {
            if (attribute.name == "Face")
                found.face = attribute.value;
            else if (attribute.element == "Font" && attribute.name == "Name")
                named = attribute.value;
            else if (attribute.element == "Dictionary" && attribute.name == "Value")
                found.symbols = unicode::Utf8ToWide(attribute.value);
        },
        error);
    if (!named.empty() && depth < 4) {
        if (!named.empty() && named[0] == '/')
            named.erase(0, 1);
        std::optional<FontFace> inner = FaceOf(named, depth + 1);
        if (!inner)
            return std::nullopt;
        inner->symbols = found.symbols;
        inner->symbolFile = font;
        return inner;
    }
    if (!found.face.empty() && found.face[0] == '/')
        found.face.erase(0, 1);
    if (found.face.empty())
        return std::nullopt;
    return found;
}

// The glyphs of a face file, asked one character at a time.
class FaceGlyphs {
public:
    explicit FaceGlyphs(const std::string& member) : m_bytes(ReadMember(member))
    {
        if (FT_Init_FreeType(&m_library) != 0)
            return;
        if (FT_New_Memory_Face(m_library, reinterpret_cast<const FT_Byte*>(m_bytes.data()),
                               static_cast<FT_Long>(m_bytes.size()), 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~FaceGlyphs()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    FaceGlyphs(const FaceGlyphs&) = delete;
    FaceGlyphs& operator=(const FaceGlyphs&) = delete;

    bool Opened() const { return m_face != nullptr; }
    bool Has(wchar_t character) const { return FT_Get_Char_Index(m_face, static_cast<FT_ULong>(character)) != 0; }

private:
    std::string m_bytes;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

std::string CodePoint(wchar_t character)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(character));
    return text;
}

// Every character of every phrase a scene's text shows, in every language,
// is a glyph of the text's font: a character the font lacks shows as a box.
void CheckGlyphs(const std::set<std::string>& members, const std::set<std::string>& atFault,
                 std::vector<std::string>& faults, std::size_t& checked)
{
    // The strings files: the plain ones, and the language folders'.
    std::map<std::string, PhraseTexts> strings;
    for (const std::string& member : members)
        if (member.ends_with(".strings")) {
            PhraseTexts phrases;
            if (ReadPhrases(member, phrases))
                strings.emplace(member, std::move(phrases));
        }
    std::map<std::string, std::unique_ptr<FaceGlyphs>> faces;
    std::set<std::string> said;
    for (const std::string& member : members) {
        if (!member.ends_with(".scene"))
            continue;
        std::string error;
        WalkXml(
            ReadMember(member),
            [&](const Attribute& attribute) {
                if (attribute.name != "Font")
                    return;
                std::string font = attribute.value;
                if (!font.empty() && font[0] == '/')
                    font.erase(0, 1);
                if (atFault.count(font) || !members.count(font))
                    return; // named as the font's own fault, or the pictures check's
                const std::optional<FontFace> face = FaceOf(font);
                if (!face || atFault.count(face->face) || !members.count(face->face))
                    return;
                auto& glyphs = faces[face->face];
                if (!glyphs)
                    glyphs = std::make_unique<FaceGlyphs>(face->face);
                if (!glyphs->Opened())
                    return;
                const std::string shown = member + ":" + std::to_string(attribute.line) + " " + attribute.item;
                // What the text shows: its phrase in each strings file, or
                // its own text.
                std::vector<std::tuple<std::string, std::string, PhraseText>> texts; // file, key, phrase
                const auto id = attribute.siblings.find("TextId");
                const auto literal = attribute.siblings.find("Text");
                if (id != attribute.siblings.end()) {
                    for (const auto& [file, phrases] : strings) {
                        const auto phrase = phrases.find(id->second);
                        if (phrase != phrases.end())
                            texts.emplace_back(file, id->second, phrase->second);
                    }
                } else if (literal != attribute.siblings.end()) {
                    texts.emplace_back(member, "", PhraseText{unicode::Utf8ToWide(literal->second), attribute.line});
                }
                for (const auto& [file, key, phrase] : texts) {
                    ++checked;
                    for (const wchar_t character : phrase.text) {
                        if (character < 0x20 || character == 0x7F)
                            continue; // line breaks and the like are no glyphs
                        const bool drawn = face->symbols.empty()
                                               ? glyphs->Has(character)
                                               : face->symbols.find(character) != std::wstring::npos &&
                                                     (character == L' ' || glyphs->Has(character));
                        if (drawn)
                            continue;
                        const std::string what = key.empty() ? "the text" : "the phrase " + Quoted(key);
                        const std::string lacks =
                            face->symbols.empty() ? face->face : face->symbolFile + " (its symbols in " + face->face + ")";
                        const std::string line = file + ":" + std::to_string(phrase.line) + ": " + what + " holds " +
                                                 Quoted(unicode::WideToUtf8(std::wstring(1, character))) + " (" +
                                                 CodePoint(character) + "), which " + lacks +
                                                 " lacks: it shows as a box (the font " + font + " of " + shown + ")";
                        // Once per phrase, character and font.
                        if (said.insert(file + "|" + key + "|" + CodePoint(character) + "|" + lacks).second)
                            faults.push_back(line);
                        said.insert(file + "|" + key + "|" + CodePoint(character) + "|*");
                    }
                }
            },
            error);
    }
    // A phrase the code shows in a font of its choosing: each of its
    // characters is drawn by some face of the package at least.
    std::vector<std::pair<std::string, std::unique_ptr<FaceGlyphs>>> every;
    for (const std::string& member : members)
        if ((member.ends_with(".ttf") || member.ends_with(".otf")) && !atFault.count(member)) {
            auto glyphs = std::make_unique<FaceGlyphs>(member);
            if (glyphs->Opened())
                every.emplace_back(member, std::move(glyphs));
        }
    if (every.empty())
        return;
    std::string names;
    for (const auto& [face, glyphs] : every)
        names += (names.empty() ? "" : ", ") + face;
    for (const auto& [file, phrases] : strings)
        for (const auto& [key, phrase] : phrases)
            for (const wchar_t character : phrase.text) {
                if (character < 0x20 || character == 0x7F)
                    continue;
                bool drawn = false;
                for (const auto& [face, glyphs] : every)
                    drawn = drawn || glyphs->Has(character);
                if (drawn || !said.insert(file + "|" + key + "|" + CodePoint(character) + "|*").second)
                    continue;
                faults.push_back(file + ":" + std::to_string(phrase.line) + ": the phrase " + Quoted(key) + " holds " +
                                 Quoted(unicode::WideToUtf8(std::wstring(1, character))) + " (" +
                                 CodePoint(character) + "), which no font face of the package has (" + names +
                                 "): it shows as a box");
            }
}

// ---- the physics world and the cameras ----

void CheckWorld(const std::string& member, std::vector<std::string>& faults)
{
    try {
        physics::World::CreateFromResource(String(member));
    } catch (const vexo::Gluck& failure) {
        faults.push_back(member + ": the game refuses the physics world: " + Said(failure));
    }
}

// A camera file: its root "Camera" and one camera, as a screen reads it.
void CheckCamera(const std::string& member, std::vector<std::string>& faults)
{
    try {
        game::CameraDefinition definition;
        vexo::xml::Root root(definition, "Camera");
        vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(String(member)));
        if (!stream.Parse(root) || !definition.camera)
            faults.push_back(Refused(member, "the camera"));
    } catch (const vexo::Gluck& failure) {
        faults.push_back(member + ": the game refuses the camera: " + Said(failure));
    }
}

// ---- screens ----

// A screen's back end while its file is read: the check builds no screen,
// so the game's class (the flow check asks that the game has it) is not
// made.
class StandInBackend : public game::ScreenBackend {
public:
    void Update(float) override {}
    void OnActivate() override {}
};

// A screen file read as the game reads it: its scene and layers (their
// scene files and cameras), its controls over them, its properties and its
// windows (the precached ones with their scenes).
void CheckScreen(const std::string& member, const std::set<std::string>& atFault, std::vector<std::string>& faults)
{
    std::string backend;
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& attribute) {
            if (attribute.element == "Screen" && attribute.parentElement.empty() && attribute.name == "BackendClass")
                backend = attribute.value;
        },
        error);
    game::ScreenBackendFactory backends;
    if (!backend.empty())
        backends.RegisterBackend(backend, [] { return static_cast<game::ScreenBackend*>(new StandInBackend()); });
    game::controls::ControlFactory controls;
    try {
        game::ScreenDefinition definition(backends, &controls);
        vexo::xml::Root root(definition, "Screen");
        vexo::xml::StreamResource stream(vexo::resource::Manager::CreateResource(String(member)));
        if (!stream.Parse(root))
            faults.push_back(Refused(member, "the screen"));
    } catch (const vexo::Gluck& failure) {
        // What the reader refused, at its line, when it said so before the
        // failure (two windows of one name; a control of a controls file the
        // screen includes, named at that file's line).
        const vexo::xml::Refusal& last = vexo::xml::LastRefusal();
        const std::string in = last.file.empty() ? member : last.file;
        const std::string refused =
            last.what.empty() ? std::string()
                              : in + ":" + std::to_string(last.line) + ": " + last.what +
                                    (in == member ? std::string() : " (read with " + member + ")");
        if (!ExplainedBy(failure, atFault))
            faults.push_back(refused.empty() ? member + ": the game refuses the screen: " + Said(failure)
                                             : refused + " [" + failure.place + "]");
    }
}

// ---- controls over their scenes ----

// A controls file read over the scene roots it belongs to, as the screen or
// window reads it: each control finds its node there.
void CheckControls(const std::string& controls, const game::controls::SceneRoots& roots, const std::string& of,
                   const std::set<std::string>& atFault, std::vector<std::string>& faults)
{
    game::controls::ControlFactory factory;
    try {
        if (!game::controls::LoadControlsFile(String(controls), roots, factory))
            faults.push_back(Refused(controls, "the controls of " + of));
    } catch (const vexo::Gluck& failure) {
        if (!ExplainedBy(failure, atFault))
            faults.push_back(controls + ": the game refuses the controls of " + of + ": " + Said(failure));
    }
}

// The screens' and windows' controls files, over the scenes they are read
// with: a window's scene as a window loads it, a screen's layer scenes.
void CheckScreenControls(const std::set<std::string>& members, const std::set<std::string>& atFault,
                         std::vector<std::string>& faults, std::size_t& checked)
{
    const auto file = [](std::string path) {
        if (!path.empty() && path[0] == '/')
            path.erase(0, 1);
        return path;
    };
    for (const std::string& screen : members) {
        if (!screen.ends_with(".screen") || atFault.count(screen))
            continue; // a screen the game refuses is named, and its windows never open
        struct Window {
            std::string at;
            std::string scene;
            std::string controls;
        };
        std::vector<std::string> scenes;
        std::vector<std::string> controlFiles;
        std::vector<Window> windows;
        std::string error;
        WalkXml(
            ReadMember(screen),
            [&](const Attribute& attribute) {
                if (attribute.element == "Resource" && attribute.name == "Path" && attribute.parentElement == "Scene")
                    scenes.push_back(file(attribute.value));
                else if (attribute.element == "Layer" && attribute.name == "Scene")
                    scenes.push_back(file(attribute.value));
                else if (attribute.element == "Resource" && attribute.name == "Path" &&
                         attribute.parentElement == "Controls")
                    controlFiles.push_back(file(attribute.value));
                else if (attribute.element == "ExternalWindow" && attribute.name == "Name") {
                    const auto scene = attribute.siblings.find("Scene");
                    const auto controls = attribute.siblings.find("Controls");
                    windows.push_back({screen + ":" + std::to_string(attribute.line) + " " + attribute.item,
                                       scene == attribute.siblings.end() ? std::string() : file(scene->second),
                                       controls == attribute.siblings.end() ? std::string() : file(controls->second)});
                }
            },
            error);
        const auto usable = [&](const std::string& scene) {
            return members.count(scene) && !atFault.count(scene);
        };
        if (!controlFiles.empty()) {
            std::vector<std::unique_ptr<vexo::lib3d::node::Node>> layers;
            bool whole = true;
            for (const std::string& scene : scenes) {
                if (!usable(scene)) {
                    whole = false;
                    continue;
                }
                try {
                    layers.emplace_back(
                        vexo::lib3d::node::CreateFromResource(vexo::Atom("Default"), nullptr, String(scene)));
                } catch (const vexo::Gluck&) {
                    whole = false; // the scene is named
                }
            }
            game::controls::SceneRoots roots;
            for (const auto& layer : layers)
                roots.push_back(layer.get());
            if (whole)
                for (const std::string& controls : controlFiles)
                    if (members.count(controls)) {
                        ++checked;
                        CheckControls(controls, roots, screen, atFault, faults);
                    }
        }
        for (const Window& window : windows) {
            if (window.controls.empty() || !members.count(window.controls) ||
                (!window.scene.empty() && !usable(window.scene)))
                continue;
            game::controls::ControlFactory factory;
            game::windows::WindowDefinition definition(&factory);
            std::unique_ptr<vexo::lib3d::node::Root> root;
            try {
                root = definition.LoadNode(String(window.scene));
            } catch (const vexo::Gluck&) {
                continue; // the scene is named
            }
            ++checked;
            CheckControls(window.controls, {root.get()}, window.at, atFault, faults);
        }
    }
}

} // namespace

// The phrases of a strings file as the game reads it, by key
// ("Section/Phrase" of each chapter); false when the game does not read it.
bool ReadPhrases(const std::string& member, PhraseTexts& phrases)
{
    vexo::text::Creator dictionary;
    game::TextServiceImpl texts;
    if (!texts.Parse(String(member)))
        return false;
    for (const auto& [chapter, sections] : texts.GetTable())
        for (const auto& [section, entries] : sections)
            for (const auto& [phrase, text] : entries)
                phrases.emplace(section.GetName() + "/" + phrase.GetName(), PhraseText{text, 0});
    // Lines: a phrase's Name after its section's.
    std::string section;
    std::string error;
    WalkXml(
        ReadMember(member),
        [&](const Attribute& attribute) {
            if (attribute.name != "Name")
                return;
            if (attribute.element == "Section")
                section = attribute.value;
            else if (attribute.element == "Phrase") {
                const auto key = phrases.find(section + "/" + attribute.value);
                if (key != phrases.end() && key->second.line == 0)
                    key->second.line = attribute.line;
            }
        },
        error);
    return true;
}

std::string FrameFault(const std::exception& error)
{
    const auto* missing = dynamic_cast<const vexo::lib3d::material::TextureAtlasFrameException*>(&error);
    if (!missing)
        return std::string();
    // The atlas by its representation, while one holds it.
    std::string atlas;
    const vexo::lib3d::material::TextureAtlasRep* rep = nullptr;
    if (const auto* registry = vexo::lib3d::material::TextureAtlas::GetRegistry())
        for (const auto& [path, entry] : *registry)
            if (entry.rep.get() == missing->rep) {
                atlas = path.str();
                rep = entry.rep.get();
            }
    if (!atlas.empty() && atlas[0] == '/')
        atlas.erase(0, 1);
    std::string text = missing->source.empty() ? std::string() : missing->source + ": it shows ";
    text += missing->index >= 0 ? "frame " + std::to_string(missing->index)
                                : "frame \"" + missing->name.GetName() + "\"";
    text += ", which " + (atlas.empty() ? std::string("its atlas") : atlas) + " lacks";
    if (rep && missing->index >= 0) {
        const std::size_t frames = rep->get_frames().size();
        text += " (it has " + std::to_string(frames) +
                (frames == 0 ? std::string(")") : ", 0 to " + std::to_string(frames - 1) + ")");
    }
    return text;
}

const std::optional<DecodedPicture>& PictureDecoded(const std::string& name)
{
    static std::map<std::string, std::optional<DecodedPicture>> decoded;
    const auto found = decoded.find(name);
    if (found != decoded.end())
        return found->second;
    std::optional<DecodedPicture> picture;
    try {
        vexo::pictureformat::ResourceLoader loader{String(name)};
        loader.wait();
        if (loader.is_valid()) {
            picture.emplace();
            picture->width = loader.width(0);
            picture->height = loader.height(0);
            picture->alpha = loader.has_alpha() || vexo::pictureformat::AlphaBits(loader.format()) > 0;
            std::vector<std::uint8_t> row(static_cast<std::size_t>(std::max(picture->width, 0)) * 4);
            loader.reset(vexo::pictureformat::RGBA, 0);
            for (int y = 0; y < picture->height && picture->grey; ++y) {
                loader.unpack_row(row.data());
                for (int x = 0; x < picture->width && picture->grey; ++x) {
                    const std::uint8_t* pixel = row.data() + 4 * x;
                    picture->grey = pixel[0] == pixel[1] && pixel[1] == pixel[2];
                }
            }
        }
    } catch (const vexo::Gluck&) {
        picture.reset();
    }
    return decoded.emplace(name, picture).first->second;
}

const std::string& ReadMember(const std::string& name)
{
    NoteRead(name);
    static std::map<std::string, std::string> read;
    auto found = read.find(name);
    if (found == read.end()) {
        std::string text;
        std::unique_ptr<vexo::resource::Resource> resource = vexo::resource::Manager::CreateResource(String(name));
        std::vector<std::uint8_t> bytes;
        if (resource && vexo::resource::ReadAll(*resource, bytes))
            text.assign(bytes.begin(), bytes.end());
        found = read.emplace(name, std::move(text)).first;
    }
    return found->second;
}

void CheckLoad(const std::set<std::string>& members, std::vector<std::string>& faults, std::string& counts)
{
    std::size_t sounds = 0;
    std::size_t pictures = 0;
    std::size_t atlases = 0;
    std::size_t fonts = 0;
    std::size_t scenes = 0;
    std::size_t animations = 0;
    std::size_t particles = 0;
    std::size_t languages = 0;

    for (const std::string& member : members)
        CheckSound(member, faults, sounds);

    std::map<std::string, std::optional<PictureSize>> decoded;
    for (const std::string& member : members)
        if (IsPicture(member)) {
            ++pictures;
            decoded.emplace(member, CheckPicture(member, faults));
        }
    // The atlases and pictures named above, left alone by the drawing's checks.
    std::set<std::string> picturesNamed;
    for (const std::string& member : members)
        if (member.ends_with(".atlas")) {
            ++atlases;
            const std::size_t before = faults.size();
            CheckAtlas(member, decoded, faults);
            if (faults.size() != before)
                picturesNamed.insert(member);
        }
    for (const auto& [member, size] : decoded)
        if (!size)
            picturesNamed.insert(member);
    std::size_t drawnAtlases = 0;
    CheckAtlasPictures(members, picturesNamed, faults, drawnAtlases);

    std::set<std::string> atFault;
    for (const std::string& member : members)
        if (member.ends_with(".ttf") || member.ends_with(".otf")) {
            const std::size_t before = faults.size();
            CheckFace(member, faults);
            if (faults.size() != before)
                atFault.insert(member);
        }
    // Fonts first, then the symbol atlases that name them.
    for (const char* end : {".font", ".symdict"})
        for (const std::string& member : members)
            if (member.ends_with(end)) {
                ++fonts;
                CheckFont(member, atFault, faults);
            }

    for (const std::string& member : members)
        if (member.ends_with(".ptc")) {
            ++particles;
            CheckParticles(member, faults);
        }
    // The node types the game registers besides the engine's: the hints'.
    RegisterTutorialNodeTypes();
    for (const std::string& member : members)
        if (member.ends_with(".scene")) {
            ++scenes;
            const std::size_t before = faults.size();
            CheckScene(member, atFault, faults);
            if (faults.size() != before)
                atFault.insert(member);
        }
    UnregisterTutorialNodeTypes();
    for (const std::string& member : members)
        if (member.ends_with(".anim")) {
            ++animations;
            CheckAnimations(member, faults);
        }
    CheckLanguages(members, faults, languages);
    std::size_t texts = 0;
    CheckGlyphs(members, atFault, faults, texts);
    // The worlds and cameras before the screens that read them: a screen
    // refused for its camera is named there, not again.
    std::size_t others = 0;
    for (const std::string& member : members) {
        if (member.ends_with(".world")) {
            ++others;
            CheckWorld(member, faults);
        } else if (member.ends_with(".camera")) {
            ++others;
            const std::size_t before = faults.size();
            CheckCamera(member, faults);
            if (faults.size() != before)
                atFault.insert(member);
        }
    }
    std::size_t screens = 0;
    for (const std::string& member : members)
        if (member.ends_with(".screen")) {
            ++screens;
            const std::size_t before = faults.size();
            CheckScreen(member, atFault, faults);
            if (faults.size() != before)
                atFault.insert(member);
        }
    std::size_t controls = 0;
    CheckScreenControls(members, atFault, faults, controls);
    std::size_t drawn = 0;
    CheckDrawn(members, atFault, faults, drawn);

    counts = std::to_string(sounds) + " sounds decoded to the end, " + std::to_string(pictures) +
             " pictures decoded, " + std::to_string(atlases) + " atlases with every frame inside its picture, " +
             std::to_string(fonts) + " fonts, " + std::to_string(scenes) + " scenes, " + std::to_string(animations) +
             " animation files and " + std::to_string(particles) + " particle files loaded as the game loads them, " +
             std::to_string(languages) + " language strings files with every phrase, " + std::to_string(texts) +
             " texts of scenes in every language with every glyph in their fonts, " + std::to_string(screens) +
             " screens, " + std::to_string(controls) +
             " controls files over their screens' and windows' scenes, " + std::to_string(others) +
             " physics worlds and cameras loaded";
}

} // namespace contentcheck
