/*
 * Serves bytes from a file or an owned buffer through one signed 32-bit interface. File forwards
 * to its StdioFile, while Memory lends its size and position to the detail helpers, which advance
 * that position by reference. They rely on 0 <= position <= size and keep it so.
 */
#include "vexo/resource/resource.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vexo::resource {

File::File(const filesystem::String& path)
{
    m_file.Open(path, filesystem::StdioFile::ModeRead);
}

std::int32_t File::Read(void* buffer, std::int32_t count)
{
    return m_file.Read(buffer, count);
}

std::int32_t File::Skip(std::int32_t count)
{
    return m_file.Skip(count);
}

bool File::IsOk()
{
    return m_file.IsOpen();
}

std::int32_t File::GetSize()
{
    return m_file.GetSize();
}

std::int32_t File::Tell()
{
    return m_file.Tell();
}

void File::Seek(std::int32_t position)
{
    m_file.Seek(position);
}

Memory::Memory(std::vector<std::uint8_t> data) : m_data(std::move(data))
{
    // GetSize casts the length to 32 bits, so bytes beyond INT32_MAX are dropped to keep it from
    // going negative.
    if (m_data.size() > static_cast<std::size_t>(INT32_MAX))
        m_data.resize(static_cast<std::size_t>(INT32_MAX));
}

Memory::Memory(const void* data, std::size_t size)
{
    size = std::min(size, static_cast<std::size_t>(INT32_MAX));
    if (data && size)
        m_data.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
}

std::int32_t Memory::GetSize()
{
    return static_cast<std::int32_t>(m_data.size());
}

std::int32_t Memory::Read(void* buffer, std::int32_t count)
{
    return detail::ReadHeld(m_data.data(), GetSize(), m_position, buffer, count);
}

std::int32_t Memory::Skip(std::int32_t count)
{
    return detail::SkipHeld(GetSize(), m_position, count);
}

void Memory::Seek(std::int32_t position)
{
    detail::SeekHeld(GetSize(), m_position, position);
}

namespace detail {

std::int32_t ReadHeld(const std::uint8_t* data, std::int32_t size, std::int32_t& position, void* buffer,
                      std::int32_t count)
{
    if (!buffer || count <= 0)
        return 0;
    // With size 10, position 8 and count 5, n is 2; the next read returns 0.
    const std::int32_t n = std::min(count, size - position);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, data + position, static_cast<std::size_t>(n));
    position += n;
    return n;
}

std::int32_t SkipHeld(std::int32_t size, std::int32_t& position, std::int32_t count)
{
    // Clamping before adding avoids overflow: at position 4 of 10, a count of -7 gives n = -4 and
    // position 0.
    const std::int32_t n = std::clamp(count, -position, size - position);
    position += n;
    return n;
}

void SeekHeld(std::int32_t size, std::int32_t& position, std::int32_t target)
{
    position = std::clamp(target, 0, size);
}

} // namespace detail

bool ReadAll(Resource& resource, std::vector<std::uint8_t>& out)
{
    const std::int32_t size = resource.GetSize();
    // A position past the end, which a File permits, leaves 0 available: out is emptied and the
    // call succeeds.
    const std::int32_t available = std::max(0, size - std::max(0, resource.Tell()));
    out.assign(static_cast<std::size_t>(available), 0);
    if (available == 0)
        return true;
    // After a short read out still has its full length, so its size does not tell how much
    // arrived.
    return resource.Read(out.data(), available) == available;
}

} // namespace vexo::resource
