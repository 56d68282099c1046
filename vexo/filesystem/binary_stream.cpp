/*
 * Moves bytes to and from a file or a growing memory buffer, and builds length-prefixed texts on
 * top of these moves. A count smaller than the one asked for signals a shortage, which the text
 * functions turn into false. In memory, writes append at the end while reads and skips share one
 * position.
 */
#include "vexo/filesystem/binary_stream.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vexo::serialization {

// The private base holding the file precedes the stream base, so the file exists before the
// reference binds to it.
BinaryFile::BinaryFile(const filesystem::String& path, int mode) : FileBinaryStream(ownedFile)
{
    ownedFile.Open(path, mode);
}

BinaryFile::~BinaryFile()
{
    ownedFile.Close();
}

MemoryBinaryStream::MemoryBinaryStream(const void* data, std::size_t size)
{
    if (data && size)
        m_bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
}

std::int32_t MemoryBinaryStream::Write(const void* data, std::int32_t count)
{
    if (!data || count <= 0)
        return 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    return count;
}

std::int32_t MemoryBinaryStream::Read(void* data, std::int32_t count)
{
    if (!data || count <= 0)
        return 0;
    // The position never exceeds the size, so the subtraction cannot wrap: with 10 bytes held and
    // position 8, a request for 5 yields 2.
    const std::size_t n = std::min(static_cast<std::size_t>(count), m_bytes.size() - m_position);
    if (n)
        std::memcpy(data, m_bytes.data() + m_position, n);
    m_position += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t MemoryBinaryStream::Skip(std::int32_t count)
{
    if (count <= 0)
        return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(count), m_bytes.size() - m_position);
    m_position += n;
    return static_cast<std::int32_t>(n);
}

bool WriteString(BinaryStream& stream, const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    const auto length = static_cast<std::int32_t>(text.size());
    if (!Write(stream, length))
        return false;
    return length == 0 || stream.Write(text.data(), length) == length;
}

bool ReadString(BinaryStream& stream, std::string& text)
{
    std::int32_t length = 0;
    if (!Read(stream, length) || length < 0)
        return false;
    // Read in bounded chunks, so a damaged length cannot make us allocate
    // more than the stream really holds (plus one chunk).
    constexpr std::int32_t kChunk = 64 * 1024;
    std::string bytes;
    std::int32_t remaining = length;
    // A length of 150000 is read as 65536, 65536 and 18928 bytes; a short chunk fails with the
    // stream already advanced.
    while (remaining > 0) {
        const std::int32_t want = std::min(remaining, kChunk);
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(want));
        const std::int32_t got = stream.Read(bytes.data() + at, want);
        if (got != want)
            return false;
        remaining -= want;
    }
    // Cut only after the full length is consumed, so the stream stands at the next value.
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    text = std::move(bytes);
    return true;
}

} // namespace vexo::serialization
