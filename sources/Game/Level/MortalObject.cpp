// The destruction signal and the out-of-field death timer.
#include "sources/Game/Level/MortalObject.h"

// Announces an object's destruction and kills an object that stays in danger too long. The signal
// fires from the base destructor, when the derived parts are already gone, so slots should only
// drop their pointers.
SmartPointable::~SmartPointable()
{
    destroyed.Emit();
    destroyed.DisconnectAll();
}

float MortalObject::GetLethalTime() const
{
    return 1.2f;
}

void MortalObject::Update(float dt)
{
    if (IsInDanger()) {
        if (!m_inDanger) {
            m_inDanger = true;
            SetDanger(true);
        }
        m_dangerTime += dt;
        // With the default 1.2 seconds and steps of 0.5 the sums are 0.5, 1.0 and 1.5, so the
        // third step kills.
        if (m_dangerTime > GetLethalTime() && !m_dead) {
            OnKilled();
            Die();
            m_dead = true;
        }
    } else {
        if (m_inDanger) {
            m_inDanger = false;
            SetDanger(false);
        }
        m_dangerTime = 0.0f;
    }
}

void MortalObject::Kill()
{
    if (m_dead)
        return;
    OnKilled();
    Die();
    m_dead = true;
}
