#pragma once
// Multi-listener notification.
//
// A signal calls its plain slots first (object and member function pairs: two
// held inline, filled in order, then a singly linked overflow list), then its
// callable slots, each group in connection order. A slot may take fewer
// arguments than the signal passes; it receives the leading ones.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "vexo/nocopy.h"

namespace yacsi {

using SlotId = std::uint64_t;

namespace detail {

struct AnyClass;
using AnyMemberFunction = void (AnyClass::*)();

SlotId NextSlotId();

template <class... Args>
struct PlainSlot {
    void* object = nullptr;
    void (*call)(void* object, const void* function, Args... args) = nullptr;
    alignas(AnyMemberFunction) unsigned char function[sizeof(AnyMemberFunction)] = {};
    SlotId id = 0;
    bool dead = false;

    bool empty() const { return call == nullptr; }
};

template <class C, class F, class Tuple, std::size_t... I>
void InvokeLeading(C* object, F fn, Tuple&& args, std::index_sequence<I...>)
{
    (object->*fn)(std::get<I>(std::forward<Tuple>(args))...);
}

} // namespace detail

// The plain-slot list: two inline (object, member function) pairs, then an
// owned overflow list in connection order. Used by signals, dependency
// properties and input event buses alike.
template <class... Args>
class PlainSlots : private vexo::Nocopy {
public:
    using Slot = detail::PlainSlot<Args...>;

    PlainSlots() = default;
    ~PlainSlots() { FreeAll(); }

    // Adds (object, member function): into the first empty inline pair, else
    // at the end of the overflow list. Returns the slot's id.
    template <class C, class... FArgs>
    SlotId Add(C* object, void (C::*fn)(FArgs...))
    {
        static_assert(sizeof...(FArgs) <= sizeof...(Args), "slot takes more arguments than the signal passes");
        static_assert(sizeof(fn) <= sizeof(detail::AnyMemberFunction), "member function pointer too large");
        Slot slot;
        slot.object = object;
        std::memcpy(slot.function, &fn, sizeof(fn));
        slot.call = [](void* obj, const void* function, Args... args) {
            void (C::*f)(FArgs...);
            std::memcpy(&f, function, sizeof(f));
            detail::InvokeLeading(static_cast<C*>(obj), f, std::forward_as_tuple(std::forward<Args>(args)...),
                                  std::make_index_sequence<sizeof...(FArgs)>());
        };
        slot.id = detail::NextSlotId();
        Insert(slot);
        return slot.id;
    }

    // Removes the slot with that id. While the list is being called the slot
    // is only silenced and is taken out once the call is over.
    bool Remove(SlotId id)
    {
        Slot* slot = Find(id);
        if (!slot)
            return false;
        slot->dead = true;
        if (m_calling == 0)
            Compact();
        return true;
    }

    // Removes every slot of that object.
    void RemoveObject(const void* object)
    {
        ForEach([&](Slot& s) {
            if (s.object == object)
                s.dead = true;
        });
        if (m_calling == 0)
            Compact();
    }

    // Removes every slot. While the list is being called the slots are only
    // silenced (a slot may clear the list it is called from) and are taken
    // out once the call is over.
    void Clear()
    {
        if (m_calling != 0) {
            ForEach([](Slot& s) { s.dead = true; });
            m_needsCompact = true;
            return;
        }
        FreeAll();
    }

    bool empty() const { return size() == 0; }

    std::size_t size() const
    {
        std::size_t n = 0;
        const_cast<PlainSlots*>(this)->ForEach([&](Slot& s) { n += s.dead ? 0 : 1; });
        return n;
    }

    // Calls the slots in order; the walk stops at the first empty inline pair.
    void Call(Args... args)
    {
        struct Guard {
            PlainSlots& s;
            explicit Guard(PlainSlots& list) : s(list) { ++s.m_calling; }
            ~Guard()
            {
                if (--s.m_calling == 0 && s.m_needsCompact)
                    s.Compact();
            }
        } guard(*this);
        for (int i = 0; i < 2; ++i) {
            if (m_inline[i].empty())
                return;
            if (!m_inline[i].dead)
                m_inline[i].call(m_inline[i].object, m_inline[i].function, args...);
        }
        for (Node* n = m_overflow; n; n = n->next)
            if (!n->slot.dead)
                n->slot.call(n->slot.object, n->slot.function, args...);
    }

private:
    struct Node {
        Slot slot;
        Node* next = nullptr;
    };

    void FreeAll()
    {
        m_inline[0] = Slot();
        m_inline[1] = Slot();
        while (m_overflow) {
            Node* n = m_overflow;
            m_overflow = n->next;
            delete n;
        }
    }

    template <class F>
    void ForEach(F f)
    {
        for (auto& s : m_inline)
            if (!s.empty())
                f(s);
        for (Node* n = m_overflow; n; n = n->next)
            f(n->slot);
    }

    Slot* Find(SlotId id)
    {
        Slot* found = nullptr;
        ForEach([&](Slot& s) {
            if (s.id == id && !s.dead)
                found = &s;
        });
        return found;
    }

    void Insert(const Slot& slot)
    {
        for (auto& s : m_inline)
            if (s.empty()) {
                s = slot;
                return;
            }
        Node** tail = &m_overflow;
        while (*tail)
            tail = &(*tail)->next;
        *tail = new Node{slot, nullptr};
    }

    // Takes out silenced slots, keeping the others in order.
    void Compact()
    {
        if (m_calling != 0) {
            m_needsCompact = true;
            return;
        }
        m_needsCompact = false;
        std::vector<Slot> live;
        ForEach([&](Slot& s) {
            if (!s.dead)
                live.push_back(s);
        });
        FreeAll();
        for (auto& s : live)
            Insert(s);
    }

    Slot m_inline[2];
    Node* m_overflow = nullptr;
    int m_calling = 0;
    bool m_needsCompact = false;
};

class SignalBase {
public:
    virtual void Disconnect(SlotId id) = 0;

protected:
    ~SignalBase() = default;
};

// A handle on one slot of a signal. Disconnecting after the signal is gone does nothing.
class Connection {
public:
    Connection() = default;
    Connection(std::weak_ptr<SignalBase*> signal, SlotId id) : m_signal(std::move(signal)), m_id(id) {}

    void Disconnect()
    {
        if (auto s = m_signal.lock())
            (*s)->Disconnect(m_id);
        m_signal.reset();
    }
    bool IsConnected() const { return !m_signal.expired(); }
    SlotId GetId() const { return m_id; }

private:
    std::weak_ptr<SignalBase*> m_signal;
    SlotId m_id = 0;
};

// Disconnects its slot when destroyed.
class ScopedConnection : private vexo::Nocopy {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c) : m_connection(std::move(c)) {}
    ~ScopedConnection() { m_connection.Disconnect(); }

    ScopedConnection& operator=(Connection c)
    {
        m_connection.Disconnect();
        m_connection = std::move(c);
        return *this;
    }
    void Disconnect() { m_connection.Disconnect(); }
    const Connection& Get() const { return m_connection; }

private:
    Connection m_connection;
};

template <class... Args>
class Signal : public SignalBase, private vexo::Nocopy {
public:
    using Function = std::function<void(Args...)>;

    Signal() = default;
    ~Signal() { DisconnectAll(); }

    template <class C, class... FArgs>
    Connection ConnectPlain(C* object, void (C::*fn)(FArgs...))
    {
        return Connection(Self(), m_plain.Add(object, fn));
    }

    // Appends a callable slot. A callable that holds no function makes every
    // later emission throw std::bad_function_call.
    Connection Connect(Function fn)
    {
        m_callables.push_back(std::make_unique<Callable>(Callable{detail::NextSlotId(), std::move(fn), false}));
        return Connection(Self(), m_callables.back()->id);
    }

    // Connects any callable taking the leading arguments of the signal.
    template <class F>
        requires(!std::is_invocable_v<F, Args...> && !std::is_same_v<std::decay_t<F>, Function>)
    Connection Connect(F f)
    {
        return ConnectPrefix(std::move(f), std::index_sequence<>{});
    }

    void Disconnect(SlotId id) override
    {
        if (m_plain.Remove(id))
            return;
        // During an emission the slot is only marked: its function may be the
        // one running (a slot disconnecting itself), so it is destroyed when
        // the emission ends.
        for (auto& c : m_callables)
            if (c->id == id && !c->removed) {
                c->removed = true;
                break;
            }
        if (m_emitting == 0)
            Sweep();
    }

    // Removes every plain and callable slot (during an emission, once it ends).
    void DisconnectAll()
    {
        m_plain.Clear();
        if (m_emitting == 0) {
            m_callables.clear();
        } else {
            for (auto& c : m_callables)
                c->removed = true;
        }
    }

    bool empty() const
    {
        if (!m_plain.empty())
            return false;
        for (auto& c : m_callables)
            if (!c->removed)
                return false;
        return true;
    }

    void operator()(Args... args) { Emit(args...); }

    void Emit(Args... args)
    {
        struct Guard {
            Signal& s;
            explicit Guard(Signal& sig) : s(sig) { ++s.m_emitting; }
            ~Guard()
            {
                if (--s.m_emitting == 0)
                    s.Sweep();
            }
        } guard(*this);
        m_plain.Call(args...);
        // Slots connected during the emission are not called by it.
        const std::size_t count = m_callables.size();
        for (std::size_t i = 0; i < count; ++i) {
            Callable& c = *m_callables[i];
            if (c.removed)
                continue;
            if (!c.fn)
                throw std::bad_function_call();
            c.fn(args...);
        }
    }

private:
    struct Callable {
        SlotId id;
        Function fn;
        bool removed;
    };

    // Finds the longest prefix of the arguments that f accepts.
    template <class F, std::size_t... I>
    Connection ConnectPrefix(F f, std::index_sequence<I...>)
    {
        using Tuple = std::tuple<Args...>;
        if constexpr (std::is_invocable_v<F, std::tuple_element_t<I, Tuple>...>) {
            if constexpr (sizeof...(I) < sizeof...(Args)) {
                if constexpr (std::is_invocable_v<F, std::tuple_element_t<I, Tuple>...,
                                                  std::tuple_element_t<sizeof...(I), Tuple>>)
                    return ConnectPrefix(std::move(f), std::index_sequence<I..., sizeof...(I)>{});
            }
            return Connect(Function([f = std::move(f)](Args... args) mutable {
                [[maybe_unused]] auto t = std::forward_as_tuple(args...);
                f(std::get<I>(t)...);
            }));
        } else {
            static_assert(sizeof...(I) < sizeof...(Args), "callable does not accept the signal's arguments");
            return ConnectPrefix(std::move(f), std::index_sequence<I..., sizeof...(I)>{});
        }
    }

    std::weak_ptr<SignalBase*> Self()
    {
        if (!m_self)
            m_self = std::make_shared<SignalBase*>(this);
        return m_self;
    }

    void Sweep()
    {
        std::erase_if(m_callables, [](const std::unique_ptr<Callable>& c) { return c->removed; });
    }

    PlainSlots<Args...> m_plain;
    std::vector<std::unique_ptr<Callable>> m_callables;
    std::shared_ptr<SignalBase*> m_self;
    int m_emitting = 0;
};

} // namespace yacsi
