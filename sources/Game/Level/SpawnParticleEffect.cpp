// The game's one-shot particle effects.
#include "sources/Game/Level/SpawnParticleEffect.h"

#include "sources/Game/Level/LevelContext.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/filesystem/string.h"
#include "vexo/mp/node/emitter.h"

namespace {
// The screen height the effects were made for.
constexpr float kEffectScreenHeight = 768.0f;
} // namespace

// Without scaleToScreen, both compensateZoom and scale are ignored and the emitter keeps the Scale
// it has after loading.
mp::node::Emitter* SpawnParticleEffect(const std::string& name, bool scaleToScreen, bool compensateZoom,
                                       vexo::lib3d::node::Node* parent, float scale)
{
    auto* emitter = new mp::node::Emitter(vexo::Atom(), parent);
    emitter->load(vexo::filesystem::String("data/game/fx.ptc"), name, true);
    // The node deletes itself, so the returned pointer must not be used after the effect has
    // ended.
    emitter->set_delete_on_finish(true);
    if (scaleToScreen) {
        // A camera height of 1152 gives 1.5; a field zoom of 2 then brings that down to 0.75.
        float s = SizeManager::Instance().cameraHeight / kEffectScreenHeight;
        if (compensateZoom) {
            if (const LevelContext* level = LevelContext::Get()) {
                const float zoom = level->GetFieldZoom();
                // This test also keeps a zero zoom out of the division.
                if (zoom > 0.0f)
                    s /= zoom;
            }
        }
        const vexo::math::Vector2<float> value(s * scale, s * scale);
        const vexo::math::Vector2<float>& current = emitter->Scale.Get();
        if (current.x != value.x || current.y != value.y)
            emitter->Scale = value;
    }
    return emitter;
}
