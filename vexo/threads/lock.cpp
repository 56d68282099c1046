/*
 * Implements the recursive mutex over a Win32 critical section held in a heap-allocated Impl,
 * which the mutex owns; each Lock needs its own Unlock from the same thread.
 */
#include "vexo/threads/lock.h"

#include "platform/win32/kernel.h"

namespace vexo::threads {

class Mutex::Impl : public LockObjectImpl {
public:
    Impl() { InitializeCriticalSection(&section); }
    ~Impl() override { DeleteCriticalSection(&section); }
    CRITICAL_SECTION section;
};

Mutex::Mutex() : m_impl(new Impl) {}
Mutex::~Mutex() { delete m_impl; }
void Mutex::Lock() { EnterCriticalSection(&m_impl->section); }
void Mutex::Unlock() { LeaveCriticalSection(&m_impl->section); }
LockObjectImpl* Mutex::GetImpl() { return m_impl; }

} // namespace vexo::threads
