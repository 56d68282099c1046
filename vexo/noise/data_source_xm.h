#pragma once
// The sound source of ".xm" resources: a tracker module read whole into
// memory when the source is made, rendered on demand by the module player
// into 16-bit stereo frames at 22050 Hz.
#include <cstdint>
#include <memory>
#include <vector>

#include "vexo/noise/data_source.h"

namespace vexo::resource {
class Resource;
}

namespace vexo::noise {

namespace xm {
struct Module;
class Player;
} // namespace xm

class DataSourceXM : public DataSource {
public:
    // Reads name + ".xm" through the resource manager (closed again at once).
    explicit DataSourceXM(const filesystem::String& name);
    // Reads the module from the resource's current position.
    explicit DataSourceXM(std::unique_ptr<resource::Resource> resource);
    ~DataSourceXM() override;

    // A source for name + ".xm", or none when the module does not load.
    static std::unique_ptr<DataSource> open(const filesystem::String& name);

    bool is_loaded() const;
    const xm::Module& module() const { return *m_module; }
    const xm::Player& player() const { return *m_player; }

    // Codes 1 (left) and 2 (right) only.
    bool supports(int type) const override;
    int frequency() const override { return 22050; }
    // Modules report no length.
    int length() const override { return 0; }
    // Renders up to n frames. At the end of the song it answers 0 once and
    // the song continues from its restart position. n <= 0 answers 0 and
    // changes nothing.
    int read(int n) override;
    // The right-side codes (2, 4, 6) take the second sample of each frame.
    int get(int type, std::uint8_t* dst, int stride, int bits) override;
    // Back to the restart position (not the song's first entry).
    void rewind() override;
    // Whether the song has been played through since the source was made:
    // it ended, or it came back to an order entry it had played (the way a
    // song loops). A module's source never ends by itself; whoever reads
    // the song once stops here.
    bool played_through() const;

private:
    void load(resource::Resource* resource);

    std::unique_ptr<xm::Module> m_module;
    std::unique_ptr<xm::Player> m_player;
    std::vector<std::int16_t> m_output; // the frames of the last read, interleaved
    int m_frames = 0;
};

} // namespace vexo::noise
