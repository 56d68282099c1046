#pragma once
#include <functional>
#include <vector>

#include "vexo/singleton.h"
#include "vexo/threads/lock.h"

namespace vexo::animate {

// The process-wide queue of work for the main thread. Any thread may post a
// task with a delay in seconds; the per-frame pump runs the due ones first
// thing in every frame.
class Scheduler : public Singleton<Scheduler> {
public:
    using Function = std::function<void()>;

    Scheduler() = default;
    ~Scheduler() override = default;

    // Appends a task; callable from any thread. An empty function is accepted
    // here and fails with std::bad_function_call when it comes due.
    void Post(Function function, float delay);

    // Main thread only. Subtracts dt from every queued task's delay and calls
    // the ones that are due (delay <= 0) in queue order, with no lock held;
    // the others go back to the queue. Tasks posted meanwhile wait for the
    // next run. When a task throws, the run stops and the error propagates;
    // the tasks it had not reached yet go back to the queue unchanged.
    void Run(float dt);

    // Number of queued tasks.
    std::size_t GetCount();

private:
    struct Task {
        Function function;
        float delay;
    };

    std::vector<Task> m_queue;
    threads::Mutex m_lock;
};

} // namespace vexo::animate
