// Arbitrary bytes as a particle file through the particle library's manager,
// then, for what it accepts: the atlas changes applied to a recording
// device's atlases, and a duplicate of each emitter (the first eight) started,
// moved, turned, scaled, updated by short, long and absurd times and drawn
// into its atlas. A refusal is an answer; nothing may crash, hang or read out
// of bounds, and every change and quad the library hands out must be sound
// (a rectangle inside its atlas with picture bytes, finite vertices).
//
// Seed corpus (fuzz/corpus/ptc/): the game's fx.ptc and ptc2pam's fixture as
// the build makes them (build/content/data/game/fx.ptc,
// build/tests/ptc2pam_fixture.ptc), that fixture cut short, and with its
// major version raised.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/magic/mp.h"

namespace {

class RecordingAtlas : public MP_Atlas {
public:
    using MP_Atlas::MP_Atlas;
    void LoadTexture(const MAGIC_CHANGE_ATLAS* c) override
    {
        if (!c || c->x < 0 || c->y < 0 || c->width <= 0 || c->height <= 0 || c->x + c->width > GetWidth() ||
            c->y + c->height > GetHeight() || !c->data || c->length <= 0)
            __builtin_trap();
    }
    void Draw(const MAGIC_PARTICLE_VERTEXES* quad) override
    {
        for (const MAGIC_VERTEX& v : quad->vertex)
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !(v.u >= 0 && v.u <= 1) || !(v.v >= 0 && v.v <= 1))
                __builtin_trap();
    }
};

class RecordingDevice : public MP_Device {
public:
    RecordingDevice() : MP_Device(960, 640) {}
    MP_Atlas* NewAtlas(int width, int height, const char* file) override
    {
        return new RecordingAtlas(width, height, file);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingDevice device;
    MP_Manager& manager = MP_Manager::GetInstance();
    manager.Initialization(nullptr, 1, 0, 2, 1024, 1024, 1, 1.0f, 0.1f, true);
    Magic_SetRandomSeed(static_cast<unsigned>(size));
    if (manager.LoadAllEmittersFromFileInMemory(data, size) > 0) {
        manager.ApplyAtlasChanges();
        std::vector<HM_EMITTER> templates;
        for (HM_EMITTER id = manager.GetFirstEmitter(); id && templates.size() < 8; id = manager.GetNextEmitter(id))
            templates.push_back(id);
        for (HM_EMITTER id : templates) {
            MP_Emitter* e = manager.GetEmitter(manager.DuplicateEmitter(id));
            if (!e)
                __builtin_trap();
            Magic_SetLoopMode(e->GetEmitter(), 1);
            Magic_SetInterpolationMode(e->GetEmitter(), true);
            e->SetState(MAGIC_STATE_UPDATE);
            e->SetScale(1.5f);
            e->SetDirection(30.0f);
            for (double step : {16.0, 100.0, 1e9, 16.0}) {
                e->SetPosition(MP_POSITION{static_cast<float>(step), 10.0f, 1.0f});
                e->Update(step);
                e->Render();
            }
            Magic_SetEmitterPositionMode(e->GetEmitter(), true);
            e->SetPosition(MP_POSITION{-50.0f, -50.0f, 0.0f});
            e->SetState(MAGIC_STATE_INTERRUPT);
            e->Update(2000);
            e->Render();
        }
        manager.RecreateAtlases();
        manager.ApplyAtlasChanges();
    }
    manager.Destroy();
    return 0;
}
