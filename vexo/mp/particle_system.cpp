#include "vexo/mp/particle_system.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/magic/mp.h"
#include "platform/magic/ptc.h"
#include "vexo/filesystem/string.h"
#include "vexo/gluck.h"
#include "vexo/lib3d/hard/render_target.h"
#include "vexo/logs.h"
#include "vexo/mp/device.h"
#include "vexo/mp/platform.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace mp {

namespace {

std::unique_ptr<ParticleSystem>& Instance()
{
    static std::unique_ptr<ParticleSystem> instance;
    return instance;
}

// The particle files said not to load, each said once per run.
std::set<std::string>& RefusedFiles()
{
    static std::set<std::string> names;
    return names;
}

// The screen size the game is designed for.
constexpr int kDesignWidth = 960;
constexpr int kDesignHeight = 640;

// Library settings (see the header).
constexpr int kInterpolation = 1;
constexpr int kLoopMode = 0;
constexpr int kPositionMode = 2;
constexpr int kAtlasSide = 1024;
constexpr int kFrameStepMs = 1;
constexpr float kStartingScale = 1.0f;
constexpr float kScaleStep = 0.1f;
constexpr bool kCopyMode = true;

} // namespace

ParticleSystem::ParticleSystem(const std::string& baseFolder) : m_base_folder(baseFolder)
{
    m_device = std::make_unique<MP_Device_WRAP>(kDesignWidth, kDesignHeight);
    m_device->Create();
    m_platform = std::make_unique<Platform>();
    MP_Manager::GetInstance().Initialization(m_platform.get(), kInterpolation, kLoopMode, kPositionMode, kAtlasSide,
                                             kAtlasSide, kFrameStepMs, kStartingScale, kScaleStep, kCopyMode);
}

ParticleSystem::~ParticleSystem()
{
    // Every emitter and atlas of the library goes with the system; the
    // atlases take their render targets with them.
    MP_Manager::GetInstance().Destroy();
    m_device.reset();
}

ParticleSystem* ParticleSystem::create(const std::string& baseFolder)
{
    std::unique_ptr<ParticleSystem>& instance = Instance();
    instance.reset();
    instance.reset(new ParticleSystem(baseFolder));
    return instance.get();
}

ParticleSystem* ParticleSystem::instance()
{
    return Instance().get();
}

void ParticleSystem::destroy()
{
    Instance().reset();
}

void ParticleSystem::load_file(const std::string& name)
{
    if (!m_loaded_files.insert(name).second)
        return;
    auto refuse = [&](const std::string& why) {
        const std::string line = "mp::ParticleSystem::load_file: " + name + ": " + why;
        vexo::logs::Write(line);
        // The effects of a file that does not load are missing from the
        // game: said once per file, however often it is asked for.
        if (RefusedFiles().insert(name).second)
            std::fprintf(stderr, "%s\n", line.c_str());
        m_loaded_files.erase(name);
    };
    std::unique_ptr<vexo::resource::Resource> resource;
    try {
        resource = vexo::resource::Manager::CreateResource(vexo::filesystem::String(name));
    } catch (const vexo::Gluck& error) {
        refuse(error.description); // no resource service
        return;
    }
    if (!resource || !resource->IsOk()) {
        refuse("cannot be opened");
        return;
    }
    const std::int32_t size = resource->GetSize();
    if (size < 0 || static_cast<std::size_t>(size) > platform::magic::kMaxFileBytes) {
        refuse("a size of " + std::to_string(size) + " bytes");
        return;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (size > 0 && resource->Read(bytes.data(), size) != size) {
        refuse("cannot be read");
        return;
    }
    resource.reset();

    MP_Manager& manager = MP_Manager::GetInstance();
    std::vector<HM_EMITTER> before;
    for (HM_EMITTER id = manager.GetFirstEmitter(); id; id = manager.GetNextEmitter(id))
        before.push_back(id);
    if (manager.LoadAllEmittersFromFileInMemory(bytes.data(), bytes.size()) < 0) {
        refuse(manager.GetLastError());
        return;
    }
    // The new emitters are templates that nodes duplicate: none plays itself.
    // Handles only grow, so the new ones are those past the last noted.
    const HM_EMITTER last = before.empty() ? 0 : before.back();
    for (HM_EMITTER id = manager.GetNextEmitter(last); id; id = manager.GetNextEmitter(id))
        if (MP_Emitter* emitter = manager.GetEmitter(id))
            emitter->SetState(MAGIC_STATE_STOP);
}

void ParticleSystem::update_atlases()
{
    m_device->Beginning();
    MP_Manager& manager = MP_Manager::GetInstance();
    for (int i = 0; i < manager.GetAtlasCount(); ++i) {
        const auto* atlas = dynamic_cast<const MP_Atlas_WRAP*>(manager.GetAtlas(i));
        if (!atlas)
            continue;
        vexo::lib3d::hard::RenderTarget* target = atlas->get_first_target();
        if (!target)
            continue; // no hardware with a device, or a picture file that did not load
        if (!target->get_texture() || atlas->is_content_lost()) {
            manager.RecreateAtlases();
            return;
        }
    }
    manager.ApplyAtlasChanges();
}

} // namespace mp
