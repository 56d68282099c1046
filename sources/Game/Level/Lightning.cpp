// The lightning power-up: its hit set, the strike sequence along the links,
// the bolts and the weak shape reference.
#include "sources/Game/Level/Lightning.h"

#include <algorithm>
#include <cmath>

#include "sources/Game/Level/Character.h"
#include "sources/Game/Level/Level.h"
#include "sources/Game/Level/LevelStatistics.h"
#include "sources/Game/Level/LinkRegistry.h"
#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/animation/xml/action/delete_node_loader.h"
#include "vexo/filesystem/string.h"
#include "vexo/lib3d/node/node_animations.h"
#include "vexo/lib3d/node/node_broadcast.h"
#include "vexo/lib3d/node/sprite.h"

namespace {

using Vector2 = vexo::math::Vector2<float>;

constexpr float kBoltZ = 9.0f;
constexpr float kBoltThickness = 0.7f;
// The bolt picture points the other way: the turn adds (nearly) half a turn.
constexpr float kHalfTurn = 3.1415f;

template <class Property, class T>
void SetIfChanged(Property& property, const T& value)
{
    if (!(property.Get() == value))
        property = value;
}

} // namespace

// ---- ShapeRef ----

ShapeRef::ShapeRef(Shape* shape)
{
    Bind(shape);
}

// The position is copied first because Bind returns early for a null shape: a copy of a reference
// whose shape is gone keeps the last known place. The connection is not copied, as each reference
// needs its own.
ShapeRef::ShapeRef(const ShapeRef& other) : m_position(other.m_position)
{
    Bind(other.m_shape);
}

ShapeRef& ShapeRef::operator=(const ShapeRef& other)
{
    if (this != &other) {
        // OnDestroyed clears whatever shape is held, so the old shape's signal must be cut before
        // the new one is bound, or its later death would null the new shape.
        m_connection.Disconnect();
        m_shape = nullptr;
        m_position = other.m_position;
        Bind(other.m_shape);
    }
    return *this;
}

ShapeRef::~ShapeRef()
{
    // The slot was connected with this object, so a shape that outlives the reference must not
    // call it.
    m_connection.Disconnect();
}

void ShapeRef::Bind(Shape* shape)
{
    m_shape = shape;
    if (!shape)
        return;
    m_position = shape->GetPosition();
    m_connection = shape->destroyed.ConnectPlain(this, &ShapeRef::OnDestroyed);
}

void ShapeRef::OnDestroyed()
{
    m_shape = nullptr;
    m_connection = yacsi::Connection();
}

ShapeRef::Vector2 ShapeRef::GetPosition()
{
    if (m_shape)
        m_position = m_shape->GetPosition();
    return m_position;
}

// ---- Bomb ----

void Bomb::Explode(Level& level, LevelStatistics& statistics)
{
    HitSet hits;
    CollectHits(statistics, hits);
    level.Play(std::make_unique<LightningAnimation>(GetRootNode(), statistics, *this, hits));
}

void Bomb::CollectHits(LevelStatistics& statistics, HitSet& hits)
{
    const std::vector<Shape*> group = GetGroup();
    // Set before the walk, since it ends the recursion: if bomb A reaches bomb B and B's links
    // lead back to A, B finds A's flag set and stops there.
    m_exploded = true;
    statistics.AddPowerUpStrike();
    const LinkRegistry* links = GetLinks();
    if (!links)
        return;
    std::vector<Shape*> chain;
    for (Shape* member : group) {
        // Copied: the walk below reads other lists of the registry only, but
        // a list must not move under its own iteration.
        const LinkRegistry::ShapeList neighbours = links->GetNeighbours(member);
        for (Shape* h : neighbours) {
            if (hits.count(h))
                continue;
            if (h->IsType(kShapeCandy)) {
                for (Shape* m : h->GetGroup()) {
                    hits.insert(m);
                    chain.push_back(m);
                }
            } else if (!h->IsDead() && h->GetType() != kShapeStone && h->GetType() != kShapeIndestructible) {
                hits.insert(h); // a rock
            }
        }
    }
    // The flag is tested for each bomb in turn, because the recursion from one may already have
    // set off a later one in the chain.
    for (Shape* x : chain)
        if (x->IsType(kShapeBomb)) {
            auto* bomb = static_cast<Bomb*>(x);
            if (!bomb->m_exploded)
                bomb->CollectHits(statistics, hits);
        }
}

// ---- LightningAnimation ----

LightningAnimation::LightningAnimation(SceneNode* effectParent, LevelStatistics& statistics, Bomb& bomb, HitSet& hits)
    : m_statistics(statistics), m_effectParent(effectParent)
{
    GetLevel().SetActive(false);
    // All strikes are counted into m_pending here, before the first Update. Steps of 3 and 1
    // targets start it at 4, so it cannot reach 0 while a later step still waits.
    BuildStrikes(&bomb, hits);
    Add(std::make_unique<vexo::animation::Pause>(kFinishPause));
    // A bolt normally lands about 0.28 s after its step, while this action comes 0.54 s after the
    // last step (0.04 + 0.5), so Update usually calls Finish first and m_finished turns this call
    // into nothing.
    Add(std::make_unique<vexo::animation::ExecuteAction>([this] { Finish(); }));
}

LightningAnimation::~LightningAnimation() = default;

Level& LightningAnimation::GetLevel() const
{
    return m_statistics.GetLevel();
}

void LightningAnimation::BuildStrikes(Shape* source, HitSet& hits)
{
    const LinkRegistry* links = source->GetLinks();
    if (!links)
        return;
    std::vector<Shape*> targets;
    for (Shape* neighbour : links->GetNeighbours(source)) {
        const auto found = hits.find(neighbour);
        if (found == hits.end())
            continue;
        // Taken out at once, so no other source can claim it and the recursion runs out. If the
        // bomb links to A and B, and A also links to B, the bomb claims both and A's own step
        // finds nothing.
        hits.erase(found);
        targets.push_back(neighbour);
    }
    if (targets.empty())
        return;
    AddStrike(source, targets);
    // Depth first: as deep as the links of the hit set go (at most the
    // shapes in play).
    for (Shape* target : targets)
        BuildStrikes(target, hits);
}

void LightningAnimation::AddStrike(Shape* source, const std::vector<Shape*>& targets)
{
    m_pending += static_cast<int>(targets.size());
    m_strikes.push_back({source, targets});
    // The step runs later than it is built, and a shape may be destroyed in between, so the action
    // holds weak references instead of the raw pointers.
    std::vector<ShapeRef> targetRefs;
    targetRefs.reserve(targets.size());
    for (Shape* target : targets)
        targetRefs.emplace_back(target);
    Add(std::make_unique<vexo::animation::ExecuteAction>(
        [this, sourceRef = ShapeRef(source), targetRefs = std::move(targetRefs)] {
            for (const ShapeRef& target : targetRefs)
                GetLevel().Play(std::make_unique<LightningElement>(m_effectParent, *this, sourceRef, target));
        }));
    Add(std::make_unique<vexo::animation::Pause>(kStrikeStep));
}

float LightningAnimation::Update(float dt)
{
    // The base's result is dropped: the end is decided by the bolts still pending, not by the
    // steps running out. With no strikes built, the first Update finishes the action.
    Sequence::Update(dt);
    if (m_pending > 0)
        return 0.0f;
    Finish();
    return dt;
}

void LightningAnimation::Finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // Comes before the IsWon test, because finishing the action can win the level, which must then
    // stay paused.
    m_statistics.FinishAction();
    Level& level = GetLevel();
    if (!level.IsWon())
        level.SetActive(true);
}

void LightningAnimation::OnBoltLanded()
{
    // Only counts; Finish is left to the owner's Update, so the level is not resumed from inside a
    // bolt's landing.
    --m_pending;
}

// ---- LightningElement ----

float LightningElement::GetUnitLength()
{
    static const float unit = SizeManager::Instance().fieldWidth * kUnitOfFieldWidth;
    return unit;
}

LightningElement::LightningElement(SceneNode* effectParent, LightningAnimation& owner, const ShapeRef& source,
                                   const ShapeRef& target)
    : DurableAnimation(kDuration),
      m_target(target),
      m_source(source),
      m_owner(&owner),
      m_self(std::make_shared<LightningElement*>(this))
{
    const float unit = GetUnitLength();
    const Vector2 d = m_source.GetPosition() - m_target.GetPosition();
    // Measured once, so a bolt whose ends move later turns with them but keeps this length. With a
    // field 10 wide the unit is 1.2, and shapes 3 apart give 2.5.
    m_lengthRatio = unit > 0.0f ? std::sqrt(d.x * d.x + d.y * d.y) / unit : 0.0f;
    auto* sprite = new vexo::lib3d::node::Sprite(vexo::Atom(), effectParent);
    m_sprite = sprite;
    sprite->set_atlas_frame_index(vexo::filesystem::String("data/shapes/shapes.atlas"), kBoltFrame);
    std::shared_ptr<LightningElement*> self = m_self;
    sprite->get_broadcast().subscribe(vexo::Atom("Finish"), [self] {
        if (*self)
            (*self)->OnFinish();
    });
    sprite->get_animations().load("data/shapes/lightning.anim");
    Update(0.0f);
}

LightningElement::~LightningElement()
{
    *m_self = nullptr;
    if (vexo::lib3d::node::Sprite* sprite = m_sprite.get()) {
        m_sprite = nullptr;
        delete sprite;
    }
}

void LightningElement::Place(float t)
{
    vexo::lib3d::node::Sprite* sprite = m_sprite.get();
    const Vector2 source = m_source.GetPosition();
    Vector2 d = source - m_target.GetPosition();
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length != 0.0f)
        d = Vector2(d.x / length, d.y / length);
    const float s = d.y > 0.0f ? 1.0f : -1.0f;
    SetIfChanged(sprite->Anchor, Vector2(0.0f, 0.5f));
    SetIfChanged(sprite->Position, source);
    SetIfChanged(sprite->Z, kBoltZ);
    // acos covers only half the circle, so the sign of d.y picks the side. For a target at larger
    // x and equal y, d is (-1, 0): -3.1416 + 3.1415 leaves the picture practically unturned.
    // Coinciding ends keep d at zero, which still gives a finite angle.
    SetIfChanged(sprite->Rotation, s * std::acos(std::clamp(d.x, -1.0f, 1.0f)) + kHalfTurn);
    SetIfChanged(sprite->Scale, Vector2(m_lengthRatio * t, kBoltThickness));
}

float LightningElement::Update(float dt)
{
    if (!m_sprite.get())
        return dt;
    elapsed += dt;
    Place(std::min(1.0f, elapsed / (kGrowFraction * kDuration)));
    if (!m_landed && elapsed > kLandFraction * kDuration)
        Land();
    // Hands back the time not used: 0.39 s plus a dt of 0.03 returns about 0.02. A single long dt
    // can land the bolt and end it in the same call.
    if (elapsed > kDuration)
        return std::min(dt, elapsed - kDuration);
    return 0.0f;
}

void LightningElement::Land()
{
    // Set before the strike, so that a "Finish" raised meanwhile cannot land the bolt again and
    // lower the owner's count twice.
    m_landed = true;
    // A target already dead was removed by another bolt (or died on its
    // own): striking it again would record and score it twice.
    Shape* target = m_target.Get();
    if (target && !target->IsDead()) {
        if (target->IsType(kShapeCandy))
            m_owner->GetLevel().RemoveGroup(target->GetGroup(), nullptr);
        else
            target->Kill();
    }
    m_owner->OnBoltLanded();
}

void LightningElement::OnFinish()
{
    vexo::lib3d::node::Sprite* sprite = m_sprite.get();
    if (!sprite)
        return;
    // Deleted after the animation update that raised the event, not
    // under it.
    m_sprite = nullptr;
    // With m_sprite already null, the destructor will not delete the node a second time.
    vexo::animation::xml::action::DeleteNodeLoader::DeleteNode(sprite);
    if (!m_landed)
        Land();
}
