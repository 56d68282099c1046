#pragma once
// The Direct3D 9 back end as an engine service: one rendering hardware per
// display adapter whose capabilities can be read, registered in the
// rendering hardware manager.
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "vexo/com_handle.h"
#include "vexo/creator.h"
#include "vexo/hardware_manager.h"
#include "vexo/lib3d/hard/directx8/hardware.h"

namespace vexo::lib3d::hard::directx8 {

class Creator : public virtual vexo::Creator, public virtual HardwareManager<hard::Hardware>::Creator {
public:
    // Throws Gluck ("Hardwares already exists") while another lives. Without
    // Direct3D no hardware is made.
    Creator();
    // Over a given Direct3D object (empty: none).
    explicit Creator(ComHandle<IDirect3D9> direct3d);
    ~Creator() override;

    // The hardwares made, in adapter order (empty without the service).
    static const std::vector<Hardware*>& get_hardwares();

    // The adapter's capabilities; empty when they cannot be read.
    static CapsMap read_device_caps(IDirect3D9* direct3d, UINT adapter, D3DDEVTYPE type);

private:
    void make_hardwares(ComHandle<IDirect3D9> direct3d);
};

} // namespace vexo::lib3d::hard::directx8
