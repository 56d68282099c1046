// Sound buffers of the DirectSound layer: cursors, locking, controls, and
// the 3D and listener interfaces.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/private/impl.h"

namespace platform::dsound {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

bool Finite(float v) { return std::isfinite(v); }

} // namespace

// Without samples the buffer gets an empty set of its own, so m_samples is not null after
// construction. Without a format, m_format and m_frequency keep their defaults.
Buffer::Buffer(std::shared_ptr<Mixer> mixer, DWORD flags, const Format* format, std::shared_ptr<Samples> samples)
    : m_mixer(std::move(mixer)), m_flags(flags), m_samples(samples ? std::move(samples) : std::make_shared<Samples>())
{
    if (format) {
        m_format = *format;
        m_frequency = format->rate;
    }
    // Joining the mixer comes last, under its lock, because from then on the mixer knows this
    // buffer and its format, rate and samples must already be set.
    Guard guard(m_mixer->Lock());
    m_mixer->AddBuffer(this);
    ++GetStats().buffersAlive;
}

// Makes a duplicate that shares the sample bytes with the original: what is written through one at
// Unlock is there for both. Volume, pan, frequency and 3D settings are copied and go separate ways
// afterwards. The play cursor, the playing state and an open lock are not taken over.
Buffer::Buffer(const Buffer& original)
    : IDirectSoundBuffer(), m_mixer(original.m_mixer), m_flags(original.m_flags), m_format(original.m_format),
      m_samples(original.m_samples)
{
    // The original's settings can change under this lock, so they are read inside it rather than
    // in the initializer list.
    Guard guard(m_mixer->Lock());
    m_volume = original.m_volume;
    m_pan = original.m_pan;
    m_frequency = original.m_frequency;
    m_params = original.m_params;
    m_pending = original.m_pending;
    m_mixer->AddBuffer(this);
    ++GetStats().buffersAlive;
}

Buffer::~Buffer()
{
    // The guard is a local, so it lets go of the mutex before the members, and with them this
    // buffer's share of the mixer, are destroyed.
    Guard guard(m_mixer->Lock());
    m_mixer->RemoveBuffer(this);
    --GetStats().buffersAlive;
}

HRESULT Buffer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    // The 3D and listener interfaces are members of this object, not objects of their own. A 3D
    // buffer comes only from a secondary buffer and a listener only from the primary one, both
    // only if made with DSBCAPS_CTRL3D.
    if (iid == IID_IDirectSoundBuffer) {
        *object = static_cast<IDirectSoundBuffer*>(this);
    } else if (iid == IID_IDirectSound3DBuffer && !IsPrimary() && (m_flags & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DBuffer*>(&m_3d);
    } else if (iid == IID_IDirectSound3DListener && IsPrimary() && (m_flags & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DListener*>(&m_listener);
    } else {
        return E_NOINTERFACE;
    }
    // The reference is counted on the buffer whichever interface was handed out, so releasing that
    // interface balances it.
    AddRef();
    return DS_OK;
}

unsigned long Buffer::AddRef()
{
    return ++m_refs;
}

unsigned long Buffer::Release()
{
    // The new count is kept in a local because no member may be read once the object has deleted
    // itself.
    const unsigned long left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

// m_position is fixed point, with whole frames in the upper 32 bits and the fraction below.
// Dropping the fraction keeps the result on a frame boundary: at frame 10.5 with 4-byte frames the
// cursor is byte 40. The caller must hold the mixer's lock.
DWORD Buffer::PlayCursorBytes() const
{
    return static_cast<DWORD>((m_position >> 32) * static_cast<std::uint64_t>(m_format.blockAlign));
}

HRESULT Buffer::GetCaps(DSBCAPS* caps)
{
    // The caller has to fill in dwSize beforehand; any size but the exact one is refused and the
    // structure is left untouched.
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = m_flags;
    caps->dwBufferBytes = IsPrimary() ? 0 : SizeBytes();
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT Buffer::GetCurrentPosition(DWORD* play, DWORD* write)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    // Lock calls this while it already holds the mutex, which works because the mutex is
    // recursive.
    Guard guard(m_mixer->Lock());
    const DWORD p = PlayCursorBytes();
    DWORD w = p;
    // A stopped buffer reports the write cursor at the play cursor. For a playing one, the period
    // is converted to the buffer's rate and rounded up: with 480 output frames at 48000 and a
    // buffer at 22050, 220.5 becomes 221, plus one is 222 frames, or 888 bytes at 4 bytes each.
    // The remainder wraps the cursor at the buffer's end.
    if (m_playing) {
        // What the next mixing period may read, plus the frame that linear
        // resampling looks at beyond it.
        const std::uint64_t frames =
            (static_cast<std::uint64_t>(m_mixer->PeriodFrames()) * m_frequency + kOutputRate - 1) / kOutputRate + 1;
        w = static_cast<DWORD>((p + frames * m_format.blockAlign) % SizeBytes());
    }
    if (play)
        *play = p;
    if (write)
        *write = w;
    return DS_OK;
}

HRESULT Buffer::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written)
{
    Guard guard(m_mixer->Lock());
    if (IsPrimary() && m_format.storedSize == 0)
        return DSERR_INVALIDCALL;
    // Either pointer may be null, but not both: passing only written asks how much room the format
    // needs.
    if (!format && !written)
        return DSERR_INVALIDPARAM;
    if (format)
        std::memcpy(format, &m_format.stored, std::min<DWORD>(size, m_format.storedSize));
    // This is the full stored size even if the copy above was cut short to size, so a caller can
    // tell that its structure was too small.
    if (written)
        *written = m_format.storedSize;
    return DS_OK;
}

HRESULT Buffer::GetVolume(LONG* volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (!volume)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    *volume = IsPrimary() ? m_mixer->primaryVolume : m_volume;
    return DS_OK;
}

HRESULT Buffer::GetPan(LONG* pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (!pan)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    *pan = m_pan;
    return DS_OK;
}

HRESULT Buffer::GetFrequency(DWORD* frequency)
{
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY) || IsPrimary())
        return DSERR_CONTROLUNAVAIL;
    if (!frequency)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    *frequency = m_frequency;
    return DS_OK;
}

HRESULT Buffer::GetStatus(DWORD* status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    *status = (m_playing ? DSBSTATUS_PLAYING : 0) | (m_playing && m_looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT Buffer::Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                     DWORD flags)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    if (!first || !firstBytes)
        return DSERR_INVALIDPARAM;
    // Asked before anything changes, so a forced failure leaves the buffer unlocked and needs no
    // Unlock.
    if (ShouldFail("Lock"))
        return DSERR_GENERIC;
    Guard guard(m_mixer->Lock());
    if (m_locked)
        return DSERR_INVALIDCALL; // one lock at a time
    const DWORD size = SizeBytes();
    // The caller's offset is replaced by the current write cursor. The call cannot fail here,
    // since the primary buffer was turned away above.
    if (flags & DSBLOCK_FROMWRITECURSOR)
        GetCurrentPosition(nullptr, &offset);
    // Only the length is replaced, not the offset: a start in the middle still covers the whole
    // buffer, by wrapping.
    if (flags & DSBLOCK_ENTIREBUFFER)
        bytes = size;
    // An empty buffer is refused here too, as any offset is then at or past its size. The check
    // also keeps the subtraction below from going under zero.
    if (offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // A span past the end wraps to the start. In a buffer of 1000 bytes, offset 900 and 300 bytes
    // give a head of 100 and a tail of 200. A caller that passes no second pointer gets the head
    // alone.
    const DWORD head = std::min(bytes, size - offset);
    const DWORD tail = second ? bytes - head : 0;
    // The caller writes into a copy of the span, taken over at Unlock: the
    // mixer never reads bytes while they are being written.
    m_staging.resize(static_cast<std::size_t>(head) + tail);
    // The present bytes are copied in first, so whatever the caller leaves unwritten goes back
    // unchanged at Unlock.
    std::memcpy(m_staging.data(), m_samples->bytes.data() + offset, head);
    if (tail)
        std::memcpy(m_staging.data() + head, m_samples->bytes.data(), tail);
    m_locked = true;
    m_lockOffset = offset;
    m_lockHead = head;
    *first = m_staging.data();
    *firstBytes = head;
    if (second) {
        *second = tail ? m_staging.data() + head : nullptr;
        if (secondBytes)
            *secondBytes = tail;
    } else if (secondBytes) {
        *secondBytes = 0;
    }
    ++GetStats().locks;
    return DS_OK;
}

HRESULT Buffer::Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes)
{
    Guard guard(m_mixer->Lock());
    // The pointers must be the ones Lock gave out and the sizes no larger than the parts locked. A
    // refused call leaves the lock open, so it can be repeated with the right arguments.
    if (!m_locked || first != m_staging.data() || firstBytes > m_lockHead ||
        (second && (second != m_staging.data() + m_lockHead || secondBytes > m_staging.size() - m_lockHead)))
        return DSERR_INVALIDPARAM;
    // Only the bytes the caller reports are taken over. For the span of 900 plus 300 in 1000
    // bytes, the head goes to 900 to 999 and the tail to 0 to 199.
    std::memcpy(m_samples->bytes.data() + m_lockOffset, m_staging.data(), firstBytes);
    if (second && secondBytes)
        std::memcpy(m_samples->bytes.data(), m_staging.data() + m_lockHead, secondBytes);
    m_locked = false;
    // The copy can be as large as the whole buffer, so its memory is given back instead of being
    // kept until the next Lock. The pointers from Lock are invalid from here on.
    m_staging.clear();
    m_staging.shrink_to_fit();
    ++GetStats().unlocks;
    return DS_OK;
}

HRESULT Buffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    (void)priority;
    Guard guard(m_mixer->Lock());
    // The primary buffer accepts looping play only, and just records the state.
    if (IsPrimary()) {
        if (!(flags & DSBPLAY_LOOPING))
            return DSERR_INVALIDPARAM;
        m_playing = true;
        m_looping = true;
        return DS_OK;
    }
    // Success is reported but m_playing stays as it was, so GetStatus does not start to claim that
    // the buffer plays.
    if (m_mixer->IsShutDown())
        return DS_OK; // the device is gone: nothing sounds
    // The cursor is left alone, so playing after Stop goes on from the kept position. Calling Play
    // on a playing buffer only renews the looping flag.
    m_playing = true;
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT Buffer::SetCurrentPosition(DWORD position)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    Guard guard(m_mixer->Lock());
    if (position >= SizeBytes())
        return DSERR_INVALIDPARAM;
    // The division rounds down to a whole frame and the fraction is cleared: byte 10 with 4-byte
    // frames becomes frame 2, which reads back as byte 8.
    m_position = static_cast<std::uint64_t>(position / static_cast<DWORD>(m_format.blockAlign)) << 32;
    return DS_OK;
}

HRESULT Buffer::SetFormat(const WAVEFORMATEX* format)
{
    if (!IsPrimary())
        return DSERR_INVALIDCALL;
    if (ShouldFail("SetFormat"))
        return DSERR_GENERIC;
    Guard guard(m_mixer->Lock());
    if (m_mixer->cooperativeLevel < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    // Read into a local first, so a format that is refused leaves the present one in place.
    Format f;
    if (!ReadFormat(format, f))
        return DSERR_BADFORMAT;
    m_format = f;
    return DS_OK;
}

HRESULT Buffer::SetVolume(LONG volume)
{
    if (!(m_flags & DSBCAPS_CTRLVOLUME))
        return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    (IsPrimary() ? m_mixer->primaryVolume : m_volume) = volume;
    return DS_OK;
}

HRESULT Buffer::SetPan(LONG pan)
{
    if (!(m_flags & DSBCAPS_CTRLPAN))
        return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    m_pan = pan;
    return DS_OK;
}

HRESULT Buffer::SetFrequency(DWORD frequency)
{
    if (!(m_flags & DSBCAPS_CTRLFREQUENCY) || IsPrimary())
        return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL is 0 and would fail the range check below, so it has to be turned into
    // the format's own rate first.
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = m_format.rate;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    Guard guard(m_mixer->Lock());
    m_frequency = frequency;
    return DS_OK;
}

HRESULT Buffer::Stop()
{
    Guard guard(m_mixer->Lock());
    // The cursor and the looping flag stay; GetStatus reports looping only together with playing.
    m_playing = false;
    return DS_OK;
}

HRESULT Buffer::Restore()
{
    return DS_OK; // buffers are never lost here
}

// Takes no lock, so the caller must hold the mixer's. The whole pending set replaces the current
// one; immediate changes survive this because Set3D writes them to the pending set as well.
void Buffer::CommitDeferred()
{
    m_params = m_pending;
}

// ---------------------------------------------------------------------------
// 3D buffer

HRESULT Buffer3D::QueryInterface(REFIID iid, void** object) { return m_owner->QueryInterface(iid, object); }
// The 3D interface has no count of its own. References to it keep the whole buffer alive, and
// releasing the last one deletes the buffer, this interface included.
unsigned long Buffer3D::AddRef() { return m_owner->AddRef(); }
unsigned long Buffer3D::Release() { return m_owner->Release(); }

namespace {

// Sets a 3D value: always the pending copy, and the current one at once
// unless deferred.
template <class Params, class Apply>
HRESULT Set3D(Mixer& mixer, Params& current, Params& pending, DWORD apply, Apply&& change)
{
    // Checked before either copy is touched, so an unknown apply value changes nothing.
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED)
        return DSERR_INVALIDPARAM;
    Guard guard(mixer.Lock());
    // If an immediate change skipped the pending copy, the next commit would bring the older value
    // back: with minimum distance 1 pending and 5 set at once, committing a new position would
    // return the distance to 1.
    change(pending);
    if (apply == DS3D_IMMEDIATE)
        change(current);
    return DS_OK;
}

} // namespace

// Like the other 3D getters, this reads the current set, so a deferred value does not show until
// it is committed.
HRESULT Buffer3D::GetMaxDistance(D3DVALUE* distance)
{
    if (!distance)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *distance = m_owner->m_params.maxDistance;
    return DS_OK;
}

HRESULT Buffer3D::GetMinDistance(D3DVALUE* distance)
{
    if (!distance)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *distance = m_owner->m_params.minDistance;
    return DS_OK;
}

HRESULT Buffer3D::GetMode(DWORD* mode)
{
    if (!mode)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *mode = m_owner->m_params.mode;
    return DS_OK;
}

HRESULT Buffer3D::GetPosition(D3DVECTOR* position)
{
    if (!position)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *position = m_owner->m_params.position;
    return DS_OK;
}

HRESULT Buffer3D::GetVelocity(D3DVECTOR* velocity)
{
    if (!velocity)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *velocity = m_owner->m_params.velocity;
    return DS_OK;
}

HRESULT Buffer3D::SetMaxDistance(D3DVALUE distance, DWORD apply)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negatives. Finite then catches positive infinity.
    if (!(distance > 0.0f) || !Finite(distance))
        return DSERR_INVALIDPARAM;
    return Set3D(*m_owner->m_mixer, m_owner->m_params, m_owner->m_pending, apply,
                 [&](Params3D& p) { p.maxDistance = distance; });
}

HRESULT Buffer3D::SetMinDistance(D3DVALUE distance, DWORD apply)
{
    if (!(distance > 0.0f) || !Finite(distance))
        return DSERR_INVALIDPARAM;
    return Set3D(*m_owner->m_mixer, m_owner->m_params, m_owner->m_pending, apply,
                 [&](Params3D& p) { p.minDistance = distance; });
}

HRESULT Buffer3D::SetMode(DWORD mode, DWORD apply)
{
    // The modes are numbered from 0 up to DS3DMODE_DISABLE, so one upper bound on the unsigned
    // value is enough.
    if (mode > DS3DMODE_DISABLE)
        return DSERR_INVALIDPARAM;
    return Set3D(*m_owner->m_mixer, m_owner->m_params, m_owner->m_pending, apply,
                 [&](Params3D& p) { p.mode = mode; });
}

HRESULT Buffer3D::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    if (!Finite(x) || !Finite(y) || !Finite(z))
        return DSERR_INVALIDPARAM;
    return Set3D(*m_owner->m_mixer, m_owner->m_params, m_owner->m_pending, apply,
                 [&](Params3D& p) { p.position = {x, y, z}; });
}

HRESULT Buffer3D::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    if (!Finite(x) || !Finite(y) || !Finite(z))
        return DSERR_INVALIDPARAM;
    return Set3D(*m_owner->m_mixer, m_owner->m_params, m_owner->m_pending, apply,
                 [&](Params3D& p) { p.velocity = {x, y, z}; });
}

// ---------------------------------------------------------------------------
// Listener

HRESULT Listener::QueryInterface(REFIID iid, void** object) { return m_owner->QueryInterface(iid, object); }
// Counted on the primary buffer that owns the listener, as for the 3D interface.
unsigned long Listener::AddRef() { return m_owner->AddRef(); }
unsigned long Listener::Release() { return m_owner->Release(); }

// The listener's values live in the mixer, not in the buffer, so every primary buffer on the same
// mixer reads and sets the same listener.
HRESULT Listener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top)
{
    if (!front || !top)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *front = m_owner->m_mixer->listener.front;
    *top = m_owner->m_mixer->listener.top;
    return DS_OK;
}

HRESULT Listener::GetPosition(D3DVECTOR* position)
{
    if (!position)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *position = m_owner->m_mixer->listener.position;
    return DS_OK;
}

HRESULT Listener::GetVelocity(D3DVECTOR* velocity)
{
    if (!velocity)
        return DSERR_INVALIDPARAM;
    Guard guard(m_owner->m_mixer->Lock());
    *velocity = m_owner->m_mixer->listener.velocity;
    return DS_OK;
}

HRESULT Listener::SetOrientation(D3DVALUE xFront, D3DVALUE yFront, D3DVALUE zFront, D3DVALUE xTop, D3DVALUE yTop,
                                 D3DVALUE zTop, DWORD apply)
{
    // All six numbers are checked before any is stored. Length and angle are not checked, so the
    // vectors are kept just as given.
    for (float v : {xFront, yFront, zFront, xTop, yTop, zTop})
        if (!Finite(v))
            return DSERR_INVALIDPARAM;
    Mixer& mixer = *m_owner->m_mixer;
    // Both vectors change in one call under one lock, so GetOrientation cannot return a new front
    // with an old top.
    return Set3D(mixer, mixer.listener, mixer.listenerPending, apply, [&](ListenerParams& p) {
        p.front = {xFront, yFront, zFront};
        p.top = {xTop, yTop, zTop};
    });
}

HRESULT Listener::SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    if (!Finite(x) || !Finite(y) || !Finite(z))
        return DSERR_INVALIDPARAM;
    Mixer& mixer = *m_owner->m_mixer;
    return Set3D(mixer, mixer.listener, mixer.listenerPending, apply,
                 [&](ListenerParams& p) { p.position = {x, y, z}; });
}

HRESULT Listener::SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply)
{
    if (!Finite(x) || !Finite(y) || !Finite(z))
        return DSERR_INVALIDPARAM;
    Mixer& mixer = *m_owner->m_mixer;
    return Set3D(mixer, mixer.listener, mixer.listenerPending, apply,
                 [&](ListenerParams& p) { p.velocity = {x, y, z}; });
}

HRESULT Listener::CommitDeferredSettings()
{
    // Held over the whole commit, so no getter or setter of a buffer or the listener can run in
    // the middle of it.
    Guard guard(m_owner->m_mixer->Lock());
    m_owner->m_mixer->CommitDeferred();
    return DS_OK;
}

} // namespace platform::dsound
