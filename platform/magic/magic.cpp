// The flat "Magic_" interface: handles of emitters, files and streams, and
// the calls on them.
#include "platform/magic/magic.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/magic/private/library.h"
#include "unicode/utf8.h"

namespace platform::magic {

// The library is made on the first call and is not deleted, so calls made from static destructors
// at exit still find it. The function-local static also spares callers any set-up step.
Library& TheLibrary()
{
    static Library* library = new Library; // lives for the whole process
    return *library;
}

// The pointer is borrowed from the map, which owns the emitter. It holds until Magic_UnloadEmitter
// or Magic_DestroyAll erases the entry; adding other emitters does not move it. Don't store it
// across calls, keep the handle and look it up again.
Emitter* FindEmitter(HM_EMITTER handle)
{
    Library& l = TheLibrary();
    const auto it = l.emitters.find(handle);
    return it == l.emitters.end() ? nullptr : it->second.get();
}

namespace {

// As FindEmitter, for files: a borrowed pointer that ends with Magic_CloseFile or
// Magic_DestroyAll, null for an unknown handle.
FileData* FindFile(HM_FILE handle)
{
    Library& l = TheLibrary();
    const auto it = l.files.find(handle);
    return it == l.files.end() ? nullptr : it->second.get();
}

// Functions that answer a status return this result directly. Those that answer a handle drop it
// and return 0 themselves, because MAGIC_ERROR is -1 and would not read as "none". A later success
// does not clear the message.
int Refuse(const std::string& why)
{
    TheLibrary().last_error = why;
    return MAGIC_ERROR;
}

// A new handle from the counter; 0 when the counter has run out.
int NextHandle(int& counter)
{
    // Stopping one short of overflow keeps handles from wrapping round to values already given
    // out. A counter at 7 answers 7 and moves to 8; at the maximum it stays there and every later
    // call answers 0.
    if (counter == std::numeric_limits<int>::max())
        return 0;
    return counter++;
}

// Both loading and duplicating end here, so the cap, the handle and the seeding are handled alike
// for each new emitter. The refusals come before the draws, so a refused emitter leaves the
// library's random sequence where it was.
HM_EMITTER AddEmitter(std::shared_ptr<const EmitterDefinition> definition)
{
    Library& l = TheLibrary();
    if (l.emitters.size() >= static_cast<std::size_t>(kMagicMaxEmitters)) {
        Refuse("more than " + std::to_string(kMagicMaxEmitters) + " emitters");
        return 0;
    }
    const HM_EMITTER handle = NextHandle(l.next_emitter);
    if (handle == 0) {
        Refuse("no emitter handles left");
        return 0;
    }
    // Two draws of the library's generator seed the emitter's own.
    const auto high = static_cast<std::uint32_t>(l.generator.next());
    // The two draws are separate statements because their order inside one expression would be
    // unspecified, and the same seed could then give different emitters. Each draw has 15 bits, so
    // the first fills bits 15 to 29 of the seed and the second bits 0 to 14: draws 1 and 2 give
    // 32768 + 2 = 32770.
    const auto low = static_cast<std::uint32_t>(l.generator.next());
    l.emitters.emplace(handle, std::make_unique<Emitter>(std::move(definition), (high << 15) | low));
    return handle;
}

} // namespace

} // namespace platform::magic

using platform::magic::FindEmitter;
using platform::magic::TheLibrary;

// Only emitters made after this call are affected, since existing ones already hold generators of
// their own. For repeatable runs, set the seed first and then load and duplicate in a fixed order,
// as each new emitter takes two draws.
void Magic_SetRandomSeed(unsigned seed)
{
    TheLibrary().generator.state = seed;
}

void Magic_SetCleverModeForAtlas(bool clever)
{
    TheLibrary().clever = clever;
}

bool Magic_IsCleverModeForAtlas()
{
    return TheLibrary().clever;
}

int Magic_SetStartingScaleForAtlas(float scale)
{
    // Written as a negated range so that not-a-number, for which both comparisons are false, is
    // refused too.
    if (!(scale > 0.0f && scale <= 1.0f))
        return platform::magic::Refuse("a starting atlas scale outside (0, 1]");
    TheLibrary().starting_scale = scale;
    return MAGIC_SUCCESS;
}

float Magic_GetStartingScaleForAtlas()
{
    return TheLibrary().starting_scale;
}

// The handle counters are left alone, so old handles stay unknown instead of naming new objects.
// The random state and the atlas settings also survive. Names and picture identities obtained
// earlier must not be used afterwards.
void Magic_DestroyAll()
{
    auto& l = TheLibrary();
    l.emitters.clear();
    l.files.clear();
}

// The text belongs to the library and the next refusal overwrites it, so copy it if it has to
// outlast further calls.
const char* Magic_GetLastError()
{
    return TheLibrary().last_error.c_str();
}

// ---------------------------------------------------------------------------
// Files and streams.

HM_FILE Magic_OpenFileInMemory(const void* data, std::size_t length)
{
    using namespace platform::magic;
    PtcFile file;
    std::string error;
    if (!ReadPtc(data, length, file, error)) {
        Refuse(error);
        return 0;
    }
    Library& l = TheLibrary();
    // The handle is taken only after the data has been read successfully, so a refused file uses
    // none up.
    const HM_FILE handle = NextHandle(l.next_file);
    if (handle == 0) {
        Refuse("no file handles left");
        return 0;
    }
    // One shared PictureData is built per picture, in file order, so that emitter.picture can
    // index this list below. Emitters naming the same picture then hold the same object, whose
    // address serves as the identity in Magic_GetEmitterPicture.
    std::vector<std::shared_ptr<const PictureData>> pictures;
    pictures.reserve(file.pictures.size());
    for (PtcPicture& picture : file.pictures) {
        auto data_ = std::make_shared<PictureData>();
        // The PNG bytes are moved, not copied, so file.pictures no longer holds them after this
        // loop.
        data_->png = std::move(picture.png);
        data_->width = picture.width;
        data_->height = picture.height;
        pictures.push_back(std::move(data_));
    }
    auto opened = std::make_unique<FileData>();
    for (const PtcEmitter& emitter : file.emitters)
        opened->emitters.push_back(std::make_shared<EmitterDefinition>(emitter, pictures[emitter.picture]));
    l.files.emplace(handle, std::move(opened));
    return handle;
}

// Emitters already loaded from the file go on working, because they share ownership of their
// definitions.
int Magic_CloseFile(HM_FILE file)
{
    return TheLibrary().files.erase(file) ? MAGIC_SUCCESS : platform::magic::Refuse("no such file");
}

int Magic_GetEmitterCountInFile(HM_FILE file)
{
    const platform::magic::FileData* data = platform::magic::FindFile(file);
    return data ? static_cast<int>(data->emitters.size()) : 0;
}

// The string lives inside the definition: it stays valid while the file is open or an emitter
// still uses that definition. A bad handle or index gives null without changing the last error.
const char* Magic_GetEmitterNameInFile(HM_FILE file, int index)
{
    const platform::magic::FileData* data = platform::magic::FindFile(file);
    if (!data || index < 0 || static_cast<std::size_t>(index) >= data->emitters.size())
        return nullptr;
    return data->emitters[static_cast<std::size_t>(index)]->source.name.c_str();
}

HM_EMITTER Magic_LoadEmitter(HM_FILE file, int index)
{
    const platform::magic::FileData* data = platform::magic::FindFile(file);
    if (!data || index < 0 || static_cast<std::size_t>(index) >= data->emitters.size()) {
        platform::magic::Refuse("no such emitter in the file");
        return 0;
    }
    // The file's own definition is passed on, not a copy, so loading one index twice gives two
    // emitters that share it.
    return platform::magic::AddEmitter(data->emitters[static_cast<std::size_t>(index)]);
}

HM_STREAM Magic_StreamOpenMemory(const void* data, std::size_t length)
{
    using namespace platform::magic;
    // Null is accepted only with length 0, which makes an empty stream. A length of exactly
    // kMaxFileBytes is still allowed.
    if ((!data && length != 0) || length > kMaxFileBytes) {
        Refuse("stream data refused");
        return 0;
    }
    Library& l = TheLibrary();
    const HM_STREAM handle = NextHandle(l.next_stream);
    if (handle == 0)
        return 0;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // The stream keeps its own copy, so the caller may release the data once this returns.
    l.streams.emplace(handle, std::vector<std::uint8_t>(p, p + length));
    return handle;
}

HM_STREAM Magic_StreamOpenFile(const char* path)
{
    using namespace platform::magic;
    if (!path) {
        Refuse("no path");
        return 0;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (!file) {
        Refuse(std::string("cannot open ") + path);
        return 0;
    }
    // One byte past the cap tells a file that is too large.
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    std::size_t got = 0;
    // The size is tested before each append, so memory stays within the cap plus one block of
    // 65536 bytes, however large the file is. A file of exactly the cap ends the loop through a
    // read of 0 and is accepted.
    while ((got = std::fread(block, 1, sizeof block, file)) > 0 && bytes.size() <= kMaxFileBytes)
        bytes.insert(bytes.end(), block, block + got);
    // A read of 0 can mean the end of the file or an error, and only the stream's error flag tells
    // them apart. It has to be asked before fclose.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed || bytes.size() > kMaxFileBytes) {
        Refuse(std::string(failed ? "cannot read " : "too large: ") + path);
        return 0;
    }
    // An empty file may arrive here as a null pointer with length 0, which the call accepts.
    return Magic_StreamOpenMemory(bytes.data(), bytes.size());
}

int Magic_StreamClose(HM_STREAM stream)
{
    return TheLibrary().streams.erase(stream) ? MAGIC_SUCCESS : platform::magic::Refuse("no such stream");
}

// The stream stays open and can be read again; each successful call gives a new file handle with
// definitions of its own.
HM_FILE Magic_OpenStream(HM_STREAM stream)
{
    auto& streams = TheLibrary().streams;
    const auto it = streams.find(stream);
    if (it == streams.end()) {
        platform::magic::Refuse("no such stream");
        return 0;
    }
    return Magic_OpenFileInMemory(it->second.data(), it->second.size());
}

// ---------------------------------------------------------------------------
// Emitters.

bool Magic_IsEmitter(HM_EMITTER emitter)
{
    return FindEmitter(emitter) != nullptr;
}

HM_EMITTER Magic_DuplicateEmitter(HM_EMITTER emitter, bool share)
{
    using namespace platform::magic;
    const Emitter* source = FindEmitter(emitter);
    if (!source) {
        Refuse("no such emitter");
        return 0;
    }
    // Holding the shared pointer keeps the definition alive on its own account, and the copy below
    // is made from it only when sharing is not wanted.
    std::shared_ptr<const EmitterDefinition> definition = source->definition;
    if (!share)
        definition = std::make_shared<EmitterDefinition>(*definition);
    const HM_EMITTER handle = AddEmitter(std::move(definition));
    // The lookup finds nothing when AddEmitter refused and answered 0, so the settings are copied
    // only into a real emitter. The source pointer is still good here, as adding to the map does
    // not move emitters. State, particles and generator are not copied: the duplicate has its own
    // seed and its births differ from the source's.
    if (Emitter* copy = FindEmitter(handle)) {
        copy->loop = source->loop;
        copy->interpolation = source->interpolation;
        copy->follow = source->follow;
        copy->position = source->position;
        copy->direction = source->direction;
        copy->scale = source->scale;
    }
    return handle;
}

// The definition itself is freed only when no open file and no other emitter holds it.
int Magic_UnloadEmitter(HM_EMITTER emitter)
{
    return TheLibrary().emitters.erase(emitter) ? MAGIC_SUCCESS : platform::magic::Refuse("no such emitter");
}

HM_EMITTER Magic_GetFirstEmitter()
{
    const auto& emitters = TheLibrary().emitters;
    return emitters.empty() ? 0 : emitters.begin()->first;
}

// The search is for the first handle greater than the given one, which itself need not exist. With
// emitters 2, 5 and 9, asking after 5 gives 9 even if 5 has just been unloaded, so a walk may
// unload emitters as it goes.
HM_EMITTER Magic_GetNextEmitter(HM_EMITTER emitter)
{
    const auto& emitters = TheLibrary().emitters;
    const auto it = emitters.upper_bound(emitter);
    return it == emitters.end() ? 0 : it->first;
}

const char* Magic_GetEmitterName(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e ? e->definition->source.name.c_str() : "";
}

// The identity is optional and is borrowed: it holds while an open file or an emitter keeps the
// picture. A bad handle gives MAGIC_ERROR but leaves the last error unchanged.
int Magic_GetEmitterPicture(HM_EMITTER emitter, const void** identity)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    if (identity)
        *identity = e ? e->definition->picture.get() : nullptr;
    return e ? static_cast<int>(e->definition->source.picture) : static_cast<int>(MAGIC_ERROR);
}

bool Magic_GetPictureData(const void* identity, const void** data, int* length, int* width, int* height)
{
    // The identity is turned straight back into a pointer without a lookup, so it must come from
    // Magic_GetEmitterPicture and its picture must still be held. The bytes handed out have the
    // same lifetime. Each output may be null if it is not wanted.
    const auto* picture = static_cast<const platform::magic::PictureData*>(identity);
    if (!picture)
        return false;
    if (data)
        *data = picture->png.data();
    if (length)
        *length = static_cast<int>(picture->png.size());
    if (width)
        *width = picture->width;
    if (height)
        *height = picture->height;
    return true;
}

// Compares the definition pointers, not their contents, so a duplicate made without sharing
// answers false although its definition is equal.
bool Magic_IsSharingDefinition(HM_EMITTER a, HM_EMITTER b)
{
    const platform::magic::Emitter* x = FindEmitter(a);
    const platform::magic::Emitter* y = FindEmitter(b);
    return x && y && x->definition == y->definition;
}

int Magic_GetState(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e ? e->state : MAGIC_STATE_STOP;
}

int Magic_SetState(HM_EMITTER emitter, int state)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    // Unknown values are stopped here, so Emitter::set_state receives only the three known states
    // and decides the transition from there.
    if (state != MAGIC_STATE_STOP && state != MAGIC_STATE_UPDATE && state != MAGIC_STATE_INTERRUPT)
        return platform::magic::Refuse("no such state");
    e->set_state(state);
    return MAGIC_SUCCESS;
}

int Magic_Update(HM_EMITTER emitter, double milliseconds)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    // The time is handed on as given. No limit or not-a-number test is made at this level, so
    // those rules have to be kept in Emitter::update.
    e->update(milliseconds);
    return MAGIC_SUCCESS;
}

int Magic_SetLoopMode(HM_EMITTER emitter, int loop)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    // Any nonzero value turns looping on and is not remembered: after setting 5, Magic_GetLoopMode
    // answers 1.
    e->loop = loop != 0;
    return MAGIC_SUCCESS;
}

int Magic_GetLoopMode(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e && e->loop ? 1 : 0;
}

int Magic_SetInterpolationMode(HM_EMITTER emitter, bool on)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    e->interpolation = on;
    return MAGIC_SUCCESS;
}

bool Magic_GetInterpolationMode(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e && e->interpolation;
}

int Magic_SetEmitterPositionMode(HM_EMITTER emitter, bool on)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    e->follow = on;
    return MAGIC_SUCCESS;
}

bool Magic_GetEmitterPositionMode(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e && e->follow;
}

int Magic_SetEmitterPosition(HM_EMITTER emitter, const MAGIC_POSITION* position)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e || !position)
        return platform::magic::Refuse("no such emitter");
    // Refused before anything is stored, so infinities and not-a-number cannot reach the emitter's
    // position through this call.
    if (!std::isfinite(position->x) || !std::isfinite(position->y))
        return platform::magic::Refuse("a position that is not finite");
    // Goes through set_position instead of assigning the field, because a move may concern living
    // particles as well when position mode is on.
    e->set_position(*position);
    return MAGIC_SUCCESS;
}

// On a refusal the caller's position is left as it was.
int Magic_GetEmitterPosition(HM_EMITTER emitter, MAGIC_POSITION* position)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e || !position)
        return platform::magic::Refuse("no such emitter");
    *position = e->position;
    return MAGIC_SUCCESS;
}

int Magic_SetEmitterDirection(HM_EMITTER emitter, float degrees)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    if (!std::isfinite(degrees))
        return platform::magic::Refuse("a direction that is not finite");
    // Whole turns are removed and the sign is kept, so the stored value lies strictly between -360
    // and 360: 450 becomes 90, -450 becomes -90 and 720 becomes 0. The getter answers this reduced
    // value, not the one passed in.
    e->direction = static_cast<float>(std::fmod(static_cast<double>(degrees), 360.0));
    return MAGIC_SUCCESS;
}

float Magic_GetEmitterDirection(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e ? e->direction : 0.0f;
}

int Magic_SetScale(HM_EMITTER emitter, float scale)
{
    platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e)
        return platform::magic::Refuse("no such emitter");
    // Zero is allowed here, unlike for the atlas scale; the negated test again refuses
    // not-a-number.
    if (!(scale >= 0.0f && scale <= 1000.0f))
        return platform::magic::Refuse("a scale outside 0..1000");
    e->scale = scale;
    return MAGIC_SUCCESS;
}

float Magic_GetScale(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e ? e->scale : 0.0f;
}

bool Magic_IsIntensive(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e && e->definition->source.intense;
}

int Magic_GetParticlesCount(HM_EMITTER emitter)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    return e ? e->count : 0;
}

// To fetch more particles than fit in one buffer, raise first by the number written each time: 250
// particles with a capacity of 100 come as 100, 100 and 50. Don't update the emitter between those
// calls, or the set being walked changes.
int Magic_GetParticleVertexes(HM_EMITTER emitter, const MAGIC_TEXTURE_RECT* rect, int first,
                              MAGIC_PARTICLE_VERTEXES* out, int capacity)
{
    const platform::magic::Emitter* e = FindEmitter(emitter);
    if (!e || !rect)
        return 0;
    return e->write_quads(*rect, first, out, capacity);
}

// ---------------------------------------------------------------------------
// Text.

std::string Magic_UTF16to8(const std::u16string& text)
{
    std::string out;
    // A lower bound: each UTF-16 unit yields at least one byte, and text beyond ASCII makes the
    // string grow.
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t code = text[i];
        // The bounds test comes before the next unit is read, so a high surrogate at the very end
        // falls through as a lone one.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Each half carries 10 bits above an offset of 0x10000. For D83D DE00 the halves give
            // 0x3D and 0x200, so the code is 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of
            // i then skips the low half.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
            ++i;
        }
        unicode::AppendUtf8(out, code); // a surrogate without its partner as U+FFFD
    }
    return out;
}

std::u16string Magic_UTF8to16(const std::string& text)
{
    std::u16string out;
    // Enough for well-formed text, where a character takes no more UTF-16 units than UTF-8 bytes:
    // four bytes become two units, shorter forms one.
    out.reserve(text.size());
    unicode::DecodeUtf8(text, [&out](char32_t code) {
        // The reverse of the joining in Magic_UTF16to8: 0x1F600 less 0x10000 is 0xF600, whose
        // upper bits 0x3D give D83D and whose low ten bits 0x200 give DE00. Smaller codes fit in
        // one unit.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    });
    return out;
}
