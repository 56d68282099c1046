#pragma once
#include "vexo/nocopy.h"

namespace vexo::animate {

// Base of every object updated once a frame. A soul stands in the process-wide
// list of live souls while it is registered (from construction with the flag
// set, or through SetActive) and is updated by the per-frame pump in
// registration order.
class Soul : private Nocopy {
public:
    // The per-frame lists and the pump. While a creator exists the lists may
    // be used; a second creator at the same time is refused.
    class Creator : private Nocopy {
    public:
        Creator();
        ~Creator();

        // The pump: the scheduler's due work, then every live soul in
        // registration order, then the souls queued by DeleteLater.
        static void Update(float dt);
    };

    explicit Soul(bool registerNow);
    virtual ~Soul();

    virtual void update(float dt) = 0;

    // Joins (true) or leaves (false) the live list; repeating the current
    // state changes nothing.
    void SetActive(bool active);
    // Queues the soul for deletion at the end of the running pump, or of the
    // next one when called outside a pump. Queueing twice queues once.
    void DeleteLater();

    bool IsRegistered() const { return registered; }

protected:
    // True exactly while the soul stands in the live list.
    bool registered;

private:
    bool m_queuedForDeletion = false;
};

} // namespace vexo::animate
