#pragma once
// The resource service: every resource name is opened through one root
// provider, assembled by a factory when the service is created.
#include <functional>
#include <memory>

#include "vexo/filesystem/creator.h"
#include "vexo/logs.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace vexo::resource {

class Manager {
public:
    using Factory = std::function<std::unique_ptr<ResourceProvider>()>;

    // Opens the name through the root provider: an owned resource, or none.
    // Fails its assertion when no resource service exists.
    static std::unique_ptr<Resource> CreateResource(const filesystem::String& name);
    // The root provider's Resolve of the name; the empty path without a service.
    static filesystem::String Resolve(const filesystem::String& name);
    // The current root provider, or null.
    static ResourceProvider* GetRootProvider();

    // The service. Makes the root with the factory (DefaultRootProvider when
    // none is given) and installs it; the root it replaces comes back when this
    // service goes, and its own root is deleted then. Never refuses.
    class Creator : public virtual logs::Creator, public virtual filesystem::Creator {
    public:
        Creator();
        explicit Creator(Factory factory);
        ~Creator() override;

    private:
        Factory m_factory;
        ResourceProvider* m_root = nullptr;
    };
};

// A non-strict prefix adapter over "%app_path%/" adapting plain files: a name
// is looked up in the program's folder first, then as given.
std::unique_ptr<ResourceProvider> DefaultRootProvider();

} // namespace vexo::resource
