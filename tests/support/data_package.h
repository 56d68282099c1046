#pragma once
// The data package the build made (data.pak, from content/), read as the
// game reads it: its files under "common/" named without that prefix, e.g.
// "data/screens/game_default.scene"; or behind the game's whole resource
// layout (sources/Game/ResourceLayout.h), as the running game finds its
// files. Programs that use it are built with VEXO_DATA_PACKAGE, the
// package's path.
#include <memory>
#include <string>

#include "sources/Game/ResourceLayout.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"

namespace test_support {

// The package at `path` (another build's or a copy).
inline std::unique_ptr<vexo::resource::ResourceProvider> DataPackageAt(const std::string& path)
{
    return vexo::resource::StrictPrefixAdapter::Create(vexo::filesystem::String("common/"),
                                                       vexo::resource::ProviderZip::Create(vexo::filesystem::String(path)));
}

#ifdef VEXO_DATA_PACKAGE
// The build's own package.
inline std::unique_ptr<vexo::resource::ResourceProvider> DataPackage()
{
    return DataPackageAt(VEXO_DATA_PACKAGE);
}

// The build's package behind the game's resource layout.
inline std::unique_ptr<vexo::resource::ResourceProvider> GameResources()
{
    return ResourceLayout::Build(vexo::resource::ProviderZip::Create(vexo::filesystem::String(VEXO_DATA_PACKAGE)));
}
#endif

} // namespace test_support
