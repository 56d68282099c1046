// The WAVE reader over arbitrary file bytes: header and chunk walking, the
// format checks, and delivering every output of a loaded file at several
// widths, which must stay inside the decoded samples.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/noise/wave_file.h"
#include "vexo/resource/provider.h"
#include "vexo/resource/resource.h"

namespace {

// Answers the fuzz input for every name.
class Bytes : public vexo::resource::ResourceProvider {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    std::unique_ptr<vexo::resource::Resource> Open(const vexo::filesystem::String&) override
    {
        return std::make_unique<vexo::resource::Memory>(m_data, m_size);
    }
    vexo::filesystem::String Resolve(const vexo::filesystem::String& name) override { return name; }

private:
    const uint8_t* m_data;
    size_t m_size;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vexo::noise;
    Bytes provider(data, size);
    DataSourceWaveFile source(vexo::filesystem::String("fuzz"), &provider);
    if (!source.is_loaded())
        return 0;
    const WaveFileRep& rep = source.GetRep();
    if (rep.sample_bytes.size() > size || rep.block_align <= 0 || rep.channels <= 0)
        __builtin_trap(); // never more than the file holds, never a zero divisor
    std::vector<std::uint8_t> out;
    for (int round = 0; round < 2; ++round) {
        for (int n; (n = source.read(97)) > 0;) {
            for (int bits : {8, 12, 16, 24, 32}) {
                const int bytes = (bits + 7) / 8;
                out.assign(static_cast<std::size_t>(n) * bytes, 0);
                for (int type = OUTPUT_MONO; type <= OUTPUT_CENTER; ++type)
                    source.get(type, out.data(), bytes, bits);
            }
        }
        source.rewind();
    }
    return 0;
}
