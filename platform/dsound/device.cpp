// The DirectSound device: buffer creation and duplication, the cooperative
// level, DirectSoundCreate8, and the test hooks (virtual clock, counters,
// failing calls).
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/dsound/private/impl.h"
#include "platform/dsound/test_hooks.h"

namespace platform::dsound {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The output of devices made while the virtual clock is on: mixing happens
// only when a test advances the clock.
class VirtualOutput final : public Output {
public:
    // Mixer::SetOutput takes its period from here, and Advance cuts its mixing by the same
    // constant, so both agree on the period length.
    std::size_t PeriodFrames() const override { return dsound_test::kVirtualPeriodFrames; }
    void Close() override {}
};

// The lock guards the other three members. Mixers are held weakly, so this list never keeps one
// alive after its device and buffers are gone.
struct Hooks {
    std::mutex lock;
    bool virtualClock = false;
    std::vector<std::weak_ptr<Mixer>> virtualMixers; // in creation order
    std::string failing;                            // the call that fails, or empty
};

Hooks& GetHooks()
{
    static Hooks hooks;
    return hooks;
}

class Device final : public IDirectSound8 {
public:
    explicit Device(std::shared_ptr<Mixer> mixer) : m_mixer(std::move(mixer)) {}

    // Offers no other interface: whatever is asked for, the caller's pointer is cleared and the
    // call refused.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object)
            *object = nullptr;
        return E_NOINTERFACE;
    }
    unsigned long AddRef() override { return ++m_refs; }
    unsigned long Release() override
    {
        // Kept in a local because m_refs is gone once the object deletes itself. The mixer is shut
        // down explicitly, since buffers may still share it: that closes the output and silences
        // them.
        const unsigned long left = --m_refs;
        if (left == 0) {
            m_mixer->Shutdown();
            delete this;
        }
        return left;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                              IUnknown* outer) override
    {
        if (!buffer || !description || outer || description->dwSize != sizeof(DSBUFFERDESC))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (ShouldFail("CreateSoundBuffer"))
            return DSERR_GENERIC;
        const DWORD flags = description->dwFlags;
        if (flags & DSBCAPS_PRIMARYBUFFER) {
            if (description->dwBufferBytes != 0 || description->lpwfxFormat ||
                (flags & (DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLFX | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_LOCDEFER)))
                return DSERR_INVALIDPARAM;
            *buffer = new Buffer(m_mixer, flags, nullptr, nullptr);
            ++GetStats().buffersCreated;
            return DS_OK;
        }
        if (description->dwBufferBytes < DSBSIZE_MIN || description->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        if ((flags & DSBCAPS_CTRL3D) && (flags & DSBCAPS_CTRLPAN))
            return DSERR_INVALIDPARAM;
        if ((flags & DSBCAPS_LOCHARDWARE) && (flags & DSBCAPS_LOCSOFTWARE))
            return DSERR_INVALIDPARAM;
        Format format;
        // ReadFormat refuses a null format as well as an unsupported one, so the pointer decides
        // which error is reported.
        if (!ReadFormat(description->lpwfxFormat, format))
            return description->lpwfxFormat ? DSERR_BADFORMAT : DSERR_INVALIDPARAM;
        if ((flags & DSBCAPS_CTRL3D) && format.channels != 1)
            return DSERR_INVALIDPARAM;
        auto samples = std::make_shared<Samples>();
        try {
            // Whole frames only; a new buffer holds silence.
            const DWORD bytes = description->dwBufferBytes - description->dwBufferBytes % DWORD(format.blockAlign);
            // Silence is the midpoint of the sample range: 8-bit samples are unsigned, and the
            // mixer subtracts 128 from them, while 16-bit samples are signed around 0. With 16-bit
            // stereo (4 bytes a frame), a request for 10 bytes gives 8.
            samples->bytes.assign(bytes, format.bits == 8 ? 0x80 : 0x00);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        // Checked again because rounding down can leave nothing: 8 bytes of six-channel 16-bit
        // sound, at 12 bytes a frame, pass the first size check but round to 0.
        if (samples->bytes.size() < DSBSIZE_MIN)
            return DSERR_INVALIDPARAM;
        *buffer = new Buffer(m_mixer, flags, &format, std::move(samples));
        ++GetStats().buffersCreated;
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override
    {
        if (!original || !duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        if (ShouldFail("DuplicateSoundBuffer"))
            return DSERR_GENERIC;
        // The original must be a buffer made by this layer; the cast does not check it.
        auto* source = static_cast<Buffer*>(original);
        // A primary buffer is created without samples, so it has nothing to share with a
        // duplicate.
        if (source->IsPrimary())
            return DSERR_INVALIDCALL;
        *duplicate = new Buffer(*source);
        ++GetStats().duplicates;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        // The range test relies on the four levels being numbered 1 to 4 without gaps.
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        if (ShouldFail("SetCooperativeLevel"))
            return DSERR_GENERIC;
        Guard guard(m_mixer->Lock());
        m_mixer->cooperativeLevel = level;
        return DS_OK;
    }

private:
    std::shared_ptr<Mixer> m_mixer;
    std::atomic<unsigned long> m_refs{1};
};

} // namespace

// One set of counters for the whole process, shared by all devices.
Stats& GetStats()
{
    static Stats stats;
    return stats;
}

// Matches the exact name, and goes on failing that call until SetFailingCall changes it. Callers
// ask only after checking their pointers, so those errors still come first.
bool ShouldFail(const char* call)
{
    Hooks& hooks = GetHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    return !hooks.failing.empty() && hooks.failing == call;
}

} // namespace platform::dsound

using namespace platform::dsound;

HRESULT DirectSoundCreate8(LPCGUID device, IDirectSound8** directSound, IUnknown* outer)
{
    if (!directSound || outer)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (device)
        return DSERR_NODRIVER; // only the default output exists
    if (ShouldFail("DirectSoundCreate8"))
        return DSERR_NODRIVER;
    auto mixer = std::make_shared<Mixer>();
    Hooks& hooks = GetHooks();
    bool virtualClock = false;
    {
        // The flag is copied so that the hooks' lock is not held while the SDL output opens.
        std::lock_guard<std::mutex> guard(hooks.lock);
        virtualClock = hooks.virtualClock;
    }
    if (virtualClock) {
        mixer->SetOutput(std::make_unique<VirtualOutput>());
        std::lock_guard<std::mutex> guard(hooks.lock);
        auto& list = hooks.virtualMixers;
        // Drops mixers that no longer exist, so the list does not grow with every device. The rest
        // keep their order, which Advance relies on to find the newest.
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& m) { return m.expired(); }), list.end());
        list.push_back(mixer);
    } else {
        // The output gets a plain pointer to the mixer, which therefore has to exist first and
        // then takes ownership of the output.
        std::unique_ptr<Output> output = OpenSdlOutput(mixer.get());
        if (!output)
            return DSERR_NODRIVER;
        mixer->SetOutput(std::move(output));
    }
    *directSound = new Device(std::move(mixer));
    return DS_OK;
}

namespace platform::dsound_test {

// Affects only devices created afterwards; existing ones keep the output they were opened with.
void SetVirtualClock(bool on)
{
    Hooks& hooks = GetHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    hooks.virtualClock = on;
}

bool IsVirtualClock()
{
    Hooks& hooks = GetHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    return hooks.virtualClock;
}

// Mixes the newest virtual device that is still open and returns interleaved stereo, two values a
// frame. With no such device the result is empty rather than silent.
std::vector<std::int16_t> Advance(std::size_t frames)
{
    std::shared_ptr<Mixer> mixer;
    {
        Hooks& hooks = GetHooks();
        std::lock_guard<std::mutex> guard(hooks.lock);
        for (auto it = hooks.virtualMixers.rbegin(); it != hooks.virtualMixers.rend() && !mixer; ++it) {
            mixer = it->lock();
            // A buffer can keep a released device's mixer alive, so a successful lock is not
            // enough. If the newer of two devices was released but one of its buffers remains, its
            // mixer is skipped and the older device is mixed.
            if (mixer && mixer->IsShutDown())
                mixer.reset();
        }
    }
    if (!mixer)
        return {};
    std::vector<std::int16_t> out(frames * 2);
    // Mixed a period at a time, as the audio thread would.
    const std::size_t period = kVirtualPeriodFrames;
    // The step matters to the result, because the limiter works out its gain once per Mix call.
    // The last call takes what is left: two and a half periods make two full calls and one of half
    // a period.
    for (std::size_t done = 0; done < frames; done += period)
        mixer->Mix(out.data() + done * 2, std::min(period, frames - done));
    return out;
}

Counters GetCounters()
{
    const Stats& stats = GetStats();
    Counters c;
    c.buffersCreated = stats.buffersCreated;
    c.duplicates = stats.duplicates;
    c.buffersAlive = stats.buffersAlive;
    c.locks = stats.locks;
    c.unlocks = stats.unlocks;
    return c;
}

// buffersAlive is left out, so its value carries over while the other four start again from zero.
void ResetCounters()
{
    Stats& stats = GetStats();
    stats.buffersCreated = 0;
    stats.duplicates = 0;
    stats.locks = 0;
    stats.unlocks = 0;
}

void SetFailingCall(const char* call)
{
    Hooks& hooks = GetHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    // Null becomes the empty name, which makes no call fail. The text is copied, and a new name
    // replaces the previous one, so one call at most is failing.
    hooks.failing = call ? call : "";
}

} // namespace platform::dsound_test
