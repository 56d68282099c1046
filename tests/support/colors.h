#pragma once
// The colours the drawing tests paint with, as the RGB values their read-back
// pixels hold (alpha dropped, as render_support::Rgb gives them).
#include <cstdint>

namespace vexo_test {

inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kGreen = 0x00FF00;
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kYellow = 0xFFFF00;
inline constexpr std::uint32_t kMagenta = 0xFF00FF;
inline constexpr std::uint32_t kBlack = 0x000000;
inline constexpr std::uint32_t kWhite = 0xFFFFFF;

} // namespace vexo_test
