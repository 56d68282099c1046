#pragma once
// The particle library: our own emitter simulation behind the flat "Magic_"
// interface, over particle files in our own format (platform/magic/ptc.h,
// docs/particle-files.md). The wrapper classes the program works with
// (MP_Manager, MP_Emitter, MP_Atlas, MP_Device, MP_PTC, MP_Copy,
// MP_Platform) are in platform/magic/mp.h and call these functions.
//
// Space: x to the right, y DOWN the screen (a caller with y up sends (x, -y)).
// Angles are degrees counter-clockwise as seen on screen, so a direction a
// points along (cos a, -sin a). Times are milliseconds.
//
// Emitters are known by handles (HM_EMITTER, from 1 up, never reused while
// the library runs); a handle that names no emitter makes every call a
// refusal (MAGIC_ERROR, or a neutral value) and never a crash. Files opened
// from memory are known by HM_FILE handles the same way.
//
// Randomness: the library has its own generator (the classic linear
// congruential step s = s * 214013 + 2531011, values (s >> 16) & 0x7FFF),
// seeded with Magic_SetRandomSeed (1 until then). Every emitter, when it is
// made, draws the seed of a generator of its own from it; its births draw
// only from its own. So the same file, seed and calls give the same quads.
//
// Caps that keep every call bounded: an emitter holds at most its file's
// particle limit (births beyond it are dropped); one Magic_Update advances
// at most kMagicMaxUpdateMs (a longer step is cut to it); at most
// kMagicMaxEmitters emitters exist at a time (loads and duplicates beyond
// that are refused).
//
// Main thread only: nothing here takes a lock.
#include <cstddef>
#include <cstdint>
#include <string>

typedef int HM_EMITTER; // 0: none
typedef int HM_FILE;    // 0: none
typedef int HM_STREAM;  // 0: none

enum : int {
    MAGIC_ERROR = -1,
    MAGIC_SUCCESS = 0,
};

// Emitter states. A run plays (UPDATE) while it emits; when it ends without
// looping, or when INTERRUPT is set, it stops emitting and plays on until
// its last particle has died, then it is STOP. Setting STOP ends the run
// and removes every particle at once.
enum : int {
    MAGIC_STATE_STOP = 0,
    MAGIC_STATE_UPDATE = 1,
    MAGIC_STATE_INTERRUPT = 2,
};

// Kinds of atlas change.
enum : int {
    MAGIC_CHANGE_ATLAS_LOAD = 0,  // draw the picture into the rectangle
    MAGIC_CHANGE_ATLAS_CLEAN = 1, // the rectangle is free again
};

constexpr double kMagicMaxUpdateMs = 1000.0;
constexpr int kMagicMaxEmitters = 65536;

struct MAGIC_POSITION {
    float x = 0.0f;
    float y = 0.0f;
};

// One change of an atlas: a picture to draw into a rectangle of atlas
// `index`, or a rectangle freed. The rectangle is in atlas pixels of the
// atlas's drawing space: x from the left edge, y from the BOTTOM edge (the
// space of an orthographic projection 0..width, 0..height). `data` and
// `length` are the picture's PNG bytes, valid until the change has been
// applied; with no data the picture is the atlas's own file.
struct MAGIC_CHANGE_ATLAS {
    int type = MAGIC_CHANGE_ATLAS_LOAD;
    int index = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    const char* file = nullptr;
    const void* data = nullptr;
    int length = 0;
};

// A picture's place in its atlas as texture coordinates in the atlas's
// drawing space: u from the left edge, v from the BOTTOM edge; `top` is the
// v of the picture's top edge (the larger one), `bottom` of its bottom edge.
struct MAGIC_TEXTURE_RECT {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

struct MAGIC_VERTEX {
    float x, y, u, v;
};

// One particle as a quad: corners top-left, top-right, bottom-right,
// bottom-left as seen on screen, then the colour packed as 0xAARRGGBB.
struct MAGIC_PARTICLE_VERTEXES {
    MAGIC_VERTEX vertex[4];
    std::uint32_t color;
};
static_assert(sizeof(MAGIC_PARTICLE_VERTEXES) == 68, "a particle quad is 68 bytes");

// ---- The library as a whole ----
void Magic_SetRandomSeed(unsigned seed);
// Atlas packing (used by MP_Manager): clever mode packs the pictures of
// every file together into atlases of the manager's size; off, every
// picture gets an atlas of its own size.
void Magic_SetCleverModeForAtlas(bool clever);
bool Magic_IsCleverModeForAtlas();
// The scale pictures are first placed at (0 < scale <= 1; others refused).
int Magic_SetStartingScaleForAtlas(float scale);
float Magic_GetStartingScaleForAtlas();
// Forgets every emitter and every open file (stream handles stay valid).
void Magic_DestroyAll();
// Why the last refused call of the library was refused; empty at first.
const char* Magic_GetLastError();

// ---- Files ----
// Reads a particle file held in memory (the bytes are copied): a handle, or
// 0 when the file is refused (see Magic_GetLastError).
HM_FILE Magic_OpenFileInMemory(const void* data, std::size_t length);
int Magic_CloseFile(HM_FILE file);
int Magic_GetEmitterCountInFile(HM_FILE file);
// The name of emitter i of the file; null for a bad handle or index.
const char* Magic_GetEmitterNameInFile(HM_FILE file, int index);
// A new emitter (stopped) made from emitter i of the file, or 0.
HM_EMITTER Magic_LoadEmitter(HM_FILE file, int index);

// Streams: the library's own file reading. A stream holds the file's bytes
// (at most the particle-file cap; a larger or unreadable file gives 0).
HM_STREAM Magic_StreamOpenFile(const char* path);
HM_STREAM Magic_StreamOpenMemory(const void* data, std::size_t length);
int Magic_StreamClose(HM_STREAM stream);
// Reads the stream as a particle file: as Magic_OpenFileInMemory.
HM_FILE Magic_OpenStream(HM_STREAM stream);

// ---- Emitters ----
bool Magic_IsEmitter(HM_EMITTER emitter);
// A new emitter, stopped, of the same definition and settings (position,
// direction, scale, modes), without particles. With share, both use one
// read-only definition; without, the new one gets a copy of its own.
HM_EMITTER Magic_DuplicateEmitter(HM_EMITTER emitter, bool share);
int Magic_UnloadEmitter(HM_EMITTER emitter);
// Ascending handle order; 0 after the last.
HM_EMITTER Magic_GetFirstEmitter();
HM_EMITTER Magic_GetNextEmitter(HM_EMITTER emitter);
// The emitter's name; empty for a bad handle.
const char* Magic_GetEmitterName(HM_EMITTER emitter);
// The index of the emitter's picture in its file, and an identity of the
// picture's bytes shared by every emitter of that file (null for a bad handle).
int Magic_GetEmitterPicture(HM_EMITTER emitter, const void** identity);
// The picture's bytes and size, by identity.
bool Magic_GetPictureData(const void* identity, const void** data, int* length, int* width, int* height);
bool Magic_IsSharingDefinition(HM_EMITTER a, HM_EMITTER b);

int Magic_GetState(HM_EMITTER emitter);
// UPDATE on a stopped emitter starts a new run (time 0, no particles);
// UPDATE on a playing one changes nothing; INTERRUPT on a playing one ends
// its emission; STOP ends everything at once.
int Magic_SetState(HM_EMITTER emitter, int state);
// Advances a playing emitter by milliseconds (negative and not-a-number
// times do nothing; more than kMagicMaxUpdateMs is cut to it).
int Magic_Update(HM_EMITTER emitter, double milliseconds);

int Magic_SetLoopMode(HM_EMITTER emitter, int loop);
int Magic_GetLoopMode(HM_EMITTER emitter);
// Interpolation on: births within one update are spread over the way the
// emitter moved since the last update; off: all of them start where it is.
int Magic_SetInterpolationMode(HM_EMITTER emitter, bool on);
bool Magic_GetInterpolationMode(HM_EMITTER emitter);
// Position mode on: moving the emitter moves its living particles too.
int Magic_SetEmitterPositionMode(HM_EMITTER emitter, bool on);
bool Magic_GetEmitterPositionMode(HM_EMITTER emitter);
int Magic_SetEmitterPosition(HM_EMITTER emitter, const MAGIC_POSITION* position);
int Magic_GetEmitterPosition(HM_EMITTER emitter, MAGIC_POSITION* position);
// The emitter's turn in degrees: turns the emission direction and shape.
int Magic_SetEmitterDirection(HM_EMITTER emitter, float degrees);
float Magic_GetEmitterDirection(HM_EMITTER emitter);
// Scales shape, speeds, accelerations and sizes of particles born from now on
// (0 .. 1000; other values are refused).
int Magic_SetScale(HM_EMITTER emitter, float scale);
float Magic_GetScale(HM_EMITTER emitter);
bool Magic_IsIntensive(HM_EMITTER emitter);
int Magic_GetParticlesCount(HM_EMITTER emitter);
// Writes up to capacity quads of the living particles, from particle `first`
// on, with the picture at `rect`; answers how many were written.
int Magic_GetParticleVertexes(HM_EMITTER emitter, const MAGIC_TEXTURE_RECT* rect, int first,
                              MAGIC_PARTICLE_VERTEXES* out, int capacity);

// ---- Text ----
// UTF-16 to UTF-8 and back; a broken sequence becomes U+FFFD.
std::string Magic_UTF16to8(const std::u16string& text);
std::u16string Magic_UTF8to16(const std::string& text);
