#pragma once
// Binary streams of saved files. Values are their raw little-endian bytes
// with nothing between them: 1 byte for 8-bit integers and flags (0 or 1),
// 2, 4 and 8 bytes for wider integers, floats as their IEEE bits, and texts
// as a signed 32-bit byte length followed by exactly that many bytes.
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "vexo/filesystem/file.h"

namespace vexo::serialization {

class BinaryStream {
public:
    virtual ~BinaryStream() = default;
    // Each returns the number of bytes moved.
    virtual std::int32_t Write(const void* data, std::int32_t count) = 0;
    virtual std::int32_t Read(void* data, std::int32_t count) = 0;
    virtual std::int32_t Skip(std::int32_t count) = 0;
};

// A stream over a file it does not own.
class FileBinaryStream : public BinaryStream {
public:
    explicit FileBinaryStream(filesystem::StdioFile& file) : m_file(file) {}
    std::int32_t Write(const void* data, std::int32_t count) override { return m_file.Write(data, count); }
    std::int32_t Read(void* data, std::int32_t count) override { return m_file.Read(data, count); }
    std::int32_t Skip(std::int32_t count) override { return m_file.Skip(count); }

protected:
    filesystem::StdioFile& m_file;
};

namespace detail {
struct OwnedFile {
    filesystem::StdioFile ownedFile;
};
} // namespace detail

// A stream that owns its file: opened with StdioFile::Open (path, mode) when
// made, closed when destroyed. A file that did not open reads and writes nothing.
class BinaryFile : private detail::OwnedFile, public FileBinaryStream {
public:
    BinaryFile(const filesystem::String& path, int mode);
    ~BinaryFile() override;
    bool IsOpen() const { return ownedFile.IsOpen(); }
    filesystem::StdioFile& GetFile() { return ownedFile; }
};

// A stream over bytes in memory: writes append, reads and skips move a read
// position that never passes the end.
class MemoryBinaryStream : public BinaryStream {
public:
    MemoryBinaryStream() = default;
    explicit MemoryBinaryStream(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    MemoryBinaryStream(const void* data, std::size_t size);

    std::int32_t Write(const void* data, std::int32_t count) override;
    std::int32_t Read(void* data, std::int32_t count) override;
    std::int32_t Skip(std::int32_t count) override;

    const std::vector<std::uint8_t>& GetBytes() const { return m_bytes; }
    std::size_t GetPosition() const { return m_position; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_position = 0;
};

template <class T>
concept BinaryValue = std::is_integral_v<T> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// Writes one value; false when the stream took fewer bytes.
template <BinaryValue T>
bool Write(BinaryStream& stream, T value)
{
    std::uint8_t bytes[sizeof(T)];
    if constexpr (std::is_same_v<T, bool>) {
        bytes[0] = value ? 1 : 0;
    } else {
        std::uint64_t bits;
        if constexpr (std::is_same_v<T, float>)
            bits = std::bit_cast<std::uint32_t>(value);
        else if constexpr (std::is_same_v<T, double>)
            bits = std::bit_cast<std::uint64_t>(value);
        else
            bits = static_cast<std::make_unsigned_t<T>>(value);
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    return stream.Write(bytes, sizeof(T)) == static_cast<std::int32_t>(sizeof(T));
}

// Reads one value; when the stream holds fewer bytes the value is left
// unchanged and the result is false.
template <BinaryValue T>
bool Read(BinaryStream& stream, T& value)
{
    std::uint8_t bytes[sizeof(T)];
    if (stream.Read(bytes, sizeof(T)) != static_cast<std::int32_t>(sizeof(T)))
        return false;
    if constexpr (std::is_same_v<T, bool>) {
        value = bytes[0] != 0;
    } else {
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
        if constexpr (std::is_same_v<T, float>)
            value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        else if constexpr (std::is_same_v<T, double>)
            value = std::bit_cast<double>(bits);
        else
            value = static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
    }
    return true;
}

// The 32-bit length, then the bytes (none for the empty text). False when
// the stream took fewer bytes or the text is longer than a length can say.
bool WriteString(BinaryStream& stream, const std::string& text);
// Reads a length and that many bytes; the text ends at its first zero byte.
// A negative length, or one longer than what the stream still holds, fails
// the read and leaves the text unchanged; nothing beyond the bytes the
// stream actually supplies is allocated.
bool ReadString(BinaryStream& stream, std::string& text);

} // namespace vexo::serialization
