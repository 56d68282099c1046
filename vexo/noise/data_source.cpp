// The probing order of sound files and create_data_source.
#include "vexo/noise/data_source.h"

#include <iterator>
#include <utility>

#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

#include "vexo/noise/data_source_xm.h"
#include "vexo/noise/xm/module.h"
#include "vexo/noise/mp3_file.h"
#include "vexo/noise/wave_file.h"

namespace vexo::noise {

namespace {

// Every kind of sound file, in the order names are probed.
const DataSourceKind kKinds[] = {
    {".wav", &DataSourceWaveFile::open},
    {".mp3", &MP3File::open},
    {".xm", &DataSourceXM::open},
};

} // namespace

const DataSourceKind* data_source_kinds(int& count)
{
    count = static_cast<int>(std::size(kKinds));
    return kKinds;
}

std::unique_ptr<DataSource> create_data_source(const filesystem::String& name)
{
    for (const DataSourceKind& kind : kKinds)
        if (kind.open)
            if (std::unique_ptr<DataSource> source = kind.open(name))
                return source;
    return nullptr;
}

std::string why_no_source(const filesystem::String& name)
{
    for (const DataSourceKind& kind : kKinds) {
        if (!kind.open)
            continue;
        const filesystem::String file = name / kind.extension;
        std::unique_ptr<resource::Resource> resource = resource::Manager::CreateResource(file);
        if (!resource)
            continue;
        const std::string at = file.str() + ": ";
        if (resource->GetSize() <= 0)
            return at + "an empty file";
        if (kind.open == &DataSourceWaveFile::open) {
            WaveFileRep rep;
            if (!load_wave(*resource, rep))
                return at + rep.refusal;
        } else if (kind.open == &MP3File::open) {
            if (!MP3File::open(name))
                return at + "no MPEG audio frames (Layer III frames one after another)";
        } else if (!kind.open(name)) {
            if (kind.open == &DataSourceXM::open) {
                const DataSourceXM module(std::move(resource));
                if (!module.module().refusal.empty())
                    return at + module.module().refusal;
            }
            return at + "no XM module (its header, patterns or instruments do not read)";
        }
    }
    std::string endings;
    for (const DataSourceKind& kind : kKinds)
        if (kind.open)
            endings += std::string(endings.empty() ? "" : ", ") + kind.extension;
    return "no file " + name.str() + " with the ending " + endings;
}

} // namespace vexo::noise
