#pragma once
// Automatic names for the unnamed animations of a node animation set.
//
// A name is the prefix, the generator's running index and its instance id:
// prefix + index + "_" + instance id. The instance id is the value of a
// process-wide counter (0 for the first generator made, 1 for the next, ...)
// taken when the generator is made, so that two sets never hand out the same
// name. Main thread only.
#include <string>

namespace vexo::animation {

class NameGenerator {
public:
    explicit NameGenerator(std::string prefix);

    // The name for the current index; the index then advances. The first
    // name of the first generator of the process ends in "0_0", the third
    // name of the fifth in "2_4".
    std::string Next();

    const std::string& GetPrefix() const { return m_prefix; }
    // The instance id in decimal.
    const std::string& GetInstanceId() const { return m_instance_id; }
    unsigned GetIndex() const { return m_index; }

private:
    std::string m_prefix;
    std::string m_instance_id;
    unsigned m_index = 0;
};

} // namespace vexo::animation
