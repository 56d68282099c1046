#pragma once
// Drag controls.
//
// DragAndDrop is a button that turns a touch moved at least Threshold from
// where it began (d >= Threshold) into a drag. One touch drives it at a time;
// other touches are ignored until that one ends or is cancelled. The move
// that starts the drag is reported by OnDragStart (dragStartSignal) and
// OnDrag (dragSignal), and only that move gets AbortOnThreshold written into
// the touch's abort. The end releases and clicks like a button, then drops
// (dropSignal) when it dragged.
//
// DragArea also picks scene nodes: at a drag start, the candidates under the
// touch (visible, global bounds strictly containing it; only the one of
// smallest Z with pick one); every drag move moves them with the finger; the
// drop reports each on the first target whose global bounds contain its
// position, or nowhere. Its lists, factors and flags are set by code; nodes
// are held weakly and destroyed ones are skipped.
//
// Elements: <AbortOnThreshold Value="ABORT_EXCLUSIVE"/>, <Threshold
// Value="10"/>, the button's state elements and the common children; no
// attribute.
#include <vector>

#include "game/src/controls/button.h"
#include "game/src/controls/control_loader.h"
#include "vexo/xml/value_parser.h"

namespace game::controls {

class DragAndDrop;

// <Threshold Value="..."/>: a float.
class ThresholdLoader : public vexo::xml::ValueParser<float> {
public:
    using ValueParser::ValueParser;
};

class DragAndDropLoader : public ButtonLoader {
public:
    explicit DragAndDropLoader(DragAndDrop& control);

    bool OnAttribute(vexo::xml::Provider& provider, const std::string& name, const std::string& value) override;
    bool OnNode(vexo::xml::Provider& provider, const std::string& name) override;

private:
    DragAndDrop* m_control;
};

class DragAndDrop : public Button {
public:
    using EventSignal = yacsi::Signal<input::TouchEvent*>;

    DragAndDrop(const vexo::Atom& name, vexo::lib3d::node::Node* node);
    ~DragAndDrop() override;

    EventSignal dragSignal;
    EventSignal dragStartSignal;
    EventSignal dropSignal;

    void SetThreshold(float threshold) { m_threshold = threshold; }
    float GetThreshold() const { return m_threshold; }
    void SetAbortOnThreshold(input::AbortMode mode) { m_abortOnThreshold = mode; }
    input::AbortMode GetAbortOnThreshold() const { return m_abortOnThreshold; }
    int GetActiveTouch() const { return m_activeTouch; }
    bool IsDragging() const { return m_dragging; }

    vexo::xml::ObjectANSI* GetLoader(SceneRoots roots) override;
    void Accept(ControlVisitor& visitor) override;
    void TouchBegin(input::TouchEvent& event) override;
    void TouchMove(input::TouchEvent& event) override;
    void TouchEnd(input::TouchEvent& event) override;
    void TouchCancel(int touchId) override;

    // Forgets the active touch.
    virtual void Reset();
    virtual void OnDragStart(input::TouchEvent& event);
    virtual void OnDrag(input::TouchEvent& event);
    virtual void OnDrop(input::TouchEvent& event);
    virtual void OnDragCancel(int touchId);

private:
    DragAndDropLoader m_loader;
    int m_activeTouch = -1;
    vexo::math::Vector2<float> m_startPoint;
    input::AbortMode m_abortOnThreshold = input::DONT_ABORT;
    float m_threshold = 0.0f;
    bool m_dragging = false;
};

class DragArea : public DragAndDrop {
public:
    using Node = vexo::lib3d::node::Node;

    DragArea(const vexo::Atom& name, Node* node);
    ~DragArea() override;

    yacsi::Signal<Node*, vexo::math::Vector2<float>*> pickSignal;
    yacsi::Signal<Node*, vexo::math::Vector2<float>*> nodeMovedSignal;
    yacsi::Signal<Node*> dropNowhereSignal;
    yacsi::Signal<Node*, Node*> dropOnTargetSignal;

    void SetCandidates(const std::vector<Node*>& nodes);
    void SetTargets(const std::vector<Node*>& nodes);
    void SetOffsetFactors(vexo::math::Vector2<float> factors) { m_factors = factors; }
    void SetPickOne(bool pickOne) { m_pickOne = pickOne; }
    void SetKeepSharing(bool keepSharing) { m_keepSharing = keepSharing; }
    void SetRelative(bool relative) { m_relative = relative; }
    // The nodes being dragged (destroyed ones read null).
    std::vector<Node*> GetDragged() const;

    void Accept(ControlVisitor& visitor) override;
    void OnDragStart(input::TouchEvent& event) override;
    void OnDrag(input::TouchEvent& event) override;
    void OnDrop(input::TouchEvent& event) override;
    void OnDragCancel(int touchId) override;

private:
    struct Dragged {
        vexo::WowPtr<Node> node;
        vexo::math::Vector2<float> start;
    };

    void FinishNodeDrag();

    std::vector<vexo::WowPtr<Node>> m_candidates;
    std::vector<vexo::WowPtr<Node>> m_targets;
    std::vector<Dragged> m_dragged;
    vexo::math::Vector2<float> m_dragStart;
    vexo::math::Vector2<float> m_factors;
    bool m_pickOne = false;
    bool m_keepSharing = true;
    bool m_relative = true;
};

} // namespace game::controls
