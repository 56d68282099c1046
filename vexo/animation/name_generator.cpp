/*
 * Builds names from a prefix, a per-generator index and an instance number drawn from a
 * process-wide counter at construction.
 */
#include "vexo/animation/name_generator.h"

#include <utility>

#include "vexo/converter.h"

namespace vexo::animation {

namespace {

// Generators made so far in this process (main thread only).
unsigned g_instances = 0;

std::string Decimal(unsigned value)
{
    char buffer[converter::kFormatBufferSize];
    const int length = converter::FormatUnsigned(buffer, value);
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

// A copied generator keeps both id and index, so it would repeat the names of its source.
NameGenerator::NameGenerator(std::string prefix) : m_prefix(std::move(prefix)), m_instance_id(Decimal(g_instances++)) {}

std::string NameGenerator::Next()
{
    const unsigned index = m_index++;
    return m_prefix + Decimal(index) + "_" + m_instance_id;
}

} // namespace vexo::animation
