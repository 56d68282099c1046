// Beginning a scene on the back buffer, the default states every target
// sets, and the world-matrix stack.
#include <algorithm>

#include "vexo/gluck.h"
#include "vexo/lib3d/hard/directx8/hardware.h"

namespace vexo::lib3d::hard::directx8 {

namespace {

D3DMATRIX Identity()
{
    D3DMATRIX matrix{};
    matrix._11 = matrix._22 = matrix._33 = matrix._44 = 1.0f;
    return matrix;
}

} // namespace

bool Hardware::start_scene(double left, double right, double top, double bottom)
{
    if (!is_operational())
        return false;
    // An earlier scene may have left another surface bound, so the back buffer is bound before the
    // scene begins and before the bars are cleared.
    set_back_buffer_target();
    if (FAILED(m_device->BeginScene()))
        return false;
    // Must precede set_default_states below, since clearing the bars changes the viewport.
    clear_bars();
    const double width = get_width();
    const double height = get_height();
    const double l = m_client.left;
    const double b = m_client.bottom;
    // Maps -1..1 into the picture, y upwards. In an 800 x 600 picture at the origin, left -1 and
    // right 0 give x 0 to 400, and top 1 and bottom -1 give y 0 to 600.
    const int x0 = static_cast<int>(width * (left + 1.0) * 0.5 + l);
    const int x1 = static_cast<int>(width * (right + 1.0) * 0.5 + l);
    const int y0 = static_cast<int>(b - height * (top + 1.0) * 0.5);
    const int y1 = static_cast<int>(b - height * (bottom + 1.0) * 0.5);
    set_default_states(x0, x1, y0, y1);
    return true;
}

void Hardware::set_default_states(int x0, int x1, int y0, int y1)
{
    if (!m_device)
        return;
    D3DVIEWPORT9 viewport{};
    viewport.X = static_cast<DWORD>(std::max(0, x0));
    viewport.Y = static_cast<DWORD>(std::max(0, y0));
    // An inverted range becomes an empty viewport: 50 - 100 would otherwise wrap to a huge
    // unsigned width.
    viewport.Width = static_cast<DWORD>(std::max(0, x1 - x0));
    viewport.Height = static_cast<DWORD>(std::max(0, y1 - y0));
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    m_viewport = viewport;
    m_device->SetViewport(&viewport);

    const D3DMATRIX identity = Identity();
    m_device->SetTransform(D3DTS_PROJECTION, &identity);
    m_device->SetTransform(D3DTS_VIEW, &identity);
    m_device->SetTransform(D3DTS_WORLD, &identity);

    m_device->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    m_device->SetRenderState(D3DRS_ZENABLE, FALSE);
    m_device->SetRenderState(D3DRS_STENCILENABLE, FALSE);
    m_device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    m_device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    m_device->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);

    // The two stages multiply texture, diffuse colour and texture factor, for colour and alpha
    // alike: 0.5 x 1.0 x 0.5 gives 0.25.
    m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    m_device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    m_device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    m_device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
}

void Hardware::push_world(const D3DMATRIX& matrix)
{
    // Slot 0 stays the identity, so 1023 matrices fit above it.
    VEXO_ASSERT(m_world_top + 1 < kWorldStackSize);
    if (m_device)
        m_device->SetTransform(D3DTS_WORLD, &matrix);
    ++m_world_top;
    m_world[m_world_top] = matrix;
    m_world_applied = m_world_top;
}

void Hardware::push_world_multiply(const D3DMATRIX& matrix)
{
    VEXO_ASSERT(m_world_top + 1 < kWorldStackSize);
    if (!m_device)
        return;
    // After a pop the device still holds the popped matrix. With A pushed, B multiplied on and B
    // popped, the top is 1 but 2 is applied, so A is loaded again before the next multiplication.
    if (m_world_applied != m_world_top)
        m_device->SetTransform(D3DTS_WORLD, &m_world[m_world_top]);
    m_device->MultiplyTransform(D3DTS_WORLD, &matrix);
    ++m_world_top;
    // The device computes the product and it is read back, so that get_world and a later reload
    // have it. Reading works because the device is not created as a pure one.
    m_device->GetTransform(D3DTS_WORLD, &m_world[m_world_top]);
    m_world_applied = m_world_top;
}

void Hardware::pop_world()
{
    VEXO_ASSERT(m_world_top > 0);
    // Only the index moves; the device keeps the old matrix until the next push.
    --m_world_top;
}

} // namespace vexo::lib3d::hard::directx8
