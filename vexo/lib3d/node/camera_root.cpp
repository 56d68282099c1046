/*
 * Keeps a tree's cameras as plain pointers in joining order and finds one by name with a linear
 * scan, where the first match wins.
 */
#include "vexo/lib3d/node/camera_root.h"

#include <algorithm>

#include "vexo/lib3d/node/camera.h"

namespace vexo::lib3d::node {

CameraRoot::~CameraRoot() = default;

Camera* CameraRoot::find_camera(const Atom& name) const
{
    for (Camera* camera : m_cameras)
        if (camera->Name.Get() == name)
            return camera;
    return nullptr;
}

void CameraRoot::add_camera(Camera* camera)
{
    m_cameras.push_back(camera);
}

void CameraRoot::remove_camera(Camera* camera)
{
    const auto it = std::find(m_cameras.begin(), m_cameras.end(), camera);
    // A camera that never joined is not found, and erase must not be given end().
    if (it != m_cameras.end())
        m_cameras.erase(it);
}

} // namespace vexo::lib3d::node
