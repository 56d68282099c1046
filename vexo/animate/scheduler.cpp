#include "vexo/animate/scheduler.h"

#include <utility>

namespace vexo::animate {

void Scheduler::Post(Function function, float delay)
{
    threads::ScopedLock lock(m_lock);
    m_queue.push_back(Task{std::move(function), delay});
}

void Scheduler::Run(float dt)
{
    std::vector<Task> local;
    {
        threads::ScopedLock lock(m_lock);
        local.swap(m_queue);
    }
    std::size_t i = 0;
    try {
        for (; i < local.size(); ++i) {
            Task& task = local[i];
            task.delay -= dt;
            if (task.delay <= 0.0f) {
                if (!task.function)
                    throw std::bad_function_call();
                task.function();
            } else {
                threads::ScopedLock lock(m_lock);
                m_queue.push_back(std::move(task));
            }
        }
    } catch (...) {
        // Work posted by other threads must not be lost because one task
        // failed: the tasks not reached yet go back to the queue, in order,
        // where the walk would have put them.
        threads::ScopedLock lock(m_lock);
        m_queue.insert(m_queue.end(), std::make_move_iterator(local.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                       std::make_move_iterator(local.end()));
        throw;
    }
}

std::size_t Scheduler::GetCount()
{
    threads::ScopedLock lock(m_lock);
    return m_queue.size();
}

} // namespace vexo::animate
