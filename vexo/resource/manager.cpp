#include "vexo/resource/manager.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo::resource {

namespace {

// Installed roots, newest last; the newest one is in use. Opening holds the
// lock shared, so a root is never deleted while another thread opens through it.
std::shared_mutex g_rootLock;
std::vector<ResourceProvider*> g_roots;

// The place error reports know the resource service's assertion by.
constexpr const char* kAssertPlace = "vexo\\resource\\Manager_resource";

} // namespace

std::unique_ptr<Resource> Manager::CreateResource(const filesystem::String& name)
{
    std::shared_lock<std::shared_mutex> guard(g_rootLock);
    ResourceProvider* rootResourceProvider = g_roots.empty() ? nullptr : g_roots.back();
    VEXO_ASSERT_AT(rootResourceProvider && "Creator not initialized", kAssertPlace);
    return rootResourceProvider->Open(name);
}

filesystem::String Manager::Resolve(const filesystem::String& name)
{
    std::shared_lock<std::shared_mutex> guard(g_rootLock);
    if (g_roots.empty())
        return filesystem::String();
    return g_roots.back()->Resolve(name);
}

ResourceProvider* Manager::GetRootProvider()
{
    std::shared_lock<std::shared_mutex> guard(g_rootLock);
    return g_roots.empty() ? nullptr : g_roots.back();
}

Manager::Creator::Creator() : Creator(Factory(&DefaultRootProvider)) {}

Manager::Creator::Creator(Factory factory) : m_factory(std::move(factory))
{
    std::unique_ptr<ResourceProvider> root = m_factory ? m_factory() : DefaultRootProvider();
    std::unique_lock<std::shared_mutex> guard(g_rootLock);
    g_roots.push_back(root.get());
    m_root = root.release();
    TraceService("vexo::resource::Manager::Creator", true);
}

Manager::Creator::~Creator()
{
    {
        std::unique_lock<std::shared_mutex> guard(g_rootLock);
        g_roots.erase(std::remove(g_roots.begin(), g_roots.end(), m_root), g_roots.end());
    }
    delete m_root;
    TraceService("vexo::resource::Manager::Creator", false);
}

std::unique_ptr<ResourceProvider> DefaultRootProvider()
{
    return PrefixAdapter::Create(filesystem::String("%app_path%/"), ProviderFile::Create());
}

} // namespace vexo::resource
