// The game-field camera: point mapping and the fit round the shapes.
#include "sources/Game/Level/GameField.h"

#include <algorithm>

#include "sources/Game/Level/Shape.h"
#include "sources/Game/Services/SizeManager.h"
#include "vexo/lib3d/node/node.h"

// Keeps a camera framed around the shapes and converts points between screen and field. The
// constructor stores the camera's starting position as the fixed origin and the first box round
// the shapes as the bounds. Fit then blends m_position and m_zoom and copies them to the camera
// node; both mappings read these same two values, so they follow every blended step.
GameField::GameField(SceneNode* root, SceneNode* camera, SceneNode* layerNode,
                     const std::vector<std::unique_ptr<Shape>>& shapes)
    : m_root(root), m_camera(camera), m_layerNode(layerNode)
{
    if (m_camera)
        m_origin = m_camera->Position.Get();
    m_position = m_origin;
    ShapesBox(shapes, m_bounds);
}

GameField::Vector2 GameField::ScreenToField(const Vector2& point) const
{
    // With origin x 400, position x 500 and zoom 2, screen x 450 gives 500 + 2 * 50 = 600;
    // FieldToScreen takes 600 back to 450.
    return {m_position.x + m_zoom * (point.x - m_origin.x), m_position.y + m_zoom * (point.y - m_origin.y)};
}

GameField::Vector2 GameField::FieldToScreen(const Vector2& point) const
{
    return {m_origin.x + (point.x - m_position.x) / m_zoom, m_origin.y + (point.y - m_position.y) / m_zoom};
}

bool GameField::ShapesBox(const std::vector<std::unique_ptr<Shape>>& shapes, vexo::math::Rect<float>& box)
{
    if (shapes.empty())
        return false;
    // Starting from a real shape keeps the point (0, 0) from stretching the box.
    const auto first = shapes.front()->GetPosition();
    float left = first.x, right = first.x, bottom = first.y, top = first.y;
    for (const auto& shape : shapes) {
        const auto p = shape->GetPosition();
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    }
    const float grow = 2.0f * SizeManager::Instance().GetShapeRadius();
    box = {left - grow, bottom - grow, right - left + 2 * grow, top - bottom + 2 * grow};
    return true;
}

void GameField::Fit(const std::vector<std::unique_ptr<Shape>>& shapes, float t)
{
    vexo::math::Rect<float> box;
    if (!ShapesBox(shapes, box))
        return;
    const float left = std::max(box.x, m_bounds.x);
    const float top = std::max(box.y, m_bounds.y);
    const float width = std::min(left + box.width, m_bounds.x + m_bounds.width) - left;
    const float height = std::min(top + box.height, m_bounds.y + m_bounds.height) - top;
    const SizeManager& sizes = SizeManager::Instance();
    // The larger ratio wins, so the box fits the view along both axes.
    const float target = std::max(width / sizes.cameraWidth, height / sizes.fieldHeight);
    m_zoom += (target - m_zoom) * t;
    m_position.x += (left + width / 2 - m_position.x) * t;
    m_position.y += ((sizes.cameraHeight - sizes.fieldHeight) / 2 + top + height / 2 - m_position.y) * t;
    // Without a camera node the zoom and position have still moved, so the mappings stay usable.
    if (!m_camera)
        return;
    if (m_camera->Position.Get() != m_position)
        m_camera->Position.Set(m_position);
    const Vector2 scale{m_zoom, m_zoom};
    if (m_camera->Scale.Get() != scale)
        m_camera->Scale.Set(scale);
}
