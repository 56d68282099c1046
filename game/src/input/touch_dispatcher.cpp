// Touch dispatch: trackers, the choice of controls for a new touch, moves,
// ends and the abort answers.
#include "game/src/input/touch_dispatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/src/controls/control.h"
#include "game/src/controls/control_collection.h"
#include "game/src/layer.h"
#include "vexo/input/event_bus.h"
#include "vexo/lib3d/node/camera.h"
#include "vexo/lib3d/node/node.h"
#include "vexo/math/matrix.h"

namespace game::input {

namespace {

using Vec2 = vexo::math::Vector2<float>;

// Local moves smaller than this in both coordinates are not reported.
constexpr float kMoveThreshold = 0.0001f;

// One coordinate is enough: a change of (0.00005, 0.0002) counts, (0.00005, 0.00005) does not.
// Comparisons with NaN are false, so a point that could not be mapped never counts as a move.
bool MovedEnough(const Vec2& a, const Vec2& b)
{
    return std::fabs(a.x - b.x) >= kMoveThreshold || std::fabs(a.y - b.y) >= kMoveThreshold;
}

TouchEvent MakeEvent(const Vec2& position, const Vec2& local, int touchId)
{
    TouchEvent event;
    event.position = position;
    event.localPosition = local;
    event.touchId = touchId;
    // A control that leaves this field alone lets the touch go on to the other holders.
    event.abort = DONT_ABORT;
    return event;
}

// The inverse of a camera's projection. A projection with a flat depth range
// (near and far planes equal, as a camera made in code starts) has no
// inverse, yet its x, y and w do not depend on depth: the depth row is then
// taken as the identity's, which leaves the touch mapping exact.
vexo::math::Matrix InvertProjection(const vexo::math::Matrix& projection)
{
    vexo::math::Matrix inverse = vexo::math::Matrix::Invert(projection);
    bool finite = true;
    // One infinite or NaN entry is enough to reject the inverse.
    for (float v : inverse.m)
        finite = finite && std::isfinite(v);
    if (finite)
        return inverse;
    vexo::math::Matrix flat = projection;
    // Only row 2 changes, to 0 0 1 0; the rows that give x, y and w keep the projection's values.
    for (int c = 0; c < 4; ++c)
        flat(2, c) = c == 2 ? 1.0f : 0.0f;
    return vexo::math::Matrix::Invert(flat);
}

} // namespace

// The starting point is the smallest positive normal float, practically zero. OnTouchEvent writes
// the real point before anything maps it.
TouchTracker::TouchTracker(int touchId)
    : m_touchId(touchId), m_point(std::numeric_limits<float>::min(), std::numeric_limits<float>::min())
{}

TouchTracker::~TouchTracker() = default;

// The pointers are not owning; they are good only as long as something, such as the holder, keeps
// the control.
std::vector<controls::Control*> TouchTracker::GetHolders() const
{
    std::vector<controls::Control*> holders;
    for (const auto& holder : m_holders)
        holders.push_back(holder->control.get());
    return holders;
}

TouchDispatcher::TouchDispatcher()
{
    m_connection =
        vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Connect(this, &TouchDispatcher::OnTouchEvent);
}

TouchDispatcher::~TouchDispatcher()
{
    vexo::input::EventBus<vexo::input::TouchEvent>::Instance().Disconnect(m_connection);
}

void TouchDispatcher::SetLayerSets(const LayerSets& sets)
{
    // Trackers work on their own copies, so replacing the dispatcher's list alone would leave
    // pointers to closed windows' sets in touches still under way.
    m_layerSets = sets;
    for (auto& [id, tracker] : m_trackers)
        tracker->m_layerSets = sets;
}

const TouchTracker* TouchDispatcher::FindTracker(int touchId) const
{
    auto found = m_trackers.find(touchId);
    return found == m_trackers.end() ? nullptr : found->second.get();
}

Vec2 TouchDispatcher::MapToControl(const TouchTracker& tracker, controls::Control& control) const
{
    vexo::lib3d::node::Node* node = control.GetNode();
    // Without a node there is no layer to map into; NaN makes every later comparison with the
    // point fail.
    if (!node) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        return Vec2(nan, nan);
    }
    // Layers are matched by the top node of the control's tree. The first set that knows this node
    // decides, and null entries are passed over.
    vexo::lib3d::node::Node* root = node->get_top();
    for (LayerSet* set : tracker.m_layerSets) {
        if (!set)
            continue;
        const int index = set->FindLayerIndex(root);
        if (index < 0)
            continue;
        vexo::lib3d::node::Camera* camera = set->GetLayers()[static_cast<std::size_t>(index)]->GetCamera();
        // A layer without a camera has no mapping, so the touch point is used unchanged.
        if (!camera)
            return tracker.m_point;
        const vexo::lib3d::node::Camera::Data& data = camera->update_view();
        // Applied to a point, the product first undoes the projection and then applies data.view.
        const vexo::math::Matrix m = data.view * InvertProjection(data.projection);
        const float x = tracker.m_point.x;
        const float y = tracker.m_point.y;
        // The touch is taken as (x, y, 0, 1), so column 2 of the matrix drops out. The division by
        // w completes the mapping: rx = 6 with rw = 2 gives x = 3.
        const float rx = m(0, 0) * x + m(0, 1) * y + m(0, 3);
        const float ry = m(1, 0) * x + m(1, 1) * y + m(1, 3);
        const float rw = m(3, 0) * x + m(3, 1) * y + m(3, 3);
        return Vec2(rx / rw, ry / rw);
    }
    return tracker.m_point;
}

void TouchDispatcher::OnTouchEvent(vexo::input::TouchEvent& event)
{
    if (!m_enabled || !m_controls)
        return;
    // In single-touch mode a second finger is ignored as long as any tracker exists; events of the
    // tracked id still pass.
    if (!m_multitouch && !m_trackers.empty() && !m_trackers.count(event.id))
        return;

    // An event of any phase makes a tracker, but only Begin gives it holders. Until then its moves
    // and its end reach no control.
    std::unique_ptr<TouchTracker>& slot = m_trackers[event.id];
    if (!slot)
        slot = std::make_unique<TouchTracker>(event.id);
    TouchTracker& tracker = *slot;
    tracker.m_layerSets = m_layerSets;
    // The vertical axis is turned round here: an event y of 0.25 is stored as -0.25. Everything
    // after this uses the flipped point.
    tracker.m_point = Vec2(event.x, -event.y);

    // Holders hear of the new position before the phase is handled, so a finger that moved and
    // lifted in one event gives TouchMove and then TouchEnd.
    Move(tracker);
    switch (event.phase) {
    case vexo::input::TouchEvent::Began:
        // A touch can begin again under an id that still has holders, for instance when its end
        // came while the dispatcher was disabled. The old holders get their end before new ones
        // are chosen.
        if (!tracker.m_holders.empty())
            End(tracker);
        Begin(tracker);
        break;
    case vexo::input::TouchEvent::Ended:
        End(tracker);
        // This destroys the tracker, so the reference above must not be used after it.
        m_trackers.erase(event.id);
        break;
    default:
        break;
    }
}

void TouchDispatcher::Move(TouchTracker& tracker)
{
    // The size is read again on each turn because an answer can shorten the list. A false result
    // means the list was cut or the holder is gone, so the index no longer fits.
    for (std::size_t i = 0; i < tracker.m_holders.size(); ++i)
        if (!MoveHolder(tracker, i))
            return;
}

bool TouchDispatcher::MoveHolder(TouchTracker& tracker, std::size_t index)
{
    TouchTracker::Holder& holder = *tracker.m_holders[index];
    // This copy keeps the control alive through its own answer, even if that answer drops the
    // holder.
    std::shared_ptr<controls::Control> control = holder.control;
    vexo::lib3d::node::Node* node = control->GetNode();
    if (!node)
        return true;
    const Vec2 position = MapToControl(tracker, *control);
    const Vec2 local = node->world_to_local(position);
    if (!MovedEnough(local, holder.localPoint))
        return true;
    // Stored before the call, so that a move arriving during the answer is measured from the new
    // place and the same change is not reported twice.
    holder.localPoint = local;
    TouchEvent event = MakeEvent(position, local, tracker.m_touchId);
    // The former value is put back afterwards, since calls nest: one control's answer may move the
    // node of another control, which then answers a move of its own.
    controls::Control* const outer = m_answering;
    m_answering = control.get();
    control->TouchMove(event);
    m_answering = outer;

    // The holder may have gone meanwhile; find it again.
    auto& holders = tracker.m_holders;
    auto self =
        std::find_if(holders.begin(), holders.end(), [&](const auto& h) { return h->control.get() == control.get(); });
    if (self == holders.end())
        return false;
    // With holders A, B and C and this answer from B, C is cancelled and A stays. The list is cut
    // before the cancel calls, so code they run already sees the touch without C.
    if (event.abort == ABORT_UNDER) {
        std::vector<std::unique_ptr<TouchTracker::Holder>> dropped;
        std::move(self + 1, holders.end(), std::back_inserter(dropped));
        holders.erase(self + 1, holders.end());
        for (auto& other : dropped)
            other->control->TouchCancel(tracker.m_touchId);
        return false;
    }
    if (event.abort == ABORT_EXCLUSIVE) {
        // Moving the answering holder out leaves a null in its place, which the loop below skips.
        // Here too the list is final before the others are told.
        std::unique_ptr<TouchTracker::Holder> kept = std::move(*self);
        std::vector<std::unique_ptr<TouchTracker::Holder>> dropped;
        for (auto& other : holders)
            if (other)
                dropped.push_back(std::move(other));
        holders.clear();
        holders.push_back(std::move(kept));
        for (auto& other : dropped)
            other->control->TouchCancel(tracker.m_touchId);
        return false;
    }
    return true;
}

// Runs when a held node's transform changes, which shifts the finger's local point although the
// finger rests. The tracker is looked up by id because it may be gone by now.
void TouchDispatcher::OnNodeMoved(int touchId, controls::Control* control)
{
    auto found = m_trackers.find(touchId);
    if (found == m_trackers.end())
        return;
    TouchTracker& tracker = *found->second;
    for (std::size_t i = 0; i < tracker.m_holders.size(); ++i)
        if (tracker.m_holders[i]->control.get() == control) {
            if (control == m_answering) {
                // The control moved its own node answering the finger: the
                // finger's place on the node is taken again, not handed back
                // as a move (each such move would answer itself).
                if (vexo::lib3d::node::Node* node = control->GetNode())
                    tracker.m_holders[i]->localPoint = node->world_to_local(MapToControl(tracker, *control));
                return;
            }
            MoveHolder(tracker, i);
            // The answer may have changed the holder list, so the loop must not go on.
            return;
        }
}

void TouchDispatcher::OnNodeDestroyed(int touchId, controls::Control* control)
{
    auto found = m_trackers.find(touchId);
    if (found == m_trackers.end())
        return;
    for (auto& holder : found->second->m_holders)
        if (holder->control.get() == control)
            holder->moved = yacsi::Connection();
}

TouchDispatcher::Hit TouchDispatcher::Locate(const TouchTracker& tracker,
                                             const std::shared_ptr<controls::Control>& control) const
{
    // The indices of -1 sort a control whose root is in no layer set behind all that were found in
    // one.
    Hit hit{control, -1, -1, 0.0f};
    vexo::lib3d::node::Node* node = control->GetNode();
    if (!node)
        return hit;
    hit.globalZ = node->get_global_z();
    vexo::lib3d::node::Node* root = node->get_top();
    for (std::size_t i = 0; i < tracker.m_layerSets.size(); ++i) {
        if (!tracker.m_layerSets[i])
            continue;
        const int layer = tracker.m_layerSets[i]->FindLayerIndex(root);
        if (layer >= 0) {
            hit.setIndex = static_cast<int>(i);
            hit.layerIndex = layer;
            break;
        }
    }
    return hit;
}

void TouchDispatcher::Begin(TouchTracker& tracker)
{
    // Candidates: the highest modal level counts over every enabled control
    // with a live node, hit or not.
    int highest = std::numeric_limits<std::int32_t>::min();
    // Shared pointers, so that a selected control outlives an earlier control's answer that takes
    // it out of the collection.
    std::vector<std::shared_ptr<controls::Control>> hits;
    m_controls->ForEach([&](const std::shared_ptr<controls::Control>& control) {
        if (!control || control->IsNodeDestroyed() || !control->IsEnabled() || !control->GetNode())
            return;
        highest = std::max(highest, control->GetModalLevel());
        if (control->HitTest(MapToControl(tracker, *control)))
            hits.push_back(control);
    });
    // The filter must wait until all controls were seen, as the highest level may come last. With
    // an unhit control at level 5 and hits at level 0, every hit is removed and the touch gets no
    // holder.
    hits.erase(std::remove_if(hits.begin(), hits.end(),
                              [&](const auto& control) { return control->GetModalLevel() < highest; }),
               hits.end());

    std::vector<Hit> ordered;
    for (const auto& control : hits)
        ordered.push_back(Locate(tracker, control));
    // Set index decides before layer index: set 1, layer 0 comes ahead of set 0, layer 3. Within
    // one layer a global Z of 1 precedes 2, and the stable sort keeps collection order for equals.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Hit& a, const Hit& b) {
        if (a.setIndex != b.setIndex)
            return a.setIndex > b.setIndex;
        if (a.layerIndex != b.layerIndex)
            return a.layerIndex > b.layerIndex;
        return a.globalZ < b.globalZ;
    });

    std::vector<std::shared_ptr<controls::Control>> selection;
    for (const Hit& hit : ordered) {
        const InputSharing sharing = hit.control->GetInputSharing();
        // Replaces even the hits picked before it. For A, B, C in this order, an EXCLUSIVE B
        // leaves only B, while a STOP_DIGGING B leaves A and B.
        if (sharing == INPUT_SHARE_EXCLUSIVE) {
            selection.assign(1, hit.control);
            break;
        }
        selection.push_back(hit.control);
        if (sharing == INPUT_SHARE_STOP_DIGGING)
            break;
    }

    tracker.m_holders.clear();
    const int touchId = tracker.m_touchId;
    for (const auto& control : selection) {
        vexo::lib3d::node::Node* node = control->GetNode();
        if (!node)
            continue; // destroyed by an earlier control's answer
        const Vec2 position = MapToControl(tracker, *control);
        auto holder = std::make_unique<TouchTracker::Holder>();
        holder->control = control;
        // The place where the finger landed is the base from which the first move is measured.
        holder->localPoint = node->world_to_local(position);
        controls::Control* raw = control.get();
        // The slots carry the touch id and control, not the holder or its index, because both can
        // change while the touch lasts. The raw pointer is covered by the shared one in the holder
        // that owns the connection.
        holder->moved = node->transform_changed.Connect([this, touchId, raw] { OnNodeMoved(touchId, raw); });
        holder->destroyed =
            control->GetNodeDestroyedSignal().Connect([this, touchId, raw] { OnNodeDestroyed(touchId, raw); });
        // Built before the holder is handed to the list, since the local pointer is null after
        // that.
        TouchEvent event = MakeEvent(position, holder->localPoint, touchId);
        // The holder is listed before TouchBegin, so a node moved by the answer finds it through
        // OnNodeMoved.
        tracker.m_holders.push_back(std::move(holder));
        control->TouchBegin(event);
        if (event.abort == ABORT_UNDER)
            break;
        // If A has begun and B answers this way, A is cancelled, B stays and a selected C never
        // begins. Holders are compared by control, and the emptied places are removed before the
        // cancel calls.
        if (event.abort == ABORT_EXCLUSIVE) {
            std::vector<std::unique_ptr<TouchTracker::Holder>> dropped;
            for (auto& other : tracker.m_holders)
                if (other->control != control)
                    dropped.push_back(std::move(other));
            tracker.m_holders.erase(std::remove(tracker.m_holders.begin(), tracker.m_holders.end(), nullptr),
                                    tracker.m_holders.end());
            for (auto& other : dropped)
                other->control->TouchCancel(touchId);
            break;
        }
    }
}

void TouchDispatcher::End(TouchTracker& tracker)
{
    // Take the holders out first: the controls' answers may start new work
    // on this tracker.
    std::vector<std::unique_ptr<TouchTracker::Holder>> holders = std::move(tracker.m_holders);
    tracker.m_holders.clear();
    // Sharing is asked anew at the end. If a holder is EXCLUSIVE by now, it alone gets the end and
    // the others are released without a call.
    auto exclusive = std::find_if(holders.begin(), holders.end(), [](const auto& holder) {
        return holder->control->GetInputSharing() == INPUT_SHARE_EXCLUSIVE;
    });
    if (exclusive != holders.end()) {
        std::unique_ptr<TouchTracker::Holder> kept = std::move(*exclusive);
        holders.clear();
        holders.push_back(std::move(kept));
    }

    const int touchId = tracker.m_touchId;
    for (std::size_t i = 0; i < holders.size(); ++i) {
        TouchTracker::Holder& holder = *holders[i];
        // The node's signals are cut before the answer, so a control that moves or destroys its
        // node in TouchEnd causes no further calls here.
        holder.moved = yacsi::Connection();
        holder.destroyed = yacsi::Connection();
        if (holder.control->IsNodeDestroyed())
            continue;
        // The position is mapped from the final point, whereas the local point is the last one
        // stored and so lacks a closing change below the move threshold.
        TouchEvent event = MakeEvent(MapToControl(tracker, *holder.control), holder.localPoint, touchId);
        holder.control->TouchEnd(event);
        // Holders before this one have already had their TouchEnd and are left alone.
        if (event.abort == ABORT_UNDER) {
            for (std::size_t j = i + 1; j < holders.size(); ++j)
                if (!holders[j]->control->IsNodeDestroyed())
                    holders[j]->control->TouchCancel(touchId);
            return;
        }
        // Unlike above, this reaches back: if the second of three answers so, the first gets a
        // cancel after its TouchEnd and the third a cancel instead of one.
        if (event.abort == ABORT_EXCLUSIVE) {
            for (std::size_t j = 0; j < holders.size(); ++j)
                if (j != i)
                    holders[j]->control->TouchCancel(touchId);
            return;
        }
    }
}

} // namespace game::input
