#pragma once
// The particle library's drawing callbacks in engine form: the device that
// makes atlases, and atlases held in one engine render target per rendering
// hardware ("MPAtlasRenderTarget"). Particles are handed on to the particle
// system's current renderer (renderer.h).
//
// An atlas target is cleared once, before the first picture is drawn into
// it; every picture after that is drawn into its own rectangle only, so the
// pictures packed into one atlas all stay. A picture that cannot be loaded
// is logged and not drawn; an atlas with a picture file that cannot be
// loaded gets no target.
//
// A target made for a hardware added after the atlas was made (a device
// restored after a loss removes and adds its hardware) starts empty: the
// atlas then reports its content lost, and the particle system has every
// atlas made and filled again.
#include <memory>
#include <vector>

#include "platform/magic/mp.h"
#include "vexo/hardware_manager.h"

namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
class RenderModel2D;
class RenderTarget;
class TextureBase;
using Manager = HardwareManager<Hardware>;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::material {
class Material;
}

namespace mp {

class MP_Atlas_WRAP : public MP_Atlas {
public:
    // One render target per rendering hardware that has its device.
    class HardwareDependent
        : public vexo::HardwareDependentObject<vexo::lib3d::hard::Manager, vexo::lib3d::hard::RenderTarget> {
    public:
        explicit HardwareDependent(MP_Atlas_WRAP& atlas);
        ~HardwareDependent();

        void on_add_hardware(vexo::lib3d::hard::Hardware* hardware) override;
        void on_remove_hardware(vexo::lib3d::hard::Hardware* hardware) override;

        using HardwareDependentObject::add_device_data;
        using HardwareDependentObject::RegisterDependent;

    private:
        MP_Atlas_WRAP& m_atlas;
    };

    // Makes the targets on every hardware that has its device.
    MP_Atlas_WRAP(int width, int height, const char* file);
    ~MP_Atlas_WRAP() override;

    void LoadTexture(const MAGIC_CHANGE_ATLAS* change) override;
    void BeginDrawingEmitter(MP_Emitter* emitter) override;
    void Draw(const MAGIC_PARTICLE_VERTEXES* quad) override;
    void SetIntense(bool intense) override;

    // The target on the hardware, or null.
    vexo::lib3d::hard::RenderTarget* get_target(const vexo::lib3d::hard::Hardware* hardware) const;
    // The first target made, or null.
    vexo::lib3d::hard::RenderTarget* get_first_target() const;
    // Whether a target was made after the atlas (empty, to be filled again).
    bool is_content_lost() const { return m_content_lost; }
    const HardwareDependent& get_dependent() const { return *m_dependent; }

private:
    friend class HardwareDependent;
    void set_up(vexo::lib3d::hard::Hardware* hardware);
    // Draws the picture into the target's rectangle (atlas pixels, y up),
    // clearing the whole target first when it was never cleared.
    void draw_picture(vexo::lib3d::hard::Hardware& hardware, vexo::lib3d::hard::RenderTarget& target,
                      vexo::lib3d::hard::TextureBase& picture, int x, int y, int width, int height);

    std::unique_ptr<HardwareDependent> m_dependent;
    std::vector<const vexo::lib3d::hard::RenderTarget*> m_cleared;
    bool m_made = false;
    bool m_content_lost = false;
};

class MP_Device_WRAP : public MP_Device {
public:
    // The design size; becomes the library's device.
    MP_Device_WRAP(int width, int height);
    ~MP_Device_WRAP() override;

    // Always succeeds.
    bool Create() override;
    void BeginScene() override;
    // Never lost: the engine's hardware recovers by itself, and atlases
    // refill after a restore through the particle system.
    bool IsLost() override;
    void EndScene() override;
    MP_Atlas* NewAtlas(int width, int height, const char* file) override;

    // What pictures are drawn into atlases with: one list and one model,
    // made on first use and reused.
    vexo::lib3d::hard::RenderList& get_drawing_list();
    const std::shared_ptr<vexo::lib3d::hard::RenderModel2D>& get_drawing_model();

private:
    std::unique_ptr<vexo::lib3d::hard::RenderList> m_list;
    std::shared_ptr<vexo::lib3d::hard::RenderModel2D> m_model;
};

} // namespace mp
