#pragma once
// The fingerprint of a frame: a 64-bit hash of everything its draws into the
// window read (states, matrices, effect parameters, the identity and content
// serial of each texture, the bytes of vertices and indices). Two frames of
// equal fingerprints put the same pixels into the window.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::d3d9 {

class FrameHash {
public:
    void Reset() { state_ = kSeed; }
    std::uint64_t Value() const { return Finish(state_); }

    void Add(std::uint64_t value) { state_ = Mix(state_, value); }
    void Add(const void* pointer) { Add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer))); }

    // Any bytes, their count too. Four lanes run side by side, so that long
    // vertex data costs little more than reading it.
    void AddBytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        Add(static_cast<std::uint64_t>(size));
        std::uint64_t lanes[4] = {state_, state_ ^ kLane1, state_ ^ kLane2, state_ ^ kLane3};
        std::size_t at = 0;
        for (; at + 32 <= size; at += 32)
            for (int i = 0; i < 4; ++i)
                lanes[i] = Mix(lanes[i], Word(bytes + at + 8 * static_cast<std::size_t>(i)));
        for (; at + 8 <= size; at += 8)
            lanes[0] = Mix(lanes[0], Word(bytes + at));
        if (at < size) {
            std::uint64_t tail = 0;
            std::memcpy(&tail, bytes + at, size - at);
            lanes[1] = Mix(lanes[1], tail);
        }
        state_ = Mix(Mix(Mix(lanes[0], Finish(lanes[1])), Finish(lanes[2])), Finish(lanes[3]));
    }
    template <class T>
    void AddObject(const T& object)
    {
        AddBytes(&object, sizeof object);
    }

private:
    static constexpr std::uint64_t kSeed = 0x243F6A8885A308D3ull;
    static constexpr std::uint64_t kLane1 = 0x13198A2E03707344ull;
    static constexpr std::uint64_t kLane2 = 0xA4093822299F31D0ull;
    static constexpr std::uint64_t kLane3 = 0x082EFA98EC4E6C89ull;

    static std::uint64_t Word(const std::uint8_t* at)
    {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    static std::uint64_t Mix(std::uint64_t state, std::uint64_t value)
    {
        state ^= value * 0x9E3779B97F4A7C15ull;
        state = (state << 31) | (state >> 33);
        return state * 0xC2B2AE3D27D4EB4Full;
    }
    static std::uint64_t Finish(std::uint64_t h)
    {
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 33;
        return h;
    }

    std::uint64_t state_ = kSeed;
};

// A number no content of a texture had before: each change of a texture's
// pixels takes a new one, so that a frame that samples a changed texture
// (or a new texture where a freed one lay) never passes for an older frame.
std::uint64_t NextContentSerial();

} // namespace platform::d3d9
