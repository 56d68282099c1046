#pragma once
// The registry of the cameras of one scene tree: the part of a Root (and of
// a sub-scene) that the cameras below it join.
//
// A camera joins the registry of its tree when it is made below it
// (Camera's constructor asks its parent's get_camera_root) and leaves the
// same registry when it is destroyed; copies of cameras join none. The list
// does not own the cameras and keeps the order in which they joined.
//
// The registry shares the node's weak-pointer anchor (a virtual base), so a
// camera that outlives its tree finds the registry gone instead of writing
// into freed memory.
#include <vector>

#include "vexo/atom.h"
#include "vexo/wow_ptr.h"

namespace vexo::lib3d::hard {
class Hardware;
class RenderList;
} // namespace vexo::lib3d::hard

namespace vexo::lib3d::node {

class Camera;

class CameraRoot : public virtual WowPointable {
public:
    CameraRoot() = default;
    // A copy starts with no cameras.
    CameraRoot(const CameraRoot&) : WowPointable() {}
    CameraRoot& operator=(const CameraRoot&) = delete;
    virtual ~CameraRoot();

    // Draws the tree; Root implements it as its node render operation.
    virtual void render(hard::Hardware* hardware, hard::RenderList& list) = 0;

    // The first registered camera whose Name is the name, or null.
    Camera* find_camera(const Atom& name) const;
    const std::vector<Camera*>& get_cameras() const { return m_cameras; }

    // Called by Camera only: appends the camera; removes its first entry.
    void add_camera(Camera* camera);
    void remove_camera(Camera* camera);

private:
    std::vector<Camera*> m_cameras;
};

} // namespace vexo::lib3d::node
