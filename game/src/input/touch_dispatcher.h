#pragma once
// The routing of touches to a screen's controls.
//
// Every screen owns one dispatcher, listening to the engine's touch bus for
// its whole life. A touch point is mapped into the world space of the camera
// that draws a control's layer (the inverse of its view and projection). A
// new touch picks its controls afresh: of the enabled controls with a live
// node, only those at the highest ModalLevel present count (hit or not); the
// hits are ordered topmost first (later layer sets, then upper layers, then
// smaller global Z, else collection order) and taken in that order until an
// EXCLUSIVE hit (which alone is kept) or a STOP_DIGGING hit (the last one).
// The holders of a touch get its moves (changes under 0.0001 in local space
// are dropped; content moving under a finger makes moves too, except where a
// control's answer to a move moved its own node: the finger's place on the
// node is then taken again, as each such move would answer itself without
// end) and its end;
// each answer's AbortMode can take the touch from other holders:
//
//   ABORT_UNDER     to TouchMove   later holders are cancelled and dropped
//   ABORT_EXCLUSIVE to TouchMove   every other holder is cancelled and dropped
//   ABORT_UNDER     to TouchBegin  later selected controls never hear of it
//   ABORT_EXCLUSIVE to TouchBegin  holders that already began are cancelled
//   ABORT_UNDER     to TouchEnd    later live holders are cancelled
//   ABORT_EXCLUSIVE to TouchEnd    every other holder is cancelled
//
// Events arrive while the engine delivers queued input; a disabled
// dispatcher drops them (nothing is kept for later). With multitouch off,
// only the touch already tracked is handled.
#include <map>
#include <memory>
#include <vector>

#include "game/src/input/touch_event.h"
#include "vexo/math/vector.h"
#include "vexo/nocopy.h"
#include "vexo/yacsi/signal.h"

namespace vexo::input {
struct TouchEvent;
}

namespace game {
class LayerSet;
}

namespace game::controls {
class Control;
class ControlCollection;
} // namespace game::controls

namespace game::input {

// The screen's layer set first, then those of the open windows in opening
// order. Not owned.
using LayerSets = std::vector<LayerSet*>;

class TouchTracker : private vexo::Nocopy {
public:
    explicit TouchTracker(int touchId);
    ~TouchTracker();

    struct Holder {
        std::shared_ptr<controls::Control> control;
        vexo::math::Vector2<float> localPoint;
        yacsi::ScopedConnection moved;
        yacsi::ScopedConnection destroyed;
    };

    int GetTouchId() const { return m_touchId; }
    // The controls holding the touch, in order.
    std::vector<controls::Control*> GetHolders() const;

private:
    friend class TouchDispatcher;

    int m_touchId;
    std::vector<std::unique_ptr<Holder>> m_holders;
    vexo::math::Vector2<float> m_point;
    LayerSets m_layerSets;
};

class TouchDispatcher : private vexo::Nocopy {
public:
    // Connected to the touch bus, input off, multitouch on.
    TouchDispatcher();
    // Leaves the bus; the trackers go without telling the controls.
    ~TouchDispatcher();

    void Enable() { m_enabled = true; }
    void Disable() { m_enabled = false; }
    bool IsEnabled() const { return m_enabled; }
    void SetMultitouch(bool multitouch) { m_multitouch = multitouch; }
    // The collection new touches choose from (not owned; null: none).
    void SetControls(controls::ControlCollection* controls) { m_controls = controls; }
    // Also replaces the copy every live tracker holds, so that no tracker
    // keeps a set that a closed window takes with it.
    void SetLayerSets(const LayerSets& sets);

    void OnTouchEvent(vexo::input::TouchEvent& event);

    // The tracker of the touch id, or null (for tests and tools).
    const TouchTracker* FindTracker(int touchId) const;
    // The touch point in the world space of the control's layer: NaN for a
    // destroyed node; the raw point when its root is in no layer set.
    vexo::math::Vector2<float> MapToControl(const TouchTracker& tracker, controls::Control& control) const;

private:
    // Position of a control in the drawing order.
    struct Hit {
        std::shared_ptr<controls::Control> control;
        int setIndex;
        int layerIndex;
        float globalZ;
    };

    void Move(TouchTracker& tracker);
    // One holder's share of Move; false when its answer ended the pass.
    bool MoveHolder(TouchTracker& tracker, std::size_t index);
    void OnNodeMoved(int touchId, controls::Control* control);
    void OnNodeDestroyed(int touchId, controls::Control* control);
    void Begin(TouchTracker& tracker);
    void End(TouchTracker& tracker);
    Hit Locate(const TouchTracker& tracker, const std::shared_ptr<controls::Control>& control) const;

    yacsi::SlotId m_connection;
    controls::ControlCollection* m_controls = nullptr;
    bool m_enabled = false;
    bool m_multitouch = true;
    // The control answering a move now (MoveHolder): its own node moved by
    // that answer is no move of the finger to hand back to it.
    controls::Control* m_answering = nullptr;
    LayerSets m_layerSets;
    std::map<int, std::unique_ptr<TouchTracker>> m_trackers;
};

} // namespace game::input
