// Particle files: what the writer writes the reader reads back, sections of
// later minor versions are skipped, and a table of damaged files, each
// refused cleanly with its reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/magic/ptc.h"
#include "tests/support/particle_support.h"
#include "tests/support/utf8_cases.h"

namespace {

using particle_support::Bytes;
using platform::magic::kMaxFileBytes;
using platform::magic::PtcBurst;
using platform::magic::PtcColourKey;
using platform::magic::PtcEmitter;
using platform::magic::PtcFile;
using platform::magic::PtcShape;
using platform::magic::ReadPtc;
using platform::magic::WritePtc;

// Builds the good file the tests start from: one picture, then two emitters. The numbers set here
// differ from one another, so a field read back from another's place shows up. The damage table
// counts on the lengths of "spot" (4 bytes) and "fx_one" (6 bytes) and on one picture coming
// first; a new name length or a second picture moves the offsets used there.
PtcFile GoodFile()
{
    PtcFile file;
    file.pictures.push_back(particle_support::Picture("spot", particle_support::SolidPng(4, 2, 0xFF00FF00u)));
    PtcEmitter e = particle_support::StillEmitter("fx_one");
    e.loop = true;
    e.intense = true;
    e.follow = true;
    e.from_edge = true;
    e.shape = PtcShape::Rectangle;
    e.shape_width = 30;
    e.shape_height = 10;
    e.rate = 12.5f;
    e.speed = -40;
    e.speed_variation = 5;
    e.direction = 45;
    e.spread = 90;
    e.acceleration_y = 98;
    e.spin = 180;
    // Bursts are a time in milliseconds and a count. Size and colour keys begin with a time from 0
    // to 1 that must not go back, and colours end in alpha.
    e.bursts = {{0, 5}, {250, 7}};
    e.sizes = {{0, 2}, {1, 20}};
    e.colours = {{0, 1, 0, 0, 1}, {0.5f, 0, 1, 0, 0.5f}, {1, 0, 0, 1, 0}};
    file.emitters.push_back(e);
    file.emitters.push_back(particle_support::StillEmitter("fx_two"));
    return file;
}

// An empty vector may hand over a null pointer here together with a size of 0; the cases without
// bytes need ReadPtc to refuse that pair.
bool Read(const Bytes& bytes, PtcFile& file, std::string& error)
{
    return ReadPtc(bytes.data(), bytes.size(), file, error);
}

// Sections of written bytes: (tag, payload), and the bytes made again from them.
struct Sections {
    // Copies the 16 header bytes, then walks the sections: a 4-byte tag, a 4-byte length, the
    // payload. The lengths are taken at their word, so the bytes must come fresh from WritePtc and
    // not be damaged yet.
    explicit Sections(const Bytes& bytes) : header(bytes.begin(), bytes.begin() + 16)
    {
        std::size_t at = 16;
        while (at + 8 <= bytes.size()) {
            std::uint32_t length;
            std::memcpy(&length, &bytes[at + 4], 4);
            tags.emplace_back(bytes.begin() + at, bytes.begin() + at + 4);
            payloads.emplace_back(bytes.begin() + at + 8, bytes.begin() + at + 8 + length);
            at += 8 + length;
        }
    }
    // Writes the section count at offset 12 and each length afresh from the vectors, so a test may
    // add or resize sections and still get a file whose framing is right. The reader then meets
    // the damage inside a section instead of stopping at the framing.
    Bytes join() const
    {
        Bytes out = header;
        const auto count = static_cast<std::uint32_t>(tags.size());
        std::memcpy(&out[12], &count, 4);
        for (std::size_t i = 0; i < tags.size(); ++i) {
            out.insert(out.end(), tags[i].begin(), tags[i].end());
            const auto length = static_cast<std::uint32_t>(payloads[i].size());
            const auto* l = reinterpret_cast<const std::uint8_t*>(&length);
            out.insert(out.end(), l, l + 4);
            out.insert(out.end(), payloads[i].begin(), payloads[i].end());
        }
        return out;
    }
    Bytes header;
    // tags[i] belongs to payloads[i]: an insertion into one needs the same insertion into the
    // other.
    std::vector<Bytes> tags;
    std::vector<Bytes> payloads;
};

TEST(PtcFile, WhatIsWrittenReadsBackWithPictureSizesFromTheirHeaders)
{
    const PtcFile written = GoodFile();
    PtcFile read;
    std::string error;
    ASSERT_TRUE(Read(WritePtc(written), read, error)) << error;
    ASSERT_EQ(read.pictures.size(), 1u);
    EXPECT_EQ(read.pictures[0].name, "spot");
    EXPECT_EQ(read.pictures[0].png, written.pictures[0].png);
    EXPECT_EQ(read.pictures[0].width, 4);
    EXPECT_EQ(read.pictures[0].height, 2);
    ASSERT_EQ(read.emitters.size(), 2u);
    const PtcEmitter& a = written.emitters[0];
    const PtcEmitter& b = read.emitters[0];
    EXPECT_EQ(b.name, "fx_one");
    EXPECT_TRUE(b.loop && b.intense && b.follow && b.from_edge);
    EXPECT_EQ(b.shape, PtcShape::Rectangle);
    // The braced list works because these members share one type; a member of another type needs
    // its own check. The comparison is exact: the file has to give back the same number, not a
    // near one.
    for (auto field : {&PtcEmitter::shape_width, &PtcEmitter::shape_height, &PtcEmitter::rate, &PtcEmitter::duration_ms,
                       &PtcEmitter::life_ms, &PtcEmitter::speed, &PtcEmitter::speed_variation, &PtcEmitter::direction,
                       &PtcEmitter::spread, &PtcEmitter::acceleration_y, &PtcEmitter::spin})
        EXPECT_EQ(b.*field, a.*field);
    ASSERT_EQ(b.bursts.size(), 2u);
    EXPECT_EQ(b.bursts[1].time_ms, 250);
    EXPECT_EQ(b.bursts[1].count, 7u);
    ASSERT_EQ(b.colours.size(), 3u);
    EXPECT_EQ(b.colours[1].a, 0.5f);
    ASSERT_EQ(b.sizes.size(), 2u);
    EXPECT_EQ(b.sizes[1].size, 20);
    EXPECT_EQ(read.emitters[1].name, "fx_two");
}

TEST(PtcFile, SectionsOfALaterMinorVersionAreSkipped)
{
    Sections s(WritePtc(GoodFile()));
    s.header[6] = 1; // version 1.1
    // NEXT goes first, so the reader has to step over its 3 bytes to reach the picture and the
    // emitters. The last payload is that of fx_two; its 4 extra bytes come after the fields 1.0
    // knows, and join() writes the longer length.
    s.tags.insert(s.tags.begin(), Bytes{'N', 'E', 'X', 'T'});
    s.payloads.insert(s.payloads.begin(), Bytes{1, 2, 3});
    s.payloads.back().insert(s.payloads.back().end(), {9, 9, 9, 9}); // a field 1.1 added
    PtcFile read;
    std::string error;
    ASSERT_TRUE(Read(s.join(), read, error)) << error;
    EXPECT_EQ(read.emitters.size(), 2u);

    // The same extra field in a 1.0 file is refused.
    s.header[6] = 0;
    EXPECT_FALSE(Read(s.join(), read, error));
    EXPECT_NE(error.find("bytes too many"), std::string::npos) << error;
}

// One way to spoil a good file. Either step may be null and is then left out. The model step
// changes what WritePtc is given and so needs a writer that puts bad values down as they are; the
// bytes step is for damage a model cannot express, such as a wrong length.
struct Damage {
    const char* what;
    std::function<void(PtcFile&)> model; // applied before writing
    std::function<void(Bytes&)> bytes;   // applied after writing
    const char* reason;                  // part of the error text
};

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Writes in the machine's byte order, which has to be low byte first as in the file. The caller
// sees to it that four bytes exist at that place.
void SetU32(Bytes& b, std::size_t at, std::uint32_t v)
{
    std::memcpy(&b[at], &v, 4);
}

std::vector<Damage> Damages()
{
    // Turns a change of one emitter into a change of the file's first emitter. f is captured by
    // value because the returned function is called after this helper's argument is gone.
    auto emitter = [](std::function<void(PtcEmitter&)> f) { return [f](PtcFile& file) { f(file.emitters[0]); }; };
    // The offsets in the byte cases follow from the layout. The header has the signature at 0, the
    // major version at 4, the flags at 8 and the section count at 12. The first section starts at
    // 16, so its length is at 20 and its payload, the picture, at 24: one byte of name length,
    // four of "spot", then the PNG's length at 29. 0x00100000 is 1048576, under the cap of 4194304
    // but beyond the section; (4u << 20) + 1 is 4194305, one over the cap.
    return {
        {"no bytes", nullptr, [](Bytes& b) { b.clear(); }, "not a particle file"},
        {"another signature", nullptr, [](Bytes& b) { b[0] = 'X'; }, "not a particle file"},
        {"header cut short", nullptr, [](Bytes& b) { b.resize(10); }, "header is cut short"},
        {"a later major version", nullptr, [](Bytes& b) { b[4] = 2; }, "version 2.0 is not readable"},
        {"file flags", nullptr, [](Bytes& b) { b[8] = 1; }, "unknown file flags"},
        {"too many sections", nullptr, [](Bytes& b) { SetU32(b, 12, 1025); }, "more than 1024 sections"},
        {"sections missing", nullptr, [](Bytes& b) { SetU32(b, 12, 9); }, "header is cut short"},
        {"section past the end", nullptr, [](Bytes& b) { SetU32(b, 20, 0x7FFFFFFF); }, "runs past the end"},
        {"bytes after the sections", nullptr, [](Bytes& b) { b.push_back(0); }, "after the last section"},
        {"picture is no PNG", [](PtcFile& f) { f.pictures[0].png[1] = 'J'; }, nullptr, "no PNG picture"},
        {"picture too wide",
         [](PtcFile& f) {
             // A PNG keeps its width big-endian in bytes 16 to 19, so 4 and 4 in the last two give
             // 0x0404 = 1028. The checksum of that chunk no longer fits, yet the expected reason
             // is the size: the reader has to judge the size first.
             f.pictures[0].png = particle_support::SolidPng(4, 4, 0);
             f.pictures[0].png[18] = 0x04; // width 1028 in the header
             f.pictures[0].png[19] = 0x04;
         },
         nullptr, "1..1024 pixels"},
        {"picture of no pixels", [](PtcFile& f) { f.pictures[0].png.resize(20); }, nullptr, "no PNG picture"},
        {"picture name empty", [](PtcFile& f) { f.pictures[0].name.clear(); }, nullptr, "name length 0"},
        {"picture name too long", [](PtcFile& f) { f.pictures[0].name.assign(65, 'p'); }, nullptr, "name length 65"},
        {"picture name with a control character", [](PtcFile& f) { f.pictures[0].name = "a\nb"; }, nullptr,
         "not clean"},
        {"picture name cut inside a character", [](PtcFile& f) { f.pictures[0].name = "ab\xC3"; }, nullptr,
         "not clean"},
        {"picture name overlong", [](PtcFile& f) { f.pictures[0].name = "\xC0\xAF"; }, nullptr, "not clean"},
        {"picture twice", [](PtcFile& f) { f.pictures.push_back(f.pictures[0]); }, nullptr, "appears twice"},
        {"picture bytes past their section", nullptr, [](Bytes& b) { SetU32(b, 24 + 1 + 4, 0x00100000); },
         "runs past its section"},
        {"picture bytes above the cap", nullptr, [](Bytes& b) { SetU32(b, 24 + 1 + 4, (4u << 20) + 1); },
         "more than 4194304"},
        {"emitter of a missing picture", emitter([](PtcEmitter& e) { e.picture = 1; }), nullptr,
         "draws picture 1 of 1"},
        {"emitter twice", [](PtcFile& f) { f.emitters[1].name = f.emitters[0].name; }, nullptr, "appears twice"},
        {"unknown emitter flag", nullptr,
         [](Bytes& b) {
             // payloads[0] is the picture, so payloads[1] is fx_one. The assignment replaces the
             // whole byte, which leaves 0x10 as its single set bit.
             Sections s(b);
             s.payloads[1][1 + 6 + 2] = 0x10; // after the name (1 + 6 bytes) and the picture (2)
             b = s.join();
         },
         "unknown flags"},
        {"unknown shape", emitter([](PtcEmitter& e) { e.shape = static_cast<PtcShape>(3); }), nullptr,
         "unknown shape 3"},
        {"no particles", emitter([](PtcEmitter& e) { e.max_particles = 0; }), nullptr, "particle limit"},
        {"too many particles", emitter([](PtcEmitter& e) { e.max_particles = 20001; }), nullptr, "particle limit"},
        {"rate not a number", emitter([](PtcEmitter& e) { e.rate = kNaN; }), nullptr, "rate outside"},
        {"rate too high", emitter([](PtcEmitter& e) { e.rate = 100001; }), nullptr, "rate outside"},
        {"no duration", emitter([](PtcEmitter& e) { e.duration_ms = 0; }), nullptr, "duration outside"},
        {"endless life", emitter([](PtcEmitter& e) { e.life_ms = kInf; }), nullptr, "life outside"},
        {"life varying below a millisecond", emitter([](PtcEmitter& e) { e.life_ms = 100, e.life_variation_ms = 100; }),
         nullptr, "shortest life"},
        {"speed not finite", emitter([](PtcEmitter& e) { e.speed = -kInf; }), nullptr, "speed outside"},
        {"spread over a turn", emitter([](PtcEmitter& e) { e.spread = 361; }), nullptr, "spread outside"},
        {"size variation over one", emitter([](PtcEmitter& e) { e.size_variation = 1.5f; }), nullptr, "size variation"},
        {"acceleration too strong", emitter([](PtcEmitter& e) { e.acceleration_x = 1e6f; }), nullptr, "acceleration x"},
        {"shape too large", emitter([](PtcEmitter& e) { e.shape_width = 5000; }), nullptr, "shape width"},
        {"too many bursts", emitter([](PtcEmitter& e) {
             e.bursts.assign(17, PtcBurst{0, 1});
         }),
         nullptr, "more than 16 bursts"},
        {"burst larger than the limit", emitter([](PtcEmitter& e) {
             // 101 has to exceed the particle limit StillEmitter gives, which GoodFile leaves
             // alone.
             e.bursts = {{0, 101}};
         }),
         nullptr, "burst count"},
        {"burst at the end of the run", emitter([](PtcEmitter& e) {
             // 1000 has to be at or past the duration StillEmitter gives; a longer duration there
             // needs a later burst here.
             e.bursts = {{1000, 1}};
         }),
         nullptr, "at or after the end"},
        {"no size key", emitter([](PtcEmitter& e) { e.sizes.clear(); }), nullptr, "size key count"},
        {"nine colour keys", emitter([](PtcEmitter& e) { e.colours.assign(9, PtcColourKey{}); }), nullptr,
         "colour key count"},
        {"keys going back", emitter([](PtcEmitter& e) {
             e.sizes = {{0.5f, 1}, {0.25f, 2}};
         }),
         nullptr, "key time"},
        {"colour above one", emitter([](PtcEmitter& e) { e.colours[0].g = 1.5f; }), nullptr, "green outside"},
        {"emitter cut short", nullptr,
         [](Bytes& b) {
             Sections s(b);
             // join() stores the shortened length, so the section itself is whole and it is the
             // emitter's fields that run out, 3 bytes early.
             s.payloads[1].resize(s.payloads[1].size() - 3);
             b = s.join();
         },
         "cut short"},
        {"more than 64 pictures",
         [](PtcFile& f) {
             // One picture is there already, so 64 more make 65. The names p0 to p63 differ from
             // each other and from "spot", which keeps the duplicate check from answering first.
             for (int i = 0; i < 64; ++i)
                 f.pictures.push_back(particle_support::Picture("p" + std::to_string(i), f.pictures[0].png));
         },
         nullptr, "more than 64 pictures"},
        {"more than 256 emitters",
         [](PtcFile& f) {
             // Two emitters and 256 more make 258, again under names of their own.
             for (int i = 0; i < 256; ++i)
                 f.emitters.push_back(particle_support::StillEmitter("e" + std::to_string(i)));
         },
         nullptr, "more than 256 emitters"},
    };
}

TEST(PtcFile, DamagedFilesAreRefusedWithTheirReason)
{
    for (const Damage& damage : Damages()) {
        PtcFile model = GoodFile();
        if (damage.model)
            damage.model(model);
        Bytes bytes = WritePtc(model);
        if (damage.bytes)
            damage.bytes(bytes);
        PtcFile read;
        std::string error;
        EXPECT_FALSE(Read(bytes, read, error)) << damage.what;
        EXPECT_NE(error.find(damage.reason), std::string::npos) << damage.what << ": " << error;
    }
}

TEST(PtcFile, AFileAboveTheCapIsRefusedBeforeItIsRead)
{
    // Bytes that are not even a particle file: the size alone refuses them.
    const Bytes huge(kMaxFileBytes + 1, 0);
    PtcFile read;
    std::string error;
    EXPECT_FALSE(Read(huge, read, error));
    EXPECT_NE(error.find("more than 16777216"), std::string::npos) << error;
}

TEST(PtcFile, EveryCutOfAGoodFileIsRefused)
{
    const Bytes good = WritePtc(GoodFile());
    PtcFile read;
    std::string error;
    // A cut right behind a section leaves nothing but whole sections, yet the header still counts
    // three, one for the picture and one for each emitter, so that cut is refused too. Length 0 is
    // the empty file.
    for (std::size_t length = 0; length < good.size(); ++length) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(Read(cut, read, error)) << "cut at " << length;
    }
}

// A file refuses a name that is not well-formed UTF-8 rather than mending
// it, and takes every well-formed one.
TEST(PtcFile, NamesThatAreNotWellFormedUtf8AreRefused)
{
    for (const auto& c : utf8_cases::Utf8Cases()) {
        SCOPED_TRACE(c.what);
        PtcFile model = GoodFile();
        // The picture and the first emitter stand before this name in the file and stay good, so
        // the name is the single reason for a refusal.
        model.emitters[1].name = c.bytes;
        PtcFile read;
        std::string error;
        EXPECT_EQ(Read(WritePtc(model), read, error), c.valid) << error;
        if (c.valid)
            EXPECT_EQ(read.emitters[1].name, c.bytes);
        else
            EXPECT_NE(error.find("name is not clean UTF-8 text"), std::string::npos) << error;
    }
}

} // namespace
