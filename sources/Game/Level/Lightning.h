#pragma once
// The lightning power-up's strike: the hit set a power-up reaches, the
// strike sequence that jumps along the links from it, the bolts, and the
// weak shape reference they hold.
//
// Explosion (Bomb::Explode): the power-up collects its hits (its own group,
// every candy group linked to it whole, linked rocks that still live;
// stones and indestructible obstacles never; power-ups reached this way add
// their own hits) and the level plays a LightningAnimation over them.
//
// The strike sequence pauses the level and follows the links outward from
// the power-up, depth first: every shape of the hit set that the links
// reach is the target of exactly one bolt. The bolts of one source appear
// together; the next source's follow LightningAnimation::kStrikeStep later.
// A bolt (LightningElement) grows to its full length over the first
// kGrowFraction of its life and lands at kLandFraction of it (0.04 s and
// 0.28 s of kDuration, as the values below make it): it removes its
// target's current group (a candy) or kills it (a rock). A target that died
// or went before its bolt landed is left alone; the bolt still counts as
// landed. A bolt whose sprite raises "Finish" before it landed lands then.
// When every bolt has landed the action is finished (scored, the level's
// after-action work) and the level resumes unless the action won it.
//
// Main thread only; the level owns the running animations.
#include <memory>
#include <set>
#include <vector>

#include "vexo/animation/abstract_animation.h"
#include "vexo/animation/composite.h"
#include "vexo/math/vector.h"
#include "vexo/wow_ptr.h"
#include "vexo/yacsi/signal.h"

namespace vexo::lib3d::node {
class Node;
class Sprite;
} // namespace vexo::lib3d::node

class Bomb;
class Level;
class LevelStatistics;
class Shape;

// A weak reference to a shape with its last known position: it reads null
// once the shape is destroyed, and every read while the shape exists
// refreshes the position from the body, so a gone shape keeps its last one.
class ShapeRef {
public:
    using Vector2 = vexo::math::Vector2<float>;

    ShapeRef() = default;
    explicit ShapeRef(Shape* shape);
    ShapeRef(const ShapeRef& other);
    ShapeRef& operator=(const ShapeRef& other);
    ~ShapeRef();

    Shape* Get() const { return m_shape; }
    // The body's position while the shape exists, else the last one read.
    Vector2 GetPosition();

private:
    void Bind(Shape* shape);
    void OnDestroyed();

    Shape* m_shape = nullptr;
    Vector2 m_position;
    yacsi::Connection m_connection;
};

// The power-ups' hit set, ordered by identity (the strikes' order comes from
// the links).
using HitSet = std::set<Shape*>;

class LightningAnimation : public vexo::animation::Sequence {
public:
    using SceneNode = vexo::lib3d::node::Node;

    // The time between strike steps, and the pause after the last one before
    // Finish, in seconds.
    static constexpr float kStrikeStep = 0.04f;
    static constexpr float kFinishPause = 0.5f;

    // Pauses the level, builds the strikes from the power-up over the hits
    // (emptying the set of what the links reach), then a pause of
    // kFinishPause and Finish. Bolt sprites are made under effectParent.
    LightningAnimation(SceneNode* effectParent, LevelStatistics& statistics, Bomb& bomb, HitSet& hits);
    ~LightningAnimation() override;

    // One strike step from source for every target of its neighbours in
    // hits (each taken out of hits), then the same from each target in
    // order.
    void BuildStrikes(Shape* source, HitSet& hits);
    // pending += the targets; a step that makes their bolts, then
    // kStrikeStep.
    void AddStrike(Shape* source, const std::vector<Shape*>& targets);

    // The sequence; 0 while a bolt has not landed, else Finish and all of dt.
    float Update(float dt) override;
    // Once: finishes the action, then resumes the level unless it is won.
    void Finish();
    // A bolt has landed.
    void OnBoltLanded();

    // The strike steps in the order built: a source and its targets
    // (pointers as they were then, for inspection).
    struct Strike {
        Shape* source;
        std::vector<Shape*> targets;
    };
    const std::vector<Strike>& GetStrikes() const { return m_strikes; }

    Level& GetLevel() const;
    int GetPending() const { return m_pending; }
    bool IsFinished() const { return m_finished; }

private:
    LevelStatistics& m_statistics;
    int m_pending = 0;
    SceneNode* m_effectParent;
    bool m_finished = false;
    std::vector<Strike> m_strikes;
};

// One bolt from a source to a target: a sprite (frame kBoltFrame of
// "data/shapes/shapes.atlas" with "data/shapes/lightning.anim") anchored at
// its left middle on the source, turned toward the target and stretched to
// it over its first kGrowFraction of kDuration; it lands above
// kLandFraction of kDuration and lives kDuration or until its sprite raises
// "Finish".
class LightningElement : public vexo::animation::DurableAnimation {
public:
    using SceneNode = vexo::lib3d::node::Node;

    // A bolt's life in seconds, and the parts of it over which it grows and
    // after which it lands.
    static constexpr float kDuration = 0.4f;
    static constexpr float kGrowFraction = 0.1f;
    static constexpr float kLandFraction = 0.7f;
    // A bolt's unit length as a part of the field's width.
    static constexpr float kUnitOfFieldWidth = 0.12f;
    // The bolt's picture in "data/shapes/shapes.atlas".
    static constexpr int kBoltFrame = 15;

    LightningElement(SceneNode* effectParent, LightningAnimation& owner, const ShapeRef& source,
                     const ShapeRef& target);
    // Deletes the sprite while it lives.
    ~LightningElement() override;

    float Update(float dt) override;
    // The sprite's "Finish": it goes (the element ends at its next update),
    // and a bolt that has not landed lands now.
    void OnFinish();

    bool IsLanded() const { return m_landed; }
    vexo::lib3d::node::Sprite* GetSprite() const { return m_sprite.get(); }
    // The bolt's unit length: kUnitOfFieldWidth of the field's width, taken
    // at the first bolt of the process.
    static float GetUnitLength();

private:
    void Land();
    void Place(float t);

    bool m_landed = false;
    float m_lengthRatio = 0.0f;
    ShapeRef m_target;
    ShapeRef m_source;
    vexo::WowPtr<vexo::lib3d::node::Sprite> m_sprite;
    LightningAnimation* m_owner;
    // Read by the sprite's "Finish" handler, which may outlive the element.
    std::shared_ptr<LightningElement*> m_self;
};
