// The ".xm" sound source over the module reader and player.
#include "vexo/noise/data_source_xm.h"

#include "vexo/noise/convert.h"
#include "vexo/noise/xm/module.h"
#include "vexo/noise/xm/player.h"
#include "vexo/noise/xm/reader.h"
#include "vexo/resource/manager.h"
#include "vexo/resource/resource.h"

namespace vexo::noise {

namespace {

// Turns a tracker module into blocks of 16-bit stereo frames. Both constructors go through load,
// which fills m_module and then builds m_player on it. read renders a block into m_output and
// records its size in m_frames; get converts one side of that block, so it depends on the read
// before it. Failures while opening or loading end as a module that is not loaded, which open
// turns into no source.
std::unique_ptr<resource::Resource> open_module(const filesystem::String& name) noexcept
{
    try {
        return resource::Manager::CreateResource(filesystem::String(name.str() + ".xm"));
    } catch (...) {
        // No resource service, or a provider that failed: no module.
        return nullptr;
    }
}

} // namespace

DataSourceXM::DataSourceXM(const filesystem::String& name)
{
    std::unique_ptr<resource::Resource> resource = open_module(name);
    load(resource.get());
}

DataSourceXM::DataSourceXM(std::unique_ptr<resource::Resource> resource)
{
    load(resource.get());
}

// Defined here because the header only forward-declares Module and Player, and unique_ptr needs
// the complete types to delete them.
DataSourceXM::~DataSourceXM() = default;

void DataSourceXM::load(resource::Resource* resource)
{
    m_module = std::make_unique<xm::Module>();
    try {
        if (resource)
            xm::read_module(*resource, *m_module);
    } catch (...) {
        // An allocation the module asked for failed: not loaded.
        *m_module = xm::Module();
    }
    // Made even when nothing was loaded, so rewind, played_through and player() have an object to
    // work on.
    m_player = std::make_unique<xm::Player>(*m_module);
}

std::unique_ptr<DataSource> DataSourceXM::open(const filesystem::String& name)
{
    auto source = std::make_unique<DataSourceXM>(name);
    if (!source->is_loaded())
        return nullptr;
    return source;
}

bool DataSourceXM::is_loaded() const
{
    return m_module->loaded;
}

bool DataSourceXM::supports(int type) const
{
    return type == OUTPUT_LEFT || type == OUTPUT_RIGHT;
}

int DataSourceXM::read(int n)
{
    // Cleared first, so after a read that answers 0 get writes nothing instead of repeating the
    // old block.
    m_frames = 0;
    if (n <= 0 || !m_module->loaded)
        return 0;
    m_output.assign(static_cast<std::size_t>(n) * 2, 0);
    const int rendered = m_player->render(m_output.data(), n);
    if (rendered == 0) {
        // Restarting right away lets the next read go on with the song after this single 0.
        m_player->restart();
        return 0;
    }
    m_frames = rendered;
    return rendered;
}

int DataSourceXM::get(int type, std::uint8_t* dst, int stride, int bits)
{
    if (m_frames <= 0 || !dst || bits < 1 || bits > 32)
        return 0;
    const auto* src = reinterpret_cast<const std::uint8_t*>(m_output.data());
    if (is_second_of_stereo(type))
        src += 2;
    // A frame is two 2-byte samples, hence the source stride of 4 and the step of 2 to the second
    // one. The target width rounds up to whole bytes: 12 bits take 2.
    convert_samples(src, 4, 16, 2, dst, stride, bits, (bits + 7) / 8, m_frames);
    return m_frames;
}

void DataSourceXM::rewind()
{
    m_player->restart();
}

bool DataSourceXM::played_through() const
{
    return m_player->passes() > 0;
}

} // namespace vexo::noise
