#pragma once
// The particle library's wrapper classes, the program's way in:
//
//   MP_Manager   the one manager: settings, particle files, emitters by
//                handle and by name, duplicates, atlases and their changes;
//   MP_Emitter   one emitter: state, updates, placement, drawing;
//   MP_Copy      the read-only part of an emitter that its duplicates share;
//   MP_PTC       one particle file read from memory or from a path;
//   MP_Device    the program's drawing device: it makes the atlases;
//   MP_Atlas     one atlas: pictures are drawn into it and particles drawn
//                from it, through callbacks the program implements;
//   MP_Platform  time, folders, text conversion and files for the library.
//
// The program derives MP_Device, MP_Atlas and MP_Platform; their virtual
// operations are callback slots, called by the library in the order given
// at each class. Default bodies do nothing (or the library's own work where
// a slot says so).
//
// Atlases (see docs/particle-files.md): with clever mode on (the default of
// MP_Manager::Initialization), the pictures of every loaded file are packed
// into atlases of the manager's atlas size, each picture at the starting
// scale, shrunk by the scale step (down to the step itself) while it is
// larger than an atlas; a picture that fits nowhere even then is not placed,
// and its emitters draw nothing. At most kMaxAtlases atlases are made.
// Loading a file queues one change per new picture; ApplyAtlasChanges hands
// them to the atlases.
//
// Main thread only.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/magic/magic.h"

class MP_Atlas;
class MP_Copy;
class MP_Device;
class MP_Emitter;
class MP_Manager;
class MP_Platform;

// A position with the depth the wrapper keeps for the program (the library
// itself is flat).
struct MP_POSITION {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class MP_Platform {
public:
    MP_Platform() = default;
    MP_Platform(const MP_Platform&) = delete;
    MP_Platform& operator=(const MP_Platform&) = delete;
    // Slot 1.
    virtual ~MP_Platform();
    // Slot 2: a tick counter; not used by the simulation, which runs on the
    // times given to its updates. 0 here.
    virtual unsigned long long GetTick();
    // Slot 3: the folder particle files are named from; "" here.
    virtual const char* GetDataFolder();
    // Slot 4: the folder of atlas picture files ("" here); the library makes
    // no atlas from a file of its own.
    virtual const char* GetTextureFolder();
    // Slots 5 to 7: folders the library does not use; none (null) here.
    virtual const char* GetTemporaryFolder();
    virtual const char* GetCacheFolder();
    virtual const char* GetLogFolder();
    // Slot 8: Magic_UTF16to8 here.
    virtual std::string UTF16to8(const std::u16string& text);
    // Slot 9: Magic_UTF8to16 here.
    virtual std::u16string UTF8to16(const std::string& text);
    // Slot 10: a particle file by path: the library's own file stream here
    // (Magic_StreamOpenFile, Magic_OpenStream); 0 when it does not open.
    virtual HM_FILE OpenPTC(const char* path);
    // Slot 11: deletes a file; -1 when it was deleted, 0 otherwise. The
    // library itself never asks for a deletion. std::remove here.
    virtual int RemoveFile(const char* path);
};

class MP_Atlas {
public:
    // An atlas of that size; a file name (may be null) names a picture file
    // that is the whole atlas.
    MP_Atlas(int width, int height, const char* file);
    MP_Atlas(const MP_Atlas&) = delete;
    MP_Atlas& operator=(const MP_Atlas&) = delete;
    // Slot 1.
    virtual ~MP_Atlas();
    // Slot 2: told by MP_Device::Destroy that the device goes.
    virtual void Destroy();
    // Slot 3: draws a change's picture into its rectangle.
    virtual void LoadTexture(const MAGIC_CHANGE_ATLAS* change);
    // Slot 4: a rectangle is free again.
    virtual void CleanRectangle(const MAGIC_CHANGE_ATLAS* change);
    // Slot 5: an emitter of this atlas starts drawing.
    virtual void BeginDrawingEmitter(MP_Emitter* emitter);
    // Slots 6 to 8: around the particles of an emitter, and its end.
    virtual void BeginDrawingParticles();
    virtual void EndDrawingParticles();
    virtual void EndDrawingEmitter(MP_Emitter* emitter);
    // Slot 9: one particle's quad.
    virtual void Draw(const MAGIC_PARTICLE_VERTEXES* quad);
    // Slot 10: additive (true) or ordinary blending for the quads that follow.
    virtual void SetIntense(bool intense);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // The picture file's name, empty for an atlas filled by changes.
    const std::string& GetFile() const { return file_; }

private:
    int width_;
    int height_;
    std::string file_;
};

class MP_Device {
public:
    // The design size of the program's screen. On construction the device
    // becomes the one the manager makes its atlases through (replacing an
    // earlier one); on destruction it stops being it.
    MP_Device(int width, int height);
    MP_Device(const MP_Device&) = delete;
    MP_Device& operator=(const MP_Device&) = delete;
    // Slot 1.
    virtual ~MP_Device();
    // Slot 2: makes the device; true here.
    virtual bool Create();
    // Slot 3, the library's own pass: tells every atlas of the manager (its
    // Destroy slot) that the device goes.
    virtual void Destroy();
    // Slot 4, the library's own per-frame check: when IsLost answers true,
    // Destroy, Create and the manager's RecreateAtlases; answers whether it did.
    virtual bool Beginning();
    // Slot 5: a frame begins; nothing here.
    virtual void BeginScene();
    // Slot 6: whether the device was lost; false here.
    virtual bool IsLost();
    // Slot 7: a frame ends; nothing here.
    virtual void EndScene();
    // Slot 8: a new atlas (owned by the manager); a plain MP_Atlas here.
    virtual MP_Atlas* NewAtlas(int width, int height, const char* file);

    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

private:
    int width_;
    int height_;
};

// The read-only part of an emitter: its definition in the library and its
// picture's place among the atlases. With the manager's copy option on, a
// duplicate shares its template's copy (and definition); off, it gets a copy
// of its own.
class MP_Copy {
public:
    // The emitter the copy was made for.
    HM_EMITTER GetSource() const { return source_; }
    // The picture's index in the manager's picture table.
    int GetPicture() const { return picture_; }

private:
    friend class MP_Manager;
    HM_EMITTER source_ = 0;
    int picture_ = -1;
};

class MP_Emitter {
public:
    MP_Emitter(const MP_Emitter&) = delete;
    MP_Emitter& operator=(const MP_Emitter&) = delete;
    ~MP_Emitter();

    HM_EMITTER GetEmitter() const { return id_; }
    const char* GetEmitterName() const;
    // Whether it was loaded from a file (a template) rather than duplicated.
    bool IsTemplate() const { return template_; }
    const std::shared_ptr<MP_Copy>& GetCopy() const { return copy_; }

    int GetState() const;
    void SetState(int state);
    // Adds the time to the emitter's clock and advances it by the whole
    // frame steps gathered (the manager's frame step, in milliseconds; the
    // rest waits for the next update).
    void Update(double milliseconds);
    // Magic_SetEmitterPosition with (x, y); z is kept here.
    void SetPosition(const MP_POSITION& position);
    MP_POSITION GetPosition() const;
    void SetDirection(float degrees);
    float GetDirection() const;
    void SetScale(float scale);
    float GetScale() const;
    bool IsIntense() const;
    int GetParticleCount() const;
    // Draws the living particles through the atlas that holds the picture:
    // BeginDrawingEmitter, SetIntense, BeginDrawingParticles, one Draw per
    // particle, EndDrawingParticles, EndDrawingEmitter. Nothing when the
    // picture has no atlas (yet) or nothing lives.
    void Render();

private:
    friend class MP_Manager;
    MP_Emitter(MP_Manager* manager, HM_EMITTER id, std::shared_ptr<MP_Copy> copy, bool isTemplate);

    MP_Manager* manager_;
    HM_EMITTER id_;
    std::shared_ptr<MP_Copy> copy_;
    bool template_;
    float z_ = 0.0f;
    double clock_ = 0.0; // time given and not yet advanced
};

class MP_PTC {
public:
    MP_PTC() = default;
    MP_PTC(const MP_PTC&) = delete;
    MP_PTC& operator=(const MP_PTC&) = delete;
    ~MP_PTC();

    // Reads a file held in memory (copied); false with the reason in GetError.
    bool OpenMemory(const void* data, std::size_t length);
    // Reads a file by path through the platform's OpenPTC (the library's own
    // file stream without a platform).
    bool OpenFile(const char* path, MP_Platform* platform);
    void Close();

    HM_FILE GetFile() const { return file_; }
    int GetEmitterCount() const;
    const char* GetEmitterName(int index) const;
    const std::string& GetError() const { return error_; }

private:
    HM_FILE file_ = 0;
    std::string error_;
};

class MP_Manager {
public:
    // At most this many atlases are made.
    static constexpr int kMaxAtlases = 16;

    // The one manager, made on first use; it lives for the whole process.
    static MP_Manager& GetInstance();
    MP_Manager(const MP_Manager&) = delete;
    MP_Manager& operator=(const MP_Manager&) = delete;

    // Stores the settings, after switching clever atlas mode on
    // (Magic_SetCleverModeForAtlas) and giving the starting scale to
    // Magic_SetStartingScaleForAtlas:
    //   interpolation   1: every emitter loaded afterwards interpolates its
    //                   births along its movement; 0: it does not;
    //   loop            0 or 1: given to every loaded emitter
    //                   (Magic_SetLoopMode); 2: as in the file;
    //   positionMode    0 or 1: given to every loaded emitter
    //                   (Magic_SetEmitterPositionMode); 2: as in the file;
    //   atlasWidth, atlasHeight   the size of packed atlases (1..4096);
    //   frameStep       the update quantum in milliseconds (0: none);
    //   startingScale, scaleStep  picture scales while packing (0 < x <= 1);
    //   copyMode        duplicates share their template's MP_Copy.
    // Out-of-range values are clamped into their ranges.
    void Initialization(MP_Platform* platform, int interpolation, int loop, int positionMode, int atlasWidth,
                        int atlasHeight, int frameStep, float startingScale, float scaleStep, bool copyMode);
    // Forgets everything: emitters, files, atlases (deleted), pictures,
    // pending changes; the settings go back to their defaults and the
    // platform to none. The device stays.
    void Destroy();

    MP_Platform* GetPlatform() const { return platform_; }
    MP_Device* GetDevice() const { return device_; }
    int GetFrameStep() const { return frame_step_; }
    bool GetCopyMode() const { return copy_mode_; }

    // ---- Files ----
    // Loads every emitter of the file as a template (stopped), with the
    // settings above; the file stays open. Answers how many were loaded, or
    // -1 (nothing loaded) when the file is refused; see GetLastError.
    int LoadAllEmittersFromFileInMemory(const void* data, std::size_t length);
    int LoadAllEmittersFromFile(const char* path);
    const std::string& GetLastError() const { return error_; }

    // ---- Emitters ----
    // In ascending handle order; 0 after the last.
    HM_EMITTER GetFirstEmitter() const;
    HM_EMITTER GetNextEmitter(HM_EMITTER emitter) const;
    int GetEmitterCount() const { return static_cast<int>(emitters_.size()); }
    // The emitter of the handle, or null.
    MP_Emitter* GetEmitter(HM_EMITTER emitter) const;
    // The first template (lowest handle) of that name, or null.
    MP_Emitter* GetEmitterByName(const char* name) const;
    // A new emitter (stopped) like the given one; 0 when refused.
    HM_EMITTER DuplicateEmitter(HM_EMITTER emitter);
    // Deletes the emitter and its wrapper; false for an unknown handle.
    bool DeleteEmitter(HM_EMITTER emitter);

    // ---- Atlases ----
    int GetAtlasCount() const { return static_cast<int>(atlases_.size()); }
    // Atlas i, or null (also while the device has made none for it).
    MP_Atlas* GetAtlas(int index) const;
    // Deletes every atlas, asks the device for new ones of the same sizes and
    // queues every placed picture again (the pending changes before are dropped).
    void RecreateAtlases();
    // Hands every pending change to its atlas (LoadTexture), in order.
    void ApplyAtlasChanges();
    int GetPendingChangeCount() const { return static_cast<int>(pending_.size()); }
    // The picture of an emitter: its atlas (-1: not placed) and texture rectangle.
    bool GetPicturePlace(const MP_Copy& copy, int& atlas, MAGIC_TEXTURE_RECT& rect) const;

private:
    friend class MP_Device;
    struct Picture;
    struct AtlasRecord;

    MP_Manager();
    ~MP_Manager();
    int LoadOpenFile(HM_FILE file);
    HM_EMITTER AdoptEmitter(HM_EMITTER emitter, bool isTemplate, const std::shared_ptr<MP_Copy>& shared);
    int PlacePicture(const void* identity);
    void QueueLoad(int picture);
    void ResetSettings();

    MP_Platform* platform_ = nullptr;
    MP_Device* device_ = nullptr;
    int interpolation_ = 0;
    int loop_ = 2;
    int position_mode_ = 2;
    int atlas_width_ = 1024;
    int atlas_height_ = 1024;
    int frame_step_ = 0;
    float scale_step_ = 0.1f;
    bool copy_mode_ = true;

    std::map<HM_EMITTER, std::unique_ptr<MP_Emitter>> emitters_;
    std::vector<HM_FILE> files_;
    std::vector<std::unique_ptr<Picture>> pictures_;
    std::vector<std::unique_ptr<AtlasRecord>> atlases_;
    std::vector<MAGIC_CHANGE_ATLAS> pending_;
    std::string error_;
};
