#pragma once
// Intrusive weak pointers: every weak pointer to an object reads null once
// the object is destroyed. Main thread only.

namespace vexo {

class WowPointable;

template <class T>
class SimpleListNode {
public:
    T* next = nullptr;
    T** prev = nullptr; // address of the previous node's next field, or of the list head
};

class SimpleListNodeBase {};

class WowPtrBase : public SimpleListNode<WowPtrBase>, public SimpleListNodeBase {
public:
    virtual void Reset() = 0;

protected:
    WowPtrBase() = default;
    ~WowPtrBase() = default;

    bool IsLinked() const { return prev != nullptr; }
    void Unlink()
    {
        if (!prev)
            return;
        *prev = next;
        if (next)
            next->prev = prev;
        next = nullptr;
        prev = nullptr;
    }
    friend class WowPointable;
};

class WowPointable {
public:
    WowPointable() = default;
    // A copy is a new object: no weak pointer follows it.
    WowPointable(const WowPointable&) {}
    WowPointable& operator=(const WowPointable&) { return *this; }
    virtual ~WowPointable()
    {
        while (m_head)
            m_head->Reset();
    }

    // Puts the weak pointer at the head of this object's list.
    void LinkPointer(WowPtrBase* p)
    {
        p->next = m_head;
        if (m_head)
            m_head->prev = &p->next;
        p->prev = &m_head;
        m_head = p;
    }

private:
    WowPtrBase* m_head = nullptr;
};

template <class T>
class WowPtr final : public WowPtrBase {
public:
    WowPtr() = default;
    WowPtr(T* target) { Assign(target); }
    WowPtr(const WowPtr& other) : WowPtrBase() { Assign(other.m_target); }
    ~WowPtr() { Unlink(); }

    WowPtr& operator=(const WowPtr& other)
    {
        Assign(other.m_target);
        return *this;
    }
    WowPtr& operator=(T* target)
    {
        Assign(target);
        return *this;
    }

    T* get() const { return m_target; }
    T* operator->() const { return m_target; }
    T& operator*() const { return *m_target; }
    explicit operator bool() const { return m_target != nullptr; }

    void Reset() override
    {
        m_target = nullptr;
        Unlink();
    }

private:
    void Assign(T* target)
    {
        if (target == m_target && (target == nullptr || IsLinked()))
            return;
        Unlink();
        m_target = target;
        if (target)
            static_cast<WowPointable*>(target)->LinkPointer(this);
    }

    T* m_target = nullptr;
};

} // namespace vexo
