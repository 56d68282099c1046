// MP_Manager: settings, particle files, emitters with their wrappers, and
// the packing of pictures into atlases with the queue of atlas changes.
#include <algorithm>
#include <cmath>

#include "platform/magic/mp.h"
#include "platform/magic/ptc.h"

namespace {

// Pixels left free around every packed picture, so that filtering at a
// picture's edge never reads its neighbour.
constexpr int kPadding = 1;

} // namespace

// One entry for each distinct picture, found again by its identity. Entries are only appended
// until Destroy clears the table, because every MP_Copy refers to its picture by index. A picture
// that found no room keeps its entry with atlas -1, so later emitters with the same picture reuse
// that answer instead of trying to pack it again.
struct MP_Manager::Picture {
    const void* identity = nullptr;
    const void* data = nullptr;
    int length = 0;
    int width = 0;
    int height = 0;
    int atlas = -1; // not placed
    // The rectangle in the atlas's drawing space (y from the bottom edge).
    int x = 0, y = 0, w = 0, h = 0;
    MAGIC_TEXTURE_RECT rect;
};

// The sizes are kept beside the atlas object because that object can be null while there is no
// device. Packing goes on regardless, and RecreateAtlases builds the objects from these sizes.
struct MP_Manager::AtlasRecord {
    std::unique_ptr<MP_Atlas> atlas;
    int width = 0;
    int height = 0;
    // Shelf packing, rows from the top edge down.
    int shelf_top = 0;
    // Tallest picture on the current shelf, padding included; the next shelf starts this far below
    // shelf_top.
    int shelf_height = 0;
    // First free column on the current shelf.
    int cursor = 0;
    bool exclusive = false; // one picture (clever mode off)
};

MP_Manager& MP_Manager::GetInstance()
{
    static MP_Manager* manager = new MP_Manager; // lives for the whole process
    return *manager;
}

MP_Manager::MP_Manager() = default;

// Defined here, where Picture and AtlasRecord are complete types, since destroying the unique_ptr
// tables needs their definitions.
MP_Manager::~MP_Manager() = default;

void MP_Manager::ResetSettings()
{
    interpolation_ = 0;
    loop_ = 2;
    position_mode_ = 2;
    atlas_width_ = 1024;
    atlas_height_ = 1024;
    frame_step_ = 0;
    scale_step_ = 0.1f;
    copy_mode_ = true;
}

void MP_Manager::Initialization(MP_Platform* platform, int interpolation, int loop, int positionMode, int atlasWidth,
                                int atlasHeight, int frameStep, float startingScale, float scaleStep, bool copyMode)
{
    Magic_SetCleverModeForAtlas(true);
    // Written as a negated range test so that NaN fails it too. A bad scale becomes 1 instead of
    // the nearest bound: 0 and 1.5 both give 1.
    if (!(startingScale > 0.0f && startingScale <= 1.0f))
        startingScale = 1.0f;
    Magic_SetStartingScaleForAtlas(startingScale);
    platform_ = platform;
    interpolation_ = interpolation == 1 ? 1 : 0;
    // For this and the position mode, a value above 2 ends up as 2, "as in the file", while a
    // negative one becomes 0.
    loop_ = std::clamp(loop, 0, 2);
    position_mode_ = std::clamp(positionMode, 0, 2);
    atlas_width_ = std::clamp(atlasWidth, 1, 4096);
    atlas_height_ = std::clamp(atlasHeight, 1, 4096);
    frame_step_ = std::clamp(frameStep, 0, 1000);
    // Must stay positive: the shrinking loop in PlacePicture subtracts it until the picture fits,
    // and a step of 0 would never end.
    scale_step_ = scaleStep > 0.0f && scaleStep <= 1.0f ? scaleStep : 0.1f;
    copy_mode_ = copyMode;
}

void MP_Manager::Destroy()
{
    // Unloads directly instead of calling DeleteEmitter, whose erase would invalidate the iterator
    // this loop stands on.
    for (auto& [id, emitter] : emitters_)
        Magic_UnloadEmitter(id);
    emitters_.clear();
    for (HM_FILE file : files_)
        Magic_CloseFile(file);
    files_.clear();
    pending_.clear();
    atlases_.clear(); // deletes the atlases
    pictures_.clear();
    platform_ = nullptr;
    error_.clear();
    ResetSettings();
}

// ---------------------------------------------------------------------------
// Files.

int MP_Manager::LoadAllEmittersFromFileInMemory(const void* data, std::size_t length)
{
    return LoadOpenFile(Magic_OpenFileInMemory(data, length));
}

int MP_Manager::LoadAllEmittersFromFile(const char* path)
{
    HM_FILE file = 0;
    if (platform_) {
        file = platform_->OpenPTC(path);
    } else if (const HM_STREAM stream = Magic_StreamOpenFile(path)) {
        file = Magic_OpenStream(stream);
        Magic_StreamClose(stream);
    }
    return LoadOpenFile(file);
}

// Takes over the open file: it is closed on a refusal and kept in files_ on success. A handle of 0
// is accepted and turned into -1 with the library's reason, so both callers pass their result on
// unchecked.
int MP_Manager::LoadOpenFile(HM_FILE file)
{
    if (!file) {
        error_ = Magic_GetLastError();
        return -1;
    }
    const int count = Magic_GetEmitterCountInFile(file);
    // Checked before the first emitter is loaded, so this refusal has nothing to undo.
    if (emitters_.size() + static_cast<std::size_t>(count) > static_cast<std::size_t>(kMagicMaxEmitters)) {
        Magic_CloseFile(file);
        error_ = "more than " + std::to_string(kMagicMaxEmitters) + " emitters";
        return -1;
    }
    std::vector<HM_EMITTER> loaded;
    for (int i = 0; i < count; ++i) {
        const HM_EMITTER emitter = Magic_LoadEmitter(file, i);
        if (!emitter) {
            // Removes the emitters made so far, wrappers included, so that no part of a refused
            // file can be found by handle or name.
            for (HM_EMITTER made : loaded)
                DeleteEmitter(made);
            Magic_CloseFile(file);
            error_ = Magic_GetLastError();
            return -1;
        }
        Magic_SetInterpolationMode(emitter, interpolation_ == 1);
        if (loop_ != 2)
            Magic_SetLoopMode(emitter, loop_);
        if (position_mode_ != 2)
            Magic_SetEmitterPositionMode(emitter, position_mode_ == 1);
        const void* identity = nullptr;
        Magic_GetEmitterPicture(emitter, &identity);
        auto copy = std::make_shared<MP_Copy>();
        copy->source_ = emitter;
        // Emitters with the same picture get the same index here, though each template has its own
        // MP_Copy. A picture without room does not fail the load.
        copy->picture_ = PlacePicture(identity);
        AdoptEmitter(emitter, true, copy);
        loaded.push_back(emitter);
    }
    // The file stays open: its pictures' bytes back the queued changes, and
    // their addresses identify them in the picture table.
    files_.push_back(file);
    return count;
}

// ---------------------------------------------------------------------------
// Emitters.

HM_EMITTER MP_Manager::AdoptEmitter(HM_EMITTER emitter, bool isTemplate, const std::shared_ptr<MP_Copy>& copy)
{
    // Plain new because the wrapper's constructor is private and open to this class as a friend;
    // std::make_unique could not call it.
    emitters_[emitter].reset(new MP_Emitter(this, emitter, copy, isTemplate));
    return emitter;
}

HM_EMITTER MP_Manager::GetFirstEmitter() const
{
    return emitters_.empty() ? 0 : emitters_.begin()->first;
}

HM_EMITTER MP_Manager::GetNextEmitter(HM_EMITTER emitter) const
{
    // Searches for the next greater handle, so the given one need not exist any more. With handles
    // 1, 2 and 4 left, the successor of 3 is 4, and a caller may delete emitters while walking
    // them.
    const auto it = emitters_.upper_bound(emitter);
    return it == emitters_.end() ? 0 : it->first;
}

MP_Emitter* MP_Manager::GetEmitter(HM_EMITTER emitter) const
{
    const auto it = emitters_.find(emitter);
    return it == emitters_.end() ? nullptr : it->second.get();
}

MP_Emitter* MP_Manager::GetEmitterByName(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& [id, emitter] : emitters_)
        if (emitter->IsTemplate() && std::string(Magic_GetEmitterName(id)) == name)
            return emitter.get();
    return nullptr;
}

HM_EMITTER MP_Manager::DuplicateEmitter(HM_EMITTER emitter)
{
    const MP_Emitter* source = GetEmitter(emitter);
    if (!source) {
        error_ = "no such emitter";
        return 0;
    }
    const HM_EMITTER copy = Magic_DuplicateEmitter(emitter, copy_mode_);
    if (!copy) {
        error_ = Magic_GetLastError();
        return 0;
    }
    std::shared_ptr<MP_Copy> shared = source->GetCopy();
    // Without sharing, the duplicate becomes the source of its own MP_Copy but keeps the picture
    // index, so nothing is packed or queued again.
    if (!copy_mode_ || !shared) {
        auto own = std::make_shared<MP_Copy>();
        own->source_ = copy;
        own->picture_ = shared ? shared->picture_ : -1;
        shared = std::move(own);
    }
    AdoptEmitter(copy, false, shared);
    // The library's position is flat, so the depth has to be carried over here. The source pointer
    // is still good after the insertion, as std::map does not move its other elements.
    emitters_[copy]->z_ = source->z_;
    return copy;
}

bool MP_Manager::DeleteEmitter(HM_EMITTER emitter)
{
    // The erase doubles as the check for an unknown handle. Duplicates that share the MP_Copy keep
    // it alive, so its source may name an emitter already deleted; the picture keeps its place in
    // the atlas.
    if (!emitters_.erase(emitter))
        return false;
    Magic_UnloadEmitter(emitter);
    return true;
}

// ---------------------------------------------------------------------------
// Atlases.

MP_Atlas* MP_Manager::GetAtlas(int index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= atlases_.size())
        return nullptr;
    return atlases_[static_cast<std::size_t>(index)]->atlas.get();
}

// For an index outside the table both outputs are left untouched; for a picture without a place,
// atlas is set to -1 and the answer is also false.
bool MP_Manager::GetPicturePlace(const MP_Copy& copy, int& atlas, MAGIC_TEXTURE_RECT& rect) const
{
    if (copy.picture_ < 0 || static_cast<std::size_t>(copy.picture_) >= pictures_.size())
        return false;
    const Picture& picture = *pictures_[static_cast<std::size_t>(copy.picture_)];
    atlas = picture.atlas;
    rect = picture.rect;
    return atlas >= 0;
}

// Answers the picture's index in the table, packing it and queueing its load the first time it is
// seen. The answer is -1 only when the library gives no data for it; a picture without room still
// gets a valid index.
int MP_Manager::PlacePicture(const void* identity)
{
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i]->identity == identity)
            return static_cast<int>(i);
    auto picture = std::make_unique<Picture>();
    picture->identity = identity;
    if (!Magic_GetPictureData(identity, &picture->data, &picture->length, &picture->width, &picture->height))
        return -1;
    const bool clever = Magic_IsCleverModeForAtlas();
    const int room = clever ? kPadding * 2 : 0;
    // The picture's size at a scale, at least a pixel a side.
    auto side = [](int pixels, float scale) {
        // The small subtraction absorbs float error before rounding up: a product of 70.00001
        // gives 70 pixels, not 71.
        return std::max(1, static_cast<int>(std::ceil(static_cast<float>(pixels) * scale - 1e-4f)));
    };
    float scale = Magic_GetStartingScaleForAtlas();
    int w = side(picture->width, scale);
    int h = side(picture->height, scale);
    if (clever) {
        // With a 1024 atlas, scale 1 and step 0.1, a picture 1200 wide needs 1202, then 1082, then
        // 962 pixels, and stops at scale 0.8. The half-step tolerance lets the scale reach the
        // step itself despite rounding, but never 0.
        while ((w + room > atlas_width_ || h + room > atlas_height_) && scale - scale_step_ >= scale_step_ * 0.5f) {
            scale -= scale_step_;
            w = side(picture->width, scale);
            h = side(picture->height, scale);
        }
    }
    const bool fits = w + room <= atlas_width_ && h + room <= atlas_height_;

    int atlas = -1;
    int top = 0;
    int left = 0;
    if (fits && clever) {
        // The first atlas with room: the current shelf, else a new shelf below it.
        for (std::size_t a = 0; a < atlases_.size() && atlas < 0; ++a) {
            AtlasRecord& r = *atlases_[a];
            if (r.exclusive)
                continue;
            // The shelf may still grow taller, as nothing lies below it yet. In a 1024 atlas,
            // pictures of 500 x 300 and 500 x 400 share the first shelf: the cursor goes to 502,
            // then 1004, and the height to 402. One 100 wide then needs 1106, so it opens a shelf
            // at 402.
            if (r.cursor + w + room <= r.width && r.shelf_top + h + room <= r.height) {
                left = r.cursor;
                top = r.shelf_top;
                r.cursor += w + room;
                r.shelf_height = std::max(r.shelf_height, h + room);
                atlas = static_cast<int>(a);
            } else if (r.shelf_top + r.shelf_height + h + room <= r.height) {
                // Moves down by the old shelf's height before that height is overwritten. Space
                // left on the old shelf is not used again.
                r.shelf_top += r.shelf_height;
                r.shelf_height = h + room;
                left = 0;
                top = r.shelf_top;
                r.cursor = w + room;
                atlas = static_cast<int>(a);
            }
        }
    }
    if (fits && atlas < 0 && atlases_.size() < static_cast<std::size_t>(kMaxAtlases)) {
        auto r = std::make_unique<AtlasRecord>();
        r->exclusive = !clever;
        r->width = clever ? atlas_width_ : w;
        r->height = clever ? atlas_height_ : h;
        r->cursor = w + room;
        r->shelf_height = h + room;
        if (device_)
            r->atlas.reset(device_->NewAtlas(r->width, r->height, nullptr));
        atlases_.push_back(std::move(r));
        atlas = static_cast<int>(atlases_.size()) - 1;
    }
    if (atlas < 0) {
        error_ = "a picture of " + std::to_string(picture->width) + " x " + std::to_string(picture->height) +
                 " pixels has no room in the atlases";
    } else {
        const AtlasRecord& r = *atlases_[static_cast<std::size_t>(atlas)];
        const int margin = clever ? kPadding : 0;
        const int rowTop = top + margin; // from the top edge
        picture->atlas = atlas;
        picture->x = left + margin;
        // Turns the row counted from the top into one counted from the bottom. In an atlas 1024
        // high, a picture 480 high at the top has rowTop 1 and y 543; it covers rows 543 to 1022,
        // leaving row 1023 free.
        picture->y = r.height - (rowTop + h);
        picture->w = w;
        picture->h = h;
        const auto W = static_cast<float>(r.width);
        const auto H = static_cast<float>(r.height);
        // Texture coordinates in the drawing space too: v from the bottom
        // edge, the picture's top edge at its rectangle's top. They run
        // between the centres of the picture's outer texels, so filtering
        // never mixes in the free border around it.
        const auto left = static_cast<float>(picture->x);
        const auto bottom = static_cast<float>(picture->y);
        // For x 1 and w 960 in a 1024 atlas the range is 1.5 / 1024 to 960.5 / 1024. A picture one
        // pixel wide gets equal left and right.
        picture->rect.left = (left + 0.5f) / W;
        picture->rect.right = (left + static_cast<float>(w) - 0.5f) / W;
        picture->rect.top = (bottom + static_cast<float>(h) - 0.5f) / H;
        picture->rect.bottom = (bottom + 0.5f) / H;
    }
    // Has to come before QueueLoad, which reads the entry back from the table by index.
    pictures_.push_back(std::move(picture));
    const int index = static_cast<int>(pictures_.size()) - 1;
    if (atlas >= 0)
        QueueLoad(index);
    return index;
}

void MP_Manager::QueueLoad(int index)
{
    const Picture& picture = *pictures_[static_cast<std::size_t>(index)];
    MAGIC_CHANGE_ATLAS change;
    change.type = MAGIC_CHANGE_ATLAS_LOAD;
    change.index = picture.atlas;
    change.x = picture.x;
    change.y = picture.y;
    // The size is the scaled one while the data is the picture as the library gave it; nothing
    // here resizes it.
    change.width = picture.w;
    change.height = picture.h;
    change.data = picture.data;
    change.length = picture.length;
    pending_.push_back(change);
}

void MP_Manager::RecreateAtlases()
{
    // Every placed picture is queued again below, so older entries would only load it twice.
    pending_.clear();
    for (auto& record : atlases_)
        record->atlas.reset();
    for (auto& record : atlases_)
        if (device_)
            record->atlas.reset(device_->NewAtlas(record->width, record->height, nullptr));
    // Places are not computed anew, so texture rectangles already handed out stay correct.
    for (std::size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i]->atlas >= 0)
            QueueLoad(static_cast<int>(i));
}

void MP_Manager::ApplyAtlasChanges()
{
    // Taken out first: a callback may ask for changes of its own.
    std::vector<MAGIC_CHANGE_ATLAS> changes;
    // Changes queued during the callbacks wait in pending_ for the next call. Walking pending_
    // itself would break once it grew.
    changes.swap(pending_);
    for (const MAGIC_CHANGE_ATLAS& change : changes) {
        // Looked up for each change, since a callback that recreates the atlases would leave an
        // earlier pointer dangling.
        MP_Atlas* atlas = GetAtlas(change.index);
        if (!atlas)
            continue; // no atlas object (no device): RecreateAtlases queues the picture again
        if (change.type == MAGIC_CHANGE_ATLAS_LOAD)
            atlas->LoadTexture(&change);
        else
            atlas->CleanRectangle(&change);
    }
}
