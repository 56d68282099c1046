// The probing order of sound files and create_data_source.
#include "vexo/noise/data_source.h"

#include <iterator>

#include "vexo/noise/data_source_xm.h"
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

} // namespace vexo::noise
