#pragma once
// The process-wide registry of live controllers: one entry per class, the
// last object of that class constructed. The level (Level) and its heads-up
// display (GUIController) register; collaborators find them through
// ControllerBase<T>::Get.
//
// Type ids are handed out on first use from a counter that starts at 0. A
// controller's constructor stores itself under its class's id, replacing any
// earlier entry; its destructor clears the entry while it still holds this
// object, so a destroyed controller is never handed out.
//
// Main thread only.
#include <cstdint>

class ControllerProvider {
protected:
    ControllerProvider() = default;
    ~ControllerProvider() = default;

    // The next unused type id (0, 1, ... in order of first use).
    static std::int32_t NextTypeId();
    static void Register(std::int32_t id, void* controller);
    static void Unregister(std::int32_t id, void* controller);
    static void* Find(std::int32_t id);
};

template <class T>
class ControllerBase : public ControllerProvider {
public:
    // The live T (the last one constructed and not yet destroyed), or null.
    static T* Get() { return static_cast<T*>(static_cast<ControllerBase*>(Find(TypeId()))); }
    static std::int32_t TypeId()
    {
        static const std::int32_t id = NextTypeId();
        return id;
    }

protected:
    ControllerBase() { Register(TypeId(), static_cast<ControllerBase*>(this)); }
    ~ControllerBase() { Unregister(TypeId(), static_cast<ControllerBase*>(this)); }
    ControllerBase(const ControllerBase&) = delete;
    ControllerBase& operator=(const ControllerBase&) = delete;
};
