// Particle files: the reader, which refuses anything outside the format or
// its caps, and the writer.
#include "platform/magic/ptc.h"

#include <cmath>
#include <cstring>
#include <set>
#include <string_view>

#include "unicode/utf8.h"

namespace platform::magic {

namespace {

// The four bytes a readable file starts with: WritePtc puts them first and ReadPtc refuses
// anything else before it looks at the version. Like the tags below, the array has no closing
// zero, so it is compared with memcmp over exactly four bytes, not as a C string.
constexpr char kMagic[4] = {'M', 'P', 'T', 'C'};
// Tags are compared byte for byte, and ReadPtc skips a section whose tag it does not know.
// Changing one would therefore make the sections of existing files be passed over as unknown.
constexpr char kPictureTag[4] = {'P', 'I', 'C', 'T'};
constexpr char kEmitterTag[4] = {'E', 'M', 'I', 'T'};
constexpr std::size_t kHeaderBytes = 16;

// Bits of the flag word stored with each emitter; their values are part of the format and cannot
// be renumbered. ReadEmitter refuses bits outside kKnownFlags, so a new flag must join that mask
// too: with the four flags here, 0x12 leaves 0x10 after masking and the file is refused.
enum EmitterFlags : std::uint32_t {
    kFlagLoop = 1u << 0,
    kFlagIntense = 1u << 1,
    kFlagFollow = 1u << 2,
    kFlagFromEdge = 1u << 3,
    kKnownFlags = kFlagLoop | kFlagIntense | kFlagFollow | kFlagFromEdge,
};

// Little-endian reads that never leave [data, data + size): a read past the
// end leaves the cursor failed and yields zeros.
class Cursor {
public:
    // The bytes are not copied, so the buffer must outlive the cursor and the pointers take()
    // hands out.
    Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    // Cannot wrap below zero: take() moves the position only after checking the count against this
    // remainder.
    std::size_t left() const { return size_ - position_; }
    std::size_t position() const { return position_; }

    // Every read goes through here. The count is compared with what is left instead of being added
    // to the position, so a huge length cannot overflow the test. Failure is sticky: with three
    // bytes left, u32() fails and a following u8() yields 0 although bytes remain. That lets
    // callers do a run of reads and test ok() once. A count of zero succeeds even at the end.
    const std::uint8_t* take(std::size_t count)
    {
        if (!ok_ || count > left()) {
            ok_ = false;
            return nullptr;
        }
        const std::uint8_t* p = data_ + position_;
        position_ += count;
        return p;
    }
    std::uint8_t u8()
    {
        const std::uint8_t* p = take(1);
        return p ? p[0] : 0;
    }
    std::uint16_t u16()
    {
        const std::uint8_t* p = take(2);
        return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::uint32_t u32()
    {
        const std::uint8_t* p = take(4);
        // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
        // more would be shifted into the sign bit.
        return p ? static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                       (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24)
                 : 0;
    }
    float f32()
    {
        const std::uint32_t bits = u32();
        float value;
        // Copies the bit pattern as it stands, so NaN and infinity from a file come through here.
        // Refusing them is left to Checker.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

// The counterpart of Cursor: appends little-endian values to a growing vector, whatever the byte
// order of the machine. It checks nothing, so whoever calls it decides whether the result is a
// readable file.
class Writer {
public:
    void bytes(const void* data, std::size_t count)
    {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + count);
    }
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v)
    {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        // Low byte first: 0x11223344 becomes 44 33 22 11.
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
    void f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    // A name as its byte length (one byte, cut at 255) and its bytes.
    void name(const std::string& text)
    {
        // The limit here is what one length byte can hold, not the reader's cap: a name of 65 to
        // 255 bytes is written whole, and ReadName then refuses it.
        const std::size_t length = text.size() < 255 ? text.size() : 255;
        u8(static_cast<std::uint8_t>(length));
        bytes(text.data(), length);
    }

    std::vector<std::uint8_t> out;
};

// Well-formed UTF-8 without control characters (C0 and DEL). A file whose
// name is not is refused, not mended.
bool IsCleanName(const std::uint8_t* p, std::size_t length)
{
    std::string_view rest(reinterpret_cast<const char*>(p), length);
    while (!rest.empty()) {
        // Takes one code point off the front each turn. Code points 0x80 to 0x9F pass, since just
        // C0 and DEL are refused. An empty text would pass too, which is why ReadName refuses
        // length 0 beforehand.
        const unicode::Utf8Sequence sequence = unicode::DecodeUtf8Sequence(rest);
        if (!sequence.valid || sequence.codePoint < 0x20 || sequence.codePoint == 0x7F)
            return false;
        rest.remove_prefix(sequence.length);
    }
    return true;
}

// Reads a length byte and that many bytes of text. The name is assigned only after every test has
// passed, so from then on callers can quote it in their own messages; what supplies the word
// "picture" or "emitter" for the messages made here.
bool ReadName(Cursor& in, std::string& name, std::string& error, const char* what)
{
    const std::size_t length = in.u8();
    const std::uint8_t* p = in.take(length);
    // Also catches a missing length byte: u8() then yields 0 and marks the cursor failed, and a
    // failed cursor gives null even for a count of zero.
    if (!p) {
        error = std::string(what) + " name runs past its section";
        return false;
    }
    if (length == 0 || length > kMaxNameBytes) {
        error = std::string(what) + " name length " + std::to_string(length) + " outside 1.." +
                std::to_string(kMaxNameBytes);
        return false;
    }
    if (!IsCleanName(p, length)) {
        error = std::string(what) + " name is not clean UTF-8 text";
        return false;
    }
    name.assign(reinterpret_cast<const char*>(p), length);
    return true;
}

// Checks one value: finite and within [low, high].
struct Checker {
    // Both members are references: the emitter's name must have been read before a check fails,
    // and must outlive the checker.
    std::string& error;
    const std::string& emitter;
    bool operator()(float value, float low, float high, const char* field)
    {
        // Both bounds are allowed values. A rule that excludes its upper end needs a test of its
        // own, as the burst time has.
        if (std::isfinite(value) && value >= low && value <= high)
            return true;
        error =
            "emitter \"" + emitter + "\": " + field + " outside " + std::to_string(low) + ".." + std::to_string(high);
        return false;
    }
};

// The payload is the name, a 32-bit length and the PNG bytes. The bytes stay in the caller's
// buffer until the PNG header has been accepted, so a refused picture is never copied.
bool ReadPicture(Cursor& in, PtcPicture& picture, std::string& error)
{
    if (!ReadName(in, picture.name, error, "picture"))
        return false;
    const std::uint32_t length = in.u32();
    if (!in.ok()) {
        error = "picture \"" + picture.name + "\" is cut short";
        return false;
    }
    if (length > kMaxPictureBytes) {
        error = "picture \"" + picture.name + "\" has " + std::to_string(length) + " bytes, more than " +
                std::to_string(kMaxPictureBytes);
        return false;
    }
    const std::uint8_t* bytes = in.take(length);
    if (!bytes) {
        error = "picture \"" + picture.name + "\" runs past its section";
        return false;
    }
    // A length of zero gets this far, because taking nothing succeeds; it is refused here for
    // being shorter than a PNG header.
    if (!ReadPngSize(bytes, length, picture.width, picture.height)) {
        error = "picture \"" + picture.name + "\" is no PNG picture of 1.." + std::to_string(kMaxPictureSide) +
                " pixels a side";
        return false;
    }
    picture.png.assign(bytes, bytes + length);
    return true;
}

// Reads the name, then a fixed block of 79 bytes, then the bursts and the two key tables. The
// order of the reads is the format and must match WritePtc. The fixed block is read in one go and
// ok() tested once, before any value is judged, so zeros from a failed cursor are never taken for
// data.
bool ReadEmitter(Cursor& in, PtcEmitter& e, std::string& error)
{
    if (!ReadName(in, e.name, error, "emitter"))
        return false;
    Checker check{error, e.name};
    e.picture = in.u16();
    const std::uint32_t flags = in.u32();
    const std::uint8_t shape = in.u8();
    e.shape_width = in.f32();
    e.shape_height = in.f32();
    e.max_particles = in.u32();
    e.rate = in.f32();
    e.duration_ms = in.f32();
    e.life_ms = in.f32();
    e.life_variation_ms = in.f32();
    e.speed = in.f32();
    e.speed_variation = in.f32();
    e.direction = in.f32();
    e.spread = in.f32();
    e.acceleration_x = in.f32();
    e.acceleration_y = in.f32();
    e.angle = in.f32();
    e.angle_variation = in.f32();
    e.spin = in.f32();
    e.spin_variation = in.f32();
    e.size_variation = in.f32();
    if (!in.ok()) {
        error = "emitter \"" + e.name + "\" is cut short";
        return false;
    }
    if (flags & ~static_cast<std::uint32_t>(kKnownFlags)) {
        error = "emitter \"" + e.name + "\": unknown flags";
        return false;
    }
    e.loop = flags & kFlagLoop;
    e.intense = flags & kFlagIntense;
    e.follow = flags & kFlagFollow;
    e.from_edge = flags & kFlagFromEdge;
    // Tested as the raw byte, before the cast, so that e.shape never holds a value outside the
    // enumeration.
    if (shape > static_cast<std::uint8_t>(PtcShape::Rectangle)) {
        error = "emitter \"" + e.name + "\": unknown shape " + std::to_string(shape);
        return false;
    }
    e.shape = static_cast<PtcShape>(shape);
    // Must come before the bursts, whose counts are measured against this limit.
    if (e.max_particles < 1 || e.max_particles > kMaxParticles) {
        error = "emitter \"" + e.name + "\": particle limit outside 1.." + std::to_string(kMaxParticles);
        return false;
    }
    // The first failing check writes the error and ends the chain. Life and its variation are also
    // checked together, since each can be in range alone: life 1000 with variation 1000 gives a
    // shortest life of 0 and is refused, while variation 999 gives 1 and passes. Life 40000 with
    // variation 30000 reaches 70000, above the cap of 60000.
    if (!check(e.shape_width, 0, kMaxExtent, "shape width") || !check(e.shape_height, 0, kMaxExtent, "shape height") ||
        !check(e.rate, 0, kMaxRate, "rate") || !check(e.duration_ms, 1, kMaxDurationMs, "duration") ||
        !check(e.life_ms, 1, kMaxLifeMs, "life") || !check(e.life_variation_ms, 0, kMaxLifeMs, "life variation") ||
        !check(e.life_ms - e.life_variation_ms, 1, kMaxLifeMs, "shortest life") ||
        !check(e.life_ms + e.life_variation_ms, 1, kMaxLifeMs, "longest life") ||
        !check(e.speed, -kMaxSpeed, kMaxSpeed, "speed") || !check(e.speed_variation, 0, kMaxSpeed, "speed variation") ||
        !check(e.direction, -kMaxAngleDegrees, kMaxAngleDegrees, "direction") || !check(e.spread, 0, 360, "spread") ||
        !check(e.acceleration_x, -kMaxAcceleration, kMaxAcceleration, "acceleration x") ||
        !check(e.acceleration_y, -kMaxAcceleration, kMaxAcceleration, "acceleration y") ||
        !check(e.angle, -kMaxAngleDegrees, kMaxAngleDegrees, "angle") ||
        !check(e.angle_variation, 0, 360, "angle variation") ||
        !check(e.spin, -kMaxSpinDegrees, kMaxSpinDegrees, "spin") ||
        !check(e.spin_variation, 0, kMaxSpinDegrees, "spin variation") ||
        !check(e.size_variation, 0, 1, "size variation"))
        return false;

    // If the count byte is missing this yields 0, both loops below are passed over, and the final
    // ok() test reports the emitter as cut short.
    const std::uint32_t bursts = in.u8();
    if (bursts > kMaxBursts) {
        error = "emitter \"" + e.name + "\": more than " + std::to_string(kMaxBursts) + " bursts";
        return false;
    }
    // Sized only after the cap was checked, so a file cannot ask for more than kMaxBursts entries.
    e.bursts.resize(bursts);
    for (PtcBurst& burst : e.bursts) {
        burst.time_ms = in.f32();
        burst.count = in.u32();
        // Leaves the loop without judging the zeros of a failed read; the test at the end gives
        // the reason.
        if (!in.ok())
            break;
        if (!check(burst.time_ms, 0, e.duration_ms, "burst time"))
            return false;
        // The check above admits the duration itself, and this excludes it: in a run of 1000 ms a
        // burst at 999 passes and one at 1000 is refused.
        if (burst.time_ms >= e.duration_ms) {
            error = "emitter \"" + e.name + "\": a burst at or after the end of the run";
            return false;
        }
        if (burst.count < 1 || burst.count > e.max_particles) {
            error = "emitter \"" + e.name + "\": burst count outside 1..particle limit";
            return false;
        }
    }
    // Pass 0 reads the size keys and pass 1 the colour keys; both follow the same rules for count
    // and time.
    for (int table = 0; table < 2 && in.ok(); ++table) {
        const std::uint32_t keys = in.u8();
        if (!in.ok())
            break;
        // An accepted emitter therefore has at least one size key and one colour key, so users of
        // the model need not handle empty tables from a file.
        if (keys < 1 || keys > kMaxKeys) {
            error = "emitter \"" + e.name + "\": " + (table == 0 ? "size" : "colour") + " key count outside 1.." +
                    std::to_string(kMaxKeys);
            return false;
        }
        // The lower bound for the next key's time, starting anew for each table. Equal times are
        // allowed: 0, 0.5, 0.5, 1 passes, while 0.5 followed by 0.4 is refused. The first key need
        // not be at 0 nor the last at 1.
        float last = 0.0f;
        for (std::uint32_t k = 0; k < keys && in.ok(); ++k) {
            float t = in.f32();
            if (table == 0) {
                PtcSizeKey key{t, in.f32()};
                if (in.ok() && !check(key.size, 0, kMaxExtent, "size"))
                    return false;
                e.sizes.push_back(key);
            } else {
                PtcColourKey key;
                key.t = t;
                key.r = in.f32();
                key.g = in.f32();
                key.b = in.f32();
                key.a = in.f32();
                if (in.ok() && (!check(key.r, 0, 1, "red") || !check(key.g, 0, 1, "green") ||
                                !check(key.b, 0, 1, "blue") || !check(key.a, 0, 1, "alpha")))
                    return false;
                e.colours.push_back(key);
            }
            if (!in.ok())
                break;
            if (!check(t, last, 1, "key time (keys go forward in 0..1)"))
                return false;
            last = t;
        }
    }
    // The common end of every early exit from the loops above.
    if (!in.ok()) {
        error = "emitter \"" + e.name + "\" is cut short";
        return false;
    }
    return true;
}

} // namespace

// Looks at the first 24 bytes only. Neither the chunk's checksum nor the image data is examined,
// so true means that the header states an acceptable size, not that the picture will decode. On
// false, width and height are left as they were.
bool ReadPngSize(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Signature, then the first chunk: length 13, type "IHDR", width, height.
    if (!data || size < 24 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    // PNG stores numbers high byte first, unlike the particle file around it: 00 00 01 00 is 256.
    auto be32 = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(data[at]) << 24) | (static_cast<std::uint32_t>(data[at + 1]) << 16) |
               (static_cast<std::uint32_t>(data[at + 2]) << 8) | data[at + 3];
    };
    if (be32(8) != 13)
        return false;
    const std::uint32_t w = be32(16);
    const std::uint32_t h = be32(20);
    // Compared while still unsigned; converted to int first, a side of 0xFFFFFFFF could turn
    // negative and slip under the upper bound.
    if (w < 1 || h < 1 || w > static_cast<std::uint32_t>(kMaxPictureSide) ||
        h > static_cast<std::uint32_t>(kMaxPictureSide))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Works in three stages: the header, then the sections in file order, then the emitters'
// references to pictures. The first problem found ends the reading with its reason. The error text
// is written only on refusal, so the return value, not an empty string, tells success.
bool ReadPtc(const void* data, std::size_t size, PtcFile& file, std::string& error)
{
    file = PtcFile();
    if (!data && size != 0) {
        error = "no data";
        return false;
    }
    if (size > kMaxFileBytes) {
        error = "file of " + std::to_string(size) + " bytes, more than " + std::to_string(kMaxFileBytes);
        return false;
    }
    Cursor in(static_cast<const std::uint8_t*>(data), size);
    const std::uint8_t* magic = in.take(4);
    if (!magic || std::memcmp(magic, kMagic, 4) != 0) {
        error = "not a particle file";
        return false;
    }
    const std::uint16_t major = in.u16();
    const std::uint16_t minor = in.u16();
    const std::uint32_t flags = in.u32();
    const std::uint32_t sections = in.u32();
    if (!in.ok()) {
        error = "header is cut short";
        return false;
    }
    if (major != kPtcMajorVersion) {
        error = "version " + std::to_string(major) + "." + std::to_string(minor) + " is not readable";
        return false;
    }
    if (flags != 0) {
        error = "unknown file flags";
        return false;
    }
    if (sections > kMaxSections) {
        error = "more than " + std::to_string(kMaxSections) + " sections";
        return false;
    }
    // Two sets, so names are unique among pictures and among emitters, while a picture and an
    // emitter may share one.
    std::set<std::string> pictureNames;
    std::set<std::string> emitterNames;
    for (std::uint32_t s = 0; s < sections; ++s) {
        const std::uint8_t* tag = in.take(4);
        const std::uint32_t length = in.u32();
        if (!in.ok()) {
            error = "section " + std::to_string(s) + " header is cut short";
            return false;
        }
        // Moves past the whole section at once, so the next turn starts at the next tag however
        // much of the payload gets read. The payload has a cursor of its own, which keeps a
        // damaged section from reading into its neighbour.
        const std::uint8_t* payload = in.take(length);
        if (!payload) {
            error = "section " + std::to_string(s) + " runs past the end of the file";
            return false;
        }
        Cursor body(payload, length);
        if (std::memcmp(tag, kPictureTag, 4) == 0) {
            // Tested before parsing, so the picture beyond the cap costs no copy of its bytes.
            if (file.pictures.size() == kMaxPictures) {
                error = "more than " + std::to_string(kMaxPictures) + " pictures";
                return false;
            }
            PtcPicture picture;
            if (!ReadPicture(body, picture, error))
                return false;
            if (!pictureNames.insert(picture.name).second) {
                error = "picture \"" + picture.name + "\" appears twice";
                return false;
            }
            file.pictures.push_back(std::move(picture));
        } else if (std::memcmp(tag, kEmitterTag, 4) == 0) {
            if (file.emitters.size() == kMaxEmitters) {
                error = "more than " + std::to_string(kMaxEmitters) + " emitters";
                return false;
            }
            PtcEmitter emitter;
            if (!ReadEmitter(body, emitter, error))
                return false;
            if (!emitterNames.insert(emitter.name).second) {
                error = "emitter \"" + emitter.name + "\" appears twice";
                return false;
            }
            file.emitters.push_back(std::move(emitter));
        } else {
            // Also bypasses the test for surplus bytes below, whatever minor version the header
            // claims.
            continue; // a section of a later minor version
        }
        // The known sections of this version end exactly where their payload does.
        if (minor <= kPtcMinorVersion && body.left() != 0) {
            error = "section " + std::to_string(s) + " has " + std::to_string(body.left()) + " bytes too many";
            return false;
        }
    }
    if (in.left() != 0) {
        error = std::to_string(in.left()) + " bytes after the last section";
        return false;
    }
    // Waits until all sections are read, because an emitter may stand before its picture in the
    // file. The index counts pictures in file order from 0, so picture 2 needs at least three of
    // them.
    for (const PtcEmitter& emitter : file.emitters) {
        if (emitter.picture >= file.pictures.size()) {
            error = "emitter \"" + emitter.name + "\" draws picture " + std::to_string(emitter.picture) + " of " +
                    std::to_string(file.pictures.size());
            return false;
        }
    }
    return true;
}

// Writes the header, then all pictures, then all emitters, each in the model's order; that order
// keeps the emitters' picture indices valid when the file is read back.
std::vector<std::uint8_t> WritePtc(const PtcFile& file)
{
    Writer out;
    out.bytes(kMagic, 4);
    out.u16(kPtcMajorVersion);
    out.u16(kPtcMinorVersion);
    out.u32(0);
    out.u32(static_cast<std::uint32_t>(file.pictures.size() + file.emitters.size()));
    // Each payload is built in a Writer of its own first, because its length has to stand before
    // its bytes.
    auto section = [&](const char* tag, const std::vector<std::uint8_t>& payload) {
        out.bytes(tag, 4);
        out.u32(static_cast<std::uint32_t>(payload.size()));
        out.bytes(payload.data(), payload.size());
    };
    for (const PtcPicture& picture : file.pictures) {
        Writer p;
        p.name(picture.name);
        p.u32(static_cast<std::uint32_t>(picture.png.size()));
        p.bytes(picture.png.data(), picture.png.size());
        section(kPictureTag, p.out);
    }
    for (const PtcEmitter& e : file.emitters) {
        Writer p;
        p.name(e.name);
        p.u16(e.picture);
        p.u32((e.loop ? kFlagLoop : 0u) | (e.intense ? kFlagIntense : 0u) | (e.follow ? kFlagFollow : 0u) |
              (e.from_edge ? kFlagFromEdge : 0u));
        p.u8(static_cast<std::uint8_t>(e.shape));
        for (float v : {e.shape_width, e.shape_height})
            p.f32(v);
        p.u32(e.max_particles);
        // The list follows the order of reads in ReadEmitter. The particle limit is written apart
        // from it because it is an integer between floats.
        for (float v : {e.rate, e.duration_ms, e.life_ms, e.life_variation_ms, e.speed, e.speed_variation, e.direction,
                        e.spread, e.acceleration_x, e.acceleration_y, e.angle, e.angle_variation, e.spin,
                        e.spin_variation, e.size_variation})
            p.f32(v);
        p.u8(static_cast<std::uint8_t>(e.bursts.size()));
        for (const PtcBurst& burst : e.bursts) {
            p.f32(burst.time_ms);
            p.u32(burst.count);
        }
        p.u8(static_cast<std::uint8_t>(e.sizes.size()));
        for (const PtcSizeKey& key : e.sizes) {
            p.f32(key.t);
            p.f32(key.size);
        }
        p.u8(static_cast<std::uint8_t>(e.colours.size()));
        for (const PtcColourKey& key : e.colours)
            for (float v : {key.t, key.r, key.g, key.b, key.a})
                p.f32(v);
        section(kEmitterTag, p.out);
    }
    // The vector is a member of the local Writer, which a plain return would copy; the move hands
    // over its buffer.
    return std::move(out.out);
}

} // namespace platform::magic
