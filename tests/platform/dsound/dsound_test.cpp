// The DirectSound layer on the virtual clock: its semantics (one table), what
// the mixer makes of buffers (resampling, channel layouts, volume, pan, 3D,
// saturation), duplicates and cursors, and the built-in "DSOUND.DLL".
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"
#include "platform/dsound/test_hooks.h"

namespace {

namespace dsound_hooks = platform::dsound_test;

// The layer never looks at the window: any non-null handle stands for one.
HWND FakeWindow()
{
    // The value is no address of anything and must not be passed to a call that uses the window.
    // It only has to differ from null, which SetCooperativeLevel refuses.
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1));
}

// Describes uncompressed samples. The last two fields follow from the first ones: 2 channels of 16
// bits make a frame of 4 bytes, and at 22050 Hz that is 88200 bytes per second. The frame size has
// to be set first, as the byte rate is computed from it.
WAVEFORMATEX Pcm(int channels, int rate, int bits)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(channels);
    f.nSamplesPerSec = static_cast<DWORD>(rate);
    f.wBitsPerSample = static_cast<WORD>(bits);
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

// Gives each test a fresh device on the virtual clock, where time moves only when the test calls
// Advance, which returns the frames mixed meanwhile as interleaved left and right samples. The
// fixture releases the device and the buffers in m_buffers.
class DirectSoundLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the device is created and taken back after its release, so the device spends
        // its whole life on one clock.
        dsound_hooks::SetVirtualClock(true);
        // Some tests compare counters with absolute numbers, which earlier tests must not have
        // added to.
        dsound_hooks::ResetCounters();
        ASSERT_EQ(DirectSoundCreate8(nullptr, &m_device, nullptr), DS_OK);
        // The priority level is what allows SetFormat on the primary buffer.
        ASSERT_EQ(m_device->SetCooperativeLevel(FakeWindow(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // The buffers go before the device here. The opposite order is allowed too and has its own
        // test at the end.
        for (IDirectSoundBuffer* buffer : m_buffers)
            buffer->Release();
        // Null when SetUp failed to create the device, or when the test released it itself.
        if (m_device)
            m_device->Release();
        dsound_hooks::SetVirtualClock(false);
        // Takes back the failure that the locking test asks for, which belongs to no single device
        // or buffer.
        dsound_hooks::SetFailingCall(nullptr);
    }

    // A secondary buffer holding the 16-bit samples (or silence of `bytes`).
    IDirectSoundBuffer* Make(DWORD flags, WAVEFORMATEX format, const std::vector<std::int16_t>& samples,
                             DWORD bytes = 0)
    {
        DSBUFFERDESC d{};
        d.dwSize = sizeof(d);
        d.dwFlags = flags;
        // An explicit size wins. Otherwise the size is two bytes for each sample, counting the
        // samples of all channels and not frames.
        d.dwBufferBytes = bytes ? bytes : static_cast<DWORD>(samples.size() * 2);
        // Points at this function's own copy of the format, which is valid only for the duration
        // of the creating call below.
        d.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        if (FAILED(m_device->CreateSoundBuffer(&d, &buffer, nullptr)))
            return nullptr;
        // From here on the fixture owns the reference, so a test must not release the buffer
        // itself.
        m_buffers.push_back(buffer);
        if (!samples.empty())
            Write(buffer, 0, samples.data(), samples.size() * 2);
        return buffer;
    }

    // Copies bytes into the buffer through Lock and Unlock. The buffer is a ring, so a range that
    // passes its end comes back in two parts, the second starting at offset 0. A failed ASSERT
    // here returns from this helper but does not stop the calling test.
    static void Write(IDirectSoundBuffer* buffer, DWORD offset, const void* data, std::size_t bytes)
    {
        void *p1 = nullptr, *p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        ASSERT_EQ(buffer->Lock(offset, static_cast<DWORD>(bytes), &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, data, n1);
        // The second part is null when the range did not wrap. Otherwise it continues in the
        // source where the first part stopped, after n1 bytes.
        if (p2)
            std::memcpy(p2, static_cast<const std::uint8_t*>(data) + n1, n2);
        ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    }

    // A test that releases the device early must set this to null, or TearDown would release it a
    // second time.
    IDirectSound8* m_device = nullptr;
    // Holds one reference for each buffer. Buffers made without Make, such as primaries and
    // duplicates, have to be added by the test.
    std::vector<IDirectSoundBuffer*> m_buffers;
};

constexpr DWORD k2D = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                      DSBCAPS_CTRLFREQUENCY;
// Leaves out pan, because a buffer cannot have both 3D and pan control. Buffers with these flags
// must also be mono.
constexpr DWORD k3D = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRL3D;

TEST_F(DirectSoundLayer, CallsAnswerAsDirectSoundDoes)
{
    // 64 samples of two bytes make 128 bytes, so 128 is the first offset past the end in the
    // position and lock cases below.
    const std::vector<std::int16_t> samples(64, 1000);
    IDirectSoundBuffer* plain = Make(DSBCAPS_GETCURRENTPOSITION2, Pcm(2, 22050, 16), samples);
    IDirectSoundBuffer* panned = Make(k2D, Pcm(2, 22050, 16), samples);
    IDirectSoundBuffer* positioned = Make(k3D, Pcm(1, 22050, 16), samples);
    ASSERT_TRUE(plain && panned && positioned);
    // Three bytes are below DirectSound's minimum of 4 and also not a whole number of two-byte
    // frames.
    DSBUFFERDESC tiny{sizeof(DSBUFFERDESC), 0, 3, 0, nullptr, {}};
    // In spite of its name float32 is marked as plain PCM by the helper, so what is refused below
    // is a 32-bit integer format.
    WAVEFORMATEX mono = Pcm(1, 22050, 16), stereo = Pcm(2, 22050, 16), float32 = Pcm(1, 22050, 32);
    tiny.lpwfxFormat = &mono;
    // This and the next two descriptions have a valid size of 64 bytes, so only the combination
    // under test can be the reason for the refusal.
    DSBUFFERDESC stereo3d{sizeof(DSBUFFERDESC), k3D, 64, 0, &stereo, {}};
    DSBUFFERDESC both{sizeof(DSBUFFERDESC), DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, 64, 0, &mono, {}};
    DSBUFFERDESC wide{sizeof(DSBUFFERDESC), 0, 64, 0, &float32, {}};
    IDirectSoundBuffer* out = nullptr;
    void* object = nullptr;
    struct Case {
        const char* call;
        // Run later by the loop, in the order of the table. The calls work on the same few
        // buffers, so a successful one changes what the next ones find.
        std::function<HRESULT()> run;
        HRESULT expected;
    };
    // The volume cases mark both ends of the range: 1 and -10001 are refused, while -10000 is
    // accepted.
    const std::vector<Case> cases = {
        {"volume without CTRLVOLUME", [&] { return plain->SetVolume(-100); }, DSERR_CONTROLUNAVAIL},
        {"pan without CTRLPAN", [&] { return plain->SetPan(0); }, DSERR_CONTROLUNAVAIL},
        {"frequency without CTRLFREQUENCY", [&] { return plain->SetFrequency(11025); }, DSERR_CONTROLUNAVAIL},
        {"pan of a 3D buffer", [&] { return positioned->SetPan(100); }, DSERR_CONTROLUNAVAIL},
        {"3D interface without CTRL3D", [&] { return panned->QueryInterface(IID_IDirectSound3DBuffer, &object); },
         E_NOINTERFACE},
        {"volume above 0", [&] { return panned->SetVolume(1); }, DSERR_INVALIDPARAM},
        {"volume below -10000", [&] { return panned->SetVolume(-10001); }, DSERR_INVALIDPARAM},
        {"pan beyond 10000", [&] { return panned->SetPan(10001); }, DSERR_INVALIDPARAM},
        {"frequency above 200000", [&] { return panned->SetFrequency(200001); }, DSERR_INVALIDPARAM},
        {"frequency 0 is the original", [&] { return panned->SetFrequency(0); }, DS_OK},
        {"volume -10000", [&] { return panned->SetVolume(-10000); }, DS_OK},
        {"buffer of 3 bytes", [&] { return m_device->CreateSoundBuffer(&tiny, &out, nullptr); }, DSERR_INVALIDPARAM},
        {"stereo 3D buffer", [&] { return m_device->CreateSoundBuffer(&stereo3d, &out, nullptr); },
         DSERR_INVALIDPARAM},
        {"3D and pan together", [&] { return m_device->CreateSoundBuffer(&both, &out, nullptr); },
         DSERR_INVALIDPARAM},
        {"32-bit samples", [&] { return m_device->CreateSoundBuffer(&wide, &out, nullptr); }, DSERR_BADFORMAT},
        {"position at the end", [&] { return panned->SetCurrentPosition(128); }, DSERR_INVALIDPARAM},
        {"lock past the end", [&] { return panned->Lock(128, 4, &object, nullptr, nullptr, nullptr, 0); },
         DSERR_INVALIDPARAM},
        {"no window", [&] { return m_device->SetCooperativeLevel(nullptr, DSSCL_PRIORITY); }, DSERR_INVALIDPARAM},
        {"duplicate of nothing", [&] { return m_device->DuplicateSoundBuffer(nullptr, &out); }, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.call;

    // The refused 200001 must have left no trace, and setting 0 must have been stored as the
    // buffer's own 22050 Hz instead of as 0.
    DWORD frequency = 0;
    ASSERT_EQ(panned->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    IDirectSoundBuffer* primary = nullptr;
    // The primary takes neither a size nor a format at creation; its format is set afterwards with
    // SetFormat.
    DSBUFFERDESC primaryDescription{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
    ASSERT_EQ(m_device->CreateSoundBuffer(&primaryDescription, &primary, nullptr), DS_OK);
    m_buffers.push_back(primary);
    EXPECT_EQ(primary->SetVolume(-100), DSERR_CONTROLUNAVAIL) << "the primary needs CTRLVOLUME too";
    DWORD locked = 0;
    EXPECT_EQ(primary->Lock(0, 4, &object, &locked, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    WAVEFORMATEX format = Pcm(2, 22050, 16);
    EXPECT_EQ(primary->SetFormat(&format), DS_OK);
    // The same buffer and the same format are used again, so the different answer comes from the
    // lowered level alone: it is checked at the call, not when the primary is created.
    m_device->SetCooperativeLevel(FakeWindow(), DSSCL_NORMAL);
    EXPECT_EQ(primary->SetFormat(&format), DSERR_PRIOLEVELNEEDED);
}

TEST_F(DirectSoundLayer, SameRateSamplesMixUnchangedAndStopAtTheirEnd)
{
    // Left rises from 0 to 990 and right mirrors it with the opposite sign, so swapped or merged
    // channels would show from the second frame on.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 100; ++i)
        samples.push_back(static_cast<std::int16_t>(i * 10)), samples.push_back(static_cast<std::int16_t>(-i * 10));
    IDirectSoundBuffer* buffer = Make(k2D, Pcm(2, 22050, 16), samples);
    ASSERT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // 22050 Hz is also the output rate, so each output frame takes one source frame. The extra 50
    // frames run past the end of the 100 in the buffer.
    const std::vector<std::int16_t> mix = dsound_hooks::Advance(150);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(mix[2 * i], i * 10) << i;
        ASSERT_EQ(mix[2 * i + 1], -i * 10) << i;
    }
    for (int i = 100; i < 150; ++i)
        ASSERT_EQ(mix[2 * i], 0) << "a buffer played once stops at its end";
    // Start at 1 so that the zeros expected below must really have been written by the calls.
    DWORD status = 1, play = 1, write = 1;
    buffer->GetStatus(&status);
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(status, 0u);
    // The play cursor goes back to the start when the sound ends; it does not stay at the last
    // byte.
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, play) << "stopped, both cursors agree";
}

TEST_F(DirectSoundLayer, ResamplesLinearlyAndLoops)
{
    // 11025 Hz: every source frame lasts two output frames, the second one
    // halfway to the next source frame; the last one leads into the first.
    IDirectSoundBuffer* buffer = Make(k2D, Pcm(1, 11025, 16), {0, 1000, 2000, 3000});
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    const std::vector<std::int16_t> mix = dsound_hooks::Advance(10);
    // Four source frames last eight output frames. The eighth lies halfway between the last frame
    // and the first, (3000 + 0) / 2 = 1500, and after it the loop starts over at 0 and 500.
    const int expected[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(mix[2 * i], expected[i]) << i;
        EXPECT_EQ(mix[2 * i + 1], expected[i]) << "mono goes to both sides";
    }
    DWORD status = 0;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(DirectSoundLayer, VolumeAndPan)
{
    struct Case {
        // In hundredths of a decibel, as is the pan. A negative pan lowers the right side and a
        // positive one the left.
        LONG volume;
        LONG pan;
        int left;
        int right;
    };
    // Amplitude 10^(mB/2000): -600 mB is about half; pan lowers the other side.
    const Case cases[] = {
        {0, 0, 10000, 10000},     {-602, 0, 5000, 5000}, {0, -602, 10000, 5000}, {0, 602, 5000, 10000},
        {0, -10000, 10000, 0},    {-10000, 0, 0, 0},     {-2000, 10000, 0, 1000},
    };
    // Volume and pan multiply. For -602 the factor is 10^(-0.301), about 0.5, which gives 5000.
    // For volume -2000 with pan 10000 the right side is 10000 * 0.1 = 1000, and the left is
    // lowered by another factor of 10^-5 to nothing.
    for (const Case& c : cases) {
        IDirectSoundBuffer* buffer = Make(k2D, Pcm(1, 22050, 16), std::vector<std::int16_t>(8, 10000));
        buffer->SetVolume(c.volume);
        buffer->SetPan(c.pan);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        const std::vector<std::int16_t> mix = dsound_hooks::Advance(4);
        EXPECT_NEAR(mix[0], c.left, 3) << c.volume << " " << c.pan;
        EXPECT_NEAR(mix[1], c.right, 3) << c.volume << " " << c.pan;
        // The buffer lives until TearDown, so if it went on playing it would be mixed into the
        // next case.
        buffer->Stop();
    }
}

// The largest magnitude among the samples.
int Peak(const std::vector<std::int16_t>& samples, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    // The bounds count single samples, two per output frame, and an upper bound past the end is
    // cut to the size. An empty range gives 0. The magnitude is taken as an int because that of
    // -32768 does not fit in 16 bits.
    int peak = 0;
    for (std::size_t i = from; i < std::min(to, samples.size()); ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

TEST_F(DirectSoundLayer, LoudSoundsTogetherAreTurnedDownNeverCutOffAtFullScale)
{
    // Sums of twice and of once and a half full scale, either way up: each
    // comes out whole, one level just below full scale, its sign kept.
    const struct {
        // One looping buffer of constant level for each entry. The sums are 60000, -75000 and
        // 40000, all outside the 16-bit range.
        std::vector<std::int16_t> levels;
    } cases[] = {{{30000, 30000, -30000, 30000}}, {{-30000, -15000, -30000}}, {{20000, 20000}}};
    for (const auto& c : cases) {
        std::vector<IDirectSoundBuffer*> playing;
        int sum = 0;
        for (std::int16_t level : c.levels) {
            playing.push_back(Make(k2D, Pcm(1, 22050, 16), std::vector<std::int16_t>(64, level)));
            playing.back()->Play(0, 0, DSBPLAY_LOOPING);
            sum += level;
        }
        // One second of output. All levels are constant, so the limits below hold for every sample
        // including the very first: the mixer may not let a single loud frame through before it
        // turns the level down.
        const std::vector<std::int16_t> mix = dsound_hooks::Advance(22050);
        for (std::size_t i = 0; i < mix.size(); ++i) {
            // Strictly below 32767, so a sum that was merely clamped to full scale fails.
            ASSERT_LT(std::abs(int(mix[i])), 32767) << "sample " << i << " of a sum of " << sum;
            ASSERT_GT(std::abs(int(mix[i])), 30000) << "sample " << i << " of a sum of " << sum;
            ASSERT_EQ(mix[i] > 0, sum > 0) << "sample " << i << " of a sum of " << sum;
        }
        // The next case needs silence to start from, and a pause in which the lowered level can
        // recover.
        for (IDirectSoundBuffer* b : playing)
            b->Stop();
        dsound_hooks::Advance(22050); // the level comes back up
    }
}

TEST_F(DirectSoundLayer, ALoudShortSoundOverMusicLeavesTheMusicAsItWasSoonAfter)
{
    // "Music": a steady 440 Hz-ish square of 12000; a "tap": 0.1 s of 28000.
    std::vector<std::int16_t> music(50);
    // 25 samples up and 25 down make a period of 50, which is 441 Hz at 22050 frames per second.
    for (std::size_t i = 0; i < music.size(); ++i)
        music[i] = i < 25 ? 12000 : -12000;
    IDirectSoundBuffer* song = Make(k2D, Pcm(1, 22050, 16), music);
    IDirectSoundBuffer* tap = Make(k2D, Pcm(1, 22050, 16), std::vector<std::int16_t>(2205, 28000));
    song->Play(0, 0, DSBPLAY_LOOPING);
    // Half a second of the music alone. It stays below full scale, so the level control must leave
    // it exactly as it is.
    std::vector<std::int16_t> mix = dsound_hooks::Advance(11025);
    EXPECT_EQ(Peak(mix), 12000) << "alone, the music passes untouched";
    EXPECT_EQ(mix[0], 12000);
    // Played once, so it ends by itself after 2205 frames. Where both sounds are positive they add
    // up to 40000, beyond full scale.
    tap->Play(0, 0, 0);
    mix = dsound_hooks::Advance(22050 * 2);
    EXPECT_LT(Peak(mix), 32767) << "the tap over the music is turned down, not cut off";
    // 4410 samples are 2205 stereo frames, the length of the tap.
    EXPECT_GT(Peak(mix, 0, 4410), 30000) << "and stays loud";
    // A second after the tap the music is back at its own level.
    EXPECT_EQ(Peak(mix, 2 * 22050 + 2 * 11025), 12000);
}

TEST_F(DirectSoundLayer, SixChannelsAndEightBitSamplesMixDown)
{
    // Front left, front right, centre, low frequency, back left, back right.
    IDirectSoundBuffer* six = Make(DSBCAPS_CTRLVOLUME, Pcm(6, 22050, 16), {1000, 2000, 1000, 8000, 2000, 4000});
    ASSERT_NE(six, nullptr);
    six->Play(0, 0, DSBPLAY_LOOPING);
    std::vector<std::int16_t> mix = dsound_hooks::Advance(1);
    // Centre and back channels come in at 0.7071 of their level: the left side is 1000 + 707 +
    // 1414 = 3121 and the right 2000 + 707 + 2828 = 5535. The low frequency channel appears in
    // neither sum, and its 8000 would be easy to notice.
    EXPECT_NEAR(mix[0], 1000 + 0.7071 * 1000 + 0.7071 * 2000, 1);
    EXPECT_NEAR(mix[1], 2000 + 0.7071 * 1000 + 0.7071 * 4000, 1);
    six->Stop();
    WAVEFORMATEX u8 = Pcm(1, 22050, 8);
    // Created by hand because Make takes 16-bit samples.
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), 0, 4, 0, &u8, {}};
    IDirectSoundBuffer* bytes = nullptr;
    ASSERT_EQ(m_device->CreateSoundBuffer(&d, &bytes, nullptr), DS_OK);
    m_buffers.push_back(bytes);
    // 8-bit samples are unsigned with silence at 0x80. Each becomes (value - 0x80) * 256: 0xFF
    // gives 127 * 256 = 0x7F00, 0x00 gives -32768 and 0x90 gives 16 * 256 = 0x1000.
    const std::uint8_t values[4] = {0x80, 0xFF, 0x00, 0x90};
    Write(bytes, 0, values, 4);
    bytes->Play(0, 0, 0);
    mix = dsound_hooks::Advance(4);
    EXPECT_EQ(mix[0], 0);
    EXPECT_EQ(mix[2], 0x7F00);
    EXPECT_EQ(mix[4], -32768);
    EXPECT_EQ(mix[6], 0x1000);
}

TEST_F(DirectSoundLayer, ThreeDimensionalBuffersFadeWithDistanceAndPanByAzimuth)
{
    IDirectSoundBuffer* primary = nullptr;
    // The listener is an interface of the primary buffer, which needs 3D control to offer it.
    DSBUFFERDESC pd{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, {}};
    ASSERT_EQ(m_device->CreateSoundBuffer(&pd, &primary, nullptr), DS_OK);
    m_buffers.push_back(primary);
    IDirectSound3DListener* listener = nullptr;
    ASSERT_EQ(primary->QueryInterface(IID_IDirectSound3DListener, reinterpret_cast<void**>(&listener)), DS_OK);
    IDirectSoundBuffer* buffer = Make(k3D, Pcm(1, 22050, 16), std::vector<std::int16_t>(8, 8000));
    IDirectSound3DBuffer* b3 = nullptr;
    ASSERT_EQ(buffer->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&b3)), DS_OK);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // Where the source is, its distance limits, and the level expected on each side from samples
    // of 8000. The listener stands at the origin and faces +z, with +x to its right.
    struct Case {
        D3DVECTOR position;
        float minimum;
        float maximum;
        int left;
        int right;
    };
    // The fade is the minimum distance divided by the distance, with the distance held between the
    // two limits: at 400 the maximum of 100 counts, so 8000 / 100 = 80. The side away from the
    // source is lowered by the sine of the angle. For (2, 0, 2) the fade is 2 / 2.83, which gives
    // 5657 on the right and 5657 * (1 - 0.707) = 1657 on the left.
    const Case cases[] = {
        {{0, 0, 0.5f}, 1, 100, 8000, 8000},   // within the minimum distance: full
        {{0, 0, 4}, 1, 100, 2000, 2000},      // ahead at 4: min / d
        {{0, 0, -4}, 2, 100, 4000, 4000},     // behind: the same fade, no pan
        {{0, 0, 400}, 1, 100, 80, 80},        // beyond the maximum: no further fade
        {{4, 0, 0}, 1, 100, 0, 2000},         // full right
        {{-4, 0, 0}, 1, 100, 2000, 0},        // full left
        {{2, 0, 2}, 2, 100, 1657, 5657},      // 45 degrees right at 2.83: fade 0.707, pan 0.707
    };
    for (const Case& c : cases) {
        // Immediate settings are heard from the next mixed frame on, without a commit.
        b3->SetPosition(c.position.x, c.position.y, c.position.z, DS3D_IMMEDIATE);
        b3->SetMinDistance(c.minimum, DS3D_IMMEDIATE);
        b3->SetMaxDistance(c.maximum, DS3D_IMMEDIATE);
        const std::vector<std::int16_t> mix = dsound_hooks::Advance(1);
        EXPECT_NEAR(mix[0], c.left, 2) << c.position.x << "," << c.position.z;
        EXPECT_NEAR(mix[1], c.right, 2) << c.position.x << "," << c.position.z;
    }
    // Deferred settings wait for the commit; a listener turned to face +x
    // hears a source at +x straight ahead.
    b3->SetPosition(8, 0, 0, DS3D_DEFERRED);
    // An immediate setting takes effect although a deferred position is still waiting, and it does
    // not carry that position along.
    b3->SetMinDistance(1, DS3D_IMMEDIATE);
    listener->SetOrientation(1, 0, 0, 0, 1, 0, DS3D_DEFERRED);
    // Still (2, 0, 2), now with a minimum distance of 1: fade 0.354, pan 0.707.
    std::vector<std::int16_t> mix = dsound_hooks::Advance(1);
    // 8000 / 2.83 = 2828 on the right, and 2828 * 0.293 = 828 on the left.
    EXPECT_NEAR(mix[0], 828, 2);
    EXPECT_NEAR(mix[1], 2828, 2);
    D3DVECTOR seen{};
    b3->GetPosition(&seen);
    EXPECT_EQ(seen.x, 2.0f) << "not yet committed";
    // One commit on the listener applies both its own deferred orientation and the buffer's
    // deferred position.
    listener->CommitDeferredSettings();
    b3->GetPosition(&seen);
    EXPECT_EQ(seen.x, 8.0f);
    mix = dsound_hooks::Advance(1);
    // The distance is now 8, so the level is 8000 / 8 = 1000. Both sides are equal because the
    // listener faces the source.
    EXPECT_NEAR(mix[0], 1000, 2);
    EXPECT_NEAR(mix[1], 1000, 2);
    // The two interfaces were obtained with QueryInterface and hold references of their own, which
    // the fixture does not know of.
    b3->Release();
    listener->Release();
}

TEST_F(DirectSoundLayer, DuplicatesShareSamplesButNotTheirState)
{
    // Frame i holds the value i on both sides, so a mixed sample tells directly which source frame
    // it came from.
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 200; ++i)
        samples.push_back(static_cast<std::int16_t>(i)), samples.push_back(static_cast<std::int16_t>(i));
    IDirectSoundBuffer* original = Make(k2D, Pcm(2, 22050, 16), samples);
    original->SetVolume(-1000);
    IDirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(m_device->DuplicateSoundBuffer(original, &copy), DS_OK);
    m_buffers.push_back(copy);
    LONG volume = 0;
    copy->GetVolume(&volume);
    EXPECT_EQ(volume, -1000) << "a duplicate starts with the original's settings";
    copy->SetVolume(0);
    copy->SetFrequency(44100);
    // Positions are in bytes: 40 bytes are 10 frames of 4 bytes.
    copy->SetCurrentPosition(40);
    copy->Play(0, 0, 0);
    original->GetVolume(&volume);
    EXPECT_EQ(volume, -1000);
    // The original must not follow the duplicate's new frequency, position or playing state.
    DWORD frequency = 0, status = 0, play = 1;
    original->GetFrequency(&frequency);
    original->GetStatus(&status);
    original->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(play, 0u);
    // The copy plays the shared samples from frame 10, two per output frame.
    std::vector<std::int16_t> mix = dsound_hooks::Advance(3);
    EXPECT_EQ(mix[0], 10);
    EXPECT_EQ(mix[2], 12);
    EXPECT_EQ(mix[4], 14);
    // A write through the original is heard through the duplicate.
    const std::int16_t loud[2] = {7777, 7777};
    // The three output frames above used the source frames 10, 12 and 14, so 16 is the next one to
    // be read. The write reaches it while the duplicate is playing.
    Write(original, 16 * 4, loud, 4);
    mix = dsound_hooks::Advance(1);
    EXPECT_EQ(mix[0], 7777);
    EXPECT_EQ(dsound_hooks::GetCounters().duplicates, 1);
}

TEST_F(DirectSoundLayer, WriteCursorStaysAheadByWhatTheMixerMayRead)
{
    // One second of stereo frames at the 44100 Hz set below, long enough that the cursors do not
    // wrap during the first checks. There the difference between write and play can be taken
    // directly.
    IDirectSoundBuffer* buffer = Make(k2D, Pcm(2, 22050, 16), {}, 44100 * 4);
    buffer->SetFrequency(44100);
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    DWORD play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    // One mixing period of source frames (two per output frame here) plus
    // the frame interpolation looks at.
    EXPECT_EQ(write - play, (dsound_hooks::kVirtualPeriodFrames * 2 + 1) * 4);
    dsound_hooks::Advance(1000);
    buffer->GetCurrentPosition(&play, &write);
    // 1000 output frames at twice the output rate use up 2000 source frames of 4 bytes.
    EXPECT_EQ(play, 2000u * 4);
    EXPECT_EQ(write - play, (dsound_hooks::kVirtualPeriodFrames * 2 + 1) * 4);
    // Near the end the write cursor wraps to the start.
    buffer->SetCurrentPosition(44100 * 4 - 8);
    buffer->GetCurrentPosition(&play, &write);
    // The play cursor is two frames before the end, and the lead is at least three frames, so the
    // write cursor comes out near the start and is the smaller of the two.
    EXPECT_LT(write, play);
}

TEST_F(DirectSoundLayer, LockingWrapsAndCounts)
{
    IDirectSoundBuffer* buffer = Make(k2D, Pcm(2, 22050, 16), {}, 400);
    // Only the difference is compared, so locks made before this point do not matter.
    const long before = dsound_hooks::GetCounters().locks;
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // 360 + 80 passes the end at 400 by 40 bytes, which gives 40 bytes up to the end and 40 from
    // the start.
    ASSERT_EQ(buffer->Lock(360, 80, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 40u);
    EXPECT_EQ(n2, 40u);
    EXPECT_NE(p2, nullptr);
    // The refused call is given the same variables that the Unlock after it relies on, and that
    // Unlock must still succeed.
    EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDCALL) << "one lock at a time";
    EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
    // With this flag the size argument of 0 is ignored and all 400 bytes are locked. Starting at
    // offset 0 nothing wraps, so the second part may be null.
    EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, 400u);
    EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
    // Two locks succeeded; the refused one is not counted.
    EXPECT_EQ(dsound_hooks::GetCounters().locks - before, 2);
    // No lock is held at this point, so the failure below can only come from the hook.
    dsound_hooks::SetFailingCall("Lock");
    EXPECT_TRUE(FAILED(buffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0)));
}

TEST_F(DirectSoundLayer, BuffersOutliveTheirDeviceSilently)
{
    IDirectSoundBuffer* buffer = Make(k2D, Pcm(1, 22050, 16), std::vector<std::int16_t>(100, 5000));
    buffer->Play(0, 0, DSBPLAY_LOOPING);
    // The release is followed by setting the pointer to null, so that TearDown leaves the device
    // alone.
    m_device->Release();
    m_device = nullptr;
    EXPECT_TRUE(dsound_hooks::Advance(10).empty()) << "no virtual device is left";
    DWORD status = 1;
    // The buffer's methods still answer without a device. It was looping when the device went away
    // but now reports that it is stopped, and Play succeeds without anything being mixed.
    EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(buffer->Play(0, 0, 0), DS_OK);
    // The buffer still counts as alive, because the fixture's reference to it has not been
    // released yet.
    EXPECT_EQ(dsound_hooks::GetCounters().buffersAlive, 1);
}

TEST(DirectSoundModule, LoadLibraryKnowsDsound)
{
    // The lookup ignores case and accepts the name with or without its extension.
    for (const char* name : {"DSOUND.DLL", "dsound.dll", "DSound"}) {
        HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        // The address found must be the very function the program links to, not a wrapper. Both
        // are cast to void* because their types differ.
        EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "DirectSoundCreate8")),
                  reinterpret_cast<void*>(&DirectSoundCreate8));
        // The module is found, but it offers no older DirectSoundCreate, so a lookup can fail for
        // one name and succeed for another.
        EXPECT_EQ(GetProcAddress(module, "DirectSoundCreate"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_EQ(LoadLibraryA("D3D9.DLL"), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    // Makes the module look absent, as on a system without DirectSound. The setting outlasts this
    // test, which is why it is switched back at the end.
    platform::kernel_test::SetBuiltinModuleAvailable("DSOUND.DLL", false);
    EXPECT_EQ(LoadLibraryA("DSOUND.DLL"), nullptr);
    platform::kernel_test::SetBuiltinModuleAvailable("DSOUND.DLL", true);
}

} // namespace
