#pragma once
// ComHandle<T>: the owner of one reference to a COM-style object (one that
// counts its references with AddRef and Release: the platform's Direct3D
// and DirectSound objects). It releases the reference when it goes or when
// it is given another, so no path of its owner releases by hand. Move-only.
#include <utility>

namespace vexo {

template <class T>
class ComHandle {
public:
    ComHandle() = default;
    // Takes over the reference the caller held.
    explicit ComHandle(T* held) noexcept : m_held(held) {}
    ComHandle(ComHandle&& other) noexcept : m_held(other.Detach()) {}
    ComHandle& operator=(ComHandle&& other) noexcept
    {
        Reset(other.Detach());
        return *this;
    }
    ComHandle(const ComHandle&) = delete;
    ComHandle& operator=(const ComHandle&) = delete;
    ~ComHandle() { Reset(); }

    T* Get() const noexcept { return m_held; }
    T* operator->() const noexcept { return m_held; }
    explicit operator bool() const noexcept { return m_held != nullptr; }

    // Where a creating call writes the new reference (the reference held
    // before is released first).
    T** Put() noexcept
    {
        Reset();
        return &m_held;
    }
    // Hands the reference over to the caller, who releases it.
    T* Detach() noexcept { return std::exchange(m_held, nullptr); }
    // Releases the reference held, then holds `held` (null: nothing).
    void Reset(T* held = nullptr) noexcept
    {
        T* old = std::exchange(m_held, held);
        if (old)
            old->Release();
    }

private:
    T* m_held = nullptr;
};

} // namespace vexo
