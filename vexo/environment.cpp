/*
 * Keeps one process-wide environment object behind a mutex, made as a default on first use and
 * replaced by whatever a caller installs.
 */
#include "vexo/environment.h"

#include <memory>
#include <mutex>

namespace {

// The process-wide holder of the one environment object.
struct Holder {
    std::mutex lock;
    std::unique_ptr<EnvironmentImpl> environment{new EnvironmentImpl};
};

Holder& GetHolder()
{
    // Never deleted, so the environment stays usable while static objects are being destroyed.
    static auto* holder = new Holder;
    return *holder;
}

} // namespace

EnvironmentImpl::~EnvironmentImpl() = default;

std::string EnvironmentImpl::GetLanguage()
{
    return std::string();
}

EnvironmentImpl& EnvironmentImpl::Instance()
{
    Holder& holder = GetHolder();
    std::lock_guard<std::mutex> guard(holder.lock);
    return *holder.environment;
}

void EnvironmentImpl::SetInstance(EnvironmentImpl* environment)
{
    if (!environment)
        return;
    Holder& holder = GetHolder();
    std::lock_guard<std::mutex> guard(holder.lock);
    // Resetting to the pointer already held would delete the object and keep its dangling address.
    if (holder.environment.get() == environment)
        return;
    holder.environment.reset(environment);
}
