#pragma once
#include "vexo/nocopy.h"

namespace vexo::threads {

class LockObjectImpl {
public:
    virtual ~LockObjectImpl() = default;
};

// The lock interface.
class LockObject {
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual LockObjectImpl* GetImpl() = 0;
    virtual ~LockObject() = default;
};

// A recursive lock: the owning thread may lock it again.
class Mutex : public LockObject, private Nocopy {
public:
    class Impl;

    Mutex();
    ~Mutex() override;
    void Lock() override;
    void Unlock() override;
    LockObjectImpl* GetImpl() override;

private:
    Impl* m_impl;
};

// Locks through the virtual Lock when made, unlocks when destroyed.
class ScopedLock : private Nocopy {
public:
    explicit ScopedLock(LockObject& lock) : m_lock(lock) { m_lock.Lock(); }
    ~ScopedLock() { m_lock.Unlock(); }

private:
    LockObject& m_lock;
};

} // namespace vexo::threads
