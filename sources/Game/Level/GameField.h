#pragma once
// The game-field camera of a level: the layer root that holds the shapes'
// sprites ("GameField"), its orthographic camera ("GameFieldCamera") and the
// display layer ("Default"). It maps points between the display layer and
// the field and fits the camera around the shapes in play.
//
// Fit (blend t, 1 at attach): the box round every shape's body position,
// grown by twice the shape radius on each side and clamped to the bounds
// (the same grown box, taken at attach), sets the target zoom
// max(width / camera width, height / field height) and the target position
// (the box's centre, raised by half the camera's margin over the field);
// zoom and position move the fraction t toward their targets. No shapes: no
// change.
//
// Main thread only.
#include <memory>
#include <vector>

#include "vexo/math/rect.h"
#include "vexo/math/vector.h"

namespace vexo::lib3d::node {
class Node;
} // namespace vexo::lib3d::node

class Shape;

class GameField {
public:
    using Vector2 = vexo::math::Vector2<float>;
    using SceneNode = vexo::lib3d::node::Node;

    // origin and position take the camera's Position; bounds the shapes'
    // grown box (zero without shapes).
    GameField(SceneNode* root, SceneNode* camera, SceneNode* layerNode,
              const std::vector<std::unique_ptr<Shape>>& shapes);

    // point in screen pixels to field pixels: position + zoom x (point - origin).
    Vector2 ScreenToField(const Vector2& point) const;
    // The inverse: origin + (point - position) / zoom.
    Vector2 FieldToScreen(const Vector2& point) const;
    float GetZoom() const { return m_zoom; }
    const Vector2& GetPosition() const { return m_position; }
    const Vector2& GetOrigin() const { return m_origin; }
    const vexo::math::Rect<float>& GetBounds() const { return m_bounds; }
    SceneNode* GetRoot() const { return m_root; }
    SceneNode* GetCamera() const { return m_camera; }
    SceneNode* GetLayerNode() const { return m_layerNode; }

    // The fit above with blend t.
    void Fit(const std::vector<std::unique_ptr<Shape>>& shapes, float t);

    // The grown box round the shapes' body positions; false without shapes.
    static bool ShapesBox(const std::vector<std::unique_ptr<Shape>>& shapes, vexo::math::Rect<float>& box);

private:
    SceneNode* m_root;
    SceneNode* m_camera;
    SceneNode* m_layerNode;
    Vector2 m_origin;
    float m_zoom = 1.0f;
    Vector2 m_position;
    vexo::math::Rect<float> m_bounds;
};
