#pragma once
// The data package the build made (data.pak, from content/), read as the
// game reads it: its files under "common/" named without that prefix, e.g.
// "data/screens/game_default.scene"; or behind the game's whole resource
// layout (sources/Game/ResourceLayout.h), as the running game finds its
// files.
#include <memory>
#include <string>

#include "sources/Game/ResourceLayout.h"
#include "tests/support/tree_paths.h"
#include "vexo/filesystem/string.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/provider_zip.h"

namespace test_support {

// The endings of the package's XML members: every member the content
// writes as XML ends with one of these.
inline constexpr const char* kPackageXmlEndings[] = {
    ".scene", ".screen", ".controls", ".tutorial", ".anim",   ".xml",     ".list",    ".flow",
    ".game",  ".world",  ".camera",   ".atlas",    ".font",   ".symdict", ".strings", ".ini",
};

// The package at `path` (another build's or a copy).
inline std::unique_ptr<vexo::resource::ResourceProvider> DataPackageAt(const std::string& path)
{
    return vexo::resource::StrictPrefixAdapter::Create(vexo::filesystem::String("common/"),
                                                       vexo::resource::ProviderZip::Create(vexo::filesystem::String(path)));
}

// The build's own package.
inline std::unique_ptr<vexo::resource::ResourceProvider> DataPackage()
{
    return DataPackageAt(test_support::DataPackagePath());
}

// The build's package behind the game's resource layout.
inline std::unique_ptr<vexo::resource::ResourceProvider> GameResources()
{
    return ResourceLayout::Build(vexo::resource::ProviderZip::Create(vexo::filesystem::String(test_support::DataPackagePath())));
}
} // namespace test_support
