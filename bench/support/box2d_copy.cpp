#include "bench/support/box2d_copy.h"

namespace bench_support {

b2Body* WorldCopy::copyOf(const b2Body* body) const
{
    for (const auto& [original, copy] : bodies)
        if (original == body)
            return copy;
    return nullptr;
}

WorldCopy CopyWorld(b2World& source, b2World& target, Motion motion)
{
    WorldCopy result;
    for (b2Body* body = source.GetBodyList(); body; body = body->GetNext()) {
        b2BodyDef def;
        def.type = body->GetType();
        def.position = body->GetPosition();
        def.angle = body->GetAngle();
        def.linearDamping = body->GetLinearDamping();
        def.angularDamping = body->GetAngularDamping();
        def.fixedRotation = body->IsFixedRotation();
        def.gravityScale = body->GetGravityScale();
        def.allowSleep = body->IsSleepingAllowed();
        if (motion == Motion::Copied) {
            def.linearVelocity = body->GetLinearVelocity();
            def.angularVelocity = body->GetAngularVelocity();
            def.awake = body->IsAwake();
            def.bullet = body->IsBullet();
            def.enabled = body->IsEnabled();
        }
        b2Body* copy = target.CreateBody(&def);
        for (b2Fixture* fixture = body->GetFixtureList(); fixture; fixture = fixture->GetNext()) {
            b2FixtureDef fixtureDef;
            fixtureDef.shape = fixture->GetShape();
            fixtureDef.density = fixture->GetDensity();
            fixtureDef.friction = fixture->GetFriction();
            fixtureDef.restitution = fixture->GetRestitution();
            fixtureDef.isSensor = fixture->IsSensor();
            fixtureDef.filter = fixture->GetFilterData();
            copy->CreateFixture(&fixtureDef);
        }
        if (def.type == b2_dynamicBody) {
            b2MassData mass;
            body->GetMassData(&mass);
            copy->SetMassData(&mass);
        }
        result.bodies.emplace_back(body, copy);
    }
    for (b2Joint* joint = source.GetJointList(); joint; joint = joint->GetNext()) {
        if (joint->GetType() != e_distanceJoint)
            continue;
        auto* distance = static_cast<b2DistanceJoint*>(joint);
        b2DistanceJointDef def;
        def.bodyA = result.copyOf(joint->GetBodyA());
        def.bodyB = result.copyOf(joint->GetBodyB());
        if (!def.bodyA || !def.bodyB)
            continue;
        def.localAnchorA = distance->GetLocalAnchorA();
        def.localAnchorB = distance->GetLocalAnchorB();
        def.length = distance->GetLength();
        def.minLength = distance->GetMinLength();
        def.maxLength = distance->GetMaxLength();
        def.stiffness = distance->GetStiffness();
        def.damping = distance->GetDamping();
        def.collideConnected = joint->GetCollideConnected();
        result.joints.emplace_back(distance, static_cast<b2DistanceJoint*>(target.CreateJoint(&def)));
    }
    return result;
}

} // namespace bench_support
