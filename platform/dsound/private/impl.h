#pragma once
// Implementation classes of the DirectSound layer. Internal to platform/dsound.
//
// A device owns a Mixer, shared with every buffer made on it: the mixer holds
// the one lock under which buffers change and are mixed, the list of live
// buffers, the listener and the output (SDL audio or the virtual clock).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dsound/dsound.h"

namespace platform::dsound {

// The output format of every device: what SDL is opened with, and what the
// virtual clock answers.
constexpr int kOutputRate = 22050;
constexpr int kOutputChannels = 2;

class Mixer;
class Buffer;

// The output a mixer plays into.
class Output {
public:
    virtual ~Output() = default;
    // Frames mixed in one go (the write cursors' lead is based on it).
    virtual std::size_t PeriodFrames() const = 0;
    // Starts calling the mixer.
    virtual void Start() {}
    // Stops calling the mixer; returns once no mix runs any more.
    virtual void Close() = 0;
};

// Opens SDL audio at 22050 Hz 16-bit stereo, paused; once started it calls
// mixer->Mix from its callback. Null when no device opens (SDL audio is then shut down again),
// and also when none has opened within a bounded wait (a sound server that never answers):
// the open then goes on, abandoned, on a thread of its own, which gives back what it gets.
std::unique_ptr<Output> OpenSdlOutput(Mixer* mixer);

// The 3D parameters of a buffer.
struct Params3D {
    D3DVECTOR position{0, 0, 0};
    D3DVECTOR velocity{0, 0, 0};
    float minDistance = DS3D_DEFAULTMINDISTANCE;
    float maxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD mode = DS3DMODE_NORMAL;
};

struct ListenerParams {
    D3DVECTOR position{0, 0, 0};
    D3DVECTOR velocity{0, 0, 0};
    D3DVECTOR front{0, 0, 1};
    D3DVECTOR top{0, 1, 0};
};

// Sample bytes shared by a buffer and its duplicates.
struct Samples {
    std::vector<std::uint8_t> bytes;
};

// A stored format and what mixing needs of it.
struct Format {
    WAVEFORMATEXTENSIBLE stored{};
    DWORD storedSize = 0; // 18, or 40 for the extensible form
    int channels = 0;
    int bits = 0;
    int blockAlign = 0;
    DWORD rate = 0;
};

// False (DSERR_BADFORMAT) unless the format is integer PCM this mixer plays.
bool ReadFormat(const WAVEFORMATEX* format, Format& out);

// Process-wide counters and the failing-call hook.
struct Stats {
    std::atomic<long> buffersCreated{0};
    std::atomic<long> duplicates{0};
    std::atomic<long> buffersAlive{0};
    std::atomic<long> locks{0};
    std::atomic<long> unlocks{0};
};
Stats& GetStats();
// True when tests asked the named call to fail.
bool ShouldFail(const char* call);

class Mixer {
public:
    Mixer() = default;
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // The one lock of the device: taken by every buffer call and by the mix.
    std::recursive_mutex& Lock() { return m_lock; }

    // Takes the output over and starts it.
    void SetOutput(std::unique_ptr<Output> output);
    // Stops the output (waiting for a running mix) and silences every buffer.
    void Shutdown();
    bool IsShutDown() const { return m_shutDown; }
    std::size_t PeriodFrames() const { return m_periodFrames; }

    // Mixes the next frames into interleaved 16-bit stereo. Takes the lock.
    void Mix(std::int16_t* out, std::size_t frames);

    // Under the lock.
    void AddBuffer(Buffer* buffer);
    void RemoveBuffer(Buffer* buffer);
    void CommitDeferred();

    // The mix is never cut off at full scale: where the sum of loud sounds
    // would pass it, it is turned down to this ceiling (about -0.5 dB)
    // within a few milliseconds and comes back up at
    // kLimiterReleaseDecibelsPerSecond. A mix within the 16-bit range passes
    // as it is.
    static constexpr float kFullScale = 32768.0f;
    static constexpr float kLimiterCeiling = 31000.0f;
    static constexpr double kLimiterReleaseDecibelsPerSecond = 20.0;
    static constexpr std::size_t kLimiterAttackFrames = 64;

    // Under the lock.
    ListenerParams listener;
    ListenerParams listenerPending;
    LONG primaryVolume = 0;
    DWORD cooperativeLevel = 0;

private:
    // Turns the period's interleaved stereo mix down where it would pass the
    // ceiling (the limiter's gain carries from period to period).
    void Limit(float* samples, std::size_t frames);

    std::recursive_mutex m_lock;
    std::vector<Buffer*> m_buffers;
    std::vector<float> m_accumulator;
    std::unique_ptr<Output> m_output;
    std::size_t m_periodFrames = 1024;
    float m_limiterGain = 1.0f;
    bool m_shutDown = false;
};

class Buffer;

// The 3D interface of a secondary buffer; shares the buffer's references.
class Buffer3D final : public IDirectSound3DBuffer {
public:
    explicit Buffer3D(Buffer* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT GetMaxDistance(D3DVALUE* distance) override;
    HRESULT GetMinDistance(D3DVALUE* distance) override;
    HRESULT GetMode(DWORD* mode) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;

private:
    Buffer* m_owner;
};

// The listener interface of a primary buffer; shares the buffer's references.
class Listener final : public IDirectSound3DListener {
public:
    explicit Listener(Buffer* owner) : m_owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override;
    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                           D3DVALUE zTop, DWORD apply) override;
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    Buffer* m_owner;
};

class Buffer final : public IDirectSoundBuffer {
public:
    // A primary buffer (format null) or a secondary buffer of the format.
    Buffer(std::shared_ptr<Mixer> mixer, DWORD flags, const Format* format, std::shared_ptr<Samples> samples);
    // A duplicate of a secondary buffer.
    Buffer(const Buffer& original);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    unsigned long AddRef() override;
    unsigned long Release() override;
    HRESULT GetCaps(DSBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override;
    HRESULT Restore() override;

    bool IsPrimary() const { return (m_flags & DSBCAPS_PRIMARYBUFFER) != 0; }

    // Adds this buffer's next frames to the accumulator (interleaved stereo
    // floats) and moves its cursor; under the mixer lock, only while playing.
    void MixInto(float* accumulator, std::size_t frames, const ListenerParams& listener);
    bool IsPlaying() const { return m_playing; }
    // Under the lock: applies deferred 3D settings.
    void CommitDeferred();
    // Under the lock: stops for good (the device went away).
    void Silence() { m_playing = false; }

private:
    friend class Buffer3D;
    friend class Listener;
    ~Buffer();

    DWORD SizeBytes() const { return static_cast<DWORD>(m_samples->bytes.size()); }
    DWORD PlayCursorBytes() const;
    // Left and right gains of this buffer for the current settings.
    void Gains(const ListenerParams& listener, float& left, float& right) const;
    template <int Channels, int Bits>
    void MixFrames(float* accumulator, std::size_t frames, float left, float right);

    std::shared_ptr<Mixer> m_mixer;
    std::atomic<unsigned long> m_refs{1};
    DWORD m_flags;
    Format m_format;
    std::shared_ptr<Samples> m_samples;
    Buffer3D m_3d{this};
    Listener m_listener{this};

    // Under the mixer lock.
    std::uint64_t m_position = 0; // frames, 32.32 fixed point
    bool m_playing = false;
    bool m_looping = false;
    LONG m_volume = 0;
    LONG m_pan = 0;
    DWORD m_frequency = 0;
    Params3D m_params;
    Params3D m_pending;
    bool m_locked = false;
    DWORD m_lockOffset = 0;
    DWORD m_lockHead = 0;
    std::vector<std::uint8_t> m_staging; // the locked span while locked
};

} // namespace platform::dsound
