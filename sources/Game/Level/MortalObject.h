#pragma once
// The destruction signal of shapes (SmartPointable) and their out-of-field
// death timer (MortalObject).
//
// Holders of a pointer to a shape connect a slot to `destroyed` that clears
// their pointer, so the pointer reads null once the shape is gone.
//
// MortalObject::Update is driven by the shape's frame step: while the class
// says it is in danger, the danger time grows, and once it is strictly above
// the lethal time (GetLethalTime) the object is killed; leaving danger resets the
// time to 0. Kill does the same at once. Either way OnKilled and Die run
// exactly once, then the dead flag is set.
#include "vexo/yacsi/signal.h"

class SmartPointable {
public:
    SmartPointable() = default;
    // Emits `destroyed`, then disconnects every slot.
    virtual ~SmartPointable();
    SmartPointable(const SmartPointable&) = delete;
    SmartPointable& operator=(const SmartPointable&) = delete;

    yacsi::Signal<> destroyed;
};

class MortalObject : public SmartPointable {
public:
    ~MortalObject() override = default;

    // Called when the object enters (true) or leaves (false) danger.
    virtual void SetDanger(bool danger) = 0;
    // Seconds in danger after which the object dies.
    virtual float GetLethalTime() const;
    virtual bool IsInDanger() const = 0;
    // The consequences of the death, then the dying animation.
    virtual void OnKilled() = 0;
    virtual void Die() = 0;

    // The timer step (see above).
    void Update(float dt);
    // Kills the object once; later calls do nothing.
    void Kill();

    bool IsDead() const { return m_dead; }
    bool IsMarkedInDanger() const { return m_inDanger; }
    float GetDangerTime() const { return m_dangerTime; }

private:
    bool m_dead = false;
    float m_dangerTime = 0.0f; // seconds
    bool m_inDanger = false;
};
