// The wrapper classes other than the manager: the default callbacks of
// MP_Platform, MP_Atlas and MP_Device, and MP_Emitter and MP_PTC over the
// flat interface.
#include <cmath>
#include <cstdio>

#include "platform/magic/mp.h"

// ---------------------------------------------------------------------------
// MP_Platform.

MP_Platform::~MP_Platform() = default;

unsigned long long MP_Platform::GetTick()
{
    return 0;
}

const char* MP_Platform::GetDataFolder()
{
    return "";
}

const char* MP_Platform::GetTextureFolder()
{
    return "";
}

// Null here, as for the cache and log folders, whereas the data and texture folders default to an
// empty string; code that asks for folders has to cope with both.
const char* MP_Platform::GetTemporaryFolder()
{
    return nullptr;
}

const char* MP_Platform::GetCacheFolder()
{
    return nullptr;
}

const char* MP_Platform::GetLogFolder()
{
    return nullptr;
}

std::string MP_Platform::UTF16to8(const std::u16string& text)
{
    return Magic_UTF16to8(text);
}

std::u16string MP_Platform::UTF8to16(const std::string& text)
{
    return Magic_UTF8to16(text);
}

// The stream is needed just for the opening and is closed whether or not that succeeded. The file
// handle goes to the caller to close, as MP_PTC::Close does; 0 means failure.
HM_FILE MP_Platform::OpenPTC(const char* path)
{
    const HM_STREAM stream = Magic_StreamOpenFile(path);
    if (!stream)
        return 0;
    const HM_FILE file = Magic_OpenStream(stream);
    Magic_StreamClose(stream);
    return file;
}

int MP_Platform::RemoveFile(const char* path)
{
    // Turns the result of std::remove round: -1 is success, and 0 is a failure or a null path.
    return path && std::remove(path) == 0 ? -1 : 0;
}

// ---------------------------------------------------------------------------
// MP_Atlas.

MP_Atlas::MP_Atlas(int width, int height, const char* file) : width_(width), height_(height), file_(file ? file : "") {}

MP_Atlas::~MP_Atlas() = default;

void MP_Atlas::Destroy() {}

void MP_Atlas::LoadTexture(const MAGIC_CHANGE_ATLAS*) {}

void MP_Atlas::CleanRectangle(const MAGIC_CHANGE_ATLAS*) {}

void MP_Atlas::BeginDrawingEmitter(MP_Emitter*) {}

void MP_Atlas::BeginDrawingParticles() {}

void MP_Atlas::EndDrawingParticles() {}

void MP_Atlas::EndDrawingEmitter(MP_Emitter*) {}

void MP_Atlas::Draw(const MAGIC_PARTICLE_VERTEXES*) {}

void MP_Atlas::SetIntense(bool) {}

// ---------------------------------------------------------------------------
// MP_Device.

MP_Device::MP_Device(int width, int height) : width_(width), height_(height)
{
    // The device constructed last becomes the manager's device.
    MP_Manager::GetInstance().device_ = this;
}

MP_Device::~MP_Device()
{
    MP_Manager& manager = MP_Manager::GetInstance();
    // Clears the entry only if it still names this device: when B was constructed after A,
    // destroying A leaves B in place.
    if (manager.device_ == this)
        manager.device_ = nullptr;
}

bool MP_Device::Create()
{
    return true;
}

void MP_Device::Destroy()
{
    MP_Manager& manager = MP_Manager::GetInstance();
    // Tells each atlas to let go of what it holds; the atlas objects themselves are not deleted
    // here. Empty slots are passed over.
    for (int i = 0; i < manager.GetAtlasCount(); ++i)
        if (MP_Atlas* atlas = manager.GetAtlas(i))
            atlas->Destroy();
}

bool MP_Device::Beginning()
{
    // True is returned only after a loss was handled. The order matters: the atlases are released
    // first, then the device is created, and only then are the atlases made again on it.
    if (!IsLost())
        return false;
    Destroy();
    Create();
    MP_Manager::GetInstance().RecreateAtlases();
    return true;
}

void MP_Device::BeginScene() {}

bool MP_Device::IsLost()
{
    return false;
}

void MP_Device::EndScene() {}

MP_Atlas* MP_Device::NewAtlas(int width, int height, const char* file)
{
    return new MP_Atlas(width, height, file);
}

// ---------------------------------------------------------------------------
// MP_Emitter.

MP_Emitter::MP_Emitter(MP_Manager* manager, HM_EMITTER id, std::shared_ptr<MP_Copy> copy, bool isTemplate)
    : manager_(manager), id_(id), copy_(std::move(copy)), template_(isTemplate)
{}

MP_Emitter::~MP_Emitter() = default;

const char* MP_Emitter::GetEmitterName() const
{
    return Magic_GetEmitterName(id_);
}

int MP_Emitter::GetState() const
{
    return Magic_GetState(id_);
}

void MP_Emitter::SetState(int state)
{
    // The old state must be asked for before the new one is set. Setting the update state on an
    // emitter already in it keeps the time gathered so far.
    if (state == MAGIC_STATE_UPDATE && GetState() != MAGIC_STATE_UPDATE)
        clock_ = 0.0; // a new run starts on a clean quantum
    Magic_SetState(id_, state);
}

void MP_Emitter::Update(double milliseconds)
{
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(milliseconds > 0.0))
        return;
    const int step = manager_->GetFrameStep();
    // Without a frame step the time is passed on as it comes and clock_ is not used.
    if (step <= 0) {
        Magic_Update(id_, milliseconds);
        return;
    }
    // Gathers time and passes on whole steps only, in a single call. With a step of 16, a first
    // update of 10 does nothing; a second makes 20, advances by 16 and keeps 4. A further 50 makes
    // 54, advances by 48 and keeps 6.
    clock_ += milliseconds;
    const double steps = std::floor(clock_ / step);
    if (steps < 1.0)
        return;
    const double advance = steps * step;
    clock_ = std::fmod(clock_, static_cast<double>(step));
    Magic_Update(id_, advance);
}

void MP_Emitter::SetPosition(const MP_POSITION& position)
{
    const MAGIC_POSITION flat{position.x, position.y};
    Magic_SetEmitterPosition(id_, &flat);
    // The flat interface carries x and y alone, so the depth lives in this object and GetPosition
    // adds it back. A z that is not finite leaves the earlier depth standing.
    if (std::isfinite(position.z))
        z_ = position.z;
}

MP_POSITION MP_Emitter::GetPosition() const
{
    MAGIC_POSITION flat;
    Magic_GetEmitterPosition(id_, &flat);
    return MP_POSITION{flat.x, flat.y, z_};
}

void MP_Emitter::SetDirection(float degrees)
{
    Magic_SetEmitterDirection(id_, degrees);
}

float MP_Emitter::GetDirection() const
{
    return Magic_GetEmitterDirection(id_);
}

void MP_Emitter::SetScale(float scale)
{
    Magic_SetScale(id_, scale);
}

float MP_Emitter::GetScale() const
{
    return Magic_GetScale(id_);
}

bool MP_Emitter::IsIntense() const
{
    return Magic_IsIntensive(id_);
}

int MP_Emitter::GetParticleCount() const
{
    return Magic_GetParticlesCount(id_);
}

void MP_Emitter::Render()
{
    int index = -1;
    MAGIC_TEXTURE_RECT rect;
    // Both early returns come before the first Begin call, so an atlas never sees a Begin without
    // its End.
    if (!copy_ || !manager_->GetPicturePlace(*copy_, index, rect))
        return;
    MP_Atlas* atlas = manager_->GetAtlas(index);
    if (!atlas || Magic_GetParticlesCount(id_) == 0)
        return;
    atlas->BeginDrawingEmitter(this);
    atlas->SetIntense(IsIntense());
    atlas->BeginDrawingParticles();
    // Quads are made a handful at a time on the stack: nothing is allocated.
    constexpr int kChunk = 64;
    MAGIC_PARTICLE_VERTEXES chunk[kChunk];
    int first = 0;
    // Asks for quads from first onward until none are made. If each call fills the chunk as far as
    // it can, 150 particles come as 64, 64 and 22, and a fourth call returns 0 and ends the loop.
    while (const int made = Magic_GetParticleVertexes(id_, &rect, first, chunk, kChunk)) {
        for (int i = 0; i < made; ++i)
            atlas->Draw(&chunk[i]);
        first += made;
    }
    atlas->EndDrawingParticles();
    atlas->EndDrawingEmitter(this);
}

// ---------------------------------------------------------------------------
// MP_PTC.

MP_PTC::~MP_PTC()
{
    Close();
}

bool MP_PTC::OpenMemory(const void* data, std::size_t length)
{
    // The previous file is closed before the new one is tried, so a failed opening leaves no file
    // open, and the error text belongs to this attempt.
    Close();
    file_ = Magic_OpenFileInMemory(data, length);
    if (!file_)
        error_ = Magic_GetLastError();
    return file_ != 0;
}

bool MP_PTC::OpenFile(const char* path, MP_Platform* platform)
{
    Close();
    if (platform) {
        // The handle becomes this object's own and Close passes it to Magic_CloseFile, so an
        // OpenPTC override must return one that may be closed that way.
        file_ = platform->OpenPTC(path);
    } else if (const HM_STREAM stream = Magic_StreamOpenFile(path)) {
        file_ = Magic_OpenStream(stream);
        Magic_StreamClose(stream);
    }
    if (!file_)
        error_ = Magic_GetLastError();
    return file_ != 0;
}

void MP_PTC::Close()
{
    if (file_)
        Magic_CloseFile(file_);
    // Zeroing the handle makes a repeated Close do nothing to the file, which the destructor
    // relies on after an explicit Close.
    file_ = 0;
    error_.clear();
}

int MP_PTC::GetEmitterCount() const
{
    return Magic_GetEmitterCountInFile(file_);
}

const char* MP_PTC::GetEmitterName(int index) const
{
    return Magic_GetEmitterNameInFile(file_, index);
}
