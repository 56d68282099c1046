#pragma once
// Registries of live devices of one kind (rendering, sound, input) and the
// objects that keep something on every rendering device.
//
// A HardwareManager<T> exists while its Creator lives. Its hardware list keeps
// the order of addition and does not own the hardwares. Dependents register
// once their own on_add_hardware works (at the end of the owner's constructor)
// and unregister while their on_remove_hardware still works (at the start of
// the owner's destructor). A device that is reset removes itself and adds
// itself again, so every dependent rebuilds its device data.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "vexo/creator.h"
#include "vexo/gluck.h"
#include "vexo/service_trace.h"

namespace vexo {

namespace lib3d::hard {
class Hardware;
}
namespace noise::hard {
class Hardware;
}
namespace input::hard {
class Hardware;
}

// Base of objects that may be copied but not assigned.
class NoAssign {
protected:
    NoAssign() = default;
    NoAssign(const NoAssign&) = default;
    ~NoAssign() = default;

public:
    NoAssign& operator=(const NoAssign&) = delete;
};

// The written-out name of a hardware kind, as it appears in error places.
template <class T>
struct HardwareKindName;
template <>
struct HardwareKindName<lib3d::hard::Hardware> {
    static constexpr const char* value = "class vexo::lib3d::hard::Hardware";
};
template <>
struct HardwareKindName<noise::hard::Hardware> {
    static constexpr const char* value = "class vexo::noise::hard::Hardware";
};
template <>
struct HardwareKindName<input::hard::Hardware> {
    static constexpr const char* value = "class vexo::input::hard::Hardware";
};

// What every dependent of a hardware kind answers to. Owners delete their
// dependents through the most derived type.
template <class H>
class HardwareDependentObjectBase {
public:
    // Creates this object's device data for the hardware (when it can).
    virtual void on_add_hardware(H* hardware) = 0;
    // Deletes this object's device data for the hardware.
    virtual void on_remove_hardware(H* hardware) = 0;

protected:
    HardwareDependentObjectBase() = default;
    HardwareDependentObjectBase(const HardwareDependentObjectBase&) = default;
    HardwareDependentObjectBase& operator=(const HardwareDependentObjectBase&) = default;
    ~HardwareDependentObjectBase() = default;
};

template <class T>
class HardwareManager {
public:
    using HardwareType = T;
    using HardwareList = std::vector<T*>;
    using Dependent = HardwareDependentObjectBase<T>;

    // The service: the list and the record of dependents exist while it lives.
    class Creator : public virtual vexo::Creator {
    public:
        Creator()
        {
            if (s_list || s_record)
                throw Gluck(std::string("vexo::HardwareManager<") + HardwareKindName<T>::value +
                                ">::Creator::Creator",
                            "hardwares already exist");
            s_list = new HardwareList;
            s_record = new std::unordered_set<Dependent*>;
            TraceService(TraceName().c_str(), true);
        }
        ~Creator() override
        {
            delete s_list;
            delete s_record;
            s_list = nullptr;
            s_record = nullptr;
            TraceService(TraceName().c_str(), false);
        }

    private:
        static std::string TraceName()
        {
            return std::string("vexo::HardwareManager<") + HardwareKindName<T>::value + ">::Creator";
        }
    };

    static bool exists() { return s_list != nullptr; }

    // The hardwares in order of addition (an empty list without the service).
    static const HardwareList& get_hardwares()
    {
        static const HardwareList empty;
        return s_list ? *s_list : empty;
    }

    // Appends the hardware, then tells every registered dependent.
    static void add_hardware(T* hardware)
    {
        if (!s_list)
            return;
        s_list->push_back(hardware);
        for (Dependent* dependent : snapshot())
            if (is_registered(dependent))
                dependent->on_add_hardware(hardware);
    }

    // Tells every registered dependent, then unlinks every entry of the hardware.
    static void remove_hardware(T* hardware)
    {
        if (!s_list)
            return;
        for (Dependent* dependent : snapshot())
            if (is_registered(dependent))
                dependent->on_remove_hardware(hardware);
        s_list->erase(std::remove(s_list->begin(), s_list->end(), hardware), s_list->end());
    }

    // Gives the dependent its data on every operational hardware, then records it.
    static void register_dependent(Dependent* dependent)
    {
        if (!s_list)
            return;
        const HardwareList hardwares = *s_list;
        for (T* hardware : hardwares)
            if (is_operational(hardware))
                dependent->on_add_hardware(hardware);
        if (s_record)
            s_record->insert(dependent);
    }

    // Takes the dependent's data off every listed hardware, then forgets it.
    static void unregister_dependent(Dependent* dependent)
    {
        if (!s_list)
            return;
        const HardwareList hardwares = *s_list;
        for (T* hardware : hardwares)
            dependent->on_remove_hardware(hardware);
        forget_dependent(dependent);
    }

    // Drops the dependent from the record without telling it anything.
    static void forget_dependent(Dependent* dependent)
    {
        if (s_record)
            s_record->erase(dependent);
    }

    static bool is_registered(Dependent* dependent) { return s_record && s_record->count(dependent) != 0; }

private:
    static bool is_operational(T* hardware)
    {
        if constexpr (requires { hardware->is_operational(); })
            return hardware->is_operational();
        else
            return true;
    }

    // Dependents may register or unregister others while being told.
    static std::vector<Dependent*> snapshot()
    {
        if (!s_record)
            return {};
        return std::vector<Dependent*>(s_record->begin(), s_record->end());
    }

    inline static HardwareList* s_list = nullptr;
    inline static std::unordered_set<Dependent*>* s_record = nullptr;
};

// An object that keeps one T per hardware of manager M, as (hardware, T)
// pairs in order of creation. on_remove_hardware is done here; each owner
// writes on_add_hardware, calls RegisterDependent at the end of its
// constructor and UnregisterDependent at the start of its destructor.
template <class M, class T>
class HardwareDependentObject : public HardwareDependentObjectBase<typename M::HardwareType>, private NoAssign {
public:
    using Hardware = typename M::HardwareType;
    using Entry = std::pair<Hardware*, std::unique_ptr<T>>;

    void on_remove_hardware(Hardware* hardware) override
    {
        for (auto it = m_device_data.begin(); it != m_device_data.end();) {
            if (it->first == hardware)
                it = m_device_data.erase(it);
            else
                ++it;
        }
    }

    // The first data made for the hardware, or null.
    T* find_device_data(const Hardware* hardware) const
    {
        for (const Entry& entry : m_device_data)
            if (entry.first == hardware)
                return entry.second.get();
        return nullptr;
    }

    const std::vector<Entry>& get_device_data() const { return m_device_data; }

protected:
    HardwareDependentObject() = default;
    // A copy starts without device data and unregistered.
    HardwareDependentObject(const HardwareDependentObject&) : HardwareDependentObjectBase<Hardware>(), NoAssign() {}
    ~HardwareDependentObject()
    {
        // An owner that did not unregister must not leave a dangling record.
        if (m_registered)
            M::forget_dependent(this);
    }

    void add_device_data(Hardware* hardware, std::unique_ptr<T> data)
    {
        m_device_data.emplace_back(hardware, std::move(data));
    }

    void RegisterDependent()
    {
        M::register_dependent(this);
        m_registered = true;
    }
    void UnregisterDependent()
    {
        if (!m_registered)
            return;
        M::unregister_dependent(this);
        m_registered = false;
    }

private:
    std::vector<Entry> m_device_data;
    bool m_registered = false;
};

} // namespace vexo
